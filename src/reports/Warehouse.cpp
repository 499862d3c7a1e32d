// The warehouse report for a period: per item its balance before the period, what came in and went
// out in it, the closing balance, a unit cost and the stock value, from the document lines of the
// year in base units (one statement over the four line tables).
#include "reports/Entries.h"

namespace kv::reports::entries {

// The opening stock (purchase invoice 1) is part of the balance before the period whatever its
// date; the other lines before DATE1 too. The unit cost is the mean cost of the period's
// purchases (lines at cost 0 count in the quantity, not in the value), else of the purchases
// before it, else the item's own cost: a value is never left empty.
ReportDef warehouseReport()
{
    ReportDef r;
    r.className = QStringLiteral("TSPFinR2F");
    r.title = QStringLiteral("تقـرير مسـتودع قطع الغيار للفتـرة");
    r.right = core::Right::R07;
    r.asks = AskPeriod;
    r.printOptions = true;
    r.exportable = true;
    r.itemDrillDown = QStringLiteral("TItmMovF");
    r.sections.push_back(
        {QString(),
         {textField("ITEMNO", "رقم الصنف", 14), textField("DESCR", "بـيـــان الـصــــــنــف", 28), qtyField("PREBAL", "رصيد سابق"),
          qtyField("QTYIN", "الـــــوارد"), qtyField("QTYOUT", "الـصــادر"), qtyField("QTYSOLD", "الـمـبـــاع"),
          qtyField("QTYRET", "المرتـجـع"), qtyField("ONHAND", "المـتـبـقـي"), qtyField("UCOST", "السـعر"),
          moneyField("TOTVAL", "قيـمة المخـزون")},
         [](const Parameters& p) {
             // Each line table summed by item on its own (the sort is the cost), then the four
             // results joined. From the year's first day, the balance before is the opening stock
             // alone; to its last day, no line needs its date compared with the end.
             const bool fromStart = p.fromYearStart(), toEnd = p.toYearEnd();
             const QString key = QStringLiteral("cast(ITEMNO as varchar(14) character set octets)");
             const QString upTo = toEnd ? QString() : QStringLiteral(" where TRDATE <= :DATE2");
             const auto movement = [&](const char* table, const char* q, const char* b, const char* i) {
                 const QString before = fromStart ? QStringLiteral("0") : QStringLiteral("sum(case when TRDATE < :DATE1 then %1 else 0 end)").arg(QString::fromLatin1(q));
                 const QString in = fromStart ? QStringLiteral("sum(%1)").arg(QString::fromLatin1(q))
                                              : QStringLiteral("sum(case when TRDATE >= :DATE1 then %1 else 0 end)").arg(QString::fromLatin1(q));
                 return QStringLiteral("select %1 as ITEMNO, %2 as %3, %4 as %5 from %6%7 group by 1")
                     .arg(key, before, QString::fromLatin1(b), in, QString::fromLatin1(i), QString::fromLatin1(table), upTo);
             };
             const QString opening = QStringLiteral("INVIN = 1"), beforeOrOpening = fromStart ? opening : QStringLiteral("(INVIN = 1 or TRDATE < :DATE1)");
             const QString value = QStringLiteral("case when UCOST > 0 then cast(QTYIN * UCOST as numeric(18,4)) else 0 end");
             const QString purchases =
                 QStringLiteral("select %1 as ITEMNO, sum(case when %2 then QIN else 0 end) as BQ, sum(case when %2 then %3 else 0 end) as BV, "
                                "sum(case when %2 then 0 else QIN end) as IQ, sum(case when %2 then 0 else %3 end) as IV from TRANS1D%4 group by 1")
                     .arg(key, beforeOrOpening, value, toEnd ? QString() : QStringLiteral(" where TRDATE <= :DATE2 or INVIN = 1"));
             return QStringLiteral(
                        "with P as (%1), O as (%2), S as (%3), R as (%4), "
                        "U as (select ITEMNO, BQ, BV, IQ, IV, 0 as OB, 0 as OI, 0 as SB, 0 as SI, 0 as RB, 0 as RI from P "
                        "union all select ITEMNO, 0, 0, 0, 0, OB, OI, 0, 0, 0, 0 from O "
                        "union all select ITEMNO, 0, 0, 0, 0, 0, 0, SB, SI, 0, 0 from S "
                        "union all select ITEMNO, 0, 0, 0, 0, 0, 0, 0, 0, RB, RI from R), "
                        "M as (select ITEMNO, sum(BQ) as BQ, sum(BV) as BV, sum(IQ) as QTYIN, sum(IV) as IV, sum(OB) as OB, sum(OI) as QTYOUT, "
                        "sum(SB) as SB, sum(SI) as QTYSOLD, sum(RB) as RB, sum(RI) as QTYRET from U group by 1), "
                        "C as (select M.*, BQ - OB - SB + RB as PREBAL, BQ - OB - SB + RB + QTYIN - QTYOUT - QTYSOLD + QTYRET as ONHAND, "
                        "cast(case when QTYIN <> 0 then IV / QTYIN when BQ <> 0 then BV / BQ else 0 end as numeric(18,4)) as PCOST from M), "
                        "K as (select C.*, cast(C.ITEMNO as varchar(14) character set utf8) as ITEM from C "
                        "where PREBAL <> 0 or QTYIN <> 0 or QTYOUT <> 0 or QTYSOLD <> 0 or QTYRET <> 0) "
                        "select K.ITEM as ITEMNO, s.DESCR, K.PREBAL, K.QTYIN, K.QTYOUT, K.QTYSOLD, K.QTYRET, K.ONHAND, "
                        "case when K.QTYIN = 0 and K.BQ = 0 then coalesce(s.UCOST, 0) else K.PCOST end as UCOST, "
                        "cast(K.ONHAND * case when K.QTYIN = 0 and K.BQ = 0 then coalesce(s.UCOST, 0) else K.PCOST end as numeric(18,2)) as TOTVAL "
                        "from K left join STOCK s on s.ITEMNO = K.ITEM order by K.ITEMNO")
                 .arg(purchases, movement("TRANS2D", "QOUT", "OB", "OI"), movement("TRANS3D", "QSOLD", "SB", "SI"),
                      movement("TRANS4D", "QRET", "RB", "RI"));
         }});
    return r;
}

} // namespace kv::reports::entries
