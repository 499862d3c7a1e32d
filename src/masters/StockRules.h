#pragma once
// How documents change an item's running quantities and cost: the one place every document
// (purchase, issue, sales, return, opening balances) calls, inside the document's own
// transaction, once per document line.
//
//   db::Transaction tr(*session.MainDB);
//   ... write the document header and lines ...
//   masters::StockLine line{itemNo, uIndex, qty, unitCost, lineTotal, invoiceDate};
//   masters::applyStockEffect(tr, masters::StockSettings::from(session),
//                             masters::DocKind::Purchase, masters::Direction::Save, line);
//   tr.commit();   // a DbError with isBusy(): roll back the whole save and retry or report
//
// Each call is ONE in-database UPDATE of the item's row with increments, so two workstations
// saving lines of the same item never lose an update: the second one fails at once as busy
// (no-wait transactions) instead of overwriting the first. The cost rules need the on-hand
// quantity before the change; the UPDATE computes them from the old column values (Firebird
// evaluates every SET expression on the row as it was before the statement). A line whose item
// does not exist changes nothing (the call returns false).
//
// Units: STOCK counts in small units. A line in the large unit (UINDEX 1) has base quantity
// qty × QUNITS and cost per small unit unitCost / QUNITS; in the small unit (UINDEX 2) both are
// the line's own. The item's QUNITS is read by the UPDATE itself; a QUNITS of 0 (or less) counts
// as 1. A line may carry its own base quantity and value (below). UCOST is written with two
// decimals, rounded half away from zero, once: the cost per small unit and c × Q are carried
// unrounded until then.
#include "core/Money.h"
#include "db/Batch.h"
#include <QDate>
#include <QHash>
#include <QStringList>
#include <optional>
#include <QString>

namespace kv::core { struct Session; }
namespace kv::db {
class Batch;
class Transaction;
}

