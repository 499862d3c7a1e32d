/*
 * A two-page dialog for opening-stock rows: a card page that browses one row at a time and lets
 * the user insert, edit, save, delete and look up rows, and a list page that shows every row or
 * one item group's rows with their value and a grand total for printing or spreadsheet export.
 * rows_ holds the card's rows and nav_ steps through their ITEMNO keys; showCurrent copies the row
 * at nav_'s position into the fields, but only in Browse mode. setMode moves between Browse,
 * Insert and Edit, enabling fields and commands and locking the list tab while an entry is open.
 * Opening the list tab cancels any entry and rebuilds listRows_, and returning to the card seeks
 * to the item selected in the list. Transfer, post and unpost hand the work to the documents layer
 * and show the message it returns.
 */
#include "ui/documents/OpeningStock.h"
#include "core/Session.h"
#include "db/Error.h"
#include "masters/Items.h"
#include "tools/ListReport.h"
#include "ui/accounting/VoucherPrinting.h"
#include "ui/common/Busy.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Format.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include "ui/masters/CardFlow.h"
#include "ui/masters/Searches.h"
#include "ui/masters/Stock.h"
#include "ui/tools/FieldSelection.h"
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv::ui {

namespace ot = documents::text;

namespace {

// Tries the three formats in order on the trimmed text and returns the first valid parse. A
// day/month/four-digit-year text matches the first format, and an ISO text falls through to the
// third. Empty or unmatched text gives an invalid QDate, which saveRow stores in BALDATE as is.
QDate typedDate(const QString& t)
{
    for (const char* f : {"d/M/yyyy", "yyyy/M/d", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t.trimmed(), QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

// An empty or unparsable field becomes a default-constructed Money instead of an error, so a blank
// quantity or cost is saved the same way as that default.
core::Money moneyOf(const QLineEdit* e) { return core::Money::parse(e->text().trimmed()).value_or(core::Money()); }

} // namespace

// Builds both pages, fills the group drop-down and wires the shortcuts and the tab switch. The
// order at the end matters: reload fills rows_ before setMode(Browse) calls showCurrent to display
// the first row.
TOpenStkF::TOpenStkF(core::Session& session, QWidget* parent) : QDialog(parent), s_(session)
{
    setObjectName(QStringLiteral("TOpenStkF"));
    setWindowTitle(QStringLiteral("معالجـة الأرصـدة الافـتـتـاحيـة"));
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    auto* card = new QWidget(pages);
    auto* list = new QWidget(pages);
    pages->addTab(card, QStringLiteral("الأرصدة الافتتاحية"));
    pages->addTab(list, QStringLiteral(" سرد وطباعة"));
    top->addWidget(pages, 1);

    // The card.
    auto* cl = new QVBoxLayout(card);
    QToolBar* bar = masters_ui::commandBar(card);
    // The five actions come back in the same order as the five callbacks, and the tie depends on
    // that order.
    std::tie(SBInsert, SBDelete, SBEdit, SBSave, SBCancel) =
        addCardCommands(bar, this, {[this] { insertRow(); }, [this] { deleteRow(); }, [this] { editRow(); }, [this] { saveRow(); },
                                    [this] { cancelEdit(); }});
    std::tie(SBFirst, SBPrior, SBNext, SBLast) = nav_.addCommands(bar, Qt::Key_F6, Qt::Key_F5);
    cl->addWidget(bar);
    QToolBar* more = masters_ui::commandBar(card);
    SBView = masters_ui::addCommand(more, QStringLiteral("استعلام F7"), QStringLiteral("SBView"), QKeySequence(Qt::Key_F7), [this] { findItem(); });
    SBItems = masters_ui::addCommand(more, QStringLiteral("ملف الأصناف F3"), QStringLiteral("SBItems"), QKeySequence(Qt::Key_F3), [this] { openItems(); });
    SBTransfer = masters_ui::addCommand(more, QStringLiteral("نقل الأرصدة من سنة سابقة"), QStringLiteral("SBTransfer"), {}, [this] { transfer(); });
    SBPost = masters_ui::addCommand(more, QStringLiteral("ترحيل إلى سند توريد رقم 1"), QStringLiteral("SBPost"), {}, [this] { post(); });
    SBUnpost = masters_ui::addCommand(more, QStringLiteral("تراجع عن الترحيل"), QStringLiteral("SBUnpost"), {}, [this] { unpost(); });
    cl->addWidget(more);

    auto* grid = new QGridLayout;
    int row = 0;
    // Captures grid and row by reference, so every call lays its field into the same grid with the
    // running row counter.
    const auto field = [&](const char* name, const QString& caption, bool figure, int chars) {
        return masters_ui::cardField(grid, row, card, name, caption, figure, chars);
    };
    DBEBalDate = field("DBEBalDate", QStringLiteral("تـــاريــخ الأرصـــــــدة"), true, 10);
    DBEItemNo = field("DBEItemNo", QStringLiteral("رقـــــم الــصــــــــنــــف"), false, 14);
    DBEItemNo->setMaxLength(14); // STOCK.ITEMNO
    DBEDescr = field("DBEDescr", QStringLiteral("الــبــــيـــــــــــــــان"), false, 40);
    DBEUnit = field("DBEUnit", QStringLiteral("الـوحـــــدة الـكـبـــــرى"), false, 10);
    DBESubUnit = field("DBESubUnit", QStringLiteral("الـوحـــــدة الـصـــغــري"), false, 10);
    DBEQUnits = field("DBEQUnits", QStringLiteral("عـدد الوحدات بالحزمة"), true, 6);
    DBEUPrice = field("DBEUPrice", QStringLiteral("ســـعـر الـبـــيـــــــــــع"), true, 12);
    DBEUCost = field("DBEUCost", QStringLiteral("تكلفـة الوحـدة الكبـرى"), true, 12);
    DBEQtyIn = field("DBEQtyIn", QStringLiteral("الرصيد بالوحدة الكبرى"), true, 12);
    DBEQtyIn2 = field("DBEQtyIn2", QStringLiteral("الرصيد بالوحدة الصغرى"), true, 12);
    // These four only display item-file data filled in by itemLeft. saveRow never reads them.
    for (QLineEdit* display : {DBEDescr, DBEUnit, DBESubUnit, DBEQUnits}) display->setReadOnly(true);
    grid->setColumnStretch(2, 1);
    cl->addLayout(grid);
    cl->addStretch(1);
    // Leaving the item number runs itemLeft, which checks the item and fills the display fields.
    masters_ui::onLeave(DBEItemNo, [this] { guarded(this, &s_, [this] { itemLeft(); }); });
    // Qt::WidgetShortcut makes F4 fire only while the item number has focus.
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), DBEItemNo, nullptr, nullptr, Qt::WidgetShortcut);
    connect(f4, &QShortcut::activated, this, guard(this, [this] { searchItem(); }));

    // The list page.
    auto* ll = new QVBoxLayout(list);
    auto* filters = new QHBoxLayout;
    RBAll = new QRadioButton(QStringLiteral("أرصـدة جميـع الأصــــنـاف"), list);
    RBAll->setObjectName(QStringLiteral("RBAll"));
    RBGroup = new QRadioButton(QStringLiteral("أرصـدة الـبنـد االرئـيـسـي"), list);
    RBGroup->setObjectName(QStringLiteral("RBGroup"));
    RBAll->setChecked(true);
    DBLArtNo = new QComboBox(list);
    DBLArtNo->setObjectName(QStringLiteral("DBLArtNo"));
    // groups_ and the drop-down rows are appended together, so drop-down index i maps to
    // groups_[i]; reloadList and printList depend on this. If the read fails, the error is shown
    // and both lists keep only what was added before it.
    try {
        for (const masters::ItemGroup& g : masters::ItemGroupRepository(s_).list()) {
            groups_ << g.ARTNO;
            DBLArtNo->addItem(g.ARTNM);
        }
    } catch (const db::DbError& e) {
        masters_ui::showDbError(this, s_, e);
    }
    filters->addWidget(RBAll);
    filters->addWidget(RBGroup);
    filters->addWidget(DBLArtNo);
    filters->addStretch(1);
    ll->addLayout(filters);
    listModel_ = new masters_ui::TextTableModel({QStringLiteral("رقم الصـنف"), QStringLiteral("بــيــــان الصـــنــف"), QStringLiteral("الوحدة ك"),
                                                 QStringLiteral("الشد"), QStringLiteral("الكـمـيــة"), QStringLiteral("تكلفة الوحدة"),
                                                 QStringLiteral("الإجـمــالي")},
                                                this);
    // Pack size, quantity, unit cost and total are treated as numeric columns.
    listModel_->setNumericColumns({3, 4, 5, 6});
    DBGList = masters_ui::listGrid(listModel_, list, QStringLiteral("DBGList"), 1);
    ll->addWidget(DBGList, 1);
    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("تـاريــخ الأرصـــــــدة"), list));
    LblDate = new QLabel(list);
    LblDate->setObjectName(QStringLiteral("LblDate"));
    foot->addWidget(LblDate);
    foot->addStretch(1);
    foot->addWidget(new QLabel(QStringLiteral("الاجمــالي"), list));
    LblTotal = new QLabel(list);
    LblTotal->setObjectName(QStringLiteral("LblTotal"));
    foot->addWidget(LblTotal);
    auto* print = new QPushButton(QStringLiteral("طباعة"), list);
    print->setObjectName(QStringLiteral("BBPrint"));
    auto* xls = new QPushButton(QStringLiteral("XLS"), list);
    xls->setObjectName(QStringLiteral("SBExcel"));
    auto* exit = new QPushButton(QStringLiteral("خروج"), list);
    foot->addWidget(print);
    foot->addWidget(xls);
    foot->addWidget(exit);
    ll->addLayout(foot);
    connect(print, &QPushButton::clicked, this, guard(this, [this] { printList(); }));
    connect(xls, &QPushButton::clicked, this, guard(this, [this] { exportList(); }));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The two choices are exclusive: one of them toggles on every switch.
    connect(RBGroup, &QRadioButton::toggled, this, guard(this, [this] { reloadList(); }));
    // activated fires only on a user choice, so filling the drop-down above does not trigger a
    // reload.
    connect(DBLArtNo, &QComboBox::activated, this, guard(this, [this] { reloadList(); }));
    // Opening the list cancels any open entry first, so the card is never left mid-edit behind the
    // list. The card tab itself is never disabled, so this also runs after entry ends.
    connect(pages, &QTabWidget::currentChanged, this, guard(this, [this] {
        if (pages->currentIndex() == 1) {
            cancelEdit();
            reloadList();
        } else {
            // Back on the card at the list's current item.
            const QModelIndex i = DBGList->currentIndex();
            // Column 0 holds ITEMNO, the same key nav_ uses for rows_.
            if (i.isValid()) nav_.seek(listModel_->cell(i.row(), 0));
        }
    }));

    EnterMovesNext::install(this);
    // reload must come before setMode(Browse), which calls showCurrent on rows_.
    reload();
    setMode(Mode::Browse);
    resize(720, 520);
}

