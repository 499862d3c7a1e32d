/*
 * Keeps the per-item opening balances in OPENSTK and turns them into purchase invoice 1, or takes
 * that invoice back. saveOpeningRow stores one row at a time and takes the pack size and prices
 * from the item. postOpeningStock reads every row, writes the TRANS1 header and the TRANS1D lines,
 * queues each line's stock effect, and commits all of it in one transaction. unpostOpeningStock
 * rebuilds each line's value from what TRANS1D stored and takes it back before deleting invoice 1.
 * transferOpeningStock builds rows from the previous year's items and replaces all rows of the
 * open year.
 */
#include "documents/OpeningStock.h"
#include "documents/ReturnVoucher.h"
#include "core/Session.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "masters/Common.h"
#include "masters/StockRules.h"
#include <stdexcept>

// The earlier design posted the opening stock item by item through a second transaction, so a
// failure half way left some items changed; it took back whatever invoice 1 held, and the value
// it took back (the rounded quantity times the cost) could differ from the value it had added.
// Here post and un-post are one transaction each over the voucher and the items, invoice 1 is
// taken back only when it is the opening voucher, and both add and take the line's own value.

namespace kv::documents {

using core::Money;
using core::Qty;

namespace {

// A NULL column reads as a default Money instead of failing. Every amount is read at two decimals.
Money moneyOf(const db::Query& q, const char* column)
{
    return q.isNull(QLatin1String(column)) ? Money() : Money::fromDecimal(q.decimal(QLatin1String(column), 2));
}

OpeningRow rowOf(const db::Query& q)
{
    OpeningRow r;
    r.ITEMNO = q.text(QStringLiteral("ITEMNO")).trimmed();
    r.BALDATE = q.date(QStringLiteral("BALDATE"));
    r.QTYIN = moneyOf(q, "QTYIN");
    r.QTYIN2 = moneyOf(q, "QTYIN2");
    r.QUNITS = moneyOf(q, "QUNITS");
    r.UCOST = moneyOf(q, "UCOST");
    r.UPRICE = moneyOf(q, "UPRICE");
    r.UPRICE2 = moneyOf(q, "UPRICE2");
    r.UPRICEC = moneyOf(q, "UPRICEC");
    r.UPRICE2C = moneyOf(q, "UPRICE2C");
    r.DESCR = q.text(QStringLiteral("DESCR")).trimmed();
    r.UNIT = q.text(QStringLiteral("UNIT")).trimmed();
    r.SUBUNIT = q.text(QStringLiteral("SUBUNIT")).trimmed();
    return r;
}

// The OPENSTK row of an opening balance.
db::BatchStatement insertRow(const OpeningRow& r)
{
    // Every value is bound by name. DESCR, UNIT and SUBUNIT are not written, because they belong
    // to the item.
    return {QStringLiteral("insert into OPENSTK (ITEMNO, BALDATE, QTYIN, QTYIN2, QUNITS, UCOST, UPRICE, UPRICE2, UPRICEC, UPRICE2C) "
                           "values (:I, :D, :Q, :Q2, :U, :C, :P, :P2, :PC, :P2C)"),
            {},
            {},
            {{QStringLiteral("I"), r.ITEMNO},
             {QStringLiteral("D"), db::toValue(r.BALDATE)},
             {QStringLiteral("Q"), r.QTYIN.toDecimal()},
             {QStringLiteral("Q2"), r.QTYIN2.toDecimal()},
             {QStringLiteral("U"), r.QUNITS.toDecimal()},
             {QStringLiteral("C"), r.UCOST.toDecimal()},
             {QStringLiteral("P"), r.UPRICE.toDecimal()},
             {QStringLiteral("P2"), r.UPRICE2.toDecimal()},
             {QStringLiteral("PC"), r.UPRICEC.toDecimal()},
             {QStringLiteral("P2C"), r.UPRICE2C.toDecimal()}}};
}

// The rows in item order, with the item's names and units.
std::vector<OpeningRow> readRows(db::Transaction& tr, const QString& artno)
{
    db::Query q(tr, QStringLiteral("select o.*, s.DESCR, s.UNIT, s.SUBUNIT from OPENSTK o left join STOCK s on s.ITEMNO = o.ITEMNO%1 "
                                   "order by o.ITEMNO")
                        .arg(artno.trimmed().isEmpty() ? QString() : QStringLiteral(" where s.ARTNO = :A")));
    if (!artno.trimmed().isEmpty()) q.bind(QStringLiteral("A"), artno.trimmed());
    q.execute();
    std::vector<OpeningRow> out;
    while (q.next()) out.push_back(rowOf(q));
    return out;
}

// Invoice 1 as the post wrote it.
bool isOpeningVoucher(db::Transaction& tr)
{
    // This matches the exact header the post writes: number 1, TIRMS -1, the opening reference and
    // no account. A purchase invoice saved as number 1 fails this test.
    const db::Value v = db::scalar(tr, QStringLiteral("select 1 from TRANS1 where INVIN = 1 and TIRMS = -1 and trim(REFNO) = :R and ACCTNO is null"),
                                   {{"R", text::openingReference()}});
    return !std::holds_alternative<db::Null>(v);
}

bool invoiceOneExists(db::Transaction& tr)
{
    // Any invoice 1 counts here, whether or not it is the opening voucher.
    return !std::holds_alternative<db::Null>(db::scalar(tr, QStringLiteral("select 1 from TRANS1 where INVIN = 1")));
}

} // namespace

// A pack size below 1, including a NULL read as zero, counts as 1. This keeps largeUnits from
// dividing by zero.
Money OpeningRow::unitsPerPack() const { return QUNITS < Money::fromInt(1) ? Money::fromInt(1) : QUNITS; }

Qty OpeningRow::baseQuantity() const
{
    // For example, QUNITS 12, QTYIN 2 and QTYIN2 6 give 12×2+6 = 30 small units.
    return (core::mul<4>(unitsPerPack(), QTYIN) + QTYIN2.round<4>());
}

// Continuing the example, 30 / 12 gives 2.5 large units, kept to four decimals.
Qty OpeningRow::largeUnits() const { return core::div<4>(baseQuantity(), unitsPerPack()); }

// The cost is rounded to four decimals and the value is then rounded once by openingValue. The
// un-post recomputes it with the same function, so what is taken back matches what was added.
Money OpeningRow::value() const { return masters::openingValue(UCOST.round<4>(), baseQuantity(), unitsPerPack()); }

std::vector<OpeningRow> openingRows(const core::Session& s, const QString& artno)
{
    db::Transaction tr(*s.MainDB);
    std::vector<OpeningRow> out = readRows(tr, artno);
    tr.commit();
    return out;
}

// A negative quantity or cost is refused before any transaction opens. Prices are not checked for
// sign.
masters::Check saveOpeningRow(core::Session& s, OpeningRow row, const QString& replacing)
{
    row.ITEMNO = row.ITEMNO.trimmed();
    const std::pair<const Money*, const char*> amounts[] = {{&row.QTYIN, "QTYIN"}, {&row.QTYIN2, "QTYIN2"}, {&row.UCOST, "UCOST"}};
    for (const auto& [m, field] : amounts)
        if (m->isNegative()) return masters::Check::error(text::negative(), QString::fromLatin1(field));
    db::Transaction tr(*s.MainDB);
    {
        // The units per pack and the item's other prices come from the item, as the transfer brings them.
        db::Query item(tr, QStringLiteral("select coalesce(QUNITS, 1) as QUNITS, UPRICE2, UPRICEC, UPRICE2C from STOCK where ITEMNO = :I"));
        item.bind(QStringLiteral("I"), row.ITEMNO).execute();
        // For an unknown item the function returns without committing, so nothing is written.
        if (!item.next()) return masters::Check::info(masters::text::itemNotFound(), QStringLiteral("ITEMNO"));
        // The caller's QUNITS and its three other prices are overwritten by the item's values.
        row.QUNITS = moneyOf(item, "QUNITS");
        row.UPRICE2 = moneyOf(item, "UPRICE2");
        row.UPRICEC = moneyOf(item, "UPRICEC");
        row.UPRICE2C = moneyOf(item, "UPRICE2C");
    }
    // Moving means editing a row under a different item number. The duplicate check runs for a new
    // row or a move. An in-place edit skips it, because its own row would always match.
    const bool moving = !replacing.trimmed().isEmpty() && replacing.trimmed() != row.ITEMNO;
    if ((replacing.trimmed().isEmpty() || moving) &&
        !std::holds_alternative<db::Null>(db::scalar(tr, QStringLiteral("select 1 from OPENSTK where ITEMNO = :I"), {{"I", row.ITEMNO}})))
        return masters::Check::info(text::rowExists(), QStringLiteral("ITEMNO"));
    // The old row is deleted and the new one inserted in the same transaction, and both are
    // committed together.
    if (!replacing.trimmed().isEmpty()) tr.execute(QStringLiteral("delete from OPENSTK where ITEMNO = :I"), {{"I", replacing.trimmed()}});
    db::Batch batch(tr);
    batch.add(insertRow(row));
    batch.flush();
    tr.commit();
    return masters::Check::pass();
}

bool deleteOpeningRow(core::Session& s, const QString& itemNo)
{
    db::Transaction tr(*s.MainDB);
    // n is the count of deleted rows, so a blank or unknown item gives false.
    const int n = tr.execute(QStringLiteral("delete from OPENSTK where ITEMNO = :I"), {{"I", itemNo.trimmed()}});
    tr.commit();
    return n > 0;
}

bool openingStockPosted(const core::Session& s)
{
    db::Transaction tr(*s.MainDB);
    const bool posted = invoiceOneExists(tr);
    tr.commit();
    return posted;
}

OpeningRun postOpeningStock(core::Session& s)
{
    OpeningRun r;
    // What is posted is read in the posting's own transaction.
    db::Transaction tr(*s.MainDB);
    // The rows are read inside the posting transaction, so the rows that pass the checks are the
    // ones posted.
    const std::vector<OpeningRow> rows = readRows(tr, QString());
    if (rows.empty()) {
        r.message = text::nothingToPost();
        return r;
    }
    // A single row without a date stops the whole post.
    for (const OpeningRow& row : rows)
        if (!row.BALDATE.isValid()) {
            r.message = text::enterTheDate();
            return r;
        }
    // The post refuses while any invoice 1 exists, even a non-opening one.
    if (invoiceOneExists(tr)) {
        r.message = text::alreadyPosted();
        return r;
    }
    const masters::StockSettings stock = masters::StockSettings::from(s);
    Money amount;
    // The header's AMOUNT is the sum of each row's cent-rounded value. This is the same value each
    // line adds to its item.
    for (const OpeningRow& row : rows) amount = amount + row.value();
    try {
        // The header takes its date from the last row in item order. TIRMS -1, the reference and
        // the missing ACCTNO are what isOpeningVoucher checks for.
        tr.execute(QStringLiteral("insert into TRANS1 (INVIN, TRDATE, TIRMS, REFNO, AMOUNT, USERID) values (1, :D, -1, :R, :A, :U)"),
                   {{"D", rows.back().BALDATE}, {"R", text::openingReference()}, {"A", amount.toDecimal()}, {"U", s.UNM.left(12)}});
        db::Batch batch(tr);
        int lno = 0;
        // Lines are numbered from 1 in item order, and every line uses UINDEX 1.
        for (const OpeningRow& row : rows) {
            batch.add(QStringLiteral("insert into TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST) "
                                     "values (1, :L, :D, :I, 1, :Q, :B, :C)"),
                      {{QStringLiteral("L"), db::toValue(++lno)},
                       {QStringLiteral("D"), row.BALDATE},
                       {QStringLiteral("I"), row.ITEMNO},
                       {QStringLiteral("Q"), row.largeUnits().toDecimal()},
                       {QStringLiteral("B"), row.baseQuantity().toDecimal()},
                       {QStringLiteral("C"), row.UCOST.toDecimal()}});
            // The cost of a small unit is the pack's cost over the row's own pack size, carried
            // exactly: the item's value grows by row.value() and its cost is not rounded twice.
            masters::StockLine line;
            line.itemNo = row.ITEMNO;
            line.uIndex = 1;
            line.qty = row.largeUnits();
            line.unitCost = row.UCOST.round<4>();
            line.lineTotal = row.value();
            line.docDate = row.BALDATE;
            line.baseQty = row.baseQuantity();
            // The row's own pack size is passed, so the small-unit cost is UCOST / units at the
            // pack size this row was saved with.
            line.units = row.unitsPerPack();
            masters::queueStockEffect(batch, stock, masters::DocKind::OpeningBalance, masters::Direction::Save, line);
        }
        batch.flush();
        tr.commit();
    } catch (const db::DbError& e) {
        r.message = e.isBusy() ? s.msg.mInUse : text::postFailed();
        r.detail = e.text();
        return r;
    }
    r.ok = true;
    r.lines = int(rows.size());
    r.amount = amount;
    r.message = text::done();
    return r;
}

OpeningRun unpostOpeningStock(core::Session& s)
{
    OpeningRun r;
    db::Transaction tr(*s.MainDB);
    // The checks run in order. First invoice 1 must exist, and then it must be the opening
    // voucher.
    if (!invoiceOneExists(tr)) {
        r.message = text::notPostedYet();
        return r;
    }
    if (!isOpeningVoucher(tr)) {
        r.message = text::notTheOpeningVoucher();
        return r;
    }
    const masters::StockSettings stock = masters::StockSettings::from(s);
    try {
        // All lines are collected and the query is closed before the batch writes to the items.
        std::vector<masters::StockLine> lines;
        {
            // The left join supplies the item's current QUNITS, which is NULL when the item no
            // longer exists.
            db::Query q(tr, QStringLiteral("select d.ITEMNO, d.QTYIN, d.QIN, d.UCOST, s.QUNITS from TRANS1D d "
                                           "left join STOCK s on s.ITEMNO = d.ITEMNO where d.INVIN = 1 order by d.LNO"));
            q.execute();
            while (q.next()) {
                masters::StockLine line;
                line.itemNo = q.text(QStringLiteral("ITEMNO")).trimmed();
                line.uIndex = 1;
                line.qty = Qty::fromDecimal(q.decimal(QStringLiteral("QTYIN"), 4));
                line.unitCost = core::Price::fromDecimal(q.decimal(QStringLiteral("UCOST"), 4));
                line.baseQty = Qty::fromDecimal(q.decimal(QStringLiteral("QIN"), 4));
                // What the post added: the line's value over the pack size it was posted with.
                const Qty itemUnits = q.isNull(QStringLiteral("QUNITS")) ? Qty() : Qty::fromDecimal(q.decimal(QStringLiteral("QUNITS"), 4));
                // The pack size is worked out from the stored large and base quantities together
                // with the item's current QUNITS. The value is then recomputed with the same
                // openingValue the post used.
                line.units = masters::openingUnits(line.qty, *line.baseQty, itemUnits);
                line.lineTotal = masters::openingValue(line.unitCost, *line.baseQty, *line.units);
                lines.push_back(line);
            }
        }
        db::Batch batch(tr);
        for (const masters::StockLine& line : lines)
            masters::queueStockEffect(batch, stock, masters::DocKind::OpeningBalance, masters::Direction::Delete, line);
        batch.flush();
        // The stock effects are flushed before the lines and header are deleted. All of these
        // changes are committed together.
        tr.execute(QStringLiteral("delete from TRANS1D where INVIN = 1"));
        tr.execute(QStringLiteral("delete from TRANS1 where INVIN = 1"));
        tr.commit();
        r.lines = int(lines.size());
    } catch (const db::DbError& e) {
        r.message = e.isBusy() ? s.msg.mInUse : text::postFailed();
        r.detail = e.text();
        return r;
    }
    r.ok = true;
    r.message = text::done();
    return r;
}

// The WHERE clause also admits items that have stock on hand but no count. In counted mode this
// lets them be listed in neverCounted.
std::vector<OpeningRow> openingRowsFromItems(db::Transaction& year, bool counted, const QDate& balDate, QStringList* neverCounted)
{
    const QString column = counted ? QStringLiteral("FSTOCK") : QStringLiteral("ONHAND");
    db::Query q(year, QStringLiteral("select ITEMNO, ONHAND, FSTOCK, QUNITS, UCOST, UPRICE, UPRICE2, UPRICEC, UPRICE2C from STOCK "
                                     "where %1 > 0 or (ONHAND > 0 and coalesce(FSTOCK, 0) = 0) order by ITEMNO")
                          .arg(column));
    q.execute();
    std::vector<OpeningRow> out;
    while (q.next()) {
        const Money onhand = moneyOf(q, "ONHAND"), fstock = moneyOf(q, "FSTOCK");
        const QString item = q.text(QStringLiteral("ITEMNO")).trimmed();
        // In counted mode, an item with ONHAND but a zero FSTOCK is reported and skipped, not
        // given a zero row.
        if (counted && fstock.isZero() && onhand > Money()) {
            if (neverCounted) *neverCounted << item;
            continue;
        }
        const Money quantity = counted ? fstock : onhand;
        // Items with a zero or negative quantity get no row.
        if (!(quantity > Money())) continue;
        // Whole small units to a pack, at least 1.
        std::int64_t n = moneyOf(q, "QUNITS").units() / 100;
        if (n < 1) n = 1;
        OpeningRow r;
        r.ITEMNO = item;
        r.BALDATE = balDate;
        r.QUNITS = Money::fromInt(n);
        // The whole packs are truncated and the remainder goes into small units. For example, 30
        // small units with n 12 give QTYIN 2 and QTYIN2 30−24 = 6.
        r.QTYIN = Money::fromInt(quantity.units() / (100 * n));
        r.QTYIN2 = quantity - r.QTYIN * n;
        // The item's UCOST is per small unit. Multiplying by n gives the cost of one large unit,
        // as an OpeningRow stores it.
        r.UCOST = moneyOf(q, "UCOST") * n;
        r.UPRICE = moneyOf(q, "UPRICE");
        r.UPRICE2 = moneyOf(q, "UPRICE2");
        r.UPRICEC = moneyOf(q, "UPRICEC");
        r.UPRICE2C = moneyOf(q, "UPRICE2C");
        out.push_back(r);
    }
    return out;
}

void replaceOpeningRows(db::Transaction& year, const std::vector<OpeningRow>& rows)
{
    // Every existing row is deleted first. Nothing is committed here, because that is left to the
    // caller.
    year.execute(QStringLiteral("delete from OPENSTK"));
    db::Batch batch(year);
    for (const OpeningRow& r : rows) batch.add(insertRow(r));
    batch.flush();
}

TransferRun transferOpeningStock(core::Session& s, bool counted)
{
    TransferRun r;
    bool numeric = false;
    // If CurrYr is not a number, the result is the same message as when there is no previous year.
    const int year = s.CurrYr.toInt(&numeric);
    if (!numeric) {
        r.message = text::noPreviousYearDb();
        return r;
    }
    std::shared_ptr<db::Connection> prev;
    try {
        // Any failure to open the previous year's database is reported as "no previous year".
        prev = openPreviousYear(s);
    } catch (const db::DbError&) {
        r.message = text::noPreviousYearDb();
        return r;
    }
    // The balance date is 1 January of the open year.
    const QDate balDate(year, 1, 1);
    std::vector<OpeningRow> rows;
    {
        // The previous year is read and committed in its own transaction before the open year is
        // written. The two databases are therefore not changed together.
        db::Transaction tr(*prev);
        rows = openingRowsFromItems(tr, counted, balDate, &r.neverCounted);
        tr.commit();
    }
    try {
        db::Transaction tr(*s.MainDB);
        replaceOpeningRows(tr, rows);
        tr.commit();
    } catch (const db::DbError& e) {
        // A busy lock reports mInUse. Any other failure shows the database's own error text.
        r.message = e.isBusy() ? s.msg.mInUse : e.text();
        return r;
    }
    r.ok = true;
    r.rows = int(rows.size());
    r.message = text::done();
    return r;
}

} // namespace kv::documents
