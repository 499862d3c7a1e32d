// What the reports' figures say, over the demo year and a small generated firm beside it: a
// salesman's commission on his collections, one stock value in every report that shows one, the
// day's income with its tax split by terms, the totals' and titles' names, a monthly chart's
// categories, and printed cells that are never cut.
#include "documents/DocumentsFixture.h"
#include "ReportCells.h"
#include "reports/Runner.h"
#include "support/GuiApp.h"
#include "tools/Page.h"
#include <gtest/gtest.h>

using namespace kv;
using test::figure;
using test::column;
using reports::Parameters;

namespace {

// The generated items: two purchases at costs whose mean has more than two decimals, then a sale
// of a part of a piece, so that neither the mean cost nor the value comes out to the cent.
constexpr int kItems = 40;
struct Generated {
    QString item;
    int q1, q2;         // pieces bought
    std::int64_t c1, c2; // their costs, ten-thousandths
    int saleHalves;     // pieces sold, in halves
    std::int64_t cents; // the cost of a piece to the cent, as the stock rules keep it
};
Generated generated(int i)
{
    Generated g;
    g.item = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
    g.q1 = 3 + i % 7;
    g.q2 = 2 + i % 5;
    g.c1 = 10000 + (i % 13) * 3717;
    g.c2 = g.c1 + 100 * (1 + i % 3) + 33;
    g.saleHalves = 1 + 2 * (i % 3);
    const std::int64_t num = g.q1 * g.c1 + g.q2 * g.c2, den = g.q1 + g.q2; // the mean, ten-thousandths x den
    g.cents = (2 * num + 100 * den) / (200 * den);                        // to the cent, half away from zero
    return g;
}
QString fixed4(std::int64_t v) { return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000, 4, 10, QLatin1Char('0')); }

