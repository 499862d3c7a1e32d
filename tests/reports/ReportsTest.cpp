// The report catalogue and its runner over the demo year: each family of reports against
// independent SQL, the parameter checks as a table of cases, the choices, the cost columns, and
// every catalogue entry running on the demo year.
#include "documents/DocumentsFixture.h"
#include "ReportCells.h"
#include "reports/Runner.h"
#include "support/GuiApp.h"
#include <gtest/gtest.h>

using namespace kv;
using test::total;
using test::column;
using reports::Parameters;

namespace {

class Reports : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({// An item with three sales lines of different quantities, and two at the minimum's edge.
                    "update STOCK set MINSTOCK = 3, QUNITS = 12, ONHAND = 36 where ITEMNO = '10001'",
                    "update STOCK set MINSTOCK = 3, QUNITS = 12, ONHAND = 35 where ITEMNO = '10002'",
                    // Lines on the first day of a month, where a period's days and months meet.
                    "insert into TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD, UPRICE, UCOST, AMOUNT) "
                    "values (9901, 1, '2026-06-01', '11003', 2, 3, 3, 10, 4, 30)",
                    "insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) values (9901, 1, '2026-12-01', '11003', 2, 5, 5, 4)",
                    "update STOCK set QTYSOLD = QTYSOLD + 3, QTYIN = QTYIN + 5, ONHAND = ONHAND + 2 where ITEMNO = '11003'"});
    }
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        session->vAdmin = QStringLiteral("SV");
    }
    reports::ReportResult run(const char* cls, const Parameters& p)
    {
        const reports::ReportDef* def = reports::findReport(QString::fromLatin1(cls));
        EXPECT_NE(def, nullptr) << cls;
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
};

