/*
 * Lets the user pick which columns of a tools::Table to export and how many rows to write, then
 * writes an .xlsx file. exportToExcel builds the dialog from the table's column captions, runs it
 * modally, and passes the checked column indexes and the parsed row limit to tools::writeXlsx. It
 * can then report the row count in a status bar and open the file. exportToExcelFile skips the
 * dialog and writes a fixed file name with a sum row and auto-fitted columns. It can then show the
 * copy window for that file.
 */
#include "ui/tools/FieldSelection.h"

#include "tools/XlsxExport.h"
#include "ui/common/Busy.h"
#include "ui/common/MessageBox.h"
#include "ui/tools/CopyFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

// Auto-default is switched off so that a button with focus does not take over Enter; only BBOk,
// made default in the constructor, answers Enter.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmFieldSelection::TfrmFieldSelection(const std::vector<QString>& captions, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmFieldSelection"));
    setWindowTitle(QStringLiteral("Field Selection"));
    setLayoutDirection(Qt::RightToLeft);

    auto* top = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout;
    LBFields = new QListWidget(this);
    LBFields->setObjectName(QStringLiteral("LBFields"));
    for (const QString& c : captions) {
        auto* item = new QListWidgetItem(c, LBFields);
        // Items are user-checkable and start checked, so accepting without changes exports every
        // column.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    LBFields->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click on the list offers Invert selection at the clicked point, mapped from viewport
    // to screen coordinates.
    connect(LBFields, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Invert selection"), this, &TfrmFieldSelection::invertSelection);
        menu.exec(LBFields->viewport()->mapToGlobal(at));
    });
    middle->addWidget(LBFields, 1);

    auto* side = new QVBoxLayout;
    BBSelectAll = button(this, "BBSelectAll", QStringLiteral("&Select All"));
    BBUnselectAll = button(this, "BBUnselectAll", QStringLiteral("&Unselect All"));
    BBOk = button(this, "BBOk", QStringLiteral("&OK"));
    BBCancel = button(this, "BBCancel", QStringLiteral("&Cancel"));
    BBOk->setDefault(true);
    side->addWidget(BBSelectAll);
    side->addWidget(BBUnselectAll);
    side->addStretch();
    side->addWidget(BBOk);
    side->addWidget(BBCancel);
    middle->addLayout(side);
    top->addLayout(middle, 1);

    auto* limit = new QHBoxLayout;
    auto* lbl = new QLabel(QStringLiteral("Limit number of exported records to:"), this);
    CBLimit = new QComboBox(this);
    CBLimit->setObjectName(QStringLiteral("CBLimit"));
    CBLimit->setEditable(true);
    CBLimit->addItems({QStringLiteral("All"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500"),
                       QStringLiteral("1000"), QStringLiteral("5000")});
    // The combo box alone is laid out left to right inside the right-to-left dialog.
    CBLimit->setLayoutDirection(Qt::LeftToRight);
    lbl->setBuddy(CBLimit);
    limit->addWidget(lbl);
    limit->addWidget(CBLimit);
    limit->addStretch();
    top->addLayout(limit);
    // Sets the editable text rather than the current item, so the limit always reads from
    // currentText whether picked or typed.
    setLimitText(QStringLiteral("All"));

    connect(BBSelectAll, &QPushButton::clicked, this, &TfrmFieldSelection::selectAll);
    connect(BBUnselectAll, &QPushButton::clicked, this, &TfrmFieldSelection::unselectAll);
    connect(BBOk, &QPushButton::clicked, this, &TfrmFieldSelection::accept);
    connect(BBCancel, &QPushButton::clicked, this, &TfrmFieldSelection::reject);
    resize(420, 420);
}

// Returns row indexes of the checked items in list order; these match table.columns indexes
// because exportToExcel adds captions in column order. Empty when nothing is checked.
std::vector<int> TfrmFieldSelection::checkedFields() const
{
    std::vector<int> out;
    for (int i = 0; i < LBFields->count(); ++i)
        if (LBFields->item(i)->checkState() == Qt::Checked)
            out.push_back(i);
    return out;
}

