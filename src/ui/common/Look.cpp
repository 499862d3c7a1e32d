#include "ui/common/Look.h"
#include "ui/common/EnterMovesNext.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace kv::ui {

QFont screenFont(qreal pointSize)
{
    QFont f(QStringLiteral("Noto Sans Arabic"));
    f.setFamilies({QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(pointSize);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont titleFont(qreal pointSize, int weight)
{
    QFont f = screenFont(pointSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

void applyApplicationLook(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Kordavan Stock Control"));
    // The display name is left unset on purpose: the X11 platform would append it to every
    // window caption, and the captions are fixed texts.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::setFont(screenFont());
    Q_UNUSED(app);
}

QLineEdit* passwordBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("EdtPW"));
    box->setEchoMode(QLineEdit::Password);
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

QPushButton* addLoginButtons(QDialog* dialog, QBoxLayout* layout, QLineEdit* password)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral(" OK موافق"), dialog);
    ok->setObjectName(QStringLiteral("BBOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel إلغاء الأمر"), dialog);
    cancel->setObjectName(QStringLiteral("BBCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    EnterMovesNext* enter = EnterMovesNext::install(dialog);
    // Enter in the password box logs in (OK is the default button), as people expect of a login.
    password->removeEventFilter(enter);
    return ok;
}

} // namespace kv::ui
