/*
 * Posts a day's receipt or payment vouchers to the general journal through three dialogs.
 * TPostingF lists one day's vouchers of one PostingKind and, when their total is positive, opens
 * TLedPostF on that DayListing. TLedPostF shows the day's journal lines, drops the lines of
 * vouchers the listing leaves out after showing their errors, checks the totals and calls
 * accounting::postDay with an automatic or typed number. After a post that succeeds or asks for
 * relisting, the screen clears and lists the day again. A posting is taken back through TLedgerF
 * when its journal voucher is on file, and through accounting::unpostVoucher directly when it is
 * not; TLedgerF can also mark lines for collection, print and export.
 */
#include "ui/accounting/Posting.h"

#include "core/Dates.h"
#include "db/Connection.h"
#include "masters/Accounts.h"
#include "tools/Table.h"
#include "tools/XlsxExport.h"
#include "ui/common/Format.h"
#include "ui/common/Guard.h"
#include "accounting/VoucherPrint.h"
#include "ui/common/MessageBox.h"
#include "ui/tools/Printing.h"
#include "ui/documents/DocumentFields.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv::ui {

using accounting::PostingKind;
using core::Money;

namespace {

// Builds the view-only, single-row-selection grid that all three dialogs use; the column at index
// stretch takes the spare width.
QTableWidget* readOnlyGrid(QWidget* parent, const QStringList& captions, int stretch)
{
    // The grid starts with no rows; callers set the row count before filling it.
    auto* g = new QTableWidget(0, int(captions.size()), parent);
    g->setObjectName(QStringLiteral("DBGrid1"));
    g->setHorizontalHeaderLabels(captions);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    return g;
}

void setCell(QTableWidget* g, int row, int column, const QString& text, bool figure = false)
{
    auto* item = new QTableWidgetItem(text);
    // Figures (numbers, accounts, amounts) are centred, and free text keeps the default alignment.
    if (figure) item->setTextAlignment(Qt::AlignCenter);
    g->setItem(row, column, item);
}

QPushButton* button(QWidget* parent, const QString& text, const QString& name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Without this, a button that has focus in a QDialog becomes the default button, and Enter
    // would click it.
    b->setAutoDefault(false);
    return b;
}

// Gives the account's name, or an empty string when the number is empty or the repository finds no
// such account.
QString nameOf(const core::Session& s, const QString& acctNo)
{
    // An empty number skips the repository lookup entirely.
    const auto a = acctNo.isEmpty() ? std::nullopt : masters::AccountRepository(s).find(acctNo);
    return a ? a->ACCTNAME : QString();
}

// A journal voucher's lines as the posting dialog and the viewer show them.
void fillJournalGrid(QTableWidget* g, const QList<accounting::JournalEntry>& lines)
{
    // Rebuilds the grid from scratch, one row per line in list order, so row i is lines[i].
    g->setRowCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const accounting::JournalEntry& l = lines[i];
        setCell(g, i, 0, l.ACCTNO, true);
        setCell(g, i, 1, m2(l.DR), true);
        setCell(g, i, 2, m2(l.CR), true);
        setCell(g, i, 3, l.DESC1);
        setCell(g, i, 4, l.DESC2);
        // A cost centre of 0 is shown as a blank cell, not as "0".
        setCell(g, i, 5, l.CENTNO != 0 ? QString::number(l.CENTNO) : QString(), true);
    }
}

// Captions for the six columns fillJournalGrid writes, in the same order; column 3, the
// description, is the one stretched.
const QStringList kJournalCaptions{QStringLiteral("الحساب"), QStringLiteral("الـمـديـن"), QStringLiteral("الــدائـن"),
                                   QStringLiteral("الـبــيـــــــــــــــــــــــــان"), QStringLiteral("بـيــان إضــافي"),
                                   QStringLiteral("م ت")};

} // namespace

// --- The posting dialog -------------------------------------------------------------------------

