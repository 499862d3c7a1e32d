/*
 * Builds, checks, saves, voids and prints an issue voucher, which takes stock out against a debit
 * account. IssueVoucher holds the header and lines being edited: postLine applies the line rules
 * and every edit ends in recomputeTotals, which derives subtotal, discount, amount, VAT and total,
 * while checkSave runs the checks a save needs. IssueVoucherWriter works inside the caller's
 * transaction: write stores TRANS2 and TRANS2D, queues the stock effects and adds the amount to
 * the debit account's totals, and voidDocument undoes that. A writer made for re-entry first
 * copies the voucher into ZGT_TRNS2H and ZGT_TRNS2D, which takeReentry reads into a new voucher
 * and then empties. loadIssue reads a saved voucher with its item, maker and account names, and
 * layoutIssueVoucher fills the shared compact layout from it.
 */
#include "documents/IssueVoucher.h"
#include "documents/Fields.h"
#include "core/Services.h"
#include "core/Session.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "documents/AmountInWords.h"
#include "documents/Discount.h"
#include "documents/DocumentKind.h"
#include "documents/PurchaseInvoice.h"
#include "masters/AccountTotals.h"
#include "masters/Accounts.h"
#include "masters/Items.h"
#include "masters/StockRules.h"
#include "tools/PrintSettings.h"
#include "tools/Table.h"
#include <cmath>
#include <stdexcept>

