/*
 * Runs the payment voucher screen. The header holds the credit account, the amount paid, the
 * payment method and the cheque details, and a grid holds one line per debited account with its
 * amount, description, name and cost centre. shown_ holds a loaded voucher and entry_ a
 * PaymentEntry being typed. Each edited grid cell comes back through the grid's takeCell callback
 * to postRow, which rebuilds the line and hands it to entry_->postLine. The totals labels compare
 * the lines' total with the header amount. Extra commands post the day's payments and open the
 * vouchers report, both only while browsing.
 */
#include "ui/accounting/Paid.h"

#include "accounting/VoucherPrint.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "documents/DocumentKind.h"
#include "masters/Accounts.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Format.h"
#include "ui/common/MessageBox.h"
#include "ui/accounting/VoucherPrinting.h"
#include "ui/tools/Printing.h"
#include "ui/documents/DocumentFields.h"
#include "ui/masters/MasterUi.h"
#include "ui/accounting/Posting.h"
#include "ui/reports/Report.h"
#include "ui/common/Browse.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace kv::ui {

using accounting::Payment;
using accounting::PaymentLine;
using core::Money;
using documents::Outcome;

TPaidF::TPaidF(core::Session& session, QWidget* parent) : DocumentWindow(session, documents::paymentKind(), parent)
{
    setWindowTitle(QStringLiteral("ســنـدات الـصـــرف"));
    auto* g = new QGridLayout;
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    DBEPvNo = edit(this, QStringLiteral("DBEPvNo"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    DBEAcctNo2 = edit(this, QStringLiteral("DBEAcctNo2"), 9, 130);
    LblAcctNam2 = display(this, QStringLiteral("LblAcctNam2"), 260);
    DBEDr = edit(this, QStringLiteral("DBEDr"), 16, 160);
    prepareFigureEdit(DBEDr);
    DBCTirms = new QComboBox(this);
    DBCTirms->setObjectName(QStringLiteral("DBCTirms"));
    DBCTirms->addItems(accounting::paymentMethods());
    DBEChkNo = edit(this, QStringLiteral("DBEChkNo"), 10, 130);
    DBEChkDate = edit(this, QStringLiteral("DBEChkDate"), 10, 130);
    DBEChkDate->setPlaceholderText(QStringLiteral("yyyy/mm/dd"));
    DBEChkBank = edit(this, QStringLiteral("DBEChkBank"), 20, 200);
    DBEDesc2 = edit(this, QStringLiteral("DBEDesc2"), 40);
    LblTotal = display(this, QStringLiteral("LblTotal"), 120);
    LblDifference = display(this, QStringLiteral("LblDifference"), 120);
    LblDifference->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    // Figures read left to right inside the right-to-left form.
    for (QLabel* f : {LblTotal, LblDifference}) f->setLayoutDirection(Qt::LeftToRight);

    g->setColumnStretch(4, 1);
    g->addWidget(caption("رقـــم الـســـنـد"), 0, 0);
    g->addWidget(DBEPvNo, 0, 1);
    g->addWidget(caption("الــتـــــــاريـــخ"), 0, 2);
    g->addWidget(DBEDate, 0, 3);
    g->addWidget(caption("الحساب الدائـن"), 1, 0);
    g->addWidget(DBEAcctNo2, 1, 1);
    g->addWidget(LblAcctNam2, 1, 2, 1, 2);
    g->addWidget(caption("المبلغ  المدفوع"), 2, 0);
    g->addWidget(DBEDr, 2, 1);
    g->addWidget(caption("طريقة الدفع"), 2, 2);
    g->addWidget(DBCTirms, 2, 3);
    g->addWidget(caption("رقــم الـشــيـــك"), 3, 0);
    g->addWidget(DBEChkNo, 3, 1);
    g->addWidget(caption("تاريخ الـشــيــك"), 3, 2);
    g->addWidget(DBEChkDate, 3, 3);
    g->addWidget(caption("إســم الـبــنــــك"), 4, 0);
    g->addWidget(DBEChkBank, 4, 1, 1, 2);
    g->addWidget(caption("بـيـان الــدائــن"), 5, 0);
    g->addWidget(DBEDesc2, 5, 1, 1, 4);
    body->addLayout(g);

    auto* totals = new QHBoxLayout;
    totals->addWidget(caption("اجمالي المبالغ"));
    totals->addWidget(LblTotal);
    totals->addWidget(caption("الفرق"));
    totals->addWidget(LblDifference);
    totals->addStretch(1);
    body->addLayout(totals);

    Grid = new EntryGrid(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("الحساب"), QStringLiteral("الـمـبــلـغ"), QStringLiteral("الـبــيـــــــان"),
                                     QStringLiteral("اسـم الـحـســاب"), QStringLiteral("م تكلفة")});
    Grid->horizontalHeader()->setSectionResizeMode(ColDescr, QHeaderView::Stretch);
    Grid->setColumnWidth(ColAcct, 110);
    Grid->setColumnWidth(ColAmount, 120);
    Grid->setColumnWidth(ColName, 220);
    Grid->setColumnWidth(ColCentre, 70);
    Grid->entryColumn = ColAcct;
    Grid->setMaxLength(ColAcct, 9);
    Grid->setMaxLength(ColDescr, 40); // PAIDD.DESCR
    // The grid takes edits only while entry_ exists. Without an entry every cell is accepted
    // without a check, and during entry postRow decides.
    Grid->active = [this] { return entry_ != nullptr; };
    Grid->takeCell = [this](int r, int c) { return !entry_ || postRow(r, c); };
    Grid->moveNext = [this](int r, int c) { moveInGrid(r, c); };
    body->addWidget(Grid, 1);

    auto* info = new QHBoxLayout;
    LblUser = display(this, QStringLiteral("LblUser"), 120);
    LblPosted = display(this, QStringLiteral("LblPosted"), 80);
    info->addWidget(caption("قيد الترحيل"));
    info->addWidget(LblPosted);
    // The form chosen here is bound to the session's s_.mPVPFrm, which printDocument reads again.
    CBPrintOn = voucherFormChoice(this, s_.mPVPFrm);
    info->addWidget(caption("طباعة على"));
    info->addWidget(CBPrintOn);
    info->addStretch(1);
    info->addWidget(caption("المسـتخـدم"));
    info->addWidget(LblUser);
    body->addLayout(info);

    masters_ui::onLeave(DBEAcctNo2, [this] { payerEntered(); });
    masters_ui::onLeave(DBEDr, [this] { amountEntered(); });
    addShortcuts(this, s_,
                 {{QKeySequence(Qt::Key_F4), [this] { search(); }},
                  {QKeySequence(Qt::Key_F8), [this] { searchCentre(); }},
                  {QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { deleteLine(); }}});
    // The day's payments to the general journal.
    SBLedger = addCommand(bar_, QStringLiteral("ترحيل"), QStringLiteral("SBLedger"), {}, [this] {
        // Posting needs browse mode and right T23. The screen is refreshed after the posting
        // dialog closes, so the posted number shows.
        if (flow_.state() != documents::State::Browse || !s_.allowed(core::Right::T23)) return;
        TPostingF posting(s_, accounting::PostingKind::Payments, this);
        posting.exec();
        refresh();
    });
    // "تقرير": the financial vouchers report, on this kind's grid.
    SBReport = addCommand(bar_, QStringLiteral("تقرير"), QStringLiteral("SBReport"), {}, [this] {
        if (flow_.state() == documents::State::Browse) openReport(s_, QStringLiteral("TVListF"), this, 1);
    });
    EnterMovesNext::install(this);
    resize(960, 640);
    openWorkflow();
}

TPaidF::~TPaidF() = default;

// The small forms show the account of the lines grid's current row.
void TPaidF::printDocument()
{
    if (flow_.state() != documents::State::Browse) return;
    const auto p = shown_ && shown_->PVNO > 0 ? accounting::loadPrintedPayment(s_, shown_->PVNO) : std::nullopt;
    if (!p) {
        showWarning(this, s_.msg.mNoDta);
        return;
    }
    const int line = std::max(0, Grid->currentIndex().row());
    printOrPreview(this, accounting::layoutPayment(s_, *p, accounting::voucherFormAt(s_.mPVPFrm), line));
}

void TPaidF::setEditable(bool editable)
{
    const documents::Buttons b = flow_.buttons();
    DBEPvNo->setReadOnly(!(editable && b.numberEditable));
    DBEDate->setReadOnly(!(editable && b.dateEditable));
    for (QLineEdit* e : {DBEAcctNo2, DBEDr, DBEChkNo, DBEChkDate, DBEChkBank, DBEDesc2}) e->setReadOnly(!editable);
    DBCTirms->setEnabled(editable);
    // The totals labels are shown only while editing, since showTotals fills them only during an
    // entry.
    Grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    for (QLabel* l : {LblTotal, LblDifference}) l->setVisible(editable);
}

void TPaidF::showPayment(const Payment& p)
{
    DBEPvNo->setText(numberText(p.PVNO));
    DBEDate->setDate(p.TRDATE.isValid() ? p.TRDATE : QDate::currentDate());
    DBEAcctNo2->setText(p.ACCTNO2);
    LblAcctNam2->setText(accountNameOf(s_, p.ACCTNO2));
    DBEDr->setText(p.PVNO > 0 ? m2(p.DR) : QString());
    const int i = DBCTirms->findText(p.TIRMS);
    // A method text not in the list shows the first method.
    DBCTirms->setCurrentIndex(i >= 0 ? i : 0);
    DBEChkNo->setText(p.CHKNO);
    DBEChkDate->setText(dateText(p.CHKDATE));
    DBEChkBank->setText(p.CHKBANK);
    DBEDesc2->setText(p.DESC2);
    LblUser->setText(p.USERID);
    LblPosted->setText(p.POSTED != 0 ? QString::number(p.POSTED) : QString());
}

void TPaidF::showLines()
{
    // An entry's lines take precedence over a loaded voucher's lines. With neither, the grid has
    // no rows.
    const int n = entry_ ? int(entry_->payment.lines.size()) : shown_ ? int(shown_->lines.size()) : 0;
    fillGridLines(Grid, n, [this](int row) { showLine(row); });
    showTotals();
}

void TPaidF::showLine(int row)
{
    const PaymentLine* l = entry_ ? &entry_->payment.lines[row] : shown_ ? &shown_->lines[row] : nullptr;
    if (!l) return;
    // Cells are set while the grid's Filling guard is held. The name column is read-only, and
    // every column except description and name is centred.
    EntryGrid::Filling filling(Grid);
    const QString cells[ColumnCount] = {l->ACCTNO, m2(l->DR), l->DESCR, accountNameOf(s_, l->ACCTNO),
                                        l->CENTNO != 0 ? QString::number(l->CENTNO) : QString()};
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == ColName) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (c != ColDescr && c != ColName) item->setTextAlignment(Qt::AlignCenter);
        Grid->setItem(row, c, item);
    }
}

