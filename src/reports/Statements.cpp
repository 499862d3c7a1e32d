// Customer account statements: the movements of one account in a period with the balance brought
// forward, the movement totals and the closing balance, recomputed from the documents (never from
// the running totals). The comprehensive statement adds every kind of document, the ageing of the
// debit balance and a short sales summary. Every statement finds the account's documents through
// the account's index and compares their dates itself ("TRDATE + 0").
#include "core/Money.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "reports/Entries.h"
#include "reports/Runner.h"

namespace kv::reports::entries {

using core::Money;

namespace {

Money sumOf(db::Transaction& tr, const QString& sql, const Parameters& p, const QDate& from = {}, const QDate& to = {})
{
    db::Query q(tr, sql);
    // Only the markers the query actually contains are bound, so one helper serves the "before the
    // period" queries, which use A and D1, and the range queries, which also use D2. The from and
    // to arguments replace the period dates only when valid; this is how the ageing ranges reuse
    // the parameters.
    for (const QString& name : q.parameterNames()) {
        if (name == QLatin1String("A")) q.bind(name, p.ACCTNO1.trimmed());
        else if (name == QLatin1String("D1")) q.bind(name, from.isValid() ? from : p.DATE1);
        else if (name == QLatin1String("D2")) q.bind(name, to.isValid() ? to : p.DATE2);
    }
    q.execute();
    // Sum over no rows gives null, and that null becomes zero Money, as does a non-decimal value
    // below. Callers can therefore add the results of several tables without checks.
    if (!q.next() || q.isNull(0)) return {};
    const db::Value v = q.value(0);
    const auto* d = std::get_if<db::Decimal>(&v);
    return d ? Money::fromDecimal(*d) : Money();
}

QString m2(Money m) { return m.toString(); }

// Debit and credit parts of a balance: the difference on its own side.
std::pair<Money, Money> netted(Money dr, Money cr)
{
    // The larger side keeps the difference and the other side is zero, and equal amounts give zero
    // on both sides. For example, 500 and 200 give (300, 0), and 200 and 500 give (0, 300).
    return dr > cr ? std::pair{dr - cr, Money()} : std::pair{Money(), cr - dr};
}

// The figures every statement shows: brought forward, totals, closing balance.
void balances(ReportResult& out, Money previousDr, Money previousCr, Money periodDr, Money periodCr, Money* totalCr = nullptr)
{
    // The brought-forward amounts are netted before the period is added, so each total is one side
    // brought forward plus the movements. For example, 1000 Dr and 400 Cr before the period give
    // 600 Dr; with 300 Dr and 500 Cr in the period the totals are 900 and 500, and the closing
    // balance is 400 Dr.
    const auto [bfDr, bfCr] = netted(previousDr, previousCr);
    const Money d = bfDr + periodDr, c = bfCr + periodCr;
    const auto [balDr, balCr] = netted(d, c);
    out.figures.push_back({QStringLiteral("رصـيـد سابق مدين"), m2(bfDr)});
    out.figures.push_back({QStringLiteral("رصـيـد سابق دائن"), m2(bfCr)});
    out.figures.push_back({QStringLiteral("إجمالي المدين"), m2(d)});
    out.figures.push_back({QStringLiteral("إجمالي الدائن"), m2(c)});
    out.figures.push_back({QStringLiteral("رصـيـد مديـن"), m2(balDr)});
    out.figures.push_back({QStringLiteral("رصـيـد دائـن"), m2(balCr)});
    // The caller gets the credit total including the brought-forward credit, not only the period's
    // credits.
    if (totalCr) *totalCr = c;
}

// Adds up one named column over every section's rows, matching the field's position in the section
// to the cell's position in the row. A section's field list must therefore keep the same order as
// its query's columns. Null and non-decimal cells are skipped.
Money periodSum(const ReportResult& out, const char* field)
{
    Money t;
    for (const SectionResult& s : out.sections)
        for (std::size_t i = 0; i < s.fields.size(); ++i)
            if (s.fields[i].name == QLatin1String(field))
                for (const tools::Row& r : s.table.rows)
                    if (const auto* d = std::get_if<db::Decimal>(&r[i])) t += Money::fromDecimal(*d);
    return t;
}

// Gives the account's latest document date in the period from one table, or an empty string when
// there is none. The extra argument is appended as further conditions, so it must begin with "
// and".
QString lastDate(db::Transaction& tr, const char* table, const Parameters& p, const char* extra = "")
{
    db::Query q(tr, QStringLiteral("select max(TRDATE) from %1 where ACCTNO = :A and TRDATE + 0 between :D1 and :D2%2")
                        .arg(QString::fromLatin1(table), QString::fromLatin1(extra)));
    q.bind(QStringLiteral("A"), p.ACCTNO1.trimmed()).bind(QStringLiteral("D1"), p.DATE1).bind(QStringLiteral("D2"), p.DATE2);
    q.execute();
    return q.next() && !q.isNull(0) ? q.date(q.columnName(0)).toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

} // namespace

ReportDef customerStatement()
{
    ReportDef r;
    r.className = QStringLiteral("TAcRep1F");
    r.title = QStringLiteral("كشـف حساب لعميـل");
    r.right = core::Right::R14;
    r.asks = AskAccount | AskPeriod;
    // KIND orders the kinds within a day and DOCNO orders the documents within a kind. nullif
    // turns an invoice's zero RVNO into an empty cell. The column order must match the fields,
    // because periodSum finds DR and CR by position.
    r.sections.push_back(
        {QString(),
         {dateField("TRDATE", "الـتــاريـخ"), wholeField("INVSEL", "فـاتورة"), wholeField("RVNO", "سـند قبـض"),
          wholeField("INVRET", "سـند إرجاع"), wholeField("ACNOTE", "إشعار قيـد"), moneyField("DR", "الـمـديــن", false),
          moneyField("CR", "الــدائــن", false)},
         [](const Parameters&) {
             // The period's sales, receipts, returns and notices in date order (kind by kind on a day).
             return QStringLiteral(
                 "select TRDATE, INVSEL, RVNO, INVRET, ACNOTE, DR, CR from ("
                 "select TRDATE, 1 as KIND, INVSEL, nullif(RVNO, 0) as RVNO, cast(null as integer) as INVRET, "
                 "cast(null as integer) as ACNOTE, INVTOT as DR, cast(0 as numeric(18,2)) as CR, INVSEL as DOCNO "
                 "from TRANS3 where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 2, null, RVNO, null, null, 0, CR, RVNO from RECPT "
                 "where ACCTNO = :ACCTNO1 and CR <> 0 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 3, INVSEL, null, INVRET, null, 0, INVTOT, INVRET from TRANS4 "
                 "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 4, null, null, null, NOTENO, DR, CR, NOTENO from NOTICE "
                 "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2"
                 ") order by TRDATE, KIND, DOCNO");
         }});
    // Brought forward is everything before the start date: sales invoices and notice debits on the
    // debit side; receipts, sales returns and notice credits on the credit side. The period's
    // totals come from the grid's own DR and CR cells, so the figures agree with the rows shown.
    r.finish = [](db::Transaction& tr, const core::Session&, const Parameters& p, ReportResult& out) {
        const QString before = QStringLiteral(" where ACCTNO = :A and TRDATE + 0 < :D1");
        const Money pd = sumOf(tr, QStringLiteral("select sum(INVTOT) from TRANS3") + before, p) +
                         sumOf(tr, QStringLiteral("select sum(DR) from NOTICE") + before, p);
        const Money pc = sumOf(tr, QStringLiteral("select sum(CR) from RECPT") + before, p) +
                         sumOf(tr, QStringLiteral("select sum(INVTOT) from TRANS4") + before, p) +
                         sumOf(tr, QStringLiteral("select sum(CR) from NOTICE") + before, p);
        balances(out, pd, pc, periodSum(out, "DR"), periodSum(out, "CR"));
    };
    return r;
}

ReportDef comprehensiveStatement()
{
    ReportDef r;
    r.className = QStringLiteral("TAcRep0F");
    r.title = QStringLiteral("كـشـف حـساب شــامـل");
    r.right = core::Right::R14;
    r.asks = AskAccount | AskPeriod;
    r.showsPaymentPeriod = true;
    // The opening voucher row sums the account's TRANS lines with TRNO 1, dated at their earliest
    // date, with no date filter. Without having count(*) > 0 the aggregate would return a row of
    // nulls for an account with no such lines. KIND 0 sorts ahead of every date.
    r.sections.push_back(
        {QString(),
         {dateField("TRDATE", "الـتــاريـخ"), textField("DOCTYPE", "نـوع المسـتند", 24), wholeField("DOCNO", "رقم المسـتند"),
          textField("REFNO", "رقم المرجـع", 12), moneyField("DR", "الـمـديــن", false), moneyField("CR", "الــدائــن", false)},
         [](const Parameters&) {
             // The opening voucher first, whatever its date; then every kind of document in date order.
             return QStringLiteral(
                 "select TRDATE, DOCTYPE, DOCNO, REFNO, DR, CR from ("
                 "select min(TRDATE) as TRDATE, 0 as KIND, cast('رصيد افتتاحي' as varchar(30)) as DOCTYPE, 1 as DOCNO, "
                 "cast(null as varchar(12)) as REFNO, sum(DR) as DR, sum(CR) as CR from TRANS where ACCTNO = :ACCTNO1 and TRNO = 1 "
                 "having count(*) > 0 "
                 "union all select TRDATE, 1, 'سند توريد - فاتورة مشتريات', INVIN, REFNO, 0, INVTOT from TRANS1 "
                 "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 2, 'إصدار/ مردودات مشتريات', INVOUT, REFNO, AMOUNT, 0 from TRANS2 "
                 "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 3, 'فاتورة مبيعات', INVSEL, REFNO, INVTOT, 0 from TRANS3 "
                 "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 4, 'سند إرجاع مبيعات', INVRET, REFNO, 0, INVTOT from TRANS4 "
                 "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select TRDATE, 5, 'سـند قبــض', RVNO, null, 0, CR from RECPT "
                 "where ACCTNO = :ACCTNO1 and CR <> 0 and TRDATE + 0 between :DATE1 and :DATE2 "
                 "union all select p.TRDATE, 6, 'سـند صـرف', p.PVNO, null, sum(d.DR), 0 from PAIDD d join PAID p on p.PVNO = d.PVNO "
                 "where d.ACCTNO = :ACCTNO1 and p.TRDATE + 0 between :DATE1 and :DATE2 group by p.TRDATE, p.PVNO "
                 "union all select TRDATE, 7, 'إشـعار قيـد', NOTENO, null, DR, CR from NOTICE "
                 "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2"
                 ") order by case when KIND = 0 then 0 else 1 end, TRDATE, KIND, DOCNO");
         }});
    r.finish = [](db::Transaction& tr, const core::Session&, const Parameters& p, ReportResult& out) {
        const QString before = QStringLiteral(" where ACCTNO = :A and TRDATE + 0 < :D1");
        // The opening voucher's row is in the grid and counts into the balance brought forward.
        Money openingDr, openingCr;
        const SectionResult& grid = out.sections.front();
        // The opening row is recognised by the document-type text in column 1 of the first row,
        // which the sort puts first. Its DR and CR sit in columns 4 and 5, so changing that
        // caption in the query or the column order breaks this match.
        if (!grid.table.rows.empty() && std::get_if<QString>(&grid.table.rows.front()[1]) &&
            *std::get_if<QString>(&grid.table.rows.front()[1]) == QLatin1String("رصيد افتتاحي")) {
            if (const auto* d = std::get_if<db::Decimal>(&grid.table.rows.front()[4])) openingDr = Money::fromDecimal(*d);
            if (const auto* c = std::get_if<db::Decimal>(&grid.table.rows.front()[5])) openingCr = Money::fromDecimal(*c);
        }
        const QString paidBefore = QStringLiteral(
            "select sum(d.DR) from PAIDD d join PAID p on p.PVNO = d.PVNO where d.ACCTNO = :A and p.TRDATE + 0 < :D1");
        // Brought-forward debits are the opening debit plus earlier issues, sales invoices,
        // payment voucher lines and notice debits. Credits are the opening credit plus earlier
        // supply vouchers, sales returns, receipts and notice credits. For example, an opening
        // 1000 Dr with 500 of earlier sales gives 1500 Dr.
        const Money pd = openingDr + sumOf(tr, QStringLiteral("select sum(AMOUNT) from TRANS2") + before, p) +
                         sumOf(tr, QStringLiteral("select sum(INVTOT) from TRANS3") + before, p) + sumOf(tr, paidBefore, p) +
                         sumOf(tr, QStringLiteral("select sum(DR) from NOTICE") + before, p);
        const Money pc = openingCr + sumOf(tr, QStringLiteral("select sum(INVTOT) from TRANS1") + before, p) +
                         sumOf(tr, QStringLiteral("select sum(INVTOT) from TRANS4") + before, p) +
                         sumOf(tr, QStringLiteral("select sum(CR) from RECPT") + before, p) +
                         sumOf(tr, QStringLiteral("select sum(CR) from NOTICE") + before, p);
        Money totalCr;
        // The grid's totals include the opening row, which is already in the brought-forward
        // amounts, so it is taken off once. For example, a grid DR of 1300 with an opening DR of
        // 1000 leaves 300 of period debits.
        balances(out, pd, pc, periodSum(out, "DR") - openingDr, periodSum(out, "CR") - openingCr, &totalCr);

        // Ageing of the closing balance: every credit up to the end date covers the debits oldest
        // first. "من عام سابق" holds the opening balances; the others the debits by their age.
        const QDate e2 = p.DATE2;
        // pc already holds the opening credit and the grid's credit total holds it again, so one
        // copy is removed. The result is every credit up to the end date, each counted once.
        const Money allCredits = pc + periodSum(out, "CR") - openingCr;
        // Debits of the account dated from from to to, both ends included: sales invoices, issues,
        // payment voucher lines, and notice debits not flagged OBAL = 1. Flagged notices go to the
        // first bucket instead.
        const auto debitsBetween = [&](const QDate& from, const QDate& to) {
            const QString range = QStringLiteral(" where ACCTNO = :A and TRDATE + 0 between :D1 and :D2");
            return sumOf(tr, QStringLiteral("select sum(INVTOT) from TRANS3") + range, p, from, to) +
                   sumOf(tr, QStringLiteral("select sum(AMOUNT) from TRANS2") + range, p, from, to) +
                   sumOf(tr, QStringLiteral("select sum(DR) from NOTICE") + range + QStringLiteral(" and coalesce(OBAL, 0) <> 1"), p, from, to) +
                   sumOf(tr, QStringLiteral("select sum(d.DR) from PAIDD d join PAID p on p.PVNO = d.PVNO "
                                            "where d.ACCTNO = :A and p.TRDATE + 0 between :D1 and :D2"),
                         p, from, to);
        };
        struct Bucket {
            const char* caption;
            Money debits;
        };
        // The first bucket holds the opening debit plus every OBAL = 1 notice debit, whatever its
        // date. The others cover days 121–370, 91–120, 61–90, 31–60 and 0–30 before the end date,
        // so other debits older than 370 days fall in no bucket. The order matters, because the
        // loop spends credits from the first bucket to the last.
        std::vector<Bucket> buckets = {
            {"من عام سابق", openingDr + sumOf(tr, QStringLiteral("select sum(DR) from NOTICE where ACCTNO = :A and OBAL = 1"), p)},
            {"120 وأكثر", debitsBetween(e2.addDays(-370), e2.addDays(-121))},
            {"90 يوم", debitsBetween(e2.addDays(-120), e2.addDays(-91))},
            {"60 يوم", debitsBetween(e2.addDays(-90), e2.addDays(-61))},
            {"30 يوم", debitsBetween(e2.addDays(-60), e2.addDays(-31))},
            {"اقل من 30", debitsBetween(e2.addDays(-30), e2)},
        };
        // left is the credit not yet spent, and each bucket shows only what that credit fails to
        // cover. For example, with credits of 700 and buckets of 500 then 400, the first shows 0
        // and leaves 200, the second shows 200, and each later bucket shows its whole amount. due
        // ends as all bucketed debits less all credits (900 − 700 = 200) and goes negative when
        // credits exceed them.
        Money left = allCredits, due = -allCredits;
        for (const Bucket& b : buckets) {
            due += b.debits;
            Money uncovered;
            // A bucket exactly equal to the remaining credit counts as covered and shows zero.
            if (left >= b.debits) {
                left -= b.debits;
            } else {
                uncovered = b.debits - left;
                left = Money();
            }
            out.figures.push_back({QString::fromUtf8(b.caption), m2(uncovered)});
        }
        out.figures.push_back({QStringLiteral("المسـتحق للفـترة"), m2(due)});

        // The sales summary over the period itself.
        const QString period = QStringLiteral(" where ACCTNO = :A and TRDATE + 0 between :D1 and :D2");
        const Money sales = sumOf(tr, QStringLiteral("select sum(INVTOT) from TRANS3") + period, p);
        const Money returns = sumOf(tr, QStringLiteral("select sum(INVTOT) from TRANS4") + period, p);
        out.figures.push_back({QStringLiteral("مبيعات الفترة"), m2(sales)});
        out.figures.push_back({QStringLiteral("مرتجعات الفترة"), m2(returns)});
        out.figures.push_back({QStringLiteral("صافي المبيعات"), m2(sales - returns)});
        QString rate;
        // The ratio is doubled in hundredths of a percent, one is added and the sum is halved,
        // which rounds half up. For example, returns of 1.00 against sales of 3.00 give 20000 / 3
        // = 6666, then (6666 + 1) / 2 = 3333, shown as 33.33 %. Without positive sales the rate
        // stays empty.
        if (sales > Money() && returns >= Money()) // returns / sales x 100, rounded to the hundredth
            rate = db::Decimal((returns.units() * 20000 / sales.units() + 1) / 2, 2).toString() + QStringLiteral(" % ");
        out.figures.push_back({QStringLiteral("نسـبة المرتجعات"), rate});
        out.figures.push_back({QStringLiteral("آخر حركة بيع"), lastDate(tr, "TRANS3", p)});
        out.figures.push_back({QStringLiteral("آخر حركة ارجاع"), lastDate(tr, "TRANS4", p)});
        // Only receipts with a non-zero credit count, as in the grid.
        out.figures.push_back({QStringLiteral("آخر حركة سـداد"), lastDate(tr, "RECPT", p, " and CR <> 0")});
    };
    return r;
}

} // namespace kv::reports::entries