class Figures : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({
            // Three salesmen, each at his rate, with their collections.
            "insert into SALREP (SALRID, NAME, PERC) values ('77', 'مندوب اثنين بالمائة', 2)",
            "insert into SALREP (SALRID, NAME, PERC) values ('78', 'مندوب اثنين ونصف', 2.5)",
            "insert into SALREP (SALRID, NAME, PERC) values ('79', 'مندوب بلا عمولة', 0)",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, SALRID) values (7701, '2026-04-02', '770001', '110001', 200, '77')",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, SALRID) values (7702, '2026-04-09', '770001', '110001', 42.5, '77')",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, SALRID) values (7801, '2026-04-02', '780001', '110001', 1000, '78')",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, SALRID) values (7802, '2026-04-03', '780002', '110001', 10.25, '78')",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, SALRID) values (7901, '2026-04-02', '790001', '110001', 50, '79')",
            // A day of sales, returns and purchases on both terms.
            "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, AMOUNT, VTAX, INVTOT) values (9601, '2026-12-29', '110001', 0, 100, 15, 115)",
            "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, AMOUNT, VTAX, INVTOT) values (9602, '2026-12-29', '120004', 1, 200, 30, 230)",
            "insert into TRANS4 (INVRET, TRDATE, ACCTNO, TIRMS, AMOUNT, VTAX, INVTOT) values (9601, '2026-12-29', '110001', 0, 10, 1.5, 11.5)",
            "insert into TRANS4 (INVRET, TRDATE, ACCTNO, TIRMS, AMOUNT, VTAX, INVTOT) values (9602, '2026-12-29', '120004', 1, 20, 3, 23)",
            "insert into TRANS1 (INVIN, TRDATE, ACCTNO, TIRMS, AMOUNT, VTAX, INVTOT) values (9601, '2026-12-29', '200001', 0, 40, 6, 46)",
            "insert into TRANS1 (INVIN, TRDATE, ACCTNO, TIRMS, AMOUNT, VTAX, INVTOT) values (9602, '2026-12-29', '200001', 1, 80, 12, 92)",
            // A purchase whose supplier's tax number, name and figures are as long as they come.
            "insert into TRANS1 (INVIN, TRDATE, ACCTNO, SUPPNAME, TAXCODE, REFNO, TIRMS, AMOUNT, VTAX, INVTOT) values "
            "(9603, '2026-01-15', '200001', 'مؤسسة الخليج العربي للتجارة والمقاولات', '310123456789003', 'INV-26-00001', 1, "
            "9876543.21, 1481481.48, 11358024.69)",
            "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, CUSTNAME, TAXCODE, TIRMS, SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT) values "
            "(9603, '2026-01-15', '110001', 'شركة الأفق الجديد للأجهزة الكهربائية', '300987654321003', 0, 8765432.10, 12345.67, "
            "8753086.43, 1312962.96, 10066049.39)",
            // An item that moves in January and in December only.
            "insert into STOCK (ITEMNO, DESCR, QUNITS, QTYIN, QTYSOLD, ONHAND, UCOST) values ('M0001', 'صنف الشهرين', 1, 5, 2, 3, 4)",
            "insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) values (9604, 1, '2026-01-10', 'M0001', 2, 5, 5, 4)",
            "insert into TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD, UPRICE, UCOST, AMOUNT) "
            "values (9604, 1, '2026-12-05', 'M0001', 2, 2, 2, 6, 4, 12)",
        });
        auto s = test::openSession(*folder_);
        db::Transaction tr(*s->MainDB);
        for (int i = 1; i <= kItems; ++i) {
            const Generated g = generated(i);
            const QString q3 = QStringLiteral("%1.%2").arg(g.saleHalves / 2).arg(g.saleHalves % 2 ? 5 : 0);
            const QString onhand = QStringLiteral("%1.%2").arg((2 * (g.q1 + g.q2) - g.saleHalves) / 2).arg(g.saleHalves % 2 ? 5 : 0);
            tr.execute(QStringLiteral("insert into STOCK (ITEMNO, DESCR, QUNITS, QTYIN, QTYSOLD, ONHAND, UCOST) values "
                                      "('%1', 'صنف مولد %2', 1, %3, %4, %5, %6)")
                           .arg(g.item).arg(i).arg(g.q1 + g.q2).arg(q3, onhand, QString::number(double(g.cents) / 100, 'f', 2)));
            const auto purchase = [&](int lno, const char* date, int q, std::int64_t c) {
                tr.execute(QStringLiteral("insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) values "
                                          "(%1, %2, '%3', '%4', 2, %5, %5, %6)")
                               .arg(9700 + i).arg(lno).arg(QString::fromLatin1(date), g.item).arg(q).arg(fixed4(c)));
            };
            purchase(1, "2026-02-11", g.q1, g.c1);
            purchase(2, "2026-04-21", g.q2, g.c2);
            tr.execute(QStringLiteral("insert into TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD, UPRICE, UCOST, AMOUNT) "
                                      "values (%1, 1, '2026-06-17', '%2', 2, %3, %3, 9, 0, 0)")
                           .arg(9700 + i).arg(g.item, q3));
        }
        tr.commit();
    }
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        session->vAdmin = QStringLiteral("SV");
    }
    reports::ReportResult run(const char* cls, Parameters p = year())
    {
        const reports::ReportDef* def = reports::findReport(QString::fromLatin1(cls));
        EXPECT_NE(def, nullptr) << cls;
        for (const reports::Choice& c : def->choices)
            if (!p.choices.contains(c.key)) p.choices.insert(c.key, QString::number(c.initial));
        const auto why = reports::checkParameters(*session, *def, p);
        EXPECT_FALSE(why) << (why ? why->message.toStdString() : std::string());
        return reports::runReport(*session, *def, p);
    }
    static Parameters year()
    {
        Parameters p;
        p.DATE1 = QDate(2026, 1, 1);
        p.DATE2 = QDate(2026, 12, 31);
        return p;
    }
    static QString total(const reports::ReportResult& r, const char* field)
    {
        for (const reports::SectionResult& s : r.sections)
            for (std::size_t i = 0; i < s.fields.size(); ++i)
                if (s.fields[i].name == QLatin1String(field) && s.totals[i]) return s.totals[i]->toString();
        return QStringLiteral("-");
    }
};

// The commission on a customer's collections is the amount times the salesman's percentage over
// a hundred, to the cent; the grid's total is the sum of the accounts' commissions.
TEST_F(Figures, SalesmanCollectionsCarryTheCommission)
{
    const struct {
        const char* salesman;
        const char* account;
        const char* collected;
        const char* commission;
    } cases[] = {
        {"77", "770001", "242.50", "4.85"},   // two receipts together, at 2 %
        {"78", "780001", "1000.00", "25.00"}, // at 2.5 %
        {"78", "780002", "10.25", "0.26"},    // 0.25625: the half cent goes up
        {"79", "790001", "50.00", "0.00"},    // no rate, no commission
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.salesman) + " " + c.account);
        Parameters p = year();
        p.SALRID = QString::fromLatin1(c.salesman);
        const reports::ReportResult r = run("TSalColF", p);
        const reports::SectionResult& s = r.sections.front();
        const int row = int(column(s, "ACCTNO").indexOf(QString::fromLatin1(c.account)));
        ASSERT_GE(row, 0);
        EXPECT_EQ(column(s, "TOTCOL").value(row), QString::fromLatin1(c.collected));
        EXPECT_EQ(column(s, "PERC").value(row), QString::fromLatin1(c.commission));
    }
    Parameters p = year();
    p.SALRID = QStringLiteral("78");
    const reports::ReportResult r = run("TSalColF", p);
    EXPECT_EQ(total(r, "PERC"), QStringLiteral("25.26"));
    EXPECT_EQ(figure(r, QStringLiteral("نســبـة العـمــولـة")), QStringLiteral("2.50"));
}

