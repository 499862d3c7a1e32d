// The report screen over the demo year: a refused parameter keeps the parameters, a run shows the
// grid with its totals and count, Back returns to the parameters, an empty result is not printed,
// and the main window's menu opens the catalogue's reports.
#include "../UiTest.h"

#include "reports/Runner.h"
#include "ui/masters/SalRep.h"
#include "ui/reports/Report.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace kv;
using kv::test::ModalScript;

namespace {

class ReportScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::uiApp();
        folder_ = new test::DataFolder(test::makeDataFolder(QStringLiteral("2026"), true));
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        session = test::openSession(*folder_);
        session->msg.load(0);
        session->UNM = QStringLiteral("ADMIN");
        session->vAdmin = QStringLiteral("SV");
    }
    static inline test::DataFolder* folder_ = nullptr;
    std::unique_ptr<core::Session> session;
};

} // namespace

TEST_F(ReportScreen, RunBackAndNothingToPrint)
{
    ui::TReportF w(*session, *reports::findReport(QStringLiteral("TInvRepF")));
    ASSERT_NE(w.parameter(QStringLiteral("DATE1")), nullptr);
    EXPECT_FALSE(w.BBPrint->isEnabled());

    // A reversed period is refused and the parameters stay.
    w.parameter(QStringLiteral("DATE1"))->setText(QStringLiteral("2026/02/01"));
    w.parameter(QStringLiteral("DATE2"))->setText(QStringLiteral("2026/01/01"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        EXPECT_FALSE(w.run());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, reports::text::badDate());
    }
    EXPECT_TRUE(w.GBox1->isEnabled());

    w.parameter(QStringLiteral("DATE1"))->setText(QStringLiteral("01/01/2026"));
    w.parameter(QStringLiteral("DATE2"))->setText(QStringLiteral("2026-01-31"));
    ASSERT_TRUE(w.run());
    EXPECT_FALSE(w.GBox1->isEnabled());
    EXPECT_TRUE(w.BBPrint->isEnabled());
    const int rows = w.grids.front()->rowCount();
    EXPECT_GT(rows, 0);
    EXPECT_EQ(w.LblRec->text(), QStringLiteral("Records: %1").arg(rows));
    EXPECT_TRUE(w.totals.front()->text().contains(QStringLiteral("الإجمالي")));
    EXPECT_EQ(w.parameter(QStringLiteral("DATE1"))->text(), QStringLiteral("2026/01/01"));
    kv::test::snapshot(&w, QStringLiteral("report_invoices"));

    w.BBLoop->click();
    EXPECT_TRUE(w.GBox1->isEnabled());
    EXPECT_EQ(w.grids.front()->rowCount(), 0);

    // A period without documents: nothing to print, and back to the parameters.
    w.parameter(QStringLiteral("DATE1"))->setText(QStringLiteral("2026/12/30"));
    w.parameter(QStringLiteral("DATE2"))->setText(QStringLiteral("2026/12/31"));
    ASSERT_TRUE(w.run());
    EXPECT_EQ(w.LblRec->text(), QStringLiteral("Records: 0"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        w.BBPrint->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, reports::text::nothingToPrint());
    }
    EXPECT_TRUE(w.GBox1->isEnabled());
}

TEST_F(ReportScreen, SeveralGridsAndAllItems)
{
    ui::TReportF vouchers(*session, *reports::findReport(QStringLiteral("TVListF")));
    vouchers.parameter(QStringLiteral("DATE1"))->setText(QStringLiteral("2026/01/01"));
    vouchers.parameter(QStringLiteral("DATE2"))->setText(QStringLiteral("2026/12/31"));
    ASSERT_TRUE(vouchers.run());
    ASSERT_EQ(vouchers.grids.size(), 3u);
    EXPECT_GT(vouchers.grids[0]->rowCount(), 0);

    ui::TReportF items(*session, *reports::findReport(QStringLiteral("TQListF")));
    ASSERT_NE(items.CBAll, nullptr);
    items.parameter(QStringLiteral("ITEMNO1"))->setText(QStringLiteral("10001"));
    items.CBAll->setChecked(true);
    EXPECT_TRUE(items.parameter(QStringLiteral("ITEMNO1"))->text().isEmpty());
    ASSERT_TRUE(items.run());
    EXPECT_EQ(items.grids.front()->rowCount(), test::scalarText(*session->MainDB, QStringLiteral("select count(*) from STOCK")).toInt());
    kv::test::snapshot(&items, QStringLiteral("report_items"));
}

TEST_F(ReportScreen, AStatementShowsItsBalances)
{
    ui::TReportF w(*session, *reports::findReport(QStringLiteral("TAcRep0F")));
    w.parameter(QStringLiteral("ACCTNO1"))->setText(QStringLiteral("120004"));
    w.parameter(QStringLiteral("DATE1"))->setText(QStringLiteral("2026/01/01"));
    w.parameter(QStringLiteral("DATE2"))->setText(QStringLiteral("2026/12/31"));
    ASSERT_TRUE(w.run());
    EXPECT_GT(w.grids.front()->rowCount(), 0);
    EXPECT_EQ(w.figure(QStringLiteral("رصـيـد مديـن")), w.result()->figures[4].second);
    EXPECT_FALSE(w.figure(QStringLiteral("اقل من 30")).isEmpty());
    kv::test::snapshot(&w, QStringLiteral("report_statement"));
    w.BBLoop->click();
    EXPECT_TRUE(w.figure(QStringLiteral("رصـيـد مديـن")).isEmpty());
}

