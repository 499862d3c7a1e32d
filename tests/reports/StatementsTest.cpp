// Customer account statements on a small hand-made history: the balance brought forward, the
// period's rows and the closing balance, a sales invoice on the first day, the comprehensive
// statement's kinds, and the ageing buckets with the Part's worked figures.
#include "documents/DocumentsFixture.h"
#include "ReportCells.h"
#include "reports/Runner.h"
#include <gtest/gtest.h>

using namespace kv;
using test::figure;
using reports::Parameters;

namespace {

class Statements : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({
            "insert into ACCT (ACCTNO, ACCTNAME, ACCTTYPE, MACTNO, DR, CR) values ('120099', 'عميل الكشف', '12', '12', 0, 0)",
            // Before March: sales 1,000, receipts 1,200.
            "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, INVTOT, AMOUNT, RVNO) values (9001, '2026-02-28', '120099', 1, 1000, 1000, 0)",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, CR) values (9001, '2026-02-20', '120099', 1200)",
            // March: a sale on the first day (no receipt), a return of it, a notice, a receipt, a payment line.
            "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, INVTOT, AMOUNT, RVNO) values (9002, '2026-03-01', '120099', 1, 300, 300, 0)",
            "insert into TRANS4 (INVRET, TRDATE, ACCTNO, INVSEL, TIRMS, INVTOT, AMOUNT) values (9001, '2026-03-05', '120099', 9002, 1, 50, 50)",
            "insert into NOTICE (NOTENO, TRDATE, ACCTNO, DR, CR, OBAL) values (9001, '2026-03-10', '120099', 20, 0, 0)",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, CR) values (9002, '2026-03-15', '120099', 100)",
            "insert into PAID (PVNO, TRDATE, ACCTNO2, DR) values (9001, '2026-03-20', '110001', 40)",
            "insert into PAIDD (PVNO, LNO, ACCTNO, DR) values (9001, 1, '120099', 40)",
            // The ageing example: an opening balance of 300, sales of 400, 200 and 100 by age, 500 received.
            "insert into ACCT (ACCTNO, ACCTNAME, ACCTTYPE, MACTNO, DR, CR) values ('120098', 'عميل الأعمار', '12', '12', 0, 0)",
            "insert into NOTICE (NOTENO, TRDATE, ACCTNO, DR, CR, OBAL) values (9002, '2026-01-01', '120098', 300, 0, 1)",
            "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, INVTOT, AMOUNT, RVNO) values (9003, '2026-08-03', '120098', 1, 400, 400, 0)",
            "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, INVTOT, AMOUNT, RVNO) values (9004, '2026-09-22', '120098', 1, 200, 200, 0)",
            "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, INVTOT, AMOUNT, RVNO) values (9005, '2026-12-21', '120098', 1, 100, 100, 0)",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, CR) values (9003, '2026-12-26', '120098', 500)",
        });
    }
    reports::ReportResult run(const char* cls, const char* acct, const QDate& from, const QDate& to)
    {
        Parameters p;
        p.ACCTNO1 = QString::fromLatin1(acct);
        p.DATE1 = from;
        p.DATE2 = to;
        const reports::ReportDef* def = reports::findReport(QString::fromLatin1(cls));
        EXPECT_FALSE(reports::checkParameters(*session, *def, p));
        return reports::runReport(*session, *def, p);
    }
    static QStringList rows(const reports::ReportResult& r)
    {
        QStringList out;
        const reports::SectionResult& s = r.sections.front();
        for (const tools::Row& row : s.table.rows) {
            QStringList cells;
            for (std::size_t i = 0; i < s.fields.size(); ++i) cells << tools::formatCell(s.table.columns[i], row[i]);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(Statements, CustomerStatement)
{
    const reports::ReportResult march = run("TAcRep1F", "120099", QDate(2026, 3, 1), QDate(2026, 3, 31));
    // TRDATE | INVSEL | RVNO | INVRET | ACNOTE | DR | CR: the invoice has no receipt, the return names its invoice.
    EXPECT_EQ(rows(march), (QStringList{QStringLiteral("2026/03/01|9002||||300.00|0.00"), QStringLiteral("2026/03/05|9002||9001||0.00|50.00"),
                                        QStringLiteral("2026/03/10||||9001|20.00|0.00"), QStringLiteral("2026/03/15||9002|||0.00|100.00")}));
    const struct {
        const char* caption;
        const char* value;
    } expected[] = {{"رصـيـد سابق مدين", "0.00"}, {"رصـيـد سابق دائن", "200.00"}, {"إجمالي المدين", "320.00"},
                    {"إجمالي الدائن", "350.00"},   {"رصـيـد مديـن", "0.00"},      {"رصـيـد دائـن", "30.00"}};
    for (const auto& e : expected) EXPECT_EQ(figure(march, e.caption), QString::fromLatin1(e.value)) << e.caption;

    // The invoice of the first day is brought forward when the period starts a day later.
    const reports::ReportResult later = run("TAcRep1F", "120099", QDate(2026, 3, 2), QDate(2026, 3, 31));
    EXPECT_EQ(figure(later, "رصـيـد سابق مدين"), QStringLiteral("100.00"));
    EXPECT_EQ(figure(later, "رصـيـد سابق دائن"), QStringLiteral("0.00"));
    EXPECT_EQ(later.rowCount(), 3);
    // Only the receipt lies before 21 February: a credit brought forward, and no rows.
    const reports::ReportResult even = run("TAcRep1F", "120099", QDate(2026, 2, 21), QDate(2026, 2, 27));
    EXPECT_EQ(figure(even, "رصـيـد سابق دائن"), QStringLiteral("1200.00"));
    EXPECT_EQ(even.rowCount(), 0);
}

TEST_F(Statements, ComprehensiveStatementListsEveryKind)
{
    const reports::ReportResult march = run("TAcRep0F", "120099", QDate(2026, 3, 1), QDate(2026, 3, 31));
    QStringList kinds;
    for (const QString& row : rows(march)) kinds << row.section(QLatin1Char('|'), 1, 1);
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("فاتورة مبيعات"), QStringLiteral("سند إرجاع مبيعات"), QStringLiteral("إشـعار قيـد"),
                                  QStringLiteral("سـند قبــض"), QStringLiteral("سـند صـرف")}));
    // The payment line to the account is a debit: 300 + 20 + 40 against 200 + 50 + 100.
    EXPECT_EQ(figure(march, "إجمالي المدين"), QStringLiteral("360.00"));
    EXPECT_EQ(figure(march, "إجمالي الدائن"), QStringLiteral("350.00"));
    EXPECT_EQ(figure(march, "رصـيـد مديـن"), QStringLiteral("10.00"));
    // Sales and returns of the period itself, and the return rate.
    EXPECT_EQ(figure(march, "مبيعات الفترة"), QStringLiteral("300.00"));
    EXPECT_EQ(figure(march, "مرتجعات الفترة"), QStringLiteral("50.00"));
    EXPECT_EQ(figure(march, "صافي المبيعات"), QStringLiteral("250.00"));
    EXPECT_EQ(figure(march, "نسـبة المرتجعات"), QStringLiteral("16.67 % "));
    EXPECT_EQ(figure(march, "آخر حركة سـداد"), QStringLiteral("2026/03/15"));
}

