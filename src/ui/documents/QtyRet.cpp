/*
 * Builds and drives the sales-return voucher screen over a ReturnVoucher model. The model lives in
 * voucher_ during an entry, and a loaded return lives in shown_ while browsing. When the session's
 * gQRetInv is "T", returns are linked to an invoice: the operator types its number, linkInvoice
 * fills the header and lines, and only returned quantities are typed. Otherwise the account and
 * free lines are entered by hand. Grid edits reach the model through postRow, called by EntryGrid
 * through takeCell. After a save, afterSave sends any return whose print is refused, checks again,
 * offers a print, and closes the window when saveEntry flagged a previous-year invoice return.
 */
#include "ui/documents/QtyRet.h"
#include "documents/EInvoicing.h"
#include "ui/common/Busy.h"

#include "core/Rights.h"
#include "db/Connection.h"
#include "documents/PurchaseInvoice.h"
#include "documents/PurchaseOrder.h"
#include "masters/Accounts.h"
#include "masters/Items.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Format.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include "ui/documents/DocumentFields.h"
#include "ui/documents/SalesWindows.h"
#include "ui/masters/MasterUi.h"
#include "ui/tools/Printing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace kv::ui {

using core::Money;
using core::Price;
using core::Qty;
using documents::Outcome;
using documents::ReturnHeader;
using documents::ReturnLine;

namespace {

QString salesmanName(const core::Session& s, const QString& id)
{
    // An empty id returns an empty name without querying. Any result that is not a string, such as
    // when no salesman row is found, also gives an empty name.
    if (id.trimmed().isEmpty()) return {};
    db::Transaction tr(*s.MainDB);
    const db::Value v = db::scalar(tr, QStringLiteral("select NAME from SALREP where SALRID = :S"), {{"S", id.trimmed()}});
    const auto* t = std::get_if<QString>(&v);
    return t ? t->trimmed() : QString();
}

} // namespace

