// kvadmin maintain: the named steps only, each reported with what it corrected; all of them when
// none is named, the average cost left out under the last-cost method. kvadmin backup and
// restore-check: a backup that checks out, and a file cut short that does not.
#include "KvadminRun.h"
#include "db/Connection.h"
#include "support/TestDb.h"
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

    {
        QFile c(file);
        ASSERT_TRUE(c.open(QIODevice::ReadWrite));
        c.resize(c.size() / 3);
    }
    const test::Ran cut = test::runKvadmin(QStringList{QStringLiteral("restore-check"), file} + db);
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(cut.out.contains(QStringLiteral("PROBLEM: the backup does not restore"))) << cut.out.toStdString();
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
