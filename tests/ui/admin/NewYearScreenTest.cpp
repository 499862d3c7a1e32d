// The new-year screen over the demo firm: the maintenance comes first (its first three options
// fixed) and leaving it stops everything; then the question, and the program works in the new
// year.
#include "../UiTest.h"

#include "admin/NewYear.h"
#include "db/Connection.h"
#include "ui/admin/Maintenance.h"
#include "ui/admin/NewYear.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace kv;
using kv::test::ModalScript;

namespace {

class NewYearScreen : public test::DemoScreenTest {
};

// Each shown widget of the dialog in a place of its own inside it, none smaller than its text
// needs, and the dialog within a 1366x768 screen.
void expectLaidOut(const QWidget& w)
{
    QList<const QWidget*> shown;
    for (const QWidget* c : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisible() && !c->isWindow()) shown << c; // not the message box on top of it
    ASSERT_GE(shown.size(), 5);
    for (int i = 0; i < shown.size(); ++i) {
        const QWidget* a = shown[i];
        EXPECT_TRUE(w.rect().contains(a->geometry())) << a->objectName().toStdString();
        EXPECT_GE(a->height(), a->minimumSizeHint().height()) << a->objectName().toStdString();
        if (const auto* l = qobject_cast<const QLabel*>(a); l && l->wordWrap()) {
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << a->objectName().toStdString();
        }
        for (int j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(a->geometry().intersects(shown[j]->geometry()))
                << a->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
    }
    EXPECT_LE(w.frameGeometry().width(), 1366);
    EXPECT_LE(w.frameGeometry().height(), 768);
}

} // namespace

TEST_F(NewYearScreen, MaintenanceQuestionAndTheNewYear)
{
    ui::TSNewYrF w(*session);
    EXPECT_TRUE(w.RBBook->isChecked());
    // Leaving the maintenance without a run stops it all.
    {
        ModalScript script;
        script.then([](QWidget* d) {
            auto* m = qobject_cast<ui::TSMaintF*>(d);
            ASSERT_NE(m, nullptr);
            EXPECT_FALSE(m->CBIndexes->isEnabled());
            EXPECT_TRUE(m->CBStock->isChecked());
            m->reject();
        });
        EXPECT_FALSE(w.run());
        EXPECT_EQ(script.seen().size(), 1u);
    }
    EXPECT_EQ(session->CurrYr, QStringLiteral("2026"));

    std::vector<test::SeenModal> seen;
    {
        ModalScript script;
        script.then([](QWidget* d) {
            auto* m = qobject_cast<ui::TSMaintF*>(d);
            ASSERT_NE(m, nullptr);
            m->BBOK->click();
            m->BBCancel->click();
        });
        // The demo year has sales in December: no warning; the question, then done.
        script.then(ModalScript::ok()).then(ModalScript::ok());
        EXPECT_TRUE(w.run());
        seen = script.seen();
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].text, QStringLiteral("هل تريد فتح سنة مالية جديدة: 2027"));
    EXPECT_EQ(seen[2].text, QStringLiteral("تم فتح سنة مالية بنجاح\n") + admin::text::postOpeningStockNext());
    EXPECT_EQ(session->CurrYr, QStringLiteral("2027"));
    EXPECT_EQ(session->LastYr, QStringLiteral("2027"));
}

// Receipts and payments saved and never posted are listed; OK offers to post them first, and the
// year opens over balances that hold them. Once the progress bar shows, the dialog's texts still
// each have their own place.
TEST_F(NewYearScreen, ListsTheUnpostedVouchersAndPostsThemFirst)
{
    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values"
                                  " (9005, '2026-12-30', '120004', '110001', 1500.50, 'دفعة', 'نقدية', 0)"));
        tr.execute(QStringLiteral("insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (9006, '2026-12-31', '110001', 40, 'نقل', 0)"));
        tr.execute(QStringLiteral("insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR) values (9006, 1, '610001', 40, 'نقل')"));
        tr.commit();
    }
    ui::TSNewYrF w(*session);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.GridUnposted->isVisible());
    ASSERT_EQ(w.GridUnposted->rowCount(), 2);
    EXPECT_EQ(w.GridUnposted->item(0, 1)->text(), QStringLiteral("9005"));
    EXPECT_EQ(w.GridUnposted->item(0, 3)->text(), QStringLiteral("1500.50"));
    EXPECT_EQ(w.GridUnposted->item(1, 0)->text(), QStringLiteral("سـند صـرف"));
    EXPECT_EQ(w.LblUnposted->text(), admin::text::unposted(2));
    expectLaidOut(w);
    test::snapshot(&w, QStringLiteral("new_year_unposted"));

    // Not posting them stops everything.
    {
        ModalScript script;
        script.then(ModalScript::no());
        EXPECT_FALSE(w.run());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, admin::text::unposted(2) + QLatin1Char('\n') + admin::text::askPostPending());
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from RECPT where POSTED = 0 and CR > 0")), QStringLiteral("1"));

    std::vector<test::SeenModal> seen;
    {
        ModalScript script;
        script.then(ModalScript::ok()); // post them first
        script.then([](QWidget* d) {
            auto* m = qobject_cast<ui::TSMaintF*>(d);
            ASSERT_NE(m, nullptr);
            m->BBOK->click();
            m->BBCancel->click();
        });
        script.then(ModalScript::ok()); // open 2027
        script.then([&](QWidget* box) {  // done: the progress bar is there, the texts in their places
            EXPECT_TRUE(w.Progress->isVisible());
            EXPECT_FALSE(w.GridUnposted->isVisible());
            expectLaidOut(w);
            test::snapshot(&w, QStringLiteral("new_year_progress"));
            ModalScript::ok()(box);
        });
        EXPECT_TRUE(w.run());
        seen = script.seen();
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(session->CurrYr, QStringLiteral("2027"));
    auto old = db::Connection::open({QString(), folder_->yearDb(), {}, {}});
    // The customer opens 2027 at its 2026 totals, the receipt taken off.
    EXPECT_EQ(value(QStringLiteral("select coalesce(sum(DR - CR), 0) from NOTICE where ACCTNO = '120004'")),
              test::scalarText(*old, QStringLiteral("select DR - CR from ACCT where ACCTNO = '120004'")));
    EXPECT_EQ(test::scalarText(*old, QStringLiteral("select count(*) from TRANS where ACCTNO = '120004' and CR = 1500.50")), QStringLiteral("1"));
    EXPECT_EQ(test::scalarText(*old, QStringLiteral("select count(*) from RECPT where POSTED = 0 and CR > 0")), QStringLiteral("0"));
    EXPECT_EQ(test::scalarText(*old, QStringLiteral("select count(*) from PAID where POSTED = 0 and DR > 0")), QStringLiteral("0"));
}