TQtyRetF::TQtyRetF(core::Session& session, QWidget* parent) : DocumentWindow(session, documents::returnVoucherKind(), parent)
{
    setWindowTitle(documents::text::returnCaption());

    auto* g = new QGridLayout;
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    LblBranch = new QLabel(QStringLiteral("فرع: ") + s_.mvBrNm.trimmed(), this);
    DBEInvSel = edit(this, QStringLiteral("DBEInvSel"), 9, 130);
    DBCPrevYr = new QCheckBox(QStringLiteral("من سنة سابقة"), this);
    DBCPrevYr->setObjectName(QStringLiteral("DBCPrevYr"));
    // The box takes no focus, so Enter never stops on it; F9 changes it through the model.
    DBCPrevYr->setFocusPolicy(Qt::NoFocus);
    DBEInvRet = edit(this, QStringLiteral("DBEInvRet"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    LblTime = display(this, QStringLiteral("LblTime"));
    DBEAcctNo = edit(this, QStringLiteral("DBEAcctNo"), 9, 130);
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 240);
    LblTel = display(this, QStringLiteral("LblTel"), 120);
    LblTaxCode = display(this, QStringLiteral("LblTaxCode"), 160);
    LblSalrId = display(this, QStringLiteral("LblSalrId"), 40);
    LblSalName = display(this, QStringLiteral("LblSalName"), 160);
    DBCTerms = new QComboBox(this);
    DBCTerms->setObjectName(QStringLiteral("DBCTerms"));
    // Index 0 is cash and index 1 is credit. showHeader maps TIRMS 0 to cash and any other value
    // to credit.
    DBCTerms->addItems({documents::text::cashReturn(), documents::text::creditReturn()});
    DBERefNo = edit(this, QStringLiteral("DBERefNo"), 12, 130);
    g->setColumnStretch(3, 1);
    g->addWidget(caption("إرجاع من فاتورة رقم"), 0, 0);
    g->addWidget(DBEInvSel, 0, 1);
    g->addWidget(DBCPrevYr, 0, 2);
    g->addWidget(LblBranch, 0, 4);
    g->addWidget(caption("رقــم الـســـنـد"), 1, 0);
    g->addWidget(DBEInvRet, 1, 1);
    g->addWidget(caption("تاريخ الـسـنـد"), 1, 2);
    g->addWidget(DBEDate, 1, 3, Qt::AlignRight);
    g->addWidget(caption("الوقـت"), 1, 4);
    g->addWidget(LblTime, 1, 5);
    g->addWidget(caption("رقـم العميل"), 2, 0);
    g->addWidget(DBEAcctNo, 2, 1);
    g->addWidget(LblAcctName, 2, 2, 1, 2);
    g->addWidget(caption("رقم الهاتف"), 2, 4);
    g->addWidget(LblTel, 2, 5);
    g->addWidget(caption("الـمـنـــدوب"), 3, 0);
    g->addWidget(LblSalrId, 3, 1);
    g->addWidget(LblSalName, 3, 2, 1, 2);
    g->addWidget(caption("رقـم الضريبي للعميل"), 3, 4);
    g->addWidget(LblTaxCode, 3, 5);
    g->addWidget(caption("طريقـة السـداد"), 4, 0);
    g->addWidget(DBCTerms, 4, 1, 1, 2);
    g->addWidget(caption("رقــم الـمرجــع"), 4, 4);
    g->addWidget(DBERefNo, 4, 5);
    body->addLayout(g);

    Grid = new EntryGrid(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("رقم الصـنف"), QStringLiteral("بــيـــــــان الـصــــنــف"), QString(),
                                     QStringLiteral("الوحـدة"), QStringLiteral("الـكـمـيـة"), QStringLiteral("السـعر"),
                                     QStringLiteral("المجموع"), QStringLiteral("الخصـم"), QStringLiteral("المبلغ ق/ض"),
                                     QStringLiteral("الضريبة%"), QStringLiteral("مبلغ الضريبة"), QStringLiteral("الـمـبــلـغ")});
    sizeGridColumns(Grid, ColItem, ColUIndex, ColDescr, ColUnit);
    Grid->setColumnHidden(ColUIndex, s_.gSelUnit == QLatin1String("1"));
    // In linked mode typing starts in the quantity column, because the invoice fixes the items and
    // prices.
    Grid->entryColumn = s_.gQRetInv.trimmed() == QLatin1String("T") ? ColQty : ColItem;
    Grid->active = [this] { return voucher_ != nullptr; };
    // In browse mode takeCell returns true, so leaving a cell is never blocked; during entry
    // postRow decides.
    Grid->takeCell = [this](int r, int c) { return !voucher_ || postRow(r, c); };
    Grid->moveNext = [this](int r, int c) { moveInGrid(r, c); };
    body->addWidget(Grid, 1);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { showCurrentLine(); });

    // The panel of sold and previously returned quantities stays hidden until an invoice is
    // attached; showCurrentLine toggles it.
    SoldPanel = new QWidget(this);
    auto* panel = new QHBoxLayout(SoldPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    LblQtySold = display(this, QStringLiteral("LblQtySold"));
    LblQtyXRet = display(this, QStringLiteral("LblQtyXRet"));
    panel->addWidget(caption("الكمية المباعة"));
    panel->addWidget(LblQtySold);
    panel->addWidget(caption("إرجاع سـابق"));
    panel->addWidget(LblQtyXRet);
    panel->addStretch(1);
    SoldPanel->setVisible(false);
    body->addWidget(SoldPanel);

    auto* t = new QGridLayout;
    LblSubAmnt = display(this, QStringLiteral("LblSubAmnt"));
    LblDisPer = display(this, QStringLiteral("LblDisPer"));
    LblDisVal = display(this, QStringLiteral("LblDisVal"));
    LblAmount = display(this, QStringLiteral("LblAmount"));
    LblVTax = display(this, QStringLiteral("LblVTax"));
    LblInvTot = display(this, QStringLiteral("LblInvTot"));
    // All six totals are labels, because this screen has no typed discount.
    const std::pair<const char*, QLabel*> cells[] = {{"الاجـمــــــالي", LblSubAmnt},         {"نسـبته الكليـة %", LblDisPer},
                                                     {"مجموع الخصم", LblDisVal},              {"المبـلغ قبـل الضـريـبـة", LblAmount},
                                                     {"ضريبة القيمة المضافة", LblVTax}, {"المبلغ شامل الضريـبة", LblInvTot}};
    int col = 0;
    for (const auto& [text, w] : cells) {
        t->addWidget(new QLabel(QString::fromUtf8(text), this), 0, col, Qt::AlignCenter);
        t->addWidget(w, 1, col++);
        w->setLayoutDirection(Qt::LeftToRight);
    }
    body->addLayout(t);
    auto* info = new QHBoxLayout;
    LblUser = new QLabel(this);
    LblUser->setObjectName(QStringLiteral("LblUser"));
    info->addStretch(1);
    info->addWidget(caption("إعداد"));
    info->addWidget(LblUser);
    body->addLayout(info);
    for (QLabel* f : {LblQtySold, LblQtyXRet, LblTime}) f->setLayoutDirection(Qt::LeftToRight);

    masters_ui::onLeave(DBEInvSel, [this] { invoiceEntered(); });
    masters_ui::onLeave(DBEAcctNo, [this] { accountEntered(); });
    addShortcuts(this, s_,
                 {{QKeySequence(Qt::Key_F9), [this] { togglePreviousYear(); }},
                  {QKeySequence(Qt::Key_F11), [this] { clientInfo(); }},
                  {QKeySequence(Qt::Key_F4), [this] { search(); }},
                  {QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { deleteLine(); }}});
    EnterMovesNext::install(this);
    resize(1180, 680);
    openWorkflow();
}

