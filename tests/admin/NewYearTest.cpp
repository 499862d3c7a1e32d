// Opening the next year on the demo firm: the master files carried over (the template's own rows
// replaced), net balances as opening notices (none for a zero balance), the opening-stock rows by
// the unit split, the year's figures agreeing with their rules, and the switch; the refusals; and
// a failure half way that leaves no file, no YEARS row and the old year open.
#include "admin/NewYear.h"
#include "accounting/Posting.h"
#include "documents/OpeningStock.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "masters/AccountTotals.h"
#include "masters/StockRules.h"
#include "core/Startup.h"
#include "reports/Catalogue.h"
#include "reports/Runner.h"
#include "support/ServerFirm.h"
#include "support/TestDb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace kv;

namespace {

class NewYear : public test::DemoYearTest {
protected:
    void SetUp() override
    {
        test::DemoYearTest::SetUp();
        exec("update STOCK set ONHAND = 30, QTYIN = 30, UCOST = 1.5, QUNITS = 12, FSTOCK = 0 where ITEMNO = '10001'");
        exec("update STOCK set ONHAND = 0 where ITEMNO = '10002'");
        exec("update STOCK set ONHAND = -4 where ITEMNO = '11002'");
        exec("update ACCT set DR = 500, CR = 500 where ACCTNO = '120003'");
        exec("update ACCT set DR = 300, CR = 500 where ACCTNO = '120004'");
    }
    QString firm(const char* sql) { return test::scalarText(*session->FirmDB, QString::fromUtf8(sql)); }
};

// Account number -> net balance (debit positive) "0.00" of a query's two columns; accounts at 0
// left out.
QMap<QString, QString> netBalances(db::Connection& c, const QString& sql)
{
    db::Transaction tr(c);
    db::Query q(tr, QStringLiteral("select trim(A) as A, cast(sum(N) as numeric(18,2)) as N from (%1) where A is not null "
                                   "group by trim(A) having sum(N) <> 0").arg(sql));
    q.execute();
    QMap<QString, QString> out;
    while (q.next()) out.insert(q.text(QStringLiteral("A")), q.decimal(QStringLiteral("N"), 2).toString());
    return out;
}

// What every account's balance is by its documents, each receipt and payment counted itself
// (posted or not), a journal voucher only when it posted none of them: independent of the
// running totals and of the posting.
const char* const kBalanceByDocuments =
    "select ACCTNO as A, coalesce(INVTOT, 0) as N from TRANS3 "
    "union all select ACCTNO, coalesce(AMOUNT, 0) from TRANS2 "
    "union all select ACCTNO, -coalesce(INVTOT, 0) from TRANS1 "
    "union all select ACCTNO, -coalesce(INVTOT, 0) from TRANS4 "
    "union all select ACCTNO, coalesce(DR, 0) - coalesce(CR, 0) from NOTICE "
    "union all select ACCTNO, -CR from RECPT where CR > 0 "
    "union all select ACCTNO2, CR from RECPT where CR > 0 "
    "union all select d.ACCTNO, d.DR from PAIDD d join PAID p on p.PVNO = d.PVNO where p.DR > 0 "
    "union all select ACCTNO2, -DR from PAID where DR > 0 "
    "union all select t.ACCTNO, coalesce(t.DR, 0) - coalesce(t.CR, 0) from TRANS t "
    "where not exists (select 1 from RECPT r where r.POSTED = t.TRNO) and not exists (select 1 from PAID p where p.POSTED = t.TRNO)";

// The closing balance of an account's comprehensive statement over the whole year, debit positive.
QString statementClosing(const core::Session& s, const QString& account, int year)
{
    reports::Parameters p;
    p.ACCTNO1 = account;
    p.DATE1 = QDate(year, 1, 1);
    p.DATE2 = QDate(year, 12, 31);
    const reports::ReportResult r = reports::runReport(s, *reports::findReport(QStringLiteral("TAcRep0F")), p);
    QString dr, cr;
    for (const auto& [caption, value] : r.figures) {
        if (caption == QStringLiteral("رصـيـد مديـن")) dr = value;
        if (caption == QStringLiteral("رصـيـد دائـن")) cr = value;
    }
    return dr != QLatin1String("0.00") ? dr : cr == QLatin1String("0.00") ? cr : QLatin1Char('-') + cr;
}

} // namespace

