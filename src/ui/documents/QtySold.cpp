/*
 * The sales invoice window, for both entering and browsing invoices. It builds a header of
 * customer and invoice fields, an entry grid of item lines with a panel for the current line's
 * item, and a row of totals. During entry it works over a documents::SalesInvoice model held in
 * inv_; while browsing it shows a loaded saved invoice held in shown_. The DocumentWindow workflow
 * calls startEntry to create the model, then finishEdits and saveEntry to write it through
 * SalesInvoiceWriter, then afterSave to clear an electronic invoice and offer printing, and
 * finally endEntry to drop the model. Header and cell edits are copied into the model, and each
 * returned Outcome decides whether a value is kept, refused or focused before the displays are
 * repainted from the model.
 */
#include "ui/documents/QtySold.h"
#include "documents/EInvoicing.h"

#include "core/Rights.h"
#include "db/Connection.h"
#include "documents/SalesCommands.h"
#include "masters/Accounts.h"
#include "masters/Items.h"
#include "masters/Salesmen.h"
#include "ui/common/Busy.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Format.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include "ui/documents/DocumentFields.h"
#include "ui/documents/SalesWindows.h"
#include "ui/masters/MasterUi.h"
#include "ui/masters/Searches.h"
#include "ui/masters/Stock.h"
#include "ui/tools/Printing.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

namespace kv::ui {

using core::Money;
using core::Price;
using core::Qty;
using documents::Outcome;
using documents::SalesHeader;
using documents::SalesLine;

namespace {

// The two style sheets that blink() alternates on the previous-balance label while the model says
// the customer's balance blinks.
const char* const kBlinkOn = "QLabel { background: red; color: white; }";
const char* const kBlinkOff = "QLabel { background: silver; }";

} // namespace

// The constructor builds header, grid and totals in that order because each adds its layout to
// body below the previous one. The workflow is opened only after every widget and shortcut exists.
TQtySoldF::TQtySoldF(core::Session& session, QWidget* parent)
    : DocumentWindow(session, documents::salesInvoiceKind(), parent)
    , showsCost_(session.allowed(core::Right::R21))
{
    setWindowTitle(documents::text::salesInvoiceCaption());
    buildHeader();
    buildGrid();
    buildTotals();

    // The held invoices beside the hold button; the item file for supervisors.
    CBHeld = new QComboBox(this);
    CBHeld->setObjectName(QStringLiteral("CBHeld"));
    CBHeld->setMinimumWidth(180);
    CBHeld->setToolTip(QStringLiteral("الفواتير المعلقة"));
    // Entry 0 of this list is a caption that refreshHeld always puts first, which is why
    // resumeHeld ignores index 0 and below.
    bar_->addWidget(CBHeld);
    // QComboBox::activated fires only on a user's choice, not on programmatic index changes, so
    // refreshHeld repainting the list resumes nothing.
    connect(CBHeld, &QComboBox::activated, this, [this](int index) { guarded(this, &s_, [&] { resumeHeld(index); }); });
    // Only administrators get the toolbar button that opens the item file.
    if (s_.isAdmin()) {
        bar_->addSeparator();
        SBStock = masters_ui::addCommand(bar_, QStringLiteral("الأصناف"), QStringLiteral("SBStock"), {},
                                         [this] { openItemFile(); });
    }

    // One table maps each window shortcut to its command, so a new key needs only a new row here.
    const std::pair<QKeySequence, void (TQtySoldF::*)()> keys[] = {
        {QKeySequence(Qt::Key_F1), &TQtySoldF::readBarcode},
        {QKeySequence(Qt::Key_F3), &TQtySoldF::enterLineTotal},
        {QKeySequence(Qt::Key_F4), &TQtySoldF::search},
        {QKeySequence(Qt::Key_F8), &TQtySoldF::itemHistory},
        {QKeySequence(Qt::Key_F11), &TQtySoldF::clientInfo},
        {QKeySequence(Qt::SHIFT | Qt::Key_F9), &TQtySoldF::armRepair},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), &TQtySoldF::deleteLine},
    };
    for (const auto& [key, run] : keys) {
        auto* sc = new QShortcut(key, this);
        // WindowShortcut lets the keys work from any child, including an open grid cell editor.
        sc->setContext(Qt::WindowShortcut);
        // The member pointer is copied by an init-capture because C++17 lambdas cannot capture
        // structured bindings. Each command runs through guarded, like the held-invoice choice.
        connect(sc, &QShortcut::activated, this, [this, run = run] { guarded(this, &s_, [&] { (this->*run)(); }); });
    }

    // The blink timer ticks every 500 ms while setBlinking keeps it running; each tick flips the
    // label's style once.
    blink_ = new QTimer(this);
    blink_->setInterval(500);
    connect(blink_, &QTimer::timeout, this, [this] { blink(); });

    // Figures read left to right inside their boxes ("-3.00", not "3.00-").
    for (QLabel* figure : {LblPrevBal, LblSubAmnt, LblDisVal, LblDisPer, LblAmount, LblVTax, LblInvTot, LblCurBal,
                           LblOnHand, LblUCost})
        figure->setLayoutDirection(Qt::LeftToRight);

    // Installed after all fields are built, so the Enter handling sees the finished window.
    EnterMovesNext::install(this);
    resize(1180, 680);
    openWorkflow();
}

TQtySoldF::~TQtySoldF() = default;

