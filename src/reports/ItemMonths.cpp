// The items' movements for a period from the monthly figures (ITEMMON), or the yearly ones
// (ITEMYEAR) for the whole year, and the lines of the days the whole months leave over.
#include "reports/Entries.h"
#include "core/SchemaUpgrade.h"
#include <utility>
#include <vector>

namespace kv::reports::entries {

namespace {

using core::ItemFigure;

QString literal(const QDate& d) { return QStringLiteral("date '%1'").arg(d.toString(Qt::ISODate)); }

const char* const kKey = "cast(ITEMNO as varchar(14) character set octets)";

} // namespace

QString itemMovements(const Parameters& p, const QStringList& figures, bool before)
{
    std::vector<const ItemFigure*> wanted;
    for (const ItemFigure& f : core::kItemFigures)
        if (figures.contains(QString::fromLatin1(f.name))) wanted.push_back(&f);

    const auto select = [&](const QString& from, const QString& wb, const QString& wi, const auto& value) {
        QStringList cols{QString::fromLatin1(kKey) + QStringLiteral(" as K"), wb + QStringLiteral(" as WB"), wi + QStringLiteral(" as WI")};
        for (const ItemFigure* f : wanted) cols << QStringLiteral("cast(%1 as %2) as %3").arg(value(*f), QString::fromLatin1(f->type), QString::fromLatin1(f->name));
        return QStringLiteral("select %1 from %2").arg(cols.join(QStringLiteral(", ")), from);
    };
    const auto held = [](const ItemFigure& f) { return QString::fromLatin1(f.name); };
    const QString zero = QStringLiteral("0"), one = QStringLiteral("1");

    // The whole year is the items' yearly figures, a row an item.
    if (p.fromYearStart() && p.toYearEnd()) return select(QStringLiteral("ITEMYEAR"), zero, one, held);

    // The period cut at whole months: [first, last] are the first days of the months wholly
    // inside it; `start` is the first day of DATE1's month, so that the months before it lie
    // wholly before the period; the days left over are read from the lines.
    const QDate d1 = p.DATE1, d2 = p.DATE2;
    if (!d1.isValid() || !d2.isValid() || d2 < d1) return select(QStringLiteral("ITEMMON where 1 = 0"), zero, one, held); // no period, no rows
    const QDate start(d1.year(), d1.month(), 1);
    const QDate first = d1 == start ? d1 : start.addMonths(1);
    const QDate lastStart(d2.year(), d2.month(), 1);
    const QDate last = d2.day() == d2.daysInMonth() ? lastStart : lastStart.addMonths(-1);
    const QDate from = before ? start : d1; // the days before DATE1 count only for the balance before it
    std::vector<std::pair<QDate, QDate>> days;
    if (first <= last) {
        if (from < first) days.push_back({from, first.addDays(-1)});
        if (last.addMonths(1) <= d2) days.push_back({last.addMonths(1), d2});
    } else {
        days.push_back({from, d2});
    }
    const QString inside = first <= last ? QStringLiteral("MONTH1 between %1 and %2").arg(literal(first), literal(last)) : QStringLiteral("1 = 0");

    QStringList parts;
    if (!before) {
        parts << select(QStringLiteral("ITEMMON where ") + inside, zero, one, held);
    } else {
        // Each month is read once, before the period or in it (a save committed while the
        // report reads is then counted whole or not at all).
        const QString earlier = QStringLiteral("MONTH1 < %1").arg(literal(start));
        parts << select(QStringLiteral("ITEMMON where %1 or %2").arg(earlier, inside), QStringLiteral("case when %1 then 1 else 0 end").arg(earlier),
                        QStringLiteral("case when %1 then 0 else 1 end").arg(earlier), held);
    }

    QStringList ranges;
    for (const auto& [a, b] : days) ranges << QStringLiteral("TRDATE between %1 and %2").arg(literal(a), literal(b));
    const QString when = QStringLiteral("(%1)").arg(ranges.join(QStringLiteral(" or ")));
    const QString early = QStringLiteral("TRDATE < %1").arg(literal(d1));
    const QString wb = before ? QStringLiteral("case when %1 then 1 else 0 end").arg(early) : zero;
    const QString wi = before ? QStringLiteral("case when %1 then 0 else 1 end").arg(early) : one;
    for (const char* table : core::kItemMonthTables) {
        bool carries = false;
        for (const ItemFigure* f : wanted) carries = carries || qstrcmp(f->table, table) == 0;
        if (days.empty() || !carries) continue;
        const QString where = QStringLiteral("%1 where ITEMNO is not null and %2%3")
                                  .arg(QString::fromLatin1(table), when, qstrcmp(table, "TRANS1D") == 0 ? QStringLiteral(" and ") + QString::fromLatin1(core::kItemMonthPurchases) : QString());
        parts << select(where, wb, wi, [table](const ItemFigure& f) { return qstrcmp(f.table, table) == 0 ? QString::fromLatin1(f.line) : QStringLiteral("0"); });
    }
    return parts.join(QStringLiteral(" union all "));
}

} // namespace kv::reports::entries
