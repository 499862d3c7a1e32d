/*
 * Parses kvadmin's arguments and opens the databases a command names. openTarget takes the folder,
 * server and year from --data or AcDb.txt and sets the process's database login through
 * useDbLoginFor. Only then does it open and upgrade MAIN.FDB and check the year against the firm's
 * list. openAdminSession builds on openTarget: it opens and upgrades the year database, hands the
 * MAIN.FDB connection to the session and loads the firm's settings. parseArgs, with findSpec as
 * its lookup, and databaseOptions need no database.
 */
#include "cli/Options.h"
#include "cli/Terminal.h"
#include "core/DbLogin.h"
#include "core/Paths.h"
#include "core/SchemaUpgrade.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "core/TextFiles.h"
#include <QFileInfo>

namespace kv::cli {

// CurrYr and LastYr both become the target year. The login is copied into the session only for a
// server; for the embedded engine those fields keep their defaults. The year database is opened
// and upgraded before the firm settings are loaded, and the MAIN.FDB connection moves out of the
// Target, which is not used again.
std::unique_ptr<core::Session> openAdminSession(const Args& args)
{
    Target t = openTarget(args);
    auto s = std::make_unique<core::Session>();
    s->CurrYr = s->LastYr = t.year;
    s->mServer = t.server;
    s->mIBMain = t.mainDb;
    s->mIBPath = t.dataDir;
    if (!t.server.isEmpty()) {
        const db::Login login = db::effectiveLogin();
        s->mDbUser = login.user;
        s->mPWord = login.password;
    }
    s->MainDB = t.openYear();
    core::upgradeYearDatabase(*s->MainDB); // as the program's start-up does
    s->FirmDB = std::move(t.main);
    core::Startup st(*s);
    st.loadFirmSettings();
    s->msg.load(0);
    s->vAdmin = QStringLiteral("SV");
    s->UNM = QStringLiteral("kvadmin");
    return s;
}


namespace {
// Returns the first spec whose name matches exactly, or nullptr for an unknown option.
const OptionSpec* findSpec(const std::vector<OptionSpec>& specs, const QString& name) {
    for (const OptionSpec& s : specs)
        if (s.name == name) return &s;
    return nullptr;
}
} // namespace

// Walks the words in order. "-h" is help; after "--" every word is positional, even "--x"; any
// single-dash word other than "-" itself is an unknown option. A repeated option keeps its last
// value, since QHash::insert replaces. Example: --year 2 --server=h x gives the values year=2 and
// server=h and the positional x.
Args parseArgs(const QStringList& args, const std::vector<OptionSpec>& specs) {
    Args out;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!optionsEnded && a == QLatin1String("-h")) {
            out.switches.insert(QStringLiteral("help"));
            continue;
        }
        if (optionsEnded || !a.startsWith(QLatin1String("--"))) {
            if (!optionsEnded && a.startsWith(QLatin1Char('-')) && a.size() > 1)
                throw usageError(QStringLiteral("unknown option %1").arg(a));
            out.positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = a.mid(2);
        QString value;
        bool inlineValue = false;
        // Splits at the first '=', so the value may itself hold '=': --name=a=b gives the name
        // "name" and the value a=b.
        if (const auto eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }
        // Only a bare --help is the help switch; --help=x goes on to the spec lookup like any
        // other name.
        if (name == QLatin1String("help") && !inlineValue) {
            out.switches.insert(name);
            continue;
        }
        const OptionSpec* option = findSpec(specs, name);
        if (!option) throw usageError(QStringLiteral("unknown option --%1").arg(name));
        if (option->valueName.isEmpty()) {
            if (inlineValue) throw usageError(QStringLiteral("--%1 takes no value").arg(name));
            out.switches.insert(name);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) throw usageError(QStringLiteral("--%1 needs a value (%2)").arg(name, option->valueName));
            // The next word is taken as the value as it stands, even when it starts with "--".
            value = args[++i];
        }
        out.values.insert(name, value);
    }
    return out;
}