// Lays the header out in five rows of up to eight grid columns, caption then field, with column 3
// taking the spare width.
void TQtySoldF::buildHeader()
{
    auto* g = new QGridLayout;
    // Captions come from UTF-8 literals, so the Arabic text survives as written.
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    LblBranch = new QLabel(QStringLiteral("فرع: ") + s_.mvBrNm.trimmed(), this);
    LblBranch->setObjectName(QStringLiteral("LblBranch"));
    DBEInvSel = edit(this, QStringLiteral("DBEInvSel"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    DBRGTirms = new QComboBox(this);
    DBRGTirms->setObjectName(QStringLiteral("DBRGTirms"));
    // The item data 0 and 1 follow TIRMS: showHeader maps TIRMS 0 to index 0 and any other value
    // to index 1. Only index 0, the cash entry, triggers termsChosen's work.
    DBRGTirms->addItem(QStringLiteral("فـاتـورة نـقـديــة"), 0);
    DBRGTirms->addItem(QStringLiteral("فـاتـورة آجـلــــة"), 1);
    DBEAcctNo = edit(this, QStringLiteral("DBEAcctNo"), 9, 130);
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 240);
    LblTel = display(this, QStringLiteral("LblTel"), 110);
    DBECustName = edit(this, QStringLiteral("DBECustName"), 40);
    DBLCSalRep = new QComboBox(this);
    DBLCSalRep->setObjectName(QStringLiteral("DBLCSalRep"));
    // A blank first entry with empty data lets showHeader fall back to index 0 for an unknown
    // salesman, and lets takeHeaderEdits store an empty SALRID.
    DBLCSalRep->addItem(QString(), QString());
    // The salesman list is read once here; each entry shows "id - name" and carries SALRID as its
    // data for findData lookups.
    for (const masters::Salesman& m : masters::SalesmanRepository(s_).list())
        DBLCSalRep->addItem(m.SALRID + QStringLiteral(" - ") + m.NAME, m.SALRID);
    DBEDays = edit(this, QStringLiteral("DBEDays"), 4, 70);
    DBEDelDate = new QDateEdit(this);
    DBEDelDate->setObjectName(QStringLiteral("DBEDelDate"));
    prepareDateEdit(DBEDelDate);
    DBERefNo = edit(this, QStringLiteral("DBERefNo"), 12, 130);
    DBEQuotNo = edit(this, QStringLiteral("DBEQuotNo"), 9, 90);
    DBESalOrd = edit(this, QStringLiteral("DBESalOrd"), 9, 90);
    DBELocat = edit(this, QStringLiteral("DBELocat"), 30);
    LblTaxCode = display(this, QStringLiteral("LblTaxCode"), 150);
    // This "+" is enabled only when the window is not editable (see setEditable). addTaxCode
    // further requires a shown saved invoice.
    LblAddTax = new ClickableLabel(QStringLiteral("+"), this);
    LblAddTax->setObjectName(QStringLiteral("LblAddTax"));
    LblAddTax->setToolTip(QStringLiteral("أدخل الرقم الضريبي"));
    LblAddTax->setCursor(Qt::PointingHandCursor);
    LblPrevBal = display(this, QStringLiteral("LblPrevBal"));
    LblPrevBal->setAutoFillBackground(true);
    LblCrLimit = new QLabel(this);
    LblCrLimit->setObjectName(QStringLiteral("LblCrLimit"));

    // Puts two widgets side by side without margins so they share one grid cell.
    const auto pair = [this](QWidget* a, QWidget* b) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(b);
        return w;
    };

    g->setColumnStretch(3, 1);
    g->addWidget(caption("رقم الفاتورة"), 0, 0);
    g->addWidget(DBEInvSel, 0, 1);
    g->addWidget(caption("الـتــــاريـــخ"), 0, 2);
    g->addWidget(DBEDate, 0, 3, Qt::AlignRight);
    g->addWidget(caption("طريقة السداد"), 0, 4);
    g->addWidget(DBRGTirms, 0, 5);
    g->addWidget(LblBranch, 0, 6, 1, 2);

    g->addWidget(caption("رقم الحسـاب"), 1, 0);
    g->addWidget(DBEAcctNo, 1, 1);
    g->addWidget(pair(LblAcctName, LblTel), 1, 2, 1, 2);
    g->addWidget(caption("الرصيد السابق"), 1, 4);
    g->addWidget(LblPrevBal, 1, 5);
    g->addWidget(LblCrLimit, 1, 6, 1, 2);

    g->addWidget(caption("اسم العمـيــل"), 2, 0);
    g->addWidget(DBECustName, 2, 1, 1, 3);
    g->addWidget(caption("المنـــدوب"), 2, 4);
    g->addWidget(DBLCSalRep, 2, 5);
    g->addWidget(caption("مهلة سداد"), 2, 6);
    g->addWidget(DBEDays, 2, 7);

    g->addWidget(caption("رقم المرجع"), 3, 0);
    g->addWidget(DBERefNo, 3, 1);
    g->addWidget(caption("إسـم الجـهــة"), 3, 2);
    g->addWidget(DBELocat, 3, 3);
    g->addWidget(caption("عـرض أسعار"), 3, 4);
    g->addWidget(DBEQuotNo, 3, 5);
    g->addWidget(caption("سـند تسـليم"), 3, 6);
    g->addWidget(DBESalOrd, 3, 7);

    g->addWidget(caption("الرقم الضـريبي"), 4, 0);
    g->addWidget(pair(LblTaxCode, LblAddTax), 4, 1, 1, 2, Qt::AlignRight);
    g->addWidget(caption("تاريخ التوريد"), 4, 4);
    g->addWidget(DBEDelDate, 4, 5);
    LblEInv = new QLabel(this);
    LblEInv->setObjectName(QStringLiteral("LblEInv"));
    g->addWidget(LblEInv, 4, 6, 1, 2);
    body->addLayout(g);

    // Leaving the account, quotation or delivery-note field runs its handler; each handler returns
    // at once when no entry is open or the field is read-only.
    masters_ui::onLeave(DBEAcctNo, [this] { accountEntered(); });
    masters_ui::onLeave(DBEQuotNo, [this] { quotationEntered(); });
    masters_ui::onLeave(DBESalOrd, [this] { deliveryNoteEntered(); });
    // activated rather than currentIndexChanged, so showHeader and showCustomer setting the terms
    // in code never call chooseCash.
    connect(DBRGTirms, &QComboBox::activated, this, [this](int index) { guarded(this, &s_, [&] { termsChosen(index); }); });
    connect(LblAddTax, &ClickableLabel::clicked, this, guard(this, [this] { addTaxCode(); }));
}

// Builds the line grid, whose columns follow the Column enum order, and the current-item panel
// below it.
void TQtySoldF::buildGrid()
{
    Grid = new EntryGrid(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("رقم الصـنف"), QStringLiteral("الوصف"), QStringLiteral("و"),
                                     QStringLiteral("الوحدة"), QStringLiteral("الـكـمـيـة"), QStringLiteral("السـعر"),
                                     QStringLiteral("المجموع"), QStringLiteral("الخصـم"), QStringLiteral("المبلغ ق/ض"),
                                     QStringLiteral("الضريبة%"), QStringLiteral("مبلغ الضريبة"),
                                     QStringLiteral("الـمـبــلـغ")});
    sizeGridColumns(Grid, ColItem, ColUIndex, ColDescr, ColUnit);
    // When the session's unit setting equals "1", the unit index column is hidden and ColValue
    // gets its 30 pixels of width.
    const bool oneUnit = s_.gSelUnit == QLatin1String("1");
    Grid->setColumnHidden(ColUIndex, oneUnit);
    if (oneUnit) Grid->setColumnWidth(ColValue, Grid->columnWidth(ColValue) + 30);
    // The item column is where the grid starts a line.
    Grid->entryColumn = ColItem;
    // The grid asks this to know whether entry is on; it is true only while the model exists.
    Grid->active = [this] { return inv_ != nullptr; };
    // A false return from cellEdited keeps the grid on a refused cell.
    Grid->takeCell = [this](int r, int c) { return cellEdited(r, c); };
    Grid->moveNext = [this](int r, int c) { moveInGrid(r, c); };
    body->addWidget(Grid, 1);
    // Any move of the current cell refreshes the item panel, which rereads the item only when its
    // number changes.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { showCurrentLine(); });

    // The current line's item, below the grid.
    auto* panel = new QHBoxLayout;
    LblDescr = display(this, QStringLiteral("LblDescr"), 260);
    LblOnHand = display(this, QStringLiteral("LblOnHand"));
    LblLocation = display(this, QStringLiteral("LblLocation"));
    LblUCost = display(this, QStringLiteral("LblUCost"));
    LblLines = new QLabel(this);
    LblLines->setObjectName(QStringLiteral("LblLines"));
    CBNote = new QCheckBox(this);
    CBNote->setObjectName(QStringLiteral("CBNote"));
    CBNote->setToolTip(s_.mGNote);
    CBRepair = new QCheckBox(QStringLiteral("إصلاح"), this);
    CBRepair->setObjectName(QStringLiteral("CBRepair"));
    // The repair box is only ever checked by armRepair (Shift+F9); the user cannot toggle it.
    CBRepair->setEnabled(false); // armed by Shift+F9 only
    panel->addWidget(LblDescr, 1);
    panel->addWidget(new QLabel(QStringLiteral("المخزون"), this));
    panel->addWidget(LblOnHand);
    panel->addWidget(new QLabel(QStringLiteral("المـوقـع"), this));
    panel->addWidget(LblLocation);
    auto* costCaption = new QLabel(QStringLiteral("التكلفة"), this);
    panel->addWidget(costCaption);
    panel->addWidget(LblUCost);
    panel->addWidget(LblLines);
    panel->addStretch(1);
    panel->addWidget(CBNote);
    panel->addWidget(CBRepair);
    body->addLayout(panel);
    // The cost caption and value are hidden together for users without the cost right.
    costCaption->setVisible(showsCost_);
    LblUCost->setVisible(showsCost_);
}

