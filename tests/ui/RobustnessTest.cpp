// Every screen under random keys: function keys, Enter, Escape, Insert, Delete, Tab, digits,
// letters, Arabic text and numbers nobody has on file, sent to whatever window is on top (message
// boxes and prompts too), from a fixed seed. The screen must neither crash nor let an exception
// reach the event loop. KV_MONKEY_KEYS and KV_MONKEY_SEED run it longer by hand.
#include "ScreenList.h"
#include "UiTest.h"

#include "core/Users.h"
#include "ui/app/Application.h"
#include "ui/app/DbLogin.h"
#include "ui/app/SMain.h"
#include "ui/common/Guard.h"
#include "ui/core/SUsers.h"
#include "ui/documents/POrder.h"
#include "ui/documents/QtyIn.h"
#include "ui/documents/QtyOut.h"
#include "ui/documents/QtyRet.h"
#include "ui/accounting/Notice.h"
#include "ui/accounting/Paid.h"
#include "ui/accounting/Posting.h"
#include "reports/Catalogue.h"
#include "ui/reports/Report.h"
#include "ui/accounting/Recpt.h"
#include "ui/admin/Backup.h"
#include "ui/admin/EInvoice.h"
#include "ui/admin/Branch.h"
#include "ui/admin/Maintenance.h"
#include "ui/admin/NewYear.h"
#include "ui/documents/OpeningStock.h"
#include "ui/documents/StockCount.h"
#include "ui/admin/FirmInfo.h"
#include "ui/documents/QtyReq.h"
#include "ui/documents/Quot.h"
#include "ui/documents/QtySold.h"
#include "ui/masters/MStock.h"
#include "ui/masters/SAcct.h"
#include "ui/masters/SalRep.h"
#include "ui/masters/Searches.h"
#include "ui/masters/Stock.h"
#include "ui/tools/PrtSet.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace kv;

namespace {

struct Key {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
};

// What an operator's fingers do, with weights by repetition.
std::vector<Key> keyboard()
{
    std::vector<Key> keys;
    for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f) keys.push_back({f, Qt::NoModifier, {}});
    keys.push_back({Qt::Key_F9, Qt::ShiftModifier, {}});
    keys.push_back({Qt::Key_Delete, Qt::ControlModifier, {}});
    keys.push_back({Qt::Key_Q, Qt::ControlModifier, {}});
    for (int i = 0; i < 6; ++i) keys.push_back({Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")});
    for (int i = 0; i < 2; ++i) keys.push_back({Qt::Key_Escape, Qt::NoModifier, {}});
    for (int k : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_Up, Qt::Key_Down,
                  Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown})
        keys.push_back({k, Qt::NoModifier, {}});
    for (int i = 0; i < 3; ++i)
        for (char c = '0'; c <= '9'; ++c) keys.push_back({Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c))});
    for (char c : {'a', 'x', 'Q', '.', '-', '+', ' ', '/'}) keys.push_back({Qt::Key_unknown, Qt::NoModifier, QString(QChar(c))});
    for (QChar c : QStringLiteral("سلامعليكمأنة٣"))
        keys.push_back({Qt::Key_unknown, Qt::NoModifier, QString(c)});
    return keys;
}

// Sends one random key per event-loop turn to the window on top (inside the nested loops of
// message boxes and dialogs too) until `total` keys went out.
class Monkey {
public:
    // screen: the window to type into when nothing is on top of it (reopened when Escape closed
    // it); without one the monkey waits for a window to come up.
    Monkey(QWidget* screen, quint32 seed, int total) : screen_(screen), rng_(seed), total_(total), keys_(keyboard()) {}

    // Starts typing from the next turn of whichever event loop runs then.
    void start()
    {
        if (started_) return;
        started_ = true;
        QTimer::singleShot(0, &context_, [this] { step(); });
    }

