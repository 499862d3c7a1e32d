// kvadmin as a user runs it: a separate process, its output and exit status, the files it leaves.
#include "KvadminRun.h"
#include "admin/FirmDbUser.h"
#include "core/DbLogin.h"
#include "core/Passwords.h"
#include "core/Rights.h"
#include "db/Connection.h"
#include "support/FileFaults.h"
#include "support/TestDb.h"
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using Outcome = kv::test::Ran;

Outcome kvadmin(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                const std::function<void(QProcess&)>& prepare = {}) {
    return kv::test::runKvadmin(args, env, prepare);
}

Outcome init(const QString& dir, const QString& year, QStringList extra = {}, const std::function<void(QProcess&)>& prepare = {}) {
    return kvadmin(QStringList{QStringLiteral("init"), dir, QStringLiteral("--year"), year,
                               QStringLiteral("--admin-password"), QStringLiteral("1234")} + extra,
                   QProcessEnvironment::systemEnvironment(), prepare);
}

QStringList lines(const QString& text) {
    QStringList l = text.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

const QStringList kFiles{QStringLiteral("MAIN.FDB"), QStringLiteral("AC.FDB"), QStringLiteral("AC2026.FDB")};

TEST(Kvadmin, InitCreatesTheThreeDatabasesAndPrintsAcDb) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/firm"); // not there yet: init makes it
    const Outcome r = init(dir, QStringLiteral("2026"));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const QString& f : kFiles) EXPECT_TRUE(QFileInfo(dir + '/' + f).size() > 0) << f.toStdString();

    const QStringList acDb = lines(r.out);
    ASSERT_EQ(acDb.size(), 4) << r.out.toStdString();
    EXPECT_EQ(acDb[0], QString());                     // embedded engine: no server
    EXPECT_EQ(acDb[1], dir + QStringLiteral("/MAIN.FDB"));
    EXPECT_EQ(acDb[2], dir);
    EXPECT_FALSE(acDb[3].isEmpty());
}

TEST(Kvadmin, InitRefusesAnOccupiedFolderAndChangesNothing) {
    QTemporaryDir tmp;
    ASSERT_EQ(init(tmp.path(), QStringLiteral("2026")).status, 0);
    std::map<QString, std::pair<qint64, QDateTime>> before;
    for (const QString& f : QDir(tmp.path()).entryList(QDir::Files)) {
        const QFileInfo fi(tmp.path() + '/' + f);
        before[f] = {fi.size(), fi.lastModified()};
    }

    // The same year again, and another year whose own file is absent but MAIN.FDB is there.
    for (const QString& year : {QStringLiteral("2026"), QStringLiteral("2027")}) {
        const Outcome r = init(tmp.path(), year, {QStringLiteral("--demo")});
        EXPECT_NE(r.status, 0) << year.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QStringLiteral("exists"))) << r.err.toStdString();
    }
    std::map<QString, std::pair<qint64, QDateTime>> after;
    for (const QString& f : QDir(tmp.path()).entryList(QDir::Files)) {
        const QFileInfo fi(tmp.path() + '/' + f);
        after[f] = {fi.size(), fi.lastModified()};
    }
    EXPECT_EQ(before, after);
}

// Every file and folder under `root`, hidden ones too, one a line.
std::string tree(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        out << QDir(root).relativeFilePath(fi.filePath()) + (fi.isDir() ? QStringLiteral("/") : QString());
    }
    out.sort();
    return out.join('\n').toStdString();
}

qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

