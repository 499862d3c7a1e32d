#pragma once
// The line grid of the entry screens. A cell typed into an editor is taken by the screen only
// after the editor's commit has finished (a queued step), never inside it: the screen's check
// may then show a message box and move the current cell without pulling the editor out from
// under the view. Enter and Tab move along a line in the screen's own column order, after the
// typed cells were taken; a refused cell keeps the focus.
#include <QHash>
#include <QPointer>
#include <QTableWidget>
#include <functional>

namespace kv::ui {

class EntryGrid : public QTableWidget {
    Q_OBJECT
public:
    EntryGrid(int rows, int columns, QWidget* parent = nullptr);

    // A typed cell, taken after its commit (or at once when it was set outside an editor).
    // Returns false when the screen refused it (its message shown): the cell becomes current
    // again and a pending move is dropped.
    std::function<bool(int row, int column)> takeCell;
    // Enter or Tab on (row, column) once every typed cell was taken: the screen moves on.
    std::function<void(int row, int column)> moveNext;
    // Entry in progress; otherwise Enter and Tab keep the view's own meaning.
    std::function<bool()> active;
    // The column the focus lands on when it comes from the header (Enter or Tab).
    int entryColumn = 0;
    // The most characters a cell of `column` takes as it is typed (its table column's length).
    void setMaxLength(int column, int length) { maxLength_.insert(column, length); }

    // While a Filling lives, changes to cells are the screen's own and are not taken.
    class Filling {
    public:
        explicit Filling(EntryGrid* g) : g_(g) { ++g_->filling_; }
        ~Filling() { --g_->filling_; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;
    private:
        EntryGrid* g_;
    };
    bool filling() const { return filling_ > 0; }

    // Commits an open editor and takes every typed cell now. Commands that read the lines
    // (function keys, save) call this first; false when a cell was refused.
    bool finishEditing();
    // Closes an open editor without taking what it holds.
    void discardEditing();

    // The columns Enter walks along a line: the item, the unit index (passed over while hidden),
    // the quantity, the price (passed over when -1); after the price the item of the next line,
    // which `appendRow` adds when there is none.
    struct LineWalk {
        int item, unit, quantity, price;
    };
    void moveAlongLine(int row, int column, const LineWalk& walk, const std::function<void()>& appendRow);
    // True while an editor is open on a cell.
    bool editing() const { return !editor_.isNull(); }

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    friend class EntryGridDelegate;
    void cellCommitted(int row, int column);
    void requestMove();
    void queueSettle();
    bool settle();

    QList<QPair<int, int>> pending_;
    QHash<int, int> maxLength_;
    QPointer<QWidget> editor_;
    int filling_ = 0;
    bool committing_ = false;
    bool settleQueued_ = false;
    bool moveRequested_ = false;
};

} // namespace kv::ui
