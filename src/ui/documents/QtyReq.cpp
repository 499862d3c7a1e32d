/*
 * Builds and drives the delivery-note entry screen: a header with number, date, account and
 * customer, an item grid, a stock panel for the current line, and discount totals. The
 * DeliveryNote model lives in quot_ only while an entry is open, and a loaded SavedDeliveryNote
 * lives in shown_ while browsing; whether quot_ is null decides everywhere which one the screen
 * reads. The inherited workflow calls startEntry to create the model, then finishEdits and
 * saveEntry to commit it, then afterSave to offer a print, then endEntry to drop it. showDocument
 * fills the screen from a saved number. Grid edits reach the model through postRow, which
 * EntryGrid calls through takeCell when a cell is left. Each accepted change redraws its line and
 * the header totals.
 */
#include "ui/documents/QtyReq.h"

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
#include "ui/masters/Stock.h"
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
#include <QToolBar>

namespace kv::ui {

using core::Money;
using core::Price;
using core::Qty;
using documents::Outcome;
using documents::DeliveryHeader;
using documents::DeliveryLine;

TQtyReqF::TQtyReqF(core::Session& session, QWidget* parent)
    : DocumentWindow(session, documents::deliveryNoteKind(), parent)
{
    setWindowTitle(documents::text::deliveryNoteCaption());

    auto* g = new QGridLayout;
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    // The branch name comes from the session and is fixed for the life of the window.
    LblBranch = new QLabel(QStringLiteral("فرع: ") + s_.mvBrNm.trimmed(), this);
    DBEQReqNo = edit(this, QStringLiteral("DBEQReqNo"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    // The date is never typed. startEntry takes it from the workflow entry, and saveEntry only
    // asks the operator to confirm it.
    DBEDate->setReadOnly(true);
    DBEAcctNo = edit(this, QStringLiteral("DBEAcctNo"), 9, 130);
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 240);
    LblTel = display(this, QStringLiteral("LblTel"), 110);
    DBECustName = edit(this, QStringLiteral("DBECustName"), 30);
    DBELocat = edit(this, QStringLiteral("DBELocat"), 15);
    DBERefNo = edit(this, QStringLiteral("DBERefNo"), 8, 110);
    // Column 3 holds the date and takes any spare width, so the account name spanning columns 2–3
    // has room.
    g->setColumnStretch(3, 1);
    g->addWidget(caption("الـرقــــــم"), 0, 0);
    g->addWidget(DBEQReqNo, 0, 1);
    g->addWidget(caption("الـتـاريـخ"), 0, 2);
    g->addWidget(DBEDate, 0, 3, Qt::AlignRight);
    g->addWidget(LblBranch, 0, 4, 1, 2);
    g->addWidget(caption("رقم الحساب"), 1, 0);
    g->addWidget(DBEAcctNo, 1, 1);
    g->addWidget(LblAcctName, 1, 2, 1, 2);
    g->addWidget(caption("الهـاتف"), 1, 4);
    g->addWidget(LblTel, 1, 5);
    g->addWidget(caption("اسم العمـيــل"), 2, 0);
    g->addWidget(DBECustName, 2, 1, 1, 3);
    g->addWidget(caption("رقم الطـلب"), 2, 4);
    g->addWidget(DBERefNo, 2, 5);
    g->addWidget(caption("إسـم الجـهـــة"), 3, 0);
    g->addWidget(DBELocat, 3, 1, 1, 3);
    body->addLayout(g);

    Grid = new EntryGrid(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("رقم الصـنف"), QStringLiteral("بــيـــــــان الـصــــنــف"), QString(),
                                     QStringLiteral("الوحـدة"), QStringLiteral("الـكـمـيـة"), QStringLiteral("السـعر"),
                                     QStringLiteral("الـمـبــلـغ")});
    Grid->horizontalHeader()->setSectionResizeMode(ColDescr, QHeaderView::Stretch);
    // Every figure column gets the width of a 13-character number with four decimals plus 14
    // pixels. The loop covers unit, quantity, price and value, which are the four columns from
    // ColUnit to the end.
    const int figure = QFontMetrics(Grid->font()).horizontalAdvance(QStringLiteral("99999999.9999")) + 14;
    for (int c = ColUnit; c < ColumnCount; ++c) Grid->setColumnWidth(c, figure);
    Grid->setColumnWidth(ColItem, 120);
    Grid->setColumnWidth(ColUIndex, 30);
    // The unit-index column is hidden when the session's gSelUnit is "1", leaving the unit to its
    // default.
    Grid->setColumnHidden(ColUIndex, s_.gSelUnit == QLatin1String("1"));
    Grid->entryColumn = ColItem;
    // The grid is active only while an entry is open. In browse mode takeCell returns true, so
    // leaving a cell is never blocked; during entry postRow decides whether focus may leave.
    Grid->active = [this] { return quot_ != nullptr; };
    Grid->takeCell = [this](int r, int c) { return !quot_ || postRow(r, c); };
    Grid->moveNext = [this](int r, int c) { moveInGrid(r, c); };
    body->addWidget(Grid, 1);
    // Any row change refreshes the on-hand and location labels for the new row.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { showCurrentLine(); });

    auto* panel = new QHBoxLayout;
    LblOnHand = display(this, QStringLiteral("LblOnHand"));
    LblLocation = display(this, QStringLiteral("LblLocation"));
    LblDisFlg = new QLabel(this);
    LblDisFlg->setObjectName(QStringLiteral("LblDisFlg"));
    CBHide = new QCheckBox(documents::text::hidePrices(), this);
    CBHide->setObjectName(QStringLiteral("CBHide"));
    panel->addWidget(LblDisFlg);
    panel->addStretch(1);
    panel->addWidget(caption("المخزون"));
    panel->addWidget(LblOnHand);
    panel->addWidget(caption("المـوقـع"));
    panel->addWidget(LblLocation);
    panel->addWidget(CBHide);
    body->addLayout(panel);

    auto* t = new QGridLayout;
    LblSubAmnt = display(this, QStringLiteral("LblSubAmnt"));
    DBEDisPer = edit(this, QStringLiteral("DBEDisPer"), 10, 110);
    DBEDisVal = edit(this, QStringLiteral("DBEDisVal"), 14, 130);
    LblAmount = display(this, QStringLiteral("LblAmount"));
    // The captions go in row 0 and their widgets in row 1, one column per pair in this order.
    const std::pair<const char*, QWidget*> cells[] = {{"الاجمالي", LblSubAmnt}, {"نسبة الخصم", DBEDisPer},
                                                      {"قيمة الخـصم", DBEDisVal}, {"المستحق", LblAmount}};
    int col = 0;
    for (const auto& [text, w] : cells) {
        t->addWidget(new QLabel(QString::fromUtf8(text), this), 0, col, Qt::AlignCenter);
        t->addWidget(w, 1, col++);
    }
    body->addLayout(t);
    auto* info = new QHBoxLayout;
    LblUser = new QLabel(this);
    LblUser->setObjectName(QStringLiteral("LblUser"));
    info->addStretch(1);
    info->addWidget(caption("إعداد"));
    info->addWidget(LblUser);
    body->addLayout(info);

    // Figures are laid out left to right so digits and decimals read normally inside the
    // right-to-left window.
    for (QLabel* figure : {LblSubAmnt, LblAmount, LblOnHand}) figure->setLayoutDirection(Qt::LeftToRight);
    bar_->addSeparator();
    masters_ui::addCommand(bar_, QStringLiteral("Stock Items F9"), QStringLiteral("SBStock"), {}, [this] { openItemFile(); });
    for (QLineEdit* figure : {DBEDisPer, DBEDisVal}) prepareFigureEdit(figure);
    // These handlers run when focus leaves each field; each one returns at once outside an entry
    // or when its field is read-only.
    masters_ui::onLeave(DBEAcctNo, [this] { accountEntered(); });
    masters_ui::onLeave(DBEDisPer, [this] { discountPercentEntered(); });
    masters_ui::onLeave(DBEDisVal, [this] { discountValueEntered(); });

    const std::pair<QKeySequence, void (TQtyReqF::*)()> keys[] = {
        {QKeySequence(Qt::Key_F3), &TQtyReqF::enterLineTotal},
        {QKeySequence(Qt::Key_F4), &TQtyReqF::search},
        {QKeySequence(Qt::Key_F12), &TQtyReqF::toggleDiscountHiding},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), &TQtyReqF::deleteLine},
    };
    // The member pointer is copied into each lambda so every shortcut keeps its own command after
    // the loop moves on.
    for (const auto& [key, run] : keys) addShortcuts(this, s_, {{key, [this, run = run] { (this->*run)(); }}});
    EnterMovesNext::install(this);
    resize(1100, 660);
    // openWorkflow comes last so any override it triggers finds every widget already built.
    openWorkflow();
}

