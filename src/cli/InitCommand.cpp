// kvadmin init: a new data folder.
#include "admin/DataFolder.h"
#include "admin/FirmDbUser.h"
#include "cli/Commands.h"
#include "cli/Terminal.h"
#include "core/DbLogin.h"
#include "core/Rights.h"
#include <QFile>
#include <QFileInfo>

namespace kv::cli {

namespace {

// Asks for the administrator's password twice with hidden input, and only on a terminal; without
// one, a missing --admin-password is a usage error (status 2). No answer to either prompt, or two
// answers that differ, throws CliError.
QString askAdminPassword() {
    if (!stdinIsTerminal())
        throw usageError(QStringLiteral("--admin-password is required when stdin is not a terminal"));
    const auto first = readHidden(QStringLiteral("Password of %1: ").arg(core::adminName()));
    if (!first) throw CliError(QStringLiteral("no password given"));
    const auto again = readHidden(QStringLiteral("Password again: "));
    if (!again || *again != *first) throw CliError(QStringLiteral("the two passwords differ"));
    return *first;
}

// The server administrator's login, needed only to make the firm's own database user:
// ISC_USER (else SYSDBA) and ISC_PASSWORD, else asked for on the terminal.
db::Login serverAdminLogin(const QString& server) {
    // A non-empty password from the effective login is used as it is, with no prompt. Otherwise
    // only the password is asked for, under the user name effectiveLogin gave, and an empty answer
    // is refused.
    db::Login admin = db::effectiveLogin();
    if (!admin.password.isEmpty()) return admin;
    if (!stdinIsTerminal())
        throw usageError(QStringLiteral("making the firm's database user on %1 needs the server administrator's login: "
                                        "set ISC_USER and ISC_PASSWORD (for instance SYSDBA and its password)").arg(server));
    const auto password = readHidden(QStringLiteral("Password of %1 on %2: ").arg(admin.user, server));
    if (!password || password->isEmpty()) throw CliError(QStringLiteral("no password given"));
    admin.password = *password;
    return admin;
}

} // namespace

// Exactly one positional folder and --year are required. --admin-password is taken whenever
// present, even with an empty value as in --admin-password=, and asked for otherwise. The
// database-user options are refused without --server because only createFirm's server path uses
// them. The AcDb.txt lines go to stdout and every other message to stderr, so stdout carries the
// lines alone.
int runInit(const Args& args, Io& io) {
    if (args.positional.size() != 1) throw usageError(QStringLiteral("init takes one folder (kvadmin help init)"));
    if (!args.values.contains(QStringLiteral("year"))) throw usageError(QStringLiteral("init needs --year YEAR"));

    NewFirm f;
    f.options.dir = args.positional.first();
    f.options.year = args.value(QStringLiteral("year"));
    f.options.demo = args.switches.contains(QStringLiteral("demo"));
    f.options.demoSigns = f.options.demo; // the demo shows electronic invoices, signed with a test certificate
    f.options.server = args.value(QStringLiteral("server"));
    f.options.adminPassword = args.values.contains(QStringLiteral("admin-password")) ? args.value(QStringLiteral("admin-password"))
                                                                                    : askAdminPassword();
    f.loginFile = args.value(QStringLiteral("login-file"));
    // A server of whitespace alone counts as none, the same trimmed test that createFirm makes.
    if (f.options.server.trimmed().isEmpty()) {
        for (const char* serverOnly : {"db-user", "db-password", "login-file"})
            if (args.has(QString::fromLatin1(serverOnly)))
                throw usageError(QStringLiteral("--%1 goes with --server").arg(QString::fromLatin1(serverOnly)));
    }
    if (args.has(QStringLiteral("db-user"))) f.dbUser = args.value(QStringLiteral("db-user"));
    if (args.has(QStringLiteral("db-password"))) {
        f.dbPassword = args.value(QStringLiteral("db-password"));
        if (f.dbPassword.isEmpty()) throw usageError(QStringLiteral("--db-password needs a password"));
    }
    // The lines are the last step: when they cannot be written (a full disk under "> AcDb.txt"),
    // the folder is removed again like after any other failure.
    f.lines = [&](const QStringList& acDbLines) {
        for (const QString& line : acDbLines) io.out << line << '\n';
        // flushOutput returns an error text that is empty on success. This throw comes from inside
        // createFirm's finish step.
        const QString why = flushOutput(io.out);
        if (!why.isEmpty()) throw CliError(QStringLiteral("cannot write the AcDb.txt lines to the standard output: %1").arg(why));
    };
    const db::Login firm = createFirm(f);
    // With a server, the firm's login is reported in one of three ways: the user and the file when
    // a login file was written, the generated password once when none was given, or only the user
    // when the password came from --db-password.
    if (!f.options.server.trimmed().isEmpty()) {
        if (!f.loginFile.isEmpty()) {
            io.err << QStringLiteral("The databases belong to the database user %1; its login is in %2.\n").arg(firm.user, f.loginFile);
        } else if (f.dbPassword.isEmpty()) {
            // Shown this once: it is kept nowhere else.
            io.err << QStringLiteral("The databases belong to the database user %1, password %2\n"
                                     "This password is shown this once. On each trusted workstation put the user and the\n"
                                     "password, one a line, in AcDbUser.txt beside AcDb.txt, readable by its owner alone\n"
                                     "(chmod 600), or give them in ISC_USER and ISC_PASSWORD.\n")
                          .arg(firm.user, firm.password);
        } else {
            io.err << QStringLiteral("The databases belong to the database user %1.\n").arg(firm.user);
        }
        io.err.flush();
    }
    return 0;
}

// With a server, the firm's user and password are settled and checked, an existing login file is
// refused, the user is made with the server administrator's login, and the process switches to the
// firm's login, all before createDataFolder runs. Without a server none of this happens, and the
// Login returned is default-constructed.
db::Login createFirm(const NewFirm& f) {
    const admin::InitOptions& given = f.options;
    admin::InitOptions o = given;
    // Through a server the databases belong to the firm's own database user, made first with the
    // server administrator's login; everything after runs under the firm's user.
    db::Login admin, firm;
    const bool ownUser = !o.server.trimmed().isEmpty();
    if (ownUser) {
        // The user name is --db-user, else one that admin::firmDbUserName derives from the folder,
        // and it must pass validDbUserName before anything is made. The password is --db-password,
        // else a generated one.
        firm.user = f.dbUser.isEmpty() ? admin::firmDbUserName(o.dir) : f.dbUser;
        if (!admin::validDbUserName(firm.user))
            throw usageError(QStringLiteral("\"%1\" cannot be a database user name: a letter, then letters, digits or _, at most 31").arg(firm.user));
        firm.password = f.dbPassword.isEmpty() ? admin::generateDbPassword() : f.dbPassword;
        // This check comes before the server administrator's login is asked for and before the
        // user is made, which is what lets the message say nothing was changed.
        if (!f.loginFile.isEmpty() && QFileInfo::exists(f.loginFile))
            throw CliError(QStringLiteral("%1 already exists; nothing was changed").arg(f.loginFile));
        admin = serverAdminLogin(o.server.trimmed());
        try {
            admin::createFirmDbUser(o.server.trimmed(), o.dir.trimmed(), admin, firm);
        } catch (const db::DbError& e) {
            throw CliError(QStringLiteral("cannot make the database user %1: %2").arg(firm.user, e.text()));
        }
        db::setProcessLogin(firm);
    }
    // The login file is written before the AcDb.txt lines are printed, so when it cannot be
    // written no lines reach stdout.
    o.finish = [&](const QStringList& acDbLines) {
        if (ownUser && !f.loginFile.isEmpty()) {
            const QString why = core::writeDbLoginFile(f.loginFile, firm);
            if (!why.isEmpty()) throw CliError(QStringLiteral("cannot write %1: %2").arg(f.loginFile, why));
        }
        if (f.lines) f.lines(acDbLines);
    };
    const admin::InitResult r = admin::createDataFolder(o);
    // On failure with a server, the login file is removed and the database user dropped. A user
    // that cannot be dropped is named in the error text.
    if (!r.ok) {
        QString error = r.error;
        if (ownUser) {
            if (!f.loginFile.isEmpty()) QFile::remove(f.loginFile);
            if (!admin::dropFirmDbUser(o.server.trimmed(), o.dir.trimmed(), admin, firm.user))
                error += QStringLiteral("\nthe database user %1 is left on the server").arg(firm.user);
        }
        throw CliError(error);
    }
    return firm;
}

} // namespace kv::cli
