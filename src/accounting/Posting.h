#pragma once
// Posting a day's receipts or payments to the general journal, and taking a posting back. No
// widgets: the posting screens list a day, show what would be written and call postDay();
// `kvadmin post` and `kvadmin unpost` call the same functions.
//
//   accounting::DayListing day = accounting::listDay(session, accounting::PostingKind::Receipts, date);
//   if (day.total > Money()) {
//       auto r = accounting::postDay(session, day);            // automatic voucher number
//       if (!r.ok) { show(r.message); if (r.relist) day = listDay(...); }
//   }
//   accounting::unpostVoucher(session, r.number);              // the administrator only
#include "accounting/Journal.h"
#include "core/Money.h"
#include <QDate>
#include <QList>
#include <QString>

namespace kv::core { struct Session; }
namespace kv::db { class Transaction; }

namespace kv::accounting {

enum class PostingKind { Receipts = 1, Payments = 2 };

// One voucher of the listed day, as the posting screen's grid shows it.
struct ListedVoucher {
    int number = 0;
    core::Money amount;
    QString acctNo, acctName, descr; // receipts: the paying account and DESCR; payments: ACCTNO2 and DESC2
    int posted = 0;                  // the journal voucher that posted it, 0 while unposted
};

// A prepared line the posting cannot write: its account is not on file, or an amount is below 0.
struct BadLine {
    int line = 0;    // its index in DayListing::lines
    int voucher = 0; // the receipt or payment it comes from
    QString message; // text::accountNotFound() or text::badLineAmount()
};

struct DayListing {
    PostingKind kind = PostingKind::Receipts;
    QDate date;
    QList<ListedVoucher> vouchers; // every voucher of the day with an amount, by number
    QList<JournalEntry> lines;     // the journal lines of the unposted ones, in voucher order
    QList<int> lineVouchers;       // the voucher each of those lines comes from
    QList<BadLine> badLines;       // in line order, one per bad line
    QList<int> leftOut;            // the vouchers with a bad line, in order: not posted
    core::Money total;             // the unposted vouchers' amounts
    int unpostedCount() const;
    // What a posting writes: the lines and the vouchers stamped, those left out excepted.
    QList<JournalEntry> linesToPost() const;
    int toPostCount() const;
    core::Money totalToPost() const;
};

// The day's vouchers and the journal lines their posting writes: for a receipt the receiving
// account debited and the paying account credited ("<description>.ق:<number>", the number in
// DESC2); for a payment each line's account debited and the paying account credited
// ("<description>. صرف رقم: <number> في <date>").
// Each line is checked in order, its account first: one whose account is not on file ("رقم
// الحساب غير موجود") or with an amount below 0 ("خطأ في مبلغ المعاملة") is a bad line, and its
// voucher is left out whole (a voucher's lines balance only together); it stays unposted until
// it is corrected, and the rest of the day posts.
DayListing listDay(db::Transaction& tr, PostingKind kind, const QDate& date);
DayListing listDay(const core::Session& s, PostingKind kind, const QDate& date);
// The date of the oldest unposted voucher with an amount; invalid when there is none.
QDate oldestUnpostedDay(const core::Session& s, PostingKind kind);

struct PostResult {
    bool ok = false;
    int number = 0;      // the journal voucher written (or taken back)
    QString message;
    bool relist = false; // the day changed since it was listed: list it again
};

// Posts the unposted vouchers `listed` shows, those left out excepted, in ONE transaction with
// the busy retry: the day is read again, and when its unposted vouchers or those left out are no
// longer those listed (another workstation saved, cancelled or posted one, or an account went,
// meanwhile) nothing is written and the day must be listed again.
// Otherwise the voucher number (typed, or the next automatic one), the journal voucher with its
// accounts' running totals, and POSTED stamped on exactly the listed vouchers, each guarded by
// POSTED = 0, commit together. Two workstations posting one day give one journal voucher.
// Sets the session's mTrNo to the voucher written.
PostResult postDay(core::Session& s, const DayListing& listed, int typedNumber = 0);

// Receipts and payments saved with an amount and not posted yet, of any day: what the accounts'
// totals do not hold although the statements show them.
struct UnpostedVoucher {
    PostingKind kind = PostingKind::Receipts;
    int number = 0;
    QDate date;
    core::Money amount;
    QString acctNo, acctName; // receipts: the paying account; payments: the paying (credit) account
};
// By date, receipts before payments on a day, then by number.
QList<UnpostedVoucher> unpostedVouchers(db::Transaction& tr);
QList<UnpostedVoucher> unpostedVouchers(const core::Session& s);

struct PostAllResult {
    bool ok = true;
    int vouchers = 0;        // receipts and payments posted
    QList<int> journal;      // the journal vouchers written, one per kind and day
    QString message;         // what stopped the run (the day's posting is then not written)
};
// Posts every day that has unposted receipts or payments, a journal voucher per kind and day,
// oldest day first, each as postDay() does; stops at the first day that cannot be posted (the
// days before it stay posted).
PostAllResult postAllUnposted(core::Session& s);

// Takes back the posting of journal voucher `number` (the administrator only, mAdmnP otherwise):
// in one transaction the voucher is deleted with every line taken out of its account (when it is
// still on file) and the receipts and payments it posted are unposted. A number that is neither a
// journal voucher nor the posting of any receipt or payment is refused (mNoDoc), changing nothing.
PostResult unpostVoucher(core::Session& s, int number);

namespace text {
inline QString dayChanged() { return QStringLiteral("تغيرت سندات هذا اليوم منذ عرضها. اعرضها مرة أخرى"); }
inline QString nothingToPost() { return QStringLiteral("لا توجد سندات غير مرحلة في هذا اليوم"); }
inline QString posted() { return QStringLiteral("Posted"); }
inline QString done() { return QStringLiteral("تم الإجراء"); }
inline QString receiptMark() { return QStringLiteral(".ق:"); }
inline QString paymentMark() { return QStringLiteral("صرف رقم: "); }
} // namespace text

} // namespace kv::accounting