TEST_F(NewYear, CarriesTheYearOverAndSwitches)
{
    const QString accounts = value("select count(*) from ACCT"), items = value("select count(*) from STOCK");
    const QString sections = value("select count(*) from BSFILE"), salesmen = value("select count(*) from SALREP");
    const QString nonZero = value("select count(*) from ACCT where coalesce(DR, 0) <> coalesce(CR, 0)");
    const QString positive = value("select count(*) from STOCK where ONHAND > 0");
    std::vector<QString> steps;
    const admin::NewYearResult r = admin::openNewYear(*session, {}, [&](const QString& s, int) { steps.push_back(s); });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.year, QStringLiteral("2027"));
    EXPECT_EQ(steps.front(), QStringLiteral("create"));
    EXPECT_EQ(steps.back(), QStringLiteral("register"));
    // Working in the new year, the latest.
    EXPECT_EQ(session->CurrYr, QStringLiteral("2027"));
    EXPECT_EQ(session->LastYr, QStringLiteral("2027"));
    EXPECT_TRUE(session->MainDB->name().endsWith(QStringLiteral("AC2027.FDB")));
    EXPECT_EQ(firm("select count(*) from YEARS where CYEAR = 2027"), QStringLiteral("1"));
    EXPECT_FALSE(QFileInfo::exists(folder_->dir + QStringLiteral("/AC2027.FDB.new")));

    // The master files, the template's sections replaced by the year's.
    EXPECT_EQ(value("select count(*) from ACCT"), accounts);
    EXPECT_EQ(value("select count(*) from STOCK"), items);
    EXPECT_EQ(value("select count(*) from BSFILE"), sections);
    EXPECT_EQ(value("select count(*) from SALREP"), salesmen);
    EXPECT_EQ(value("select count(*) from TRANS3"), QStringLiteral("0"));
    // Net balances and their notices: none for a zero balance.
    EXPECT_EQ(value("select DR || '/' || CR from ACCT where ACCTNO = '120003'"), QStringLiteral("0.00/0.00"));
    EXPECT_EQ(value("select DR || '/' || CR from ACCT where ACCTNO = '120004'"), QStringLiteral("0.00/200.00"));
    EXPECT_EQ(value("select count(*) from NOTICE where ACCTNO = '120003'"), QStringLiteral("0"));
    EXPECT_EQ(value("select TRDATE || ' ' || CR || ' ' || OBAL || ' ' || DESCR from NOTICE where ACCTNO = '120004'"),
              QStringLiteral("2027-01-01 200.00 1 رصـيد مدور في  2027/01/01"));
    EXPECT_EQ(value("select count(*) from NOTICE"), nonZero);
    EXPECT_EQ(r.notices, nonZero.toInt());
    EXPECT_EQ(value("select min(NOTENO) || '-' || max(NOTENO) || '/' || gen_id(NOTENO_GEN, 0) from NOTICE"),
              QStringLiteral("1-%1/%1").arg(nonZero));
    // The stock: a dozen box of 30 pieces opens as 2 boxes and 6 pieces at 18 a box; nothing for
    // none or less; the year's own figures start at 0.
    EXPECT_EQ(value("select QTYIN || '/' || QTYIN2 || '/' || QUNITS || '/' || UCOST || '/' || BALDATE from OPENSTK where ITEMNO = '10001'"),
              QStringLiteral("2.00/6.00/12.00/18.00/2027-01-01"));
    EXPECT_EQ(value("select count(*) from OPENSTK where ITEMNO in ('10002', '11002')"), QStringLiteral("0"));
    EXPECT_EQ(value("select count(*) from OPENSTK"), positive);
    EXPECT_EQ(value("select count(*) from STOCK where ONHAND <> 0 or QTYIN <> 0 or TOTCOST <> 0"), QStringLiteral("0"));
    {
        db::Transaction tr(*session->MainDB);
        EXPECT_TRUE(masters::accountsOffTheRule(tr).isEmpty());
        EXPECT_TRUE(masters::itemsOffTheirLines(tr).isEmpty());
    }

    // The opening-stock screen's transfer takes the same rows from 2026 again, in one piece.
    exec("delete from OPENSTK where ITEMNO = '10001'");
    const documents::TransferRun transfer = documents::transferOpeningStock(*session, false);
    ASSERT_TRUE(transfer.ok) << transfer.message.toStdString();
    EXPECT_EQ(transfer.rows, positive.toInt());
    EXPECT_EQ(value("select QTYIN || '/' || QTYIN2 || '/' || UCOST from OPENSTK where ITEMNO = '10001'"), QStringLiteral("2.00/6.00/18.00"));

    // Again: 2028 is free, but a file of that name is in the way.
    QFile block(folder_->dir + QStringLiteral("/AC2028.FDB"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    const admin::NewYearResult again = admin::openNewYear(*session, {});
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("New Year Db already exists."));
    EXPECT_EQ(firm("select count(*) from YEARS"), QStringLiteral("2"));
    // From an older year.
    session->CurrYr = QStringLiteral("2026");
    EXPECT_EQ(admin::checkNewYear(*session).message, QStringLiteral("يجب الانتقال إلى السنة الأخيرة أولا"));
}