// Every report that shows the stock's value shows the same one, the sum of the items' values at
// the cost the stock rules keep (to the cent), each value to the cent: the warehouse report over
// the year from the lines, the final warehouse report, the item list, the brief valuation.
TEST_F(Figures, OneStockValueInEveryReport)
{
    const QString expected = value("select sum(cast(ONHAND * UCOST as numeric(18,2))) from STOCK");
    // The generated items' part, from their own figures: no report code in it.
    std::int64_t cents = 0;
    for (int i = 1; i <= kItems; ++i) {
        const Generated g = generated(i);
        const std::int64_t halves = 2 * (g.q1 + g.q2) - g.saleHalves; // on hand, in halves
        cents += (halves * g.cents + 1) / 2;                            // x 1/2, to the cent, half up
    }
    EXPECT_EQ(value("select sum(cast(ONHAND * UCOST as numeric(18,2))) from STOCK where ITEMNO starting with 'S'"),
              db::Decimal(cents, 2).toString());

    Parameters all = year();
    all.all = true;
    db::Decimal finals(0, 2);
    for (int k = 0; k < 3; ++k) { // > 0, = 0, < 0
        all.choices[QStringLiteral("ONHAND")] = QString::number(k);
        finals.units += db::Decimal::parse(total(run("TFinRepF", all), "CURVAL"), 2)->units;
    }
    const struct {
        const char* report;
        QString shown;
    } shown[] = {
        {"TSPFinR2F", total(run("TSPFinR2F"), "TOTVAL")},
        {"TFinRepF", finals.toString()},
        {"TQListF", total(run("TQListF", all), "COSTVAL")},
        {"TOnScrnF", figure(run("TOnScrnF"), QStringLiteral("قيمة المخزون"))},
    };
    for (const auto& s : shown) EXPECT_EQ(s.shown, expected) << s.report;

    // The warehouse report's unit cost is the purchases' mean cost to the cent.
    const reports::ReportResult warehouse = run("TSPFinR2F");
    const reports::SectionResult& w = warehouse.sections.front();
    const Generated g = generated(5);
    const int row = int(column(w, "ITEMNO").indexOf(g.item));
    ASSERT_GE(row, 0);
    EXPECT_EQ(column(w, "UCOST").value(row), db::Decimal(g.cents, 2).toString());
}

// The day's income: for sales, returns and purchases, cash and credit apart, the total with the
// tax, the tax, and the total without it; against the tables' own sums.
TEST_F(Figures, DailyIncomeSplitsTheTaxByTerms)
{
    Parameters p;
    p.DATE1 = QDate(2026, 12, 29);
    const reports::ReportResult r = run("TDaily1F", p);
    const struct {
        const char* caption;
        const char* table;
        const char* extra;
    } kinds[] = {{"المبيعات", "TRANS3", ""}, {"المرتجعات", "TRANS4", ""}, {"المشتريات", "TRANS1", " and INVIN <> 1"}};
    for (const auto& k : kinds) {
        for (const auto& [terms, condition] : {std::pair{QStringLiteral(" النقدية"), QStringLiteral("TIRMS = 0")},
                                               std::pair{QStringLiteral(" الآجلة"), QStringLiteral("TIRMS <> 0")}}) {
            const QString name = QString::fromUtf8(k.caption) + terms;
            SCOPED_TRACE(name.toStdString());
            const QString from = QStringLiteral(" from %1 where TRDATE = '2026-12-29' and %2%3")
                                     .arg(QString::fromLatin1(k.table), condition, QString::fromLatin1(k.extra));
            const QString sums = value(QStringLiteral("select sum(INVTOT) || '|' || sum(VTAX) || '|' || sum(INVTOT - VTAX)") + from);
            ASSERT_FALSE(sums.isEmpty());
            EXPECT_EQ(figure(r, name) + QLatin1Char('|') + figure(r, QStringLiteral("ضريبة ") + name) + QLatin1Char('|') +
                          figure(r, name + QStringLiteral(" بدون الضريبة")),
                      sums);
        }
    }
    EXPECT_EQ(r.figuresPerRow, 3);
}

