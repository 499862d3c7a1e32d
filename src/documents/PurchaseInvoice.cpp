/*
 * Handles purchase invoices from entry through saving, voiding and later correction. A
 * PurchaseInvoice holds one header and its lines. selectSupplier, postLine, setLineTotal,
 * enterBarcode and convertOrder change that state, and each line change runs recomputeTotals
 * again. checkSave validates the invoice, then PurchaseInvoiceWriter::write stores TRANS1 and
 * TRANS1D rows, queues stock effects, adds INVTOT to the supplier's totals and marks any purchase
 * order posted. Costs are typed in the supplier's currency and stored as landed costs: the rate
 * times the typed cost, scaled up by the extra costs spread over the goods; typedCost works that
 * back. voidDocument reverses a saved invoice and can leave a copy as typed in
 * ZGT_TRNS1H/ZGT_TRNS1D, which takeReentry reads into a new invoice.
 */
#include "documents/PurchaseInvoice.h"
#include "documents/Fields.h"
#include "core/Services.h"
#include "core/Session.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "documents/DocumentKind.h"
#include "masters/AccountTotals.h"
#include "masters/Items.h"
#include "masters/StockRules.h"
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kv::documents {

using core::Money;
using core::Price;
using core::Qty;

namespace {

// Field names handed back in an Outcome, saying which input a message is about.
const QString kItemNo = QStringLiteral("ITEMNO");
const QString kQty = QStringLiteral("QTYIN");
const QString kCost = QStringLiteral("UCOST");
const QString kAcctNo = QStringLiteral("ACCTNO");
const QString kAcctNo2 = QStringLiteral("ACCTNO2");

// The base quantity a line stores: QTYIN × the item's QUNITS taken as a whole number (0 or less
// counting as 1) for the large unit, QTYIN for the small one.
Qty baseQuantityOf(const PurchaseLine& l, masters::StockQty qUnits)
{
    // A small-unit line already is in base units.
    if (l.UINDEX != 1) return l.QTYIN;
    Qty units = qUnits.round<0>().round<4>();
    if (units <= Qty()) units = Qty::fromInt(1);
    // With QUNITS 12.4 taken as 12, a line of 3 large units stores QIN 36.
    return core::mul<4>(l.QTYIN, units);
}

} // namespace

// Value in cents of the stored cost; for a saved line this is its landed value.
Money PurchaseLine::value() const { return core::mul<2>(UCOST, QTYIN); }

// Worked example: xrate 1.5, ucost 10, fcostsr 1500.00, totlcst 150.00 gives n = 15000 × 100000 ×
// 165000 and d = 10000 × 150000, so the result is 165000 units, i.e. 16.5000 (10 × 1.5 × 1.1).
Price landedCost(Price ucost, Rate xrate, Money fcostsr, Money totlcst)
{
    using core::fixed_detail::divRound;
    using core::fixed_detail::i128;
    using core::fixed_detail::narrow;
    // xrate (4) × ucost (4) is at scale 8; the landed factor (fcostsr + totlcst) / fcostsr is applied
    // to it before the one rounding to scale 4.
    i128 n = i128(xrate.units()) * ucost.units();
    i128 d = 10000; // scale 8 -> 4
    // With no positive goods value there is no factor to spread the extra costs by, and no
    // division by zero: the cost is just xrate × ucost.
    if (fcostsr > Money()) {
        n *= i128((fcostsr + totlcst).units());
        d *= i128(fcostsr.units());
    }
    // The single rounding happens here, after the full-precision factor, so lines do not pick up
    // two rounding errors.
    return Price::fromUnits(narrow(divRound(n, d)));
}

// Inverse of landedCost: finds a typed cost that lands exactly on the given cost, or nullopt when
// none does.
std::optional<Price> typedCost(Price landed, Rate xrate, Money fcostsr, Money totlcst)
{
    using core::fixed_detail::divRound;
    using core::fixed_detail::i128;
    // landedCost(t) = round(t × n / d) in units of the fourth decimal: t is near landed × d / n.
    i128 n = i128(xrate.units());
    i128 d = 10000;
    if (fcostsr > Money()) {
        n *= i128((fcostsr + totlcst).units());
        d *= i128(fcostsr.units());
    }
    // A non-positive rate or goods sum cannot be inverted, and a negative landed cost has no typed
    // source.
    if (n <= 0 || landed < Price()) return std::nullopt;
    // With the numbers of landedCost's example, landed 165000 × 1500000000 / 1650000000 gives
    // 100000, i.e. 10.0000.
    const i128 near = divRound(i128(landed.units()) * d, n);
    // Rounding in landedCost can move the result by one unit either way, so the neighbours are
    // tried too. When several typed costs land on the same value, the first match in this order
    // wins.
    for (const i128 t : {near, near - 1, near + 1}) {
        if (t < 0 || t > std::numeric_limits<std::int64_t>::max()) continue;
        const Price typed = Price::fromUnits(std::int64_t(t));
        if (landedCost(typed, xrate, fcostsr, totlcst) == landed) return typed;
    }
    return std::nullopt;
}

// --- Loading --------------------------------------------------------------------------------------

std::optional<SavedPurchase> loadPurchase(db::Transaction& tr, int invIn)
{
    // Nullopt when no header row has this number; lines are read only after the header is found.
    db::Query h(tr, QStringLiteral("select * from TRANS1 where INVIN = :N"));
    h.bind(QStringLiteral("N"), invIn).execute();
    if (!h.next()) return std::nullopt;
    SavedPurchase p;
    PurchaseHeader& x = p.header;
    // Reads a money column at two decimals.
    const auto money = [&](const char* c) { return Money::fromDecimal(h.decimal(QLatin1String(c), 2)); };
    x.INVIN = int(h.integer(QStringLiteral("INVIN")));
    x.TRDATE = h.date(QStringLiteral("TRDATE"));
    x.ACCTNO = h.text(QStringLiteral("ACCTNO"));
    x.ACCTNO2 = h.text(QStringLiteral("ACCTNO2"));
    x.SUPPNAME = h.text(QStringLiteral("SUPPNAME"));
    x.TAXCODE = h.text(QStringLiteral("TAXCODE"));
    x.REFNO = h.text(QStringLiteral("REFNO"));
    x.NOTES = h.text(QStringLiteral("NOTES"));
    x.SALRID = h.text(QStringLiteral("SALRID"));
    x.USERID = h.text(QStringLiteral("USERID"));
    x.DELREQ = h.text(QStringLiteral("DELREQ"));
    x.TIRMS = int(h.integer(QStringLiteral("TIRMS")));
    x.PORDNO = int(h.integer(QStringLiteral("PORDNO")));
    x.SUBAMNT = money("SUBAMNT");
    x.DISVAL = money("DISVAL");
    x.AMOUNT = money("AMOUNT");
    x.VTAX = money("VTAX");
    x.INVTOT = money("INVTOT");
    x.TFCOST = money("TFCOST");
    // A null rate reads as 1, so the landed-cost arithmetic always has a usable rate.
    x.XRATE = h.isNull(QStringLiteral("XRATE")) ? Rate::fromInt(1) : Rate::fromDecimal(h.decimal(QStringLiteral("XRATE"), 4));
    x.FRGHT = money("FRGHT");
    x.CUSTM = money("CUSTM");
    x.CLRNC = money("CLRNC");
    x.DLVRY = money("DLVRY");
    x.OTHRS = money("OTHRS");
    x.VATPER = h.real(QStringLiteral("VATPER"));
    x.POSTED = int(h.integer(QStringLiteral("POSTED")));

    // Lines come back in LNO order, the order voidDocument copies and reverses them in.
    db::Query l(tr, QStringLiteral("select LNO, ITEMNO, MFRID, UINDEX, QTYIN, QIN, UCOST, FCOST, EDATE from TRANS1D"
                                   " where INVIN = :N order by LNO"));
    l.bind(QStringLiteral("N"), invIn).execute();
    while (l.next()) {
        PurchaseLine line;
        line.LNO = int(l.integer(QStringLiteral("LNO")));
        line.ITEMNO = l.text(QStringLiteral("ITEMNO"));
        line.MFRID = int(l.integer(QStringLiteral("MFRID")));
        line.UINDEX = int(l.integer(QStringLiteral("UINDEX")));
        line.QTYIN = Qty::fromDecimal(l.decimal(QStringLiteral("QTYIN"), 4));
        line.QIN = Qty::fromDecimal(l.decimal(QStringLiteral("QIN"), 4));
        line.UCOST = Price::fromDecimal(l.decimal(QStringLiteral("UCOST"), 4));
        // A null FCOST leaves the typed cost absent; voidDocument then works it back with
        // typedCost.
        if (!l.isNull(QStringLiteral("FCOST"))) line.FCOST = Price::fromDecimal(l.decimal(QStringLiteral("FCOST"), 4));
        line.EDATE = l.date(QStringLiteral("EDATE"));
        p.lines.append(line);
    }
    return p;
}

// --- Entry -----------------------------------------------------------------------------------------

PurchaseInvoice::PurchaseInvoice(const core::Session& s) : s_(s)
{
    // The next number after the session's last purchase invoice.
    header.INVIN = s.mInvIn + 1;
    if (header.INVIN < 2) header.INVIN = 2; // number 1 is the opening-balance invoice
    // defaultDocumentDate takes a non-const session, hence the cast.
    header.TRDATE = core::defaultDocumentDate(const_cast<core::Session&>(s));
    header.USERID = s.UNM;
    header.VATPER = s.mVatTx;
    header.TIRMS = int(PurchaseTerms::Credit);
    // A debit account fixed by the session is preset here and reported by debitAccountFixed.
    if (debitAccountFixed()) header.ACCTNO2 = s.gAcct2.trimmed();
}

// The debit account counts as fixed when the session's gAcct2 is not blank.
bool PurchaseInvoice::debitAccountFixed() const { return !s_.gAcct2.trimmed().isEmpty(); }

// A blank or unknown account stops on ACCTNO with mNoAct and leaves the header untouched.
Outcome PurchaseInvoice::selectSupplier(const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    if (no.isEmpty()) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    const std::optional<masters::Account> a = masters::AccountRepository(s_).find(no);
    if (!a) return Outcome::stop(s_.msg.mNoAct, kAcctNo);
    header.ACCTNO = a->ACCTNO.trimmed();
    header.TAXCODE = a->address.TAXCODE.trimmed();
    header.SUPPNAME = a->ACCTNAME.trimmed();
    // Picking the cash account jAcctNo as supplier forces Cash terms, and any other supplier
    // forces Credit. This overrides terms chosen before, which is why checkSave saves and restores
    // TIRMS around its call.
    header.TIRMS = int(header.ACCTNO == s_.jAcctNo.trimmed() ? PurchaseTerms::Cash : PurchaseTerms::Credit);
    // The supplier's salesman fills SALRID only when none is set yet, so one chosen by hand is
    // kept.
    if (header.SALRID.trimmed().isEmpty()) header.SALRID = a->SALRID.trimmed();
    return Outcome::pass();
}

Outcome PurchaseInvoice::selectDebitAccount(const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    // A blank number is treated as not found, so a debit account is always required.
    const std::optional<masters::Account> a = no.isEmpty() ? std::nullopt : masters::AccountRepository(s_).find(no);
    if (!a) return Outcome::stop(s_.msg.mNoAct, kAcctNo2);
    header.ACCTNO2 = a->ACCTNO.trimmed();
    return Outcome::pass();
}

// Cash puts the cash account in as supplier, and Warehouse clears the supplier. Credit clears it
// only when it was the cash account, so a real supplier survives switching terms.
void PurchaseInvoice::chooseTerms(PurchaseTerms terms)
{
    header.TIRMS = int(terms);
    const QString cash = s_.jAcctNo.trimmed();
    if (terms == PurchaseTerms::Cash) {
        header.ACCTNO = cash;
    } else if (terms == PurchaseTerms::Warehouse || header.ACCTNO.trimmed() == cash) {
        header.ACCTNO.clear();
    }
}

// An empty reference passes without a query. A reference already in TRANS1 is only a notice, not a
// stop.
Outcome PurchaseInvoice::checkReference() const
{
    const QString ref = header.REFNO.trimmed();
    if (ref.isEmpty()) return Outcome::pass();
    db::Transaction tr(*s_.MainDB);
    const bool used = !std::holds_alternative<db::Null>(
        db::scalar(tr, QStringLiteral("select first 1 1 from TRANS1 where REFNO = :R"), {{"R", ref}}));
    if (used) return Outcome::notice(text::referenceUsed(), QStringLiteral("REFNO"));
    return Outcome::pass();
}

Outcome PurchaseInvoice::checkRates() const
{
    // The rate must be positive: typedCost cannot invert a non-positive rate.
    if (header.XRATE <= Rate()) return Outcome::stop(text::badRate(), QStringLiteral("XRATE"));
    const std::pair<const char*, Money> costs[] = {{"CUSTM", header.CUSTM}, {"CLRNC", header.CLRNC}, {"FRGHT", header.FRGHT},
                                                   {"DLVRY", header.DLVRY}, {"OTHRS", header.OTHRS}};
    // The first negative extra cost is reported, checked in the order CUSTM, CLRNC, FRGHT, DLVRY,
    // OTHRS.
    for (const auto& [field, amount] : costs)
        if (amount < Money()) return Outcome::stop(text::badLandedCost(), QLatin1String(field));
    return Outcome::pass();
}

PurchaseLine PurchaseInvoice::newLine() const
{
    // A new line holds one large unit (UINDEX 1) of no item; it is not posted and has no LNO yet.
    PurchaseLine l;
    l.QTYIN = Qty::fromInt(1);
    l.UINDEX = 1;
    return l;
}

int PurchaseInvoice::appendLine()
{
    lines.append(newLine());
    // Returns the index of the blank line; totals are not recomputed for it.
    return int(lines.size()) - 1;
}

LineBefore PurchaseInvoice::lineBefore(int i) const
{
    // An index out of range gives an empty item, so postLine treats the line's item as changed.
    if (i < 0 || i >= lines.size()) return {};
    return {lines[i].ITEMNO.trimmed(), lines[i].UINDEX};
}

Outcome PurchaseInvoice::postLine(int i, const PurchaseLine& edited, const LineBefore& before)
{
    PurchaseLine l = edited;
    l.ITEMNO = l.ITEMNO.trimmed();
    // Removing the line also re-derives the totals. The result is an Information stop with no
    // message, not an error.
    if (l.ITEMNO.isEmpty()) {
        // An empty item drops the line without a word.
        if (i >= 0 && i < lines.size()) lines.removeAt(i);
        recomputeTotals();
        return Outcome::stop(QString(), kItemNo, masters::Severity::Information);
    }
    const std::optional<masters::Item> item = masters::ItemRepository(s_).find(l.ITEMNO);
    // Unknown items stop before quantity and cost are checked, so that message comes first.
    if (!item) return Outcome::stop(s_.msg.mNoItm, kItemNo);
    // The master's spelling of the item number replaces the typed one.
    l.ITEMNO = item->ITEMNO.trimmed();
    l.MFRID = item->MFRID;
    // An item whose QUNITS is 1 has only one unit, stored as UINDEX 1. For other items a changed
    // item or unit is coerced to 1 or 2, and an unchanged line keeps its unit as edited.
    const bool oneUnit = item->QUNITS == masters::StockQty::fromInt(1);
    if (oneUnit) l.UINDEX = 1;
    else if (l.ITEMNO != before.itemNo || l.UINDEX != before.uIndex) l.UINDEX = l.UINDEX == 2 ? 2 : 1;
    if (l.QTYIN <= Qty()) return Outcome::stop(text::badQuantity(), kQty);
    if (l.UCOST < Price()) return Outcome::stop(text::badPrice(), kCost);
    // Quantity kept to two decimals at scale 4: 1.2345 becomes 1.2300.
    l.QTYIN = l.QTYIN.round<2>().round<4>();
    // QIN always follows the item master's current QUNITS, not what the line carried before.
    l.QIN = baseQuantityOf(l, item->QUNITS);
    // Only a new line gets a number, from a counter that only increases, so numbers are unique
    // within the invoice. Edited lines keep theirs.
    if (l.LNO == 0) l.LNO = ++nextLno_;
    // An index past the end appends the line, which is how convertOrder and takeReentry add lines.
    if (i >= 0 && i < lines.size()) lines[i] = l;
    else lines.append(l);
    // The outcome may carry recomputeTotals' notice that the discount was reset.
    return recomputeTotals();
}

void PurchaseInvoice::removeLine(int i)
{
    // Out-of-range indexes are ignored without touching the totals.
    if (i < 0 || i >= lines.size()) return;
    lines.removeAt(i);
    recomputeTotals();
}

// The user types the line's total and the unit cost is derived from it: 100 on a quantity of 3
// gives UCOST 33.3333.
Outcome PurchaseInvoice::setLineTotal(int i, const QString& typed)
{
    // A blank entry or bad index stops with no message.
    if (i < 0 || i >= lines.size() || typed.trimmed().isEmpty()) return Outcome::stop(QString(), QString());
    const std::optional<core::Fixed<4>> total = parseTypedAmount(typed);
    if (!total) return Outcome::stop(text::badAmount(), kCost);
    PurchaseLine l = lines[i];
    // A zero quantity would divide by zero.
    if (l.QTYIN.isZero()) return Outcome::stop(text::enterQuantity(), kQty);
    l.UCOST = core::div<4>(*total, l.QTYIN);
    // A line without an item keeps the new cost but is not posted or counted in the totals.
    if (l.ITEMNO.trimmed().isEmpty()) {
        lines[i] = l;
        return Outcome::stop(QString(), kItemNo, masters::Severity::Information);
    }
    // A line with an item goes through postLine's checks, which also round the quantity and
    // refresh QIN.
    return postLine(i, l, lineBefore(i));
}

Outcome PurchaseInvoice::enterBarcode(int i, const QString& code)
{
    if (code.trimmed().isEmpty()) return Outcome::stop(QString(), QString());
    // A negative or past-the-end index becomes a new line at the end.
    if (i < 0 || i > lines.size()) i = int(lines.size());
    const std::optional<QString> itemNo = masters::BarcodeRepository(s_).itemFor(code);
    if (!itemNo) return Outcome::stop(s_.msg.mNoItm, kItemNo);
    // For an existing line only the item changes; its quantity, unit and cost stay.
    PurchaseLine l = i < lines.size() ? lines[i] : newLine();
    l.ITEMNO = *itemNo;
    // For a new index lineBefore is empty, so postLine coerces the unit to 1 or 2.
    return postLine(i, l, lineBefore(i));
}

Money PurchaseInvoice::goodsInLocalCurrency() const
{
    // FCOSTSR = XRATE × TFCOST, TFCOST the exact sum of the lines in the supplier's currency to
    // two decimals.
    core::Fixed<6> currency;
    // Summed at scale 6 so no line is rounded before the single rounding to cents, the same sum
    // recomputeTotals stores in TFCOST.
    for (const PurchaseLine& l : lines) currency = currency + core::mul<6>(l.UCOST, l.QTYIN);
    return core::mul<2>(header.XRATE, currency.round<2>());
}

Price PurchaseInvoice::landedCostOf(const PurchaseLine& l) const
{
    // Sums every line again for each call, so the result does not depend on TFCOST being current.
    return landedCost(l.UCOST, header.XRATE, goodsInLocalCurrency(), header.landedCosts());
}

Money PurchaseInvoice::landedValueOf(const PurchaseLine& l) const { return core::mul<2>(landedCostOf(l), l.QTYIN); }

Outcome PurchaseInvoice::recomputeTotals()
{
    core::Fixed<6> currency;
    for (const PurchaseLine& l : lines) currency = currency + core::mul<6>(l.UCOST, l.QTYIN);
    // TFCOST is the goods value in the supplier's currency, to two decimals.
    header.TFCOST = currency.round<2>();
    const Money fcostsr = core::mul<2>(header.XRATE, header.TFCOST);
    const Money landed = header.landedCosts();
    Money goods;
    // SUBAMNT is the sum of landed line values, each rounded to cents. One line of 100 at 10.0000,
    // rate 1.5 and 150.00 of extra costs gives fcostsr 1500.00, landed cost 16.5000 and goods
    // 1650.00. Rounding can leave the sum a few cents off fcostsr plus the extra costs.
    for (const PurchaseLine& l : lines) goods += core::mul<2>(landedCost(l.UCOST, header.XRATE, fcostsr, landed), l.QTYIN);
    Outcome o = Outcome::pass();
    // A discount above the goods, or a negative one, is zeroed with a notice, so AMOUNT never goes
    // negative.
    if (header.DISVAL > goods || header.DISVAL < Money()) {
        header.DISVAL = Money();
        o = Outcome::notice(text::discountAboveTotal(), QStringLiteral("DISVAL"));
    }
    header.SUBAMNT = goods;
    header.AMOUNT = goods - header.DISVAL;
    // VAT comes from the session's mVatTx, not header.VATPER, held at two decimals: 15 becomes
    // 15.00.
    const Money vatPer = Money::fromUnits(std::llround(s_.mVatTx * 100));
    // With AMOUNT 1650.00 at 15.00 percent, VTAX is 1650.00 × 15.00 / 100 = 247.50; no VAT unless
    // both are positive.
    header.VTAX = header.AMOUNT > Money() && vatPer > Money()
                      ? core::div<2>(core::mul<4>(header.AMOUNT, vatPer), core::Fixed<0>::fromInt(100))
                      : Money();
    header.INVTOT = header.AMOUNT + header.VTAX;
    return o;
}

Outcome PurchaseInvoice::checkOrder(int pordNo) const
{
    // Order number 0 means no order and is always accepted.
    if (pordNo == 0) return Outcome::pass();
    db::Transaction tr(*s_.MainDB);
    // Coalesce makes a null POSTED read as 0, so a null result can only mean the order does not
    // exist.
    const db::Value posted = db::scalar(tr, QStringLiteral("select coalesce(POSTED, 0) from PORDER where PORDNO = :N"),
                                        {{"N", std::int64_t(pordNo)}});
    if (std::holds_alternative<db::Null>(posted)) return Outcome::stop(text::orderNotFound(), QStringLiteral("PORDNO"));
    const auto* p = std::get_if<std::int64_t>(&posted);
    // POSTED 1 marks an order already made into an invoice.
    if (p && *p == 1) return Outcome::stop(text::orderConverted(), QStringLiteral("PORDNO"));
    return Outcome::pass();
}

Outcome PurchaseInvoice::convertOrder(int pordNo)
{
    // Returns a failed check as is; for order 0 it returns the pass without touching the lines.
    if (Outcome o = checkOrder(pordNo); !o.ok || pordNo == 0) return o;
    QList<PurchaseLine> from;
    {
        db::Transaction tr(*s_.MainDB);
        db::Query q(tr, QStringLiteral("select ITEMNO, UINDEX, QTYREQ, UPRICE from PORDERD where PORDNO = :N order by LNO"));
        q.bind(QStringLiteral("N"), pordNo).execute();
        while (q.next()) {
            PurchaseLine l = newLine();
            l.ITEMNO = q.text(QStringLiteral("ITEMNO"));
            // Any unit other than 2 is taken as 1.
            l.UINDEX = q.integer(QStringLiteral("UINDEX")) == 2 ? 2 : 1; // each line keeps its unit
            l.QTYIN = Qty::fromDecimal(q.decimal(QStringLiteral("QTYREQ"), 4));
            l.UCOST = Price::fromDecimal(q.decimal(QStringLiteral("UPRICE"), 4));
            // Order lines with no positive quantity are skipped.
            if (l.QTYIN > Qty()) from.append(l);
        }
    }
    if (from.isEmpty()) return Outcome::stop(text::orderWithoutLines(), QStringLiteral("PORDNO"));
    // The invoice's lines are kept aside so they can be restored if no order line posts.
    const QList<PurchaseLine> kept = lines;
    lines.clear();
    Outcome first = Outcome::pass();
    for (const PurchaseLine& l : from) {
        // Passing the line's own item and unit as before keeps its unit, unless the item has
        // QUNITS 1. Lines that fail are dropped.
        const Outcome o = postLine(int(lines.size()), l, LineBefore{l.ITEMNO.trimmed(), l.UINDEX});
        // Only the first failure is kept, turned into a notice so the conversion still succeeds.
        if (!o.ok && first.message.isEmpty()) first = Outcome::notice(o.message, o.field);
    }
    // No line posted: the old lines come back and the order is not attached.
    if (lines.isEmpty()) {
        lines = kept;
        recomputeTotals();
        return Outcome::stop(first.message.isEmpty() ? text::orderWithoutLines() : first.message, QStringLiteral("PORDNO"));
    }
    // The order is attached only once at least one of its lines posted.
    header.PORDNO = pordNo;
    recomputeTotals();
    return first;
}

Outcome PurchaseInvoice::checkSave()
{
    // A discount notice here has already zeroed the discount, so the save stops as a Warning to
    // let the user see it.
    if (Outcome o = recomputeTotals(); !o.message.isEmpty()) return Outcome::stop(o.message, o.field, masters::Severity::Warning);
    // Numbers below the first one allowed for purchase invoices are refused.
    if (header.INVIN < purchaseInvoiceKind().firstNumber)
        return Outcome::stop(purchaseInvoiceKind().badNumberText, QStringLiteral("INVIN"));
    bool any = false;
    // At least one line must carry an item.
    for (const PurchaseLine& l : lines) any = any || !l.ITEMNO.trimmed().isEmpty();
    if (!any) return Outcome::stop(text::badPurchase(), kAcctNo);
    // The date must fall in the session's current year CurrYr.
    if (!header.TRDATE.isValid() || header.TRDATE.year() != s_.CurrYr.trimmed().toInt())
        return Outcome::stop(s_.msg.mWInYr, QStringLiteral("TRDATE"));
    // Dates before LTrDate are refused unless gDQin is "T".
    if (s_.gDQin.trimmed() != QLatin1String("T") && s_.LTrDate.isValid() && header.TRDATE < s_.LTrDate)
        return Outcome::stop(backDatedText(s_), QStringLiteral("TRDATE"));

    // The supplier again (its name and VAT number may have changed); the terms stay as chosen.
    const int terms = header.TIRMS;
    if (Outcome o = selectSupplier(header.ACCTNO); !o.ok) return o;
    header.TIRMS = terms;
    // The debit account is looked up again and must still exist.
    if (Outcome o = selectDebitAccount(header.ACCTNO2); !o.ok) return o;
    if (Outcome o = checkRates(); !o.ok) return o;
    // Its outcome is ignored: nothing it reads changed since the first call.
    recomputeTotals();
    return Outcome::pass();
}

// Loads the copy voidDocument leaves when asked to, into an invoice Insert has already numbered
// and dated. Returns false when there is no copy.
bool PurchaseInvoice::takeReentry(db::Transaction& tr)
{
    db::Query h(tr, QStringLiteral("select first 1 * from ZGT_TRNS1H"));
    h.execute();
    if (!h.next()) return false;
    const auto money = [&](const char* c) { return Money::fromDecimal(h.decimal(QLatin1String(c), 2)); };
    // Number, date, VAT percentage and user stay as Insert set them.
    header.ACCTNO = h.text(QStringLiteral("ACCTNO"));
    // An empty stored debit account keeps the current one, e.g. the session's fixed account.
    header.ACCTNO2 = h.text(QStringLiteral("ACCTNO2")).isEmpty() ? header.ACCTNO2 : h.text(QStringLiteral("ACCTNO2"));
    header.SUPPNAME = h.text(QStringLiteral("SUPPNAME"));
    header.TAXCODE = h.text(QStringLiteral("TAXCODE"));
    header.TIRMS = int(h.integer(QStringLiteral("TIRMS")));
    header.REFNO = h.text(QStringLiteral("REFNO"));
    header.PORDNO = int(h.integer(QStringLiteral("PORDNO")));
    header.NOTES = h.text(QStringLiteral("NOTES"));
    header.SALRID = h.text(QStringLiteral("SALRID"));
    // A stored rate is taken only when positive; otherwise the current rate stays.
    if (!h.isNull(QStringLiteral("XRATE")) && Rate::fromDecimal(h.decimal(QStringLiteral("XRATE"), 4)) > Rate())
        header.XRATE = Rate::fromDecimal(h.decimal(QStringLiteral("XRATE"), 4));
    header.CUSTM = money("CUSTM");
    header.CLRNC = money("CLRNC");
    header.FRGHT = money("FRGHT");
    header.DLVRY = money("DLVRY");
    header.OTHRS = money("OTHRS");
    // The discount is held back until the lines are posted.
    const Money disval = money("DISVAL");
    while (h.next()) {}
    lines.clear();
    QList<PurchaseLine> copied;
    db::Query l(tr, QStringLiteral("select ITEMNO, UINDEX, MFRID, QTYIN, UCOST, EDATE from ZGT_TRNS1D order by LNO"));
    l.execute();
    while (l.next()) {
        PurchaseLine line = newLine();
        line.ITEMNO = l.text(QStringLiteral("ITEMNO"));
        line.UINDEX = int(l.integer(QStringLiteral("UINDEX")));
        line.MFRID = int(l.integer(QStringLiteral("MFRID")));
        line.QTYIN = Qty::fromDecimal(l.decimal(QStringLiteral("QTYIN"), 4));
        line.UCOST = Price::fromDecimal(l.decimal(QStringLiteral("UCOST"), 4));
        line.EDATE = l.date(QStringLiteral("EDATE"));
        copied.append(line);
    }
    // The copy is deleted in the same transaction that reads it, so it is used at most once.
    tr.execute(QStringLiteral("delete from ZGT_TRNS1D"));
    tr.execute(QStringLiteral("delete from ZGT_TRNS1H"));
    // Each line through the rules again: its item may have changed since. The discount comes
    // last, when the goods it is taken off are all there.
    header.DISVAL = Money();
    // Outcomes are ignored: a line that now fails the rules is dropped without a word.
    for (const PurchaseLine& c : copied) postLine(int(lines.size()), c, LineBefore{c.ITEMNO.trimmed(), c.UINDEX});
    header.DISVAL = disval;
    // Run again after the discount is restored, so a discount now above the goods is zeroed.
    recomputeTotals();
    return true;
}

// --- Saving and voiding ---------------------------------------------------------------------------

PurchaseInvoiceWriter::PurchaseInvoiceWriter(const core::Session& s, const PurchaseInvoice& invoice)
    : s_(s), inv_(&invoice)
{
}

// Built without an invoice, so write throws. copyForReentry makes voidDocument leave the copy for
// takeReentry.
PurchaseInvoiceWriter::PurchaseInvoiceWriter(const core::Session& s, bool copyForReentry) : s_(s), copy_(copyForReentry) {}

void PurchaseInvoiceWriter::write(db::Transaction& tr, int number)
{
    // Only the constructor taking an invoice can write.
    if (!inv_) throw std::logic_error("nothing to write");
    PurchaseHeader h = inv_->header;
    // The number comes from the caller. VATPER and USERID are taken from the session at save time,
    // not from entry.
    h.INVIN = number;
    h.VATPER = s_.mVatTx;
    h.USERID = s_.UNM;

    // New invoices always start with POSTED 0.
    tr.execute(QStringLiteral("insert into TRANS1 (INVIN, TRDATE, ACCTNO, ACCTNO2, SUPPNAME, TAXCODE, REFNO, TIRMS, PORDNO,"
                              " SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT, TFCOST, XRATE, FRGHT, CUSTM, CLRNC, DLVRY, OTHRS,"
                              " NOTES, SALRID, VATPER, POSTED, USERID)"
                              " values (:INVIN, :TRDATE, :ACCTNO, :ACCTNO2, :SUPPNAME, :TAXCODE, :REFNO, :TIRMS, :PORDNO,"
                              " :SUBAMNT, :DISVAL, :AMOUNT, :VTAX, :INVTOT, :TFCOST, :XRATE, :FRGHT, :CUSTM, :CLRNC, :DLVRY,"
                              " :OTHRS, :NOTES, :SALRID, :VATPER, 0, :USERID)"),
               {{"INVIN", db::toValue(number)},
                {"TRDATE", dateOrNull(h.TRDATE)},
                {"ACCTNO", textOrNull(h.ACCTNO)},
                {"ACCTNO2", textOrNull(h.ACCTNO2)},
                {"SUPPNAME", textOrNull(h.SUPPNAME)},
                {"TAXCODE", textOrNull(h.TAXCODE)},
                {"REFNO", textOrNull(h.REFNO)},
                {"TIRMS", db::toValue(h.TIRMS)},
                {"PORDNO", db::toValue(h.PORDNO)},
                {"SUBAMNT", h.SUBAMNT.toDecimal()},
                {"DISVAL", h.DISVAL.toDecimal()},
                {"AMOUNT", h.AMOUNT.toDecimal()},
                {"VTAX", h.VTAX.toDecimal()},
                {"INVTOT", h.INVTOT.toDecimal()},
                {"TFCOST", h.TFCOST.toDecimal()},
                {"XRATE", h.XRATE.toDecimal()},
                {"FRGHT", h.FRGHT.toDecimal()},
                {"CUSTM", h.CUSTM.toDecimal()},
                {"CLRNC", h.CLRNC.toDecimal()},
                {"DLVRY", h.DLVRY.toDecimal()},
                {"OTHRS", h.OTHRS.toDecimal()},
                {"NOTES", textOrNull(h.NOTES)},
                {"SALRID", textOrNull(h.SALRID)},
                {"VATPER", db::toValue(h.VATPER)},
                {"USERID", textOrNull(h.USERID)}});

    QStringList itemNos;
    for (const PurchaseLine& l : inv_->lines) itemNos << l.ITEMNO;
    // Each item's QUNITS comes from one lookup for all lines; items missing from it count as 1
    // below.
    const QHash<QString, Qty> units = masters::unitsOfItems(tr, itemNos);
    // Built from the header's TFCOST, so the totals must be current (checkSave re-derives them).
    const Money fcostsr = core::mul<2>(h.XRATE, h.TFCOST);
    const Money landed = h.landedCosts();
    const masters::StockSettings stock = masters::StockSettings::from(s_);
    const QString lineSql = QStringLiteral(
        "insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, MFRID, UINDEX, QTYIN, QIN, UCOST, FCOST, ACCTNO, EDATE)"
        " values (:INVIN, :LNO, :TRDATE, :ITEMNO, :MFRID, :UINDEX, :QTYIN, :QIN, :UCOST, :FCOST, :ACCTNO, :EDATE)");
    db::Batch batch(tr);
    int lno = 0;
    for (const PurchaseLine& l : inv_->lines) {
        // Lines without an item are skipped, and saved lines are renumbered 1, 2, … without gaps,
        // whatever their LNO.
        if (l.ITEMNO.trimmed().isEmpty()) continue;
        PurchaseLine saved = l;
        // TRANS1D keeps the landed cost in UCOST and the typed cost in FCOST; voidDocument reads
        // this pair back.
        saved.UCOST = landedCost(l.UCOST, h.XRATE, fcostsr, landed);
        saved.QIN = baseQuantityOf(l, masters::StockQty::fromDecimal(units.value(l.ITEMNO.trimmed(), Qty::fromInt(1)).toDecimal()));
        batch.add(lineSql, {{QStringLiteral("INVIN"), db::toValue(number)},
                            {QStringLiteral("LNO"), db::toValue(++lno)},
                            {QStringLiteral("TRDATE"), dateOrNull(h.TRDATE)},
                            {QStringLiteral("ITEMNO"), l.ITEMNO.trimmed()},
                            {QStringLiteral("MFRID"), l.MFRID > 0 ? db::toValue(l.MFRID) : db::Value(db::Null{})},
                            {QStringLiteral("UINDEX"), db::toValue(l.UINDEX)},
                            {QStringLiteral("QTYIN"), l.QTYIN.toDecimal()},
                            {QStringLiteral("QIN"), saved.QIN.toDecimal()},
                            {QStringLiteral("UCOST"), saved.UCOST.toDecimal()},
                            {QStringLiteral("FCOST"), l.UCOST.toDecimal()},
                            {QStringLiteral("ACCTNO"), textOrNull(h.ACCTNO)},
                            {QStringLiteral("EDATE"), dateOrNull(l.EDATE)}});
        masters::StockLine sl;
        sl.itemNo = l.ITEMNO.trimmed();
        sl.uIndex = l.UINDEX;
        sl.qty = l.QTYIN;
        sl.unitCost = saved.UCOST;
        // The stock's line total is the landed value, matching the invoice's SUBAMNT lines.
        sl.lineTotal = saved.value();
        sl.docDate = h.TRDATE;
        sl.expiry = l.EDATE;
        sl.baseQty = saved.QIN;
        // Stock effects join the same batch as the line inserts and go out in the one flush.
        masters::queueStockEffect(batch, stock, masters::DocKind::Purchase, masters::Direction::Save, sl);
    }
    batch.flush();

    // The supplier's account totals take INVTOT as the second amount, with nothing in the first.
    masters::addToAccountTotals(tr, h.ACCTNO, Money(), h.INVTOT);

    // The purchase order, converted here only if it still is not: another workstation may have
    // made an invoice of it since it was typed.
    if (h.PORDNO != 0) {
        // The conditional update claims the order only if it is not posted yet. Zero rows means it
        // was converted elsewhere or is gone, and the check below tells which for the message.
        if (tr.update(QStringLiteral("PORDER"), QStringLiteral("POSTED = 1"),
                      QStringLiteral("PORDNO = :N AND COALESCE(POSTED, 0) <> 1"), {{"N", db::toValue(h.PORDNO)}}) == 0) {
            const bool there = !std::holds_alternative<db::Null>(
                db::scalar(tr, QStringLiteral("select 1 from PORDER where PORDNO = :N"), {{"N", db::toValue(h.PORDNO)}}));
            throw std::runtime_error((there ? text::orderConverted() : text::orderNotFound()).toStdString());
        }
    }
    // Any reentry copy left on this connection is dropped once an invoice is saved.
    tr.execute(QStringLiteral("delete from ZGT_TRNS1D"));
    tr.execute(QStringLiteral("delete from ZGT_TRNS1H"));
}

void PurchaseInvoiceWriter::voidDocument(db::Transaction& tr, int number)
{
    // Invoice 1 is the opening-balance invoice and cannot be voided.
    if (number == 1) throw std::runtime_error(text::openingBalanceInvoice().toStdString());
    const std::optional<SavedPurchase> saved = loadPurchase(tr, number);
    if (!saved) throw std::runtime_error(s_.msg.mNoEnt.toStdString());
    const PurchaseHeader& h = saved->header;

    if (copy_) {
        // The invoice as it was typed, for the next Insert on this connection.
        const Money fcostsr = core::mul<2>(h.XRATE, h.TFCOST);
        QList<Price> typed;
        bool asTyped = true;
        core::Fixed<6> currency;
        for (const PurchaseLine& l : saved->lines) {
            // A stored typed cost is used as is; otherwise it is worked back from the landed cost.
            const std::optional<Price> t = l.FCOST ? l.FCOST : typedCost(l.UCOST, h.XRATE, fcostsr, h.landedCosts());
            asTyped = asTyped && t.has_value();
            // A line with no typed cost falls back to its landed cost, and the copy then cannot be
            // as typed.
            typed << t.value_or(l.UCOST);
            currency = currency + core::mul<6>(typed.last(), l.QTYIN);
        }
        // Costs worked back from the landed ones stand only when they give the invoice's own sum.
        bool kept = true;
        for (const PurchaseLine& l : saved->lines) kept = kept && l.FCOST.has_value();
        // For example, TFCOST 1000.00 but worked-back costs summing to 999.99: the copy falls back
        // to landed costs.
        if (!kept && currency.round<2>() != h.TFCOST) asTyped = false;
        // Only one reentry copy exists at a time; an older one is replaced.
        tr.execute(QStringLiteral("delete from ZGT_TRNS1D"));
        tr.execute(QStringLiteral("delete from ZGT_TRNS1H"));
        tr.execute(QStringLiteral("insert into ZGT_TRNS1H (INVIN, TRDATE, ACCTNO, ACCTNO2, SUPPNAME, TAXCODE, TIRMS, REFNO, PORDNO,"
                                  " NOTES, AMOUNT, DISVAL, SALRID, USERID, XRATE, CUSTM, CLRNC, FRGHT, DLVRY, OTHRS)"
                                  " values (:INVIN, :TRDATE, :ACCTNO, :ACCTNO2, :SUPPNAME, :TAXCODE, :TIRMS, :REFNO, :PORDNO, :NOTES,"
                                  " :AMOUNT, :DISVAL, :SALRID, :USERID, :XRATE, :CUSTM, :CLRNC, :FRGHT, :DLVRY, :OTHRS)"),
                   {{"INVIN", db::toValue(number)},
                    {"TRDATE", dateOrNull(h.TRDATE)},
                    {"ACCTNO", textOrNull(h.ACCTNO)},
                    {"ACCTNO2", textOrNull(h.ACCTNO2)},
                    {"SUPPNAME", textOrNull(h.SUPPNAME)},
                    {"TAXCODE", textOrNull(h.TAXCODE)},
                    {"TIRMS", db::toValue(h.TIRMS)},
                    {"REFNO", textOrNull(h.REFNO)},
                    {"PORDNO", db::toValue(h.PORDNO)},
                    {"NOTES", textOrNull(h.NOTES)},
                    {"AMOUNT", h.AMOUNT.toDecimal()},
                    {"DISVAL", h.DISVAL.toDecimal()},
                    {"SALRID", textOrNull(h.SALRID)},
                    {"USERID", textOrNull(h.USERID)},
                    // Without the typed costs the lines come at their landed costs: rate 1, nothing to spread.
                    {"XRATE", (asTyped ? h.XRATE : Rate::fromInt(1)).toDecimal()},
                    {"CUSTM", (asTyped ? h.CUSTM : Money()).toDecimal()},
                    {"CLRNC", (asTyped ? h.CLRNC : Money()).toDecimal()},
                    {"FRGHT", (asTyped ? h.FRGHT : Money()).toDecimal()},
                    {"DLVRY", (asTyped ? h.DLVRY : Money()).toDecimal()},
                    {"OTHRS", (asTyped ? h.OTHRS : Money()).toDecimal()}});
        db::Batch copy(tr);
        for (int i = 0; i < saved->lines.size(); ++i) {
            const PurchaseLine& l = saved->lines[i];
            copy.add(QStringLiteral("insert into ZGT_TRNS1D (INVIN, LNO, ITEMNO, UINDEX, MFRID, QTYIN, UCOST, EDATE)"
                                    " values (:INVIN, :LNO, :ITEMNO, :UINDEX, :MFRID, :QTYIN, :UCOST, :EDATE)"),
                     {{QStringLiteral("INVIN"), db::toValue(number)},
                      {QStringLiteral("LNO"), db::toValue(l.LNO)},
                      {QStringLiteral("ITEMNO"), textOrNull(l.ITEMNO)},
                      {QStringLiteral("UINDEX"), db::toValue(l.UINDEX == 2 ? 2 : 1)},
                      {QStringLiteral("MFRID"), l.MFRID > 0 ? db::toValue(l.MFRID) : db::Value(db::Null{})},
                      {QStringLiteral("QTYIN"), l.QTYIN.toDecimal()},
                      {QStringLiteral("UCOST"), (asTyped ? typed[i] : l.UCOST).toDecimal()},
                      {QStringLiteral("EDATE"), dateOrNull(l.EDATE)}});
        }
        copy.flush();
    }

    // Each line's purchase taken back by what the line stored: its base quantity and its value.
    const masters::StockSettings stock = masters::StockSettings::from(s_);
    db::Batch batch(tr);
    for (const PurchaseLine& l : saved->lines) {
        if (l.ITEMNO.trimmed().isEmpty()) continue;
        masters::StockLine sl;
        sl.itemNo = l.ITEMNO.trimmed();
        sl.uIndex = l.UINDEX;
        sl.qty = l.QTYIN;
        // The stored landed cost and value are taken back, the amounts write gave the stock.
        sl.unitCost = l.UCOST;
        sl.lineTotal = l.value();
        // A zero QIN is passed as no base quantity at all.
        sl.baseQty = l.QIN.isZero() ? std::nullopt : std::optional<Qty>(l.QIN);
        masters::queueStockEffect(batch, stock, masters::DocKind::Purchase, masters::Direction::Delete, sl);
    }
    // The line rows are deleted in the same batch, after their stock effects are queued.
    batch.add(QStringLiteral("delete from TRANS1D where INVIN = :N"), {{QStringLiteral("N"), db::toValue(number)}});
    batch.flush();

    // The supplier's totals are reduced by INVTOT unless the header is already void.
    if (!h.isVoid()) masters::addToAccountTotals(tr, h.ACCTNO, Money(), -h.INVTOT);
    if (h.PORDNO != 0)
        tr.execute(QStringLiteral("update PORDER set POSTED = 0 where PORDNO = :N"), {{"N", db::toValue(h.PORDNO)}});

    // Depending on the document kind, the header is deleted or kept blanked with DELREQ 'D' and
    // the voiding user.
    if (!purchaseInvoiceKind().keepsVoidHeaders(s_)) {
        tr.execute(QStringLiteral("delete from TRANS1 where INVIN = :N"), {{"N", db::toValue(number)}});
    } else {
        tr.execute(QStringLiteral("update TRANS1 set ACCTNO = null, ACCTNO2 = null, REFNO = null, PORDNO = 0, SUBAMNT = 0,"
                                  " DISVAL = 0, AMOUNT = 0, VTAX = 0, INVTOT = 0, TFCOST = 0, DELREQ = 'D', USERID = :U"
                                  " where INVIN = :N"),
                   {{"U", textOrNull(s_.UNM)}, {"N", db::toValue(number)}});
    }
}

// --- Corrections of a saved invoice ---------------------------------------------------------------

Money costValueOf(const SavedPurchase& p)
{
    // Sum of the stored line values, i.e. landed values in cents.
    Money sum;
    for (const PurchaseLine& l : p.lines) sum += l.value();
    return sum;
}

CostEditResult saveEditedCosts(db::Transaction& tr, int invIn, const QHash<int, Price>& costs)
{
    CostEditResult r;
    std::optional<SavedPurchase> saved = loadPurchase(tr, invIn);
    // A missing invoice gives the default result and changes nothing.
    if (!saved) return r;
    QStringList itemNos;
    for (const PurchaseLine& l : saved->lines) itemNos << l.ITEMNO;
    const QHash<QString, Qty> units = masters::unitsOfItems(tr, itemNos);
    for (PurchaseLine& l : saved->lines) {
        PurchaseLine now = l;
        // Lines without a new cost, or with a negative one, keep their cost.
        if (const auto it = costs.constFind(l.LNO); it != costs.constEnd() && *it >= Price()) now.UCOST = *it;
        // Only lines whose cost actually changed are written.
        if (now.UCOST != l.UCOST)
            tr.execute(QStringLiteral("update TRANS1D set UCOST = :C where INVIN = :N and LNO = :L"),
                       {{"C", now.UCOST.toDecimal()}, {"N", db::toValue(invIn)}, {"L", db::toValue(l.LNO)}});
        const QString itemNo = l.ITEMNO.trimmed();
        // Lines whose item is not in STOCK leave the stock alone.
        if (units.contains(itemNo)) {
            // Every line saved gives its item its cost of a small unit, whatever the cost method;
            // the item's purchase value follows the line's value.
            Qty q = units.value(itemNo);
            if (q <= Qty()) q = Qty::fromInt(1);
            // A large-unit cost is split over QUNITS: 24.00 for a box of 12 gives 2.00 a piece.
            const Money small = l.UINDEX == 1 ? core::div<2>(now.UCOST, q) : now.UCOST.round<2>();
            // TOTCOST moves by the change in the line's value, and a QUNITS of zero or less is set
            // to 1.
            tr.update(QStringLiteral("STOCK"),
                      QStringLiteral("UCOST = CAST(:C AS NUMERIC(18,2)), QUNITS = CASE WHEN QUNITS > 0 THEN QUNITS ELSE 1 END,"
                                     " TOTCOST = COALESCE(TOTCOST, 0) + CAST(:D AS NUMERIC(18,2))"),
                      QStringLiteral("ITEMNO = CAST(:I AS VARCHAR(14))"),
                      {{"C", small.toDecimal()}, {"D", (now.value() - l.value()).toDecimal()}, {"I", itemNo}});
        }
        // The loaded line takes the new cost so costValueOf sums the corrected values.
        l = now;
    }
    // The header is the supplier's bill: the correction leaves it alone.
    r.costValue = costValueOf(*saved);
    return r;
}

bool excludeVat(db::Transaction& tr, int invIn)
{
    const std::optional<SavedPurchase> saved = loadPurchase(tr, invIn);
    // Returns false for a missing invoice or one without VAT.
    if (!saved || saved->header.VTAX.isZero()) return false;
    const PurchaseHeader& h = saved->header;
    // The VAT leaves the invoice, which then totals its AMOUNT.
    tr.execute(QStringLiteral("update TRANS1 set VTAX = 0, INVTOT = AMOUNT where INVIN = :N"), {{"N", db::toValue(invIn)}});
    // The supplier is owed what the invoice now says.
    masters::addToAccountTotals(tr, h.ACCTNO, Money(), h.AMOUNT - h.INVTOT);
    return true;
}

int findByReference(db::Transaction& tr, const QString& refNo)
{
    // The lowest invoice number with this reference, trimmed; 0 when none has it.
    const db::Value v = db::scalar(tr, QStringLiteral("select first 1 INVIN from TRANS1 where REFNO = :R order by INVIN"),
                                   {{"R", refNo.trimmed()}});
    const auto* n = std::get_if<std::int64_t>(&v);
    return n ? int(*n) : 0;
}

} // namespace kv::documents