TLedPostF::TLedPostF(core::Session& s, const accounting::DayListing& day, QWidget* parent)
    : QDialog(parent), s_(s), day_(day)
{
    setObjectName(QStringLiteral("TLedPostF"));
    setWindowTitle(QStringLiteral("ترحيل القيد"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    LblDate = display(this, QStringLiteral("LblDate"), 110);
    LblDate->setText(day.date.toString(QStringLiteral("yyyy/MM/dd")));
    EditTrNo = edit(this, QStringLiteral("EditTrNo"), 9, 110);
    RBAuto = new QRadioButton(QStringLiteral("تـلـقــائي"), this);
    RBOptional = new QRadioButton(QStringLiteral("إخـتيـاري"), this);
    RBAuto->setChecked(true);
    LblDr = display(this, QStringLiteral("LblDr"), 110);
    LblCr = display(this, QStringLiteral("LblCr"), 110);
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 240);
    g->addWidget(new QLabel(QStringLiteral("تاريخ القـيـد"), this), 0, 0);
    g->addWidget(LblDate, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("رقـم القيـد:"), this), 1, 0);
    g->addWidget(EditTrNo, 1, 1);
    g->addWidget(RBAuto, 1, 2);
    g->addWidget(RBOptional, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("مبـلغ القـيـــد"), this), 2, 0);
    g->addWidget(LblDr, 2, 1);
    g->addWidget(LblCr, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("إسم الحساب"), this), 3, 0);
    g->addWidget(LblAcctName, 3, 1, 1, 3);
    v->addLayout(g);
    Grid = readOnlyGrid(this, kJournalCaptions, 3);
    v->addWidget(Grid, 1);
    BBPost = button(this, QStringLiteral("ترحـيـل"), QStringLiteral("BBPost"));
    BBPost->setToolTip(QStringLiteral("ترحيل القيد"));
    v->addWidget(BBPost, 0, Qt::AlignLeft);

    // rows_ maps each grid row to an index in day_.lines; it starts with every line and loses the
    // lines of left-out vouchers later.
    for (int i = 0; i < day_.lines.size(); ++i) rows_.append(i);
    showLines();
    showProposedNumber();
    // The number box stays read-only unless the optional radio is checked, so in automatic mode it
    // only shows the proposed number.
    EditTrNo->setReadOnly(true);
    connect(RBOptional, &QRadioButton::toggled, this, [this](bool on) { EditTrNo->setReadOnly(!on); });
    // Back to automatic: the box shows the number the post will take, not one typed before.
    connect(RBAuto, &QRadioButton::toggled, this, guard(this, [this] {
                // Runs on both toggles, but only the one that turns RBAuto on refreshes the
                // number.
                if (RBAuto->isChecked()) showProposedNumber();
            }));
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // A row of -1 (no current cell) or one past rows_ maps to -1, which clears the name label.
        const int line = rows_.value(row, -1);
        LblAcctName->setText(line >= 0 ? nameOf(s_, day_.lines[line].ACCTNO) : QString());
    });
    connect(BBPost, &QPushButton::clicked, this, guard(this, [this] { post(); }));
    resize(900, 480);
}

void TLedPostF::showLines()
{
    QList<accounting::JournalEntry> shown;
    Money dr, cr;
    for (int line : std::as_const(rows_)) {
        const accounting::JournalEntry& l = day_.lines[line];
        shown.append(l);
        dr += l.DR;
        cr += l.CR;
    }
    fillJournalGrid(Grid, shown);
    LblDr->setText(m2(dr));
    LblCr->setText(m2(cr));
}

void TLedPostF::showProposedNumber()
{
    // The proposed number is read inside a transaction that is never committed, so showing it
    // reserves nothing.
    db::Transaction tr(*s_.MainDB);
    EditTrNo->setText(QString::number(accounting::proposedJournalNumber(tr)));
}

void TLedPostF::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The messages come once the dialog is up, from the event loop.
    if (!screened_) QMetaObject::invokeMethod(this, guard(this, [this] { leaveOutBadLines(); }), Qt::QueuedConnection);
}

void TLedPostF::leaveOutBadLines()
{
    // Runs at most once per dialog, whether the queued call or post() gets here first.
    if (screened_) return;
    screened_ = true;
    // Goes voucher by voucher: first every error of that voucher, then the removal of its lines,
    // then totals computed again.
    for (const int voucher : std::as_const(day_.leftOut)) {
        for (const accounting::BadLine& bad : std::as_const(day_.badLines)) {
            if (bad.voucher != voucher) continue;
            // Finds where the bad line is in the grid, if it is still shown, and selects it so the
            // user sees which line the message is about.
            const int row = int(rows_.indexOf(bad.line));
            if (row >= 0) Grid->setCurrentCell(row, 0);
            showError(this, bad.message);
        }
        // Removes every line belonging to the voucher, not just the bad ones. For example, with
        // lineVouchers {0:5, 1:5, 2:7} and voucher 5 left out, rows_ goes from [0,1,2] to [2].
        rows_.removeIf([&](int line) { return day_.lineVouchers.value(line) == voucher; });
        showLines();
    }
}

