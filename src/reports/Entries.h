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

// Field helpers shared by the entry files.
Field textField(const char* name, const char* caption, int width = 0);
Field wholeField(const char* name, const char* caption, int width = 8);
Field dateField(const char* name, const char* caption);
Field moneyField(const char* name, const char* caption, bool total = true, bool costs = false);
Field qtyField(const char* name, const char* caption, bool total = false, bool costs = false);

} // namespace kv::reports::entries