void TPaidF::showTotals()
{
    if (!entry_) return;
    LblTotal->setText(m2(entry_->payment.linesTotal()));
    const Money left = entry_->difference();
    // A zero difference shows blank, so only an unbalanced voucher shows a figure.
    LblDifference->setText(left.isZero() ? QString() : m2(left));
}

void TPaidF::showDocument(int number)
{
    shown_.reset();
    if (number > 0) {
        db::Transaction tr(*s_.MainDB);
        shown_ = accounting::loadPayment(tr, number);
    }
    showPayment(shown_ ? *shown_ : Payment{});
    showLines();
}

void TPaidF::startEntry()
{
    entry_ = std::make_unique<accounting::PaymentEntry>(s_);
    shown_.reset();
    entry_->payment.PVNO = flow_.entry().number;
    entry_->payment.TRDATE = flow_.entry().date;
    // An entry starts with one empty line to type into.
    entry_->appendLine();
    showPayment(entry_->payment);
    DBEDr->clear();
    showLines();
    setEditable(true);
    (DBEPvNo->isReadOnly() ? DBEAcctNo2 : DBEPvNo)->setFocus();
}

void TPaidF::endEntry() { entry_.reset(); }

void TPaidF::payerEntered()
{
    if (!entry_ || DBEAcctNo2->isReadOnly()) return;
    // A refused payer shows its outcome and takes focus back to the account field.
    const Outcome o = entry_->selectPayer(DBEAcctNo2->text());
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo2->setFocus();
        return;
    }
    LblAcctNam2->setText(accountNameOf(s_, entry_->payment.ACCTNO2));
}

