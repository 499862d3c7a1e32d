/*
 * Reads and writes the stock file (STOCK), its groups (MSTOCK), barcodes (ITEMBC) and the
 * manufacturer list, each public call in its own inTransaction block. Saves run cardChecks (plus
 * costCheck for a typed cost) inside the same transaction as the statement. A refused value from
 * the database comes back through isRefusedValue and refusalOf as a Check, and any other DbError
 * is rethrown. ItemSettings, read fresh from the session on each use, decides whether the group
 * prefixes the item number and whether inserts force one unit. find consults a session Preload
 * before querying.
 */
#include "masters/Items.h"
#include "einvoice/Document.h"
#include "masters/Internal.h"
#include "masters/Preload.h"

namespace kv::masters {

using detail::fixedAt;
using detail::inTransaction;

namespace {

// One column list shared by the SELECTs, the INSERT and readItem, so the INSERT's VALUES
// placeholders must stay in this order.
const char* const kItemColumns =
    "ITEMNO, DESCR, DESCE, PARTNO, UNIT, UNITE, SUBUNIT, SUBUNITE, QUNITS, ARTNO, QTYIN, QTYOUT, QTYSOLD, "
    "QTYRET, ONHAND, UPRICE, UPRICE2, UPRICEC, UPRICE2C, UCOST, TOTCOST, OUTCOST, FSTOCK, MINSTOCK, "
    "LOCATION, LQTYIN, LQTYSOLD, EDATE, SLDATE, MFRID, MARKUP, VATCAT, VATEXC";

// Only ITEMNO, ARTNO, VATCAT and VATEXC are trimmed; descriptions, units and LOCATION keep any
// padding the column returns.
Item readItem(const db::Query& q)
{
    Item it;
    it.ITEMNO = q.text(QStringLiteral("ITEMNO")).trimmed();
    it.DESCR = q.text(QStringLiteral("DESCR"));
    it.DESCE = q.text(QStringLiteral("DESCE"));
    it.PARTNO = q.text(QStringLiteral("PARTNO"));
    it.UNIT = q.text(QStringLiteral("UNIT"));
    it.UNITE = q.text(QStringLiteral("UNITE"));
    it.SUBUNIT = q.text(QStringLiteral("SUBUNIT"));
    it.SUBUNITE = q.text(QStringLiteral("SUBUNITE"));
    it.QUNITS = fixedAt<2>(q, "QUNITS");
    it.ARTNO = q.text(QStringLiteral("ARTNO")).trimmed();
    it.QTYIN = fixedAt<2>(q, "QTYIN");
    it.QTYOUT = fixedAt<2>(q, "QTYOUT");
    it.QTYSOLD = fixedAt<2>(q, "QTYSOLD");
    it.QTYRET = fixedAt<2>(q, "QTYRET");
    it.ONHAND = fixedAt<2>(q, "ONHAND");
    it.UPRICE = fixedAt<2>(q, "UPRICE");
    it.UPRICE2 = fixedAt<2>(q, "UPRICE2");
    it.UPRICEC = fixedAt<2>(q, "UPRICEC");
    it.UPRICE2C = fixedAt<2>(q, "UPRICE2C");
    it.UCOST = fixedAt<2>(q, "UCOST");
    it.TOTCOST = fixedAt<2>(q, "TOTCOST");
    it.OUTCOST = fixedAt<2>(q, "OUTCOST");
    it.FSTOCK = fixedAt<2>(q, "FSTOCK");
    it.MINSTOCK = int(q.integer(QStringLiteral("MINSTOCK")));
    it.LOCATION = q.text(QStringLiteral("LOCATION"));
    it.LQTYIN = q.date(QStringLiteral("LQTYIN"));
    it.LQTYSOLD = q.date(QStringLiteral("LQTYSOLD"));
    it.EDATE = q.date(QStringLiteral("EDATE"));
    it.SLDATE = q.date(QStringLiteral("SLDATE"));
    it.MFRID = int(q.integer(QStringLiteral("MFRID")));
    it.MARKUP = fixedAt<2>(q, "MARKUP");
    it.VATCAT = q.text(QStringLiteral("VATCAT")).trimmed();
    it.VATEXC = q.text(QStringLiteral("VATEXC")).trimmed();
    return it;
}

// `where` is spliced into the SQL, and P is bound only when it is non-empty, so a clause must use
// :P and nothing else; an empty clause lists every item.
QList<Item> readItems(const core::Session& s, const QString& where, const QString& param)
{
    return inTransaction(s, [&](db::Transaction& tr) {
        db::Query q(tr, QStringLiteral("SELECT %1 FROM STOCK %2 ORDER BY ITEMNO").arg(QLatin1String(kItemColumns), where));
        if (!where.isEmpty()) q.bind(QStringLiteral("P"), param);
        q.execute();
        QList<Item> r;
        while (q.next()) r << readItem(q);
        return r;
    });
}

bool groupExists(db::Transaction& tr, const QString& artNo)
{
    // An empty group or one longer than three characters counts as missing without any query.
    if (artNo.trimmed().isEmpty() || artNo.trimmed().size() > 3) return false;
    return !std::holds_alternative<db::Null>(
        db::scalar(tr, QStringLiteral("SELECT ARTNO FROM MSTOCK WHERE ARTNO = :A"), {{"A", artNo.trimmed()}}));
}

bool itemUsesGroup(db::Transaction& tr, const QString& artNo)
{
    // Unlike groupExists, an empty number is still queried here; only numbers over three
    // characters return false at once.
    if (artNo.trimmed().size() > 3) return false;
    return !std::holds_alternative<db::Null>(
        db::scalar(tr, QStringLiteral("SELECT FIRST 1 ITEMNO FROM STOCK WHERE ARTNO = :A"), {{"A", artNo.trimmed()}}));
}

db::Value dateValue(const QDate& d) { return db::toValue(d); }

// The checks every save of the card runs first, in the card's order.
Check cardChecks(db::Transaction& tr, const Item& item)
{
    // Checks stop at the first failure in this order: unit count above zero, description, existing
    // group, VAT category, exemption reason, then the four prices, so the focused field is always
    // the first bad one on the card.
    if (item.QUNITS <= StockQty()) return Check::info(text::badUnitCount(), QStringLiteral("QUNITS"));
    if (item.DESCR.trimmed().isEmpty()) return Check::info(text::enterItemDescription(), QStringLiteral("DESCR"));
    if (!groupExists(tr, item.ARTNO)) return Check::info(text::groupNotFound(), QStringLiteral("ARTNO"));
    // An empty category is read as "S", matching vatCategoryValue, which stores both as NULL.
    const std::optional<einvoice::Category> c = einvoice::categoryFromCode(item.VATCAT.isEmpty() ? QStringLiteral("S") : item.VATCAT);
    if (!c) return Check::info(text::badVatCategory(), QStringLiteral("VATCAT"));
    // A reason is required only for a non-standard category, and it must belong to that same
    // category; for example, a reason of category E on a Z item is refused.
    if (*c != einvoice::Category::Standard) {
        const einvoice::ExemptionReason* r = einvoice::findExemptionReason(item.VATEXC);
        if (!r || r->category != *c) return Check::info(text::badExemptionReason(), QStringLiteral("VATEXC"));
    }
    const std::pair<const char*, core::Money> prices[] = {{"UPRICE", item.UPRICE}, {"UPRICE2", item.UPRICE2},
                                                           {"UPRICEC", item.UPRICEC}, {"UPRICE2C", item.UPRICE2C}};
    // The first negative price in card order wins: UPRICE -5 and UPRICEC -1 give the UPRICE
    // message and focus.
    for (const auto& [column, value] : prices)
        if (value.isNegative()) return Check::info(belowZeroRefusal(QLatin1String(column)), QLatin1String(column));
    return Check::pass();
}

// The cost as typed on the card (the cost rules keep it afterwards; a card that leaves it as it
// is writes nothing to it).
Check costCheck(const Item& item)
{
    // Kept apart from cardChecks so that update can skip it when the cost was left unchanged.
    if (item.UCOST.isNegative()) return Check::info(belowZeroRefusal(QStringLiteral("UCOST")), QStringLiteral("UCOST"));
    return Check::pass();
}

db::Value vatCategoryValue(const Item& item)
{
    const QString c = item.VATCAT.trimmed().toUpper();
    // A standard category is stored as NULL, so "S", "s", " S " and an empty field all write the
    // same value.
    return c.isEmpty() || c == QLatin1String("S") ? db::Value(db::Null{}) : db::Value(c);
}

db::Value exemptionValue(const Item& item)
{
    // The reason is written only for Z, E or O items; for any other category, a leftover code in
    // VATEXC is stored as NULL.
    return item.soldWithoutVat() ? db::Value(item.VATEXC.trimmed().toUpper()) : db::Value(db::Null{});
}

} // namespace

bool Item::soldWithoutVat() const
{
    const QString c = VATCAT.trimmed().toUpper();
    // Trimmed and upper-cased, so " z" counts as zero-rated; any other code, including an empty
    // one, counts as VAT-able.
    return c == QLatin1String("Z") || c == QLatin1String("E") || c == QLatin1String("O");
}

core::ItemQuantities Item::quantities() const
{
    core::StockAmounts a;
    // Every amount is rounded to four places before the shared stock formula runs.
    a.QTYIN = QTYIN.round<4>();
    a.QTYOUT = QTYOUT.round<4>();
    a.QTYSOLD = QTYSOLD.round<4>();
    a.QTYRET = QTYRET.round<4>();
    a.ONHAND = ONHAND.round<4>();
    a.QUNITS = QUNITS.round<4>();
    a.UCOST = UCOST.round<4>();
    return core::ItemQuantities::compute(a, core::StockFlavour::Stock);
}

QString Item::belowMinimumFlag() const
{
    // Compares the computed on-hand quantity with MINSTOCK: with MINSTOCK 5 and QONHND 3 the list
    // shows "?", and with QONHND 5 it shows nothing.
    return quantities().QONHND < core::Qty::fromInt(MINSTOCK) ? QStringLiteral("?") : QString();
}

ItemSettings ItemSettings::from(const core::Session& s)
{
    ItemSettings r;
    r.linkGroup = s.gLinkArt.trimmed() == QLatin1String("T");
    // Any gArtNum other than 3 gives two-character groups; for example, 4 gives 2.
    r.groupLength = s.gArtNum == 3 ? 3 : 2;
    r.largeUnitOnly = s.gSelUnit.trimmed() == QLatin1String("1");
    return r;
}

ItemRepository::ItemRepository(const core::Session& s) : s_(s) {}

Item ItemRepository::newItem(const QString& artNo)
{
    Item it;
    it.ARTNO = artNo.trimmed();
    // One unit per pack by default, so a fresh card passes the unit-count check.
    it.QUNITS = StockQty::fromInt(1);
    return it;
}

std::optional<Item> ItemRepository::find(const QString& itemNo) const
{
    // Numbers over 14 characters are reported missing without touching the Preload or the
    // database.
    if (itemNo.trimmed().size() > 14) return std::nullopt;
    // The Preload may hold an empty optional for an item known to be missing; that is returned
    // as-is, with no query.
    if (const Preload* ahead = Preload::of(s_))
        if (const std::optional<Item>* row = ahead->item(itemNo)) return *row;
    return inTransaction(s_, [&](db::Transaction& tr) -> std::optional<Item> {
        db::Query q(tr, QStringLiteral("SELECT %1 FROM STOCK WHERE ITEMNO = :I").arg(QLatin1String(kItemColumns)));
        q.bind(QStringLiteral("I"), itemNo.trimmed());
        q.execute();
        if (q.next()) return readItem(q);
        return std::nullopt;
    });
}

QHash<QString, Item> ItemRepository::findMany(const QStringList& itemNos, int* statements) const
{
    QHash<QString, Item> out;
    // Numbers are sent 200 at a time, each batch in its own transaction: 450 numbers take three
    // statements and add 3 to *statements, while an empty list runs none.
    constexpr int kAtOnce = 200;
    for (qsizetype from = 0; from < itemNos.size(); from += kAtOnce) {
        const QStringList some = itemNos.mid(from, kAtOnce);
        QStringList params;
        for (int i = 0; i < some.size(); ++i) params << QStringLiteral(":I%1").arg(i);
        inTransaction(s_, [&](db::Transaction& tr) {
            db::Query q(tr, QStringLiteral("SELECT %1 FROM STOCK WHERE ITEMNO IN (%2)").arg(QLatin1String(kItemColumns), params.join(QLatin1Char(','))));
            // Input numbers are trimmed and bound but not length-checked here, unlike find and
            // exists.
            for (int i = 0; i < some.size(); ++i) q.bind(QStringLiteral("I%1").arg(i), some[i].trimmed());
            q.execute();
            while (q.next()) {
                // The number as the comparison sees it: blanks at its end do not count.
                QString key = q.text(QStringLiteral("ITEMNO"));
                while (key.endsWith(QLatin1Char(' '))) key.chop(1);
                out.insert(key, readItem(q));
            }
        });
        if (statements) ++*statements;
    }
    return out;
}

bool ItemRepository::exists(const QString& itemNo) const
{
    // Empty numbers and numbers over 14 characters are false without a query.
    if (itemNo.trimmed().isEmpty() || itemNo.trimmed().size() > 14) return false;
    return inTransaction(s_, [&](db::Transaction& tr) {
        return !std::holds_alternative<db::Null>(
            db::scalar(tr, QStringLiteral("SELECT ITEMNO FROM STOCK WHERE ITEMNO = :I"), {{"I", itemNo.trimmed()}}));
    });
}

QList<Item> ItemRepository::list() const { return readItems(s_, {}, {}); }

QList<Item> ItemRepository::listByLocation(const QString& location) const
{
    // The location is matched as given, untrimmed, while listByGroup trims the group number.
    return readItems(s_, QStringLiteral("WHERE LOCATION = :P"), location);
}

QList<Item> ItemRepository::listByGroup(const QString& artNo) const
{
    return readItems(s_, QStringLiteral("WHERE ARTNO = :P"), artNo.trimmed());
}

QString ItemRepository::lastItemNoInGroup(const QString& artNo) const
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        const db::Value v =
            db::scalar(tr, QStringLiteral("SELECT MAX(ITEMNO) FROM STOCK WHERE ARTNO = :A"), {{"A", artNo.trimmed()}});
        // MAX over no rows is NULL, so an empty group gives an empty string.
        return std::holds_alternative<QString>(v) ? std::get<QString>(v).trimmed() : QString();
    });
}

