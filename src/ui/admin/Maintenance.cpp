/*
 * Shows the maintenance options and runs admin::runMaintenance once with the ticked ones. The
 * warning label turns into a "please wait" notice while the run lasts, and the steps' callback
 * fills the three progress bars. done_ records a finished run: it blocks a second run and stops
 * the spot from enabling the average cost afterwards. A failure resets the bars and the label and
 * passes the exception on to the guard around the OK button.
 */
#include "ui/admin/Maintenance.h"
#include "core/Session.h"
#include "masters/StockRules.h"
#include "ui/common/Busy.h"
#include "db/Error.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::ui {

TSMaintF::TSMaintF(core::Session& session, QWidget* parent) : QDialog(parent), s_(session)
{
    setObjectName(QStringLiteral("TSMaintF"));
    setWindowTitle(QStringLiteral("صيانة ملفات النظام"));
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);

    LblWarning = new QLabel(admin::text::closeOthers(), this);
    LblWarning->setObjectName(QStringLiteral("LblWarning"));
    QFont bold = LblWarning->font();
    bold.setBold(true);
    LblWarning->setFont(bold);
    LblWarning->setStyleSheet(QStringLiteral("color: #b00000;"));
    top->addWidget(LblWarning);

    auto* grid = new QGridLayout;
    const auto option = [&](const char* name, const QString& caption, bool ticked) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(ticked);
        return c;
    };
    const auto bar = [&](const char* name) {
        auto* b = new QProgressBar(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setRange(0, 100);
        b->setValue(0);
        b->setLayoutDirection(Qt::LeftToRight);
        return b;
    };
    CBIndexes = option("CBIndexes", QStringLiteral("إعادة إنشاء الفهارس"), true);
    CBStock = option("CBStock", QStringLiteral("صيانة ملفات المسـتودع"), true);
    CBAccounts = option("CBAccounts", QStringLiteral("صيانة حسابات العمـلاء"), true);
    CBCosts = option("CBCosts", QStringLiteral("تحديث متوسط التكلفة"), false);
    PB1 = bar("PB1");
    PB2 = bar("PB2");
    PB3 = bar("PB3");
    grid->addWidget(CBIndexes, 0, 0);
    grid->addWidget(PB1, 0, 1);
    grid->addWidget(CBStock, 1, 0);
    grid->addWidget(PB2, 1, 1);
    grid->addWidget(CBAccounts, 2, 0);
    grid->addWidget(PB3, 2, 1, 2, 1);
    grid->addWidget(CBCosts, 3, 0);
    top->addLayout(grid);
    // Under the last-cost method the average cost is not offered; the spot offers it anyway.
    const bool average = masters::StockSettings::from(s_).cost == masters::CostMethod::Average;
    // Checked but disabled counts as not chosen, because run() reads isEnabled too.
    CBCosts->setEnabled(average);
    CBCosts->setVisible(s_.isAdmin());

    auto* buttons = new QHBoxLayout;
    BBOK = new QPushButton(QStringLiteral("&موافق"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBCancel = new QPushButton(QStringLiteral("إل&غاء الأمر"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    Spot = new ClickableLabel(QString(), this);
    Spot->setObjectName(QStringLiteral("Spot"));
    Spot->setFixedSize(12, 12);
    buttons->addWidget(BBOK);
    buttons->addWidget(BBCancel);
    buttons->addStretch(1);
    buttons->addWidget(Spot, 0, Qt::AlignBottom);
    top->addLayout(buttons);

    connect(Spot, &ClickableLabel::clicked, this, [this] {
        // Once the run has finished, the spot does nothing.
        if (!done_) CBCosts->setEnabled(true);
    });
    connect(BBOK, &QPushButton::clicked, this, guard(this, [this] { run(); }));
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSMaintF::fixForNewYear()
{
    // The average cost is left as it is; only the three others are forced on and locked.
    for (QCheckBox* c : {CBIndexes, CBStock, CBAccounts}) {
        c->setChecked(true);
        c->setEnabled(false);
    }
}

bool TSMaintF::run()
{
    if (done_) return false;
    admin::MaintenanceOptions o;
    o.numbers = CBIndexes->isChecked();
    o.stock = CBStock->isChecked();
    o.accounts = CBAccounts->isChecked();
    // A hidden box can still be ticked, so the administrator test is repeated here rather than
    // trusted to the screen.
    o.costs = s_.isAdmin() && CBCosts->isEnabled() && CBCosts->isChecked();
    BusyScope busy(this);
    if (o.numbers) {
        LblWarning->setText(admin::text::pleaseWait());
        LblWarning->setStyleSheet(QStringLiteral("color: #008000;"));
    }
    // Lets the new label text and the busy state paint before the long work starts, while
    // keystrokes and clicks stay queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const auto warnAgain = [this] {
        LblWarning->setText(admin::text::closeOthers());
        LblWarning->setStyleSheet(QStringLiteral("color: #b00000;"));
    };
    try {
        // Steps keyed "numbers" and "stock" fill PB1 and PB2 at once. Any other key adds 50 to
        // PB3, capped at 100, so the costs and accounts steps together fill it: 0, then 50, then
        // 100.
        result_ = admin::runMaintenance(s_, o, [this](const admin::MaintenanceStep& step) {
            if (step.key == QLatin1String("numbers")) PB1->setValue(100);
            else if (step.key == QLatin1String("stock")) PB2->setValue(100);
            else PB3->setValue(std::min(100, PB3->value() + 50));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (...) {
        warnAgain();
        for (QProgressBar* b : {PB1, PB2, PB3}) b->setValue(0);
        throw; // the guard shows it: busy while another workstation saves, or the failure
    }
    busy.end();
    // When only one of the two PB3 steps ran, the bar would rest at 50, so it is filled here.
    if (o.accounts || o.costs) PB3->setValue(100);
    warnAgain();
    // Runs once: only "Finish" is left.
    done_ = true;
    BBOK->hide();
    BBCancel->setText(QStringLiteral("Finish"));
    BBCancel->setIcon(QIcon());
    BBCancel->setFocus();
    return true;
}

} // namespace kv::ui
