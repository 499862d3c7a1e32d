// Every field of a screen that is saved into a text column takes no more characters than the column
// keeps: what cannot be stored cannot be typed (the save would refuse it).
#include "UiTest.h"
#include "ui/accounting/Notice.h"
#include "ui/accounting/Paid.h"
#include "ui/accounting/Recpt.h"
#include "ui/admin/Branch.h"
#include "ui/admin/FirmInfo.h"
#include "ui/core/SUsers.h"
#include "ui/documents/OpeningStock.h"
#include "ui/documents/POrder.h"
#include "ui/documents/QtyIn.h"
#include "ui/documents/QtyOut.h"
#include "ui/documents/QtyReq.h"
#include "ui/documents/QtyRet.h"
#include "ui/documents/QtySold.h"
#include "ui/documents/Quot.h"
#include "ui/masters/Chart.h"
#include "ui/masters/MStock.h"
#include "ui/masters/SAcct.h"
#include "ui/masters/SalRep.h"
#include "ui/masters/Stock.h"
#include "ui/tools/PrtSet.h"
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QTableWidgetItem>
#include <functional>
#include <memory>

using namespace kv;

namespace {

// Characters of each text column of `tables` (the smallest where two tables share a name).
QHash<QString, int> textColumns(db::Connection& c, const QStringList& tables)
{
    QHash<QString, int> out;
    // One transaction and one prepared query serve all tables; only the parameter is rebound for
    // each table.
    db::Transaction tr(c);
    // trim removes the padding of the stored column name so it matches the upper-cased field name
    // built in the test.
    db::Query q(tr, QStringLiteral("select trim(rf.RDB$FIELD_NAME) as NAME, f.RDB$CHARACTER_LENGTH as CLEN"
                                   " from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
                                   " where rf.RDB$RELATION_NAME = :T and f.RDB$FIELD_TYPE in (14, 37)"));
    for (const QString& t : tables) {
        q.bind("T", t).execute();
        while (q.next()) {
            const QString name = q.text("NAME");
            const int length = int(q.integer("CLEN"));
            // A name found in two tables keeps the smaller length: 40 and 30 give 30, so a field
            // is checked against the tighter column.
            out.insert(name, out.contains(name) ? std::min(out.value(name), length) : length);
        }
    }
    return out;
}

// name also labels the test case; yearTables are read from MainDB and firmTables from FirmDB.
struct Screen {
    const char* name;
    std::function<QDialog*(core::Session&)> make;
    QStringList yearTables, firmTables;
    QHash<QString, QString> columnOf; // fields whose name is not their column's
};

// The list of cases holds factories, so each screen is built only inside its own test, with that
// test's session.
template <class T>
std::function<QDialog*(core::Session&)> make()
{
    return [](core::Session& s) -> QDialog* { return new T(s); };
}

class FieldLength : public test::ScreenTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(FieldLength, NoFieldTakesMoreThanItsColumn)
{
    session->UNM = QStringLiteral("<المشرف>");
    session->vAdmin = QStringLiteral("SV");
    const Screen& sc = GetParam();
    QHash<QString, int> columns = textColumns(*session->MainDB, sc.yearTables);
    const QHash<QString, int> firm = textColumns(*session->FirmDB, sc.firmTables);
    // insert replaces existing keys, so a firm column overrides a year column of the same name
    // instead of taking the minimum.
    for (auto it = firm.begin(); it != firm.end(); ++it) columns.insert(it.key(), it.value());
    // An empty map means no listed table was found, and the test would check nothing.
    ASSERT_FALSE(columns.isEmpty());
    std::unique_ptr<QDialog> screen(sc.make(*session));
    int checked = 0;
    for (const QLineEdit* e : screen->findChildren<QLineEdit*>()) {
        // The field name loses a DBE or Edt prefix and is upper-cased, so "EdtNote" looks for
        // column NOTE; columnOf, keyed by the full object name, overrides this, as "DBEName" maps
        // to ACCTNAME.
        QString field = e->objectName();
        for (const char* prefix : {"DBE", "Edt"})
            if (field.startsWith(QLatin1String(prefix))) field = field.mid(int(qstrlen(prefix)));
        const QString column = sc.columnOf.value(e->objectName(), field.toUpper());
        // Fields without a matching text column are skipped; they are not saved into one.
        if (!columns.contains(column)) continue;
        ++checked;
        // A shorter limit than the column passes; only a longer one fails.
        EXPECT_LE(e->maxLength(), columns.value(column))
            << e->objectName().toStdString() << " takes " << e->maxLength() << " characters, " << column.toStdString() << " keeps "
            << columns.value(column);
    }
    // Without this check, a screen whose field names match no column would pass without testing
    // anything.
    EXPECT_GT(checked, 0) << "no field of the screen was found by its column";
}

// The typed text of a payment line (its description) stops at PAIDD.DESCR's 40 characters as well.
class GridFieldLength : public test::ScreenTest {};

TEST_F(GridFieldLength, APaymentLinesDescriptionStopsAtItsColumn)
{
    ui::TPaidF w(*session);
    // Inserting creates the entry whose first grid row holds the description cell.
    w.SBInsert->trigger();
    ASSERT_NE(w.entry(), nullptr);
    // The window is shown so that editing the cell can open an editor and give it focus.
    w.show();
    QTableWidgetItem* cell = w.Grid->item(0, ui::TPaidF::ColDescr);
    ASSERT_NE(cell, nullptr);
    w.Grid->setCurrentItem(cell);
    w.Grid->editItem(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // When the editor did not take focus, it is looked for among the viewport's children.
    if (!editor) editor = w.Grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Here the limit must equal the column length exactly, not merely stay within it.
    EXPECT_EQ(editor->maxLength(), textColumns(*session->MainDB, {QStringLiteral("PAIDD")}).value(QStringLiteral("DESCR")));
}

// One test case per screen, named after Screen::name.
INSTANTIATE_TEST_SUITE_P(
    Screens, FieldLength,
    ::testing::Values(Screen{"TQtySoldF", make<ui::TQtySoldF>(), {"TRANS3"}, {}, {}},
                      Screen{"TQtyInF", make<ui::TQtyInF>(), {"TRANS1"}, {}, {}},
                      Screen{"TQtyOutF", make<ui::TQtyOutF>(), {"TRANS2"}, {}, {}},
                      Screen{"TQtyRetF", make<ui::TQtyRetF>(), {"TRANS4"}, {}, {}},
                      Screen{"TQuotF", make<ui::TQuotF>(), {"QUOT"}, {}, {}},
                      Screen{"TQtyReqF", make<ui::TQtyReqF>(), {"QREQ"}, {}, {}},
                      Screen{"TPOrderF", make<ui::TPOrderF>(), {"PORDER"}, {}, {}},
                      Screen{"TRecptF", make<ui::TRecptF>(), {"RECPT"}, {}, {}},
                      Screen{"TPaidF", make<ui::TPaidF>(), {"PAID"}, {}, {}},
                      Screen{"TNoticeF", make<ui::TNoticeF>(), {"NOTICE"}, {}, {}},
                      Screen{"TOpenStkF", make<ui::TOpenStkF>(), {"OPENSTK"}, {}, {}},
                      Screen{"TStockF", make<ui::TStockF>(), {"STOCK"}, {}, {}},
                      Screen{"TSAcctF", make<ui::TSAcctF>(), {"ACCT"}, {}, {{"DBEName", "ACCTNAME"}}},
                      Screen{"TSalRepF", make<ui::TSalRepF>(), {"SALREP"}, {}, {}},
                      Screen{"TMStockF", make<ui::TMStockF>(), {"MSTOCK"}, {}, {}},
                      Screen{"TChartF", make<ui::TChartF>(), {"MACT"}, {}, {}},
                      Screen{"TSUsersF", make<ui::TSUsersF>(), {}, {"SUSERS"}, {{"DBEName", "USERNM"}}},
                      Screen{"TFirmInfoF", make<ui::TFirmInfoF>(), {}, {"FIRM", "SMSPROV"}, {}},
                      Screen{"TBranchF", make<ui::TBranchF>(), {}, {"BRANCH"}, {}},
                      Screen{"TPrtSetF", make<ui::TPrtSetF>(), {}, {"FIRM", "REPINFO"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
