// The maintenance of a year: on a year built by saves it finds nothing to correct (the items'
// monthly figures the line triggers keep included); on a year damaged by SQL every total equals
// independent sums afterwards; the average cost; and the run's
// hold on the tables: it cannot start under a pending save, a save during the run fails as busy
// and is not counted, and a run killed half way leaves the old figures.
#include "admin/Maintenance.h"
#include "core/SchemaUpgrade.h"
#include "documents/DocumentKind.h"
#include "documents/IssueVoucher.h"
#include "documents/PurchaseInvoice.h"
#include "documents/ReturnVoucher.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "masters/AccountTotals.h"
#include "support/ServerFirm.h"
#include "support/TestDb.h"
#include <QProcess>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Items whose figures differ from the sums of their lines, computed item by item.
const char* const kItemsOffTheirLines =
    "select count(*) from STOCK s where "
    "s.QTYIN <> coalesce((select sum(cast(QIN as numeric(18,2))) from TRANS1D d where d.ITEMNO = s.ITEMNO), 0) "
    "or s.QTYOUT <> coalesce((select sum(cast(QOUT as numeric(18,2))) from TRANS2D d where d.ITEMNO = s.ITEMNO), 0) "
    "or s.QTYSOLD <> iif(coalesce(s.ARTNO, '') = 'LB', 0, "
    "   coalesce((select sum(cast(QSOLD as numeric(18,2))) from TRANS3D d where d.ITEMNO = s.ITEMNO), 0)) "
    "or s.QTYRET <> coalesce((select sum(cast(QRET as numeric(18,2))) from TRANS4D d where d.ITEMNO = s.ITEMNO), 0) "
    "or s.ONHAND <> s.QTYIN - s.QTYOUT - s.QTYSOLD + s.QTYRET "
    "or s.TOTCOST <> coalesce((select sum(cast(QTYIN * UCOST as numeric(18,2))) from TRANS1D d where d.ITEMNO = s.ITEMNO), 0)";

// Months of the items' figures that differ from their lines and years that differ from their
// months, computed row by row, and lines whose month has no row.
const char* const kItemMonthsOffTheirLines =
    "select (select count(*) from ITEMMON m where "
    "m.QIN <> coalesce((select sum(QIN) from TRANS1D d where d.INVIN <> 1 and d.ITEMNO = m.ITEMNO and d.TRDATE between m.MONTH1 and dateadd(-1 day to dateadd(1 month to m.MONTH1))), 0) "
    "or m.VIN <> coalesce((select sum(cast(QTYIN * UCOST as numeric(18,4))) from TRANS1D d where d.INVIN <> 1 and d.UCOST > 0 and d.ITEMNO = m.ITEMNO "
    "   and d.TRDATE between m.MONTH1 and dateadd(-1 day to dateadd(1 month to m.MONTH1))), 0) "
    "or m.QOUT <> coalesce((select sum(QOUT) from TRANS2D d where d.ITEMNO = m.ITEMNO and d.TRDATE between m.MONTH1 and dateadd(-1 day to dateadd(1 month to m.MONTH1))), 0) "
    "or m.QSOLD <> coalesce((select sum(QSOLD) from TRANS3D d where d.ITEMNO = m.ITEMNO and d.TRDATE between m.MONTH1 and dateadd(-1 day to dateadd(1 month to m.MONTH1))), 0) "
    "or m.NSOLD <> (select count(*) from TRANS3D d where d.ITEMNO = m.ITEMNO and d.TRDATE between m.MONTH1 and dateadd(-1 day to dateadd(1 month to m.MONTH1))) "
    "or m.SAMOUNT <> coalesce((select sum(AMOUNT) from TRANS3D d where d.ITEMNO = m.ITEMNO and d.TRDATE between m.MONTH1 and dateadd(-1 day to dateadd(1 month to m.MONTH1))), 0) "
    "or m.SCOST <> coalesce((select sum(QTYSOLD * UCOST) from TRANS3D d where d.ITEMNO = m.ITEMNO and d.TRDATE between m.MONTH1 and dateadd(-1 day to dateadd(1 month to m.MONTH1))), 0) "
    "or m.QRET <> coalesce((select sum(QRET) from TRANS4D d where d.ITEMNO = m.ITEMNO and d.TRDATE between m.MONTH1 and dateadd(-1 day to dateadd(1 month to m.MONTH1))), 0)) "
    "+ (select count(*) from TRANS3D d where d.ITEMNO is not null and not exists (select 1 from ITEMMON m where m.ITEMNO = d.ITEMNO "
    "   and m.MONTH1 = dateadd(1 - extract(day from d.TRDATE) day to d.TRDATE))) "
    "+ (select count(*) from ITEMYEAR y where y.QIN <> (select sum(QIN) from ITEMMON m where m.ITEMNO = y.ITEMNO) "
    "   or y.VIN <> (select sum(VIN) from ITEMMON m where m.ITEMNO = y.ITEMNO) or y.QOUT <> (select sum(QOUT) from ITEMMON m where m.ITEMNO = y.ITEMNO) "
    "   or y.QSOLD <> (select sum(QSOLD) from ITEMMON m where m.ITEMNO = y.ITEMNO) or y.NSOLD <> (select sum(NSOLD) from ITEMMON m where m.ITEMNO = y.ITEMNO) "
    "   or y.SAMOUNT <> (select sum(SAMOUNT) from ITEMMON m where m.ITEMNO = y.ITEMNO) or y.SCOST <> (select sum(SCOST) from ITEMMON m where m.ITEMNO = y.ITEMNO) "
    "   or y.QRET <> (select sum(QRET) from ITEMMON m where m.ITEMNO = y.ITEMNO)) "
    "+ (select count(*) from ITEMMON m where not exists (select 1 from ITEMYEAR y where y.ITEMNO = m.ITEMNO)) from RDB$DATABASE";