// Builds the totals as seven columns, each with a centred caption above its value, then a line of
// units, profit, user, time and posting status.
void TQtySoldF::buildTotals()
{
    auto* t = new QGridLayout;
    LblSubAmnt = display(this, QStringLiteral("LblSubAmnt"));
    LblDisVal = display(this, QStringLiteral("LblDisVal"));
    LblDisPer = display(this, QStringLiteral("LblDisPer"));
    LblAmount = display(this, QStringLiteral("LblAmount"));
    LblVTax = display(this, QStringLiteral("LblVTax"));
    LblInvTot = display(this, QStringLiteral("LblInvTot"));
    LblCurBal = display(this, QStringLiteral("LblCurBal"));
    const std::pair<const char*, QWidget*> cells[] = {
        {"الاجـمــــــالي", LblSubAmnt}, {"مجموع الخصم", LblDisVal}, {"نسـبته الكليـة %", LblDisPer},
        {"المبـلغ قبـل الضـريـبـة", LblAmount}, {"ضريبة القيمة المضافة", LblVTax},
        {"المبلغ شامل الضريـبة", LblInvTot}, {"الرصيد الحالي", LblCurBal}};
    // col advances once per cell, so the captions and values stay in the same column.
    int col = 0;
    for (const auto& [text, w] : cells) {
        t->addWidget(new QLabel(QString::fromUtf8(text), this), 0, col, Qt::AlignCenter);
        t->addWidget(w, 1, col++);
    }
    // Only the grand total is bold.
    QFont big = LblInvTot->font();
    big.setBold(true);
    LblInvTot->setFont(big);
    body->addLayout(t);

    auto* info = new QHBoxLayout;
    // Plain labels without the display() framing, used for the informational line.
    const auto small = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    LblUnits = small(QStringLiteral("LblUnits"));
    LblProfit = small(QStringLiteral("LblProfit"));
    LblProfitPer = small(QStringLiteral("LblProfitPer"));
    LblUser = small(QStringLiteral("LblUser"));
    LblTime = small(QStringLiteral("LblTime"));
    LblPosted = small(QStringLiteral("LblPosted"));
    info->addWidget(LblUnits);
    info->addSpacing(16);
    info->addWidget(LblProfit);
    info->addWidget(LblProfitPer);
    info->addStretch(1);
    info->addWidget(LblUser);
    info->addSpacing(16);
    info->addWidget(LblTime);
    info->addSpacing(16);
    info->addWidget(LblPosted);
    body->addLayout(info);
    LblProfit->setVisible(showsCost_);
    LblProfitPer->setVisible(showsCost_);
}

// The number and date fields need both editable and the workflow's permission, so a browse state
// or a locked number keeps them read-only during entry. Everything else follows editable alone.
void TQtySoldF::setEditable(bool editable)
{
    const documents::Buttons b = flow_.buttons();
    DBEInvSel->setReadOnly(!(editable && b.numberEditable));
    DBEDate->setReadOnly(!(editable && b.dateEditable));
    for (QLineEdit* e : {DBEAcctNo, DBECustName, DBEDays, DBERefNo, DBEQuotNo, DBESalOrd, DBELocat})
        e->setReadOnly(!editable);
    DBEDelDate->setReadOnly(!editable);
    DBRGTirms->setEnabled(editable);
    DBLCSalRep->setEnabled(editable);
    // count() > 1 because the caption entry is always present; the list opens only when at least
    // one held invoice exists.
    CBHeld->setEnabled(editable && b.heldList && CBHeld->count() > 1);
    // The tax code can be added only to a saved invoice, hence the inverted flag.
    LblAddTax->setEnabled(!editable);
    Grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // The branch label turns red while an invoice is being entered.
    LblBranch->setStyleSheet(editable ? QStringLiteral("QLabel { color: red; }") : QString());
}

// --- Showing --------------------------------------------------------------------------------------

void TQtySoldF::showHeader(const SalesHeader& h, const QString& acctName, const QString& tel, Money prevBal)
{
    // Fills the header fields from a header and its looked-up account display values. An invalid
    // invoice date shows as today's date, and an invalid supply date shows as the invoice date.
    DBEInvSel->setText(numberText(h.INVSEL));
    DBEDate->setDate(h.TRDATE.isValid() ? h.TRDATE : QDate::currentDate());
    DBEAcctNo->setText(h.ACCTNO);
    LblAcctName->setText(acctName);
    LblTel->setText(tel);
    DBECustName->setText(h.CUSTNAME);
    // TIRMS 0 selects the cash entry; any other value selects credit.
    DBRGTirms->setCurrentIndex(h.TIRMS == 0 ? 0 : 1);
    const int sal = DBLCSalRep->findData(h.SALRID.trimmed());
    // A salesman id missing from the list falls back to the blank entry 0.
    DBLCSalRep->setCurrentIndex(sal < 0 ? 0 : sal);
    DBEDays->setText(QString::number(h.DAYS));
    DBEDelDate->setDate(h.DELDATE.isValid() ? h.DELDATE : DBEDate->date());
    // The supply date as shown is remembered. takeHeaderEdits stores a supply date only if the
    // user changed it away from this value, so an untouched fallback date stays empty in the
    // header.
    delDateShown_ = DBEDelDate->date();
    DBERefNo->setText(h.REFNO);
    DBEQuotNo->setText(numberText(h.QUOTNO));
    DBESalOrd->setText(numberText(h.SALORD));
    DBELocat->setText(h.LOCAT);
    LblTaxCode->setText(h.address.TAXCODE);
    LblPrevBal->setText(m2(prevBal));
    LblUser->setText(h.USERID.trimmed());
    LblTime->setText(h.TRTIME.isValid() ? h.TRTIME.toString(QStringLiteral("hh:mm:ss")) : QString());
    LblPosted->setText(QStringLiteral("قـيـد الترحـيـل: ") + QString::number(h.POSTED));
    // The credit limit is cleared here; showDocument and showCustomer set it again only for a
    // non-cash account.
    LblCrLimit->clear();
}

