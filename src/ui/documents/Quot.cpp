/*
 * Quotation entry screen: a header with number, date, account and customer name, a line grid, a
 * panel for the current line's stock, and discount and VAT totals. The screen sits over a
 * documents::Quotation model held in quot_ while an entry is open, and over a loaded quotation
 * held in shown_ in the browse state. The DocumentWindow workflow drives the screen: showDocument
 * fills it for browsing, startEntry creates the model, grid cells post through postRow into the
 * model, saveEntry checks and writes through a QuotationWriter, and endEntry drops the model.
 * Commands return early while quot_ is null, so keys do nothing outside an entry.
 */
#include "ui/documents/Quot.h"

#include "documents/PurchaseInvoice.h"
#include "documents/PurchaseOrder.h"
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

#include <QCheckBox>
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
using documents::Outcome;
using documents::QuotationHeader;
using documents::QuotationLine;

// Builds the header, the grid with its hooks, the stock panel and the totals, then wires the leave
// handlers and shortcuts; openWorkflow comes last, once every widget that the overrides touch
// exists.
TQuotF::TQuotF(core::Session& session, QWidget* parent)
    : DocumentWindow(session, documents::quotationKind(), parent)
{
    setWindowTitle(documents::text::quotationCaption());

    auto* g = new QGridLayout;
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    LblBranch = new QLabel(QStringLiteral("فرع: ") + s_.mvBrNm.trimmed(), this);
    DBEQuotNo = edit(this, QStringLiteral("DBEQuotNo"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    // The date is never typed here: startEntry takes it from the workflow entry, and saveEntry
    // copies the header's date back before saving.
    DBEDate->setReadOnly(true);
    DBEAcctNo = edit(this, QStringLiteral("DBEAcctNo"), 9, 130);
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 240);
    LblTel = display(this, QStringLiteral("LblTel"), 110);
    DBECustName = edit(this, QStringLiteral("DBECustName"), 40);
    g->setColumnStretch(3, 1);
    g->addWidget(caption("الـرقــــــم"), 0, 0);
    g->addWidget(DBEQuotNo, 0, 1);
    g->addWidget(caption("الـتـاريـخ"), 0, 2);
    g->addWidget(DBEDate, 0, 3, Qt::AlignRight);
    g->addWidget(LblBranch, 0, 4, 1, 2);
    g->addWidget(caption("رقم الحساب"), 1, 0);
    g->addWidget(DBEAcctNo, 1, 1);
    g->addWidget(LblAcctName, 1, 2, 1, 2);
    g->addWidget(caption("الهـاتف"), 1, 4);
    g->addWidget(LblTel, 1, 5);
    g->addWidget(caption("اسم العمـيـل"), 2, 0);
    g->addWidget(DBECustName, 2, 1, 1, 3);
    body->addLayout(g);

    Grid = new EntryGrid(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("رقم الصـنف"), QStringLiteral("بــيـــــــان الـصــــنــف"), QString(),
                                     QStringLiteral("الوحـدة"), QStringLiteral("الـكـمـيـة"), QStringLiteral("السـعر"),
                                     QStringLiteral("الـمـبــلـغ")});
    Grid->horizontalHeader()->setSectionResizeMode(ColDescr, QHeaderView::Stretch);
    // Every figure column gets the pixel width of the 13-character sample "99999999.9999" plus 14
    // for padding; the loop covers ColUnit through the last column.
    const int figure = QFontMetrics(Grid->font()).horizontalAdvance(QStringLiteral("99999999.9999")) + 14;
    for (int c = ColUnit; c < ColumnCount; ++c) Grid->setColumnWidth(c, figure);
    Grid->setColumnWidth(ColItem, 120);
    Grid->setColumnWidth(ColUIndex, 30);
    // The unit-index column is hidden when gSelUnit is "1"; postRow then reads an empty cell there
    // and falls back to unit 1.
    Grid->setColumnHidden(ColUIndex, s_.gSelUnit == QLatin1String("1"));
    Grid->entryColumn = ColItem;
    // The grid edits only while a model exists; when there is none, takeCell accepts every cell
    // without posting it.
    Grid->active = [this] { return quot_ != nullptr; };
    Grid->takeCell = [this](int r, int c) { return !quot_ || postRow(r, c); };
    Grid->moveNext = [this](int r, int c) { moveInGrid(r, c); };
    body->addWidget(Grid, 1);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { showCurrentLine(); });

    auto* panel = new QHBoxLayout;
    LblOnHand = display(this, QStringLiteral("LblOnHand"));
    LblLocation = display(this, QStringLiteral("LblLocation"));
    LblDisFlg = new QLabel(this);
    LblDisFlg->setObjectName(QStringLiteral("LblDisFlg"));
    CBNote = new QCheckBox(this);
    CBNote->setObjectName(QStringLiteral("CBNote"));
    CBNote->setToolTip(s_.mGNote);
    panel->addWidget(LblDisFlg);
    panel->addStretch(1);
    panel->addWidget(caption("المخزون"));
    panel->addWidget(LblOnHand);
    panel->addWidget(caption("المـوقـع"));
    panel->addWidget(LblLocation);
    panel->addWidget(CBNote);
    body->addLayout(panel);

    auto* t = new QGridLayout;
    LblSubAmnt = display(this, QStringLiteral("LblSubAmnt"));
    DBEDisPer = edit(this, QStringLiteral("DBEDisPer"), 10, 110);
    DBEDisVal = edit(this, QStringLiteral("DBEDisVal"), 14, 130);
    LblAmount = display(this, QStringLiteral("LblAmount"));
    LblVTax = display(this, QStringLiteral("LblVTax"));
    LblInvTot = display(this, QStringLiteral("LblInvTot"));
    LblVatPer = new QLabel(this);
    LblVatPer->setObjectName(QStringLiteral("LblVatPer"));
    // The six caption and widget pairs fill columns 0 to 5 over two rows, and the VAT percent
    // label then lands in column 6 beside the total.
    const std::pair<const char*, QWidget*> cells[] = {{"الاجمالي", LblSubAmnt}, {"نسبة الخصم", DBEDisPer},
                                                      {"قيمة الخـصم", DBEDisVal}, {"المستحق", LblAmount},
                                                      {"ضريبة مضافة", LblVTax},  {"قيمة الـعـرض", LblInvTot}};
    int col = 0;
    for (const auto& [text, w] : cells) {
        t->addWidget(new QLabel(QString::fromUtf8(text), this), 0, col, Qt::AlignCenter);
        t->addWidget(w, 1, col++);
    }
    t->addWidget(LblVatPer, 1, col);
    body->addLayout(t);
    auto* info = new QHBoxLayout;
    LblUser = new QLabel(this);
    LblUser->setObjectName(QStringLiteral("LblUser"));
    info->addStretch(1);
    info->addWidget(caption("إعداد"));
    info->addWidget(LblUser);
    body->addLayout(info);

    // The figure labels are set left to right so that digits and signs keep their order inside the
    // right-to-left form.
    for (QLabel* figure : {LblSubAmnt, LblAmount, LblVTax, LblInvTot, LblOnHand}) figure->setLayoutDirection(Qt::LeftToRight);
    for (QLineEdit* figure : {DBEDisPer, DBEDisVal}) prepareFigureEdit(figure);
    masters_ui::onLeave(DBEAcctNo, [this] { accountEntered(); });
    masters_ui::onLeave(DBEDisPer, [this] { discountPercentEntered(); });
    masters_ui::onLeave(DBEDisVal, [this] { discountValueEntered(); });

    const std::pair<QKeySequence, void (TQuotF::*)()> keys[] = {
        {QKeySequence(Qt::Key_F3), &TQuotF::enterLineTotal},
        {QKeySequence(Qt::Key_F4), &TQuotF::search},
        {QKeySequence(Qt::Key_F12), &TQuotF::toggleDiscountHiding},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), &TQuotF::deleteLine},
    };
    // run is copied into an init-capture because a structured binding cannot be captured directly
    // before C++20.
    for (const auto& [key, run] : keys) addShortcuts(this, s_, {{key, [this, run = run] { (this->*run)(); }}});
    EnterMovesNext::install(this);
    resize(1100, 660);
    openWorkflow();
}