QString ItemRepository::composeItemNo(const QString& artNo, const QString& typed) const
{
    // With the group linked, group "12" and typed "0005" give "120005"; otherwise the typed number
    // stands alone.
    return ItemSettings::from(s_).linkGroup ? artNo.trimmed() + typed.trimmed() : typed.trimmed();
}

bool ItemRepository::unitsEditable(bool inserting) const
{
    // Units are locked only on a new card under the large-unit-only setting, matching the forced
    // QUNITS in insert.
    return !(inserting && ItemSettings::from(s_).largeUnitOnly);
}

Check ItemRepository::insert(Item& item, const QString& typedNumber)
{
    // Works on a copy, so the caller's item changes only when the insert succeeds.
    Item row = item;
    // The forced single unit is applied before cardChecks, so a typed unit count is ignored rather
    // than refused.
    if (ItemSettings::from(s_).largeUnitOnly) row.QUNITS = StockQty::fromInt(1);
    row.ARTNO = row.ARTNO.trimmed();
    return inTransaction(s_, [&](db::Transaction& tr) {
        if (Check c = cardChecks(tr, row); !c.ok()) return c;
        if (Check c = costCheck(row); !c.ok()) return c;
        // The number is composed only after the card checks pass, so a bad field is reported
        // before a bad number.
        row.ITEMNO = composeItemNo(row.ARTNO, typedNumber);
        const Check taken = Check::error(text::itemExists(), QStringLiteral("ITEMNO"));
        // An empty number or one over 14 characters is reported with the duplicate message,
        // without reaching the database.
        if (row.ITEMNO.isEmpty() || row.ITEMNO.size() > 14) return taken;
        try {
            db::Query q(tr, QStringLiteral(
                "INSERT INTO STOCK (%1) VALUES (:ITEMNO, :DESCR, :DESCE, :PARTNO, :UNIT, :UNITE, :SUBUNIT, "
                ":SUBUNITE, :QUNITS, :ARTNO, :QTYIN, :QTYOUT, :QTYSOLD, :QTYRET, :ONHAND, :UPRICE, :UPRICE2, "
                ":UPRICEC, :UPRICE2C, :UCOST, :TOTCOST, :OUTCOST, :FSTOCK, :MINSTOCK, :LOCATION, :LQTYIN, "
                ":LQTYSOLD, :EDATE, :SLDATE, :MFRID, :MARKUP, :VATCAT, :VATEXC)").arg(QLatin1String(kItemColumns)));
            q.bind(QStringLiteral("ITEMNO"), row.ITEMNO)
                .bind(QStringLiteral("DESCR"), row.DESCR)
                .bind(QStringLiteral("DESCE"), row.DESCE)
                .bind(QStringLiteral("PARTNO"), row.PARTNO)
                .bind(QStringLiteral("UNIT"), row.UNIT)
                .bind(QStringLiteral("UNITE"), row.UNITE)
                .bind(QStringLiteral("SUBUNIT"), row.SUBUNIT)
                .bind(QStringLiteral("SUBUNITE"), row.SUBUNITE)
                .bind(QStringLiteral("QUNITS"), row.QUNITS.toDecimal())
                .bind(QStringLiteral("ARTNO"), row.ARTNO)
                .bind(QStringLiteral("QTYIN"), row.QTYIN.toDecimal())
                .bind(QStringLiteral("QTYOUT"), row.QTYOUT.toDecimal())
                .bind(QStringLiteral("QTYSOLD"), row.QTYSOLD.toDecimal())
                .bind(QStringLiteral("QTYRET"), row.QTYRET.toDecimal())
                .bind(QStringLiteral("ONHAND"), row.ONHAND.toDecimal())
                .bind(QStringLiteral("UPRICE"), row.UPRICE.toDecimal())
                .bind(QStringLiteral("UPRICE2"), row.UPRICE2.toDecimal())
                .bind(QStringLiteral("UPRICEC"), row.UPRICEC.toDecimal())
                .bind(QStringLiteral("UPRICE2C"), row.UPRICE2C.toDecimal())
                .bind(QStringLiteral("UCOST"), row.UCOST.toDecimal())
                .bind(QStringLiteral("TOTCOST"), row.TOTCOST.toDecimal())
                .bind(QStringLiteral("OUTCOST"), row.OUTCOST.toDecimal())
                .bind(QStringLiteral("FSTOCK"), row.FSTOCK.toDecimal())
                .bind(QStringLiteral("MINSTOCK"), row.MINSTOCK)
                .bind(QStringLiteral("LOCATION"), row.LOCATION)
                .bind(QStringLiteral("LQTYIN"), dateValue(row.LQTYIN))
                .bind(QStringLiteral("LQTYSOLD"), dateValue(row.LQTYSOLD))
                .bind(QStringLiteral("EDATE"), dateValue(row.EDATE))
                .bind(QStringLiteral("SLDATE"), dateValue(row.SLDATE))
                .bind(QStringLiteral("MARKUP"), row.MARKUP.toDecimal())
                .bind(QStringLiteral("VATCAT"), vatCategoryValue(row))
                .bind(QStringLiteral("VATEXC"), exemptionValue(row));
            // MFRID 0 or below means no manufacturer and is stored as NULL.
            if (row.MFRID > 0) q.bind(QStringLiteral("MFRID"), row.MFRID);
            else q.bindNull(QStringLiteral("MFRID"));
            q.execute();
        } catch (const db::DbError& e) {
            // A refused value gives its too-long message when it is one, otherwise "رقم الصنف
            // موجود مسبقا" on ITEMNO.
            if (isRefusedValue(e)) return refusalOf(e, taken);
            throw;
        }
        // The caller's item now holds the trimmed group and the composed number.
        item = row;
        return Check::pass();
    });
}

