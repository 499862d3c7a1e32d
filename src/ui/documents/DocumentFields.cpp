/*
 * Shared helpers that document screens build their header fields, entry grids and totals from.
 * Figures are formatted through the Money and Fixed types. Search windows are opened modally, and
 * their result is taken only when the session's mFound flag and the window's chosen record are
 * both set. Grid writes happen inside an EntryGrid::Filling scope, and any follow-up such as post
 * or setCurrentCell runs after that scope ends. Typed amounts and dates are validated so that a
 * bad value shows an error and yields nullopt rather than a zero.
 */
#include "ui/documents/DocumentFields.h"
#include <QHeaderView>
#include <algorithm>
#include <QFontMetrics>
#include <QTableWidgetItem>

#include "core/Session.h"
#include "masters/Accounts.h"
#include "masters/Items.h"
#include "documents/PurchaseInvoice.h"
#include "ui/common/EntryGrid.h"
#include "ui/common/Format.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include "ui/masters/Searches.h"

#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

namespace kv::ui {

QString m2(const core::Money& m) { return format2(m.toDecimal()); }
QString m4(const core::Fixed<4>& m) { return format4(m.toDecimal()); }
// Zero is shown as an empty cell rather than "0", so unused counts leave the field blank.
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
    // An empty message means the rule passed silently, whatever its severity.
    if (o.message.isEmpty()) return;
    if (o.severity == masters::Severity::Error) showError(parent, o.message);
    else if (o.severity == masters::Severity::Warning) showWarning(parent, o.message);
    else showInformation(parent, o.message);
}

bool refuseCell(QWidget* parent, EntryGrid* grid, int row, int column, const QString& was, const QString& message)
{
    // The old text goes back only when the cell has an item, but the error and the refocus happen
    // either way.
    if (QTableWidgetItem* it = grid->item(row, column)) {
        EntryGrid::Filling filling(grid);
        it->setText(was);
    }
    showError(parent, message);
    grid->setCurrentCell(row, column);
    return false;
}

std::optional<QString> searchAccount(core::Session& s, QWidget* parent)
{
    TAcSrchF f(s, parent);
    f.exec();
    // Both checks are needed: the window may close with no account chosen, or with mFound unset.
    if (!s.mFound || !f.chosenAccount()) return std::nullopt;
    return f.chosenAccount()->ACCTNO;
}

QString accountNameOf(const core::Session& s, const QString& acctNo)
{
    // A blank number returns at once without querying the repository; otherwise the trimmed number
    // is looked up.
    if (acctNo.trimmed().isEmpty()) return {};
    const auto a = masters::AccountRepository(s).find(acctNo.trimmed());
    return a ? a->ACCTNAME : QString();
}

std::optional<int> searchCostCentre(core::Session& s, QWidget* parent)
{
    TCCSrchF f(s, parent);
    f.exec();
    if (!s.mFound || !f.chosenCentre()) return std::nullopt;
    return f.chosenCentre()->CENTNO;
}

void searchItemIntoGrid(core::Session& s, QWidget* parent, EntryGrid* grid, int itemColumn,
                        const std::function<bool(int, int)>& post)
{
    TItmSrchF f(s, parent);
    f.exec();
    // With no current cell, currentRow() is -1 and the item goes to row 0; a row past the end, or
    // a row without an item cell, drops the choice.
    const int row = std::max(0, grid->currentRow());
    if (!s.mFound || !f.chosenItem() || row >= grid->rowCount() || !grid->item(row, itemColumn)) return;
    {
        EntryGrid::Filling filling(grid);
        grid->item(row, itemColumn)->setText(f.chosenItem()->ITEMNO);
    }
    // Called after the Filling scope has closed, so post works on the grid as a normal typed value
    // would.
    post(row, itemColumn);
}

void addShortcuts(QWidget* window, core::Session& s,
                  std::initializer_list<std::pair<QKeySequence, std::function<void()>>> keys)
{
    for (const auto& [key, run] : keys) {
        auto* sc = new QShortcut(key, window);
        sc->setContext(Qt::WindowShortcut);
        // The command is copied into the lambda, but the session is held by reference, so it must
        // outlive the window.
        QObject::connect(sc, &QShortcut::activated, window, [window, &s, run = run] { guarded(window, &s, run); });
    }
}

