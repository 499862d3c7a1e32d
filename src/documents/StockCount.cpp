/*
 * Keeps each item's physical count in STOCK.FSTOCK, in small units, and a separate selected-items
 * list in ZGT_STKCHK that is read back against the book quantity and printed. Each function opens
 * its own transaction on the session's main database and commits before returning. addCount adds
 * to the stored count in a single UPDATE, so it never writes the rest of the item row. The clear
 * functions reset FSTOCK to zero. The list functions write, delete or read ZGT_STKCHK rows, and
 * layoutCheckedRows formats the rows that checkedRows returns.
 */
#include "documents/StockCount.h"
#include "core/Dates.h"
#include "core/Session.h"
#include "documents/PurchaseInvoice.h" // text::badQuantity
#include "db/Connection.h"
#include "tools/ListReport.h"

// The earlier design wrote the count back with the whole item row read before, so a document
// saved on another workstation between the read and the write lost its quantities; and its list
// of selected items shared a work table with a report that emptied it. Here the count is an
// increment of FSTOCK alone, and the list has a table of its own.

namespace kv::documents {

using core::Money;

namespace {

// An empty or blank field gives no value, so addCount refuses it just as it refuses text that is
// not a number.
std::optional<Money> amountOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return Money::parse(t);
}

QDate countDate(const core::Session& s)
{
    // In a Hijri year with a valid working date, that date is used; otherwise today's date is
    // used. Either date is then passed through notBeforeYear with the current year.
    return core::notBeforeYear(s.CurrYr, s.isHijriYear() && s.mcHDate.isValid() ? s.mcHDate : QDate::currentDate());
}

} // namespace

masters::Check addCount(core::Session& s, const QString& itemNo, const QString& large, const QString& small)
{
    const std::optional<Money> l = amountOf(large), sm = amountOf(small);
    // The refusal's field follows the first fault. If large parsed and is not negative, the fault
    // is in small, or both are zero, so SMALL is named. For example, large "2" with small "-1"
    // gives SMALL, and large "x" gives LARGE.
    if (!l || !sm || l->isNegative() || sm->isNegative() || (l->isZero() && sm->isZero()))
        return masters::Check::error(text::badQuantity(), l && !l->isNegative() ? QStringLiteral("SMALL") : QStringLiteral("LARGE"));
    db::Transaction tr(*s.MainDB);
    // Large units are converted through QUNITS, and a zero, negative or null QUNITS counts as 1.
    // For example, large 2, small 5 and QUNITS 12 add 29 to FSTOCK. A null FSTOCK starts from 0.
    db::Query q(tr, QStringLiteral("update STOCK set FSTOCK = coalesce(FSTOCK, 0) + "
                                   "cast(:L as numeric(18,2)) * case when QUNITS > 0 then QUNITS else 1 end + cast(:S as numeric(18,2)) "
                                   "where ITEMNO = :I"));
    q.bind(QStringLiteral("L"), l->toDecimal()).bind(QStringLiteral("S"), sm->toDecimal()).bind(QStringLiteral("I"), itemNo.trimmed());
    // Zero rows updated means no such item, and the function returns before the commit.
    if (q.executeUpdate(QStringLiteral("STOCK"), QStringLiteral("ITEMNO = :I")) == 0) return masters::Check::info(s.msg.mNoItm, QStringLiteral("ITEMNO"));
    tr.commit();
    return masters::Check::pass();
}

bool clearCount(core::Session& s, const QString& itemNo)
{
    db::Transaction tr(*s.MainDB);
    // Only a nonzero count is cleared, so the number of rows changed tells whether the item had a
    // count. An unknown item also gives false.
    const int n = tr.update(QStringLiteral("STOCK"), QStringLiteral("FSTOCK = 0"), QStringLiteral("ITEMNO = :I and coalesce(FSTOCK, 0) <> 0"),
                            {{"I", itemNo.trimmed()}});
    tr.commit();
    return n > 0;
}

int clearAllCounts(core::Session& s)
{
    db::Transaction tr(*s.MainDB);
    // Items whose count is already zero or null are left alone, so the count returned covers only
    // items that had a count.
    const int n = tr.execute(QStringLiteral("update STOCK set FSTOCK = 0 where coalesce(FSTOCK, 0) <> 0"));
    tr.commit();
    return n;
}