// The one-customer tax report's Back proposes the next account in order, and nothing after the last.
TEST_F(ReportScreen, CustomerTaxBackProposesTheNextAccount)
{
    ui::TReportF w(*session, *reports::findReport(QStringLiteral("TClntSalF")));
    QLineEdit* account = w.parameter(QStringLiteral("ACCTNO1"));
    const QString next = test::scalarText(*session->MainDB, "select first 1 ACCTNO from ACCT where ACCTNO > '120004' order by ACCTNO");
    const QString last = test::scalarText(*session->MainDB, "select max(ACCTNO) from ACCT");
    ASSERT_FALSE(next.isEmpty());
    account->setText(QStringLiteral("120004"));
    ASSERT_TRUE(w.run());
    w.BBLoop->click();
    EXPECT_EQ(account->text(), next);
    account->setText(last);
    ASSERT_TRUE(w.run());
    w.BBLoop->click();
    EXPECT_EQ(account->text(), QString());
    // Back without a result leaves the field alone.
    account->setText(QStringLiteral("120004"));
    w.back();
    EXPECT_EQ(account->text(), QStringLiteral("120004"));
}

// The salesmen screen's report buttons open their reports for the salesman on the card.
TEST_F(ReportScreen, SalesmanButtonsOpenTheirReports)
{
    ui::TSalRepF w(*session);
    ASSERT_GE(w.reportButtons.size(), 6);
    QString salesman, screen;
    {
        ModalScript script;
        script.then([&](QWidget* d) {
            screen = d->objectName();
            if (auto* r = qobject_cast<ui::TReportF*>(d)) salesman = r->parameter(QStringLiteral("SALRID"))->text();
            d->close();
        });
        w.reportButtons[4]->click();
    }
    EXPECT_EQ(screen, QStringLiteral("TSalCustF"));
    EXPECT_FALSE(salesman.isEmpty());
}

// The warehouse report opens the selected item's movement over its own period.
TEST_F(ReportScreen, WarehouseRowOpensTheItemsMovement)
{
    ui::TReportF w(*session, *reports::findReport(QStringLiteral("TSPFinR2F")));
    w.parameter(QStringLiteral("DATE1"))->setText(QStringLiteral("2026/01/01"));
    w.parameter(QStringLiteral("DATE2"))->setText(QStringLiteral("2026/12/31"));
    ASSERT_TRUE(w.run());
    ASSERT_NE(w.BBItmMov, nullptr);
    ASSERT_GT(w.grids.front()->rowCount(), 0);
    w.grids.front()->setCurrentCell(0, 0);
    const QString item = w.grids.front()->item(0, 0)->text();
    QString shownItem, screen;
    int rows = -1;
    {
        ModalScript script;
        script.then([&](QWidget* d) {
            screen = d->objectName();
            if (auto* r = qobject_cast<ui::TReportF*>(d)) {
                shownItem = r->parameter(QStringLiteral("ITEMNO1"))->text();
                rows = r->grids.front()->rowCount();
            }
            d->close();
        });
        w.BBItmMov->click();
        ASSERT_EQ(script.seen().size(), 1u);
    }
    EXPECT_EQ(screen, QStringLiteral("TItmMovF"));
    EXPECT_EQ(shownItem, item);
    EXPECT_GT(rows, 0);
}

// A series report draws its chart beside the grid: a bar set per movement, a line of the balance,
// one category per grid row; Back and a new run replace it.
TEST_F(ReportScreen, SeriesReportShowsItsChart)
{
    ui::TReportF w(*session, *reports::findReport(QStringLiteral("TDaily3F")));
    ASSERT_NE(w.Chart, nullptr);
    w.parameter(QStringLiteral("DATE1"))->setText(QStringLiteral("2026/01/01"));
    w.parameter(QStringLiteral("DATE2"))->setText(QStringLiteral("2026/12/31"));
    ASSERT_TRUE(w.run());
    ASSERT_GT(w.grids.front()->rowCount(), 0);
    const QList<QAbstractSeries*> series = w.Chart->chart()->series();
    int bars = 0, lines = 0;
    for (QAbstractSeries* s : series) {
        if (auto* b = qobject_cast<QBarSeries*>(s)) {
            bars += int(b->barSets().size());
            EXPECT_EQ(b->barSets().front()->count(), w.grids.front()->rowCount());
        }
        if (auto* l = qobject_cast<QLineSeries*>(s)) {
            ++lines;
            EXPECT_EQ(l->count(), w.grids.front()->rowCount());
        }
    }
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(lines, 3);
    test::snapshot(&w, QStringLiteral("report-chart"));

    // A report without a chart has no chart view.
    ui::TReportF plain(*session, *reports::findReport(QStringLiteral("TInvRepF")));
    EXPECT_EQ(plain.Chart, nullptr);
}