Check ItemRepository::update(const Item& original, const Item& edited)
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        // The row is keyed on original.ITEMNO, so the number itself never changes. The quantities,
        // TOTCOST, OUTCOST, FSTOCK, PARTNO, MFRID and every date except EDATE are left as stored.
        if (Check c = cardChecks(tr, edited); !c.ok()) return c;
        // UCOST is checked and written only when it differs from the original, so a card that
        // leaves the cost alone never overwrites what the cost rules keep.
        const bool costEdited = edited.UCOST != original.UCOST;
        if (costEdited)
            if (Check c = costCheck(edited); !c.ok()) return c;
        try {
            db::Query q(tr, QStringLiteral(
                "UPDATE STOCK SET DESCR = :DESCR, DESCE = :DESCE, UNIT = :UNIT, UNITE = :UNITE, "
                "SUBUNIT = :SUBUNIT, SUBUNITE = :SUBUNITE, QUNITS = :QUNITS, ARTNO = :ARTNO, "
                "UPRICE = :UPRICE, UPRICE2 = :UPRICE2, UPRICEC = :UPRICEC, UPRICE2C = :UPRICE2C, "
                "MINSTOCK = :MINSTOCK, MARKUP = :MARKUP, LOCATION = :LOCATION, EDATE = :EDATE, "
                "VATCAT = :VATCAT, VATEXC = :VATEXC%1 "
                "WHERE ITEMNO = :ITEMNO").arg(costEdited ? QStringLiteral(", UCOST = :UCOST") : QString()));
            q.bind(QStringLiteral("ITEMNO"), original.ITEMNO.trimmed())
                .bind(QStringLiteral("DESCR"), edited.DESCR)
                .bind(QStringLiteral("DESCE"), edited.DESCE)
                .bind(QStringLiteral("UNIT"), edited.UNIT)
                .bind(QStringLiteral("UNITE"), edited.UNITE)
                .bind(QStringLiteral("SUBUNIT"), edited.SUBUNIT)
                .bind(QStringLiteral("SUBUNITE"), edited.SUBUNITE)
                .bind(QStringLiteral("QUNITS"), edited.QUNITS.toDecimal())
                .bind(QStringLiteral("ARTNO"), edited.ARTNO.trimmed())
                .bind(QStringLiteral("UPRICE"), edited.UPRICE.toDecimal())
                .bind(QStringLiteral("UPRICE2"), edited.UPRICE2.toDecimal())
                .bind(QStringLiteral("UPRICEC"), edited.UPRICEC.toDecimal())
                .bind(QStringLiteral("UPRICE2C"), edited.UPRICE2C.toDecimal())
                .bind(QStringLiteral("MINSTOCK"), edited.MINSTOCK)
                .bind(QStringLiteral("MARKUP"), edited.MARKUP.toDecimal())
                .bind(QStringLiteral("LOCATION"), edited.LOCATION)
                .bind(QStringLiteral("EDATE"), dateValue(edited.EDATE))
                .bind(QStringLiteral("VATCAT"), vatCategoryValue(edited))
                .bind(QStringLiteral("VATEXC"), exemptionValue(edited));
            if (costEdited) q.bind(QStringLiteral("UCOST"), edited.UCOST.toDecimal());
            // No matching row, for example one deleted from another workstation, returns "رقم
            // الصنف غير موجود".
            if (q.executeUpdate(QStringLiteral("STOCK"), QStringLiteral("ITEMNO = :ITEMNO")) == 0)
                return Check::error(text::itemNotFound(), QStringLiteral("ITEMNO"));
        } catch (const db::DbError& e) {
            // A refused value here falls back to the item-exists message, as in insert.
            if (isRefusedValue(e)) return refusalOf(e, Check::error(text::itemExists(), QStringLiteral("ITEMNO")));
            throw;
        }
        return Check::pass();
    });
}

