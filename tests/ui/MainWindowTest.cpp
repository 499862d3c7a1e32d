// The main window's commands: login gate, rights, function keys, close.
#include "UiTest.h"
#include "admin/Upkeep.h"

#include "admin/Backup.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include <QFileInfo>
#include "core/TextFiles.h"
#include "ui/app/Application.h"
#include "ui/app/Commands.h"
#include "ui/app/SMain.h"
#include "ui/common/Guard.h"
#include "ui/documents/QtySold.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace kv;
using kv::test::ModalScript;

namespace {

// Operator shared by the rights cases below; opPass is reused for the second operator too.
const QString opName = QStringLiteral("سالم");
const QString opPass = QStringLiteral("77");

// Each test gets a fresh main window on the session. Showing it opens no login, and ending the
// program only bumps a counter, so a test can see the program would have ended without quitting.
class MainWindow : public kv::test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // If the base set-up failed, no window is built and the test body is skipped by gtest.
        if (HasFatalFailure())
            return;
        window = std::make_unique<ui::TSMainF>(*session);
        window->setLoginOnShow(false);
        window->setEndProgram([this] { ++programEnds; });
    }

    void logIn(const QString& user, const QString& password)
    {
        // The script must exist before logIn() opens the login dialog, so that it answers the
        // dialog inside that call.
        ModalScript script;
        script.then(kv::test::logInAs(user, password));
        ASSERT_TRUE(window->logIn());
    }

    // Runs a command and returns the modal windows it showed (each answered by closing it).
    std::vector<kv::test::SeenModal> run(const std::function<void()>& command)
    {
        // Created before the command runs, because the command's windows open and are answered
        // inside command(); their record is copied out before the script is destroyed.
        ModalScript script;
        command();
        return script.seen();
    }

    std::unique_ptr<ui::TSMainF> window;
    int programEnds = 0;
};

// An empty action list returns false, so a window without commands cannot pass as all disabled.
bool allCommandsDisabled(const ui::TSMainF& w)
{
    for (QAction* a : w.commandActions())
        if (a->isEnabled())
            return false;
    return !w.commandActions().empty();
}

} // namespace

TEST_F(MainWindow, CommandsStayDisabledUntilALoginSucceeds)
{
    // Turned back on for this test only: here the first show must run the login.
    window->setLoginOnShow(true);
    bool disabledWhileLoggingIn = false;
    ModalScript script;
    script.then([&](QWidget* login) {
        // Checked inside the login step, that is, while the login dialog is still open.
        disabledWhileLoggingIn = allCommandsDisabled(*window);
        kv::test::logInAs(core::adminName(), adminPassword())(login);
    });

    EXPECT_TRUE(allCommandsDisabled(*window));
    window->show(); // the first show runs the login
    // Polls, processing events, until commandsEnabled() is true or qWaitFor's default timeout
    // passes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->commandsEnabled(); }));

    EXPECT_TRUE(disabledWhileLoggingIn);
    for (QAction* a : window->commandActions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(session->UNM, core::adminName());
    EXPECT_EQ(session->vAdmin, QStringLiteral("SV"));
}

TEST_F(MainWindow, RightsDecideWhatACommandShows)
{
    addOperator(opName, opPass);
    // The second operator is given Right::R06; the first is added without a rights list.
    addOperator(QStringLiteral("مخزن"), opPass, {core::Right::R06});
    // Nothing: no window at all. Opens: exactly one window, the command's screen. NoRights: one
    // critical box. AdminOnly: one information box.
    enum class Expect { Nothing, Opens, NoRights, AdminOnly };
    struct Case {
        QString user;
        QString password;
        const char* caption;
        Expect expect;
    };
    const QString admin = core::adminName();
    const Case cases[] = {
        // R06, silent.
        {opName, opPass, "اصـــنـاف أكـثـر حـــركـــة", Expect::Nothing},
        {QStringLiteral("مخزن"), opPass, "اصـــنـاف أكـثـر حـــركـــة", Expect::Opens},
        {admin, adminPassword(), "اصـــنـاف أكـثـر حـــركـــة", Expect::Opens},
        // T09, with the message.
        {opName, opPass, "الأرصــــدة الافتـتــاحـيــة", Expect::NoRights},
        {admin, adminPassword(), "الأرصــــدة الافتـتــاحـيــة", Expect::Opens},
        {admin, adminPassword(), "جـــرد أصــنـاف مخـتارة", Expect::Opens},
        // Administrator only.
        {opName, opPass, "المقارنة بالجرد الفعلي", Expect::AdminOnly},
        {admin, adminPassword(), "المقارنة بالجرد الفعلي", Expect::Opens},
        // No right needed.
        {opName, opPass, "بيـان ضريبة المبيعات", Expect::Opens},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString() + " / " + c.caption);
        // Every case logs in anew on the same window, so the session user changes from case to
        // case.
        logIn(c.user, c.password);
        QAction* action = window->menuAction(QString::fromUtf8(c.caption));
        ASSERT_TRUE(action);
        const auto seen = run([&] { action->trigger(); });
        switch (c.expect) {
        case Expect::Nothing:
            EXPECT_TRUE(seen.empty());
            break;
        case Expect::Opens: // the report screen of the catalogue
            ASSERT_EQ(seen.size(), 1u);
            // Looks the caption up in the command table and requires the window's object name to
            // match that entry's screen.
            for (const ui::CommandDef& d : ui::commandTable()) {
                if (QString::fromUtf8(d.caption) == QString::fromUtf8(c.caption)) {
                    EXPECT_EQ(seen[0].objectName, QString::fromLatin1(d.screen));
                }
            }
            break;
        case Expect::NoRights:
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].text, QStringLiteral("لا توجد لديك صلاحيات كافية لهذا الاجراء."));
            EXPECT_EQ(seen[0].icon, int(QMessageBox::Critical));
            break;
        case Expect::AdminOnly:
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].text, QStringLiteral("هذا الخيار من صلاحيات المشرف"));
            EXPECT_EQ(seen[0].icon, int(QMessageBox::Information));
            break;
        }
    }
}

