#pragma once
// The return voucher: goods a customer brings back, taken into stock at their cost and credited
// to the customer. When the firm links returns to sales invoices (gQRetInv "T") the voucher is
// made from one invoice, of the open year or of the year before, and only quantities are typed:
// each returned quantity is written back onto the invoice line it came from, never beyond what
// that line sold. Otherwise lines are typed by hand. No widgets: the screen binds its fields to
// `header` and `lines`.
//
//   documents::ReturnVoucher v(session);                 // as Insert starts it
//   v.togglePreviousYear();                              // F9: the invoice is of last year
//   if (auto o = v.linkInvoice(125); !o.ok) ...          // the invoice's customer and lines
//   v.setReturnedQuantity(0, Qty::fromInt(2));           // returnable: sold - returned before
//   if (auto c = v.checkSave(); !c.ok) ...
//   documents::ReturnVoucherWriter w(session, v);        // the workflow saves it; a return of last
//   documents::saveDocument(session, returnVoucherKind(), w);  // year's invoice in one transaction
//                                                        // over both years' databases
// A saved return voucher is final: it is neither edited nor deleted.
#include "core/Money.h"
#include "documents/DocumentWriter.h"
#include "documents/InvoicePrint.h"
#include "documents/SalesInvoice.h" // Outcome, LineBefore, Percent6
#include "masters/Accounts.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>
#include <optional>

namespace kv::core { struct Session; }
namespace kv::db {
class Connection;
class Transaction;
} // namespace kv::db

namespace kv::documents {

struct ReturnLine {
    int LNO = 0;
    int INVLNO = 0;          // the invoice line it is returned from (linked vouchers), else 0
    QString ITEMNO;
    int MFRID = 0;
    int UINDEX = 1;
    core::Qty QTYRET;        // returned, in the line's unit
    core::Qty QRET;          // the same in small units
    core::Qty QTYSOLD;       // what the invoice line sold
    core::Qty QTYXRET;       // what was returned from it before this voucher
    core::Price UPRICE;      // the invoice line's price (or the item's, typed by hand)
    core::Price UCOST;       // the invoice line's cost of one unit of the line's unit
    core::Money SUBAMNT;     // QTYRET × UPRICE
    Percent6 DISPER;         // the discount percentage the invoice line was given
    core::Money DISVAL, AMOUNT;
    core::Money VATPER;      // the invoice line's own VAT percentage (typed lines: the firm's)
    core::Money VATAMNT;

    core::Money grossValue() const { return SUBAMNT; }   // LTOTAL
    core::Money valueWithTax() const;                    // LTOTAL2
    core::Qty returnable() const { return QTYSOLD - QTYXRET; }
    core::Money cost() const;                            // UCOST × QTYRET, to two decimals
};

struct ReturnHeader {
    int INVRET = 0;
    QDate TRDATE;
    QTime TRTIME;
    int INVSEL = 0;          // the invoice returned from, 0 when none
    int TIRMS = 1;           // 0 cash return, 1 credit return
    QString ACCTNO, REFNO, SALRID, USERID;
    bool PREVYR = false;     // the invoice belongs to the previous fiscal year
    core::Money SUBAMNT;
    core::Fixed<4> DISPER;   // the invoice's overall discount percentage, shown only
    core::Money DISVAL, AMOUNT, VTAX, INVTOT, TOTCOST;
    int POSTED = 0;
    masters::AccountAddress address; // the buyer's address and VAT number, as on the invoice
};

class ReturnVoucher {
public:
    // As Insert starts it: provisional number mInvRet + 1, the default date, the time, the user.
    // Linked mode (gQRetInv "T") waits for the invoice; the other mode starts on the cash account
    // with cash terms. `previousYear`: an attachment to last year's database already open (an
    // import shares one between its vouchers); otherwise one is opened when F9 asks for it.
    explicit ReturnVoucher(const core::Session& s, std::shared_ptr<db::Connection> previousYear = {});
    ~ReturnVoucher();

    ReturnHeader header;
    QList<ReturnLine> lines;

    bool linked() const { return linked_; }
    bool hasInvoice() const { return linked_ && header.INVSEL > 0; }

    // F9, before an invoice was linked: the invoice is of the previous year, or no longer. False
    // when it is too late to change.
    bool togglePreviousYear();
    // Leaving the invoice number (linked mode): reads the invoice of the open year, or with PREVYR
    // of the year before ("No previous years found." when that database cannot be opened): an
    // unknown number "رقم الفاتورة غير موجود", a void invoice "الفاتورة ملغية". Takes its
    // customer, salesman, terms, discount and address, and one line per invoice line with its
    // unit, price, cost, discount and VAT percentage, the quantity sold and returned before, and
    // a returned quantity of 0.
    Outcome linkInvoice(int invSel);
    // Linked mode, the quantity column: a quantity above what the line may still return shows
    // "الكمية المرتجعة أكبر من الكمية المباعة" and becomes 0 (not a refusal); a negative or
    // unparsable one is refused. Then the line's amounts and the totals.
    Outcome setReturnedQuantity(int i, core::Qty q);

