// kvadmin report NAME [--DATE1 D] ... (--csv FILE | --xlsx FILE | --pdf FILE), and --list: a
// catalogue report run by the same runner as its screen.
#include "cli/Commands.h"
#include "core/Dates.h"
#include "core/SafeFile.h"
#include "core/Session.h"
#include "reports/Runner.h"
#include "tools/ReportRenderer.h"
#include <QElapsedTimer>
#include <QFileInfo>

namespace kv::cli {

// Validation runs in order (name, exactly one output, dates, options) before any database session
// is opened, so usage errors never need a server. The report then runs once and its result is
// written in a single format.
int runReport(const Args& args, Io& io)
{
    // --list prints each catalogue entry as className TAB title and returns before the
    // positional-argument check.
    if (args.has(QStringLiteral("list"))) {
        for (const reports::ReportDef& r : reports::catalogue()) io.out << r.className << '\t' << r.title << '\n';
        return 0;
    }
    if (args.positional.size() != 1)
        throw usageError(QStringLiteral("usage: kvadmin report NAME [parameters] (--csv FILE | --xlsx FILE | --pdf FILE), or --list"));
    const reports::ReportDef* def = reports::findReport(args.positional[0]);
    if (!def) throw usageError(QStringLiteral("no report \"%1\" (kvadmin report --list names them)").arg(args.positional[0]));
    int outputs = 0;
    // Counts the output options that are non-empty. "--csv a.csv" gives 1 and passes. Adding
    // "--pdf b.pdf" gives 2, and giving none gives 0; both are rejected.
    for (const char* o : {"csv", "xlsx", "pdf"}) outputs += args.value(QString::fromLatin1(o)).isEmpty() ? 0 : 1;
    if (outputs != 1) throw usageError(QStringLiteral("report %1 needs one of --csv FILE, --xlsx FILE, --pdf FILE").arg(def->className));

    reports::Parameters p;
    // An absent date is skipped and filled in from the session's defaults later. A non-empty text
    // that parseReportDate cannot read stops with an error naming the option.
    for (const char* name : {"DATE1", "DATE2"}) {
        const QString t = args.value(QString::fromLatin1(name));
        if (t.isEmpty()) continue;
        const QDate d = reports::parseReportDate(t);
        if (!d.isValid()) throw usageError(QStringLiteral("--%1 is a date: yyyy-mm-dd or dd/mm/yyyy, not \"%2\"").arg(QString::fromLatin1(name), t));
        (QLatin1String(name) == QLatin1String("DATE1") ? p.DATE1 : p.DATE2) = d;
    }
    p.ITEMNO1 = args.value(QStringLiteral("ITEMNO1"));
    p.ITEMNO2 = args.value(QStringLiteral("ITEMNO2"));
    p.ACCTNO1 = args.value(QStringLiteral("ACCTNO1"));
    p.MACTNO1 = args.value(QStringLiteral("MACTNO1"));
    p.SALRID = args.value(QStringLiteral("SALRID"));
    p.ARTNO = args.value(QStringLiteral("ARTNO"));
    p.all = args.has(QStringLiteral("all"));
    // Every declared choice starts at its initial index, stored as decimal text, so options not
    // named in --option still have a value.
    for (const reports::Choice& c : def->choices) p.choices.insert(c.key, QString::number(c.initial));
    // --option takes comma-separated key=value pairs, and empty pieces are skipped. For a choice
    // with 3 values, "k=2" is accepted, while "k=3", "k=x" and an unknown key are rejected. The
    // error lists every key with its range, for example "k=0..2", or "nothing" when the report has
    // no choices.
    for (const QString& pair : args.value(QStringLiteral("option")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = pair.section(QLatin1Char('='), 1).trimmed();
        const auto c = std::find_if(def->choices.begin(), def->choices.end(), [&](const reports::Choice& x) { return x.key == key; });
        bool ok = false;
        const int v = value.toInt(&ok);
        if (c == def->choices.end() || !ok || v < 0 || v >= c->values.size()) {
            QStringList known;
            for (const reports::Choice& x : def->choices) known << QStringLiteral("%1=0..%2").arg(x.key).arg(x.values.size() - 1);
            throw usageError(QStringLiteral("report %1 takes --option %2, not \"%3\"")
                                 .arg(def->className, known.isEmpty() ? QStringLiteral("nothing") : known.join(QLatin1Char(',')), pair));
        }
        p.choices.insert(key, QString::number(v));
    }

    auto s = openAdminSession(args);
    // Dates not given are the report screen's: the year's first day and today (or the year's
    // last day in an older year); a report of one date takes the second.
    const core::DefaultDates dates = core::defaultReportDates(s->CurrYr, s->LastYr, QDate::currentDate(), s->mcHDate);
    if (!p.DATE1.isValid() && args.value(QStringLiteral("DATE1")).isEmpty())
        p.DATE1 = def->hasAsk(reports::AskDate2) ? dates.date1 : dates.date2;
    if (!p.DATE2.isValid() && args.value(QStringLiteral("DATE2")).isEmpty()) p.DATE2 = dates.date2;
    // checkParameters yields nothing when the parameters pass. Otherwise its message and the
    // offending field become the error, for example "... (DATE2)".
    if (const auto why = reports::checkParameters(*s, *def, p))
        throw CliError(QStringLiteral("%1 (%2)").arg(why->message, why->field));
    // Only runReport is timed, so the reported milliseconds leave out writing the output file.
    QElapsedTimer clock;
    clock.start();
    const reports::ReportResult result = reports::runReport(*s, *def, p);
    const qint64 ran = clock.elapsed();
    QString written;
    // Exactly one output option is non-empty here, so the if/else chain picks it. The CSV text is
    // encoded as UTF-8 and written by core::writeFile, whose non-empty return is the error text.
    if (const QString csv = args.value(QStringLiteral("csv")); !csv.isEmpty()) {
        if (const QString err = core::writeFile(csv, reports::csvText(result).toUtf8()); !err.isEmpty())
            throw CliError(QStringLiteral("cannot write %1: %2").arg(csv, err));
        written = csv;
    } else if (const QString xlsx = args.value(QStringLiteral("xlsx")); !xlsx.isEmpty()) {
        // writeReportXlsx's error text is thrown as it is, with no "cannot write" prefix added.
        if (const QString err = reports::writeReportXlsx(result, xlsx); !err.isEmpty()) throw CliError(err);
        written = xlsx;
    } else {
        const QString pdf = args.value(QStringLiteral("pdf"));
        // The PDF is drawn from layoutReport's page layout by tools::ReportRenderer, so a GUI
        // application object is ensured first.
        ensureGuiApplication();
        if (const QString err = tools::ReportRenderer::writePdf(reports::layoutReport(*s, result), pdf); !err.isEmpty())
            throw CliError(QStringLiteral("cannot write %1: %2").arg(pdf, err));
        written = pdf;
    }
    // One summary line such as "SALES: 42 rows in 130 ms to out.csv".
    io.out << def->className << ": " << result.rowCount() << " rows in " << ran << " ms to " << QFileInfo(written).filePath() << '\n';
    return 0;
}

} // namespace kv::cli
