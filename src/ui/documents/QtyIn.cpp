/*
 * Runs the purchase invoice screen: entry of a supplier's bill with its header, landed costs,
 * lines and totals, browsing of saved invoices, and two edits of a saved invoice (corrected unit
 * costs with notes, and taking the VAT out). The window holds either an invoice under entry (inv_,
 * from startEntry to endEntry) or a loaded saved invoice (shown_), and most show methods branch on
 * which one is set. Field-leave hooks and grid callbacks push each typed value into inv_ and then
 * redraw the totals and lines. The cost edit is a separate browse-time mode flagged by costEdit_,
 * with typed costs kept in costs_ by line number until saveCosts writes them. The right R21
 * controls whether costs and amounts are seen at all.
 */
#include "ui/documents/QtyIn.h"

#include "core/Rights.h"
#include "db/Connection.h"
#include "documents/Fields.h"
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
#include "ui/masters/Stock.h"
#include "ui/tools/Printing.h"

#include <QAction>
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
#include <QToolBar>

namespace kv::ui {

using core::Money;
using core::Price;
using core::Qty;
using documents::Outcome;
using documents::PurchaseHeader;
using documents::PurchaseLine;

TQtyInF::TQtyInF(core::Session& session, QWidget* parent)
    : DocumentWindow(session, documents::purchaseInvoiceKind(), parent)
    , showsCost_(session.allowed(core::Right::R21))
{
    setWindowTitle(documents::text::purchaseCaption());
    s_.mDType = QStringLiteral("Entry Voucher");
    buildHeader();
    buildGrid();
    buildTotals();

    using masters_ui::addCommand;
    bar_->addSeparator();
    SBView2 = addCommand(bar_, QStringLiteral("بحث بالمرجع"), QStringLiteral("SBView2"), {}, [this] { referenceSearch(); });
    SBEdit = addCommand(bar_, QStringLiteral("تعديل"), QStringLiteral("SBEdit"), {}, [this] { startCostEdit(); });
    SBCommit = addCommand(bar_, QStringLiteral("حفظ أسعار التكلفة"), QStringLiteral("SBCommit"), {}, [this] { saveCosts(); });
    SBReNum = addCommand(bar_, QStringLiteral("اسبعاد الضريبة"), QStringLiteral("SBReNum"), {}, [this] { excludeVat(); });
    SBStock = addCommand(bar_, QStringLiteral("الأصناف F9"), QStringLiteral("SBStock"), QKeySequence(Qt::Key_F9),
                         [this] { openItemFile(); });
    SBEdit->setVisible(showsCost_);
    SBCommit->setVisible(showsCost_);

    const std::pair<QKeySequence, void (TQtyInF::*)()> keys[] = {
        {QKeySequence(Qt::Key_F1), &TQtyInF::readBarcode},
        {QKeySequence(Qt::Key_F3), &TQtyInF::enterLineTotal},
        {QKeySequence(Qt::Key_F4), &TQtyInF::search},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), &TQtyInF::deleteLine},
    };
    // Each member pointer is copied into its own lambda, so each shortcut calls its own handler on
    // this window.
    for (const auto& [key, run] : keys) addShortcuts(this, s_, {{key, [this, run = run] { (this->*run)(); }}});

    // Figures are laid out left-to-right inside the right-to-left form so that digits and signs
    // read in their usual order.
    for (QLabel* figure : {LblTotlCst, LblTFCost, LblFCostSR, LblSubAmnt, LblAmount, LblVTax, LblInvTot, LblLCost, LblLAmnt, LblQIn})
        figure->setLayoutDirection(Qt::LeftToRight);
    for (QLineEdit* figure : {DBEXRate, DBECustm, DBEClrnc, DBEFrght, DBEDlvry, DBEOthrs, DBEDisVal}) prepareFigureEdit(figure);

    EnterMovesNext::install(this);
    resize(1180, 680);
    // Opened last, because the workflow may show a document at once, and that needs every widget
    // built above.
    openWorkflow();
}

TQtyInF::~TQtyInF() = default;

