/*
 * Two dialogs over the physical stock count. TFStockF loads every item into items_, keys nav_ by
 * ITEMNO and shows the current one in read-only fields; Insert turns on entry mode (entering_),
 * which enables only the large and small boxes, and F10 hands their texts to documents::addCount
 * before re-reading that one item. TStkChkF shows documents::checkedRows in an EntryGrid followed
 * by one blank row, and keeps lnos_ parallel to the grid rows so each row maps to its stored LNO.
 * Leaving an edited item or count cell goes through commitRow, which writes with setCheckedRow and
 * then rebuilds the whole grid from storage.
 */
#include "ui/documents/StockCount.h"
#include "documents/OpeningStock.h" // text::done
#include "core/Session.h"
#include "db/Error.h"
#include "ui/accounting/VoucherPrinting.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/FigureDelegate.h"
#include "ui/common/Format.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include "ui/masters/MasterUi.h"
#include "ui/masters/Searches.h"
#include "ui/reports/Report.h"
#include "ui/tools/Printing.h"
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv::ui {

namespace ct = documents::text;

// ---- TFStockF -------------------------------------------------------------------------------

TFStockF::TFStockF(core::Session& session, QWidget* parent) : QDialog(parent), s_(session)
{
    setObjectName(QStringLiteral("TFStockF"));
    setWindowTitle(QStringLiteral("معالجة كميات الجرد الفعلي"));
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);
    QToolBar* bar = masters_ui::commandBar(this);
    masters_ui::addCommand(bar, QStringLiteral("خروج"), QStringLiteral("SBExit"), {}, [this] { reject(); });
    bar->addSeparator();
    SBInsert = masters_ui::addCommand(bar, QStringLiteral("اضافة Insert"), QStringLiteral("SBInsert"), QKeySequence(Qt::Key_Insert), [this] { startCount(); });
    SBSave = masters_ui::addCommand(bar, QStringLiteral("حفـظ F10"), QStringLiteral("SBSave"), QKeySequence(Qt::Key_F10), [this] { saveCount(); });
    SBCancel = masters_ui::addCommand(bar, QStringLiteral("إلغاء التعديل Ctrl+Q"), QStringLiteral("SBCancel"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                                      [this] { cancelCount(); });
    SBDelete = masters_ui::addCommand(bar, QStringLiteral("حـذف الجرد"), QStringLiteral("SBDelete"), {}, [this] { clearItem(); });
    // addCommands returns the first, prior, next and last actions, which std::tie unpacks into the
    // four members in that order.
    std::tie(SBFirst, SBPrior, SBNext, SBLast) = nav_.addCommands(bar, Qt::Key_F6, Qt::Key_F5);
    top->addWidget(bar);
    QToolBar* more = masters_ui::commandBar(this);
    SBView = masters_ui::addCommand(more, QStringLiteral("استعلام F7"), QStringLiteral("SBView"), QKeySequence(Qt::Key_F7), [this] { findItem(); });
    // F4 is a second key for the same View action, so F7 and F4 both open the item search.
    masters_ui::addShortcut(this, SBView, QKeySequence(Qt::Key_F4));
    SBReport = masters_ui::addCommand(more, QStringLiteral("تقرير المقارنة بالجرد"), QStringLiteral("SBReport"), {}, [this] { openReport(); });
    SBClear = masters_ui::addCommand(more, QStringLiteral("تفريغ ملف الجرد"), QStringLiteral("SBClear"), {}, [this] { clearAll(); });
    top->addWidget(more);

    auto* grid = new QGridLayout;
    int row = 0;
    const auto field = [&](const char* name, const QString& caption, bool figure, int chars) {
        return masters_ui::cardField(grid, row, this, name, caption, figure, chars);
    };
    DBEItemNo = field("DBEItemNo", QStringLiteral("رقـــــم الـصـــــنـــف"), false, 14);
    DBEDescr = field("DBEDescr", QStringLiteral("الــبـــيـــــــــــــــــان"), false, 40);
    DBEOnHand = field("DBEOnHand", QStringLiteral("الكمية حسب النظـام"), true, 12);
    DBEQUnits = field("DBEQUnits", QStringLiteral("عـدد الوحدات (الشد)"), true, 6);
    DBEUnit = field("DBEUnit", QStringLiteral("الـــوحـــــــــــــــــدة"), false, 10);
    DBESubUnit = field("DBESubUnit", QStringLiteral("الوحــدة الصــغــرى"), false, 10);
    DBEFStock = field("DBEFStock", QStringLiteral("إجـمـــالي الـجــــرد"), true, 12);
    EdLarge = field("EdLarge", QStringLiteral("كمية الجرد - كبـرى"), true, 12);
    EdSmall = field("EdSmall", QStringLiteral("كمية الجرد - صغرى"), true, 12);
    // Only EdLarge and EdSmall can be typed into; the seven item fields are display only.
    for (QLineEdit* e : {DBEItemNo, DBEDescr, DBEOnHand, DBEQUnits, DBEUnit, DBESubUnit, DBEFStock}) e->setReadOnly(true);
    grid->setColumnStretch(2, 1);
    top->addLayout(grid);
    top->addStretch(1);
    EnterMovesNext::install(this);
    // reload runs before setEntering(false), so nav_ already has its keys when updateCommands runs
    // and the two count boxes start disabled.
    reload();
    setEntering(false);
    resize(620, 460);
}

const masters::Item* TFStockF::current() const
{
    // The position can be outside items_, for example -1 on an empty list, so this returns nullptr
    // and callers test for it.
    const int i = nav_.position();
    return i >= 0 && i < items_.size() ? &items_[i] : nullptr;
}

void TFStockF::reload(const QString& positionOn)
{
    // An explicit positionOn wins; otherwise the current ITEMNO is passed to setKeys so the cursor
    // can stay on the same item after the list is re-read.
    const QString keep = !positionOn.isEmpty() ? positionOn : (current() ? current()->ITEMNO : QString());
    items_ = masters::ItemRepository(s_).list();
    QStringList keys;
    keys.reserve(items_.size());
    for (const masters::Item& it : items_) keys << it.ITEMNO;
    nav_.setKeys(keys, keep);
    showCurrent();
}

void TFStockF::refreshCurrent()
{
    const int i = nav_.position();
    if (i < 0 || i >= items_.size()) return;
    // Only the current item is re-read, by its ITEMNO, and assigned into the same element; if find
    // returns nothing, the old copy stays and is shown again.
    if (const std::optional<masters::Item> it = masters::ItemRepository(s_).find(items_[i].ITEMNO)) items_[i] = *it;
    showCurrent();
}

void TFStockF::showCurrent()
{
    const masters::Item* it = current();
    DBEItemNo->setText(it ? it->ITEMNO : QString());
    DBEDescr->setText(it ? it->DESCR : QString());
    DBEOnHand->setText(it ? it->ONHAND.toString() : QString());
    // QUNITS is rounded to no decimals and shown as whole units, so 12.00 shows as "12".
    DBEQUnits->setText(it ? QString::number(it->QUNITS.round<0>().units()) : QString());
    DBEUnit->setText(it ? it->UNIT : QString());
    DBESubUnit->setText(it ? it->SUBUNIT : QString());
    DBEFStock->setText(it ? it->FSTOCK.toString() : QString());
    nav_.updateCommands();
}

void TFStockF::setEntering(bool on)
{
    entering_ = on;
    EdLarge->setEnabled(on);
    EdSmall->setEnabled(on);
    // F10 is always there (outside a count its empty boxes are refused): only Cancel follows the entry.
    enableForEntry(on, {SBCancel}, {SBInsert, SBDelete, SBView, SBReport, SBClear});
    nav_.updateCommands();
}

void TFStockF::startCount()
{
    // Insert does nothing while a count is open or when there is no item.
    if (entering_ || !current()) return;
    setEntering(true);
    // Both boxes start at "0", so a count typed in only one unit still sends a number for the
    // other.
    EdLarge->setText(QStringLiteral("0"));
    EdSmall->setText(QStringLiteral("0"));
    EdLarge->setFocus();
    EdLarge->selectAll();
}

bool TFStockF::saveCount()
{
    const masters::Item* it = current();
    // Without a current item, an empty ITEMNO goes to addCount; all checking happens there, and
    // the returned Check names the field at fault.
    const masters::Check why = documents::addCount(s_, it ? it->ITEMNO : QString(), EdLarge->text(), EdSmall->text());
    if (!why.ok()) {
        // A fault on "SMALL" focuses the small box; any other field, the item included, focuses
        // the large box.
        masters_ui::showCheck(this, why);
        (why.field == QLatin1String("SMALL") ? EdSmall : EdLarge)->setFocus();
        return false;
    }
    // The item is re-read first so DBEFStock shows the new total, and then cancelCount clears the
    // boxes and leaves entry mode.
    refreshCurrent();
    cancelCount();
    return true;
}

void TFStockF::cancelCount()
{
    EdLarge->clear();
    EdSmall->clear();
    setEntering(false);
}

void TFStockF::clearItem()
{
    const masters::Item* it = current();
    if (entering_ || !it) return;
    // A cached zero may be stale, so the item is re-read, and only a stored zero ends without
    // asking; `it` stays valid because refreshCurrent assigns into the same element.
    if (it->FSTOCK.isZero()) {
        refreshCurrent();
        if (current()->FSTOCK.isZero()) return;
    }
    if (!askYesNo(this, ct::askClearItem())) return;
    documents::clearCount(s_, it->ITEMNO);
    refreshCurrent();
}

void TFStockF::clearAll()
{
    // After all counts are cleared, reload re-reads every item and stays on the current ITEMNO.
    if (entering_ || !askYesNo(this, ct::askClearAll())) return;
    documents::clearAllCounts(s_);
    reload();
    showInformation(this, documents::text::done());
}

void TFStockF::findItem()
{
    if (entering_) return;
    TItmSrchF search(s_, this);
    if (search.exec() == QDialog::Accepted && search.chosenItem()) {
        // seek fails when the chosen ITEMNO is not among the loaded keys; the list is then
        // reloaded and positioned on it.
        if (!nav_.seek(search.chosenItem()->ITEMNO)) {
            reload(search.chosenItem()->ITEMNO);
        }
    }
}

void TFStockF::openReport()
{
    if (entering_) return;
    kv::ui::openReport(s_, QStringLiteral("TFStockRF"), this);
}

void TFStockF::reject()
{
    // Closing by Exit or Esc first drops any unsaved count and leaves entry mode.
    cancelCount();
    QDialog::reject();
}

// ---- TStkChkF -------------------------------------------------------------------------------

namespace {
// Grid column indices in display order; CCount_ is the column count used to build the grid, while
// CCount is the count column.
enum Column { CItem, CDescr, CUnit, COnHand, CCount, CBalance, CCount_ };
}

TStkChkF::TStkChkF(core::Session& session, QWidget* parent) : QDialog(parent), s_(session)
{
    setObjectName(QStringLiteral("TStkChkF"));
    setWindowTitle(QStringLiteral("بيانات الجرد لأصناف مختارة"));
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);
    QToolBar* bar = masters_ui::commandBar(this);
    SBPrint = masters_ui::addCommand(bar, QStringLiteral("طباعة Ctrl+P"), QStringLiteral("SBPrint"), QKeySequence(Qt::CTRL | Qt::Key_P),
                                     [this] { print(); });
    SBClear = masters_ui::addCommand(bar, QStringLiteral("تفريغ ملف الجرد"), QStringLiteral("SBClear"), {}, [this] { clearList(); });
    masters_ui::addCommand(bar, QStringLiteral("خروج"), QStringLiteral("SBExit"), {}, [this] { reject(); });
    top->addWidget(bar);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("الـتـاريـخ"), this));
    DBEDate = new QLineEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    DBEDate->setReadOnly(true);
    DBEDate->setMaximumWidth(120);
    prepareFigureEdit(DBEDate);
    head->addWidget(DBEDate);
    head->addStretch(1);
    top->addLayout(head);
    Grid = new EntryGrid(0, CCount_, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("رقم الصـنف"), QStringLiteral("الـبــيــــان"), QStringLiteral("الوحـدة"),
                                     QStringLiteral("الـكـمـيـة"), QStringLiteral("الـجـرد"), QStringLiteral("الـفـــرق")});
    Grid->horizontalHeader()->setSectionResizeMode(CDescr, QHeaderView::Stretch);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    // A typed item or count is written once its editor has closed; Enter goes from the item to
    // its count, and from the count to the next row's item.
    Grid->entryColumn = CItem;
    Grid->active = [] { return true; };
    // Only the item and count columns are written when their cell is left, and a refusal from
    // commitRow is returned to the grid as false.
    Grid->takeCell = [this](int row, int column) { return (column != CItem && column != CCount) || commitRow(row); };
    Grid->moveNext = [this](int row, int column) {
        Grid->moveAlongLine(row, column, {CItem, -1, CCount, -1}, [] {}); // the list always ends in an empty row
    };
    top->addWidget(Grid, 1);
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, guard(this, [this] { searchItem(); }));
    reload();
    Grid->setFocus();
    resize(720, 480);
}

