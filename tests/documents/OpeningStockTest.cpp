// Opening stock: the rows and their units, the post as purchase invoice 1 and the un-post that
// puts every item figure back exactly, the refusals, the cost rules, and the rows a year's items
// give for the next one.
#include "documents/OpeningStock.h"
#include "masters/StockRules.h"
#include "support/TestDb.h"
#include "core/Session.h"
#include "db/Connection.h"
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <stdexcept>

using namespace kv;
using documents::OpeningRow;

namespace {

class OpeningStock : public test::DemoYearTest {
protected:
    void SetUp() override
    {
        test::DemoYearTest::SetUp();
        session->UNM = QStringLiteral("tester");
        exec("insert into STOCK (ITEMNO, DESCR, QUNITS, UCOST, ONHAND, QTYIN, TOTCOST) values ('OS12', 'علبة', 12, 0, 0, 0, 0)");
        exec("insert into STOCK (ITEMNO, DESCR, QUNITS, UCOST, ONHAND, QTYIN, TOTCOST) values ('OS1', 'قطعة', 1, 2, 10, 10, 20)");
    }
    QString items()
    {
        return value("select list(ITEMNO || ':' || QTYIN || '/' || ONHAND || '/' || TOTCOST || '/' || UCOST || '/' || QUNITS, ' ') "
                     "from (select * from STOCK order by ITEMNO)");
    }
    OpeningRow row(const char* item, int large, int small, const char* cost)
    {
        OpeningRow r;
        r.ITEMNO = QString::fromLatin1(item);
        r.BALDATE = QDate(2026, 1, 1);
        r.QTYIN = core::Money::fromInt(large);
        r.QTYIN2 = core::Money::fromInt(small);
        r.UCOST = *core::Money::parse(QString::fromLatin1(cost));
        return r;
    }
};

} // namespace

TEST_F(OpeningStock, PostAndUnpostPutEveryFigureBack)
{
    documents::saveOpeningRow(*session, row("OS12", 2, 6, "18"));
    documents::saveOpeningRow(*session, row("OS1", 10, 0, "3"));
    const std::vector<OpeningRow> rows = documents::openingRows(*session);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].QUNITS.toString(), QStringLiteral("12.00")); // from the item
    EXPECT_EQ(rows[1].largeUnits().toString(), QStringLiteral("2.5000"));
    EXPECT_EQ(rows[1].value().toString(), QStringLiteral("45.00"));

    const QString before = items();
    const documents::OpeningRun posted = documents::postOpeningStock(*session);
    ASSERT_TRUE(posted.ok) << posted.message.toStdString();
    EXPECT_EQ(posted.amount.toString(), QStringLiteral("75.00"));
    EXPECT_EQ(value("select QIN || ' ' || QTYIN || ' ' || UCOST || ' ' || UINDEX from TRANS1D where INVIN = 1 and ITEMNO = 'OS12'"),
              QStringLiteral("30.0000 2.5000 18.0000 1"));
    EXPECT_EQ(value("select AMOUNT || ' ' || TIRMS from TRANS1 where INVIN = 1"), QStringLiteral("75.00 -1"));
    // 30 pieces at 18 a dozen; the piece item averages 10 at 2 with 10 at 3.
    EXPECT_EQ(value("select QTYIN || '/' || ONHAND || '/' || TOTCOST || '/' || UCOST from STOCK where ITEMNO = 'OS12'"),
              QStringLiteral("30.00/30.00/45.00/1.50"));
    EXPECT_EQ(value("select UCOST from STOCK where ITEMNO = 'OS1'"), QStringLiteral("2.50"));
    {
        db::Transaction tr(*session->MainDB);
        // The maintenance would agree, but for the piece item, whose 10 came in without a document.
        EXPECT_EQ(masters::itemsOffTheirLines(tr), QStringList{QStringLiteral("OS1")});
    }
    // A second post is refused.
    EXPECT_EQ(documents::postOpeningStock(*session).message, documents::text::alreadyPosted());

    const documents::OpeningRun back = documents::unpostOpeningStock(*session);
    ASSERT_TRUE(back.ok) << back.message.toStdString();
    EXPECT_EQ(value("select count(*) from TRANS1D where INVIN = 1"), QStringLiteral("0"));
    // Everything but the average costs, which an un-post leaves as they are.
    const QString after = items();
    EXPECT_EQ(QString(after).remove(QRegularExpression(QStringLiteral("/[0-9.]+/[0-9.]+( |$)"))),
              QString(before).remove(QRegularExpression(QStringLiteral("/[0-9.]+/[0-9.]+( |$)"))));
    EXPECT_EQ(value("select QTYIN || '/' || ONHAND || '/' || TOTCOST from STOCK where ITEMNO = 'OS12'"), QStringLiteral("0.00/0.00/0.00"));
    EXPECT_EQ(documents::unpostOpeningStock(*session).message, documents::text::notPostedYet());
}