void TLedPostF::post()
{
    // Makes sure left-out vouchers are gone before totals are checked, even if the queued
    // screening has not run yet.
    leaveOutBadLines();
    // Stays 0 in automatic mode, and that 0 is what postDay receives.
    int typed = 0;
    if (RBOptional->isChecked()) {
        bool ok = false;
        typed = EditTrNo->text().trimmed().toInt(&ok);
        // A typed number that is not an integer or is below kFirstJournalNumber puts focus back in
        // the box with no message.
        if (!ok || typed < accounting::kFirstJournalNumber) {
            EditTrNo->setFocus();
            return;
        }
    } else {
        // Shows the number again just before posting, since another workstation may have taken the
        // one shown earlier.
        showProposedNumber(); // another workstation may have posted since the dialog opened
    }
    // Totals come only from the lines still in rows_, that is, after left-out vouchers are
    // removed.
    Money dr, cr;
    for (int line : std::as_const(rows_)) {
        dr += day_.lines[line].DR;
        cr += day_.lines[line].CR;
    }
    // Nothing to post when both sides sum to zero, for example when every voucher of the day was
    // left out.
    if ((dr + cr).isZero()) {
        showError(this, accounting::text::emptyVoucher());
        return;
    }
    // The sides are compared as m2 text, the form the labels show, not as raw Money values.
    if (m2(dr) != m2(cr)) {
        showError(this, accounting::text::unbalancedVoucher());
        return;
    }
    if (!askYesNo(this, QStringLiteral("هل تريد حفظ القيد؟"))) return;
    // The result is kept so that TPostingF can read it after exec() returns.
    result_ = accounting::postDay(s_, day_, typed);
    if (!result_.ok) {
        showError(this, result_.message);
        // When postDay asks for relisting, the dialog closes so the screen can list the day again;
        // a failure with a typed number sends focus back to the number box instead.
        if (result_.relist) reject();
        else if (typed != 0) EditTrNo->setFocus();
        return;
    }
    showInformation(this, accounting::text::posted());
    accept();
}

// --- The posting screen -------------------------------------------------------------------------