TEST_F(NewYear, AFailureHalfWayLeavesNothing)
{
    // No 2025 to transfer the opening stock from: the table stays as it is.
    exec("insert into OPENSTK (ITEMNO, BALDATE, QTYIN, QTYIN2, QUNITS, UCOST) values ('10001', '2026-01-01', 1, 0, 12, 5)");
    EXPECT_EQ(documents::transferOpeningStock(*session, false).message, QStringLiteral("لا توجد سنوات سابقة"));
    EXPECT_EQ(value("select count(*) from OPENSTK"), QStringLiteral("1"));

    const QString yearsBefore = firm("select count(*) from YEARS");
    const admin::NewYearResult r = admin::openNewYear(*session, {}, [](const QString& step, int) {
        if (step == QLatin1String("STOCK")) throw std::runtime_error("the disk is full");
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("the disk is full"));
    EXPECT_EQ(firm("select count(*) from YEARS"), yearsBefore);
    const QStringList left = QDir(folder_->dir).entryList({QStringLiteral("AC2027*")});
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(session->CurrYr, QStringLiteral("2026"));
    EXPECT_EQ(value("select DR from ACCT where ACCTNO = '120004'"), QStringLiteral("300.00")); // the old year, as it was
    // And then it goes through.
    EXPECT_TRUE(admin::openNewYear(*session, {}).ok);
}

TEST_F(NewYear, CountedQuantitiesNameTheItemsNeverCounted)
{
    exec("update STOCK set FSTOCK = 24 where ITEMNO = '10001'");
    const QString uncounted = value("select count(*) from STOCK where ONHAND > 0 and coalesce(FSTOCK, 0) = 0");
    admin::NewYearOptions o;
    o.counted = true;
    const admin::NewYearResult r = admin::openNewYear(*session, o);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.neverCounted.size(), uncounted.toInt());
    EXPECT_EQ(value("select QTYIN || '/' || QTYIN2 from OPENSTK where ITEMNO = '10001'"), QStringLiteral("2.00/0.00"));
    EXPECT_EQ(value("select count(*) from OPENSTK"), QStringLiteral("1"));
}

