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
#include <QStyle>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QTest>

using namespace kv;
using kv::test::ModalScript;

namespace {

void activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

QString withoutMarks(QString s)
{
    s.remove(QChar(0x200E));
    return s;
}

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

// Leaving an item or account field with a number that is not on file says so and keeps the focus
// in the field; a number on file shows its name (a statement's account also its payment period);
// an empty field says nothing.
TEST_F(ReportScreen, LeavingAParameterFieldChecksItsNumber)
{
    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("update ACCT set CRLIMIT1 = 45 where ACCTNO = '120004'"));
        tr.commit();
    }
    const QString item = test::scalarText(*session->MainDB, QStringLiteral("select DESCR from STOCK where ITEMNO = '10001'"));
    const QString account = test::scalarText(*session->MainDB, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = '120004'"));
    const QString noItem = QStringLiteral("رقم الصنف غير موجود");
    const struct {
        const char* report;
        const char* field;
        const char* typed;
        QString message, name, days;
    } cases[] = {
        {"TItmMovF", "ITEMNO1", "99999", noItem, {}, {}},
        {"TItmMovF", "ITEMNO1", "10001", {}, item, {}},
        {"TQListF", "ITEMNO2", "99999", noItem, {}, {}},
        {"TAcRep0F", "ACCTNO1", "999999", session->msg.mNoAct, {}, {}},
        {"TAcRep0F", "ACCTNO1", "120004", {}, account, QStringLiteral("مهلة السداد: 45")},
        {"TAcRep0F", "ACCTNO1", "", {}, {}, {}},
        {"TClntSalF", "ACCTNO1", "999999", session->msg.mNoAct, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.report) + " " + c.typed);
        ui::TReportF w(*session, *reports::findReport(QString::fromLatin1(c.report)));
        activate(&w);
        QLineEdit* e = w.parameter(QString::fromLatin1(c.field));
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->setText(QString::fromLatin1(c.typed));
        ModalScript script;
        if (!c.message.isEmpty()) script.then(ModalScript::ok());
        QTest::keyClick(e, Qt::Key_Return); // Enter moves on; the check follows the focus change
        QTest::qWait(50);
        ASSERT_EQ(script.seen().size(), c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(script.seen()[0].text, c.message);
            EXPECT_EQ(w.focusWidget(), e); // the window's focus, back when the box is gone
        } else {
            EXPECT_NE(w.focusWidget(), e);
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Lbl") + QString::fromLatin1(c.field))->text(), c.name);
        }
        if (w.LblDays) {
            EXPECT_EQ(withoutMarks(w.LblDays->text()), c.days);
        }
    }
}