// Returns a pointer into rows_. It stays valid only until the next reload replaces rows_, and it
// is null whenever nav_'s position is outside rows_, including when the table is empty.
const documents::OpeningRow* TOpenStkF::current() const
{
    const int i = nav_.position();
    return i >= 0 && i < int(rows_.size()) ? &rows_[std::size_t(i)] : nullptr;
}

void TOpenStkF::reload(const QString& positionOn)
{
    // The key to keep is read before rows_ is replaced, because current() points into the old
    // vector. An explicit positionOn (saveRow passes the saved item) wins; otherwise the cursor
    // stays on the current item.
    const QString keep = !positionOn.isEmpty() ? positionOn : (current() ? current()->ITEMNO : QString());
    rows_ = documents::openingRows(s_);
    QStringList keys;
    for (const documents::OpeningRow& r : rows_) keys << r.ITEMNO;
    nav_.setKeys(keys, keep);
    showCurrent();
}

void TOpenStkF::showCurrent()
{
    // nav_ calls this on every move. During Insert or Edit the fields hold the user's typing, so
    // the early return keeps it from being overwritten.
    if (mode_ != Mode::Browse) return;
    const documents::OpeningRow* r = current();
    DBEBalDate->setText(r ? formatTypedDate(r->BALDATE) : QString());
    DBEItemNo->setText(r ? r->ITEMNO : QString());
    DBEDescr->setText(r ? r->DESCR : QString());
    DBEUnit->setText(r ? r->UNIT : QString());
    DBESubUnit->setText(r ? r->SUBUNIT : QString());
    // Pack size and the small-unit balance are shown as whole numbers through round<0>.
    DBEQUnits->setText(r ? QString::number(r->QUNITS.round<0>().units()) : QString());
    DBEUPrice->setText(r ? r->UPRICE.toString() : QString());
    DBEUCost->setText(r ? r->UCOST.toString() : QString());
    DBEQtyIn->setText(r ? r->QTYIN.toString() : QString());
    DBEQtyIn2->setText(r ? QString::number(r->QTYIN2.round<0>().units()) : QString());
    nav_.updateCommands();
}

