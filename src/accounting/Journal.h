#pragma once
// The general journal of the open year (TRANS): journal vouchers, their numbers, writing one with
// its accounts' running totals, and deleting one with every line reversed, each inside the
// caller's transaction. Receipts and payments reach the journal through posting (Posting.h).
//
//   db::Transaction tr(*session.MainDB);
//   const int n = accounting::reserveJournalNumber(tr, 0);           // automatic: never below 2
//   accounting::writeJournalVoucher(tr, n, date, lines, session.UNM);
//   tr.commit();
#include "core/Money.h"
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kv::db { class Transaction; }

namespace kv::accounting {

// One line of a journal voucher before it is written: an amount on one side only.
struct JournalEntry {
    QString ACCTNO;
    core::Money DR, CR;
    QString DESC1, DESC2;
    int CENTNO = 0;
};

// A written line (TRANS), with what it took from its account.
struct JournalLine {
    int TRNO = 0, LNO = 0;
    QDate TRDATE;
    QString ACCTNO, ACCTTYPE;
    core::Money DR, CR;
    QString DESC1, DESC2, SALRID;
    int MNTH = 0, CENTNO = 0, MCLNT = 0;
    QString USERID, LOCKED;
};

// Voucher 1 is the year's opening balances; every other voucher is numbered from 2.
constexpr int kFirstJournalNumber = 2;

// The number the next automatic voucher would take now (what reserveJournalNumber(tr, 0) would
// return), read without reserving it.
int proposedJournalNumber(db::Transaction& tr);
// The voucher number a posting writes under. `typed` 0: the next automatic number, reserved now
// (one on file is passed over). A typed number below 2 is refused ("رقم القيد غير صحيح"), one on
// file too ("رقم القيد موجود مسبقا."); one above the automatic numbers moves them past it.
// Refusals are std::runtime_error with the text to show.
int reserveJournalNumber(db::Transaction& tr, int typed);

// The voucher's checks before it is written: at least one line; every account on file ("رقم
// الحساب غير موجود"); no amount below zero and none on both sides ("خطأ في مبلغ المعاملة");
// totals not zero ("القيد غير صحيح") and equal ("القيد غير متكافيء"). Empty when it may be written.
QString checkJournalVoucher(db::Transaction& tr, const QList<JournalEntry>& lines);

// Writes voucher `number`: lines 1, 2, 3 ... in order, dated `date`, each with its account's
// ACCTTYPE, SALRID and MCLNT, MNTH 0, LOCKED "P", USERID `user`; and each line's amounts into its
// account's running totals. Throws std::runtime_error for a voucher checkJournalVoucher refuses.
void writeJournalVoucher(db::Transaction& tr, int number, const QDate& date, const QList<JournalEntry>& lines,
                         const QString& user);

// Voucher `number` as written; empty when it has no lines.
QList<JournalLine> loadJournalVoucher(db::Transaction& tr, int number);

// Deletes voucher `number`: every line's debit and credit taken out of its account's running
// totals, and the lines removed, all in the caller's transaction. Refused (std::runtime_error)
// when a line is locked ("هذا القيد مقفل") or the voucher has no lines ("لا توجد سجلات حاليا.").
void deleteJournalVoucher(db::Transaction& tr, int number);

// The collection mark of a line (MNTH): a credit line with a salesman is excluded from the
// salesman's collection (13) or included again (14), by turns; other lines are not marked.
// Returns the new mark, or nullopt when the line cannot be marked.
std::optional<int> toggleCollectionMark(db::Transaction& tr, int number, int lno);

namespace text {
inline QString badJournalNumber() { return QStringLiteral("رقم القيد غير صحيح"); }
inline QString journalNumberTaken() { return QStringLiteral("رقم القيد موجود مسبقا."); }
inline QString accountNotFound() { return QStringLiteral("رقم الحساب غير موجود"); }
inline QString badLineAmount() { return QStringLiteral("خطأ في مبلغ المعاملة"); }
inline QString emptyVoucher() { return QStringLiteral("القيد غير صحيح"); }
inline QString unbalancedVoucher() { return QStringLiteral("القيد غير متكافيء"); }
inline QString voucherLocked() { return QStringLiteral("هذا القيد مقفل"); }
inline QString noRecords() { return QStringLiteral("لا توجد سجلات حاليا."); }
} // namespace text

} // namespace kv::accounting