// The salesman balances open the comprehensive statement of the selected row's account, the
// account filled in with its name and payment period, the period left to the user; an operator is
// refused only when the salesmen's report right is withheld.
TEST_F(ReportScreen, SalesmanBalancesOpenTheRowsStatement)
{
    const QString salesman = test::scalarText(*session->MainDB, QStringLiteral("select first 1 SALRID from ACCT where SALRID is not null "
                                                                               "and DR + CR > 0 group by SALRID order by count(*) desc"));
    ASSERT_FALSE(salesman.isEmpty());
    ui::TReportF w(*session, *reports::findReport(QStringLiteral("TSalDRF")));
    ASSERT_NE(w.BBAcRep, nullptr);
    EXPECT_EQ(w.BBAcRep->text(), QStringLiteral(" كشـف حساب"));
    EXPECT_FALSE(w.BBAcRep->isEnabled());
    w.parameter(QStringLiteral("SALRID"))->setText(salesman);
    ASSERT_TRUE(w.run());
    ASSERT_GT(w.grids.front()->rowCount(), 0);
    const int row = w.grids.front()->rowCount() - 1;
    w.grids.front()->setCurrentCell(row, 1);
    const QString account = w.grids.front()->item(row, 0)->text();
    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("update ACCT set CRLIMIT1 = 30 where ACCTNO = '%1'").arg(account));
        tr.commit();
    }
    struct Shown {
        QString screen, account, name, days;
        bool runnable = false;
    } shown;
    const auto look = [&](QWidget* d) {
        shown.screen = d->objectName();
        if (auto* r = qobject_cast<ui::TReportF*>(d)) {
            shown.account = r->parameter(QStringLiteral("ACCTNO1"))->text();
            shown.name = r->findChild<QLabel*>(QStringLiteral("LblACCTNO1"))->text();
            shown.days = r->LblDays ? withoutMarks(r->LblDays->text()) : QString();
            shown.runnable = r->BBOK->isEnabled() && !r->BBPrint->isEnabled();
        }
        d->close();
    };
    {
        ModalScript script;
        script.then(look);
        w.BBAcRep->click();
        ASSERT_EQ(script.seen().size(), 1u);
    }
    EXPECT_EQ(shown.screen, QStringLiteral("TAcRep0F"));
    EXPECT_EQ(shown.account, account);
    EXPECT_EQ(shown.name, test::scalarText(*session->MainDB, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = '%1'").arg(account)));
    EXPECT_EQ(shown.days, QStringLiteral("مهلة السداد: 30"));
    EXPECT_TRUE(shown.runnable);

    session->vAdmin = QStringLiteral("OP");
    session->rights[core::Right::R10] = QStringLiteral("F");
    {
        ModalScript script;
        script.then(ModalScript::ok());
        w.BBAcRep->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QString::fromUtf8(core::text::noRights()));
    }
    session->rights[core::Right::R10] = QString(); // an empty flag does not refuse
    {
        ModalScript script;
        script.then(look);
        w.BBAcRep->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].objectName, QStringLiteral("TAcRep0F"));
    }
}

// The figures under a grid read caption, value, caption, value: each value stands against its own
// caption, and the room a row has over lies between the figures.
TEST_F(ReportScreen, EachFigureStandsBesideItsCaption)
{
    for (const char* report : {"TOnScrnF", "TDaily1F"}) {
        SCOPED_TRACE(report);
        ui::TReportF w(*session, *reports::findReport(QString::fromLatin1(report)));
        w.resize(1200, 700);
        activate(&w);
        ASSERT_TRUE(w.run());
        QApplication::processEvents();
        QStringList captions;
        for (const auto& f : w.result()->figures) captions << f.first;
        ASSERT_GE(captions.size(), 4);
        // The box each label's text is drawn in, in the figures' coordinates.
        struct Box {
            QRect r;
            bool caption;
        };
        std::vector<Box> boxes;
        for (QLabel* l : w.Figures->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->text().isEmpty()) continue;
            const QString text = Qt::mightBeRichText(l->text()) ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
            const QSize size(l->fontMetrics().horizontalAdvance(text), l->fontMetrics().height());
            const QRect drawn = QStyle::alignedRect(l->layoutDirection(), QStyle::visualAlignment(l->layoutDirection(), l->alignment()), size,
                                                    l->contentsRect());
            boxes.push_back({QRect(l->mapTo(w.Figures, drawn.topLeft()), drawn.size()), captions.contains(l->text())});
        }
        ASSERT_EQ(int(boxes.size()), 2 * captions.size());
        // The rows, top down, each read right to left.
        std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.r.center().y() < b.r.center().y(); });
        std::vector<std::vector<Box>> rows;
        for (const Box& b : boxes) {
            if (rows.empty() || b.r.center().y() - rows.back().front().r.center().y() > 6) rows.emplace_back();
            rows.back().push_back(b);
        }
        for (auto& row : rows) {
            std::sort(row.begin(), row.end(), [](const Box& a, const Box& b) { return a.r.right() > b.r.right(); });
            ASSERT_EQ(row.size() % 2, 0u);
            for (std::size_t k = 0; k < row.size(); k += 2) {
                ASSERT_TRUE(row[k].caption && !row[k + 1].caption);
                const int own = row[k].r.left() - row[k + 1].r.right(); // caption to its value
                EXPECT_GE(own, 0);
                if (k + 2 < row.size()) {
                    EXPECT_LT(own, row[k + 1].r.left() - row[k + 2].r.right()); // value to the next caption
                }
            }
        }
        test::snapshot(&w, QStringLiteral("report-figures-") + QString::fromLatin1(report));
    }
}
