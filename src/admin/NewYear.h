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
#include <QString>
#include <QStringList>
#include <functional>

namespace kv::core { struct Session; }

namespace kv::admin {

struct NewYearCheck {
    bool ok = false;
    QString message;  // the refusal
    QString warning;  // said, but the year may be opened ("لا يمكن فتح سنة مالية الآن")
    QString newYear;
};

// In order: the open year must be the latest ("يجب الانتقال إلى السنة الأخيرة أولا"); the template
// must be reachable for a local folder ("يتم هذا الاجراء من الجهاز المضيف"); the new year's database
// must not exist ("New Year Db already exists."). A year without a sales invoice from December
// on only warns.
NewYearCheck checkNewYear(const core::Session& s);

struct NewYearOptions {
    bool counted = false; // the counted quantities (FSTOCK) in place of the book ones (ONHAND)
};

struct NewYearResult {
    bool ok = false;
    QString message;     // "تم فتح سنة مالية بنجاح", or what failed
    QString year;
    int tablesCopied = 0;
    int rowsCopied = 0;
    int notices = 0;
    int openingRows = 0;
    QStringList neverCounted; // with `counted`: items with stock that have no count (left out)
    qint64 ms = 0;
};

// A step done: "create", "BSSECT" ... "SALREP", "balances", "stock", "register". Throwing from it
// stops the run as a failure would.
using NewYearProgress = std::function<void(const QString& step, int percent)>;

// Checks again, then opens the year. Throws nothing: a failure is the result's message.
NewYearResult openNewYear(core::Session& s, const NewYearOptions& options, const NewYearProgress& progress = {});

namespace text {
inline QString notLatestYear() { return QStringLiteral("يجب الانتقال إلى السنة الأخيرة أولا"); }
inline QString onTheHost() { return QStringLiteral("يتم هذا الاجراء من الجهاز المضيف"); }
inline QString yearExists() { return QStringLiteral("New Year Db already exists."); }
inline QString tooEarly() { return QStringLiteral("لا يمكن فتح سنة مالية الآن"); }
inline QString opened() { return QStringLiteral("تم فتح سنة مالية بنجاح"); }
inline QString askOpen() { return QStringLiteral("هل تريد فتح سنة مالية جديدة: "); }
inline QString broughtForward(const QString& year) { return QStringLiteral("رصـيد مدور في  ") + year + QStringLiteral("/01/01"); }
} // namespace text

} // namespace kv::admin
