// The warehouse report for a period on a small hand-made history (the Part's cases: the opening
// stock, a later period's balance brought forward, free goods in the mean cost) and against the
// items' own running quantities over the demo year; the VAT reports against their tables.
#include "documents/DocumentsFixture.h"
#include "reports/Runner.h"
#include <gtest/gtest.h>

using namespace kv;
using reports::Parameters;

namespace {

class WarehouseVat : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({
            "insert into STOCK (ITEMNO, DESCR, QUNITS, UCOST) values ('90001', 'صنف التقرير', 12, 2)",
            "insert into STOCK (ITEMNO, DESCR, QUNITS, UCOST) values ('90002', 'صنف متوازن', 1, 3)",
            // Opening stock: 2 cartons of 12 at 24.00 a carton.
            "insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) values (1, 901, '2026-01-01', '90001', 1, 2, 24, 24)",
            "insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) values (9001, 1, '2026-02-10', '90001', 2, 10, 10, 2)",
            // March: 10 pieces at 2.00 and 10 free.
            "insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) values (9002, 1, '2026-03-05', '90001', 2, 10, 10, 2)",
            "insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) values (9002, 2, '2026-03-05', '90001', 2, 10, 10, 0)",
            "insert into TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD) values (9001, 1, '2026-02-20', '90001', 2, 5, 5)",
            "insert into TRANS2D (INVOUT, LNO, TRDATE, ITEMNO, UINDEX, QTYOUT, QOUT) values (9001, 1, '2026-03-10', '90001', 2, 3, 3)",
            "insert into TRANS4D (INVRET, LNO, TRDATE, ITEMNO, UINDEX, QTYRET, QRET) values (9001, 1, '2026-03-12', '90001', 2, 1, 1)",
            // Bought and sold before March, nothing since.
            "insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) values (9003, 1, '2026-01-15', '90002', 1, 4, 4, 3)",
            "insert into TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD) values (9002, 1, '2026-02-01', '90002', 1, 4, 4)",
            // Bought in November and sold in November and December: a late period.
            "insert into STOCK (ITEMNO, DESCR, QUNITS, UCOST) values ('90003', 'صنف آخر السنة', 1, 7)",
            "insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) values (9004, 1, '2026-11-10', '90003', 2, 6, 6, 5)",
            "insert into TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD) values (9003, 1, '2026-11-20', '90003', 2, 2, 2)",
            "insert into TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD) values (9004, 1, '2026-12-05', '90003', 2, 1, 1)",
            // The opening invoice's header carries no tax of the year.
            "update or insert into TRANS1 (INVIN, TRDATE, ACCTNO, AMOUNT, VTAX, INVTOT) values (1, '2026-01-01', '200001', 48, 99, 147) matching (INVIN)",
        });
    }
    reports::ReportResult run(const char* cls, const QDate& from, const QDate& to)
    {
        Parameters p;
        p.DATE1 = from;
        p.DATE2 = to;
        const reports::ReportDef* def = reports::findReport(QString::fromLatin1(cls));
        EXPECT_FALSE(reports::checkParameters(*session, *def, p));
        return reports::runReport(*session, *def, p);
    }
    // The row of an item as "PREBAL|QTYIN|QTYOUT|QTYSOLD|QTYRET|ONHAND|UCOST|TOTVAL", "" when not listed.
    static QString row(const reports::ReportResult& r, const char* item)
    {
        const reports::SectionResult& s = r.sections.front();
        for (const tools::Row& row : s.table.rows) {
            if (tools::formatCell(s.table.columns[0], row[0]) != QLatin1String(item)) continue;
            QStringList cells;
            for (std::size_t i = 2; i < s.fields.size(); ++i) cells << tools::formatCell(s.table.columns[i], row[i]);
            return cells.join(QLatin1Char('|'));
        }
        return {};
    }
};