Check ItemRepository::canRemove(const QString& itemNo) const
{
    const std::optional<Item> it = find(itemNo);
    if (!it) return Check::info(text::noRecords());
    // Any non-zero on-hand quantity, negative included, blocks the delete.
    if (!it->ONHAND.isZero()) return Check::error(text::itemHasMovement());
    return Check::pass();
}

Check ItemRepository::remove(const QString& itemNo)
{
    const int n = inTransaction(s_, [&](db::Transaction& tr) {
        // The zero on-hand test sits in the DELETE itself, so stock that arrives between the
        // question and Yes still blocks it.
        return tr.execute(QStringLiteral("DELETE FROM STOCK WHERE ITEMNO = :I AND COALESCE(ONHAND, 0) = 0"),
                          {{"I", itemNo.trimmed()}});
    });
    if (n > 0) return Check::pass();
    // When nothing was deleted, canRemove reports why: the item is missing or has stock.
    return canRemove(itemNo);
}

std::optional<QString> ItemRepository::resolveCode(const QString& code) const
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return std::nullopt;
    // The item number is tried first; a code over 14 characters, or one that is no item number, is
    // looked up as a barcode.
    if (c.size() <= 14 && exists(c)) return c;
    return BarcodeRepository(s_).itemFor(c);
}