TQtyRetF::~TQtyRetF() = default;

void TQtyRetF::setEditable(bool editable)
{
    const bool linked = s_.gQRetInv.trimmed() == QLatin1String("T");
    // The invoice field can be typed only during an entry, in linked mode, and before an invoice
    // is attached. Once linkInvoice succeeds it locks.
    const bool invoiceOpen = editable && linked && voucher_ && !voucher_->hasInvoice();
    DBEInvSel->setReadOnly(!invoiceOpen);
    DBEInvRet->setReadOnly(true); // numbers are given at the save
    DBEDate->setReadOnly(true);
    // The account can be typed only in unlinked mode; in linked mode it comes from the invoice.
    DBEAcctNo->setReadOnly(!(editable && !linked));
    DBCTerms->setEnabled(false); // follows the invoice, or the account
    DBERefNo->setReadOnly(!editable);
    Grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    LblBranch->setStyleSheet(editable ? QStringLiteral("QLabel { color: red; }") : QString());
}

void TQtyRetF::showHeader(const ReturnHeader& h, const QString& name, const QString& tel, const QString& salesman)
{
    DBEInvSel->setText(numberText(h.INVSEL));
    DBCPrevYr->setChecked(h.PREVYR);
    DBEInvRet->setText(numberText(h.INVRET));
    DBEDate->setDate(h.TRDATE.isValid() ? h.TRDATE : QDate::currentDate());
    // The time is blank until it is valid; printDocument stamps it.
    LblTime->setText(h.TRTIME.isValid() ? h.TRTIME.toString(QStringLiteral("hh:mm:ss")) : QString());
    DBEAcctNo->setText(h.ACCTNO);
    LblAcctName->setText(name);
    LblTel->setText(tel);
    LblTaxCode->setText(h.address.TAXCODE);
    LblSalrId->setText(h.SALRID);
    LblSalName->setText(salesman);
    DBCTerms->setCurrentIndex(h.TIRMS == 0 ? 0 : 1);
    DBERefNo->setText(h.REFNO);
    LblUser->setText(h.USERID.trimmed());
    showTotals(h);
}

