// kvadmin maintain: the named steps only, each reported with what it corrected; all of them when
// none is named, the costs left out under the last-cost method unless named. kvadmin backup and
// restore-check: a backup that checks out, one without its checksum that is not called good, a
// file cut short that does not; a killed backup's tool and parts; why a backup could not be written.
#include "KvadminRun.h"
#include "db/Connection.h"
#include "support/TestDb.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace kv;

TEST(MaintainCommand, RepairsTheNamedStepsOnly)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    const auto exec = [&](const QString& sql, bool firm = false) {
        auto year = db::Connection::open({QString(), firm ? f.mainDb() : f.yearDb(), {}, {}});
        db::Transaction tr(*year);
        tr.execute(sql);
        tr.commit();
    };
    const auto value = [&](const QString& sql) {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        return test::scalarText(*year, sql);
    };
    const QString dr = value(QStringLiteral("select DR from ACCT where ACCTNO = '120004'"));
    const QString onhand = value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10001'"));
    exec(QStringLiteral("update ACCT set DR = DR + 100 where ACCTNO = '120004'"));
    exec(QStringLiteral("update STOCK set ONHAND = ONHAND + 3 where ITEMNO = '10001'"));
    const QStringList db{QStringLiteral("--data"), f.dir};

    const test::Ran accounts = test::runKvadmin(QStringList{QStringLiteral("maintain"), QStringLiteral("--accounts")} + db);
    ASSERT_EQ(accounts.status, 0) << accounts.err.toStdString();
    EXPECT_TRUE(accounts.out.contains(QStringLiteral("accounts: 1 accounts corrected"))) << accounts.out.toStdString();
    EXPECT_FALSE(accounts.out.contains(QStringLiteral("stock:")));
    EXPECT_EQ(value(QStringLiteral("select DR from ACCT where ACCTNO = '120004'")), dr);
    EXPECT_NE(value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10001'")), onhand);

    exec(QStringLiteral("update FIRM set COSTPR = 2"), true);
    const test::Ran all = test::runKvadmin(QStringList{QStringLiteral("maintain")} + db);
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    for (const char* line : {"numbers: ", "stock: 1 items corrected", "accounts: nothing to correct", "costs: not rebuilt", "maintained 2026"})
        EXPECT_TRUE(all.out.contains(QString::fromLatin1(line))) << line << "\n" << all.out.toStdString();
    EXPECT_EQ(value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10001'")), onhand);
    // Named, the costs step runs under the firm's method and says which rule it applied.
    const test::Ran costs = test::runKvadmin(QStringList{QStringLiteral("maintain"), QStringLiteral("--costs")} + db);
    ASSERT_EQ(costs.status, 0) << costs.err.toStdString();
    EXPECT_TRUE(costs.out.contains(QStringLiteral("costs (last cost of the saves): nothing to correct"))) << costs.out.toStdString();
}

// A step that fails after others have run: the whole run is rolled back, so no step's count is
// printed (none of them was saved), and the failure is one line that says nothing was changed.
TEST(MaintainCommand, AFailureLaterInTheRunPrintsNoCountOfWhatWasRolledBack)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
    const QString onhand = test::scalarText(*year, QStringLiteral("select ONHAND from STOCK where ITEMNO = '10001'"));
    year->executeImmediate(QStringLiteral("create exception E_TOTALS_LOCKED 'the account totals are locked'"));
    year->executeImmediate(QStringLiteral("create trigger TOTALS_LOCKED for ACCT before update as begin exception E_TOTALS_LOCKED; end"));
    {
        db::Transaction tr(*year);
        tr.execute(QStringLiteral("update STOCK set ONHAND = ONHAND + 3 where ITEMNO = '10001'"));
        tr.execute(QStringLiteral("insert into ACCT (ACCTNO, ACCTNAME, ACCTTYPE, DR, CR) values ('129999', 'x', '12', 5, 0)"));
        tr.commit();
    }
    year.reset();
    const test::Ran r = test::runKvadmin({QStringLiteral("maintain"), QStringLiteral("--data"), f.dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.out.contains(QStringLiteral("corrected"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("maintained"))) << r.out.toStdString();
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("the account totals are locked"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("nothing was changed"))) << r.err.toStdString();
    year = db::Connection::open({QString(), f.yearDb(), {}, {}});
    EXPECT_NE(test::scalarText(*year, QStringLiteral("select ONHAND from STOCK where ITEMNO = '10001'")), onhand);
}

// SIGTERM while a run is under way (here in a slow account update): kvadmin stops at once with one
// line that says so and that nothing of the run was saved, and nothing was.
TEST(MaintainCommand, SigtermStopsTheRunInOneLineAndChangesNothing)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        year->executeImmediate(QStringLiteral(
            "create trigger SLOW_TOTALS for ACCT before update as declare t timestamp; begin"
            " t = cast('now' as timestamp);"
            " while (datediff(second from t to cast('now' as timestamp)) < 60) do t = t; end"));
        db::Transaction tr(*year);
        tr.execute(QStringLiteral("insert into ACCT (ACCTNO, ACCTNAME, ACCTTYPE, DR, CR) values ('129999', 'x', '12', 5, 0)"));
        tr.commit();
    }
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(KVADMIN_PATH), {QStringLiteral("maintain"), QStringLiteral("--accounts"), QStringLiteral("--data"), f.dir});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForStarted());
    // Time enough to be inside the slow update even on a loaded machine or a sanitizer build (its
    // first row alone takes a minute); the run cannot end by itself meanwhile.
    EXPECT_FALSE(p.waitForFinished(8000)) << p.readAllStandardError().toStdString();
    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(45000));
    EXPECT_LT(clock.elapsed(), 30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()), err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_FALSE(out.contains(QStringLiteral("corrected"))) << out.toStdString();
    EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QStringLiteral("kvadmin: stopped by SIGTERM"))) << err.toStdString();
    auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
    EXPECT_EQ(test::scalarText(*year, QStringLiteral("select DR from ACCT where ACCTNO = '129999'")), QStringLiteral("5.00"));
}

