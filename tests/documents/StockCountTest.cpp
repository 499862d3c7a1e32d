// The physical count: counts added place by place in small units, the refusals, clearing, the
// comparison with the books in whole packs, and the workstation's list of selected items.
#include "documents/StockCount.h"
#include "reports/Runner.h"
#include "support/GuiApp.h"
#include "support/TestDb.h"
#include "core/Session.h"
#include "db/Connection.h"
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Fixture rows: CNT1 is counted in packs of 12 with 30 on the books and no count yet, and CNT2 has
// one unit per pack and zeros everywhere, so the comparison report must leave it out.
class StockCount : public test::DemoYearTest {
protected:
    void SetUp() override
    {
        test::DemoYearTest::SetUp();
        exec("insert into STOCK (ITEMNO, DESCR, UNIT, QUNITS, ONHAND, QTYIN, FSTOCK) values ('CNT1', 'علبة', 'كرتون', 12, 30, 0, 0)");
        exec("insert into STOCK (ITEMNO, DESCR, QUNITS, ONHAND, QTYIN, FSTOCK) values ('CNT2', 'لا شيء', 1, 0, 0, 0)");
    }
};

} // namespace

TEST_F(StockCount, CountsAddUpAndCompareWithTheBooks)
{
    // The count is kept in small units: 2 packs of 12 plus 5 loose gives 2*12+5 = 29 in FSTOCK.
    EXPECT_TRUE(documents::addCount(*session, QStringLiteral("CNT1"), QStringLiteral("2"), QStringLiteral("5")).ok());
    EXPECT_EQ(value("select FSTOCK from STOCK where ITEMNO = 'CNT1'"), QStringLiteral("29.00"));
    // A second count adds to the first rather than replacing it: 29 + 1*12 = 41.
    EXPECT_TRUE(documents::addCount(*session, QStringLiteral("CNT1"), QStringLiteral("1"), QStringLiteral("0")).ok());
    EXPECT_EQ(value("select FSTOCK from STOCK where ITEMNO = 'CNT1'"), QStringLiteral("41.00"));
    struct Case {
        const char* large;
        const char* small;
    } refused[] = {{"x", "0"}, {"", ""}, {"1", "y"}, {"-1", "0"}, {"0", "-2"}, {"0", "0"}};
    for (const Case& c : refused)
        EXPECT_EQ(documents::addCount(*session, QStringLiteral("CNT1"), QString::fromLatin1(c.large), QString::fromLatin1(c.small)).message,
                  QStringLiteral("الكمية غير صحيحة"))
            << c.large << "/" << c.small;
    // An unknown item gets the session's missing-item message instead of the quantity one.
    EXPECT_EQ(documents::addCount(*session, QStringLiteral("NOSUCH"), QStringLiteral("1"), QStringLiteral("0")).message, session->msg.mNoItm);
    // None of the refused calls changed the stored count, which is still 41.
    EXPECT_EQ(value("select FSTOCK from STOCK where ITEMNO = 'CNT1'"), QStringLiteral("41.00"));

    // The comparison in whole packs; an item with nothing at all is not listed.
    reports::Parameters p;
    p.ITEMNO1 = QStringLiteral("CNT1");
    p.ITEMNO2 = QStringLiteral("CNT2");
    const reports::ReportDef* def = reports::findReport(QStringLiteral("TFStockRF"));
    ASSERT_NE(def, nullptr);
    // checkParameters returns false here for a parameter set it accepts; the run below depends on
    // that.
    ASSERT_FALSE(reports::checkParameters(*session, *def, p));
    const reports::ReportResult r = reports::runReport(*session, *def, p);
    // Only CNT1 shows up, because CNT2 has neither stock nor count.
    ASSERT_EQ(r.sections[0].table.rows.size(), 1u);
    QStringList shown;
    for (std::size_t i = 0; i < r.sections[0].fields.size(); ++i)
        shown << tools::formatCell(r.sections[0].table.columns[i], r.sections[0].table.rows[0][i]);
    // Books 30/12 = 2.50 packs, count 41/12 = 3.4166 rounded to 3.42, and the difference of 11/12
    // packs shows as 0.92.
    EXPECT_EQ(shown.join(QLatin1Char(' ')), QStringLiteral("CNT1 علبة كرتون 2.50 3.42 0.92"));

    // CNT2's count is already zero, so clearCount reports that it did nothing.
    EXPECT_FALSE(documents::clearCount(*session, QStringLiteral("CNT2"))); // nothing to clear
    EXPECT_TRUE(documents::clearCount(*session, QStringLiteral("CNT1")));
    documents::addCount(*session, QStringLiteral("CNT1"), QStringLiteral("0"), QStringLiteral("3"));
    // At least CNT1 holds a count of 3 units at this point, so clearing everything touches at
    // least one row.
    EXPECT_GE(documents::clearAllCounts(*session), 1);
    EXPECT_EQ(value("select count(*) from STOCK where FSTOCK <> 0"), QStringLiteral("0"));
}

TEST_F(StockCount, TheListOfSelectedItems)
{
    // Row number 0 asks for a new row; the reply gives the number assigned, starting at 1,
    // together with a status.
    const auto [first, ok] = documents::setCheckedRow(*session, 0, QStringLiteral("CNT1"), core::Money::fromInt(29));
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(ok.ok());
    // A negative count is still accepted as a row; it gets the next number, 2.
    const auto [second, negative] = documents::setCheckedRow(*session, 0, QStringLiteral("CNT1"), core::Money::fromInt(-5));
    EXPECT_EQ(second, 2);
    // An unknown item gets no row (number 0) and the missing-item message.
    const auto [third, unknown] = documents::setCheckedRow(*session, 0, QStringLiteral("NOSUCH"), core::Money::fromInt(1));
    EXPECT_EQ(third, 0);
    EXPECT_EQ(unknown.message, session->msg.mNoItm);
    // A row whose item is changed to an unknown one goes.
    EXPECT_EQ(documents::setCheckedRow(*session, 2, QStringLiteral("NOSUCH"), core::Money::fromInt(1)).first, 0);
    documents::setCheckedRow(*session, 0, QStringLiteral("CNT1"), core::Money::fromInt(-5));
    const std::vector<documents::CheckedRow> rows = documents::checkedRows(*session);
    ASSERT_EQ(rows.size(), 2u);
    // The balance is the counted quantity minus the books: 29 - 30 = -1.
    EXPECT_EQ(rows[0].QBAL().toString(), QStringLiteral("-1.00"));
    EXPECT_EQ(rows[1].QTYIN.toString(), QStringLiteral("0.00"));     // a negative count becomes 0
    EXPECT_EQ(rows[1].QBAL().toString(), QStringLiteral("-30.00"));  // and shows the books' quantity short
    // Each row is stamped with today's date.
    EXPECT_EQ(rows[0].TRDATE, QDate::currentDate());
    // The layout is only done after test::guiApp() has run.
    test::guiApp();
    const tools::Document doc = documents::layoutCheckedRows(*session, rows);
    // Two rows fit on a single page.
    EXPECT_EQ(doc.pageCount(), 1);
    // The list is this connection's own.
    auto other = db::Connection::open({QString(), session->MainDB->name(), {}, {}});
    EXPECT_EQ(test::scalarText(*other, QStringLiteral("select count(*) from ZGT_STKCHK")), QStringLiteral("0"));
    // After clearing, this session's list is empty too.
    documents::clearCheckedRows(*session);
    EXPECT_TRUE(documents::checkedRows(*session).empty());
}