void TOpenStkF::setMode(Mode m)
{
    mode_ = m;
    const bool entry = m != Mode::Browse;
    // The display fields are enabled as well, but they stay read-only from the constructor.
    for (QLineEdit* e : {DBEItemNo, DBEUPrice, DBEUCost, DBEQtyIn, DBEQtyIn2, DBEDescr, DBEUnit, DBESubUnit, DBEQUnits}) e->setEnabled(entry);
    // The date is typed on the first row of an empty table only; the later rows take it.
    DBEBalDate->setEnabled(m == Mode::Insert && rows_.empty());
    enableForEntry(entry, {SBSave, SBCancel}, {SBInsert, SBDelete, SBEdit, SBView, SBTransfer, SBPost, SBUnpost});
    // The list tab is locked during entry. Its handler would otherwise cancel the entry on a tab
    // switch.
    pages->setTabEnabled(1, !entry);
    // Returning to Browse redisplays the stored row, which discards any typed values. Entering a
    // mode only refreshes the navigation commands.
    if (!entry) showCurrent();
    else nav_.updateCommands();
}

void TOpenStkF::insertRow()
{
    if (mode_ != Mode::Browse) return;
    // Reloads first so that rows_.empty() reflects the database. That decides, both here and in
    // setMode, whether the balance date is typed or copied. The date is read from the current row
    // before the fields are cleared.
    reload();
    const QDate date = current() ? current()->BALDATE : QDate();
    original_.clear();
    pages->setCurrentIndex(0);
    setMode(Mode::Insert);
    for (QLineEdit* e : {DBEItemNo, DBEDescr, DBEUnit, DBESubUnit, DBEQUnits, DBEUPrice, DBEUCost, DBEQtyIn, DBEQtyIn2}) e->clear();
    // For the first row, the date defaults to 1 January of the session's CurrYr when CurrYr is
    // numeric. Otherwise it is left blank for the user to type.
    if (rows_.empty()) {
        bool numeric = false;
        const int year = s_.CurrYr.toInt(&numeric);
        DBEBalDate->setText(numeric ? formatTypedDate(QDate(year, 1, 1)) : QString());
        DBEBalDate->setFocus();
    } else {
        // Later rows copy the current row's BALDATE into the disabled date field.
        DBEBalDate->setText(formatTypedDate(date));
        DBEItemNo->setFocus();
    }
}

