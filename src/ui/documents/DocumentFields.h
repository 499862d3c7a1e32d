#pragma once
// The small pieces every document screen builds its header, grid and totals from: framed
// displays, edits, figures in the screens' formats, typed numbers that refuse what is not one.
#include "core/Money.h"
#include "documents/SalesInvoice.h" // Outcome
#include "ui/common/EntryGrid.h"
#include <QKeySequence>
#include <QDate>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <tuple>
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

// A typed number: empty is 0; text that is not a number, or has more decimals than its column
// keeps, is refused (nullopt), never read as 0 nor rounded.
template <class F>
std::optional<F> parsed(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return F();
    return F::parseExact(t);
}

// The first four columns of every document grid.
enum GridColumn { GridItem = 0, GridDescr = 1, GridUIndex = 2, GridUnit = 3 };

// An item's description and the name of the line's unit (the small unit's for unit index 2) as on
// file now; empty texts for an item not on file.
std::pair<QString, QString> itemTexts(const core::Session& s, const QString& itemNo, int uIndex);

// The line row `row` of a document grid shows: the entry's line while a document is under entry
// (its item's texts read now), else the line of the saved document on screen (its texts as they
// were loaded). Null when that document has no such row.
template <class Entry, class Saved>
auto gridRowLine(const core::Session& s, const Entry* entry, const std::optional<Saved>& saved, int row, QString& descr,
                 QString& unit) -> const typename decltype(Entry::lines)::value_type*
{
    if (entry) {
        if (row < 0 || row >= entry->lines.size()) return nullptr;
        const auto* l = &entry->lines[row];
        if (!l->ITEMNO.trimmed().isEmpty()) std::tie(descr, unit) = itemTexts(s, l->ITEMNO, l->UINDEX);
        return l;
    }
    if (!saved || row < 0 || row >= saved->lines.size()) return nullptr;
    descr = saved->descriptions.value(row);
    unit = saved->units.value(row);
    return &saved->lines[row];
}

// Every line of a document grid, `count` rows, each through `showLine`; the current cell then goes
// to the item of the last line.
void fillGridLines(EntryGrid* grid, int count, const std::function<void(int)>& showLine);

// Shows one line of a document grid: `cells` from the item column on; a line without an item
// shows only its item and unit index. Only the `typed` columns can be edited; the description
// and the unit read from the right, the other columns are centred.
void fillGridRow(EntryGrid* grid, int row, const QStringList& cells, std::initializer_list<int> typed, bool blank);

// Column widths of a document grid: every column from `firstFigure` on as wide as its caption or a
// large figure, whichever is wider; the item column for a long item number, the unit index narrow,
// the description taking what is left, so that every column fits the window.
void sizeGridColumns(EntryGrid* grid, int itemColumn, int unitIndexColumn, int descrColumn, int firstFigure);

// A typed amount: empty is 0; text that is no amount shows "المبلغ غير صحيح", puts the focus back
// and gives nullopt.
std::optional<core::Money> typedMoney(QWidget* parent, QLineEdit* field);
// A typed date "yyyy/mm/dd": empty is no date (an invalid QDate); text that is no date shows
// mNoDte, puts the focus back and gives nullopt.
std::optional<QDate> typedDate(QWidget* parent, const core::Session& s, QLineEdit* field);
inline QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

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
// The name of an account for the label beside its number; empty for no number or none on file.
QString accountNameOf(const core::Session& s, const QString& acctNo);
// The cost-centre search; the number chosen, nullopt when it was left without a choice.
std::optional<int> searchCostCentre(core::Session& s, QWidget* parent);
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
