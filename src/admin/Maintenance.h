#pragma once
// Maintenance of the open year: document numbers and their generators, item quantities and
// purchase values, item costs, account totals, each rebuilt from the documents by the same
// rules every save keeps (masters/StockRules.h, masters/AccountTotals.h).
//
//   admin::MaintenanceOptions o;               // numbers, stock and accounts; costs off
//   admin::MaintenanceResult r = admin::runMaintenance(session, o, [](const admin::MaintenanceStep& done) { ... });
//
// The whole run is one transaction that takes the item, account and document tables for itself
// when it starts: while it runs, a save on another workstation fails at once as busy (and is
// retried there) instead of being lost or counted twice, and a run that is interrupted (an error,
// a killed process) leaves every figure as it was. It cannot start while another workstation
// has a save under way (DbError::isBusy()). Generators are read without being advanced and are
// moved below a number already handed out only when no other workstation is attached.
#include <QString>
#include <functional>
#include <vector>

namespace kv::core { struct Session; }

namespace kv::admin {

struct MaintenanceOptions {
    bool numbers = true;  // "إعادة إنشاء الفهارس": orphan lines, generators
    bool stock = true;    // "صيانة ملفات المسـتودع": item quantities, purchase values, monthly figures
    bool accounts = true; // "صيانة حسابات العمـلاء": account totals
    bool costs = false;   // "تحديث متوسط التكلفة": the items' costs by the firm's cost method, as the saves keep them
};

struct MaintenanceStep {
    QString key;     // "numbers", "stock", "costs", "accounts"
    QString caption; // the option's caption
    int changed = 0; // rows corrected: lines removed and generators moved, items and item months, accounts
    qint64 ms = 0;
    QString detail;  // what changed, for the log ("TRANS3D: 2 orphan lines; INVSEL_GEN 120 -> 118")
    QString rule;    // the rule a step applies, where there is a choice ("moving average of the saves")
};

struct MaintenanceResult {
    std::vector<MaintenanceStep> steps;
    qint64 ms = 0;
};

// Called after each step, inside the run's transaction (nothing is committed until the end).
using MaintenanceProgress = std::function<void(const MaintenanceStep& done)>;

// Runs the chosen steps in the order numbers, stock, costs, accounts and commits once. The costs
// step gives every item the cost its saves would have left by the firm's cost method
// (masters::rebuildCosts); whether to run it under the last-cost method is the caller's choice.
// Throws db::DbError on a database failure, with nothing changed.
MaintenanceResult runMaintenance(core::Session& s, const MaintenanceOptions& options,
                                 const MaintenanceProgress& progress = {});

namespace text {
inline QString closeOthers() { return QStringLiteral("يجب إغلاق البرنامج بالأجهزة الأخرى"); }
inline QString pleaseWait() { return QStringLiteral("فضـلا إنتظر..."); }
} // namespace text

} // namespace kv::admin
