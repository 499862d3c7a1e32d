/*
 * Provides a search box above a grid of matching rows, and a dialog built on it for picking one
 * record. Text typed in the box goes to the SearchModel, which resets; afterReset then makes the
 * first match current and emits currentRowChanged and reloaded. Enter or a click in the grid emits
 * chosen with the current row's key. SearchWindow clears the session's mFound on opening and sets
 * it only when its accept(key) takes the chosen key; Esc or the button clears it and the chosen
 * key again.
 */
#include "ui/common/SearchList.h"

#include "core/Session.h"
#include "db/Error.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

// Enter from the main keyboard or the keypad, with no other modifier. The keypad flag is masked
// off so keypad Enter counts, while Shift+Enter or Ctrl+Enter do not.
bool isEnter(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Keys the grid keeps: moving between rows and leaving it.
bool isNavigation(int key)
{
    switch (key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Tab: case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

} // namespace

SearchList::SearchList(std::unique_ptr<masters::SearchQuery> query, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchList"));
    const QString boxCaption = query->boxCaption();
    const int maxText = query->maxTextLength();
    // The caption and length limit are read before the query is moved into the model, because
    // after the move query is empty.
    model_ = new masters::SearchModel(std::move(query), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* row = new QHBoxLayout;
    LblSearch = new QLabel(boxCaption, this);
    LblSearch->setObjectName(QStringLiteral("LblSearch"));
    EdtSearch = new QLineEdit(this);
    EdtSearch->setObjectName(QStringLiteral("EdtSearch"));
    // A limit of zero or less leaves the box at QLineEdit's default maximum.
    if (maxText > 0)
        EdtSearch->setMaxLength(maxText);
    LblSearch->setBuddy(EdtSearch);
    // An empty caption hides the label, so the box takes the whole row.
    LblSearch->setVisible(!boxCaption.isEmpty());
    row->addWidget(LblSearch);
    row->addWidget(EdtSearch, 1);
    layout->addLayout(row);

    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(model_);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setTabKeyNavigation(false);
    DBGrid->verticalHeader()->hide();
    DBGrid->verticalHeader()->setMinimumSectionSize(DBGrid->fontMetrics().height());
    DBGrid->verticalHeader()->setDefaultSectionSize(DBGrid->fontMetrics().height() + 2);
    DBGrid->horizontalHeader()->setHighlightSections(false);
    DBGrid->setWordWrap(false);
    // Column widths from the query's hints (characters); the widest column (the name) takes what
    // is left of the window.
    {
        // Widths are counted in advances of the digit zero. Example: a hint of 30 is capped at 14,
        // so the column is 14 × charWidth + 12 pixels, unless the header text plus 16 is wider.
        const int charWidth = DBGrid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        int gridColumn = 0, widest = 0, widestWidth = 0;
        for (const masters::SearchColumn& c : model_->query().columns()) {
            if (!c.inGrid)
                continue;
            const int header = DBGrid->fontMetrics().horizontalAdvance(c.caption) + 16;
            const int width = qMax(header, qMin(c.width, 14) * charWidth + 12);
            // The comparison is strictly greater, so on equal hints the first such column
            // stretches. gridColumn counts only the columns shown in the grid, so it can differ
            // from the position in columns().
            if (c.width > widestWidth) {
                widest = gridColumn;
                widestWidth = c.width;
            }
            DBGrid->setColumnWidth(gridColumn++, width);
        }
        DBGrid->horizontalHeader()->setSectionResizeMode(widest, QHeaderView::Stretch);
    }
    layout->addWidget(DBGrid, 1);

    EdtSearch->installEventFilter(this);
    DBGrid->installEventFilter(this);

    connect(EdtSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        model_->setText(t);
        afterReset();
    });
    connect(DBGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            chooseCurrent();
    });
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { emit currentRowChanged(); });
    // Positions the grid and sends both signals once for the model's first contents, before any
    // text is typed.
    afterReset();
}

void SearchList::setEditVisible(bool on)
{
    EdtSearch->setVisible(on);
    LblSearch->setVisible(on && !LblSearch->text().isEmpty());
}

void SearchList::reload()
{
    model_->reload();
    afterReset();
}

void SearchList::afterReset()
{
    // On an empty result the current index is left alone, but both signals are still sent so that
    // listeners refresh.
    if (model_->rowCount() > 0)
        DBGrid->setCurrentIndex(model_->index(0, 0));
    emit currentRowChanged();
    emit reloaded();
}