// 29 pieces of a dozen: the line carries 2.4167 dozens and the value 43.50, which the un-post
// takes off again to the cent.
TEST_F(OpeningStock, AQuantityThatIsNoWholePack)
{
    documents::saveOpeningRow(*session, row("OS12", 2, 5, "18"));
    ASSERT_TRUE(documents::postOpeningStock(*session).ok);
    EXPECT_EQ(value("select QTYIN || ' ' || QIN from TRANS1D where INVIN = 1"), QStringLiteral("2.4167 29.0000"));
    EXPECT_EQ(value("select TOTCOST from STOCK where ITEMNO = 'OS12'"), QStringLiteral("43.50"));
    ASSERT_TRUE(documents::unpostOpeningStock(*session).ok);
    EXPECT_EQ(value("select TOTCOST || '/' || QTYIN from STOCK where ITEMNO = 'OS12'"), QStringLiteral("0.00/0.00"));
}

// A row's value is its pack's cost over its whole quantity, worked out exactly and rounded once;
// the item's cost of a small unit is the pack's cost over its size, rounded once. The header, the
// items, the un-post and the maintenance all agree with the same sum taken in SQL.
TEST_F(OpeningStock, ValuedExactlyAndRoundedOnce)
{
    const struct {
        const char* item;
        int qunits, large, small;
        const char *cost, *value, *ucost;
    } cases[] = {
        {"OV12", 12, 0, 5, "10000", "4166.67", "833.33"}, // 5/12 of a carton, not 0.4167 of it
        {"OV4", 4, 0, 2, "4.01", "2.01", "1.00"},         // 2.005 to the cent; a piece 1.0025, not 2.01 / 2
        {"OV3", 3, 1, 1, "10", "13.33", "3.33"},
        {"OV7", 7, 3, 6, "0.05", "0.19", "0.01"},
        {"OV1", 1, 8, 0, "2.50", "20.00", "2.50"},
    };
    for (const auto& c : cases) {
        exec(QStringLiteral("insert into STOCK (ITEMNO, DESCR, QUNITS, UCOST, ONHAND, QTYIN, TOTCOST) values ('%1', 'x', %2, 0, 0, 0, 0)")
                 .arg(QLatin1String(c.item))
                 .arg(c.qunits));
        ASSERT_TRUE(documents::saveOpeningRow(*session, row(c.item, c.large, c.small, c.cost)).ok());
    }
    // The list page shows the same values.
    for (const OpeningRow& r : documents::openingRows(*session))
        for (const auto& c : cases)
            if (r.ITEMNO == QLatin1String(c.item)) {
                EXPECT_EQ(r.value().toString(), QLatin1String(c.value)) << c.item;
            }
    // The sum of the rows, each rounded once, taken independently.
    const QString sum = value("select sum(cast(UCOST * (QTYIN * QUNITS + QTYIN2) / QUNITS as numeric(18,2))) from OPENSTK");
    ASSERT_TRUE(documents::postOpeningStock(*session).ok);
    EXPECT_EQ(value("select AMOUNT from TRANS1 where INVIN = 1"), sum);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(value(QStringLiteral("select TOTCOST || ' ' || UCOST from STOCK where ITEMNO = '%1'").arg(QLatin1String(c.item))),
                  QStringLiteral("%1 %2").arg(QLatin1String(c.value), QLatin1String(c.ucost)));
    }
    {
        db::Transaction tr(*session->MainDB);
        EXPECT_EQ(masters::itemsOffTheirLines(tr), QStringList{QStringLiteral("OS1")}); // its 10 came without a document
    }
    ASSERT_TRUE(documents::unpostOpeningStock(*session).ok);
    EXPECT_EQ(value("select count(*) from STOCK where ITEMNO starting with 'OV' and (TOTCOST <> 0 or ONHAND <> 0)"), QStringLiteral("0"));
}

