// kvadmin maintain: the maintenance screen's work on the open year, through the same function.
#include "admin/Maintenance.h"
#include "cli/Commands.h"
#include "core/Session.h"
#include "db/Error.h"

namespace kv::cli {

int runMaintain(const Args& args, Io& io)
{
    if (!args.positional.isEmpty()) throw usageError(QStringLiteral("usage: kvadmin maintain [--numbers] [--stock] [--costs] [--accounts]"));
    admin::MaintenanceOptions o;
    o.numbers = args.has(QStringLiteral("numbers"));
    o.stock = args.has(QStringLiteral("stock"));
    o.costs = args.has(QStringLiteral("costs"));
    o.accounts = args.has(QStringLiteral("accounts"));
    const bool all = !o.numbers && !o.stock && !o.costs && !o.accounts;
    auto s = openAdminSession(args);
    if (all) {
        // The average cost is the firm's cost only under the average-cost method.
        o.numbers = o.stock = o.accounts = true;
        o.costs = s->gCostPr.trimmed() != QLatin1String("2");
        if (!o.costs) io.out << "costs: not rebuilt, the firm keeps the last cost (--costs rebuilds them anyway)\n";
    }
    try {
        const admin::MaintenanceResult r = admin::runMaintenance(*s, o, [&](const admin::MaintenanceStep& step) {
            io.out << step.key << ": " << (step.detail.isEmpty() ? QStringLiteral("nothing to correct") : step.detail) << " (" << step.ms
                   << " ms)\n";
            io.out.flush();
        });
        io.out << "maintained " << s->CurrYr << " in " << r.ms << " ms\n";
    } catch (const db::DbError& e) {
        if (!e.isBusy()) throw;
        io.err << "kvadmin: another workstation is saving; nothing was changed. " << admin::text::closeOthers() << '\n';
        return 1;
    }
    return 0;
}

} // namespace kv::cli
