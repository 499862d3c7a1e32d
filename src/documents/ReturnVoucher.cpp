/*
 * Builds a sales return voucher in memory, saves it with its stock, invoice and account effects,
 * and loads and lays it out for printing. When the firm's gQRetInv is "T", the voucher is linked.
 * linkInvoice then copies a sales invoice's lines from TRANS3 and TRANS3D, in the current or the
 * previous year's database, and only the returned quantities can be edited. Otherwise lines are
 * entered freely against an account. Each line edit goes through computeLine for the line's
 * amounts, then recomputeTotals for the header. ReturnVoucherWriter re-checks the invoice, inserts
 * TRANS4 and TRANS4D, queues stock effects, adds returned quantities back onto the invoice lines,
 * updates the account totals, and signs the voucher when documents are signed.
 */
#include "documents/ReturnVoucher.h"
#include "documents/EInvoicing.h"
#include "core/Paths.h"
#include "core/Services.h"
#include "core/Session.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "documents/AmountInWords.h"
#include "documents/DocumentKind.h"
#include "documents/Fields.h"
#include "documents/PurchaseInvoice.h"
#include "documents/QrPayload.h"
#include "masters/AccountTotals.h"
#include "masters/Accounts.h"
#include "masters/Items.h"
#include "masters/StockRules.h"
#include "tools/Table.h"
#include <stdexcept>

