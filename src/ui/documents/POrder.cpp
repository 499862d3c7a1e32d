/*
 * A purchase-order window built on DocumentWindow, with a header (number, date, supplier,
 * attention, representative, notes), a grid of item lines and discount totals. Two documents back
 * it: order_ is the PurchaseOrder being entered, created by startEntry and dropped by endEntry,
 * and shown_ is a saved order loaded by showDocument for browsing and printing. Each grid cell
 * commit goes through postRow, which parses the line, hands it to order_->postLine and redraws the
 * line and the totals. Leaving the supplier or a discount field updates order_'s header the same
 * way. saveEntry copies the header fields into order_, checks it, asks for confirmation and writes
 * it through flow_ with a PurchaseOrderWriter.
 */
#include "ui/documents/POrder.h"

#include "documents/PurchaseInvoice.h"
#include "masters/Accounts.h"
#include "masters/Items.h"
#include "masters/Salesmen.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Format.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include "ui/documents/DocumentFields.h"
#include "ui/masters/MasterUi.h"
#include "ui/masters/Searches.h"
#include "ui/tools/Printing.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableWidget>

namespace kv::ui {

using core::Money;
using core::Price;
using core::Qty;
using documents::OrderHeader;
using documents::OrderLine;
using documents::Outcome;

// Lays out the header, grid and totals, then wires the shortcuts and the tab chain. openWorkflow
// is called last, after every widget exists.
TPOrderF::TPOrderF(core::Session& session, QWidget* parent)
    : DocumentWindow(session, documents::purchaseOrderKind(), parent)
{
    setWindowTitle(documents::text::purchaseOrderCaption());

    auto* g = new QGridLayout;
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    LblBranch = new QLabel(QStringLiteral("فرع: ") + s_.mvBrNm.trimmed(), this);
    DBEPOrdNo = edit(this, QStringLiteral("DBEPOrdNo"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    DBEDate->setReadOnly(true); // set when the order is started, never typed
    DBEAcctNo = edit(this, QStringLiteral("DBEAcctNo"), 9, 130);
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 240);
    LblTel = display(this, QStringLiteral("LblTel"), 110);
    DBLCSalRep = new QComboBox(this);
    DBLCSalRep->setObjectName(QStringLiteral("DBLCSalRep"));
    // The empty first entry, with empty data, stands for no representative. showHeader falls back
    // to it for an unknown SALRID, and saveEntry then stores an empty SALRID.
    DBLCSalRep->addItem(QString(), QString());
    for (const masters::Salesman& m : masters::SalesmanRepository(s_).list())
        DBLCSalRep->addItem(m.SALRID + QStringLiteral(" - ") + m.NAME, m.SALRID);
    DBEAttn = edit(this, QStringLiteral("DBEAttn"), 40);
    DBENotes = edit(this, QStringLiteral("DBENotes"), 70);
    g->setColumnStretch(3, 1);
    g->addWidget(caption("الـرقــــــم"), 0, 0);
    g->addWidget(DBEPOrdNo, 0, 1);
    g->addWidget(caption("الـتـاريـخ"), 0, 2);
    g->addWidget(DBEDate, 0, 3, Qt::AlignRight);
    g->addWidget(LblBranch, 0, 4, 1, 2);
    g->addWidget(caption("رقــم الـمـــورد"), 1, 0);
    g->addWidget(DBEAcctNo, 1, 1);
    g->addWidget(LblAcctName, 1, 2, 1, 2);
    g->addWidget(caption("الهـاتـف"), 1, 4);
    g->addWidget(LblTel, 1, 5);
    g->addWidget(caption("عناية السيد"), 2, 0);
    g->addWidget(DBEAttn, 2, 1, 1, 3);
    g->addWidget(caption("المندوب"), 2, 4);
    g->addWidget(DBLCSalRep, 2, 5);
    body->addLayout(g);

    Grid = new EntryGrid(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("رقم الصـنف"), QStringLiteral("بــيـــــــان الـصــــنــف"), QString(),
                                     QStringLiteral("الوحـدة"), QStringLiteral("الـكـمـيـة"), QStringLiteral("السـعر"),
                                     QStringLiteral("الـمـبــلـغ")});
    QHeaderView* header = Grid->horizontalHeader();
    header->setSectionResizeMode(ColDescr, QHeaderView::Stretch);
    // Every column from ColUnit onward gets the width of a 13-character figure sample plus 14
    // pixels. ColDescr stretches to fill the rest.
    const int figure = QFontMetrics(Grid->font()).horizontalAdvance(QStringLiteral("99999999.9999")) + 14;
    for (int c = ColUnit; c < ColumnCount; ++c) Grid->setColumnWidth(c, figure);
    Grid->setColumnWidth(ColItem, 120);
    Grid->setColumnWidth(ColUIndex, 30);
    // The unit-index column is hidden when the session's gSelUnit is "1".
    Grid->setColumnHidden(ColUIndex, s_.gSelUnit == QLatin1String("1"));
    Grid->entryColumn = ColItem;
    // The grid is active only while an order is being entered. With no order, any cell is taken as
    // is. During entry, postRow decides whether the cell is accepted.
    Grid->active = [this] { return order_ != nullptr; };
    Grid->takeCell = [this](int r, int c) { return !order_ || postRow(r, c); };
    Grid->moveNext = [this](int r, int c) { moveInGrid(r, c); };
    body->addWidget(Grid, 1);

    auto* t = new QGridLayout;
    LblSubAmnt = display(this, QStringLiteral("LblSubAmnt"));
    DBEDisPer = edit(this, QStringLiteral("DBEDisPer"), 10, 110);
    DBEDisVal = edit(this, QStringLiteral("DBEDisVal"), 14, 130);
    LblAmount = display(this, QStringLiteral("LblAmount"));
    // Captions go on row 0 and their widgets on row 1, one column per pair.
    const std::pair<const char*, QWidget*> cells[] = {
        {"الاجمالي", LblSubAmnt}, {"نسبة الخصم", DBEDisPer}, {"قيمة الخـصم", DBEDisVal}, {"المستحق", LblAmount}};
    int col = 0;
    for (const auto& [text, w] : cells) {
        t->addWidget(new QLabel(QString::fromUtf8(text), this), 0, col, Qt::AlignCenter);
        t->addWidget(w, 1, col++);
    }
    body->addLayout(t);
    auto* info = new QHBoxLayout;
    info->addWidget(caption("ملاحظات"));
    info->addWidget(DBENotes, 1);
    LblUser = new QLabel(this);
    LblUser->setObjectName(QStringLiteral("LblUser"));
    LblPosted = new QLabel(this);
    LblPosted->setObjectName(QStringLiteral("LblPosted"));
    info->addSpacing(16);
    info->addWidget(LblPosted);
    info->addSpacing(16);
    info->addWidget(caption("إعداد"));
    info->addWidget(LblUser);
    body->addLayout(info);

    for (QLabel* figure : {LblSubAmnt, LblAmount}) figure->setLayoutDirection(Qt::LeftToRight);
    for (QLineEdit* figure : {DBEDisPer, DBEDisVal}) prepareFigureEdit(figure);
    masters_ui::onLeave(DBEAcctNo, [this] { accountEntered(); });
    masters_ui::onLeave(DBEDisPer, [this] { discountPercentEntered(); });
    masters_ui::onLeave(DBEDisVal, [this] { discountValueEntered(); });

    const std::pair<QKeySequence, void (TPOrderF::*)()> keys[] = {
        {QKeySequence(Qt::Key_F3), &TPOrderF::enterLineTotal},
        {QKeySequence(Qt::Key_F4), &TPOrderF::search},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), &TPOrderF::deleteLine},
    };
    // run = run copies the member pointer, because lambdas cannot capture structured bindings
    // before C++20.
    for (const auto& [key, run] : keys) addShortcuts(this, s_, {{key, [this, run = run] { (this->*run)(); }}});
    // Enter on the supplier goes on to the first cell of the lines, as on the other document
    // screens; the totals, the notes, the attention and the representative follow the lines.
    QWidget* const chain[] = {DBEAcctNo, Grid, DBEDisPer, DBEDisVal, DBENotes, DBEAttn, DBLCSalRep};
    // Chains each widget to the next, so the tab order follows the array.
    for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    EnterMovesNext::install(this);
    resize(1100, 640);
    openWorkflow();
}

