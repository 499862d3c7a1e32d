// The maintenance screen over the demo year: the average cost is offered by the cost method (the
// spot enables it anyway) and to the administrator only; a run repairs the totals and leaves only
// "Finish"; a run refused because another workstation is saving shows the busy message and can
// be tried again.
#include "../UiTest.h"

#include "db/Connection.h"
#include "masters/AccountTotals.h"
#include "ui/admin/Maintenance.h"
#include "ui/common/ClickableLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace kv;
using kv::test::ModalScript;

namespace {

class MaintenanceScreen : public test::DemoScreenTest {
};

} // namespace

TEST_F(MaintenanceScreen, OptionsRunAndFinish)
{
    session->gCostPr = QStringLiteral("2");
    {
        ui::TSMaintF w(*session);
        EXPECT_FALSE(w.CBCosts->isEnabled());
        QTest::mouseClick(w.Spot, Qt::LeftButton);
        EXPECT_TRUE(w.CBCosts->isEnabled());
    }
    session->vAdmin = QStringLiteral("F");
    {
        ui::TSMaintF w(*session);
        EXPECT_TRUE(w.CBCosts->isHidden());
    }
    session->vAdmin = QStringLiteral("SV");
    session->gCostPr = QStringLiteral("1");

    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("update ACCT set DR = DR + 100 where ACCTNO = '120004'"));
        tr.execute(QStringLiteral("update STOCK set ONHAND = ONHAND + 3 where ITEMNO = '10001'"));
        tr.commit();
    }
    const QString onhand = value("select QTYIN - QTYOUT - QTYSOLD + QTYRET from STOCK where ITEMNO = '10001'");
    ui::TSMaintF w(*session);
    EXPECT_EQ(w.LblWarning->text(), QStringLiteral("يجب إغلاق البرنامج بالأجهزة الأخرى"));
    EXPECT_TRUE(w.CBIndexes->isChecked() && w.CBStock->isChecked() && w.CBAccounts->isChecked());
    EXPECT_FALSE(w.CBCosts->isChecked());

    // Another workstation saving: refused with the busy message, the screen stays ready.
    auto other = db::Connection::open({QString(), session->MainDB->name(), {}, {}});
    {
        db::Transaction pending(*other);
        pending.execute(QStringLiteral("update STOCK set MINSTOCK = 2 where ITEMNO = '10002'"));
        ModalScript script;
        script.then(ModalScript::ok());
        w.BBOK->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_FALSE(w.BBOK->isHidden());
        EXPECT_EQ(w.PB2->value(), 0);
        pending.rollback();
    }
    EXPECT_NE(value("select ONHAND from STOCK where ITEMNO = '10001'"), onhand);

    w.BBOK->click();
    EXPECT_TRUE(w.BBOK->isHidden());
    EXPECT_EQ(w.BBCancel->text(), QStringLiteral("Finish"));
    EXPECT_EQ(w.PB1->value(), 100);
    EXPECT_EQ(w.PB2->value(), 100);
    EXPECT_EQ(w.PB3->value(), 100);
    EXPECT_EQ(value("select ONHAND from STOCK where ITEMNO = '10001'"), onhand);
    db::Transaction tr(*session->MainDB);
    EXPECT_TRUE(masters::accountsOffTheRule(tr).isEmpty());
    test::snapshot(&w, QStringLiteral("maintenance"));
}
