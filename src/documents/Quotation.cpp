/*
 * Keeps a quotation in memory while it is edited, saves or voids it, and loads and lays it out for
 * printing. Quotation holds the header and the lines. postLine, setLineTotal, removeLine and both
 * discount setters each end in recomputeTotals, so SUBAMNT, the discount, AMOUNT, VTAX and INVTOT
 * follow the edit. checkSave recomputes once more and then runs the save checks. QuotationWriter
 * then writes QUOT and the priced QUOTD lines, or voids a stored quotation. loadQuotation and
 * layoutQuotation read a stored quotation back, with its account and item names, for the compact
 * print.
 */
#include "documents/Quotation.h"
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

// Field names that an Outcome points the user back to.
const QString kItemNo = QStringLiteral("ITEMNO");
const QString kAcctNo = QStringLiteral("ACCTNO");

} // namespace

Money QuotationLine::value() const { return core::mul<2>(QTYREQ, UPRICE); }

Quotation::Quotation(const core::Session& s) : s_(s)
{
    // A provisional number, one past the session's mQuotNo. The writer is given the number it
    // actually saves under.
    header.QUOTNO = s.mQuotNo + 1;
    // defaultDocumentDate takes a non-const Session, hence the cast on the stored const reference.
    header.TRDATE = core::defaultDocumentDate(const_cast<core::Session&>(s));
    header.ACCTNO = s.jAcctNo.trimmed();
    header.VATPER = s.mVatTx;
    header.USERID = s.UNM;
}

Outcome Quotation::selectAccount(const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    // A blank number is refused without a lookup. A found account replaces ACCTNO with its stored
    // number, trimmed.
    const std::optional<masters::Account> a = no.isEmpty() ? std::nullopt : masters::AccountRepository(s_).find(no);
    if (!a) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    header.ACCTNO = a->ACCTNO.trimmed();
    return Outcome::pass();
}

int Quotation::appendLine()
{
    lines.append(QuotationLine{});
    return int(lines.size()) - 1;
}

LineBefore Quotation::lineBefore(int i) const
{
    // An index out of range gives an empty LineBefore, so postLine treats the item as changed and
    // takes its cash price.
    if (i < 0 || i >= lines.size()) return {};
    return {lines[i].ITEMNO.trimmed(), lines[i].UINDEX};
}

Outcome Quotation::postLine(int i, const QuotationLine& edited, const LineBefore& before)
{
    QuotationLine l = edited;
    l.ITEMNO = l.ITEMNO.trimmed();
    // An empty item number stops with no message at Information severity. The edit is dropped and
    // lines is left as it was.
    if (l.ITEMNO.isEmpty()) return Outcome::stop(QString(), kItemNo, masters::Severity::Information);
    const std::optional<masters::Item> item = masters::ItemRepository(s_).find(l.ITEMNO);
    if (!item) return Outcome::stop(s_.msg.mNoItm, kItemNo);
    l.ITEMNO = item->ITEMNO.trimmed();
    l.MFRID = item->MFRID;
    // A one-unit item (QUNITS exactly 1) is forced to the large unit. Its price is reset only when
    // the item itself changed.
    if (item->QUNITS == masters::StockQty::fromInt(1)) {
        l.UINDEX = 1;
        if (l.ITEMNO != before.itemNo) l.UPRICE = Price::fromDecimal(item->UPRICE.toDecimal());
    } else {
        // Any unit other than 2 becomes 1. The price is reset when either the item or the unit
        // differs from lineBefore, so a price the user typed for an unchanged line survives
        // re-posting.
        l.UINDEX = l.UINDEX == 2 ? 2 : 1;
        if (l.ITEMNO != before.itemNo || l.UINDEX != before.uIndex)
            l.UPRICE = Price::fromDecimal((l.UINDEX == 1 ? item->UPRICE : item->UPRICE2).toDecimal());
    }
    // A negative quantity or price is refused before anything is stored. Zero passes here, but the
    // writer leaves such a line out.
    if (l.QTYREQ < Qty()) return Outcome::stop(text::badQuantity(), QStringLiteral("QTYREQ"));
    if (l.UPRICE < Price()) return Outcome::stop(text::badPrice(), QStringLiteral("UPRICE"));
    // Rounded to two decimals, then carried at four.
    l.QTYREQ = l.QTYREQ.round<2>().round<4>();
    l.UPRICE = l.UPRICE.round<2>().round<4>();
    // A line keeps its LNO across edits. New lines take the next value of nextLno_, which only
    // grows, so removed lines leave gaps in memory.
    if (l.LNO == 0) l.LNO = ++nextLno_;
    // An index past the end appends the line instead of replacing one.
    if (i >= 0 && i < lines.size()) lines[i] = l;
    else lines.append(l);
    return recomputeTotals();
}