// Through a server: the year is made by the server, dropped again after a failure.
TEST(NewYearOnAServer, MadeOrDropped)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    core::Session& s = *firm->s;
    const QString path = core::Startup(s).yearDatabasePath(QStringLiteral("2027"));
    const admin::NewYearResult failed = admin::openNewYear(s, {}, [](const QString& step, int) {
        if (step == QLatin1String("balances")) throw std::runtime_error("stopped");
    });
    EXPECT_FALSE(failed.ok);
    EXPECT_THROW(db::Connection::open({s.mServer, path, {}, {}}), db::DbError);
    EXPECT_EQ(test::scalarText(*s.FirmDB, QStringLiteral("select count(*) from YEARS")), QStringLiteral("1"));
    const admin::NewYearResult r = admin::openNewYear(s, {});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(s.CurrYr, QStringLiteral("2027"));
    EXPECT_EQ(test::scalarText(*s.MainDB, QStringLiteral("select count(*) from OPENSTK")), QString::number(r.openingRows));
}

// A receipt and a payment saved in the last days of the year and never posted: the statements
// show them, the accounts' totals do not. The year is refused while they are unposted, nothing
// changing; posting them first, every account opens the new year at its statement's closing
// balance, and at the balance its documents give.
TEST_F(NewYear, UnpostedReceiptsAndPaymentsArePostedBeforeTheBalancesAreCarried)
{
    {
        db::Transaction tr(*session->MainDB); // the fixture's balances, off their documents, as they were
        masters::rebuildAccountTotals(tr);
        tr.commit();
    }
    // One receipt of the year posted already, to be left as it is.
    exec("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values "
         "(9001, '2026-06-01', '120003', '110001', 200, 'دفعة', 'نقدية', 0)");
    ASSERT_TRUE(accounting::postDay(*session, accounting::listDay(*session, accounting::PostingKind::Receipts, QDate(2026, 6, 1))).ok);
    exec("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values "
         "(9002, '2026-12-30', '120004', '110001', 1500.50, 'دفعة', 'نقدية', 0)");
    exec("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values "
         "(9003, '2026-12-31', '120005', '110002', 75.25, 'تحويل', 'بنك', 0)");
    exec("insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (9001, '2026-12-31', '110001', 300, 'مصروفات', 0)");
    exec("insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR) values (9001, 1, '610001', 120, 'نقل')");
    exec("insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR) values (9001, 2, '200002', 180, 'دفعة مورد')");
    // A cancelled voucher (amount 0) is nothing to post.
    exec("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, POSTED) values (9004, '2026-12-31', '120006', '110001', 0, 0)");

    const QMap<QString, QString> byDocuments = netBalances(*session->MainDB, QString::fromLatin1(kBalanceByDocuments));
    QMap<QString, QString> statements; // every account no receipt or payment is received into or paid from
    QStringList accounts;
    {
        db::Transaction tr(*session->MainDB);
        db::Query q(tr, QStringLiteral("select trim(ACCTNO) as A from ACCT where ACCTNO not in (select ACCTNO2 from RECPT) "
                                       "and ACCTNO not in (select ACCTNO2 from PAID) order by ACCTNO"));
        q.execute();
        while (q.next()) accounts << q.text(QStringLiteral("A"));
    }
    for (const QString& a : accounts) statements.insert(a, statementClosing(*session, a, 2026));
    ASSERT_GT(statements.size(), 20);
    EXPECT_EQ(statements.value(QStringLiteral("120004")).toStdString(), byDocuments.value(QStringLiteral("120004")).toStdString());

    // Refused, naming what is unposted, changing nothing.
    const admin::NewYearCheck check = admin::checkNewYear(*session);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.message, QStringLiteral("توجد سندات قبض وصرف غير مرحلة (3). يجب ترحيلها قبل فتح السنة الجديدة"));
    QStringList listed;
    for (const accounting::UnpostedVoucher& v : check.unposted)
        listed << QStringLiteral("%1 %2 %3 %4 %5").arg(v.kind == accounting::PostingKind::Receipts ? "R" : "P").arg(v.number)
                      .arg(v.date.toString(Qt::ISODate), v.amount.toString(), v.acctNo);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("R 9002 2026-12-30 1500.50 120004"), QStringLiteral("R 9003 2026-12-31 75.25 120005"),
                                   QStringLiteral("P 9001 2026-12-31 300.00 110001")}));
    const admin::NewYearResult refused = admin::openNewYear(*session, {});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, check.message);
    EXPECT_EQ(firm("select count(*) from YEARS"), QStringLiteral("1"));
    EXPECT_TRUE(QDir(folder_->dir).entryList({QStringLiteral("AC2027*")}).isEmpty());
    EXPECT_EQ(value("select count(*) from RECPT where POSTED = 0 and CR > 0"), QStringLiteral("2"));

    admin::NewYearOptions o;
    o.postPending = true;
    EXPECT_TRUE(admin::checkNewYear(*session, o).ok);
    std::vector<QString> steps;
    const admin::NewYearResult r = admin::openNewYear(*session, o, [&](const QString& step, int) { steps.push_back(step); });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(steps.front(), QStringLiteral("post"));
    EXPECT_EQ(r.postedVouchers, 3);
    EXPECT_EQ(r.postings.size(), 3); // receipts of the 30th, receipts and payments of the 31st
    EXPECT_EQ(session->CurrYr, QStringLiteral("2027"));

    // The old year: everything posted, by one voucher per kind and day, the totals by the rule.
    {
        auto old = db::Connection::open({QString(), folder_->yearDb(), {}, {}});
        EXPECT_EQ(test::scalarText(*old, QStringLiteral("select count(*) from RECPT where POSTED = 0 and CR > 0")), QStringLiteral("0"));
        EXPECT_EQ(test::scalarText(*old, QStringLiteral("select count(*) from PAID where POSTED = 0 and DR > 0")), QStringLiteral("0"));
        EXPECT_EQ(test::scalarText(*old, QStringLiteral("select POSTED from RECPT where RVNO = 9004")), QStringLiteral("0"));
        db::Transaction tr(*old);
        EXPECT_TRUE(masters::accountsOffTheRule(tr).isEmpty());
    }
    // Every account opens at its statement's closing balance and at what its documents give.
    const QMap<QString, QString> opening =
        netBalances(*session->MainDB, QStringLiteral("select ACCTNO as A, DR - CR as N from NOTICE"));
    for (const QString& a : opening.keys() + byDocuments.keys())
        EXPECT_EQ(opening.value(a).toStdString(), byDocuments.value(a).toStdString()) << a.toStdString();
    for (const QString& a : accounts)
        EXPECT_EQ(opening.value(a, QStringLiteral("0.00")).toStdString(), statements.value(a).toStdString()) << a.toStdString();
    // The customer of the receipt of 1,500.50 that was left unposted.
    EXPECT_EQ(opening.value(QStringLiteral("120004")).toStdString(), statements.value(QStringLiteral("120004")).toStdString());
}