namespace kv::documents {

using core::Money;
using core::Price;
using core::Qty;

namespace {

const QString kItemNo = QStringLiteral("ITEMNO");

// QUNITS taken as a whole number, 0 or less counting as 1.
Qty wholeUnits(masters::StockQty q)
{
    // round<0> makes the count whole and round<4> brings it back to Qty's four places; QUNITS 12
    // gives 12, while 0 or a negative count gives 1, so a unit conversion never multiplies by
    // zero.
    Qty units = q.round<0>().round<4>();
    return units <= Qty() ? Qty::fromInt(1) : units;
}

// Built as a notice on DISVAL and raised to Error severity; recomputeTotals returns it whenever
// settleDiscount did not keep the discount it was given.
Outcome discountRefused()
{
    Outcome o = Outcome::notice(text::discountAboveTotal(), QStringLiteral("DISVAL"));
    o.severity = masters::Severity::Error;
    return o;
}

} // namespace

const QStringList& issueTypes()
{
    // Built once on the first call and handed out by reference, so every caller sees the same list
    // in the same order.
    static const QStringList types{QStringLiteral("مردودات مشـتريات نـقـديـة"), QStringLiteral("مردودات مشـتريات آجـلـــة"),
                                   QStringLiteral("هــــــدايــــــا وعـيـنـــــات"), QStringLiteral("توالـف وصلاحـيات منتـهيـة"),
                                   QStringLiteral("مـرتـجـعـــات أخــــــــــرى")};
    return types;
}

// The line's value in the unit it was entered in, to two places: QTYOUT 3 at UCOST 2.50 gives
// 7.50.
Money IssueLine::value() const { return core::mul<2>(QTYOUT, UCOST); }

// A new voucher takes the number after mInvOut, the default document date, the user, and the
// session's default debit (jAcctNo) and credit (gAcct4) accounts. The const_cast is there because
// defaultDocumentDate takes a non-const session.
IssueVoucher::IssueVoucher(const core::Session& s) : s_(s)
{
    header.INVOUT = s.mInvOut + 1;
    header.TRDATE = core::defaultDocumentDate(const_cast<core::Session&>(s));
    header.USERID = s.UNM;
    header.ACCTNO = s.jAcctNo.trimmed();
    header.ACCTNO2 = s.gAcct4.trimmed();
}

// The debit account is required: an empty or unknown number stops on ACCTNO with mNoAct, and a
// found one is stored as the account file spells it.
Outcome IssueVoucher::selectDebitAccount(const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    const std::optional<masters::Account> a = no.isEmpty() ? std::nullopt : masters::AccountRepository(s_).find(no);
    if (!a) return Outcome::stop(s_.msg.mNoAct, QStringLiteral("ACCTNO"));
    header.ACCTNO = a->ACCTNO.trimmed();
    return Outcome::pass();
}

// The credit account is optional: empty clears it and passes; a number that is typed must be on
// file.
Outcome IssueVoucher::selectCreditAccount(const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    if (no.isEmpty()) {
        header.ACCTNO2.clear();
        return Outcome::pass();
    }
    const std::optional<masters::Account> a = masters::AccountRepository(s_).find(no);
    if (!a) return Outcome::stop(s_.msg.mNoAct, QStringLiteral("ACCTNO2"));
    header.ACCTNO2 = a->ACCTNO.trimmed();
    return Outcome::pass();
}

int IssueVoucher::appendLine()
{
    lines.append(IssueLine{});
    // Returns the index of the new blank line, which is the last one.
    return int(lines.size()) - 1;
}

// The item and unit index a line had before editing, which postLine compares against to decide
// whether to reset the cost. An index out of range gives a default LineBefore.
LineBefore IssueVoucher::lineBefore(int i) const
{
    if (i < 0 || i >= lines.size()) return {};
    return {lines[i].ITEMNO.trimmed(), lines[i].UINDEX};
}

// Works only when gXQIss is "T" and more than zero is asked, and passes for an unknown item. It
// adds the QOUT of every other line of the item, skipping line `skip` (the one being edited), and
// compares the sum in base units with ONHAND. Example: ONHAND 10, another line of 6, this one 5,
// so 11 is asked and the post stops on QTYOUT.
Outcome IssueVoucher::refuseOverIssue(const QString& itemNo, int skip, Qty more) const
{
    if (s_.gXQIss.trimmed() != QLatin1String("T") || more <= Qty()) return Outcome::pass();
    const std::optional<masters::Item> item = masters::ItemRepository(s_).find(itemNo);
    if (!item) return Outcome::pass();
    Qty asked = more;
    for (int k = 0; k < lines.size(); ++k)
        if (k != skip && lines[k].ITEMNO.trimmed() == itemNo) asked = asked + lines[k].QOUT;
    if (asked > item->ONHAND.round<4>()) return Outcome::stop(text::quantityNotAvailable(), QStringLiteral("QTYOUT"));
    return Outcome::pass();
}

// Works on a copy and touches the voucher only at the end, so a refused edit leaves the line as it
// was.
Outcome IssueVoucher::postLine(int i, const IssueLine& edited, const LineBefore& before)
{
    IssueLine l = edited;
    l.ITEMNO = l.ITEMNO.trimmed();
    // An empty item stops with no message at Information severity, which lets the caller simply
    // stay on ITEMNO.
    if (l.ITEMNO.isEmpty()) return Outcome::stop(QString(), kItemNo, masters::Severity::Information);
    const std::optional<masters::Item> item = masters::ItemRepository(s_).find(l.ITEMNO);
    if (!item) return Outcome::stop(s_.msg.mNoItm, kItemNo);
    // The item number and maker are taken from the stock record, so the line always carries the
    // file's own spelling.
    l.ITEMNO = item->ITEMNO.trimmed();
    l.MFRID = item->MFRID;
    if (l.QTYOUT < Qty()) return Outcome::stop(text::badQuantity(), QStringLiteral("QTYOUT"));
    l.QTYOUT = l.QTYOUT.round<2>().round<4>();
    const Qty units = wholeUnits(item->QUNITS);
    const Price itemCost = Price::fromDecimal(item->UCOST.toDecimal());
    // A single-unit item is always UINDEX 1 with base quantity equal to QTYOUT. The stock cost
    // replaces the line's cost only when the item changed, so a typed cost survives a quantity
    // edit.
    if (item->QUNITS == masters::StockQty::fromInt(1)) {
        l.UINDEX = 1;
        l.QOUT = l.QTYOUT;
        if (l.ITEMNO != before.itemNo) l.UCOST = itemCost;
    } else {
        // Any UINDEX but 2 becomes 1, the large unit. With QUNITS 12, QTYOUT 3 at UINDEX 1 gives
        // QOUT 36, and on an item or unit change the cost becomes 12 × UCOST; at UINDEX 2 QOUT
        // stays 3 and the cost is the item's UCOST.
        l.UINDEX = l.UINDEX == 2 ? 2 : 1;
        const bool changed = l.ITEMNO != before.itemNo || l.UINDEX != before.uIndex;
        l.QOUT = l.UINDEX == 1 ? core::mul<4>(l.QTYOUT, units) : l.QTYOUT;
        if (changed) l.UCOST = l.UINDEX == 1 ? core::mul<4>(units, itemCost) : itemCost;
    }
    // The cost is checked after any default is applied, then both cost and base quantity are cut
    // to two places.
    if (l.UCOST < Price()) return Outcome::stop(text::badPrice(), QStringLiteral("UCOST"));
    l.UCOST = l.UCOST.round<2>().round<4>();
    l.QOUT = l.QOUT.round<2>().round<4>();
    // Passing i as the line to skip keeps this line's old quantity from being counted along with
    // its new one.
    if (Outcome o = refuseOverIssue(l.ITEMNO, i, l.QOUT); !o.ok) return o;
    // LNO is given once from the running counter and kept when the line is posted again.
    if (l.LNO == 0) l.LNO = ++nextLno_;
    // An index out of range, such as -1, appends the line instead of replacing one.
    if (i >= 0 && i < lines.size()) lines[i] = l;
    else lines.append(l);
    // The totals' outcome is returned, so a line post can come back with the discount refusal.
    return recomputeTotals();
}

void IssueVoucher::removeLine(int i)
{
    if (i < 0 || i >= lines.size()) return;
    // The totals are recomputed after a removal, but their outcome is not returned.
    lines.removeAt(i);
    recomputeTotals();
}

Outcome IssueVoucher::setDiscountPercent(core::Fixed<4> percent)
{
    // Percent and value exclude each other: setting one zeroes the other, so settleDiscount starts
    // from the one just set.
    header.DISPER = percent;
    header.DISVAL = Money();
    return recomputeTotals();
}

Outcome IssueVoucher::setDiscountValue(Money value)
{
    header.DISVAL = value;
    header.DISPER = core::Fixed<4>();
    return recomputeTotals();
}

// The header totals are updated even when the discount is refused; only the outcome says so.
Outcome IssueVoucher::recomputeTotals()
{
    Money sum;
    for (const IssueLine& l : lines) sum += l.value();
    Discount d{header.DISPER, header.DISVAL};
    const bool kept = settleDiscount(d, sum);
    header.DISPER = d.percent;
    header.DISVAL = d.value;
    header.SUBAMNT = sum;
    header.AMOUNT = sum - header.DISVAL;
    // mVatTx is taken as a percentage with two places, so 15 becomes 15.00. An AMOUNT of 200.00
    // then gives VTAX 200.00 × 15.00 / 100 = 30.00 and INVTOT 230.00. A zero or negative amount or
    // rate gives no tax.
    const Money vatPer = Money::fromUnits(std::llround(s_.mVatTx * 100));
    header.VTAX = header.AMOUNT > Money() && vatPer > Money()
                      ? core::div<2>(core::mul<4>(header.AMOUNT, vatPer), core::Fixed<0>::fromInt(100))
                      : Money();
    header.INVTOT = header.AMOUNT + header.VTAX;
    return kept ? Outcome::pass() : discountRefused();
}

// The checks run in order, and the first failure is returned: totals (a refused discount becomes a
// stop on DISVAL), a number above zero, at least one line with an item and a quantity, a valid
// date in the open year CurrYr, the debit account, then the credit account.
Outcome IssueVoucher::checkSave()
{
    if (Outcome o = recomputeTotals(); !o.ok) return Outcome::stop(o.message, o.field);
    if (header.INVOUT <= 0) return Outcome::stop(issueVoucherKind().badNumberText, QStringLiteral("INVOUT"));
    bool any = false;
    // Only one usable line is needed; empty or zero lines are left for write to skip.
    for (const IssueLine& l : lines) any = any || (!l.ITEMNO.trimmed().isEmpty() && l.QTYOUT > Qty());
    if (!any) return Outcome::stop(text::badIssue(), QStringLiteral("ACCTNO"));
    if (!header.TRDATE.isValid() || header.TRDATE.year() != s_.CurrYr.trimmed().toInt())
        return Outcome::stop(s_.msg.mWInYr, QStringLiteral("TRDATE"));
    // Selecting the debit account again both checks it and stores the file's spelling of it.
    if (Outcome o = selectDebitAccount(header.ACCTNO); !o.ok) return o;
    // Only the debit account takes the amount: an empty credit account is pointed out and the save
    // goes on; one typed must be on file.
    Outcome result;
    if (header.ACCTNO2.trimmed().isEmpty()) result = Outcome::notice(s_.msg.mNoAct, QStringLiteral("ACCTNO2"));
    else if (Outcome o = selectCreditAccount(header.ACCTNO2); !o.ok) return o;
    recomputeTotals();
    return result;
}

// Reads the copy that voidDocument leaves when its writer is made for re-entry; returns false when
// no copy is held.
bool IssueVoucher::takeReentry(db::Transaction& tr)
{
    db::Query h(tr, QStringLiteral("select first 1 * from ZGT_TRNS2H"));
    h.execute();
    if (!h.next()) return false;
    header.ACCTNO = h.text(QStringLiteral("ACCTNO"));
    header.ACCTNO2 = h.text(QStringLiteral("ACCTNO2"));
    header.DESCR = h.text(QStringLiteral("DESCR"));
    header.REFNO = h.text(QStringLiteral("REFNO"));
    header.DISVAL = Money::fromDecimal(h.decimal(QStringLiteral("DISVAL"), 2));
    header.DISPER = core::Fixed<4>::fromDecimal(h.decimal(QStringLiteral("DISPER"), 4));
    // Without manual numbering the voucher keeps the next number and the default date it was
    // constructed with.
    if (issueVoucherKind().manualNumber(s_)) {
        // Under manual numbering the copy keeps its number and date.
        header.INVOUT = int(h.integer(QStringLiteral("INVOUT")));
        if (!h.isNull(QStringLiteral("TRDATE"))) header.TRDATE = h.date(QStringLiteral("TRDATE"));
    }
    // The remaining rows are read to the end before the next query uses the transaction.
    while (h.next()) {}
    lines.clear();
    db::Query l(tr, QStringLiteral("select ITEMNO, MFRID, UINDEX, QTYOUT, QOUT, UCOST from ZGT_TRNS2D order by LNO"));
    l.execute();
    while (l.next()) {
        IssueLine line;
        // Copied lines get fresh LNOs from this voucher's counter, so later posts do not reuse
        // them.
        line.LNO = ++nextLno_;
        line.ITEMNO = l.text(QStringLiteral("ITEMNO"));
        line.MFRID = int(l.integer(QStringLiteral("MFRID")));
        line.UINDEX = l.integer(QStringLiteral("UINDEX")) == 2 ? 2 : 1;
        line.QTYOUT = Qty::fromDecimal(l.decimal(QStringLiteral("QTYOUT"), 4));
        line.QOUT = Qty::fromDecimal(l.decimal(QStringLiteral("QOUT"), 4));
        line.UCOST = Price::fromDecimal(l.decimal(QStringLiteral("UCOST"), 4));
        lines.append(line); // as they were saved, without the line rules (their costs stay)
    }
    // The copy is emptied in the caller's transaction, so it is taken only once.
    tr.execute(QStringLiteral("delete from ZGT_TRNS2D"));
    tr.execute(QStringLiteral("delete from ZGT_TRNS2H"));
    recomputeTotals();
    return true;
}

// --- Saving and voiding ---------------------------------------------------------------------------

IssueVoucherWriter::IssueVoucherWriter(const core::Session& s, const IssueVoucher& voucher) : s_(s), voucher_(&voucher) {}
// A writer built this way holds no voucher and serves only voidDocument, where the flag asks for
// the re-entry copy.
IssueVoucherWriter::IssueVoucherWriter(const core::Session& s, bool copyForReentry) : s_(s), copy_(copyForReentry) {}

// The header is stored under the `number` the caller gives, not header.INVOUT, with TIRMS 1,
// POSTED 0 and DESCR cut to 40 characters.
void IssueVoucherWriter::write(db::Transaction& tr, int number)
{
    if (!voucher_) throw std::logic_error("nothing to write");
    const IssueHeader& h = voucher_->header;
    tr.execute(QStringLiteral("insert into TRANS2 (INVOUT, TRDATE, ACCTNO, ACCTNO2, REFNO, TIRMS, DESCR, SUBAMNT, DISPER,"
                              " DISVAL, AMOUNT, VTAX, INVTOT, USERID, POSTED) values (:N, :D, :A, :A2, :R, 1, :T, :S, :P, :V,"
                              " :AM, :VT, :IT, :U, 0)"),
               {{"N", db::toValue(number)},
                {"D", db::toValue(h.TRDATE)},
                {"A", textOrNull(h.ACCTNO)},
                {"A2", textOrNull(h.ACCTNO2)},
                {"R", textOrNull(h.REFNO)},
                {"T", textOrNull(h.DESCR.left(40))},
                {"S", h.SUBAMNT.toDecimal()},
                {"P", h.DISPER.toDecimal()},
                {"V", h.DISVAL.toDecimal()},
                {"AM", h.AMOUNT.toDecimal()},
                {"VT", h.VTAX.toDecimal()},
                {"IT", h.INVTOT.toDecimal()},
                {"U", textOrNull(s_.UNM)}});

    QStringList itemNos;
    for (const IssueLine& l : voucher_->lines) itemNos << l.ITEMNO;
    // The base quantity is worked out again from each item's QUNITS as stored now, not from the
    // line's QOUT; an item missing from the map counts as 1.
    const QHash<QString, Qty> units = masters::unitsOfItems(tr, itemNos);
    const masters::StockSettings stock = masters::StockSettings::from(s_);
    db::Batch batch(tr);
    // Stored lines are numbered from 1 and only kept lines take a number, so skipped lines leave
    // no gaps.
    int lno = 0;
    QStringList issued;
    for (const IssueLine& l : voucher_->lines) {
        const QString itemNo = l.ITEMNO.trimmed();
        if (itemNo.isEmpty() || l.QTYOUT <= Qty()) continue; // a line of quantity 0 is not kept
        // The base quantity by the item's QUNITS as it is now (a whole number).
        Qty q = units.value(itemNo, Qty::fromInt(1)).round<0>().round<4>();
        if (q <= Qty()) q = Qty::fromInt(1);
        // With QUNITS 12, three large units give 36 base units; a small-unit line stores its own
        // QTYOUT.
        const Qty qout = (l.UINDEX == 1 ? core::mul<4>(l.QTYOUT, q) : l.QTYOUT).round<2>().round<4>();
        batch.add(QStringLiteral("insert into TRANS2D (INVOUT, LNO, TRDATE, ITEMNO, MFRID, UINDEX, QTYOUT, QOUT, UCOST, ACCTNO)"
                                 " values (:N, :L, :D, :I, :M, :U, :Q, :QB, :C, :A)"),
                  {{QStringLiteral("N"), db::toValue(number)},
                   {QStringLiteral("L"), db::toValue(++lno)},
                   {QStringLiteral("D"), db::toValue(h.TRDATE)},
                   {QStringLiteral("I"), itemNo},
                   {QStringLiteral("M"), l.MFRID > 0 ? db::toValue(l.MFRID) : db::Value(db::Null{})},
                   {QStringLiteral("U"), db::toValue(l.UINDEX)},
                   {QStringLiteral("Q"), l.QTYOUT.toDecimal()},
                   {QStringLiteral("QB"), qout.toDecimal()},
                   {QStringLiteral("C"), l.UCOST.toDecimal()},
                   {QStringLiteral("A"), textOrNull(h.ACCTNO)}});
        masters::StockLine sl;
        sl.itemNo = itemNo;
        sl.uIndex = l.UINDEX;
        sl.qty = l.QTYOUT;
        sl.unitCost = l.UCOST;
        sl.lineTotal = l.value();
        sl.baseQty = qout;
        // The stock effect goes into the same batch as the line rows, so both are sent together at
        // flush.
        masters::queueStockEffect(batch, stock, masters::DocKind::Issue, masters::Direction::Save, sl);
        // Each item is listed once for the on-hand check below.
        if (!issued.contains(itemNo)) issued << itemNo;
    }
    batch.flush();

    // No more than is on hand, when the firm says so: checked on the rows this save holds, after
    // all of the voucher's lines, so two lines of one item count together and another
    // workstation's issue of the same item waits its turn.
    if (s_.gXQIss.trimmed() == QLatin1String("T") && !issued.isEmpty()) {
        db::Query q(tr, QStringLiteral("select first 1 ITEMNO from STOCK where ONHAND < 0 and ITEMNO in (%1)")
                            .arg([&] {
                                QStringList m;
                                // One placeholder per issued item; two items give "(:I0, :I1)",
                                // bound by name just below.
                                for (int k = 0; k < issued.size(); ++k) m << QStringLiteral(":I%1").arg(k);
                                return m.join(QStringLiteral(", "));
                            }()));
        for (int k = 0; k < issued.size(); ++k) q.bind(QStringLiteral("I%1").arg(k), issued[k]);
        q.execute();
        if (q.next()) throw std::runtime_error(text::quantityNotAvailable().toStdString());
    }

    // Only the debit account's totals take the amount after discount, without VAT.
    masters::addToAccountTotals(tr, h.ACCTNO, h.AMOUNT, Money());
}

// The voucher is read inside the same transaction; a number not on file throws with mNoEnt.
void IssueVoucherWriter::voidDocument(db::Transaction& tr, int number)
{
    const std::optional<SavedIssue> saved = loadIssue(tr, number);
    if (!saved) throw std::runtime_error(s_.msg.mNoEnt.toStdString());
    const IssueHeader& h = saved->header;
    // Emptying the copy tables first means only one voucher is held for re-entry at a time. The
    // header copy keeps DESCR to 32 characters and the lines are renumbered from 1.
    if (copy_) {
        tr.execute(QStringLiteral("delete from ZGT_TRNS2D"));
        tr.execute(QStringLiteral("delete from ZGT_TRNS2H"));
        tr.execute(QStringLiteral("insert into ZGT_TRNS2H (INVOUT, TRDATE, ACCTNO, ACCTNO2, DESCR, REFNO, AMOUNT, DISPER, DISVAL,"
                                  " USERID) values (:N, :D, :A, :A2, :T, :R, :AM, :P, :V, :U)"),
                   {{"N", db::toValue(number)},
                    {"D", db::toValue(h.TRDATE)},
                    {"A", textOrNull(h.ACCTNO)},
                    {"A2", textOrNull(h.ACCTNO2)},
                    {"T", textOrNull(h.DESCR.left(32))},
                    {"R", textOrNull(h.REFNO)},
                    {"AM", h.AMOUNT.toDecimal()},
                    {"P", h.DISPER.toDecimal()},
                    {"V", h.DISVAL.toDecimal()},
                    {"U", textOrNull(h.USERID)}});
        db::Batch copy(tr);
        int lno = 0;
        for (const IssueLine& l : saved->lines)
            copy.add(QStringLiteral("insert into ZGT_TRNS2D (INVOUT, LNO, ITEMNO, MFRID, UINDEX, QTYOUT, QOUT, UCOST)"
                                    " values (:N, :L, :I, :M, :U, :Q, :QB, :C)"),
                     {{QStringLiteral("N"), db::toValue(number)},
                      {QStringLiteral("L"), db::toValue(++lno)},
                      {QStringLiteral("I"), textOrNull(l.ITEMNO)},
                      {QStringLiteral("M"), l.MFRID > 0 ? db::toValue(l.MFRID) : db::Value(db::Null{})},
                      {QStringLiteral("U"), db::toValue(l.UINDEX == 2 ? 2 : 1)},
                      {QStringLiteral("Q"), l.QTYOUT.toDecimal()},
                      {QStringLiteral("QB"), l.QOUT.toDecimal()},
                      {QStringLiteral("C"), l.UCOST.toDecimal()}});
        copy.flush();
    }

    // Each line back into stock by what it stored: its base quantity, at its own value.
    const masters::StockSettings stock = masters::StockSettings::from(s_);
    db::Batch batch(tr);
    for (const IssueLine& l : saved->lines) {
        if (l.ITEMNO.trimmed().isEmpty()) continue;
        masters::StockLine sl;
        sl.itemNo = l.ITEMNO.trimmed();
        sl.uIndex = l.UINDEX;
        sl.qty = l.QTYOUT;
        sl.unitCost = l.UCOST;
        sl.lineTotal = l.value();
        if (!l.QOUT.isZero()) {
            sl.baseQty = l.QOUT;
            sl.value = l.value();
        }
        masters::queueStockEffect(batch, stock, masters::DocKind::Issue, masters::Direction::Delete, sl);
    }
    // The lines are deleted in the same batch, after their stock effects are queued.
    batch.add(QStringLiteral("delete from TRANS2D where INVOUT = :N"), {{QStringLiteral("N"), db::toValue(number)}});
    batch.flush();
    // A header already marked void gives nothing back to the account's totals.
    if (!h.isVoid()) masters::addToAccountTotals(tr, h.ACCTNO, -h.AMOUNT, Money());

    // keepsVoidHeaders decides whether the header is deleted or kept as a zeroed row marked DELREQ
    // 'D' under the voiding user.
    if (!issueVoucherKind().keepsVoidHeaders(s_)) {
        tr.execute(QStringLiteral("delete from TRANS2 where INVOUT = :N"), {{"N", db::toValue(number)}});
    } else {
        // A void voucher is marked and carries no amount, tax or total.
        tr.execute(QStringLiteral("update TRANS2 set ACCTNO = null, SUBAMNT = 0, DISPER = 0, DISVAL = 0, AMOUNT = 0, VTAX = 0,"
                                  " INVTOT = 0, DELREQ = 'D', USERID = :U where INVOUT = :N"),
                   {{"U", textOrNull(s_.UNM)}, {"N", db::toValue(number)}});
    }
}

// --- Showing and printing -----------------------------------------------------------------------

Qty SavedIssue::quantitySum() const
{
    // QTYOUT is added as entered, so large and small units are summed together without conversion.
    Qty sum;
    for (const IssueLine& l : lines) sum = sum + l.QTYOUT;
    return sum;
}

// Opens its own transaction on the main database and reads through the transaction overload.
std::optional<SavedIssue> loadIssue(const core::Session& s, int number)
{
    db::Transaction tr(*s.MainDB);
    return loadIssue(tr, number);
}

std::optional<SavedIssue> loadIssue(db::Transaction& tr, int number)
{
    db::Query h(tr, QStringLiteral("select * from TRANS2 where INVOUT = :N"));
    h.bind(QStringLiteral("N"), number).execute();
    if (!h.next()) return std::nullopt;
    SavedIssue v;
    IssueHeader& x = v.header;
    // Money columns are read at two places; DISPER is read at four.
    const auto money = [&](const char* c) { return Money::fromDecimal(h.decimal(QLatin1String(c), 2)); };
    x.INVOUT = number;
    x.TRDATE = h.date(QStringLiteral("TRDATE"));
    x.ACCTNO = h.text(QStringLiteral("ACCTNO"));
    x.ACCTNO2 = h.text(QStringLiteral("ACCTNO2"));
    x.REFNO = h.text(QStringLiteral("REFNO"));
    x.DESCR = h.text(QStringLiteral("DESCR"));
    x.USERID = h.text(QStringLiteral("USERID"));
    x.DELREQ = h.text(QStringLiteral("DELREQ"));
    x.TIRMS = int(h.integer(QStringLiteral("TIRMS")));
    x.SUBAMNT = money("SUBAMNT");
    x.DISPER = core::Fixed<4>::fromDecimal(h.decimal(QStringLiteral("DISPER"), 4));
    x.DISVAL = money("DISVAL");
    x.AMOUNT = money("AMOUNT");
    x.VTAX = money("VTAX");
    x.INVTOT = money("INVTOT");
    x.POSTED = int(h.integer(QStringLiteral("POSTED")));
    while (h.next()) {}
    // An empty account number or a missing name gives an empty string, never a lookup failure.
    const auto nameOf = [&](const QString& acct) {
        if (acct.trimmed().isEmpty()) return QString();
        const db::Value n = db::scalar(tr, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = :A"), {{"A", acct.trimmed()}});
        const auto* t = std::get_if<QString>(&n);
        return t ? t->trimmed() : QString();
    };
    v.debitName = nameOf(x.ACCTNO);
    v.creditName = nameOf(x.ACCTNO2);
    // The left joins keep a line whose item or maker is no longer on file, with empty texts beside
    // it.
    db::Query l(tr, QStringLiteral("select d.LNO, d.ITEMNO, d.MFRID, d.UINDEX, d.QTYOUT, d.QOUT, d.UCOST, s.DESCR, s.UNIT,"
                                   " s.SUBUNIT, m.MFRNM from TRANS2D d left join STOCK s on s.ITEMNO = d.ITEMNO"
                                   " left join MFR m on m.MFRID = d.MFRID where d.INVOUT = :N order by d.LNO"));
    l.bind(QStringLiteral("N"), number).execute();
    while (l.next()) {
        IssueLine line;
        line.LNO = int(l.integer(QStringLiteral("LNO")));
        line.ITEMNO = l.text(QStringLiteral("ITEMNO"));
        line.MFRID = int(l.integer(QStringLiteral("MFRID")));
        line.UINDEX = int(l.integer(QStringLiteral("UINDEX")));
        line.QTYOUT = Qty::fromDecimal(l.decimal(QStringLiteral("QTYOUT"), 4));
        line.QOUT = Qty::fromDecimal(l.decimal(QStringLiteral("QOUT"), 4));
        line.UCOST = Price::fromDecimal(l.decimal(QStringLiteral("UCOST"), 4));
        v.lines.append(line);
        // descriptions, units and makers run parallel to lines, one entry per line at the same
        // index.
        v.descriptions << l.text(QStringLiteral("DESCR"));
        // UINDEX 2 shows the small unit's name (SUBUNIT); any other index shows UNIT.
        v.units << l.text(line.UINDEX == 2 ? QStringLiteral("SUBUNIT") : QStringLiteral("UNIT"));
        v.makers << l.text(QStringLiteral("MFRNM"));
    }
    return v;
}

// With showCosts false the cost and amount cells, the money totals and the amount in words print
// empty, while quantities still show. Numbers are passed through tools::isolate before they are
// placed among the right-to-left labels.
tools::Document layoutIssueVoucher(const core::Session& s, const SavedIssue& v, bool showCosts, Output out)
{
    using tools::Column;
    using tools::ColumnKind;
    const IssueHeader& h = v.header;
    const auto num = [](const QString& t) { return tools::isolate(t); };
    const auto amount = [&](Money m) { return showCosts ? num(m.toString()) : QString(); };
    CompactDocument d;
    d.title = text::issuePrintTitle();
    d.branch = (s.mvBrNo.trimmed() + QLatin1Char(' ') + s.mvBrNm.trimmed()).trimmed();
    d.header = {{QStringLiteral("رقــم الـسـنـد:"), num(QString::number(h.INVOUT))},
                {QStringLiteral("الـتـــاريــــخ:"), num(h.TRDATE.toString(QStringLiteral("yyyy/MM/dd")))},
                {QStringLiteral("الحساب المدين:"), num(h.ACCTNO.trimmed())},
                {QStringLiteral("الاسم:"), v.debitName},
                {QStringLiteral("رقم المرجـع:"), num(h.REFNO.trimmed())},
                {QStringLiteral("نــوع الـصـادر:"), h.DESCR.trimmed()}};
    // A void voucher prints the void note under the header labels.
    if (h.isVoid()) d.buyerLines << text::voidInvoice();
    d.lines.columns = {Column(QStringLiteral("رقم الصنف"), ColumnKind::Text, 14), Column(QStringLiteral("الوصف"), ColumnKind::Text, 34),
                       Column(QStringLiteral("المصنع"), ColumnKind::Text, 12),   Column(QStringLiteral("الوحدة"), ColumnKind::Text, 10),
                       Column(QStringLiteral("الكمية"), ColumnKind::Qty, 12),    Column(QStringLiteral("السعر"), ColumnKind::Qty, 12),
                       Column(QStringLiteral("الـمـبــلـغ"), ColumnKind::Money, 14)};
    for (int i = 0; i < v.lines.size(); ++i) {
        const IssueLine& l = v.lines[i];
        // QList::value gives an empty string when a parallel list is shorter than lines.
        tools::Row row{l.ITEMNO.trimmed(), v.descriptions.value(i), v.makers.value(i), v.units.value(i), l.QTYOUT.toDecimal()};
        if (showCosts) {
            row.push_back(l.UCOST.toDecimal());
            row.push_back(l.value().toDecimal());
        } else {
            // Empty cells keep every row at seven cells, one for each column.
            row.push_back(std::monostate{});
            row.push_back(std::monostate{});
        }
        d.lines.rows.push_back(std::move(row));
    }
    d.totals = {{QStringLiteral("الإجمالي"), amount(h.SUBAMNT)}};
    // The discount row appears only when a discount was taken.
    if (!h.DISVAL.isZero()) d.totals.append({QStringLiteral("خصـم"), amount(h.DISVAL)});
    d.totals.append({QStringLiteral("الـمـجـمــوع"), amount(h.AMOUNT)});
    const Qty units = v.quantitySum();
    d.words = {showCosts ? amountPhrase(h.AMOUNT) : QString(),
               QStringLiteral("العدد: ") + num(units.toString()) + QStringLiteral("  ") + quantityPhrase(units),
               QStringLiteral("المستخدم: ") + h.USERID.trimmed()};
    // layoutOnStationery adds the user's margins and, by `out`, leaves the firm's heading to the
    // stationery or prints it.
    return layoutOnStationery(s, std::move(d), out);
}

} // namespace kv::documents