TQtyReqF::~TQtyReqF() = default;

void TQtyReqF::setEditable(bool editable)
{
    for (QLineEdit* e : {DBEAcctNo, DBECustName, DBELocat, DBERefNo, DBEDisPer, DBEDisVal}) e->setReadOnly(!editable);
    // The number stays read-only even while editing, because it is assigned at the save.
    DBEQReqNo->setReadOnly(true); // numbered at save
    Grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // The branch label turns red while the screen is editable, as a visible cue that an entry is
    // open.
    LblBranch->setStyleSheet(editable ? QStringLiteral("QLabel { color: red; }") : QString());
}

void TQtyReqF::showHeader(const DeliveryHeader& h, const QString& name, const QString& tel)
{
    DBEQReqNo->setText(numberText(h.QREQNO));
    // An invalid date, as in a blank header, shows today instead.
    DBEDate->setDate(h.TRDATE.isValid() ? h.TRDATE : QDate::currentDate());
    DBEAcctNo->setText(h.ACCTNO);
    LblAcctName->setText(name);
    LblTel->setText(tel);
    DBECustName->setText(h.CUSTNAME);
    DBELocat->setText(h.LOCAT);
    DBERefNo->setText(h.REFNO);
    LblUser->setText(h.USERID.trimmed());
    showTotals(h);
}

