/*
 * Explains what opening a year does, lists the unposted receipt and payment vouchers, and runs the
 * opening when OK is clicked. run() does the work in order: the checks, posting pending vouchers,
 * a forced maintenance pass, confirmation, and then admin::openNewYear with a progress bar. The
 * dialog accepts only when run() returns true; any refusal or failure leaves it open. listUnposted
 * is called again at each point where the list may have changed.
 */
#include "ui/admin/NewYear.h"
#include "accounting/Posting.h"
#include "admin/NewYear.h"
#include "core/Rights.h"
#include "core/Session.h"
#include "ui/admin/Maintenance.h"
#include "ui/common/Busy.h"
#include "ui/common/Format.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

QTableWidgetItem* cell(const QString& text, bool figure = false)
{
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable the cell cannot be edited even if the grid's triggers change.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (figure) item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

} // namespace

// The texts are lines of their own, not wrapped: a wrapped label's height depends on its width,
// which the dialog's size did not follow when the progress bar appeared, and the lines ran into
// one another. The bar keeps its place while hidden, so showing it moves nothing.
TSNewYrF::TSNewYrF(core::Session& session, QWidget* parent) : QDialog(parent), s_(session)
{
    setObjectName(QStringLiteral("TSNewYrF"));
    setWindowTitle(QStringLiteral("فتح سـنة ماليـة جديـدة"));
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);
    // Keeps the dialog at least as large as its layout needs when the list or the bar appears.
    top->setSizeConstraint(QLayout::SetMinimumSize);
    auto* text = new QLabel(QStringLiteral("يستخدم هذا الخيار لإجراء الآتي:\n"
                                           "1- فتح سـنة مالية جديد بالبرنامج\n"
                                           "2- فتح ملفات جديدة للمعاملات بالسنة الجديدة مع الإحتفاظ بملفات السنوات السابقة.\n"
                                           "3- نقل جميع الملفات الأساسية مثل ملف البنود والأصناف والعملاء إلى السنة الجديدة.\n"
                                           "4- نقل الأرصدة الافتتاحية للمخزون إلى السنة الجديدة.\n"
                                           "5- نقل أرصدة حسابات العملاء  والموردين إلى السنة الجديدة."),
                            this);
    text->setObjectName(QStringLiteral("LblText"));
    top->addWidget(text);
    auto* note = new QLabel(QStringLiteral("ملحوطة: لإعتماد كميات الجرد الفعلي بالسنة الجديدة يجب إدخالها أولا في قائمة [المقارنة بالجرد الفعلي]  "
                                           "بقائمة الاعدادات بالسنة المنتهية."),
                            this);
    note->setObjectName(QStringLiteral("LblNote"));
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    top->addWidget(note);
    RBCounted = new QRadioButton(QStringLiteral("إعتماد كميات الجرد الفعـلي"), this);
    RBCounted->setObjectName(QStringLiteral("RBCounted"));
    RBBook = new QRadioButton(QStringLiteral("إعتماد كميات نهاية الفـتـرة"), this);
    RBBook->setObjectName(QStringLiteral("RBBook"));
    RBBook->setChecked(true); // the book quantities, which every item has
    top->addWidget(RBCounted);
    top->addWidget(RBBook);

    LblUnposted = new QLabel(this);
    LblUnposted->setObjectName(QStringLiteral("LblUnposted"));
    LblUnposted->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    top->addWidget(LblUnposted);
    GridUnposted = new QTableWidget(0, 6, this);
    GridUnposted->setObjectName(QStringLiteral("GridUnposted"));
    GridUnposted->setHorizontalHeaderLabels({QStringLiteral("الـنـوع"), QStringLiteral("رقـم السـند"), QStringLiteral("الـتـاريـخ"),
                                             QStringLiteral("الـمـبـلـغ"), QStringLiteral("رقم الحساب"), QStringLiteral("إســـم الـحـســاب")});
    GridUnposted->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridUnposted->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridUnposted->verticalHeader()->hide();
    GridUnposted->horizontalHeader()->setStretchLastSection(true);
    GridUnposted->setFocusPolicy(Qt::NoFocus);
    // Six rows show; more scroll.
    GridUnposted->setFixedHeight(GridUnposted->horizontalHeader()->sizeHint().height() + 6 * GridUnposted->verticalHeader()->defaultSectionSize() + 4);
    top->addWidget(GridUnposted);
    top->addStretch(); // room left by a hidden list goes below the texts, not between them

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setLayoutDirection(Qt::LeftToRight);
    QSizePolicy keep = Progress->sizePolicy();
    // The hidden bar still takes its space, so showing it in run() does not resize the dialog.
    keep.setRetainSizeWhenHidden(true);
    Progress->setSizePolicy(keep);
    Progress->hide();
    top->addWidget(Progress);
    auto* buttons = new QHBoxLayout;
    BBOK = new QPushButton(QStringLiteral("&موافق"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBCancel = new QPushButton(QStringLiteral("إل&غاء الأمر"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    buttons->addWidget(BBOK);
    buttons->addWidget(BBCancel);
    buttons->addStretch(1);
    top->addLayout(buttons);
    connect(BBOK, &QPushButton::clicked, this, guard(this, [this] {
        if (run()) accept();
    }));
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs through guard like the buttons do, so a failure while listing is handled in the same
    // way as a failure after a click.
    guard(this, [this] { listUnposted(); })();
}

void TSNewYrF::listUnposted()
{
    const QList<accounting::UnpostedVoucher> list = accounting::unpostedVouchers(s_);
    GridUnposted->setRowCount(int(list.size()));
    for (int r = 0; r < list.size(); ++r) {
        const accounting::UnpostedVoucher& v = list[r];
        const bool receipt = v.kind == accounting::PostingKind::Receipts;
        GridUnposted->setItem(r, 0, cell(receipt ? QStringLiteral("سـند قبـض") : QStringLiteral("سـند صـرف")));
        GridUnposted->setItem(r, 1, cell(QString::number(v.number), true));
        GridUnposted->setItem(r, 2, cell(formatDate(v.date), true));
        GridUnposted->setItem(r, 3, cell(v.amount.toString(), true));
        GridUnposted->setItem(r, 4, cell(v.acctNo, true));
        GridUnposted->setItem(r, 5, cell(v.acctName));
    }
    GridUnposted->resizeColumnsToContents();
    GridUnposted->horizontalHeader()->setStretchLastSection(true);
    LblUnposted->setText(list.isEmpty() ? QString() : admin::text::unposted(int(list.size())));
    // Read before the visibility changes below: only a list that was shown and is now empty leaves
    // space to reclaim.
    const bool wasShown = GridUnposted->isVisibleTo(this);
    LblUnposted->setVisible(!list.isEmpty());
    GridUnposted->setVisible(!list.isEmpty());
    // adjustSize is not called when the list appears, since the minimum-size constraint already
    // makes room for it.
    if (wasShown && list.isEmpty()) adjustSize(); // the list is gone: no empty space where it was
}

bool TSNewYrF::run()
{
    // Every other refusal first; the unposted vouchers are offered for posting below.
    admin::NewYearOptions checkOnly;
    // postPending set means unposted vouchers are not reported as a refusal, so they can be
    // offered for posting here.
    checkOnly.postPending = true;
    const admin::NewYearCheck check = admin::checkNewYear(s_, checkOnly);
    if (!check.ok) {
        showError(this, check.message);
        return false;
    }
    listUnposted();
    if (!check.unposted.isEmpty()) {
        if (!askYesNo(this, admin::text::unposted(int(check.unposted.size())) + QLatin1Char('\n') + admin::text::askPostPending()))
            return false;
        bool receipts = false, payments = false;
        for (const accounting::UnpostedVoucher& v : check.unposted)
            (v.kind == accounting::PostingKind::Receipts ? receipts : payments) = true;
        // Receipts need T15 and payments need T23; lacking either, nothing is posted.
        if ((receipts && !s_.allowed(core::Right::T15)) || (payments && !s_.allowed(core::Right::T23))) {
            showError(this, s_.msg.mAdmnP);
            return false;
        }
        BusyScope busy(this);
        const accounting::PostAllResult posted = accounting::postAllUnposted(s_);
        // Refreshed before the result is checked, so after a partial failure the list shows what
        // is still unposted.
        listUnposted();
        busy.end();
        if (!posted.ok) {
            showError(this, posted.message);
            return false;
        }
    }
    {
        // Scoped so the maintenance dialog is destroyed before the opening goes on. Closing it
        // without a finished run abandons the opening.
        TSMaintF maintenance(s_, this);
        maintenance.fixForNewYear();
        maintenance.exec();
        if (!maintenance.completed()) return false;
    }
    if (!check.warning.isEmpty()) showError(this, check.warning); // said; the year may still be opened
    if (!askYesNo(this, admin::text::askOpen() + check.newYear)) return false;
    Progress->setValue(0);
    Progress->show();
    BusyScope busy(this);
    admin::NewYearOptions o;
    // Only the quantity choice is passed; the other options keep their defaults.
    o.counted = RBCounted->isChecked();
    const admin::NewYearResult r = admin::openNewYear(s_, o, [this](const QString&, int percent) {
        Progress->setValue(percent);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    busy.end();
    if (!r.ok) {
        Progress->hide();
        // Between the check and the opening, another workstation may have saved a voucher, so the
        // list is rebuilt to show it.
        listUnposted(); // one saved meanwhile at another workstation
        showError(this, r.message);
        return false;
    }
    Progress->setValue(100);
    QString done = r.message;
    // Only the first ten item names are appended, though the count shows them all: for example, 25
    // items show "(25)" followed by ten names.
    if (!r.neverCounted.isEmpty())
        done += QStringLiteral("\nأصناف لها رصيد ولم تجرد فلم تنقل أرصدتها (%1): ").arg(r.neverCounted.size()) +
                r.neverCounted.mid(0, 10).join(QStringLiteral("، "));
    // Opening stock rows left for the new year add a note saying what to post next.
    if (r.openingRows > 0) done += QLatin1Char('\n') + admin::text::postOpeningStockNext();
    showInformation(this, done);
    return true;
}

} // namespace kv::ui