class Maintenance : public test::DemoYearTest {
protected:
    using test::DemoYearTest::exec;
    void exec(std::initializer_list<const char*> statements)
    {
        db::Transaction tr(*session->MainDB);
        for (const char* sql : statements) tr.execute(QString::fromUtf8(sql));
        tr.commit();
    }
    QStringList accountsOff()
    {
        db::Transaction tr(*session->MainDB);
        return masters::accountsOffTheRule(tr);
    }
    // Damage of the kinds an interrupted tool or a hand-made change leaves.
    void damage()
    {
        exec({"update STOCK set QTYIN = QTYIN + 5, ONHAND = 0, TOTCOST = 999 where ITEMNO = '10001'",
              "update STOCK set QTYSOLD = QTYSOLD - 3 where ITEMNO = '11002'",
              "update STOCK set QUNITS = 0 where ITEMNO = '12003'",
              "update ACCT set DR = DR + 100 where ACCTNO = '120004'",
              "update ACCT set CR = 55 where ACCTNO = '200002'"});
    }
};

int changed(const admin::MaintenanceResult& r, const char* key)
{
    for (const admin::MaintenanceStep& s : r.steps)
        if (s.key == QLatin1String(key)) return s.changed;
    return -1;
}

} // namespace

// The saves and the rebuild keep the same rules: a year made only by saves needs no correction.
TEST_F(Maintenance, AYearBuiltBySavesNeedsNoCorrection)
{
    ASSERT_EQ(value(kItemsOffTheirLines), QStringLiteral("0"));
    ASSERT_EQ(value(kItemMonthsOffTheirLines), QStringLiteral("0"));
    ASSERT_NE(value("select count(*) from ITEMMON"), QStringLiteral("0"));
    ASSERT_TRUE(accountsOff().isEmpty());
    admin::MaintenanceOptions all;
    all.costs = true;
    const admin::MaintenanceResult r = admin::runMaintenance(*session, all);
    EXPECT_EQ(changed(r, "stock"), 0);
    EXPECT_EQ(changed(r, "costs"), 0);
    EXPECT_EQ(changed(r, "accounts"), 0);
    EXPECT_EQ(changed(r, "numbers"), 0);
}