TQuotF::~TQuotF() = default;

void TQuotF::setEditable(bool editable)
{
    for (QLineEdit* e : {DBEAcctNo, DBECustName, DBEDisPer, DBEDisVal}) e->setReadOnly(!editable);
    // The number edit stays read only even in entry, because the number comes from the workflow
    // and the save.
    DBEQuotNo->setReadOnly(true); // numbered at save
    Grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // A red branch label marks the entry state.
    LblBranch->setStyleSheet(editable ? QStringLiteral("QLabel { color: red; }") : QString());
}

void TQuotF::showHeader(const QuotationHeader& h, const QString& name, const QString& tel)
{
    DBEQuotNo->setText(numberText(h.QUOTNO));
    DBEDate->setDate(h.TRDATE.isValid() ? h.TRDATE : QDate::currentDate());
    DBEAcctNo->setText(h.ACCTNO);
    LblAcctName->setText(name);
    LblTel->setText(tel);
    DBECustName->setText(h.CUSTNAME);
    LblUser->setText(h.USERID.trimmed());
    showTotals(h);
}

// Redraws every total from the header; the model is the only source, so call it after any change
// to lines or discount.
void TQuotF::showTotals(const QuotationHeader& h)
{
    LblSubAmnt->setText(m2(h.SUBAMNT));
    // A discount edit that has focus is left alone so the value being typed is not overwritten.
    if (!DBEDisPer->hasFocus()) DBEDisPer->setText(m4(h.DISPER));
    if (!DBEDisVal->hasFocus()) DBEDisVal->setText(m2(h.DISVAL));
    LblAmount->setText(m2(h.AMOUNT));
    LblVTax->setText(m2(h.VTAX));
    LblInvTot->setText(m2(h.INVTOT));
    LblVatPer->setText(figureRun(QString::number(h.VATPER, 'f', 2) + QStringLiteral("%")));
    LblDisFlg->setText(h.DISFLG == 1 ? QStringLiteral("الخصم مخفي في الطباعة") : QString());
}