void Quotation::removeLine(int i)
{
    if (i < 0 || i >= lines.size()) return;
    lines.removeAt(i);
    recomputeTotals();
}

Outcome Quotation::setLineTotal(int i, const QString& typed)
{
    // A blank entry or a bad index stops with neither a message nor a field, and leaves the price
    // unchanged.
    if (i < 0 || i >= lines.size() || typed.trimmed().isEmpty()) return Outcome::stop(QString(), QString());
    const std::optional<core::Fixed<4>> total = parseTypedAmount(typed);
    if (!total) return Outcome::stop(text::badAmount(), QStringLiteral("UPRICE"));
    // A zero quantity would divide by zero, so the user is sent to the quantity first.
    if (lines[i].QTYREQ.isZero()) return Outcome::stop(text::enterQuantity(), QStringLiteral("QTYREQ"));
    // The price is the typed total divided by the quantity, at four decimals. For example, 100
    // over 3 gives 33.3333, and value() turns 3 × 33.3333 = 99.9999 back into 100.00.
    lines[i].UPRICE = core::div<4>(*total, lines[i].QTYREQ);
    return recomputeTotals();
}

bool Quotation::toggleDiscountHiding()
{
    // A DISFLG other than 0 or 1 becomes 1 on the first toggle, then alternates.
    if (s_.gHideDis.trimmed() != QLatin1String("T")) return false;
    header.DISFLG = header.DISFLG == 1 ? 0 : 1;
    return true;
}

Outcome Quotation::setDiscountPercent(core::Fixed<4> percent)
{
    // Typing one side of the discount clears the other. settleDiscount therefore gets only the
    // typed side and writes both sides back.
    header.DISPER = percent;
    header.DISVAL = Money();
    return recomputeTotals();
}

Outcome Quotation::setDiscountValue(Money value)
{
    header.DISVAL = value;
    header.DISPER = core::Fixed<4>();
    return recomputeTotals();
}

Outcome Quotation::recomputeTotals()
{
    Money sum;
    for (const QuotationLine& l : lines) sum += l.value();
    Discount d{header.DISPER, header.DISVAL};
    // settleDiscount may rewrite both sides of d against the lines' sum. Its false result is
    // reported only after all totals are stored, not by returning early.
    const bool kept = settleDiscount(d, sum);
    header.DISPER = d.percent;
    header.DISVAL = d.value;
    header.SUBAMNT = sum;
    header.AMOUNT = sum - header.DISVAL;
    // The session VAT rate in hundredths: 15 becomes 1500 units, that is 15.00. For AMOUNT 200.00,
    // 200.00 × 15.00 = 3000.0000, and divided by 100 that gives VTAX 30.00. A zero or negative
    // AMOUNT or rate gives no tax.
    const Money vatPer = Money::fromUnits(std::llround(s_.mVatTx * 100));
    header.VTAX = header.AMOUNT > Money() && vatPer > Money()
                      ? core::div<2>(core::mul<4>(header.AMOUNT, vatPer), core::Fixed<0>::fromInt(100))
                      : Money();
    header.INVTOT = header.AMOUNT + header.VTAX;
    if (kept) return Outcome::pass();
    // The over-total discount is a notice raised to Error severity, with the totals already
    // recomputed.
    Outcome o = Outcome::notice(text::discountAboveTotal(), QStringLiteral("DISVAL"));
    o.severity = masters::Severity::Error;
    return o;
}