void TOpenStkF::editRow()
{
    if (mode_ != Mode::Browse || !current()) return;
    // original_ keeps the key of the row being edited, so saveRow can tell saveOpeningRow which
    // row to replace even if the item number is changed. insertRow clears it, and an empty
    // original_ means a new row.
    original_ = current()->ITEMNO;
    pages->setCurrentIndex(0);
    setMode(Mode::Edit);
    DBEItemNo->setFocus();
}

void TOpenStkF::itemLeft()
{
    // A blank number is ignored. An unknown item warns and puts focus back on the number. The sale
    // price is taken from the item only when its field is empty, so a typed price survives.
    if (mode_ == Mode::Browse) return;
    const QString no = DBEItemNo->text().trimmed();
    if (no.isEmpty()) return;
    const std::optional<masters::Item> item = masters::ItemRepository(s_).find(no);
    if (!item) {
        showWarning(this, s_.msg.mNoItm);
        DBEItemNo->setFocus();
        return;
    }
    DBEDescr->setText(item->DESCR);
    DBEUnit->setText(item->UNIT);
    DBESubUnit->setText(item->SUBUNIT);
    DBEQUnits->setText(QString::number(item->QUNITS.round<0>().units()));
    if (DBEUPrice->text().trimmed().isEmpty()) DBEUPrice->setText(item->UPRICE.toString());
}

