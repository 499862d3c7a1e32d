// The effect of one document line on its item, over a real year database: one table of cases,
// each naming the item before, the line, and the columns that change. Every column not named
// as changed must stay as it was.
#include "MastersFixture.h"
#include "masters/StockRules.h"
#include <QMap>

using namespace kv;
using masters::CostMethod;
using masters::Direction;
using masters::DocKind;
using core::Money;
using core::Price;
using core::Qty;

namespace {

// Every column compared after each case; any column a case does not name as changed must keep its
// value.
const QStringList kColumns = {"QTYIN",  "QTYOUT", "QTYSOLD", "QTYRET", "ONHAND",   "UCOST",  "TOTCOST",
                              "OUTCOST", "QUNITS", "LQTYIN",  "LQTYSOLD", "EDATE", "SLDATE"};
// Columns that hold dates, read and written as ISO text rather than as two-place decimals.
const QStringList kDateColumns = {"LQTYIN", "LQTYSOLD", "EDATE", "SLDATE"};

// "ONHAND=20 UCOST=1 EDATE=2026-06-01 SLDATE=null" -> column -> normalised text.
QMap<QString, QString> parseState(const QString& state)
{
    QMap<QString, QString> m;
    for (const QString& tok : state.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString col = tok.section(QLatin1Char('='), 0, 0);
        QString v = tok.section(QLatin1Char('='), 1);
        if (v != QLatin1String("null") && !kDateColumns.contains(col) && col != QLatin1String("ARTNO")) v = db::Decimal::parse(v, 2)->toString();
        m[col] = v;
    }
    return m;
}

// Case texts are parsed and dereferenced unchecked, so each must be a valid number.
Qty qty(const char* t) { return *Qty::parse(QString::fromLatin1(t)); }
Price price(const char* t) { return *Price::parse(QString::fromLatin1(t)); }
Money money(const char* t) { return *Money::parse(QString::fromLatin1(t)); }

// One row of kCases. before and after use the parseState format; after lists only the columns that
// change.
struct Case {
    const char* name;
    CostMethod cost;
    const char* before;      // item columns; QUNITS defaults to 1, ARTNO to "01"
    DocKind kind;
    Direction dir;
    // 1 is the large unit, multiplied by QUNITS; 2 is the small unit, taken as it stands. So
    // "purchase in the large unit" books 2 x 12 = 24.
    int uIndex;
    const char* lineQty;
    const char* unitCost;
    const char* lineTotal;
    const char* expiry;      // "" none
    // The LB-group sale cases set this false with an empty after, and the item must come out
    // unchanged.
    bool applies;            // false: nothing changes
    const char* after;       // the columns that change, with their new values
    const char* base = "";   // the base quantity the line carries ("" none)
    const char* value = "";  // the value the line carries in place of c x Q ("" none)
};

constexpr auto Avg = CostMethod::Average;
constexpr auto Last = CostMethod::Last;
constexpr auto Save = Direction::Save;
constexpr auto Del = Direction::Delete;
// The document date. The cases expect it in LQTYIN, LQTYSOLD or SLDATE wherever those change.
const char* const kDate = "2026-03-15";

// Average purchase: (20 x 1 + 60) / 40 = 2; with nothing or less than nothing on hand, UCOST takes
// the line's 3. Rounding half away from zero: (1 + 0.01) / 2 = 0.505 becomes 0.51. Sale deleted:
// (10 x 2 + 5 x 2.6) / 15 = 2.2. Return in the large unit: 1 x 2 = 2 units at 4 / 2 = 2, (4 x 1 +
// 2 x 2) / 6 = 1.33. SLDATE is stamped because 6 / 2 = 3 large units is below MINSTOCK 5.
const Case kCases[] = {
    // Purchase save: the incoming rule.
    {"purchase, average, on hand above 0", Avg, "QTYIN=20 ONHAND=20 UCOST=1", DocKind::Purchase, Save, 2, "20", "3", "60", "",
     true, "QTYIN=40 ONHAND=40 UCOST=2 TOTCOST=60 LQTYIN=2026-03-15"},
    {"purchase, average, nothing on hand", Avg, "UCOST=1", DocKind::Purchase, Save, 2, "20", "3", "60", "",
     true, "QTYIN=20 ONHAND=20 UCOST=3 TOTCOST=60 LQTYIN=2026-03-15"},
    {"purchase, average, on hand below 0", Avg, "QTYSOLD=5 ONHAND=-5 UCOST=1", DocKind::Purchase, Save, 2, "20", "3", "60", "",
     true, "QTYIN=20 ONHAND=15 UCOST=3 TOTCOST=60 LQTYIN=2026-03-15"},
    {"purchase, last cost", Last, "QTYIN=20 ONHAND=20 UCOST=1", DocKind::Purchase, Save, 2, "20", "3", "60", "",
     true, "QTYIN=40 ONHAND=40 UCOST=3 TOTCOST=60 LQTYIN=2026-03-15"},
    {"purchase without cost keeps UCOST", Avg, "QTYIN=20 ONHAND=20 UCOST=1", DocKind::Purchase, Save, 2, "5", "0", "0", "",
     true, "QTYIN=25 ONHAND=25 LQTYIN=2026-03-15"},
    {"purchase in the large unit", Avg, "QUNITS=12", DocKind::Purchase, Save, 1, "2", "36", "72", "",
     true, "QTYIN=24 ONHAND=24 UCOST=3 TOTCOST=72 LQTYIN=2026-03-15"},
    {"purchase, average rounded half away from zero", Avg, "QTYIN=1 ONHAND=1 UCOST=1", DocKind::Purchase, Save, 2, "1", "0.01", "0.01", "",
     true, "QTYIN=2 ONHAND=2 UCOST=0.51 TOTCOST=0.01 LQTYIN=2026-03-15"},
    {"purchase, last cost of a small unit rounded", Last, "QUNITS=8", DocKind::Purchase, Save, 1, "1", "0.2", "0.2", "",
     true, "QTYIN=8 ONHAND=8 UCOST=0.03 TOTCOST=0.2 LQTYIN=2026-03-15"},
    {"purchase with an earlier expiry", Avg, "EDATE=2026-06-01", DocKind::Purchase, Save, 2, "1", "2", "2", "2026-04-01",
     true, "QTYIN=1 ONHAND=1 UCOST=2 TOTCOST=2 LQTYIN=2026-03-15 EDATE=2026-04-01"},
    {"purchase with a later expiry", Avg, "EDATE=2026-06-01", DocKind::Purchase, Save, 2, "1", "2", "2", "2026-09-01",
     true, "QTYIN=1 ONHAND=1 UCOST=2 TOTCOST=2 LQTYIN=2026-03-15"},
    {"purchase with expiry, item without", Avg, "", DocKind::Purchase, Save, 2, "1", "2", "2", "2026-04-01",
     true, "QTYIN=1 ONHAND=1 UCOST=2 TOTCOST=2 LQTYIN=2026-03-15 EDATE=2026-04-01"},
    // Costs are rounded once, when written: 12.0599 / 12 = 1.00499.. is 1.00 (not 1.0050 -> 1.01),
    // and (0 x 1 + 0.0096) / 2 = 0.0048 is 0.00 (not 0.01 / 2 -> 0.01).
    {"last cost of a carton rounded once", Last, "QUNITS=12", DocKind::Purchase, Save, 1, "1", "12.0599", "12.06", "",
     true, "QTYIN=12 ONHAND=12 UCOST=1 TOTCOST=12.06 LQTYIN=2026-03-15"},
    {"average from a costless stock rounded once", Avg, "QTYIN=1 ONHAND=1", DocKind::Return, Save, 2, "1", "0.0096", "0.01", "",
     true, "QTYRET=1 ONHAND=2 OUTCOST=-0.01"},
    {"cost of a small unit rounded once", Avg, "QUNITS=12", DocKind::OpeningBalance, Save, 1, "3", "0.0599", "0.18", "",
     true, "QTYIN=36 ONHAND=36 TOTCOST=0.18 UCOST=0"},
    // A line's own base quantity and value win over the item's current QUNITS.
    {"opening stock in whole small units", Avg, "QUNITS=12", DocKind::OpeningBalance, Save, 1, "2.42", "24", "58.08", "",
     true, "QTYIN=29 ONHAND=29 TOTCOST=58 UCOST=2", "29", "58"},
    {"sale deleted after QUNITS was edited", Avg, "QUNITS=6 QTYIN=20 QTYSOLD=12 ONHAND=8 UCOST=1 OUTCOST=30", DocKind::Sale, Del, 1, "1", "24", "30", "",
     true, "QTYSOLD=0 ONHAND=20 OUTCOST=0 UCOST=1.6", "12", "24"},
    {"sale deleted onto nothing after QUNITS was edited", Avg, "QUNITS=6 QTYIN=12 QTYSOLD=12 UCOST=1 OUTCOST=30", DocKind::Sale, Del, 1, "1", "24", "30", "",
     true, "QTYSOLD=0 ONHAND=12 OUTCOST=0 UCOST=2", "12", "24"},
    {"opening balance un-posted with its value", Avg, "QUNITS=12 QTYIN=29 ONHAND=29 TOTCOST=58 UCOST=2", DocKind::OpeningBalance, Del, 1, "2.42", "24", "58.08", "",
     true, "QTYIN=0 ONHAND=0 TOTCOST=0", "29", "58"},
    // Purchase delete: the reversal rule.
    {"purchase deleted, average", Avg, "QTYIN=40 ONHAND=40 UCOST=2 TOTCOST=60", DocKind::Purchase, Del, 2, "20", "3", "60", "",
     true, "QTYIN=20 ONHAND=20 UCOST=1 TOTCOST=0"},
    {"purchase deleted down to 0 on hand", Avg, "QTYIN=20 ONHAND=20 UCOST=3 TOTCOST=60", DocKind::Purchase, Del, 2, "20", "3", "60", "",
     true, "QTYIN=0 ONHAND=0 UCOST=0 TOTCOST=0"},
    {"purchase deleted below 0 on hand", Avg, "QTYIN=20 QTYSOLD=15 ONHAND=5 UCOST=3 TOTCOST=60", DocKind::Purchase, Del, 2, "20", "3", "60", "",
     true, "QTYIN=0 ONHAND=-15 UCOST=0 TOTCOST=0"},
    {"purchase deleted, last cost", Last, "QTYIN=40 ONHAND=40 UCOST=2 TOTCOST=60", DocKind::Purchase, Del, 2, "20", "3", "60", "",
     true, "QTYIN=20 ONHAND=20 TOTCOST=0"},
    // Issue vouchers.
    {"issue", Avg, "QTYIN=10 ONHAND=10 UCOST=2", DocKind::Issue, Save, 2, "3", "2", "6", "",
     true, "QTYOUT=3 ONHAND=7 OUTCOST=6"},
    {"issue in the large unit", Avg, "QUNITS=6 QTYIN=10 ONHAND=10 UCOST=2", DocKind::Issue, Save, 1, "1", "12", "12", "",
     true, "QTYOUT=6 ONHAND=4 OUTCOST=12"},
    {"issue deleted, average", Avg, "QTYIN=15 QTYOUT=5 ONHAND=10 UCOST=2 OUTCOST=20", DocKind::Issue, Del, 2, "5", "4", "20", "",
     true, "QTYOUT=0 ONHAND=15 OUTCOST=0 UCOST=2.67"},
    {"issue deleted, nothing on hand", Avg, "QTYIN=5 QTYOUT=5 UCOST=2 OUTCOST=20", DocKind::Issue, Del, 2, "5", "4", "20", "",
     true, "QTYOUT=0 ONHAND=5 OUTCOST=0 UCOST=4"},
    // Sales invoices.
    {"sale", Avg, "QTYIN=10 ONHAND=10 UCOST=2", DocKind::Sale, Save, 2, "3", "2", "45", "",
     true, "QTYSOLD=3 ONHAND=7 OUTCOST=45 LQTYSOLD=2026-03-15"},
    {"sale of an LB item", Avg, "ARTNO=LB QTYIN=10 ONHAND=10 UCOST=2", DocKind::Sale, Save, 2, "3", "2", "45", "",
     false, ""},
    {"sale deleted, average with value c x Q", Avg, "QTYIN=15 QTYSOLD=5 ONHAND=10 UCOST=2 OUTCOST=50", DocKind::Sale, Del, 2, "5", "2.6", "50", "",
     true, "QTYSOLD=0 ONHAND=15 OUTCOST=0 UCOST=2.2"},
    {"sale deleted, last cost", Last, "QTYIN=15 QTYSOLD=5 ONHAND=10 UCOST=2 OUTCOST=50", DocKind::Sale, Del, 2, "5", "2.6", "50", "",
     true, "QTYSOLD=0 ONHAND=15 OUTCOST=0 UCOST=2.6"},
    {"sale of an LB item deleted", Avg, "ARTNO=LB QTYIN=15 QTYSOLD=5 ONHAND=10 UCOST=2", DocKind::Sale, Del, 2, "5", "2.6", "50", "",
     false, ""},
    // Return vouchers.
    {"return, QUNITS 0 counts as 1 and becomes 1", Avg, "QUNITS=0", DocKind::Return, Save, 1, "2", "5", "14", "",
     true, "QTYRET=2 ONHAND=2 OUTCOST=-14 UCOST=5 QUNITS=1"},
    {"return below the re-order level stamps SLDATE", Avg, "QUNITS=2 QTYIN=4 ONHAND=4 UCOST=1 MINSTOCK=5", DocKind::Return, Save, 1, "1", "4", "6", "",
     true, "QTYRET=2 ONHAND=6 OUTCOST=-6 UCOST=1.33 SLDATE=2026-03-15"},
    {"return above the re-order level clears SLDATE", Avg, "QTYIN=4 ONHAND=4 UCOST=1 MINSTOCK=2 SLDATE=2026-01-01", DocKind::Return, Save, 2, "1", "0", "3", "",
     true, "QTYRET=1 ONHAND=5 OUTCOST=-3 SLDATE=null"},
    // Opening balances.
    {"opening balance posted", Avg, "QUNITS=0", DocKind::OpeningBalance, Save, 1, "10", "2.5", "25", "",
     true, "QTYIN=10 ONHAND=10 TOTCOST=25 UCOST=2.5 QUNITS=1"},
    {"opening balance un-posted", Avg, "QUNITS=4 QTYIN=40 ONHAND=40 TOTCOST=100 UCOST=2.5", DocKind::OpeningBalance, Del, 1, "10", "10", "100", "",
     true, "QTYIN=0 ONHAND=0 TOTCOST=0"},
};

class StockRules : public test::MastersTest {};

// ARTNO and QUNITS are always written, defaulting to "01" and 1. Date values are quoted and the
// others go in as the already normalised text.
void insertItem(db::Transaction& tr, const QString& itemNo, const QMap<QString, QString>& before)
{
    QStringList cols{"ITEMNO", "DESCR", "ARTNO", "QUNITS"};
    QStringList vals{"'" + itemNo + "'", "'x'", "'" + before.value("ARTNO", "01") + "'", before.value("QUNITS", "1")};
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == "ARTNO" || it.key() == "QUNITS") continue;
        cols << it.key();
        vals << (kDateColumns.contains(it.key()) ? "'" + it.value() + "'" : it.value());
    }
    tr.execute("INSERT INTO STOCK (" + cols.join(", ") + ") VALUES (" + vals.join(", ") + ")");
}