void TQtyInF::buildHeader()
{
    auto* g = new QGridLayout;
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    LblBranch = new QLabel(QStringLiteral("فرع: ") + s_.mvBrNm.trimmed(), this);
    LblBranch->setObjectName(QStringLiteral("LblBranch"));
    DBEInvIn = edit(this, QStringLiteral("DBEInvIn"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    DBRGTirms = new QComboBox(this);
    DBRGTirms->setObjectName(QStringLiteral("DBRGTirms"));
    // Each payment-terms entry carries its number 0–3 as item data. showHeader relies on this
    // range when it maps TIRMS to an index.
    for (int t = 0; t <= 3; ++t) DBRGTirms->addItem(documents::purchaseTermsText(t), t);
    DBEAcctNo = edit(this, QStringLiteral("DBEAcctNo"), 9, 130);
    DBESuppName = edit(this, QStringLiteral("DBESuppName"), 40);
    LblTel = display(this, QStringLiteral("LblTel"), 110);
    DBEAcctNo2 = edit(this, QStringLiteral("DBEAcctNo2"), 9, 130);
    LblAcctNam2 = display(this, QStringLiteral("LblAcctNam2"), 240);
    DBERefNo = edit(this, QStringLiteral("DBERefNo"), 12, 130);
    DBEPOrdNo = edit(this, QStringLiteral("DBEPOrdNo"), 9, 90);
    DBETaxCode = edit(this, QStringLiteral("DBETaxCode"), 20, 170);
    DBLCSalRep = new QComboBox(this);
    DBLCSalRep->setObjectName(QStringLiteral("DBLCSalRep"));
    // The first entry is blank with empty data, so index 0 means "no representative". showHeader
    // falls back to it when the saved id is not found.
    DBLCSalRep->addItem(QString(), QString());
    for (const masters::Salesman& m : masters::SalesmanRepository(s_).list())
        DBLCSalRep->addItem(m.SALRID + QStringLiteral(" - ") + m.NAME, m.SALRID);
    DBENotes = edit(this, QStringLiteral("DBENotes"), 80);
    LblStatus = new QLabel(this);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    DBEXRate = edit(this, QStringLiteral("DBEXRate"), 12, 110);
    DBECustm = edit(this, QStringLiteral("DBECustm"), 14, 110);
    DBEClrnc = edit(this, QStringLiteral("DBEClrnc"), 14, 110);
    DBEFrght = edit(this, QStringLiteral("DBEFrght"), 14, 110);
    DBEDlvry = edit(this, QStringLiteral("DBEDlvry"), 14, 110);
    DBEOthrs = edit(this, QStringLiteral("DBEOthrs"), 14, 110);
    LblTotlCst = display(this, QStringLiteral("LblTotlCst"));
    LblTFCost = display(this, QStringLiteral("LblTFCost"));
    LblFCostSR = display(this, QStringLiteral("LblFCostSR"));

    g->setColumnStretch(3, 1);
    g->addWidget(caption("رقــم الـسـنـد"), 0, 0);
    g->addWidget(DBEInvIn, 0, 1);
    g->addWidget(caption("الـتـــاريــــخ"), 0, 2);
    g->addWidget(DBEDate, 0, 3, Qt::AlignRight);
    g->addWidget(caption("طريقة السداد"), 0, 4);
    g->addWidget(DBRGTirms, 0, 5);
    g->addWidget(LblBranch, 0, 6);
    g->addWidget(LblStatus, 0, 7);

    g->addWidget(caption("رقــم الـمـــورد"), 1, 0);
    g->addWidget(DBEAcctNo, 1, 1);
    g->addWidget(caption("اســم الـمـــورد"), 1, 2);
    g->addWidget(DBESuppName, 1, 3);
    g->addWidget(caption("الهاتف"), 1, 4);
    g->addWidget(LblTel, 1, 5);
    g->addWidget(caption("الرقـم الضريبي"), 1, 6);
    g->addWidget(DBETaxCode, 1, 7);

    g->addWidget(caption("الحساب المدين"), 2, 0);
    g->addWidget(DBEAcctNo2, 2, 1);
    g->addWidget(LblAcctNam2, 2, 2, 1, 2);
    g->addWidget(caption("رقــم المـرجــع"), 2, 4);
    g->addWidget(DBERefNo, 2, 5);
    g->addWidget(caption("أمر الشراء"), 2, 6);
    g->addWidget(DBEPOrdNo, 2, 7);

    g->addWidget(caption("ملاحـظــــات"), 3, 0);
    g->addWidget(DBENotes, 3, 1, 1, 3);
    g->addWidget(caption("مندوب مشتريات"), 3, 4);
    g->addWidget(DBLCSalRep, 3, 5, 1, 3);
    body->addLayout(g);

    // Exchange rate and the costs spread over the lines.
    auto* c = new QGridLayout;
    const std::pair<const char*, QWidget*> cells[] = {
        {"سعر التحويـل", DBEXRate}, {"جمـــارك", DBECustm}, {"تخـليــص", DBEClrnc}, {"شــــحـن", DBEFrght},
        {"توصـيــل", DBEDlvry},     {"مصاريف أخرى", DBEOthrs}, {"تكلفة مضافـة", LblTotlCst},
        {"التكلفة (أجنبي)", LblTFCost}, {"التكلفة (ريال)", LblFCostSR}};
    // The caption sits in row 0 and its widget in row 1 of the same column, so the costs read as a
    // one-row table.
    int col = 0;
    for (const auto& [text, w] : cells) {
        c->addWidget(new QLabel(QString::fromUtf8(text), this), 0, col, Qt::AlignCenter);
        c->addWidget(w, 1, col++);
    }
    body->addLayout(c);

    masters_ui::onLeave(DBEAcctNo, [this] { accountEntered(); });
    masters_ui::onLeave(DBEAcctNo2, [this] { debitAccountEntered(); });
    masters_ui::onLeave(DBERefNo, [this] { referenceEntered(); });
    masters_ui::onLeave(DBEPOrdNo, [this] { orderEntered(); });
    for (QLineEdit* e : {DBEXRate, DBECustm, DBEClrnc, DBEFrght, DBEDlvry, DBEOthrs})
        masters_ui::onLeave(e, [this] { ratesEntered(); });
    // guarded wraps the handler with the session so that a failure inside termsChosen is handled
    // there and does not escape the slot.
    connect(DBRGTirms, &QComboBox::activated, this, [this](int index) { guarded(this, &s_, [&] { termsChosen(index); }); });
}

void TQtyInF::buildGrid()
{
    Grid = new EntryGrid(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("رقم الصـنف"), QStringLiteral("بـيــان الصــنـف"), QString(),
                                     QStringLiteral("الوحـدة"), QStringLiteral("الكميـة"), QStringLiteral("سعر الوحدة"),
                                     QStringLiteral("المبــــلـغ")});
    QHeaderView* header = Grid->horizontalHeader();
    header->setMinimumSectionSize(24);
    header->setSectionResizeMode(ColDescr, QHeaderView::Stretch);
    const QFontMetrics cellText(Grid->font());
    // Each figure column is sized to a 13-character figure in the grid's font plus 14 pixels of
    // padding, so eight digits and four decimals fit.
    const int figure = cellText.horizontalAdvance(QStringLiteral("99999999.9999")) + 14;
    for (int c = ColUnit; c < ColumnCount; ++c) Grid->setColumnWidth(c, figure);
    // The item column is at least 100 pixels, or wide enough for a 14-digit item number if that is
    // wider.
    Grid->setColumnWidth(ColItem, std::max(100, cellText.horizontalAdvance(QStringLiteral("99999999999999")) + 14));
    Grid->setColumnWidth(ColUIndex, 30);
    const bool oneUnit = s_.gSelUnit == QLatin1String("1");
    // The unit-index column is hidden only when the one-unit setting is exactly "1".
    Grid->setColumnHidden(ColUIndex, oneUnit);
    // Costs are for those with the cost right.
    Grid->setColumnHidden(ColCost, !showsCost_);
    Grid->setColumnHidden(ColValue, !showsCost_);
    Grid->entryColumn = ColItem;
    // The grid takes input only while an invoice is under entry or a cost edit is open. At any
    // other time it stays read-only even when edit triggers are on.
    Grid->active = [this] { return inv_ != nullptr || costEdit_; };
    Grid->takeCell = [this](int r, int c) { return cellEdited(r, c); };
    Grid->moveNext = [this](int r, int c) { moveInGrid(r, c); };
    body->addWidget(Grid, 1);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { showCurrentLine(); });

    auto* panel = new QHBoxLayout;
    LblDescr = display(this, QStringLiteral("LblDescr"), 260);
    LblLCost = display(this, QStringLiteral("LblLCost"));
    LblLAmnt = display(this, QStringLiteral("LblLAmnt"));
    DBEEDate = edit(this, QStringLiteral("DBEEDate"), 10, 110);
    DBEEDate->setLayoutDirection(Qt::LeftToRight);
    DBEEDate->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    LblQIn = display(this, QStringLiteral("LblQIn"));
    panel->addWidget(LblDescr, 1);
    auto* costCaption = new QLabel(QStringLiteral("التكلفة"), this);
    auto* valueCaption = new QLabel(QStringLiteral("القيمة"), this);
    panel->addWidget(costCaption);
    panel->addWidget(LblLCost);
    panel->addWidget(valueCaption);
    panel->addWidget(LblLAmnt);
    panel->addWidget(new QLabel(QStringLiteral("Expiry date"), this));
    panel->addWidget(DBEEDate);
    panel->addWidget(new QLabel(QStringLiteral("Base Units"), this));
    panel->addWidget(LblQIn);
    body->addLayout(panel);
    // The per-line cost and value captions follow the same cost right as the grid columns.
    for (QWidget* w : std::initializer_list<QWidget*>{costCaption, LblLCost, valueCaption, LblLAmnt}) w->setVisible(showsCost_);
    masters_ui::onLeave(DBEEDate, [this] { expiryEntered(); });
}