void TQtyReqF::showTotals(const DeliveryHeader& h)
{
    LblSubAmnt->setText(m2(h.SUBAMNT));
    // A field that has focus is not rewritten, so a discount being typed is not replaced halfway
    // through.
    if (!DBEDisPer->hasFocus()) DBEDisPer->setText(m4(h.DISPER));
    if (!DBEDisVal->hasFocus()) DBEDisVal->setText(m2(h.DISVAL));
    LblAmount->setText(m2(h.AMOUNT));
    // The notice shows only when DISFLG is 1; any other value clears it.
    LblDisFlg->setText(h.DISFLG == 1 ? QStringLiteral("الخصم مخفي في الطباعة") : QString());
}

void TQtyReqF::showLines()
{
    // The row count comes from the open entry first, then from the shown note, and is zero when
    // neither exists.
    const int n = quot_ ? int(quot_->lines.size()) : shown_ ? int(shown_->lines.size()) : 0;
    fillGridLines(Grid, n, [this](int row) { showLine(row); });
    showCurrentLine();
}

void TQtyReqF::showLine(int row)
{
    QString descr, unit;
    // gridRowLine supplies the row's line from whichever source is active, together with its
    // description and unit text. A null result leaves the row untouched.
    const DeliveryLine* l = gridRowLine(s_, quot_.get(), shown_, row, descr, unit);
    if (!l) return;
    // The four listed columns are the ones made editable. The last argument is true for a row
    // without an item number.
    fillGridRow(Grid, row, {l->ITEMNO, descr, QString::number(l->UINDEX), unit, m4(l->QTYREQ), m4(l->UPRICE), m2(l->value())},
                {ColItem, ColUIndex, ColQty, ColPrice}, l->ITEMNO.trimmed().isEmpty());
}

void TQtyReqF::showCurrentLine()
{
    const int row = Grid->currentRow();
    const DeliveryLine* l = nullptr;
    // The row is bounds-checked against whichever source is active; the open entry takes
    // precedence over the shown note.
    if (quot_ && row >= 0 && row < quot_->lines.size()) l = &quot_->lines[row];
    else if (!quot_ && shown_ && row >= 0 && row < shown_->lines.size()) l = &shown_->lines[row];
    std::optional<masters::Item> item;
    // A row without an item number, or an item that is not found, clears both labels.
    if (l && !l->ITEMNO.trimmed().isEmpty()) item = masters::ItemRepository(s_).find(l->ITEMNO.trimmed());
    LblOnHand->setText(item ? format2(item->ONHAND.toDecimal()) + QLatin1Char(' ') + item->SUBUNIT.trimmed() : QString());
    LblLocation->setText(item ? item->LOCATION : QString());
}