void TOpenStkF::searchItem()
{
    if (mode_ == Mode::Browse) return;
    // itemLeft is called directly because setText does not trigger the leave handler.
    TItmSrchF search(s_, this);
    if (search.exec() == QDialog::Accepted && search.chosenItem()) {
        DBEItemNo->setText(search.chosenItem()->ITEMNO);
        itemLeft();
    }
    // Focus returns to the item number whether or not an item was chosen.
    DBEItemNo->setFocus();
}

bool TOpenStkF::saveRow()
{
    // Only the item number, date, both quantities, cost and price are read from the form. Edit
    // mode passes original_ as the key to replace, and Insert passes an empty key.
    if (mode_ == Mode::Browse) return false;
    documents::OpeningRow r;
    r.ITEMNO = DBEItemNo->text().trimmed();
    r.BALDATE = typedDate(DBEBalDate->text());
    r.QTYIN = moneyOf(DBEQtyIn);
    r.QTYIN2 = moneyOf(DBEQtyIn2);
    r.UCOST = moneyOf(DBEUCost);
    r.UPRICE = moneyOf(DBEUPrice);
    if (!masters_ui::saveCard(
            this, s_, [&] { return documents::saveOpeningRow(s_, r, mode_ == Mode::Edit ? original_ : QString()); }, ot::rowExists(),
            DBEItemNo, {{QStringLiteral("QTYIN"), DBEQtyIn}, {QStringLiteral("QTYIN2"), DBEQtyIn2}, {QStringLiteral("UCOST"), DBEUCost}}))
        return false;
    // On success, reload runs while the mode is still Insert or Edit, so its showCurrent returns
    // early. setMode(Browse) then displays the row that reload positioned on. If saveCard fails,
    // the entry stays open with the typed values.
    reload(r.ITEMNO);
    setMode(Mode::Browse); // shows the saved row
    return true;
}

void TOpenStkF::cancelEdit()
{
    if (mode_ == Mode::Browse) return;
    setMode(Mode::Browse);
}

void TOpenStkF::deleteRow()
{
    if (mode_ != Mode::Browse) return;
    // With an empty table there is nothing to delete, so an information message is shown instead.
    if (!current()) {
        showInformation(this, s_.msg.mNoEnt);
        return;
    }
    // The item number is copied before removeCard runs, because the reload after a delete replaces
    // rows_ and current() would no longer point at this row.
    const QString item = current()->ITEMNO;
    // The check step always passes, and the delete step passes after deleteOpeningRow returns. The
    // rows are reloaded only when removeCard reports success.
    if (masters_ui::removeCard(
            this, s_, [] { return masters::Check::pass(); }, s_.msg.mUDele,
            [&] {
                documents::deleteOpeningRow(s_, item);
                return masters::Check::pass();
            }))
        reload();
}

