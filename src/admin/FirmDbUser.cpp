/*
 * Derives a database user name from a firm's directory, makes random passwords, and creates or
 * drops that user on a server. User statements run inside a scratch database that the admin login
 * creates in the firm's directory and drops afterwards, whether or not the work throws. Creating
 * checks the name and password first, refuses a user that already exists, and undoes the create if
 * the grant fails; dropping reports any database error as false.
 */
#include "admin/FirmDbUser.h"
#include "core/Paths.h"
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QFileInfo>
#include <functional>

namespace kv::admin {

QString firmDbUserName(const QString& dir) {
    QString base = dir;
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\')))) base.chop(1);
    // Keeps the last path component after either separator: "C:\Firms\Acme Ltd\" gives "Acme Ltd",
    // then "KV_ACME_LTD".
    base = base.mid(std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\'))) + 1);
    QString name = QStringLiteral("KV_");
    for (const QChar c : base.toUpper()) {
        // Caps the name at 31 characters, the longest validDbUserName accepts.
        if (name.size() >= 31) break;
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            name += c;
        else if (!name.endsWith(QLatin1Char('_')))
            name += QLatin1Char('_');
    }
    while (name.size() > 3 && name.endsWith(QLatin1Char('_'))) name.chop(1);
    // A directory of only symbols leaves just "KV_", so the fixed name is used instead.
    return name.size() > 3 ? name : QStringLiteral("KV_FIRM");
}

bool validDbUserName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return re.match(name).hasMatch();
}

QString generateDbPassword() {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // Excludes the terminating NUL so bounded() never picks it.
    const quint32 n = sizeof alphabet - 1;
    QString out;
    auto* rng = QRandomGenerator::system();
    for (int i = 0; i < 20; ++i) out += QLatin1Char(alphabet[rng->bounded(n)]);
    return out;
}

namespace {

QString quoted(const QString& text) {
    QString t = text;
    // Doubling single quotes keeps the password one string literal in the statement.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Runs `work` in a scratch database made in `dir` as `admin`, and drops it again.
void inScratchDatabase(const QString& server, const QString& dir, const db::Login& admin,
                       const std::function<void(db::Connection&)>& work) {
    // The name is 16 zero-padded hex digits of a random 64-bit value behind ".kvadmin-user-".
    const QString path = core::joinServerPath(
        dir, QStringLiteral(".kvadmin-user-%1.fdb").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
    auto scratch = db::Connection::create({server, path, admin.user, admin.password});
    try {
        work(*scratch);
    } catch (...) {
        // The drop's own error is swallowed so the original exception is the one rethrown.
        try {
            scratch->drop();
        } catch (const db::DbError&) {
        }
        throw;
    }
    scratch->drop();
}

} // namespace

void createFirmDbUser(const QString& server, const QString& dir, const db::Login& admin, const db::Login& firm) {
    if (!validDbUserName(firm.user))
        throw db::DbError(QStringLiteral("\"%1\" cannot be a database user name: a letter, then letters, digits or _, at most 31").arg(firm.user));
    if (firm.password.isEmpty()) throw db::DbError(QStringLiteral("the database user needs a password"));
    inScratchDatabase(server, dir, admin, [&](db::Connection& c) {
        {
            db::Transaction tr(c);
            db::Query q(tr, QStringLiteral("select count(*) as N from SEC$USERS where SEC$USER_NAME = :U"));
            // The lookup uses the upper-cased name.
            q.bind(QStringLiteral("U"), firm.user.toUpper());
            q.execute();
            if (q.next() && q.integer(QStringLiteral("N")) > 0)
                throw db::DbError(QStringLiteral("the database user %1 already exists on the server; nothing was changed").arg(firm.user.toUpper()));
        }
        c.executeImmediate(QStringLiteral("create user %1 password %2 using plugin Srp").arg(firm.user, quoted(firm.password)));
        try {
            c.executeImmediate(QStringLiteral("grant create database to user %1").arg(firm.user));
        } catch (...) {
            // Drops the just-created user so a failed grant leaves no user behind, then rethrows.
            try {
                c.executeImmediate(QStringLiteral("drop user %1 using plugin Srp").arg(firm.user));
            } catch (const db::DbError&) {
            }
            throw;
        }
    });
}

bool dropFirmDbUser(const QString& server, const QString& dir, const db::Login& admin, const QString& user) {
    try {
        inScratchDatabase(server, dir, admin, [&](db::Connection& c) {
            try {
                // Revoke errors are ignored, so only the drop decides the result.
                c.executeImmediate(QStringLiteral("revoke create database from user %1").arg(user));
            } catch (const db::DbError&) {
            }
            c.executeImmediate(QStringLiteral("drop user %1 using plugin Srp").arg(user));
        });
        return true;
    } catch (const db::DbError&) {
        // Only DbError becomes false, including failure to create the scratch database; other
        // exceptions propagate.
        return false;
    }
}

} // namespace kv::admin
