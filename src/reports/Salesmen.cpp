// The salesmen's reports (sales by invoice lines, by invoice totals, by item; collections), the
// credit limits exceeded, and the daily income and cash movement of a period.
#include "db/Connection.h"
#include "reports/Entries.h"
#include "reports/Runner.h"

namespace kv::reports::entries {

// Builds the five salesman-related entries in a fixed order: lines, invoice totals, items,
// collections and credit limits. Each entry's field names must match the column names or aliases
// its statement returns, because runReport stops on any field it cannot find.
std::vector<ReportDef> salesmenReports()
{
    std::vector<ReportDef> out;
    {
        // The salesman and the period are asked for, so checkParameters makes sure the salesman
        // exists and that DATE1 is not after DATE2.
        ReportDef r = entry("TSoldSR1F", "حسب بــنـــود الفواتير", AskSalesman | AskPeriod);
        // Print options are offered for this entry.
        r.printOptions = true;
        // AMOUNT is aliased to LTOTAL to match the field name. The sort by date, invoice and line
        // number keeps each invoice's lines together in entry order.
        r.sections.push_back(
            {QString(),
             {wholeField("INVSEL", "الفاتورة"), dateField("TRDATE", "التاريخ"), textField("ACCTNO", "رقم الحساب", 9),
              textField("ITEMNO", "رقم الصنف", 14), qtyField("QTYSOLD", "الكمية"), qtyField("UPRICE", "السعر"),
              moneyField("LTOTAL", "الإجمالي")},
             // The lines alone, as they were sold: a year of a salesman's lines is a few hundred
             // thousand rows, and looking up each item's name would take most of the time.
             sql("select d.INVSEL, d.TRDATE, d.ACCTNO, d.ITEMNO, d.QTYSOLD, d.UPRICE, d.AMOUNT as LTOTAL from TRANS3D d "
                 "where d.SALRID = :SALRID and d.TRDATE between :DATE1 and :DATE2 "
                 "order by d.TRDATE, d.INVSEL, d.LNO")});
        out.push_back(std::move(r));
    }
    {
        // The salesman's invoices; his returns are taken off in the net figure.
        ReportDef r = entry("TSoldSR2F", "حسب إجمالي الفواتير", AskSalesman | AskPeriod);
        // The account name comes from a left join, so an invoice whose account is missing still
        // appears, with an empty name.
        r.sections.push_back(
            {QString(),
             {wholeField("INVSEL", "الفاتورة"), textField("ACCTNO", "رقم الحساب", 9), textField("ACCTNAME", "اسم الحساب", 28),
              dateField("TRDATE", "التاريخ"), moneyField("SUBAMNT", "الإجمالي"), moneyField("DISVAL", "الخصم"), moneyField("AMOUNT", "الصافي")},
             sql("select t.INVSEL, t.ACCTNO, a.ACCTNAME, t.TRDATE, t.SUBAMNT, t.DISVAL, t.AMOUNT from TRANS3 t "
                 "left join ACCT a on a.ACCTNO = t.ACCTNO where t.SALRID = :SALRID and t.TRDATE between :DATE1 and :DATE2 "
                 "order by t.TRDATE, t.INVSEL")});
        // Runs after the grid, in the same transaction. coalesce turns an empty sum into 0, and
        // RDB$DATABASE is the one-row table that lets Firebird select expressions alone. For
        // example, invoices of 1000.00 and returns of 150.00 give "150.00" and then "850.00".
        r.finish = [](db::Transaction& tr, const core::Session& s, const Parameters& p, ReportResult& res) {
            const QStringList f = figuresOf(
                tr, s, p,
                QStringLiteral("select (select coalesce(sum(AMOUNT), 0) from TRANS4 where SALRID = :SALRID and TRDATE between :DATE1 and :DATE2), "
                               "(select coalesce(sum(AMOUNT), 0) from TRANS3 where SALRID = :SALRID and TRDATE between :DATE1 and :DATE2) "
                               "- (select coalesce(sum(AMOUNT), 0) from TRANS4 where SALRID = :SALRID and TRDATE between :DATE1 and :DATE2) "
                               "from RDB$DATABASE"));
            // value(0) and value(1) give an empty string if the statement returned fewer columns.
            res.figures.push_back({QStringLiteral("المرتجعات"), f.value(0)});
            res.figures.push_back({QStringLiteral("صافي المبيعات"), f.value(1)});
        };
        out.push_back(std::move(r));
    }
    {
        // Per item: sold and returned in base units and in packs, net.
        ReportDef r = entry("TSoldSR3F", "حسب الأصناف المباعة", AskSalesman | AskPeriod);
        // Marks the entry as exportable.
        r.exportable = true;
        // Sales and returns are merged with union all and summed per item. Each sum is then
        // divided by the item's QUNITS when that is positive, otherwise by 1. For example, 24 base
        // units with QUNITS 12 show as 2.0000, and an item missing from STOCK keeps its base
        // count.
        r.sections.push_back(
            {QString(),
             {textField("ITEMNO", "رقم الصنف", 14), textField("DESCR", "الوصف", 28), qtyField("QSOLD", "المباع", true),
              qtyField("QRET", "المرتجع", true), qtyField("NETQTY", "الصافي", true)},
             sql("select m.ITEMNO, s.DESCR, cast(m.QS / case when s.QUNITS > 0 then s.QUNITS else 1 end as numeric(18,4)) as QSOLD, "
                 "cast(m.QR / case when s.QUNITS > 0 then s.QUNITS else 1 end as numeric(18,4)) as QRET, "
                 "cast((m.QS - m.QR) / case when s.QUNITS > 0 then s.QUNITS else 1 end as numeric(18,4)) as NETQTY from ("
                 "select ITEMNO, sum(QS) as QS, sum(QR) as QR from ("
                 "select ITEMNO, QSOLD as QS, 0 as QR from TRANS3D where SALRID = :SALRID and TRDATE between :DATE1 and :DATE2 "
                 "union all select ITEMNO, 0, QRET from TRANS4D where SALRID = :SALRID and TRDATE between :DATE1 and :DATE2) "
                 "group by ITEMNO) m left join STOCK s on s.ITEMNO = m.ITEMNO order by m.ITEMNO")});
        out.push_back(std::move(r));
    }
    {
        // Per account what the salesman collected and his commission on it (PERC): the amount
        // times his percentage over a hundred, to the cent per account; the total is their sum.
        ReportDef r = entry("TSalColF", "حركة تحـصـيـل منــدوب", AskSalesman | AskPeriod);
        // Only receipts with CR above zero count. The commission uses the salesman's PERC, or 0
        // when he has none, and is cast to two decimals per account. For example, 1234.56 at 2.5
        // becomes 30.86, so the PERC total is the sum of rounded amounts.
        r.sections.push_back(
            {QString(),
             {textField("ACCTNO", "رقم الحساب", 9), textField("ACCTNAME", "اسم الحساب", 30), moneyField("TOTCOL", "المحصل"),
              moneyField("PERC", "العمولة"), textField("TEL", "الهاتف", 14)},
             sql("select m.ACCTNO, a.ACCTNAME, m.TOTCOL, "
                 "cast(m.TOTCOL * coalesce((select PERC from SALREP where SALRID = :SALRID), 0) / 100 as numeric(18,2)) as PERC, a.TEL from ("
                 "select ACCTNO, sum(CR) as TOTCOL from RECPT where SALRID = :SALRID and CR > 0 and TRDATE between :DATE1 and :DATE2 "
                 "group by ACCTNO) m left join ACCT a on a.ACCTNO = m.ACCTNO order by m.ACCTNO")});
        // max(PERC) gives one row even without a salesman row. A null then becomes "0.00" through
        // figuresOf.
        r.finish = [](db::Transaction& tr, const core::Session& s, const Parameters& p, ReportResult& res) {
            res.figures.push_back({QStringLiteral("نســبـة العـمــولـة"),
                                   figuresOf(tr, s, p, QStringLiteral("select max(PERC) from SALREP where SALRID = :SALRID")).value(0)});
        };
        out.push_back(std::move(r));
    }
    {
        // The customers' balances against their credit limits (CRLIMIT2; 0 is no limit), with the
        // date of the last receipt. The second choice lists every customer over a limit of 0 too.
        ReportDef r = entry("TCrLimitF", "تجـاوز مبـالغ الإئـتـمـان", 0);
        // The LIMIT choice has two captions and starts at index 0. The statement below reads the
        // same key to decide its filter.
        r.choices.push_back({QStringLiteral("LIMIT"), QStringLiteral("الإئتمان"),
                             {QStringLiteral(" تجاوز مبلغ الإئتمان المسموح به"), QStringLiteral(" تجاوز أعـلى مـبــــلـغ إئـتـمــان ")}, 0});
        // The statement is built from the parameters instead of being fixed. No parameters are
        // asked for, and CUSTOMERS and CASHACCT are bound from the session by bindParameters.
        r.sections.push_back(
            {QString(),
             {textField("ACCTNO", "رقم الحساب", 9), textField("ACCTNAME", "اسم الحساب", 30), moneyField("CRLIMIT2", "حد الائتمان", false),
              moneyField("BALDR", "الرصيد"), moneyField("EXCESS", "التجاوز"), dateField("LDATE", "آخر سداد")},
             [](const Parameters& p) {
                 // The balance is DR minus CR, and a null limit counts as 0. For example, DR 5000,
                 // CR 3000 and limit 1500 give balance 2000 and excess 500. LDATE is empty for an
                 // account with no receipts.
                 return QStringLiteral(
                            "select a.ACCTNO, a.ACCTNAME, coalesce(a.CRLIMIT2, 0) as CRLIMIT2, a.DR - a.CR as BALDR, "
                            "a.DR - a.CR - coalesce(a.CRLIMIT2, 0) as EXCESS, "
                            "(select max(r.TRDATE) from RECPT r where r.ACCTNO = a.ACCTNO and r.CR > 0) as LDATE from ACCT a "
                            "where a.ACCTTYPE = :CUSTOMERS and a.ACCTNO <> :CASHACCT and a.DR - a.CR > coalesce(a.CRLIMIT2, 0)%1 "
                            "order by a.ACCTNO")
                     .arg(p.choice(QStringLiteral("LIMIT")) == 0 ? QStringLiteral(" and a.CRLIMIT2 > 0") : QString());
             }});
        // With choice 0 the extra condition keeps only accounts that have a limit set, while
        // choice 1 lists every balance above its limit.
        out.push_back(std::move(r));
    }
    // The entries are returned in the order they were built.
    return out;
}

// Builds the two per-day entries of a period, each with a chart over its grid.
std::vector<ReportDef> dailyReports()
{
    std::vector<ReportDef> out;
    {
        // Per day: sales and returns by terms (before tax), and the receipts.
        ReportDef r = entry("TDaily2F", "قـائـمـة الـدخــل لـفـتــرة", AskPeriod);
        // Each source fills only its own columns with zeros elsewhere, so one grouping by date
        // adds them up. TIRMS 0 is cash and any other value is credit. A day with only receipts
        // still gets a row.
        r.sections.push_back(
            {QString(),
             {dateField("TRDATE", "التاريخ"), moneyField("CASH", "مبيعات نقدية"), moneyField("CREDIT", "مبيعات آجلة"),
              moneyField("TOTSAL", "إجمالي المبيعات"), moneyField("CASHRET", "مرتجع نقدي"), moneyField("CREDITRET", "مرتجع آجل"),
              moneyField("TOTRET", "إجمالي المرتجعات"), moneyField("CR", "المقبوضات")},
             sql("select TRDATE, sum(CASH) as CASH, sum(CREDIT) as CREDIT, sum(CASH + CREDIT) as TOTSAL, sum(CASHRET) as CASHRET, "
                 "sum(CREDITRET) as CREDITRET, sum(CASHRET + CREDITRET) as TOTRET, sum(CR) as CR from ("
                 "select TRDATE, iif(TIRMS = 0, AMOUNT, 0) as CASH, iif(TIRMS = 0, 0, AMOUNT) as CREDIT, 0 as CASHRET, 0 as CREDITRET, 0 as CR "
                 "from TRANS3 where TRDATE between :DATE1 and :DATE2 "
                 "union all select TRDATE, 0, 0, iif(TIRMS = 0, AMOUNT, 0), iif(TIRMS = 0, 0, AMOUNT), 0 from TRANS4 "
                 "where TRDATE between :DATE1 and :DATE2 "
                 "union all select TRDATE, 0, 0, 0, 0, CR from RECPT where TRDATE between :DATE1 and :DATE2) "
                 "group by TRDATE order by TRDATE")});
        // The chart is labelled by TRDATE and plots the day's total sales, total returns and
        // receipts.
        r.chart = ChartDef{QStringLiteral("TRDATE"),
                           {{QStringLiteral("TOTSAL"), true}, {QStringLiteral("TOTRET"), true}, {QStringLiteral("CR"), true}},
                           0};
        // The DATE1 and DATE2 parameters are used three times in this entry's statement, and each
        // use is bound by name.
        out.push_back(std::move(r));
    }
    {
        // Per day: cash sales and receipts in, cash returns, payments and cash purchases out (with
        // their tax, as the money moved), and the day's balance.
        ReportDef r = entry("TDaily3F", "بـيـان حـركــة النـقــديـة", AskPeriod);
        // Invoice totals (INVTOT) are used here in place of AMOUNT. Purchases with INVIN equal to
        // 1 are left out. DAYBAL is each day's own balance, not a running one: sales 500, receipts
        // 200, returns 50, payments 100 and purchases 80 give 470.
        r.sections.push_back(
            {QString(),
             {dateField("TRDATE", "التاريخ"), moneyField("CASHSAL", "مبيعات نقدية"), moneyField("CR", "المقبوضات"),
              moneyField("CASHRET", "مرتجع نقدي"), moneyField("DR", "المدفوعات"), moneyField("CASHPUR", "مشتريات نقدية"),
              moneyField("DAYBAL", "رصيد اليوم")},
             sql("select TRDATE, sum(S) as CASHSAL, sum(C) as CR, sum(R) as CASHRET, sum(D) as DR, sum(P) as CASHPUR, "
                 "sum(S + C - R - D - P) as DAYBAL from ("
                 "select TRDATE, INVTOT as S, 0 as C, 0 as R, 0 as D, 0 as P from TRANS3 where TIRMS = 0 and TRDATE between :DATE1 and :DATE2 "
                 "union all select TRDATE, 0, 0, INVTOT, 0, 0 from TRANS4 where TIRMS = 0 and TRDATE between :DATE1 and :DATE2 "
                 "union all select TRDATE, 0, 0, 0, 0, INVTOT from TRANS1 where TIRMS = 0 and INVIN <> 1 and TRDATE between :DATE1 and :DATE2 "
                 "union all select TRDATE, 0, CR, 0, 0, 0 from RECPT where TRDATE between :DATE1 and :DATE2 "
                 "union all select TRDATE, 0, 0, 0, DR, 0 from PAID where TRDATE between :DATE1 and :DATE2) "
                 "group by TRDATE order by TRDATE")});
        // The chart is labelled by TRDATE and plots the day's balance, cash sales, receipts and
        // payments. The balance series is declared with fewer members than the other three.
        r.chart = ChartDef{QStringLiteral("TRDATE"),
                           {{QStringLiteral("DAYBAL")}, {QStringLiteral("CASHSAL"), true}, {QStringLiteral("CR"), true},
                            {QStringLiteral("DR"), true}},
                           0};
        // The two entries are returned in the order they were built.
        out.push_back(std::move(r));
    }
    // Returns the income list first and the cash movement second.
    return out;
}

} // namespace kv::reports::entries