void TQtyInF::buildTotals()
{
    auto* t = new QGridLayout;
    LblSubAmnt = display(this, QStringLiteral("LblSubAmnt"));
    DBEDisVal = edit(this, QStringLiteral("DBEDisVal"), 14, 130);
    LblAmount = display(this, QStringLiteral("LblAmount"));
    LblVTax = display(this, QStringLiteral("LblVTax"));
    LblVatPer = new QLabel(this);
    LblVatPer->setObjectName(QStringLiteral("LblVatPer"));
    LblInvTot = display(this, QStringLiteral("LblInvTot"));
    const std::pair<const char*, QWidget*> cells[] = {{"الإجـمــــــــالي", LblSubAmnt}, {"الخـصـــــــــــم", DBEDisVal},
                                                      {"صافي المـبـلـغ", LblAmount},    {"ضريبة مضافة", LblVTax},
                                                      {"قـيـمـة التــوريـــد", LblInvTot}};
    int col = 0;
    for (const auto& [text, w] : cells) {
        t->addWidget(new QLabel(QString::fromUtf8(text), this), 0, col, Qt::AlignCenter);
        t->addWidget(w, 1, col++);
    }
    t->addWidget(LblVatPer, 1, col++);
    LblCostValCaption = new QLabel(QStringLiteral("التكلفة المصححة"), this);
    LblCostVal = display(this, QStringLiteral("LblCostVal"));
    LblCostVal->setLayoutDirection(Qt::LeftToRight);
    t->addWidget(LblCostValCaption, 0, col, Qt::AlignCenter);
    t->addWidget(LblCostVal, 1, col);
    // Hidden until showCostValue finds that there is a corrected cost to show.
    LblCostValCaption->hide();
    LblCostVal->hide();
    QFont big = LblInvTot->font();
    big.setBold(true);
    LblInvTot->setFont(big);
    body->addLayout(t);
    // Without the cost right, the sub-total, the discount, the net amount and the foreign cost are
    // all hidden. Only the VAT and the supply total stay.
    for (QWidget* w : std::initializer_list<QWidget*>{LblSubAmnt, DBEDisVal, LblAmount, LblTFCost}) w->setVisible(showsCost_);

    auto* info = new QHBoxLayout;
    LblUser = new QLabel(this);
    LblUser->setObjectName(QStringLiteral("LblUser"));
    LblPosted = new QLabel(this);
    LblPosted->setObjectName(QStringLiteral("LblPosted"));
    info->addStretch(1);
    info->addWidget(LblUser);
    info->addSpacing(16);
    info->addWidget(LblPosted);
    body->addLayout(info);
    masters_ui::onLeave(DBEDisVal, [this] { ratesEntered(); });
}

void TQtyInF::setEditable(bool editable)
{
    const documents::Buttons b = flow_.buttons();
    // The number and the date need both the entry to be editable and the workflow's buttons to
    // allow them. Editable alone is not enough.
    DBEInvIn->setReadOnly(!(editable && b.numberEditable));
    DBEDate->setReadOnly(!(editable && b.dateEditable));
    for (QLineEdit* e : {DBEAcctNo, DBESuppName, DBERefNo, DBEPOrdNo, DBENotes, DBETaxCode, DBEXRate, DBECustm, DBEClrnc,
                         DBEFrght, DBEDlvry, DBEOthrs, DBEDisVal, DBEEDate})
        e->setReadOnly(!editable);
    // The debit account stays read-only when the invoice under entry fixes it. With no invoice it
    // follows editable alone.
    DBEAcctNo2->setReadOnly(!editable || (inv_ && inv_->debitAccountFixed()));
    DBRGTirms->setEnabled(editable);
    DBLCSalRep->setEnabled(editable);
    Grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    LblBranch->setStyleSheet(editable ? QStringLiteral("QLabel { color: red; }") : QString());
}

void TQtyInF::refreshCommands()
{
    // The cost edit counts as not browsing, so reference search and printing are shut while costs
    // are typed.
    const bool browse = flow_.state() == documents::State::Browse && !costEdit_;
    const bool any = browse && shown_ && !shown_->invoice.header.isVoid();
    SBView2->setEnabled(browse);
    // Invoice number 1 is never offered for a cost edit. showCostValue makes the same exclusion.
    SBEdit->setEnabled(any && showsCost_ && shown_->invoice.header.INVIN != 1);
    SBCommit->setEnabled(costEdit_);
    SBReNum->setEnabled(any && !shown_->invoice.header.VTAX.isZero() && s_.allowed(core::Right::T01));
    // During a cost edit every navigation, insert, print and view command is disabled, so the
    // typed costs cannot be lost by moving to another document. SBDelete is tested for null before
    // use.
    if (costEdit_) {
        for (QAction* a : {SBInsert, SBView, SBPrint, SBFirst, SBPrior, SBNext, SBLast, SBView2, SBEdit, SBReNum})
            a->setEnabled(false);
        if (SBDelete) SBDelete->setEnabled(false);
    }
}

// --- Showing --------------------------------------------------------------------------------------

