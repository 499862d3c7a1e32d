#pragma once
// The firm's own database user on a server: the owner of its databases, allowed to create more
// (the next years) and nothing else. Made once by the server's administrator (SYSDBA).
#include "db/Connection.h"
#include <QString>

namespace kv::admin {

// The default name for a firm in `dir`: "KV_" and the folder's name in upper case letters,
// digits and underscores, at most 31 characters.
QString firmDbUserName(const QString& dir);
// Firebird's plain user names: a letter, then letters, digits or underscores, at most 31.
bool validDbUserName(const QString& name);
// 20 letters and digits from the system's random source.
QString generateDbPassword();

// As `admin`, on `server`: creates `firm.user` with `firm.password`, allowed to create databases.
// The statements need a database to run in: a scratch one is made in `dir` (a folder the server
// writes in) and dropped again. Throws db::DbError; an existing user is refused, not changed.
void createFirmDbUser(const QString& server, const QString& dir, const db::Login& admin, const db::Login& firm);
// Removes the user again (after a creation that failed); false when it could not.
bool dropFirmDbUser(const QString& server, const QString& dir, const db::Login& admin, const QString& user);

} // namespace kv::admin
