/*
 * Runs the issue-voucher screen: a header with the issue type, reference, and debit and credit
 * accounts; a line grid of item, unit index, quantity, cost and value; a stock panel for the
 * current line; and totals with discount and VAT. Browsing loads a voucher into shown_, while
 * entry builds a fresh IssueVoucher in voucher_, and whichever of the two is set decides what the
 * grid and labels show. Grid cells, account fields and discount fields post into voucher_ through
 * its select, post and set calls, and each accepted change redraws the totals from
 * voucher_->header. saveEntry copies the header fields back, checks them, asks for confirmation
 * and writes through flow_. Costs, values and totals are shown only when the session holds R21,
 * and every command returns early when no entry is open.
 */
#include "ui/documents/QtyOut.h"

#include "core/Rights.h"
#include "db/Connection.h"
#include "documents/PurchaseInvoice.h"
#include "masters/Accounts.h"
#include "masters/Items.h"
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
using documents::IssueHeader;
using documents::IssueLine;
using documents::Outcome;

TQtyOutF::TQtyOutF(core::Session& session, QWidget* parent)
    : DocumentWindow(session, documents::issueVoucherKind(), parent)
    , showsCost_(session.allowed(core::Right::R21))
{
    setWindowTitle(documents::text::issueCaption());

    auto* g = new QGridLayout;
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    LblBranch = new QLabel(QStringLiteral("فرع: ") + s_.mvBrNm.trimmed(), this);
    DBEInvOut = edit(this, QStringLiteral("DBEInvOut"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    DBCDescr = new QComboBox(this);
    DBCDescr->setObjectName(QStringLiteral("DBCDescr"));
    DBCDescr->setEditable(true);
    DBCDescr->addItems(documents::issueTypes());
    DBCDescr->setMinimumWidth(220);
    DBERefNo = edit(this, QStringLiteral("DBERefNo"), 12, 130);
    DBEAcctNo = edit(this, QStringLiteral("DBEAcctNo"), 9, 130);
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 240);
    DBEAcctNo2 = edit(this, QStringLiteral("DBEAcctNo2"), 9, 130);
    LblAcctNam2 = display(this, QStringLiteral("LblAcctNam2"), 240);
    LblDelReq = new QLabel(this);
    LblDelReq->setObjectName(QStringLiteral("LblDelReq"));
    // Stays empty unless the voucher's DELREQ is D or T; showHeader then fills it.
    LblDelReq->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    g->setColumnStretch(3, 1);
    g->addWidget(caption("رقــم الـسـنـد"), 0, 0);
    g->addWidget(DBEInvOut, 0, 1);
    g->addWidget(caption("الـتـــاريــــخ"), 0, 2);
    g->addWidget(DBEDate, 0, 3, Qt::AlignRight);
    g->addWidget(LblBranch, 0, 4);
    g->addWidget(LblDelReq, 0, 5);
    g->addWidget(caption("نــوع الـصـادر"), 1, 0);
    g->addWidget(DBCDescr, 1, 1, 1, 2);
    g->addWidget(caption("رقم المرجـع"), 1, 4);
    g->addWidget(DBERefNo, 1, 5);
    g->addWidget(caption("الحساب المدين"), 2, 0);
    g->addWidget(DBEAcctNo, 2, 1);
    g->addWidget(LblAcctName, 2, 2, 1, 2);
    g->addWidget(caption("الحساب الدائـن"), 3, 0);
    g->addWidget(DBEAcctNo2, 3, 1);
    g->addWidget(LblAcctNam2, 3, 2, 1, 2);
    body->addLayout(g);

    Grid = new EntryGrid(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("رقم الصـنف"), QStringLiteral("بــيـــــــان الـصــــنــف"), QString(),
                                     QStringLiteral("الوحـدة"), QStringLiteral("الـكـمـيـة"), QStringLiteral("السـعر"),
                                     QStringLiteral("الـمـبــلـغ")});
    Grid->horizontalHeader()->setSectionResizeMode(ColDescr, QHeaderView::Stretch);
    // Each figure column gets the pixel width of a sample thirteen-character number in the grid
    // font, plus 14 pixels of padding, so large quantities and prices fit without resizing.
    const int figure = QFontMetrics(Grid->font()).horizontalAdvance(QStringLiteral("99999999.9999")) + 14;
    for (int c = ColUnit; c < ColumnCount; ++c) Grid->setColumnWidth(c, figure);
    Grid->setColumnWidth(ColItem, 120);
    Grid->setColumnWidth(ColUIndex, 30);
    // The unit-index column is hidden when the session's gSelUnit setting is "1".
    Grid->setColumnHidden(ColUIndex, s_.gSelUnit == QLatin1String("1"));
    Grid->setColumnHidden(ColCost, !showsCost_);
    Grid->setColumnHidden(ColValue, !showsCost_);
    Grid->entryColumn = ColItem;
    // With no entry open the grid is inactive, and takeCell accepts every cell unchecked; during
    // entry each cell goes through postRow, and a false result keeps the user on that cell.
    Grid->active = [this] { return voucher_ != nullptr; };
    Grid->takeCell = [this](int r, int c) { return !voucher_ || postRow(r, c); };
    Grid->moveNext = [this](int r, int c) { moveInGrid(r, c); };
    body->addWidget(Grid, 1);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { showCurrentLine(); });

    auto* panel = new QHBoxLayout;
    LblOnHand = display(this, QStringLiteral("LblOnHand"));
    LblLocation = display(this, QStringLiteral("LblLocation"));
    LblQOut = display(this, QStringLiteral("LblQOut"));
    panel->addStretch(1);
    panel->addWidget(caption("المخزون"));
    panel->addWidget(LblOnHand);
    panel->addWidget(caption("المـوقــع"));
    panel->addWidget(LblLocation);
    panel->addWidget(new QLabel(QStringLiteral("Base Units"), this));
    panel->addWidget(LblQOut);
    body->addLayout(panel);

    auto* t = new QGridLayout;
    LblSubAmnt = display(this, QStringLiteral("LblSubAmnt"));
    DBEDisPer = edit(this, QStringLiteral("DBEDisPer"), 10, 110);
    DBEDisVal = edit(this, QStringLiteral("DBEDisVal"), 14, 130);
    LblAmount = display(this, QStringLiteral("LblAmount"));
    LblVTax = display(this, QStringLiteral("LblVTax"));
    LblInvTot = display(this, QStringLiteral("LblInvTot"));
    const std::pair<const char*, QWidget*> cells[] = {{"الاجمالي", LblSubAmnt}, {"نسبة الخصم", DBEDisPer},
                                                      {"قيمة الخـصم", DBEDisVal}, {"المستحق", LblAmount},
                                                      {"ضريبة مضافة", LblVTax},  {"قيـمة الاصـدار", LblInvTot}};
    int col = 0;
    for (const auto& [text, w] : cells) {
        auto* c = new QLabel(QString::fromUtf8(text), this);
        t->addWidget(c, 0, col, Qt::AlignCenter);
        t->addWidget(w, 1, col++);
        // Both the caption and the figure are hidden without R21, so an issue voucher can be
        // entered without ever seeing costs or totals.
        c->setVisible(showsCost_);
        w->setVisible(showsCost_);
    }
    body->addLayout(t);
    auto* info = new QHBoxLayout;
    LblUser = new QLabel(this);
    LblUser->setObjectName(QStringLiteral("LblUser"));
    info->addStretch(1);
    info->addWidget(caption("إعداد"));
    info->addWidget(LblUser);
    body->addLayout(info);

    for (QLabel* figure : {LblSubAmnt, LblAmount, LblVTax, LblInvTot, LblOnHand, LblQOut}) figure->setLayoutDirection(Qt::LeftToRight);
    for (QLineEdit* figure : {DBEDisPer, DBEDisVal}) prepareFigureEdit(figure);
    // Account and discount fields act when focus leaves them, not on each keystroke.
    masters_ui::onLeave(DBEAcctNo, [this] { debitAccountEntered(); });
    masters_ui::onLeave(DBEAcctNo2, [this] { creditAccountEntered(); });
    masters_ui::onLeave(DBEDisPer, [this] { discountPercentEntered(); });
    masters_ui::onLeave(DBEDisVal, [this] { discountValueEntered(); });

    const std::pair<QKeySequence, void (TQtyOutF::*)()> keys[] = {
        {QKeySequence(Qt::Key_F1), &TQtyOutF::readBarcode},
        {QKeySequence(Qt::Key_F4), &TQtyOutF::search},
        {QKeySequence(Qt::Key_F8), &TQtyOutF::search},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), &TQtyOutF::deleteLine},
    };
    // The member pointer is captured by value under its own name, so each shortcut keeps its own
    // command rather than a reference to the loop's binding.
    for (const auto& [key, run] : keys) addShortcuts(this, s_, {{key, [this, run = run] { (this->*run)(); }}});
    EnterMovesNext::install(this);
    resize(1100, 660);
    openWorkflow();
}