// ---------------------------------------------------------------------------------------------

ItemGroupRepository::ItemGroupRepository(const core::Session& s) : s_(s) {}

QList<ItemGroup> ItemGroupRepository::list() const
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        db::Query q(tr, QStringLiteral("SELECT ARTNO, ARTNM FROM MSTOCK ORDER BY ARTNO"));
        q.execute();
        QList<ItemGroup> r;
        while (q.next()) r << ItemGroup{q.text(QStringLiteral("ARTNO")).trimmed(), q.text(QStringLiteral("ARTNM"))};
        return r;
    });
}

std::optional<ItemGroup> ItemGroupRepository::find(const QString& artNo) const
{
    // A group number over three characters is missing without a query.
    if (artNo.trimmed().size() > 3) return std::nullopt;
    return inTransaction(s_, [&](db::Transaction& tr) -> std::optional<ItemGroup> {
        db::Query q(tr, QStringLiteral("SELECT ARTNO, ARTNM FROM MSTOCK WHERE ARTNO = :A"));
        q.bind(QStringLiteral("A"), artNo.trimmed());
        q.execute();
        if (q.next()) return ItemGroup{q.text(QStringLiteral("ARTNO")).trimmed(), q.text(QStringLiteral("ARTNM"))};
        return std::nullopt;
    });
}

