#pragma once
// The firm server's scheduled upkeep, run by its timers (kvadmin server upkeep ...):
//
//   nightly backup   every database into ROOT/nightly/<date>/, each file then restored into a
//                    temporary database and checked; the first backup of a week is also kept as
//                    ROOT/weekly/<year>-W<week>/; the newest 7 nightly and 4 weekly copies are kept
//   sending          the pending electronic invoices, when the firm signs them
//
// Each run records its outcome in MAIN.FDB (UPKEEP: the last run, whether it went well, the last
// good one), so that the administrator's login tells about a failure, and returns one line for the
// journal.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv::core { struct Session; }
namespace kv::db { class Connection; }

namespace kv::admin {

namespace job {
inline QString backup() { return QStringLiteral("backup"); }
inline QString einvoice() { return QStringLiteral("einvoice"); }
} // namespace job

struct UpkeepRun {
    bool ok = false;
    QString line;          // one line for the journal
    QStringList files;     // the backup files written
};

struct Rotation {
    int nightly = 7;
    int weekly = 4;
};

UpkeepRun nightlyBackup(core::Session& s, const QString& root, const QDate& today, const Rotation& keep = {});
// The newest `keep` folders under `dir` by name (dates and weeks sort by name); the others go.
// Returns the folders removed.
QStringList rotate(const QString& dir, int keep);

UpkeepRun sendInvoices(core::Session& s);

// Records a run's outcome (committed at once, in a transaction of its own).
void recordUpkeep(db::Connection& main, const QString& job, bool ok, const QString& message);

struct UpkeepState {
    QString job;
    QDateTime lastRun, lastOk;
    bool ok = true;
    QString message;
};
QList<UpkeepState> upkeepStates(db::Connection& main);

// What the administrator is told at login: the jobs whose last run failed, with the date of the
// last good one. Empty when every job went well (or none ever ran).
QString upkeepWarning(db::Connection& main);

} // namespace kv::admin
