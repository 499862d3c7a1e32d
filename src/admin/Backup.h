#pragma once
// Backups of the firm's databases and their check.
//
// Where: the backup folder (core::backupFolder(), $KV_BACKUP_DIR), and in it the firm's own
// sub-folder when FIRM.SYSBAK gives one of more than two characters (mvSysBak). The automatic
// backup made when the program closes is "AC<year>-<d>.fbk", d the weekday from 1 (Sunday) to 7
// (Saturday), so the last seven days are kept; the backups asked for are "AC<year>.FBK",
// "AC.FBK" (the template) and "MAIN.FBK".
//
// How: by the backup tool (gbak), awaited, its exit status and its file checked; a database on a
// server is read over the network, the login in the tool's environment, never on its command
// line; a database of the embedded engine is let go by the session's connections while the
// tool has it, and taken up again after. Each file is written under a temporary name and
// renamed over the previous one only when it is complete, so a failed run keeps the last good
// copy.
//
//   admin::BackupRun r = admin::backupCurrentYear(session, admin::firmBackupFolder(session), log);
//   if (!r.ok) showError(r.error);
//   admin::RestoreCheck c = admin::restoreCheck(&session, "/backups/AC2026.FBK", log);
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv::core { struct Session; }

namespace kv::admin {

using BackupLog = std::function<void(const QString& line)>;

// The backup folder for this firm; created when missing. Empty, with *error set ("Cannot create
// directory" and the path), when it cannot be created.
QString firmBackupFolder(const core::Session& s, QString* error = nullptr);
// The same folder's path, without making it.
QString firmBackupPath(const core::Session& s);
// "AC2026-3.fbk" for a Tuesday.
QString automaticBackupName(const QString& year, const QDate& day);

struct BackupRun {
    bool ok = false;
    QString error;      // why it failed (the engine's or the tool's message)
    QStringList files;  // the files written, in order
    qint64 ms = 0;
};

// One database (its path as the session's connections name it) into folder/fileName.
BackupRun backupDatabaseFile(const core::Session& s, const QString& database, const QString& folder, const QString& fileName,
                             bool transportable = true, const BackupLog& log = {});
// The open year as "AC<year>.FBK".
BackupRun backupCurrentYear(const core::Session& s, const QString& folder, const BackupLog& log = {});
// Every database: MAIN.FBK, AC.FBK, then each year of YEARS as AC<year>.FBK (the years in the
// engine's own format). `progress` gets the share done, 0 to 100. Stops at the first failure.
BackupRun backupAll(const core::Session& s, const QString& folder, const BackupLog& log = {},
                    const std::function<void(int percent)>& progress = {});
// The automatic backup of the open year when the program closes (`day` is today).
BackupRun automaticBackup(const core::Session& s, const QDate& day, const BackupLog& log = {});

struct RestoreCheck {
    bool ok = false;
    QStringList problems;  // what did not agree, one per line
    QStringList report;    // what was checked
    qint64 ms = 0;
};

// Restores `file` into a temporary database (removed afterwards) and checks that it opens; when
// it is a backup of a database `live` has (the open year, MAIN.FDB), that every table has as many
// rows as the live one; and for a year database, that the items' and accounts' totals agree with
// their documents. `live` may be null (a file from elsewhere).
RestoreCheck restoreCheck(const core::Session* live, const QString& file, const BackupLog& log = {});

namespace text {
inline QString cannotCreateDirectory() { return QStringLiteral("Cannot create directory"); }
inline QString toolMissing() { return QStringLiteral("برنامج النسخ غير متوفر"); }
inline QString done() { return QStringLiteral("Done..."); }
inline QString completed() { return QStringLiteral("  ...Completed"); }
} // namespace text

} // namespace kv::admin
