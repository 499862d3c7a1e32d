#include "ui/admin/NewYear.h"
#include "admin/NewYear.h"
#include "core/Session.h"
#include "ui/admin/Maintenance.h"
#include "ui/common/Busy.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv::ui {

TSNewYrF::TSNewYrF(core::Session& session, QWidget* parent) : QDialog(parent), s_(session)
{
    setObjectName(QStringLiteral("TSNewYrF"));
    setWindowTitle(QStringLiteral("فتح سـنة ماليـة جديـدة"));
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("يستخدم هذا الخيار لإجراء الآتي:\n"
                                           "1- فتح سـنة مالية جديد بالبرنامج\n"
                                           "2- فتح ملفات جديدة للمعاملات بالسنة الجديدة مع الإحتفاظ بملفات السنوات السابقة.\n"
                                           "3- نقل جميع الملفات الأساسية مثل ملف البنود والأصناف والعملاء إلى السنة الجديدة.\n"
                                           "4- نقل الأرصدة الافتتاحية للمخزون إلى السنة الجديدة.\n"
                                           "5- نقل أرصدة حسابات العملاء  والموردين إلى السنة الجديدة."),
                            this);
    top->addWidget(text);
    auto* note = new QLabel(QStringLiteral("ملحوطة: لإعتماد كميات الجرد الفعلي بالسنة الجديدة يجب إدخالها أولا في قائمة [المقارنة بالجرد الفعلي]  "
                                           "بقائمة الاعدادات بالسنة المنتهية."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    top->addWidget(note);
    RBCounted = new QRadioButton(QStringLiteral("إعتماد كميات الجرد الفعـلي"), this);
    RBCounted->setObjectName(QStringLiteral("RBCounted"));
    RBBook = new QRadioButton(QStringLiteral("إعتماد كميات نهاية الفـتـرة"), this);
    RBBook->setObjectName(QStringLiteral("RBBook"));
    RBBook->setChecked(true); // the book quantities, which every item has
    top->addWidget(RBCounted);
    top->addWidget(RBBook);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setLayoutDirection(Qt::LeftToRight);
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
}

bool TSNewYrF::run()
{
    const admin::NewYearCheck check = admin::checkNewYear(s_);
    if (!check.ok) {
        showError(this, check.message);
        return false;
    }
    {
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
    o.counted = RBCounted->isChecked();
    const admin::NewYearResult r = admin::openNewYear(s_, o, [this](const QString&, int percent) {
        Progress->setValue(percent);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    busy.end();
    if (!r.ok) {
        Progress->hide();
        showError(this, r.message);
        return false;
    }
    Progress->setValue(100);
    QString done = r.message;
    if (!r.neverCounted.isEmpty())
        done += QStringLiteral("\nأصناف لها رصيد ولم تجرد فلم تنقل أرصدتها (%1): ").arg(r.neverCounted.size()) +
                r.neverCounted.mid(0, 10).join(QStringLiteral("، "));
    showInformation(this, done);
    return true;
}

} // namespace kv::ui
