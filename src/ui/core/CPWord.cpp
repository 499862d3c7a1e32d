/*
 * Asks for the current password, the new one and its confirmation, and hands all three to
 * UserStore::changePassword when OK is pressed. An empty returned message closes the dialog as
 * accepted. Otherwise the message is shown and focus goes to the box the store pointed at. Enter
 * moves from box to box.
 */
#include "ui/core/CPWord.h"

#include "core/Users.h"
#include "db/Error.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::ui {

namespace {
// Each box is masked, limited to the shared password length and typed left to right inside the
// right-to-left screen.
QLineEdit* passwordEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(core::kPasswordMaxLength);
    e->setLayoutDirection(Qt::LeftToRight);
    return e;
}
} // namespace

TCPWordF::TCPWordF(core::Session& session, QWidget* parent)
    : QDialog(parent)
    , s_(session)
{
    setObjectName(QStringLiteral("TCPWordF"));
    setWindowTitle(QStringLiteral("تغيير الرقم السري"));

    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EdtCurrent = passwordEdit(this, "EdtCurrent");
    EdtNew = passwordEdit(this, "EdtNew");
    EdtConfirm = passwordEdit(this, "EdtConfirm");
    form->addRow(QStringLiteral("أدخل الرقم الحـالي"), EdtCurrent);
    form->addRow(QStringLiteral("أدخل الرقم الجـديـد"), EdtNew);
    form->addRow(QStringLiteral("تأكيد الرقم الجـديد"), EdtConfirm);
    top->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* BBOk = new QPushButton(QStringLiteral("موافق"), this);
    BBOk->setObjectName(QStringLiteral("BBOk"));
    auto* BBCancel = new QPushButton(QStringLiteral("إلغاء الأمر"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    buttons->addWidget(BBOk);
    buttons->addWidget(BBCancel);
    top->addLayout(buttons);
    connect(BBOk, &QPushButton::clicked, this, &TCPWordF::okClicked);
    connect(BBCancel, &QPushButton::clicked, this, &TCPWordF::reject);
    EnterMovesNext::install(this);
    EdtCurrent->setFocus();
}

void TCPWordF::okClicked()
{
    // field stays 0 unless the store writes another index, so by default focus returns to the
    // current-password box.
    int field = 0;
    QString message;
    try {
        message = core::UserStore(s_).changePassword(EdtCurrent->text(), EdtNew->text(), EdtConfirm->text(), &field);
    } catch (const db::DbError& e) {
        showError(this, e.text());
        return;
    }
    if (!message.isEmpty()) {
        showError(this, message);
        QLineEdit* edits[] = {EdtCurrent, EdtNew, EdtConfirm};
        // The index follows the order of the three boxes. qBound keeps an out-of-range index
        // inside the array: -1 focuses the current box and 5 the confirmation box.
        edits[qBound(0, field, 2)]->setFocus();
        return;
    }
    accept();
}

} // namespace kv::ui