void TQtyRetF::showTotals(const ReturnHeader& h)
{
    LblSubAmnt->setText(m2(h.SUBAMNT));
    LblDisPer->setText(m4(h.DISPER));
    LblDisVal->setText(m2(h.DISVAL));
    LblAmount->setText(m2(h.AMOUNT));
    LblVTax->setText(m2(h.VTAX));
    LblInvTot->setText(m2(h.INVTOT));
}

void TQtyRetF::showLines()
{
    const int n = voucher_ ? int(voucher_->lines.size()) : shown_ ? int(shown_->lines.size()) : 0;
    fillGridLines(Grid, n, [this](int row) { showLine(row); });
    if (n > 0 && voucher_ && voucher_->linked()) Grid->setCurrentCell(0, ColQty); // only quantities are typed
    showCurrentLine();
}

void TQtyRetF::showLine(int row)
{
    QString descr, unit;
    const ReturnLine* l = gridRowLine(s_, voucher_.get(), shown_, row, descr, unit);
    if (!l) return;
    const QStringList cells{l->ITEMNO,     descr,         QString::number(l->UINDEX), unit,           m4(l->QTYRET),
                            m4(l->UPRICE), m2(l->SUBAMNT), m2(l->DISVAL),            m2(l->AMOUNT),  m2(l->VATPER),
                            m2(l->VATAMNT), m2(l->valueWithTax())};
    // Linked lines open only the quantity cell; unlinked lines open item, unit index, quantity and
    // price.
    if (voucher_ && voucher_->linked()) fillGridRow(Grid, row, cells, {ColQty}, l->ITEMNO.trimmed().isEmpty());
    else fillGridRow(Grid, row, cells, {ColItem, ColUIndex, ColQty, ColPrice}, l->ITEMNO.trimmed().isEmpty());
}

void TQtyRetF::showCurrentLine()
{
    const int row = Grid->currentRow();
    // The panel needs an attached invoice, not just linked mode. A linked entry waiting for its
    // invoice number keeps it hidden.
    const bool linked = voucher_ ? voucher_->hasInvoice() : false;
    SoldPanel->setVisible(linked);
    if (!linked || row < 0 || row >= voucher_->lines.size()) {
        LblQtySold->clear();
        LblQtyXRet->clear();
        return;
    }
    // The labels show the invoice quantity sold and the quantity returned before, for the current
    // row.
    LblQtySold->setText(m4(voucher_->lines[row].QTYSOLD));
    LblQtyXRet->setText(m4(voucher_->lines[row].QTYXRET));
}

void TQtyRetF::showDocument(int number)
{
    shown_.reset();
    // A number of zero or less loads nothing, which leaves the screen blank.
    if (number > 0) shown_ = documents::loadReturn(s_, number);
    if (!shown_) {
        showHeader(ReturnHeader{}, {}, {}, {});
        DBEInvRet->clear();
        showLines();
        return;
    }
    showHeader(shown_->header, shown_->accountName, shown_->telephone, shown_->salesmanName);
    showLines();
}

void TQtyRetF::startEntry()
{
    voucher_ = std::make_unique<documents::ReturnVoucher>(s_);
    shown_.reset();
    // Number and date come from the workflow entry. The account lookup is skipped while ACCTNO is
    // empty, and the salesman stays blank until an account or invoice supplies one.
    voucher_->header.INVRET = flow_.entry().number;
    voucher_->header.TRDATE = flow_.entry().date;
    const ReturnHeader& h = voucher_->header;
    const auto a = h.ACCTNO.isEmpty() ? std::nullopt : masters::AccountRepository(s_).find(h.ACCTNO);
    showHeader(h, a ? a->ACCTNAME : QString(), a ? a->TEL : QString(), QString());
    LblUser->setText(s_.UNM);
    // A linked entry starts with no lines, because they come from the invoice; an unlinked one
    // gets an empty line to type into.
    if (!voucher_->linked()) voucher_->appendLine();
    showLines();
    setEditable(true);
    if (voucher_->linked()) DBEInvSel->setFocus();
    else DBEAcctNo->setFocus();
}

