#pragma once
// The catalogue of the list and analysis reports: each entry names its screen class, title, the
// right that opens it, the parameters it asks for, its choices, its result grids (the fields with
// their captions, kinds and totals, and the statement that fills them), how it prints and whether
// it exports. One runner (Runner.h) serves every entry, for the report screen and for
// "kvadmin report" alike.
//
//   const reports::ReportDef* r = reports::findReport("TInvRepF");
//   reports::Parameters p;
//   p.DATE1 = QDate(2026, 1, 1); p.DATE2 = QDate(2026, 1, 31);
//   if (auto why = reports::checkParameters(session, *r, p)) ...   // message, field to focus
//   reports::ReportResult res = reports::runReport(session, *r, p);
//
// The statements are set-based (GROUP BY, SUM with CASE, UNION ALL over the document kinds) and
// use the named parameters :DATE1, :DATE2, :ITEMNO1, :ITEMNO2, :ACCTNO1, :MACTNO1, :SALRID, :ARTNO,
// the session's :CUSTOMERS (the customers' ledger class) and :CASHACCT, and each choice by its key.
// Heavy statements group the line tables by item on an OCTETS copy of the item number (a sort key
// a quarter the size of the UTF-8 one) and leave out a date condition the whole year meets.
#include "core/Rights.h"
#include "tools/Table.h"
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kv::core { struct Session; }
namespace kv::db { class Transaction; }

namespace kv::reports {

struct ReportResult; // Runner.h

// The parameters a report asks for.
enum Ask : unsigned {
    AskDate1 = 1u << 0,
    AskDate2 = 1u << 1,
    AskItem1 = 1u << 2,
    AskItem2 = 1u << 3,
    AskAccount = 1u << 4,
    AskMainAccount = 1u << 5,
    AskSalesman = 1u << 6,
    AskGroup = 1u << 7,
    AskAll = 1u << 8, // "All": the item range is dropped
    AskPeriod = AskDate1 | AskDate2,
    AskItemRange = AskItem1 | AskItem2,
};

struct Parameters {
    QDate DATE1, DATE2;
    QString ITEMNO1, ITEMNO2, ACCTNO1, MACTNO1, SALRID, ARTNO;
    bool all = false;
    QMap<QString, QString> choices; // choice key -> the value chosen (its index as text)
    int choice(const QString& key, int otherwise = 0) const;
    // The open year's first and last day, set by the runner: every document of the year lies
    // between them, so a period that covers them needs no date condition.
    QDate yearStart, yearEnd;
    bool fromYearStart() const { return yearStart.isValid() && DATE1.isValid() && DATE1 <= yearStart; }
    bool toYearEnd() const { return yearEnd.isValid() && DATE2.isValid() && DATE2 >= yearEnd; }
};

struct Field {
    QString name;    // the grid's field, as the CSV header names it ("ITEMNO", "TOTVAL")
    QString caption; // the column title
    tools::ColumnKind kind = tools::ColumnKind::Text;
    int width = 0;      // characters; 0 = the kind's default
    bool total = false; // summed under the grid and in the print
    bool costs = false; // hidden from an operator without the cost right (R21)
    // The total's name under the grid when the column's caption does not tell it from another
    // total's (two totals of an invoice); empty: the caption.
    QString totalCaption = {};
};

// A choice between a few ways of running the report (radio buttons on the screen).
struct Choice {
    QString key;
    QString caption;
    QStringList values; // captions; the value is the index
    int initial = 0;
};

// One result grid.
struct Section {
    QString title; // over the grid when a report has several
    std::vector<Field> fields;
    std::function<QString(const Parameters&)> sql; // selects the fields by name, in any order
};

// A chart of one grid's rows beside it on the screen and under it in the print (tools/Chart.h):
// one category per row, named by `labelField`, and a series per value field.
struct ChartDef {
    struct Series {
        QString field;
        bool line = false;    // a line; otherwise bars
        bool running = false; // a balance carried from row to row: a month without a row keeps the one before
    };
    QString labelField;
    std::vector<Series> series;
    int section = 0;
    // The label is a month ("yyyy/MM") and every month of the period (the open year for a report
    // without one) is a category, those without a row too: a gap in time stays a gap on the axis.
    bool everyMonth = false;
};

struct ReportDef {
    QString className; // "TInvRepF"
    QString title;     // the screen's caption and the print's title
    // The print's title when it is not the screen's: a heading that names the period itself
    // (the print then has no period line of its own).
    std::function<QString(const Parameters&)> printTitle;
    std::optional<core::Right> right;
    unsigned asks = 0;
    std::vector<Choice> choices;
    std::vector<Section> sections;
    // Runs after the grids were filled, in the same transaction: the figures under the grids
    // (a statement's balances, an ageing), added to the result's `figures`.
    std::function<void(db::Transaction&, const core::Session&, const Parameters&, ReportResult&)> finish;
    // A report the screen opens for the selected row's item over the same period ("بيان حركة
    // الصـنف" on the warehouse report); empty: none.
    QString itemDrillDown;
    // A report the screen opens for the selected row's account (its ACCTNO), the account filled
    // in and the period left to the user (" كشـف حساب" on the salesman balances); empty: none.
    QString accountDrillDown;
    // The account field shows the account's payment period beside its name ("مهلة السداد: ").
    bool showsPaymentPeriod = false;
    std::optional<ChartDef> chart; // reports that are a series over time or over salesmen
    // Back proposes the account after the one just shown (one customer after another).
    bool nextAccountOnBack = false;
    int figuresPerRow = 0;     // the figures under the grids: so many a row (0: four on the screen, two in the print)
    bool printOptions = false; // through the print options; otherwise straight to the default printer
    bool exportable = false;   // "XLS"
    bool hasAsk(Ask a) const { return (asks & a) == unsigned(a); }
};

// Every entry, in menu order.
const std::vector<ReportDef>& catalogue();
// nullptr when there is none of that class name.
const ReportDef* findReport(const QString& className);

} // namespace kv::reports