namespace kv::masters {

// Quantities kept in STOCK (QTYIN ... ONHAND, FSTOCK, QUNITS): NUMERIC(18,2).
using StockQty = core::Fixed<2>;

enum class DocKind {
    Purchase,       // purchase invoice
    Issue,          // issue voucher
    Sale,           // sales invoice (items of group "LB" are not stock-tracked)
    Return,         // return voucher (never deleted)
    OpeningBalance, // opening stock balances: Save posts, Delete un-posts
};

enum class Direction { Save, Delete };

enum class CostMethod {
    Average, // gCostPr "1" (and anything that is not "2")
    Last,    // gCostPr "2"
};

struct StockSettings {
    CostMethod cost = CostMethod::Average;
    static StockSettings from(const core::Session& s);
};

// One document line as the stock rules need it.
struct StockLine {
    QString itemNo;
    int uIndex = 2;          // 1 large unit, 2 small unit
    core::Qty qty;           // the line's quantity, in its unit
    core::Price unitCost;    // the line's unit cost, in its unit (purchase cost, or the cost
                             // carried by a sales / issue / return / opening-balance line)
    core::Money lineTotal;   // V: the line total (LTOTAL)
    QDate docDate;           // the document's date: LQTYIN (purchase), LQTYSOLD (sale), SLDATE (return)
    QDate expiry;            // purchase lines: the line's expiry date, invalid when none
    // What the line itself stored, when it did: its base quantity (QIN, QSOLD, ...), which a
    // delete must take back even after QUNITS was edited on the card, and which opening stock
    // keeps in whole small units; and its value in place of c × Q (sales delete, return,
    // opening balances). Without them both are derived from the item's current QUNITS.
    std::optional<core::Qty> baseQty;
    std::optional<core::Money> value;
    // The small units in the line's large unit when the line brings its own (an opening stock
    // row counts in the pack size it was typed with); without it, the item's QUNITS.
    std::optional<core::Money> units;
};

// The item totals the lines give (each line's base quantity to the cent, as the saves add it),
// rebuilt in one statement (maintenance): QTYIN = the purchase
// lines' QIN, QTYOUT = the issue lines' QOUT, QTYSOLD = the sales lines' QSOLD (0 for an "LB"
// item), QTYRET = the return lines' QRET, ONHAND = QTYIN - QTYOUT - QTYSOLD + QTYRET, TOTCOST =
// the purchase lines' values (QTYIN x UCOST, each rounded to the cent; an opening stock line's
// by openingValue); an item without lines
// gets zeros, and a QUNITS of 0 becomes 1 first. Returns the number of items that changed.
int rebuildItemTotals(db::Transaction& tr);
// The items whose figures differ from what rebuildItemTotals would give, by number.
QStringList itemsOffTheirLines(db::Transaction& tr);
// Every item's cost as the saves leave it: its lines gone through again in the order they reached
// the item (STKSEQ, below), each by the rule its save applied (applyStockEffect): purchases,
// opening stock and returns by the incoming rule of the firm's cost method, issues and sales only
// moving the quantity on hand. The walk starts at nothing on hand and no cost. Items without a
// line that brings a cost keep theirs. Lines written before STKSEQ existed come first, by date,
// then opening stock, purchases, returns, issues and sales, then number. What the lines no longer
// show is not seen: a deleted document, a cost typed on the item card, or a cost edit of a
// purchase invoice (which sets the item's cost whatever the rule; its line's new cost is walked as
// if it had been saved so). Returns the number of items whose cost changed.
int rebuildCosts(db::Transaction& tr, const StockSettings& settings);

// The value an opening stock line (purchase invoice 1) brings: its large unit's cost times its
// base quantity divided by its pack size, rounded once to the cent. The line keeps its quantity in
// large units (QTYIN, four decimals) but not its pack size: it is the item's QUNITS when that gives
// the line's QTYIN again, else QIN / QTYIN. As SQL over expressions for the line's UCOST, QTYIN
// and QIN and its item's QUNITS, and in C++.
QString openingUnitsSql(const QString& qtyIn, const QString& qin, const QString& itemUnits);
QString openingValueSql(const QString& cost, const QString& qtyIn, const QString& qin, const QString& itemUnits);
core::Money openingUnits(core::Qty qtyIn, core::Qty qin, core::Qty itemUnits);
core::Money openingValue(core::Price largeUnitCost, core::Qty qin, core::Money units);

// Applies the effect of one line. Returns true when the item exists and was updated, false when
// nothing changed (no such item, or an "LB" item on a sales invoice). Throws db::DbError on a
// database failure (isBusy() when another transaction holds the item row); nothing of the call
// remains then, and the caller rolls back its transaction.
//
// Effects (Q base quantity, V line total, c cost per small unit):
//   Purchase  save:   QTYIN+=Q ONHAND+=Q TOTCOST+=V, UCOST incoming (value V) when c>0,
//                     LQTYIN:=date, EDATE:=the line's expiry when the item has none or a later one
//             delete: QTYIN-=Q ONHAND-=Q TOTCOST-=V, UCOST reversal
//   Issue     save:   QTYOUT+=Q ONHAND-=Q OUTCOST+=V
//             delete: QTYOUT-=Q ONHAND+=Q OUTCOST-=V, UCOST incoming (value V)
//   Sale      save:   QTYSOLD+=Q ONHAND-=Q OUTCOST+=V, LQTYSOLD:=date when later   (not "LB")
//             delete: QTYSOLD-=Q ONHAND+=Q OUTCOST-=V, UCOST incoming (value c×Q)  (not "LB")
//   Return    save:   QTYRET+=Q ONHAND+=Q OUTCOST-=V, UCOST incoming (value c×Q) when c>0,
//                     QUNITS 0 -> 1, SLDATE (see below)
//             delete: refused (std::logic_error): return vouchers are not deleted
//   Opening   save:   QTYIN+=Q ONHAND+=Q TOTCOST+=c×Q, UCOST incoming (value c×Q) when c>0,
//                     QUNITS 0 -> 1
//             delete: QTYIN-=Q ONHAND-=Q TOTCOST-=qty×unitCost (the line's value when it carries one)
// Incoming rule: average cost: ONHAND (before) > 0 ? (UCOST×ONHAND + value)/(ONHAND+Q) : c;
//                last cost: c.
// Reversal rule: average cost: R = ONHAND (before) - Q; R > 0 ? (UCOST×ONHAND - V)/R : 0;
//                last cost: unchanged.
// SLDATE (return save) marks since when the item has been below its re-order level: after the
// update, when the on-hand quantity in large units is below MINSTOCK it keeps its date or takes
// the voucher's date, otherwise it is cleared.
bool applyStockEffect(db::Transaction& tr, const StockSettings& settings, DocKind kind, Direction direction,
                      const StockLine& line);
inline bool applyStockEffect(db::Transaction& tr, const core::Session& s, DocKind kind, Direction direction,
                             const StockLine& line)
{
    return applyStockEffect(tr, StockSettings::from(s), kind, direction, line);
}

// The same effect queued into a batch of statements (db/Batch.h), sent with the document's other
// statements in few round trips. Whether the item existed is not known then.
void queueStockEffect(db::Batch& batch, const StockSettings& settings, DocKind kind, Direction direction,
                      const StockLine& line);

// The cost rule of one line as SQL over the item row before it (ONHAND, UCOST, QUNITS) and the
// line's parameters (:UINDEX, :QTY, :UCOSTL, :V, :QBASE, :CQ, :UNITS as stockUpdate binds them):
// the UPDATE sets UCOST with it, and the maintenance walks the lines with it.
struct CostRule {
    QString quantity; // the base quantity as STOCK counts it (two decimals)
    QString unitCost; // the cost of one small unit, unrounded; the line brings a cost when it is above 0
    QString cost;     // UCOST after the line; empty when the line leaves it alone
};
CostRule costRule(const StockSettings& settings, DocKind kind, Direction direction, const StockLine& line);

// The UPDATE of STOCK behind both: SET and WHERE with :NAME parameters, and their values.
struct StockUpdate {
    QString set;
    QString where;
    db::Params params;
};
StockUpdate stockUpdate(const StockSettings& settings, DocKind kind, Direction direction, const StockLine& line);

// QUNITS of each item on file among `itemNos` (trimmed), read in a few statements.
QHash<QString, core::Qty> unitsOfItems(db::Transaction& tr, const QStringList& itemNos);

// Pure helpers the screens reuse (the same conversions the UPDATE does).
// QUNITS used for conversions: the item's QUNITS, or 1 when it is 0 or less.
core::Qty effectiveUnits(core::Qty qUnits);
// The line's quantity in small units: qty × QUNITS for UINDEX 1, qty otherwise.
core::Qty baseQuantity(core::Qty qty, int uIndex, core::Qty qUnits);
// The line's cost of one small unit, to four decimals: unitCost / QUNITS for UINDEX 1,
// unitCost otherwise. (The stock rules themselves carry it unrounded.)
core::Price costPerSmallUnit(core::Price unitCost, int uIndex, core::Qty qUnits);
// Whether a line's base quantity is one the item's quantities keep (StockQty, two decimals): a
// line of more would store what the stock does not move by (26.9640 pieces against 26.96).
inline bool keptByStock(core::Qty base) { return base == base.round<StockQty::scale>().round<core::Qty::scale>(); }

} // namespace kv::masters