void TQtyReqF::showDocument(int number)
{
    shown_.reset();
    // A number of zero or less loads nothing, which leaves the screen blank.
    if (number > 0) shown_ = documents::loadDeliveryNote(s_, number);
    if (!shown_) {
        showHeader(DeliveryHeader{}, {}, {});
        // The number field is cleared explicitly so no number appears for a blank screen.
        DBEQReqNo->clear();
        showLines();
        return;
    }
    showHeader(shown_->header, shown_->accountName, shown_->telephone);
    showLines();
}

void TQtyReqF::startEntry()
{
    quot_ = std::make_unique<documents::DeliveryNote>(s_);
    shown_.reset();
    // The new note takes its number and date from the workflow entry. The empty line gives the
    // grid one row to type into.
    quot_->header.QREQNO = flow_.entry().number;
    quot_->header.TRDATE = flow_.entry().date;
    quot_->appendLine();
    QString name, tel;
    // If the new model already carries an account, its name and telephone are shown.
    if (auto a = masters::AccountRepository(s_).find(quot_->header.ACCTNO)) {
        name = a->ACCTNAME;
        tel = a->TEL;
    }
    showHeader(quot_->header, name, tel);
    // A new entry shows the logged-in user rather than the header's USERID.
    LblUser->setText(s_.UNM);
    showLines();
    setEditable(true);
    DBEAcctNo->setFocus();
    DBEAcctNo->selectAll();
}

void TQtyReqF::endEntry() { quot_.reset(); }

void TQtyReqF::afterSave()
{
    // printDocument does nothing unless the workflow is in Browse with a saved note shown.
    if (askYesNo(this, documents::text::askPrintDeliveryNote())) printDocument();
}

void TQtyReqF::accountEntered()
{
    if (!quot_ || DBEAcctNo->isReadOnly()) return;
    const QString typed = DBEAcctNo->text().trimmed();
    // Empty text is ignored, so clearing the field keeps the previous account. The same account
    // with a name already shown skips the lookup, so leaving the field again does not reselect it.
    if (typed.isEmpty() || (typed == quot_->header.ACCTNO.trimmed() && !LblAcctName->text().isEmpty())) return;
    const Outcome o = quot_->selectAccount(typed);
    // On refusal, focus returns to the account field so the operator can correct it.
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo->setFocus();
        return;
    }
    // The name and telephone come from the master record of the account the model stored, not from
    // the typed text.
    if (auto a = masters::AccountRepository(s_).find(quot_->header.ACCTNO)) {
        LblAcctName->setText(a->ACCTNAME);
        LblTel->setText(a->TEL);
    }
}

void TQtyReqF::discountPercentEntered()
{
    if (!quot_ || DBEDisPer->isReadOnly()) return;
    // The true flag marks the percent as the field just left; the call with false does the same
    // for the value. The helper gets both setters and a reader of the header's current pair.
    takeDiscountField(
        this, DBEDisPer, DBEDisVal, true, [this](core::Fixed<4> p) { return quot_->setDiscountPercent(p); },
        [this](Money v) { return quot_->setDiscountValue(v); },
        [this] { return std::pair{quot_->header.DISPER, quot_->header.DISVAL}; });
    // Redrawing rewrites both discount fields with the model's figures, since neither holds focus
    // any more.
    showTotals(quot_->header);
}

void TQtyReqF::discountValueEntered()
{
    if (!quot_ || DBEDisVal->isReadOnly()) return;
    takeDiscountField(
        this, DBEDisPer, DBEDisVal, false, [this](core::Fixed<4> p) { return quot_->setDiscountPercent(p); },
        [this](Money v) { return quot_->setDiscountValue(v); },
        [this] { return std::pair{quot_->header.DISPER, quot_->header.DISVAL}; });
    showTotals(quot_->header);
}

