#pragma once
// The backup screens "Backup Database  -  النسخ الاحتياطي للبيانات" (admin/Backup.h): the open
// year's (TCTablesF: "This Year" for the year, "Backup" for every database) and every year's
// (TKVBackF: "Ok"). Each shows the source, a destination folder, the backup's own lines in a log,
// the files written in a result list and a progress bar; it runs once, then only "Finish"/"Exit"
// is left. A destination folder that cannot be created is said before anything runs.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kv::core { struct Session; }

namespace kv::ui {

class BackupScreen : public QDialog {
    Q_OBJECT
public:
    enum class Kind { CurrentYear, AllYears };
    BackupScreen(core::Session& session, Kind kind, QWidget* parent = nullptr);

    QLabel* LblSource = nullptr;
    QLineEdit* EdTarget = nullptr;     // the destination folder
    QPushButton* BtnBrowse = nullptr;
    QPlainTextEdit* Memo = nullptr;    // the backup's lines
    QListWidget* Results = nullptr;    // the files written
    QProgressBar* Progress = nullptr;
    QPushButton* BtnThisYear = nullptr; // TCTablesF
    QPushButton* BtnBackup = nullptr;   // TCTablesF "Backup", TKVBackF "Ok"
    QPushButton* BtnExit = nullptr;

    bool backupThisYear();
    bool backupEverything();

private:
    bool run(bool everything);
    core::Session& s_;
    Kind kind_;
};

// The two screens of the backup menu.
class TCTablesF : public BackupScreen {
    Q_OBJECT
public:
    explicit TCTablesF(core::Session& session, QWidget* parent = nullptr) : BackupScreen(session, Kind::CurrentYear, parent) {}
};

class TKVBackF : public BackupScreen {
    Q_OBJECT
public:
    explicit TKVBackF(core::Session& session, QWidget* parent = nullptr) : BackupScreen(session, Kind::AllYears, parent) {}
};

} // namespace kv::ui