TEST_F(Statements, AgeingCoversTheOldestDebitsFirst)
{
    const reports::ReportResult r = run("TAcRep0F", "120098", QDate(2026, 1, 1), QDate(2026, 12, 31));
    const struct {
        const char* caption;
        const char* value;
    } expected[] = {{"من عام سابق", "0.00"}, {"120 وأكثر", "200.00"}, {"90 يوم", "200.00"}, {"60 يوم", "0.00"},
                    {"30 يوم", "0.00"},      {"اقل من 30", "100.00"}, {"المسـتحق للفـترة", "500.00"}};
    for (const auto& e : expected) EXPECT_EQ(figure(r, e.caption), QString::fromLatin1(e.value)) << e.caption;
    // The same history aged at the end of October: the December sale and receipt are not yet there.
    const reports::ReportResult october = run("TAcRep0F", "120098", QDate(2026, 1, 1), QDate(2026, 10, 31));
    EXPECT_EQ(figure(october, "من عام سابق"), QStringLiteral("300.00"));
    EXPECT_EQ(figure(october, "اقل من 30"), QStringLiteral("0.00"));
    EXPECT_EQ(figure(october, "60 يوم"), QStringLiteral("400.00")); // 2026-08-03 is 89 days before
    EXPECT_EQ(figure(october, "30 يوم"), QStringLiteral("200.00")); // 2026-09-22 is 39 days before
    EXPECT_EQ(figure(october, "المسـتحق للفـترة"), QStringLiteral("900.00"));
    EXPECT_EQ(figure(october, "نسـبة المرتجعات"), QStringLiteral("0.00 % "));
}

TEST_F(Statements, AStatementNeedsAnAccount)
{
    Parameters p;
    p.DATE1 = QDate(2026, 1, 1);
    p.DATE2 = QDate(2026, 1, 31);
    for (const char* cls : {"TAcRep1F", "TAcRep0F"}) {
        const auto why = reports::checkParameters(*session, *reports::findReport(QString::fromLatin1(cls)), p);
        ASSERT_TRUE(why) << cls;
        EXPECT_EQ(why->field, QStringLiteral("ACCTNO1"));
    }
}

} // namespace