void TQtyInF::showHeader(const PurchaseHeader& h, const QString& acctName)
{
    DBEInvIn->setText(numberText(h.INVIN));
    // A header with no valid date, such as the empty one used for "no document", shows today's
    // date.
    DBEDate->setDate(h.TRDATE.isValid() ? h.TRDATE : QDate::currentDate());
    // A terms value outside 0–3 clears the selection (index -1) rather than picking a wrong entry.
    DBRGTirms->setCurrentIndex(h.TIRMS >= 0 && h.TIRMS <= 3 ? h.TIRMS : -1);
    DBEAcctNo->setText(h.ACCTNO);
    // A blank supplier name on the header is replaced by the account name from the caller, which
    // is empty when the caller had none.
    DBESuppName->setText(h.SUPPNAME.trimmed().isEmpty() ? acctName : h.SUPPNAME);
    DBETaxCode->setText(h.TAXCODE);
    DBEAcctNo2->setText(h.ACCTNO2);
    QString name2, tel;
    // The debit account's name and the supplier's phone are looked up afresh from the account file
    // each time. Nothing on the header stores them.
    if (!h.ACCTNO2.trimmed().isEmpty())
        if (auto a = masters::AccountRepository(s_).find(h.ACCTNO2.trimmed())) name2 = a->ACCTNAME;
    if (!h.ACCTNO.trimmed().isEmpty())
        if (auto a = masters::AccountRepository(s_).find(h.ACCTNO.trimmed())) tel = a->TEL;
    LblAcctNam2->setText(name2);
    LblTel->setText(tel);
    DBERefNo->setText(h.REFNO);
    DBEPOrdNo->setText(numberText(h.PORDNO));
    DBENotes->setText(h.NOTES);
    const int sal = DBLCSalRep->findData(h.SALRID.trimmed());
    DBLCSalRep->setCurrentIndex(sal < 0 ? 0 : sal);
    DBEXRate->setText(format4(h.XRATE.toDecimal()));
    DBECustm->setText(m2(h.CUSTM));
    DBEClrnc->setText(m2(h.CLRNC));
    DBEFrght->setText(m2(h.FRGHT));
    DBEDlvry->setText(m2(h.DLVRY));
    DBEOthrs->setText(m2(h.OTHRS));
    LblStatus->setText(h.isVoid() ? documents::text::voidInvoice() : QString());
    LblUser->setText(h.USERID.trimmed());
    LblPosted->setText(QStringLiteral("قـيـد الترحـيـل: ") + QString::number(h.POSTED));
    showTotals(h);
}

void TQtyInF::showTotals(const PurchaseHeader& h)
{
    LblTotlCst->setText(m2(h.landedCosts()));
    LblTFCost->setText(m2(h.TFCOST));
    // The cost in local currency is the exchange rate times the foreign cost, kept to two
    // decimals; for example a rate of 3.75 times 1,000.00 gives 3,750.00.
    LblFCostSR->setText(m2(core::mul<2>(h.XRATE, h.TFCOST)));
    LblSubAmnt->setText(m2(h.SUBAMNT));
    // The discount is left alone while it has focus, so a redraw of the totals does not overwrite
    // what the user is typing.
    if (!DBEDisVal->hasFocus()) DBEDisVal->setText(m2(h.DISVAL));
    LblAmount->setText(m2(h.AMOUNT));
    LblVTax->setText(m2(h.VTAX));
    LblVatPer->setText(figureRun(QString::number(h.VATPER, 'f', 2) + QStringLiteral("%")));
    LblInvTot->setText(m2(h.INVTOT));
    showCostValue();
}

// A cost edit corrects what the goods cost, not what the supplier billed: the totals keep the
// bill (the VAT reports read it), and what the lines come to at their corrected costs shows
// beside it, while costs are typed and whenever the lines no longer come to the bill's sum.
void TQtyInF::showCostValue()
{
    Money value;
    bool show = false;
    // Only for a saved, non-void invoice other than number 1, and only for users with the cost
    // right, while no entry is open.
    if (!inv_ && shown_ && showsCost_ && shown_->invoice.header.INVIN != 1 && !shown_->invoice.header.isVoid()) {
        for (const PurchaseLine& l : shown_->invoice.lines) {
            PurchaseLine now = l;
            // A cost typed in the edit replaces the saved one for that line, matched by line
            // number. Lines with no typed cost keep their saved cost.
            if (costEdit_) now.UCOST = costs_.value(l.LNO, l.UCOST);
            value += now.value();
        }
        // Outside the edit, the figure shows only when the lines at their costs no longer add up
        // to the saved sub-total. For example, lines worth 100.00 and 50.00 against a sub-total of
        // 150.00 stay hidden.
        show = costEdit_ || value != shown_->invoice.header.SUBAMNT;
    }
    LblCostValCaption->setVisible(show);
    LblCostVal->setVisible(show);
    LblCostVal->setText(show ? m2(value) : QString());
}

// The grid from the invoice under entry, or from the invoice shown.
void TQtyInF::showLines()
{
    // The row count comes from the entry invoice first, then the shown one, else zero, which gives
    // an empty grid after "no document".
    const int n = inv_ ? int(inv_->lines.size()) : shown_ ? int(shown_->invoice.lines.size()) : 0;
    {
        EntryGrid::Filling filling(Grid);
        Grid->setRowCount(n);
        for (int i = 0; i < n; ++i) showLine(i);
    }
    // Lands on the last row. Under entry this is the blank line waiting to be typed.
    if (n > 0) Grid->setCurrentCell(n - 1, ColItem);
    showCurrentLine();
}

void TQtyInF::showLine(int row)
{
    const PurchaseLine* l = nullptr;
    QString descr, unit;
    // Under entry, the description and unit come from the item file: SUBUNIT when the unit index
    // is 2, UNIT otherwise. A saved invoice uses the texts loaded with it.
    if (inv_ && row < inv_->lines.size()) {
        l = &inv_->lines[row];
        if (!l->ITEMNO.trimmed().isEmpty())
            if (auto it = masters::ItemRepository(s_).find(l->ITEMNO.trimmed())) {
                descr = it->DESCR;
                unit = l->UINDEX == 2 ? it->SUBUNIT : it->UNIT;
            }
    } else if (shown_ && row < shown_->invoice.lines.size()) {
        l = &shown_->invoice.lines[row];
        descr = shown_->descriptions.value(row);
        unit = shown_->units.value(row);
    }
    if (!l) return;
    EntryGrid::Filling filling(Grid);
    const bool blank = l->ITEMNO.trimmed().isEmpty();
    // In the cost edit, the typed cost, if there is one, drives both the cost cell and the line
    // value.
    const Price cost = costEdit_ ? costs_.value(l->LNO, l->UCOST) : l->UCOST;
    PurchaseLine shownLine = *l;
    shownLine.UCOST = cost;
    const QString cells[ColumnCount] = {l->ITEMNO, descr, QString::number(l->UINDEX), unit, m4(l->QTYIN), m4(cost),
                                        m2(shownLine.value())};
    for (int c = 0; c < ColumnCount; ++c) {
        // A line with no item shows only its item, unit-index and quantity cells, so the blank
        // entry line has no stray figures in it.
        auto* item = new QTableWidgetItem(blank && c != ColItem && c != ColUIndex && c != ColQty ? QString() : cells[c]);
        // Under the cost edit only the cost is typed.
        const bool typed = costEdit_ ? c == ColCost : (c == ColItem || c == ColUIndex || c == ColQty || c == ColCost);
        if (!typed) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (c != ColDescr && c != ColUnit) item->setTextAlignment(Qt::AlignCenter);
        Grid->setItem(row, c, item);
    }
}