TPostingF::TPostingF(core::Session& s, PostingKind kind, QWidget* parent) : QDialog(parent), s_(s), kind_(kind)
{
    const bool receipts = kind == PostingKind::Receipts;
    setObjectName(receipts ? QStringLiteral("TRVToAcF") : QStringLiteral("TPVToAcF"));
    setWindowTitle(receipts ? QStringLiteral("حركة سندات القبض وقيد الترحيل إلى الحسابات العامة")
                            : QStringLiteral("حركة سندات الصـرف وقيد الترحيل إلى الحسابات العامة"));
    // Records on the session which kind this screen posts: 1 for receipts, 2 for payments.
    s_.cPstNo = receipts ? 1 : 2;
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    // The start date is today's date passed through core::notBeforeYear with the session's current
    // year.
    DBEDate->setDate(core::notBeforeYear(s_.CurrYr, QDate::currentDate()));
    BtnOldest = button(this, QStringLiteral("…"), QStringLiteral("BtnOldest"));
    BtnOldest->setToolTip(QStringLiteral("أقدم سند غير مرحل"));
    BtnList = button(this, QStringLiteral("موافق"), QStringLiteral("BtnList"));
    BtnPost = button(this, QStringLiteral("ترحيل القيد"), QStringLiteral("BtnPost"));
    BtnUnpost = button(this, QStringLiteral("تراجع عن الترحيل"), QStringLiteral("BtnUnpost"));
    BtnBack = button(this, QStringLiteral("عودة"), QStringLiteral("BtnBack"));
    auto* exit = button(this, QStringLiteral("خروج"), QStringLiteral("BtnExit"));
    top->addWidget(new QLabel(receipts ? QStringLiteral("بيان سـندات القـبـض ليـوم") : QStringLiteral("بيان سـندات الصـرف ليـوم"), this));
    top->addWidget(DBEDate);
    top->addWidget(BtnOldest);
    top->addWidget(BtnList);
    top->addStretch(1);
    top->addWidget(BtnPost);
    top->addWidget(BtnUnpost);
    top->addWidget(BtnBack);
    top->addWidget(exit);
    v->addLayout(top);
    Grid = readOnlyGrid(this,
                        {receipts ? QStringLiteral("سـند القبض") : QStringLiteral("سـند الصرف"), QStringLiteral("الـمـبـلغ"),
                         QStringLiteral("رقم الحساب"), QStringLiteral("إســـم الـحـســاب"), QStringLiteral("الـبـيــــان"),
                         QStringLiteral("قيد الترحيل")},
                        4);
    v->addWidget(Grid, 1);
    auto* bottom = new QHBoxLayout;
    LblTotal = display(this, QStringLiteral("LblTotal"), 130);
    LblCount = display(this, QStringLiteral("LblCount"), 60);
    // The total is a figure, so it is laid out left to right inside the right-to-left form.
    LblTotal->setLayoutDirection(Qt::LeftToRight);
    bottom->addWidget(new QLabel(QStringLiteral("المبلغ المراد ترحيله"), this));
    bottom->addWidget(LblTotal);
    bottom->addWidget(new QLabel(QStringLiteral("عدد السندات"), this));
    bottom->addWidget(LblCount);
    bottom->addStretch(1);
    v->addLayout(bottom);

    connect(BtnOldest, &QPushButton::clicked, this, guard(this, [this] { findOldest(); }));
    connect(BtnList, &QPushButton::clicked, this, guard(this, [this] { listDay(); }));
    connect(BtnPost, &QPushButton::clicked, this, guard(this, [this] { post(); }));
    connect(BtnUnpost, &QPushButton::clicked, this, guard(this, [this] { unpost(); }));
    connect(BtnBack, &QPushButton::clicked, this, guard(this, [this] { back(); }));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Starts in the unlisted state: empty grid and labels, date editable, only the oldest and list
    // buttons enabled.
    back();
    resize(960, 560);
}

void TPostingF::findOldest()
{
    // Choosing a date only works before a day is listed; after that the date is frozen until
    // back().
    if (listed_) return;
    const QDate d = accounting::oldestUnpostedDay(s_, kind_);
    // When no unposted day is found, the date already set is left as it is.
    if (d.isValid()) DBEDate->setDate(d);
}

void TPostingF::listDay()
{
    if (listed_) return;
    if (!DBEDate->date().isValid()) {
        showError(this, s_.msg.mNoDte);
        return;
    }
    // The listing is a snapshot of the day; it is only refreshed through back() and then
    // listDay().
    day_ = accounting::listDay(s_, kind_, DBEDate->date());
    listed_ = true;
    showListing();
}

void TPostingF::showListing()
{
    // listed_ switches the whole screen between two states: when false, the grid and labels are
    // blank and the post, unpost and back buttons are disabled.
    Grid->setRowCount(listed_ ? int(day_.vouchers.size()) : 0);
    for (int i = 0; listed_ && i < day_.vouchers.size(); ++i) {
        const accounting::ListedVoucher& v = day_.vouchers[i];
        setCell(Grid, i, 0, QString::number(v.number), true);
        setCell(Grid, i, 1, m2(v.amount), true);
        setCell(Grid, i, 2, v.acctNo, true);
        setCell(Grid, i, 3, v.acctName);
        setCell(Grid, i, 4, v.descr);
        // A voucher's posted journal number of 0 means not yet posted and shows as a blank cell.
        setCell(Grid, i, 5, v.posted != 0 ? QString::number(v.posted) : QString(), true);
    }
    LblTotal->setText(listed_ ? m2(day_.total) : QString());
    LblCount->setText(listed_ ? QString::number(day_.vouchers.size()) : QString());
    DBEDate->setReadOnly(listed_);
    BtnOldest->setEnabled(!listed_);
    BtnList->setEnabled(!listed_);
    // Posting needs a strictly positive total. A day whose vouchers are all posted, or that has no
    // vouchers, lists with the post button disabled.
    BtnPost->setEnabled(listed_ && day_.total > Money());
    BtnUnpost->setEnabled(listed_);
    BtnBack->setEnabled(listed_);
}