bool ItemGroupRepository::inUse(const QString& artNo) const
{
    return inTransaction(s_, [&](db::Transaction& tr) { return itemUsesGroup(tr, artNo); });
}

Check ItemGroupRepository::save(const ItemGroup& group, const QString& originalArtNo)
{
    const QString no = group.ARTNO.trimmed();
    const QString name = group.ARTNM.trimmed();
    // Both the number and the name must be non-empty after trimming; either gap is reported on
    // ARTNO.
    if (no.isEmpty() || name.isEmpty()) return Check::info(text::incompleteData(), QStringLiteral("ARTNO"));
    const QString old = originalArtNo.trimmed();
    return inTransaction(s_, [&](db::Transaction& tr) {
        const Check taken = Check::error(text::groupExists(), QStringLiteral("ARTNO"));
        try {
            // An empty original number means a new group.
            if (old.isEmpty()) {
                tr.execute(QStringLiteral("INSERT INTO MSTOCK (ARTNO, ARTNM) VALUES (:A, :N)"), {{"A", no}, {"N", name}});
                return Check::pass();
            }
            // Renaming is refused while items still carry the old number, because STOCK rows are
            // not moved with it; changing only the name is always allowed.
            if (no != old && itemUsesGroup(tr, old)) return Check::error(text::usedElsewhere(), QStringLiteral("ARTNO"));
            const int n = tr.execute(QStringLiteral("UPDATE MSTOCK SET ARTNO = :A, ARTNM = :N WHERE ARTNO = :OLD"),
                                     {{"A", no}, {"N", name}, {"OLD", old}});
            // The original group was not found, for example because it was deleted elsewhere.
            if (n == 0) return Check::info(text::noRecordsNoDot());
        } catch (const db::DbError& e) {
            if (isRefusedValue(e)) return refusalOf(e, taken);
            throw;
        }
        return Check::pass();
    });
}

