/*
 * Builds and drives the print options dialog, which offers print or preview, a printer and a copy
 * count. shared() keeps one parentless instance for the run. setUser loads that user's remembered
 * printer, and setPrinterList or useInstalledPrinters chooses where the printer names come from.
 * ask refills the list, adapts the controls, runs the dialog modally, and stores the chosen
 * printer in memory and per user. It then returns a PrintChoice, or nullopt when the dialog is
 * cancelled.
 */
#include "ui/tools/PrintOpt.h"

#include "tools/PrintSettings.h"
#include "ui/common/EnterMovesNext.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv::ui {

TPrintOptF::TPrintOptF(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TPrintOptF"));
    setWindowTitle(QStringLiteral("خيارات الطباعة  -  Print Options"));
    setLayoutDirection(Qt::RightToLeft);

    auto* top = new QVBoxLayout(this);
    auto* kind = new QHBoxLayout;
    RBPrint = new QRadioButton(QStringLiteral("Print"), this);
    RBPrint->setObjectName(QStringLiteral("RBPrint"));
    RBPreview = new QRadioButton(QStringLiteral("Preview"), this);
    RBPreview->setObjectName(QStringLiteral("RBPreview"));
    // Print is the starting choice; fillPrinters switches to Preview when no printer is listed.
    RBPrint->setChecked(true);
    kind->addWidget(RBPrint);
    kind->addWidget(RBPreview);
    kind->addStretch();
    top->addLayout(kind);

    GBPrinter = new QGroupBox(QStringLiteral(" Selected Printer "), this);
    GBPrinter->setObjectName(QStringLiteral("GBPrinter"));
    auto* form = new QFormLayout(GBPrinter);
    CBPrinters = new QComboBox(GBPrinter);
    CBPrinters->setObjectName(QStringLiteral("CBPrinters"));
    CBPrinters->setMinimumWidth(280);
    CBPrinters->setLayoutDirection(Qt::LeftToRight);
    form->addRow(CBPrinters);
    SECopies = new QSpinBox(GBPrinter);
    SECopies->setObjectName(QStringLiteral("SECopies"));
    // Copies range from 1 to 999.
    SECopies->setRange(1, 999);
    form->addRow(QStringLiteral("عدد النسخ - Copies"), SECopies);
    top->addWidget(GBPrinter);

    auto* buttons = new QHBoxLayout;
    BBOk = new QPushButton(QStringLiteral("موافق - Ok"), this);
    BBOk->setObjectName(QStringLiteral("BBOk"));
    BBCancel = new QPushButton(QStringLiteral("إلغاء الأمر - Cancel"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    buttons->addStretch();
    buttons->addWidget(BBOk);
    buttons->addWidget(BBCancel);
    top->addLayout(buttons);
    connect(BBOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Copies are disabled while Preview is selected.
    connect(RBPreview, &QRadioButton::toggled, this, [this](bool preview) { SECopies->setEnabled(!preview); });
    EnterMovesNext::install(this);
    BBOk->setDefault(true); // Enter confirms, Escape cancels
}

TPrintOptF& TPrintOptF::shared()
{
    // Created once on the first call, which C++ makes thread-safe for a function-local static, and
    // deleted later when the application is about to quit.
    static TPrintOptF* dialog = [] {
        auto* d = new TPrintOptF;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, d, &QObject::deleteLater);
        return d;
    }();
    return *dialog;
}

void TPrintOptF::setUser(const QString& user)
{
    // Same user already loaded: the in-memory choice from this run is kept instead of being
    // reread.
    if (user == user_ && rememberedLoaded_)
        return;
    user_ = user;
    remembered_ = tools::rememberedPrinter(user);
    rememberedLoaded_ = true;
}

void TPrintOptF::setPrinterList(const QStringList& names)
{
    // A set list, even an empty one, replaces the installed printers until useInstalledPrinters
    // clears it.
    fixedList_ = names;
}

void TPrintOptF::useInstalledPrinters()
{
    fixedList_.reset();
}

QStringList TPrintOptF::printerNames() const
{
    return fixedList_ ? *fixedList_ : QPrinterInfo::availablePrinterNames();
}

void TPrintOptF::fillPrinters()
{
    const QStringList names = printerNames();
    CBPrinters->clear();
    CBPrinters->addItems(names);
    // The printer chosen last in this run, else the user's from an earlier run, else the
    // system's default printer.
    int index = names.indexOf(remembered_);
    // The system default is only looked up for installed printers, since a fixed list need not
    // contain it. With names {A, B}, remembered C and default B, the index becomes 1.
    if (index < 0 && !fixedList_)
        index = names.indexOf(QPrinterInfo::defaultPrinterName());
    if (index < 0 && !names.isEmpty())
        index = 0;
    // With no names the index stays -1, leaving the combo box empty and chosen empty later.
    CBPrinters->setCurrentIndex(index);
    const bool any = !names.isEmpty();
    RBPrint->setEnabled(any);
    if (!any)
        RBPreview->setChecked(true);
}

std::optional<PrintChoice> TPrintOptF::ask(QWidget* parent, int defaultCopies, bool allowCopies, bool allowPreview)
{
    if (!rememberedLoaded_)
        setUser(user_);
    // Setting a parent drops the window flags, so Qt::Dialog is added back to keep it a top-level
    // dialog over the caller.
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags() | Qt::Dialog);
    fillPrinters();
    RBPreview->setEnabled(allowPreview);
    if (!allowPreview && RBPrint->isEnabled())
        RBPrint->setChecked(true);
    // Values below 1 become 1; defaultCopies 0 presets 1.
    SECopies->setValue(std::max(1, defaultCopies));
    SECopies->setVisible(allowCopies);
    // The form row's label is hidden with the spin box so no orphan caption remains.
    if (auto* form = qobject_cast<QFormLayout*>(GBPrinter->layout()))
        if (QWidget* label = form->labelForField(SECopies))
            label->setVisible(allowCopies);
    // Synced here because the toggled signal only fires on a change, and fillPrinters may already
    // have checked Preview.
    SECopies->setEnabled(!RBPreview->isChecked());
    BBOk->setFocus();

    const int result = exec();
    // Detached after exec so that deleting the caller's widget does not delete the shared dialog
    // as its child.
    setParent(nullptr, windowFlags());
    // The printer index is remembered on close, whichever button closed the dialog.
    const QString chosen = CBPrinters->currentText();
    // Written only when the printer changed, and kept per user only when a user is set.
    if (!chosen.isEmpty() && chosen != remembered_) {
        remembered_ = chosen;
        if (!user_.isEmpty())
            tools::rememberPrinter(user_, chosen);
    }
    if (result != QDialog::Accepted)
        return std::nullopt;
    PrintChoice c;
    c.preview = RBPreview->isChecked();
    c.printerName = chosen;
    // When copies are hidden, the clamped defaultCopies is used instead of the spin box.
    c.copies = allowCopies ? SECopies->value() : std::max(1, defaultCopies);
    return c;
}

} // namespace kv::ui