void TPaidF::amountEntered()
{
    if (!entry_ || DBEDr->isReadOnly()) return;
    const auto amount = typedMoney(this, DBEDr);
    // A rejected amount leaves the entry's DR as it was.
    if (!amount) return;
    entry_->payment.DR = *amount;
    showTotals();
}

void TPaidF::appendRow()
{
    // The header description goes into the entry before the new line is added, so appendGridLine
    // works with the current text.
    entry_->payment.DESC2 = DBEDesc2->text();
    appendGridLine(Grid, *entry_, [this](int row) { showLine(row); });
}

bool TPaidF::postRow(int row, int column)
{
    // Rows outside the entry's lines and the name column are accepted with no check.
    if (row < 0 || row >= entry_->payment.lines.size() || column == ColName) return true;
    const auto cell = [&](int c) { return Grid->item(row, c) ? Grid->item(row, c)->text() : QString(); };
    const PaymentLine held = entry_->payment.lines[row];
    PaymentLine edited = held;
    edited.ACCTNO = cell(ColAcct).trimmed();
    const auto amount = parsed<Money>(cell(ColAmount));
    // A bad amount refuses the cell and restores the amount the line held before.
    if (!amount) return refuseCell(this, Grid, row, ColAmount, m2(held.DR), documents::text::badAmount());
    edited.DR = *amount;
    edited.DESCR = cell(ColDescr);
    edited.CENTNO = cell(ColCentre).trimmed().toInt();
    const Outcome o = entry_->postLine(row, edited);
    if (!o.ok) {
        // An empty message with a failure means the row has no account yet, and leaving the row is
        // still allowed.
        if (o.message.isEmpty()) return true; // no account yet
        showOutcome(this, o);
        // A refused line is redrawn from the entry, dropping the typed values, and the cursor
        // returns to its account.
        showLine(row);
        Grid->setCurrentCell(row, ColAcct);
        return false;
    }
    showOutcome(this, o); // a cost centre not on file: cleared
    showLine(row);
    // Posting the last row adds a new empty row, so the grid always ends in a line ready for
    // typing.
    if (row == entry_->payment.lines.size() - 1) appendRow();
    showTotals();
    return true;
}

