/*
 * A dialog that copies the company's databases into a folder, either the current year
 * (Kind::CurrentYear, which adds a "This Year" button) or all years. Both buttons go through run,
 * which creates the folder, runs the admin backup while writing its log into Memo and keeping the
 * window painted, lists the files made in Results, and on success hides everything but the way
 * out. The kind decides the object name, the captions and the button texts.
 */
#include "ui/admin/Backup.h"
#include "admin/Backup.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "ui/common/Busy.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::ui {

BackupScreen::BackupScreen(core::Session& session, Kind kind, QWidget* parent) : QDialog(parent), s_(session), kind_(kind)
{
    setObjectName(kind == Kind::CurrentYear ? QStringLiteral("TCTablesF") : QStringLiteral("TKVBackF"));
    setWindowTitle(QStringLiteral("Backup Database  -  النسخ الاحتياطي للبيانات"));
    setLayoutDirection(Qt::RightToLeft);
    resize(640, 480);
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const bool year = kind == Kind::CurrentYear;
    grid->addWidget(new QLabel(year ? QStringLiteral("مصـدر قواعـد البيانات  Source Databse Dir") : QStringLiteral(" Source Database"), this), 0, 0);
    // Shows the connection built from the session's server and path; a one-year run replaces it
    // with the open database's name.
    LblSource = new QLabel(db::connectionName(s_.mServer, s_.mIBPath), this);
    LblSource->setObjectName(QStringLiteral("LblSource"));
    LblSource->setLayoutDirection(Qt::LeftToRight);
    grid->addWidget(LblSource, 0, 1, 1, 2);
    grid->addWidget(new QLabel(year ? QStringLiteral("الوجهـة  Destination") : QStringLiteral(" Target Folder"), this), 1, 0);
    EdTarget = new QLineEdit(this);
    EdTarget->setObjectName(QStringLiteral("EdTarget"));
    EdTarget->setLayoutDirection(Qt::LeftToRight);
    EdTarget->setText(admin::firmBackupPath(s_)); // made when the backup runs
    grid->addWidget(EdTarget, 1, 1);
    BtnBrowse = new QPushButton(QStringLiteral("..."), this);
    BtnBrowse->setObjectName(QStringLiteral("BtnBrowse"));
    grid->addWidget(BtnBrowse, 1, 2);
    top->addLayout(grid);
    if (!year) {
        auto* caption = new QLabel(QStringLiteral("All Years Backup    تقدم نسـخ قاعدة البيانات لكل للسنوات"), this);
        top->addWidget(caption);
    }
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setLayoutDirection(Qt::LeftToRight);
    top->addWidget(Progress);
    auto* split = new QHBoxLayout;
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLayoutDirection(Qt::LeftToRight);
    // Memo keeps at most 5000 lines, so a long log does not grow without bound.
    Memo->setMaximumBlockCount(5000);
    Results = new QListWidget(this);
    Results->setObjectName(QStringLiteral("Results"));
    Results->setLayoutDirection(Qt::LeftToRight);
    split->addWidget(Memo, 3);
    split->addWidget(Results, 2);
    top->addLayout(split, 1);

    auto* buttons = new QHBoxLayout;
    if (year) {
        BtnThisYear = new QPushButton(QStringLiteral("This Year"), this);
        BtnThisYear->setObjectName(QStringLiteral("BtnThisYear"));
        buttons->addWidget(BtnThisYear);
        connect(BtnThisYear, &QPushButton::clicked, this, guard(this, [this] { backupThisYear(); }));
    }
    // In both kinds this button backs up everything; only "This Year" backs up the current year
    // alone.
    BtnBackup = new QPushButton(year ? QStringLiteral("Backup") : QStringLiteral("Ok"), this);
    BtnBackup->setObjectName(QStringLiteral("BtnBackup"));
    BtnBackup->setToolTip(QStringLiteral("Backup  نسـخ"));
    BtnExit = new QPushButton(QStringLiteral("Exit"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setToolTip(QStringLiteral("Exit  خروج"));
    buttons->addWidget(BtnBackup);
    buttons->addStretch(1);
    buttons->addWidget(BtnExit);
    top->addLayout(buttons);
    connect(BtnBackup, &QPushButton::clicked, this, guard(this, [this] { backupEverything(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnBrowse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), EdTarget->text());
        if (!dir.isEmpty()) EdTarget->setText(dir);
    });
}

bool BackupScreen::backupThisYear() { return run(false); }
bool BackupScreen::backupEverything() { return run(true); }

bool BackupScreen::run(bool everything)
{
    const QString folder = EdTarget->text().trimmed();
    // An empty folder, or one that cannot be created, stops the run before anything is copied; an
    // existing folder passes.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        showError(this, admin::text::cannotCreateDirectory() + QStringLiteral(" ") + folder);
        return false;
    }
    BusyScope busy(this);
    // Processing events without user input repaints the log and progress during the run while
    // clicks do not reach the dialog.
    const auto log = [this](const QString& line) {
        Memo->appendPlainText(line.trimmed());
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    if (!everything) LblSource->setText(s_.MainDB ? s_.MainDB->name() : QString());
    // Only the all-years backup reports progress; for one year the bar stays at 0 until success
    // sets 100.
    const admin::BackupRun r = everything ? admin::backupAll(s_, folder, log, [this](int p) { Progress->setValue(p); })
                                          : admin::backupCurrentYear(s_, folder, log);
    // The busy state ends before any result or message is shown.
    busy.end();
    // Files are listed even after a failure, so a partial run shows what was written.
    for (const QString& f : r.files) Results->addItem(f + (everything ? QStringLiteral("  ...Ok") : admin::text::completed()));
    if (!r.ok) {
        showError(this, r.error);
        return false;
    }
    Progress->setValue(100);
    Memo->appendPlainText(admin::text::done());
    if (kind_ == Kind::AllYears) Memo->appendPlainText(QStringLiteral("Backup Completed..."));
    // One run: only the way out is left.
    if (BtnThisYear) BtnThisYear->hide();
    BtnBackup->hide();
    // Only the current-year kind renames Exit to "Finish" and drops its icon.
    if (kind_ == Kind::CurrentYear) {
        BtnExit->setText(QStringLiteral("Finish"));
        BtnExit->setIcon(QIcon());
    }
    BtnExit->setFocus();
    return true;
}

} // namespace kv::ui