namespace {

// One item's year typed through the documents' own saves, as workstations type it: purchases at
// different costs on the day's sales, one at no cost, one in cartons with freight, one dated back,
// an issue, and a return of a sale made at an earlier cost. Returns the item's cost after it.
QString costsYearBySaves(core::Session& s, const QString& item)
{
    const QDate day(2026, 3, 15);
    const auto saved = [&](const documents::DocumentKind& kind, documents::DocumentWriter& w) {
        const documents::SaveResult r = documents::saveDocument(s, kind, w);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.number;
    };
    const auto purchase = [&](int uIndex, int q, const char* cost, int freight = 0, QDate date = {}) {
        documents::PurchaseInvoice inv(s);
        inv.header.TRDATE = date.isValid() ? date : day;
        EXPECT_TRUE(inv.selectSupplier(QStringLiteral("200001")).ok);
        inv.header.FRGHT = core::Money::fromInt(freight);
        documents::PurchaseLine l;
        l.ITEMNO = item;
        l.UINDEX = uIndex;
        l.QTYIN = core::Qty::fromInt(q);
        l.UCOST = *core::Price::parse(QString::fromLatin1(cost));
        EXPECT_TRUE(inv.postLine(0, l, {}).ok);
        EXPECT_TRUE(inv.checkSave().ok);
        documents::PurchaseInvoiceWriter w(s, inv);
        return saved(documents::purchaseInvoiceKind(), w);
    };
    const auto sale = [&](int q) {
        documents::SalesInvoice inv(s);
        inv.header.TRDATE = day;
        inv.chooseCash();
        inv.header.CUSTNAME = QStringLiteral("زبون");
        documents::SalesLine l;
        l.ITEMNO = item;
        l.UINDEX = 2;
        l.QTYSOLD = core::Qty::fromInt(q);
        EXPECT_TRUE(inv.postLine(0, l, {}).ok);
        documents::Outcome c = inv.checkSave();
        if (!c.ok && c.message.isEmpty()) c = inv.checkSave(); // the cash buyer's name taken in
        EXPECT_TRUE(c.ok) << c.message.toStdString();
        documents::SalesInvoiceWriter w(s, inv);
        return saved(documents::salesInvoiceKind(), w);
    };
    const auto issue = [&](int q) {
        documents::IssueVoucher v(s);
        v.header.TRDATE = day;
        EXPECT_TRUE(v.selectDebitAccount(QStringLiteral("200003")).ok);
        if (v.header.ACCTNO2.isEmpty()) v.header.ACCTNO2 = QStringLiteral("130002");
        documents::IssueLine l = v.lines[v.appendLine()];
        l.ITEMNO = item;
        l.UINDEX = 2;
        l.QTYOUT = core::Qty::fromInt(q);
        EXPECT_TRUE(v.postLine(0, l, {}).ok);
        EXPECT_TRUE(v.checkSave().ok);
        documents::IssueVoucherWriter w(s, v);
        saved(documents::issueVoucherKind(), w);
    };
    purchase(2, 10, "5");
    sale(4);
    purchase(2, 10, "8");
    purchase(2, 5, "0");
    issue(3);
    purchase(1, 1, "100", 7);
    const int sold = sale(6);
    purchase(1, 2, "90", 0, QDate(2026, 2, 1));
    documents::ReturnVoucher back(s);
    back.header.TRDATE = day;
    EXPECT_TRUE(back.linkInvoice(sold).ok);
    EXPECT_TRUE(back.setReturnedQuantity(0, core::Qty::fromInt(1)).ok);
    EXPECT_TRUE(back.checkSave().ok);
    documents::ReturnVoucherWriter w(s, back);
    saved(documents::returnVoucherKind(), w);
    return test::scalarText(*s.MainDB, QStringLiteral("select UCOST from STOCK where ITEMNO = '%1'").arg(item));
}

} // namespace

// The costs step applies the saves' own rule in the order of the saves: a year built by saves
// needs no correction of costs, and a damaged cost comes back to what the saves left, under
// either cost method.
TEST_F(Maintenance, CostsAsTheSavesLeftThem)
{
    test::useSalesTestSettings(*session);
    session->gDQin = QStringLiteral("T"); // the purchase dated back
    session->gQRetInv = QStringLiteral("T");
    session->mVatTx = 15;
    const struct {
        const char *method, *item, *cost;
    } cases[] = {
        // 5.00; (5 × 6 + 80) / 16 = 6.88; 6.88 at no cost; (6.88 × 18 + 107) / 30 = 7.69;
        // (7.69 × 24 + 180) / 48 = 7.60; back at 7.69: (7.60 × 48 + 7.69) / 49 = 7.60.
        {"1", "MCAVG", "7.60"},
        // The last cost that came in: the sale's cost coming back.
        {"2", "MCLAST", "8.92"},
    };
    admin::MaintenanceOptions costs;
    costs.numbers = costs.stock = costs.accounts = false;
    costs.costs = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        session->gCostPr = QString::fromLatin1(c.method);
        exec(QStringLiteral("insert into STOCK (ITEMNO, DESCR, QUNITS, UCOST, UPRICE, UPRICE2, UPRICEC, UPRICE2C) "
                            "values ('%1', 'علبة', 12, 0, 1200, 100, 1200, 100)").arg(QLatin1String(c.item)));
        EXPECT_EQ(costsYearBySaves(*session, QString::fromLatin1(c.item)), QLatin1String(c.cost));
        EXPECT_EQ(changed(admin::runMaintenance(*session, costs), "costs"), 0);
        exec(QStringLiteral("update STOCK set UCOST = 99 where ITEMNO = '%1'").arg(QLatin1String(c.item)));
        EXPECT_EQ(changed(admin::runMaintenance(*session, costs), "costs"), 1);
        EXPECT_EQ(value(QStringLiteral("select UCOST from STOCK where ITEMNO = '%1'").arg(QLatin1String(c.item))), QLatin1String(c.cost));
        // Its lines were saved under this method only.
        exec(QStringLiteral("delete from STOCK where ITEMNO = '%1'").arg(QLatin1String(c.item)));
    }
}

