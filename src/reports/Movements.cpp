// Reports over an item's or an account's document lines: the transactions and the movement of an
// item, its months, what a customer bought, who bought an item, what a supplier sold us. Their
// lines are found through the item's (or account's) index; the date is compared on those lines
// only ("TRDATE + 0": the date index alone would fetch the whole period's lines).
#include "core/Money.h"
#include "db/Connection.h"
#include "reports/Entries.h"
#include "reports/Runner.h"

namespace kv::reports::entries {

namespace {

// Searches the sections in order and returns the total under the first column of that name that
// has one; a column of that name without a total is skipped.
db::Decimal totalOf(const ReportResult& out, const char* field)
{
    for (const SectionResult& s : out.sections)
        for (std::size_t i = 0; i < s.fields.size(); ++i)
            if (s.fields[i].name == QLatin1String(field) && s.totals[i]) return *s.totals[i];
    // No such total gives zero at four decimals, so a caller that rescales to four decimals reads
    // 0 units.
    return db::Decimal(0, 4);
}

} // namespace

// The entries come back in menu order: TItmTrnF, TItmMovF, TItmMonF, TRSold1F, TRSold2F,
// TRPurch1F.
std::vector<ReportDef> movementReports()
{
    std::vector<ReportDef> out;
    {
        // Four grids: the item's purchase, issue, sales and return lines in the period.
        ReportDef r = entry("TItmTrnF", "مـعـاملات صـنـف معـيـن", AskItem1 | AskPeriod);
        // Builds one grid over a line table. The placeholders are %1 table, %2 document number, %3
        // quantity, %4 price, %5 an extra join and %6 the name expression. With cashName, lines of
        // the cash account take the customer name from the sales header (TRANS3) instead of the
        // account's name.
        const auto lines = [](const char* title, const char* table, const char* number, const char* qty, const char* price,
                              const char* priceCaption, bool cashName) {
            return Section{QString::fromUtf8(title),
                           {wholeField("DOCNO", "رقم المستند"), dateField("TRDATE", "التاريخ"), textField("ACCTNO", "رقم الحساب", 9),
                            textField("ACCTNAME", "اسم الحساب", 28), qtyField("QTY", "الكمية", true),
                            qtyField("PRICE", priceCaption), moneyField("LTOTAL", "الإجمالي")},
                           [=](const Parameters&) {
                               // LTOTAL is each line's quantity times price, rounded to the cent
                               // per line. The left join keeps a line whose account is not in
                               // ACCT, with an empty name.
                               return QStringLiteral("select d.%2 as DOCNO, d.TRDATE, d.ACCTNO, %6 as ACCTNAME, d.%3 as QTY, d.%4 as PRICE, "
                                                     "cast(d.%3 * d.%4 as numeric(18,2)) as LTOTAL from %1 d "
                                                     "left join ACCT a on a.ACCTNO = d.ACCTNO%5 "
                                                     "where d.ITEMNO = :ITEMNO1 and d.TRDATE + 0 between :DATE1 and :DATE2 order by d.%2, d.LNO")
                                   .arg(QString::fromLatin1(table), QString::fromLatin1(number), QString::fromLatin1(qty),
                                        QString::fromLatin1(price),
                                        cashName ? QStringLiteral(" left join TRANS3 h on h.INVSEL = d.INVSEL") : QString(),
                                        cashName ? QStringLiteral("case when d.ACCTNO = :CASHACCT then h.CUSTNAME else a.ACCTNAME end")
                                                 : QStringLiteral("a.ACCTNAME"));
                           }};
        };
        // The grids appear in this order: purchases, issues, sales, returns. The first two are
        // priced at cost, the last two at selling price.
        r.sections.push_back(lines("المشتريات", "TRANS1D", "INVIN", "QTYIN", "UCOST", "التكلفة", false));
        r.sections.push_back(lines("الصادر", "TRANS2D", "INVOUT", "QTYOUT", "UCOST", "التكلفة", false));
        r.sections.push_back(lines("المبيعات", "TRANS3D", "INVSEL", "QTYSOLD", "UPRICE", "السعر", true));
        r.sections.push_back(lines("المرتجعات", "TRANS4D", "INVRET", "QTYRET", "UPRICE", "السعر", false));
        // Fields 5 and 6 are PRICE and LTOTAL in the order `lines` builds them. On the two grids
        // priced at UCOST they are marked as costs, so an operator without the cost right does not
        // see them. Reordering the fields in `lines` would break these indexes.
        for (Section& s : r.sections)
            if (s.title == QLatin1String("المشتريات") || s.title == QLatin1String("الصادر")) s.fields[5].costs = s.fields[6].costs = true;
        out.push_back(std::move(r));
    }
    {
        // One row per line, each quantity in its own column (base units), with the period's balance.
        ReportDef r = entry("TItmMovF", "بـيـان حـركـة صـنـف معيـن", AskItem1 | AskPeriod, core::Right::R02);
        r.exportable = true;
        // K orders document kinds that share a date: purchases, issues, sales, then returns. Only
        // purchases join their header for REFNO; the other kinds give null. The quantities are the
        // base-unit columns (QIN, QOUT, QSOLD, QRET), each placed in its own column with zeros
        // elsewhere.
        r.sections.push_back(
            {QString(),
             {dateField("TRDATE", "التاريخ"), textField("DOCTYPE", "المستند", 14), wholeField("TRNO", "الرقم"), textField("REFNO", "المرجع", 12),
              qtyField("QTYIN", "وارد", true), qtyField("QTYOUT", "صادر", true), qtyField("QTYSOLD", "مباع", true),
              qtyField("QTYRET", "مرتجع", true)},
             sql("select TRDATE, DOCTYPE, TRNO, REFNO, QTYIN, QTYOUT, QTYSOLD, QTYRET from ("
                 "select d.TRDATE, 1 as K, 'توريد' as DOCTYPE, d.INVIN as TRNO, h.REFNO, d.QIN as QTYIN, 0 as QTYOUT, 0 as QTYSOLD, 0 as QTYRET, d.LNO "
                 "from TRANS1D d left join TRANS1 h on h.INVIN = d.INVIN where d.ITEMNO = :ITEMNO1 and d.TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 2, 'إصدار', INVOUT, null, 0, QOUT, 0, 0, LNO from TRANS2D "
                 "where ITEMNO = :ITEMNO1 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 3, 'مبيعات', INVSEL, null, 0, 0, QSOLD, 0, LNO from TRANS3D "
                 "where ITEMNO = :ITEMNO1 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 4, 'إرجاع', INVRET, null, 0, 0, 0, QRET, LNO from TRANS4D "
                 "where ITEMNO = :ITEMNO1 and TRDATE + 0 between :DATE1 and :DATE2"
                 ") order by TRDATE, K, TRNO, LNO")});
        // The balance is taken from the grid's own totals, each rescaled to four decimals and
        // combined as whole units. For example, totals of 10 in, 3 out, 5 sold and 1 returned give
        // 10 - 3 - 5 + 1 = 3.
        r.finish = [](db::Transaction&, const core::Session&, const Parameters&, ReportResult& res) {
            const auto units = [&](const char* f) { return totalOf(res, f).rescaled(4).units; };
            const std::int64_t balance = units("QTYIN") - units("QTYOUT") - units("QTYSOLD") + units("QTYRET");
            res.figures.push_back({QStringLiteral("الرصيد"), db::Decimal(balance, 4).toString()});
        };
        out.push_back(std::move(r));
    }
    {
        // The item's months over the year, with the balance carried from month to month.
        ReportDef r = entry("TItmMonF", "تقرير تراكمي لحركة صنف", AskItem1, core::Right::R02);
        // The month key is "yyyy/MM" with the month left-padded, so text order is time order and
        // the running window sum gives ONHAND month by month. There is no date condition, so every
        // line of the item counts, and only months with lines get a row.
        r.sections.push_back(
            {QString(),
             {textField("MNTH", "الشهر", 7), qtyField("QTYIN", "وارد", true), qtyField("QTYOUT", "صادر", true),
              qtyField("QTYSOLD", "مباع", true), qtyField("QTYRET", "مرتجع", true), qtyField("ONHAND", "الرصيد")},
             sql("select MNTH, QTYIN, QTYOUT, QTYSOLD, QTYRET, "
                 "sum(QTYIN - QTYOUT - QTYSOLD + QTYRET) over (order by MNTH) as ONHAND from ("
                 "select MNTH, sum(QI) as QTYIN, sum(QO) as QTYOUT, sum(QS) as QTYSOLD, sum(QR) as QTYRET from ("
                 "select extract(year from TRDATE) || '/' || lpad(extract(month from TRDATE), 2, '0') as MNTH, QIN as QI, 0 as QO, 0 as QS, 0 as QR "
                 "from TRANS1D where ITEMNO = :ITEMNO1 "
                 "union all select extract(year from TRDATE) || '/' || lpad(extract(month from TRDATE), 2, '0'), 0, QOUT, 0, 0 from TRANS2D where ITEMNO = :ITEMNO1 "
                 "union all select extract(year from TRDATE) || '/' || lpad(extract(month from TRDATE), 2, '0'), 0, 0, QSOLD, 0 from TRANS3D where ITEMNO = :ITEMNO1 "
                 "union all select extract(year from TRDATE) || '/' || lpad(extract(month from TRDATE), 2, '0'), 0, 0, 0, QRET from TRANS4D where ITEMNO = :ITEMNO1"
                 ") group by MNTH) order by MNTH")});
        // Four bar series plus ONHAND as a running line. everyMonth puts every month of the open
        // year on the axis, and a month without a row keeps the previous balance.
        r.chart = ChartDef{QStringLiteral("MNTH"),
                           {{QStringLiteral("QTYIN")}, {QStringLiteral("QTYOUT")}, {QStringLiteral("QTYSOLD")}, {QStringLiteral("QTYRET")},
                            {QStringLiteral("ONHAND"), true, true}},
                           0, true};
        out.push_back(std::move(r));
    }
    {
        // What a customer took: sales and issue lines summed per item; its discounts and returns.
        ReportDef r = entry("TRSold1F", "الأصـنـاف المـبـاعـة لعمـيـل", AskAccount | AskPeriod);
        r.exportable = true;
        // A customer's take is its sales lines at their AMOUNT plus issue lines to the same
        // account valued at QTYOUT times UCOST, rounded to the cent per line. Both are summed per
        // item; the left join to STOCK keeps an item without a stock row, with an empty
        // description.
        r.sections.push_back(
            {QString(),
             {textField("ITEMNO", "رقم الصنف", 14), textField("DESCR", "الوصف", 30), qtyField("QSOLD", "الكمية", true),
              moneyField("LTOTAL", "الإجمالي")},
             sql("select m.ITEMNO, s.DESCR, m.QSOLD, m.LTOTAL from ("
                 "select ITEMNO, sum(Q) as QSOLD, sum(V) as LTOTAL from ("
                 "select ITEMNO, QSOLD as Q, AMOUNT as V from TRANS3D where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select ITEMNO, QOUT, cast(QTYOUT * UCOST as numeric(18,2)) from TRANS2D "
                 "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2) group by ITEMNO) m "
                 "left join STOCK s on s.ITEMNO = m.ITEMNO order by m.ITEMNO")});
        // Reads two figures in one single-row select from Firebird's one-row RDB$DATABASE: the
        // period's invoice discounts, counting only positive DISVAL, and the period's return
        // amounts for the account. They are read by position.
        r.finish = [](db::Transaction& tr, const core::Session& s, const Parameters& p, ReportResult& res) {
            const QStringList f = figuresOf(
                tr, s, p,
                QStringLiteral("select (select sum(DISVAL) from TRANS3 where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 and DISVAL > 0), "
                               "(select sum(AMOUNT) from TRANS4 where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2) from RDB$DATABASE"));
            res.figures.push_back({QStringLiteral("الخصم"), f.value(0)});
            res.figures.push_back({QStringLiteral("المرتجعات"), f.value(1)});
        };
        out.push_back(std::move(r));
    }
    {
        // Only sales lines (TRANS3D) count here, grouped by account; issue lines to an account are
        // left out, unlike in TRSold1F.
        ReportDef r = entry("TRSold2F", "مبـيـعات صــنـف للعـمـــلاء", AskItem1 | AskPeriod);
        r.exportable = true;
        r.sections.push_back(
            {QString(),
             {textField("ACCTNO", "رقم الحساب", 9), textField("ACCTNAME", "اسم الحساب", 30), qtyField("QSOLD", "الكمية", true),
              moneyField("LTOTAL", "الإجمالي")},
             sql("select m.ACCTNO, a.ACCTNAME, m.QSOLD, m.LTOTAL from (select ACCTNO, sum(QSOLD) as QSOLD, sum(AMOUNT) as LTOTAL "
                 "from TRANS3D where ITEMNO = :ITEMNO1 and TRDATE + 0 between :DATE1 and :DATE2 group by ACCTNO) m "
                 "left join ACCT a on a.ACCTNO = m.ACCTNO order by m.ACCTNO")});
        out.push_back(std::move(r));
    }
    {
        // Here the cost is summed over the raw line products and rounded once per item, not per
        // line. The value column counts as a cost, so it is hidden without the cost right.
        ReportDef r = entry("TRPurch1F", "الأصـناف المشتراة من مورد", AskAccount | AskPeriod);
        r.exportable = true;
        r.sections.push_back(
            {QString(),
             {textField("ITEMNO", "رقم الصنف", 14), textField("DESCR", "الوصف", 30), qtyField("QTY", "الكمية", true),
              moneyField("LTOTAL", "الإجمالي", true, true)},
             sql("select m.ITEMNO, s.DESCR, m.QTY, m.LTOTAL from (select ITEMNO, sum(QIN) as QTY, "
                 "cast(sum(QTYIN * UCOST) as numeric(18,2)) as LTOTAL from TRANS1D "
                 "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 group by ITEMNO) m "
                 "left join STOCK s on s.ITEMNO = m.ITEMNO order by m.ITEMNO")});
        out.push_back(std::move(r));
    }
    // Each entry was moved into the vector once it was complete; the blocks above keep each one's
    // local `r` apart.
    return out;
}

} // namespace kv::reports::entries
