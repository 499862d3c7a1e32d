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
// tool has it, and taken up again after. The tool dies with the process that started it. Each
// file is written under a temporary name ("<file>.part") and renamed over the previous one only
// when it is complete, so a failed run keeps the last good copy; one run at a time writes into a
// folder, and a run first clears the ".part" files a killed run left there.
//
// Beside each backup two small files are written: "<file>.tables", each table's row count and a
// checksum of its rows as the database held them when it was backed up, and "<file>.sha256", the
// SHA-256 of the backup and of its figures in the form `sha256sum -c` reads. restoreCheck()
// verifies the checksum before it restores, validates the restored database (gfix -v -full) and
// compares it with the figures.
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

// The two files written beside a backup.
QString checksumFileOf(const QString& backup); // "<backup>.sha256"
QString figuresFileOf(const QString& backup);  // "<backup>.tables"

enum class ChecksumState {
    Matches, // the backup (and its figures, when listed) have the SHA-256 written at the backup
    Differs, // the file was changed or damaged since
    Missing, // no checksum beside the file (a backup made before they were written)
};
struct ChecksumCheck {
    ChecksumState state = ChecksumState::Missing;
    QString detail; // what differs, or why there is none
};
// Compares the backup and its figures with "<backup>.sha256".
ChecksumCheck verifyChecksum(const QString& backup);

struct RestoreCheck {
    bool ok = false;       // nothing that was checked disagreed
    bool verified = false; // and the file's checksum was there and matched
    QStringList problems;  // what did not agree, one per line
    QStringList report;    // what was checked
    qint64 ms = 0;
};

// Verifies `file` against its checksum, restores it into a temporary database (removed
// afterwards), validates that database (gfix -v -full) and checks that it opens; that every
// table has the row count and the checksum of its rows recorded in its figures at the backup;
// when it is a backup of a database `live` has (the open year, MAIN.FDB), that every table has as
// many rows as the live one; and for a year database, that the items' and accounts' totals agree
// with their documents. A file whose checksum differs is still restored and checked, to tell what
// it holds. `live` may be null (a file from elsewhere). A file without a checksum is checked as
// far as it can be, and is not `verified`.
RestoreCheck restoreCheck(const core::Session* live, const QString& file, const BackupLog& log = {});

namespace text {
inline QString cannotCreateDirectory() { return QStringLiteral("Cannot create directory"); }
inline QString toolMissing() { return QStringLiteral("برنامج النسخ غير متوفر"); }
inline QString done() { return QStringLiteral("Done..."); }
inline QString completed() { return QStringLiteral("  ...Completed"); }
} // namespace text

} // namespace kv::admin
