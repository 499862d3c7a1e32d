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
    r.sections.push_back(
        {QString(),
         {textField("ITEMNO", "رقم الصنف", 14), textField("DESCR", "بـيـــان الـصــــــنــف", 28), qtyField("PREBAL", "رصيد سابق"),
          qtyField("QTYIN", "الـــــوارد"), qtyField("QTYOUT", "الـصــادر"), qtyField("QTYSOLD", "الـمـبـــاع"),
          qtyField("QTYRET", "المرتـجـع"), qtyField("ONHAND", "المـتـبـقـي"), qtyField("UCOST", "السـعر"),
          moneyField("TOTVAL", "قيـمة المخـزون")},
         [](const Parameters&) {
             return QStringLiteral(
                 "with L as ("
                 "select ITEMNO, TRDATE, 1 as K, coalesce(QIN, 0) as Q, "
                 "case when UCOST > 0 then cast(QTYIN * UCOST as numeric(18,4)) else 0 end as V, "
                 "case when INVIN = 1 then 1 else 0 end as OPENING from TRANS1D "
                 "union all select ITEMNO, TRDATE, 2, coalesce(QOUT, 0), 0, 0 from TRANS2D "
                 "union all select ITEMNO, TRDATE, 3, coalesce(QSOLD, 0), 0, 0 from TRANS3D "
                 "union all select ITEMNO, TRDATE, 4, coalesce(QRET, 0), 0, 0 from TRANS4D), "
                 "M as (select ITEMNO || '' as ITEMNO, "
                 "sum(case when OPENING = 1 or TRDATE < :DATE1 then case when K in (1, 4) then Q else -Q end else 0 end) as PREBAL, "
                 "sum(case when OPENING = 0 and K = 1 and TRDATE between :DATE1 and :DATE2 then Q else 0 end) as QTYIN, "
                 "sum(case when K = 2 and TRDATE between :DATE1 and :DATE2 then Q else 0 end) as QTYOUT, "
                 "sum(case when K = 3 and TRDATE between :DATE1 and :DATE2 then Q else 0 end) as QTYSOLD, "
                 "sum(case when K = 4 and TRDATE between :DATE1 and :DATE2 then Q else 0 end) as QTYRET, "
                 "sum(case when OPENING = 0 and K = 1 and TRDATE between :DATE1 and :DATE2 then V else 0 end) as PV, "
                 "sum(case when K = 1 and (OPENING = 1 or TRDATE < :DATE1) then Q else 0 end) as BQ, "
                 "sum(case when K = 1 and (OPENING = 1 or TRDATE < :DATE1) then V else 0 end) as BV "
                 "from L where TRDATE <= :DATE2 or OPENING = 1 group by 1), "
                 "C as (select M.*, PREBAL + QTYIN - QTYOUT - QTYSOLD + QTYRET as ONHAND, "
                 "cast(case when QTYIN <> 0 then PV / QTYIN when BQ <> 0 then BV / BQ else 0 end as numeric(18,4)) as PCOST from M "
                 "where PREBAL <> 0 or QTYIN <> 0 or QTYOUT <> 0 or QTYSOLD <> 0 or QTYRET <> 0) "
                 "select C.ITEMNO, s.DESCR, C.PREBAL, C.QTYIN, C.QTYOUT, C.QTYSOLD, C.QTYRET, C.ONHAND, "
                 "case when C.QTYIN = 0 and C.BQ = 0 then coalesce(s.UCOST, 0) else C.PCOST end as UCOST, "
                 "cast(C.ONHAND * case when C.QTYIN = 0 and C.BQ = 0 then coalesce(s.UCOST, 0) else C.PCOST end as numeric(18,2)) as TOTVAL "
                 "from C left join STOCK s on s.ITEMNO = C.ITEMNO order by C.ITEMNO");
         }});
    return r;
}

} // namespace kv::reports::entries