TQtyOutF::~TQtyOutF() = default;

void TQtyOutF::setEditable(bool editable)
{
    const documents::Buttons b = flow_.buttons();
    // The number and date can be edited only when the workflow's current buttons also allow it;
    // the other fields follow the editable flag alone.
    DBEInvOut->setReadOnly(!(editable && b.numberEditable));
    DBEDate->setReadOnly(!(editable && b.dateEditable));
    for (QLineEdit* e : {DBEAcctNo, DBEAcctNo2, DBERefNo, DBEDisPer, DBEDisVal}) e->setReadOnly(!editable);
    DBCDescr->setEnabled(editable);
    Grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    LblBranch->setStyleSheet(editable ? QStringLiteral("QLabel { color: red; }") : QString());
}

void TQtyOutF::showHeader(const IssueHeader& h, const QString& debitName, const QString& creditName)
{
    DBEInvOut->setText(numberText(h.INVOUT));
    // A header with no valid date, such as the blank one used for an empty screen, shows today's
    // date.
    DBEDate->setDate(h.TRDATE.isValid() ? h.TRDATE : QDate::currentDate());
    DBCDescr->setCurrentText(h.DESCR);
    DBERefNo->setText(h.REFNO);
    DBEAcctNo->setText(h.ACCTNO);
    LblAcctName->setText(debitName);
    DBEAcctNo2->setText(h.ACCTNO2);
    LblAcctNam2->setText(creditName);
    // D shows the void text and T shows the deletion-request text; any other value, blank
    // included, clears the label.
    const QString del = h.DELREQ.trimmed();
    LblDelReq->setText(del == QLatin1String("D")   ? documents::text::voidInvoice()
                       : del == QLatin1String("T") ? documents::text::deletionRequested()
                                                   : QString());
    LblUser->setText(h.USERID.trimmed());
    showTotals(h);
}