void TPaidF::deleteLine()
{
    if (!entry_) return;
    // The pending cell edit is dropped first so it is not posted into a row that is about to go.
    Grid->discardEditing();
    const int row = Grid->currentRow();
    if (row < 0 || row >= entry_->payment.lines.size()) return;
    entry_->removeLine(row);
    {
        EntryGrid::Filling filling(Grid);
        Grid->removeRow(row);
    }
    const auto& lines = entry_->payment.lines;
    // An empty grid, or one whose last line has an account, gets a new empty row. The grid keeps
    // exactly one trailing line to type into.
    if (lines.isEmpty() || !lines.last().ACCTNO.trimmed().isEmpty()) appendRow();
    showTotals();
}

void TPaidF::moveInGrid(int row, int col)
{
    if (!entry_) return;
    showTotals();
    // Enter moves through account, amount, description and cost centre. Leaving the last one calls
    // appendRow.
    Grid->moveAlongLine(row, col, {ColAcct, ColAmount, ColDescr, ColCentre}, [this] { appendRow(); });
}

void TPaidF::search()
{
    // A pending cell edit must be accepted first. The search result is then checked as if it had
    // been typed, through payerEntered or postRow.
    if (!entry_ || !Grid->finishEditing()) return;
    if (DBEAcctNo2->hasFocus()) {
        const auto acct = searchAccount(s_, this);
        if (!acct) return;
        DBEAcctNo2->setText(*acct);
        payerEntered();
    } else if (Grid->hasFocus() || Grid->isAncestorOf(focusWidget())) {
        const auto acct = searchAccount(s_, this);
        const int row = Grid->currentRow();
        if (!acct || row < 0 || row >= Grid->rowCount()) return;
        {
            EntryGrid::Filling filling(Grid);
            Grid->item(row, ColAcct)->setText(*acct);
        }
        postRow(row, ColAcct);
    }
}