    void run()
    {
        start();
        QElapsedTimer t;
        t.start();
        while (sent_ < total_ && t.elapsed() < 240000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        stopped_ = true;
    }
    int sent() const { return sent_; }
    // Ends early: closes what is open and stops.
    void finish()
    {
        total_ = std::min(total_, sent_);
        run();
    }

private:
    void step()
    {
        if (stopped_) return;
        QTimer::singleShot(0, &context_, [this] { step(); });
        if (sent_ >= total_) {
            // Done: the windows still open close without questions, from the innermost one, so
            // that the loops they run end and run() gets back control.
            ui::setRunEnding(true);
            QWidget* m = QApplication::activeModalWidget();
            if (m && m != screen_) {
                if (auto* d = qobject_cast<QDialog*>(m)) d->done(QDialog::Rejected);
                else m->close();
            }
            return;
        }
        // An open drop-down list takes the keys first, as it does for a person.
        QWidget* top = QApplication::activePopupWidget();
        if (!top) top = QApplication::activeModalWidget();
        if (!top || !top->isVisible()) {
            if (!screen_) return; // nothing is open: wait for the next window
            if (!screen_->isVisible()) screen_->show(); // Escape closed it: open it again
            top = screen_;
        }
        if (!QApplication::activePopupWidget() && QApplication::activeWindow() != top) QApplication::setActiveWindow(top);
        QWidget* target = top->focusWidget() ? top->focusWidget() : top;
        const Key& k = keys_[rng_.bounded(int(keys_.size()))];
        ++sent_;
        if (qEnvironmentVariableIsSet("KV_MONKEY_VERBOSE"))
            std::fprintf(stderr, "key %d: %s %x '%s' to %s\n", sent_, qPrintable(top->objectName()), k.key, qPrintable(k.text),
                         qPrintable(target->metaObject()->className() + QStringLiteral(" ") + target->objectName()));
        // Through QTest for keys without text, so that shortcuts fire as for a real key; typed
        // characters (Arabic too) as plain key events.
        if (k.text.isEmpty() || k.key == Qt::Key_Return) {
            QTest::keyClick(target, Qt::Key(k.key), k.mods); // may open a box and run its loop in here
        } else {
            QKeyEvent press(QEvent::KeyPress, k.key, k.mods, k.text);
            QKeyEvent release(QEvent::KeyRelease, k.key, k.mods, k.text);
            QPointer<QWidget> alive(target);
            QApplication::sendEvent(target, &press);
            if (alive) QApplication::sendEvent(alive.data(), &release);
        }
    }


    QPointer<QWidget> screen_;
    QRandomGenerator rng_;
    int total_;
    std::vector<Key> keys_;
    QObject context_;
    int sent_ = 0;
    bool started_ = false;
    bool stopped_ = false;
};

// Counts the modal windows (message boxes, prompts, searches) that opened.
class WindowCounter : public QObject {
public:
    WindowCounter() { qApp->installEventFilter(this); }
    ~WindowCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && w->isModal()) ++count;
        }
        return false;
    }
};

// Closes whatever the monkey left open, without questions.
void closeEverything(QWidget* screen)
{
    ui::setRunEnding(true);
    for (int round = 0; round < 50; ++round) {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || (screen && m == screen)) break;
        if (auto* d = qobject_cast<QDialog*>(m)) d->done(QDialog::Rejected);
        else m->close();
        QApplication::processEvents();
    }
    if (auto* d = qobject_cast<QDialog*>(screen)) d->done(QDialog::Rejected);
    QApplication::processEvents();
    ui::setRunEnding(false);
}

int keysPerScreen()
{
    const int n = qEnvironmentVariableIntValue("KV_MONKEY_KEYS");
    return n > 0 ? n : 2500;
}

quint32 seed()
{
    bool ok = false;
    const quint32 s = qEnvironmentVariable("KV_MONKEY_SEED").toUInt(&ok);
    return ok ? s : 20261212u;
}

class Robustness : public test::ScreenTest, public ::testing::WithParamInterface<test::ScreenMaker> {};