void TQtyOutF::showTotals(const IssueHeader& h)
{
    LblSubAmnt->setText(m2(h.SUBAMNT));
    // A discount field that has focus keeps its text, so a redraw during typing does not overwrite
    // the figure being entered.
    if (!DBEDisPer->hasFocus()) DBEDisPer->setText(m4(h.DISPER));
    if (!DBEDisVal->hasFocus()) DBEDisVal->setText(m2(h.DISVAL));
    LblAmount->setText(m2(h.AMOUNT));
    LblVTax->setText(m2(h.VTAX));
    LblInvTot->setText(m2(h.INVTOT));
}

void TQtyOutF::showLines()
{
    // An open entry takes priority over the browsed voucher; with neither, the grid is emptied.
    const int n = voucher_ ? int(voucher_->lines.size()) : shown_ ? int(shown_->lines.size()) : 0;
    fillGridLines(Grid, n, [this](int row) { showLine(row); });
    showCurrentLine();
}

void TQtyOutF::showLine(int row)
{
    QString descr, unit;
    const IssueLine* l = gridRowLine(s_, voucher_.get(), shown_, row, descr, unit);
    if (!l) return;
    // The fourth list names the columns the user may edit; the cost column is replaced by -1 when
    // costs are hidden. The last argument flags rows that have no item number.
    fillGridRow(Grid, row, {l->ITEMNO, descr, QString::number(l->UINDEX), unit, m4(l->QTYOUT), m4(l->UCOST), m2(l->value())},
                {ColItem, ColUIndex, ColQty, showsCost_ ? int(ColCost) : -1}, l->ITEMNO.trimmed().isEmpty());
}