int SearchList::count() const
{
    // Uses totalCount rather than rowCount; with canFetchMore/fetchMore, rowCount may cover only
    // the rows fetched so far.
    return model_->totalCount();
}

QString SearchList::currentKey() const
{
    return model_->key(DBGrid->currentIndex().row());
}

QString SearchList::currentOutsideValue(const QString& column) const
{
    return model_->outsideValue(DBGrid->currentIndex().row(), column);
}

void SearchList::fetchAll()
{
    // Calls fetchMore until the model reports nothing left, so every match is loaded before a
    // caller walks the rows.
    while (model_->canFetchMore({}))
        model_->fetchMore({});
}

void SearchList::chooseCurrent()
{
    emit chosen(currentKey());
}

bool SearchList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == EdtSearch) {
        if (isEnter(key)) {
            // Enter in the box only moves to the grid and is consumed there. Choosing takes a
            // second Enter in the grid.
            DBGrid->setFocus(Qt::TabFocusReason);
            // If the grid has no current row, for instance after an earlier empty result, the
            // first row becomes current.
            if (!DBGrid->currentIndex().isValid() && model_->rowCount() > 0)
                DBGrid->setCurrentIndex(model_->index(0, 0));
            return true;
        }
        // Up and down in the box walk the grid, as they do in the grid itself.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && model_->rowCount() > 0) {
            DBGrid->setFocus(Qt::TabFocusReason);
            return false;
        }
        return false;
    }
    if (watched == DBGrid) {
        // Enter in the grid chooses the current row and is consumed, so it goes no further.
        if (isEnter(key)) {
            chooseCurrent();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            emit escaped();
            return true;
        }
        // Navigation keys reach the grid so it moves its current row. Tab key navigation is off in
        // the grid, so Tab and Backtab move focus rather than cells.
        if (isNavigation(key->key()))
            return false;
        // Any other key typed in the grid is ignored.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

SearchWindow::SearchWindow(core::Session& session, std::unique_ptr<masters::SearchQuery> query, QWidget* parent)
    : QDialog(parent)
    , s_(session)
{
    // Cleared at once, so closing the window by any path without a choice leaves mFound false.
    s_.mFound = false;
    setWindowTitle(query->caption());
    top_ = new QVBoxLayout(this);
    list_ = new SearchList(std::move(query), this);
    top_->addWidget(list_, 1);

    auto* bottom = new QHBoxLayout;
    LblCount = new QLabel(this);
    LblCount->setObjectName(QStringLiteral("LblCount"));
    LblCount->hide();
    BBEsc = new QPushButton(QStringLiteral("Esc"), this);
    BBEsc->setObjectName(QStringLiteral("BBEsc"));
    BBEsc->setAutoDefault(false);
    bottom->addWidget(LblCount);
    bottom->addStretch(1);
    bottom->addWidget(BBEsc);
    top_->addLayout(bottom);

    connect(BBEsc, &QPushButton::clicked, this, &SearchWindow::reject);
    connect(list_, &SearchList::escaped, this, &SearchWindow::reject);
    connect(list_, &SearchList::chosen, this, &SearchWindow::choose);
    resize(720, 480);
    // Focus starts in the search box, so typing filters straight away.
    list_->edit()->setFocus();
}

// The count label stays hidden until this is called. From then on it is rewritten on each reloaded
// signal, so it follows the typed text.
void SearchWindow::showCount()
{
    const auto update = [this] {
        LblCount->setText(QStringLiteral("عدد السجلات: ") + QString::number(list_->count()));
    };
    connect(list_, &SearchList::reloaded, this, update);
    update();
    LblCount->show();
}

// A database error from accept(key) counts as no choice: the failure is shown and the dialog is
// rejected.
void SearchWindow::choose(const QString& key)
{
    bool found = false;
    try {
        found = accept(key);
    } catch (const db::DbError& e) {
        showDbFailure(this, &s_, e);
    }
    // mFound and chosen_ are set before the dialog closes, so a caller reading them after exec()
    // sees this outcome.
    s_.mFound = found;
    chosen_ = found ? key : QString();
    if (found)
        QDialog::accept();
    else
        QDialog::reject();
}

void SearchWindow::reject()
{
    s_.mFound = false;
    chosen_.clear();
    QDialog::reject();
}

} // namespace kv::ui
