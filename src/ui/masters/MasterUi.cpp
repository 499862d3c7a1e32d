/*
 * Builds the widgets the master-file screens share: a command bar that keeps its full width, extra
 * shortcut keys for its commands, and message boxes for a refused Check or a database failure. It
 * also provides a focus-leave hook that runs its check in a queued step, card label-and-field
 * rows, and a read-only text table model with its grid. The model holds its rows as lists of
 * strings; rowOfKey finds a row by the text in column 0.
 */
#include "ui/masters/MasterUi.h"

#include "ui/common/FigureDelegate.h"
#include "ui/common/Guard.h"
#include "ui/common/Format.h"

#include "core/Session.h"
#include "db/Error.h"
#include "ui/common/MessageBox.h"

#include <QAction>
#include <QLineEdit>
#include <QGridLayout>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QShortcut>
#include <QTableView>
#include <QToolBar>

namespace kv::ui::masters_ui {

namespace {

// A command bar is never narrower than its commands: its window keeps room for every one of them
// instead of folding some into the bar's extension menu, where nobody finds them.
class CommandBar : public QToolBar {
public:
    using QToolBar::QToolBar;
    // Layouts never shrink a widget below its minimum size hint, so making it equal to the full
    // hint keeps every button visible.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

QToolBar* commandBar(QWidget* parent)
{
    auto* bar = new CommandBar(parent);
    bar->setObjectName(QStringLiteral("CommandBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

void addShortcut(QWidget* window, QAction* command, const QKeySequence& key)
{
    // The window-wide context lets the key fire wherever the focus sits inside the window.
    auto* sc = new QShortcut(key, window);
    sc->setContext(Qt::WindowShortcut);
    // The action is the connection's context, so the lambda is dropped when the action is
    // destroyed. The enabled test keeps the key from running a command the window has disabled,
    // such as Save while browsing.
    QObject::connect(sc, &QShortcut::activated, command, [command] {
        if (command->isEnabled())
            command->trigger();
    });
}

void showCheck(QWidget* parent, const masters::Check& check)
{
    // An ok Check shows no box at all.
    if (check.ok())
        return;
    switch (check.severity) {
    case masters::Severity::Information: showInformation(parent, check.message); break;
    case masters::Severity::Warning: showWarning(parent, check.message); break;
    case masters::Severity::Error: showError(parent, check.message); break;
    }
}

void showDbError(QWidget* parent, const core::Session& s, const db::DbError& e)
{
    showDbFailure(parent, &s, e);
}

namespace {

class LeaveFilter : public QObject {
public:
    LeaveFilter(QObject* parent, std::function<void()> run) : QObject(parent), run_(std::move(run)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
            // A pop-up such as a combo's list, or another window taking activation, is not a real
            // leave. queued_ folds several focus-outs that arrive before the timer fires into a
            // single run.
            if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason && !queued_) {
                // Checked in a step of its own, once the focus has moved: the check may show a
                // message box, whose event loop must not run inside the focus change (a grid may
                // be opening an editor on the new current cell at this very moment).
                queued_ = true;
                // QPointer turns into null if the field is deleted before the timer fires, so no
                // dangling window is handed on.
                QPointer<QWidget> w = qobject_cast<QWidget*>(watched);
                // The timer's context is the filter, which is a child of the field, so the queued
                // step is dropped together with the field.
                QTimer::singleShot(0, this, [this, w] {
                    queued_ = false;
                    guarded(w ? w->window() : nullptr, run_);
                });
            }
        }
        // The event is passed on, not consumed, so the field still handles its own focus-out.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> run_;
    bool queued_ = false;
};

} // namespace

void onLeave(QWidget* field, std::function<void()> run)
{
    // The filter is parented to the field and dies with it; calling this twice on one field
    // installs two filters that each run.
    field->installEventFilter(new LeaveFilter(field, std::move(run)));
}

QLabel* fieldLabel(const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    return l;
}

QLineEdit* cardField(QGridLayout* grid, int& row, QWidget* parent, const char* name, const QString& caption, bool figure, int chars)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Width is the advance of '0' times chars plus 20 pixels of frame; e.g. a 7-pixel digit and
    // chars 5 give 55 pixels.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 20);
    if (figure) prepareFigureEdit(e);
    grid->addWidget(fieldLabel(caption, parent), row, 0);
    // row is incremented only after the box is placed, so the caller's counter points at the next
    // free row.
    grid->addWidget(e, row++, 1);
    return e;
}

TextTableModel::TextTableModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , headers_(std::move(headers))
{
}

void TextTableModel::setRows(QList<QStringList> rows)
{
    // A model reset makes attached views drop their current index and selection, since rows may
    // have changed wholesale.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The model is flat: any valid parent has no children.
int TextTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int TextTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(headers_.size()); }

QVariant TextTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int((numeric_.contains(index.column()) ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter);
    return {};
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QTableView* listGrid(QAbstractItemModel* model, QWidget* parent, const QString& objectName, int stretchColumn)
{
    auto* v = new QTableView(parent);
    v->setObjectName(objectName);
    v->setModel(model);
    v->setItemDelegate(new FigureDelegate(v)); // "-3.00", not "3.00-"
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setTabKeyNavigation(false);
    v->setWordWrap(false);
    v->verticalHeader()->hide();
    v->verticalHeader()->setMinimumSectionSize(v->fontMetrics().height());
    // Rows are kept to one line of text plus 2 pixels.
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 2);
    v->horizontalHeader()->setHighlightSections(false);
    // Without a stretch column the last one takes the spare width; with one, only that column
    // stretches.
    v->horizontalHeader()->setStretchLastSection(stretchColumn < 0);
    if (stretchColumn >= 0)
        v->horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    return v;
}

int rowOfKey(const TextTableModel& model, const QString& key)
{
    // Linear scan over column 0; the first matching row is returned.
    for (int i = 0; i < model.rowCount(); ++i)
        if (model.cell(i, 0) == key)
            return i;
    return -1;
}

} // namespace kv::ui::masters_ui
