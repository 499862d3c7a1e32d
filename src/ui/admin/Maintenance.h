#pragma once
// The maintenance screen "صيانة ملفات النظام" (admin/Maintenance.h): the four options, a progress
// bar per group of steps, "&موافق" to run once and "إل&غاء الأمر", which turns into "Finish" after
// the run. The average cost is offered under the average-cost method; a small unlabeled spot in
// the screen's corner enables it under the last-cost method too, and it is hidden from anyone but
// the administrator.
#include "admin/Maintenance.h"
#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kv::core { struct Session; }

namespace kv::ui {

class ClickableLabel;

class TSMaintF : public QDialog {
    Q_OBJECT
public:
    explicit TSMaintF(core::Session& session, QWidget* parent = nullptr);

    QLabel* LblWarning = nullptr;
    QCheckBox* CBIndexes = nullptr;  // numbers and orphan lines
    QCheckBox* CBStock = nullptr;    // item totals
    QCheckBox* CBAccounts = nullptr; // account totals
    QCheckBox* CBCosts = nullptr;    // average costs
    ClickableLabel* Spot = nullptr;  // enables the average cost under the last-cost method
    QProgressBar* PB1 = nullptr;     // numbers
    QProgressBar* PB2 = nullptr;     // item totals
    QProgressBar* PB3 = nullptr;     // average costs and account totals
    QPushButton* BBOK = nullptr;
    QPushButton* BBCancel = nullptr;

    // Runs the ticked steps; true when it finished (the result is kept for the caller).
    bool run();
    bool completed() const { return done_; }
    // Before a new year: numbers, item totals and account totals ticked and fixed.
    void fixForNewYear();
    const admin::MaintenanceResult& result() const { return result_; }

private:
    core::Session& s_;
    admin::MaintenanceResult result_;
    bool done_ = false;
};

} // namespace kv::ui