TPOrderF::~TPOrderF() = default;

void TPOrderF::setEditable(bool editable)
{
    for (QLineEdit* e : {DBEAcctNo, DBEAttn, DBENotes, DBEDisPer, DBEDisVal}) e->setReadOnly(!editable);
    DBEPOrdNo->setReadOnly(true); // orders are always numbered at save
    DBLCSalRep->setEnabled(editable);
    Grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // The branch label turns red while the order is editable and goes back to default otherwise.
    LblBranch->setStyleSheet(editable ? QStringLiteral("QLabel { color: red; }") : QString());
}

void TPOrderF::showHeader(const OrderHeader& h, const QString& name, const QString& tel)
{
    DBEPOrdNo->setText(numberText(h.PORDNO));
    // An invalid date, as in the empty header used for a blank form, shows today's date.
    DBEDate->setDate(h.TRDATE.isValid() ? h.TRDATE : QDate::currentDate());
    DBEAcctNo->setText(h.ACCTNO);
    LblAcctName->setText(name);
    LblTel->setText(tel);
    DBEAttn->setText(h.ATTN);
    DBENotes->setText(h.NOTES);
    const int sal = DBLCSalRep->findData(h.SALRID.trimmed());
    DBLCSalRep->setCurrentIndex(sal < 0 ? 0 : sal);
    LblUser->setText(h.USERID.trimmed());
    LblPosted->setText(h.POSTED == 1 ? QStringLiteral("تم تحويله إلى سند توريد") : QString());
    showTotals(h);
}

