#pragma once
// The delivery note: goods handed to a customer or another party before an invoice is made, the
// quotation's twin without VAT, with the receiving party and the customer's request number, at most
// 17 lines. It moves neither stock nor any balance; a sales invoice is later made from it
// (SalesInvoice::convertFromDeliveryNote), which marks it converted. No widgets.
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

struct DeliveryLine {
    int LNO = 0;
    QString ITEMNO;
    int MFRID = 0;
    int UINDEX = 1;
    core::Qty QTYREQ;   // as typed (not rounded)
    core::Price UPRICE; // as typed (not rounded)
    core::Fixed<8> exactValue() const; // QTYREQ × UPRICE, unrounded
    core::Money value() const;         // LTOTAL, to two decimals
};

struct DeliveryHeader {
    int QREQNO = 0;
    QDate TRDATE;
    int TIRMS = 1;
    QString ACCTNO, CUSTNAME, LOCAT, REFNO, USERID;
    core::Money SUBAMNT, DISVAL, AMOUNT;
    core::Fixed<4> DISPER;
    int DISFLG = 0;
    int POSTED = 0;
};

// The most lines a delivery note may have.
constexpr int kDeliveryNoteLines = 17;

class DeliveryNote {
public:
    explicit DeliveryNote(const core::Session& s); // as Insert starts it: provisional number, the cash account, today, the user

    DeliveryHeader header;
    QList<DeliveryLine> lines;

    Outcome selectAccount(const QString& acctNo); // mNoAct for an unknown account

    int appendLine();
    LineBefore lineBefore(int i) const;
    // The quotation's line rules (cash prices by unit when the item or unit changed, the maker, a
    // one-unit item in its large unit, negatives refused), without rounding. Then the totals.
    Outcome postLine(int i, const DeliveryLine& edited, const LineBefore& before);
    void removeLine(int i);
    Outcome setLineTotal(int i, const QString& typed); // F3
    bool toggleDiscountHiding();                       // F12 when gHideDis is "T"

    // The discount either way (Discount.h); above the lines "الخصم أكبر من القيمة الاجمالية".
    Outcome setDiscountPercent(core::Fixed<4> percent);
    Outcome setDiscountValue(core::Money value);
    // SUBAMNT (the exact sum of the lines, rounded once), the discount, AMOUNT. No VAT.
    Outcome recomputeTotals();

    // The save checks: AMOUNT 0 "الطلب غير صحيح"; more than 17 lines to save "لا يمكن تجاوز 17 بند
    // بالمعاملة" (only the lines that will be saved count); the date (mWInYr, mNoTrN); the account
    // (mNoAct); a stopped account "رقم الحساب موقوف"; the credit limit only warns (ok with its text).
    Outcome checkSave();

    const core::Session& session() const { return s_; }

private:
    const core::Session& s_;
    int nextLno_ = 0;
};

// Writes a checked note under its number: the QREQ header and the lines whose quantity and price
// are both above 0, numbered 1, 2, 3 ... Voiding deletes the lines and keeps the header with its
// customer name but no account and no amounts; a note a sales invoice was made from is refused.
class DeliveryNoteWriter : public DocumentWriter {
public:
    DeliveryNoteWriter(const core::Session& s, const DeliveryNote& note);
    explicit DeliveryNoteWriter(const core::Session& s);
    void write(db::Transaction& tr, int number) override;
    void voidDocument(db::Transaction& tr, int number) override;

private:
    const core::Session& s_;
    const DeliveryNote* note_ = nullptr;
};

struct SavedDeliveryNote {
    DeliveryHeader header;
    QList<DeliveryLine> lines;
    QString accountName, telephone;
    QStringList descriptions, descriptionsEnglish, units, unitsEnglish, makers;
    core::Qty quantitySum() const;
};
std::optional<SavedDeliveryNote> loadDeliveryNote(const core::Session& s, int number);

// The print: the terms text "سـند تسليم", the customer (the typed name for the cash account), the
// request number, the lines in Arabic or English descriptions, the quantity sum in figures and words,
// the totals and the amount in words unless the prices are hidden.
tools::Document layoutDeliveryNote(const core::Session& s, const SavedDeliveryNote& n, bool arabic = true,
                                   bool hidePrices = false, Output out = Output::Paper);

namespace text {
inline QString deliveryNoteCaption() { return QStringLiteral("ســندات التـسـليـم"); }
inline QString badDeliveryNote() { return QStringLiteral("الطلب غير صحيح"); }
inline QString tooManyLines() { return QStringLiteral("لا يمكن تجاوز 17 بند بالمعاملة"); }
inline QString deliveryDiscountAboveTotal() { return QStringLiteral("الخصم أكبر من القيمة الاجمالية"); }
inline QString deliveryTerms() { return QStringLiteral("سـند تسليم"); }
inline QString askPrintDeliveryNote() { return QStringLiteral("هل تريد طباعة هذا الطلب؟"); }
inline QString askArabicDescriptions() { return QStringLiteral("طباعة بيان الصنف بالعربي"); }
inline QString hidePrices() { return QStringLiteral(" إخفاء الأسعار"); }
} // namespace text

} // namespace kv::documents
