#pragma once
// The purchase order: goods the firm asks a supplier for, with agreed prices, a discount and a
// note. It moves neither stock nor any account; a purchase invoice is later made from it
// (PurchaseInvoice::convertOrder), which marks it converted. No widgets: the screen binds its
// fields to `header` and `lines`.
//
//   documents::PurchaseOrder order(session);              // as Insert starts it
//   order.selectAccount("200002");                        // and the account's ATTN
//   int i = order.appendLine();
//   documents::OrderLine l = order.lines[i];
//   l.ITEMNO = "10001"; order.postLine(i, l, order.lineBefore(i));   // the price starts at 0
//   l = order.lines[i]; l.QTYREQ = ...; l.UPRICE = ...; order.postLine(i, l, order.lineBefore(i));
//   documents::PurchaseOrderWriter w(session, order);     // the workflow saves it
#include "core/Money.h"
#include "documents/DocumentWriter.h"
#include "documents/InvoicePrint.h"
#include "documents/SalesInvoice.h" // Outcome, LineBefore
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv::core { struct Session; }
namespace kv::db { class Transaction; }

namespace kv::documents {

struct OrderLine {
    int LNO = 0;
    QString ITEMNO;
    int MFRID = 0;
    int UINDEX = 1;
    core::Qty QTYREQ;
    core::Price UPRICE;
    core::Money value() const; // LTOTAL: QTYREQ × UPRICE, to two decimals
};

struct OrderHeader {
    int PORDNO = 0;
    QDate TRDATE;
    QString ACCTNO, ATTN, SALRID, NOTES, USERID;
    core::Money SUBAMNT, DISVAL, AMOUNT;
    core::Fixed<4> DISPER;
    int POSTED = 0;
};

class PurchaseOrder {
public:
    // As Insert starts it: provisional number, today (the working date in a Hijri year), the
    // user, the cash account.
    explicit PurchaseOrder(const core::Session& s);

    OrderHeader header;
    QList<OrderLine> lines;

    // Leaving the account field: mNoAct for an unknown account; otherwise the account and its ATTN.
    Outcome selectAccount(const QString& acctNo);

    int appendLine(); // a new line: quantity 0, the large unit
    LineBefore lineBefore(int i) const;
    // The line rules: an empty item cancels the line edit without a word; an unknown item mNoItm;
    // the maker; a one-unit item is in its large unit; a changed item or unit starts at price 0;
    // a negative quantity "الكمية غير صحيحة", a negative price "السعر غير صحيح". Then the totals.
    Outcome postLine(int i, const OrderLine& edited, const LineBefore& before);
    void removeLine(int i);
    // F3: the line total typed: the price becomes total / quantity.
    Outcome setLineTotal(int i, const QString& typed);

    // Leaving the discount percentage (DISVAL follows) or the discount value (DISPER follows);
    // both go to 0 with "Discount is greater than Total Amount" when the value exceeds the lines.
    Outcome setDiscountPercent(core::Fixed<4> percent);
    Outcome setDiscountValue(core::Money value);
    Outcome recomputeTotals();

    // The save checks: at least one line with a quantity ("أمر الشراء غير صحيح"), the date in the
    // open year (mWInYr), the account (mNoAct); then the totals.
    Outcome checkSave();

    const core::Session& session() const { return s_; }

private:
    const core::Session& s_;
    int nextLno_ = 0;
};

// Writes a checked order under its number: the PORDER header and its lines of a quantity above 0,
// numbered 1, 2, 3 ... Voiding deletes the lines and keeps the header with no account and no
// amounts (notes and POSTED stay); an order converted into a purchase invoice is refused.
class PurchaseOrderWriter : public DocumentWriter {
public:
    PurchaseOrderWriter(const core::Session& s, const PurchaseOrder& order);
    explicit PurchaseOrderWriter(const core::Session& s);
    void write(db::Transaction& tr, int number) override;
    void voidDocument(db::Transaction& tr, int number) override;

private:
    const core::Session& s_;
    const PurchaseOrder* order_ = nullptr;
};

// A saved order as the screen and the print show it.
struct SavedOrder {
    OrderHeader header;
    QList<OrderLine> lines;
    QString accountName, telephone;
    QStringList descriptions, units; // per line
    core::Qty quantitySum() const;   // every line's QTYREQ, whatever its unit
};
std::optional<SavedOrder> loadOrder(const core::Session& s, int number);

// The print on the shared compact document layout: title "أمر شـراء", the order's header labels,
// the lines, the amount due, the notes where other documents print the amount in words, the
// quantity in words and the user.
tools::Document layoutPurchaseOrder(const core::Session& s, const SavedOrder& order, Output out = Output::Paper);

namespace text {
inline QString purchaseOrderCaption() { return QStringLiteral("أوامــر الـشــراء"); }
inline QString badOrder() { return QStringLiteral("أمر الشراء غير صحيح"); }
inline QString orderDiscountAboveTotal() { return QStringLiteral("Discount is greater than Total Amount"); }
inline QString orderPrintTitle() { return QStringLiteral("أمر شـراء"); }
inline QString askPrint() { return QStringLiteral("هل تريد الطباعة؟"); }
} // namespace text

} // namespace kv::documents
