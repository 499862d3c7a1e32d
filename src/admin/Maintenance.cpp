#include "admin/Maintenance.h"
#include "core/SchemaUpgrade.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "documents/DocumentKind.h"
#include "masters/AccountTotals.h"
#include "masters/StockRules.h"
#include <QElapsedTimer>

// The earlier design zeroed the totals and rebuilt them item by item and account by account,
// committing each; a run cut short left the rest at zero, and a save made meanwhile on another
// workstation was overwritten or counted twice. Here every step is a set-based statement inside
// one transaction that holds the tables, so the run is all or nothing.

namespace kv::admin {

namespace {

MaintenanceStep stepOf(const QString& key, const QString& caption)
{
    MaintenanceStep step;
    step.key = key;
    step.caption = caption;
    return step;
}

bool tableExists(db::Transaction& tr, const QString& table)
{
    return !std::holds_alternative<db::Null>(
        db::scalar(tr, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :T"), {{"T", table}}));
}

// A numbered table with its generator: each document kind, and the journal.
struct Numbered {
    QString header, lines, column, generator;
    int firstNumber = 1;
    int core::Session::*current = nullptr;
};

std::vector<Numbered> numberedTables(db::Transaction& tr)
{
    std::vector<Numbered> out;
    for (const documents::DocumentKind* k : documents::allKinds())
        if (!k->generator.isEmpty() && tableExists(tr, k->headerTable))
            out.push_back({k->headerTable, k->lineTable, k->numberColumn, k->generator, k->firstNumber, k->current});
    if (tableExists(tr, QStringLiteral("TRANS")))
        out.push_back({QStringLiteral("TRANS"), QString(), QStringLiteral("TRNO"), QStringLiteral("TRNO_GEN"), 1, nullptr});
    return out;
}

// Other attachments to this database (the program on other workstations, kvadmin, a backup).
bool othersAttached(db::Transaction& tr)
{
    return db::toInteger(db::scalar(tr, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection "
                                                   "and coalesce(MON$SYSTEM_FLAG, 0) = 0"))) > 0;
}

MaintenanceStep numbers(db::Transaction& tr, const std::vector<Numbered>& kinds, std::vector<std::pair<int core::Session::*, int>>& shown)
{
    MaintenanceStep step = stepOf(QStringLiteral("numbers"), QStringLiteral("إعادة إنشاء الفهارس"));
    QStringList detail;
    const bool alone = !othersAttached(tr);
    for (const Numbered& k : kinds) {
        const std::int64_t high = db::toInteger(db::scalar(tr, QStringLiteral("select coalesce(max(%1), 0) from %2").arg(k.column, k.header)));
        if (!k.lines.isEmpty()) {
            // Lines above the last header belong to no document.
            const int removed = tr.execute(QStringLiteral("delete from %1 where %2 > :H").arg(k.lines, k.column), {{"H", db::toValue(high)}});
            if (removed > 0) detail << QStringLiteral("%1: %2 orphan lines").arg(k.lines).arg(removed);
            step.changed += removed;
        }
        // The generator holds the last number handed out; the next document takes the one after.
        // Read with an increment of 0, it does not move. A number above the last document may
        // be on another workstation's screen, not yet saved: it is taken back only when no one
        // else is attached.
        const std::int64_t floor = std::max<std::int64_t>(high, k.firstNumber - 1);
        const std::int64_t current = db::toInteger(db::scalar(tr, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(k.generator)));
        if (current < floor || (current > floor && alone)) {
            db::scalar(tr, QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(k.generator).arg(floor - current));
            detail << QStringLiteral("%1 %2 -> %3").arg(k.generator).arg(current).arg(floor);
            ++step.changed;
        }
        if (k.current) shown.push_back({k.current, int(high)});
    }
    step.detail = detail.join(QStringLiteral("; "));
    return step;
}

} // namespace

MaintenanceResult runMaintenance(core::Session& s, const MaintenanceOptions& options, const MaintenanceProgress& progress)
{
    QElapsedTimer total;
    total.start();
    // The tables the run writes, and those it reads that no one may change meanwhile.
    db::TableReservation tables;
    tables.write << QStringLiteral("STOCK") << QStringLiteral("ACCT") << QStringLiteral("MSTOCK") << QStringLiteral("SALREP")
                 << QStringLiteral("ITEMMON") << QStringLiteral("ITEMYEAR");
    std::vector<Numbered> kinds;
    {
        db::Transaction look(*s.MainDB);
        kinds = numberedTables(look);
        look.commit();
    }
    for (const Numbered& k : kinds) {
        tables.read << k.header;
        if (!k.lines.isEmpty()) tables.write << k.lines;
    }
    tables.read.removeDuplicates();
    tables.write.removeDuplicates();

    MaintenanceResult result;
    db::Transaction tr(*s.MainDB, tables);
    // Runs one step, timed, and reports it.
    const auto run = [&](bool chosen, const std::function<MaintenanceStep()>& step) {
        if (!chosen) return;
        QElapsedTimer clock;
        clock.start();
        MaintenanceStep done = step();
        done.ms = clock.elapsed();
        result.steps.push_back(done);
        if (progress) progress(result.steps.back());
    };
    // A rebuild: the rows it corrected.
    const auto rebuild = [&](const char* key, const char* caption, const char* what, int (*fn)(db::Transaction&)) {
        return [&tr, key, caption, what, fn] {
            MaintenanceStep step = stepOf(QString::fromLatin1(key), QString::fromUtf8(caption));
            step.changed = fn(tr);
            if (step.changed > 0) step.detail = QStringLiteral("%1 %2 corrected").arg(step.changed).arg(QString::fromLatin1(what));
            return step;
        };
    };

    // Rows with an empty key (a blank row left by an old import) are no one's.
    for (const auto& [table, key] : {std::pair{"MSTOCK", "ARTNO"}, std::pair{"STOCK", "ITEMNO"}, std::pair{"ACCT", "ACCTNO"},
                                     std::pair{"SALREP", "SALRID"}})
        tr.execute(QStringLiteral("delete from %1 where trim(%2) = ''").arg(QString::fromLatin1(table), QString::fromLatin1(key)));

    std::vector<std::pair<int core::Session::*, int>> shown;
    run(options.numbers, [&] { return numbers(tr, kinds, shown); });
    run(options.stock, [&] {
        // The items' totals, then their monthly figures, both from the lines.
        MaintenanceStep step = rebuild("stock", "صيانة ملفات المسـتودع", "items", masters::rebuildItemTotals)();
        if (const int months = core::rebuildItemMonths(tr); months > 0) {
            step.changed += months;
            if (!step.detail.isEmpty()) step.detail += QStringLiteral("; ");
            step.detail += QStringLiteral("%1 item months and years corrected").arg(months);
        }
        return step;
    });
    run(options.costs, [&] {
        // The saves' own rule, line by line in the order the saves applied it.
        const masters::StockSettings stock = masters::StockSettings::from(s);
        MaintenanceStep step = stepOf(QStringLiteral("costs"), QStringLiteral("تحديث متوسط التكلفة"));
        step.changed = masters::rebuildCosts(tr, stock);
        step.rule = stock.cost == masters::CostMethod::Average ? QStringLiteral("moving average of the saves")
                                                                : QStringLiteral("last cost of the saves");
        if (step.changed > 0) step.detail = QStringLiteral("%1 item costs corrected").arg(step.changed);
        return step;
    });
    run(options.accounts, rebuild("accounts", "صيانة حسابات العمـلاء", "accounts", masters::rebuildAccountTotals));
    tr.commit();
    // The screens open at the last document of each kind.
    for (const auto& [field, number] : shown) s.*field = number;
    result.ms = total.elapsed();
    return result;
}

} // namespace kv::admin
