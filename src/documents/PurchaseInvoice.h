#pragma once
// The purchase invoice: goods received from a supplier, each line at a cost in the supplier's
// currency, the header with the exchange rate and five landed costs spread over the lines in
// proportion to their value, a discount and VAT. No widgets: the screen binds its fields to
// `header` and `lines` and shows the outcomes, as the sales invoice does.
//
//   documents::PurchaseInvoice inv(session);               // as Insert starts it
//   inv.selectSupplier("200003");                          // name, VAT number, terms, buyer
//   int i = inv.appendLine();
//   documents::PurchaseLine l = inv.lines[i];
//   l.ITEMNO = "10001"; l.QTYIN = Qty::fromInt(12); l.UCOST = ...;
//   if (auto o = inv.postLine(i, l, inv.lineBefore(i)); !o.ok) show(o.message);
//   if (auto c = inv.checkSave(); !c.ok) { show(c.message); focus(c.field); }
//   documents::PurchaseInvoiceWriter w(session, inv);       // the workflow saves it
//
// Landed cost of a line, in local currency and per unit of the line:
//   LCOST = XRATE × UCOST × (1 + CUCST),  CUCST = TOTLCST / FCOSTSR,
//   FCOSTSR = XRATE × TFCOST (the goods in local currency), TOTLCST = the five landed costs.
// It is computed exactly and rounded once, to four decimals, as the line stores it.
#include "core/Money.h"
#include "documents/DocumentWriter.h"
#include "documents/SalesInvoice.h" // Outcome, LineBefore
#include "masters/Accounts.h"
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kv::core { struct Session; }
namespace kv::db { class Transaction; }

namespace kv::documents {

using Rate = core::Fixed<4>; // XRATE, "0.0000"

// Terms selector (TIRMS is its index).
enum class PurchaseTerms : int {
    Cash = 0,      // "مشـتريات نـقـديـة"
    Credit = 1,    // "مشـتريات آجـلـــة"
    Factory = 2,   // "الـمـصـــنــــــــــع"
    Warehouse = 3, // "المستودع/الفروع"
};

// One line (a work line under entry; a row of TRANS1D once saved, UCOST then the landed cost).
struct PurchaseLine {
    int LNO = 0;
    QString ITEMNO;
    int MFRID = 0;
    int UINDEX = 1;     // 1 the item's large unit, 2 its small unit
    core::Qty QTYIN;    // in the line's unit, two decimals
    core::Price UCOST;  // under entry: in the supplier's currency; saved: landed, local currency
    QDate EDATE;        // expiry of the goods received
    core::Qty QIN;      // saved lines: the base quantity
    std::optional<core::Price> FCOST; // saved lines: the cost as typed, in the supplier's currency, when kept

    // LTOTAL: UCOST × QTYIN, to two decimals.
    core::Money value() const;
};

// The TRANS1 columns.
struct PurchaseHeader {
    int INVIN = 0;
    QDate TRDATE;
    QString ACCTNO, ACCTNO2, SUPPNAME, TAXCODE, REFNO, NOTES, SALRID, USERID, DELREQ;
    int TIRMS = 1;
    int PORDNO = 0;
    core::Money SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT, TFCOST;
    Rate XRATE = Rate::fromInt(1);
    core::Money FRGHT, CUSTM, CLRNC, DLVRY, OTHRS;
    double VATPER = 0;
    int POSTED = 0;

    // TOTLCST: the five landed costs.
    core::Money landedCosts() const { return CUSTM + CLRNC + FRGHT + DLVRY + OTHRS; }
    bool isVoid() const { return DELREQ.trimmed() == QLatin1String("D"); }
};

// The landed unit cost of a line: XRATE × ucost × (FCOSTSR + TOTLCST) / FCOSTSR, or XRATE × ucost
// when FCOSTSR is not above 0, rounded to four decimals.
core::Price landedCost(core::Price ucost, Rate xrate, core::Money fcostsr, core::Money totlcst);
// The cost typed in the supplier's currency that lands as `landed`, when one does.
std::optional<core::Price> typedCost(core::Price landed, Rate xrate, core::Money fcostsr, core::Money totlcst);

// A saved purchase invoice with its lines (landed costs), as browsing shows it.
struct SavedPurchase {
    PurchaseHeader header;
    QList<PurchaseLine> lines;
};
std::optional<SavedPurchase> loadPurchase(db::Transaction& tr, int invIn);

class PurchaseInvoice {
public:
    // A new invoice as Insert starts it: provisional number, exchange rate 1, the firm's VAT
    // percentage, today (the working date in a Hijri year), the user, credit terms, the
    // purchases account gAcct2 as the debit account. A re-entry prepared by a delete on this
    // connection is taken up (reentry()) by the screen's Insert.
    explicit PurchaseInvoice(const core::Session& s);

