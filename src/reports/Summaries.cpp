// Summaries: the day's income list, the customer accounts of a main account, a salesman's
// commission and the collections by salesman, the salesmen's customers' balances, one item's
// figures, and the brief stock valuation.
#include "db/Connection.h"
#include <algorithm>
#include "reports/Entries.h"
#include "reports/Runner.h"

namespace kv::reports::entries {

// Builds the report definitions in a fixed order. Each is made in its own block and moved into the
// list. The finish lambdas receive the transaction, session and parameters only when the report
// runs.
std::vector<ReportDef> summaryReports()
{
    std::vector<ReportDef> out;
    {
        // The day's sales invoices by terms, its receipts, and the totals of its returns,
        // purchases and payments.
        ReportDef r = entry("TDaily1F", "قـائـمـة الـدخــل اليـومي", AskDate1);
        r.printOptions = true;
        // TIRMS 0 puts the invoice total and tax in the cash columns and any other value puts them
        // in the credit columns, the other pair being zero. DIS is blank when there is no
        // discount, '#' when DISFLG is 1, and '*' for any other discount.
        r.sections.push_back(
            {QStringLiteral("فواتير المبيعات"),
             {wholeField("INVSEL", "الفاتورة"), textField("ACCTNO", "رقم الحساب", 9), textField("CUSTNAME", "الاسم", 26),
              moneyField("CASH", "نقدي"), moneyField("CASHVT", "ضريبة النقدي"), moneyField("CREDIT", "آجل"),
              moneyField("CREDITVT", "ضريبة الآجل"), textField("DIS", "خصم", 3)},
             sql("select INVSEL, ACCTNO, CUSTNAME, iif(TIRMS = 0, INVTOT, 0) as CASH, iif(TIRMS = 0, VTAX, 0) as CASHVT, "
                 "iif(TIRMS = 0, 0, INVTOT) as CREDIT, iif(TIRMS = 0, 0, VTAX) as CREDITVT, "
                 "case when coalesce(DISVAL, 0) = 0 then ' ' when DISFLG = 1 then '#' else '*' end as DIS "
                 "from TRANS3 where TRDATE = :DATE1 order by INVSEL")});
        // The left join keeps a receipt whose account has no ACCT row, with an empty name; zero
        // receipts are left out.
        r.sections.push_back({QStringLiteral("سندات القبض"),
                              {wholeField("RVNO", "رقم السند"), textField("ACCTNO", "رقم الحساب", 9), textField("ACCTNAME", "اسم الحساب", 28),
                               moneyField("CR", "المبلغ")},
                              sql("select r.RVNO, r.ACCTNO, a.ACCTNAME, r.CR from RECPT r left join ACCT a on a.ACCTNO = r.ACCTNO "
                                  "where r.TRDATE = :DATE1 and r.CR <> 0 order by r.RVNO")});
        // Sales, returns and purchases of the day, cash and credit each on a line of its own: the
        // total with the tax, the tax, and the total without it.
        r.figuresPerRow = 3;
        r.finish = [](db::Transaction& tr, const core::Session& s, const Parameters& p, ReportResult& res) {
            // The inner query turns null totals and taxes into zero, so T - V is never null. extra
            // is appended to the day's condition and must start with " and". figuresOf returns the
            // six sums in select order.
            const auto kind = [&](const char* caption, const char* table, const char* extra) {
                const QStringList v = figuresOf(
                    tr, s, p,
                    QStringLiteral("select sum(iif(TIRMS = 0, T, 0)), sum(iif(TIRMS = 0, V, 0)), sum(iif(TIRMS = 0, T - V, 0)), "
                                   "sum(iif(TIRMS = 0, 0, T)), sum(iif(TIRMS = 0, 0, V)), sum(iif(TIRMS = 0, 0, T - V)) "
                                   "from (select TIRMS, coalesce(INVTOT, 0) as T, coalesce(VTAX, 0) as V from %1 where TRDATE = :DATE1%2)")
                        .arg(QString::fromLatin1(table), QString::fromLatin1(extra)));
                const QString name = QString::fromUtf8(caption);
                int k = 0;
                // k runs from 0 to 5 in the select's order: cash with tax, cash tax and cash
                // without tax, then the same for credit. Three figures per term match
                // figuresPerRow = 3, so cash and credit each fill one line. value() gives an empty
                // string where a figure is missing.
                for (const QString& terms : {QStringLiteral(" النقدية"), QStringLiteral(" الآجلة")}) {
                    res.figures.push_back({name + terms, v.value(k++)});
                    res.figures.push_back({QStringLiteral("ضريبة ") + name + terms, v.value(k++)});
                    res.figures.push_back({name + terms + QStringLiteral(" بدون الضريبة"), v.value(k++)});
                }
            };
            kind("المبيعات", "TRANS3", "");
            kind("المرتجعات", "TRANS4", "");
            // Purchases leave out the supply voucher numbered 1.
            kind("المشتريات", "TRANS1", " and INVIN <> 1");
            res.figures.push_back({QStringLiteral("المدفوعات"), figuresOf(tr, s, p, QStringLiteral("select sum(DR) from PAID where TRDATE = :DATE1")).value(0)});
        };
        out.push_back(std::move(r));
    }
    {
        // Lists the accounts under the chosen main account that have any movement, each netted to
        // a one-sided balance; for example, DR 800 and CR 300 give BALDR 500.
        ReportDef r = entry("TAcRep2F", "ملخـص حسابات العمـلاء", AskMainAccount, core::Right::R15);
        r.sections.push_back(
            {QString(),
             {textField("ACCTNO", "رقم الحساب", 9), textField("ACCTNAME", "اسم الحساب", 30), moneyField("DR", "مدين"), moneyField("CR", "دائن"),
              moneyField("BALDR", "رصيد مدين"), moneyField("BALCR", "رصيد دائن")},
             sql("select ACCTNO, ACCTNAME, DR, CR, iif(DR > CR, DR - CR, 0) as BALDR, iif(CR > DR, CR - DR, 0) as BALCR from ACCT "
                 "where MACTNO = :MACTNO1 and coalesce(DR, 0) + coalesce(CR, 0) <> 0 order by ACCTNO")});
        out.push_back(std::move(r));
    }
    {
        // A salesman's invoices with his commission at his rate.
        ReportDef r = entry("TSalComF", "بـيـان عمـــولـة مـنـدوب", AskSalesman | AskPeriod, core::Right::R12);
        // The rate comes from the salesman's SALREP row and is 0 when there is none. COMM is
        // AMOUNT × PERC / 100 cast to two decimals; for example, 250 at 4 % gives 10.00.
        r.sections.push_back(
            {QString(),
             {wholeField("INVSEL", "الفاتورة"), dateField("TRDATE", "التاريخ"), textField("ACCTNO", "رقم الحساب", 9),
              moneyField("AMOUNT", "المبلغ"), qtyField("PERC", "النسبة %"), moneyField("COMM", "العمولة")},
             sql("select t.INVSEL, t.TRDATE, t.ACCTNO, t.AMOUNT, coalesce(s.PERC, 0) as PERC, "
                 "cast(t.AMOUNT * coalesce(s.PERC, 0) / 100 as numeric(18,2)) as COMM from TRANS3 t "
                 "left join SALREP s on s.SALRID = t.SALRID where t.SALRID = :SALRID and t.TRDATE between :DATE1 and :DATE2 "
                 "order by t.INVSEL")});
        out.push_back(std::move(r));
    }
    {
        // Per salesman: what was collected, his commission on it, and what his customers owe.
        ReportDef r = entry("TSalCol2F", "ملخـص تحصـيل المندوبين", AskPeriod);
        // The left joins keep every salesman, with zeros where nothing matches. Collections are
        // his positive receipts in the period, his commission is that sum at his rate, and TOTDR
        // is DR − CR over all his accounts as they stand, with no date limit.
        r.sections.push_back(
            {QString(),
             {textField("SALRID", "المندوب", 4), textField("NAME", "الاسم", 25), moneyField("TOTCOL", "المحصل"),
              moneyField("TOTCOM", "العمولة"), moneyField("TOTDR", "مديونية العملاء")},
             sql("select s.SALRID, s.NAME, coalesce(c.TOTCOL, 0) as TOTCOL, "
                 "cast(coalesce(c.TOTCOL, 0) * coalesce(s.PERC, 0) / 100 as numeric(18,2)) as TOTCOM, coalesce(b.TOTDR, 0) as TOTDR "
                 "from SALREP s left join (select SALRID, sum(CR) as TOTCOL from RECPT where CR > 0 and TRDATE between :DATE1 and :DATE2 "
                 "group by SALRID) c on c.SALRID = s.SALRID "
                 "left join (select SALRID, sum(DR - CR) as TOTDR from ACCT where SALRID is not null group by SALRID) b on b.SALRID = s.SALRID "
                 "order by s.SALRID")});
        // The chart uses NAME as its category and plots collections and commission.
        r.chart = ChartDef{QStringLiteral("NAME"), {{QStringLiteral("TOTCOL")}, {QStringLiteral("TOTCOM")}}, 0};
        out.push_back(std::move(r));
    }
    {
        // The salesman's customers' balances: as they stand, or rebuilt from the journal lines of
        // the period (the period is asked for that way only).
        ReportDef r = entry("TSalDRF", "بيان الأرصـدة المدينة والدائنة لمناديب المبيعات", AskSalesman | AskPeriod);
        // Drill-down into an account names TAcRep0F, the class given to the comprehensive
        // statement.
        r.accountDrillDown = QStringLiteral("TAcRep0F");
        // The balance filter defaults to index 2, all non-zero balances, and SOURCE defaults to
        // the accounts' standing totals.
        r.choices.push_back({QStringLiteral("BALANCE"), QStringLiteral("الأرصدة"),
                             {QStringLiteral("المدينة"), QStringLiteral("الدائنة"), QStringLiteral("الكل"), QStringLiteral("الصفرية")}, 2});
        r.choices.push_back({QStringLiteral("SOURCE"), QStringLiteral("من"),
                             {QStringLiteral("أرصدة الحسابات"), QStringLiteral("قيود الفترة")}, 0});
        r.sections.push_back(
            {QString(),
             {textField("ACCTNO", "رقم الحساب", 9), textField("ACCTNAME", "اسم الحساب", 30), textField("TEL", "الهاتف", 14),
              moneyField("DR", "رصيد مدين"), moneyField("CR", "رصيد دائن")},
             [](const Parameters& p) {
                 // Each condition applies to the netted DR and CR of the outer query, where at
                 // most one side is non-zero. "DR + CR > 0" therefore means any non-zero balance
                 // and "DR + CR = 0" only zero balances. The order must match the BALANCE options.
                 const char* which[] = {"DR > 0", "CR > 0", "DR + CR > 0", "DR + CR = 0"};
                 // With the period source, the date condition sits in the join rather than the
                 // where clause, so accounts with no lines in the period still appear, with zero
                 // totals through coalesce.
                 const QString source =
                     p.choice(QStringLiteral("SOURCE")) == 1
                         ? QStringLiteral("select a.ACCTNO, a.ACCTNAME, a.TEL, coalesce(sum(v.DR), 0) as TDR, coalesce(sum(v.CR), 0) as TCR "
                                          "from ACCT a left join TRANS v on v.ACCTNO = a.ACCTNO and v.TRDATE between :DATE1 and :DATE2 "
                                          "where a.SALRID = :SALRID group by a.ACCTNO, a.ACCTNAME, a.TEL")
                         : QStringLiteral("select ACCTNO, ACCTNAME, TEL, DR as TDR, CR as TCR from ACCT where SALRID = :SALRID");
                 // arg fills %1 with the condition and %2 with the source query, though %2 comes
                 // first in the text. The choice is clamped to 0–3, so no value can index outside
                 // which. For example, TDR 300 and TCR 500 give DR 0 and CR 200.
                 return QStringLiteral("select * from (select ACCTNO, ACCTNAME, TEL, iif(TDR > TCR, TDR - TCR, 0) as DR, "
                                       "iif(TCR > TDR, TCR - TDR, 0) as CR from (%2)) where %1 order by ACCTNAME, ACCTNO")
                     .arg(QString::fromLatin1(which[std::clamp(p.choice(QStringLiteral("BALANCE"), 2), 0, 3)]), source);
             }});
        out.push_back(std::move(r));
    }
    {
        ReportDef r = entry("TItmSumF", "مـلـخـص حــركــة صــــنــف", AskItem1, core::Right::R03);
        // Shows the asked item's single STOCK row with its stored quantities, prices and last
        // dates.
        r.sections.push_back(
            {QString(),
             {textField("ITEMNO", "رقم الصنف", 14), textField("DESCR", "الوصف", 26), qtyField("QTYIN", "وارد"), qtyField("QTYOUT", "صادر"),
              qtyField("QTYSOLD", "مباع"), qtyField("QTYRET", "مرتجع"), qtyField("ONHAND", "الرصيد"), moneyField("UCOST", "التكلفة", false, true),
              moneyField("UPRICE", "السعر", false), dateField("LQTYIN", "آخر توريد"), dateField("LQTYSOLD", "آخر بيع")},
             sql("select ITEMNO, DESCR, QTYIN, QTYOUT, QTYSOLD, QTYRET, ONHAND, UCOST, UPRICE, LQTYIN, LQTYSOLD from STOCK "
                 "where ITEMNO = :ITEMNO1")});
        out.push_back(std::move(r));
    }
    {
        // The latest document of each kind, and the stock in a few figures.
        ReportDef r = entry("TOnScrnF", "تـقـيـيـم مـوجـز للمـخـــزون", 0, core::Right::R21);
        // Each kind shows the row or rows with its highest document number. An empty table yields
        // no row, because max gives null and nothing equals it.
        r.sections.push_back(
            {QStringLiteral("آخر المستندات"),
             {textField("DOCTYPE", "المستند", 16), wholeField("DOCNO", "الرقم"), dateField("TRDATE", "التاريخ"), moneyField("AMOUNT", "المبلغ", false)},
             sql("select 'سند توريد' as DOCTYPE, INVIN as DOCNO, TRDATE, AMOUNT from TRANS1 where INVIN = (select max(INVIN) from TRANS1) "
                 "union all select 'سند إصدار', INVOUT, TRDATE, AMOUNT from TRANS2 where INVOUT = (select max(INVOUT) from TRANS2) "
                 "union all select 'فاتورة مبيعات', INVSEL, TRDATE, AMOUNT from TRANS3 where INVSEL = (select max(INVSEL) from TRANS3) "
                 "union all select 'سند إرجاع', INVRET, TRDATE, AMOUNT from TRANS4 where INVRET = (select max(INVRET) from TRANS4)")});
        r.finish = [](db::Transaction& tr, const core::Session& s, const Parameters& p, ReportResult& res) {
            // Items with ONHAND above zero count as having stock; all others, including zero,
            // negative or null quantities, count as having none, so the first two figures add up
            // to the count. The fourth sums the stock value expression over every item.
            const QStringList v = figuresOf(tr, s, p, QStringLiteral("select sum(iif(ONHAND > 0, 1, 0)), sum(iif(ONHAND > 0, 0, 1)), count(*), "
                                                      "sum(%1) from STOCK").arg(stockValue(QStringLiteral("ONHAND"), QStringLiteral("UCOST"))));
            res.figures.push_back({QStringLiteral("أصناف لها رصيد"), v.value(0)});
            res.figures.push_back({QStringLiteral("أصناف بلا رصيد"), v.value(1)});
            res.figures.push_back({QStringLiteral("عدد الأصناف"), v.value(2)});
            res.figures.push_back({QStringLiteral("قيمة المخزون"), v.value(3)});
        };
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace kv::reports::entries
