#include "ui/documents/DocumentFields.h"

#include "ui/common/Format.h"
#include "ui/common/MessageBox.h"

#include <QLabel>
#include <QLineEdit>

namespace kv::ui {

QString m2(const core::Money& m) { return format2(m.toDecimal()); }
QString m4(const core::Fixed<4>& m) { return format4(m.toDecimal()); }
QString numberText(int n) { return n ? QString::number(n) : QString(); }

QLabel* display(QWidget* parent, const QString& name, int minWidth)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(minWidth);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLineEdit* edit(QWidget* parent, const QString& name, int maxLength, int maxWidth)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    if (maxWidth > 0) e->setMaximumWidth(maxWidth);
    return e;
}

void showOutcome(QWidget* parent, const documents::Outcome& o)
{
    if (o.message.isEmpty()) return;
    if (o.severity == masters::Severity::Error) showError(parent, o.message);
    else if (o.severity == masters::Severity::Warning) showWarning(parent, o.message);
    else showInformation(parent, o.message);
}

} // namespace kv::ui