TEST(BackupCommand, BackupAndRestoreCheck)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    const QString dir = test::freshDir(QStringLiteral("bkc"));
    const QStringList db{QStringLiteral("--data"), f.dir};
    const test::Ran backup = test::runKvadmin(QStringList{QStringLiteral("backup"), dir} + db);
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    const QString file = dir + QStringLiteral("/AC2026.FBK");
    EXPECT_TRUE(backup.out.contains(file)) << backup.out.toStdString();
    EXPECT_TRUE(backup.out.contains(QStringLiteral("backed up 1 database"))) << backup.out.toStdString();

    const test::Ran check = test::runKvadmin(QStringList{QStringLiteral("restore-check"), file} + db);
    EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("restore-check passed")));

    const test::Ran all = test::runKvadmin(QStringList{QStringLiteral("backup"), QStringLiteral("--all"), dir} + db);
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    for (const char* name : {"MAIN.FBK", "AC.FBK", "AC2026.FBK"}) EXPECT_TRUE(QFile::exists(dir + QLatin1Char('/') + QLatin1String(name))) << name;

    // A backup from before checksums: it restores, but is not called good.
    const QString old = dir + QStringLiteral("/old.fbk");
    ASSERT_TRUE(QFile::copy(file, old));
    const test::Ran unverified = test::runKvadmin(QStringList{QStringLiteral("restore-check"), old} + db);
    EXPECT_EQ(unverified.status, 1);
    EXPECT_TRUE(unverified.out.contains(QStringLiteral("restore-check UNVERIFIED"))) << unverified.out.toStdString();
    EXPECT_FALSE(unverified.out.contains(QStringLiteral("passed"))) << unverified.out.toStdString();

    {
        QFile c(file);
        ASSERT_TRUE(c.open(QIODevice::ReadWrite));
        c.resize(c.size() / 3);
    }
    const test::Ran cut = test::runKvadmin(QStringList{QStringLiteral("restore-check"), file} + db);
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(cut.out.contains(QStringLiteral("PROBLEM: the backup does not restore"))) << cut.out.toStdString();
}

namespace {

// A process that has not ended (an orphan that ended may linger as a zombie until it is reaped).
bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    const char state = close > 0 && close + 2 < line.size() ? line[close + 2] : 'X';
    return state != 'Z' && state != 'X';
}

} // namespace