TEST_F(OpeningStock, Refusals)
{
    EXPECT_EQ(documents::postOpeningStock(*session).message, documents::text::nothingToPost());
    const auto refused = [&](const OpeningRow& r, const QString& replacing = {}) {
        return documents::saveOpeningRow(*session, r, replacing).message;
    };
    EXPECT_EQ(refused(row("NOSUCH", 1, 0, "1")), QStringLiteral("رقم الصنف غير موجود"));
    EXPECT_EQ(refused(row("OS1", 1, 0, "1")), QString());
    EXPECT_EQ(refused(row("OS1", 2, 0, "1")), documents::text::rowExists());
    EXPECT_EQ(refused(row("OS1", 2, 0, "1"), QStringLiteral("OS1")), QString()); // changing its own row
    EXPECT_EQ(refused(row("OS1", -1, 0, "1"), QStringLiteral("OS1")), QStringLiteral("لا تقبل القيم السالبة"));
    EXPECT_EQ(value("select QTYIN from OPENSTK where ITEMNO = 'OS1'"), QStringLiteral("2.00"));

    // A purchase invoice saved as number 1 is not the opening voucher: no post over it, no un-post of it.
    exec("insert into TRANS1 (INVIN, TRDATE, ACCTNO, TIRMS, AMOUNT) values (1, '2026-01-05', '200002', 1, 10)");
    EXPECT_EQ(documents::postOpeningStock(*session).message, documents::text::alreadyPosted());
    EXPECT_EQ(documents::unpostOpeningStock(*session).message, documents::text::notTheOpeningVoucher());
    EXPECT_EQ(value("select count(*) from TRANS1 where INVIN = 1"), QStringLiteral("1"));
    EXPECT_TRUE(documents::deleteOpeningRow(*session, QStringLiteral("OS1")));
    EXPECT_FALSE(documents::deleteOpeningRow(*session, QStringLiteral("OS1")));
}

TEST_F(OpeningStock, LastCostTakesTheOpeningCost)
{
    session->gCostPr = QStringLiteral("2");
    documents::saveOpeningRow(*session, row("OS1", 10, 0, "3"));
    ASSERT_TRUE(documents::postOpeningStock(*session).ok);
    EXPECT_EQ(value("select UCOST || '/' || ONHAND from STOCK where ITEMNO = 'OS1'"), QStringLiteral("3.00/20.00"));
}

// The rows a year's items give the next year: whole packs and the pieces left over, the cost of
// a pack; counted quantities, with the items that were never counted named.
TEST_F(OpeningStock, RowsFromTheItems)
{
    exec("update STOCK set ONHAND = 0, FSTOCK = 0");
    exec("update STOCK set ONHAND = 30, UCOST = 1.5, QUNITS = 12, FSTOCK = 28 where ITEMNO = 'OS12'");
    exec("update STOCK set ONHAND = 7, UCOST = 2, QUNITS = 0, FSTOCK = 0 where ITEMNO = 'OS1'");
    db::Transaction tr(*session->MainDB);
    const std::vector<OpeningRow> book = documents::openingRowsFromItems(tr, false, QDate(2027, 1, 1));
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[1].ITEMNO, QStringLiteral("OS12"));
    EXPECT_EQ(book[1].QTYIN.toString() + QLatin1Char(' ') + book[1].QTYIN2.toString() + QLatin1Char(' ') + book[1].QUNITS.toString() +
                  QLatin1Char(' ') + book[1].UCOST.toString(),
              QStringLiteral("2.00 6.00 12.00 18.00"));
    EXPECT_EQ(book[0].QTYIN.toString() + QLatin1Char(' ') + book[0].QUNITS.toString(), QStringLiteral("7.00 1.00")); // QUNITS 0 counts 1
    QStringList never;
    const std::vector<OpeningRow> counted = documents::openingRowsFromItems(tr, true, QDate(2027, 1, 1), &never);
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].QTYIN2.toString(), QStringLiteral("4.00"));
    EXPECT_EQ(never, QStringList{QStringLiteral("OS1")});
}