// Reads every kColumns column in the same text form parseState produces: "null", an ISO date, or a
// two-place decimal. This lets expected and actual maps be compared as strings.
QMap<QString, QString> readState(db::Transaction& tr, const QString& itemNo)
{
    db::Query q(tr, "SELECT " + kColumns.join(", ") + " FROM STOCK WHERE ITEMNO = :I");
    q.bind("I", itemNo);
    q.execute();
    // The item inserted just before must be found; otherwise the case is reported here.
    EXPECT_TRUE(q.next());
    QMap<QString, QString> m;
    for (const QString& c : kColumns) {
        if (q.isNull(c)) m[c] = "null";
        else if (kDateColumns.contains(c)) m[c] = q.date(c).toString(Qt::ISODate);
        else m[c] = q.decimal(c, 2).toString();
    }
    return m;
}

} // namespace

// All cases share one transaction, rolled back at the end, and each case gets its own item (C1,
// C2, ...) so no case sees another's changes.
TEST_F(StockRules, EffectOfEachDocumentLine)
{
    db::Transaction tr(*session->MainDB);
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString itemNo = QStringLiteral("C%1").arg(++n);
        const QMap<QString, QString> given = parseState(c.before);
        insertItem(tr, itemNo, given);
        // The state is read back rather than taken from the case, so columns a case omits carry
        // the table's own defaults into the expected map.
        const QMap<QString, QString> before = readState(tr, itemNo);

        masters::StockLine line;
        line.itemNo = itemNo;
        line.uIndex = c.uIndex;
        line.qty = qty(c.lineQty);
        line.unitCost = price(c.unitCost);
        line.lineTotal = money(c.lineTotal);
        line.docDate = QDate::fromString(kDate, Qt::ISODate);
        // An empty expiry text gives an invalid QDate, meaning the line has none.
        line.expiry = QDate::fromString(c.expiry, Qt::ISODate);
        // Base quantity and value are set only when the case gives them; otherwise the line keeps
        // its defaults and the effect works them out from uIndex and QUNITS.
        if (*c.base) line.baseQty = qty(c.base);
        if (*c.value) line.value = money(c.value);
        const bool applied = masters::applyStockEffect(tr, masters::StockSettings{c.cost}, c.kind, c.dir, line);
        EXPECT_EQ(applied, c.applies);

        // Expected is the state before with only the case's changed columns replaced.
        QMap<QString, QString> expected = before;
        const QMap<QString, QString> changes = parseState(c.after);
        for (auto it = changes.begin(); it != changes.end(); ++it) expected[it.key()] = it.value();
        const QMap<QString, QString> after = readState(tr, itemNo);
        for (const QString& col : kColumns)
            EXPECT_EQ(after[col].toStdString(), expected[col].toStdString()) << col.toStdString();
        // The running quantities keep their invariant.
        auto d = [&](const char* col) { return *Money::parse(after[col]); };
        // Must hold after every case: ONHAND = QTYIN - QTYOUT - QTYSOLD + QTYRET, e.g. 20 - 0 - 12
        // + 0 = 8 before the QUNITS-edited sale deletion.
        EXPECT_EQ(d("ONHAND"), d("QTYIN") - d("QTYOUT") - d("QTYSOLD") + d("QTYRET"));
    }
    // Rolled back so the year database keeps none of the case items.
    tr.rollback();
}