void TQuotF::showLines()
{
    // The row count comes from the model during entry, from the loaded quotation in browse, and is
    // 0 when neither exists.
    const int n = quot_ ? int(quot_->lines.size()) : shown_ ? int(shown_->lines.size()) : 0;
    fillGridLines(Grid, n, [this](int row) { showLine(row); });
    showCurrentLine();
}

void TQuotF::showLine(int row)
{
    QString descr, unit;
    // gridRowLine picks the row's line from whichever source is live and fills in its description
    // and unit; a null result leaves the row as it was.
    const QuotationLine* l = gridRowLine(s_, quot_.get(), shown_, row, descr, unit);
    if (!l) return;
    // The four listed columns are the same four that postRow reads back from the grid.
    fillGridRow(Grid, row, {l->ITEMNO, descr, QString::number(l->UINDEX), unit, m4(l->QTYREQ), m4(l->UPRICE), m2(l->value())},
                {ColItem, ColUIndex, ColQty, ColPrice}, l->ITEMNO.trimmed().isEmpty());
}

void TQuotF::showCurrentLine()
{
    const int row = Grid->currentRow();
    const QuotationLine* l = nullptr;
    if (quot_ && row >= 0 && row < quot_->lines.size()) l = &quot_->lines[row];
    else if (!quot_ && shown_ && row >= 0 && row < shown_->lines.size()) l = &shown_->lines[row];
    std::optional<masters::Item> item;
    // The item is looked up again on every cell move, so the on-hand quantity and location reflect
    // the item file at that moment.
    if (l && !l->ITEMNO.trimmed().isEmpty()) item = masters::ItemRepository(s_).find(l->ITEMNO.trimmed());
    LblOnHand->setText(item ? format2(item->ONHAND.toDecimal()) + QLatin1Char(' ') + item->SUBUNIT.trimmed() : QString());
    LblLocation->setText(item ? item->LOCATION : QString());
}

void TQuotF::showDocument(int number)
{
    shown_.reset();
    if (number > 0) shown_ = documents::loadQuotation(s_, number);
    // A number of zero or less, or one that does not load, clears the whole screen, including the
    // number edit.
    if (!shown_) {
        showHeader(QuotationHeader{}, {}, {});
        DBEQuotNo->clear();
        showLines();
        return;
    }
    showHeader(shown_->header, shown_->accountName, shown_->telephone);
    showLines();
}

void TQuotF::startEntry()
{
    quot_ = std::make_unique<documents::Quotation>(s_);
    shown_.reset();
    // Number and date come from the workflow's entry, and one blank line is appended so the grid
    // has a row to type into.
    quot_->header.QUOTNO = flow_.entry().number;
    quot_->header.TRDATE = flow_.entry().date;
    quot_->appendLine();
    QString name, tel;
    // Shows the name and telephone of whatever account the new model starts with; when no account
    // is found, both stay empty.
    if (auto a = masters::AccountRepository(s_).find(quot_->header.ACCTNO)) {
        name = a->ACCTNAME;
        tel = a->TEL;
    }
    showHeader(quot_->header, name, tel);
    // Set after showHeader, which writes the empty header's USERID into this label.
    LblUser->setText(s_.UNM);
    showLines();
    setEditable(true);
    DBEAcctNo->setFocus();
    DBEAcctNo->selectAll();
}

void TQuotF::endEntry() { quot_.reset(); }

void TQuotF::afterSave()
{
    if (askYesNo(this, documents::text::askPrint())) printDocument();
}