void TPostingF::back()
{
    listed_ = false;
    day_ = accounting::DayListing{};
    showListing();
}

void TPostingF::post()
{
    // Checks the same condition as the button's enabled state, so a call from elsewhere cannot
    // post an empty day.
    if (!listed_ || day_.total <= Money()) return;
    TLedPostF dialog(s_, day_, this);
    dialog.exec();
    const accounting::PostResult r = dialog.result();
    // Only a cancelled dialog or a plain failure keeps the old listing. A post that succeeded, or
    // one that asked for relisting, lists the day again.
    if (!r.ok && !r.relist) return;
    back(); // list the day again, as it is now
    listDay();
}

void TPostingF::unpost()
{
    if (!listed_) return;
    // Only an administrator whose vAdmin is SV may take a posting back.
    if (s_.vAdmin.trimmed() != QLatin1String("SV")) {
        showError(this, s_.msg.mAdmnP);
        return;
    }
    const int row = Grid->currentRow();
    // Needs a current row whose voucher carries a posted journal number above 0; otherwise the
    // click does nothing.
    if (row < 0 || row >= day_.vouchers.size() || day_.vouchers[row].posted <= 0) return;
    const int n = day_.vouchers[row].posted;
    bool onFile = false;
    {
        db::Transaction tr(*s_.MainDB);
        onFile = !accounting::loadJournalVoucher(tr, n).isEmpty();
    }
    // When the journal voucher exists, undoing goes through the viewer's delete, and only counts
    // as done if the viewer reports it deleted the voucher.
    if (onFile) {
        if (!askYesNo(this, s_.msg.mDelPs + QLatin1Char(' ') + QString::number(n) + QStringLiteral("؟"))) return;
        TLedgerF viewer(s_, n, this);
        viewer.exec();
        if (!viewer.deleted()) return;
    } else {
        // With no journal voucher on file, the posting is taken back directly, with no viewer.
        const accounting::PostResult r = accounting::unpostVoucher(s_, n);
        if (!r.ok) {
            showError(this, r.message);
            return;
        }
    }
    showInformation(this, accounting::text::done());
    // Clears and lists the day again so the posted column reflects the change.
    back();
    listDay();
}

// --- The journal voucher viewer ------------------------------------------------------------------