TEST_F(Reports, DocumentListsAgreeWithTheirTables)
{
    Parameters p = year();
    p.DATE1 = QDate(2026, 1, 10);
    p.DATE2 = QDate(2026, 2, 20);
    const struct {
        const char* cls;
        const char* table;
        const char* total; // the total field and column checked
    } cases[] = {{"TInvRepF", "TRANS3", "INVTOT"}, {"TRetRepF", "TRANS4", "INVTOT"}, {"TQinRepF", "TRANS1", "AMOUNT"}, {"TOutRepF", "TRANS2", "AMOUNT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        const reports::ReportResult r = run(c.cls, p);
        ASSERT_EQ(r.sections.size(), 1u);
        const QString where = QStringLiteral(" from %1 where TRDATE between '2026-01-10' and '2026-02-20'").arg(QString::fromLatin1(c.table));
        EXPECT_EQ(QString::number(r.rowCount()), value(QStringLiteral("select count(*)") + where));
        EXPECT_EQ(total(r.sections[0], c.total),
                  value(QStringLiteral("select coalesce(sum(%1), 0)").arg(QString::fromLatin1(c.total)) + where));
    }
    // The demo's January has sales: the list is not trivially empty.
    EXPECT_GT(run("TInvRepF", p).rowCount(), 0);
}

TEST_F(Reports, FinancialVouchersListTheirThreeKinds)
{
    const reports::ReportResult r = run("TVListF", year());
    ASSERT_EQ(r.sections.size(), 3u);
    EXPECT_EQ(total(r.sections[0], "CR"), value("select coalesce(sum(CR), 0) from RECPT"));
    EXPECT_EQ(total(r.sections[1], "DR"), value("select coalesce(sum(DR), 0) from PAID"));
    EXPECT_EQ(int(r.sections[2].table.rows.size()), value("select count(*) from NOTICE").toInt());
    EXPECT_GT(r.sections[0].table.rows.size(), 0u);
}

TEST_F(Reports, ParameterChecks)
{
    struct Case {
        const char* name;
        const char* cls;
        std::function<void(Parameters&)> change;
        QString message, field;
    };
    const QString badDate = reports::text::badDate();
    const Case cases[] = {
        {"a good period", "TInvRepF", [](Parameters&) {}, {}, {}},
        {"no first date", "TInvRepF", [](Parameters& p) { p.DATE1 = QDate(); }, badDate, QStringLiteral("DATE1")},
        {"no second date", "TInvRepF", [](Parameters& p) { p.DATE2 = QDate(); }, badDate, QStringLiteral("DATE2")},
        {"a reversed period", "TInvRepF", [](Parameters& p) { std::swap(p.DATE1, p.DATE2); }, badDate, QStringLiteral("DATE1")},
        {"a good item range", "TQListF", [](Parameters& p) { p.ITEMNO1 = QStringLiteral("10001"); p.ITEMNO2 = QStringLiteral("10003"); }, {}, {}},
        {"a reversed range", "TQListF", [](Parameters& p) { p.ITEMNO1 = QStringLiteral("10003"); p.ITEMNO2 = QStringLiteral("10001"); },
         reports::text::reversedRange(), QStringLiteral("ITEMNO2")},
        {"an unknown item", "TQListF", [](Parameters& p) { p.ITEMNO1 = QStringLiteral("10001"); p.ITEMNO2 = QStringLiteral("99999"); },
         QStringLiteral("رقم الصنف غير موجود"), QStringLiteral("ITEMNO2")},
        {"All drops the range", "TQListF", [](Parameters& p) { p.ITEMNO1 = QStringLiteral("x"); p.all = true; }, {}, {}},
        {"an unknown salesman", "TSalCustF", [](Parameters& p) { p.SALRID = QStringLiteral("99"); }, QStringLiteral("رقم المندوب غير موجود"),
         QStringLiteral("SALRID")},
        {"a known salesman", "TSalCustF", [](Parameters& p) { p.SALRID = QStringLiteral("01"); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parameters p = year();
        c.change(p);
        const auto why = reports::checkParameters(*session, *reports::findReport(QString::fromLatin1(c.cls)), p);
        EXPECT_EQ(why.has_value(), !c.message.isEmpty());
        if (why) {
            EXPECT_EQ(why->message, c.message);
            EXPECT_EQ(why->field, c.field);
        }
    }
}

TEST_F(Reports, ItemReports)
{
    // Below the minimum: 35 pieces are 2.9 cartons of 12, under a minimum of 3; 36 are exactly 3.
    const QStringList below = column(run("TItmLevF", year()).sections[0], "ITEMNO");
    EXPECT_TRUE(below.contains(QStringLiteral("10002")));
    EXPECT_FALSE(below.contains(QStringLiteral("10001")));

    // The final warehouse report's three choices partition the items; the value is on hand times cost.
    Parameters all = year();
    all.all = true;
    int listed = 0;
    for (int k = 0; k < 3; ++k) {
        all.choices[QStringLiteral("ONHAND")] = QString::number(k);
        listed += run("TFinRepF", all).rowCount();
    }
    EXPECT_EQ(QString::number(listed), value("select count(*) from STOCK"));
    all.choices[QStringLiteral("ONHAND")] = QStringLiteral("0");
    EXPECT_EQ(total(run("TFinRepF", all).sections[0], "CURVAL"),
              value("select coalesce(sum(cast(ONHAND * UCOST as numeric(18,2))), 0) from STOCK where ONHAND > 0"));

    // Times sold counts the lines, whatever their quantities.
    const reports::ReportResult fast = run("TItmFastF", year());
    const QStringList items = column(fast.sections[0], "ITEMNO"), times = column(fast.sections[0], "STIMES");
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(times.first(), value("select first 1 count(*) from TRANS3D group by ITEMNO order by 1 desc"));
    EXPECT_EQ(times[items.indexOf(items.first())], value(QStringLiteral("select count(*) from TRANS3D where ITEMNO = '%1'").arg(items.first())));

    // The quantities sold add up to the lines' base quantities in cartons, the sales to their amounts.
    const reports::ReportResult sold = run("TRSold3F", year());
    EXPECT_EQ(total(sold.sections[0], "LTOTAL"), value("select sum(AMOUNT) from TRANS3D"));
}

// The item summaries read whole months from the monthly figures and the days at the period's
// ends from the lines: over periods cut every way (whole year, whole months, parts of months, one
// day, late in the year) each item's figures equal the lines' own sums.
TEST_F(Reports, ItemSummariesAgreeWithTheLinesOverAnyPeriod)
{
    const struct {
        QDate from, to;
    } periods[] = {
        // The demo's lines fall every nine or ten days; the ends below fall on them and beside them.
        {QDate(2026, 1, 1), QDate(2026, 12, 31)},  {QDate(2026, 3, 1), QDate(2026, 3, 31)},
        {QDate(2026, 1, 11), QDate(2026, 6, 13)},  {QDate(2026, 1, 12), QDate(2026, 6, 4)},
        {QDate(2026, 3, 10), QDate(2026, 3, 19)},  {QDate(2026, 3, 10), QDate(2026, 3, 10)},
        {QDate(2026, 7, 31), QDate(2026, 8, 31)},  {QDate(2026, 8, 20), QDate(2026, 12, 13)},
        {QDate(2026, 9, 8), QDate(2026, 11, 30)},  {QDate(2026, 10, 16), QDate(2026, 11, 23)},
        {QDate(2026, 12, 1), QDate(2026, 12, 31)},
    };
    // Item -> the listed fields joined with '|'.
    const auto byItem = [](const reports::SectionResult& s, std::initializer_list<const char*> fields) {
        QMap<QString, QString> out;
        for (const tools::Row& r : s.table.rows) {
            QStringList cells;
            QString item;
            for (std::size_t i = 0; i < s.fields.size(); ++i) {
                if (s.fields[i].name == QLatin1String("ITEMNO")) item = tools::formatCell(s.table.columns[i], r[i]);
                for (const char* f : fields)
                    if (s.fields[i].name == QLatin1String(f)) cells << tools::formatCell(s.table.columns[i], r[i]);
            }
            out[item] = cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const auto rows = [&](const QString& sql) {
        QMap<QString, QString> out;
        db::Transaction tr(*session->MainDB);
        db::Query q(tr, sql);
        q.execute();
        while (q.next()) out[q.text(QStringLiteral("ITEMNO")).trimmed()] = q.text(QStringLiteral("V"));
        return out;
    };
    for (const auto& period : periods) {
        SCOPED_TRACE(period.from.toString(Qt::ISODate).toStdString() + " " + period.to.toString(Qt::ISODate).toStdString());
        Parameters p;
        p.DATE1 = period.from;
        p.DATE2 = period.to;
        const QString d1 = period.from.toString(Qt::ISODate), d2 = period.to.toString(Qt::ISODate);
        const QString in = QStringLiteral(" where TRDATE between '%1' and '%2' group by ITEMNO").arg(d1, d2);
        EXPECT_EQ(byItem(run("TRSold3F", p).sections[0], {"LTOTAL", "TOTCOST"}),
                  rows(QStringLiteral("select ITEMNO, sum(AMOUNT) || '|' || cast(sum(QTYSOLD * UCOST) as numeric(18,2)) as V from TRANS3D") + in));
        EXPECT_EQ(byItem(run("TItmFastF", p).sections[0], {"STIMES"}), rows(QStringLiteral("select ITEMNO, count(*) as V from TRANS3D") + in));
        // The warehouse: the balance before the period and the closing one, for every item with
        // either or a movement in the period.
        const QMap<QString, QString> balances = rows(QStringLiteral(
            "select ITEMNO, cast(sum(case when INVIN = 1 or TRDATE < '%1' then Q else 0 end) as numeric(18,4)) || '|' || cast(sum(Q) as numeric(18,4)) as V "
            "from (select ITEMNO, INVIN, TRDATE, QIN as Q from TRANS1D where INVIN = 1 or TRDATE <= '%2' "
            "union all select ITEMNO, 0, TRDATE, -QOUT from TRANS2D where TRDATE <= '%2' "
            "union all select ITEMNO, 0, TRDATE, -QSOLD from TRANS3D where TRDATE <= '%2' "
            "union all select ITEMNO, 0, TRDATE, QRET from TRANS4D where TRDATE <= '%2') group by ITEMNO "
            "having sum(case when INVIN = 1 or TRDATE < '%1' then Q else 0 end) <> 0 "
            "or sum(case when INVIN <> 1 and TRDATE >= '%1' then 1 else 0 end) > 0").arg(d1, d2));
        EXPECT_EQ(byItem(run("TSPFinR2F", p).sections[0], {"PREBAL", "ONHAND"}), balances);
    }
}

TEST_F(Reports, ItemMovementClosesAtTheRunningQuantity)
{
    const QString item = value("select first 1 ITEMNO from TRANS3D group by ITEMNO order by count(*) desc");
    Parameters p = year();
    p.ITEMNO1 = item;
    const reports::ReportResult moves = run("TItmMovF", p);
    const QString onhand = value(QStringLiteral("select cast(ONHAND as numeric(18,4)) from STOCK where ITEMNO = '%1'").arg(item));
    ASSERT_EQ(moves.figures.size(), 1u);
    EXPECT_EQ(moves.figures[0].second, onhand);
    const reports::ReportResult monthly = run("TItmMonF", p);
    const QStringList months = column(monthly.sections[0], "ONHAND");
    ASSERT_FALSE(months.isEmpty());
    EXPECT_EQ(months.last(), onhand);

    // Its chart: a category per month of the year, bars of the movements, a line of the quantity
    // on hand that stands at each listed month's balance.
    ASSERT_TRUE(monthly.chart);
    ASSERT_EQ(monthly.chart->labels.size(), 12);
    ASSERT_EQ(monthly.chart->series.size(), 5u);
    const tools::ChartSeries& line = monthly.chart->series.back();
    EXPECT_EQ(line.name, QStringLiteral("الرصيد"));
    EXPECT_TRUE(line.line);
    const QStringList listed = column(monthly.sections[0], "MNTH");
    QStringList values;
    for (const QString& m : listed) {
        const int k = int(monthly.chart->labels.indexOf(m));
        ASSERT_GE(k, 0) << m.toStdString();
        values << QString::number(line.values[std::size_t(k)], 'f', 4);
    }
    EXPECT_EQ(values, months);
    EXPECT_FALSE(monthly.chart->series.front().line);
    // It prints under the grid: the legend names the series.
    test::guiApp();
    bool legend = false;
    for (const tools::Page& page : reports::layoutReport(*session, monthly).pages)
        for (const tools::PageItem& item : page.items)
            if (const auto* t = std::get_if<tools::TextItem>(&item)) legend = legend || t->text == line.name;
    EXPECT_TRUE(legend);

    // A period without rows has no chart.
    p.ITEMNO1 = value("select first 1 ITEMNO from STOCK s where not exists (select 1 from TRANS3D d where d.ITEMNO = s.ITEMNO) "
                      "and not exists (select 1 from TRANS1D d where d.ITEMNO = s.ITEMNO) "
                      "and not exists (select 1 from TRANS2D d where d.ITEMNO = s.ITEMNO) "
                      "and not exists (select 1 from TRANS4D d where d.ITEMNO = s.ITEMNO)");
    if (!p.ITEMNO1.isEmpty()) {
        EXPECT_FALSE(run("TItmMonF", p).chart);
    }
}

TEST_F(Reports, CreditLimitsAndCashMovement)
{
    exec("update ACCT set CRLIMIT2 = 0 where ACCTTYPE = '12'");
    exec("update ACCT set DR = CR + 150, CRLIMIT2 = 100 where ACCTNO = '120003'"); // over its limit
    exec("update ACCT set DR = CR + 150, CRLIMIT2 = 0 where ACCTNO = '120004'");   // no limit
    session->gAType = QStringLiteral("12");
    Parameters p;
    p.choices[QStringLiteral("LIMIT")] = QStringLiteral("0");
    const QStringList over = column(run("TCrLimitF", p).sections[0], "ACCTNO");
    EXPECT_TRUE(over.contains(QStringLiteral("120003")));
    EXPECT_FALSE(over.contains(QStringLiteral("120004")));
    p.choices[QStringLiteral("LIMIT")] = QStringLiteral("1");
    EXPECT_TRUE(column(run("TCrLimitF", p).sections[0], "ACCTNO").contains(QStringLiteral("120004")));

    // The day balances add up to the money that moved, tax included.
    const reports::ReportResult cash = run("TDaily3F", year());
    EXPECT_EQ(total(cash.sections[0], "DAYBAL"),
              value("select (select coalesce(sum(INVTOT), 0) from TRANS3 where TIRMS = 0) + (select coalesce(sum(CR), 0) from RECPT) "
                    "- (select coalesce(sum(INVTOT), 0) from TRANS4 where TIRMS = 0) - (select coalesce(sum(DR), 0) from PAID) "
                    "- (select coalesce(sum(INVTOT), 0) from TRANS1 where TIRMS = 0 and INVIN <> 1) from RDB$DATABASE"));
}

// The salesman's customers' balances from the accounts, or from the journal lines of the period.
TEST_F(Reports, SalesmanBalancesFromAccountsOrJournal)
{
    const QString salesman = value("select first 1 a.SALRID from ACCT a join TRANS v on v.ACCTNO = a.ACCTNO where a.SALRID is not null");
    ASSERT_FALSE(salesman.isEmpty());
    Parameters p = year();
    p.SALRID = salesman;
    const auto net = [](const reports::SectionResult& s) {
        std::int64_t cents = 0;
        for (const QString& v : column(s, "DR")) cents += db::Decimal::parse(v, 2)->units;
        for (const QString& v : column(s, "CR")) cents -= db::Decimal::parse(v, 2)->units;
        return db::Decimal(cents, 2).toString();
    };
    p.choices[QStringLiteral("SOURCE")] = QStringLiteral("0");
    EXPECT_EQ(net(run("TSalDRF", p).sections[0]),
              value(QStringLiteral("select sum(DR - CR) from ACCT where SALRID = '%1'").arg(salesman)));
    p.choices[QStringLiteral("SOURCE")] = QStringLiteral("1");
    p.DATE2 = QDate(2026, 6, 30);
    EXPECT_EQ(net(run("TSalDRF", p).sections[0]),
              value(QStringLiteral("select coalesce(sum(v.DR - v.CR), 0) from TRANS v join ACCT a on a.ACCTNO = v.ACCTNO "
                                   "where a.SALRID = '%1' and v.TRDATE between '2026-01-01' and '2026-06-30'").arg(salesman)));
    // Zero balances: the salesman's accounts without a net movement in the period.
    p.choices[QStringLiteral("BALANCE")] = QStringLiteral("3");
    for (const QString& v : column(run("TSalDRF", p).sections[0], "DR")) EXPECT_EQ(v, QStringLiteral("0.00"));
}

TEST_F(Reports, CostColumnsNeedTheCostRight)
{
    session->vAdmin = QStringLiteral("OP");
    session->rights[core::Right::R21] = QStringLiteral("F");
    const reports::ReportResult hidden = run("TQListF", [] {
        Parameters p;
        p.all = true;
        return p;
    }());
    for (const reports::Field& f : hidden.sections[0].fields) EXPECT_FALSE(f.costs) << f.name.toStdString();
    session->rights[core::Right::R21] = QStringLiteral("T");
    const reports::ReportResult shown = run("TQListF", [] {
        Parameters p;
        p.all = true;
        return p;
    }());
    EXPECT_GT(shown.sections[0].fields.size(), hidden.sections[0].fields.size());
}

// Every entry runs on the demo year with typical parameters, prints and writes CSV.
TEST_F(Reports, EveryEntryRuns)
{
    for (const reports::ReportDef& def : reports::catalogue()) {
        SCOPED_TRACE(def.className.toStdString());
        Parameters p = year();
        p.all = true;
        p.ITEMNO1 = p.ITEMNO2 = QStringLiteral("10001");
        p.SALRID = QStringLiteral("01");
        p.ACCTNO1 = QStringLiteral("120004");
        p.MACTNO1 = QStringLiteral("12");
        p.DATE1 = QDate(2026, 1, 2); // also the one day of the daily income list
        for (const reports::Choice& c : def.choices) p.choices.insert(c.key, QString::number(c.initial));
        const auto why = reports::checkParameters(*session, def, p);
        ASSERT_FALSE(why) << why->message.toStdString();
        const reports::ReportResult r = reports::runReport(*session, def, p);
        EXPECT_EQ(r.sections.size(), def.sections.size());
        const QStringList lines = reports::csvText(r).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), r.rowCount() + int(r.sections.size()));
    }
}

} // namespace