void TQtyReqF::toggleDiscountHiding()
{
    // A false result from the model means nothing changed, so nothing is redrawn.
    if (!quot_ || !quot_->toggleDiscountHiding()) return;
    showTotals(quot_->header);
}

void TQtyReqF::appendRow()
{
    appendGridLine(Grid, *quot_, [this](int row) { showLine(row); });
}

bool TQtyReqF::postRow(int row, int column)
{
    // Rows past the model's lines are accepted without posting.
    if (row < 0 || row >= quot_->lines.size()) return true;
    // Only item, unit index, quantity and price are posted; leaving the description, unit or value
    // column always succeeds.
    if (column != ColItem && column != ColUIndex && column != ColQty && column != ColPrice) return true;
    // The model is updated through a copy, so it stays unchanged until postLine accepts the edit.
    DeliveryLine edited = quot_->lines[row];
    const auto cell = [&](int c) { return Grid->item(row, c) ? Grid->item(row, c)->text() : QString(); };
    edited.ITEMNO = cell(ColItem).trimmed();
    // Any text other than "2", empty text included, gives unit 1.
    edited.UINDEX = cell(ColUIndex).trimmed() == QLatin1String("2") ? 2 : 1;
    const auto qty = parsed<Qty>(cell(ColQty));
    const auto price = parsed<Price>(cell(ColPrice));
    const DeliveryLine held = quot_->lines[row];
    const auto refuse = [&](const QString& message, int at, const QString& was) {
        return refuseCell(this, Grid, row, at, was, message);
    };
    // Quantity is checked before price. A failed parse goes to refuseCell with the column and the
    // held value as text, and its result is what takeCell receives.
    if (!qty) return refuse(documents::text::badQuantity(), ColQty, m4(held.QTYREQ));
    if (!price) return refuse(documents::text::badPrice(), ColPrice, m4(held.UPRICE));
    edited.QTYREQ = *qty;
    edited.UPRICE = *price;
    const Outcome o = quot_->postLine(row, edited, quot_->lineBefore(row));
    if (!o.ok) {
        // A failure without a message lets focus leave with no prompt.
        if (o.message.isEmpty()) return true;
        showOutcome(this, o);
        // After a refusal the cursor is put back on the cell being left.
        Grid->setCurrentCell(row, column);
        return false;
    }
    // A successful outcome may still carry a message, which is shown here.
    showOutcome(this, o);
    showLine(row);
    // Posting the last row appends a fresh one, so a blank row always follows. For example, with
    // three lines, posting row 2 adds row 3.
    if (row == quot_->lines.size() - 1) appendRow();
    showTotals(quot_->header);
    showCurrentLine();
    return true;
}

void TQtyReqF::deleteLine()
{
    if (!quot_ || !removeCurrentLine(Grid, *quot_, [this] { appendRow(); })) return;
    showTotals(quot_->header);
}

void TQtyReqF::moveInGrid(int row, int col)
{
    if (!quot_) return;
    // Totals are recomputed before moving so the footer is current whenever Enter advances.
    quot_->recomputeTotals();
    showTotals(quot_->header);
    // Enter walks through the four editable columns and appends a row past the end of the last
    // line.
    Grid->moveAlongLine(row, col, {ColItem, ColUIndex, ColQty, ColPrice}, [this] { appendRow(); });
}

void TQtyReqF::search()
{
    // Any open cell is finished first. If the grid refuses the cell, the search does not open.
    if (!quot_ || !Grid->finishEditing()) return;
    // The widget with focus decides whether an account or an item is searched.
    if (DBEAcctNo->hasFocus()) {
        if (const auto acct = searchAccount(s_, this)) {
            DBEAcctNo->setText(*acct);
            accountEntered();
        }
    } else if (Grid->hasFocus() || Grid->isAncestorOf(focusWidget())) {
        // The chosen item is written into the item column and posted through postRow, like a typed
        // item.
        searchItemIntoGrid(s_, this, Grid, ColItem, [this](int r, int c) { return postRow(r, c); });
    }
}