void TStkChkF::showRow(int row, const documents::CheckedRow& r)
{
    const auto cell = [&](int column, const QString& text, bool editable, bool figure) {
        auto* item = new QTableWidgetItem(text);
        if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (figure) item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Grid->setItem(row, column, item);
    };
    // A row without an ITEMNO is the trailing blank row, so its figure cells stay empty instead of
    // showing zeros.
    const bool written = !r.ITEMNO.isEmpty();
    cell(CItem, r.ITEMNO, true, false);
    cell(CDescr, r.DESCR, false, false);
    cell(CUnit, r.UNIT, false, false);
    cell(COnHand, written ? r.QONHND.toString() : QString(), false, true);
    cell(CCount, written ? r.QTYIN.toString() : QString(), true, true);
    cell(CBalance, written ? r.QBAL().toString() : QString(), false, true);
}

void TStkChkF::reload()
{
    const std::vector<documents::CheckedRow> rows = documents::checkedRows(s_);
    EntryGrid::Filling filling(Grid);
    // The current cell is restored after the rebuild, clamped because the grid can shrink: with 4
    // stored rows (5 grid rows) and the cursor on row 4, dropping one row leaves 4 grid rows and
    // clamp(4, 0, 3) puts the cursor on the blank row 3.
    const int keepRow = Grid->currentRow(), keepColumn = Grid->currentColumn();
    Grid->setRowCount(int(rows.size()) + 1); // and an empty one to type into
    lnos_.clear();
    for (int i = 0; i < int(rows.size()); ++i) {
        showRow(i, rows[std::size_t(i)]);
        lnos_ << rows[std::size_t(i)].LNO;
    }
    showRow(int(rows.size()), documents::CheckedRow());
    // The blank row gets LNO 0, so lnos_ holds exactly one entry per grid row.
    lnos_ << 0;
    // The date comes from the first row's TRDATE and is empty when there are no rows.
    DBEDate->setText(rows.empty() ? QString() : formatDate(rows.front().TRDATE));
    Grid->setCurrentCell(std::clamp(keepRow, 0, Grid->rowCount() - 1), keepColumn >= 0 ? keepColumn : CItem);
}