// A line for an item that does not exist returns false; a return voucher with Direction::Delete
// throws std::logic_error.
TEST_F(StockRules, MissingItemChangesNothingAndReturnsAreNeverDeleted)
{
    db::Transaction tr(*session->MainDB);
    masters::StockLine line{"NOPE", 2, qty("1"), price("1"), money("1"), QDate(2026, 1, 1), {}, {}, {}};
    EXPECT_FALSE(masters::applyStockEffect(tr, masters::StockSettings{}, DocKind::Purchase, Save, line));
    EXPECT_THROW(masters::applyStockEffect(tr, masters::StockSettings{}, DocKind::Return, Del, line), std::logic_error);
}

// baseQuantity multiplies by QUNITS only for index 1: 2 x 12 = 24, while index 2 keeps 5.
// costPerSmallUnit divides the same way: 36 / 12 = 3. QUNITS 0 is taken as 1, and 1 / 3 comes back
// to four places, 0.3333, not rounded to two.
TEST(StockHelpers, UnitsAndCostsOfALine)
{
    struct Row {
        int uIndex;
        const char *q, *units, *base, *cost, *small;
    } rows[] = {
        {1, "2", "12", "24", "36", "3"},
        {2, "5", "12", "5", "3", "3"},
        {1, "2", "0", "2", "36", "36"},     // QUNITS 0 counts as 1
        {1, "1", "3", "3", "1", "0.3333"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(masters::baseQuantity(qty(r.q), r.uIndex, qty(r.units)), qty(r.base));
        EXPECT_EQ(masters::costPerSmallUnit(price(r.cost), r.uIndex, qty(r.units)), price(r.small));
    }
}