void TPOrderF::showTotals(const OrderHeader& h)
{
    LblSubAmnt->setText(m2(h.SUBAMNT));
    // A discount field that has focus is left alone, so recomputing the totals does not replace
    // what the user is typing. The percent is shown with four decimals and the value with two.
    if (!DBEDisPer->hasFocus()) DBEDisPer->setText(m4(h.DISPER));
    if (!DBEDisVal->hasFocus()) DBEDisVal->setText(m2(h.DISVAL));
    LblAmount->setText(m2(h.AMOUNT));
}

void TPOrderF::showLines()
{
    // During entry the row count comes from order_, otherwise from shown_, and with neither the
    // grid is emptied.
    const int n = order_ ? int(order_->lines.size()) : shown_ ? int(shown_->lines.size()) : 0;
    fillGridLines(Grid, n, [this](int row) { showLine(row); });
}

void TPOrderF::showLine(int row)
{
    QString descr, unit;
    // gridRowLine picks the line from order_ or shown_ and fills descr and unit. A null result
    // leaves the row untouched.
    const OrderLine* l = gridRowLine(s_, order_.get(), shown_, row, descr, unit);
    if (!l) return;
    fillGridRow(Grid, row, {l->ITEMNO, descr, QString::number(l->UINDEX), unit, m4(l->QTYREQ), m4(l->UPRICE), m2(l->value())},
                {ColItem, ColUIndex, ColQty, ColPrice}, l->ITEMNO.trimmed().isEmpty());
}

void TPOrderF::showDocument(int number)
{
    shown_.reset();
    // A number of zero or below, or one that fails to load, falls through to a blank form.
    if (number > 0) shown_ = documents::loadOrder(s_, number);
    if (!shown_) {
        showHeader(OrderHeader{}, {}, {});
        DBEPOrdNo->clear();
        showLines();
        return;
    }
    showHeader(shown_->header, shown_->accountName, shown_->telephone);
    showLines();
}

void TPOrderF::startEntry()
{
    // The new order takes its number and date from flow_.entry() and gets one empty line, so the
    // grid has a row to type in.
    order_ = std::make_unique<documents::PurchaseOrder>(s_);
    shown_.reset();
    order_->header.PORDNO = flow_.entry().number;
    order_->header.TRDATE = flow_.entry().date;
    order_->appendLine();
    QString name;
    if (auto a = masters::AccountRepository(s_).find(order_->header.ACCTNO)) name = a->ACCTNAME;
    showHeader(order_->header, name, {});
    // Set after showHeader, which would otherwise show the new header's empty USERID.
    LblUser->setText(s_.UNM);
    showLines();
    setEditable(true);
    DBEAcctNo->setFocus();
    DBEAcctNo->selectAll();
}

void TPOrderF::endEntry() { order_.reset(); }

void TPOrderF::afterSave()
{
    if (askYesNo(this, documents::text::askPrint())) printDocument();
}

