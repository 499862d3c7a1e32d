/*
 * Builds the "طباعة على" form choice bound to a session string, and forwards direct printing to
 * printAtOnce.
 */
#include "ui/accounting/VoucherPrinting.h"
#include "ui/tools/Printing.h"
#include <QComboBox>

namespace kv::ui {

QComboBox* voucherFormChoice(QWidget* parent, QString& index)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("CBPrintOn"));
    box->addItems({QStringLiteral("نموذج مطبوع"), QStringLiteral("نموذج فــارغ"), QStringLiteral("ورق أبيض A4")});
    // A value that is unreadable or out of range starts on the first form, e.g. "5" gives 0.
    const int start = index.trimmed().toInt();
    box->setCurrentIndex(start >= 0 && start < box->count() ? start : 0);
    box->setFocusPolicy(Qt::NoFocus); // a tool bar choice: Enter and the arrows stay with the fields
    // The lambda holds a reference to `index`, so that string must outlive the box; no selection
    // (-1) is stored as 0.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [&index](int i) { index = QString::number(std::max(0, i)); });
    return box;
}

bool printOnDefaultPrinter(QWidget* parent, const tools::Document& doc) { return printAtOnce(parent, doc); }

} // namespace kv::ui