// Through a server a run killed at any step leaves its database behind, unregistered; the next
// run knows it as its own and makes the year again. Each round opens the year after the last.
TEST(NewYearOnAServer, ARunKilledHalfWayIsMadeAgainByTheNext)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    core::Session& s = *firm->s;
    for (const char* step : {"create", "ACCT", "register"}) {
        SCOPED_TRACE(step);
        const QString year = QString::number(s.CurrYr.toInt() + 1);
        const QString path = core::Startup(s).yearDatabasePath(year);
        QProcess client;
        client.start(QStringLiteral(KV_NEWYEAR_CLIENT_PATH), {s.mServer, firm->mainDb, QString::fromLatin1(step)});
        ASSERT_TRUE(client.waitForStarted());
        QByteArray out;
        while (!out.contains(step) && client.waitForReadyRead(60000)) out += client.readAllStandardOutput();
        ASSERT_TRUE(out.contains(step)) << client.readAllStandardError().toStdString();
        client.kill(); // SIGKILL: no clean-up runs
        client.waitForFinished();
        EXPECT_NO_THROW(db::Connection::open({s.mServer, path, {}, {}})) << "the killed run's database is there";
        EXPECT_FALSE(core::firmYears(*s.FirmDB).contains(year));

        const admin::NewYearCheck c = admin::checkNewYear(s);
        EXPECT_TRUE(c.ok) << c.message.toStdString();
        EXPECT_TRUE(c.leftover);
        const admin::NewYearResult r = admin::openNewYear(s, {});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(s.CurrYr, year);
        EXPECT_TRUE(core::firmYears(*s.FirmDB).contains(year));
        EXPECT_EQ(test::scalarText(*s.MainDB, QStringLiteral("select count(*) from NOTICE")), QString::number(r.notices));
        EXPECT_EQ(test::scalarText(*s.MainDB, QStringLiteral("select count(*) from OPENSTK")), QString::number(r.openingRows));
        // Registered: no longer noted nor marked, so never taken for a leftover.
        EXPECT_EQ(test::scalarText(*s.FirmDB, QStringLiteral("select count(*) from NEWYR")), QStringLiteral("0"));
        EXPECT_EQ(test::scalarText(*s.MainDB, QStringLiteral("select cast(RDB$DESCRIPTION as varchar(200)) from RDB$DATABASE")), QString());
    }
}