Check ItemGroupRepository::remove(const QString& artNo)
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        const QString no = artNo.trimmed();
        // Checked first, so a missing group is reported as such rather than as in use.
        if (!groupExists(tr, no)) return Check::info(text::noRecordsNoDot());
        // The in-use test is part of the DELETE, so an item added to the group between the check
        // and the delete still blocks it.
        const int n = tr.execute(QStringLiteral("DELETE FROM MSTOCK WHERE ARTNO = :A "
                                                "AND NOT EXISTS (SELECT 1 FROM STOCK WHERE ARTNO = :A)"),
                                 {{"A", no}});
        return n > 0 ? Check::pass() : Check::info(text::usedElsewhere());
    });
}

// ---------------------------------------------------------------------------------------------

BarcodeRepository::BarcodeRepository(const core::Session& s) : s_(s) {}

QStringList BarcodeRepository::list(const QString& itemNo) const
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        db::Query q(tr, QStringLiteral("SELECT BCODE FROM ITEMBC WHERE ITEMNO = :I ORDER BY BCODE"));
        q.bind(QStringLiteral("I"), itemNo.trimmed());
        q.execute();
        QStringList r;
        while (q.next()) r << q.text(QStringLiteral("BCODE")).trimmed();
        return r;
    });
}

Check BarcodeRepository::add(const QString& barcode, const QString& itemNo)
{
    const QString code = barcode.trimmed();
    // An empty code is incomplete data, and a code over 30 characters is reported as a duplicate
    // without a query.
    if (code.isEmpty()) return Check::info(text::incompleteData());
    const Check taken = Check::error(text::barcodeExists());
    if (code.size() > 30) return taken;
    return inTransaction(s_, [&](db::Transaction& tr) {
        try {
            // The item number is not checked here; a duplicate barcode comes back as "الباركود
            // موجود مسبقا".
            tr.execute(QStringLiteral("INSERT INTO ITEMBC (BCODE, ITEMNO) VALUES (:B, :I)"),
                       {{"B", code}, {"I", itemNo.trimmed()}});
        } catch (const db::DbError& e) {
            if (isRefusedValue(e)) return refusalOf(e, taken);
            throw;
        }
        return Check::pass();
    });
}