TEST_F(MainWindow, FunctionKeysOpenTheCommandsOfTheirMenuEntries)
{
    logIn(core::adminName(), adminPassword());
    // Shown and made active because the function keys are sent to the window and must reach its
    // shortcuts.
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    const struct {
        Qt::Key key;
        const char* caption;
    } keys[] = {
        {Qt::Key_F2, "فـواتـيـر  المبـيـعات"},   {Qt::Key_F3, "ســـنـدات الإرجـــاع"},
        {Qt::Key_F4, "ســنـدات التـوريـــد"},     {Qt::Key_F5, "ســنـدات الإصـــدار"},
        {Qt::Key_F6, "إذن تسـليم بضـاعة"},       {Qt::Key_F7, "عــروض الأســـعـار"},
        {Qt::Key_F8, "أوامــــر الـشـــــراء"},    {Qt::Key_F9, "ســنـدات الـقـبـــض"},
        {Qt::Key_F10, "ســنـدات الـصـــرف"},      {Qt::Key_F11, "إشعارات الـقـيــــود"},
        {Qt::Key_F12, "تـسـجـيـل خــــروج"},
    };
    // F12 logs off and shows the login, which is answered with the administrator so later keys
    // still work. Message boxes get OK, other dialogs are rejected, and anything else gets OK.
    const auto answer = [](QWidget* w) {
        // Log off shows the login: log in again so that the window stays usable.
        if (w->objectName() == QLatin1String("TSLoginF"))
            kv::test::logInAs(core::adminName(), adminPassword())(w);
        else if (qobject_cast<QMessageBox*>(w))
            ModalScript::ok()(w);
        else if (auto* screen = qobject_cast<QDialog*>(w))
            screen->reject(); // a screen that exists: close it again
        else
            ModalScript::ok()(w);
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.caption);
        QAction* item = window->menuAction(QString::fromUtf8(k.caption));
        ASSERT_TRUE(item);

        std::vector<kv::test::SeenModal> byKey, byMenu;
        {
            // A closed box hands the activation back to the window on a real desktop; the
            // offscreen platform needs to be told.
            QApplication::setActiveWindow(window.get());
            ModalScript script;
            script.then(answer);
            QTest::keyClick(window.get(), k.key);
            byKey = script.seen();
        }
        {
            ModalScript script;
            script.then(answer);
            item->trigger();
            byMenu = script.seen();
        }
        // A key and its menu entry must each show exactly one window, with the same object name,
        // title and text.
        ASSERT_EQ(byKey.size(), 1u);
        ASSERT_EQ(byMenu.size(), 1u);
        EXPECT_EQ(byKey[0].objectName, byMenu[0].objectName);
        EXPECT_EQ(byKey[0].title, byMenu[0].title);
        EXPECT_EQ(byKey[0].text, byMenu[0].text);
    }
    // Zero because the F12 round logged in again instead of cancelling.
    EXPECT_EQ(programEnds, 0);
}

TEST_F(MainWindow, LogOffCancelledEndsTheProgram)
{
    logIn(core::adminName(), adminPassword());
    // run() closes the login box without logging in; that cancel is what must end the program.
    const auto seen = run([&] { window->menuAction(QStringLiteral("تـسـجـيـل خــــروج"))->trigger(); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].objectName, QStringLiteral("TSLoginF"));
    EXPECT_EQ(programEnds, 1);
}

TEST_F(MainWindow, ClosingWritesTheLastUserFile)
{
    logIn(core::adminName(), adminPassword());
    // Set so the written file can be told from a default; mPVPFrm is left alone and expected as
    // "0".
    session->mRVPFrm = QStringLiteral("2");
    window->show();
    window->close();
    const core::LastUser last = core::readLastUser(core::lastUserFile());
    EXPECT_EQ(last.user, core::adminName());
    EXPECT_EQ(last.mRVPFrm, QStringLiteral("2"));
    EXPECT_EQ(last.mPVPFrm, QStringLiteral("0"));
    // The open year was backed up into the weekday's file.
    const QString backup = admin::firmBackupFolder(*session) + QLatin1Char('/') + admin::automaticBackupName(session->CurrYr, QDate::currentDate());
    EXPECT_GT(QFileInfo(backup).size(), 0) << backup.toStdString();
}

