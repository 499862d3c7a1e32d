#pragma once
// The quotation: a price offer for a customer, with the items at their cash prices, a discount
// either way and VAT. It moves neither stock nor any balance; a sales invoice is later made from
// it (SalesInvoice::convertFromQuotation), which marks it converted. No widgets.
//
//   documents::Quotation q(session);                      // as Insert starts it
//   q.selectAccount("120004");
//   int i = q.appendLine();
//   documents::QuotationLine l = q.lines[i];
//   l.ITEMNO = "10001"; l.QTYREQ = Qty::fromInt(3);
//   q.postLine(i, l, q.lineBefore(i));                    // the item's cash price
//   if (auto c = q.checkSave(); !c.ok) ...                // a credit-limit notice comes with ok
//   documents::QuotationWriter w(session, q);             // the workflow saves it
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

struct QuotationLine {
    int LNO = 0;
    QString ITEMNO;
    int MFRID = 0;
    int UINDEX = 1;
    core::Qty QTYREQ;   // two decimals
    core::Price UPRICE; // two decimals
    core::Money value() const; // LTOTAL: QTYREQ × UPRICE, to two decimals
};

struct QuotationHeader {
    int QUOTNO = 0;
    QDate TRDATE;
    int TIRMS = 1;
    QString ACCTNO, CUSTNAME, REFNO, USERID;
    core::Money SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT;
    core::Fixed<4> DISPER;
    double VATPER = 0;
    int DISFLG = 0;
    int POSTED = 0;
};

class Quotation {
public:
    // As Insert starts it: provisional number, the cash account, terms 1, no discount, the firm's VAT
    // percentage, today (the working date in a Hijri year), the user.
    explicit Quotation(const core::Session& s);

    QuotationHeader header;
    QList<QuotationLine> lines;

    // Leaving the account field: mNoAct for an unknown account.
    Outcome selectAccount(const QString& acctNo);

    int appendLine(); // quantity 0, the large unit
    LineBefore lineBefore(int i) const;
    // The line rules: an empty item drops the edit without a word; an unknown item mNoItm; the maker;
    // a one-unit item is in its large unit; a changed item or unit takes the item's cash price
    // (UPRICE, UPRICE2 for the small unit); negative quantities and prices are refused; quantity and
    // price to two decimals. Then the totals.
    Outcome postLine(int i, const QuotationLine& edited, const LineBefore& before);
    void removeLine(int i);
    // F3: the line total typed: the price becomes total / quantity.
    Outcome setLineTotal(int i, const QString& typed);
    // F12 (only when the firm's gHideDis is "T"): DISFLG between 0 and 1.
    bool toggleDiscountHiding();

    // The discount typed as a percentage or as a value (Discount.h); above the lines it is refused
    // with "الخصم أكبر من قيمة الفاتورة" and cleared.
    Outcome setDiscountPercent(core::Fixed<4> percent);
    Outcome setDiscountValue(core::Money value);
    // SUBAMNT, the discount, AMOUNT, VTAX at the firm's VAT percentage, INVTOT.
    Outcome recomputeTotals();

    // The save checks, in order: AMOUNT 0 "عرض الأسعار غير صحيح", the date (mWInYr, mNoTrN), the
    // account (mNoAct), a stopped account "رقم الحساب موقوف"; then the credit limit, which only
    // warns: the outcome is ok and carries "تجاوز العميل مبلغ الإئتمان المحدد".
    Outcome checkSave();

    const core::Session& session() const { return s_; }

private:
    const core::Session& s_;
    int nextLno_ = 0;
};

// Writes a checked quotation under its number: the QUOT header and the lines whose quantity and
// price are both above 0, numbered 1, 2, 3 ... Voiding deletes the lines and keeps the header with
// no customer and no amount, tax or total; a quotation a sales invoice was made from is refused.
class QuotationWriter : public DocumentWriter {
public:
    QuotationWriter(const core::Session& s, const Quotation& quotation);
    explicit QuotationWriter(const core::Session& s);
    void write(db::Transaction& tr, int number) override;
    void voidDocument(db::Transaction& tr, int number) override;

private:
    const core::Session& s_;
    const Quotation* quotation_ = nullptr;
};

struct SavedQuotation {
    QuotationHeader header;
    QList<QuotationLine> lines;
    QString accountName, telephone;
    QStringList descriptions, units, makers;
};
std::optional<SavedQuotation> loadQuotation(const core::Session& s, int number);

// The print on the shared compact document layout: the terms text "عرض أسعار", the customer, the
// lines, the totals with VAT, the amount in words, the user, and the branch note when asked.
tools::Document layoutQuotation(const core::Session& s, const SavedQuotation& q, bool branchNote = false,
                                Output out = Output::Paper);

namespace text {
inline QString quotationCaption() { return QStringLiteral("عــروض الأســعـار"); }
inline QString badQuotation() { return QStringLiteral("عرض الأسعار غير صحيح"); }
inline QString quotationTerms() { return QStringLiteral("عرض أسعار"); }
} // namespace text

} // namespace kv::documents
