// The login dialog over a real SUSERS table.
#include "UiTest.h"

#include "core/Paths.h"
#include "core/Rights.h"
#include "core/TextFiles.h"
#include "ui/app/DbLogin.h"
#include "ui/core/SLogin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace kv;
using kv::test::ModalScript;

// Adds nothing to ScreenTest; each test takes the shared `session` from it and builds its own
// dialog on it.
class LoginDialog : public kv::test::ScreenTest {};

TEST_F(LoginDialog, WrongPasswordIsRefusedAndEmptiedThenTheRightOneLogsIn)
{
    ui::TSLoginF login(*session);
    // Starts as a non-empty marker, so if the third step never runs, the empty-password check
    // below fails.
    QString passwordAfterRefusal = QStringLiteral("not read");
    // Steps answer modal windows in the order they open: the dialog with a wrong password, the
    // refusal box with OK, then the same dialog again. There the password box is read before the
    // right password is typed. seen() keeps one entry per window, hence the three entries checked
    // below.
    ModalScript script;
    script.then(kv::test::logInAs(core::adminName(), QStringLiteral("9999")))
        .then(ModalScript::ok()) // the refusal
        .then([&](QWidget* w) {
            passwordAfterRefusal = w->findChild<QLineEdit*>(QStringLiteral("EdtPW"))->text();
            kv::test::logInAs(core::adminName(), kv::test::ScreenTest::adminPassword())(w);
        });

    EXPECT_EQ(login.exec(), QDialog::Accepted);

    ASSERT_EQ(script.seen().size(), 3u);
    // Entry 1 is the refusal box, the second window the script saw.
    EXPECT_EQ(script.seen()[1].text, QStringLiteral("الرقم السري غير صحيح"));
    EXPECT_EQ(script.seen()[1].icon, int(QMessageBox::Critical));
    EXPECT_EQ(passwordAfterRefusal, QString());
    EXPECT_FALSE(login.vClose());
    // Asserted before dereferencing, so a null user stops the test instead of crashing it.
    ASSERT_TRUE(login.loggedInUser());
    EXPECT_EQ(login.loggedInUser()->USERNM, core::adminName());
}

TEST_F(LoginDialog, LastUserFileChoosesTheUserAndThePrintLayouts)
{
    struct Case {
        const char* lastUser;
        const char* rv;
        const char* pv;
        bool preselected;
        const char* expectRv;
        const char* expectPv;
    };
    const Case cases[] = {
        {"<المشرف>", "2", "1", true, "2", "1"},
        {"مستخدم محذوف", "", "", false, "0", "0"}, // a user deleted since: no selection
    };
    // Each case rewrites the last-user file and then builds a fresh dialog, so a case sees only
    // its own file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastUser);
        core::LastUser last;
        last.user = QString::fromUtf8(c.lastUser);
        last.mRVPFrm = QString::fromUtf8(c.rv);
        last.mPVPFrm = QString::fromUtf8(c.pv);
        // A failed write would leave the previous case's file in place, and the checks would then
        // test the wrong data.
        ASSERT_TRUE(core::writeLastUser(core::lastUserFile(), last));

        // Only constructed, never exec()'d: the combo box and the session's layout fields must
        // already be filled by the constructor.
        ui::TSLoginF login(*session);
        auto* users = login.findChild<QComboBox*>(QStringLiteral("DBLCUsers"));
        // An index of -1 means nothing is selected, as for a user no longer in SUSERS.
        EXPECT_EQ(users->currentIndex() >= 0, c.preselected);
        if (c.preselected) {
            EXPECT_EQ(users->currentText(), last.user);
        }
        // In the second case the file's empty layout fields come out in the session as "0".
        EXPECT_EQ(session->mRVPFrm, QString::fromLatin1(c.expectRv));
        EXPECT_EQ(session->mPVPFrm, QString::fromLatin1(c.expectPv));
    }
}

TEST_F(LoginDialog, EnterInThePasswordLogsIn)
{
    ui::TSLoginF login(*session);
    ModalScript script;
    // One step chooses the administrator, types the password and presses Return in the password
    // box, so the dialog must accept on Enter without the OK button.
    script.then([](QWidget* w) {
        auto* users = w->findChild<QComboBox*>(QStringLiteral("DBLCUsers"));
        auto* pw = w->findChild<QLineEdit*>(QStringLiteral("EdtPW"));
        users->setCurrentIndex(users->findText(core::adminName()));
        pw->setText(kv::test::ScreenTest::adminPassword());
        QTest::keyClick(pw, Qt::Key_Return);
    });
    EXPECT_EQ(login.exec(), QDialog::Accepted);
    ASSERT_TRUE(login.loggedInUser());
    EXPECT_EQ(login.loggedInUser()->USERNM, core::adminName());
}

// The database login asked for at start-up when neither the environment nor the login file holds it.
TEST_F(LoginDialog, DatabaseLoginNeedsAUserAndGivesWhatWasTyped)
{
    ui::TDbLoginF ask(QStringLiteral("db.local/3050"));
    // Shown rather than exec()'d, so the test can click and read the boxes without a nested loop;
    // isVisible() then tells whether OK closed it.
    ask.show();
    auto* user = ask.findChild<QLineEdit*>(QStringLiteral("EdtUser"));
    auto* pw = ask.findChild<QLineEdit*>(QStringLiteral("EdtPW"));
    auto* ok = ask.findChild<QPushButton*>(QStringLiteral("BBOk"));
    ASSERT_TRUE(user && pw && ok);
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    // With the user box empty, OK is refused and the dialog stays open.
    ok->click();
    EXPECT_TRUE(ask.isVisible()); // no user: stays open
    // The spaces around the user name are trimmed (see the check on login().user), while the
    // password keeps its inner space and quote exactly as typed.
    user->setText(QStringLiteral(" KV_FIRM "));
    pw->setText(QStringLiteral("a b'c"));
    kv::test::snapshot(&ask, QStringLiteral("dblogin"));
    QTest::keyClick(pw, Qt::Key_Return); // Enter in the password box is OK
    EXPECT_EQ(ask.result(), int(QDialog::Accepted));
    EXPECT_EQ(ask.login().user, QStringLiteral("KV_FIRM"));
    EXPECT_EQ(ask.login().password, QStringLiteral("a b'c"));
}
