/*
 * A dialog for maintaining sales representatives. One tab edits a record card, with insert, edit,
 * save, cancel, delete, search and first/prior/next/last navigation; the other tab lists the
 * records in a grid that can be printed. reload pulls the records from repo_ into reps_, gives
 * their SALRID keys to nav_ and their rows to listModel_, and showCurrent copies the record at
 * nav_'s position into the three edits. setMode switches between Browse, Insert and Edit, enabling
 * the edits and commands and locking the list tab during entry. Side buttons open report screens
 * preset with the shown representative's number, or open the customer transfer dialog.
 */
#include "ui/masters/SalRep.h"

#include "db/Error.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/masters/CardFlow.h"
#include "ui/common/Format.h"
#include "ui/common/MessageBox.h"
#include "ui/masters/Searches.h"
#include "ui/masters/Transfers.h"
#include "ui/tools/Printing.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "reports/Catalogue.h"
#include "ui/reports/Report.h"
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv::ui {

using core::Right;
namespace mt = masters::text;

namespace {
// Formats a Money through format2 on its decimal value; used for every money cell in the grid and
// for the percent edit.
QString money(const core::Money& m) { return format2(m.toDecimal()); }
} // namespace

// Builds both tabs and wires every command and button, then fills reps_ through reload and drops
// into Browse, so the card opens showing the record nav_ lands on.
TSalRepF::TSalRepF(core::Session& session, QWidget* parent)
    : QDialog(parent)
    , s_(session)
    , repo_(session)
{
    setObjectName(QStringLiteral("TSalRepF"));
    setWindowTitle(QStringLiteral("بيانات وتقارير مناديب المبيعات"));
    auto* top = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    auto* card = new QWidget(pages);
    auto* list = new QWidget(pages);
    pages->addTab(card, QStringLiteral(" بيانات المناديب "));
    pages->addTab(list, QStringLiteral(" سرد وطباعة "));
    top->addWidget(pages, 1);

    auto* cl = new QVBoxLayout(card);
    QToolBar* bar = masters_ui::commandBar(card);
    // The five returned actions are unpacked in the same order as the five callbacks are listed:
    // insert, delete, edit, save, cancel.
    std::tie(SBInsert, SBDelete, SBEdit, SBSave, SBCancel) =
        addCardCommands(bar, this, {[this] { insertSalesman(); }, [this] { deleteSalesman(); },
                                    [this] { editSalesman(); }, [this] { saveSalesman(); }, [this] { cancelEdit(); }});
    SBSearch = masters_ui::addCommand(bar, QStringLiteral("استعلام F7"), QStringLiteral("SBSearch"),
                                      QKeySequence(Qt::Key_F7), [this] { searchSalesman(); });
    // F4 is a second key for the same search action as F7.
    masters_ui::addShortcut(this, SBSearch, QKeySequence(Qt::Key_F4));
    // nav_ owns the navigation actions and is handed the F5 and F6 keys; its position is what
    // currentSalesman and showCurrent read.
    std::tie(SBFirst, SBPrior, SBNext, SBLast) = nav_.addCommands(bar, Qt::Key_F5, Qt::Key_F6);
    cl->addWidget(bar);
    setMinimumWidth(bar->sizeHint().width() + 60); // every command stays on the bar

    auto* body = new QHBoxLayout;
    auto* form = new QFormLayout;
    DBESalrId = new QLineEdit(card);
    DBESalrId->setObjectName(QStringLiteral("DBESalrId"));
    // The number is capped at two characters, and the edit's width fits five zeros plus 16 pixels.
    DBESalrId->setMaxLength(2);
    DBESalrId->setMaximumWidth(DBESalrId->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    DBEName = new QLineEdit(card);
    DBEName->setObjectName(QStringLiteral("DBEName"));
    DBEName->setMaxLength(25);
    DBEName->setMinimumWidth(DBEName->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
    DBEPerc = new QLineEdit(card);
    DBEPerc->setObjectName(QStringLiteral("DBEPerc"));
    DBEPerc->setMaxLength(10);
    DBEPerc->setMaximumWidth(DBEPerc->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
    form->addRow(QStringLiteral("رقـــم الـمـنـــدوب"), DBESalrId);
    form->addRow(QStringLiteral("إســـم الـمـنـــدوب"), DBEName);
    form->addRow(QStringLiteral("نســبـة العـمــولـة"), DBEPerc);
    body->addLayout(form, 1);

    auto* reports = new QVBoxLayout;
    // Seven captions, one button each, named BBReport1 to BBReport7 through the pre-increment; a
    // button's index in reportButtons decides its action below.
    const char* const captions[] = {"مديونية ودائنية المندوبين", "مديونية ودائنية العمـلاء", "حركـة تحصيل المندوبين",
                                    "ملخـص تحصيل المندوبين", "بيان عملاء مندوب معين", "بيان بالعـمـلاء الـجـــدد",
                                    "تحويـل عـمـلاء منــدوب"};
    int i = 0;
    for (const char* c : captions) {
        auto* b = new QPushButton(QString::fromUtf8(c), card);
        b->setObjectName(QStringLiteral("BBReport%1").arg(++i));
        reports->addWidget(b);
        reportButtons << b;
    }
    reports->addStretch(1);
    // Buttons 0 to 4 pass anyState false, so openReport ignores them outside Browse.
    for (int k = 0; k < 5; ++k)
        connect(reportButtons[k], &QPushButton::clicked, this, [this, k] { openReport(reportButtons[k], false); });
    // The sixth button passes true and opens its report even while a record is being entered.
    connect(reportButtons[5], &QPushButton::clicked, this, [this] { openReport(reportButtons[5], true); });
    // The seventh button transfers customers and is ignored outside Browse.
    connect(reportButtons[6], &QPushButton::clicked, this, &TSalRepF::transferCustomers);
    body->addLayout(reports);
    cl->addLayout(body, 1);

    auto* ll = new QVBoxLayout(list);
    listModel_ = new masters_ui::TextTableModel({QStringLiteral("الرقم"), QStringLiteral("إســم المـنــدوب"),
                                                 QStringLiteral("العمولة / خ"), QStringLiteral("العمولة / بلك"),
                                                 QStringLiteral("النسبة %  خ"), QStringLiteral("النسبة % بلك")},
                                                this);
    // Columns 2 to 5 hold the four money figures and are marked numeric.
    listModel_->setNumericColumns({2, 3, 4, 5});
    DBGList = masters_ui::listGrid(listModel_, list, QStringLiteral("DBGList"), 1);
    DBGList->setColumnWidth(1, DBGList->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 18);
    ll->addWidget(DBGList, 1);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("طباعة"), list);
    print->setObjectName(QStringLiteral("BBPrint"));
    auto* exit = new QPushButton(QStringLiteral("خروج"), list);
    exit->setObjectName(QStringLiteral("BBExit2"));
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(exit);
    ll->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &TSalRepF::printList);
    connect(exit, &QPushButton::clicked, this, &TSalRepF::reject);
    // Entering the list tab focuses the grid; leaving it moves nav_ to the grid's selected row, so
    // the card shows the representative picked in the list.
    connect(pages, &QTabWidget::currentChanged, this, [this](int p) {
        if (p == 1) {
            DBGList->setFocus();
        } else {
            nav_.showRow(DBGList->currentIndex().row());
        }
    });

    EnterMovesNext::install(this);
    // reload already ends in showCurrent; setMode then fixes the Browse enablement and shows the
    // record again.
    reload();
    setMode(Mode::Browse);
    resize(760, 420);
}

// Refuses only when the session's vAdmin is "OP" and that right's entry is "F"; with any other
// vAdmin value nothing is refused here.
bool TSalRepF::refused(Right r) const
{
    return s_.vAdmin == QLatin1String("OP") && s_.rights[r] == QLatin1String("F");
}

// Points into reps_ at nav_'s position, or returns null when the position is outside the list, as
// on an empty list; reload replaces reps_, so the pointer must not be kept across it.
const masters::Salesman* TSalRepF::currentSalesman() const
{
    const int i = nav_.position();
    return i >= 0 && i < reps_.size() ? &reps_[i] : nullptr;
}

void TSalRepF::reload(const QString& positionOn)
{
    // The key to stay on: an explicit positionOn wins, otherwise the shown record's SALRID,
    // otherwise empty. It is read before reps_ is replaced, because currentSalesman reads reps_.
    const QString keep = !positionOn.isEmpty() ? positionOn : (currentSalesman() ? currentSalesman()->SALRID : QString());
    try {
        reps_ = repo_.list();
    } catch (const db::DbError& e) {
        // After a database error the message is shown and reps_ keeps its earlier contents, so the
        // keys and grid below are rebuilt from the old list.
        masters_ui::showDbError(this, s_, e);
    }
    QStringList keys;
    QList<QStringList> rows;
    for (const masters::Salesman& r : reps_) {
        keys << r.SALRID;
        rows << QStringList{r.SALRID, r.NAME, money(r.CMSN), money(r.CMSNB), money(r.PERC), money(r.PERCB)};
    }
    // Keys are given in list order, so a nav_ position is also an index into reps_ and a grid row.
    nav_.setKeys(keys, keep);
    listModel_->setRows(rows);
    showCurrent();
}

// With no record every edit is cleared; the grid selection follows nav_ only when the position is
// 0 or more.
void TSalRepF::showCurrent()
{
    const masters::Salesman* r = currentSalesman();
    DBESalrId->setText(r ? r->SALRID : QString());
    DBEName->setText(r ? r->NAME : QString());
    DBEPerc->setText(r ? money(r->PERC) : QString());
    if (nav_.position() >= 0)
        DBGList->setCurrentIndex(listModel_->index(nav_.position(), 0));
    nav_.updateCommands();
}

// The number edit is read-only in Edit, so an existing key cannot be retyped. The list tab is
// disabled during entry, so the grid cannot move the card mid-edit. showCurrent at the end refills
// the edits from reps_.
void TSalRepF::setMode(Mode m)
{
    mode_ = m;
    const bool entry = m != Mode::Browse;
    for (QLineEdit* e : {DBESalrId, DBEName, DBEPerc})
        e->setEnabled(entry);
    DBESalrId->setReadOnly(m == Mode::Edit);
    enableForEntry(entry, {SBSave, SBCancel}, {SBInsert, SBDelete, SBEdit, SBSearch});
    pages->setTabEnabled(1, !entry);
    showCurrent();
}

// reload first refreshes the list. original_ is cleared, so save hands repo_ an empty original
// key. The edits are cleared only after setMode, because setMode's showCurrent refills them with
// the current record.
void TSalRepF::insertSalesman()
{
    if (mode_ != Mode::Browse || refused(Right::T04))
        return;
    reload();
    original_.clear();
    setMode(Mode::Insert);
    for (QLineEdit* e : {DBESalrId, DBEName, DBEPerc})
        e->clear();
    DBESalrId->setFocus();
}

// original_ keeps the SALRID as it was before editing and is passed to repo_.save beside the
// edited record.
void TSalRepF::editSalesman()
{
    if (mode_ != Mode::Browse || refused(Right::T06) || !currentSalesman())
        return;
    original_ = currentSalesman()->SALRID;
    setMode(Mode::Edit);
    DBEName->setFocus();
}

bool TSalRepF::saveSalesman()
{
    if (mode_ == Mode::Browse)
        return false;
    // In Edit the record starts as a copy of the shown one, so fields not on the card (CMSN,
    // CMSNB, PERCB) keep their values; in Insert it starts from a default Salesman.
    masters::Salesman r = mode_ == Mode::Edit && currentSalesman() ? *currentSalesman() : masters::Salesman{};
    r.SALRID = DBESalrId->text().trimmed();
    r.NAME = DBEName->text().trimmed();
    const QString perc = DBEPerc->text().trimmed();
    // An empty percent saves a default Money. Text that Money::parse rejects shows an error,
    // focuses the field and leaves the mode unchanged.
    if (perc.isEmpty()) {
        r.PERC = core::Money();
    } else if (auto p = core::Money::parse(perc)) {
        r.PERC = *p;
    } else {
        showError(this, QStringLiteral("القيمة '%1' ليست رقما صحيحا").arg(perc));
        DBEPerc->setFocus();
        return false;
    }
    // When saveCard returns false, Insert or Edit mode and the typed text stay as they are.
    if (!masters_ui::saveCard(this, s_, [&] { return repo_.save(r, original_); }, mt::salesmanExists(), DBESalrId,
                              {{QStringLiteral("NAME"), DBEName}}))
        return false;
    // Browse is set first, then reload positions on the key just saved.
    setMode(Mode::Browse);
    reload(r.SALRID);
    return true;
}

// setMode's showCurrent refills the edits from reps_, which discards whatever was typed.
void TSalRepF::cancelEdit()
{
    if (mode_ == Mode::Browse)
        return;
    setMode(Mode::Browse);
}

void TSalRepF::deleteSalesman()
{
    if (mode_ != Mode::Browse || refused(Right::T05))
        return;
    if (!currentSalesman()) {
        showInformation(this, mt::noRecords());
        return;
    }
    // The key is copied before removeCard, because the lambdas use it after the dialogs run. The
    // first lambda reports the record as in use through an info check, otherwise passes. reload
    // runs only when removeCard returns true.
    const QString id = currentSalesman()->SALRID;
    if (masters_ui::removeCard(
            this, s_,
            [&] { return repo_.inUse(id) ? masters::Check::info(mt::salesmanInUse()) : masters::Check::pass(); },
            mt::confirmDeleteRecord(), [&] { return repo_.remove(id); }))
        reload();
}

void TSalRepF::searchSalesman()
{
    if (mode_ != Mode::Browse)
        return;
    // The search dialog reports through the session: mFound is read after it closes, and only then
    // is the list reloaded and positioned on the chosen key.
    TSalSrchF search(s_, this);
    search.exec();
    if (s_.mFound) {
        reload();
        positionOn(search.chosenKey());
    }
}

void TSalRepF::openReport(QPushButton* button, bool anyState)
{
    if (!anyState && mode_ != Mode::Browse)
        return;
    // Six screen names match buttons 0 to 5 by index. Any other index, or a name findReport does
    // not know, gives no definition and shows the not-available message with the button's caption.
    static const char* const screens[] = {"TSalDRF", "TCustDRF", "TSalColF", "TSalCol2F", "TSalCustF", "TNewCustF"};
    const int k = int(reportButtons.indexOf(button));
    const reports::ReportDef* def = k >= 0 && k < 6 ? reports::findReport(QString::fromLatin1(screens[k])) : nullptr;
    if (!def) {
        showNotAvailableYet(this, button->text());
        return;
    }
    // The salesman shown on the card is the one asked about.
    TReportF report(s_, *def, this);
    // Prefilled only when the report has a SALRID parameter edit and a record is shown; otherwise
    // the report opens with its own defaults.
    if (QLineEdit* salesman = report.parameter(QStringLiteral("SALRID")); salesman && currentSalesman())
        salesman->setText(currentSalesman()->SALRID);
    report.exec();
}

void TSalRepF::transferCustomers()
{
    if (mode_ != Mode::Browse)
        return;
    TMovCustF f(s_, this);
    f.exec();
    // reload after the dialog closes keeps the current key.
    reload();
}

// The report header comes from the session's firm, address, telephone and user fields. Rows come
// from reps_, not from the grid model, with the four money figures passed as decimals under six
// columns of widths 6, 25 and 10.
tools::ListReport TSalRepF::listReport() const
{
    using tools::ColumnKind;
    tools::ListReport r;
    r.firmName = s_.mFirmN;
    r.address = s_.mAddrs;
    r.telephone = s_.mTelNo;
    r.userName = s_.UNM;
    r.title = QStringLiteral("قـائـمـة بأرقــام أسـماء منـاديـب المبـيـعات");
    r.table.columns = {{QStringLiteral("الرقـم"), ColumnKind::Text, 6},
                       {QStringLiteral("اســم الـمـنــدوب"), ColumnKind::Text, 25},
                       {QStringLiteral("العمولة / خ"), ColumnKind::Money, 10},
                       {QStringLiteral("العمولة / بلك"), ColumnKind::Money, 10},
                       {QStringLiteral("النسبة / خ"), ColumnKind::Money, 10},
                       {QStringLiteral("النسبة / بلك"), ColumnKind::Money, 10}};
    for (const masters::Salesman& m : reps_)
        r.table.rows.push_back({m.SALRID, m.NAME, m.CMSN.toDecimal(), m.CMSNB.toDecimal(), m.PERC.toDecimal(),
                                m.PERCB.toDecimal()});
    return r;
}

void TSalRepF::printList()
{
    printAtOnce(this, tools::layoutList(listReport()));
    first();
}

void TSalRepF::reject()
{
    // cancelEdit first, so closing through Exit or the dialog's reject leaves entry mode and
    // discards typed text.
    cancelEdit();
    QDialog::reject();
}

} // namespace kv::ui