// SIGTERM (or Ctrl+C) while a sales invoice is being typed: from the event loop, the screen closes
// without a question and rolls its entry back, then the main window closes as the exit command
// does: last-user file written, both connections closed.
TEST_F(MainWindow, TerminationSignalClosesScreensAndTheProgramFromTheEventLoop)
{
    logIn(core::adminName(), adminPassword());
    window->show();
    QApplication::setActiveWindow(window.get());
    auto& app = static_cast<ui::KvApplication&>(kv::test::uiApp());
    // On a termination signal, every window belonging to the main window is closed.
    app.installTerminationHandlers([this] { ui::closeEveryWindowFor(window.get()); });
    // The TRANS3 count before typing, compared after reconnecting to show that the unsaved entry
    // was rolled back.
    const QString before = kv::test::scalarText(*session->MainDB, QStringLiteral("select count(*) from TRANS3"));

    bool typed = false;
    int waits = 0;
    // Retries every 10 ms, up to 500 times, until the sales screen is the active modal. It then
    // starts a new entry, chooses terms 0, types a customer and raises SIGTERM from inside the
    // screen's loop.
    std::function<void()> typeThenSignal = [&] {
        auto* screen = qobject_cast<ui::TQtySoldF*>(QApplication::activeModalWidget());
        if (!screen) {
            if (++waits < 500) QTimer::singleShot(10, typeThenSignal);
            return;
        }
        screen->SBInsert->trigger();
        screen->termsChosen(0);
        screen->DBECustName->setText(QStringLiteral("عميل نقدي"));
        typed = screen->invoice() != nullptr;
        ::raise(SIGTERM);
    };
    // Queued with a zero delay, so it first runs inside the nested loop that F2 starts.
    QTimer::singleShot(0, typeThenSignal);
    // F2 opens the screen modally, so this call returns only after the signal has closed the
    // screen.
    QTest::keyClick(window.get(), Qt::Key_F2); // returns when the screen is closed
    QApplication::processEvents();
    // Clears the ending flag and removes the handlers, so that later tests run with neither.
    ui::setRunEnding(false);
    app.installTerminationHandlers({});

    EXPECT_TRUE(typed);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(core::readLastUser(core::lastUserFile()).user, core::adminName());
    EXPECT_FALSE(session->MainDB->isOpen());
    EXPECT_FALSE(session->FirmDB->isOpen());
    // Reconnects only to count again; both connections were closed by the exit path.
    session->reconnect();
    EXPECT_EQ(kv::test::scalarText(*session->MainDB, QStringLiteral("select count(*) from TRANS3")), before);
}

// Log off (F12) and a login as somebody else: the window names the new user.
TEST_F(MainWindow, AfterLogOffTheWindowNamesTheNewUser)
{
    const QString other = QStringLiteral("ليلى");
    addOperator(other, QStringLiteral("55"));
    logIn(core::adminName(), adminPassword());
    auto* label = window->findChild<QLabel*>(QStringLiteral("LblUser"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->text().contains(core::adminName()));
    ModalScript script;
    // The script answers the login that logOff() shows with the other user.
    script.then(kv::test::logInAs(other, QStringLiteral("55")));
    window->logOff();
    EXPECT_EQ(session->UNM, other);
    EXPECT_TRUE(label->text().contains(other)) << label->text().toStdString();
    EXPECT_FALSE(label->text().contains(core::adminName()));
}

// The server's nightly backup failed: the administrator is told at the login, with the time it last
// went well; an operator is not, and once a run went well again nobody is.
TEST_F(MainWindow, AFailedUpkeepIsToldToTheAdministratorAtTheLogin)
{
    // A success and then a failure are recorded, so the failure is the latest run, and the success
    // dates the last good run as today.
    admin::recordUpkeep(*session->FirmDB, admin::job::backup(), true, QStringLiteral("backup of 3 databases"));
    admin::recordUpkeep(*session->FirmDB, admin::job::backup(), false, QStringLiteral("gbak: disk full"));
    {
        ModalScript script;
        script.then(kv::test::logInAs(core::adminName(), adminPassword())).then(ModalScript::ok());
        ASSERT_TRUE(window->logIn());
        // Two windows: the login itself and then the upkeep warning.
        ASSERT_EQ(script.seen().size(), 2u);
        const QString text = script.seen()[1].text;
        EXPECT_TRUE(text.contains(QStringLiteral("فشل النسخ الاحتياطي الليلي للخادم"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("gbak: disk full")));
        EXPECT_TRUE(text.contains(QStringLiteral("آخر تشغيل ناجح: ") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))))
            << text.toStdString();
    }
    // A new success is now the latest run, so only the login window appears.
    admin::recordUpkeep(*session->FirmDB, admin::job::backup(), true, QStringLiteral("backup of 3 databases"));
    ModalScript script;
    script.then(kv::test::logInAs(core::adminName(), adminPassword()));
    ASSERT_TRUE(window->logIn());
    EXPECT_EQ(script.seen().size(), 1u);
}