void TOpenStkF::findItem()
{
    if (mode_ != Mode::Browse) return;
    TItmSrchF search(s_, this);
    if (search.exec() != QDialog::Accepted || !search.chosenItem()) return;
    // Reloads before seeking, so the search can land on a row added since the last load.
    reload();
    if (!nav_.seek(search.chosenItem()->ITEMNO)) showInformation(this, ot::noOpeningRow());
}

void TOpenStkF::openItems()
{
    if (mode_ != Mode::Browse) return;
    TStockF items(s_, this);
    items.exec();
    // The item file may have been changed in the dialog, so the rows and their descriptions are
    // reloaded.
    reload();
}

bool TOpenStkF::transfer()
{
    if (mode_ != Mode::Browse) return false;
    bool numeric = false;
    const int year = s_.CurrYr.toInt(&numeric);
    // The question names the year CurrYr minus 1, or 0 when CurrYr is not numeric. A No answer
    // stops before anything runs.
    if (!askYesNo(this, QStringLiteral("هل تريد نقل الأرصدة من سنة: ") + QString::number(numeric ? year - 1 : 0))) return false;
    // The second answer picks counted stock quantities over period-end quantities and is passed to
    // the transfer as counted.
    const bool counted = askYesNo(this, QStringLiteral("يعتمـد النظـام كميـات نـهـاية الفـتـرةـ\nهل تريد إعتماد كميات الجرد الفعلي؟"));
    BusyScope busy;
    const documents::TransferRun r = documents::transferOpeningStock(s_, counted);
    // The busy indicator is ended before any message box is shown.
    busy.end();
    if (!r.ok) {
        showError(this, r.message);
        return false;
    }
    reload();
    QString done = r.message;
    // Only for a counted transfer: the message gives the count of items that have a balance but
    // were never counted, then lists at most the first ten. For example, 25 such items show 25 and
    // ten item numbers.
    if (counted && !r.neverCounted.isEmpty())
        done += QStringLiteral("\n%1 أصناف لها رصيد ولم تجرد فلم تنقل: ").arg(r.neverCounted.size()) + r.neverCounted.mid(0, 10).join(QStringLiteral("، "));
    showInformation(this, done);
    return true;
}

bool TOpenStkF::post()
{
    if (mode_ != Mode::Browse) return false;
    // Reloads first so the empty check and the posting work from the database as it is now. An
    // empty table or an already-posted state is refused before the user is asked.
    reload();
    if (rows_.empty()) {
        showError(this, ot::nothingToPost());
        return false;
    }
    if (documents::openingStockPosted(s_)) {
        showError(this, ot::alreadyPosted());
        return false;
    }
    if (!askYesNo(this, ot::askPost())) return false;
    BusyScope busy;
    const documents::OpeningRun r = documents::postOpeningStock(s_);
    busy.end();
    if (r.ok) showInformation(this, r.message);
    else showError(this, r.message);
    return r.ok;
}

bool TOpenStkF::unpost()
{
    if (mode_ != Mode::Browse) return false;
    // Un-posting is refused unless the opening stock is currently posted. Apart from that it
    // mirrors post: it asks, runs with a busy indicator, and shows the result as information or
    // error.
    if (!documents::openingStockPosted(s_)) {
        showError(this, ot::notPostedYet());
        return false;
    }
    if (!askYesNo(this, ot::askUnpost())) return false;
    BusyScope busy;
    const documents::OpeningRun r = documents::unpostOpeningStock(s_);
    busy.end();
    if (r.ok) showInformation(this, r.message);
    else showError(this, r.message);
    return r.ok;
}

