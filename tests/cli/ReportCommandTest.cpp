// kvadmin report as a separate process over a demo data folder: its CSV is the grid's rows as
// the runner gives them to the screen, its PDF the printed report; refusals exit with a reason.
#include "KvadminRun.h"
#include "core/Csv.h"
#include "db/Connection.h"
#include "reports/Runner.h"
#include "support/TestDb.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

TEST(ReportCommand, WritesWhatTheScreenShows)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    QTemporaryDir tmp;
    // Only --data is passed here; the report commands below run without --year.
    const QStringList db{QStringLiteral("--data"), f.dir};

    // --list must name every report in reports::catalogue() by its className.
    const test::Ran list = test::runKvadmin(QStringList{QStringLiteral("report"), QStringLiteral("--list")} + db);
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    for (const reports::ReportDef& r : reports::catalogue()) EXPECT_TRUE(list.out.contains(r.className)) << r.className.toStdString();

    // The CSV equals what the runner gives the screen for the same parameters.
    const QString csv = tmp.filePath(QStringLiteral("inv.csv"));
    // DATE1 is given as yyyy-MM-dd and DATE2 as dd/MM/yyyy. Both forms must be accepted and mean
    // the same January as the in-process run below.
    const test::Ran ran = test::runKvadmin(QStringList{QStringLiteral("report"), QStringLiteral("TInvRepF"), QStringLiteral("--DATE1"),
                                                       QStringLiteral("2026-01-01"), QStringLiteral("--DATE2"), QStringLiteral("31/01/2026"),
                                                       QStringLiteral("--csv"), csv} + db);
    ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    // The CSV starts with a header line of the grid's column names, in the grid's order.
    EXPECT_TRUE(written.startsWith(QStringLiteral("INVSEL,TRDATE,TRM,ACCTNO,ACCTNAME,AMOUNT,VTAX,INVTOT,TOTCOST\n"))) << written.left(200).toStdString();
    {
        auto s = test::openSession(f);
        s->vAdmin = QStringLiteral("SV");
        reports::Parameters p;
        p.DATE1 = QDate(2026, 1, 1);
        p.DATE2 = QDate(2026, 1, 31);
        // The same report runs in this process for 1 to 31 January, with the session's vAdmin set
        // as above.
        const reports::ReportResult r = reports::runReport(*s, *reports::findReport(QStringLiteral("TInvRepF")), p);
        EXPECT_GT(r.rowCount(), 0);
        // The whole file must equal csvText of the runner's result, so any difference in rows,
        // order or formatting fails the test.
        EXPECT_EQ(written, reports::csvText(r));
    }

    // A PDF of a report with choices, and an Excel workbook.
    const QString pdf = tmp.filePath(QStringLiteral("fin.pdf"));
    // TFinRepF runs with --all and the choice ONHAND=0, and its PDF text must contain the word
    // checked below.
    const test::Ran printed = test::runKvadmin(QStringList{QStringLiteral("report"), QStringLiteral("TFinRepF"), QStringLiteral("--all"),
                                                           QStringLiteral("--option"), QStringLiteral("ONHAND=0"), QStringLiteral("--pdf"), pdf} + db);
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("ختامي")));
    const QString xlsx = tmp.filePath(QStringLiteral("fin.xlsx"));
    // The same report is written to an Excel file; only the exit status and the file's existence
    // are checked.
    EXPECT_EQ(test::runKvadmin(QStringList{QStringLiteral("report"), QStringLiteral("TFinRepF"), QStringLiteral("--all"), QStringLiteral("--xlsx"), xlsx} + db).status, 0);
    EXPECT_TRUE(QFile::exists(xlsx));

    // Status 2 marks arguments refused before any run: an unknown report, no output given, a date
    // that does not exist, or an ONHAND outside 0 to 2. Status 1 marks a run that is refused: a
    // period whose DATE1 falls after DATE2, or a report with three grids sent to one Excel file.
    const struct {
        const char* what;
        QStringList args;
        int status;
        const char* says;
    } refused[] = {
        {"unknown report", {QStringLiteral("report"), QStringLiteral("TNoSuchF"), QStringLiteral("--csv"), csv}, 2, "no report"},
        {"no output", {QStringLiteral("report"), QStringLiteral("TInvRepF")}, 2, "--csv"},
        {"bad date", {QStringLiteral("report"), QStringLiteral("TInvRepF"), QStringLiteral("--DATE1"), QStringLiteral("32/01/2026"), QStringLiteral("--csv"), csv}, 2, "DATE1"},
        {"reversed period", {QStringLiteral("report"), QStringLiteral("TInvRepF"), QStringLiteral("--DATE1"), QStringLiteral("2026-02-01"),
                             QStringLiteral("--DATE2"), QStringLiteral("2026-01-01"), QStringLiteral("--csv"), csv}, 1, "DATE1"},
        {"bad choice", {QStringLiteral("report"), QStringLiteral("TFinRepF"), QStringLiteral("--all"), QStringLiteral("--option"), QStringLiteral("ONHAND=7"),
                        QStringLiteral("--csv"), csv}, 2, "ONHAND=0..2"},
        {"three grids to Excel", {QStringLiteral("report"), QStringLiteral("TVListF"), QStringLiteral("--DATE1"), QStringLiteral("2026-01-01"),
                                  QStringLiteral("--DATE2"), QStringLiteral("2026-01-31"), QStringLiteral("--xlsx"), xlsx}, 1, "grids"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const test::Ran r = test::runKvadmin(c.args + db);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
}

// Names that came in from elsewhere and read like formulas: the CSV shows them as text, and its
// negative numbers stay numbers.
TEST(ReportCommand, CellsASpreadsheetWouldRunAreWrittenAsText)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    {
        // Opens the year database directly, outside any session, to plant the test data.
        auto year = db::Connection::open({QString(), f.yearDb(), {}, {}});
        db::Transaction tr(*year);
        // Each January invoice's CUSTNAME becomes one of four strings chosen by INVSEL mod 4, each
        // starting with =, @ or +. The doubled quotes in the SQL literal store single quotes.
        tr.execute(QStringLiteral("update TRANS3 set CUSTNAME = case mod(INVSEL, 4) when 0 then '=cmd|'' /C calc''!A0'"
                                  " when 1 then '@SUM(1+1)' when 2 then '=HYPERLINK(\"http://x.example\",\"y\")' else '+1-1' end"
                                  " where TRDATE between '2026-01-01' and '2026-01-31'"));
        // Negates AMOUNT on the first 2026 invoice, so one cell is a negative number that starts
        // with a minus sign.
        tr.execute(QStringLiteral("update TRANS3 set AMOUNT = -AMOUNT where INVSEL = (select min(INVSEL) from TRANS3 where TRDATE >= '2026-01-01')"));
        tr.commit();
    }
    QTemporaryDir tmp;
    const QString csv = tmp.filePath(QStringLiteral("inv.csv"));
    const test::Ran ran = test::runKvadmin({QStringLiteral("report"), QStringLiteral("TInvRepF"), QStringLiteral("--DATE1"), QStringLiteral("2026-01-01"),
                                            QStringLiteral("--DATE2"), QStringLiteral("2026-01-31"), QStringLiteral("--csv"), csv,
                                            QStringLiteral("--data"), f.dir});
    ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const core::CsvParse parsed = core::parseCsv(file.readAll());
    QStringList names;
    int negative = 0;
    for (const core::CsvRecord& rec : parsed.records)
        for (const QString& cell : rec.fields) {
            // Cells that start with a single quote are the names written as text.
            if (cell.startsWith(QLatin1Char('\''))) names << cell;
            // Any other cell that starts with =, +, -, @, tab or carriage return must parse as a
            // number.
            if (cell.isEmpty() || !QStringLiteral("=+-@\t\r").contains(cell.front())) continue;
            bool number = false;
            cell.toDouble(&number);
            EXPECT_TRUE(number) << "line " << rec.line << ": " << cell.toStdString();
            // Each such cell that parses adds one; the count must be above zero because of the
            // negated amount.
            negative += number;
        }
    EXPECT_GT(negative, 0); // the negative amount, as a number
    // Each expected cell is the stored name behind one leading quote. For example, the SQL literal
    // '+1-1' stores +1-1, which the CSV must write as '+1-1.
    for (const char* name : {"'=cmd|' /C calc'!A0", "'@SUM(1+1)", "'=HYPERLINK(\"http://x.example\",\"y\")", "'+1-1"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name << "\n" << names.join(QLatin1Char('\n')).toStdString();
}
