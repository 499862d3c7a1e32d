#pragma once
// The issue voucher: goods taken out of stock for another reason than a sale (a purchase return, gifts
// and samples, damaged goods ...), at cost, debiting one account and crediting another. No widgets:
// the screen binds its fields to `header` and `lines`, as the other documents do.
//
//   documents::IssueVoucher v(session);                   // as Insert starts it
//   v.header.DESCR = documents::issueTypes()[2];
//   int i = v.appendLine();
//   documents::IssueLine l = v.lines[i];
//   l.ITEMNO = "10001"; l.QTYOUT = Qty::fromInt(2);
//   v.postLine(i, l, v.lineBefore(i));                    // the cost comes from the item
//   if (auto c = v.checkSave(); !c.ok) ...
//   documents::IssueVoucherWriter w(session, v);          // the workflow saves it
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

// The issue types the issue-type box offers (free text is accepted too).
const QStringList& issueTypes();

struct IssueLine {
    int LNO = 0;
    QString ITEMNO;
    int MFRID = 0;
    int UINDEX = 1;
    core::Qty QTYOUT;   // in the line's unit, two decimals
    core::Qty QOUT;     // in small units, two decimals
    core::Price UCOST;  // cost of one unit of the line's unit, two decimals
    core::Money value() const; // LTOTAL: QTYOUT × UCOST, to two decimals
};

struct IssueHeader {
    int INVOUT = 0;
    QDate TRDATE;
    QString ACCTNO, ACCTNO2, REFNO, DESCR, USERID, DELREQ;
    int TIRMS = 1;
    core::Money SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT;
    core::Fixed<4> DISPER;
    int POSTED = 0;
    bool isVoid() const { return DELREQ.trimmed() == QLatin1String("D"); }
};

class IssueVoucher {
public:
    // As Insert starts it: provisional number, the cash account debited and the stock account
    // gAcct4 credited, terms 1, today (the working date in a Hijri year), the user.
    explicit IssueVoucher(const core::Session& s);

    IssueHeader header;
    QList<IssueLine> lines;

    // Leaving the debit or the credit account field: mNoAct for an unknown account (an empty credit
    // account is left for the save to point out).
    Outcome selectDebitAccount(const QString& acctNo);
    Outcome selectCreditAccount(const QString& acctNo);

    int appendLine(); // a new line: quantity 0, the large unit
    LineBefore lineBefore(int i) const;
    // The line rules: an empty item cancels the edit without a word; an unknown item mNoItm; the
    // maker; the base quantity from the item's QUNITS and, when the item or unit changed, the cost
    // from the item's UCOST (a one-unit item is in its large unit); a negative quantity or cost is
    // refused; with gXQIss "T" the voucher's lines of the item may not issue more than is on hand
    // ("الكمية المطلوبة غير متوفرة"); quantities and cost to two decimals. Then the totals.
    Outcome postLine(int i, const IssueLine& edited, const LineBefore& before);
    void removeLine(int i);

    // The discount typed as a percentage or as a value (Discount.h); a discount above the lines is
    // refused with "الخصم أكبر من قيمة الفاتورة" and cleared.
    Outcome setDiscountPercent(core::Fixed<4> percent);
    Outcome setDiscountValue(core::Money value);
    // SUBAMNT, the discount, AMOUNT, VTAX at the firm's VAT percentage, INVTOT.
    Outcome recomputeTotals();

    // The save checks: the number, at least one line with a quantity ("سند الاصدار غير صحيح"), the
    // date in the open year, the debit account (required, on file), the credit account (on file
    // when typed), the totals. An empty credit account does not stop the save: the outcome is ok
    // and carries mNoAct for the credit account field.
    Outcome checkSave();

    // A re-entry prepared on this connection by a delete for editing: its accounts, type, reference
    // and lines come into this voucher, and the copy is removed. False when there is none.
    bool takeReentry(db::Transaction& tr);

    const core::Session& session() const { return s_; }

private:
    Outcome refuseOverIssue(const QString& itemNo, int skip, core::Qty more) const;
    const core::Session& s_;
    int nextLno_ = 0;
};

// Writes a checked voucher under its number: the TRANS2 header, its lines of a quantity above 0
// with their base quantities, every line's issue effect on its item (refused, with the whole save,
// when gXQIss is "T" and an item would go below zero), and AMOUNT into the debit account's DR.
// Voiding takes all of it back (each line by what it stored) and keeps a void header with no
// account and no amounts (DELREQ "D"), or deletes it under manual numbering; with copyForReentry
// the voucher goes into this connection's work tables first, for the next Insert.
class IssueVoucherWriter : public DocumentWriter {
public:
    IssueVoucherWriter(const core::Session& s, const IssueVoucher& voucher);
    explicit IssueVoucherWriter(const core::Session& s, bool copyForReentry = false);
    void write(db::Transaction& tr, int number) override;
    void voidDocument(db::Transaction& tr, int number) override;

private:
    const core::Session& s_;
    const IssueVoucher* voucher_ = nullptr;
    bool copy_ = false;
};

// A saved voucher as the screen and the print show it.
struct SavedIssue {
    IssueHeader header;
    QList<IssueLine> lines;
    QString debitName, creditName;
    QStringList descriptions, units, makers; // per line
    core::Qty quantitySum() const;
};
std::optional<SavedIssue> loadIssue(const core::Session& s, int number);
std::optional<SavedIssue> loadIssue(db::Transaction& tr, int number);

// The print on the shared compact document layout: title "سـند اصـدار", the debit account, the
// reference, the lines, subtotal, discount "خصـم" when there is one, the total AMOUNT in words, the
// quantity in words and the user. `showCosts` false: costs and every amount print empty.
tools::Document layoutIssueVoucher(const core::Session& s, const SavedIssue& v, bool showCosts = true,
                                   Output out = Output::Paper);

namespace text {
inline QString issueCaption() { return QStringLiteral("معـالجـة سـندات الإصــدار"); }
inline QString badIssue() { return QStringLiteral("سند الاصدار غير صحيح"); }
inline QString issuePrintTitle() { return QStringLiteral("سـند اصـدار"); }
inline QString deletionRequested() { return QStringLiteral("مطلوب للإلغاء"); }
} // namespace text

} // namespace kv::documents