void TQtyInF::showCurrentLine()
{
    const int row = currentRow();
    const PurchaseLine* l = nullptr;
    if (inv_ && row >= 0 && row < inv_->lines.size()) l = &inv_->lines[row];
    else if (!inv_ && shown_ && row >= 0 && row < shown_->invoice.lines.size()) l = &shown_->invoice.lines[row];
    // With no line, or a blank one, the detail panel is emptied. The expiry field is kept if it
    // has focus.
    if (!l || l->ITEMNO.trimmed().isEmpty()) {
        for (QLabel* x : {LblDescr, LblLCost, LblLAmnt, LblQIn}) x->clear();
        if (!DBEEDate->hasFocus()) DBEEDate->clear();
        return;
    }
    QString descr;
    if (inv_) {
        if (auto it = masters::ItemRepository(s_).find(l->ITEMNO.trimmed())) descr = it->DESCR;
    } else {
        descr = shown_->descriptions.value(row);
    }
    LblDescr->setText(descr);
    // Under entry the landed cost is worked out; a saved line holds it.
    const Price lcost = inv_ ? inv_->landedCostOf(*l) : l->UCOST;
    LblLCost->setText(m4(lcost));
    // The line's landed amount is the landed cost times the quantity, to two decimals.
    LblLAmnt->setText(m2(core::mul<2>(lcost, l->QTYIN)));
    if (!DBEEDate->hasFocus()) DBEEDate->setText(formatTypedDate(l->EDATE));
    LblQIn->setText(m2(Money::fromDecimal(l->QIN.toDecimal())));
}

void TQtyInF::showDocument(int number)
{
    shown_.reset();
    // A number of zero or less loads nothing. A failed load also leaves shown_ empty, and the
    // empty screen below is shown.
    if (number > 0) shown_ = documents::loadPrintedPurchase(s_, number);
    if (!shown_) {
        showHeader(PurchaseHeader{}, {});
        // The number and rate boxes are cleared, since an empty header would otherwise show a zero
        // number and a zero rate.
        DBEInvIn->clear();
        DBEXRate->clear();
        showLines();
        refreshCommands();
        return;
    }
    showHeader(shown_->invoice.header, shown_->accountName);
    showLines();
    refreshCommands();
}

// --- Entry --------------------------------------------------------------------------------------

void TQtyInF::startEntry()
{
    inv_ = std::make_unique<documents::PurchaseInvoice>(s_);
    shown_.reset();
    {
        // A delete for editing left its copy on this connection: take it up.
        db::Transaction tr(*s_.MainDB);
        inv_->takeReentry(tr);
        tr.commit();
    }
    // The number and date offered by the workflow replace whatever the taken-up copy carried.
    inv_->header.INVIN = flow_.entry().number;
    inv_->header.TRDATE = flow_.entry().date;
    // Adds the blank line at the end that the grid uses as the next line to type.
    inv_->appendLine();
    QString name;
    if (auto a = masters::AccountRepository(s_).find(inv_->header.ACCTNO.trimmed())) name = a->ACCTNAME;
    showHeader(inv_->header, name);
    // Records the account the entry started with. hasUnsavedWork compares the typed account
    // against it.
    entryAccount_ = inv_->header.ACCTNO.trimmed();
    LblUser->setText(s_.UNM);
    showLines();
    setEditable(true);
    refreshCommands();
    DBEAcctNo->setFocus();
    DBEAcctNo->selectAll();
}

void TQtyInF::endEntry()
{
    inv_.reset();
}

void TQtyInF::afterSave()
{
    if (askYesNo(this, documents::text::askPrintPurchase())) printDocument();
}

void TQtyInF::takeHeaderEdits()
{
    PurchaseHeader& h = inv_->header;
    h.INVIN = DBEInvIn->text().trimmed().toInt();
    h.TRDATE = DBEDate->date();
    h.SUPPNAME = DBESuppName->text().trimmed();
    h.TAXCODE = DBETaxCode->text().trimmed();
    h.REFNO = DBERefNo->text().trimmed();
    h.NOTES = DBENotes->text().trimmed();
    h.SALRID = DBLCSalRep->currentData().toString();
    // The stored account is replaced only when the typed one differs after trimming. Otherwise the
    // stored text stays as it was.
    if (DBEAcctNo->text().trimmed() != h.ACCTNO.trimmed()) h.ACCTNO = DBEAcctNo->text().trimmed();
    if (!inv_->debitAccountFixed()) h.ACCTNO2 = DBEAcctNo2->text().trimmed();
}

void TQtyInF::accountEntered()
{
    if (!inv_ || DBEAcctNo->isReadOnly()) return;
    const QString typed = DBEAcctNo->text().trimmed();
    // Leaving the field on the same, non-empty account with a supplier name already shown does
    // nothing, so the supplier is not selected again.
    if (typed == inv_->header.ACCTNO.trimmed() && !typed.isEmpty() && !DBESuppName->text().trimmed().isEmpty()) return;
    // The representative on screen is written to the header before selectSupplier runs.
    inv_->header.SALRID = DBLCSalRep->currentData().toString();
    const Outcome o = inv_->selectSupplier(typed);
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo->setFocus();
        return;
    }
    QString name;
    // An empty name is passed, so the supplier name comes only from the header that selectSupplier
    // filled.
    showHeader(inv_->header, name);
    showLines();
}

void TQtyInF::debitAccountEntered()
{
    if (!inv_ || DBEAcctNo2->isReadOnly()) return;
    const Outcome o = inv_->selectDebitAccount(DBEAcctNo2->text());
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo2->setFocus();
        return;
    }
    if (auto a = masters::AccountRepository(s_).find(inv_->header.ACCTNO2)) LblAcctNam2->setText(a->ACCTNAME);
}