TEST_F(WarehouseVat, WarehouseReportCases)
{
    // From 1 January: the opening stock is the balance before; March's free goods halve the cost.
    // Costs are kept to the cent, as the stock rules keep an item's cost (40.00 / 30 is 1.33).
    const reports::ReportResult year = run("TSPFinR2F", QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_EQ(row(year, "90001"), QStringLiteral("24.0000|30.0000|3.0000|5.0000|1.0000|47.0000|1.33|62.51"));
    EXPECT_EQ(row(year, "90002"), QStringLiteral("0.0000|4.0000|0.0000|4.0000|0.0000|0.0000|3.00|0.00"));
    // From 1 March: everything before it brought forward; an item that netted to zero is not listed.
    const reports::ReportResult march = run("TSPFinR2F", QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(row(march, "90001"), QStringLiteral("29.0000|20.0000|3.0000|0.0000|1.0000|47.0000|1.00|47.00"));
    EXPECT_EQ(row(march, "90002"), QString());
    // February alone: the sale is in the period, the March movements are not.
    const reports::ReportResult february = run("TSPFinR2F", QDate(2026, 2, 1), QDate(2026, 2, 28));
    EXPECT_EQ(row(february, "90001"), QStringLiteral("24.0000|10.0000|0.0000|5.0000|0.0000|29.0000|2.00|58.00"));
    // Parts of months: from 15 February to 7 March the February purchase is brought forward and
    // the sale falls inside; from 15 November the November purchase is brought forward at its
    // cost, both sales fall inside.
    EXPECT_EQ(row(run("TSPFinR2F", QDate(2026, 2, 15), QDate(2026, 3, 7)), "90001"),
              QStringLiteral("34.0000|20.0000|0.0000|5.0000|0.0000|49.0000|1.00|49.00"));
    EXPECT_EQ(row(run("TSPFinR2F", QDate(2026, 11, 15), QDate(2026, 12, 31)), "90003"),
              QStringLiteral("6.0000|0.0000|0.0000|3.0000|0.0000|3.0000|5.00|15.00"));
    // August: nothing moves, everything is brought forward at the mean cost of the purchases
    // before it (88.00 over 54 pieces, the free ones among them: 1.6296, 1.63 to the cent).
    EXPECT_EQ(row(run("TSPFinR2F", QDate(2026, 8, 1), QDate(2026, 8, 31)), "90001"),
              QStringLiteral("47.0000|0.0000|0.0000|0.0000|0.0000|47.0000|1.63|76.61"));

    // Over the whole year each demo item closes at its own running quantity.
    const reports::SectionResult& s = year.sections.front();
    int compared = 0;
    for (const tools::Row& r : s.table.rows) {
        const QString item = tools::formatCell(s.table.columns[0], r[0]);
        if (item.startsWith(QLatin1String("900"))) continue;
        const QString onhand = value(QStringLiteral("select cast(ONHAND as numeric(18,4)) from STOCK where ITEMNO = '%1'").arg(item));
        EXPECT_EQ(tools::formatCell(s.table.columns[7], r[7]), onhand) << item.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

TEST_F(WarehouseVat, VatReportsAgreeWithTheirTables)
{
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    const struct {
        const char* cls;
        const char* sums; // independent SQL: AMOUNT|VTAX|INVTOT
    } cases[] = {
        {"TVatSalF", "select sum(AMOUNT) || '|' || sum(VTAX) || '|' || sum(INVTOT) from TRANS3"},
        {"TVatRetF", "select sum(AMOUNT) || '|' || sum(VTAX) || '|' || sum(INVTOT) from TRANS4"},
        {"TVatPurF", "select sum(AMOUNT) || '|' || sum(VTAX) || '|' || sum(INVTOT) from TRANS1 where INVIN <> 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        const reports::ReportResult r = run(c.cls, from, to);
        const reports::SectionResult& s = r.sections.front();
        QStringList totals;
        for (const char* f : {"AMOUNT", "VTAX", "INVTOT"})
            for (std::size_t i = 0; i < s.fields.size(); ++i)
                if (s.fields[i].name == QLatin1String(f)) totals << s.totals[i]->toString();
        EXPECT_EQ(totals.join(QLatin1Char('|')), value(QString::fromLatin1(c.sums)));
    }
    // A cash sale shows the name typed on it, a credit sale its account's name.
    const reports::ReportResult sales = run("TVatSalF", from, to);
    const reports::SectionResult& s = sales.sections.front();
    int cash = 0, credit = 0;
    for (const tools::Row& r : s.table.rows) {
        const QString inv = tools::formatCell(s.table.columns[0], r[0]);
        const QString shown = tools::formatCell(s.table.columns[3], r[3]);
        const QString acct = tools::formatCell(s.table.columns[2], r[2]);
        if (acct == session->jAcctNo.trimmed()) {
            EXPECT_EQ(shown, value(QStringLiteral("select CUSTNAME from TRANS3 where INVSEL = %1").arg(inv)));
            ++cash;
        } else {
            EXPECT_EQ(shown, value(QStringLiteral("select ACCTNAME from ACCT where ACCTNO = '%1'").arg(acct)));
            ++credit;
        }
    }
    EXPECT_GT(cash, 0);
    EXPECT_GT(credit, 0);
}

} // namespace
