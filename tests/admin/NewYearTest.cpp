// Opening the next year on the demo firm: the master files carried over (the template's own rows
// replaced), net balances as opening notices (none for a zero balance), the opening-stock rows by
// the unit split, the year's figures agreeing with their rules, and the switch; the refusals; and
// a failure half way that leaves no file, no YEARS row and the old year open.
#include "admin/NewYear.h"
#include "documents/OpeningStock.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "masters/AccountTotals.h"
#include "masters/StockRules.h"
#include "core/Startup.h"
#include "support/ServerFirm.h"
#include "support/TestDb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
