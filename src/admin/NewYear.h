#pragma once
// Opening the next fiscal year: a new year database like the template, the master files carried
// over from the open (latest) year, each account's net balance as an opening notice, each item's
// quantity as an opening-stock row, then the year registered and opened.
//
//   admin::NewYearCheck c = admin::checkNewYear(session);   // every refusal before any change
//   if (!c.ok) showError(c.message);
//   admin::NewYearResult r = admin::openNewYear(session, {counted}, progress);
//
// The new database is made and filled completely under a name of its own and registered in
// YEARS only then; a failure at any point removes it and leaves YEARS, the open year and the
// session as they were. After a success the session works in the new year, which is its latest.
//
// The balances carried are the accounts' running totals, which hold a receipt or payment only
// once it is posted: a year with unposted receipts or payments is refused (they are listed), or
// with `postPending` they are posted first, so that every account opens the new year at the
// balance its statement closed the old one with.
//
// Through a server the database is made in place (a server's files cannot be renamed from a
// workstation). The run notes the year in NEWYR of the system database before it makes the file
// and marks the new database itself as unfinished; the registration in YEARS removes the note. A
// run killed half way thus leaves a database that the next run knows as its own and removes: one
// that is unregistered, noted in NEWYR, and marked (or still without a table, as creating leaves
// it). Any other database under the year's name is left alone ("New Year Db already exists.").
#include "accounting/Posting.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv::core { struct Session; }

namespace kv::admin {

struct NewYearOptions {
    bool counted = false;     // the counted quantities (FSTOCK) in place of the book ones (ONHAND)
    bool postPending = false; // post the unposted receipts and payments first (a journal voucher per kind and day)
};

struct NewYearCheck {
    bool ok = false;
    QString message;  // the refusal
    QString warning;  // said, but the year may be opened ("لا يمكن فتح سنة مالية الآن")
    QString newYear;
    QList<accounting::UnpostedVoucher> unposted; // receipts and payments not posted yet
    bool leftover = false; // the new year's database is a killed run's, to be removed first
};

// In order: the open year must be the latest ("يجب الانتقال إلى السنة الأخيرة أولا"); the template
// must be reachable for a local folder ("يتم هذا الاجراء من الجهاز المضيف"); the new year's database
// must not exist ("New Year Db already exists."), unless it is a killed run's; no receipt or
// payment may be left unposted (text::unposted()), unless `postPending`. A year without a sales
// invoice from December on only warns.
NewYearCheck checkNewYear(const core::Session& s, const NewYearOptions& options = {});

struct NewYearResult {
    bool ok = false;
    QString message;     // "تم فتح سنة مالية بنجاح", or what failed
    QString year;
    int tablesCopied = 0;
    int rowsCopied = 0;
    int notices = 0;
    int openingRows = 0;
    int postedVouchers = 0;   // with `postPending`: the receipts and payments posted first
    QList<int> postings;      // and the journal vouchers that posted them
    QStringList neverCounted; // with `counted`: items with stock that have no count (left out)
    qint64 ms = 0;
};

// A step done: "post" (with `postPending`, when there was something to post), "create",
// "BSSECT" ... "SALREP", "balances", "stock", "register". Throwing from it stops the run as a
// failure would.
using NewYearProgress = std::function<void(const QString& step, int percent)>;

// Checks again, then opens the year. Throws nothing: a failure is the result's message.
NewYearResult openNewYear(core::Session& s, const NewYearOptions& options, const NewYearProgress& progress = {});

// The description a new year's database made through a server carries until its year is
// registered: what marks it as a run's own.
QString unfinishedMark(const core::Session& s, const QString& year);

namespace text {
inline QString notLatestYear() { return QStringLiteral("يجب الانتقال إلى السنة الأخيرة أولا"); }
inline QString onTheHost() { return QStringLiteral("يتم هذا الاجراء من الجهاز المضيف"); }
inline QString yearExists() { return QStringLiteral("New Year Db already exists."); }
inline QString tooEarly() { return QStringLiteral("لا يمكن فتح سنة مالية الآن"); }
inline QString opened() { return QStringLiteral("تم فتح سنة مالية بنجاح"); }
inline QString askOpen() { return QStringLiteral("هل تريد فتح سنة مالية جديدة: "); }
inline QString unposted(int count)
{
    return QStringLiteral("توجد سندات قبض وصرف غير مرحلة (%1). يجب ترحيلها قبل فتح السنة الجديدة").arg(count);
}
inline QString askPostPending() { return QStringLiteral("هل تريد ترحيل السندات غير المرحلة الآن؟"); }
inline QString postOpeningStockNext()
{
    return QStringLiteral("الخطوة التالية: ترحيل الأرصدة الافتتاحية للمخزون إلى سند توريد رقم 1 من شاشة معالجـة الأرصـدة الافـتـتـاحيـة");
}
inline QString broughtForward(const QString& year) { return QStringLiteral("رصـيد مدور في  ") + year + QStringLiteral("/01/01"); }
} // namespace text

} // namespace kv::admin