// The current balance is the invoice total added to the previous balance. For example, a previous
// balance of 150.00 and an INVTOT of 50.00 show 200.00.
void TQtySoldF::showHeaderTotals(const SalesHeader& h, Money prevBal, Qty units)
{
    LblSubAmnt->setText(m2(h.SUBAMNT));
    LblDisVal->setText(m2(h.DISVAL));
    LblDisPer->setText(m4(h.DISPER));
    LblAmount->setText(m2(h.AMOUNT));
    LblVTax->setText(m2(h.VTAX));
    LblInvTot->setText(m2(h.INVTOT));
    LblCurBal->setText(m2(h.INVTOT + prevBal));
    LblUnits->setText(QStringLiteral("العدد: ") + figureRun(m4(units)));
    LblProfit->setText(QStringLiteral("الربح: ") + figureRun(documents::wholeNumberText(documents::profit(h))));
    const auto pct = documents::profitPercent(h);
    // The profit percentage stays blank when profitPercent gives no value.
    LblProfitPer->setText(pct ? figureRun(m2(*pct) + QStringLiteral(" %")) : QString());
}

// Looks up the item to get a description and unit name. UINDEX 2 shows the item's SUBUNIT and any
// other index its UNIT; a blank item number skips the lookup and leaves both empty.
void TQtySoldF::showLine(int row, const SalesLine& l)
{
    QString descr, unit;
    if (!l.ITEMNO.trimmed().isEmpty()) {
        if (auto it = masters::ItemRepository(s_).find(l.ITEMNO.trimmed())) {
            descr = it->DESCR;
            unit = l.UINDEX == 2 ? it->SUBUNIT : it->UNIT;
        }
    }
    showLine(row, l, descr, unit);
}

void TQtySoldF::showLine(int row, const SalesLine& l, const QString& descr, const QString& unit)
{
    // The Filling guard is held while the whole row of cells is replaced.
    EntryGrid::Filling filling(Grid);
    const bool blank = l.ITEMNO.trimmed().isEmpty();
    const QString cells[ColumnCount] = {
        l.ITEMNO, descr, QString::number(l.UINDEX), unit, m4(l.QTYSOLD), m4(l.UPRICE), m2(l.SUBAMNT),
        m2(l.DISVAL), m2(l.AMOUNT), m2(l.VATPER), m2(l.VATAMNT), m2(l.grossValue())};
    for (int c = 0; c < ColumnCount; ++c) {
        // A line without an item shows only its item, unit index and quantity cells; every figure
        // column is empty.
        auto* item = new QTableWidgetItem(blank && c != ColItem && c != ColUIndex && c != ColQty ? QString() : cells[c]);
        // These five typed columns are the same ones cellEdited posts; every other cell is made
        // read-only.
        const bool typed = c == ColItem || c == ColUIndex || c == ColQty || c == ColPrice || c == ColDisc;
        if (!typed) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // All cells are centred except the description and unit texts.
        if (c != ColDescr && c != ColUnit) item->setTextAlignment(Qt::AlignCenter);
        Grid->setItem(row, c, item);
    }
}

// Replaces all grid rows with the given lines. When saved is given, it must run parallel to lines,
// and each row takes its description and unit from it instead of the item file.
void TQtySoldF::showLines(const QList<SalesLine>& lines, const QList<documents::PrintedLine>* saved)
{
    {
        EntryGrid::Filling filling(Grid);
        Grid->setRowCount(int(lines.size()));
        for (int i = 0; i < lines.size(); ++i) {
            // A saved invoice brings its items' descriptions and units along.
            if (saved) showLine(i, lines[i], (*saved)[i].description, (*saved)[i].unit);
            else showLine(i, lines[i]);
        }
    }
    // Counts only lines that have an item; for example, three items plus the trailing blank line
    // show "/ 3".
    int count = 0;
    for (const SalesLine& l : lines) count += l.ITEMNO.trimmed().isEmpty() ? 0 : 1;
    LblLines->setText(QStringLiteral("/ ") + QString::number(count));
    // The cached panel item is dropped so stock and location are read again for the new document.
    panelItemNo_.clear(); // another document: its stock is read afresh
    panelItem_.reset();
    // The last line becomes current. During entry that is the blank line where typing continues.
    if (!lines.isEmpty()) Grid->setCurrentCell(int(lines.size()) - 1, ColItem);
    showCurrentLine();
}

// Only during entry; a browsed invoice gets its totals from showHeaderTotals in showDocument.
void TQtySoldF::showTotals()
{
    if (!inv_) return;
    showHeaderTotals(inv_->header, inv_->previousBalance(), documents::sumLines(inv_->lines).units);
    int count = 0;
    for (const SalesLine& l : inv_->lines) count += l.ITEMNO.trimmed().isEmpty() ? 0 : 1;
    LblLines->setText(QStringLiteral("/ ") + QString::number(count));
}

// The item of the grid's current line: description, stock on hand, location, the line's unit cost.
void TQtySoldF::showCurrentLine()
{
    // The line comes from the model during entry or from the shown invoice while browsing; with
    // neither, or with a row outside the lines, the panel empties.
    const int row = currentRow();
    const SalesLine* line = nullptr;
    if (inv_ && row >= 0 && row < inv_->lines.size()) line = &inv_->lines[row];
    else if (!inv_ && shown_ && row >= 0 && row < shown_->lines.size()) line = &shown_->lines[row].line;
    // Moving along a line keeps its item: it is read again only when the line's item changes.
    const QString itemNo = line ? line->ITEMNO.trimmed() : QString();
    // Moving from quantity to price on the same line keeps the cached item. Only a different item
    // number causes another ItemRepository lookup.
    if (itemNo != panelItemNo_) {
        panelItemNo_ = itemNo;
        panelItem_.reset();
        if (!itemNo.isEmpty()) panelItem_ = masters::ItemRepository(s_).find(itemNo);
    }
    const std::optional<masters::Item>& item = panelItem_;
    LblDescr->setText(item ? item->DESCR : QString());
    // Stock is kept in the small unit; its name says so.
    LblOnHand->setText(item ? format2(item->ONHAND.toDecimal()) + QLatin1Char(' ') + item->SUBUNIT.trimmed() : QString());
    LblLocation->setText(item ? item->LOCATION : QString());
    // The unit cost is the line's own UCOST, shown only when both the line and its item exist.
    LblUCost->setText(line && item ? m2(line->UCOST) : QString());
}

