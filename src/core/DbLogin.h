#pragma once
// The workstation's database login. The embedded engine needs none. Through a server it is found,
// in this order, in ISC_USER / ISC_PASSWORD, then in the login file beside AcDb.txt (two lines:
// the user, the password; readable by its owner alone), then by asking the operator.
#include "db/Connection.h"
#include <QString>

namespace kv::core {

struct Session;

// AcDbUser.txt in the folder of AcDb.txt.
QString dbLoginFile();

struct DbLoginLookup {
    enum Outcome {
        NotNeeded, // the embedded engine: no password
        Found,     // `login` from `source`
        Refused,   // the login file exists but may not be used: `problem` says why
        Missing,   // nothing found: ask
    };
    Outcome outcome = Missing;
    db::Login login;
    QString source;  // "ISC_USER/ISC_PASSWORD" or the file's path
    QString file;    // the login file looked at
    QString problem; // Refused: what is wrong with the file (English)
    bool exposed = false; // Refused because accounts other than its owner's may read or change it
};

// Looks for the login of a session on `server` (empty: the embedded engine).
DbLoginLookup findDbLogin(const QString& server, const QString& file = dbLoginFile());

// Why a login file was refused and how to mend it, for the operator (Arabic) and for kvadmin.
QString refusedLoginFileMessage(const DbLoginLookup& lookup);
QString refusedLoginFileText(const DbLoginLookup& lookup);

// The session's login from now on, and every connection's that is opened without one.
void useDbLogin(Session& s, const db::Login& login);

// Writes a login file readable and writable by its owner alone; refuses to replace an existing
// file. The error text, or empty.
QString writeDbLoginFile(const QString& path, const db::Login& login);

} // namespace kv::core
