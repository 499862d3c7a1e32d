/*
 * Test helpers for Qt screens: one lazily created application object, a script that answers modal
 * windows as they come up, and key-typing, login and snapshot helpers. It also holds the fixtures
 * that give each test a session. ModalScript polls on timers tied to its private context object,
 * so it acts only while an event loop runs, typically inside the exec of the dialog or box under
 * test. Destroying the script destroys that object, and with it any pending poll.
 */
#include "UiTest.h"

#include "ui/app/Application.h"
#include "ui/common/Look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

namespace kv::test {

QApplication& uiApp()
{
    // Built once by an immediately run lambda. The offscreen platform is chosen only when the
    // environment names none, so a run can still ask for a real display.
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps referring to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "kv_ui_tests";
        static char* argv[] = {name, nullptr};
        // The offscreen platform warns about every window it cannot resize to its hints.
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (!message.contains(QLatin1String("propagateSizeHints")))
                    previous(type, context, message);
            });
        // The program's own application object: it counts exceptions that reach the event loop.
        auto* a = new ui::KvApplication(argc, argv); // lives until the process ends
        ui::applyApplicationLook(*a);
        return a;
    }();
    return *app;
}

ModalScript::ModalScript()
    : context_(std::make_unique<QObject>())
{
    uiApp();
    QTimer::singleShot(0, context_.get(), [this] { poll(); });
}

ModalScript::~ModalScript() = default;

ModalScript& ModalScript::then(Handler handler)
{
    handlers_.push_back(std::move(handler));
    return *this;
}

void ModalScript::poll()
{
    // Each poll is a fresh single-shot timer, so polling goes on inside the nested event loop
    // of a box opened by a handler.
    QTimer::singleShot(5, context_.get(), [this] { poll(); });

    QWidget* w = QApplication::activeModalWidget();
    // A window already answered that is still the active modal one after kStuckMs: fail once,
    // invalidate the timer so the failure is not repeated, and shut the window.
    if (w && w == current_ && w->isVisible() && since_.isValid() && since_.elapsed() > kStuckMs) {
        ADD_FAILURE() << "a modal window was left unanswered: " << w->metaObject()->className() << ' '
                      << w->objectName().toStdString();
        since_.invalidate();
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        return;
    }
    // Nothing new to answer: there is no modal window, the window is the one answered last, or it
    // is not yet shown. A window counts as new again once another has been current, for example
    // after a box it opened closes.
    if (!w || w == current_ || !w->isVisible())
        return;
    current_ = w;
    since_.start();
    SeenModal s;
    s.className = QString::fromLatin1(w->metaObject()->className());
    s.objectName = w->objectName();
    s.title = w->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        s.text = box->text();
        s.icon = int(box->icon());
    }
    seen_.push_back(s);

    // Handlers are used strictly in order, one per new window. With the queue empty the window is
    // rejected or closed, so an unscripted box ends rather than waiting.
    Handler h;
    if (!handlers_.empty()) {
        h = std::move(handlers_.front());
        handlers_.pop_front();
    }
    if (h) {
        h(w);
    } else if (auto* d = qobject_cast<QDialog*>(w)) {
        d->reject();
    } else {
        w->close();
    }
    // When the window stays up (a refused OK), it is answered again only after it has shown
    // something else in between.
}

// If no button has that object name, the handler does nothing, and the window stays up until the
// stuck check shuts it.
ModalScript::Handler ModalScript::press(const QString& buttonObjectName)
{
    return [buttonObjectName](QWidget* w) {
        if (auto* b = w->findChild<QAbstractButton*>(buttonObjectName))
            b->click();
    };
}

ModalScript::Handler ModalScript::ok()
{
    return [](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            QAbstractButton* b = box->button(QMessageBox::Ok);
            if (!b)
                b = box->button(QMessageBox::Yes);
            if (b)
                b->click();
        }
    };
}

ModalScript::Handler ModalScript::no()
{
    return [](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            if (QAbstractButton* b = box->button(QMessageBox::No))
                b->click();
    };
}

void typeText(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        // Key_unknown with the character as the event text lets a line edit insert it whatever its
        // script. sendEvent delivers synchronously, so the text is in the widget when typeText
        // returns.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace kv::test

#include "core/Users.h"

#include <QComboBox>
#include <QLineEdit>

namespace kv::test {

// One data folder serves every test of the suite; each test then gets a fresh public and backup
// folder and a new session over it.
void ScreenTest::SetUpTestSuite()
{
    uiApp();
    folder = makeDataFolder();
}

void ScreenTest::SetUp()
{
    publicDir = freshDir(QStringLiteral("public"));
    qputenv("KV_PUBLIC_DIR", publicDir.toUtf8());
    qputenv("KV_BACKUP_DIR", freshDir(QStringLiteral("backup")).toUtf8());
    session = openSession(folder);
    ASSERT_TRUE(session);
    session->msg.load(0);
}

void DemoScreenTest::SetUp()
{
    uiApp();
    folder_ = std::make_unique<DataFolder>(makeDataFolder(QStringLiteral("2026"), true));
    session = openSession(*folder_);
    session->msg.load(0);
    session->UNM = QStringLiteral("ADMIN");
    session->vAdmin = QStringLiteral("SV");
    qputenv("KV_BACKUP_DIR", freshDir(QStringLiteral("backup")).toUtf8());
}

QString DemoScreenTest::value(const QString& sql) const { return scalarText(*session->MainDB, sql); }

void ScreenTest::addOperator(const QString& name, const QString& password, std::initializer_list<core::Right> granted)
{
    core::User u;
    u.USERNM = name;
    u.USERID = password;
    // Every flag starts at F, so only the listed rights end up T. The assertion treats an empty
    // string from save as success.
    for (auto& f : u.rights.flag)
        f = QStringLiteral("F");
    for (core::Right r : granted)
        u.rights[r] = QStringLiteral("T");
    ASSERT_EQ(core::UserStore(*session).save(u, password, true), QString());
}

ModalScript::Handler logInAs(const QString& user, const QString& password)
{
    return [user, password](QWidget* w) {
        auto* users = w->findChild<QComboBox*>(QStringLiteral("DBLCUsers"));
        auto* pw = w->findChild<QLineEdit*>(QStringLiteral("EdtPW"));
        ASSERT_TRUE(users && pw) << "not the login dialog: " << w->objectName().toStdString();
        // findText yields -1 for a name not in the list, and index -1 leaves the box with no
        // selection.
        users->setCurrentIndex(users->findText(user));
        pw->setText(password);
        ModalScript::press(QStringLiteral("BBOk"))(w);
    };
}

void snapshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("KV_SNAPSHOT_DIR");
    if (dir.isEmpty()) return;
    QApplication::processEvents();
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace kv::test