// The line triggers follow every kind of change to a line, so the figures need no rebuild.
TEST_F(Maintenance, TheItemMonthsFollowEveryChangeOfALine)
{
    exec({// moved to another month and item, quantity and amount changed
          "update TRANS3D set TRDATE = dateadd(1 month to TRDATE), ITEMNO = '11002', QSOLD = QSOLD + 2, AMOUNT = AMOUNT + 5 "
          "where INVSEL = (select min(INVSEL) from TRANS3D) and LNO = (select min(LNO) from TRANS3D where INVSEL = (select min(INVSEL) from TRANS3D))",
          // a cost changed, a column the figures do not hold changed
          "update TRANS3D set UCOST = UCOST + 1 where INVSEL = (select max(INVSEL) from TRANS3D)",
          "update TRANS2D set ACCTNO = ACCTNO where INVOUT = (select min(INVOUT) from TRANS2D)",
          // a purchase line that becomes the opening stock and one that stops being it
          "update TRANS1D set INVIN = 1, LNO = 9001 where INVIN = (select max(INVIN) from TRANS1D) and LNO = 1",
          "update TRANS1D set INVIN = 99001 where INVIN = 1 and LNO = (select min(LNO) from TRANS1D where INVIN = 1)",
          // lines without an item or a date, and lines deleted
          "update TRANS4D set ITEMNO = null where INVRET = (select min(INVRET) from TRANS4D)",
          "update TRANS2D set TRDATE = null where INVOUT = (select max(INVOUT) from TRANS2D)",
          "delete from TRANS3D where INVSEL = (select max(INVSEL) - 1 from TRANS3D)"});
    EXPECT_EQ(value(kItemMonthsOffTheirLines), QStringLiteral("0"));
    {
        db::Transaction tr(*session->MainDB);
        EXPECT_EQ(core::rebuildItemMonths(tr), 0);
    }

    // A save gathers its lines and adds them once at its end: the same item on many lines, an
    // old line taken off and put back, a line deleted.
    const QString before = value("select coalesce((select NSOLD from ITEMYEAR where ITEMNO = '10001'), 0) from RDB$DATABASE");
    db::Transaction tr(*session->MainDB);
    core::gatherItemMonths(tr);
    for (int l = 1; l <= 20; ++l)
        tr.execute(QStringLiteral("insert into TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD, UPRICE, UCOST, AMOUNT) "
                                  "values (9901, %1, '2026-07-%2', '10001', 2, 1, 1, 3, 2, 3)").arg(l).arg(l, 2, 10, QLatin1Char('0')));
    tr.execute(QStringLiteral("update TRANS3D set QSOLD = QSOLD where INVSEL = (select min(INVSEL) from TRANS3D)"));
    tr.execute(QStringLiteral("update TRANS3D set TRDATE = TRDATE + 40, AMOUNT = AMOUNT + 1 where INVSEL = (select min(INVSEL) from TRANS3D)"));
    tr.execute(QStringLiteral("delete from TRANS3D where INVSEL = 9901 and LNO = 20"));
    // Nothing added yet, even inside the save.
    EXPECT_EQ(QString::number(std::get<std::int64_t>(db::scalar(tr, QStringLiteral("select coalesce((select NSOLD from ITEMYEAR where ITEMNO = '10001'), 0) from RDB$DATABASE")))), before);
    core::addGatheredItemMonths(tr);
    tr.commit();
    EXPECT_EQ(value("select coalesce((select NSOLD from ITEMYEAR where ITEMNO = '10001'), 0) from RDB$DATABASE").toInt(), before.toInt() + 19);
    EXPECT_EQ(value(kItemMonthsOffTheirLines), QStringLiteral("0"));
}