void TfrmFieldSelection::setChecked(int field, bool on)
{
    // An index with no item (out of range) is ignored.
    if (QListWidgetItem* it = LBFields->item(field))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfrmFieldSelection::selectAll()
{
    for (int i = 0; i < LBFields->count(); ++i)
        setChecked(i, true);
}

void TfrmFieldSelection::unselectAll()
{
    for (int i = 0; i < LBFields->count(); ++i)
        setChecked(i, false);
}

void TfrmFieldSelection::invertSelection()
{
    // Each item's new state is the opposite of its current one, so a list checked as X, -, X
    // becomes -, X, -.
    for (int i = 0; i < LBFields->count(); ++i)
        setChecked(i, LBFields->item(i)->checkState() != Qt::Checked);
}

QString TfrmFieldSelection::limitText() const
{
    return CBLimit->currentText();
}

void TfrmFieldSelection::setLimitText(const QString& text)
{
    CBLimit->setEditText(text);
}

// The limit is validated only on OK. An unparsable limit shows a warning and closes the dialog as
// rejected, so exportToExcel writes nothing.
void TfrmFieldSelection::accept()
{
    const auto limit = tools::parseRowLimit(limitText());
    if (!limit) {
        showWarning(this, QStringLiteral("You specified an invalid number of records to export!"));
        QDialog::reject();
        return;
    }
    limit_ = *limit;
    QDialog::accept();
}

// Files go in a kordavan-export folder under the temp directory, created if absent. The
// millisecond part of the stamp keeps two exports in the same second apart.
QString newExportFileName()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("kordavan-export"));
    QDir().mkpath(dir);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    return QDir(dir).filePath(QStringLiteral("AbsDb-%1.xlsx").arg(stamp));
}

std::optional<QString> exportToExcel(QWidget* parent, const tools::Table& table, QStatusBar* status, bool openFile,
                                     const QString& fileName)
{
    std::vector<QString> captions;
    for (const tools::Column& c : table.columns)
        captions.push_back(c.caption);
    TfrmFieldSelection dlg(captions, parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;

    tools::XlsxOptions o;
    o.columns = dlg.checkedFields();
    o.rowLimit = dlg.rowLimit();
    // An empty fileName means a fresh timestamped temp file.
    const QString path = fileName.isEmpty() ? newExportFileName() : fileName;
    QString err;
    {
        BusyScope wait;
        err = tools::writeXlsx(path, table, o);
    }
    if (!err.isEmpty()) {
        showError(parent, err);
        return std::nullopt;
    }
    // Reported count is the smaller of the table's rows and the limit; 250 rows with a limit of
    // 100 reports 100.
    const std::size_t written = std::min(table.rows.size(), std::size_t(o.rowLimit));
    if (status)
        status->showMessage(QStringLiteral(" Successfully exported %1 records to Excel").arg(written));
    // A failure to open the file shows an error naming the native path, but the path is still
    // returned because the file was written.
    if (openFile && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        showError(parent, QStringLiteral("تعذر فتح الملف: ") + QDir::toNativeSeparators(path));
    return path;
}

// Writes to ExcelFile.xlsx in folder, or in the user's Documents folder when folder is empty, so
// each call uses the same name in that directory.
std::optional<QString> exportToExcelFile(QWidget* parent, const tools::Table& table, const QString& sheetName,
                                         const QString& folder, bool showCopyWindow)
{
    const QString dir = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : folder;
    QDir().mkpath(dir);
    const QString name = QStringLiteral("ExcelFile.xlsx");
    const QString path = QDir(dir).filePath(name);
    tools::XlsxOptions o;
    o.sheetName = sheetName;
    o.autoFit = true;
    o.sumRow = true;
    QString err;
    {
        BusyScope wait;
        err = tools::writeXlsx(path, table, o);
    }
    if (!err.isEmpty()) {
        showError(parent, err);
        return std::nullopt;
    }
    // The copy window gets the directory and bare file name separately.
    if (showCopyWindow) {
        TCopyFileF copy(dir, name, parent);
        copy.exec();
    }
    return path;
}

} // namespace kv::ui