    PurchaseHeader header;
    QList<PurchaseLine> lines;

    // The debit account is fixed when the firm names a purchases account.
    bool debitAccountFixed() const;

    // The supplier selection (leaving the account field): mNoAct for an empty or unknown account;
    // otherwise the account, its VAT number and name, terms cash for the cash account else credit,
    // and the account's buyer when the invoice has none.
    Outcome selectSupplier(const QString& acctNo);
    // Leaving the debit-account field: mNoAct for an unknown account.
    Outcome selectDebitAccount(const QString& acctNo);
    // The terms selector: cash puts the cash account in; any other clears the cash account;
    // warehouse / branches always clears the account.
    void chooseTerms(PurchaseTerms terms);
    // Leaving the reference field: "تم تسجيل السند مسبقا" (a warning) when an invoice has it.
    Outcome checkReference() const;
    // The exchange rate and the landed costs as typed: a rate of 0 or below, or a negative cost,
    // is refused (the field keeps focus).
    Outcome checkRates() const;

    // A new empty line at the end (quantity 1, large unit). Returns its index.
    int appendLine();
    LineBefore lineBefore(int i) const;
    // The line rules: a blank item drops the line without a word; an unknown item mNoItm; the
    // maker; the unit when the item or unit changed (a one-unit item always the large unit); a
    // quantity of 0 or less "الكمية غير صحيحة"; a negative cost "السعر غير صحيح"; quantity to
    // two decimals, cost to four. Then the totals.
    Outcome postLine(int i, const PurchaseLine& edited, const LineBefore& before);
    void removeLine(int i);
    // F3: the line total typed: the cost becomes total / quantity.
    Outcome setLineTotal(int i, const QString& typed);
    // F1: a code read: the item goes into line i.
    Outcome enterBarcode(int i, const QString& code);

    // The totals: TFCOST (currency), FCOSTSR, SUBAMNT (sum of the lines' landed values), the
    // discount (reset to 0 with its message when above the sum), AMOUNT, VTAX, INVTOT.
    Outcome recomputeTotals();
    core::Money goodsInLocalCurrency() const; // FCOSTSR
    core::Price landedCostOf(const PurchaseLine& l) const; // LCOST
    core::Money landedValueOf(const PurchaseLine& l) const; // LAMNT = LCOST × QTYIN

    // The purchase order typed into its field: not found, or converted already, comes back as
    // a refusal (the field is cleared). Otherwise ok: the screen asks whether to convert and
    // then calls convertOrder().
    Outcome checkOrder(int pordNo) const;
    // Every line replaced by the order's lines (item, unit, quantity, price as the cost), each
    // through the line rules; lines of quantity 0 are dropped, and an order left without a line is
    // refused. The order is marked converted when this invoice is saved.
    Outcome convertOrder(int pordNo);

    // The save checks in the order of the screen: the number, at least one line, the date, the
    // supplier (validated again; the terms the user chose are kept), the debit account, the
    // exchange rate and costs; then the totals.
    Outcome checkSave();

    // Taking up a re-entry prepared on this connection by a delete for editing: its header fields
    // (supplier, accounts, terms, reference, order, notes, buyer, exchange rate, the landed costs
    // and the discount) and its lines at the costs they were typed with come into this invoice,
    // and the prepared copy is removed. Saved unchanged it gives the figures it had. False when
    // there is none.
    bool takeReentry(db::Transaction& tr);

    const core::Session& session() const { return s_; }

private:
    PurchaseLine newLine() const;
    const core::Session& s_;
    int nextLno_ = 0;
};

// Writes a checked invoice under its number: the TRANS1 header, its TRANS1D lines at their landed
// costs with their base quantities, every line's purchase effect on its item, the invoice total
// into the supplier's CR, and the purchase order marked converted (refused when another
// workstation converted it meanwhile). Voiding reverses all of it; see voidDocument.
class PurchaseInvoiceWriter : public DocumentWriter {
public:
    PurchaseInvoiceWriter(const core::Session& s, const PurchaseInvoice& invoice);
    // For a delete: nothing to write, only the void (optionally keeping a copy for re-entry).
    explicit PurchaseInvoiceWriter(const core::Session& s, bool copyForReentry = false);

