#pragma once
// The one runner of the report catalogue (Catalogue.h): checks a report's parameters as its screen
// does, runs its statements in one read-committed transaction, and gives the result grids with
// their totals; lays the result out for printing, and writes it as CSV or an Excel workbook. The
// report screen and "kvadmin report" both go through here, so what is scripted is what is seen.
//
//   reports::Parameters p;  p.DATE1 = ...; p.DATE2 = ...;
//   if (auto why = reports::checkParameters(session, *def, p)) { show(why->message); focus(why->field); }
//   reports::ReportResult r = reports::runReport(session, *def, p);
//   tools::Document doc = reports::layoutReport(session, r);
//   QString csv = reports::csvText(r);
#include "reports/Catalogue.h"
#include "db/Decimal.h"
#include "tools/Chart.h"
#include "tools/Page.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kv::core { struct Session; }
namespace kv::db { class Query; class Transaction; }

namespace kv::reports {

struct Refusal {
    QString message;
    QString field; // "DATE1", "ITEMNO2", "ACCTNO1", ...
};

// In order: the period (both dates, the first not after the second: "التاريخ غير صحيح."), the
// item range ("الرقم الثاني يجب أن يكون أكبر من الأول"; each number on file, "رقم الصنف غير
// موجود"), the account ("رقم الحساب غير موجود"), the main account, the salesman ("رقم المندوب غير
// موجود"). Unasked parameters are not looked at. nullopt: the report may run.
std::optional<Refusal> checkParameters(const core::Session& s, const ReportDef& r, const Parameters& p);

// A date as the report screens and the command line take it: yyyy/mm/dd, yyyy-mm-dd or
// dd/mm/yyyy; invalid otherwise.
QDate parseReportDate(const QString& text);

struct SectionResult {
    QString title;
    std::vector<Field> fields;     // those shown: without the cost fields for an operator without R21
    tools::Table table;            // the grid's rows, one column per field
    std::vector<std::optional<db::Decimal>> totals; // per field: the sum of a total field
};

struct ReportResult {
    QString className, title;
    QString printTitle;            // the print's title; empty: the title
    QStringList parameterLines;    // what the print says the report was run for
    std::vector<SectionResult> sections;
    std::vector<std::pair<QString, QString>> figures; // caption and value under the grids, in order
    int figuresPerRow = 0;         // ReportDef::figuresPerRow
    std::optional<tools::Chart> chart; // the entry's chart of its grid `chartSection`, when it has rows
    int chartSection = 0;
    int rowCount() const;          // all sections
};

// The totals under a grid as the screen shows them: each total field's name (its totalCaption,
// else its caption) and its sum.
std::vector<std::pair<QString, QString>> totalsOf(const SectionResult& s);

// Binds a report statement's named parameters (Catalogue.h) from the parameters and the session.
void bindParameters(db::Query& q, const core::Session& s, const Parameters& p);
// The one row of sums a figure statement gives, each as text: money "0.00", counts as they are,
// "0.00" for an empty sum. For the entries' figures (ReportDef::finish).
QStringList figuresOf(db::Transaction& tr, const core::Session& s, const Parameters& p, const QString& sql);

// The account number after `acctNo` in order; empty after the last.
QString nextAccount(const core::Session& s, const QString& acctNo);

// Runs a checked report in one transaction on the open year.
ReportResult runReport(const core::Session& s, const ReportDef& r, const Parameters& p);

// The entry's chart of a result's rows over the period of `p`; nullopt without a chart or without rows.
std::optional<tools::Chart> chartOf(const ReportDef& r, const std::vector<SectionResult>& sections, const Parameters& p);

// The printed report: the firm's heading, the title, the parameter lines, each grid with its
// totals and the chart under its grid, page numbers; A4, landscape when the columns need it.
tools::Document layoutReport(const core::Session& s, const ReportResult& r);

// CSV: a header line of the fields' names, then the rows, numbers with '.' and their fixed
// decimals, dates yyyy-mm-dd; several grids one after the other with an empty line between.
QString csvText(const ReportResult& r);
// An Excel workbook of a one-grid result, with a sum row (tools/XlsxExport.h); error text or empty.
QString writeReportXlsx(const ReportResult& r, const QString& path);

namespace text {
inline QString badDate() { return QStringLiteral("التاريخ غير صحيح."); }
inline QString reversedRange() { return QStringLiteral("الرقم الثاني يجب أن يكون أكبر من الأول"); }
inline QString nothingToPrint() { return QStringLiteral("لا توجد بيانات لطباعتها"); }
} // namespace text

} // namespace kv::reports
