// The master-file screens: the item search, the item card's rights, cost visibility and delete
// rule, the numbering of a new customer account, and the main window's commands that open them.
#include "../UiTest.h"

#include "core/Users.h"
#include "db/Connection.h"
#include "masters/Accounts.h"
#include "masters/Items.h"
#include "tools/ListReport.h"
#include "ui/app/Commands.h"
#include "ui/app/SMain.h"
#include "ui/masters/SAcct.h"
#include "ui/masters/MStock.h"
#include "ui/masters/Searches.h"
#include "ui/masters/Stock.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

using namespace kv;
using kv::test::ModalScript;

namespace {

// Fixture helpers that seed groups, items, stock on hand and operator rights through the session
// before a screen is built. A failed ASSERT inside one of these void helpers ends only the helper,
// and the calling test goes on.
class MasterScreens : public kv::test::ScreenTest {
protected:
    void addGroup(const QString& artNo, const QString& name)
    {
        // The group is saved through the repository. ok() must hold before any item can be filed
        // under this number.
        ASSERT_TRUE(masters::ItemGroupRepository(*session).save({artNo, name}).ok());
    }
    void addItem(const QString& itemNo, const QString& artNo, const QString& descr)
    {
        // newItem(artNo) starts the item under the given group. The unit cost is fixed at 7, so
        // every seeded item has a nonzero cost for the cost-visibility checks to show.
        masters::Item it = masters::ItemRepository::newItem(artNo);
        it.DESCR = descr;
        it.UCOST = core::Money::fromInt(7);
        // The item number is passed apart from the record. On refusal, the Check's message is
        // streamed into the failure output so the cause is visible.
        const masters::Check c = masters::ItemRepository(*session).insert(it, itemNo);
        ASSERT_TRUE(c.ok()) << c.message.toStdString();
    }
    void setOnHand(const QString& itemNo, const QString& onHand)
    {
        // onHand is spliced into the SQL text, so it must be a numeric literal such as "0.01" or
        // "-3". The item number goes in as a bound parameter.
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("update STOCK set ONHAND = %1 where ITEMNO = :ITEMNO").arg(onHand),
                   {{"ITEMNO", db::Value(itemNo)}});
        // The commit lets the screen built afterwards read the new quantity.
        tr.commit();
    }
    // Marks the session as an "OP" user and resets every right flag to "F" before granting the
    // listed ones as "T". Resetting first means each call starts from no rights, whatever an
    // earlier loop case granted.
    void beOperator(std::initializer_list<core::Right> granted)
    {
        session->vAdmin = QStringLiteral("OP");
        for (auto& f : session->rights.flag)
            f = QStringLiteral("F");
        for (core::Right r : granted)
            session->rights[r] = QStringLiteral("T");
    }
};

// Search dialogs need to be the active window so that typed keys and focus checks land on them.
// Callers wrap this in ASSERT_NO_FATAL_FAILURE so a window that never activates stops the test.
void activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

} // namespace

