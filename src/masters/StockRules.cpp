#include "masters/StockRules.h"
#include "core/Session.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include <QStringList>
#include <stdexcept>

// The item row is changed by a single UPDATE whose SET expressions all read the row as it was
// before the statement, so the cost rules can use the on-hand quantity before the change while
// the same statement moves it. The earlier design read the row into the program, changed it and
// wrote every column back; two workstations saving the same item at once then both started
// from the same old values and the second write silently undid the first. An UPDATE by
// increments in a no-wait transaction makes the second one fail at once instead, and the
// document save is retried.

namespace kv::masters {

using core::Money;
using core::Price;
using core::Qty;

namespace {
// Lines are grouped by an OCTETS copy of the item number, a sort key a quarter the size of the
// UTF-8 one.
const char* const kItemKey = "cast(ITEMNO as varchar(14) character set octets)";

// Per item whose figures differ from its lines: K (the OCTETS item number) and the figures the
// lines give, QI, QO, QS (0 for an "LB" item), QR and V. Each line table summed by item on its
// own, then the sums and every item's present figures grouped together (an item in no line
// table gets zeros, lines of an item not on file are left out).
QString itemsOffTheirLinesSql()
{
    const QString key = QString::fromLatin1(kItemKey);
    const QString sum = QStringLiteral("(select %1 as K, sum(cast(%2 as numeric(18,2))) as Q%3 from %4 group by 1)");
    const QString none = QStringLiteral("0, null, null, null, null, null, null, 0");
    return QStringLiteral(
               "select * from (select K, sum(QI) as QI, sum(QO) as QO, iif(max(LB) = 1, 0, sum(QS)) as QS, "
               "sum(QR) as QR, sum(V) as V, max(CI) as CI, max(CO) as CO, max(CS) as CS, max(CR) as CR, max(CH) as CH, max(CV) as CV, "
               "max(ST) as ST from ("
               "select K, Q as QI, 0 as QO, 0 as QS, 0 as QR, V, 0 as LB, null as CI, null as CO, null as CS, null as CR, null as CH, "
               "null as CV, 0 as ST from %1 "
               "union all select K, 0, Q, 0, 0, 0, %6 from %2 "
               "union all select K, 0, 0, Q, 0, 0, %6 from %3 "
               "union all select K, 0, 0, 0, Q, 0, %6 from %4 "
               "union all select %5, 0, 0, 0, 0, 0, iif(coalesce(ARTNO, '') = 'LB', 1, 0), QTYIN, QTYOUT, QTYSOLD, QTYRET, ONHAND, TOTCOST, 1 "
               "from STOCK) group by K) g where ST = 1 and (CI is distinct from QI or CO is distinct from QO or CS is distinct from QS "
               "or CR is distinct from QR or CH is distinct from QI - QO - QS + QR or CV is distinct from V)")
        .arg(sum.arg(key, QStringLiteral("QIN"),
                     QStringLiteral(", sum(iif(INVIN = 1, %1, cast(QTYIN * UCOST as numeric(18,2)))) as V")
                         .arg(openingValueSql(QStringLiteral("UCOST"), QStringLiteral("QTYIN"), QStringLiteral("QIN"),
                                              QStringLiteral("(select u.QUNITS from STOCK u where u.ITEMNO = TRANS1D.ITEMNO)"))),
                     QStringLiteral("TRANS1D")),
             sum.arg(key, QStringLiteral("QOUT"), QString(), QStringLiteral("TRANS2D")),
             sum.arg(key, QStringLiteral("QSOLD"), QString(), QStringLiteral("TRANS3D")),
             sum.arg(key, QStringLiteral("QRET"), QString(), QStringLiteral("TRANS4D")), key, none);
}

} // namespace

QStringList itemsOffTheirLines(db::Transaction& tr)
{
    db::Query q(tr, QStringLiteral("select cast(K as varchar(14) character set utf8) as ITEMNO from (%1) order by K").arg(itemsOffTheirLinesSql()));
    q.execute();
    QStringList out;
    while (q.next()) out << q.text(QStringLiteral("ITEMNO")).trimmed();
    return out;
}

int rebuildItemTotals(db::Transaction& tr)
{
    tr.execute(QStringLiteral("update STOCK set QUNITS = 1 where QUNITS = 0"));
    // Only the items whose figures differ reach the MERGE.
    return tr.execute(
        QStringLiteral("merge into STOCK s using (%1) m on s.ITEMNO = cast(m.K as varchar(14) character set utf8) "
                       "when matched then update set QTYIN = m.QI, QTYOUT = m.QO, QTYSOLD = m.QS, QTYRET = m.QR, "
                       "ONHAND = m.QI - m.QO - m.QS + m.QR, TOTCOST = m.V")
            .arg(itemsOffTheirLinesSql()));
}

QString openingUnitsSql(const QString& qtyIn, const QString& qin, const QString& q)
{
    return QStringLiteral("(CASE WHEN %3 > 0 AND CAST(%2 / %3 AS NUMERIC(18,4)) = %1 THEN %3 "
                          "WHEN %1 > 0 THEN CAST(%2 / %1 AS NUMERIC(18,2)) ELSE 1 END)")
        .arg(qtyIn, qin, q);
}

QString openingValueSql(const QString& cost, const QString& qtyIn, const QString& qin, const QString& q)
{
    return QStringLiteral("CAST(%1 * CAST(%2 AS NUMERIC(18,2)) / %3 AS NUMERIC(18,2))")
        .arg(cost, qin, openingUnitsSql(qtyIn, qin, q));
}

Money openingUnits(Qty qtyIn, Qty qin, Qty itemUnits)
{
    if (itemUnits > Qty() && core::div<4>(qin, itemUnits) == qtyIn) return itemUnits.round<2>();
    if (qtyIn > Qty()) return core::div<2>(qin, qtyIn);
    return Money::fromInt(1);
}

Money openingValue(Price largeUnitCost, Qty qin, Money units)
{
    if (units <= Money()) units = Money::fromInt(1);
    return core::div<2>(core::mul<6>(largeUnitCost, qin.round<2>()), units);
}

int rebuildCosts(db::Transaction& tr, const StockSettings& settings)
{
    // The rules of the saves, over variables named as the item's columns and the line's
    // parameters. Every line carries its base quantity.
    StockLine line;
    line.baseQty = Qty();
    const CostRule purchase = costRule(settings, DocKind::Purchase, Direction::Save, line);
    const CostRule ret = costRule(settings, DocKind::Return, Direction::Save, line);
    StockLine own = line;
    own.units = Money::fromInt(1);
    const CostRule opening = costRule(settings, DocKind::OpeningBalance, Direction::Save, own);
    const QString q = purchase.quantity;
    // A line that brings goods in: the cost first (it reads the quantity on hand before the line).
    const auto incoming = [&](const CostRule& r) {
        return QStringLiteral("IF (%1 > 0) THEN COSTED = 1; UCOST = %2; ONHAND = ONHAND + %3;").arg(r.unitCost, r.cost, q);
    };
    const QString done = QStringLiteral(
        "IF (ONFILE = 1 AND COSTED = 1 AND UCOST IS DISTINCT FROM HELD) THEN BEGIN "
        "UPDATE STOCK SET UCOST = :UCOST WHERE ITEMNO = CAST(:AT_ITEM AS VARCHAR(14) CHARACTER SET UTF8); CHANGED = CHANGED + 1; END ");
    // Each line table with what its lines bring (KIND: 1 opening stock, 2 purchase, 3 return,
    // 4 issue, 5 sale, also the order of lines of one day written before STKSEQ existed).
    const QString key = QString::fromLatin1(kItemKey);
    const QString lines = QStringLiteral(
        "select %1 as K, STKSEQ, TRDATE, iif(INVIN = 1, 1, 2) as KIND, INVIN as DOCNO, LNO, UINDEX, QTYIN as QTY, UCOST as UCOSTL, "
        "cast(QTYIN * UCOST as numeric(18,2)) as V, QIN as QBASE from TRANS1D where ITEMNO is not null "
        "union all select %1, STKSEQ, TRDATE, 3, INVRET, LNO, UINDEX, QTYRET, UCOST, 0, QRET from TRANS4D where ITEMNO is not null "
        "union all select %1, STKSEQ, TRDATE, 4, INVOUT, LNO, UINDEX, QTYOUT, 0, 0, QOUT from TRANS2D where ITEMNO is not null "
        "union all select %1, STKSEQ, TRDATE, 5, INVSEL, LNO, UINDEX, QTYSOLD, 0, 0, QSOLD from TRANS3D where ITEMNO is not null "
        "order by 1, 2 nulls first, 3, 4, 5, 6").arg(key);
    const QString block = QStringLiteral(
        "EXECUTE BLOCK RETURNS (CHANGED INTEGER) AS "
        "DECLARE K VARCHAR(14) CHARACTER SET OCTETS; DECLARE AT_ITEM VARCHAR(14) CHARACTER SET OCTETS; "
        "DECLARE SEQ BIGINT; DECLARE D DATE; DECLARE KIND SMALLINT; DECLARE DOCNO INTEGER; DECLARE LNO INTEGER; "
        "DECLARE UINDEX INTEGER; DECLARE QTY NUMERIC(18,4); DECLARE UCOSTL NUMERIC(18,4); DECLARE V NUMERIC(18,2); "
        "DECLARE QBASE NUMERIC(18,4); DECLARE UNITS NUMERIC(18,2); "
        "DECLARE ONHAND NUMERIC(18,2); DECLARE UCOST NUMERIC(18,2); DECLARE QUNITS NUMERIC(18,2); DECLARE HELD NUMERIC(18,2); "
        "DECLARE LB SMALLINT; DECLARE ONFILE SMALLINT = 0; DECLARE COSTED SMALLINT = 0; "
        "BEGIN CHANGED = 0; "
        "FOR %1 INTO :K, :SEQ, :D, :KIND, :DOCNO, :LNO, :UINDEX, :QTY, :UCOSTL, :V, :QBASE DO BEGIN "
        "IF (AT_ITEM IS DISTINCT FROM K) THEN BEGIN %2"
        "AT_ITEM = K; ONHAND = 0; UCOST = 0; COSTED = 0; ONFILE = 0; "
        "SELECT 1, s.QUNITS, s.UCOST, IIF(COALESCE(s.ARTNO, '') = 'LB', 1, 0) FROM STOCK s "
        "WHERE s.ITEMNO = CAST(:K AS VARCHAR(14) CHARACTER SET UTF8) INTO :ONFILE, :QUNITS, :HELD, :LB; END "
        "QBASE = COALESCE(QBASE, 0); "
        "IF (ONFILE = 1) THEN BEGIN "
        "IF (KIND = 1) THEN BEGIN UINDEX = 1; UNITS = %3; %4 END "
        "ELSE IF (KIND = 2) THEN BEGIN %5 END "
        "ELSE IF (KIND = 3) THEN BEGIN %6 END "
        "ELSE IF (KIND = 4 OR LB = 0) THEN ONHAND = ONHAND - %7; "
        "END END "
        "%2SUSPEND; END")
        .arg(lines, done, openingUnitsSql(QStringLiteral("QTY"), QStringLiteral("QBASE"), QStringLiteral("QUNITS")),
             incoming(opening), incoming(purchase), incoming(ret), q);
    return int(db::toInteger(db::scalar(tr, block)));
}

StockSettings StockSettings::from(const core::Session& s)
{
    StockSettings r;
    r.cost = s.gCostPr.trimmed() == QLatin1String("2") ? CostMethod::Last : CostMethod::Average;
    return r;
}

Qty effectiveUnits(Qty qUnits)
{
    return qUnits > Qty() ? qUnits : Qty::fromInt(1);
}

Qty baseQuantity(Qty qty, int uIndex, Qty qUnits)
{
    return uIndex == 1 ? core::mul<4>(qty, effectiveUnits(qUnits)) : qty;
}

Price costPerSmallUnit(Price unitCost, int uIndex, Qty qUnits)
{
    return uIndex == 1 ? core::div<4>(unitCost, effectiveUnits(qUnits)) : unitCost;
}


namespace {

// SQL pieces over the old row. Parameters: :UINDEX, :QTY (line quantity), :UCOSTL (line unit
// cost), :V (line total), :D (document date), :EDATE (line expiry), and when the line carries
// them :QBASE (its base quantity) and :CQ (its value).
//
// Costs are carried exactly and rounded once, when UCOST or TOTCOST is written. Firebird divides
// exact numbers by truncating at the sum of the scales; a truncation at a finer scale than the
// final rounding never moves a result across a half-cent, so the cast at the end rounds the true
// quotient.
const char* const kUnits = "(CASE WHEN QUNITS > 0 THEN QUNITS ELSE 1 END)";
const char* const kLineCost = "CAST(:UCOSTL AS NUMERIC(18,4))";

struct Pieces {
    QString q;     // base quantity, to the two decimals STOCK keeps
    QString c;     // cost of one small unit, unrounded
    QString cq;    // c × Q, unrounded (six decimals)
};

Pieces pieces(const StockLine& line)
{
    Pieces p;
    // The pack size: the line's own, or the item's.
    const QString units = line.units ? QStringLiteral("(CASE WHEN CAST(:UNITS AS NUMERIC(18,2)) > 0 THEN CAST(:UNITS AS NUMERIC(18,2)) ELSE 1 END)")
                                     : QString::fromLatin1(kUnits);
    p.q = line.baseQty ? QStringLiteral("CAST(:QBASE AS NUMERIC(18,2))")
                       : QStringLiteral("CAST(CASE WHEN CAST(:UINDEX AS INTEGER) = 1 THEN CAST(:QTY AS NUMERIC(18,4)) * %1 "
                                        "ELSE CAST(:QTY AS NUMERIC(18,4)) END AS NUMERIC(18,2))")
                             .arg(units);
    p.c = QStringLiteral("(CASE WHEN CAST(:UINDEX AS INTEGER) = 1 THEN %1 / %2 ELSE %1 END)").arg(QLatin1String(kLineCost), units);
    // A line that carries its value knows its cost per small unit better than the card does.
    if (line.value)
        p.c = QStringLiteral("(CASE WHEN %1 <> 0 THEN CAST(:CQ AS NUMERIC(18,2)) / %1 ELSE %2 END)").arg(p.q, p.c);
    p.cq = line.value ? QStringLiteral("CAST(:CQ AS NUMERIC(18,2))")
                      : QStringLiteral("CAST(TRUNC(CASE WHEN CAST(:UINDEX AS INTEGER) = 1 THEN %1 * %2 / %3 "
                                       "ELSE %1 * %2 END, 6) AS NUMERIC(18,6))")
                            .arg(QLatin1String(kLineCost), p.q, units);
    return p;
}

const char* const kOnHand = "COALESCE(ONHAND, 0)";
const char* const kUCost = "COALESCE(UCOST, 0)";

QString incomingSql(CostMethod m, const Pieces& p, const QString& value)
{
    const QString c = QStringLiteral("CAST(%1 AS NUMERIC(18,2))").arg(p.c);
    if (m == CostMethod::Last) return c;
    return QStringLiteral("CASE WHEN %1 > 0 AND %1 + %2 <> 0 "
                          "THEN CAST((%3 * %1 + %4) / (%1 + %2) AS NUMERIC(18,2)) "
                          "ELSE %5 END")
        .arg(QLatin1String(kOnHand), p.q, QLatin1String(kUCost), value, c);
}

// Incoming rule applied only when the line's cost per small unit is above 0.
QString incomingWhenCostedSql(CostMethod m, const Pieces& p, const QString& value)
{
    return QStringLiteral("CASE WHEN %1 > 0 THEN %2 ELSE UCOST END").arg(p.c, incomingSql(m, p, value));
}

QString reversalSql(CostMethod m, const Pieces& p)
{
    if (m == CostMethod::Last) return QStringLiteral("UCOST");
    return QStringLiteral("CASE WHEN %1 - %2 > 0 "
                          "THEN CAST((%3 * %1 - CAST(:V AS NUMERIC(18,2))) / (%1 - %2) AS NUMERIC(18,2)) "
                          "ELSE 0 END")
        .arg(QLatin1String(kOnHand), p.q, QLatin1String(kUCost));
}

QString add(const char* column, const QString& amount, char sign)
{
    return QStringLiteral("%1 = COALESCE(%1, 0) %2 %3").arg(QLatin1String(column), QChar(QLatin1Char(sign)), amount);
}

} // namespace

CostRule costRule(const StockSettings& settings, DocKind kind, Direction direction, const StockLine& line)
{
    const Pieces p = pieces(line);
    const CostMethod m = settings.cost;
    const bool save = direction == Direction::Save;
    CostRule r;
    r.quantity = p.q;
    r.unitCost = p.c;
    switch (kind) {
    case DocKind::Purchase:
        r.cost = save ? incomingWhenCostedSql(m, p, QStringLiteral("CAST(:V AS NUMERIC(18,2))")) : reversalSql(m, p);
        break;
    case DocKind::Issue:
        if (!save) r.cost = incomingSql(m, p, QStringLiteral("CAST(:V AS NUMERIC(18,2))"));
        break;
    case DocKind::Sale:
        if (!save) r.cost = incomingSql(m, p, p.cq);
        break;
    case DocKind::Return:
    case DocKind::OpeningBalance:
        if (save) r.cost = incomingWhenCostedSql(m, p, p.cq);
        break;
    }
    return r;
}

StockUpdate stockUpdate(const StockSettings& settings, DocKind kind, Direction direction, const StockLine& line)
{
    const Pieces p = pieces(line);
    const CostRule rule = costRule(settings, kind, direction, line);
    const QString& q = p.q;
    const QString v = QStringLiteral("CAST(:V AS NUMERIC(18,2))");
    const bool save = direction == Direction::Save;
    const bool hasDate = line.docDate.isValid();
    QStringList set;
    QString where = QStringLiteral("ITEMNO = CAST(:ITEMNO AS VARCHAR(14))");
    bool usesV = false, usesDate = false, usesExpiry = false;

    switch (kind) {
    case DocKind::Purchase:
        set << add("QTYIN", q, save ? '+' : '-') << add("ONHAND", q, save ? '+' : '-')
            << add("TOTCOST", v, save ? '+' : '-');
        usesV = true;
        if (save) {
            set << QStringLiteral("UCOST = ") + rule.cost;
            if (hasDate) {
                set << QStringLiteral("LQTYIN = CAST(:D AS DATE)");
                usesDate = true;
            }
            if (line.expiry.isValid()) {
                // The earliest expiry of the goods in stock; an item without one takes the line's.
                set << QStringLiteral("EDATE = CASE WHEN EDATE IS NULL OR CAST(:EDATE AS DATE) < EDATE "
                                      "THEN CAST(:EDATE AS DATE) ELSE EDATE END");
                usesExpiry = true;
            }
        } else {
            set << QStringLiteral("UCOST = ") + rule.cost;
        }
        break;
    case DocKind::Issue:
        set << add("QTYOUT", q, save ? '+' : '-') << add("ONHAND", q, save ? '-' : '+')
            << add("OUTCOST", v, save ? '+' : '-');
        usesV = true;
        if (!save) set << QStringLiteral("UCOST = ") + rule.cost;
        break;
    case DocKind::Sale:
        where += QStringLiteral(" AND COALESCE(ARTNO, '') <> 'LB'");
        set << add("QTYSOLD", q, save ? '+' : '-') << add("ONHAND", q, save ? '-' : '+')
            << add("OUTCOST", v, save ? '+' : '-');
        usesV = true;
        if (save) {
            if (hasDate) {
                set << QStringLiteral("LQTYSOLD = CASE WHEN LQTYSOLD IS NULL OR LQTYSOLD < CAST(:D AS DATE) "
                                      "THEN CAST(:D AS DATE) ELSE LQTYSOLD END");
                usesDate = true;
            }
        } else {
            set << QStringLiteral("UCOST = ") + rule.cost;
        }
        break;
    case DocKind::Return:
        if (!save) throw std::logic_error("return vouchers are not deleted");
        set << add("QTYRET", q, '+') << add("ONHAND", q, '+') << add("OUTCOST", v, '-')
            << QStringLiteral("UCOST = ") + rule.cost
            << QStringLiteral("QUNITS = ") + QLatin1String(kUnits);
        usesV = true;
        if (hasDate) {
            // Since when the item is below its re-order level (in large units), as returns see it.
            set << QStringLiteral("SLDATE = CASE WHEN COALESCE(ONHAND, 0) + %1 < COALESCE(MINSTOCK, 0) * %2 "
                                  "THEN COALESCE(SLDATE, CAST(:D AS DATE)) ELSE NULL END")
                       .arg(q, QLatin1String(kUnits));
            usesDate = true;
        }
        break;
    case DocKind::OpeningBalance:
        if (save) {
            set << add("QTYIN", q, '+') << add("ONHAND", q, '+') << add("TOTCOST", QStringLiteral("CAST(%1 AS NUMERIC(18,2))").arg(p.cq), '+')
                << QStringLiteral("UCOST = ") + rule.cost
                << QStringLiteral("QUNITS = ") + QLatin1String(kUnits);
        } else {
            set << add("QTYIN", q, '-') << add("ONHAND", q, '-')
                << add("TOTCOST", line.value || line.units
                                      ? QStringLiteral("CAST(%1 AS NUMERIC(18,2))").arg(p.cq)
                                      : QStringLiteral("CAST(CAST(:QTY AS NUMERIC(18,4)) * %1 AS NUMERIC(18,2))")
                                            .arg(QLatin1String(kLineCost)),
                       '-');
        }
        break;
    }

    StockUpdate r;
    r.set = set.join(QStringLiteral(", "));
    r.where = where;
    r.params = {{QStringLiteral("ITEMNO"), line.itemNo.trimmed()},
                {QStringLiteral("UINDEX"), std::int64_t(line.uIndex)},
                {QStringLiteral("QTY"), line.qty.toDecimal()},
                {QStringLiteral("UCOSTL"), line.unitCost.toDecimal()}};
    if (usesV) r.params.emplace_back(QStringLiteral("V"), line.lineTotal.toDecimal());
    if (usesDate) r.params.emplace_back(QStringLiteral("D"), line.docDate);
    if (usesExpiry) r.params.emplace_back(QStringLiteral("EDATE"), line.expiry);
    if (line.baseQty) r.params.emplace_back(QStringLiteral("QBASE"), line.baseQty->toDecimal());
    if (line.value) r.params.emplace_back(QStringLiteral("CQ"), line.value->toDecimal());
    if (line.units) r.params.emplace_back(QStringLiteral("UNITS"), line.units->toDecimal());
    return r;
}

bool applyStockEffect(db::Transaction& tr, const StockSettings& settings, DocKind kind, Direction direction,
                      const StockLine& line)
{
    const StockUpdate up = stockUpdate(settings, kind, direction, line);
    db::Query u(tr, QStringLiteral("UPDATE STOCK SET %1 WHERE %2").arg(up.set, up.where));
    const QStringList names = u.parameterNames();
    for (const auto& [name, value] : up.params)
        if (names.contains(name)) u.bind(name, value);
    return u.executeUpdate(QStringLiteral("STOCK"), up.where) > 0;
}

void queueStockEffect(db::Batch& batch, const StockSettings& settings, DocKind kind, Direction direction,
                      const StockLine& line)
{
    StockUpdate up = stockUpdate(settings, kind, direction, line);
    batch.addUpdate(QStringLiteral("STOCK"), up.set, up.where, std::move(up.params));
}

QHash<QString, Qty> unitsOfItems(db::Transaction& tr, const QStringList& itemNos)
{
    QHash<QString, Qty> out;
    QStringList todo;
    for (const QString& i : itemNos) {
        const QString t = i.trimmed();
        if (!t.isEmpty() && !todo.contains(t)) todo << t;
    }
    // In chunks of a power of two, so that few statement texts exist.
    for (qsizetype at = 0; at < todo.size();) {
        qsizetype n = 1;
        while (n * 2 <= todo.size() - at && n * 2 <= 64) n *= 2;
        QStringList marks;
        for (qsizetype k = 0; k < n; ++k) marks << QStringLiteral(":I%1").arg(k);
        db::Query q(tr, QStringLiteral("select ITEMNO, QUNITS from STOCK where ITEMNO in (%1)").arg(marks.join(QStringLiteral(", "))));
        for (qsizetype k = 0; k < n; ++k) q.bind(QStringLiteral("I%1").arg(k), todo[at + k]);
        q.execute();
        while (q.next())
            out.insert(q.text(QStringLiteral("ITEMNO")).trimmed(), Qty::fromDecimal(q.decimal(QStringLiteral("QUNITS"), 4)));
        at += n;
    }
    return out;
}

} // namespace kv::masters