void BarcodeRepository::remove(const QString& barcode)
{
    inTransaction(s_, [&](db::Transaction& tr) {
        // Deletes without checking the result; an unknown barcode is simply a no-op.
        tr.execute(QStringLiteral("DELETE FROM ITEMBC WHERE BCODE = :B"), {{"B", barcode.trimmed()}});
    });
}

std::optional<QString> BarcodeRepository::itemFor(const QString& barcode) const
{
    const QString code = barcode.trimmed();
    // An empty code or one over 30 characters maps to no item without a query.
    if (code.isEmpty() || code.size() > 30) return std::nullopt;
    return inTransaction(s_, [&](db::Transaction& tr) -> std::optional<QString> {
        const db::Value v = db::scalar(tr, QStringLiteral("SELECT ITEMNO FROM ITEMBC WHERE BCODE = :B"), {{"B", code}});
        if (std::holds_alternative<QString>(v)) return std::get<QString>(v).trimmed();
        return std::nullopt;
    });
}

QList<Manufacturer> manufacturers(const core::Session& s)
{
    return inTransaction(s, [&](db::Transaction& tr) {
        // Manufacturers in MFRID order; the id is read as an integer for Item::MFRID.
        db::Query q(tr, QStringLiteral("SELECT MFRID, MFRNM FROM MFR ORDER BY MFRID"));
        q.execute();
        QList<Manufacturer> r;
        while (q.next()) r << Manufacturer{int(q.integer(QStringLiteral("MFRID"))), q.text(QStringLiteral("MFRNM"))};
        return r;
    });
}

} // namespace kv::masters