std::vector<CheckedRow> checkedRows(const core::Session& s)
{
    db::Transaction tr(*s.MainDB);
    // The left join keeps list rows whose item is no longer in STOCK. Their description, unit and
    // book quantity are read from nulls.
    db::Query q(tr, QStringLiteral("select c.LNO, c.TRDATE, c.ITEMNO, c.QTYIN, s.DESCR, s.UNIT, s.ONHAND from ZGT_STKCHK c "
                                   "left join STOCK s on s.ITEMNO = c.ITEMNO order by c.LNO"));
    q.execute();
    std::vector<CheckedRow> out;
    while (q.next()) {
        CheckedRow r;
        r.LNO = int(q.integer(QStringLiteral("LNO")));
        r.TRDATE = q.date(QStringLiteral("TRDATE"));
        r.ITEMNO = q.text(QStringLiteral("ITEMNO")).trimmed();
        r.QTYIN = Money::fromDecimal(q.decimal(QStringLiteral("QTYIN"), 2));
        r.DESCR = q.text(QStringLiteral("DESCR")).trimmed();
        r.UNIT = q.text(QStringLiteral("UNIT")).trimmed();
        r.QONHND = Money::fromDecimal(q.decimal(QStringLiteral("ONHAND"), 2));
        out.push_back(r);
    }
    tr.commit();
    return out;
}

std::pair<int, masters::Check> setCheckedRow(core::Session& s, int lno, const QString& itemNo, Money counted)
{
    db::Transaction tr(*s.MainDB);
    // A blank item number is rejected without querying STOCK.
    const bool known = !itemNo.trimmed().isEmpty() &&
                       !std::holds_alternative<db::Null>(db::scalar(tr, QStringLiteral("select 1 from STOCK where ITEMNO = :I"), {{"I", itemNo.trimmed()}}));
    if (!known) {
        // An existing row given an unknown item is deleted, and that delete is committed before
        // the refusal is returned.
        if (lno > 0) tr.execute(QStringLiteral("delete from ZGT_STKCHK where LNO = :L"), {{"L", db::toValue(lno)}});
        tr.commit();
        return {0, masters::Check::info(s.msg.mNoItm, QStringLiteral("ITEMNO"))};
    }
    if (counted.isNegative()) counted = Money();
    if (lno <= 0) {
        // A new row takes the highest row number plus one. Rows 1, 2 and 5 give 6, and an empty
        // list gives 1.
        const db::Value last = db::scalar(tr, QStringLiteral("select coalesce(max(LNO), 0) from ZGT_STKCHK"));
        lno = int(db::toInteger(last)) + 1;
    }
    // Matching on LNO replaces an existing row's item, count and date, and every write stamps the
    // current count date.
    tr.execute(QStringLiteral("update or insert into ZGT_STKCHK (LNO, TRDATE, ITEMNO, QTYIN) values (:L, :D, :I, :Q) matching (LNO)"),
               {{"L", db::toValue(lno)}, {"D", countDate(s)}, {"I", itemNo.trimmed()}, {"Q", counted.toDecimal()}});
    tr.commit();
    return {lno, masters::Check::pass()};
}

void removeCheckedRow(core::Session& s, int lno)
{
    db::Transaction tr(*s.MainDB);
    tr.execute(QStringLiteral("delete from ZGT_STKCHK where LNO = :L"), {{"L", db::toValue(lno)}});
    tr.commit();
}

void clearCheckedRows(core::Session& s)
{
    db::Transaction tr(*s.MainDB);
    tr.execute(QStringLiteral("delete from ZGT_STKCHK"));
    tr.commit();
}

tools::Document layoutCheckedRows(const core::Session& s, const std::vector<CheckedRow>& rows)
{
    using tools::ColumnKind;
    tools::ListReport r;
    r.firmName = s.mFirmN.trimmed();
    r.address = s.mAddrs.trimmed();
    r.telephone = s.mTelNo.trimmed();
    r.userName = s.UNM;
    // The date in the title comes from the first row, and an empty list leaves it blank.
    r.title = QStringLiteral("تقرير المقارنة بالجرد لأصـناغ مختارة في يوم:") + QLatin1Char(' ') +
              tools::isolate(rows.empty() ? QString() : rows.front().TRDATE.toString(QStringLiteral("yyyy/MM/dd")));
    r.table.columns = {{QStringLiteral("رقم الصـنف"), ColumnKind::Text, 14},   {QStringLiteral("الـبــيــــان"), ColumnKind::Text, 34},
                       {QStringLiteral("الوحـدة"), ColumnKind::Text, 8},      {QStringLiteral("كمية المخزون"), ColumnKind::Money, 12},
                       {QStringLiteral("كميـة الجـرد"), ColumnKind::Money, 12}, {QStringLiteral("فرق الكميـة"), ColumnKind::Money, 12}};
    for (const CheckedRow& c : rows)
        r.table.rows.push_back({c.ITEMNO, c.DESCR, c.UNIT, c.QONHND.toDecimal(), c.QTYIN.toDecimal(), c.QBAL().toDecimal()});
    return tools::layoutList(r);
}

} // namespace kv::documents