TLedgerF::TLedgerF(core::Session& s, int number, QWidget* parent) : QDialog(parent), s_(s), number_(number)
{
    setObjectName(QStringLiteral("TLedgerF"));
    setWindowTitle(QStringLiteral("معـالجـة الـقـيــود اليـومـيـة"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    LblTrNo = display(this, QStringLiteral("LblTrNo"), 90);
    LblDate = display(this, QStringLiteral("LblDate"), 110);
    LblDr = display(this, QStringLiteral("LblDr"), 120);
    LblCr = display(this, QStringLiteral("LblCr"), 120);
    // Amount figures are laid out left to right inside the right-to-left form.
    for (QLabel* f : {LblDr, LblCr}) f->setLayoutDirection(Qt::LeftToRight);
    g->addWidget(new QLabel(QStringLiteral("رقــم الـقـيــــد"), this), 0, 0);
    g->addWidget(LblTrNo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("تاريخ الـقـيـــد"), this), 0, 2);
    g->addWidget(LblDate, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("مبـلغ القـيـد"), this), 1, 0);
    g->addWidget(LblDr, 1, 1);
    g->addWidget(LblCr, 1, 2);
    v->addLayout(g);
    Grid = readOnlyGrid(this, kJournalCaptions, 3);
    v->addWidget(Grid, 1);
    auto* line = new QHBoxLayout;
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 220);
    LblSalName = display(this, QStringLiteral("LblSalName"), 160);
    CBCollection = new QCheckBox(QStringLiteral(" استبعاد من تحصيل المندوب"), this);
    // The box only displays the collection mark of the current line; it is changed through
    // BtnCollection.
    CBCollection->setEnabled(false);
    BtnCollection = button(this, QStringLiteral("التحـصــيـــل"), QStringLiteral("BtnCollection"));
    LblUser = new QLabel(this);
    line->addWidget(new QLabel(QStringLiteral("إسم الحساب"), this));
    line->addWidget(LblAcctName);
    // Salesman widgets show unless the session's aISSALR is F; when they are hidden, they are
    // still created and filled but never seen.
    const bool salesmen = s.aISSALR.trimmed() != QLatin1String("F");
    if (salesmen) {
        line->addWidget(new QLabel(QStringLiteral("إسم المندوب"), this));
        line->addWidget(LblSalName);
        line->addWidget(BtnCollection);
        line->addWidget(CBCollection);
    } else {
        for (QWidget* w : {static_cast<QWidget*>(LblSalName), static_cast<QWidget*>(BtnCollection), static_cast<QWidget*>(CBCollection)})
            w->hide();
    }
    line->addStretch(1);
    line->addWidget(LblUser);
    v->addLayout(line);
    auto* buttons = new QHBoxLayout;
    BtnDelete = button(this, QStringLiteral("حـذف"), QStringLiteral("BtnDelete"));
    BtnXls = button(this, QStringLiteral("xls"), QStringLiteral("BtnXls"));
    BtnXls->setToolTip(QStringLiteral("إلى Excel"));
    BtnPrint = button(this, QStringLiteral("طباعة"), QStringLiteral("BtnPrint"));
    auto* exit = button(this, QStringLiteral("خروج"), QStringLiteral("BtnExit"));
    buttons->addWidget(BtnDelete);
    buttons->addWidget(BtnXls);
    buttons->addWidget(BtnPrint);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    v->addLayout(buttons);

    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { showCurrentLine(); });
    connect(BtnDelete, &QPushButton::clicked, this, guard(this, [this] { removeVoucher(); }));
    connect(BtnCollection, &QPushButton::clicked, this, guard(this, [this] { toggleCollection(); }));
    connect(BtnXls, &QPushButton::clicked, this, guard(this, [this] { exportXls(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guard(this, [this] { printVoucher(); }));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    load();
    resize(960, 520);
}

void TLedgerF::load()
{
    {
        db::Transaction tr(*s_.MainDB);
        // lines_ holds the voucher's lines in grid row order; an empty list means no voucher with
        // this number is on file.
        lines_ = accounting::loadJournalVoucher(tr, number_);
    }
    LblTrNo->setText(QString::number(number_));
    LblDate->setText(lines_.isEmpty() ? QString() : lines_.first().TRDATE.toString(QStringLiteral("yyyy/MM/dd")));
    QList<accounting::JournalEntry> shown;
    Money dr, cr;
    for (const accounting::JournalLine& l : lines_) {
        // Each JournalLine is copied into a JournalEntry, field for field, so the posting dialog's
        // grid filler can be reused.
        shown.append({l.ACCTNO, l.DR, l.CR, l.DESC1, l.DESC2, l.CENTNO});
        dr += l.DR;
        cr += l.CR;
    }
    fillJournalGrid(Grid, shown);
    LblDr->setText(m2(dr));
    LblCr->setText(m2(cr));
    // Selects the first line so the name, salesman and user labels describe it right away.
    if (!lines_.isEmpty()) Grid->setCurrentCell(0, 0);
    showCurrentLine();
}

void TLedgerF::showCurrentLine()
{
    const int row = Grid->currentRow();
    // No current row, or a row past lines_, clears all the per-line labels.
    if (row < 0 || row >= lines_.size()) {
        LblAcctName->clear();
        LblSalName->clear();
        CBCollection->setChecked(false);
        LblUser->clear();
        return;
    }
    const accounting::JournalLine& l = lines_[row];
    LblAcctName->setText(nameOf(s_, l.ACCTNO));
    QString salesman;
    // The salesman name is fetched from SALREP on every row change. A missing or non-text result
    // leaves the label blank.
    if (!l.SALRID.isEmpty()) {
        db::Transaction tr(*s_.MainDB);
        const db::Value v = db::scalar(tr, QStringLiteral("select NAME from SALREP where SALRID = :S"), {{"S", l.SALRID}});
        if (const auto* t = std::get_if<QString>(&v)) salesman = t->trimmed();
    }
    LblSalName->setText(salesman);
    // A MNTH of 13 is what marks the line as excluded from the salesman's collection.
    CBCollection->setChecked(l.MNTH == 13);
    LblUser->setText(QStringLiteral("  إعداد: ") + l.USERID + QStringLiteral("   ") + l.ACCTTYPE);
}

void TLedgerF::removeVoucher()
{
    // Without right T02 the click does nothing, with no message.
    if (!s_.allowed(core::Right::T02)) return;
    if (lines_.isEmpty()) {
        showInformation(this, accounting::text::noRecords());
        return;
    }
    // With no current row, the first line is checked; lines_.value gives a default line if the row
    // is out of range.
    const int row = std::max(0, Grid->currentRow());
    // Only the LOCKED flag of the current (or first) line is checked before the whole voucher is
    // deleted.
    if (lines_.value(row).LOCKED == QLatin1String("T")) {
        showError(this, accounting::text::voucherLocked());
        return;
    }
    if (askYesNo(this, QStringLiteral("هل تريد إلغاء هذا القيـد"))) {
        // Deleting a posted voucher takes its posting back: the lines, the accounts' totals and
        // the stamps on its receipts and payments, together.
        const accounting::PostResult r = accounting::unpostVoucher(s_, number_);
        if (!r.ok) {
            showError(this, r.message);
            return;
        }
        // deleted_ is set only when the posting is really taken back; TPostingF::unpost reads it
        // through deleted().
        deleted_ = true;
    }
    // The dialog closes whether the user confirmed or not; the caller tells the two apart only by
    // deleted().
    accept();
}

void TLedgerF::toggleCollection()
{
    // Without right T03 the click does nothing.
    if (!s_.allowed(core::Right::T03)) return;
    const int row = Grid->currentRow();
    if (row < 0 || row >= lines_.size()) return;
    db::Transaction tr(*s_.MainDB);
    const std::optional<int> mark = accounting::toggleCollectionMark(tr, number_, lines_[row].LNO);
    // When no mark comes back, the function returns before commit, and lines_ is left unchanged.
    if (!mark) return;
    tr.commit();
    // The new mark is written into lines_ so the check box updates without loading the voucher
    // again.
    lines_[row].MNTH = *mark;
    showCurrentLine();
}

void TLedgerF::printVoucher()
{
    // The printed form is loaded separately from lines_, so it reflects what is in the database at
    // print time.
    const auto v = accounting::loadPrintedJournalVoucher(s_, number_);
    if (!v) {
        showWarning(this, s_.msg.mNoDta);
        return;
    }
    printOrPreview(this, accounting::layoutJournalVoucher(s_, *v));
}

void TLedgerF::exportXls()
{
    // An empty voucher exports nothing, with no message.
    if (lines_.isEmpty()) return;
    tools::Table t;
    using tools::Column;
    using tools::ColumnKind;
    t.columns = {Column(QStringLiteral("الحساب"), ColumnKind::Text, 9),      Column(QStringLiteral("الـمـديـن"), ColumnKind::Money, 14),
                 Column(QStringLiteral("الــدائـن"), ColumnKind::Money, 14), Column(QStringLiteral("الـبــيـــان"), ColumnKind::Text, 50),
                 Column(QStringLiteral("بـيــان إضــافي"), ColumnKind::Text, 30), Column(QStringLiteral("م ت"), ColumnKind::Text, 6)};
    // One sheet row per journal line in grid order, with debit and credit as decimals for the
    // Money columns.
    for (const accounting::JournalLine& l : lines_)
        t.rows.push_back({l.ACCTNO, l.DR.toDecimal(), l.CR.toDecimal(), l.DESC1, l.DESC2,
                          l.CENTNO != 0 ? QString::number(l.CENTNO) : QString()});
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("إلى Excel"),
                                                      QDir(folder).filePath(QStringLiteral("ExcelFile.xlsx")),
                                                      QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty()) return;
    tools::XlsxOptions o;
    // Excel allows sheet names of at most 31 characters, so the window title is cut to fit.
    o.sheetName = windowTitle().left(31);
    o.autoFit = true;
    // Adds a sum row under the figures.
    o.sumRow = true;
    // writeXlsx returns an empty string on success, or the error text to show.
    if (const QString err = tools::writeXlsx(path, t, o); !err.isEmpty()) showError(this, err);
}

} // namespace kv::ui
