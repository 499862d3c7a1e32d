// kvadmin post and unpost: a day's receipts become one journal voucher with the accounts' totals,
// a day with nothing left to post is an error, and unpost takes the voucher back.
#include "KvadminRun.h"
#include "db/Connection.h"
#include "core/Money.h"
#include "masters/AccountTotals.h"
#include <QFile>
#include <QTemporaryDir>
#include "support/TestDb.h"
#include <gtest/gtest.h>

using namespace kv;

TEST(PostCommand, PostsADayAndTakesItBack)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    {
        // Done inside its own block so the connection closes before kvadmin, a separate process,
        // needs the database.
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        db::Transaction tr(*year);
        // Receipt 901 starts unposted (POSTED 0) and credits account 120004 with 75.5, so it is
        // the one receipt expected to post.
        tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values"
                                  " (901, '2026-04-02', '120004', '110001', 75.5, 'دفعة', 'نقدية', 0)"));
        // From an account no longer on file: left out, as the posting dialog leaves it out.
        tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values"
                                  " (902, '2026-04-02', '999991', '110001', 20, 'دفعة', 'نقدية', 0)"));
        // The rows must be committed here, or kvadmin would not see them.
        tr.commit();
    }
    // Read with an attachment of its own each time: the embedded engine lets one process at a time
    // have the database open, and kvadmin is another process.
    const auto value = [&](const QString& sql) {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        return test::scalarText(*year, sql);
    };
    // Account 120004's totals are kept as one "DR/CR" text, so a single string comparison later
    // shows both the change and the exact restore.
    const QString before = value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'"));
    const QStringList db{QStringLiteral("--data"), f.dir};

    const test::Ran posted = test::runKvadmin(QStringList{QStringLiteral("post"), QStringLiteral("receipts"),
                                                          QStringLiteral("--date"), QStringLiteral("2026-04-02")} + db);
    ASSERT_EQ(posted.status, 0) << posted.err.toStdString();
    // After posting, POSTED holds the journal voucher number instead of 0; that number is reused
    // below for the output check, the journal count and the unpost.
    const QString number = value(QStringLiteral("select POSTED from RECPT where RVNO = 901"));
    EXPECT_NE(number, QStringLiteral("0"));
    EXPECT_TRUE(posted.out.contains(QStringLiteral("posted 1 receipts"))) << posted.out.toStdString();
    EXPECT_TRUE(posted.out.contains(QStringLiteral("journal voucher ") + number)) << posted.out.toStdString();
    EXPECT_TRUE(posted.out.contains(QStringLiteral("left out, still unposted: 902"))) << posted.out.toStdString();
    // The left-out message carries the missing account and the amount with two decimals, so
    // receipt 902's 20 shows as 20.00.
    EXPECT_TRUE(posted.err.contains(QStringLiteral("receipt 902 left out: رقم الحساب غير موجود (999991 20.00)")))
        << posted.err.toStdString();
    EXPECT_EQ(value(QStringLiteral("select POSTED from RECPT where RVNO = 902")), QStringLiteral("0"));
    // The single posted receipt gives two journal lines under its voucher number; the left-out
    // receipt adds none.
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS where TRNO = ") + number), QStringLiteral("2"));
    EXPECT_NE(value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'")), before);

    const test::Ran again = test::runKvadmin(QStringList{QStringLiteral("post"), QStringLiteral("receipts"),
                                                         QStringLiteral("--date"), QStringLiteral("2026-04-02")} + db);
    // Receipt 902 is still unposted, yet a second post of the day fails with status 1, because a
    // left-out receipt does not count as something to post.
    EXPECT_EQ(again.status, 1);
    const test::Ran badDate = test::runKvadmin(QStringList{QStringLiteral("post"), QStringLiteral("receipts")} + db);
    // Without --date the command must fail, but only a nonzero status is checked, not which one.
    EXPECT_NE(badDate.status, 0);

    // unpost is given the voucher number read from RECPT, not a receipt number.
    const test::Ran back = test::runKvadmin(QStringList{QStringLiteral("unpost"), number} + db);
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_EQ(value(QStringLiteral("select POSTED from RECPT where RVNO = 901")), QStringLiteral("0"));
    // Unposting restores 120004's totals exactly, both DR and CR.
    EXPECT_EQ(value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'")), before);
}

// Receipts and payments brought in from files are numbered, touch no account, and post their day;
// the accounts then agree with their documents and journal lines.
TEST(PostCommand, ImportedReceiptsAndPaymentsPostTheirDay)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    // The temporary folder and the CSV files in it are removed when the test ends.
    QTemporaryDir tmp;
    // Writes the given bytes to a file in the temporary folder and returns its path; EXPECT rather
    // than ASSERT is used because this lambda returns a value.
    const auto file = [&](const char* name, const char* text) {
        const QString path = tmp.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return path;
    };
    const QStringList db{QStringLiteral("--data"), f.dir};
    const auto value = [&](const QString& sql) {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        return test::scalarText(*year, sql);
    };
    const QString before = value(QStringLiteral("select sum(DR) || '/' || sum(CR) from ACCT"));
    // Two receipts, A and B; B leaves TIRMS and CHKNO empty, so empty optional columns must be
    // accepted.
    const test::Ran receipts = test::runKvadmin(
        QStringList{QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("receipt"),
                    file("r.csv", "DOC,TRDATE,ACCTNO,CR,TIRMS,CHKNO,DESCR\n"
                                  "A,2026-05-03,120004,120.5,شـيـك,777,دفعة\n"
                                  "B,2026-05-03,120003,80,,,سداد\n")} + db);
    ASSERT_EQ(receipts.status, 0) << receipts.err.toStdString();
    const test::Ran payments = test::runKvadmin(
        QStringList{QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("payment"),
                    file("p.csv", "DOC,TRDATE,DESC2,ACCTNO,DR,DESCR\n"
                                  "P,2026-05-03,مصروفات,610001,30,نقل\n"
                                  "P,2026-05-03,,200005,70,دفعة\n")} + db);
    ASSERT_EQ(payments.status, 0) << payments.err.toStdString();
    // A file without a TRDATE column and with a zero CR is refused with status 1.
    const test::Ran bad = test::runKvadmin(
        QStringList{QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("receipt"),
                    file("bad.csv", "DOC,ACCTNO,CR\nX,120004,0\n")} + db);
    EXPECT_EQ(bad.status, 1);
    // Only A and B are on this day; the refused file has no TRDATE column, so it could not add a
    // row here.
    EXPECT_EQ(value(QStringLiteral("select count(*) from RECPT where TRDATE = '2026-05-03'")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select DR from PAID where TRDATE = '2026-05-03'")), QStringLiteral("100.00"));
    // The cheque number from receipt A's CHKNO column is stored with that receipt.
    EXPECT_EQ(value(QStringLiteral("select CHKNO from RECPT where CR = 120.5")), QStringLiteral("777"));
    EXPECT_EQ(value(QStringLiteral("select sum(DR) || '/' || sum(CR) from ACCT")), before);

    // Receipts are posted first, then payments, each for the same day; each run must succeed on
    // its own.
    for (const char* kind : {"receipts", "payments"}) {
        const test::Ran posted = test::runKvadmin(QStringList{QStringLiteral("post"), QString::fromLatin1(kind),
                                                              QStringLiteral("--date"), QStringLiteral("2026-05-03")} + db);
        ASSERT_EQ(posted.status, 0) << posted.err.toStdString();
    }
    // The count covers every journal line of that day, from both postings together.
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS where TRDATE = '2026-05-03'")), QStringLiteral("7")); // 2 × 2 + 2 + 1
    // A notice changes its account at once (dated as typed: the demo's documents run up to today).
    {
        // The switch for notices lives in the main database's FIRM table, not the year database,
        // and is set on every FIRM row.
        auto main = db::Connection::open({QString(), f.mainDb(), {}, {}});
        db::Transaction tr(*main);
        tr.execute(QStringLiteral("update FIRM set DNOTC = 'T'"));
        tr.commit();
    }
    // 120004's DR is read only after posting, so the comparison isolates the notice's effect.
    const QString customer = value(QStringLiteral("select DR from ACCT where ACCTNO = '120004'"));
    const test::Ran notice = test::runKvadmin(
        QStringList{QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("notice"),
                    file("n.csv", "DOC,TRDATE,ACCTNO,DR,DESCR\nN1,2026-05-04,120004,15,تسوية\n")} + db);
    ASSERT_EQ(notice.status, 0) << notice.err.toStdString();
    // Amounts are compared as parsed Money rather than text, so formatting cannot affect the
    // check; the notice's DR of 15 must land on the account's DR.
    EXPECT_EQ(*core::Money::parse(value(QStringLiteral("select DR from ACCT where ACCTNO = '120004'"))),
              *core::Money::parse(customer) + core::Money::fromInt(15));
    // This connection is opened only after the last kvadmin run, so no other process has the
    // database open.
    auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
    db::Transaction tr(*year);
    // An empty list means every account's totals agree with its documents and journal lines.
    EXPECT_EQ(masters::accountsOffTheRule(tr), QStringList());
}

// The opening stock through kvadmin: posted once as purchase invoice 1, then taken back.
TEST(PostCommand, OpeningStock)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    const auto value = [&](const QString& sql) {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        return test::scalarText(*year, sql);
    };
    {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        db::Transaction tr(*year);
        // One opening-stock row is added for the item that sorts first: quantity 2 at unit cost
        // 10, with QUNITS copied from that item.
        tr.execute(QStringLiteral("insert into OPENSTK (ITEMNO, BALDATE, QTYIN, QTYIN2, QUNITS, UCOST) "
                                  "select first 1 ITEMNO, '2026-01-01', 2, 0, QUNITS, 10 from STOCK order by ITEMNO"));
        tr.commit();
    }
    // ONHAND of the same first item is read before and after, so the post and the unpost can be
    // seen.
    const QString before = value(QStringLiteral("select first 1 ONHAND from STOCK order by ITEMNO"));
    const QStringList db{QStringLiteral("--data"), f.dir};
    const test::Ran posted = test::runKvadmin(QStringList{QStringLiteral("post"), QStringLiteral("opening-stock")} + db);
    ASSERT_EQ(posted.status, 0) << posted.err.toStdString();
    EXPECT_TRUE(posted.out.contains(QStringLiteral("posted 1 opening-stock rows"))) << posted.out.toStdString();
    EXPECT_NE(value(QStringLiteral("select first 1 ONHAND from STOCK order by ITEMNO")), before);
    // Posting the opening stock again fails with status 1.
    EXPECT_EQ(test::runKvadmin(QStringList{QStringLiteral("post"), QStringLiteral("opening-stock")} + db).status, 1);
    const test::Ran back = test::runKvadmin(QStringList{QStringLiteral("unpost"), QStringLiteral("opening-stock")} + db);
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_EQ(value(QStringLiteral("select first 1 ONHAND from STOCK order by ITEMNO")), before);
    // After the unpost, no TRANS1 line remains for invoice 1.
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS1 where INVIN = 1")), QStringLiteral("0"));
}

// unpost of a number that posted nothing and is no journal voucher says so and fails, changing
// nothing; a posting whose journal voucher was deleted meanwhile still has its stamps cleared.
TEST(PostCommand, UnpostOfAMissingVoucher)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        db::Transaction tr(*year);
        // Receipt 901 is already stamped with voucher 41, but no journal voucher 41 is inserted.
        tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, POSTED) values"
                                  " (901, '2026-04-02', '120004', '110001', 75.5, 41)")); // voucher 41 deleted in the journal
        tr.commit();
    }
    const auto value = [&](const QString& sql) {
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        return test::scalarText(*year, sql);
    };
    // Account totals are kept so the end of the test can show that no case moved any account.
    const QString totals = value(QStringLiteral("select sum(DR) || '/' || sum(CR) from ACCT"));
    // The cases run in order and share the database, so each one's expected outcome depends on the
    // ones before it.
    const struct {
        const char* number;
        int status;
        const char* said;
        const char* posted; // RECPT 901 afterwards
    } cases[] = {
        {"987654", 1, "رقم المعاملة غير موجود", "41"},
        {"41", 0, "journal voucher 41 taken back", "0"},
        {"41", 1, "رقم المعاملة غير موجود", "0"}, // nothing of it is left
    };
    for (const auto& c : cases) {
        // The data folder is passed directly, and out and err are searched together, because
        // success and failure messages may go to either.
        const test::Ran r = test::runKvadmin({QStringLiteral("unpost"), QString::fromLatin1(c.number), QStringLiteral("--data"), f.dir});
        EXPECT_EQ(r.status, c.status) << c.number << ": " << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.said))) << c.number << ": " << (r.out + r.err).toStdString();
        EXPECT_EQ(value(QStringLiteral("select POSTED from RECPT where RVNO = 901")), QString::fromLatin1(c.posted)) << c.number;
    }
    // Neither the failed unposts nor clearing the stamp of the deleted voucher changed any
    // account's totals.
    EXPECT_EQ(value(QStringLiteral("select sum(DR) || '/' || sum(CR) from ACCT")), totals);
}