// F8 in the lines grid: the cost centre of the current line.
void TPaidF::searchCentre()
{
    if (!entry_ || !Grid->finishEditing()) return;
    if (!Grid->hasFocus() && !Grid->isAncestorOf(focusWidget())) return;
    const int row = Grid->currentRow();
    if (row < 0 || row >= Grid->rowCount()) return;
    const auto centre = searchCostCentre(s_, this);
    // The row count is checked again once the dialog returns, before the row's cell is written.
    if (!centre || row >= Grid->rowCount()) return;
    {
        EntryGrid::Filling filling(Grid);
        Grid->item(row, ColCentre)->setText(QString::number(*centre));
    }
    postRow(row, ColCentre);
}

void TPaidF::focusField(const QString& field)
{
    // Maps a field name from an outcome to a focus. PVNO goes to the amount when the number is
    // read-only, and an empty or unknown name goes to the amount.
    if (field == QLatin1String("PVNO")) (DBEPvNo->isReadOnly() ? DBEDr : DBEPvNo)->setFocus();
    else if (field == QLatin1String("TRDATE")) DBEDate->setFocus();
    else if (field == QLatin1String("ACCTNO2")) DBEAcctNo2->setFocus();
    else if (field == QLatin1String("LINES")) Grid->setFocus();
    else DBEDr->setFocus();
}

bool TPaidF::finishEdits() { return !entry_ || Grid->finishEditing(); }

bool TPaidF::hasUnsavedWork() const
{
    if (!entry_) return false;
    for (const PaymentLine& l : entry_->payment.lines)
        if (!l.ACCTNO.trimmed().isEmpty()) return true;
    // Any line with an account, an amount typed in the header, or a grid cell still being edited
    // counts as unsaved work.
    return !DBEDr->text().trimmed().isEmpty() || Grid->editing();
}

bool TPaidF::saveEntry()
{
    Payment& p = entry_->payment;
    p.PVNO = DBEPvNo->text().trimmed().toInt();
    p.TRDATE = DBEDate->date();
    p.ACCTNO2 = DBEAcctNo2->text().trimmed();
    const auto amount = typedMoney(this, DBEDr);
    if (!amount) return false;
    p.DR = *amount;
    p.TIRMS = DBCTirms->currentText();
    p.CHKNO = DBEChkNo->text().trimmed();
    p.CHKBANK = DBEChkBank->text().trimmed();
    // A cheque date that typedDate rejects stops the save, just as a bad amount does.
    const auto chkDate = typedDate(this, s_, DBEChkDate);
    if (!chkDate) return false;
    p.CHKDATE = *chkDate;
    p.DESC2 = DBEDesc2->text();
    const Outcome c = entry_->checkSave();
    // The totals are redrawn after checkSave, so the difference shown matches what the check saw.
    showTotals();
    if (!c.ok) {
        showOutcome(this, c);
        focusField(c.field);
        return false;
    }
    if (!confirmDate(p.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    flow_.entry().number = p.PVNO;
    flow_.entry().date = p.TRDATE;
    accounting::PaymentWriter writer(s_, *entry_);
    const documents::SaveResult r = flow_.save(writer);
    if (!r.ok()) {
        if (!r.message.isEmpty()) showError(this, r.message);
        // An empty r.field falls through focusField to the amount.
        focusField(r.field);
        return false;
    }
    return true;
}

void TPaidF::afterSave()
{
    armDelete();
    refresh();
}

// The writer is built from the session alone, with no entry.
std::unique_ptr<documents::DocumentWriter> TPaidF::voidWriter() { return std::make_unique<accounting::PaymentWriter>(s_); }

} // namespace kv::ui