TEST_P(Robustness, RandomKeysNeitherCrashNorLeakExceptions)
{
    session->UNM = QStringLiteral("<المشرف>");
    session->vAdmin = QStringLiteral("SV");
    ui::setGuardSession(session.get());
    const int before = ui::KvApplication::escapedExceptions();
    // Folders typed as relative paths (the backup's target) land in a folder of the test's own, and
    // so does the backup folder: two storms run at once must not write each other's backups.
    const QString here = QDir::currentPath();
    QDir::setCurrent(test::freshDir(QStringLiteral("storm")));
    qputenv("KV_BACKUP_DIR", test::freshDir(QStringLiteral("backups")).toUtf8());
    std::unique_ptr<QDialog> screen(GetParam().second(*session));
    screen->show();
    WindowCounter windows;
    Monkey monkey(screen.get(), seed(), keysPerScreen());
    QElapsedTimer t;
    t.start();
    monkey.run();
    closeEverything(screen.get());
    std::printf("%s: %d keys in %lld ms, %d message boxes and windows on top\n", GetParam().first, monkey.sent(),
                (long long)t.elapsed(), windows.count);
    EXPECT_EQ(monkey.sent(), keysPerScreen()) << "the monkey stalled";
    EXPECT_EQ(ui::KvApplication::escapedExceptions(), before);
    screen.reset();
    QDir::setCurrent(here);
    ui::setGuardSession(nullptr);
}

class MenuRobustness : public test::ScreenTest {};

INSTANTIATE_TEST_SUITE_P(Screens, Robustness, ::testing::ValuesIn(test::everyScreen()),
                         [](const auto& info) { return std::string(info.param.first); });

} // namespace

// Every command of the main window's menus, opened as a user opens it, and typed into: the
// screens, their searches and prompts, the commands that only answer with a message.
TEST_F(MenuRobustness, EveryMenuCommandUnderRandomKeys)
{
    ui::TSMainF window(*session);
    window.setLoginOnShow(false);
    int programEnds = 0;
    window.setEndProgram([&] { ++programEnds; });
    {
        test::ModalScript script;
        script.then(test::logInAs(core::adminName(), adminPassword()));
        ASSERT_TRUE(window.logIn());
    }
    window.show();
    ui::setGuardSession(session.get());
    const int before = ui::KvApplication::escapedExceptions();
    const QString here = QDir::currentPath();
    QDir::setCurrent(test::freshDir(QStringLiteral("storm"))); // as above: typed relative folders
    qputenv("KV_BACKUP_DIR", test::freshDir(QStringLiteral("backups")).toUtf8());
    const int perCommand = std::max(40, keysPerScreen() / 10);
    QElapsedTimer t;
    t.start();
    int commands = 0, keys = 0;
    quint32 n = seed();
    for (QAction* action : window.commandActions()) {
        // Ending the program and logging off (whose login box ends it on a wrong password) are
        // the main window's own tests.
        const QString name = action->objectName().mid(2); // "mi" menu entry, "sb" tool-bar button
        if (name == QLatin1String("Close") || name == QLatin1String("TSLoginF")) continue;
        if (!action->isEnabled()) continue;
        SCOPED_TRACE(action->text().toStdString());
        Monkey monkey(nullptr, ++n, perCommand);
        monkey.start();
        // The command's own windows run the monkey in their loops; a screen the keys closed
        // opens again until the command had its share.
        for (int round = 0; round < 10 && monkey.sent() < perCommand; ++round) {
            action->trigger();
            QApplication::processEvents();
        }
        monkey.finish();
        closeEverything(nullptr);
        if (qEnvironmentVariableIsSet("KV_MONKEY_VERBOSE"))
            std::printf("  %s: %d keys\n", qPrintable(name), monkey.sent());
        ++commands;
        keys += monkey.sent();
        ASSERT_TRUE(window.isVisible());
    }
    QDir::setCurrent(here);
    std::printf("main window: %d commands, %d keys in %lld ms\n", commands, keys, (long long)t.elapsed());
    EXPECT_GT(commands, 20);
    EXPECT_EQ(programEnds, 0);
    EXPECT_EQ(ui::KvApplication::escapedExceptions(), before);
    ui::setGuardSession(nullptr);
}