void TQtyOutF::showCurrentLine()
{
    const int row = Grid->currentRow();
    const IssueLine* l = nullptr;
    // The row is checked against the list's size, because the grid's current row can be -1 or
    // point past the lines.
    if (voucher_ && row >= 0 && row < voucher_->lines.size()) l = &voucher_->lines[row];
    else if (!voucher_ && shown_ && row >= 0 && row < shown_->lines.size()) l = &shown_->lines[row];
    std::optional<masters::Item> item;
    if (l && !l->ITEMNO.trimmed().isEmpty()) item = masters::ItemRepository(s_).find(l->ITEMNO.trimmed());
    LblOnHand->setText(item ? format2(item->ONHAND.toDecimal()) + QLatin1Char(' ') + item->SUBUNIT.trimmed() : QString());
    LblLocation->setText(item ? item->LOCATION : QString());
    // The quantity is shown only when the line's item was found; QOUT is passed through Money to
    // show it with two decimals.
    LblQOut->setText(l && item ? m2(Money::fromDecimal(l->QOUT.toDecimal())) : QString());
}

void TQtyOutF::showDocument(int number)
{
    shown_.reset();
    // A number of zero or less skips the load; it and a failed load both fall into the
    // blank-screen branch.
    if (number > 0) shown_ = documents::loadIssue(s_, number);
    if (!shown_) {
        showHeader(IssueHeader{}, {}, {});
        DBEInvOut->clear();
        showLines();
        return;
    }
    showHeader(shown_->header, shown_->debitName, shown_->creditName);
    showLines();
}

void TQtyOutF::startEntry()
{
    voucher_ = std::make_unique<documents::IssueVoucher>(s_);
    shown_.reset();
    voucher_->header.INVOUT = flow_.entry().number;
    voucher_->header.TRDATE = flow_.entry().date;
    {
        // A delete for editing left its copy on this connection: take it up.
        db::Transaction tr(*s_.MainDB);
        // The copy is taken inside a transaction committed at once, before the empty line is
        // appended.
        voucher_->takeReentry(tr);
        tr.commit();
    }
    // One empty line is appended so the grid always has a row to type the first item into.
    voucher_->appendLine();
    showHeader(voucher_->header, accountNameOf(s_, voucher_->header.ACCTNO), accountNameOf(s_, voucher_->header.ACCTNO2));
    LblUser->setText(s_.UNM);
    showLines();
    setEditable(true);
    DBCDescr->setFocus();
}

void TQtyOutF::endEntry() { voucher_.reset(); }

void TQtyOutF::debitAccountEntered()
{
    if (!voucher_ || DBEAcctNo->isReadOnly()) return;
    const QString typed = DBEAcctNo->text().trimmed();
    // Leaving the field without changing an account that already shows its name does nothing, so
    // the account is not selected again and no message repeats.
    if (typed == voucher_->header.ACCTNO.trimmed() && !LblAcctName->text().isEmpty()) return;
    const Outcome o = voucher_->selectDebitAccount(typed);
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo->setFocus();
        return;
    }
    LblAcctName->setText(accountNameOf(s_, voucher_->header.ACCTNO));
}

void TQtyOutF::creditAccountEntered()
{
    if (!voucher_ || DBEAcctNo2->isReadOnly()) return;
    const Outcome o = voucher_->selectCreditAccount(DBEAcctNo2->text());
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo2->setFocus();
        return;
    }
    LblAcctNam2->setText(accountNameOf(s_, voucher_->header.ACCTNO2));
}

void TQtyOutF::discountPercentEntered()
{
    if (!voucher_ || DBEDisPer->isReadOnly()) return;
    // The true flag marks the percent as the field just left; the two setters and the reader let
    // the shared helper apply either figure and read back the pair the voucher settled on.
    takeDiscountField(
        this, DBEDisPer, DBEDisVal, true, [this](core::Fixed<4> p) { return voucher_->setDiscountPercent(p); },
        [this](Money v) { return voucher_->setDiscountValue(v); },
        [this] { return std::pair{voucher_->header.DISPER, voucher_->header.DISVAL}; });
    showTotals(voucher_->header);
}