TEST_F(Maintenance, RepairsWhatSqlDamaged)
{
    damage();
    const QString last = value("select max(INVSEL) from TRANS3");
    const QString linesOfLast = value("select count(*) from TRANS3D where INVSEL = (select max(INVSEL) from TRANS3)");
    // Lines of an invoice that was never saved, and generators ahead of and behind their documents.
    exec({"insert into TRANS3D (INVSEL, LNO, UINDEX, ITEMNO, QTYSOLD, QSOLD, UPRICE, UCOST, AMOUNT) "
          "select max(INVSEL) + 3, 1, 2, '10001', 7, 7, 1, 1, 7 from TRANS3",
          "select gen_id(INVSEL_GEN, 10) from RDB$DATABASE",
          "select gen_id(INVRET_GEN, -gen_id(INVRET_GEN, 0)) from RDB$DATABASE"});
    ASSERT_NE(value(kItemsOffTheirLines), QStringLiteral("0"));
    // Monthly figures changed by hand, a month lost, a month without lines, a year lost.
    exec({"update ITEMMON set QSOLD = QSOLD + 1, SCOST = 0 where ITEMNO = (select min(ITEMNO) from ITEMMON)",
          "delete from ITEMMON where ITEMNO = (select max(ITEMNO) from ITEMMON)",
          "insert into ITEMMON (ITEMNO, MONTH1, QOUT) values ('10001', '2026-12-01', 4)",
          "delete from ITEMYEAR where ITEMNO = (select max(ITEMNO) from ITEMYEAR where ITEMNO < (select max(ITEMNO) from ITEMYEAR))"});
    ASSERT_NE(value(kItemMonthsOffTheirLines), QStringLiteral("0"));

    std::vector<QString> seen;
    const admin::MaintenanceResult r =
        admin::runMaintenance(*session, {}, [&](const admin::MaintenanceStep& s) { seen.push_back(s.key); });
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("numbers"), QStringLiteral("stock"), QStringLiteral("accounts")}));

    EXPECT_EQ(value(kItemsOffTheirLines), QStringLiteral("0"));
    EXPECT_EQ(value(kItemMonthsOffTheirLines), QStringLiteral("0"));
    EXPECT_EQ(value("select count(*) from ITEMMON where ITEMNO = '10001' and MONTH1 = '2026-12-01'"), QStringLiteral("0"));
    EXPECT_TRUE(accountsOff().isEmpty());
    EXPECT_EQ(changed(r, "accounts"), 2);
    EXPECT_EQ(value("select QUNITS from STOCK where ITEMNO = '12003'"), QStringLiteral("1.00"));
    // The orphan lines are gone, the last invoice keeps its own.
    EXPECT_EQ(value("select count(*) from TRANS3D where INVSEL > (select max(INVSEL) from TRANS3)"), QStringLiteral("0"));
    EXPECT_EQ(value("select count(*) from TRANS3D where INVSEL = (select max(INVSEL) from TRANS3)"), linesOfLast);
    // Alone on the database, the generators are back at the last documents: the next sales
    // invoice follows the last one, and no return number is handed out twice.
    EXPECT_EQ(value("select gen_id(INVSEL_GEN, 0) from RDB$DATABASE"), last);
    EXPECT_EQ(value("select gen_id(INVRET_GEN, 0) from RDB$DATABASE"), value("select coalesce(max(INVRET), 0) from TRANS4"));
    EXPECT_EQ(session->mInvSel, last.toInt());
}

// The average cost: the purchases' value over their quantity; items without a costed purchase
// keep their cost.
TEST_F(Maintenance, AverageCostFromThePurchases)
{
    exec({"insert into STOCK (ITEMNO, DESCR, QUNITS, UCOST) values ('AVG1', 'x', 1, 9)",
          "insert into STOCK (ITEMNO, DESCR, QUNITS, UCOST) values ('AVG2', 'y', 1, 4)",
          "insert into TRANS1 (INVIN, TRDATE, ACCTNO) select max(INVIN) + 1, '2026-03-01', '200002' from TRANS1",
          "insert into TRANS1D (INVIN, LNO, ITEMNO, UINDEX, QTYIN, QIN, UCOST) select max(INVIN), 1, 'AVG1', 2, 10, 10, 5 from TRANS1",
          "insert into TRANS1D (INVIN, LNO, ITEMNO, UINDEX, QTYIN, QIN, UCOST) select max(INVIN), 2, 'AVG1', 2, 10, 10, 7 from TRANS1",
          "insert into TRANS1D (INVIN, LNO, ITEMNO, UINDEX, QTYIN, QIN, UCOST) select max(INVIN), 3, 'AVG2', 2, 6, 6, 0 from TRANS1"});
    admin::MaintenanceOptions o;
    o.numbers = o.accounts = false;
    o.costs = true;
    admin::runMaintenance(*session, o);
    EXPECT_EQ(value("select UCOST || ' ' || TOTCOST || ' ' || ONHAND from STOCK where ITEMNO = 'AVG1'"), QStringLiteral("6.00 120.00 20.00"));
    EXPECT_EQ(value("select UCOST || ' ' || ONHAND from STOCK where ITEMNO = 'AVG2'"), QStringLiteral("4.00 6.00"));

    // Items bought at no cost keep theirs, and a second run finds nothing to correct.
    EXPECT_EQ(changed(admin::runMaintenance(*session, o), "costs"), 0);
}