void TQtyRetF::endEntry() { voucher_.reset(); }

void TQtyRetF::togglePreviousYear()
{
    if (!voucher_ || !voucher_->togglePreviousYear()) return;
    DBCPrevYr->setChecked(voucher_->header.PREVYR);
}

void TQtyRetF::invoiceEntered()
{
    // An invoice can be linked only once per entry, in linked mode, and only while the field is
    // open.
    if (!voucher_ || !voucher_->linked() || voucher_->hasInvoice() || DBEInvSel->isReadOnly()) return;
    const QString typed = DBEInvSel->text().trimmed();
    if (typed.isEmpty()) return;
    const std::optional<qint64> n = documents::parseDocumentNumber(typed);
    // Only whole numbers from 1 to 999,999,999 reach linkInvoice, so the int cast cannot overflow.
    // For example, "0" or "12a" stops with notANumber on field INVSEL.
    const Outcome o = n && *n > 0 && *n < 1000000000 ? voucher_->linkInvoice(int(*n))
                                                     : Outcome::stop(documents::text::notANumber(), QStringLiteral("INVSEL"));
    if (!o.ok) {
        showOutcome(this, o);
        DBEInvSel->setFocus();
        // The text is selected so retyping replaces it.
        DBEInvSel->selectAll();
        return;
    }
    const ReturnHeader& h = voucher_->header;
    const auto a = masters::AccountRepository(s_).find(h.ACCTNO);
    // The header now comes from the invoice; the salesman name is looked up by the SALRID it
    // supplied.
    showHeader(h, a ? a->ACCTNAME : QString(), a ? a->TEL : QString(), salesmanName(s_, h.SALRID));
    LblUser->setText(s_.UNM);
    setEditable(true); // the invoice and the year box are settled now
    // The lines are drawn after setEditable, and showLines puts the cursor on row 0's quantity.
    showLines();
    Grid->setFocus();
}

void TQtyRetF::accountEntered()
{
    // The account is used only in unlinked mode. The untrimmed text goes to the model as typed.
    if (!voucher_ || voucher_->linked() || DBEAcctNo->isReadOnly()) return;
    const Outcome o = voucher_->selectAccount(DBEAcctNo->text());
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo->setFocus();
        return;
    }
    const ReturnHeader& h = voucher_->header;
    const auto a = masters::AccountRepository(s_).find(h.ACCTNO);
    // Name, telephone, tax code, salesman and terms all follow the account the model selected.
    LblAcctName->setText(a ? a->ACCTNAME : QString());
    LblTel->setText(a ? a->TEL : QString());
    LblTaxCode->setText(h.address.TAXCODE);
    LblSalrId->setText(h.SALRID);
    LblSalName->setText(salesmanName(s_, h.SALRID));
    DBCTerms->setCurrentIndex(h.TIRMS == 0 ? 0 : 1);
}

void TQtyRetF::appendRow()
{
    appendGridLine(Grid, *voucher_, [this](int row) { showLine(row); });
}

