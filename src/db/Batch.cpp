#include "db/Batch.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "db/SqlParams.h"
#include <QHash>
#include <algorithm>

namespace kv::db {

namespace {

// The declared type of a block parameter holding `v` (never called for NULL).
QString declaredType(const Value& v)
{
    if (std::holds_alternative<std::int64_t>(v)) return QStringLiteral("BIGINT");
    if (auto d = std::get_if<Decimal>(&v)) return QStringLiteral("NUMERIC(18,%1)").arg(d->scale);
    if (std::holds_alternative<double>(v)) return QStringLiteral("DOUBLE PRECISION");
    if (std::holds_alternative<QDate>(v)) return QStringLiteral("DATE");
    if (std::holds_alternative<QTime>(v)) return QStringLiteral("TIME");
    if (std::holds_alternative<QDateTime>(v)) return QStringLiteral("TIMESTAMP");
    // Texts in a few widths, so that the block texts repeat.
    const bool octets = std::holds_alternative<QByteArray>(v);
    const qsizetype len = octets ? std::get<QByteArray>(v).size() : std::get<QString>(v).size();
    // Longer than any VARCHAR of UTF8: only a BLOB column takes it (a statement's own columns
    // refused it already otherwise).
    if (len > 8191) return octets ? QStringLiteral("BLOB SUB_TYPE BINARY") : QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET UTF8");
    int width = 16;
    while (width < len && width < 8191) width = std::min(width * 4, 8191);
    return QStringLiteral("VARCHAR(%1) CHARACTER SET %2").arg(width).arg(octets ? QStringLiteral("OCTETS") : QStringLiteral("UTF8"));
}

} // namespace

BlockText buildBlock(const std::vector<BatchStatement>& statements)
{
    BlockText out;
    QStringList declarations;
    QString body;
    bool checks = false;
    int k = 0;
    for (const BatchStatement& s : statements) {
        QHash<QString, Value> values;
        for (const auto& [name, value] : s.params) values.insert(name.toUpper(), value);
        QHash<QString, QString> renamed; // this statement's names -> block names (or NULL)
        const auto rename = [&](const QString& name) -> QString {
            if (const auto it = renamed.constFind(name); it != renamed.constEnd()) return *it;
            const auto v = values.constFind(name);
            if (v == values.constEnd()) throw DbError(QStringLiteral("parameter :%1 has no value").arg(name));
            QString to;
            if (std::holds_alternative<Null>(*v)) {
                to = QStringLiteral("NULL");
            } else {
                const QString p = QStringLiteral("P%1").arg(++k);
                declarations << QStringLiteral("%1 %2 = :%1").arg(p, declaredType(*v));
                out.params.emplace_back(p, *v);
                to = QLatin1Char(':') + p;
            }
            renamed.insert(name, to);
            return to;
        };
        body += renameNamedParameters(s.sql, rename) + QStringLiteral(";\n");
        if (!s.table.isEmpty()) {
            // The engine may pass over a row a concurrent transaction just changed; WITH LOCK does not.
            checks = true;
            body += QStringLiteral("IF (ROW_COUNT = 0) THEN BEGIN X = NULL; SELECT 1 FROM %1 WHERE %2 WITH LOCK INTO :X; "
                                   "IF (X IS NOT NULL) THEN PASSED = PASSED + 1; END\n")
                        .arg(s.table, renameNamedParameters(s.where, rename));
        }
    }
    out.sql = QStringLiteral("EXECUTE BLOCK");
    if (!declarations.isEmpty()) out.sql += QStringLiteral(" (") + declarations.join(QStringLiteral(", ")) + QLatin1Char(')');
    out.sql += QStringLiteral(" RETURNS (PASSED INTEGER) AS\n");
    if (checks) out.sql += QStringLiteral("DECLARE X INTEGER;\n");
    out.sql += QStringLiteral("BEGIN\nPASSED = 0;\n") + body + QStringLiteral("SUSPEND;\nEND");
    return out;
}

Batch::Batch(Transaction& tr, int perTrip)
    : tr_(tr)
    , perTrip_(perTrip > 0 ? perTrip : tr.connection().isRemote() ? 32 : 1)
{
}

Batch::~Batch() = default;

void Batch::add(BatchStatement statement)
{
    pending_.push_back(std::move(statement));
    if (int(pending_.size()) >= perTrip_) send(perTrip_);
}

void Batch::add(const QString& sql, Params params)
{
    add(BatchStatement{sql, {}, {}, std::move(params)});
}

void Batch::addUpdate(const QString& table, const QString& set, const QString& where, Params params)
{
    add(BatchStatement{QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, set, where), table, where, std::move(params)});
}

void Batch::flush()
{
    while (!pending_.empty()) {
        // The largest power of two that fits: a few block shapes serve every count.
        int n = 1;
        while (n * 2 <= int(pending_.size()) && n * 2 <= perTrip_) n *= 2;
        send(n);
    }
}

void Batch::send(int count)
{
    std::vector<BatchStatement> trip(pending_.begin(), pending_.begin() + count);
    pending_.erase(pending_.begin(), pending_.begin() + count);
    if (perTrip_ == 1) {
        // One statement a trip: as it stands, without a block around it.
        const BatchStatement& st = trip.front();
        Query q(tr_, st.sql);
        const QStringList names = q.parameterNames();
        for (const auto& [name, value] : st.params)
            if (names.contains(name.toUpper())) q.bind(name, value);
        ++trips_;
        if (st.table.isEmpty()) q.execute();
        else q.executeUpdate(st.table, st.where);
        return;
    }
    // Inside the block a text goes through a parameter of the block's own, as wide as the text:
    // each statement's texts are checked against its own columns first (its prepared form is kept
    // by the connection's statement cache, so this costs a trip once per statement text).
    for (const BatchStatement& st : trip) {
        const bool texts = std::any_of(st.params.begin(), st.params.end(), [](const auto& p) {
            return std::holds_alternative<QString>(p.second) || std::holds_alternative<QByteArray>(p.second);
        });
        if (!texts) continue;
        Query q(tr_, st.sql);
        const QStringList names = q.parameterNames();
        for (const auto& [name, value] : st.params)
            if (names.contains(name.toUpper())) q.bind(name, value);
        q.checkTexts();
    }
    const BlockText block = buildBlock(trip);
    Query q(tr_, block.sql);
    for (const auto& [name, value] : block.params) q.bind(name, value);
    q.execute();
    ++trips_;
    if (q.next() && q.integer(QStringLiteral("PASSED")) > 0) {
        const QString table = [&] {
            for (const BatchStatement& s : trip)
                if (!s.table.isEmpty()) return s.table;
            return QString();
        }();
        throw DbError(QStringLiteral("update conflicts with concurrent update (a row of %1 was passed over)").arg(table),
                      {gds::deadlock, gds::update_conflict}, QStringLiteral("40001"));
    }
    while (q.next()) {}
}

} // namespace kv::db