void TQuotF::accountEntered()
{
    if (!quot_ || DBEAcctNo->isReadOnly()) return;
    const QString typed = DBEAcctNo->text().trimmed();
    // Leaving the field with empty text, or with the current account that already has a name
    // shown, does not select the account again.
    if (typed.isEmpty() || (typed == quot_->header.ACCTNO.trimmed() && !LblAcctName->text().isEmpty())) return;
    const Outcome o = quot_->selectAccount(typed);
    // When the selection is refused, the message is shown and focus returns to the account edit so
    // the user can correct it.
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo->setFocus();
        return;
    }
    if (auto a = masters::AccountRepository(s_).find(quot_->header.ACCTNO)) {
        LblAcctName->setText(a->ACCTNAME);
        LblTel->setText(a->TEL);
    }
}

void TQuotF::discountPercentEntered()
{
    if (!quot_ || DBEDisPer->isReadOnly()) return;
    // The flag true marks the percent as the field being taken; both setters and a reader of the
    // current pair are passed so the helper can apply the typed field and restore the old values
    // on failure.
    takeDiscountField(
        this, DBEDisPer, DBEDisVal, true, [this](core::Fixed<4> p) { return quot_->setDiscountPercent(p); },
        [this](Money v) { return quot_->setDiscountValue(v); },
        [this] { return std::pair{quot_->header.DISPER, quot_->header.DISVAL}; });
    showTotals(quot_->header);
}

void TQuotF::discountValueEntered()
{
    if (!quot_ || DBEDisVal->isReadOnly()) return;
    takeDiscountField(
        this, DBEDisPer, DBEDisVal, false, [this](core::Fixed<4> p) { return quot_->setDiscountPercent(p); },
        [this](Money v) { return quot_->setDiscountValue(v); },
        [this] { return std::pair{quot_->header.DISPER, quot_->header.DISVAL}; });
    showTotals(quot_->header);
}

void TQuotF::toggleDiscountHiding()
{
    // When the model refuses the toggle, nothing is redrawn.
    if (!quot_ || !quot_->toggleDiscountHiding()) return;
    showTotals(quot_->header);
}

void TQuotF::appendRow()
{
    appendGridLine(Grid, *quot_, [this](int row) { showLine(row); });
}

bool TQuotF::postRow(int row, int column)
{
    // Rows beyond the model and columns other than the four editable ones are accepted without
    // posting.
    if (row < 0 || row >= quot_->lines.size()) return true;
    if (column != ColItem && column != ColUIndex && column != ColQty && column != ColPrice) return true;
    QuotationLine edited = quot_->lines[row];
    const auto cell = [&](int c) { return Grid->item(row, c) ? Grid->item(row, c)->text() : QString(); };
    edited.ITEMNO = cell(ColItem).trimmed();
    // Any text but "2" becomes unit 1, so a blank or hidden cell means the first unit.
    edited.UINDEX = cell(ColUIndex).trimmed() == QLatin1String("2") ? 2 : 1;
    const auto qty = parsed<Qty>(cell(ColQty));
    const auto price = parsed<Price>(cell(ColPrice));
    // The line as it stood before this edit; a refused cell gets its old quantity or price text
    // back from it.
    const QuotationLine held = quot_->lines[row];
    const auto refuse = [&](const QString& message, int at, const QString& was) {
        return refuseCell(this, Grid, row, at, was, message);
    };
    if (!qty) return refuse(documents::text::badQuantity(), ColQty, m4(held.QTYREQ));
    if (!price) return refuse(documents::text::badPrice(), ColPrice, m4(held.UPRICE));
    edited.QTYREQ = *qty;
    edited.UPRICE = *price;
    const Outcome o = quot_->postLine(row, edited, quot_->lineBefore(row));
    if (!o.ok) {
        // A failure without a message still accepts the cell and leaves the line as posted.
        if (o.message.isEmpty()) return true;
        showOutcome(this, o);
        // A failure with a message keeps the cursor on the cell that was being edited.
        Grid->setCurrentCell(row, column);
        return false;
    }
    // A successful post can still carry a message, and it is shown before the row is redrawn.
    showOutcome(this, o);
    showLine(row);
    // Posting the last row appends a blank row, so the grid keeps an empty line at its end for the
    // next item.
    if (row == quot_->lines.size() - 1) appendRow();
    showTotals(quot_->header);
    showCurrentLine();
    return true;
}

void TQuotF::deleteLine()
{
    if (!quot_ || !removeCurrentLine(Grid, *quot_, [this] { appendRow(); })) return;
    showTotals(quot_->header);
}