void TQtyInF::termsChosen(int index)
{
    // Index -1 (no selection) and browse mode are ignored.
    if (!inv_ || index < 0) return;
    // Typed header fields are taken in first, so chooseTerms works on the current screen values.
    takeHeaderEdits();
    inv_->chooseTerms(documents::PurchaseTerms(index));
    DBEAcctNo->setText(inv_->header.ACCTNO);
    // When the terms leave an account on the header, that supplier is selected again so that its
    // name and tax code are refilled.
    if (!inv_->header.ACCTNO.isEmpty()) {
        inv_->selectSupplier(inv_->header.ACCTNO);
        inv_->header.TIRMS = index; // the user's choice stays
        DBESuppName->setText(inv_->header.SUPPNAME);
        DBETaxCode->setText(inv_->header.TAXCODE);
    }
}

void TQtyInF::referenceEntered()
{
    if (!inv_ || DBERefNo->isReadOnly()) return;
    inv_->header.REFNO = DBERefNo->text().trimmed();
    const Outcome o = inv_->checkReference();
    // Any message is shown, even on success, and focus returns to the reference. A message with ok
    // set therefore acts as a warning.
    if (!o.message.isEmpty()) {
        showOutcome(this, o);
        DBERefNo->setFocus();
    }
}

void TQtyInF::orderEntered()
{
    if (!inv_ || DBEPOrdNo->isReadOnly()) return;
    const int n = DBEPOrdNo->text().trimmed().toInt();
    // Zero (blank or non-numeric text) and the order already on the invoice are both ignored.
    if (n == 0 || n == inv_->header.PORDNO) return;
    const Outcome o = inv_->checkOrder(n);
    if (!o.ok) {
        showOutcome(this, o);
        DBEPOrdNo->clear();
        return;
    }
    if (!askYesNo(this, documents::text::askConvertOrder())) {
        DBEPOrdNo->clear();
        return;
    }
    const Outcome c = inv_->convertOrder(n);
    showOutcome(this, c);
    if (!c.ok) {
        // A failed conversion puts back the order number the invoice already holds.
        DBEPOrdNo->setText(numberText(inv_->header.PORDNO));
        return;
    }
    // The conversion may replace the lines, so a blank line is appended for further typing.
    inv_->appendLine();
    showLines();
    showTotals(inv_->header);
}

void TQtyInF::ratesEntered()
{
    if (!inv_) return;
    PurchaseHeader& h = inv_->header;
    const auto rate = parsed<documents::Rate>(DBEXRate->text());
    const std::pair<QLineEdit*, Money*> costs[] = {{DBECustm, &h.CUSTM}, {DBEClrnc, &h.CLRNC}, {DBEFrght, &h.FRGHT},
                                                    {DBEDlvry, &h.DLVRY}, {DBEOthrs, &h.OTHRS}, {DBEDisVal, &h.DISVAL}};
    // The rate must parse and be strictly positive. On failure the header's rate is put back and
    // nothing below is read.
    if (!rate || *rate <= documents::Rate()) {
        showError(this, documents::text::badRate());
        DBEXRate->setText(format4(h.XRATE.toDecimal()));
        DBEXRate->setFocus();
        return;
    }
    // Fields are stored one by one. If a later field is refused, the rate and the fields before it
    // have already been written to the header.
    h.XRATE = *rate;
    for (const auto& [field, value] : costs) {
        const auto typed = parsed<Money>(field->text());
        // Each landed cost and the discount must parse and be zero or more. The first bad one is
        // reset from the header and stops the loop.
        if (!typed || *typed < Money()) {
            showError(this, documents::text::badLandedCost());
            field->setText(m2(*value));
            field->setFocus();
            return;
        }
        *value = *typed;
    }
    const Outcome o = inv_->recomputeTotals();
    showOutcome(this, o);
    // The discount is rewritten from the header after the recompute, which may change it.
    DBEDisVal->setText(m2(h.DISVAL));
    showTotals(h);
    // Every line is redrawn, since a change of rate or landed costs changes each line's landed
    // cost.
    for (int r = 0; r < Grid->rowCount(); ++r) showLine(r);
    showCurrentLine();
}

void TQtyInF::expiryEntered()
{
    if (!inv_ || DBEEDate->isReadOnly()) return;
    const int row = currentRow();
    if (row < 0 || row >= inv_->lines.size()) return;
    const QString typed = DBEEDate->text().trimmed();
    // An empty field clears the line's expiry with a null date. Only text that is typed but does
    // not parse is refused.
    const QDate d = typed.isEmpty() ? QDate() : parseTypedDate(typed);
    if (!typed.isEmpty() && !d.isValid()) {
        showError(this, s_.msg.mNoDte);
        DBEEDate->setFocus();
        return;
    }
    inv_->lines[row].EDATE = d;
}

bool TQtyInF::cellEdited(int row, int column)
{
    if (costEdit_) {
        // In the cost edit, only the cost column of an existing saved line is taken. Anything else
        // is accepted without change.
        if (column != ColCost || !shown_ || row < 0 || row >= shown_->invoice.lines.size()) return true;
        const PurchaseLine& l = shown_->invoice.lines[row];
        const auto cost = parsed<Price>(Grid->item(row, ColCost)->text());
        if (!cost || *cost < Price()) {
            showError(this, documents::text::badPrice());
            showLine(row);
            Grid->setCurrentCell(row, ColCost);
            // Returning false keeps the cell in edit after the old value has been shown again.
            return false;
        }
        costs_.insert(l.LNO, *cost);
        showLine(row);
        showCostValue();
        return true;
    }
    if (!inv_) return true;
    // Only the four typed columns post the row. The other cells are read-only and are accepted
    // without change.
    if (column == ColItem || column == ColUIndex || column == ColQty || column == ColCost) return postRow(row, column);
    return true;
}

void TQtyInF::appendRow()
{
    appendGridLine(Grid, *inv_, [this](int row) { showLine(row); });
}