void TPOrderF::accountEntered()
{
    if (!order_ || DBEAcctNo->isReadOnly()) return;
    const QString typed = DBEAcctNo->text().trimmed();
    // A blank or unchanged supplier is skipped, so tabbing through does not reselect the account
    // and overwrite the attention field.
    if (typed.isEmpty() || typed == order_->header.ACCTNO.trimmed()) return;
    const Outcome o = order_->selectAccount(typed);
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo->setFocus();
        return;
    }
    if (auto a = masters::AccountRepository(s_).find(order_->header.ACCTNO)) {
        LblAcctName->setText(a->ACCTNAME);
        LblTel->setText(a->TEL);
    }
    // The attention field is refreshed from the header after selectAccount succeeds.
    DBEAttn->setText(order_->header.ATTN);
}

void TPOrderF::discountPercentEntered()
{
    if (!order_ || DBEDisPer->isReadOnly()) return;
    // true marks the percent as the field the user typed. The last callback returns the header's
    // current percent and value pair.
    takeDiscountField(
        this, DBEDisPer, DBEDisVal, true, [this](core::Fixed<4> p) { return order_->setDiscountPercent(p); },
        [this](Money v) { return order_->setDiscountValue(v); },
        [this] { return std::pair{order_->header.DISPER, order_->header.DISVAL}; });
    showTotals(order_->header);
}

void TPOrderF::discountValueEntered()
{
    if (!order_ || DBEDisVal->isReadOnly()) return;
    takeDiscountField(
        this, DBEDisPer, DBEDisVal, false, [this](core::Fixed<4> p) { return order_->setDiscountPercent(p); },
        [this](Money v) { return order_->setDiscountValue(v); },
        [this] { return std::pair{order_->header.DISPER, order_->header.DISVAL}; });
    showTotals(order_->header);
}

void TPOrderF::appendRow()
{
    appendGridLine(Grid, *order_, [this](int row) { showLine(row); });
}

bool TPOrderF::postRow(int row, int column)
{
    // Rows outside the order and columns that are not editable are accepted unchanged.
    if (row < 0 || row >= order_->lines.size()) return true;
    if (column != ColItem && column != ColUIndex && column != ColQty && column != ColPrice) return true;
    OrderLine edited = order_->lines[row];
    const auto cell = [&](int c) { return Grid->item(row, c) ? Grid->item(row, c)->text() : QString(); };
    edited.ITEMNO = cell(ColItem).trimmed();
    // "2" selects the second unit, and any other text, including blank, selects unit 1.
    edited.UINDEX = cell(ColUIndex).trimmed() == QLatin1String("2") ? 2 : 1;
    const auto qty = parsed<Qty>(cell(ColQty));
    const auto price = parsed<Price>(cell(ColPrice));
    // The stored line is kept so a bad cell can be reverted. For example, a quantity typed as
    // letters is refused, and the cell returns to the old QTYREQ with four decimals.
    const OrderLine held = order_->lines[row];
    const auto refuse = [&](const QString& message, int at, const QString& was) {
        return refuseCell(this, Grid, row, at, was, message);
    };
    if (!qty) return refuse(documents::text::badQuantity(), ColQty, m4(held.QTYREQ));
    if (!price) return refuse(documents::text::badPrice(), ColPrice, m4(held.UPRICE));
    edited.QTYREQ = *qty;
    edited.UPRICE = *price;
    // lineBefore(row) gives the line's previous state to postLine.
    const Outcome o = order_->postLine(row, edited, order_->lineBefore(row));
    if (!o.ok) {
        if (o.message.isEmpty()) return true; // an empty item: the line edit is dropped
        showOutcome(this, o);
        Grid->setCurrentCell(row, column);
        return false;
    }
    showOutcome(this, o);
    showLine(row);
    // Committing the last line appends a new empty one, so the grid always ends in a blank row.
    if (row == order_->lines.size() - 1) appendRow();
    showTotals(order_->header);
    return true;
}

void TPOrderF::deleteLine()
{
    if (!order_ || !removeCurrentLine(Grid, *order_, [this] { appendRow(); })) return;
    showTotals(order_->header);
}