bool TQtyRetF::postRow(int row, int column)
{
    // Rows past the model's lines are accepted without posting.
    if (row < 0 || row >= voucher_->lines.size()) return true;
    const auto cell = [&](int c) { return Grid->item(row, c) ? Grid->item(row, c)->text() : QString(); };
    const ReturnLine held = voucher_->lines[row];
    const auto refuse = [&](const QString& message, int at, const QString& was) {
        return refuseCell(this, Grid, row, at, was, message);
    };
    // The quantity is parsed first in both modes. An unreadable quantity therefore refuses leaving
    // any cell of the row.
    const auto qty = parsed<Qty>(cell(ColQty));
    if (!qty) return refuse(documents::text::badQuantity(), ColQty, m4(held.QTYRET));
    Outcome o;
    if (voucher_->linked()) {
        // In linked mode only the quantity column posts; the model applies the new quantity to the
        // invoice line.
        if (column != ColQty) return true;
        o = voucher_->setReturnedQuantity(row, *qty);
    } else {
        if (column != ColItem && column != ColUIndex && column != ColQty && column != ColPrice) return true;
        const auto price = parsed<Price>(cell(ColPrice));
        if (!price) return refuse(documents::text::badPrice(), ColPrice, m4(held.UPRICE));
        // Unlinked edits work on a copy, so the model stays unchanged until postLine accepts it.
        ReturnLine edited = held;
        edited.ITEMNO = cell(ColItem).trimmed();
        // Any text other than "2" gives unit 1.
        edited.UINDEX = cell(ColUIndex).trimmed() == QLatin1String("2") ? 2 : 1;
        edited.QTYRET = *qty;
        edited.UPRICE = *price;
        o = voucher_->postLine(row, edited, voucher_->lineBefore(row));
    }
    if (!o.ok) {
        if (o.message.isEmpty()) return true; // an empty item: the line edit is dropped
        showOutcome(this, o);
        showLine(row);
        Grid->setCurrentCell(row, column);
        return false;
    }
    showOutcome(this, o); // a quantity above what is left: shown, and the line returns nothing
    showLine(row);
    // Only unlinked returns grow a blank row at the end, because linked lines are fixed by the
    // invoice.
    if (!voucher_->linked() && row == voucher_->lines.size() - 1) appendRow();
    showTotals(voucher_->header);
    showCurrentLine();
    return true;
}

void TQtyRetF::deleteLine()
{
    // Lines of a linked return cannot be removed.
    if (!voucher_ || voucher_->linked() || !removeCurrentLine(Grid, *voucher_, [this] { appendRow(); })) return;
    showTotals(voucher_->header);
}

void TQtyRetF::moveInGrid(int row, int col)
{
    if (!voucher_) return;
    // Totals are recomputed before moving so the footer is current whenever Enter advances.
    voucher_->recomputeTotals();
    showTotals(voucher_->header);
    if (voucher_->linked()) {
        // Only quantities are typed: Enter goes down the quantity column.
        if (row + 1 < Grid->rowCount()) Grid->setCurrentCell(row + 1, ColQty);
        return;
    }
    // Unlinked entry walks through the four editable columns and appends a row past the end of the
    // last line.
    Grid->moveAlongLine(row, col, {ColItem, ColUIndex, ColQty, ColPrice}, [this] { appendRow(); });
}

void TQtyRetF::search()
{
    // Searching is off for linked returns. Any open cell is finished first, and a refused cell
    // stops the search.
    if (!voucher_ || voucher_->linked() || !Grid->finishEditing()) return;
    if (DBEAcctNo->hasFocus()) {
        const auto acct = searchAccount(s_, this);
        if (!acct) return;
        DBEAcctNo->setText(*acct);
        accountEntered();
    } else if (Grid->hasFocus() || Grid->isAncestorOf(focusWidget())) {
        searchItemIntoGrid(s_, this, Grid, ColItem, [this](int r, int c) { return postRow(r, c); });
    }
}

void TQtyRetF::clientInfo()
{
    // The address comes from the open entry first, then from the shown voucher.
    ReturnHeader* h = voucher_ ? &voucher_->header : shown_ ? &shown_->header : nullptr;
    if (!h || h->ACCTNO.trimmed().isEmpty()) return;
    TClntInfoF f(h->address, this);
    if (f.exec() != QDialog::Accepted || !voucher_) return; // a saved voucher's address is only shown
    // The operator either reloads the address from the account's master record or keeps the one
    // edited in the dialog.
    if (f.updateFromAccount()) {
        if (auto a = masters::AccountRepository(s_).find(h->ACCTNO.trimmed())) h->address = a->address;
    } else {
        h->address = f.address();
    }
    LblTaxCode->setText(h->address.TAXCODE);
}

