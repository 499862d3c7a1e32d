#include "ui/common/EntryGrid.h"

#include "ui/common/FigureDelegate.h"
#include "ui/common/Guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>

namespace kv::ui {

// Knows the grid's open editor, marks the commit, and turns Tab in an editor into the grid's
// Enter (commit, close, then the screen's move) instead of the view's step to the next cell.
class EntryGridDelegate : public FigureDelegate {
public:
    explicit EntryGridDelegate(EntryGrid* grid) : FigureDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* e = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(e); line && grid_->maxLength_.contains(index.column()))
            line->setMaxLength(grid_->maxLength_.value(index.column()));
        grid_->editor_ = e;
        return e;
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (grid_->editor_ == editor) grid_->editor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const bool was = grid_->committing_;
        grid_->committing_ = true;
        QStyledItemDelegate::setModelData(editor, model, index);
        grid_->committing_ = was;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && grid_->active && grid_->active()) {
            auto* k = static_cast<QKeyEvent*>(event);
            const auto mods = k->modifiers() & ~Qt::KeypadModifier;
            if (k->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
                if (auto* editor = qobject_cast<QWidget*>(object)) {
                    emit commitData(editor);
                    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                }
                grid_->requestMove();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    EntryGrid* grid_;
};

EntryGrid::EntryGrid(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent)
{
    setItemDelegate(new EntryGridDelegate(this));
    connect(this, &QTableWidget::cellChanged, this, [this](int r, int c) { cellCommitted(r, c); });
}

void EntryGrid::cellCommitted(int row, int column)
{
    if (filling() || !takeCell) return;
    if (!committing_) {
        // Set outside an editor (a command, a test): nothing is being committed, take it now.
        guarded(window(), [&] { takeCell(row, column); });
        return;
    }
    const QPair<int, int> cell(row, column);
    if (!pending_.contains(cell)) pending_.append(cell);
    queueSettle();
}

void EntryGrid::queueSettle()
{
    if (settleQueued_) return;
    settleQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        settleQueued_ = false;
        if (!guarded(window(), [this] { settle(); })) {
            pending_.clear();
            moveRequested_ = false;
        }
    });
}

void EntryGrid::requestMove()
{
    moveRequested_ = true;
    queueSettle();
}

// Takes the typed cells in the order they were committed, then makes a pending move.
bool EntryGrid::settle()
{
    while (!pending_.isEmpty()) {
        const auto [row, column] = pending_.takeFirst();
        if (row >= rowCount() || column >= columnCount()) continue;
        if (!takeCell(row, column)) {
            pending_.clear();
            moveRequested_ = false;
            if (row < rowCount()) setCurrentCell(row, column);
            setFocus();
            return false;
        }
    }
    if (moveRequested_) {
        moveRequested_ = false;
        if (moveNext && (!active || active())) moveNext(currentRow(), currentColumn());
    }
    return true;
}

bool EntryGrid::finishEditing()
{
    if (QWidget* e = editor_.data()) {
        commitData(e); // the delegate marks the commit: the cell is queued, and taken just below
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
    moveRequested_ = false; // a command runs now; a queued move would act on a grid it changed
    return settle();
}

void EntryGrid::discardEditing()
{
    if (QWidget* e = editor_.data()) closeEditor(e, QAbstractItemDelegate::RevertModelCache);
    moveRequested_ = false;
}

bool EntryGrid::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress && active && active()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if ((enter || k->key() == Qt::Key_Tab) && mods == Qt::NoModifier) {
            // An Enter from an editor arrives here with the editor's commit already queued.
            requestMove();
            e->accept();
            return true;
        }
    }
    return QTableWidget::event(e);
}

void EntryGrid::focusInEvent(QFocusEvent* e)
{
    QTableWidget::focusInEvent(e);
    const bool fromField = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    if (fromField && active && active() && rowCount() > 0 && !editing())
        setCurrentCell(0, entryColumn);
}

void EntryGrid::moveAlongLine(int row, int column, const LineWalk& walk, const std::function<void()>& appendRow)
{
    int nextRow = row, nextCol = walk.item;
    if (column == walk.item) nextCol = walk.unit >= 0 && !isColumnHidden(walk.unit) ? walk.unit : walk.quantity;
    else if (column == walk.unit) nextCol = walk.quantity;
    else if (column == walk.quantity && walk.price >= 0) nextCol = walk.price;
    else nextRow = row + 1;
    if (nextRow >= rowCount()) appendRow();
    setCurrentCell(nextRow, nextCol);
}

} // namespace kv::ui
