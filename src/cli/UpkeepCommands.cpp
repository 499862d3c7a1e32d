// kvadmin maintain, backup and restore-check: the maintenance and backup screens' work, through
// the same functions.
#include "admin/Backup.h"
#include "admin/Maintenance.h"
#include "accounting/Posting.h"
#include "admin/NewYear.h"
#include "cli/Commands.h"
#include "core/Session.h"
#include "db/Error.h"
#include "masters/StockRules.h"
#include <QDir>
#include <QFileInfo>

namespace kv::cli {

// Each flag selects one maintenance step, and the whole run goes through runMaintenance on an
// admin session.
int runMaintain(const Args& args, Io& io)
{
    if (!args.positional.isEmpty()) throw usageError(QStringLiteral("usage: kvadmin maintain [--numbers] [--stock] [--costs] [--accounts]"));
    admin::MaintenanceOptions o;
    o.numbers = args.has(QStringLiteral("numbers"));
    o.stock = args.has(QStringLiteral("stock"));
    o.costs = args.has(QStringLiteral("costs"));
    o.accounts = args.has(QStringLiteral("accounts"));
    // No flag means every step. For example, plain "maintain" on a last-cost firm runs numbers,
    // stock and accounts and prints the costs notice, while "maintain --costs" runs costs alone.
    const bool all = !o.numbers && !o.stock && !o.costs && !o.accounts;
    auto s = openAdminSession(args);
    if (all) {
        // The average cost is the firm's cost only under the average-cost method.
        o.numbers = o.stock = o.accounts = true;
        o.costs = masters::StockSettings::from(*s).cost == masters::CostMethod::Average;
        if (!o.costs) io.out << "costs: not rebuilt, the firm keeps the last cost (--costs rebuilds them anyway)\n";
    }
    admin::MaintenanceResult r;
    try {
        r = admin::runMaintenance(*s, o);
    } catch (const db::DbError& e) {
        if (e.isConnectionLost()) throw;
        if (e.isBusy()) io.err << "kvadmin: another workstation is saving; nothing was changed. " << admin::text::closeOthers() << '\n';
        else io.err << "kvadmin: maintenance stopped, nothing was changed: " << e.oneLine() << '\n';
        return 1;
    }
    // The run is one transaction: what each step corrected is told once it is committed.
    for (const admin::MaintenanceStep& step : r.steps)
        io.out << step.key << (step.rule.isEmpty() ? QString() : QStringLiteral(" (") + step.rule + QLatin1Char(')')) << ": "
               << (step.detail.isEmpty() ? QStringLiteral("nothing to correct") : step.detail) << " (" << step.ms
               << " ms)\n";
    io.out << "maintained " << s->CurrYr << " in " << r.ms << " ms\n";
    return 0;
}

int runBackup(const Args& args, Io& io)
{
    // The only positional argument allowed is the backup folder.
    if (args.positional.size() > 1) throw usageError(QStringLiteral("usage: kvadmin backup [--all] [DIR]"));
    auto s = openAdminSession(args);
    QString folder = args.positional.value(0);
    // With no folder given, the firm's backup folder is used, and an empty answer brings its
    // reason in error. A given folder is created first, with any missing parents.
    if (folder.isEmpty()) {
        QString error;
        folder = admin::firmBackupFolder(*s, &error);
        if (folder.isEmpty()) throw CliError(error);
    } else if (!QDir().mkpath(folder)) {
        throw CliError(admin::text::cannotCreateDirectory() + QStringLiteral(" ") + folder);
    }
    // Progress lines go to standard error, and only with --verbose, so standard output keeps just
    // the file list and the summary.
    const auto log = [&](const QString& line) {
        if (args.has(QStringLiteral("verbose"))) io.err << line << '\n';
    };
    const admin::BackupRun r = args.has(QStringLiteral("all")) ? admin::backupAll(*s, folder, log) : admin::backupCurrentYear(*s, folder, log);
    // Files are listed before the ok check, so the ones written before a failure are still shown
    // with their sizes.
    for (const QString& f : r.files) io.out << f << " (" << QFileInfo(f).size() << " bytes)\n";
    if (!r.ok) {
        io.err << "kvadmin: backup failed: " << r.error << '\n';
        return 1;
    }
    io.out << "backed up " << r.files.size() << (r.files.size() == 1 ? " database" : " databases") << " in " << r.ms << " ms\n";
    return 0;
}

int runRestoreCheck(const Args& args, Io& io)
{
    if (args.positional.size() != 1) throw usageError(QStringLiteral("usage: kvadmin restore-check FILE"));
    // The live databases, to compare with, when the data folder can be opened.
    std::unique_ptr<core::Session> s;
    try {
        s = openAdminSession(args);
    } catch (const std::exception& e) {
        io.err << "kvadmin: no live database to compare with (" << e.what() << ")\n";
    }
    const auto log = [&](const QString& line) {
        if (args.has(QStringLiteral("verbose"))) io.err << line << '\n';
    };
    const admin::RestoreCheck c = admin::restoreCheck(s.get(), args.positional[0], log);
    for (const QString& line : c.report) io.out << line << '\n';
    for (const QString& line : c.problems) io.out << "PROBLEM: " << line << '\n';
    // Only a check that is both ok and verified exits with 0. A failed check and a passing but
    // unverified one both exit with 1.
    if (c.ok && !c.verified) {
        // It restores, but without its checksum nothing shows that it holds what was backed up.
        io.out << "restore-check UNVERIFIED: no checksum beside the file, so damage inside it can go unseen (make a new backup)"
               << " in " << c.ms << " ms\n";
        return 1;
    }
    io.out << (c.ok ? "restore-check passed" : "restore-check FAILED") << " in " << c.ms << " ms\n";
    return c.ok ? 0 : 1;
}

// Runs in three stages: checkNewYear, then maintenance of the ending year, then openNewYear. An
// early return at any stage skips the stages after it.
int runNewYear(const Args& args, Io& io)
{
    if (!args.positional.isEmpty()) throw usageError(QStringLiteral("usage: kvadmin new-year [--counted] [--post-pending]"));
    auto s = openAdminSession(args);
    admin::NewYearOptions o;
    o.counted = args.has(QStringLiteral("counted"));
    o.postPending = args.has(QStringLiteral("post-pending"));
    const admin::NewYearCheck check = admin::checkNewYear(*s, o);
    if (!check.ok) {
        io.err << "kvadmin: " << check.message << '\n';
        // The unposted vouchers are listed only when --post-pending was not given. With that flag
        // the failed check's message is printed alone.
        if (!check.unposted.isEmpty() && !o.postPending) {
            for (const accounting::UnpostedVoucher& v : check.unposted)
                io.err << "  " << (v.kind == accounting::PostingKind::Receipts ? "receipt " : "payment ") << v.number << " of "
                       << v.date.toString(Qt::ISODate) << ": " << v.amount.toString() << ", account " << v.acctNo
                       << (v.acctName.isEmpty() ? QString() : QLatin1Char(' ') + v.acctName) << '\n';
            io.err << "kvadmin: nothing was changed; post them first (kvadmin post receipts|payments --date DATE), "
                      "or let new-year post them with --post-pending\n";
        }
        return 1;
    }
    if (check.leftover) io.err << "kvadmin: the database of " << check.newYear << " is left from a run that did not finish; it is made again\n";
    if (!check.warning.isEmpty()) io.err << "kvadmin: " << check.warning << " (no sales invoice from December on)\n";
    // The year that ends is maintained first, as the screen does.
    try {
        // Default options are passed here. A busy database stops the command before openNewYear,
        // and any other database error propagates.
        admin::MaintenanceOptions m;
        const admin::MaintenanceResult mr = admin::runMaintenance(*s, m);
        io.out << "maintained " << s->CurrYr << " in " << mr.ms << " ms\n";
    } catch (const db::DbError& e) {
        if (!e.isBusy()) throw;
        io.err << "kvadmin: another workstation is saving; nothing was changed. " << admin::text::closeOthers() << '\n';
        return 1;
    }
    const admin::NewYearResult r = admin::openNewYear(*s, o);
    // Postings are printed before the ok check because openNewYear may have posted vouchers even
    // when opening the year failed.
    if (r.postedVouchers > 0) {
        QStringList numbers;
        for (int n : r.postings) numbers << QString::number(n);
        io.out << "posted " << r.postedVouchers << " receipts and payments as journal vouchers " << numbers.join(QStringLiteral(", "))
               << '\n';
    }
    if (!r.ok) {
        io.err << "kvadmin: the year was not opened: " << r.message << '\n';
        return 1;
    }
    io.out << "opened " << r.year << ": " << r.tablesCopied << " tables (" << r.rowsCopied << " rows) carried over, " << r.notices
           << " opening notices, " << r.openingRows << " opening-stock rows (" << (o.counted ? "counted" : "book") << " quantities) in "
           << r.ms << " ms\n";
    // At most 20 item names are printed. For example, 25 items print the count 25, the first 20
    // names and ", ...".
    if (!r.neverCounted.isEmpty())
        io.err << "kvadmin: " << r.neverCounted.size() << " items with stock were never counted and have no opening row: "
               << r.neverCounted.mid(0, 20).join(QStringLiteral(", ")) << (r.neverCounted.size() > 20 ? ", ..." : "") << '\n';
    if (r.openingRows > 0) io.out << "next: kvadmin post opening-stock (the opening stock as purchase invoice 1 of " << r.year << ")\n";
    return 0;
}

} // namespace kv::cli