void TQtyRetF::printDocument()
{
    if (flow_.state() != documents::State::Browse || !shown_) return;
    // A non-empty refusal text blocks the print and is shown instead.
    if (const QString why = documents::printRefusal(s_, documents::returnKind(), shown_->header.INVRET); !why.isEmpty()) {
        showWarning(this, why);
        return;
    }
    // The time is stamped on the saved voucher first, so both the label and the printout carry it.
    documents::stampReturnTime(s_, *shown_);
    LblTime->setText(shown_->header.TRTIME.toString(QStringLiteral("hh:mm:ss")));
    printOrPreview(this, documents::layoutReturnVoucher(s_, *shown_));
}

void TQtyRetF::afterSave()
{
    // A standard (B2B) credit note goes to the authority for clearance before it is printed.
    const int number = flow_.shown();
    bool printable = true;
    if (!documents::printRefusal(s_, documents::returnKind(), number).isEmpty()) {
        {
            // The busy scope covers only the send and ends before any dialog appears.
            BusyScope busy(this);
            documents::sendNow(s_, documents::returnKind(), number);
        }
        // The refusal is checked again after the send. If it is still refused, the operator is
        // warned and not asked to print.
        if (const QString why = documents::printRefusal(s_, documents::returnKind(), number); !why.isEmpty()) {
            showWarning(this, why);
            printable = false;
        }
    }
    if (printable && askYesNo(this, documents::text::askPrint())) printDocument();
    // A return against last year's invoice closes the screen.
    if (closeAfterSave_) {
        closeAfterSave_ = false;
        // reject() closes the window once the previous-year return is saved and any print is done.
        reject();
    }
}

void TQtyRetF::focusField(const QString& field)
{
    if (field == QLatin1String("INVSEL")) {
        // A locked invoice field passes focus to the grid instead.
        if (!DBEInvSel->isReadOnly()) DBEInvSel->setFocus();
        else Grid->setFocus();
    } else if (field == QLatin1String("TRDATE")) {
        DBEDate->setFocus();
    } else if (field == QLatin1String("ACCTNO")) {
        DBEAcctNo->setFocus();
    } else {
        Grid->setFocus();
    }
}

bool TQtyRetF::hasUnsavedWork() const
{
    if (!voucher_) return false;
    // An attached invoice counts as unsaved work even before any quantity is typed.
    if (voucher_->hasInvoice()) return true;
    for (const ReturnLine& l : voucher_->lines)
        if (!l.ITEMNO.trimmed().isEmpty()) return true;
    return Grid->editing();
}

bool TQtyRetF::finishEdits() { return !voucher_ || Grid->finishEditing(); }

bool TQtyRetF::saveEntry()
{
    ReturnHeader& h = voucher_->header;
    // Only the reference is copied from the screen; the other header fields are set by the model.
    h.REFNO = DBERefNo->text().trimmed();
    const Outcome c = voucher_->checkSave();
    showTotals(h);
    if (!c.ok) {
        showOutcome(this, c);
        focusField(c.field);
        return false;
    }
    // Each declined question leaves the entry open, with nothing written.
    if (!confirmDate(h.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    flow_.entry().date = h.TRDATE;
    documents::ReturnVoucherWriter writer(s_, *voucher_);
    // The previous-year decision is read before the save, from the voucher as saved. It takes
    // effect only when the save succeeds.
    const bool lastYear = h.PREVYR && voucher_->hasInvoice();
    const documents::SaveResult r = flow_.save(writer);
    if (!r.ok()) {
        if (!r.message.isEmpty()) showError(this, r.message);
        focusField(r.field);
        return false;
    }
    // afterSave reads this flag and clears it.
    closeAfterSave_ = lastYear;
    return true;
}

} // namespace kv::ui
