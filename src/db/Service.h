#pragma once
// The engine's backup service (the Services API): a backup of a database into a backup file,
// with the service's verbose output line by line. Over a server the files are on the server machine; without a server the
// embedded engine of this process does the work (so a database this process has open backs up
// too).
//
//   db::ServiceOptions o{server, user, password};
//   db::backupDatabase(o, "/data/AC2026.FDB", "/backup/AC2026.fbk.part", {}, [](const QString& line) { log(line); });
//
// Restores are not done here: the restore service of this engine version reports a backup file
// that ends too early as a success (it asks its own standard input for the next volume), so
// admin/Backup.h restores through the backup tool, whose exit status says it.
#include "db/Connection.h"
#include <QString>
#include <functional>

namespace kv::db {

struct ServiceOptions {
    QString server;   // host or host/port; empty: the embedded engine
    QString user;     // as ConnectOptions: environment first, then the defaults
    QString password;
};

struct BackupOptions {
    bool transportable = true; // false: the engine's own format (the year databases of a full backup)
    bool collectGarbage = false;
};

using ServiceLine = std::function<void(const QString& line)>;

// Runs the backup to its end. Throws DbError when the service refuses or fails (the message of
// the engine); the lines seen until then have been passed on.
void backupDatabase(const ServiceOptions& o, const QString& database, const QString& backupFile, const BackupOptions& b,
                    const ServiceLine& line = {});

} // namespace kv::db