void TOpenStkF::reloadList()
{
    // With the group choice on, the key is groups_ at the drop-down index. QStringList::value
    // gives an empty key when the index is -1 or out of range.
    const QString group = RBGroup->isChecked() ? groups_.value(DBLArtNo->currentIndex()) : QString();
    listRows_ = documents::openingRows(s_, group);
    QList<QStringList> rows;
    core::Money total;
    for (const documents::OpeningRow& r : listRows_) {
        // The quantity column shows largeUnits() rounded to two decimals, and the total column
        // shows value(). The footer total is the sum of value() over the listed rows.
        rows << QStringList{r.ITEMNO, r.DESCR, r.UNIT, QString::number(r.QUNITS.round<0>().units()), r.largeUnits().round<2>().toString(),
                            r.UCOST.toString(), r.value().toString()};
        total = total + r.value();
    }
    listModel_->setRows(rows);
    for (int c : {0, 2, 3, 4, 5, 6}) DBGList->resizeColumnToContents(c);
    LblTotal->setText(total.toString());
    // The balance date comes from the first listed row, and an empty list blanks it.
    LblDate->setText(listRows_.empty() ? QString() : formatTypedDate(listRows_.front().BALDATE));
    // Selecting the first row gives the card something to seek to when the user switches back.
    if (!rows.isEmpty()) DBGList->setCurrentIndex(listModel_->index(0, 0));
}

// Builds the print and export table from listRows_, so it matches the last reloadList. Its
// quantity column is QTYIN, while the on-screen grid shows largeUnits().
tools::Table TOpenStkF::listTable() const
{
    using tools::ColumnKind;
    tools::Table t;
    t.columns = {{QStringLiteral("رقـم الصـنف"), ColumnKind::Text, 14},
                 {QStringLiteral("بـيــان الـصــنـف"), ColumnKind::Text, 36},
                 {QStringLiteral("الـكـمـيــة"), ColumnKind::Money, 10},
                 {QStringLiteral("تكلفة الوحدة"), ColumnKind::Money, 10},
                 {QStringLiteral("الاجمـالي"), ColumnKind::Money, 12, {}, true}};
    for (const documents::OpeningRow& r : listRows_)
        t.rows.push_back({r.ITEMNO, r.DESCR, r.QTYIN.toDecimal(), r.UCOST.toDecimal(), r.value().toDecimal()});
    return t;
}

void TOpenStkF::printList()
{
    tools::ListReport report;
    report.firmName = s_.mFirmN.trimmed();
    report.address = s_.mAddrs.trimmed();
    report.telephone = s_.mTelNo.trimmed();
    report.userName = s_.UNM;
    // The title uses the group key and name when the group choice is on. The date is read from
    // LblDate, so it is the one shown on the list page.
    report.title = RBGroup->isChecked()
                       ? QStringLiteral("أرصـدة البـنـد رقـم: [") + groups_.value(DBLArtNo->currentIndex()) + QStringLiteral("]  ") +
                             DBLArtNo->currentText() + QStringLiteral(" - كما في: ") + tools::isolate(LblDate->text())
                       : QStringLiteral("أرصـدة جميـع الأصـناف في: ") + tools::isolate(LblDate->text());
    report.table = listTable();
    report.grandTotalCaption = QStringLiteral("إجمالي قيمة الأرصدة");
    printOnDefaultPrinter(this, tools::layoutList(report));
    // The first row is reselected after printing, as it is after export.
    if (listModel_->rowCount() > 0) DBGList->setCurrentIndex(listModel_->index(0, 0));
}

void TOpenStkF::exportList()
{
    exportToExcel(this, listTable());
    if (listModel_->rowCount() > 0) DBGList->setCurrentIndex(listModel_->index(0, 0));
}

// Cancels any open entry so the dialog always closes in Browse mode, then closes it.
void TOpenStkF::reject()
{
    cancelEdit();
    QDialog::reject();
}

} // namespace kv::ui