// The customer's displays after the customer selection.
void TQtySoldF::showCustomer()
{
    // Repaints the customer-related fields from the model after selectCustomer, chooseCash, a
    // conversion or a resume.
    const SalesHeader& h = inv_->header;
    const auto& a = inv_->account();
    LblAcctName->setText(a ? a->ACCTNAME : QString());
    LblTel->setText(a ? a->TEL : QString());
    DBRGTirms->setCurrentIndex(h.TIRMS == 0 ? 0 : 1);
    const int sal = DBLCSalRep->findData(h.SALRID.trimmed());
    // Unlike showHeader, a salesman the list lacks leaves the current choice as it is.
    if (sal >= 0) DBLCSalRep->setCurrentIndex(sal);
    DBEDays->setText(QString::number(h.DAYS));
    DBECustName->setText(h.CUSTNAME);
    DBELocat->setText(h.LOCAT);
    DBERefNo->setText(h.REFNO);
    LblTaxCode->setText(h.address.TAXCODE);
    LblPrevBal->setText(m2(inv_->previousBalance()));
    // The credit limit appears only for a non-cash account, shown as a whole number.
    LblCrLimit->setText(a && !inv_->isCashAccount()
                            ? QStringLiteral("حد إئتمان:") + documents::wholeNumberText(a->CRLIMIT2)
                            : QString());
    // The blink follows the model's rule each time a customer is shown.
    setBlinking(inv_->balanceBlinks());
    showTotals();
}

// A number of 0 or less, or one that loads nothing, blanks every header, line and total field.
void TQtySoldF::showDocument(int number)
{
    shown_.reset();
    if (number > 0) shown_ = documents::loadSavedInvoice(s_, number);
    if (!shown_) {
        LblEInv->clear();
        showHeader(SalesHeader{}, {}, {}, Money());
        DBEInvSel->clear();
        showLines({});
        showHeaderTotals(SalesHeader{}, Money(), Qty());
        return;
    }
    const SalesHeader& h = shown_->header;
    // The stored balance is the one after this invoice, so the previous balance is derived from
    // it. For example, balanceAfter 1,200.00 minus INVTOT 200.00 gives 1,000.00, and the current
    // balance then shows 1,200.00 again. A cash account or a missing account shows zero.
    const Money prev = shown_->cashAccount || h.ACCTNO.trimmed().isEmpty() ? Money() : shown_->balanceAfter - h.INVTOT;
    showHeader(h, shown_->accountName, shown_->telephone, prev);
    if (!shown_->cashAccount && !h.ACCTNO.trimmed().isEmpty())
        LblCrLimit->setText(QStringLiteral("حد إئتمان:") + documents::wholeNumberText(shown_->creditLimit));
    QList<SalesLine> lines;
    for (const documents::PrintedLine& p : shown_->lines) lines.append(p.line);
    // The saved lines carry their own descriptions and units, so the item file is not consulted
    // for each row.
    showLines(lines, &shown_->lines);
    showHeaderTotals(h, prev, shown_->unitCount());
    const std::optional<QString> state = documents::signedState(s_, documents::salesKind(), number);
    // The electronic-invoice status line appears only when the invoice has a signing state.
    LblEInv->setText(state ? QStringLiteral("الفاتورة الإلكترونية: ") + documents::stateText(*state) : QString());
}

bool TQtySoldF::blinking() const { return blink_->isActive(); }

// Starting only when stopped keeps the blink phase steady across repeated calls. Stopping resets
// the phase and the style sheet so the label returns to its normal look.
void TQtySoldF::setBlinking(bool on)
{
    if (on && !blink_->isActive()) blink_->start();
    if (!on) {
        blink_->stop();
        blinkOn_ = false;
        LblPrevBal->setStyleSheet(QString());
    }
}

// Silver with normal text, then red with white text, every 500 ms.
void TQtySoldF::blink()
{
    // Flips the phase on each timer tick and applies the matching style.
    blinkOn_ = !blinkOn_;
    LblPrevBal->setStyleSheet(QString::fromLatin1(blinkOn_ ? kBlinkOn : kBlinkOff));
}

// --- Entry --------------------------------------------------------------------------------------

void TQtySoldF::startEntry()
{
    // A fresh model takes the number and date the workflow assigned. One blank line is appended so
    // the grid has a row to type into.
    inv_ = std::make_unique<documents::SalesInvoice>(s_);
    shown_.reset();
    inv_->header.INVSEL = flow_.entry().number;
    inv_->header.TRDATE = flow_.entry().date;
    // The supply date stays empty until the user sets it (the print falls back to the invoice date).
    inv_->appendLine();
    QString name, tel;
    // The account the new model starts with is looked up only for its name and telephone.
    if (auto a = masters::AccountRepository(s_).find(inv_->header.ACCTNO)) {
        name = a->ACCTNAME;
        tel = a->TEL;
    }
    showHeader(inv_->header, name, tel, Money());
    // Remembered so hasUnsavedWork can tell a changed account from this starting one.
    entryAccount_ = inv_->header.ACCTNO.trimmed();
    LblUser->setText(s_.UNM);
    showLines(inv_->lines);
    showTotals();
    refreshHeld();
    setEditable(true);
    // When the session's barcode setting is "T", typing starts in the grid's item cell; otherwise
    // it starts in the account field.
    if (s_.gBCUse.trimmed() == QLatin1String("T")) {
        Grid->setFocus();
        Grid->setCurrentCell(0, ColItem);
    } else {
        DBEAcctNo->setFocus();
        DBEAcctNo->selectAll();
    }
}

// Blinking stops before the model is dropped, and the held list closes because resuming needs an
// entry.
void TQtySoldF::endEntry()
{
    setBlinking(false);
    inv_.reset();
    CBHeld->setEnabled(false);
}

// When printing is refused, the invoice is sent at once under a busy cursor and then reloaded so
// the displayed state is current. If a refusal remains, the user sees why and is not offered a
// print.
void TQtySoldF::afterSave()
{
    // A standard (B2B) electronic invoice goes to the authority for clearance before it is printed.
    const int number = flow_.shown();
    if (!documents::printRefusal(s_, documents::salesKind(), number).isEmpty()) {
        {
            // The busy scope ends with this block, so the cursor is busy only during the send.
            BusyScope busy(this);
            documents::sendNow(s_, documents::salesKind(), number);
        }
        showDocument(number);
        if (const QString why = documents::printRefusal(s_, documents::salesKind(), number); !why.isEmpty()) {
            showWarning(this, why);
            return;
        }
    }
    if (askYesNo(this, documents::text::askPrintInvoice())) printDocument();
}

