// kvadmin post and unpost: a day's receipts become one journal voucher with the accounts' totals,
// a day with nothing left to post is an error, and unpost takes the voucher back.
#include "KvadminRun.h"
#include "db/Connection.h"
#include "support/TestDb.h"
#include <gtest/gtest.h>

using namespace kv;

TEST(PostCommand, PostsADayAndTakesItBack)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        db::Transaction tr(*year);
        tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values"
                                  " (901, '2026-04-02', '120004', '110001', 75.5, 'دفعة', 'نقدية', 0)"));
        tr.commit();
    }
    // Read with an attachment of its own each time: the embedded engine lets one process at a time
    // have the database open, and kvadmin is another process.
    const auto value = [&](const QString& sql) {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        return test::scalarText(*year, sql);
    };
    const QString before = value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'"));
    const QStringList db{QStringLiteral("--data"), f.dir};

    const test::Ran posted = test::runKvadmin(QStringList{QStringLiteral("post"), QStringLiteral("receipts"),
                                                          QStringLiteral("--date"), QStringLiteral("2026-04-02")} + db);
    ASSERT_EQ(posted.status, 0) << posted.err.toStdString();
    const QString number = value(QStringLiteral("select POSTED from RECPT where RVNO = 901"));
    EXPECT_NE(number, QStringLiteral("0"));
    EXPECT_TRUE(posted.out.contains(QStringLiteral("journal voucher ") + number)) << posted.out.toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS where TRNO = ") + number), QStringLiteral("2"));
    EXPECT_NE(value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'")), before);

    const test::Ran again = test::runKvadmin(QStringList{QStringLiteral("post"), QStringLiteral("receipts"),
                                                         QStringLiteral("--date"), QStringLiteral("2026-04-02")} + db);
    EXPECT_EQ(again.status, 1);
    const test::Ran badDate = test::runKvadmin(QStringList{QStringLiteral("post"), QStringLiteral("receipts")} + db);
    EXPECT_NE(badDate.status, 0);

    const test::Ran back = test::runKvadmin(QStringList{QStringLiteral("unpost"), number} + db);
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_EQ(value(QStringLiteral("select POSTED from RECPT where RVNO = 901")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'")), before);
}
