/*
 * Login dialog. The user names and the last user remembered from the previous run fill a combo
 * box, and OK checks the chosen name with the typed password. After a failure, the check's result
 * decides whether a message shows, whether the password is cleared and which box takes focus. On
 * success the dialog records the user and clears vClose_ before accepting.
 */
#include "ui/core/SLogin.h"

#include "core/Paths.h"
#include "core/TextFiles.h"
#include "ui/app/Logo.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Look.h"
#include "ui/common/MessageBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::ui {

TSLoginF::TSLoginF(core::Session& session, QWidget* parent)
    : QDialog(parent)
    , s_(session)
{
    setObjectName(QStringLiteral("TSLoginF"));
    setWindowTitle(QStringLiteral("Login"));

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 12);
    top->addWidget(new TBanner(QStringLiteral("Software"), this));

    auto* title = new QLabel(QStringLiteral("Kordavan Login"), this);
    title->setObjectName(QStringLiteral("LblTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(titleFont(13));
    top->addWidget(title);

    auto* form = new QFormLayout;
    form->setContentsMargins(18, 6, 18, 6);
    DBLCUsers = new QComboBox(this);
    DBLCUsers->setObjectName(QStringLiteral("DBLCUsers"));
    DBLCUsers->setEditable(false);
    DBLCUsers->setMinimumWidth(200);
    EdtPW = passwordBox(this);
    EdtPW->setMaxLength(core::kPasswordMaxLength);
    form->addRow(QStringLiteral("اسم المستخدم"), DBLCUsers);
    form->addRow(QStringLiteral("الرقم السري"), EdtPW);
    top->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 0, 18, 0);
    top->addLayout(buttons);
    BBOk = addLoginButtons(this, buttons, EdtPW);
    connect(BBOk, &QPushButton::clicked, this, &TSLoginF::okClicked);

    // The users, and the last user of the previous run.
    DBLCUsers->addItems(core::UserStore(s_).names());
    const core::LastUser last = core::readLastUser(core::lastUserFile());
    // An empty remembered name selects nobody. A name no longer in the list also gets -1 from
    // findText, so the combo starts with no user.
    DBLCUsers->setCurrentIndex(last.user.isEmpty() ? -1 : DBLCUsers->findText(last.user, Qt::MatchExactly));
    // Both remembered values default to "0" when the file has none. They are put on the session
    // even if the login is later cancelled.
    s_.mRVPFrm = last.mRVPFrm.isEmpty() ? QStringLiteral("0") : last.mRVPFrm;
    s_.mPVPFrm = last.mPVPFrm.isEmpty() ? QStringLiteral("0") : last.mPVPFrm;

    // With a user already chosen, only the password is left to type.
    if (DBLCUsers->currentIndex() >= 0)
        EdtPW->setFocus();
    else
        DBLCUsers->setFocus();
}

void TSLoginF::okClicked()
{
    // With no user selected, the check runs with no name and without asking the user store.
    const core::LoginCheck check = DBLCUsers->currentIndex() >= 0 ? core::UserStore(s_).logIn(DBLCUsers->currentText(), EdtPW->text())
                                                                  : core::checkLogin(std::nullopt, EdtPW->text());
    if (!check.ok) {
        if (!check.message.isEmpty())
            showError(this, check.message);
        if (check.clearPassword)
            EdtPW->clear();
        if (check.focusPassword)
            EdtPW->setFocus();
        else
            DBLCUsers->setFocus();
        return;
    }
    // vClose_ is cleared only here, on a successful login; every other way out leaves it
    // unchanged.
    vClose_ = false;
    user_ = check.user;
    accept();
}

} // namespace kv::ui
