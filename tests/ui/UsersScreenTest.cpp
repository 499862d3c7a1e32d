// The operators screen: reserved names, flags written by the check boxes, the administrator row.
#include "UiTest.h"

#include "core/Passwords.h"
#include "core/Users.h"
#include "ui/core/CPWord.h"
#include "ui/core/SLogin.h"
#include "ui/core/SUsers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kv;
using kv::test::ModalScript;

// Plain fixture: each test gets the suite's shared data folder and a fresh session from
// ScreenTest.
class OperatorsScreen : public kv::test::ScreenTest {};

TEST_F(OperatorsScreen, AddingRefusesReservedNamesAndSavesTheTickedFlags)
{
    ui::TSUsersF screen(*session);
    screen.show();
    auto* name = screen.findChild<QLineEdit*>(QStringLiteral("DBEName"));
    auto* pass = screen.findChild<QLineEdit*>(QStringLiteral("DBEPass"));
    auto* confirm = screen.findChild<QLineEdit*>(QStringLiteral("EdtConfirm"));

    screen.addUser();
    ASSERT_EQ(screen.mode(), ui::TSUsersF::Mode::Adding);
    EXPECT_TRUE(confirm->isVisible());
    name->setFocus();
    // The name typed here is refused by saveUser. Exactly one message box is expected, answered by
    // ok, and the screen stays in Adding with nothing stored under that name.
    kv::test::typeText(name, QStringLiteral("المشرف"));
    kv::test::typeText(pass, QStringLiteral("12"));
    kv::test::typeText(confirm, QStringLiteral("12"));
    screen.flagBox(core::Right::R06)->setChecked(true);
    screen.flagBox(core::Right::T09)->setChecked(true);
    {
        // Scoped to this block: the later saves must raise no box, since none would be answered.
        ModalScript script;
        script.then(ModalScript::ok());
        screen.saveUser();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("اسم المستخدم موجود مسبقا"));
    }
    EXPECT_EQ(screen.mode(), ui::TSUsersF::Mode::Adding);
    EXPECT_FALSE(core::UserStore(*session).find(QStringLiteral("المشرف")));

    name->clear();
    kv::test::typeText(name, QStringLiteral("سالم"));
    screen.saveUser();
    EXPECT_EQ(screen.mode(), ui::TSUsersF::Mode::Browse);
    EXPECT_FALSE(confirm->isVisible());

    const auto saved = core::UserStore(*session).find(QStringLiteral("سالم"));
    ASSERT_TRUE(saved);
    // The store keeps a hash that verifyPassword checks, and leaves USERID empty. A flag left
    // unticked, such as T01, must not read T.
    EXPECT_TRUE(core::verifyPassword(QStringLiteral("12"), saved->PWHASH));
    EXPECT_TRUE(saved->USERID.isEmpty());
    EXPECT_EQ(saved->rights[core::Right::R06], QStringLiteral("T"));
    EXPECT_EQ(saved->rights[core::Right::T09], QStringLiteral("T"));
    EXPECT_NE(saved->rights[core::Right::T01], QStringLiteral("T"));
    ASSERT_TRUE(screen.currentUser());
    EXPECT_EQ(screen.currentUser()->USERNM, QStringLiteral("سالم"));
}