    // The other mode: the customer credited (mNoAct when not on file; the cash account means cash
    // terms), lines typed as on the issue voucher.
    Outcome selectAccount(const QString& acctNo);
    int appendLine();
    LineBefore lineBefore(int i) const;
    // The line rules by hand: an empty item cancels the edit silently, an unknown one mNoItm; the
    // maker and the firm's VAT percentage; the base quantity by the item's units; the list price
    // by the terms when the item or the unit changed. Linked vouchers take only the quantity.
    Outcome postLine(int i, const ReturnLine& edited, const LineBefore& before);
    void removeLine(int i);

    void recomputeTotals();
    // The save checks: the number; an amount of 0 "سند الإرجاع غير صحيح"; the date in the open
    // year; the customer on file.
    Outcome checkSave();

    // The previous year's database when the voucher returns against last year's invoice.
    db::Connection* previousYearDatabase() const;
    const core::Session& session() const { return s_; }

private:
    void computeLine(ReturnLine& l) const;
    const core::Session& s_;
    bool linked_ = false;
    std::shared_ptr<db::Connection> previous_;
    int nextLno_ = 0;
    bool signs_ = false; // signed vouchers book VAT rounded per rate (documents/EInvoicing.h)
};

// Writes a checked voucher: the TRANS4 header with its time, the lines of a quantity above 0
// numbered 1, 2, 3 ... with their base quantities, each line's return effect on its item (back
// into stock at the invoice line's cost), the voucher total into the customer's CR, and, for a
// linked voucher, every returned quantity onto its invoice line as a guarded increment that is
// refused ("الكمية المرتجعة أكبر من الكمية المباعة") when the line has no more to return, so two
// workstations returning the last units of one line cannot both succeed. A voucher against last
// year's invoice asks the workflow for a transaction over both databases (alsoWrites()).
class ReturnVoucherWriter : public DocumentWriter {
public:
    ReturnVoucherWriter(const core::Session& s, const ReturnVoucher& voucher);
    void write(db::Transaction& tr, int number) override;
    std::vector<db::Connection*> alsoWrites() const override;

private:
    const core::Session& s_;
    const ReturnVoucher& v_;
    // Whether documents are signed now: asked once, when the save first needs it (not when the
    // writer is made, so that a lost connection shows at the save like any other).
    bool signs() const;
    mutable std::optional<bool> signs_;
};

// The previous fiscal year's database (the year before CurrYr, beside the open one), opened with
// the session's server and password. Throws db::DbError when there is none.
std::shared_ptr<db::Connection> openPreviousYear(const core::Session& s);

// A saved voucher as the screen and the print show it.
struct SavedReturn {
    ReturnHeader header;
    QList<ReturnLine> lines;
    QString accountName, telephone, salesmanName;
    QStringList descriptions, units; // per line
    core::Qty quantitySum() const;
};
std::optional<SavedReturn> loadReturn(const core::Session& s, int number);
std::optional<SavedReturn> loadReturn(db::Transaction& tr, int number);

// Before a print: a voucher saved without its time takes the current time (written at once).
void stampReturnTime(const core::Session& s, SavedReturn& v);

// The print on the compact document layout as a tax document with the QR code of the firm's tax
// data, "من فاتورة: " and the invoice number, the totals with VAT and the total in words.
tools::Document layoutReturnVoucher(const core::Session& s, const SavedReturn& v, Output out = Output::Paper);

namespace text {
inline QString returnCaption() { return QStringLiteral("ســنـدات الإرجــاع"); }
inline QString returnPrintTitle() { return QStringLiteral("سـنـد إرجـاع"); }
inline QString invoiceNotFound() { return QStringLiteral("رقم الفاتورة غير موجود"); }
inline QString invoiceVoid() { return QStringLiteral("الفاتورة ملغية"); }
inline QString noPreviousYear() { return QStringLiteral("No previous years found."); }
inline QString returnAboveSold() { return QStringLiteral("الكمية المرتجعة أكبر من الكمية المباعة"); }
inline QString badReturn() { return QStringLiteral("سند الإرجاع غير صحيح"); }
inline QString cashReturn() { return QStringLiteral("ارجـاع نقـدي"); }
inline QString creditReturn() { return QStringLiteral("ارجـاع آجـــل"); }
inline QString fromInvoice() { return QStringLiteral("من فاتورة: "); }
} // namespace text

} // namespace kv::documents
