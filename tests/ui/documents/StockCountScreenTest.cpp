// The count screens over the demo year: a count in large and small units added to the item, F10
// outside a count refused, clearing with its question; the selected-items list typed into its
// grid, an unknown item removed with mNoItm.
#include "../UiTest.h"

#include "db/Connection.h"
#include "ui/documents/StockCount.h"

#include <QAction>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace kv;
using kv::test::ModalScript;

namespace {

class CountScreens : public test::DemoScreenTest {
};

} // namespace

TEST_F(CountScreens, CountAnItem)
{
    ui::TFStockF w(*session);
    ASSERT_NE(w.current(), nullptr);
    const QString item = w.current()->ITEMNO;
    const int units = int(w.current()->QUNITS.round<0>().units());
    // F10 outside a count: the empty boxes are refused.
    {
        ModalScript script;
        script.then(ModalScript::ok());
        EXPECT_FALSE(w.saveCount());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("الكمية غير صحيحة"));
    }
    w.SBInsert->trigger();
    EXPECT_TRUE(w.entering());
    EXPECT_EQ(w.EdLarge->text(), QStringLiteral("0"));
    w.EdLarge->setText(QStringLiteral("2"));
    w.EdSmall->setText(QStringLiteral("5"));
    ASSERT_TRUE(w.saveCount());
    EXPECT_FALSE(w.entering());
    const QString counted = core::Money::fromInt(2 * std::max(units, 1) + 5).toString();
    EXPECT_EQ(w.DBEFStock->text(), counted);
    EXPECT_EQ(value(QStringLiteral("select FSTOCK from STOCK where ITEMNO = '%1'").arg(item)), counted);
    test::snapshot(&w, QStringLiteral("count"));
    // Clearing it asks first.
    {
        ModalScript script;
        script.then(ModalScript::ok());
        w.clearItem();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("هل تريد إلغاء الكميات المجرودة لهذا الصنف"));
    }
    EXPECT_EQ(w.DBEFStock->text(), QStringLiteral("0.00"));
    {
        ModalScript script; // nothing to clear: no question
        w.clearItem();
        EXPECT_TRUE(script.seen().empty());
    }
}

TEST_F(CountScreens, TheSelectedItemsList)
{
    const QString item = value(QStringLiteral("select first 1 ITEMNO from STOCK where ONHAND > 0 order by ITEMNO"));
    const QString onhand = value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '%1'").arg(item));
    ui::TStkChkF w(*session);
    ASSERT_EQ(w.Grid->rowCount(), 1);
    w.Grid->item(0, 0)->setText(item);
    QTest::qWait(20);
    w.Grid->item(0, 4)->setText(QStringLiteral("-5"));
    QTest::qWait(20);
    ASSERT_EQ(w.Grid->rowCount(), 2);
    EXPECT_EQ(w.Grid->item(0, 4)->text(), QStringLiteral("0.00")); // a negative count becomes 0
    EXPECT_EQ(w.Grid->item(0, 5)->text(), (core::Money() - *core::Money::parse(onhand)).toString());
    EXPECT_FALSE(w.DBEDate->text().isEmpty());
    // An unknown item is removed, with the message.
    {
        ModalScript script;
        script.then(ModalScript::ok());
        w.Grid->item(1, 0)->setText(QStringLiteral("NOSUCH"));
        QTest::qWait(50);
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, session->msg.mNoItm);
    }
    EXPECT_EQ(w.Grid->rowCount(), 2);
    test::snapshot(&w, QStringLiteral("count-list"));
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::ok());
        w.clearList();
    }
    EXPECT_EQ(w.Grid->rowCount(), 1);
}