// However far a failed init got, it leaves no database behind and init can simply run again; a
// failure it could report leaves the place exactly as it was.
TEST(Kvadmin, AFailedInitLeavesNothingBehind) {
    // File size limits that stop the creation inside MAIN.FDB and inside AC.FDB, from the sizes
    // of a new folder (the demo's MAIN.FDB also holds its signed invoices); the last step fails
    // after the demo data. The embedded engine itself needs about 1 MiB for its lock file.
    QTemporaryDir ref;
    ASSERT_EQ(init(ref.path(), QStringLiteral("2026")).status, 0);
    const qint64 lockFile = 1 << 20, main = sizeOf(ref.filePath(QStringLiteral("MAIN.FDB"))),
                 tmpl = sizeOf(ref.filePath(QStringLiteral("AC.FDB")));
    ASSERT_TRUE(lockFile < main && main < tmpl) << main << ' ' << tmpl;
    const QString fullDevice = kv::test::deviceNode("full");

    struct Case {
        const char* what;
        rlim_t limit;     // 0: none
        bool demo;
        bool existing;    // the folder is there already, with a file of its own
        const char* says; // in the message
    };
    const Case cases[] = {
        {"MAIN.FDB cut short", rlim_t((lockFile + main) / 2), false, false, "MAIN.FDB"},
        {"AC.FDB cut short", rlim_t((main + tmpl) / 2), false, true, "AC.FDB"},
        {"the AcDb.txt lines to a full disk", 0, true, true, "standard output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.limit == 0 && fullDevice.isEmpty()) continue; // no device node that is safe to write
        QTemporaryDir tmp;
        const QString dir = tmp.path() + (c.existing ? QStringLiteral("/firm") : QStringLiteral("/new/firm"));
        if (c.existing) {
            ASSERT_TRUE(QDir().mkpath(dir));
            QFile own(dir + QStringLiteral("/notes.txt"));
            ASSERT_TRUE(own.open(QIODevice::WriteOnly));
            own.write("the firm's own file");
        }
        const std::string before = tree(tmp.path());
        const Outcome r = init(dir, QStringLiteral("2026"), c.demo ? QStringList{QStringLiteral("--demo")} : QStringList{},
                               [&](QProcess& p) {
                                   if (c.limit) kv::test::limitFileSize(p, c.limit);
                                   else p.setStandardOutputFile(fullDevice);
                               });
        EXPECT_NE(r.status, 0);
        for (const QString& f : kFiles) EXPECT_FALSE(QFileInfo::exists(dir + '/' + f)) << f.toStdString();
        if (r.status == 1) { // not ended by the engine aborting the process
            EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
            EXPECT_EQ(tree(tmp.path()), before);
        }

        const Outcome again = init(dir, QStringLiteral("2026"));
        EXPECT_EQ(again.status, 0) << again.err.toStdString();
        QStringList expected = QString::fromStdString(before).split('\n', Qt::SkipEmptyParts);
        if (!c.existing) expected << QStringLiteral("new/") << QStringLiteral("new/firm/");
        for (const QString& f : kFiles) expected << QDir(tmp.path()).relativeFilePath(dir + '/' + f);
        expected.removeDuplicates();
        expected.sort();
        EXPECT_EQ(tree(tmp.path()), expected.join('\n').toStdString()); // and nothing of the failed run
    }
}

TEST(Kvadmin, HelpDocumentsEveryCommand) {
    for (const QStringList& args : {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("help")}}) {
        const Outcome r = kvadmin(args);
        EXPECT_EQ(r.status, 0);
        for (const char* word : {"init", "years", "--year", "--admin-password", "--demo", "--data", "--server", "KV_CONFIG_DIR"})
            EXPECT_TRUE(r.out.contains(QLatin1String(word))) << word;
    }
    const Outcome one = kvadmin({QStringLiteral("years"), QStringLiteral("--help")});
    EXPECT_EQ(one.status, 0);
    EXPECT_TRUE(one.out.contains(QStringLiteral("kvadmin years"))) << one.out.toStdString();
}

