#pragma once
// Receipt vouchers (money received from an account into the cash box or a bank) and payment
// vouchers (money paid out of one account to one or more), as their screens enter them. Saving
// one has no effect on any account: receipts and payments reach the accounts only when a day of
// them is posted (Posting.h). They are numbered and saved through the entry workflow
// (documents/Workflow.h, receiptKind() and paymentKind()), each in one transaction.
//
//   accounting::ReceiptEntry e(session);                 // as Insert starts it
//   e.selectPayer("120004");                              // and its salesman
//   e.receipt.CR = Money::fromInt(500);
//   if (auto c = e.checkSave(); !c.ok) ...
//   accounting::ReceiptWriter w(session, e);
//   flow.save(w);                                         // the number is given at the save
#include "core/Money.h"
#include "documents/DocumentWriter.h"
#include "documents/SalesInvoice.h" // Outcome
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv::core { struct Session; }
namespace kv::db { class Transaction; }

namespace kv::accounting {

using documents::Outcome;

// The payment methods, stored as the text chosen (the first is cash).
const QStringList& receiptMethods(); // cash, cheque, card network, transfer
const QStringList& paymentMethods(); // cash, cheque, transfer, custody advance

struct Receipt {
    int RVNO = 0;
    QDate TRDATE;
    QString ACCTNO;          // the paying account, credited
    QString ACCTNO2;         // the receiving account, debited
    core::Money CR;          // 0: cancelled
    QString TIRMS, CHKNO, CHKBANK;
    QDate CHKDATE;
    QString DESCR, DESC2;    // the credit and the debit side's descriptions
    QString SALRID;          // the paying account's salesman
    int CENTNO = 0;
    QString USERID;
    int POSTED = 0;          // the journal voucher that posted it
    bool cancelled() const { return CR.isZero(); }
};

struct PaymentLine {
    int LNO = 0;
    QString ACCTNO;          // debited
    core::Money DR;
    QString DESCR;
    int CENTNO = 0;
};

struct Payment {
    int PVNO = 0;
    QDate TRDATE;
    QString ACCTNO2;         // the paying account, credited
    core::Money DR;          // 0: cancelled
    QString TIRMS, CHKNO, CHKBANK;
    QDate CHKDATE;
    QString DESC2;           // the credit side's description
    QString USERID;
    int POSTED = 0;
    QList<PaymentLine> lines;
    bool cancelled() const { return DR.isZero(); }
    core::Money linesTotal() const;
};

class ReceiptEntry {
public:
    // As Insert starts it: provisional number cvRvNo + 1, the default date, cash, the cash account
    // jAcctNo receiving, the user.
    explicit ReceiptEntry(const core::Session& s);
    Receipt receipt;

    // Leaving the paying account: "رقم الحساب الدائن غير موجود" when it is not on file; its
    // salesman comes with it.
    Outcome selectPayer(const QString& acctNo);
    // Leaving the receiving account: "رقم الحساب المدين غير موجود".
    Outcome selectReceiver(const QString& acctNo);
    // Cash clears the cheque number, bank and date.
    void chooseMethod(const QString& method);
    // Leaving the credit side's description: the debit side takes it while it is empty.
    void creditDescriptionEntered();
    // A cost centre other than 0 must be on file ("رقم مركز التكلفة غير موجود"; it is cleared).
    Outcome selectCostCentre(int centNo);
    // The save checks in order: a number and an amount above 0 ("بيانات السند غير مكتملة"), the
    // date in the open year (mWInYr), the paying and the receiving account.
    Outcome checkSave();

private:
    const core::Session& s_;
};

class PaymentEntry {
public:
    // As Insert starts it: provisional number cvPvNo + 1, the default date, cash, the cash account
    // paying, the user, no lines (lines typed into an abandoned entry are gone with it).
    explicit PaymentEntry(const core::Session& s);
    Payment payment;

    // Leaving the paying account: "رقم الحساب الدائن غير موجود".
    Outcome selectPayer(const QString& acctNo);
    // A new line: amount 0, no cost centre, the credit side's description.
    int appendLine();
    // A line before it is kept: an empty account cancels the edit silently; an account not on
    // file "رقم الحساب غير موجود" (the line is not kept); a negative amount "خطأ في مبلغ
    // المعاملة"; a cost centre not on file "رقم مركز التكلفة غير موجود" and cleared (kept).
    Outcome postLine(int i, const PaymentLine& edited);
    void removeLine(int i);
    // The voucher's amount less its lines' total ("0.00" on the screen when they differ).
    core::Money difference() const { return payment.DR - payment.linesTotal(); }
    // The save checks in order: a number and an amount above 0, the date, the paying account,
    // every line with an account on file and an amount above 0, the lines adding up to the
    // amount ("إجمالي المبالغ غير صحيح").
    Outcome checkSave();

private:
    const core::Session& s_;
};

// Writes a checked receipt under its number (no account changes). Voiding refuses a posted
// receipt (inside the transaction: one posted meanwhile is not cancelled) and keeps the row with
// amount 0 and no account, method, cheque or description under automatic numbering, or deletes
// it under typed numbering.
class ReceiptWriter : public documents::DocumentWriter {
public:
    ReceiptWriter(const core::Session& s, const ReceiptEntry& entry);
    explicit ReceiptWriter(const core::Session& s);
    void write(db::Transaction& tr, int number) override;
    void voidDocument(db::Transaction& tr, int number) override;

private:
    const core::Session& s_;
    const ReceiptEntry* entry_ = nullptr;
};

// Writes a checked payment and its lines numbered 1, 2, 3 ...; voiding as for receipts, the
// lines deleted first.
class PaymentWriter : public documents::DocumentWriter {
public:
    PaymentWriter(const core::Session& s, const PaymentEntry& entry);
    explicit PaymentWriter(const core::Session& s);
    void write(db::Transaction& tr, int number) override;
    void voidDocument(db::Transaction& tr, int number) override;

private:
    const core::Session& s_;
    const PaymentEntry* entry_ = nullptr;
};

std::optional<Receipt> loadReceipt(db::Transaction& tr, int number);
std::optional<Payment> loadPayment(db::Transaction& tr, int number);

namespace text {
inline QString creditAccountNotFound() { return QStringLiteral("رقم الحساب الدائن غير موجود"); }
inline QString debitAccountNotFound() { return QStringLiteral("رقم الحساب المدين غير موجود"); }
inline QString costCentreNotFound() { return QStringLiteral("رقم مركز التكلفة غير موجود"); }
inline QString incompleteVoucher() { return QStringLiteral("بيانات السند غير مكتملة"); }
inline QString voucherError() { return QStringLiteral("يوجد خطأ في بيانات السند"); }
inline QString linesDoNotAddUp() { return QStringLiteral("إجمالي المبالغ غير صحيح"); }
inline QString postedBy() { return QStringLiteral("تم ترحيل السند بالقيد رقم: "); }
} // namespace text

} // namespace kv::accounting
