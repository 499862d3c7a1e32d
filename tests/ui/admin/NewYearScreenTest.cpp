// The new-year screen over the demo firm: the maintenance comes first (its first three options
// fixed) and leaving it stops everything; then the question, and the program works in the new
// year.
#include "../UiTest.h"

#include "ui/admin/Maintenance.h"
#include "ui/admin/NewYear.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

using namespace kv;
using kv::test::ModalScript;

namespace {

class NewYearScreen : public test::DemoScreenTest {
};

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
    EXPECT_EQ(seen[2].text, QStringLiteral("تم فتح سنة مالية بنجاح"));
    EXPECT_EQ(session->CurrYr, QStringLiteral("2027"));
    EXPECT_EQ(session->LastYr, QStringLiteral("2027"));
}