TEST(Kvadmin, YearsFindsTheFolderByOptionOrByAcDb) {
    QTemporaryDir tmp;
    const QString data = tmp.path() + QStringLiteral("/data");
    const Outcome created = init(data, QStringLiteral("1447"));
    ASSERT_EQ(created.status, 0) << created.err.toStdString();
    // The AcDb.txt the program reads, in the folder KV_CONFIG_DIR names.
    QFile acDb(tmp.path() + QStringLiteral("/AcDb.txt"));
    ASSERT_TRUE(acDb.open(QIODevice::WriteOnly));
    acDb.write(created.out.toUtf8());
    acDb.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_CONFIG_DIR"), tmp.path());

    const struct {
        QStringList args;
        QProcessEnvironment env;
    } cases[] = {
        {{QStringLiteral("years"), QStringLiteral("--data"), data}, QProcessEnvironment::systemEnvironment()},
        {{QStringLiteral("years"), QStringLiteral("--data=") + data, QStringLiteral("--year"), QStringLiteral("1447")},
         QProcessEnvironment::systemEnvironment()},
        {{QStringLiteral("years")}, env},
    };
    for (const auto& c : cases) {
        const Outcome r = kvadmin(c.args, c.env);
        EXPECT_EQ(r.status, 0) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("1447\n"));
    }

    // A listing that cannot be written (standard output on a full disk) is a failure.
    if (const QString full = kv::test::deviceNode("full"); !full.isEmpty()) {
        const Outcome r = kvadmin({QStringLiteral("years"), QStringLiteral("--data"), data}, QProcessEnvironment::systemEnvironment(),
                                  [&](QProcess& p) { p.setStandardOutputFile(full); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String("cannot write the standard output: No space left"))) << r.err.toStdString();
    }
}