void TQtyOutF::discountValueEntered()
{
    if (!voucher_ || DBEDisVal->isReadOnly()) return;
    takeDiscountField(
        this, DBEDisPer, DBEDisVal, false, [this](core::Fixed<4> p) { return voucher_->setDiscountPercent(p); },
        [this](Money v) { return voucher_->setDiscountValue(v); },
        [this] { return std::pair{voucher_->header.DISPER, voucher_->header.DISVAL}; });
    showTotals(voucher_->header);
}

void TQtyOutF::appendRow()
{
    appendGridLine(Grid, *voucher_, [this](int row) { showLine(row); });
}

bool TQtyOutF::postRow(int row, int column)
{
    // Rows outside the voucher's lines and columns that are not editable are accepted without a
    // post.
    if (row < 0 || row >= voucher_->lines.size()) return true;
    if (column != ColItem && column != ColUIndex && column != ColQty && column != ColCost) return true;
    // The edit is built on a copy, so the stored line changes only if postLine accepts it.
    IssueLine edited = voucher_->lines[row];
    const auto cell = [&](int c) { return Grid->item(row, c) ? Grid->item(row, c)->text() : QString(); };
    edited.ITEMNO = cell(ColItem).trimmed();
    edited.UINDEX = cell(ColUIndex).trimmed() == QLatin1String("2") ? 2 : 1;
    const auto qty = parsed<Qty>(cell(ColQty));
    // Without R21 the cost cell is hidden and never read; the line keeps its stored cost.
    const auto cost = showsCost_ ? parsed<Price>(cell(ColCost)) : std::optional<Price>(edited.UCOST);
    const IssueLine held = voucher_->lines[row];
    const auto refuse = [&](const QString& message, int at, const QString& was) {
        return refuseCell(this, Grid, row, at, was, message);
    };
    // A bad figure puts back the cell's previous text, the one held before this edit, and refuses
    // the move.
    if (!qty) return refuse(documents::text::badQuantity(), ColQty, m4(held.QTYOUT));
    if (!cost) return refuse(documents::text::badPrice(), ColCost, m4(held.UCOST));
    edited.QTYOUT = *qty;
    edited.UCOST = *cost;
    const Outcome o = voucher_->postLine(row, edited, voucher_->lineBefore(row));
    if (!o.ok) {
        // A refusal with no message is how postLine reports an empty item; the cell may be left,
        // and the line edit is dropped.
        if (o.message.isEmpty()) return true; // an empty item: the line edit is dropped
        showOutcome(this, o);
        Grid->setCurrentCell(row, column);
        return false;
    }
    // The outcome is shown on success too, so a warning that comes with an accepted line still
    // reaches the user.
    showOutcome(this, o);
    showLine(row);
    // Posting the last row adds a fresh empty one, so there is always an open row at the bottom.
    if (row == voucher_->lines.size() - 1) appendRow();
    showTotals(voucher_->header);
    showCurrentLine();
    return true;
}

void TQtyOutF::deleteLine()
{
    // The callback appends a row when one is needed to keep the grid from being left without
    // lines; totals are redrawn only when a line was removed.
    if (!voucher_ || !removeCurrentLine(Grid, *voucher_, [this] { appendRow(); })) return;
    showTotals(voucher_->header);
}

void TQtyOutF::moveInGrid(int row, int col)
{
    if (!voucher_) return;
    // Totals are recomputed on each move along a line, so typed quantities show in the totals even
    // before the line is posted.
    voucher_->recomputeTotals();
    showTotals(voucher_->header);
    Grid->moveAlongLine(row, col, {ColItem, ColUIndex, ColQty, showsCost_ ? ColCost : -1}, [this] { appendRow(); });
}

void TQtyOutF::search()
{
    // A cell still being edited must commit first; if it is refused, the search does not open.
    if (!voucher_ || !Grid->finishEditing()) return;
    if (DBEAcctNo->hasFocus() || DBEAcctNo2->hasFocus()) {
        // The focused field is read before the dialog opens, because the dialog takes focus away.
        const bool credit = DBEAcctNo2->hasFocus();
        const auto acct = searchAccount(s_, this);
        if (!acct) return;
        (credit ? DBEAcctNo2 : DBEAcctNo)->setText(*acct);
        if (credit) creditAccountEntered();
        else debitAccountEntered();
    } else if (Grid->hasFocus() || Grid->isAncestorOf(focusWidget())) {
        searchItemIntoGrid(s_, this, Grid, ColItem, [this](int r, int c) { return postRow(r, c); });
    }
}