// Copies the header fields into the model, trimming texts; a non-numeric number or days field
// becomes 0 through toInt.
void TQtySoldF::takeHeaderEdits()
{
    SalesHeader& h = inv_->header;
    h.INVSEL = DBEInvSel->text().trimmed().toInt();
    h.TRDATE = DBEDate->date();
    if (DBEDelDate->date() != delDateShown_) h.DELDATE = DBEDelDate->date(); // only a date the user set
    h.CUSTNAME = DBECustName->text().trimmed();
    h.SALRID = DBLCSalRep->currentData().toString();
    h.DAYS = DBEDays->text().trimmed().toInt();
    h.REFNO = DBERefNo->text().trimmed();
    h.LOCAT = DBELocat->text().trimmed();
    // The account is replaced only when the trimmed texts differ, so the stored form is kept when
    // the user did not change it.
    if (DBEAcctNo->text().trimmed() != h.ACCTNO.trimmed()) h.ACCTNO = DBEAcctNo->text().trimmed();
}

void TQtySoldF::accountEntered()
{
    // An empty account clears the terms selection (index -1) and selects nothing in the model.
    if (!inv_ || DBEAcctNo->isReadOnly()) return;
    const QString typed = DBEAcctNo->text().trimmed();
    if (typed.isEmpty()) {
        DBRGTirms->setCurrentIndex(-1); // no account, no terms
        return;
    }
    // Leaving the field again with the same resolved account does nothing, so the model's customer
    // data is not reset.
    if (typed == inv_->header.ACCTNO.trimmed() && inv_->account()) return;
    // The salesman chosen so far is handed to the model before it selects the customer.
    inv_->header.SALRID = DBLCSalRep->currentData().toString();
    const Outcome o = inv_->selectCustomer(typed);
    if (!o.ok) {
        // A failure without a message is still a failure: focus returns to the account field
        // without a dialog.
        if (!o.message.isEmpty()) showError(this, o.message);
        DBEAcctNo->setFocus();
        return;
    }
    showCustomer();
}

// The cash entry of the terms selector: the cash account, with its displays (no previous
// balance, no credit limit, no blinking).
void TQtySoldF::termsChosen(int index)
{
    // Only the cash entry acts; choosing credit keeps whatever account is already typed.
    if (!inv_ || index != 0) return;
    inv_->chooseCash();
    DBEAcctNo->setText(inv_->header.ACCTNO);
    showCustomer();
}

void TQtySoldF::quotationEntered() { sourceEntered(true); }
void TQtySoldF::deliveryNoteEntered() { sourceEntered(false); }

// Leaving the quotation or delivery-note number: the invoice is made from that document.
void TQtySoldF::sourceEntered(bool quotation)
{
    // A zero number, or the number the invoice was already converted from, does nothing, so
    // tabbing through the field again does not convert twice.
    QLineEdit* field = quotation ? DBEQuotNo : DBESalOrd;
    if (!inv_ || field->isReadOnly()) return;
    const int n = field->text().trimmed().toInt();
    if (n == 0 || n == (quotation ? inv_->convertedQuotation() : inv_->convertedDeliveryNote())) return;
    // The header is taken first so fields typed so far reach the model before the conversion.
    takeHeaderEdits(); // a name or reference typed so far stays unless the document brings its own
    const Outcome o = quotation ? inv_->convertFromQuotation(n) : inv_->convertFromDeliveryNote(n);
    showOutcome(o);
    // Both numbers as the invoice has them: the document its lines come from, or none.
    DBEQuotNo->setText(numberText(inv_->header.QUOTNO));
    DBESalOrd->setText(numberText(inv_->header.SALORD));
    if (!o.ok) return;
    DBEAcctNo->setText(inv_->header.ACCTNO);
    showCustomer();
    // A blank line follows the converted lines so typing can go on.
    inv_->appendLine();
    showLines(inv_->lines);
    showTotals();
}

void TQtySoldF::showOutcome(const Outcome& o) { ui::showOutcome(this, o); }

bool TQtySoldF::cellEdited(int row, int column)
{
    // Without an entry, every edit is accepted as it is.
    if (!inv_) return true;
    if (column == ColItem || column == ColUIndex || column == ColQty || column == ColPrice || column == ColDisc)
        return postRow(row, column);
    return true;
}

void TQtySoldF::appendRow()
{
    // Adds a grid row for the model's new last line, drawn through showLine.
    appendGridLine(Grid, *inv_, [this](int row) { showLine(row, inv_->lines[row]); });
}

// Rebuilds the line from all of the row's typed cells, not only the edited one, and posts it with
// the line before it. A unit index other than "2" becomes 1.
bool TQtySoldF::postRow(int row, int column)
{
    if (row < 0 || row >= inv_->lines.size()) return true;
    SalesLine edited = inv_->lines[row];
    const auto cell = [&](int c) { return Grid->item(row, c) ? Grid->item(row, c)->text() : QString(); };
    edited.ITEMNO = cell(ColItem).trimmed();
    edited.UINDEX = cell(ColUIndex).trimmed() == QLatin1String("2") ? 2 : 1;
    const auto qty = parsed<Qty>(cell(ColQty));
    const auto price = parsed<Price>(cell(ColPrice));
    const auto disc = parsed<Money>(cell(ColDisc));
    // Text that is no number is refused and the cell gets back the line's value.
    const SalesLine& held = inv_->lines[row];
    const auto refuse = [&](const QString& message, int at, const QString& was) {
        return refuseCell(this, Grid, row, at, was, message);
    };
    if (!qty) return refuse(documents::text::enterQuantity(), ColQty, m4(held.QTYSOLD));
    if (!price) return refuse(documents::text::badAmount(), ColPrice, m4(held.UPRICE));
    if (!disc) return refuse(documents::text::badAmount(), ColDisc, m2(held.DISVAL));
    edited.QTYSOLD = *qty;
    edited.UPRICE = *price;
    edited.DISVAL = *disc;
    // On success the model decides the line's final figures, which the row then redraws.
    const Outcome o = inv_->postLine(row, edited, inv_->lineBefore(row));
    showOutcome(o);
    if (!o.ok) {
        // The typed values stay in the row; a blank line is no refusal.
        if (o.message.isEmpty()) return true;
        // A refusal with a message keeps the grid on the column the user was editing.
        Grid->setCurrentCell(row, column);
        return false;
    }
    showLine(row, inv_->lines[row]);
    // Posting an item on the last line adds a new blank row, so the grid always ends with a line
    // to type into.
    if (row == inv_->lines.size() - 1 && !inv_->lines[row].ITEMNO.isEmpty()) appendRow();
    showTotals();
    showCurrentLine();
    return true;
}

int TQtySoldF::currentRow() const { return Grid->currentRow(); }