// The warehouse report is titled as its screen and its print are; under every grid the totals
// have names of their own (an invoice's total before the discount is not its total).
TEST_F(Figures, TitlesAndTotalsAreNamedApart)
{
    test::guiApp();
    const reports::ReportResult w = run("TSPFinR2F");
    EXPECT_EQ(w.title, QStringLiteral("تقـريـر مسـتودع قطـع الغيـار لفتـرة"));
    const QString printed = QStringLiteral("تقـرير مسـتودع قطع الغيار للفتـرة من: ") + tools::isolate(QStringLiteral("2026/01/01")) +
                            QStringLiteral("  إلى: ") + tools::isolate(QStringLiteral("2026/12/31"));
    QStringList texts;
    const tools::Document doc = reports::layoutReport(*session, w);
    for (const tools::PageItem& item : doc.pages.front().items)
        if (const auto* t = std::get_if<tools::TextItem>(&item)) texts << t->text;
    EXPECT_TRUE(texts.contains(printed));
    EXPECT_FALSE(texts.contains(QStringLiteral("من: ") + tools::isolate(QStringLiteral("2026/01/01")) + QStringLiteral("    إلى: ") +
                                tools::isolate(QStringLiteral("2026/12/31"))));

    // Captions read alike when they differ only in the alef's hamza, a tatweel or spaces.
    const auto plain = [](QString s) {
        for (QChar alef : {QChar(0x0623), QChar(0x0625), QChar(0x0622)}) s.replace(alef, QChar(0x0627));
        s.remove(QChar(0x0640));
        s.remove(QLatin1Char(' '));
        return s;
    };
    for (const reports::ReportDef& def : reports::catalogue()) {
        Parameters p = year();
        p.all = true;
        p.ITEMNO1 = p.ITEMNO2 = QStringLiteral("10001");
        p.SALRID = QStringLiteral("01");
        p.ACCTNO1 = QStringLiteral("120004");
        p.MACTNO1 = QStringLiteral("12");
        const reports::ReportResult r = run(def.className.toLatin1().constData(), p);
        for (const reports::SectionResult& s : r.sections) {
            QStringList seen;
            for (const auto& [caption, sum] : reports::totalsOf(s)) {
                EXPECT_FALSE(seen.contains(plain(caption))) << def.className.toStdString() << ": " << caption.toStdString();
                seen << plain(caption);
            }
        }
    }
}

// A month without movements is a category of the chart all the same: no bar in it, and the
// quantity on hand carried through it.
TEST_F(Figures, MonthlyChartHasEveryMonth)
{
    Parameters p;
    p.ITEMNO1 = QStringLiteral("M0001");
    const reports::ReportResult r = run("TItmMonF", p);
    EXPECT_EQ(column(r.sections.front(), "MNTH"), (QStringList{QStringLiteral("2026/01"), QStringLiteral("2026/12")}));
    ASSERT_TRUE(r.chart);
    QStringList months;
    for (int m = 1; m <= 12; ++m) months << QStringLiteral("2026/%1").arg(m, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(r.chart->labels, months);
    const auto series = [&](const QString& name) {
        QStringList out;
        for (const tools::ChartSeries& s : r.chart->series)
            if (s.name == name)
                for (double v : s.values) out << QString::number(v);
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(series(QStringLiteral("وارد")), QStringLiteral("5 0 0 0 0 0 0 0 0 0 0 0"));
    EXPECT_EQ(series(QStringLiteral("مباع")), QStringLiteral("0 0 0 0 0 0 0 0 0 0 0 2"));
    EXPECT_EQ(series(QStringLiteral("الرصيد")), QStringLiteral("5 5 5 5 5 5 5 5 5 5 5 3"));
}

// Every printed report shows each text whole: no "…", and no text wider than its box (a box
// too narrow shrinks its text instead), the long tax numbers, names and amounts above among them.
TEST_F(Figures, PrintedReportsCutNoText)
{
    test::guiApp();
    for (const reports::ReportDef& def : reports::catalogue()) {
        SCOPED_TRACE(def.className.toStdString());
        Parameters p = year();
        p.all = true;
        p.ITEMNO1 = p.ITEMNO2 = QStringLiteral("10001");
        p.SALRID = QStringLiteral("01");
        p.ACCTNO1 = QStringLiteral("120004");
        p.MACTNO1 = QStringLiteral("12");
        const reports::ReportResult r = run(def.className.toLatin1().constData(), p);
        int cut = 0;
        for (const tools::Page& page : reports::layoutReport(*session, r).pages)
            for (const tools::PageItem& item : page.items) {
                const auto* t = std::get_if<tools::TextItem>(&item);
                if (!t || t->text.isEmpty()) continue;
                const QStringList lines = t->wrap ? tools::breakLines(t->font, t->text, t->rect.width()) : QStringList{t->text};
                bool whole = !t->text.contains(QChar(0x2026));
                for (const QString& l : lines) whole = whole && tools::textWidthMm(t->font, l) <= t->rect.width() + 0.01;
                if (t->wrap) whole = whole && tools::wrappedHeightMm(t->font, t->text, t->rect.width()) <= t->rect.height() + 0.01;
                if (!whole && ++cut <= 3) ADD_FAILURE() << "cut: " << t->text.toStdString();
            }
        EXPECT_EQ(cut, 0);
    }
}

} // namespace
