/*
 * Implements the purchase order's entry rules, its saving and voiding, and its loading and print
 * layout. PurchaseOrder keeps the header and lines that the screen edits. postLine checks each
 * line against the item master and recomputes the totals; checkSave runs the totals again and then
 * checks the whole order. PurchaseOrderWriter writes PORDER and its PORDERD lines inside the
 * caller's transaction, or voids them. loadOrder reads a saved order with its account's name and
 * telephone and each line's description and unit, and layoutPurchaseOrder turns that SavedOrder
 * into the compact printed document.
 */
#include "documents/PurchaseOrder.h"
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
#include <stdexcept>

namespace kv::documents {

using core::Money;
using core::Price;
using core::Qty;

namespace {

const QString kItemNo = QStringLiteral("ITEMNO");
const QString kAcctNo = QStringLiteral("ACCTNO");

} // namespace

// mul<2> gives the line total to two decimals, e.g. 3 × 1.2345 = 3.7035 becomes 3.70.
Money OrderLine::value() const { return core::mul<2>(QTYREQ, UPRICE); }

PurchaseOrder::PurchaseOrder(const core::Session& s) : s_(s)
{
    // The number is only provisional, one above mPordNo; write stores the number the workflow
    // passes it, not header.PORDNO.
    header.PORDNO = s.mPordNo + 1;
    header.TRDATE = core::defaultDocumentDate(const_cast<core::Session&>(s));
    header.USERID = s.UNM;
    header.ACCTNO = s.jAcctNo.trimmed();
}

Outcome PurchaseOrder::selectAccount(const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    // An empty entry is never looked up and falls into the same mNoAct refusal as an unknown
    // account.
    const std::optional<masters::Account> a = no.isEmpty() ? std::nullopt : masters::AccountRepository(s_).find(no);
    if (!a) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    header.ACCTNO = a->ACCTNO.trimmed();
    header.ATTN = a->ATTN.trimmed();
    return Outcome::pass();
}

int PurchaseOrder::appendLine()
{
    lines.append(OrderLine{});
    return int(lines.size()) - 1;
}

LineBefore PurchaseOrder::lineBefore(int i) const
{
    // An index out of range gives an empty LineBefore, so postLine treats whatever item is entered
    // as a change and starts its price at 0.
    if (i < 0 || i >= lines.size()) return {};
    return {lines[i].ITEMNO.trimmed(), lines[i].UINDEX};
}

Outcome PurchaseOrder::postLine(int i, const OrderLine& edited, const LineBefore& before)
{
    OrderLine l = edited;
    l.ITEMNO = l.ITEMNO.trimmed();
    // A blank item stops with no message at Information severity, and lines stays as it was.
    if (l.ITEMNO.isEmpty()) return Outcome::stop(QString(), kItemNo, masters::Severity::Information);
    const std::optional<masters::Item> item = masters::ItemRepository(s_).find(l.ITEMNO);
    if (!item) return Outcome::stop(s_.msg.mNoItm, kItemNo);
    l.ITEMNO = item->ITEMNO.trimmed();
    l.MFRID = item->MFRID;
    // A one-unit item is always unit 1 and its price resets only when the item changes. Otherwise
    // any UINDEX but 2 becomes 1, and a change of item or unit resets the price: item 10001 at
    // unit 1, price 5, switched to unit 2, starts at 0.
    if (item->QUNITS == masters::StockQty::fromInt(1)) {
        l.UINDEX = 1;
        if (l.ITEMNO != before.itemNo) l.UPRICE = Price();
    } else {
        l.UINDEX = l.UINDEX == 2 ? 2 : 1;
        if (l.ITEMNO != before.itemNo || l.UINDEX != before.uIndex) l.UPRICE = Price();
    }
    // Quantity 0 passes here; write drops such lines, and checkSave needs at least one line above
    // 0.
    if (l.QTYREQ < Qty()) return Outcome::stop(text::badQuantity(), QStringLiteral("QTYREQ"));
    if (l.UPRICE < Price()) return Outcome::stop(text::badPrice(), QStringLiteral("UPRICE"));
    // LNO is given once, from a per-order counter; the saved lines are numbered again by write.
    if (l.LNO == 0) l.LNO = ++nextLno_;
    if (i >= 0 && i < lines.size()) lines[i] = l;
    else lines.append(l);
    return recomputeTotals();
}

void PurchaseOrder::removeLine(int i)
{
    if (i < 0 || i >= lines.size()) return;
    lines.removeAt(i);
    recomputeTotals();
}

Outcome PurchaseOrder::setLineTotal(int i, const QString& typed)
{
    // A bad index or an empty entry stops without a message or a field.
    if (i < 0 || i >= lines.size() || typed.trimmed().isEmpty()) return Outcome::stop(QString(), QString());
    const std::optional<core::Fixed<4>> total = parseTypedAmount(typed);
    if (!total) return Outcome::stop(text::badAmount(), QStringLiteral("UPRICE"));
    if (lines[i].QTYREQ.isZero()) return Outcome::stop(text::enterQuantity(), QStringLiteral("QTYREQ"));
    // The price is the total over the quantity to four decimals: 100 over 3 gives 33.3333.
    lines[i].UPRICE = core::div<4>(*total, lines[i].QTYREQ);
    return recomputeTotals();
}

Outcome PurchaseOrder::setDiscountPercent(core::Fixed<4> percent)
{
    // The value is zeroed so that settleDiscount works from the percentage just typed.
    header.DISPER = percent;
    header.DISVAL = Money();
    return recomputeTotals();
}

Outcome PurchaseOrder::setDiscountValue(Money value)
{
    // The percentage is zeroed so that settleDiscount works from the value just typed.
    header.DISVAL = value;
    header.DISPER = core::Fixed<4>();
    return recomputeTotals();
}

Outcome PurchaseOrder::recomputeTotals()
{
    Money sum;
    for (const OrderLine& l : lines) sum += l.value();
    Outcome o = Outcome::pass();
    Discount d{header.DISPER, header.DISVAL};
    // When settleDiscount fails, the notice is raised to Error severity, and the header still
    // takes whatever settleDiscount left in d.
    if (!settleDiscount(d, sum)) {
        o = Outcome::notice(text::orderDiscountAboveTotal(), QStringLiteral("DISVAL"));
        o.severity = masters::Severity::Error;
    }
    header.DISPER = d.percent;
    header.DISVAL = d.value;
    header.SUBAMNT = sum;
    // AMOUNT is the sum less the discount: lines of 200.00 with a discount of 15.00 give 185.00.
    header.AMOUNT = sum - header.DISVAL;
    return o;
}

Outcome PurchaseOrder::checkSave()
{
    // The totals come first so the checks below work on current sums.
    recomputeTotals();
    bool any = false;
    for (const OrderLine& l : lines) any = any || (!l.ITEMNO.trimmed().isEmpty() && l.QTYREQ > Qty());
    // Focus goes to the account field when no line has both an item and a quantity above 0.
    if (!any) return Outcome::stop(text::badOrder(), kAcctNo);
    // The date's year must equal CurrYr read as an integer.
    if (!header.TRDATE.isValid() || header.TRDATE.year() != s_.CurrYr.trimmed().toInt())
        return Outcome::stop(s_.msg.mWInYr, QStringLiteral("TRDATE"));
    if (header.ACCTNO.trimmed().isEmpty()) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    // selectAccount replaces ATTN with the account's own, so the value the user typed is saved
    // first and put back afterwards.
    const QString attn = header.ATTN;
    if (Outcome o = selectAccount(header.ACCTNO); !o.ok) return o;
    header.ATTN = attn; // as typed
    recomputeTotals();
    return Outcome::pass();
}

// --- Saving and voiding ---------------------------------------------------------------------------

PurchaseOrderWriter::PurchaseOrderWriter(const core::Session& s, const PurchaseOrder& order) : s_(s), order_(&order) {}
PurchaseOrderWriter::PurchaseOrderWriter(const core::Session& s) : s_(s) {}

void PurchaseOrderWriter::write(db::Transaction& tr, int number)
{
    // A writer built for a delete has no order and cannot write.
    if (!order_) throw std::logic_error("nothing to write");
    const OrderHeader& h = order_->header;
    // POSTED starts at 0; a purchase invoice's conversion is what sets the order's converted mark.
    tr.execute(QStringLiteral("insert into PORDER (PORDNO, TRDATE, ACCTNO, ATTN, SALRID, SUBAMNT, DISPER, DISVAL, AMOUNT, NOTES,"
                              " USERID, POSTED) values (:N, :D, :A, :ATTN, :SAL, :S, :P, :V, :AM, :NOTES, :U, 0)"),
               {{"N", db::toValue(number)},
                {"D", db::toValue(h.TRDATE)},
                {"A", textOrNull(h.ACCTNO)},
                {"ATTN", textOrNull(h.ATTN)},
                {"SAL", textOrNull(h.SALRID)},
                {"S", h.SUBAMNT.toDecimal()},
                {"P", h.DISPER.toDecimal()},
                {"V", h.DISVAL.toDecimal()},
                {"AM", h.AMOUNT.toDecimal()},
                {"NOTES", textOrNull(h.NOTES)},
                {"U", textOrNull(s_.UNM)}});
    db::Batch batch(tr);
    // lno counts only the kept lines, so the saved LNOs run 1, 2, 3 with no gaps where lines were
    // skipped.
    int lno = 0;
    for (const OrderLine& l : order_->lines) {
        if (l.ITEMNO.trimmed().isEmpty() || l.QTYREQ <= Qty()) continue; // a line of quantity 0 is not kept
        batch.add(QStringLiteral("insert into PORDERD (PORDNO, LNO, TRDATE, ITEMNO, MFRID, UINDEX, QTYREQ, UPRICE)"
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
    // The batched line inserts are sent here, after the loop has added them all.
    batch.flush();
}

void PurchaseOrderWriter::voidDocument(db::Transaction& tr, int number)
{
    // An order an invoice was made from stays: deleting it would leave that invoice pointing at
    // nothing. The invoice is deleted first, which frees the order.
    const db::Value posted = db::scalar(tr, QStringLiteral("select coalesce(POSTED, 0) from PORDER where PORDNO = :N with lock"),
                                        {{"N", db::toValue(number)}});
    // A converted order throws with the converted-order message before anything is deleted or
    // changed.
    if (const auto* p = std::get_if<std::int64_t>(&posted); p && *p == 1)
        throw std::runtime_error(text::orderConverted().toStdString());
    tr.execute(QStringLiteral("delete from PORDERD where PORDNO = :N"), {{"N", db::toValue(number)}});
    // A void order carries no total: nothing of it is owed any more.
    tr.execute(QStringLiteral("update PORDER set ACCTNO = null, SUBAMNT = 0, DISPER = 0, DISVAL = 0, AMOUNT = 0, USERID = :U"
                              " where PORDNO = :N"),
               {{"U", textOrNull(s_.UNM)}, {"N", db::toValue(number)}});
}

// --- Showing and printing ---------------------------------------------------------------------------

Qty SavedOrder::quantitySum() const
{
    // Quantities are added as they stand, whatever unit each line is in.
    Qty sum;
    for (const OrderLine& l : lines) sum = sum + l.QTYREQ;
    return sum;
}

std::optional<SavedOrder> loadOrder(const core::Session& s, int number)
{
    // Loading runs in its own transaction on the main database.
    db::Transaction tr(*s.MainDB);
    db::Query h(tr, QStringLiteral("select * from PORDER where PORDNO = :N"));
    h.bind(QStringLiteral("N"), number).execute();
    if (!h.next()) return std::nullopt;
    SavedOrder o;
    OrderHeader& x = o.header;
    x.PORDNO = number;
    x.TRDATE = h.date(QStringLiteral("TRDATE"));
    x.ACCTNO = h.text(QStringLiteral("ACCTNO"));
    x.ATTN = h.text(QStringLiteral("ATTN"));
    x.SALRID = h.text(QStringLiteral("SALRID"));
    x.NOTES = h.text(QStringLiteral("NOTES"));
    x.USERID = h.text(QStringLiteral("USERID"));
    x.SUBAMNT = Money::fromDecimal(h.decimal(QStringLiteral("SUBAMNT"), 2));
    x.DISPER = core::Fixed<4>::fromDecimal(h.decimal(QStringLiteral("DISPER"), 4));
    x.DISVAL = Money::fromDecimal(h.decimal(QStringLiteral("DISVAL"), 2));
    x.AMOUNT = Money::fromDecimal(h.decimal(QStringLiteral("AMOUNT"), 2));
    x.POSTED = int(h.integer(QStringLiteral("POSTED")));
    // Only the first header row is used; any others are read through to the end.
    while (h.next()) {}
    // A voided order has no account, so it loads and prints without a name or telephone.
    if (!x.ACCTNO.trimmed().isEmpty()) {
        db::Query a(tr, QStringLiteral("select ACCTNAME, TEL from ACCT where ACCTNO = :A"));
        a.bind(QStringLiteral("A"), x.ACCTNO.trimmed()).execute();
        if (a.next()) {
            o.accountName = a.text(QStringLiteral("ACCTNAME"));
            o.telephone = a.text(QStringLiteral("TEL"));
        }
        while (a.next()) {}
    }
    // The left join still loads lines whose item is no longer in STOCK, with an empty description;
    // descriptions and units stay parallel to lines by index.
    db::Query l(tr, QStringLiteral("select d.LNO, d.ITEMNO, d.MFRID, d.UINDEX, d.QTYREQ, d.UPRICE, s.DESCR, s.UNIT, s.SUBUNIT"
                                   " from PORDERD d left join STOCK s on s.ITEMNO = d.ITEMNO where d.PORDNO = :N order by d.LNO"));
    l.bind(QStringLiteral("N"), number).execute();
    while (l.next()) {
        OrderLine line;
        line.LNO = int(l.integer(QStringLiteral("LNO")));
        line.ITEMNO = l.text(QStringLiteral("ITEMNO"));
        line.MFRID = int(l.integer(QStringLiteral("MFRID")));
        line.UINDEX = int(l.integer(QStringLiteral("UINDEX")));
        line.QTYREQ = Qty::fromDecimal(l.decimal(QStringLiteral("QTYREQ"), 4));
        line.UPRICE = Price::fromDecimal(l.decimal(QStringLiteral("UPRICE"), 4));
        o.lines.append(line);
        o.descriptions << l.text(QStringLiteral("DESCR"));
        // The unit's name comes from SUBUNIT for unit 2 and from UNIT otherwise.
        o.units << l.text(line.UINDEX == 2 ? QStringLiteral("SUBUNIT") : QStringLiteral("UNIT"));
    }
    return o;
}

tools::Document layoutPurchaseOrder(const core::Session& s, const SavedOrder& order, Output out)
{
    using tools::Column;
    using tools::ColumnKind;
    const OrderHeader& h = order.header;
    // Every number shown among the Arabic labels goes through tools::isolate.
    const auto num = [](const QString& v) { return tools::isolate(v); };
    CompactDocument d;
    d.title = text::orderPrintTitle();
    d.branch = (s.mvBrNo.trimmed() + QLatin1Char(' ') + s.mvBrNm.trimmed()).trimmed();
    d.header = {{QStringLiteral("الـرقــــــم:"), num(QString::number(h.PORDNO))},
                {QStringLiteral("الـتـاريـخ:"), num(h.TRDATE.toString(QStringLiteral("yyyy/MM/dd")))},
                {QStringLiteral("رقـم الحساب:"), num(h.ACCTNO.trimmed())},
                {QStringLiteral("الاسم:"), order.accountName},
                {QStringLiteral("الهاتف:"), num(order.telephone)},
                {QStringLiteral("عناية السيد:"), h.ATTN.trimmed()}};
    d.lines.columns = {Column(QStringLiteral("رقم الصنف"), ColumnKind::Text, 14), Column(QStringLiteral("الوصف"), ColumnKind::Text, 40),
                       Column(QStringLiteral("الوحدة"), ColumnKind::Text, 10), Column(QStringLiteral("الكمية"), ColumnKind::Qty, 12),
                       Column(QStringLiteral("السعر"), ColumnKind::Qty, 12), Column(QStringLiteral("الـمـبــلـغ"), ColumnKind::Money, 14)};
    for (int i = 0; i < order.lines.size(); ++i) {
        const OrderLine& l = order.lines[i];
        // QStringList::value returns an empty string when the index is past the list's end.
        d.lines.rows.push_back({l.ITEMNO.trimmed(), order.descriptions.value(i), order.units.value(i), l.QTYREQ.toDecimal(),
                                l.UPRICE.toDecimal(), l.value().toDecimal()});
    }
    // Only AMOUNT, the total after the discount, is printed as a total.
    d.totals = {{QStringLiteral("الـمـجـمــوع"), num(h.AMOUNT.toString())}};
    const Qty units = order.quantitySum();
    // The notes take the place other documents give to the amount in words, followed by the unit
    // count with its phrase, then the user.
    d.words = {h.NOTES.trimmed(), QStringLiteral("العدد: ") + num(units.toString()) + QStringLiteral("  ") + quantityPhrase(units),
               QStringLiteral("المستخدم: ") + h.USERID.trimmed()};
    // The shared stationery layout renders the document for the chosen output.
    return layoutOnStationery(s, std::move(d), out);
}

} // namespace kv::documents
