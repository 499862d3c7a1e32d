#pragma once
// The catalogue's entries by family, each in its own file; Catalogue.cpp puts them in menu order.
#include "reports/Catalogue.h"
#include <vector>

namespace kv::reports::entries {

// Customer account statements: the customer statement and the comprehensive one with its ageing.
ReportDef customerStatement();      // TAcRep1F
ReportDef comprehensiveStatement(); // TAcRep0F

// The VAT reports: sales, purchases, returns, one customer's sales.
std::vector<ReportDef> vatReports(); // TVatSalF, TVatPurF, TVatRetF, TClntSalF
// The warehouse report for a period.
ReportDef warehouseReport();         // TSPFinR2F

// An item's transactions, movement and months; a customer's items, an item's customers, a supplier's items.
std::vector<ReportDef> movementReports(); // TItmTrnF, TItmMovF, TItmMonF, TRSold1F, TRSold2F, TRPurch1F
// The salesmen's sales and collections, and the credit limits exceeded.
std::vector<ReportDef> salesmenReports(); // TSoldSR1F, TSoldSR2F, TSoldSR3F, TSalColF, TCrLimitF
// Income per day and cash movement for a period.
std::vector<ReportDef> dailyReports();    // TDaily2F, TDaily3F

// The day's income, customer accounts of a main account, commissions, collections by salesman,
// a salesman's customers' balances, one item's figures, the brief stock valuation.
std::vector<ReportDef> summaryReports(); // TDaily1F, TAcRep2F, TSalComF, TSalCol2F, TSalDRF, TItmSumF, TOnScrnF

// An entry with its class name, title (UTF-8), parameters and right.
ReportDef entry(const char* cls, const char* title, unsigned asks, std::optional<core::Right> right = std::nullopt);
// A statement that does not depend on the parameters' values (UTF-8).
std::function<QString(const Parameters&)> sql(const char* text);

// Field helpers shared by the entry files.
Field textField(const char* name, const char* caption, int width = 0);
Field wholeField(const char* name, const char* caption, int width = 8);
Field dateField(const char* name, const char* caption);
Field moneyField(const char* name, const char* caption, bool total = true, bool costs = false);
Field qtyField(const char* name, const char* caption, bool total = false, bool costs = false);

// The one value rule of stock, in every report that shows a stock value: an item's value is its
// quantity on hand (small units) times the cost of a small unit kept to the cent, as the stock
// rules keep UCOST, rounded to the cent; a stock value is the sum of its items' values.
QString unitCost(const QString& cost);                       // the cost to the cent
QString stockValue(const QString& qty, const QString& cost); // the item's value; `cost` to the cent

// The items' movements for a period as rows (K, WB, WI, figures...), for a report to sum by K:
// the whole calendar months inside it from ITEMMON (a row per item and month, year.sql; the
// whole year from ITEMYEAR, a row per item), the days at either end from the line tables. K is
// the item number as bytes (a cheap sort key). A row counts in the balance before DATE1 when WB
// is 1 and in the period when WI is 1: with `before` set, the year's months and days before the
// period come too; without it every row is in the period (WB 0, WI 1). The figures are ITEMMON's
// columns by
// name: QIN, VIN (the purchases but the opening stock), QOUT, QSOLD, NSOLD, SAMOUNT, SCOST, QRET.
// The days' dates are written into the statement; nothing is bound.
QString itemMovements(const Parameters& p, const QStringList& figures, bool before);

} // namespace kv::reports::entries