void takeDiscountField(QWidget* parent, QLineEdit* percent, QLineEdit* value, bool percentTyped,
                       const std::function<documents::Outcome(core::Fixed<4>)>& setPercent,
                       const std::function<documents::Outcome(core::Money)>& setValue,
                       const std::function<std::pair<core::Fixed<4>, core::Money>()>& settled)
{
    const auto showSettled = [&] {
        const auto [p, v] = settled();
        percent->setText(m4(p));
        value->setText(m2(v));
    };
    // Only the field that was typed goes into the model; the other is recomputed and taken from
    // settled().
    if (percentTyped) {
        const auto p = parsed<core::Fixed<4>>(percent->text());
        if (!p) {
            showError(parent, documents::text::badAmount());
            // A refused text is replaced by the model's current discount, so neither field keeps
            // the bad value.
            showSettled();
            return;
        }
        showOutcome(parent, setPercent(*p));
    } else {
        const auto v = parsed<core::Money>(value->text());
        if (!v) {
            showError(parent, documents::text::badAmount());
            showSettled();
            return;
        }
        showOutcome(parent, setValue(*v));
    }
    // The fields are reshown even after a successful set, because the model may adjust the value,
    // for example when the percentage is turned into a money amount.
    showSettled();
}

void sizeGridColumns(EntryGrid* grid, int itemColumn, int unitIndexColumn, int descrColumn, int firstFigure)
{
    QHeaderView* header = grid->horizontalHeader();
    header->setMinimumSectionSize(24);
    header->setSectionResizeMode(descrColumn, QHeaderView::Stretch);
    const QFontMetrics cellText(grid->font()), captionText(header->font());
    // Figure columns get the width of a seven-digit amount plus 14 px of padding. If that text
    // measures 70 px, a column is at least 84 px unless its caption is wider.
    const int figure = cellText.horizontalAdvance(QStringLiteral("9999999.99")) + 14;
    for (int c = firstFigure; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* h = grid->horizontalHeaderItem(c);
        grid->setColumnWidth(c, std::max(figure, captionText.horizontalAdvance(h ? h->text() : QString()) + 14));
    }
    // The item column fits a 14-digit number plus padding, with 100 px as the floor.
    grid->setColumnWidth(itemColumn, std::max(100, cellText.horizontalAdvance(QStringLiteral("99999999999999")) + 14));
    grid->setColumnWidth(unitIndexColumn, 30);
}

std::pair<QString, QString> itemTexts(const core::Session& s, const QString& itemNo, int uIndex)
{
    const auto it = masters::ItemRepository(s).find(itemNo.trimmed());
    if (!it) return {};
    // Unit index 2 selects the small unit; any other index, including 0 or 1, gives the main unit.
    return {it->DESCR, uIndex == 2 ? it->SUBUNIT : it->UNIT};
}

std::optional<core::Money> typedMoney(QWidget* parent, QLineEdit* field)
{
    const auto m = parsed<core::Money>(field->text());
    if (!m) {
        showError(parent, documents::text::badAmount());
        field->setFocus();
    }
    return m;
}

std::optional<QDate> typedDate(QWidget* parent, const core::Session& s, QLineEdit* field)
{
    const QString t = field->text().trimmed();
    // Empty input returns an engaged invalid QDate, which callers can tell apart from nullopt (a
    // refused text).
    if (t.isEmpty()) return QDate();
    // MM and dd each require two digits, so a single-digit month or day is refused.
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid()) {
        showError(parent, s.msg.mNoDte);
        field->setFocus();
        return std::nullopt;
    }
    return d;
}

void fillGridLines(EntryGrid* grid, int count, const std::function<void(int)>& showLine)
{
    {
        EntryGrid::Filling filling(grid);
        grid->setRowCount(count);
        for (int i = 0; i < count; ++i) showLine(i);
    }
    // Runs outside the fill scope and only when there are lines; an empty grid keeps no current
    // cell.
    if (count > 0) grid->setCurrentCell(count - 1, GridItem);
}

void fillGridRow(EntryGrid* grid, int row, const QStringList& cells, std::initializer_list<int> typed, bool blank)
{
    EntryGrid::Filling filling(grid);
    for (int c = 0; c < cells.size(); ++c) {
        // A blank line shows only its item number and unit index; every other cell is created
        // empty.
        auto* item = new QTableWidgetItem(blank && c != GridItem && c != GridUIndex ? QString() : cells[c]);
        // Columns not listed in typed lose ItemIsEditable, so the user cannot type into them.
        if (std::find(typed.begin(), typed.end(), c) == typed.end()) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (c != GridDescr && c != GridUnit) item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(row, c, item);
    }
}

} // namespace kv::ui
