#include "ui/common/Guard.h"

#include "core/Session.h"
#include "db/Error.h"
#include "ui/common/MessageBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdio>

namespace kv::ui {

namespace {

// The session used by the one-argument guarded. setGuardSession sets it and it may be null.
core::Session* session_ = nullptr;
// Set while the retry loop runs, so that a command started from inside the retry box does not open
// a second one.
bool inRecovery_ = false;
// While set, guarded still logs failures but shows no message box.
bool ending_ = false;

QString lostText(const core::Session* s)
{
    // The fixed text is used when there is no session or its message is empty.
    return s && !s->msg.mNoCon.isEmpty() ? s->msg.mNoCon
                                         : QStringLiteral("انقطع الاتصال بخادم قاعدة البيانات");
}

// "The connection is lost" with the server's reason and two buttons; true for Retry.
bool askRetry(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, boxTitle(BoxKind::Warning), text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("kvMessageBox"));
    box.setLayoutDirection(Qt::RightToLeft);
    QPushButton* retry = box.addButton(QStringLiteral("إعادة المحاولة"), QMessageBox::AcceptRole);
    retry->setObjectName(QStringLiteral("BBRetry"));
    QPushButton* later = box.addButton(QStringLiteral("لاحقا"), QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("BBLater"));
    box.setDefaultButton(retry);
    box.exec();
    // Any way the box ends other than the Retry button counts as Later.
    return box.clickedButton() == retry;
}

} // namespace

void setGuardSession(core::Session* session) { session_ = session; }
core::Session* guardSession() { return session_; }
void setRunEnding(bool ending) { ending_ = ending; }
bool runEnding() { return ending_; }

bool recoverConnection(QWidget* parent, const core::Session& s)
{
    if (inRecovery_) return false; // a command run from inside the retry box
    inRecovery_ = true;
    bool open = false;
    QString reason;
    // Each round calls reconnect again and keeps the latest server reason. The loop ends on
    // success or when the user chooses Later.
    for (;;) {
        try {
            s.reconnect();
            open = true;
        } catch (const db::DbError& e) {
            reason = e.text();
        }
        if (open) break;
        const QString text = lostText(&s) + QStringLiteral("\n\nلم يتم الاتصال بالخادم بعد. ما تم إدخاله باق على الشاشة.\n\n") + reason;
        if (!askRetry(parent, text)) break;
    }
    inRecovery_ = false;
    // The failed command is not run again; the message asks the user to repeat it.
    if (open)
        showInformation(parent, lostText(&s) + QStringLiteral("، وتمت إعادة الاتصال. أعد تنفيذ الأمر."));
    return open;
}

void showDbFailure(QWidget* parent, const core::Session* session, const db::DbError& e)
{
    if (e.isConnectionLost()) {
        if (session) recoverConnection(parent, *session);
        else showError(parent, lostText(nullptr) + QStringLiteral("\n") + e.text());
    } else {
        // A busy error shows the session's in-use message when there is a session, and the error's
        // one-line text otherwise.
        showError(parent, e.isBusy() && session ? session->msg.mInUse : e.oneLine());
    }
}

bool guarded(QWidget* parent, const std::function<void()>& command)
{
    return guarded(parent, session_, command);
}

bool guarded(QWidget* parent, core::Session* session, const std::function<void()>& command)
{
    // The QPointer becomes null if the command destroys the parent, so the message box then opens
    // without a parent instead of a dangling one.
    QPointer<QWidget> owner(parent);
    try {
        command();
        return true;
    } catch (const db::DbError& e) {
        // Every failure is written to stderr before any message, so it is recorded even while the
        // run is ending.
        std::fprintf(stderr, "kvstock: %s\n", e.what());
        if (!ending_) showDbFailure(owner.data(), session, e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvstock: %s\n", e.what());
        if (!ending_) showError(owner.data(), QString::fromUtf8(e.what()));
    } catch (...) {
        std::fprintf(stderr, "kvstock: unknown failure in a command\n");
        if (!ending_) showError(owner.data(), QStringLiteral("خطأ غير متوقع"));
    }
    // Only a command that returns normally gives true.
    return false;
}

} // namespace kv::ui