void TPOrderF::moveInGrid(int row, int col)
{
    if (!order_) return;
    // Totals are recomputed on every move within the grid, not only when a cell is committed.
    order_->recomputeTotals();
    showTotals(order_->header);
    Grid->moveAlongLine(row, col, {ColItem, ColUIndex, ColQty, ColPrice}, [this] { appendRow(); });
}

void TPOrderF::search()
{
    // Finishing the grid edit first posts any pending cell before the search runs. F4 searches
    // accounts from the supplier field and items from the grid.
    if (!order_ || !Grid->finishEditing()) return;
    if (DBEAcctNo->hasFocus()) {
        if (const auto acct = searchAccount(s_, this)) {
            DBEAcctNo->setText(*acct);
            accountEntered();
        }
    } else if (Grid->hasFocus() || Grid->isAncestorOf(focusWidget())) {
        searchItemIntoGrid(s_, this, Grid, ColItem, [this](int r, int c) { return postRow(r, c); });
    }
}

void TPOrderF::enterLineTotal()
{
    if (!order_ || !Grid->finishEditing()) return;
    const int row = Grid->currentRow();
    // Only rows that belong to the order can take a line total.
    if (row < 0 || row >= order_->lines.size()) return;
    TTrnSrchF prompt(this);
    prompt.setWindowTitle(documents::text::enterLineTotal());
    prompt.exec();
    const QString typed = prompt.text();
    // Closing the prompt with empty text changes nothing. Any other text goes to setLineTotal, and
    // its outcome is shown either way.
    if (typed.isEmpty()) return;
    showOutcome(this, order_->setLineTotal(row, typed));
    showLine(row);
    showTotals(order_->header);
}

std::unique_ptr<documents::DocumentWriter> TPOrderF::voidWriter()
{
    // Returns a writer built from the session alone, with no order attached.
    return std::make_unique<documents::PurchaseOrderWriter>(s_);
}

void TPOrderF::printDocument()
{
    // Printing works only on a saved order being browsed, never on one that is mid-entry.
    if (flow_.state() != documents::State::Browse || !shown_) return;
    printAtOnce(this, documents::layoutPurchaseOrder(s_, *shown_));
}

// Maps a field name from a check or save result to its widget. Any other name sends focus to the
// grid.
void TPOrderF::focusField(const QString& field)
{
    if (field == QLatin1String("ACCTNO")) DBEAcctNo->setFocus();
    else if (field == QLatin1String("DISVAL")) DBEDisVal->setFocus();
    else if (field == QLatin1String("TRDATE")) DBEDate->setFocus();
    else Grid->setFocus();
}

// Counts as unsaved work if any line has an item, a grid cell is mid-edit, or notes were typed. A
// supplier alone does not count.
bool TPOrderF::hasUnsavedWork() const
{
    if (!order_) return false;
    for (const OrderLine& l : order_->lines)
        if (!l.ITEMNO.trimmed().isEmpty()) return true;
    return Grid->editing() || !DBENotes->text().trimmed().isEmpty();
}

bool TPOrderF::finishEdits()
{
    if (!order_) return true;
    return Grid->finishEditing();
}

bool TPOrderF::saveEntry()
{
    OrderHeader& h = order_->header;
    h.ATTN = DBEAttn->text().trimmed();
    h.NOTES = DBENotes->text().trimmed();
    h.SALRID = DBLCSalRep->currentData().toString();
    // Takes a supplier that was typed but never left, since the leave handler has not run for it
    // yet. checkSave then validates it.
    if (DBEAcctNo->text().trimmed() != h.ACCTNO.trimmed()) h.ACCTNO = DBEAcctNo->text().trimmed();
    const Outcome c = order_->checkSave();
    showTotals(h);
    if (!c.ok) {
        showOutcome(this, c);
        focusField(c.field);
        return false;
    }
    // Order of steps: check the order, confirm the date, ask to save, then sync the entry date
    // before the writer runs. Any refusal leaves the entry open.
    if (!confirmDate(h.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    flow_.entry().date = h.TRDATE;
    documents::PurchaseOrderWriter writer(s_, *order_);
    const documents::SaveResult r = flow_.save(writer);
    if (!r.ok()) {
        // A failed save shows its message only when the message is non-empty, but it always moves
        // focus to the reported field.
        if (!r.message.isEmpty()) showError(this, r.message);
        focusField(r.field);
        return false;
    }
    return true;
}

} // namespace kv::ui