void TQtySoldF::deleteLine()
{
    // Nothing is repainted when no line was removed.
    if (!inv_ || !removeCurrentLine(Grid, *inv_, [this] { appendRow(); })) return;
    showTotals();
    showCurrentLine();
}

// Enter along a line: item, unit (when shown), quantity, price, then the item of the next line.
void TQtySoldF::moveInGrid(int row, int col)
{
    // Totals are recomputed on every Enter, so they keep up with cells that have not been posted
    // through a refusal.
    if (!inv_) return;
    inv_->recomputeTotals();
    showTotals();
    Grid->moveAlongLine(row, col, {ColItem, ColUIndex, ColQty, ColPrice}, [this] { appendRow(); });
}

// --- Commands -----------------------------------------------------------------------------------

void TQtySoldF::search()
{
    // The focused field chooses the search: the account field gets an account search, the customer
    // name a search of earlier customers, and the grid an item search.
    if (!inv_ || !Grid->finishEditing()) return;
    if (DBEAcctNo->hasFocus()) {
        if (const auto acct = searchAccount(s_, this)) {
            DBEAcctNo->setText(*acct);
            accountEntered();
        }
    } else if (DBECustName->hasFocus()) {
        TTelRSrchF f(s_, this);
        f.exec();
        // Both the session's found flag and a chosen customer are needed. The name and the full
        // address, including the tax code, are copied into the header.
        if (s_.mFound && f.chosenCustomer()) {
            const masters::EarlierCustomer& c = *f.chosenCustomer();
            SalesHeader& h = inv_->header;
            h.CUSTNAME = c.CUSTNAME;
            h.address = {c.BUILDNO, c.STREETNM, c.STREETNME, c.DISTRICT, c.DISTRICTE, c.CITY, c.CITYE,
                         c.COUNTRY, c.COUNTRYE, c.PCODE, c.ADDRN2, c.TAXCODE, c.OTHERID};
            DBECustName->setText(c.CUSTNAME);
            LblTaxCode->setText(c.TAXCODE);
        }
    } else if (Grid->hasFocus() || Grid->isAncestorOf(focusWidget())) {
        // A found item is posted through postRow, like a typed one.
        searchItemIntoGrid(s_, this, Grid, ColItem, [this](int r, int c) { return postRow(r, c); });
    }
}

void TQtySoldF::readBarcode()
{
    if (!inv_ || !Grid->finishEditing()) return;
    TTrnSrchF prompt(this);
    prompt.setWindowTitle(documents::text::readBarcode());
    prompt.exec();
    const QString code = prompt.text();
    if (code.isEmpty()) return;
    // With no current cell the scan goes to the first line.
    const int row = std::max(0, currentRow());
    const Outcome o = inv_->enterBarcode(row, code);
    showOutcome(o);
    if (!o.ok) return;
    showLine(row, inv_->lines[row]);
    // A scanned last line gets a new row below it, so row + 1 always exists for the next scan.
    if (row == inv_->lines.size() - 1) appendRow();
    // The next scan goes to the line below, which becomes current with its item column.
    Grid->setCurrentCell(row + 1, ColItem);
    Grid->setFocus();
    showTotals();
    showCurrentLine();
}

void TQtySoldF::enterLineTotal()
{
    if (!inv_ || !Grid->finishEditing()) return;
    const int row = currentRow();
    // The command needs a current line. The model reads the typed total and reports whether it
    // could be used.
    if (row < 0 || row >= inv_->lines.size()) return;
    TTrnSrchF prompt(this);
    prompt.setWindowTitle(documents::text::enterLineTotal());
    prompt.exec();
    const QString typed = prompt.text();
    if (typed.isEmpty()) return;
    const Outcome o = inv_->setLineTotal(row, typed);
    showOutcome(o);
    if (!o.ok) return;
    showLine(row, inv_->lines[row]);
    showTotals();
}

void TQtySoldF::itemHistory()
{
    // Works while browsing too; during entry an open cell edit is finished first, and a refused
    // one stops the command.
    if (inv_ && !Grid->finishEditing()) return;
    const int row = currentRow();
    QString itemNo, acctNo;
    if (inv_ && row >= 0 && row < inv_->lines.size()) {
        itemNo = inv_->lines[row].ITEMNO;
        acctNo = inv_->header.ACCTNO;
    } else if (!inv_ && shown_ && row >= 0 && row < shown_->lines.size()) {
        itemNo = shown_->lines[row].line.ITEMNO;
        acctNo = shown_->header.ACCTNO;
    }
    if (itemNo.trimmed().isEmpty()) return;
    QString descr;
    if (auto it = masters::ItemRepository(s_).find(itemNo.trimmed())) descr = it->DESCR;
    // The history is of this item for this invoice's account, with the item's description as the
    // title.
    TItemHistF f(descr, documents::itemSalesHistory(s_, itemNo.trimmed(), acctNo.trimmed()), this);
    f.exec();
}

void TQtySoldF::clientInfo()
{
    // Needs the T05 right and an invoice with an account, either entered or shown.
    if (!s_.allowed(core::Right::T05)) return;
    SalesHeader* h = inv_ ? &inv_->header : shown_ ? &shown_->header : nullptr;
    if (!h || h->ACCTNO.trimmed().isEmpty()) return;
    TClntInfoF f(h->address, this);
    if (f.exec() != QDialog::Accepted) return;
    // During entry the model copies the account's address.
    if (f.updateFromAccount()) {
        if (inv_) {
            inv_->copyAddressFromAccount();
        } else if (auto a = masters::AccountRepository(s_).find(h->ACCTNO.trimmed())) {
            // A saved invoice keeps its stored address: the change shows here and on a print made now.
            h->address = a->address;
            h->LOCAT = a->LOCAT;
        }
    } else {
        // Otherwise the dialog's own address replaces the header's address, in the model during
        // entry or in the shown copy while browsing.
        h->address = f.address();
    }
    LblTaxCode->setText(h->address.TAXCODE);
    DBELocat->setText(h->LOCAT);
}

void TQtySoldF::addTaxCode()
{
    // Works only while browsing a saved invoice that canAddBuyerTaxCode accepts; a signed invoice
    // is final and is refused.
    if (inv_ || !shown_ || !documents::canAddBuyerTaxCode(s_, shown_->header.INVSEL)) return;
    if (documents::signedState(s_, documents::salesKind(), shown_->header.INVSEL)) {
        showOutcome(Outcome::stop(documents::text::signedIsFinal(), QStringLiteral("TAXCODE")));
        return;
    }
    TTrnSrchF prompt(this);
    prompt.setWindowTitle(documents::text::enterTaxCode());
    prompt.exec();
    const QString code = prompt.text();
    // An empty input cancels the command; on success the invoice is reloaded to show the stored
    // code.
    if (code.isEmpty()) return;
    const int number = shown_->header.INVSEL;
    const Outcome o = documents::addBuyerTaxCode(s_, number, code);
    showOutcome(o);
    if (o.ok) showDocument(number);
}