// A backup killed half way: its tool does not go on writing, and the next run, whatever it backs
// up, clears the part files left behind.
TEST(BackupCommand, AKilledBackupTakesItsToolAlongAndTheNextRunClearsItsParts)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    const QString dir = test::freshDir(QStringLiteral("bkk"));
    // A backup tool that starts its file and then takes its time.
    const QString bin = test::freshDir(QStringLiteral("tool"));
    const QString pidFile = bin + QStringLiteral("/gbak.pid");
    {
        QFile tool(bin + QStringLiteral("/gbak"));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(QStringLiteral("#!/bin/sh\nfor last; do :; done\nprintf partial > \"$last\"\necho $$ > '%1'\nexec sleep 60\n")
                       .arg(pidFile)
                       .toUtf8());
        tool.close();
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KVADMIN_PATH), {QStringLiteral("backup"), QStringLiteral("--all"), dir, QStringLiteral("--data"), f.dir});
    ASSERT_TRUE(p.waitForStarted());
    QDeadlineTimer started(20000);
    while (!QFileInfo(pidFile).size() && !started.hasExpired()) QThread::msleep(20);
    QThread::msleep(50);
    QFile pf(pidFile);
    ASSERT_TRUE(pf.open(QIODevice::ReadOnly)) << "the backup tool did not start";
    const qint64 tool = pf.readAll().trimmed().toLongLong();
    ASSERT_GT(tool, 0);
    ASSERT_TRUE(alive(tool));
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();
    QDeadlineTimer gone(3000);
    while (alive(tool) && !gone.hasExpired()) QThread::msleep(20);
    EXPECT_FALSE(alive(tool)) << "the backup tool outlived the backup";
    if (alive(tool)) ::kill(pid_t(tool), SIGKILL);
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/MAIN.FBK.part"))); // what a SIGKILL leaves

    // The next run, of the open year alone, with the real tool.
    const test::Ran next = test::runKvadmin({QStringLiteral("backup"), dir, QStringLiteral("--data"), f.dir});
    ASSERT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/AC2026.FBK")));
}

// A backup that cannot be written says why on one line, and what to do: a full disk, a folder
// that cannot be written. Each is a small file system of its own, mounted in a namespace of the
// test's own (skipped where namespaces are not allowed).
TEST(BackupCommand, AFullDiskOrAReadOnlyFolderIsSaidOnOneLine)
{
    const auto run = [](const QString& program, const QStringList& args, const QProcessEnvironment& env) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.closeWriteChannel();
        test::Ran r;
        if (!p.waitForFinished(120000)) return r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (run(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}, env).status != 0)
        GTEST_SKIP() << "no user and mount namespaces here";
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    // The engine's lock files where the namespace's user may write them.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), test::freshDir(QStringLiteral("fblock")));
    struct Case {
        const char* mount;
        const char* says; // %1 the folder
    } cases[] = {
        {"size=64k", "the disk holding %1 is full ("},
        {"ro", "cannot write into %1: Read-only file system; back up into a folder this user can write to"},
    };
    for (const Case& c : cases) {
        const QString target = test::freshDir(QStringLiteral("mnt"));
        const test::Ran r = run(QStringLiteral("unshare"),
                                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                 QStringLiteral("mount -t tmpfs -o \"$1\" tmpfs \"$2\" && exec \"$3\" backup \"$2\" --data \"$4\""),
                                 QStringLiteral("sh"), QLatin1String(c.mount), target, QStringLiteral(KVADMIN_PATH), f.dir},
                                env);
        EXPECT_EQ(r.status, 1) << c.mount << r.err.toStdString();
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << c.mount << "\n" << r.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("kvadmin: backup failed: "))) << lines[0].toStdString();
        const QString says = QString::fromLatin1(c.says).arg(target);
        EXPECT_TRUE(lines[0].contains(says)) << c.mount << "\n" << lines[0].toStdString() << "\nwanted " << says.toStdString();
    }
}

