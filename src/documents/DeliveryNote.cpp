/*
 * Edits, checks, saves, voids, reloads and lays out delivery notes kept in QREQ, with their lines
 * in QREQD. DeliveryNote holds an editable header and lines. Every change of a line's quantity or
 * price, every removal and every discount change ends in recomputeTotals, so SUBAMNT, DISVAL and
 * AMOUNT follow the lines; checkSave recomputes once more before it validates. DeliveryNoteWriter
 * inserts the header and the lines that pass the filter checkSave counts with, or voids a saved
 * number. loadDeliveryNote reads a saved note with its account and item texts into a
 * SavedDeliveryNote, which layoutDeliveryNote turns into a printable document.
 */
#include "documents/DeliveryNote.h"
#include "documents/Fields.h"
#include "core/Services.h"
#include "core/Session.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "documents/AmountInWords.h"
#include "documents/Discount.h"
#include "documents/PurchaseInvoice.h"
#include "masters/Accounts.h"
#include "masters/Items.h"
#include "tools/PrintSettings.h"
#include "tools/Table.h"
#include <cmath>
#include <stdexcept>

namespace kv::documents {

using core::Money;
using core::Price;
using core::Qty;

namespace {

// Field names that outcomes point to when the item or the account is at fault.
const QString kItemNo = QStringLiteral("ITEMNO");
const QString kAcctNo = QStringLiteral("ACCTNO");

} // namespace

// The value is kept unrounded at eight decimals; value() rounds it for display, e.g. 3 × 1.3333 =
// 3.9999 shows as 4.00.
core::Fixed<8> DeliveryLine::exactValue() const { return core::mul<8>(QTYREQ, UPRICE); }
Money DeliveryLine::value() const { return exactValue().round<2>(); }

// The number is proposed as the one after the session's mQReqNo and the account starts as the
// session's jAcctNo; write uses whatever number it is given.
DeliveryNote::DeliveryNote(const core::Session& s) : s_(s)
{
    header.QREQNO = s.mQReqNo + 1;
    header.TRDATE = core::defaultDocumentDate(const_cast<core::Session&>(s));
    header.ACCTNO = s.jAcctNo.trimmed();
    header.USERID = s.UNM;
}

// An empty or unknown number stops on ACCTNO with mNoAct and leaves the header's account as it
// was; a found account stores its own number, trimmed.
Outcome DeliveryNote::selectAccount(const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    const std::optional<masters::Account> a = no.isEmpty() ? std::nullopt : masters::AccountRepository(s_).find(no);
    if (!a) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    header.ACCTNO = a->ACCTNO.trimmed();
    return Outcome::pass();
}

// The new line has no item yet, so it adds nothing to the totals and write skips it.
int DeliveryNote::appendLine()
{
    lines.append(DeliveryLine{});
    return int(lines.size()) - 1;
}

// Snapshot of line i taken before the user edits it; postLine compares against it to decide
// whether to reload the price. An index out of range gives an empty snapshot, so a new line always
// receives the item's price.
LineBefore DeliveryNote::lineBefore(int i) const
{
    if (i < 0 || i >= lines.size()) return {};
    return {lines[i].ITEMNO.trimmed(), lines[i].UINDEX};
}

// Works on a copy and stores it only when every check passes, so a stop leaves the lines
// unchanged; an empty item stops with no message at Information severity.
Outcome DeliveryNote::postLine(int i, const DeliveryLine& edited, const LineBefore& before)
{
    DeliveryLine l = edited;
    l.ITEMNO = l.ITEMNO.trimmed();
    if (l.ITEMNO.isEmpty()) return Outcome::stop(QString(), kItemNo, masters::Severity::Information);
    const std::optional<masters::Item> item = masters::ItemRepository(s_).find(l.ITEMNO);
    if (!item) return Outcome::stop(s_.msg.mNoItm, kItemNo);
    l.ITEMNO = item->ITEMNO.trimmed();
    l.MFRID = item->MFRID;
    // An item whose QUNITS is 1 has only the first unit, so UINDEX is forced to 1 and the price
    // reloads only when the item changed, which lets a typed price survive other edits. With more
    // units, UINDEX is 2 or else 1, and switching units also reloads the price, from UPRICE2 for
    // unit 2.
    if (item->QUNITS == masters::StockQty::fromInt(1)) {
        l.UINDEX = 1;
        if (l.ITEMNO != before.itemNo) l.UPRICE = Price::fromDecimal(item->UPRICE.toDecimal());
    } else {
        l.UINDEX = l.UINDEX == 2 ? 2 : 1;
        if (l.ITEMNO != before.itemNo || l.UINDEX != before.uIndex)
            l.UPRICE = Price::fromDecimal((l.UINDEX == 1 ? item->UPRICE : item->UPRICE2).toDecimal());
    }
    // Zero quantity or zero price passes here; such lines are kept in memory but are neither
    // counted by checkSave nor written.
    if (l.QTYREQ < Qty()) return Outcome::stop(text::badQuantity(), QStringLiteral("QTYREQ"));
    if (l.UPRICE < Price()) return Outcome::stop(text::badPrice(), QStringLiteral("UPRICE"));
    // Line numbers come from a per-note counter and are not reused after removals; write numbers
    // the saved lines from 1 again.
    if (l.LNO == 0) l.LNO = ++nextLno_;
    // An index outside the lines appends the line instead of replacing one.
    if (i >= 0 && i < lines.size()) lines[i] = l;
    else lines.append(l);
    return recomputeTotals();
}

void DeliveryNote::removeLine(int i)
{
    if (i < 0 || i >= lines.size()) return;
    lines.removeAt(i);
    // The totals follow the removal; the recomputation's outcome is not returned.
    recomputeTotals();
}

// Derives the unit price from a typed line total: 10 typed for quantity 3 gives 3.3333 at four
// decimals, and the line's value, 9.9999, shows as 10.00 again. A blank entry stops with neither a
// message nor a field.
Outcome DeliveryNote::setLineTotal(int i, const QString& typed)
{
    if (i < 0 || i >= lines.size() || typed.trimmed().isEmpty()) return Outcome::stop(QString(), QString());
    const std::optional<core::Fixed<4>> total = parseTypedAmount(typed);
    if (!total) return Outcome::stop(text::badAmount(), QStringLiteral("UPRICE"));
    // Checked before the division, since the price is the total divided by the quantity.
    if (lines[i].QTYREQ.isZero()) return Outcome::stop(text::enterQuantity(), QStringLiteral("QTYREQ"));
    lines[i].UPRICE = core::div<4>(*total, lines[i].QTYREQ);
    return recomputeTotals();
}

bool DeliveryNote::toggleDiscountHiding()
{
    // Allowed only when the session's gHideDis is "T". DISFLG 1 becomes 0 and any other value
    // becomes 1; the totals are not touched.
    if (s_.gHideDis.trimmed() != QLatin1String("T")) return false;
    header.DISFLG = header.DISFLG == 1 ? 0 : 1;
    return true;
}

// Percent and value exclude each other: setting one clears the other before settleDiscount works
// out the discount against the current sum.
Outcome DeliveryNote::setDiscountPercent(core::Fixed<4> percent)
{
    header.DISPER = percent;
    header.DISVAL = Money();
    return recomputeTotals();
}

Outcome DeliveryNote::setDiscountValue(Money value)
{
    header.DISVAL = value;
    header.DISPER = core::Fixed<4>();
    return recomputeTotals();
}

// Rounding once matters: two lines worth 1.004 each sum to 2.008 and give 2.01, where rounding
// each first would give 2.00. settleDiscount may change both percent and value; its result is
// stored either way, and a false result comes back as a notice with Error severity.
Outcome DeliveryNote::recomputeTotals()
{
    // The line values are added as they are and the sum is rounded once.
    core::Fixed<8> exact;
    for (const DeliveryLine& l : lines) exact = exact + l.exactValue();
    const Money sum = exact.round<2>();
    Discount d{header.DISPER, header.DISVAL};
    const bool kept = settleDiscount(d, sum);
    header.DISPER = d.percent;
    header.DISVAL = d.value;
    header.SUBAMNT = sum;
    header.AMOUNT = sum - header.DISVAL;
    if (kept) return Outcome::pass();
    Outcome o = Outcome::notice(text::deliveryDiscountAboveTotal(), QStringLiteral("DISVAL"));
    o.severity = masters::Severity::Error;
    return o;
}

// Returns the first failing check in this order: zero amount, too many lines, a date outside
// CurrYr or before LTrDate, then the account. The outcome of the recomputation at the start is not
// used.
Outcome DeliveryNote::checkSave()
{
    recomputeTotals();
    if (header.AMOUNT.isZero()) return Outcome::stop(text::badDeliveryNote(), kAcctNo);
    int kept = 0;
    // Uses the same filter as write, so only lines that will actually be saved count toward
    // kDeliveryNoteLines.
    for (const DeliveryLine& l : lines) kept += !l.ITEMNO.trimmed().isEmpty() && l.QTYREQ > Qty() && l.UPRICE > Price() ? 1 : 0;
    if (kept > kDeliveryNoteLines) return Outcome::stop(text::tooManyLines(), QStringLiteral("ITEMNO"));
    if (!header.TRDATE.isValid() || header.TRDATE.year() != s_.CurrYr.trimmed().toInt())
        return Outcome::stop(s_.msg.mWInYr, QStringLiteral("TRDATE"));
    if (s_.LTrDate.isValid() && header.TRDATE < s_.LTrDate) return Outcome::stop(backDatedText(s_), QStringLiteral("TRDATE"));
    if (header.ACCTNO.trimmed().isEmpty()) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    // The account is looked up again at save time and must exist and not be suspended. Its DR and
    // CR then feed the credit warning: DR 900, CR 200 and an amount of 400 against CRLIMIT2 1000
    // give 1100 and warn, while a limit of 0 or the jAcctNo account is not checked.
    const std::optional<masters::Account> a = masters::AccountRepository(s_).find(header.ACCTNO.trimmed());
    if (!a) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    if (a->suspended()) return Outcome::stop(text::accountSuspended(), kAcctNo);
    // The credit limit only warns: the invoice made from the note checks it again.
    if (a->CRLIMIT2 > Money() && header.ACCTNO.trimmed() != s_.jAcctNo.trimmed() && a->DR - a->CR + header.AMOUNT > a->CRLIMIT2)
        return Outcome::notice(text::creditLimitExceeded(), kAcctNo);
    return Outcome::pass();
}

// --- Saving and voiding ---------------------------------------------------------------------------

DeliveryNoteWriter::DeliveryNoteWriter(const core::Session& s, const DeliveryNote& note) : s_(s), note_(&note) {}
DeliveryNoteWriter::DeliveryNoteWriter(const core::Session& s) : s_(s) {}

// Writes the header first, with TIRMS 1 and POSTED 0, then the lines, all in the caller's
// transaction; text is cut to 30, 15 and 8 characters. Without a note it throws logic_error, so
// the session-only constructor serves voiding only.
void DeliveryNoteWriter::write(db::Transaction& tr, int number)
{
    if (!note_) throw std::logic_error("nothing to write");
    const DeliveryHeader& h = note_->header;
    tr.execute(QStringLiteral("insert into QREQ (QREQNO, TRDATE, TIRMS, ACCTNO, CUSTNAME, LOCAT, REFNO, SUBAMNT, DISPER, DISVAL,"
                              " AMOUNT, DISFLG, USERID, POSTED) values (:N, :D, 1, :A, :C, :L, :R, :S, :P, :V, :AM, :F, :U, 0)"),
               {{"N", db::toValue(number)},
                {"D", db::toValue(h.TRDATE)},
                {"A", textOrNull(h.ACCTNO)},
                {"C", textOrNull(h.CUSTNAME.left(30))},
                {"L", textOrNull(h.LOCAT.left(15))},
                {"R", textOrNull(h.REFNO.left(8))},
                {"S", h.SUBAMNT.toDecimal()},
                {"P", h.DISPER.toDecimal()},
                {"V", h.DISVAL.toDecimal()},
                {"AM", h.AMOUNT.toDecimal()},
                {"F", db::toValue(h.DISFLG)},
                {"U", textOrNull(s_.UNM)}});
    // Lines without an item, or with a quantity or price of zero or below, are skipped; the rest
    // are numbered 1, 2, ... in order whatever their LNO in memory, and an MFRID of 0 or less is
    // stored as NULL.
    db::Batch batch(tr);
    int lno = 0;
    for (const DeliveryLine& l : note_->lines) {
        if (l.ITEMNO.trimmed().isEmpty() || l.QTYREQ <= Qty() || l.UPRICE <= Price()) continue;
        batch.add(QStringLiteral("insert into QREQD (QREQNO, LNO, TRDATE, ITEMNO, MFRID, UINDEX, QTYREQ, UPRICE)"
                                 " values (:N, :L, :D, :I, :M, :U, :Q, :P)"),
                  {{QStringLiteral("N"), db::toValue(number)},
                   {QStringLiteral("L"), db::toValue(++lno)},
                   {QStringLiteral("D"), db::toValue(h.TRDATE)},
                   {QStringLiteral("I"), l.ITEMNO.trimmed()},
                   {QStringLiteral("M"), l.MFRID > 0 ? db::toValue(l.MFRID) : db::Value(db::Null{})},
                   {QStringLiteral("U"), db::toValue(l.UINDEX)},
                   {QStringLiteral("Q"), l.QTYREQ.toDecimal()},
                   {QStringLiteral("P"), l.UPRICE.toDecimal()}});
    }
    batch.flush();
}

// Voiding keeps the QREQ row and its number, deletes the lines, zeroes the amounts, clears the
// account and records the voiding user. POSTED is read with lock before the check, and a NULL
// POSTED counts as 0.
void DeliveryNoteWriter::voidDocument(db::Transaction& tr, int number)
{
    // A note an invoice was made from stays: the invoice refers to it.
    const db::Value posted = db::scalar(tr, QStringLiteral("select coalesce(POSTED, 0) from QREQ where QREQNO = :N with lock"),
                                        {{"N", db::toValue(number)}});
    if (const auto* p = std::get_if<std::int64_t>(&posted); p && *p == 1)
        throw std::runtime_error(text::deliveryNoteConverted().toStdString());
    tr.execute(QStringLiteral("delete from QREQD where QREQNO = :N"), {{"N", db::toValue(number)}});
    tr.execute(QStringLiteral("update QREQ set ACCTNO = null, SUBAMNT = 0, DISPER = 0, DISVAL = 0, AMOUNT = 0, USERID = :U"
                              " where QREQNO = :N"),
               {{"U", textOrNull(s_.UNM)}, {"N", db::toValue(number)}});
}

// --- Showing and printing -----------------------------------------------------------------------

Qty SavedDeliveryNote::quantitySum() const
{
    Qty sum;
    for (const DeliveryLine& l : lines) sum = sum + l.QTYREQ;
    return sum;
}

// Reads one saved note in its own transaction; a missing number gives nullopt. Money columns are
// read at two decimals, while DISPER and the line quantities and prices are read at four.
std::optional<SavedDeliveryNote> loadDeliveryNote(const core::Session& s, int number)
{
    db::Transaction tr(*s.MainDB);
    db::Query h(tr, QStringLiteral("select * from QREQ where QREQNO = :N"));
    h.bind(QStringLiteral("N"), number).execute();
    if (!h.next()) return std::nullopt;
    SavedDeliveryNote q;
    DeliveryHeader& x = q.header;
    const auto money = [&](const char* c) { return Money::fromDecimal(h.decimal(QLatin1String(c), 2)); };
    x.QREQNO = number;
    x.TRDATE = h.date(QStringLiteral("TRDATE"));
    x.TIRMS = int(h.integer(QStringLiteral("TIRMS")));
    x.ACCTNO = h.text(QStringLiteral("ACCTNO"));
    x.CUSTNAME = h.text(QStringLiteral("CUSTNAME"));
    x.LOCAT = h.text(QStringLiteral("LOCAT"));
    x.REFNO = h.text(QStringLiteral("REFNO"));
    x.USERID = h.text(QStringLiteral("USERID"));
    x.SUBAMNT = money("SUBAMNT");
    x.DISPER = core::Fixed<4>::fromDecimal(h.decimal(QStringLiteral("DISPER"), 4));
    x.DISVAL = money("DISVAL");
    x.AMOUNT = money("AMOUNT");
    x.DISFLG = int(h.integer(QStringLiteral("DISFLG")));
    x.POSTED = int(h.integer(QStringLiteral("POSTED")));
    while (h.next()) {}
    // A voided note has a null ACCTNO, so no account is looked up and the name and telephone stay
    // empty.
    if (!x.ACCTNO.trimmed().isEmpty()) {
        db::Query a(tr, QStringLiteral("select ACCTNAME, TEL from ACCT where ACCTNO = :A"));
        a.bind(QStringLiteral("A"), x.ACCTNO.trimmed()).execute();
        if (a.next()) {
            q.accountName = a.text(QStringLiteral("ACCTNAME"));
            q.telephone = a.text(QStringLiteral("TEL"));
        }
        while (a.next()) {}
    }
    // Lines come in LNO order, and the left joins keep a line whose item or maker is missing, with
    // empty texts. The text lists are filled in step with lines, so index i in each list belongs
    // to line i.
    db::Query l(tr, QStringLiteral("select d.LNO, d.ITEMNO, d.MFRID, d.UINDEX, d.QTYREQ, d.UPRICE, s.DESCR, s.DESCE, s.UNIT,"
                                   " s.UNITE, s.SUBUNIT, s.SUBUNITE, m.MFRNM from QREQD d left join STOCK s on s.ITEMNO = d.ITEMNO"
                                   " left join MFR m on m.MFRID = d.MFRID where d.QREQNO = :N order by d.LNO"));
    l.bind(QStringLiteral("N"), number).execute();
    while (l.next()) {
        DeliveryLine line;
        line.LNO = int(l.integer(QStringLiteral("LNO")));
        line.ITEMNO = l.text(QStringLiteral("ITEMNO"));
        line.MFRID = int(l.integer(QStringLiteral("MFRID")));
        line.UINDEX = int(l.integer(QStringLiteral("UINDEX")));
        line.QTYREQ = Qty::fromDecimal(l.decimal(QStringLiteral("QTYREQ"), 4));
        line.UPRICE = Price::fromDecimal(l.decimal(QStringLiteral("UPRICE"), 4));
        q.lines.append(line);
        const bool small = line.UINDEX == 2;
        q.descriptions << l.text(QStringLiteral("DESCR"));
        q.descriptionsEnglish << l.text(QStringLiteral("DESCE"));
        // UINDEX 2 picks the sub-unit names; any other value picks the main unit.
        q.units << l.text(small ? QStringLiteral("SUBUNIT") : QStringLiteral("UNIT"));
        q.unitsEnglish << l.text(small ? QStringLiteral("SUBUNITE") : QStringLiteral("UNITE"));
        q.makers << l.text(QStringLiteral("MFRNM"));
    }
    return q;
}

// With hidePrices, the price and value cells, the amounts in the totals and the amount in words
// are blank; the quantities and the quantity phrase remain.
tools::Document layoutDeliveryNote(const core::Session& s, const SavedDeliveryNote& n, bool arabic, bool hidePrices, Output out)
{
    using tools::Column;
    using tools::ColumnKind;
    const DeliveryHeader& h = n.header;
    const auto num = [](const QString& t) { return tools::isolate(t); };
    const auto amount = [&](Money m) { return hidePrices ? QString() : num(m.toString()); };
    // For the jAcctNo account, or when no account name was loaded, the name shown is the typed
    // CUSTNAME.
    const bool cash = h.ACCTNO.trimmed() == s.jAcctNo.trimmed();
    CompactDocument d;
    d.title = text::deliveryNoteCaption();
    d.branch = (s.mvBrNo.trimmed() + QLatin1Char(' ') + s.mvBrNm.trimmed()).trimmed();
    d.header = {{QStringLiteral("رقــم الـسـنـد:"), num(QString::number(h.QREQNO))},
                {QStringLiteral("الــتــــاريـــخ:"), num(h.TRDATE.toString(QStringLiteral("yyyy/MM/dd")))},
                {QStringLiteral("رقم الحساب:"), num(h.ACCTNO.trimmed())},
                {QStringLiteral("الاسم:"), cash || n.accountName.isEmpty() ? h.CUSTNAME.trimmed() : n.accountName},
                {QStringLiteral("الهاتف:"), num(n.telephone)},
                {QStringLiteral("رقم الطـلب:"), num(h.REFNO.trimmed())},
                {QStringLiteral("طريقة السداد:"), text::deliveryTerms()}};
    d.lines.columns = {Column(QStringLiteral("رقم الصنف"), ColumnKind::Text, 14), Column(QStringLiteral("الوصف"), ColumnKind::Text, 34),
                       Column(QStringLiteral("المصنع"), ColumnKind::Text, 12),   Column(QStringLiteral("الوحدة"), ColumnKind::Text, 10),
                       Column(QStringLiteral("الكمية"), ColumnKind::Qty, 12),    Column(QStringLiteral("السعر"), ColumnKind::Qty, 12),
                       Column(QStringLiteral("الـمـبــلـغ"), ColumnKind::Money, 14)};
    for (int i = 0; i < n.lines.size(); ++i) {
        const DeliveryLine& l = n.lines[i];
        // These five cells and the two pushed below give one cell per column; value(i) gives an
        // empty string if a text list is shorter than the lines.
        tools::Row row{l.ITEMNO.trimmed(), (arabic ? n.descriptions : n.descriptionsEnglish).value(i), n.makers.value(i),
                       (arabic ? n.units : n.unitsEnglish).value(i), l.QTYREQ.toDecimal()};
        if (hidePrices) {
            row.push_back(std::monostate{});
            row.push_back(std::monostate{});
        } else {
            row.push_back(l.UPRICE.toDecimal());
            row.push_back(l.value().toDecimal());
        }
        d.lines.rows.push_back(std::move(row));
    }
    d.totals = {{QStringLiteral("الإجمالي"), amount(h.SUBAMNT)}};
    // The discount row appears only when the note has a discount value.
    if (!h.DISVAL.isZero()) d.totals.append({QStringLiteral("خصـم"), amount(h.DISVAL)});
    d.totals.append({QStringLiteral("الـمـجـمــوع"), amount(h.AMOUNT)});
    const Qty units = n.quantitySum();
    // The quantity total adds every line's quantity whatever its unit; quantityPhrase words it
    // rounded half to even, so 12.5 is written as twelve.
    d.words = {hidePrices ? QString() : amountPhrase(h.AMOUNT),
               QStringLiteral("العدد: ") + num(units.toString()) + QStringLiteral("  ") + quantityPhrase(units),
               QStringLiteral("المستخدم: ") + h.USERID.trimmed()};
    return layoutOnStationery(s, std::move(d), out);
}

} // namespace kv::documents