// Each typed text is checked against the item numbers shown in column 0. "12" and "120" match 1201
// and 1202 by prefix, "30" matches only 3001, and a name fragment that begins with a single quote
// or a plain word matches by description.
TEST_F(MasterScreens, ItemSearchFindsByNumberPrefixAndByANameFragmentWithAQuote)
{
    addGroup(QStringLiteral("12"), QStringLiteral("أدوات"));
    addItem(QStringLiteral("1201"), QStringLiteral("12"), QStringLiteral("قلم أزرق"));
    addItem(QStringLiteral("1202"), QStringLiteral("12"), QStringLiteral("دفتر"));
    addItem(QStringLiteral("3001"), QStringLiteral("12"), QStringLiteral("شاي 'العروسة' أحمر"));

    ui::TItmSrchF search(*session);
    ASSERT_NO_FATAL_FAILURE(activate(&search));
    EXPECT_EQ(search.windowTitle(), QStringLiteral("بحث في بنود الأصـناف"));
    QLineEdit* box = search.list()->edit();
    QTableView* grid = search.list()->grid();
    // Reads column 0 of each model row in order. The expected lists are compared in that order, so
    // the grid's sort order matters as well as its contents.
    const auto shown = [&] {
        QStringList keys;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            keys << grid->model()->index(r, 0).data().toString();
        return keys;
    };

    const struct {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"12", {QStringLiteral("1201"), QStringLiteral("1202")}},
        {"120", {QStringLiteral("1201"), QStringLiteral("1202")}},
        {"30", {QStringLiteral("3001")}},
        {"'العرو", {QStringLiteral("3001")}},
        {"أزرق", {QStringLiteral("1201")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clearing before each case makes every filter start from an empty box rather than
        // appending to the previous text.
        box->clear();
        box->setFocus();
        kv::test::typeText(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(), c.expected);
    }

    // The quoted fragment again; Enter moves to the grid, Enter there chooses.
    box->clear();
    kv::test::typeText(box, QStringLiteral("'العرو"));
    // Column 1 holds the description, which confirms the quoted fragment found the row containing
    // the quote.
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("شاي 'العروسة' أحمر"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(grid->hasFocus());
    // A letter key while the grid has focus must neither choose nor close the dialog.
    QTest::keyClick(grid, Qt::Key_A); // other keys in the grid are ignored
    EXPECT_TRUE(search.isVisible());
    QTest::keyClick(grid, Qt::Key_Return);

    // Choosing sets three things: the dialog is accepted, the session's mFound flag is set, and
    // the chosen key and item are loaded.
    EXPECT_EQ(search.result(), QDialog::Accepted);
    EXPECT_TRUE(session->mFound);
    EXPECT_EQ(search.chosenKey(), QStringLiteral("3001"));
    ASSERT_TRUE(search.chosenItem());
    EXPECT_EQ(search.chosenItem()->DESCR, QStringLiteral("شاي 'العروسة' أحمر"));
}

// Text that matches no item leaves the grid empty. Enter then raises one message box, and the
// search reports nothing found.
TEST_F(MasterScreens, ItemSearchWithoutAChoiceLeavesNothingFound)
{
    ui::TItmSrchF search(*session);
    ASSERT_NO_FATAL_FAILURE(activate(&search));
    kv::test::typeText(search.list()->edit(), QStringLiteral("لا يوجد صنف بهذا الاسم"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        QTest::keyClick(search.list()->grid(), Qt::Key_Return); // an empty grid
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("رقم الصنف غير موجود"));
    }
    EXPECT_FALSE(session->mFound);
    EXPECT_TRUE(search.chosenKey().isEmpty());
}

// The operator is granted only T18. Both the toolbar action and the Insert key are tried, and
// neither may raise a box or leave Browse mode.
TEST_F(MasterScreens, AnOperatorWithoutT16CannotAddAnItem)
{
    addGroup(QStringLiteral("20"), QStringLiteral("مواد"));
    addItem(QStringLiteral("2001"), QStringLiteral("20"), QStringLiteral("سكر"));
    beOperator({core::Right::T18});
    ui::TStockF screen(*session);
    screen.show();

    // The script has no answers queued, so an empty seen() proves that no modal box appeared at
    // all.
    ModalScript script;
    screen.SBInsert->trigger();
    QTest::keyClick(&screen, Qt::Key_Insert);
    EXPECT_TRUE(script.seen().empty()); // refused silently
    EXPECT_EQ(screen.mode(), ui::TStockF::Mode::Browse);
    // The description editor stays disabled because no insert was started.
    EXPECT_FALSE(screen.DBEDescr->isEnabled());

    // The edit right alone still allows editing.
    screen.editItem();
    // editItem succeeds with T18 alone, so the refusal above is specific to inserting.
    EXPECT_EQ(screen.mode(), ui::TStockF::Mode::Edit);
    // Leaves Edit mode before the screen is destroyed at the end of the test.
    screen.cancelEdit();
}

TEST_F(MasterScreens, CostsAreShownOnlyWithTheCostRight)
{
    addGroup(QStringLiteral("21"), QStringLiteral("مواد"));
    addItem(QStringLiteral("2101"), QStringLiteral("21"), QStringLiteral("أرز"));
    // Operators see costs only with R21. The "SV" class sees them regardless of the flags.
    const struct {
        const char* who;
        bool operatorClass;
        bool costRight;
        bool visible;
    } cases[] = {
        {"operator with R21", true, true, true},
        {"operator without R21", true, false, false},
        {"administrator", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        if (c.operatorClass) {
            beOperator(c.costRight ? std::initializer_list<core::Right>{core::Right::R21}
                                   : std::initializer_list<core::Right>{});
        } else {
            // beOperator is not called here. The flags left by the previous case are all "F", so
            // the administrator sees costs through vAdmin alone.
            session->vAdmin = QStringLiteral("SV");
        }
        ui::TStockF screen(*session);
        screen.show();
        // positionOn must find the seeded item so that the card's fields are filled before their
        // visibility is read.
        ASSERT_TRUE(screen.positionOn(QStringLiteral("2101")));
        // Seven cost-related widgets follow the right together. The object name in the failure
        // message identifies which one disagreed.
        for (QWidget* w : std::initializer_list<QWidget*>{screen.DBEUCost, screen.LblUCost, screen.DBEMarkup,
                                                          screen.LblMarkup, screen.LblCost, screen.LblCostL,
                                                          screen.LblCurVal})
            EXPECT_EQ(w->isVisible(), c.visible) << w->objectName().toStdString();
        // Stock on hand stays visible in every case; only cost figures are hidden.
        EXPECT_TRUE(screen.LblOnHand->isVisible());
        if (c.visible) kv::test::snapshot(&screen, QStringLiteral("item_card"));

        // The list page has its own rule: column 3 of the grid is hidden without the right.
        screen.showListPage();
        EXPECT_EQ(!screen.DBGList->isColumnHidden(3), c.visible);
        bool printsCost = false;
        // The printed report and the exported table are checked separately, each by the exact
        // caption of its cost column, and the two captions differ.
        for (const auto& col : screen.listReport().table.columns)
            printsCost = printsCost || col.caption == QStringLiteral("سعر التكلفة");
        EXPECT_EQ(printsCost, c.visible);
        bool exportsCost = false;
        for (const auto& col : screen.listTable().columns)
            exportsCost = exportsCost || col.caption == QStringLiteral("التكلفة");
        EXPECT_EQ(exportsCost, c.visible);
    }
}

// Any nonzero quantity blocks deletion, negative ones included. In the cases, 0.01 and -3 are kept
// and only 0 is deleted.
TEST_F(MasterScreens, AnItemWithStockOnHandCannotBeDeleted)
{
    addGroup(QStringLiteral("50"), QStringLiteral("أجهزة"));
    const struct {
        const char* itemNo;
        const char* onHand;
        bool deleted;
    } cases[] = {
        {"5001", "0.01", false},
        {"5002", "-3", false},
        {"5003", "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemNo);
        const QString itemNo = QString::fromLatin1(c.itemNo);
        addItem(itemNo, QStringLiteral("50"), QStringLiteral("جهاز"));
        setOnHand(itemNo, QString::fromLatin1(c.onHand));

        ui::TStockF screen(*session);
        ASSERT_TRUE(screen.positionOn(itemNo));
        ModalScript script;
        // Two OK answers are queued, but exactly one box is expected. A deletable item shows
        // mUDele, and a blocked one shows a critical box instead.
        script.then(ModalScript::ok()).then(ModalScript::ok());
        screen.deleteItem();

        ASSERT_EQ(script.seen().size(), 1u);
        if (c.deleted) {
            EXPECT_EQ(script.seen()[0].text, session->msg.mUDele);
        } else {
            EXPECT_EQ(script.seen()[0].text, QStringLiteral("توجد حركة لهذا الصـنف"));
            EXPECT_EQ(script.seen()[0].icon, int(QMessageBox::Critical));
        }
        // The database is queried directly, so the check does not rely on what the screen
        // displays.
        EXPECT_EQ(masters::ItemRepository(*session).exists(itemNo), !c.deleted);
    }
}

// Group 98 holds an item and group 99 is empty, so the two deletion paths can be told apart.
TEST_F(MasterScreens, AGroupInUseIsKeptAnEmptyOneGoesAndATakenNumberIsRefused)
{
    addGroup(QStringLiteral("98"), QStringLiteral("مستعمل"));
    addItem(QStringLiteral("9801"), QStringLiteral("98"), QStringLiteral("صنف"));
    addGroup(QStringLiteral("99"), QStringLiteral("فارغ"));

    ui::TMStockF screen(*session);
    // last() lands on 99 as the highest group number.
    screen.last(); // 99, empty: asked, then deleted
    {
        ModalScript script;
        script.then(ModalScript::ok());
        screen.deleteGroup();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, masters::text::confirmDeleteRecord());
    }
    // After the deletion, last() finds 98, which proves 99 is gone.
    screen.last(); // 99 is gone; 98 holds an item: refused without a question
    EXPECT_EQ(screen.DBEArtNo->text(), QStringLiteral("98"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        screen.deleteGroup();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, masters::text::usedElsewhere());
    }
    // After the refusal, 98 is still the last group.
    screen.last();
    EXPECT_EQ(screen.DBEArtNo->text(), QStringLiteral("98"));

    // A new group under a number on file.
    screen.insertGroup();
    screen.DBEArtNo->setText(QStringLiteral("98"));
    screen.DBEArtNm->setText(QStringLiteral("مكرر"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        EXPECT_FALSE(screen.saveGroup());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, masters::text::groupExists());
    }
    // Cancelling drops the unsaved duplicate so the screen closes in Browse mode.
    screen.cancelEdit();
}

// Main account 12 already has serials 1 to 7 and 13 has none. The next proposal is 8 for 12 and 1
// for 13, padded to four digits, and stored after the main number: "12" + "0008" gives 120008.
TEST_F(MasterScreens, ANewCustomerAccountGetsTheNextSerialOfItsMainAccount)
{
    masters::MainAccountRepository mains(*session);
    for (const char* no : {"12", "13"}) {
        masters::MainAccount m{QString::fromLatin1(no), QStringLiteral("العملاء"), QStringLiteral("12")};
        ASSERT_TRUE(mains.save(m).ok());
    }
    masters::AccountRepository accounts(*session);
    // Serials 1 to 7 are inserted under main account 12 to give the proposal something to count
    // past.
    for (int i = 1; i <= 7; ++i) {
        masters::Account a = accounts.newAccount(QStringLiteral("12"));
        a.ACCTNAME = QStringLiteral("عميل %1").arg(i);
        ASSERT_TRUE(accounts.insert(a, QString::number(i)).ok());
    }

    const struct {
        const char* mactNo;
        const char* proposed;
        const char* stored;
    } cases[] = {
        {"12", "8", "120008"},
        {"13", "1", "130001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mactNo);
        ui::TSAcctF screen(*session);
        screen.show();
        screen.insertAccount();
        ASSERT_EQ(screen.mode(), ui::TSAcctF::Mode::Insert);
        screen.DBEMactNo->setText(QString::fromLatin1(c.mactNo));
        // mainAccountLeft and accountNumberLeft stand in for the focus-leave steps. The proposal
        // appears after the first, and the zero-padding after the second.
        screen.mainAccountLeft();
        EXPECT_EQ(screen.DBEAcctNo->text(), QString::fromLatin1(c.proposed));
        screen.accountNumberLeft();
        EXPECT_EQ(screen.DBEAcctNo->text(), QString::fromLatin1(c.proposed).rightJustified(4, QLatin1Char('0')));
        kv::test::typeText(screen.DBEName, QStringLiteral("مؤسسة النور"));

        // No answers are queued, so the save must complete without any box.
        ModalScript script;
        EXPECT_TRUE(screen.saveAccount());
        EXPECT_TRUE(script.seen().empty());
        EXPECT_EQ(screen.mode(), ui::TSAcctF::Mode::Browse);
        ASSERT_TRUE(screen.currentAccount());
        EXPECT_EQ(screen.currentAccount()->ACCTNO, QString::fromLatin1(c.stored));
        const auto saved = accounts.find(QString::fromLatin1(c.stored));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->MACTNO, QString::fromLatin1(c.mactNo));
        EXPECT_EQ(saved->ACCTNAME, QStringLiteral("مؤسسة النور"));
        kv::test::snapshot(&screen, QStringLiteral("account_card"));
    }
}

// Centres 1 and 2 are upserted with matching (CENTNO) so that the rows exist however the database
// starts.
TEST_F(MasterScreens, TheCostCentreSearchRefusesACentreDeletedMeanwhile)
{
    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("update or insert into CCENT (CENTNO, CENTNM) values (1, 'فرع الرياض') matching (CENTNO)"));
        tr.execute(QStringLiteral("update or insert into CCENT (CENTNO, CENTNM) values (2, 'فرع جدة') matching (CENTNO)"));
        tr.commit();
    }
    const struct {
        const char* what;
        bool deleted;
    } cases[] = {{"still there", false}, {"deleted meanwhile", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::TCCSrchF search(*session);
        ASSERT_NO_FATAL_FAILURE(activate(&search));
        // Enter in the edit box moves focus to the grid, on centre 1.
        QTest::keyClick(search.list()->edit(), Qt::Key_Return); // to the grid, on centre 1
        // The deletion is committed in a separate transaction between the two Enters, so the
        // choice must re-read the centre rather than trust the row already shown.
        if (c.deleted) {
            db::Transaction tr(*session->MainDB);
            tr.execute(QStringLiteral("delete from CCENT where CENTNO = 1"));
            tr.commit();
        }
        ModalScript script;
        script.then(ModalScript::ok());
        QTest::keyClick(search.list()->grid(), Qt::Key_Return);

        EXPECT_EQ(session->mFound, !c.deleted);
        if (c.deleted) {
            ASSERT_EQ(script.seen().size(), 1u);
            EXPECT_EQ(script.seen()[0].text, QStringLiteral("رقم مركز التكلفة غير موجود"));
            EXPECT_TRUE(search.chosenKey().isEmpty());
        } else {
            EXPECT_TRUE(script.seen().empty());
            ASSERT_TRUE(search.chosenCentre());
            EXPECT_EQ(search.chosenCentre()->CENTNM, QStringLiteral("فرع الرياض"));
        }
    }
}

// Main account 15 gets two accounts with limits of 1500 and 0. A zero limit must still print, as
// 0.00.
TEST_F(MasterScreens, TheAccountListPrintShowsEachCreditLimit)
{
    masters::MainAccount suppliers{QStringLiteral("15"), QStringLiteral("الموردون"), QStringLiteral("12")};
    ASSERT_TRUE(masters::MainAccountRepository(*session).save(suppliers).ok());
    masters::AccountRepository accounts(*session);
    const int limits[] = {1500, 0};
    for (int i = 0; i < 2; ++i) {
        masters::Account a = accounts.newAccount(QStringLiteral("15"));
        a.ACCTNAME = QStringLiteral("مورد");
        a.CRLIMIT2 = core::Money::fromInt(limits[i]);
        ASSERT_TRUE(accounts.insert(a, QString::number(i + 1)).ok());
    }
    ui::TSAcctF screen(*session);
    QStringList printed; // the print lists every account; these are the main account's
    // Rows are kept only if their column-0 account number starts with 15. Column 3 holds the limit
    // as a Decimal.
    for (const tools::Row& row : screen.listReport().table.rows)
        if (std::get<QString>(row.at(0)).startsWith(QLatin1String("15")))
            printed << std::get<QString>(row.at(0)) + u' ' + std::get<db::Decimal>(row.at(3)).toString();
    EXPECT_EQ(printed, (QStringList{QStringLiteral("150001 1500.00"), QStringLiteral("150002 0.00")}));
}

TEST_F(MasterScreens, TheMainWindowCommandsOpenTheMasterScreens)
{
    // Login-on-show is off and the end-program hook does nothing, so the test drives login itself
    // and the window cannot end the process.
    ui::TSMainF window(*session);
    window.setLoginOnShow(false);
    window.setEndProgram([] {});
    {
        ModalScript script;
        // The scripted modal answers the login dialog with the administrator's name and password.
        script.then(kv::test::logInAs(core::adminName(), adminPassword()));
        ASSERT_TRUE(window.logIn());
    }
    const struct {
        const char* caption;
        const char* screen;
    } cases[] = {
        {"ملـف بـنــود الأصــنـاف", "TMStockF"},
        {"ملـف بيانات الأصــنـاف", "TStockF"},
        {"ملـف حسـابات العـمـلاء", "TSAcctF"},
        {"ملـف منـدوبي المبيعات", "TSalRepF"},
        {"اســــتـعـلام عـن صـــــنــف", "TItmSrchF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Each menu caption is looked up by its exact text and must open exactly one modal, whose
        // objectName is the screen class.
        QAction* action = window.menuAction(QString::fromUtf8(c.caption));
        ASSERT_TRUE(action);
        ModalScript script;
        action->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].objectName, QString::fromLatin1(c.screen));
    }
}

// The main-account drop-down after another workstation added a main account between the two on
// screen: Insert reads the list again, and the entry picked is the main account taken.
TEST_F(MasterScreens, AMainAccountAddedElsewhereDoesNotShiftTheChoice)
{
    // 40 and 42 exist before the screen is built, and 41 is saved after it.
    masters::MainAccountRepository mains(*session);
    for (const char* no : {"40", "42"}) {
        masters::MainAccount m{QString::fromLatin1(no), QStringLiteral("حساب %1").arg(QString::fromLatin1(no)), QStringLiteral("12")};
        ASSERT_TRUE(mains.save(m).ok());
    }
    ui::TSAcctF screen(*session);
    screen.show();
    masters::MainAccount between{QStringLiteral("41"), QStringLiteral("حساب 41"), QStringLiteral("12")};
    ASSERT_TRUE(mains.save(between).ok()); // another workstation
    // insertAccount reads the main-account list again, so 41 now sits between the other two.
    screen.insertAccount();
    ASSERT_EQ(screen.mode(), ui::TSAcctF::Mode::Insert);
    const int at = screen.DBLCMact->findText(QStringLiteral("حساب 42"));
    ASSERT_GE(at, 0);
    // activated is emitted directly with the row found by text. This mimics a user pick, and the
    // number must come from that row rather than a stale position.
    emit screen.DBLCMact->activated(at);
    EXPECT_EQ(screen.DBEMactNo->text(), QStringLiteral("42"));
    const int added = screen.DBLCMact->findText(QStringLiteral("حساب 41"));
    ASSERT_GE(added, 0); // the drop-down shows the new one too
    // The drop-down's item data carries the main account number.
    EXPECT_EQ(screen.DBLCMact->itemData(added).toString(), QStringLiteral("41"));
}

// A card's date reads yyyy/mm/dd while browsing and is typed dd/mm/yyyy while editing.
TEST_F(MasterScreens, CardDatesReadYearFirstAndAreTypedDayFirst)
{
    // The item's date is written straight into STOCK, bypassing the screen's own input.
    addGroup(QStringLiteral("78"), QStringLiteral("مجموعة التواريخ"));
    addItem(QStringLiteral("7801"), QStringLiteral("78"), QStringLiteral("صنف له تاريخ"));
    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("update STOCK set EDATE = '2026-05-31' where ITEMNO = '7801'"));
        tr.commit();
    }
    ui::TStockF screen(*session);
    ASSERT_TRUE(screen.positionOn(QStringLiteral("7801")));
    // While browsing, the date is shown year first with slashes.
    EXPECT_EQ(screen.DBEEDate->text(), QStringLiteral("2026/05/31"));
    screen.editItem();
    // Switching to edit redisplays the same date day first, the order in which it is typed.
    EXPECT_EQ(screen.DBEEDate->text(), QStringLiteral("31/05/2026"));
}
