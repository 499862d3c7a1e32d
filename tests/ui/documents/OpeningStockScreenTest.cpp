// The opening-stock screen over the demo year: the first row proposes the year's first day and
// the later rows take it; an item's second row is refused; the post and un-post through their
// questions; the list page's quantities in large units, values and grand total.
#include "../UiTest.h"

#include "db/Connection.h"
#include "ui/documents/OpeningStock.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

using namespace kv;
using kv::test::ModalScript;

namespace {

class OpeningStockScreen : public test::DemoScreenTest {
protected:
    // Types a row on the card and saves it; the boxes it raised.
    std::vector<test::SeenModal> typeRow(ui::TOpenStkF& w, const QString& item, const char* large, const char* small, const char* cost)
    {
        ModalScript script;
        w.insertRow();
        w.DBEItemNo->setText(item);
        w.DBEQtyIn->setText(QString::fromLatin1(large));
        w.DBEQtyIn2->setText(QString::fromLatin1(small));
        w.DBEUCost->setText(QString::fromLatin1(cost));
        w.saveRow();
        return script.seen();
    }
};

} // namespace

TEST_F(OpeningStockScreen, RowsPostAndList)
{
    const QString item = value("select first 1 ITEMNO from STOCK where QUNITS = 12 order by ITEMNO");
    const QString other = value("select first 1 ITEMNO from STOCK where QUNITS = 12 order by ITEMNO desc");
    ASSERT_FALSE(item.isEmpty());
    ASSERT_NE(item, other);
    ui::TOpenStkF w(*session);
    w.insertRow();
    EXPECT_TRUE(w.DBEBalDate->isEnabled());
    EXPECT_EQ(w.DBEBalDate->text(), QStringLiteral("01/01/2026"));
    w.DBEBalDate->setText(QStringLiteral("02/01/2026"));
    w.DBEItemNo->setText(item);
    w.DBEQtyIn->setText(QStringLiteral("2"));
    w.DBEQtyIn2->setText(QStringLiteral("6"));
    w.DBEUCost->setText(QStringLiteral("18"));
    ASSERT_TRUE(w.saveRow());
    EXPECT_EQ(w.DBEQUnits->text(), QStringLiteral("12"));
    EXPECT_FALSE(w.DBEDescr->text().isEmpty());

    // A later row takes the first one's date; the same item twice is refused.
    w.insertRow();
    EXPECT_FALSE(w.DBEBalDate->isEnabled());
    EXPECT_EQ(w.DBEBalDate->text(), QStringLiteral("02/01/2026"));
    w.cancelEdit();
    const std::vector<test::SeenModal> twice = typeRow(w, item, "1", "0", "1");
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].text, QStringLiteral("تم تسجيل الرصيد مسبقا"));
    w.cancelEdit();
    EXPECT_TRUE(typeRow(w, other, "1", "0", "12").empty());
    EXPECT_EQ(value("select count(*) from OPENSTK"), QStringLiteral("2"));
    EXPECT_EQ(value("select max(BALDATE) from OPENSTK"), QStringLiteral("2026-01-02"));

    // Post: the question, then done; a second post is refused.
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::ok());
        EXPECT_TRUE(w.post());
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("هل تريد ترحيل الأرصدة الإفتتاحية إلى سند توريد رقم (1)؟"));
        EXPECT_EQ(script.seen()[1].text, QStringLiteral("تم الإجـراء"));
    }
    EXPECT_EQ(value("select AMOUNT from TRANS1 where INVIN = 1"), QStringLiteral("57.00"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        EXPECT_FALSE(w.post());
        EXPECT_EQ(script.seen().at(0).text, QStringLiteral("تم ترحيل الأرصدة مسبقا"));
    }
    // The list: 2.50 dozens worth 45.00, and the total.
    w.pages->setCurrentIndex(1);
    EXPECT_EQ(w.DBGList->model()->index(0, 4).data().toString(), QStringLiteral("2.50"));
    EXPECT_EQ(w.DBGList->model()->index(0, 6).data().toString(), QStringLiteral("45.00"));
    EXPECT_EQ(w.LblTotal->text(), QStringLiteral("57.00"));
    test::snapshot(&w, QStringLiteral("opening-stock-list"));
    w.pages->setCurrentIndex(0);
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::ok());
        EXPECT_TRUE(w.unpost());
    }
    EXPECT_EQ(value("select count(*) from TRANS1 where INVIN = 1"), QStringLiteral("0"));
    test::snapshot(&w, QStringLiteral("opening-stock-card"));
}