TEST(NewYearCommand, OpensTheNextYear)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    const QStringList db{QStringLiteral("--data"), f.dir};
    const test::Ran r = test::runKvadmin(QStringList{QStringLiteral("new-year")} + db);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("maintained 2026"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("opened 2027: 9 tables"))) << r.out.toStdString();
    const test::Ran years = test::runKvadmin(QStringList{QStringLiteral("years")} + db);
    EXPECT_TRUE(years.out.contains(QStringLiteral("2027"))) << years.out.toStdString();
    // From the older year: refused, nothing changed.
    const test::Ran old = test::runKvadmin(QStringList{QStringLiteral("new-year"), QStringLiteral("--year"), QStringLiteral("2026")} + db);
    EXPECT_EQ(old.status, 1);
    EXPECT_TRUE(old.err.contains(QStringLiteral("يجب الانتقال إلى السنة الأخيرة أولا"))) << old.err.toStdString();
}

// Unposted receipts and payments: new-year refuses and names them, changing nothing; with
// --post-pending it posts them and opens the year, whose opening balances then hold them.
TEST(NewYearCommand, PostsWhatIsUnpostedOnlyWhenAsked)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    const QStringList db{QStringLiteral("--data"), f.dir};
    const auto value = [&](const QString& path, const QString& sql) {
        auto c = db::Connection::open({QString(), path, {}, {}});
        return test::scalarText(*c, sql);
    };
    {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        db::Transaction tr(*year);
        tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values"
                                  " (9007, '2026-12-30', '120004', '110001', 1500.50, 'دفعة', 'نقدية', 0)"));
        tr.execute(QStringLiteral("insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (9008, '2026-12-31', '110001', 40, 'نقل', 0)"));
        tr.execute(QStringLiteral("insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR) values (9008, 1, '610001', 40, 'نقل')"));
        tr.commit();
    }
    const QString balance = value(f.yearDb(), QStringLiteral("select DR - CR from ACCT where ACCTNO = '120004'"));

    const test::Ran refused = test::runKvadmin(QStringList{QStringLiteral("new-year")} + db);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("توجد سندات قبض وصرف غير مرحلة (2)"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("receipt 9007 of 2026-12-30: 1500.50, account 120004"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("payment 9008 of 2026-12-31: 40.00, account 110001"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--post-pending"))) << refused.err.toStdString();
    EXPECT_FALSE(refused.out.contains(QStringLiteral("maintained"))) << "refused before the maintenance";
    EXPECT_FALSE(QFile::exists(f.dir + QStringLiteral("/AC2027.FDB")));
    EXPECT_EQ(value(f.mainDb(), QStringLiteral("select count(*) from YEARS")), QStringLiteral("1"));

    const test::Ran r = test::runKvadmin(QStringList{QStringLiteral("new-year"), QStringLiteral("--post-pending")} + db);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("posted 2 receipts and payments as journal vouchers "))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("opened 2027"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("next: kvadmin post opening-stock"))) << r.out.toStdString();
    EXPECT_EQ(value(f.yearDb(), QStringLiteral("select count(*) from RECPT where POSTED = 0")), QStringLiteral("0"));
    EXPECT_EQ(value(f.yearDb(), QStringLiteral("select count(*) from PAID where POSTED = 0")), QStringLiteral("0"));
    // The customer opens 2027 with the receipt taken off.
    const QString opening =
        value(f.dir + QStringLiteral("/AC2027.FDB"), QStringLiteral("select coalesce(sum(DR - CR), 0) from NOTICE where ACCTNO = '120004'"));
    EXPECT_DOUBLE_EQ(opening.toDouble(), balance.toDouble() - 1500.50);
}

TEST(UsersCommand, MigratePasswords)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    {
        auto main = db::Connection::open({QString(), f.mainDb(), {}, {}});
        db::Transaction tr(*main);
        tr.execute(QStringLiteral("insert into SUSERS (USERNM, USERID) values ('قديم', '4444')"));
        tr.commit();
    }
    const QStringList db{QStringLiteral("--data"), f.dir};
    const test::Ran r = test::runKvadmin(QStringList{QStringLiteral("users"), QStringLiteral("migrate-passwords")} + db);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("moved 1 password"))) << r.out.toStdString();
    auto main = db::Connection::open({QString(), f.mainDb(), {}, {}});
    EXPECT_EQ(test::scalarText(*main, QStringLiteral("select count(*) from SUSERS where coalesce(USERID, '') <> '' or coalesce(PWHASH, '') = ''")),
              QStringLiteral("0"));
}
