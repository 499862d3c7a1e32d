/*
 * Asks for the database server's user and password; OK keeps the dialog open until a user name is
 * entered, and login() then hands back what was typed.
 */
#include "ui/app/DbLogin.h"
#include "ui/common/Look.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::ui {

TDbLoginF::TDbLoginF(const QString& server, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TDbLoginF"));
    setWindowTitle(QStringLiteral("الدخول إلى قاعدة البيانات"));
    auto* top = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("مستخدم قاعدة البيانات على الخادم %1 وكلمة مروره").arg(server), this);
    note->setWordWrap(true);
    top->addWidget(note);
    auto* form = new QFormLayout;
    EdtUser = new QLineEdit(this);
    EdtUser->setObjectName(QStringLiteral("EdtUser"));
    // User names are entered left to right.
    EdtUser->setLayoutDirection(Qt::LeftToRight);
    EdtUser->setMinimumWidth(280);
    EdtPW = passwordBox(this);
    form->addRow(QStringLiteral("المستخدم"), EdtUser);
    form->addRow(QStringLiteral("كلمة المرور"), EdtPW);
    top->addLayout(form);

    QPushButton* BBOk = addLoginButtons(this, top, EdtPW);
    connect(BBOk, &QPushButton::clicked, this, [this] {
        // A name of spaces only counts as empty: focus goes back to it and the dialog stays open.
        if (EdtUser->text().trimmed().isEmpty()) {
            EdtUser->setFocus();
            return;
        }
        accept();
    });
    EdtUser->setFocus();
}

// Only the user name is trimmed; the password is passed exactly as typed.
db::Login TDbLoginF::login() const { return {EdtUser->text().trimmed(), EdtPW->text()}; }

} // namespace kv::ui