namespace kv::documents {

using core::Money;
using core::Price;
using core::Qty;

namespace {

const QString kInvSel = QStringLiteral("INVSEL");

// QUNITS taken as a whole number, 0 or less counting as 1.
Qty wholeUnits(Qty q)
{
    // For example, 12.0000 stays 12 and 0 becomes 1, so multiplying a large-unit quantity by the
    // result never gives zero.
    Qty units = q.round<0>().round<4>();
    return units <= Qty() ? Qty::fromInt(1) : units;
}

// A percentage as the fraction it stands for, exactly: p / 100.
template <int N>
core::Fixed<N + 2> fraction(core::Fixed<N> percent)
{
    // The same integer units read at two more decimals. 15.00, held as 1500 units of Fixed<2>,
    // becomes 0.1500 as Fixed<4>, with no rounding.
    return core::Fixed<N + 2>::fromUnits(percent.units());
}

// Keeps only the hour, minute and second, dropping milliseconds.
QTime wholeSeconds(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

} // namespace

std::shared_ptr<db::Connection> openPreviousYear(const core::Session& s)
{
    // The database of the year one less than CurrYr, under mIBPath. An open error propagates;
    // linkInvoice catches it as db::DbError.
    const int year = s.CurrYr.trimmed().toInt() - 1;
    const QString path = core::yearDatabasePath(s.mIBPath, QString::number(year));
    return std::shared_ptr<db::Connection>(db::Connection::open(s.dbOptions(path)));
}

// With VAT, this is AMOUNT (after discount) plus its tax. A line without VAT gives SUBAMNT.
Money ReturnLine::valueWithTax() const { return VATAMNT > Money() ? AMOUNT + VATAMNT : SUBAMNT; }
Money ReturnLine::cost() const { return core::mul<2>(UCOST, QTYRET); }

ReturnVoucher::ReturnVoucher(const core::Session& s, std::shared_ptr<db::Connection> previousYear)
    : s_(s), linked_(s.gQRetInv.trimmed() == QLatin1String("T")), previous_(std::move(previousYear))
{
    header.INVRET = s.mInvRet + 1;
    header.TRDATE = core::defaultDocumentDate(const_cast<core::Session&>(s));
    header.TRTIME = QTime::currentTime();
    header.USERID = s.UNM;
    // linked_ is fixed at construction. An unlinked voucher starts on the cash account with cash
    // terms; a linked one takes both from the invoice it is linked to.
    if (!linked_) {
        header.ACCTNO = s.jAcctNo.trimmed();
        header.TIRMS = 0;
    }
    // Read at the start so that recomputeTotals rounds VAT the signed way while editing.
    signs_ = signsDocuments(s);
}

ReturnVoucher::~ReturnVoucher() = default;

// previous_ may hold a connection even while PREVYR is off. Only PREVYR decides whether it is
// handed out.
db::Connection* ReturnVoucher::previousYearDatabase() const { return header.PREVYR ? previous_.get() : nullptr; }

bool ReturnVoucher::togglePreviousYear()
{
    // The year can be switched only on a linked voucher that has no invoice and no lines yet,
    // because linked lines come from the chosen year's database.
    if (!linked_ || header.INVSEL > 0 || !lines.isEmpty()) return false;
    header.PREVYR = !header.PREVYR;
    return true;
}

Outcome ReturnVoucher::linkInvoice(int invSel)
{
    // An unlinked voucher has nothing to link, so this passes without change.
    if (!linked_) return Outcome::pass();
    if (invSel <= 0) return Outcome::stop(text::invoiceNotFound(), kInvSel);
    db::Connection* source = s_.MainDB.get();
    if (header.PREVYR) {
        // The previous year's database is opened on first need and kept in previous_. A failed
        // open stops with noPreviousYear.
        if (!previous_) {
            try {
                previous_ = openPreviousYear(s_);
            } catch (const db::DbError&) {
                return Outcome::stop(text::noPreviousYear(), kInvSel);
            }
        }
        source = previous_.get();
    }
    db::Transaction tr(*source);
    db::Query h(tr, QStringLiteral("select * from TRANS3 where INVSEL = :N"));
    h.bind(QStringLiteral("N"), invSel).execute();
    if (!h.next()) return Outcome::stop(text::invoiceNotFound(), kInvSel);
    // A sales invoice whose AMOUNT is zero is taken as voided and refused.
    if (Money::fromDecimal(h.decimal(QStringLiteral("AMOUNT"), 2)).isZero()) return Outcome::stop(text::invoiceVoid(), kInvSel);
    header.INVSEL = invSel;
    header.ACCTNO = h.text(QStringLiteral("ACCTNO")).trimmed();
    header.SALRID = h.text(QStringLiteral("SALRID")).trimmed();
    // Any non-zero terms on the invoice become credit (1).
    header.TIRMS = h.integer(QStringLiteral("TIRMS")) == 0 ? 0 : 1;
    header.DISPER = core::Fixed<4>::fromDecimal(h.decimal(QStringLiteral("DISPER"), 4));
    header.address = masters::addressFrom(h);
    while (h.next()) {}

    // Relinking replaces all lines. LNO keeps counting from nextLno_, while INVLNO keeps the
    // invoice's own line number for the write-back.
    lines.clear();
    db::Query l(tr, QStringLiteral("select * from TRANS3D where INVSEL = :N order by LNO"));
    l.bind(QStringLiteral("N"), invSel).execute();
    while (l.next()) {
        ReturnLine r;
        r.LNO = ++nextLno_;
        r.INVLNO = int(l.integer(QStringLiteral("LNO")));
        r.ITEMNO = l.text(QStringLiteral("ITEMNO")).trimmed();
        r.MFRID = int(l.integer(QStringLiteral("MFRID")));
        r.UINDEX = l.integer(QStringLiteral("UINDEX")) == 2 ? 2 : 1;
        r.QTYSOLD = Qty::fromDecimal(l.decimal(QStringLiteral("QTYSOLD"), 4));
        // QTYXRET holds what earlier vouchers already added to this invoice line's QTYRET.
        r.QTYXRET = Qty::fromDecimal(l.decimal(QStringLiteral("QTYRET"), 4));
        r.UPRICE = Price::fromDecimal(l.decimal(QStringLiteral("UPRICE"), 4));
        r.UCOST = Price::fromDecimal(l.decimal(QStringLiteral("UCOST"), 4));
        // The refund is made at the invoice line's own VAT percentage and discount.
        r.VATPER = Money::fromDecimal(l.decimal(QStringLiteral("VATPER"), 2));
        const Percent6 lineDiscount = Percent6::fromDecimal(l.decimal(QStringLiteral("DISPER"), 6));
        // A taxed line keeps its own discount. An untaxed line takes the invoice header's discount
        // when that is positive, and otherwise keeps the default.
        if (!r.VATPER.isZero()) r.DISPER = lineDiscount;
        else if (header.DISPER > core::Fixed<4>()) r.DISPER = Percent6::fromDecimal(header.DISPER.toDecimal());
        computeLine(r);
        lines.append(r);
    }
    recomputeTotals();
    return Outcome::pass();
}

void ReturnVoucher::computeLine(ReturnLine& l) const
{
    // Base quantity by the item's units as they are now (shown under the grid; the save takes
    // them again).
    Qty units = Qty::fromInt(1);
    // Only the large unit (UINDEX 1) is multiplied by the item's units. A small unit or a missing
    // item counts as 1.
    if (l.UINDEX == 1 && !l.ITEMNO.isEmpty())
        if (const auto item = masters::ItemRepository(s_).find(l.ITEMNO)) units = wholeUnits(item->QUNITS.round<4>());
    // For example, 2 of the large unit of an item with QUNITS 12 gives QRET 24. The small unit
    // keeps QTYRET as it is.
    l.QRET = l.UINDEX == 1 ? core::mul<4>(l.QTYRET, units) : l.QTYRET;
    // Worked example: UPRICE 10.00 × 3 gives SUBAMNT 30.00. DISPER 10 gives DISVAL 3.00, so AMOUNT
    // is 27.00. VATPER 15 then gives VATAMNT 4.05.
    l.SUBAMNT = core::mul<2>(l.UPRICE, l.QTYRET);
    l.DISVAL = core::mul<2>(l.SUBAMNT, fraction(l.DISPER));
    l.AMOUNT = l.SUBAMNT - l.DISVAL;
    // VAT rounded once, to the halala.
    l.VATAMNT = l.VATPER > Money() ? core::mul<2>(l.AMOUNT, fraction(l.VATPER)) : Money();
}

Outcome ReturnVoucher::setReturnedQuantity(int i, Qty q)
{
    // An index out of range is ignored with a pass.
    if (i < 0 || i >= lines.size()) return Outcome::pass();
    if (q < Qty()) return Outcome::stop(text::badQuantity(), QStringLiteral("QTYRET"));
    ReturnLine l = lines[i];
    Outcome o = Outcome::pass();
    // Only linked vouchers have a ceiling, the line's returnable quantity.
    if (linked_ && q > l.returnable()) {
        // Not refused: the line returns nothing, and the user types a smaller quantity.
        o = Outcome::notice(text::returnAboveSold(), QStringLiteral("QTYRET"));
        o.severity = masters::Severity::Error;
        q = Qty();
    }
    l.QTYRET = q;
    computeLine(l);
    // keptByStock judges the base quantity QRET. On a stop the line is left as it was, and any
    // above-sold notice is replaced by this stop.
    if (!masters::keptByStock(l.QRET)) return Outcome::stop(text::badQuantity(), QStringLiteral("QTYRET"));
    lines[i] = l;
    recomputeTotals();
    return o;
}

Outcome ReturnVoucher::selectAccount(const QString& acctNo)
{
    if (linked_) return Outcome::pass();
    const QString no = acctNo.trimmed();
    const std::optional<masters::Account> a = no.isEmpty() ? std::nullopt : masters::AccountRepository(s_).find(no);
    if (!a) return Outcome::stop(s_.msg.mNoAct, QStringLiteral("ACCTNO"));
    header.ACCTNO = a->ACCTNO.trimmed();
    header.TIRMS = header.ACCTNO == s_.jAcctNo.trimmed() ? 0 : 1;
    header.SALRID = a->SALRID.trimmed();
    header.address = a->address;
    return Outcome::pass();
}

int ReturnVoucher::appendLine()
{
    lines.append(ReturnLine{});
    return int(lines.size()) - 1;
}

LineBefore ReturnVoucher::lineBefore(int i) const
{
    if (i < 0 || i >= lines.size()) return {};
    return {lines[i].ITEMNO.trimmed(), lines[i].UINDEX};
}

Outcome ReturnVoucher::postLine(int i, const ReturnLine& edited, const LineBefore& before)
{
    // On a linked voucher only the quantity changes. Item, unit and price edits are ignored.
    if (linked_) return setReturnedQuantity(i, edited.QTYRET);
    ReturnLine l = edited;
    l.ITEMNO = l.ITEMNO.trimmed();
    if (l.ITEMNO.isEmpty()) return Outcome::stop(QString(), QStringLiteral("ITEMNO"), masters::Severity::Information);
    const std::optional<masters::Item> item = masters::ItemRepository(s_).find(l.ITEMNO);
    if (!item) return Outcome::stop(s_.msg.mNoItm, QStringLiteral("ITEMNO"));
    if (l.QTYRET < Qty()) return Outcome::stop(text::badQuantity(), QStringLiteral("QTYRET"));
    if (l.UPRICE < Price()) return Outcome::stop(text::badPrice(), QStringLiteral("UPRICE"));
    l.ITEMNO = item->ITEMNO.trimmed();
    l.MFRID = item->MFRID;
    // VAT at the firm's rate in hundredths (15 becomes 15.00), or none for an item sold without
    // VAT.
    l.VATPER = item->soldWithoutVat() ? Money() : Money::fromUnits(std::llround(s_.mVatTx * 100));
    // The list price follows the header's terms: 0 is cash, anything else is credit.
    const Terms terms = header.TIRMS == 0 ? Terms::Cash : Terms::Credit;
    const Qty units = wholeUnits(item->QUNITS.round<4>());
    const bool oneUnit = item->QUNITS == masters::StockQty::fromInt(1);
    if (oneUnit) l.UINDEX = 1;
    else l.UINDEX = l.UINDEX == 2 ? 2 : 1;
    // Price and cost are reset only when the item or the unit changed since lineBefore, so a price
    // the user typed survives re-posting.
    if (l.ITEMNO != before.itemNo || l.UINDEX != before.uIndex) {
        l.UPRICE = listPrice(*item, l.UINDEX, terms);
        // The returned goods come back at what they stand in the books at now, so that the
        // voucher's cost of goods is known and the item's average cost is not disturbed.
        const Price cost = Price::fromDecimal(item->UCOST.toDecimal());
        // For the large unit of a multi-unit item, the cost is units × the item's unit cost: 1.50
        // per piece × 12 gives 18.00.
        l.UCOST = l.UINDEX == 1 && !oneUnit ? core::mul<4>(units, cost) : cost;
    }
    // Kept at four decimals, unlike the two decimals of the quotation.
    l.QTYRET = l.QTYRET.round<4>();
    l.UPRICE = l.UPRICE.round<4>();
    computeLine(l);
    if (!masters::keptByStock(l.QRET)) return Outcome::stop(text::badQuantity(), QStringLiteral("QTYRET"));
    // A line keeps its LNO. New lines take the next value of nextLno_.
    if (l.LNO == 0) l.LNO = ++nextLno_;
    if (i >= 0 && i < lines.size()) lines[i] = l;
    else lines.append(l);
    recomputeTotals();
    return Outcome::pass();
}

void ReturnVoucher::removeLine(int i)
{
    // Lines copied from an invoice cannot be removed. A returned quantity of 0 leaves them out of
    // the totals instead.
    if (linked_ || i < 0 || i >= lines.size()) return;
    lines.removeAt(i);
    recomputeTotals();
}

void ReturnVoucher::recomputeTotals()
{
    ReturnHeader& h = header;
    h.SUBAMNT = h.DISVAL = h.AMOUNT = h.VTAX = h.TOTCOST = Money();
    QList<TaxableLine> taxable;
    for (const ReturnLine& l : lines) {
        // Lines without an item or with nothing returned are left out of every total, just as the
        // writer leaves them unsaved.
        if (l.ITEMNO.trimmed().isEmpty() || l.QTYRET <= Qty()) continue;
        h.SUBAMNT += l.SUBAMNT;
        h.DISVAL += l.DISVAL;
        h.AMOUNT += l.AMOUNT;
        h.VTAX += l.VATAMNT;
        h.TOTCOST += l.cost();
        taxable.append({l.AMOUNT, l.VATPER});
    }
    // A signed voucher books the electronic document's VAT: rounded once per rate.
    if (signs_) h.VTAX = vatByCategory(taxable);
    h.INVTOT = h.AMOUNT + h.VTAX;
}

Outcome ReturnVoucher::checkSave()
{
    signs_ = signsDocuments(s_); // switched on or off since the voucher was started
    recomputeTotals();
    // The checks run in this order: number, linked invoice, amount, year, account. The first one
    // that fails stops the save.
    if (header.INVRET <= 0) return Outcome::stop(returnVoucherKind().badNumberText, QStringLiteral("INVRET"));
    if (linked_ && header.INVSEL <= 0) return Outcome::stop(text::invoiceNotFound(), kInvSel);
    // A zero AMOUNT stops, pointing at the invoice field when linked and at the account field
    // otherwise.
    if (header.AMOUNT.isZero()) return Outcome::stop(text::badReturn(), linked_ ? kInvSel : QStringLiteral("ACCTNO"));
    if (!header.TRDATE.isValid() || header.TRDATE.year() != s_.CurrYr.trimmed().toInt())
        return Outcome::stop(s_.msg.mWInYr, QStringLiteral("TRDATE"));
    // The customer is credited in the open year: an account that is not on file here is refused
    // rather than left uncredited.
    if (header.ACCTNO.trimmed().isEmpty() || !masters::AccountRepository(s_).find(header.ACCTNO.trimmed()))
        return Outcome::stop(s_.msg.mNoAct, QStringLiteral("ACCTNO"));
    return Outcome::pass();
}

// --- Saving -------------------------------------------------------------------------------------

ReturnVoucherWriter::ReturnVoucherWriter(const core::Session& s, const ReturnVoucher& voucher)
    : s_(s), v_(voucher)
{
}

bool ReturnVoucherWriter::signs() const
{
    // signs_ is an optional filled on the first call and reused, so alsoWrites and write agree for
    // one writer.
    if (!signs_) signs_ = signsDocuments(s_);
    return *signs_;
}

std::vector<db::Connection*> ReturnVoucherWriter::alsoWrites() const
{
    std::vector<db::Connection*> out;
    // The previous year's database joins the write only when the linked invoice came from it, for
    // the TRANS3D write-back.
    if (v_.hasInvoice() && v_.previousYearDatabase()) out.push_back(v_.previousYearDatabase());
    // The firm database joins the write when documents are signed.
    if (signs()) out.push_back(s_.FirmDB.get());
    return out;
}

void ReturnVoucherWriter::write(db::Transaction& tr, int number)
{
    const ReturnHeader& h = v_.header;
    // The transaction on the database the invoice came from. In the current year it is tr itself.
    db::Transaction& source = v_.hasInvoice() && v_.previousYearDatabase() ? tr.on(*v_.previousYearDatabase()) : tr;
    if (v_.hasInvoice()) {
        // The invoice as it is now: it may have been voided since it was linked.
        const db::Value amount = db::scalar(source, QStringLiteral("select AMOUNT from TRANS3 where INVSEL = :N"),
                                            {{"N", db::toValue(h.INVSEL)}});
        // A NULL amount means no invoice row; a zero amount means it was voided after linking.
        // Either case throws and the write stops there.
        if (std::holds_alternative<db::Null>(amount)) throw std::runtime_error(text::invoiceNotFound().toStdString());
        const auto* d = std::get_if<db::Decimal>(&amount);
        if (d && Money::fromDecimal(*d).isZero()) throw std::runtime_error(text::invoiceVoid().toStdString());
    }

    const masters::AccountAddress& a = h.address;
    // TRTIME is the moment of saving, to the second, not the header's TRTIME.
    tr.execute(QStringLiteral("insert into TRANS4 (INVRET, TRDATE, TRTIME, INVSEL, TIRMS, ACCTNO, REFNO, PREVYR, SUBAMNT, DISPER,"
                              " DISVAL, AMOUNT, VTAX, INVTOT, TOTCOST, SALRID, TAXCODE, USERID, POSTED, BUILDNO, STREETNM,"
                              " STREETNME, DISTRICT, DISTRICTE, CITY, CITYE, COUNTRY, COUNTRYE, PCODE, ADDRN2, OTHERID) values"
                              " (:N, :D, :T, :I, :TI, :A, :R, :P, :S, :DP, :DV, :AM, :VT, :IT, :TC, :SR, :TX, :U, 0, :B, :SN,"
                              " :SNE, :DI, :DIE, :C, :CE, :CO, :COE, :PC, :A2, :O)"),
               {{"N", db::toValue(number)},
                {"D", db::toValue(h.TRDATE)},
                {"T", db::toValue(wholeSeconds(QTime::currentTime()))},
                {"I", db::toValue(h.INVSEL)},
                {"TI", db::toValue(h.TIRMS)},
                {"A", textOrNull(h.ACCTNO)},
                {"R", textOrNull(h.REFNO)},
                {"P", QString(h.PREVYR ? QStringLiteral("T") : QStringLiteral("F"))},
                {"S", h.SUBAMNT.toDecimal()},
                {"DP", h.DISPER.toDecimal()},
                {"DV", h.DISVAL.toDecimal()},
                {"AM", h.AMOUNT.toDecimal()},
                {"VT", h.VTAX.toDecimal()},
                {"IT", h.INVTOT.toDecimal()},
                {"TC", h.TOTCOST.toDecimal()},
                {"SR", textOrNull(h.SALRID)},
                {"TX", textOrNull(a.TAXCODE)},
                {"U", textOrNull(s_.UNM)},
                {"B", textOrNull(a.BUILDNO)},
                {"SN", textOrNull(a.STREETNM)},
                {"SNE", textOrNull(a.STREETNME)},
                {"DI", textOrNull(a.DISTRICT)},
                {"DIE", textOrNull(a.DISTRICTE)},
                {"C", textOrNull(a.CITY)},
                {"CE", textOrNull(a.CITYE)},
                {"CO", textOrNull(a.COUNTRY)},
                {"COE", textOrNull(a.COUNTRYE)},
                {"PC", textOrNull(a.PCODE)},
                {"A2", textOrNull(a.ADDRN2)},
                {"O", textOrNull(a.OTHERID)}});

    QStringList itemNos;
    for (const ReturnLine& l : v_.lines) itemNos << l.ITEMNO;
    // Units per item are read inside this transaction, so base quantities use the units at save
    // time, not those computeLine showed.
    const QHash<QString, Qty> units = masters::unitsOfItems(tr, itemNos);
    const masters::StockSettings stock = masters::StockSettings::from(s_);
    db::Batch batch(tr);
    // Saved lines are numbered consecutively, over the kept lines only.
    int lno = 0;
    QList<const ReturnLine*> writeBack;
    for (const ReturnLine& l : v_.lines) {
        const QString itemNo = l.ITEMNO.trimmed();
        if (itemNo.isEmpty() || l.QTYRET <= Qty()) continue; // a line returning nothing is not kept
        // For example, QUNITS 12 makes qret = QTYRET × 12 on a large-unit line. An item missing
        // from the result counts as 1.
        const Qty q = wholeUnits(units.value(itemNo, Qty::fromInt(1)));
        const Qty qret = l.UINDEX == 1 ? core::mul<4>(l.QTYRET, q) : l.QTYRET;
        batch.add(QStringLiteral("insert into TRANS4D (INVRET, LNO, TRDATE, ITEMNO, MFRID, UINDEX, QTYRET, QRET, QTYSOLD, QTYXRET,"
                                 " UPRICE, UCOST, ACCTNO, SALRID, SUBAMNT, DISPER, DISVAL, AMOUNT, VATPER, VATAMNT) values"
                                 " (:N, :L, :D, :I, :M, :U, :Q, :QB, :QS, :QX, :P, :C, :A, :SR, :S, :DP, :DV, :AM, :VP, :VA)"),
                  {{QStringLiteral("N"), db::toValue(number)},
                   {QStringLiteral("L"), db::toValue(++lno)},
                   {QStringLiteral("D"), db::toValue(h.TRDATE)},
                   {QStringLiteral("I"), itemNo},
                   {QStringLiteral("M"), l.MFRID > 0 ? db::toValue(l.MFRID) : db::Value(db::Null{})},
                   {QStringLiteral("U"), db::toValue(l.UINDEX)},
                   {QStringLiteral("Q"), l.QTYRET.toDecimal()},
                   {QStringLiteral("QB"), qret.toDecimal()},
                   {QStringLiteral("QS"), l.QTYSOLD.toDecimal()},
                   {QStringLiteral("QX"), l.QTYXRET.toDecimal()},
                   {QStringLiteral("P"), l.UPRICE.toDecimal()},
                   {QStringLiteral("C"), l.UCOST.toDecimal()},
                   {QStringLiteral("A"), textOrNull(h.ACCTNO)},
                   {QStringLiteral("SR"), textOrNull(h.SALRID)},
                   {QStringLiteral("S"), l.SUBAMNT.toDecimal()},
                   {QStringLiteral("DP"), l.DISPER.toDecimal()},
                   {QStringLiteral("DV"), l.DISVAL.toDecimal()},
                   {QStringLiteral("AM"), l.AMOUNT.toDecimal()},
                   {QStringLiteral("VP"), l.VATPER.toDecimal()},
                   {QStringLiteral("VA"), l.VATAMNT.toDecimal()}});
        // The stock movement carries the same base quantity qret as the TRANS4D row and is queued
        // in the same batch right after it.
        masters::StockLine sl;
        sl.itemNo = itemNo;
        sl.uIndex = l.UINDEX;
        sl.qty = l.QTYRET;
        sl.unitCost = l.UCOST;
        sl.lineTotal = l.grossValue();
        sl.docDate = h.TRDATE;
        sl.baseQty = qret;
        masters::queueStockEffect(batch, stock, masters::DocKind::Return, masters::Direction::Save, sl);
        // Pointers into v_.lines are kept for the write-back after the flush. v_ is not changed in
        // between.
        if (v_.hasInvoice() && l.INVLNO > 0) writeBack << &l;
    }
    batch.flush();

    // Each returned quantity onto the invoice line it came from, never beyond what it sold: the
    // increment is guarded, and a line with no more to return changes no row.
    for (const ReturnLine* l : writeBack) {
        // The guard adds Q inside the condition itself. With 10 sold and 7 already returned,
        // returning 3 updates the row, while returning 4 changes nothing and throws.
        const int changed = source.update(QStringLiteral("TRANS3D"), QStringLiteral("QTYRET = coalesce(QTYRET, 0) + :Q"),
                                          QStringLiteral("INVSEL = :N and LNO = :L and coalesce(QTYRET, 0) + :Q <= QTYSOLD"),
                                          {{"Q", l->QTYRET.toDecimal()}, {"N", db::toValue(h.INVSEL)}, {"L", db::toValue(l->INVLNO)}});
        if (changed == 0) throw std::runtime_error(text::returnAboveSold().toStdString());
    }

    // INVTOT is passed as the second of the two amounts, with the first zero. A false result
    // throws mNoAct.
    if (!masters::addToAccountTotals(tr, h.ACCTNO, Money(), h.INVTOT)) throw std::runtime_error(s_.msg.mNoAct.toStdString());
    // Signing runs last and is given both this transaction and one on the firm database.
    if (signs()) signReturnVoucher(s_, tr, tr.on(*s_.FirmDB), number);
}

// --- Showing and printing -----------------------------------------------------------------------

Qty SavedReturn::quantitySum() const
{
    Qty sum;
    // QTYRET is summed whatever unit each line is in.
    for (const ReturnLine& l : lines) sum = sum + l.QTYRET;
    return sum;
}

std::optional<SavedReturn> loadReturn(const core::Session& s, int number)
{
    // Opens its own transaction on MainDB and reads through the overload below.
    db::Transaction tr(*s.MainDB);
    return loadReturn(tr, number);
}

std::optional<SavedReturn> loadReturn(db::Transaction& tr, int number)
{
    // The left joins keep the voucher even when its account or salesman row no longer exists.
    db::Query h(tr, QStringLiteral("select r.*, a.ACCTNAME, a.TEL, m.NAME as SALNAME from TRANS4 r"
                                   " left join ACCT a on a.ACCTNO = r.ACCTNO left join SALREP m on m.SALRID = r.SALRID"
                                   " where r.INVRET = :N"));
    h.bind(QStringLiteral("N"), number).execute();
    if (!h.next()) return std::nullopt;
    SavedReturn v;
    ReturnHeader& x = v.header;
    const auto money = [&](const char* c) { return Money::fromDecimal(h.decimal(QLatin1String(c), 2)); };
    x.INVRET = number;
    x.TRDATE = h.date(QStringLiteral("TRDATE"));
    // TRTIME is taken only when the column holds a time. Otherwise it stays invalid, which
    // stampReturnTime and the QR time both check.
    const db::Value time = h.value(QStringLiteral("TRTIME"));
    if (const auto* t = std::get_if<QTime>(&time)) x.TRTIME = *t;
    x.INVSEL = int(h.integer(QStringLiteral("INVSEL")));
    x.TIRMS = int(h.integer(QStringLiteral("TIRMS")));
    x.ACCTNO = h.text(QStringLiteral("ACCTNO"));
    x.REFNO = h.text(QStringLiteral("REFNO"));
    x.SALRID = h.text(QStringLiteral("SALRID"));
    x.USERID = h.text(QStringLiteral("USERID"));
    // PREVYR is stored as "T" or "F". Any other text reads as false.
    x.PREVYR = h.text(QStringLiteral("PREVYR")).trimmed() == QLatin1String("T");
    x.SUBAMNT = money("SUBAMNT");
    x.DISPER = core::Fixed<4>::fromDecimal(h.decimal(QStringLiteral("DISPER"), 4));
    x.DISVAL = money("DISVAL");
    x.AMOUNT = money("AMOUNT");
    x.VTAX = money("VTAX");
    x.INVTOT = money("INVTOT");
    x.TOTCOST = money("TOTCOST");
    x.POSTED = int(h.integer(QStringLiteral("POSTED")));
    x.address = masters::addressFrom(h);
    v.accountName = h.text(QStringLiteral("ACCTNAME")).trimmed();
    v.telephone = h.text(QStringLiteral("TEL")).trimmed();
    v.salesmanName = h.text(QStringLiteral("SALNAME")).trimmed();
    while (h.next()) {}

    // LNO order keeps descriptions and units aligned with the lines by index.
    db::Query l(tr, QStringLiteral("select d.*, s.DESCR as ITEMDESCR, s.UNIT, s.SUBUNIT from TRANS4D d"
                                   " left join STOCK s on s.ITEMNO = d.ITEMNO where d.INVRET = :N order by d.LNO"));
    l.bind(QStringLiteral("N"), number).execute();
    while (l.next()) {
        ReturnLine r;
        const auto amount = [&](const char* c) { return Money::fromDecimal(l.decimal(QLatin1String(c), 2)); };
        const auto four = [&](const char* c) { return Qty::fromDecimal(l.decimal(QLatin1String(c), 4)); };
        r.LNO = int(l.integer(QStringLiteral("LNO")));
        r.ITEMNO = l.text(QStringLiteral("ITEMNO"));
        r.MFRID = int(l.integer(QStringLiteral("MFRID")));
        r.UINDEX = int(l.integer(QStringLiteral("UINDEX")));
        r.QTYRET = four("QTYRET");
        r.QRET = four("QRET");
        r.QTYSOLD = four("QTYSOLD");
        r.QTYXRET = four("QTYXRET");
        r.UPRICE = four("UPRICE");
        r.UCOST = four("UCOST");
        r.SUBAMNT = amount("SUBAMNT");
        r.DISPER = Percent6::fromDecimal(l.decimal(QStringLiteral("DISPER"), 6));
        r.DISVAL = amount("DISVAL");
        r.AMOUNT = amount("AMOUNT");
        r.VATPER = amount("VATPER");
        r.VATAMNT = amount("VATAMNT");
        v.lines.append(r);
        v.descriptions << l.text(QStringLiteral("ITEMDESCR"));
        v.units << l.text(r.UINDEX == 2 ? QStringLiteral("SUBUNIT") : QStringLiteral("UNIT"));
    }
    return v;
}

void stampReturnTime(const core::Session& s, SavedReturn& v)
{
    // A voucher that already has a time is left untouched.
    if (v.header.TRTIME.isValid()) return;
    const QTime now = wholeSeconds(QTime::currentTime());
    db::Transaction tr(*s.MainDB);
    // The TRTIME is null condition keeps any time already stored in the row. This transaction is
    // committed here on its own.
    tr.execute(QStringLiteral("update TRANS4 set TRTIME = :T where INVRET = :N and TRTIME is null"),
               {{"T", db::toValue(now)}, {"N", db::toValue(v.header.INVRET)}});
    tr.commit();
    // The in-memory voucher takes the same whole-second time, so the print shows it without
    // reloading.
    v.header.TRTIME = now;
}

tools::Document layoutReturnVoucher(const core::Session& s, const SavedReturn& v, Output out)
{
    using tools::Column;
    using tools::ColumnKind;
    const ReturnHeader& h = v.header;
    const auto num = [](const QString& t) { return tools::isolate(t); };
    CompactDocument d;
    d.title = text::returnPrintTitle();
    d.branch = (s.mvBrNo.trimmed() + QLatin1Char(' ') + s.mvBrNm.trimmed()).trimmed();
    // The invoice row prints blank for an unlinked voucher, whose INVSEL is 0.
    d.header = {{QStringLiteral("رقــم الـسـنـد:"), num(QString::number(h.INVRET))},
                {QStringLiteral("التاريخ:"), num(h.TRDATE.toString(QStringLiteral("yyyy/MM/dd")))},
                {QStringLiteral("رقم الحساب:"), num(h.ACCTNO.trimmed())},
                {QStringLiteral("الرقم الضريبي:"), num(h.address.TAXCODE.trimmed())},
                {QStringLiteral("الاسم:"), v.accountName},
                {QStringLiteral("الهاتف:"), num(v.telephone)},
                {QStringLiteral("طريقة السداد:"), h.TIRMS == 0 ? text::cashReturn() : text::creditReturn()},
                {text::fromInvoice(), h.INVSEL > 0 ? num(QString::number(h.INVSEL)) : QString()}};
    // mTaxCd is printed as a buyer line only when not blank.
    if (!s.mTaxCd.trimmed().isEmpty()) d.buyerLines << s.mTaxCd.trimmed();
    d.lines.columns = {Column(QStringLiteral("رقم الصنف"), ColumnKind::Text, 14), Column(QStringLiteral("الوصف"), ColumnKind::Text, 40),
                       Column(QStringLiteral("الوحدة"), ColumnKind::Text, 10),   Column(QStringLiteral("الكمية"), ColumnKind::Qty, 12),
                       Column(QStringLiteral("السعر"), ColumnKind::Qty, 12),     Column(QStringLiteral("الـمـبــلـغ"), ColumnKind::Money, 14)};
    for (int i = 0; i < v.lines.size(); ++i) {
        const ReturnLine& l = v.lines[i];
        d.lines.rows.push_back({l.ITEMNO.trimmed(), v.descriptions.value(i), v.units.value(i), l.QTYRET.toDecimal(),
                                l.UPRICE.toDecimal(), l.grossValue().toDecimal()});
    }
    d.totals = {{QStringLiteral("الإجمالي"), num(h.SUBAMNT.toString())},
                {QStringLiteral("الـخـصــم"), num(h.DISVAL.toString())},
                {QStringLiteral("الـمـجـمــوع قبل الضريبة"), num(h.AMOUNT.toString())},
                {QStringLiteral("ضريبة القيمة المضافة:"), num(h.VTAX.toString())},
                {QStringLiteral("الـمـجـمــوع"), num(h.INVTOT.toString())}};
    const Qty units = v.quantitySum();
    d.words = {amountPhrase(h.INVTOT), QStringLiteral("العدد: ") + num(units.toString()),
               QStringLiteral("المستخدم: ") + h.USERID.trimmed()};
    // A signed voucher prints the QR it was signed with. Otherwise the QR is built from the firm
    // name, tax code, date and time, total and VAT, with an empty time part when TRTIME is
    // invalid.
    if (std::optional<QString> qr = signedQr(s, returnKind(), h.INVRET)) // signed: the QR it was signed with
        d.qrPayload = *qr;
    else
        d.qrPayload = taxQrPayload({s.mFirmN, s.cTaxCode,
                                    qrTimeStamp(h.TRDATE.toString(QStringLiteral("yyyy/MM/dd")),
                                                h.TRTIME.isValid() ? h.TRTIME.toString(QStringLiteral("hh:mm:ss")) : QString()),
                                    qrAmount(h.INVTOT), qrAmount(h.VTAX)});
    return layoutOnStationery(s, std::move(d), out);
}

} // namespace kv::documents