TEST(Kvadmin, WrongUseFailsWithAMessage) {
    QTemporaryDir tmp;
    const QString empty = tmp.path() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    const QStringList cases[] = {
        {QStringLiteral("frobnicate")},
        {},
        {QStringLiteral("init"), QStringLiteral("--year"), QStringLiteral("2026")},                   // no folder
        {QStringLiteral("init"), empty, QStringLiteral("--admin-password"), QStringLiteral("1")},     // no year
        {QStringLiteral("init"), empty, QStringLiteral("--year"), QStringLiteral("2026")},            // no password, no terminal
        {QStringLiteral("init"), empty, QStringLiteral("--year"), QStringLiteral("26"), QStringLiteral("--admin-password"), QStringLiteral("1")},
        {QStringLiteral("init"), empty, QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--admin-password"), QString(65, QLatin1Char('7'))},
        {QStringLiteral("years"), QStringLiteral("--bogus")},
        {QStringLiteral("years"), QStringLiteral("--data"), empty},                                   // no MAIN.FDB there
    };
    for (const QStringList& args : cases) {
        const Outcome r = kvadmin(args);
        EXPECT_NE(r.status, 0) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_TRUE(QDir(empty).isEmpty());
}

std::map<QString, QString> row(kv::db::Transaction& tr, const QString& sql) {
    kv::db::Query q(tr, sql);
    q.execute();
    std::map<QString, QString> out;
    if (!q.next()) return out;
    for (int i = 0; i < q.columnCount(); ++i) out[q.columnName(i)] = q.text(q.columnName(i));
    return out;
}

QString grantedRights(kv::db::Transaction& tr, const QString& user) {
    kv::db::Query q(tr, QStringLiteral("select * from SUSERS where USERNM = :U"));
    q.bind(QStringLiteral("U"), user);
    q.execute();
    if (!q.next()) return QStringLiteral("<no user>");
    QStringList granted;
    for (int i = 0; i < kv::core::RightCount; ++i) {
        const QString col = kv::core::rightColumn(kv::core::rightAt(i));
        if (q.text(col) == QLatin1String("T")) granted << col;
    }
    return granted.size() == kv::core::RightCount ? QStringLiteral("all") : granted.join(' ');
}

TEST(Kvadmin, DemoFirmHasItsDataAndAnOperator) {
    QTemporaryDir tmp;
    const Outcome r = init(tmp.path(), QStringLiteral("2026"), {QStringLiteral("--demo")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();

    auto main = kv::db::Connection::open({QString(), tmp.path() + QStringLiteral("/MAIN.FDB"), QString(), QString()});
    kv::db::Transaction tr(*main);
    auto firm = row(tr, QStringLiteral("select FIRMNAME, TAXCODE, COSTPR, SELUNIT, ARTNUM, SELFORM, VATPER, "
                                       "ISSALR, PHEADER, NQSLD, XQSEL, BCUSE from FIRM"));
    EXPECT_FALSE(firm["FIRMNAME"].isEmpty());
    EXPECT_EQ(firm["TAXCODE"].size(), 15);
    const std::map<QString, QString> settings{{"COSTPR", "1"}, {"SELUNIT", "2"}, {"ARTNUM", "2"}, {"SELFORM", "0"},
                                              {"ISSALR", "T"}, {"PHEADER", "T"}, {"NQSLD", "F"}, {"XQSEL", "F"},
                                              {"BCUSE", "F"}};
    for (const auto& [col, v] : settings) EXPECT_EQ(firm[col], v) << col.toStdString();
    EXPECT_DOUBLE_EQ(firm["VATPER"].toDouble(), 15.0);
    EXPECT_FALSE(row(tr, QStringLiteral("select BRNAME, NOTES from BRANCH"))["BRNAME"].isEmpty());
    EXPECT_EQ(row(tr, QStringLiteral("select CYEAR from YEARS"))["CYEAR"], QStringLiteral("2026"));

    EXPECT_EQ(grantedRights(tr, QStringLiteral("<المشرف>")), QStringLiteral("all"));
    EXPECT_EQ(grantedRights(tr, QStringLiteral("سالم")), QStringLiteral("T05 T07 T16 R04 R14"));
    // Passwords are stored as hashes, never as typed.
    auto salem = row(tr, QStringLiteral("select coalesce(USERID, '') as USERID, PWHASH from SUSERS where USERNM = 'سالم'"));
    EXPECT_EQ(salem["USERID"], QString());
    EXPECT_TRUE(salem["PWHASH"].startsWith(QStringLiteral("pbkdf2-sha256$"))) << salem["PWHASH"].toStdString();
    EXPECT_FALSE(salem["PWHASH"].contains(QStringLiteral("1111")));
    EXPECT_EQ(row(tr, QStringLiteral("select count(*) as N from REPINFO where USERNM = '<المشرف>'"))["N"], QStringLiteral("1"));
}

// The administrator's password may have up to 64 characters (a 65th is refused with the wrong uses).
TEST(Kvadmin, InitTakesAnAdministratorPasswordOfSixtyFourCharacters) {
    QTemporaryDir tmp;
    const QString password = QStringLiteral("كلمة سر المشرف الطويلة، 64 حرفا بالتمام: ").repeated(2).left(64);
    const Outcome r = kvadmin({QStringLiteral("init"), tmp.path(), QStringLiteral("--year"), QStringLiteral("2026"),
                               QStringLiteral("--admin-password"), password});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    auto main = kv::db::Connection::open({QString(), tmp.path() + QStringLiteral("/MAIN.FDB"), QString(), QString()});
    kv::db::Transaction tr(*main);
    EXPECT_TRUE(kv::core::verifyPassword(password, row(tr, QStringLiteral("select PWHASH from SUSERS where USERNM = '<المشرف>'"))["PWHASH"]));
}

// Creating the folder through the private server of the test run: the databases belong to a
// database user of the firm's own, made with the server administrator's login (ISC_USER and
// ISC_PASSWORD, which test.sh sets to the private server's SYSDBA); the workstations then find the
// firm's login in the environment or in a file that its owner alone can read.
TEST(Kvadmin, InitThroughTheServerMakesTheFirmsOwnUser) {
    const QString host = qEnvironmentVariable("KV_TEST_FB_SERVER");
    const QString base = qEnvironmentVariable("KV_TEST_FB_DIR");
    const QString sysdbaPassword = qEnvironmentVariable("ISC_PASSWORD");
    if (host.isEmpty() || base.isEmpty() || sysdbaPassword.isEmpty()) GTEST_SKIP() << "no private server (run through test.sh)";
    const kv::db::Login sysdba{qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")), sysdbaPassword};
    QTemporaryDir tmp(base + QStringLiteral("/cli-XXXXXX")), tmp2(base + QStringLiteral("/cli-XXXXXX")), cfg;
    ASSERT_TRUE(tmp.isValid() && tmp2.isValid() && cfg.isValid());
    const QString user = kv::admin::firmDbUserName(tmp.path());
    const QString user2 = kv::admin::firmDbUserName(tmp2.path()) + QStringLiteral("_B");
    struct DropUsers {
        QString host, base;
        kv::db::Login admin;
        QStringList users;
        ~DropUsers() {
            for (const QString& u : users) kv::admin::dropFirmDbUser(host, base, admin, u);
        }
    } dropUsers{host, base, sysdba, {user, user2}};

    // A generated password, shown once on stderr; the AcDb.txt lines on stdout.
    const Outcome r = init(tmp.path(), QStringLiteral("2026"), {QStringLiteral("--server"), host});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(lines(r.out).value(0), host);
    for (const QString& f : kFiles) EXPECT_TRUE(QFileInfo::exists(tmp.path() + '/' + f)) << f.toStdString();
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("database user (\\S+), password (\\S+)\n")).match(r.err);
    ASSERT_TRUE(shown.hasMatch()) << r.err.toStdString();
    EXPECT_EQ(shown.captured(1), user);
    const kv::db::Login firm{user, shown.captured(2)};
    EXPECT_GE(firm.password.size(), 16);

    // The workstation: AcDb.txt and the login file, no environment.
    QFile acDb(cfg.filePath(QStringLiteral("AcDb.txt")));
    ASSERT_TRUE(acDb.open(QIODevice::WriteOnly));
    acDb.write(r.out.toUtf8());
    acDb.close();
    const QString loginFile = cfg.filePath(QStringLiteral("AcDbUser.txt"));
    ASSERT_EQ(kv::core::writeDbLoginFile(loginFile, firm), QString());
    QProcessEnvironment ws = QProcessEnvironment::systemEnvironment();
    ws.remove(QStringLiteral("ISC_USER"));
    ws.remove(QStringLiteral("ISC_PASSWORD"));
    ws.insert(QStringLiteral("KV_CONFIG_DIR"), cfg.path());
    const Outcome years = kvadmin({QStringLiteral("years")}, ws);
    EXPECT_EQ(years.status, 0) << years.err.toStdString();
    EXPECT_EQ(years.out, QStringLiteral("2026\n"));
    // Its backup goes through the tool with the same login.
    const Outcome backup = kvadmin({QStringLiteral("backup"), cfg.filePath(QStringLiteral("bk"))}, ws);
    EXPECT_EQ(backup.status, 0) << backup.err.toStdString();

    // Every database is the firm user's.
    for (const QString& f : kFiles) {
        auto c = kv::db::Connection::open({host, tmp.path() + '/' + f, firm.user, firm.password});
        EXPECT_EQ(kv::test::scalarText(*c, QStringLiteral("select MON$OWNER from MON$DATABASE")), user) << f.toStdString();
    }

    // SYSDBA's password is in none of the firm's files.
    for (const QString& folder : {tmp.path(), cfg.path()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            EXPECT_FALSE(f.readAll().contains(sysdbaPassword.toUtf8())) << f.fileName().toStdString();
        }
    }

    // A login file others can read is refused, saying how to mend it; without any login a script
    // is told where to put one.
    ASSERT_TRUE(QFile::setPermissions(loginFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const Outcome exposed = kvadmin({QStringLiteral("years")}, ws);
    EXPECT_NE(exposed.status, 0);
    EXPECT_TRUE(exposed.err.contains(QStringLiteral("chmod 600 ") + loginFile)) << exposed.err.toStdString();
    QFile::remove(loginFile);
    const Outcome none = kvadmin({QStringLiteral("years")}, ws);
    EXPECT_NE(none.status, 0);
    EXPECT_TRUE(none.err.contains(QStringLiteral("ISC_PASSWORD")) && none.err.contains(loginFile)) << none.err.toStdString();
    // The environment serves as well.
    ws.insert(QStringLiteral("ISC_USER"), firm.user);
    ws.insert(QStringLiteral("ISC_PASSWORD"), firm.password);
    EXPECT_EQ(kvadmin({QStringLiteral("years")}, ws).out, QStringLiteral("2026\n"));

    // Again on the same folder: refused, and the firm's login still works.
    EXPECT_NE(init(tmp.path(), QStringLiteral("2026"), {QStringLiteral("--server"), host}).status, 0);
    EXPECT_EQ(kvadmin({QStringLiteral("years")}, ws).out, QStringLiteral("2026\n"));

    // A name and password given, written to a login file of the owner's alone, nothing shown.
    const QString loginFile2 = cfg.filePath(QStringLiteral("second.txt"));
    const Outcome r2 = init(tmp2.path(), QStringLiteral("2026"),
                            {QStringLiteral("--server"), host, QStringLiteral("--db-user"), user2, QStringLiteral("--db-password"),
                             QStringLiteral("Given-pw1"), QStringLiteral("--login-file"), loginFile2});
    ASSERT_EQ(r2.status, 0) << r2.err.toStdString();
    EXPECT_FALSE(r2.err.contains(QStringLiteral("Given-pw1")));
    EXPECT_EQ(QFileInfo(loginFile2).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    QFile written(loginFile2);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), user2 + QStringLiteral("\nGiven-pw1\n"));
    // Each firm's user reads its own tables only.
    auto other = kv::db::Connection::open({host, tmp.path() + QStringLiteral("/MAIN.FDB"), user2, QStringLiteral("Given-pw1")});
    EXPECT_THROW(kv::test::scalarText(*other, QStringLiteral("select count(*) from SUSERS")), kv::db::DbError);
}


// The server steps keep the server's databases in the firms' folder (DatabaseAccess = Restrict, as
// the private server of the test run has it): the firm's database user creates its next year there,
// and a database anywhere else the server could write is refused.
TEST(Kvadmin, TheFirmsDatabaseUserCreatesDatabasesInTheFirmsFolderOnly) {
    const QString host = qEnvironmentVariable("KV_TEST_FB_SERVER");
    const QString base = qEnvironmentVariable("KV_TEST_FB_DIR");
    const QString sysdbaPassword = qEnvironmentVariable("ISC_PASSWORD");
    if (host.isEmpty() || base.isEmpty() || sysdbaPassword.isEmpty()) GTEST_SKIP() << "no private server (run through test.sh)";
    const kv::db::Login sysdba{qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")), sysdbaPassword};
    QTemporaryDir firmDir(base + QStringLiteral("/acc-XXXXXX")), elsewhere;
    ASSERT_TRUE(firmDir.isValid() && elsewhere.isValid());
    const kv::db::Login firm{kv::admin::firmDbUserName(firmDir.path()) + QStringLiteral("_A"), QStringLiteral("Firm-pw-2026")};
    kv::admin::createFirmDbUser(host, firmDir.path(), sysdba, firm);
    struct DropUser {
        QString host, dir;
        kv::db::Login admin;
        QString user;
        ~DropUser() { kv::admin::dropFirmDbUser(host, dir, admin, user); }
    } dropUser{host, firmDir.path(), sysdba, firm.user};

    auto next = kv::db::Connection::create({host, firmDir.path() + QStringLiteral("/AC2027.FDB"), firm.user, firm.password});
    next->drop();
    for (const kv::db::Login& who : {firm, sysdba}) {
        const QString outside = elsewhere.path() + QStringLiteral("/X.FDB");
        EXPECT_THROW(kv::db::Connection::create({host, outside, who.user, who.password}), kv::db::DbError) << who.user.toStdString();
        EXPECT_FALSE(QFileInfo::exists(outside)) << who.user.toStdString();
    }
}

} // namespace