Outcome Quotation::checkSave()
{
    // Totals are recomputed first so the checks see the current lines and discount. Any discount
    // notice from that call is not returned here.
    recomputeTotals();
    if (header.AMOUNT.isZero()) return Outcome::stop(text::badQuotation(), kAcctNo);
    // The date must be valid and fall in the session's CurrYr. When LTrDate is set, an earlier
    // date is refused as back-dated.
    if (!header.TRDATE.isValid() || header.TRDATE.year() != s_.CurrYr.trimmed().toInt())
        return Outcome::stop(s_.msg.mWInYr, QStringLiteral("TRDATE"));
    if (s_.LTrDate.isValid() && header.TRDATE < s_.LTrDate) return Outcome::stop(backDatedText(s_), QStringLiteral("TRDATE"));
    if (header.ACCTNO.trimmed().isEmpty()) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    const std::optional<masters::Account> a = masters::AccountRepository(s_).find(header.ACCTNO.trimmed());
    if (!a) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    // A suspended account stops the save. After it, only the credit check remains. It applies when
    // CRLIMIT2 is above 0 and the account is not the cash account jAcctNo, and warns when DR − CR
    // + AMOUNT exceeds the limit: 5000 − 1000 + 2000 = 6000 is over a limit of 5000.
    if (a->suspended()) return Outcome::stop(text::accountSuspended(), kAcctNo);
    // The credit limit only warns: a quotation promises nothing.
    if (a->CRLIMIT2 > Money() && header.ACCTNO.trimmed() != s_.jAcctNo.trimmed() && a->DR - a->CR + header.AMOUNT > a->CRLIMIT2)
        return Outcome::notice(text::creditLimitExceeded(), kAcctNo);
    return Outcome::pass();
}

// --- Saving and voiding ---------------------------------------------------------------------------

QuotationWriter::QuotationWriter(const core::Session& s, const Quotation& quotation) : s_(s), quotation_(&quotation) {}
// Built without a quotation, the writer can only void. write then throws logic_error.
QuotationWriter::QuotationWriter(const core::Session& s) : s_(s) {}