void TQtySoldF::armRepair()
{
    // A shown signed invoice refuses the repair. Otherwise the flag is armed for beforeNext and
    // shown on the box.
    if (shown_ && documents::signedState(s_, documents::salesKind(), shown_->header.INVSEL)) {
        showOutcome(Outcome::stop(documents::text::signedIsFinal(), QString()));
        return;
    }
    repairArmed_ = true;
    CBRepair->setChecked(true);
}

void TQtySoldF::beforeNext()
{
    // Runs only when a saved invoice is shown. It passes the current saved line's LNO, or 0 when
    // no saved line is current, to repairIfNeeded with the armed flag.
    const int number = flow_.shown();
    if (number <= 0) return;
    try {
        const int row = currentRow();
        const int lno = shown_ && row >= 0 && row < shown_->lines.size() ? shown_->lines[row].line.LNO : 0;
        documents::repairIfNeeded(s_, number, lno, repairArmed_);
    } catch (const db::DbError& e) {
        masters_ui::showDbError(this, s_, e);
    }
}

void TQtySoldF::refreshHeld()
{
    // Rebuilds the list with the caption first, then each held invoice labelled by its customer
    // name, or its account when the name is blank, with its hold number as data.
    CBHeld->clear();
    CBHeld->addItem(QStringLiteral("الفواتير المعلقة"), 0);
    for (const documents::HeldInvoice& h : documents::heldInvoices(s_))
        CBHeld->addItem(h.CUSTNAME.trimmed().isEmpty() ? h.ACCTNO : h.CUSTNAME, h.number);
    CBHeld->setEnabled(inv_ && CBHeld->count() > 1);
}

void TQtySoldF::resumeHeld(int index)
{
    // The caption entry and browse mode are ignored.
    if (!inv_ || index <= 0) return;
    const int number = CBHeld->itemData(index).toInt();
    std::optional<masters::AccountAddress> address;
    // An address saved when this invoice was parked goes back with it, and it is forgotten only
    // after a successful resume.
    if (heldAddresses_.contains(number)) address = heldAddresses_.value(number);
    const Outcome o = inv_->resume(number, address);
    if (o.ok) heldAddresses_.remove(number);
    showOutcome(o);
    if (!o.ok) return;
    DBEAcctNo->setText(inv_->header.ACCTNO);
    showCustomer();
    DBEQuotNo->setText(numberText(inv_->header.QUOTNO));
    DBESalOrd->setText(numberText(inv_->header.SALORD));
    showLines(inv_->lines);
    showTotals();
    refreshHeld();
    // After one resume the list closes for the rest of this entry, even when other held invoices
    // remain.
    CBHeld->setEnabled(false);
}

void TQtySoldF::parkEntry(db::Transaction& tr, int holdNumber)
{
    // Header edits are taken first so the parked invoice carries what is on screen.
    takeHeaderEdits();
    inv_->park(tr, holdNumber);
    // The address is kept by hold number for resumeHeld.
    heldAddresses_.insert(holdNumber, inv_->header.address); // a failed hold's number is held again next time
}

// Opens the item file positioned on the current line's item, or unpositioned when there is none.
void TQtySoldF::openItemFile()
{
    const int row = currentRow();
    QString itemNo;
    if (inv_ && row >= 0 && row < inv_->lines.size()) itemNo = inv_->lines[row].ITEMNO;
    else if (shown_ && row >= 0 && row < shown_->lines.size()) itemNo = shown_->lines[row].line.ITEMNO;
    TStockF f(s_, this);
    if (!itemNo.trimmed().isEmpty()) f.positionOn(itemNo.trimmed());
    f.exec();
}

void TQtySoldF::printDocument()
{
    // Printing is for a shown saved invoice in the Browse state only, and only when printRefusal
    // gives no reason.
    if (flow_.state() != documents::State::Browse || !shown_) return;
    if (const QString why = documents::printRefusal(s_, documents::salesKind(), shown_->header.INVSEL); !why.isEmpty()) {
        showWarning(this, why);
        return;
    }
    // The note box decides whether the note is laid out; with no layout, nothing prints.
    const std::optional<tools::Document> doc = documents::layoutInvoice(s_, *shown_, CBNote->isChecked());
    if (!doc) return;
    printOrPreview(this, *doc);
}

// Maps an Outcome's field name to its widget; any other name, including an empty one, focuses the
// grid.
void TQtySoldF::focusField(const QString& field)
{
    if (field == QLatin1String("INVSEL")) DBEInvSel->setFocus();
    else if (field == QLatin1String("TRDATE")) DBEDate->setFocus();
    else if (field == QLatin1String("CUSTNAME")) DBECustName->setFocus();
    else if (field == QLatin1String("SALRID")) DBLCSalRep->setFocus();
    else if (field == QLatin1String("ACCTNO")) DBEAcctNo->setFocus();
    else if (field == QLatin1String("QUOTNO")) DBEQuotNo->setFocus();
    else if (field == QLatin1String("SALORD")) DBESalOrd->setFocus();
    else Grid->setFocus();
}

// Unsaved work means any line with an item, an open cell edit, an account other than the one the
// entry started with, or any customer name.
bool TQtySoldF::hasUnsavedWork() const
{
    if (!inv_) return false;
    for (const SalesLine& l : inv_->lines)
        if (!l.ITEMNO.trimmed().isEmpty()) return true;
    if (Grid->editing()) return true;
    return DBEAcctNo->text().trimmed() != entryAccount_ || !DBECustName->text().trimmed().isEmpty();
}

// Browsing has nothing to finish; during entry a refused cell edit blocks the workflow.
bool TQtySoldF::finishEdits() { return !inv_ || Grid->finishEditing(); }

// The checks run in this order: the model's own check, then the date confirmation, then the save
// question. Any of them stopping leaves the entry open.
bool TQtySoldF::saveEntry()
{
    takeHeaderEdits();
    const Outcome c = inv_->checkSave();
    // checkSave may change the customer name and totals, so both are redisplayed even when it
    // fails.
    DBECustName->setText(inv_->header.CUSTNAME);
    showTotals();
    if (!c.ok) {
        if (!c.message.isEmpty()) showError(this, c.message);
        focusField(c.field);
        return false;
    }
    if (!confirmDate(inv_->header.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    const SalesHeader& h = inv_->header;
    // The workflow's entry takes the number and date as typed before the writer saves.
    flow_.entry().number = h.INVSEL;
    flow_.entry().date = h.TRDATE;
    documents::SalesInvoiceWriter writer(s_, *inv_);
    const documents::SaveResult r = flow_.save(writer);
    if (!r.ok()) {
        if (!r.message.isEmpty()) showError(this, r.message);
        // A failed save focuses the field the result names.
        focusField(r.field);
        return false;
    }
    return true;
}

} // namespace kv::ui
