// The warehouse report for a period: per item its balance before the period, what came in and went
// out in it, the closing balance, a unit cost and the stock value, from the document lines of the
// year in base units: the opening stock's lines, the monthly figures of the whole months and the
// lines of the days at the period's ends (one statement).
#include "reports/Entries.h"
#include "core/SchemaUpgrade.h"
#include "tools/Table.h"

namespace kv::reports::entries {

// The opening stock (purchase invoice 1) is part of the balance before the period whatever its
// date; the other lines before DATE1 too. The unit cost is the mean cost of the period's
// purchases (lines at cost 0 count in the quantity, not in the value), else of the purchases
// before it, else the item's own cost: a value is never left empty. The cost is kept to the cent
// and the value follows the one rule of stock values (entries::stockValue), so that a year's
// warehouse report values the stock as the item lists and the brief valuation do.
ReportDef warehouseReport()
{
    ReportDef r;
    r.className = QStringLiteral("TSPFinR2F");
    r.title = QStringLiteral("تقـريـر مسـتودع قطـع الغيـار لفتـرة");
    r.printTitle = [](const Parameters& p) {
        const auto shown = [](const QDate& d) { return tools::isolate(d.toString(QStringLiteral("yyyy/MM/dd"))); };
        return QStringLiteral("تقـرير مسـتودع قطع الغيار للفتـرة من") + QStringLiteral(": ") + shown(p.DATE1) + QStringLiteral("  إلى: ") +
               shown(p.DATE2);
    };
    r.right = core::Right::R07;
    r.asks = AskPeriod;
    r.printOptions = true;
    r.exportable = true;
    r.itemDrillDown = QStringLiteral("TItmMovF");
    r.sections.push_back(
        {QString(),
         {textField("ITEMNO", "رقم الصنف", 14), textField("DESCR", "بـيـــان الـصــــــنــف", 28), qtyField("PREBAL", "رصيد سابق"),
          qtyField("QTYIN", "الـــــوارد"), qtyField("QTYOUT", "الـصــادر"), qtyField("QTYSOLD", "الـمـبـــاع"),
          qtyField("QTYRET", "المرتـجـع"), qtyField("ONHAND", "المـتـبـقـي"), moneyField("UCOST", "السـعر", false),
          moneyField("TOTVAL", "قيـمة المخـزون")},
         [](const Parameters& p) {
             // The opening stock, then the months and days before the period and in it, summed by
             // item in one pass.
             // The purchase lines' quantity and value, as the monthly figures count them.
             const QString opening =
                 QStringLiteral("select cast(ITEMNO as varchar(14) character set octets) as K, 1 as WB, 0 as WI, cast(%1 as numeric(18,4)) as QIN, "
                                "cast(%2 as numeric(18,4)) as VIN, "
                                "cast(0 as numeric(18,4)) as QOUT, cast(0 as numeric(18,4)) as QSOLD, cast(0 as numeric(18,4)) as QRET "
                                "from TRANS1D where INVIN = 1 and ITEMNO is not null")
                     .arg(QString::fromLatin1(core::kItemFigures[0].line), QString::fromLatin1(core::kItemFigures[1].line));
             // The unit cost of the stock rules: to the cent.
             const QString cost = QStringLiteral("case when K.QTYIN = 0 and K.BQ = 0 then %1 else K.PCOST end")
                                      .arg(unitCost(QStringLiteral("coalesce(s.UCOST, 0)")));
             const QString moves = entries::itemMovements(
                 p, {QStringLiteral("QIN"), QStringLiteral("VIN"), QStringLiteral("QOUT"), QStringLiteral("QSOLD"), QStringLiteral("QRET")}, true);
             return QStringLiteral(
                        "with M as (select K as ITEMNO, sum(WB * QIN) as BQ, sum(WB * VIN) as BV, sum(WI * QIN) as QTYIN, sum(WI * VIN) as IV, "
                        "sum(WB * QOUT) as OB, sum(WI * QOUT) as QTYOUT, sum(WB * QSOLD) as SB, sum(WI * QSOLD) as QTYSOLD, "
                        "sum(WB * QRET) as RB, sum(WI * QRET) as QTYRET "
                        "from (%1 union all %2) group by 1), "
                        "C as (select M.*, BQ - OB - SB + RB as PREBAL, BQ - OB - SB + RB + QTYIN - QTYOUT - QTYSOLD + QTYRET as ONHAND, "
                        "%3 as PCOST from M), "
                        "K as (select C.*, cast(C.ITEMNO as varchar(14) character set utf8) as ITEM from C "
                        "where PREBAL <> 0 or QTYIN <> 0 or QTYOUT <> 0 or QTYSOLD <> 0 or QTYRET <> 0) "
                        "select K.ITEM as ITEMNO, s.DESCR, K.PREBAL, K.QTYIN, K.QTYOUT, K.QTYSOLD, K.QTYRET, K.ONHAND, "
                        "%4 as UCOST, %5 as TOTVAL "
                        "from K left join STOCK s on s.ITEMNO = K.ITEM order by K.ITEMNO")
                 .arg(opening, moves, unitCost(QStringLiteral("case when QTYIN <> 0 then IV / QTYIN when BQ <> 0 then BV / BQ else 0 end")), cost,
                      stockValue(QStringLiteral("K.ONHAND"), cost));
         }});
    return r;
}

} // namespace kv::reports::entries