// A database under the new year's name is removed only when a run of this firm noted the year and
// the database carries that run's mark, or is still without a table as the server makes it;
// anything else is refused and left as it is.
TEST(NewYearOnAServer, LeavesAloneADatabaseItDidNotMake)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    core::Session& s = *firm->s;
    struct Case {
        const char* what;
        bool noted, marked, table, removed;
    };
    const Case cases[] = {
        {"somebody's empty database", false, false, false, false},
        {"somebody's year", false, false, true, false},
        {"marked, but no run noted the year", false, true, true, false},
        {"noted, but a database with tables and no mark", true, false, true, false},
        {"noted, and killed while the server made it", true, false, false, true},
        {"noted and marked", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString year = QString::number(s.CurrYr.toInt() + 1);
        const QString path = core::Startup(s).yearDatabasePath(year);
        {
            auto db = db::Connection::create({s.mServer, path, {}, {}});
            if (c.marked) db->executeImmediate(QStringLiteral("COMMENT ON DATABASE IS '%1'").arg(admin::unfinishedMark(s, year)));
            if (c.table) db->executeImmediate(QStringLiteral("CREATE TABLE KEEPME (N INTEGER)"));
        }
        if (c.noted) {
            db::Transaction tr(*s.FirmDB);
            tr.execute(QStringLiteral("insert into NEWYR (CYEAR) values (:Y)"), {{"Y", db::Value(std::int64_t(year.toInt()))}});
            tr.commit();
        }
        const admin::NewYearResult r = admin::openNewYear(s, {});
        EXPECT_EQ(r.ok, c.removed) << r.message.toStdString();
        if (c.removed) {
            EXPECT_EQ(s.CurrYr, year);
            EXPECT_EQ(test::scalarText(*s.MainDB, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'KEEPME'")),
                      QStringLiteral("0"));
            continue;
        }
        EXPECT_EQ(r.message, QStringLiteral("New Year Db already exists."));
        EXPECT_FALSE(core::firmYears(*s.FirmDB).contains(year));
        auto kept = db::Connection::open({s.mServer, path, {}, {}});
        if (c.table) {
            EXPECT_EQ(test::scalarText(*kept, QStringLiteral("select count(*) from KEEPME")), QStringLiteral("0"));
        }
        kept->drop();
        db::Transaction tr(*s.FirmDB);
        tr.execute(QStringLiteral("delete from NEWYR"));
        tr.commit();
    }
}
