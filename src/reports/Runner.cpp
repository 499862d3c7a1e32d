/*
 * Checks a report's parameters, runs its sections in one database transaction, and turns the rows
 * into grids with per-field totals, an optional chart, a printed document, CSV text or a workbook.
 * runReport is the centre: it copies the parameters, writes the header lines, runs each section's
 * statement through bindParameters and cellOf, and sums total fields as integer units. Then it
 * calls the entry's finish hook in the same transaction before commit, and builds the chart with
 * chartOf. layoutReport, csvText and writeReportXlsx only read a finished ReportResult, so they
 * run after runReport and need no database.
 */
#include "reports/Runner.h"
#include "core/Csv.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "masters/Common.h"
#include "tools/ListReport.h"
#include "tools/XlsxExport.h"
#include <QMap>
#include <stdexcept>

namespace kv::reports {

using tools::ColumnKind;

namespace {

// The single value of a lookup, trimmed; empty when there is no row.
QString lookup(db::Transaction& tr, const QString& sql, const QString& key)
{
    // A text value is trimmed. A null value, or no row at all, gives an empty string, and any
    // other type gives "?", so a caller never mistakes a non-text value for a name.
    const db::Value v = db::scalar(tr, sql, {{"K", key}});
    if (const auto* t = std::get_if<QString>(&v)) return t->trimmed();
    return std::holds_alternative<db::Null>(v) ? QString() : QStringLiteral("?");
}

bool onFile(db::Transaction& tr, const QString& sql, const QString& key)
{
    // Any row, even one with a null first column, counts as on file; only a missing row counts as
    // not found.
    return !std::holds_alternative<db::Null>(db::scalar(tr, sql, {{"K", key}}));
}

QString shown(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

// The cell of field `f` in column `n` of the current row.
tools::Cell cellOf(const db::Query& q, int n, const Field& f)
{
    // A null column becomes an empty cell whatever the field kind, so totals and CSV see nothing
    // rather than zero.
    if (q.isNull(n)) return std::monostate{};
    switch (f.kind) {
    case ColumnKind::Text: return q.text(n).trimmed();
    case ColumnKind::Integer: return std::int64_t(q.integer(n));
    // Money is read at two decimals and quantities at four. runReport's totals assume these same
    // scales when they rebuild the sums.
    case ColumnKind::Money: return q.decimal(n, 2);
    case ColumnKind::Qty: return q.decimal(n, 4);
    case ColumnKind::Date: return q.date(n);
    }
    return std::monostate{};
}

tools::Column columnOf(const Field& f)
{
    // The column gets no format string; formatting follows the field kind alone.
    return tools::Column(f.caption, f.kind, f.width, QString(), f.total);
}

} // namespace

void bindParameters(db::Query& q, const core::Session& s, const Parameters& p)
{
    // Parameter names are matched without regard to case, but each is bound under its own
    // spelling, so ":date1" and ":DATE1" both get DATE1.
    for (const QString& name : q.parameterNames()) {
        const QString n = name.toUpper();
        // Dates are bound as given, while the code parameters are trimmed so padded input still
        // matches stored keys.
        if (n == QLatin1String("DATE1")) q.bind(name, p.DATE1);
        else if (n == QLatin1String("DATE2")) q.bind(name, p.DATE2);
        else if (n == QLatin1String("ITEMNO1")) q.bind(name, p.ITEMNO1.trimmed());
        else if (n == QLatin1String("ITEMNO2")) q.bind(name, p.ITEMNO2.trimmed());
        else if (n == QLatin1String("ACCTNO1")) q.bind(name, p.ACCTNO1.trimmed());
        else if (n == QLatin1String("MACTNO1")) q.bind(name, p.MACTNO1.trimmed());
        else if (n == QLatin1String("SALRID")) q.bind(name, p.SALRID.trimmed());
        else if (n == QLatin1String("ARTNO")) q.bind(name, p.ARTNO.trimmed());
        else if (n == QLatin1String("CUSTOMERS")) q.bind(name, s.gAType.trimmed());
        else if (n == QLatin1String("CASHACCT")) q.bind(name, s.jAcctNo.trimmed());
        else q.bind(name, p.choice(n));
    }
}

// Only the first row is read. With no row every column becomes "0.00". A null or any other
// non-number also gives "0.00", a decimal is rescaled to two places, and an integer is written
// plainly.
QStringList figuresOf(db::Transaction& tr, const core::Session& s, const Parameters& p, const QString& sql)
{
    db::Query q(tr, sql);
    bindParameters(q, s, p);
    q.execute();
    QStringList out;
    const bool row = q.next();
    for (int i = 0; i < q.columnCount(); ++i) {
        const db::Value v = row ? q.value(i) : db::Value();
        if (const auto* d = std::get_if<db::Decimal>(&v)) out << d->rescaled(2).toString();
        else if (const auto* n = std::get_if<std::int64_t>(&v)) out << QString::number(*n);
        else out << QStringLiteral("0.00");
    }
    return out;
}

std::vector<std::pair<QString, QString>> totalsOf(const SectionResult& s)
{
    std::vector<std::pair<QString, QString>> out;
    // Walks only as far as both vectors reach, and leaves out fields without a total. For example,
    // fields [ITEMNO, QTY, AMOUNT] with totals [none, 12.5, 300] give two pairs, each value
    // formatted by its own column.
    for (std::size_t c = 0; c < s.fields.size() && c < s.totals.size(); ++c)
        if (s.totals[c])
            out.push_back({s.fields[c].totalCaption.isEmpty() ? s.fields[c].caption : s.fields[c].totalCaption,
                           tools::formatCell(s.table.columns[c], *s.totals[c])});
    return out;
}

int ReportResult::rowCount() const
{
    int n = 0;
    for (const SectionResult& s : sections) n += int(s.table.rows.size());
    return n;
}

QDate parseReportDate(const QString& text)
{
    const QString t = text.trimmed();
    // The formats are tried in this order and the first valid date wins. Single-digit months and
    // days are accepted, so "2/3" parts need no leading zeros.
    for (const char* format : {"yyyy/M/d", "yyyy-M-d", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    return {};
}

std::optional<Refusal> checkParameters(const core::Session& s, const ReportDef& r, const Parameters& p)
{
    // Checks stop at the first failure, and the field name tells the screen where to put the
    // focus.
    if (r.hasAsk(AskDate1) && !p.DATE1.isValid()) return Refusal{text::badDate(), QStringLiteral("DATE1")};
    if (r.hasAsk(AskDate2) && !p.DATE2.isValid()) return Refusal{text::badDate(), QStringLiteral("DATE2")};
    if (r.hasAsk(AskPeriod) && p.DATE2 < p.DATE1) return Refusal{text::badDate(), QStringLiteral("DATE1")};
    db::Transaction tr(*s.MainDB);
    // Choosing "all items" on a report that offers it turns off both the range order check and the
    // on-file checks for the two ends.
    const bool range = r.hasAsk(AskItemRange) && !(r.hasAsk(AskAll) && p.all);
    // Item numbers are compared as text after trimming, so "A10" sorts before "A9" and counts as a
    // reversed range.
    if (range && p.ITEMNO2.trimmed() < p.ITEMNO1.trimmed()) return Refusal{text::reversedRange(), QStringLiteral("ITEMNO2")};
    const QString itemSql = QStringLiteral("select 1 from STOCK where ITEMNO = :K");
    // A single item is checked only when the report asks for the first item without the second. A
    // range checks both ends, the first here and the second below.
    if ((range || (r.hasAsk(AskItem1) && !r.hasAsk(AskItem2))) && !onFile(tr, itemSql, p.ITEMNO1.trimmed()))
        return Refusal{masters::text::itemNotFound(), QStringLiteral("ITEMNO1")};
    if (range && !onFile(tr, itemSql, p.ITEMNO2.trimmed())) return Refusal{masters::text::itemNotFound(), QStringLiteral("ITEMNO2")};
    if (r.hasAsk(AskAccount) && !onFile(tr, QStringLiteral("select 1 from ACCT where ACCTNO = :K"), p.ACCTNO1.trimmed()))
        return Refusal{s.msg.mNoAct.isEmpty() ? QStringLiteral("رقم الحساب غير موجود") : s.msg.mNoAct, QStringLiteral("ACCTNO1")};
    if (r.hasAsk(AskMainAccount) && !onFile(tr, QStringLiteral("select 1 from MACT where MACTNO = :K"), p.MACTNO1.trimmed()))
        return Refusal{QStringLiteral("رقم الحساب الرئيسي غير موجود"), QStringLiteral("MACTNO1")};
    if (r.hasAsk(AskSalesman) && !onFile(tr, QStringLiteral("select 1 from SALREP where SALRID = :K"), p.SALRID.trimmed()))
        return Refusal{masters::text::salesmanNotFound(), QStringLiteral("SALRID")};
    tr.commit();
    return std::nullopt;
}

QString nextAccount(const core::Session& s, const QString& acctNo)
{
    db::Transaction tr(*s.MainDB);
    // Returns the smallest account number greater than the trimmed one, and an empty string when
    // none is greater.
    const QString next = lookup(tr, QStringLiteral("select first 1 ACCTNO from ACCT where ACCTNO > :K order by ACCTNO"), acctNo.trimmed());
    tr.commit();
    return next;
}

ReportResult runReport(const core::Session& s, const ReportDef& r, const Parameters& given)
{
    Parameters p = given;
    bool numeric = false;
    // When CurrYr is a positive number, the year bounds become the first and last days of that
    // year. Otherwise the bounds passed in are kept.
    const int year = s.CurrYr.toInt(&numeric);
    if (numeric && year > 0) {
        p.yearStart = QDate(year, 1, 1);
        p.yearEnd = QDate(year, 12, 31);
    }
    ReportResult out;
    out.className = r.className;
    out.title = r.title;
    out.figuresPerRow = r.figuresPerRow;
    db::Transaction tr(*s.MainDB);
    const auto iso = [](const QString& t) { return tools::isolate(t); };
    // A report's own print title replaces the date line. A period report shows both dates, and a
    // one-date report shows just DATE1.
    if (r.printTitle) out.printTitle = r.printTitle(p); // it names the period
    else if (r.hasAsk(AskPeriod))
        out.parameterLines << QStringLiteral("من: ") + iso(shown(p.DATE1)) + QStringLiteral("    إلى: ") + iso(shown(p.DATE2));
    else if (r.hasAsk(AskDate1))
        out.parameterLines << QStringLiteral("التاريخ: ") + iso(shown(p.DATE1));
    if (r.hasAsk(AskItemRange)) {
        // With "all items" chosen, one line says so instead of the two item numbers.
        out.parameterLines << ((r.hasAsk(AskAll) && p.all) ? QStringLiteral("جميع الأصناف")
                                                           : QStringLiteral("من صنف: ") + iso(p.ITEMNO1.trimmed()) +
                                                                 QStringLiteral("    إلى صنف: ") + iso(p.ITEMNO2.trimmed()));
    } else if (r.hasAsk(AskItem1)) {
        // The item's description is looked up in the same transaction and is empty when the item
        // is not on file.
        out.parameterLines << QStringLiteral("الصنف: ") + iso(p.ITEMNO1.trimmed()) + QStringLiteral(" ") +
                                  lookup(tr, QStringLiteral("select DESCR from STOCK where ITEMNO = :K"), p.ITEMNO1.trimmed());
    }
    if (r.hasAsk(AskAccount))
        out.parameterLines << QStringLiteral("الحساب: ") + iso(p.ACCTNO1.trimmed()) + QStringLiteral(" ") +
                                  lookup(tr, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = :K"), p.ACCTNO1.trimmed());
    if (r.hasAsk(AskSalesman))
        out.parameterLines << QStringLiteral("المندوب: ") + iso(p.SALRID.trimmed()) + QStringLiteral(" ") +
                                  lookup(tr, QStringLiteral("select NAME from SALREP where SALRID = :K"), p.SALRID.trimmed());
    if (r.hasAsk(AskGroup) && !p.ARTNO.trimmed().isEmpty()) out.parameterLines << QStringLiteral("المجموعة: ") + iso(p.ARTNO.trimmed());
    // Each choice shows the caption of the chosen value. An index with no caption falls back to
    // the caption of the initial value.
    for (const Choice& c : r.choices)
        out.parameterLines << c.caption + QStringLiteral(": ") + c.values.value(p.choice(c.key, c.initial), c.values.value(c.initial));

    // Without right R21, fields marked as costs are dropped before the columns are built. The
    // grid, the totals and the CSV then all leave them out.
    const bool costs = s.allowed(core::Right::R21);
    for (const Section& section : r.sections) {
        SectionResult sr;
        sr.title = section.title;
        for (const Field& f : section.fields)
            if (costs || !f.costs) sr.fields.push_back(f);
        for (const Field& f : sr.fields) sr.table.columns.push_back(columnOf(f));
        db::Query q(tr, section.sql(p));
        bindParameters(q, s, p);
        q.execute();
        std::vector<std::int64_t> sums(sr.fields.size(), 0);
        std::vector<int> at; // the fields' columns
        for (const Field& f : sr.fields) {
            // Columns are found by name once per section. A field the statement does not return
            // stops the whole report with a DbError.
            at.push_back(q.columnIndex(f.name));
            if (at.back() < 0) throw db::DbError(QStringLiteral("unknown column %1").arg(f.name));
        }
        while (q.next()) {
            tools::Row row;
            row.reserve(sr.fields.size());
            for (std::size_t i = 0; i < sr.fields.size(); ++i) {
                row.push_back(cellOf(q, at[i], sr.fields[i]));
                db::Decimal d;
                // Totals are kept as integer units at the field's scale to avoid float drift. For
                // example, money cells 1.25 and 2.50 add 125 + 250 = 375 units.
                if (sr.fields[i].total && tools::cellDecimal(sr.table.columns[i], row.back(), &d)) sums[i] += d.units;
            }
            sr.table.rows.push_back(std::move(row));
        }
        for (std::size_t i = 0; i < sr.fields.size(); ++i) {
            const Field& f = sr.fields[i];
            // The units are turned back into a decimal at the kind's scale, so 375 money units
            // become 3.75. Integer fields use scale 0, and a field without a total gets nullopt.
            sr.totals.push_back(f.total ? std::optional<db::Decimal>(db::Decimal(sums[i], f.kind == ColumnKind::Money ? 2
                                                                                         : f.kind == ColumnKind::Qty ? 4
                                                                                                                     : 0))
                                        : std::nullopt);
        }
        out.sections.push_back(std::move(sr));
    }
    // The finish hook sees the filled sections and the same transaction, and can add figures from
    // further statements before the commit.
    if (r.finish) r.finish(tr, s, p, out);
    tr.commit();
    out.chart = chartOf(r, out.sections, p);
    if (r.chart) out.chartSection = r.chart->section;
    return out;
}

namespace {

// "2026/03" -> the first of that month; invalid for any other text.
QDate monthOf(const QString& label)
{
    const QStringList parts = label.split(QLatin1Char('/'));
    bool y = false, m = false;
    // The text needs exactly two parts split on '/', both numeric. A month outside 1 to 12 yields
    // an invalid QDate.
    const QDate d = parts.size() == 2 ? QDate(parts[0].toInt(&y), parts[1].toInt(&m), 1) : QDate();
    return y && m ? d : QDate();
}

// The month is zero-padded to two digits, so monthOf can read the label back.
QString monthLabel(const QDate& d) { return QStringLiteral("%1/%2").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')); }

} // namespace

std::optional<tools::Chart> chartOf(const ReportDef& r, const std::vector<SectionResult>& sections, const Parameters& p)
{
    // Gives no chart when the entry has none, when its section index is outside the result, or
    // when that grid is empty.
    if (!r.chart || r.chart->section < 0 || std::size_t(r.chart->section) >= sections.size()) return std::nullopt;
    const SectionResult& sr = sections[std::size_t(r.chart->section)];
    if (sr.table.rows.empty()) return std::nullopt;
    // Looks fields up among the shown fields, so a cost field hidden from the operator is simply
    // not found.
    const auto column = [&](const QString& name) {
        for (std::size_t i = 0; i < sr.fields.size(); ++i)
            if (sr.fields[i].name == name) return int(i);
        return -1;
    };
    const int label = column(r.chart->labelField);
    if (label < 0) return std::nullopt;
    const auto labelOf = [&](const tools::Row& row) {
        return std::size_t(label) < row.size() ? tools::formatCell(sr.table.columns[std::size_t(label)], row[std::size_t(label)]) : QString();
    };
    // The categories, each with its row (or none).
    tools::Chart c;
    std::vector<const tools::Row*> rowOf;
    if (r.chart->everyMonth) {
        QMap<QDate, const tools::Row*> byMonth;
        for (const tools::Row& row : sr.table.rows)
            if (const QDate m = monthOf(labelOf(row)); m.isValid()) byMonth.insert(m, &row);
        // The month axis spans the asked period when there is one, or else the open year. It is
        // widened to take in every month that has a row.
        const bool period = r.hasAsk(AskPeriod) && p.DATE1.isValid() && p.DATE2.isValid();
        QDate first = period ? p.DATE1 : p.yearStart, last = period ? p.DATE2 : p.yearEnd;
        if (!byMonth.isEmpty()) {
            if (!first.isValid() || byMonth.firstKey() < first) first = byMonth.firstKey();
            if (!last.isValid() || byMonth.lastKey() > last) last = byMonth.lastKey();
        }
        if (!first.isValid() || !last.isValid()) return std::nullopt;
        // Months are stepped from the first of the first month while that date is not after the
        // last date. A last date inside a month still includes that month.
        for (QDate m(first.year(), first.month(), 1); m <= last; m = m.addMonths(1)) {
            c.labels << monthLabel(m);
            rowOf.push_back(byMonth.value(m, nullptr));
        }
    } else {
        for (const tools::Row& row : sr.table.rows) {
            c.labels << labelOf(row);
            rowOf.push_back(&row);
        }
    }
    for (const ChartDef::Series& def : r.chart->series) {
        const int k = column(def.field);
        // A series whose field is not shown is skipped. If every series is skipped, there is no
        // chart.
        if (k < 0) continue; // a cost field the operator may not see
        tools::ChartSeries series;
        series.name = sr.fields[std::size_t(k)].caption;
        series.line = def.line;
        double carried = 0;
        for (const tools::Row* row : rowOf) {
            db::Decimal d;
            // A row without a usable number sets the value to 0. A month without a row keeps the
            // last value only for a running series, so rows in months 1 and 3 make month 2 repeat
            // month 1's value.
            if (row && std::size_t(k) < row->size() && tools::cellDecimal(sr.table.columns[std::size_t(k)], (*row)[std::size_t(k)], &d))
                carried = d.toDouble();
            else if (row || !def.running)
                carried = 0;
            series.values.push_back(carried);
        }
        c.series.push_back(std::move(series));
    }
    if (c.series.empty()) return std::nullopt;
    return c;
}

tools::Document layoutReport(const core::Session& s, const ReportResult& r)
{
    tools::Document doc;
    for (std::size_t i = 0; i < r.sections.size(); ++i) {
        const SectionResult& sr = r.sections[i];
        tools::ListReport l;
        l.firmName = s.mFirmN.trimmed();
        l.address = s.mAddrs.trimmed();
        l.telephone = s.mTelNo.trimmed();
        l.userName = s.UNM;
        // The print title, when there is one, replaces the title. A section's own title is added
        // after a dash.
        const QString title = r.printTitle.isEmpty() ? r.title : r.printTitle;
        l.title = sr.title.isEmpty() ? title : title + QStringLiteral(" - ") + sr.title;
        l.parameters = r.parameterLines;
        l.table = sr.table;
        // The closing figures go only under the last grid.
        if (i + 1 == r.sections.size()) {
            l.closingLines = r.figures;
            if (r.figuresPerRow > 0) l.closingPerLine = r.figuresPerRow;
        }
        if (r.chart && int(i) == r.chartSection) l.chart = *r.chart;
        int width = 0;
        for (const tools::Column& c : sr.table.columns) width += tools::displayWidthOf(c);
        // Landscape is used when the summed display widths of a grid's columns exceed 110. Each
        // grid decides this on its own.
        if (width > 110) l.setup.orientation = QPageLayout::Landscape;
        tools::Document part = tools::layoutList(l);
        // The first grid's document keeps its own settings and is given the report title. Later
        // grids add only their pages.
        if (i == 0) {
            doc = std::move(part);
            doc.title = r.title;
        } else {
            for (tools::Page& page : part.pages) doc.pages.push_back(std::move(page));
        }
    }
    return doc;
}

QString csvText(const ReportResult& r)
{
    QString out;
    for (std::size_t i = 0; i < r.sections.size(); ++i) {
        const SectionResult& sr = r.sections[i];
        if (i > 0) out += QLatin1Char('\n');
        QStringList header;
        // The header uses the fields' names, not their captions.
        for (const Field& f : sr.fields) header << f.name;
        out += core::csvLine(header) + QLatin1Char('\n');
        for (const tools::Row& row : sr.table.rows) {
            QStringList cells;
            for (std::size_t c = 0; c < sr.fields.size(); ++c) {
                // A row shorter than the fields gives empty cells. Dates are written as ISO text,
                // and everything else is formatted by its column.
                const tools::Cell& v = c < row.size() ? row[c] : tools::Cell();
                if (const auto* d = std::get_if<QDate>(&v)) cells << d->toString(Qt::ISODate);
                else cells << tools::formatCell(sr.table.columns[c], v);
            }
            out += core::csvLine(cells) + QLatin1Char('\n');
        }
    }
    return out;
}

QString writeReportXlsx(const ReportResult& r, const QString& path)
{
    // A result with zero grids, or with more than one, is refused with a message naming the report
    // and its grid count, and no file is written.
    if (r.sections.size() != 1) return QStringLiteral("%1 has %2 grids: write it as CSV or PDF").arg(r.className).arg(r.sections.size());
    tools::XlsxOptions o;
    o.sheetName = r.className;
    o.sumRow = true;
    o.autoFit = true;
    // The workbook gets one sheet, named after the report's class, with a sum row and fitted
    // column widths.
    return tools::writeXlsx(path, r.sections.front().table, o);
}

} // namespace kv::reports