bool TStkChkF::commitRow(int row)
{
    // A row outside the grid counts as accepted.
    if (row < 0 || row >= Grid->rowCount()) return true;
    const QString item = Grid->item(row, CItem) ? Grid->item(row, CItem)->text().trimmed() : QString();
    const QString count = Grid->item(row, CCount) ? Grid->item(row, CCount)->text().trimmed() : QString();
    // QList::value returns 0 for an index past the end, the same as a row not written yet.
    const int lno = lnos_.value(row);
    if (item.isEmpty() && lno == 0) return true; // nothing typed yet
    // A count that does not parse is written as a default Money.
    const core::Money counted = core::Money::parse(count).value_or(core::Money());
    const auto [written, why] = documents::setCheckedRow(s_, lno, item, counted);
    // The grid is rebuilt before the result is checked, so it matches storage even after a
    // refusal.
    reload();
    if (!why.ok()) {
        masters_ui::showCheck(this, why);
        // The refused row may have been removed, which shortens the grid, so the row index is
        // capped at the last row.
        Grid->setCurrentCell(std::min(row, Grid->rowCount() - 1), CItem);
        return false;
    }
    return true;
}

void TStkChkF::searchItem()
{
    // A pending edit is committed first; if it is refused, the search does not open.
    if (!Grid->finishEditing()) return;
    TItmSrchF search(s_, this);
    if (search.exec() != QDialog::Accepted || !search.chosenItem()) return;
    // currentRow is -1 when no cell is current, and then the item goes into row 0.
    const int row = std::max(Grid->currentRow(), 0);
    if (QTableWidgetItem* cell = Grid->item(row, CItem)) {
        EntryGrid::Filling filling(Grid);
        cell->setText(search.chosenItem()->ITEMNO);
    }
    // The chosen ITEMNO is set while Filling is held and then written directly through commitRow;
    // on success the cursor moves to that row's count.
    if (commitRow(row)) Grid->setCurrentCell(row, CCount);
}

void TStkChkF::print()
{
    if (!Grid->finishEditing()) return;
    // Printing reads the rows from storage, not from the grid, so an edit that was refused is not
    // printed.
    const std::vector<documents::CheckedRow> rows = documents::checkedRows(s_);
    if (rows.empty()) {
        showInformation(this, s_.msg.mNoEnt);
        return;
    }
    printOrPreview(this, documents::layoutCheckedRows(s_, rows));
}

void TStkChkF::clearList()
{
    if (!Grid->finishEditing()) return;
    // The open edit is finished before the question, so a refused edit cancels the clearing.
    if (!askYesNo(this, ct::askClearList())) return;
    documents::clearCheckedRows(s_);
    // After clearing, the grid is rebuilt as a single blank row and the date is emptied.
    reload();
    Grid->setFocus();
    showInformation(this, documents::text::done());
}

} // namespace kv::ui
