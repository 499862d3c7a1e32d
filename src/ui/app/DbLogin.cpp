#include "ui/app/DbLogin.h"
#include "ui/common/EnterMovesNext.h"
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
    EdtUser->setLayoutDirection(Qt::LeftToRight);
    EdtUser->setMinimumWidth(280);
    EdtPW = new QLineEdit(this);
    EdtPW->setObjectName(QStringLiteral("EdtPW"));
    EdtPW->setEchoMode(QLineEdit::Password);
    EdtPW->setLayoutDirection(Qt::LeftToRight);
    form->addRow(QStringLiteral("المستخدم"), EdtUser);
    form->addRow(QStringLiteral("كلمة المرور"), EdtPW);
    top->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* BBOk = new QPushButton(QStringLiteral(" OK موافق"), this);
    BBOk->setObjectName(QStringLiteral("BBOk"));
    BBOk->setDefault(true);
    auto* BBCancel = new QPushButton(QStringLiteral("Cancel إلغاء الأمر"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    buttons->addWidget(BBOk);
    buttons->addWidget(BBCancel);
    top->addLayout(buttons);
    connect(BBOk, &QPushButton::clicked, this, [this] {
        if (EdtUser->text().trimmed().isEmpty()) {
            EdtUser->setFocus();
            return;
        }
        accept();
    });
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesNext* enter = EnterMovesNext::install(this);
    EdtPW->removeEventFilter(enter); // Enter in the password box is OK
    EdtUser->setFocus();
}

db::Login TDbLoginF::login() const { return {EdtUser->text().trimmed(), EdtPW->text()}; }

} // namespace kv::ui
