#pragma once
// The small pieces every document screen builds its header, grid and totals from: framed
// displays, edits, figures in the screens' formats, typed numbers that refuse what is not one.
#include "core/Money.h"
#include "documents/SalesInvoice.h" // Outcome
#include "ui/common/EntryGrid.h"
#include <QKeySequence>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QWidget;

namespace kv::core { struct Session; }

namespace kv::ui {

QString m2(const core::Money& m);        // "0.00"
QString m4(const core::Fixed<4>& m);     // "0.0000"
QString numberText(int n);               // "" for 0

// A framed, centred display for a value.
QLabel* display(QWidget* parent, const QString& name, int minWidth = 90);
// A line edit with a maximum length (0 none) and width (0 none).
QLineEdit* edit(QWidget* parent, const QString& name, int maxLength, int maxWidth = 0);

// A typed number: empty is 0; text that is not a number is refused (nullopt), never read as 0.
template <class F>
std::optional<F> parsed(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return F();
    return F::parse(t);
}

// Column widths of a document grid: every column from `firstFigure` on as wide as its caption or a
// large figure, whichever is wider; the item column for a long item number, the unit index narrow,
// the description taking what is left, so that every column fits the window.
void sizeGridColumns(EntryGrid* grid, int itemColumn, int unitIndexColumn, int descrColumn, int firstFigure);

// A rule's message, as an error, a warning or a notice by its severity (nothing when empty).
void showOutcome(QWidget* parent, const documents::Outcome& o);

// A new empty line of the model at the end of the grid.
template <class Model>
void appendGridLine(EntryGrid* grid, Model& m, const std::function<void(int)>& showLine)
{
    const int added = m.appendLine();
    EntryGrid::Filling filling(grid);
    grid->setRowCount(added + 1);
    showLine(added);
}

// Ctrl+Delete: the current line goes, with what was typed on it; an empty line stays at the end.
// False when there was no line to remove.
template <class Model>
bool removeCurrentLine(EntryGrid* grid, Model& m, const std::function<void()>& appendRow)
{
    grid->discardEditing();
    const int row = grid->currentRow();
    if (row < 0 || row >= m.lines.size()) return false;
    m.removeLine(row);
    {
        EntryGrid::Filling filling(grid);
        grid->removeRow(row);
    }
    if (m.lines.isEmpty() || !m.lines.last().ITEMNO.trimmed().isEmpty()) appendRow();
    return true;
}

// A typed cell refused: it gets back `was`, the message shows, and the cell becomes current again.
// Returns false, for the grid's takeCell.
bool refuseCell(QWidget* parent, EntryGrid* grid, int row, int column, const QString& was, const QString& message);
// F4 in an account field: the account search window; the account chosen, or nullopt.
std::optional<QString> searchAccount(core::Session& s, QWidget* parent);
// F4 in the grid: the item search window; the item chosen goes into the item column of the current
// line, which `post` then takes.
void searchItemIntoGrid(core::Session& s, QWidget* parent, EntryGrid* grid, int itemColumn,
                        const std::function<bool(int, int)>& post);
// The window's keys, each command run through the command boundary (Guard.h).
void addShortcuts(QWidget* window, core::Session& s,
                  std::initializer_list<std::pair<QKeySequence, std::function<void()>>> keys);
// Leaving a discount field of a document that takes the discount either way: the typed percentage
// (or value) into the model, a text that is no number refused with "المبلغ غير صحيح"; both fields
// show the settled discount again.
void takeDiscountField(QWidget* parent, QLineEdit* percent, QLineEdit* value, bool percentTyped,
                       const std::function<documents::Outcome(core::Fixed<4>)>& setPercent,
                       const std::function<documents::Outcome(core::Money)>& setValue,
                       const std::function<std::pair<core::Fixed<4>, core::Money>()>& settled);

} // namespace kv::ui