void TQtyOutF::readBarcode()
{
    if (!voucher_ || !Grid->finishEditing()) return;
    TTrnSrchF prompt(this);
    prompt.setWindowTitle(documents::text::readBarcode());
    prompt.exec();
    const QString code = prompt.text();
    if (code.isEmpty()) return;
    const std::optional<QString> itemNo = masters::BarcodeRepository(s_).itemFor(code);
    // With no current row, the barcode goes to the first row; a grid with no rows ends the
    // command.
    const int row = std::max(0, Grid->currentRow());
    if (row >= Grid->rowCount()) return;
    {
        EntryGrid::Filling filling(Grid);
        // An unknown barcode writes an empty item number, and postRow below then treats the line
        // as an empty item.
        Grid->item(row, ColItem)->setText(itemNo.value_or(QString()));
    }
    postRow(row, ColItem);
}

std::unique_ptr<documents::DocumentWriter> TQtyOutF::voidWriter()
{
    // The answer to whether the delete is for editing is passed to the writer; startEntry's
    // takeReentry takes up the copy a delete for editing leaves behind.
    const bool forEdit = askYesNo(this, documents::text::askDeleteForEdit());
    return std::make_unique<documents::IssueVoucherWriter>(s_, forEdit);
}

void TQtyOutF::printDocument()
{
    // Only a voucher displayed while browsing can be printed; whether costs are shown is passed on
    // to the printed layout.
    if (flow_.state() != documents::State::Browse || !shown_) return;
    printAtOnce(this, documents::layoutIssueVoucher(s_, *shown_, showsCost_));
}

void TQtyOutF::focusField(const QString& field)
{
    // The field name reported by a check is mapped to its widget; an empty or unknown name sends
    // focus to the grid.
    if (field == QLatin1String("INVOUT")) DBEInvOut->setFocus();
    else if (field == QLatin1String("TRDATE")) DBEDate->setFocus();
    else if (field == QLatin1String("ACCTNO")) DBEAcctNo->setFocus();
    else if (field == QLatin1String("ACCTNO2")) DBEAcctNo2->setFocus();
    else if (field == QLatin1String("DISVAL")) DBEDisVal->setFocus();
    else Grid->setFocus();
}

bool TQtyOutF::hasUnsavedWork() const
{
    if (!voucher_) return false;
    // A line with an item number, or a grid cell still open for editing, counts as work to lose.
    for (const IssueLine& l : voucher_->lines)
        if (!l.ITEMNO.trimmed().isEmpty()) return true;
    return Grid->editing();
}

bool TQtyOutF::finishEdits() { return !voucher_ || Grid->finishEditing(); }

bool TQtyOutF::saveEntry()
{
    IssueHeader& h = voucher_->header;
    // Header fields are copied from the widgets here; the accounts and discount were already
    // posted when focus left those fields.
    h.INVOUT = DBEInvOut->text().trimmed().toInt();
    h.TRDATE = DBEDate->date();
    h.DESCR = DBCDescr->currentText().trimmed();
    h.REFNO = DBERefNo->text().trimmed();
    h.ACCTNO = DBEAcctNo->text().trimmed();
    h.ACCTNO2 = DBEAcctNo2->text().trimmed();
    const Outcome c = voucher_->checkSave();
    showTotals(h);
    showOutcome(this, c); // an empty credit account is pointed out and the question follows
    // Focus moves to the reported field on a failure, and also on a warning that names a field,
    // such as an empty credit account.
    if (!c.ok || !c.field.isEmpty()) focusField(c.field);
    if (!c.ok) return false;
    if (!confirmDate(h.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    // The number and date are stored in the workflow's entry before the save, so flow_.save and
    // the next startEntry see the values the user settled on.
    flow_.entry().number = h.INVOUT;
    flow_.entry().date = h.TRDATE;
    documents::IssueVoucherWriter writer(s_, *voucher_);
    const documents::SaveResult r = flow_.save(writer);
    if (!r.ok()) {
        // A failure with no message only moves focus.
        if (!r.message.isEmpty()) showError(this, r.message);
        focusField(r.field);
        return false;
    }
    return true;
}

} // namespace kv::ui