void TQtyReqF::enterLineTotal()
{
    if (!quot_ || !Grid->finishEditing()) return;
    const int row = Grid->currentRow();
    // There must be a current row that maps to a model line.
    if (row < 0 || row >= quot_->lines.size()) return;
    // TTrnSrchF serves here only as a text prompt; empty text cancels.
    TTrnSrchF prompt(this);
    prompt.setWindowTitle(documents::text::enterLineTotal());
    prompt.exec();
    const QString typed = prompt.text();
    if (typed.isEmpty()) return;
    // The raw text goes to the model, and the outcome is shown whether it succeeds or fails before
    // the row and totals are redrawn.
    showOutcome(this, quot_->setLineTotal(row, typed));
    showLine(row);
    showTotals(quot_->header);
}

void TQtyReqF::openItemFile()
{
    const int row = Grid->currentRow();
    QString itemNo;
    // The item file can be opened in browse mode too, taking the item from the shown note.
    if (quot_ && row >= 0 && row < quot_->lines.size()) itemNo = quot_->lines[row].ITEMNO;
    else if (shown_ && row >= 0 && row < shown_->lines.size()) itemNo = shown_->lines[row].ITEMNO;
    TStockF f(s_, this);
    if (!itemNo.trimmed().isEmpty()) f.positionOn(itemNo.trimmed());
    f.exec();
}

std::unique_ptr<documents::DocumentWriter> TQtyReqF::voidWriter() { return std::make_unique<documents::DeliveryNoteWriter>(s_); }

void TQtyReqF::printDocument()
{
    // Printing needs Browse mode and a loaded note.
    if (flow_.state() != documents::State::Browse || !shown_) return;
    const bool arabic = askYesNo(this, documents::text::askArabicDescriptions());
    // The checkbox decides whether prices are left off this print.
    printAtOnce(this, documents::layoutDeliveryNote(s_, *shown_, arabic, CBHide->isChecked()));
}

void TQtyReqF::focusField(const QString& field)
{
    // Field names reported in outcomes map to widgets; any other name sends focus to the grid.
    if (field == QLatin1String("ACCTNO")) DBEAcctNo->setFocus();
    else if (field == QLatin1String("DISVAL")) DBEDisVal->setFocus();
    else if (field == QLatin1String("TRDATE")) DBEDate->setFocus();
    else Grid->setFocus();
}

bool TQtyReqF::hasUnsavedWork() const
{
    if (!quot_) return false;
    // Any line with an item number counts as unsaved work. Without one, an open cell editor or a
    // typed customer name also counts.
    for (const DeliveryLine& l : quot_->lines)
        if (!l.ITEMNO.trimmed().isEmpty()) return true;
    return Grid->editing() || !DBECustName->text().trimmed().isEmpty();
}

bool TQtyReqF::finishEdits() { return !quot_ || Grid->finishEditing(); }

bool TQtyReqF::saveEntry()
{
    DeliveryHeader& h = quot_->header;
    // The typed header fields are copied into the model only at the save. The account is replaced
    // only when the text differs from the stored one.
    h.CUSTNAME = DBECustName->text().trimmed();
    h.LOCAT = DBELocat->text().trimmed();
    h.REFNO = DBERefNo->text().trimmed();
    if (DBEAcctNo->text().trimmed() != h.ACCTNO.trimmed()) h.ACCTNO = DBEAcctNo->text().trimmed();
    const Outcome c = quot_->checkSave();
    // Totals are redrawn after the check, whether it passes or fails.
    showTotals(h);
    if (!c.ok) {
        showOutcome(this, c);
        focusField(c.field);
        return false;
    }
    showOutcome(this, c); // the credit limit warns and the save goes on
    // Each declined question leaves the entry open, with nothing written.
    if (!confirmDate(h.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    // The confirmed date is kept for the workflow's next entry.
    flow_.entry().date = h.TRDATE;
    documents::DeliveryNoteWriter writer(s_, *quot_);
    const documents::SaveResult r = flow_.save(writer);
    if (!r.ok()) {
        // A failed save may have no message; focus still goes to the field it names.
        if (!r.message.isEmpty()) showError(this, r.message);
        focusField(r.field);
        return false;
    }
    return true;
}

} // namespace kv::ui