bool TQtyInF::postRow(int row, int column)
{
    if (row < 0 || row >= inv_->lines.size()) return true;
    PurchaseLine edited = inv_->lines[row];
    const auto cell = [&](int c) { return Grid->item(row, c) ? Grid->item(row, c)->text() : QString(); };
    edited.ITEMNO = cell(ColItem).trimmed();
    // Any unit index other than "2" is taken as 1, including a blank or a bad value.
    edited.UINDEX = cell(ColUIndex).trimmed() == QLatin1String("2") ? 2 : 1;
    const auto qty = parsed<Qty>(cell(ColQty));
    // Without the cost right the cost cell is hidden, so the line keeps the cost it already had.
    const auto cost = showsCost_ ? parsed<Price>(cell(ColCost)) : std::optional<Price>(edited.UCOST);
    const PurchaseLine held = inv_->lines[row];
    const auto refuse = [&](const QString& message, int at, const QString& was) {
        return refuseCell(this, Grid, row, at, was, message);
    };
    if (!qty) return refuse(documents::text::badQuantity(), ColQty, m4(held.QTYIN));
    if (!cost) return refuse(documents::text::badPrice(), ColCost, m4(held.UCOST));
    edited.QTYIN = *qty;
    edited.UCOST = *cost;
    const bool wasBlank = held.ITEMNO.trimmed().isEmpty();
    const Outcome o = inv_->postLine(row, edited, inv_->lineBefore(row));
    if (!o.ok) {
        // A failure with no message means postLine dropped the line because its item was emptied.
        // It is not shown as an error.
        if (o.message.isEmpty()) {
            // An emptied item drops its line (a blank last line stays as the next one to type).
            if (!wasBlank) {
                EntryGrid::Filling filling(Grid);
                Grid->removeRow(row);
            }
            // The grid always ends on one blank line. One is added when the list is empty or its
            // last line has an item.
            if (inv_->lines.isEmpty() || !inv_->lines.last().ITEMNO.trimmed().isEmpty()) appendRow();
            showTotals(inv_->header);
            return true;
        }
        showOutcome(this, o);
        Grid->setCurrentCell(row, column);
        return false;
    }
    showOutcome(this, o);
    showLine(row);
    // Posting the last line adds a fresh blank line after it.
    if (row == inv_->lines.size() - 1) appendRow();
    showTotals(inv_->header);
    showCurrentLine();
    return true;
}

int TQtyInF::currentRow() const { return Grid->currentRow(); }

void TQtyInF::deleteLine()
{
    if (!inv_ || !removeCurrentLine(Grid, *inv_, [this] { appendRow(); })) return;
    showTotals(inv_->header);
    showCurrentLine();
}

// Enter along a line: item, unit (when shown), quantity, cost (when shown), then the next line.
void TQtyInF::moveInGrid(int row, int col)
{
    if (costEdit_) {
        // The cost edit moves straight down the cost column and stops at the last row.
        if (row + 1 < Grid->rowCount()) Grid->setCurrentCell(row + 1, ColCost);
        return;
    }
    if (!inv_) return;
    showTotals(inv_->header);
    // A hidden cost column is passed as -1 in the column list given to moveAlongLine.
    Grid->moveAlongLine(row, col, {ColItem, ColUIndex, ColQty, showsCost_ ? ColCost : -1}, [this] { appendRow(); });
}

// --- Commands -----------------------------------------------------------------------------------

void TQtyInF::search()
{
    // A cell being edited is committed first. If the grid refuses it, the search does not start.
    if (!inv_ || !Grid->finishEditing()) return;
    // F4 searches accounts when one of the two account fields has focus, and items when the focus
    // is in the grid. Elsewhere it does nothing.
    if (DBEAcctNo->hasFocus() || DBEAcctNo2->hasFocus()) {
        const bool debit = DBEAcctNo2->hasFocus();
        const auto acct = searchAccount(s_, this);
        if (!acct) return;
        (debit ? DBEAcctNo2 : DBEAcctNo)->setText(*acct);
        if (debit) debitAccountEntered();
        else accountEntered();
    } else if (Grid->hasFocus() || Grid->isAncestorOf(focusWidget())) {
        searchItemIntoGrid(s_, this, Grid, ColItem, [this](int r, int c) { return postRow(r, c); });
    }
}

void TQtyInF::readBarcode()
{
    if (!inv_ || !Grid->finishEditing()) return;
    TTrnSrchF prompt(this);
    prompt.setWindowTitle(documents::text::readBarcode());
    prompt.exec();
    const QString code = prompt.text();
    if (code.isEmpty()) return;
    // With no current row, the barcode goes into the first line.
    const int row = std::max(0, currentRow());
    const Outcome o = inv_->enterBarcode(row, code);
    showOutcome(this, o);
    if (!o.ok) return;
    showLine(row);
    if (row == inv_->lines.size() - 1) appendRow();
    // Moves to the next line, which is the new blank line when the last line was filled.
    Grid->setCurrentCell(row + 1, ColItem);
    Grid->setFocus();
    showTotals(inv_->header);
}

void TQtyInF::enterLineTotal()
{
    if (!inv_ || !showsCost_ || !Grid->finishEditing()) return;
    const int row = currentRow();
    if (row < 0 || row >= inv_->lines.size()) return;
    TTrnSrchF prompt(this);
    prompt.setWindowTitle(documents::text::enterLineTotal());
    prompt.exec();
    const QString typed = prompt.text();
    if (typed.isEmpty()) return;
    // The typed text goes to the invoice unparsed. The line and the totals are redrawn whatever
    // the outcome.
    const Outcome o = inv_->setLineTotal(row, typed);
    showOutcome(this, o);
    showLine(row);
    showTotals(inv_->header);
    showCurrentLine();
}

void TQtyInF::openItemFile()
{
    const int row = currentRow();
    TStockF f(s_, this);
    QString itemNo;
    if (inv_ && row >= 0 && row < inv_->lines.size()) itemNo = inv_->lines[row].ITEMNO;
    else if (shown_ && row >= 0 && row < shown_->invoice.lines.size()) itemNo = shown_->invoice.lines[row].ITEMNO;
    // The item file opens on the current line's item when there is one, from the entry invoice or
    // the shown invoice.
    if (!itemNo.trimmed().isEmpty()) f.positionOn(itemNo.trimmed());
    f.exec();
    // Under entry the item the file was left on goes into the current line.
    if (inv_ && row >= 0 && row < Grid->rowCount() && !f.currentItemNo().isEmpty()) {
        {
            EntryGrid::Filling filling(Grid);
            // The item number is written under Filling and then posted explicitly, so the row goes
            // through the same checks as a typed item.
            Grid->item(row, ColItem)->setText(f.currentItemNo());
        }
        postRow(row, ColItem);
    }
}

void TQtyInF::referenceSearch()
{
    if (flow_.state() != documents::State::Browse || costEdit_) return;
    TTrnSrchF prompt(this);
    prompt.exec();
    const QString typed = prompt.text();
    if (typed.isEmpty()) return;
    // A reference is the supplier's own text ("INV-7781"), searched as typed.
    int number = 0;
    {
        db::Transaction tr(*s_.MainDB);
        // findByReference returns 0 when no invoice carries the reference.
        number = documents::findByReference(tr, typed);
    }
    if (number == 0) {
        showError(this, documents::text::referenceNotFound());
        return;
    }
    // The found invoice is viewed through the workflow like a typed number, and delete is armed
    // for it.
    flow_.view(QString::number(number));
    armDelete();
    refresh();
}