void TQuotF::moveInGrid(int row, int col)
{
    if (!quot_) return;
    // Totals are recomputed before the move, so moving off a row updates the figures even when no
    // cell was posted.
    quot_->recomputeTotals();
    showTotals(quot_->header);
    Grid->moveAlongLine(row, col, {ColItem, ColUIndex, ColQty, ColPrice}, [this] { appendRow(); });
}

void TQuotF::search()
{
    // Any half-typed cell is posted first; if it is refused, no search runs.
    if (!quot_ || !Grid->finishEditing()) return;
    if (DBEAcctNo->hasFocus()) {
        if (const auto acct = searchAccount(s_, this)) {
            DBEAcctNo->setText(*acct);
            accountEntered();
        }
    } else if (Grid->hasFocus() || Grid->isAncestorOf(focusWidget())) {
        // A picked item goes into the item column and is posted through postRow, like a typed one.
        searchItemIntoGrid(s_, this, Grid, ColItem, [this](int r, int c) { return postRow(r, c); });
    }
}

void TQuotF::enterLineTotal()
{
    if (!quot_ || !Grid->finishEditing()) return;
    const int row = Grid->currentRow();
    if (row < 0 || row >= quot_->lines.size()) return;
    TTrnSrchF prompt(this);
    prompt.setWindowTitle(documents::text::enterLineTotal());
    prompt.exec();
    const QString typed = prompt.text();
    // An empty answer, such as a closed prompt, leaves the line unchanged.
    if (typed.isEmpty()) return;
    // The model parses the typed total and applies it to the line; its outcome is shown before the
    // row and totals are redrawn.
    showOutcome(this, quot_->setLineTotal(row, typed));
    showLine(row);
    showTotals(quot_->header);
}

// The writer is built from the session alone, with no model.
std::unique_ptr<documents::DocumentWriter> TQuotF::voidWriter() { return std::make_unique<documents::QuotationWriter>(s_); }

void TQuotF::printDocument()
{
    // Only a loaded quotation in the browse state prints; the note check box decides whether the
    // branch note goes on the page.
    if (flow_.state() != documents::State::Browse || !shown_) return;
    printAtOnce(this, documents::layoutQuotation(s_, *shown_, CBNote->isChecked()));
}

// Maps the field name carried by an outcome to its widget; any other name, line errors included,
// sends focus to the grid.
void TQuotF::focusField(const QString& field)
{
    if (field == QLatin1String("ACCTNO")) DBEAcctNo->setFocus();
    else if (field == QLatin1String("DISVAL")) DBEDisVal->setFocus();
    else if (field == QLatin1String("TRDATE")) DBEDate->setFocus();
    else Grid->setFocus();
}

bool TQuotF::hasUnsavedWork() const
{
    // Work counts as unsaved when a line has an item, a cell is open for editing or a customer
    // name was typed; an account number alone does not count.
    if (!quot_) return false;
    for (const QuotationLine& l : quot_->lines)
        if (!l.ITEMNO.trimmed().isEmpty()) return true;
    return Grid->editing() || !DBECustName->text().trimmed().isEmpty();
}

bool TQuotF::finishEdits() { return !quot_ || Grid->finishEditing(); }

bool TQuotF::saveEntry()
{
    QuotationHeader& h = quot_->header;
    h.CUSTNAME = DBECustName->text().trimmed();
    // The account is replaced only when the typed text differs after trimming, so an unchanged
    // account keeps the header's own form.
    if (DBEAcctNo->text().trimmed() != h.ACCTNO.trimmed()) h.ACCTNO = DBEAcctNo->text().trimmed();
    const Outcome c = quot_->checkSave();
    // Drawn before the check result is acted on, so any totals that checkSave changes are on
    // screen even when the save stops.
    showTotals(h);
    if (!c.ok) {
        showOutcome(this, c);
        focusField(c.field);
        return false;
    }
    // An ok outcome can still carry a warning, such as the credit limit, and the save continues
    // after it is shown.
    showOutcome(this, c); // the credit limit warns and the save goes on
    if (!confirmDate(h.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    // The workflow saves under the header's date, so it is copied back just before the write.
    flow_.entry().date = h.TRDATE;
    documents::QuotationWriter writer(s_, *quot_);
    const documents::SaveResult r = flow_.save(writer);
    // A failed save shows its message when there is one and moves focus to the field it names.
    if (!r.ok()) {
        if (!r.message.isEmpty()) showError(this, r.message);
        focusField(r.field);
        return false;
    }
    return true;
}

} // namespace kv::ui