    void write(db::Transaction& tr, int number) override;
    // Reverses each line's stock effect by its stored base quantity and value, takes INVTOT off the
    // supplier's CR, frees the purchase order, and keeps a void header (DELREQ "D", amounts 0) or,
    // under manual numbering, deletes it. With copyForReentry the invoice as it was typed goes
    // into this connection's work tables first, for the next Insert: the lines at their costs in
    // the supplier's currency with the exchange rate, the landed costs and the discount. A line
    // saved before the typed cost was kept gets it back from its landed cost when the invoice's
    // figures give it exactly; otherwise the lines come at their landed costs, with rate 1 and no
    // landed costs, which gives the same figures.
    void voidDocument(db::Transaction& tr, int number) override;

private:
    const core::Session& s_;
    const PurchaseInvoice* inv_ = nullptr;
    bool copy_ = false;
};

// Correcting the landed costs of a saved invoice (right R21): `costs` holds the new cost of each
// line, by LNO (a line not in it keeps its cost). In one transaction: the lines' UCOST; for every
// line, changed or not, its item's UCOST set to the line's cost of a small unit (whatever the cost
// method; QUNITS 0 becomes 1), and its TOTCOST moved by the change of the line's value. What the
// supplier billed stays as it was: SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT, TFCOST and the
// supplier's balance, so the VAT reports keep the tax that was charged on the amount it was
// charged on. The goods' value at the corrected costs is the sum of the lines (costValue).
struct CostEditResult {
    core::Money costValue; // the lines' values at their costs after the edit
};
CostEditResult saveEditedCosts(db::Transaction& tr, int invIn, const QHash<int, core::Price>& costs);

// The sum of the lines' values (LTOTAL) at their saved costs: what the goods cost once a cost edit
// corrected them; equal to SUBAMNT otherwise.
core::Money costValueOf(const SavedPurchase& p);

// VAT exclusion: VTAX 0, INVTOT = AMOUNT, and the excluded VAT taken off the supplier's CR. False
// when the invoice has no VAT.
bool excludeVat(db::Transaction& tr, int invIn);

// The invoice whose reference is `refNo` (the reference search), 0 when none.
int findByReference(db::Transaction& tr, const QString& refNo);

namespace text {
inline QString purchaseCaption() { return QStringLiteral("فواتير المشتريات"); }
inline QString purchaseNotFound() { return QStringLiteral("سند التوريد غير موجود"); }
inline QString badPurchase() { return QStringLiteral("سند التوريد غير صحيح"); }
inline QString referenceUsed() { return QStringLiteral("تم تسجيل السند مسبقا"); }
inline QString referenceNotFound() { return QStringLiteral("رقم المرجع فير موجود"); }
inline QString discountAboveTotal() { return QStringLiteral("الخصم أكبر من قيمة الفاتورة"); }
inline QString orderNotFound() { return QStringLiteral("أمر الشراء غير موجود"); }
inline QString orderConverted() { return QStringLiteral("تم تحويل أمر الشراء مسبقا"); }
inline QString askConvertOrder() { return QStringLiteral("هل تريد تحويل أمر الشراء إلى سند توريد؟"); }
inline QString orderWithoutLines() { return QStringLiteral("أمر الشراء غير صحيح"); }
inline QString openingBalanceInvoice() { return QStringLiteral("لا يمكن حذف الأرصدة الافتتاحية"); }
inline QString askDeleteForEdit() { return QStringLiteral("هل الالغاء لغرض التعديل؟"); }
inline QString askPrintPurchase() { return QStringLiteral("هل تريد طباعة سند التوريد؟"); }
inline QString askSaveCosts() { return QStringLiteral("هل تريد حفظ اسعار التكلفة؟"); }
inline QString askExcludeVat() { return QStringLiteral("هل تريد استبعاد ضريبة؟"); }
inline QString voidInvoice() { return QStringLiteral("السند ملغي"); }
inline QString badRate() { return QStringLiteral("سعر التحويل غير صحيح"); }
inline QString badLandedCost() { return QStringLiteral("المبلغ غير صحيح"); }
} // namespace text

} // namespace kv::documents