void TQtyInF::startCostEdit()
{
    // Needs browse mode, a shown invoice that is not void, and the cost right.
    if (flow_.state() != documents::State::Browse || !shown_ || shown_->invoice.header.isVoid() || !showsCost_) return;
    costEdit_ = true;
    // Each edit starts with no typed costs, so every line shows its saved cost until one is typed.
    costs_.clear();
    showLines();
    showCostValue();
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The notes may be corrected too; the discount is part of the bill, which stays.
    DBENotes->setReadOnly(false);
    refreshCommands();
    Grid->setFocus();
    // Starts on the first line's cost cell.
    Grid->setCurrentCell(0, ColCost);
}

void TQtyInF::endCostEdit()
{
    costEdit_ = false;
    // Typed costs are dropped. refresh then reloads the shown invoice with the saved figures.
    costs_.clear();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBENotes->setReadOnly(true);
    refresh();
}

void TQtyInF::saveCosts()
{
    if (!costEdit_ || !Grid->finishEditing()) return;
    // Declining ends the edit, and every typed cost is dropped.
    if (!askYesNo(this, documents::text::askSaveCosts())) {
        endCostEdit();
        return;
    }
    const int number = shown_->invoice.header.INVIN;
    const documents::SaveResult r =
        documents::inOneTransaction(s_, {}, [&](db::Transaction& tr) -> std::optional<documents::SaveResult> {
            // The notes and the typed costs are written in one transaction under the invoice
            // number.
            tr.execute(QStringLiteral("update TRANS1 set NOTES = :T where INVIN = :N"),
                       {{"T", documents::textOrNull(DBENotes->text())}, {"N", std::int64_t(number)}});
            documents::saveEditedCosts(tr, number, costs_);
            return std::nullopt;
        });
    if (!r.ok()) showError(this, r.message);
    // The edit ends whether the save worked or not. On failure the error is shown first.
    endCostEdit();
}

void TQtyInF::excludeVat()
{
    // The same conditions that enable SBReNum in refreshCommands are checked again here, in case
    // the command is run another way.
    if (flow_.state() != documents::State::Browse || !shown_ || shown_->invoice.header.VTAX.isZero()) return;
    if (!s_.allowed(core::Right::T01)) return;
    if (!askYesNo(this, documents::text::askExcludeVat())) return;
    const int number = shown_->invoice.header.INVIN;
    const documents::SaveResult r = documents::inOneTransaction(s_, {}, [&](db::Transaction& tr) -> std::optional<documents::SaveResult> {
        documents::excludeVat(tr, number);
        return std::nullopt;
    });
    if (!r.ok()) showError(this, r.message);
    // Reloads, so the screen shows the invoice as stored after the change.
    refresh();
}

std::unique_ptr<documents::DocumentWriter> TQtyInF::voidWriter()
{
    // "هل الالغاء لغرض التعديل؟": Yes keeps a copy for the next Insert on this workstation.
    const bool forEdit = askYesNo(this, documents::text::askDeleteForEdit());
    // The writer gets the answer, and a Yes keeps a copy that startEntry takes up through
    // takeReentry.
    return std::make_unique<documents::PurchaseInvoiceWriter>(s_, forEdit);
}

void TQtyInF::printDocument()
{
    if (flow_.state() != documents::State::Browse || !shown_ || costEdit_) return;
    printOrPreview(this, documents::layoutPurchaseInvoice(s_, *shown_, showsCost_));
}

void TQtyInF::focusField(const QString& field)
{
    // Maps a field name reported by a check or a save to its widget. Any name not listed,
    // including an empty one, sends focus to the grid.
    if (field == QLatin1String("INVIN")) DBEInvIn->setFocus();
    else if (field == QLatin1String("TRDATE")) DBEDate->setFocus();
    else if (field == QLatin1String("ACCTNO")) DBEAcctNo->setFocus();
    else if (field == QLatin1String("ACCTNO2")) DBEAcctNo2->setFocus();
    else if (field == QLatin1String("PORDNO")) DBEPOrdNo->setFocus();
    else if (field == QLatin1String("REFNO")) DBERefNo->setFocus();
    else if (field == QLatin1String("XRATE")) DBEXRate->setFocus();
    else if (field == QLatin1String("DISVAL")) DBEDisVal->setFocus();
    else if (field == QLatin1String("CUSTM")) DBECustm->setFocus();
    else if (field == QLatin1String("CLRNC")) DBEClrnc->setFocus();
    else if (field == QLatin1String("FRGHT")) DBEFrght->setFocus();
    else if (field == QLatin1String("DLVRY")) DBEDlvry->setFocus();
    else if (field == QLatin1String("OTHRS")) DBEOthrs->setFocus();
    else Grid->setFocus();
}

bool TQtyInF::hasUnsavedWork() const
{
    // Any line with an item, an open cell editor, or a supplier changed from the one the entry
    // started with counts as unsaved work.
    if (!inv_) return false;
    for (const PurchaseLine& l : inv_->lines)
        if (!l.ITEMNO.trimmed().isEmpty()) return true;
    if (Grid->editing()) return true;
    return DBEAcctNo->text().trimmed() != entryAccount_;
}

bool TQtyInF::finishEdits()
{
    if (!inv_) return true;
    // The grid's open edit is committed first, then the rates and expiry are taken as if their
    // fields had been left.
    if (!Grid->finishEditing()) return false;
    ratesEntered();
    expiryEntered();
    return true;
}

bool TQtyInF::saveEntry()
{
    takeHeaderEdits();
    // Typed header fields are taken before the check. The totals are redrawn after it because the
    // check may change them.
    const Outcome c = inv_->checkSave();
    showTotals(inv_->header);
    if (!c.ok) {
        showOutcome(this, c);
        focusField(c.field);
        return false;
    }
    if (!confirmDate(inv_->header.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    // The workflow's entry number and date are updated to what the user typed before the writer
    // runs.
    flow_.entry().number = inv_->header.INVIN;
    flow_.entry().date = inv_->header.TRDATE;
    documents::PurchaseInvoiceWriter writer(s_, *inv_);
    const documents::SaveResult r = flow_.save(writer);
    if (!r.ok()) {
        // A failed save can come back with no message. In that case only the focus moves to the
        // reported field.
        if (!r.message.isEmpty()) showError(this, r.message);
        focusField(r.field);
        return false;
    }
    return true;
}

} // namespace kv::ui