TEST_F(OperatorsScreen, TheAdministratorKeepsItsFlagsAndCannotBeDeleted)
{
    ui::TSUsersF screen(*session);
    screen.show();
    screen.first();
    // Walks the records from the first until it reaches the administrator's. If the walk runs off
    // the end, currentUser is null and the assertion stops the test.
    while (screen.currentUser() && screen.currentUser()->USERNM != core::adminName())
        screen.next();
    ASSERT_TRUE(screen.currentUser());

    screen.editUser();
    ASSERT_EQ(screen.mode(), ui::TSUsersF::Mode::Editing);
    // While editing, the administrator's flag boxes are disabled and its name is read only. Saving
    // with both password fields empty must leave its password unchanged, which is checked by
    // logging in with it.
    EXPECT_FALSE(screen.flagBox(core::Right::T01)->isEnabled());
    EXPECT_TRUE(screen.findChild<QLineEdit*>(QStringLiteral("DBEName"))->isReadOnly());
    // The password is not shown (only its hash is stored); left empty, the edit keeps it.
    EXPECT_EQ(screen.findChild<QLineEdit*>(QStringLiteral("EdtConfirm"))->text(), QString());
    EXPECT_EQ(screen.findChild<QLineEdit*>(QStringLiteral("DBEPass"))->text(), QString());
    screen.saveUser();
    EXPECT_EQ(screen.mode(), ui::TSUsersF::Mode::Browse);
    EXPECT_TRUE(core::UserStore(*session).logIn(core::adminName(), adminPassword()).ok);

    ModalScript script;
    script.then(ModalScript::ok());
    // Deleting the administrator must only show one box, answered by ok, and leave the record in
    // the store.
    screen.deleteUser();
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text, QStringLiteral("لا يمكن إلغاء اسم المشرف"));
    EXPECT_TRUE(core::UserStore(*session).find(core::adminName()));
}

// Passwords of up to 64 characters: typed whole on the operators screen, which says so, logged in
// with, and changed in the change-password dialog; a 65th character is not taken.
TEST_F(OperatorsScreen, PasswordsOfSixtyFourCharactersAreTypedWholeEverywhere)
{
    // Repeated four times and cut to 64 characters; the assertions check that both phrases are
    // exactly 64 long.
    const QString first = QStringLiteral("كلمة سر طويلة 2026 ").repeated(4).left(64);
    const QString second = QStringLiteral("Another-long-pass phrase, 64 characters in all, typed whole: ok!");
    ASSERT_EQ(first.size(), 64);
    ASSERT_EQ(second.size(), 64);
    const QString name = QStringLiteral("طويل");
    {
        ui::TSUsersF screen(*session);
        screen.show();
        bool told = false;
        // Some visible label must mention 64.
        for (const QLabel* l : screen.findChildren<QLabel*>()) told = told || (l->isVisible() && l->text().contains(QStringLiteral("64")));
        EXPECT_TRUE(told) << "the screen does not say how long a password may be";
        screen.addUser();
        kv::test::typeText(screen.findChild<QLineEdit*>(QStringLiteral("DBEName")), name);
        // A 65th character is typed into both fields; the saved hash matching the 64-character
        // phrase shows that the fields took only 64.
        kv::test::typeText(screen.findChild<QLineEdit*>(QStringLiteral("DBEPass")), first + QStringLiteral("x"));
        kv::test::typeText(screen.findChild<QLineEdit*>(QStringLiteral("EdtConfirm")), first + QStringLiteral("x"));
        screen.saveUser();
        EXPECT_EQ(screen.mode(), ui::TSUsersF::Mode::Browse);
    }
    auto saved = core::UserStore(*session).find(name);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(core::verifyPassword(first, saved->PWHASH));

    {
        ui::TSLoginF login(*session);
        ModalScript script;
        // exec runs a nested event loop in which the script's poll finds the login dialog and
        // fills it in.
        script.then(kv::test::logInAs(name, first));
        EXPECT_EQ(login.exec(), QDialog::Accepted);
    }

    // The dialog is given only the session, so the new operator is made the session's user first.
    session->UNM = name;
    ui::TCPWordF change(*session);
    for (const char* edit : {"EdtCurrent", "EdtNew", "EdtConfirm"})
        kv::test::typeText(change.findChild<QLineEdit*>(QString::fromLatin1(edit)), QString::fromLatin1(edit) == QLatin1String("EdtCurrent") ? first : second + QStringLiteral("y"));
    // No handlers: any box the click raises would be recorded and rejected, and the test requires
    // none.
    ModalScript script;
    change.findChild<QPushButton*>(QStringLiteral("BBOk"))->click();
    EXPECT_TRUE(script.seen().empty()) << script.seen().front().text.toStdString();
    EXPECT_EQ(change.result(), QDialog::Accepted);
    saved = core::UserStore(*session).find(name);
    EXPECT_TRUE(core::verifyPassword(second, saved->PWHASH));
}