// Another workstation: a pending save keeps the run from starting; during the run a save fails
// at once as busy; a generator ahead of the documents stays where it is.
TEST_F(Maintenance, HoldsTheTablesAgainstOtherWorkstations)
{
    damage();
    auto other = db::Connection::open({QString(), session->MainDB->name(), {}, {}});
    {
        db::Transaction pending(*other);
        pending.execute(QStringLiteral("update STOCK set MINSTOCK = 2 where ITEMNO = '10001'"));
        try {
            admin::runMaintenance(*session, {});
            FAIL() << "the run started under a pending save";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isBusy()) << e.text().toStdString();
        }
        pending.rollback();
    }
    EXPECT_NE(value(kItemsOffTheirLines), QStringLiteral("0")); // nothing of the refused run stayed

    const QString gen = value("select gen_id(INVSEL_GEN, 10) from RDB$DATABASE");
    int refused = 0;
    admin::runMaintenance(*session, {}, [&](const admin::MaintenanceStep& s) {
        if (s.key != QLatin1String("stock")) return;
        for (const char* sql : {"update STOCK set ONHAND = ONHAND + 1 where ITEMNO = '10001'",
                                "update ACCT set DR = DR + 1 where ACCTNO = '120004'",
                                "insert into TRANS3D (INVSEL, LNO, UINDEX, ITEMNO, QSOLD) values (1, 99, 2, '10001', 1)"}) {
            db::Transaction save(*other);
            try {
                save.execute(QString::fromLatin1(sql));
                save.commit();
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.isBusy()) << e.text().toStdString();
                ++refused;
            }
        }
    });
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(value(kItemsOffTheirLines), QStringLiteral("0"));
    EXPECT_TRUE(accountsOff().isEmpty());
    EXPECT_EQ(value("select gen_id(INVSEL_GEN, 0) from RDB$DATABASE"), gen); // another workstation may hold that number
}

// A run killed after its first rebuild leaves the damaged figures as they were, not zeros.
TEST(MaintenanceKilled, LeavesTheOldFigures)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    core::Session& s = *firm->s;
    {
        db::Transaction tr(s.MainDB ? *s.MainDB : throw std::runtime_error("no year"));
        tr.execute(QStringLiteral("update STOCK set QTYIN = QTYIN + 5, ONHAND = 0 where ITEMNO = '10001'"));
        tr.execute(QStringLiteral("update ACCT set DR = DR + 100 where ACCTNO = '120004'"));
        tr.commit();
    }
    const auto figures = [&] {
        return test::scalarText(*s.MainDB, "select QTYIN || '/' || ONHAND from STOCK where ITEMNO = '10001'") + QLatin1Char(' ') +
               test::scalarText(*s.MainDB, "select DR from ACCT where ACCTNO = '120004'");
    };
    const QString before = figures();
    // The session's own attachment would keep the generators where they are; it stays open.
    QProcess client;
    client.start(QStringLiteral(KV_MAINTAIN_CLIENT_PATH), {s.mServer, firm->mainDb});
    ASSERT_TRUE(client.waitForStarted());
    QByteArray out;
    while (!out.contains("stock") && client.waitForReadyRead(30000)) out += client.readAllStandardOutput();
    ASSERT_TRUE(out.contains("stock")) << client.readAllStandardError().toStdString();
    client.kill(); // SIGKILL, inside the run's transaction
    client.waitForFinished();
    s.MainDB->reopen(); // a fresh look after the dead attachment's transaction is rolled back
    EXPECT_EQ(figures(), before);
    // The next run repairs them.
    admin::runMaintenance(s, {});
    EXPECT_EQ(test::scalarText(*s.MainDB, kItemsOffTheirLines), QStringLiteral("0"));
}
