#pragma once
// The system settings screen " إعــدادات النـظــام": the branch, the backup sub-folder, the VAT
// percentage, the ledger classes of customers and suppliers, the numbering and date options of
// each document kind, the cost method, the selling unit, the link accounts, the discount, return
// and stock options, the invoice layout and automatic posting. Only the administrator edits; a
// save reaches this workstation's session at once and closes the screen (admin/FirmSettings.h).
#include "admin/FirmSettings.h"
#include "ui/admin/SettingsDialog.h"
#include <QHash>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStringListModel;

namespace kv::ui {

class ClickableLabel;

class TBranchF : public SettingsDialog {
    Q_OBJECT
public:
    explicit TBranchF(core::Session& session, QWidget* parent = nullptr);

    // The text fields and check boxes by their column ("BRNAME", "VATPER", "ACCTNO1", "NQIN", ...).
    QLineEdit* field(const QString& column) const { return fields_.value(column); }
    QCheckBox* check(const QString& column) const { return checks_.value(column); }
    QComboBox* names(const QString& column) const { return names_.value(column); } // ACCTTYPE.., ACCTNO1..
    QRadioButton* RBAverage = nullptr;
    QRadioButton* RBLast = nullptr;
    QRadioButton* RBLargeUnit = nullptr;
    QRadioButton* RBBothUnits = nullptr;
    ClickableLabel* LblBackup = nullptr; // "System Backup": a click opens the backup folder for editing
    QGroupBox* GBNumbering = nullptr;
    QPushButton* BtnSearch = nullptr;    // "بحث": the account search for the link account in focus
    QToolButton* SBMainAccounts = nullptr;

    // "بحث": the account chosen goes into the link account that had the focus last; leaving the
    // search without a choice keeps the account it had.
    void searchLinkAccount();

protected:
    void showValues() override;
    bool storeValues() override;
    void setEditable(bool editable) override;

private:
    void fillChoices();
    void showCode(const QString& column, const QString& code);
    admin::SystemSettings collect() const;

    QHash<QString, QLineEdit*> fields_;
    QHash<QString, QCheckBox*> checks_;
    QHash<QString, QComboBox*> names_;
    QStringList accountNumbers_, classCodes_; // behind the drop-downs' rows
    QStringListModel* accountNames_ = nullptr;
    QStringListModel* classNames_ = nullptr;
    QString lastLink_ = QStringLiteral("ACCTNO1");
    admin::SystemSettings shown_;
};

} // namespace kv::ui