void QuotationWriter::write(db::Transaction& tr, int number)
{
    if (!quotation_) throw std::logic_error("nothing to write");
    const QuotationHeader& h = quotation_->header;
    // TIRMS is written as 1 and POSTED as 0 whatever the header holds. VATPER comes from the
    // session's mVatTx.
    tr.execute(QStringLiteral("insert into QUOT (QUOTNO, TRDATE, TIRMS, ACCTNO, CUSTNAME, SUBAMNT, DISPER, DISVAL, AMOUNT, VTAX,"
                              " INVTOT, VATPER, DISFLG, USERID, POSTED) values (:N, :D, 1, :A, :C, :S, :P, :V, :AM, :VT, :IT,"
                              " :VP, :F, :U, 0)"),
               {{"N", db::toValue(number)},
                {"D", db::toValue(h.TRDATE)},
                {"A", textOrNull(h.ACCTNO)},
                {"C", textOrNull(h.CUSTNAME)},
                {"S", h.SUBAMNT.toDecimal()},
                {"P", h.DISPER.toDecimal()},
                {"V", h.DISVAL.toDecimal()},
                {"AM", h.AMOUNT.toDecimal()},
                {"VT", h.VTAX.toDecimal()},
                {"IT", h.INVTOT.toDecimal()},
                {"VP", db::toValue(s_.mVatTx)},
                {"F", db::toValue(h.DISFLG)},
                {"U", textOrNull(s_.UNM)}});
    // The line inserts are queued in one batch and sent by the flush at the end.
    db::Batch batch(tr);
    // Counts only the lines actually written. The in-memory LNO is not saved.
    int lno = 0;
    for (const QuotationLine& l : quotation_->lines) {
        // A line without a quantity or without a price is not part of the offer.
        if (l.ITEMNO.trimmed().isEmpty() || l.QTYREQ <= Qty() || l.UPRICE <= Price()) continue;
        // A maker id of 0 or less is written as NULL.
        batch.add(QStringLiteral("insert into QUOTD (QUOTNO, LNO, TRDATE, ITEMNO, MFRID, UINDEX, QTYREQ, UPRICE)"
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

void QuotationWriter::voidDocument(db::Transaction& tr, int number)
{
    // A quotation an invoice was made from stays: the invoice refers to it.
    const db::Value posted = db::scalar(tr, QStringLiteral("select coalesce(POSTED, 0) from QUOT where QUOTNO = :N with lock"),
                                        {{"N", db::toValue(number)}});
    // The row is read with lock, so POSTED stays as read while this transaction runs. coalesce
    // makes a NULL POSTED count as 0, and only the value 1 refuses.
    if (const auto* p = std::get_if<std::int64_t>(&posted); p && *p == 1)
        throw std::runtime_error(text::quotationConverted().toStdString());
    // The lines are deleted before the header is blanked. The QUOT row itself stays, with USERID
    // set to the user who voided it.
    tr.execute(QStringLiteral("delete from QUOTD where QUOTNO = :N"), {{"N", db::toValue(number)}});
    // A void quotation is recognisable and carries no amount, tax or total.
    tr.execute(QStringLiteral("update QUOT set ACCTNO = null, CUSTNAME = null, SUBAMNT = 0, DISPER = 0, DISVAL = 0, AMOUNT = 0,"
                              " VTAX = 0, INVTOT = 0, USERID = :U where QUOTNO = :N"),
               {{"U", textOrNull(s_.UNM)}, {"N", db::toValue(number)}});
}

// --- Showing and printing -----------------------------------------------------------------------

std::optional<SavedQuotation> loadQuotation(const core::Session& s, int number)
{
    db::Transaction tr(*s.MainDB);
    db::Query h(tr, QStringLiteral("select * from QUOT where QUOTNO = :N"));
    h.bind(QStringLiteral("N"), number).execute();
    // nullopt when no QUOT row has this number.
    if (!h.next()) return std::nullopt;
    SavedQuotation q;
    QuotationHeader& x = q.header;
    const auto money = [&](const char* c) { return Money::fromDecimal(h.decimal(QLatin1String(c), 2)); };
    x.QUOTNO = number;
    x.TRDATE = h.date(QStringLiteral("TRDATE"));
    x.TIRMS = int(h.integer(QStringLiteral("TIRMS")));
    x.ACCTNO = h.text(QStringLiteral("ACCTNO"));
    x.CUSTNAME = h.text(QStringLiteral("CUSTNAME"));
    x.REFNO = h.text(QStringLiteral("REFNO"));
    x.USERID = h.text(QStringLiteral("USERID"));
    x.SUBAMNT = money("SUBAMNT");
    x.DISPER = core::Fixed<4>::fromDecimal(h.decimal(QStringLiteral("DISPER"), 4));
    x.DISVAL = money("DISVAL");
    x.AMOUNT = money("AMOUNT");
    x.VTAX = money("VTAX");
    x.INVTOT = money("INVTOT");
    x.VATPER = h.real(QStringLiteral("VATPER"));
    x.DISFLG = int(h.integer(QStringLiteral("DISFLG")));
    x.POSTED = int(h.integer(QStringLiteral("POSTED")));
    while (h.next()) {}
    // The name and telephone are looked up only for a non-blank account. A voided quotation has a
    // NULL ACCTNO and loads without them.
    if (!x.ACCTNO.trimmed().isEmpty()) {
        db::Query a(tr, QStringLiteral("select ACCTNAME, TEL from ACCT where ACCTNO = :A"));
        a.bind(QStringLiteral("A"), x.ACCTNO.trimmed()).execute();
        if (a.next()) {
            q.accountName = a.text(QStringLiteral("ACCTNAME"));
            q.telephone = a.text(QStringLiteral("TEL"));
        }
        while (a.next()) {}
    }
    // The left joins keep every QUOTD line even when its item or maker is gone. LNO order keeps
    // descriptions, units and makers aligned with the lines by index.
    db::Query l(tr, QStringLiteral("select d.LNO, d.ITEMNO, d.MFRID, d.UINDEX, d.QTYREQ, d.UPRICE, s.DESCR, s.UNIT, s.SUBUNIT,"
                                   " m.MFRNM from QUOTD d left join STOCK s on s.ITEMNO = d.ITEMNO left join MFR m"
                                   " on m.MFRID = d.MFRID where d.QUOTNO = :N order by d.LNO"));
    l.bind(QStringLiteral("N"), number).execute();
    while (l.next()) {
        QuotationLine line;
        line.LNO = int(l.integer(QStringLiteral("LNO")));
        line.ITEMNO = l.text(QStringLiteral("ITEMNO"));
        line.MFRID = int(l.integer(QStringLiteral("MFRID")));
        line.UINDEX = int(l.integer(QStringLiteral("UINDEX")));
        line.QTYREQ = Qty::fromDecimal(l.decimal(QStringLiteral("QTYREQ"), 4));
        line.UPRICE = Price::fromDecimal(l.decimal(QStringLiteral("UPRICE"), 4));
        q.lines.append(line);
        q.descriptions << l.text(QStringLiteral("DESCR"));
        q.units << l.text(line.UINDEX == 2 ? QStringLiteral("SUBUNIT") : QStringLiteral("UNIT"));
        q.makers << l.text(QStringLiteral("MFRNM"));
    }
    return q;
}

tools::Document layoutQuotation(const core::Session& s, const SavedQuotation& q, bool branchNote, Output out)
{
    using tools::Column;
    using tools::ColumnKind;
    const QuotationHeader& h = q.header;
    const auto num = [](const QString& t) { return tools::isolate(t); };
    CompactDocument d;
    d.title = text::quotationCaption();
    d.branch = (s.mvBrNo.trimmed() + QLatin1Char(' ') + s.mvBrNm.trimmed()).trimmed();
    // The printed name prefers the CUSTNAME typed on the quotation and falls back to the account's
    // name.
    d.header = {{QStringLiteral("الـرقــــــم:"), num(QString::number(h.QUOTNO))},
                {QStringLiteral("الـتـاريـخ:"), num(h.TRDATE.toString(QStringLiteral("yyyy/MM/dd")))},
                {QStringLiteral("رقم الحساب:"), num(h.ACCTNO.trimmed())},
                {QStringLiteral("الاسم:"), h.CUSTNAME.trimmed().isEmpty() ? q.accountName : h.CUSTNAME.trimmed()},
                {QStringLiteral("الهاتف:"), num(q.telephone)},
                {QStringLiteral("طريقة السداد:"), text::quotationTerms()}};
    d.lines.columns = {Column(QStringLiteral("رقم الصنف"), ColumnKind::Text, 14), Column(QStringLiteral("الوصف"), ColumnKind::Text, 34),
                       Column(QStringLiteral("المصنع"), ColumnKind::Text, 12),   Column(QStringLiteral("الوحدة"), ColumnKind::Text, 10),
                       Column(QStringLiteral("الكمية"), ColumnKind::Qty, 12),    Column(QStringLiteral("السعر"), ColumnKind::Qty, 12),
                       Column(QStringLiteral("الـمـبــلـغ"), ColumnKind::Money, 14)};
    for (int i = 0; i < q.lines.size(); ++i) {
        const QuotationLine& l = q.lines[i];
        // All seven cells are filled, so prices and amounts always print, unlike on the purchase
        // print.
        d.lines.rows.push_back({l.ITEMNO.trimmed(), q.descriptions.value(i), q.makers.value(i), q.units.value(i),
                                l.QTYREQ.toDecimal(), l.UPRICE.toDecimal(), l.value().toDecimal()});
    }
    d.totals = {{QStringLiteral("الإجمالي"), num(h.SUBAMNT.toString())},
                {QStringLiteral("الـخـصــم"), num(h.DISVAL.toString())},
                {QStringLiteral("المبلغ قبل الضريبة"), num(h.AMOUNT.toString())},
                {QStringLiteral("ضريبة مضافة:"), num(h.VTAX.toString())},
                {QStringLiteral("قيمة الـعـرض"), num(h.INVTOT.toString())}};
    d.words = {amountPhrase(h.INVTOT),
               QStringLiteral("نسبة الضريبة: ") + num(QString::number(h.VATPER, 'f', 2) + QLatin1Char('%')),
               QStringLiteral("المستخدم: ") + h.USERID.trimmed()};
    // The branch note mGNote becomes a last words line only when it is asked for and not blank.
    if (branchNote && !s.mGNote.trimmed().isEmpty()) d.words << s.mGNote.trimmed();
    return layoutOnStationery(s, std::move(d), out);
}

} // namespace kv::documents
