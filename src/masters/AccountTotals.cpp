#include "masters/AccountTotals.h"
#include "db/Connection.h"

// The totals are changed in place by one UPDATE with increments. The earlier design read the
// account's DR and CR into the program, added to them and wrote both back: when two
// workstations posted to the same account at the same moment, the later write carried the old
// values and one of the two amounts was lost. Here the second transaction fails at once as busy
// (no-wait) and its caller retries the whole save.

namespace kv::masters {

bool addToAccountTotals(db::Transaction& tr, const QString& acctNo, core::Money dr, core::Money cr)
{
    return tr.update(QStringLiteral("ACCT"),
                     QStringLiteral("DR = COALESCE(DR, 0) + CAST(:DR AS NUMERIC(18,2)), "
                                    "CR = COALESCE(CR, 0) + CAST(:CR AS NUMERIC(18,2))"),
                     QStringLiteral("ACCTNO = CAST(:ACCTNO AS VARCHAR(9))"),
                     {{"DR", dr.toDecimal()}, {"CR", cr.toDecimal()}, {"ACCTNO", acctNo.trimmed()}}) > 0;
}

TotalsDelta journalLineRemoval(core::Money lineDr, core::Money lineCr)
{
    if (lineDr > core::Money()) return {-lineDr, core::Money()};
    return {core::Money(), -lineCr};
}

namespace {

bool hasNoticeTable(db::Transaction& tr)
{
    return !std::holds_alternative<db::Null>(
        db::scalar(tr, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'NOTICE'")));
}

// Per account, the DR and CR the rule gives: one UNION ALL over every source, summed by account.
// `filter` ("where ACCTNO = :A", or empty) goes into every branch, so that each reads its index.
QString ruleSql(bool notices, const QString& filter)
{
    QStringList branches{QStringLiteral("select ACCTNO, INVTOT as DR, 0 as CR from TRANS3"), QStringLiteral("select ACCTNO, AMOUNT, 0 from TRANS2"),
                         QStringLiteral("select ACCTNO, 0, INVTOT from TRANS1"), QStringLiteral("select ACCTNO, 0, INVTOT from TRANS4"),
                         QStringLiteral("select ACCTNO, DR, CR from TRANS")};
    if (notices) branches << QStringLiteral("select ACCTNO, DR, CR from NOTICE");
    for (QString& b : branches) b += QLatin1Char(' ') + filter;
    return QStringLiteral("select ACCTNO, coalesce(sum(DR), 0) as DR, coalesce(sum(CR), 0) as CR from (%1) s group by ACCTNO")
        .arg(branches.join(QStringLiteral(" union all ")));
}

core::Money moneyAt(const db::Query& q, const char* column)
{
    return core::Money::fromDecimal(q.decimal(QLatin1String(column), 2));
}

} // namespace

TotalsDelta totalsByRule(db::Transaction& tr, const QString& acctNo)
{
    db::Query q(tr, ruleSql(hasNoticeTable(tr), QStringLiteral("where ACCTNO = :A")));
    q.bind(QStringLiteral("A"), acctNo.trimmed()).execute();
    TotalsDelta d;
    if (q.next()) d = {moneyAt(q, "DR"), moneyAt(q, "CR")};
    while (q.next()) {}
    return d;
}

QStringList accountsOffTheRule(db::Transaction& tr)
{
    db::Query q(tr, QStringLiteral("select a.ACCTNO from ACCT a left join (%1) r on r.ACCTNO = a.ACCTNO"
                                   " where coalesce(a.DR, 0) <> coalesce(r.DR, 0) or coalesce(a.CR, 0) <> coalesce(r.CR, 0)"
                                   " order by a.ACCTNO")
                        .arg(ruleSql(hasNoticeTable(tr), QString())));
    q.execute();
    QStringList out;
    while (q.next()) out << q.text(QStringLiteral("ACCTNO")).trimmed();
    return out;
}

int rebuildAccountTotals(db::Transaction& tr)
{
    // Every account takes part through a zero row of its own, so that one without documents is
    // set to 0; only the rows that differ are written.
    return tr.execute(QStringLiteral("merge into ACCT a using (select ACCTNO, sum(DR) as DR, sum(CR) as CR from ("
                                     "select ACCTNO, DR, CR from (%1) r union all select ACCTNO, 0, 0 from ACCT) group by ACCTNO) m "
                                     "on a.ACCTNO = m.ACCTNO "
                                     "when matched and (a.DR is distinct from m.DR or a.CR is distinct from m.CR) "
                                     "then update set DR = m.DR, CR = m.CR")
                          .arg(ruleSql(hasNoticeTable(tr), QString())));
}

QString balanceText(core::Money dr, core::Money cr)
{
    const core::Money bal = dr - cr;
    return bal.abs().toString() + (dr > cr ? QStringLiteral(" م") : QStringLiteral(" د"));
}

} // namespace kv::masters