const std::vector<OptionSpec>& databaseOptions() {
    // Built once, on the first call; the reference returned stays valid for the life of the
    // process.
    static const std::vector<OptionSpec> specs{
        {QStringLiteral("data"), QStringLiteral("DIR"),
         QStringLiteral("data folder holding MAIN.FDB (as the server sees it); default: the folders named in AcDb.txt")},
        {QStringLiteral("server"), QStringLiteral("HOST"),
         QStringLiteral("database server, host or host/port; default: the server of AcDb.txt, or the embedded engine with --data")},
        {QStringLiteral("year"), QStringLiteral("YEAR"),
         QStringLiteral("fiscal year to work on; default: the latest year in YEARS")},
    };
    return specs;
}

QString Target::yearDb() const { return core::yearDatabasePath(dataDir, year); }

std::unique_ptr<db::Connection> Target::openYear() const {
    return db::Connection::open({server, yearDb(), QString(), QString()});
}

void useDbLoginFor(const QString& server) {
    const core::DbLoginLookup lookup = core::findDbLogin(server);
    switch (lookup.outcome) {
    case core::DbLoginLookup::NotNeeded:
        return;
    case core::DbLoginLookup::Found:
        db::setProcessLogin(lookup.login);
        return;
    case core::DbLoginLookup::Refused:
        throw CliError(core::refusedLoginFileText(lookup));
    case core::DbLoginLookup::Missing:
        break;
    }
    // Missing is the only outcome that reaches this point. Without a terminal, the error names the
    // login file that was looked for. On a terminal, the user is trimmed and must not be blank,
    // while the password is used untrimmed and only a missing answer is refused.
    if (!stdinIsTerminal())
        throw CliError(QStringLiteral("no database login for %1: set ISC_USER and ISC_PASSWORD, or put the user and the password, "
                                      "one a line, in %2, readable by its owner alone (chmod 600)").arg(server, lookup.file));
    const auto user = readLine(QStringLiteral("Database user on %1: ").arg(server));
    if (!user || user->trimmed().isEmpty()) throw CliError(QStringLiteral("no database user given"));
    const auto password = readHidden(QStringLiteral("Password of %1: ").arg(user->trimmed()));
    if (!password) throw CliError(QStringLiteral("no password given"));
    db::setProcessLogin({user->trimmed(), *password});
}

// With --data, the server comes only from --server, a local folder is made absolute, and an empty
// --data is a usage error. Without --data, AcDb.txt supplies all three paths, and --server
// replaces its server line even when given empty, which selects the embedded engine.
Target openTarget(const Args& args) {
    Target t;
    if (args.values.contains(QStringLiteral("data"))) {
        QString dir = args.value(QStringLiteral("data"));
        if (dir.isEmpty()) throw usageError(QStringLiteral("--data needs a folder"));
        t.server = args.value(QStringLiteral("server"));
        // A local folder may be given relative to the current one.
        if (t.server.isEmpty()) dir = QFileInfo(dir).absoluteFilePath();
        t.dataDir = dir;
        t.mainDb = core::joinServerPath(dir, QStringLiteral("MAIN.FDB"));
    } else {
        const QString file = core::programFile(QStringLiteral("AcDb.txt"));
        const auto lines = core::readAcDb(file);
        if (!lines)
            throw CliError(QStringLiteral("no --data given and %1 cannot be read").arg(file));
        t.server = args.values.contains(QStringLiteral("server")) ? args.value(QStringLiteral("server")) : lines->mServer;
        t.mainDb = lines->mIBMain;
        t.dataDir = lines->mIBPath;
        if (t.mainDb.isEmpty()) throw CliError(QStringLiteral("%1 names no system database").arg(file));
    }
    useDbLoginFor(t.server);
    try {
        t.main = db::Connection::open({t.server, t.mainDb, QString(), QString()});
        watchTermination(); // after the database library's own handlers, which it chains to
        core::upgradeSystemDatabase(*t.main);
    } catch (const db::DbError& e) {
        throw CliError(QStringLiteral("cannot open %1: %2").arg(db::connectionName(t.server, t.mainDb), e.oneLine()));
    }
    const QStringList years = core::firmYears(*t.main);
    // A given year is trimmed and must be one of the firm's years. Without --year the last year in
    // the list is taken, and an empty list leaves the year empty.
    if (args.values.contains(QStringLiteral("year"))) {
        t.year = args.value(QStringLiteral("year")).trimmed();
        if (!years.contains(t.year)) throw CliError(QStringLiteral("the year %1 is not one of the firm's years").arg(t.year));
    } else if (!years.isEmpty()) {
        t.year = years.last();
    }
    return t;
}

} // namespace kv::cli
