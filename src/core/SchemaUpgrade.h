#pragma once
// Brings an older year database up to the current columns (AddFields).
namespace kv::db { class Connection; class Transaction; }

namespace kv::core {

// Adds what an older year database lacks: CCENT.CENTGNO; ACCT.TEL2 and ISSMS (placed at
// positions 6 and 21); TRANS.CENTGNO (position 13), ZGT_TRANS.CENTGNO and the CCENTG table;
// the item search's table ITEMSRCH with its index and the trigger on STOCK, filled from STOCK;
// the items' monthly and yearly figures ITEMMON and ITEMYEAR with the triggers on the line
// tables, filled from the lines; the lines' order of arrival STKSEQ on the four line tables with
// its generator and triggers, and the purchase line's typed cost TRANS1D.FCOST.
// Each piece is checked on its own, so a run that stopped half way is completed by the next
// one, and a second run changes nothing. Errors of the server (e.g. no right to alter) are thrown.
void upgradeYearDatabase(db::Connection& year);

// Adds what an older system database lacks: the operators' password hash and failed-login
// columns of SUSERS (PWHASH, PWFAILS, PWFAILAT); the table NEWYR of the new years under way.
void upgradeSystemDatabase(db::Connection& main);

// The items' monthly figures (ITEMMON, year.sql) rebuilt from the line tables, and their yearly
// ones (ITEMYEAR) from the months: rows that differ are corrected, missing ones added, rows with
// figures but no lines left removed (a row of zeros, what deleting a month's last line leaves,
// stays). Returns the number of rows corrected, months and years. The maintenance runs it; the
// upgrade fills the tables with it.
int rebuildItemMonths(db::Transaction& tr);

// A document save's line figures gathered in its transaction and added to ITEMMON and ITEMYEAR
// once, before it commits (ZGT_ITEMMON, ITEMMON_FLUSH in year.sql): gatherItemMonths before the
// lines are written, addGatheredItemMonths after. A transaction that does not gather adds each
// line as it is written.
void gatherItemMonths(db::Transaction& tr);
void addGatheredItemMonths(db::Transaction& tr);

// ITEMMON's figures: per figure its column, SQL type, the line table it comes from and its value
// on one line of that table (the rebuild and the reports read the lines through these). Of the
// purchase lines those of the opening stock are not counted (kItemMonthPurchases).
struct ItemFigure {
    const char* name;
    const char* type;
    const char* table;
    const char* line;
};
inline constexpr ItemFigure kItemFigures[] = {
    {"QIN", "numeric(18,4)", "TRANS1D", "coalesce(QIN, 0)"},
    {"VIN", "numeric(18,4)", "TRANS1D", "coalesce(case when UCOST > 0 then cast(QTYIN * UCOST as numeric(18,4)) else 0 end, 0)"},
    {"QOUT", "numeric(18,4)", "TRANS2D", "coalesce(QOUT, 0)"},
    {"QSOLD", "numeric(18,4)", "TRANS3D", "coalesce(QSOLD, 0)"},
    {"NSOLD", "integer", "TRANS3D", "1"},
    {"SAMOUNT", "numeric(18,2)", "TRANS3D", "coalesce(AMOUNT, 0)"},
    {"SCOST", "numeric(18,6)", "TRANS3D", "coalesce(QTYSOLD * UCOST, 0)"},
    {"QRET", "numeric(18,4)", "TRANS4D", "coalesce(QRET, 0)"},
};
inline constexpr const char* kItemMonthTables[] = {"TRANS1D", "TRANS2D", "TRANS3D", "TRANS4D"};
inline constexpr const char* kItemMonthPurchases = "INVIN <> 1"; // on TRANS1D

} // namespace kv::core
