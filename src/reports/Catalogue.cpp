/*
 * Builds the program's list of report definitions once and finds them by class name. build() puts
 * the list together in a fixed order. Some definitions come ready-made from the entries functions
 * (daily, statement, VAT, movement, warehouse, salesmen and summary reports). The others are built
 * here from sections, each a list of Fields plus a function that turns Parameters into SQL text.
 * That SQL keeps named parameters such as :DATE1, :DATE2, :ITEMNO1, :ITEMNO2, :ARTNO and :SALRID
 * for the caller to bind. catalogue() keeps the result in a function-local static, and findReport
 * searches it.
 */
#include "reports/Catalogue.h"
#include "reports/Entries.h"
#include <algorithm>

namespace kv::reports {

using tools::ColumnKind;

// Reads the stored choice for key as an integer. When the key is missing or its value does not
// convert (toInt reports failure), the caller's fallback is returned: a stored "1" gives 1, and an
// absent key gives otherwise.
int Parameters::choice(const QString& key, int otherwise) const
{
    bool ok = false;
    const int v = choices.value(key).toInt(&ok);
    return ok ? v : otherwise;
}

namespace entries {

// Only these four members are set from the arguments; every other ReportDef member keeps its
// default. The class name is read as Latin-1 and the title as UTF-8.
ReportDef entry(const char* cls, const char* title, unsigned asks, std::optional<core::Right> right)
{
    ReportDef r;
    r.className = QString::fromLatin1(cls);
    r.title = QString::fromUtf8(title);
    r.asks = asks;
    r.right = right;
    return r;
}

// The text is converted once and captured by value. The returned function ignores its Parameters
// and always yields the same query, for reports whose SQL does not depend on any choice.
std::function<QString(const Parameters&)> sql(const char* text)
{
    const QString s = QString::fromUtf8(text);
    return [s](const Parameters&) { return s; };
}

// Names are read as Latin-1 and captions as UTF-8. Date, money and quantity fields get fixed
// widths of 10, 12 and 11. The total and costs flags of the money and quantity builders are passed
// on as the Field's fifth and sixth members.
Field textField(const char* name, const char* caption, int width) { return {QString::fromLatin1(name), QString::fromUtf8(caption), ColumnKind::Text, width}; }
Field wholeField(const char* name, const char* caption, int width) { return {QString::fromLatin1(name), QString::fromUtf8(caption), ColumnKind::Integer, width}; }
Field dateField(const char* name, const char* caption) { return {QString::fromLatin1(name), QString::fromUtf8(caption), ColumnKind::Date, 10}; }
Field moneyField(const char* name, const char* caption, bool total, bool costs)
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption), ColumnKind::Money, 12, total, costs};
}
Field qtyField(const char* name, const char* caption, bool total, bool costs)
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption), ColumnKind::Qty, 11, total, costs};
}

// stockValue multiplies before its single cast to two decimals, so the rounding happens once on
// the product. For example, quantity 3 at cost 1.255 is the cast of 3.765, not 3 times a cost
// already cut to two decimals.
QString unitCost(const QString& cost) { return QStringLiteral("cast(%1 as numeric(18,2))").arg(cost); }
QString stockValue(const QString& qty, const QString& cost) { return QStringLiteral("cast((%1) * (%2) as numeric(18,2))").arg(qty, cost); }

} // namespace entries

namespace {

// Shorthands with this file's defaults: text width 0 and whole width 8. Money columns are totalled
// unless told otherwise, and quantity columns are not.
Field text(const char* name, const char* caption, int width = 0) { return entries::textField(name, caption, width); }
Field whole(const char* name, const char* caption, int width = 8) { return entries::wholeField(name, caption, width); }
Field date(const char* name, const char* caption) { return entries::dateField(name, caption); }
Field money(const char* name, const char* caption, bool total = true, bool costs = false) { return entries::moneyField(name, caption, total, costs); }
Field qty(const char* name, const char* caption, bool total = false, bool costs = false) { return entries::qtyField(name, caption, total, costs); }

// A section with an empty heading, for reports that have only one block of rows.
Section single(std::vector<Field> fields, std::function<QString(const Parameters&)> sql)
{
    return {QString(), std::move(fields), std::move(sql)};
}

// An item's quantities are kept in small units; the lists show them in packs of QUNITS.
const char* const kPacks = "case when s.QUNITS > 0 then s.QUNITS else 1 end";
// Divides a small-unit column by QUNITS, or by 1 when QUNITS is 0 or less, and keeps four
// decimals. For example, ONHAND 30 with QUNITS 12 shows 2.5000. When the join found no STOCK row,
// s.QUNITS is null, the condition fails, and the divisor is 1.
QString packs(const char* column) { return QStringLiteral("cast(%1 / %2 as numeric(18,4))").arg(QString::fromLatin1(column), QString::fromLatin1(kPacks)); }

// An item's stock value on the STOCK row `s` (entries::stockValue).
const QString kItemValue = entries::stockValue(QStringLiteral("s.ONHAND"), QStringLiteral("s.UCOST"));

// The item range unless "All" drops it.
QString itemRange(const Parameters& p, const char* column = "s.ITEMNO")
{
    // Gives an empty string when All is set. Otherwise it gives a clause that starts with a space
    // and with "and", so callers can only append it after an existing where condition (hence
    // "where 1 = 1" in the quantities list).
    return p.all ? QString() : QStringLiteral(" and %1 between :ITEMNO1 and :ITEMNO2").arg(QString::fromLatin1(column));
}

// Reports enter the vector in the order they are pushed here. That order is the catalogue's order,
// and when two definitions share a class name, findReport returns the first.
std::vector<ReportDef> build()
{
    std::vector<ReportDef> c;
    using core::Right;

    // A list of one kind of document in a period.
    const auto documents = [&](const char* cls, const char* title, const char* table, const char* number, const char* numberCaption,
                               bool withCost) {
        // Every document list asks only for a period, is exportable, and has one unheaded section
        // over the document table joined to ACCT.
        ReportDef r;
        r.className = QString::fromLatin1(cls);
        r.title = QString::fromUtf8(title);
        r.asks = AskPeriod;
        r.exportable = true;
        std::vector<Field> f = {whole(number, numberCaption),
                                date("TRDATE", "التاريخ"),
                                text("TRM", "السداد", 6),
                                text("ACCTNO", "رقم الحساب", 9),
                                text("ACCTNAME", "اسم الحساب", 30),
                                money("AMOUNT", "المبلغ"),
                                money("VTAX", "الضريبة"),
                                money("INVTOT", "الإجمالي")};
        // The cost field goes last, which matches where %3 puts t.TOTCOST at the end of the select
        // list. Fields and columns stay in step only while both are appended in the same position.
        if (withCost) f.push_back(money("TOTCOST", "التكلفة", true, true));
        // %1 is the table, %2 the number column, %3 the optional cost column and %4 the name
        // expression. TRANS1 reads SUPPNAME. TRANS2 gets '' so that nullif makes it null and
        // ACCTNAME always shows. Other tables read CUSTNAME. A blank name also falls back to the
        // account's name. A null VTAX shows 0, and a null INVTOT shows AMOUNT. A TIRMS of 0 takes
        // the first label; any other value takes the second.
        const QString sql = QStringLiteral(
                                "select t.%2, t.TRDATE, case when t.TIRMS = 0 then 'نقدي' else 'آجل' end as TRM, t.ACCTNO, "
                                "coalesce(nullif(trim(%4), ''), a.ACCTNAME) as ACCTNAME, t.AMOUNT, coalesce(t.VTAX, 0) as VTAX, "
                                "coalesce(t.INVTOT, t.AMOUNT) as INVTOT%3 "
                                "from %1 t left join ACCT a on a.ACCTNO = t.ACCTNO "
                                "where t.TRDATE between :DATE1 and :DATE2 order by t.%2")
                                .arg(QString::fromLatin1(table), QString::fromLatin1(number),
                                     withCost ? QStringLiteral(", t.TOTCOST") : QString(),
                                     QString::fromLatin1(table) == QLatin1String("TRANS1") ? QStringLiteral("t.SUPPNAME")
                                     : QString::fromLatin1(table) == QLatin1String("TRANS2") ? QStringLiteral("''")
                                                                                             : QStringLiteral("t.CUSTNAME"));
        // The finished SQL is captured by value, so the section ignores its parameters apart from
        // the :DATE1 and :DATE2 the caller binds.
        r.sections.push_back({QString(), std::move(f), [sql](const Parameters&) { return sql; }});
        c.push_back(std::move(r));
    };
    // The ready-made reports are inserted here, ahead of the document lists, and keep the order
    // the entries functions give them.
    for (ReportDef& d : entries::dailyReports()) c.push_back(std::move(d));
    c.push_back(entries::comprehensiveStatement());
    c.push_back(entries::customerStatement());
    for (ReportDef& v : entries::vatReports()) c.push_back(std::move(v));
    // Only the TRANS3 and TRANS4 lists carry the TOTCOST column. The TRANS1 and TRANS2 lists are
    // built without it.
    documents("TInvRepF", "فـواتــيـــر الـمـبـيـعــات", "TRANS3", "INVSEL", "رقم الفاتورة", true);
    documents("TRetRepF", "ســـــنــدات الإرجــــــاع", "TRANS4", "INVRET", "رقم السند", true);
    documents("TQinRepF", "ســـــنــدات الـتــوريــــد", "TRANS1", "INVIN", "رقم السند", false);
    documents("TOutRepF", "ســـــنــدات الاصــــــدار", "TRANS2", "INVOUT", "رقم السند", false);

    {
        // Three sections over the same period, each with its own query and heading. Receipts are
        // sorted by SALRID and then by voucher number; the other two sections are sorted by number
        // alone.
        ReportDef r;
        r.className = QStringLiteral("TVListF");
        r.title = QStringLiteral("الـســـنـدات الـمـالـيــــة");
        r.asks = AskPeriod;
        r.sections.push_back({QStringLiteral("سـندات القبـض"),
                              {whole("RVNO", "رقم السند"), date("TRDATE", "التاريخ"), text("ACCTNO", "رقم الحساب", 9),
                               text("ACCTNAME", "اسم الحساب", 28), money("CR", "المبلغ"), text("DESCR", "البيان", 30),
                               text("SALRID", "المندوب", 6)},
                              entries::sql("select r.RVNO, r.TRDATE, r.ACCTNO, a.ACCTNAME, r.CR, r.DESCR, r.SALRID from RECPT r "
                                    "left join ACCT a on a.ACCTNO = r.ACCTNO where r.TRDATE between :DATE1 and :DATE2 "
                                    "order by r.SALRID, r.RVNO")});
        // This section joins ACCT on ACCTNO2, not ACCTNO, and shows DESC2 under the column name
        // DESCR so that it matches the DESCR field.
        r.sections.push_back({QStringLiteral("سـندات الصـرف"),
                              {whole("PVNO", "رقم السند"), date("TRDATE", "التاريخ"), text("ACCTNO2", "الحساب الدائن", 9),
                               text("ACCTNAME", "اسم الحساب", 28), money("DR", "المبلغ"), text("DESCR", "البيان", 30)},
                              entries::sql("select p.PVNO, p.TRDATE, p.ACCTNO2, a.ACCTNAME, p.DR, p.DESC2 as DESCR from PAID p "
                                    "left join ACCT a on a.ACCTNO = p.ACCTNO2 where p.TRDATE between :DATE1 and :DATE2 "
                                    "order by p.PVNO")});
        r.sections.push_back({QStringLiteral("إشـعارات القيود"),
                              {whole("NOTENO", "رقم الإشعار"), date("TRDATE", "التاريخ"), text("ACCTNO", "رقم الحساب", 9),
                               text("ACCTNAME", "اسم الحساب", 28), money("DR", "مدين"), money("CR", "دائن"),
                               text("DESCR", "البيان", 30)},
                              entries::sql("select n.NOTENO, n.TRDATE, n.ACCTNO, a.ACCTNAME, n.DR, n.CR, n.DESCR from NOTICE n "
                                    "left join ACCT a on a.ACCTNO = n.ACCTNO where n.TRDATE between :DATE1 and :DATE2 "
                                    "order by n.NOTENO")});
        c.push_back(std::move(r));
    }

    // Items.
    {
        ReportDef r;
        r.className = QStringLiteral("TRSold3F");
        r.title = QStringLiteral("ملخـص الكمـيـات المـبـاعـة");
        r.right = Right::R06;
        r.asks = AskPeriod;
        r.exportable = true;
        // Sold quantities per item. The movement subquery is grouped by its key K, and only keys
        // whose NSOLD sum is positive are kept. QSOLD is shown in packs and TOTCOST is cast to two
        // decimals after summing. GPROFIT is the sales total minus that cost. For example, LTOTAL
        // 500.00 with TOTCOST 320.00 gives 180.00.
        r.sections.push_back(single(
            {text("ITEMNO", "رقم الصنف", 14), text("DESCR", "الوصف", 30), qty("QSOLD", "الكمية", true), money("LTOTAL", "المبيعات"),
             money("TOTCOST", "التكلفة", true, true), money("GPROFIT", "الربح", true, true)},
            [](const Parameters& p) {
                // %1 is the pack divisor and %2 the movement subquery. The key is cast to
                // varchar(14) utf8 both for output and for the left join, so a key with no STOCK
                // row still appears, with a null DESCR and QSOLD divided by 1.
                return QStringLiteral(
                           "select cast(m.ITEMNO as varchar(14) character set utf8) as ITEMNO, s.DESCR, cast(m.QSOLD / %1 as numeric(18,4)) as QSOLD, "
                           "m.LTOTAL, m.TOTCOST, m.LTOTAL - m.TOTCOST as GPROFIT "
                           "from (select K as ITEMNO, sum(QSOLD) as QSOLD, sum(SAMOUNT) as LTOTAL, cast(sum(SCOST) as numeric(18,2)) as TOTCOST "
                           "from (%2) group by 1 having sum(NSOLD) > 0) m "
                           "left join STOCK s on s.ITEMNO = cast(m.ITEMNO as varchar(14) character set utf8) order by m.ITEMNO")
                    .arg(QString::fromLatin1(kPacks),
                         entries::itemMovements(p, {QStringLiteral("QSOLD"), QStringLiteral("NSOLD"), QStringLiteral("SAMOUNT"), QStringLiteral("SCOST")}, false));
            }));
        c.push_back(std::move(r));
    }
    {
        ReportDef r;
        r.className = QStringLiteral("TItmFastF");
        r.title = QStringLiteral("اصـــنـاف أكـثـر حـــركـــة");
        r.right = Right::R06;
        r.asks = AskPeriod;
        r.sections.push_back(single(
            {text("ITEMNO", "رقم الصنف", 14), text("DESCR", "الوصف", 30), whole("STIMES", "مرات البيع", 6), qty("ONHAND", "الرصيد"),
             money("UCOST", "التكلفة", false, true), money("UPRICE", "السعر", false), date("LQTYSOLD", "آخر بيع")},
            [](const Parameters& p) {
                // Unlike the sold summary, this uses an inner join, so keys without a STOCK row
                // are dropped. Rows are ordered by the number of sales, highest first, and then by
                // item number.
                return QStringLiteral("select s.ITEMNO, s.DESCR, m.STIMES, %1 as ONHAND, s.UCOST, s.UPRICE, s.LQTYSOLD "
                                      "from (select K as ITEMNO, sum(NSOLD) as STIMES from (%2) group by 1 having sum(NSOLD) > 0) m "
                                      "join STOCK s on s.ITEMNO = cast(m.ITEMNO as varchar(14) character set utf8) "
                                      "order by m.STIMES desc, s.ITEMNO")
                    .arg(packs("s.ONHAND"), entries::itemMovements(p, {QStringLiteral("NSOLD")}, false));
            }));
        c.push_back(std::move(r));
    }
    {
        ReportDef r;
        r.className = QStringLiteral("TItmSlowF");
        r.title = QStringLiteral("اصـــنـاف غـيـر متـحــركــة");
        r.right = Right::R06;
        r.asks = AskPeriod;
        r.sections.push_back(single(
            {text("ITEMNO", "رقم الصنف", 14), text("DESCR", "الوصف", 30), qty("ONHAND", "الرصيد", true),
             money("STKVAL", "القيمة", true, true), money("UPRICE", "السعر", false), date("LQTYIN", "آخر توريد")},
            [](const Parameters&) {
                // An item is listed when it has stock on hand and no TRANS3D line dated within the
                // period. STKVAL uses the small-unit ONHAND times UCOST, while the ONHAND column
                // is shown in packs.
                return QStringLiteral("select s.ITEMNO, s.DESCR, %1 as ONHAND, %2 as STKVAL, "
                                      "s.UPRICE, s.LQTYIN from STOCK s where s.ONHAND > 0 and not exists "
                                      "(select 1 from TRANS3D d where d.ITEMNO = s.ITEMNO and d.TRDATE between :DATE1 and :DATE2) "
                                      "order by s.ITEMNO")
                    .arg(packs("s.ONHAND"), kItemValue);
            }));
        c.push_back(std::move(r));
    }
    {
        ReportDef r;
        r.className = QStringLiteral("TLSaleF");
        r.title = QStringLiteral("تـاريـخ آخــر حـركـة بـيــع");
        r.asks = AskGroup;
        r.sections.push_back(single({text("ITEMNO", "رقم الصنف", 14), text("DESCR", "الوصف", 30), qty("ONHAND", "الرصيد"),
                                     money("UPRICE", "السعر", false), date("LQTYSOLD", "آخر بيع")},
                                    [](const Parameters& p) {
                                        // The ARTNO filter is added only when the group typed is
                                        // not blank after trimming. Otherwise every STOCK row is
                                        // listed, ordered by last sale date and then item number.
                                        return QStringLiteral("select s.ITEMNO, s.DESCR, %1 as ONHAND, s.UPRICE, s.LQTYSOLD from STOCK s%2 "
                                                              "order by s.LQTYSOLD, s.ITEMNO")
                                            .arg(packs("s.ONHAND"),
                                                 p.ARTNO.trimmed().isEmpty() ? QString() : QStringLiteral(" where s.ARTNO = :ARTNO"));
                                    }));
        c.push_back(std::move(r));
    }
    {
        ReportDef r;
        r.className = QStringLiteral("TItmExpF");
        r.title = QStringLiteral("اصـناف منتـهيـة الصـلاحيـة");
        r.right = Right::R06;
        r.asks = AskPeriod;
        r.sections.push_back(single({text("ITEMNO", "رقم الصنف", 14), text("DESCR", "الوصف", 30), qty("ONHAND", "الرصيد"),
                                     money("UCOST", "التكلفة", false, true), money("UPRICE", "السعر", false), date("EDATE", "تاريخ الانتهاء")},
                                    [](const Parameters&) {
                                        // Lists items whose EDATE falls inside the asked period,
                                        // earliest first.
                                        return QStringLiteral("select s.ITEMNO, s.DESCR, %1 as ONHAND, s.UCOST, s.UPRICE, s.EDATE from STOCK s "
                                                              "where s.EDATE between :DATE1 and :DATE2 order by s.EDATE, s.ITEMNO")
                                            .arg(packs("s.ONHAND"));
                                    }));
        c.push_back(std::move(r));
    }
    {
        ReportDef r;
        r.className = QStringLiteral("TItmLevF");
        r.title = QStringLiteral("اصـناف دون الـحــد الأدنـى");
        r.right = Right::R06;
        r.sections.push_back(single({text("ITEMNO", "رقم الصنف", 14), text("DESCR", "الوصف", 30), whole("MINSTOCK", "الحد الأدنى", 6),
                                     qty("NETQTY", "الرصيد"), qty("QBAL", "النقص")},
                                    [](const Parameters&) {
                                        // QString::arg replaces every %1, so the on-hand quantity
                                        // in packs is used in the select, in QBAL and in the
                                        // where. For example, MINSTOCK 5 with ONHAND 36 and QUNITS
                                        // 12 gives NETQTY 3.0000 and QBAL 2.
                                        return QStringLiteral("select s.ITEMNO, s.DESCR, s.MINSTOCK, %1 as NETQTY, s.MINSTOCK - %1 as QBAL "
                                                              "from STOCK s where s.MINSTOCK > %1 order by s.ITEMNO")
                                            .arg(packs("s.ONHAND"));
                                    }));
        c.push_back(std::move(r));
    }
    {
        ReportDef r;
        r.className = QStringLiteral("TQListF");
        r.title = QStringLiteral("قائمة بالأصـناف والكميـات");
        r.right = Right::R05;
        r.asks = AskItemRange | AskAll;
        r.exportable = true;
        r.sections.push_back(single({text("ITEMNO", "رقم الصنف", 14), text("DESCR", "الوصف", 30), qty("ONHAND", "الرصيد"),
                                     money("UCOST", "التكلفة", false, true), money("UPRICE", "السعر", false),
                                     money("COSTVAL", "القيمة بالتكلفة", true, true), money("PRICEVAL", "القيمة بالسعر"),
                                     text("LOCATION", "الموقع", 8)},
                                    [](const Parameters& p) {
                                        // %1 is ONHAND in packs, %2 the pack divisor, %3 the item
                                        // range and %4 the cost value. PRICEVAL treats UPRICE as a
                                        // price per pack. For example, ONHAND 24, QUNITS 12 and
                                        // UPRICE 5 give 24 × 5 / 12 = 10.00, while COSTVAL is 24 ×
                                        // UCOST.
                                        return QStringLiteral("select s.ITEMNO, s.DESCR, %1 as ONHAND, s.UCOST, s.UPRICE, "
                                                              "%4 as COSTVAL, "
                                                              "cast(s.ONHAND * s.UPRICE / %2 as numeric(18,2)) as PRICEVAL, s.LOCATION "
                                                              "from STOCK s where 1 = 1%3 order by s.ITEMNO")
                                            .arg(packs("s.ONHAND"), QString::fromLatin1(kPacks), itemRange(p), kItemValue);
                                    }));
        c.push_back(std::move(r));
    }
    {
        ReportDef r;
        r.className = QStringLiteral("TFinRepF");
        r.title = QStringLiteral("التقرير الختامي للمسـتودع");
        r.right = Right::R07;
        r.asks = AskItemRange | AskAll;
        r.exportable = true;
        // The ONHAND choice offers three comparisons, and index 0 is the default.
        r.choices.push_back({QStringLiteral("ONHAND"), QStringLiteral("الرصيد"), {QStringLiteral("> 0"), QStringLiteral("= 0"), QStringLiteral("< 0")}, 0});
        r.sections.push_back(single({text("ITEMNO", "رقم الصنف", 14), text("DESCR", "الوصف", 28), qty("QTYIN", "وارد"), qty("QTYOUT", "صادر"),
                                     qty("QTYSOLD", "مباع"), qty("QTYRET", "مرتجع"), qty("ONHAND", "الرصيد"),
                                     money("CURVAL", "القيمة", true, true)},
                                    [](const Parameters& p) {
                                        // The index is clamped to the array, so a stored 7 picks
                                        // "<" and a stored -1 picks ">". The comparison applies to
                                        // the small-unit ONHAND, which has the same sign as the
                                        // value shown in packs.
                                        const char* sign[] = {">", "=", "<"};
                                        return QStringLiteral("select s.ITEMNO, s.DESCR, %1 as QTYIN, %2 as QTYOUT, %3 as QTYSOLD, %4 as QTYRET, "
                                                              "%5 as ONHAND, %8 as CURVAL "
                                                              "from STOCK s where s.ONHAND %6 0%7 order by s.ITEMNO")
                                            .arg(packs("s.QTYIN"), packs("s.QTYOUT"), packs("s.QTYSOLD"), packs("s.QTYRET"), packs("s.ONHAND"),
                                                 QString::fromLatin1(sign[std::clamp(p.choice(QStringLiteral("ONHAND")), 0, 2)]), itemRange(p),
                                                 kItemValue);
                                    }));
        c.push_back(std::move(r));
    }

    // The movement and warehouse reports come after the item lists.
    for (ReportDef& m : entries::movementReports()) c.push_back(std::move(m));
    c.push_back(entries::warehouseReport());

    // Customers.
    {
        ReportDef r;
        r.className = QStringLiteral("TNewCustF");
        r.title = QStringLiteral("بيان عمـلاء الجـدد");
        r.asks = AskPeriod;
        // New accounts are those whose NDATE falls in the period, listed by date and then number.
        r.sections.push_back(single({text("ACCTNO", "رقم الحساب", 9), text("ACCTNAME", "اسم الحساب", 30), text("SALRID", "المندوب", 6),
                                     date("NDATE", "تاريخ الإضافة")},
                                    entries::sql("select ACCTNO, ACCTNAME, SALRID, NDATE from ACCT where NDATE between :DATE1 and :DATE2 "
                                          "order by NDATE, ACCTNO")));
        c.push_back(std::move(r));
    }
    {
        ReportDef r;
        r.className = QStringLiteral("TSalCustF");
        r.title = QStringLiteral("بيان عملاء مندوب معين");
        r.asks = AskSalesman;
        r.choices.push_back({QStringLiteral("ORDER"), QStringLiteral("الترتيب"), {QStringLiteral("بالاسم"), QStringLiteral("بالرقم")}, 0});
        r.sections.push_back(single({text("ACCTNO", "رقم الحساب", 9), text("ACCTNAME", "اسم الحساب", 30), text("LOCAT", "الموقع", 20),
                                     text("TEL", "الهاتف", 14), date("NDATE", "تاريخ الإضافة")},
                                    [](const Parameters& p) {
                                        // A choice of 1 sorts by account number. Any other value,
                                        // including a missing one, sorts by name and then number.
                                        return QStringLiteral("select ACCTNO, ACCTNAME, LOCAT, TEL, NDATE from ACCT where SALRID = :SALRID order by %1")
                                            .arg(p.choice(QStringLiteral("ORDER")) == 1 ? QStringLiteral("ACCTNO") : QStringLiteral("ACCTNAME, ACCTNO"));
                                    }));
        c.push_back(std::move(r));
    }
    {
        ReportDef r;
        r.className = QStringLiteral("TCustDRF");
        r.title = QStringLiteral("بيان الأرصـدة المدينـة والدائـنـة للعمـلاء");
        // The BALANCE choice defaults to index 2, the third option.
        r.choices.push_back({QStringLiteral("BALANCE"), QStringLiteral("الأرصدة"),
                             {QStringLiteral("المدينة"), QStringLiteral("الدائنة"), QStringLiteral("الكل"), QStringLiteral("الصفرية")}, 2});
        r.sections.push_back(single({text("ACCTNO", "رقم الحساب", 9), text("ACCTNAME", "اسم الحساب", 30), text("TEL", "الهاتف", 14),
                                     text("SALRID", "المندوب", 6), money("DR", "رصيد مدين"), money("CR", "رصيد دائن")},
                                    [](const Parameters& p) {
                                        // The inner query drops accounts whose DR and CR add up to
                                        // zero and nets each account to one side. DR 150 with CR
                                        // 100 becomes DR 50 and CR 0. DR 100 with CR 100 becomes 0
                                        // and 0, so only the fourth filter lists it. The clamp
                                        // keeps any stored value inside the four filters.
                                        const char* which[] = {"DR > 0", "CR > 0", "DR + CR > 0", "DR + CR = 0"};
                                        return QStringLiteral("select * from (select ACCTNO, ACCTNAME, TEL, SALRID, "
                                                              "case when DR > CR then DR - CR else 0 end as DR, "
                                                              "case when CR > DR then CR - DR else 0 end as CR from ACCT "
                                                              "where coalesce(DR, 0) + coalesce(CR, 0) > 0) where %1 order by ACCTNAME, ACCTNO")
                                            .arg(QString::fromLatin1(which[std::clamp(p.choice(QStringLiteral("BALANCE"), 2), 0, 3)]));
                                    }));
        c.push_back(std::move(r));
    }
    {
        // The physical count against the books, in whole packs: every item of the range with
        // stock on the books, a count, or purchases this year.
        ReportDef r;
        r.className = QStringLiteral("TFStockRF");
        r.title = QStringLiteral("تقرير المقارنة بالجرد الفعلي");
        r.asks = AskItemRange;
        r.exportable = true;
        // Unlike kPacks, this divisor uses the whole part of QUNITS and uses 1 for anything below
        // 1. For example, QUNITS 12.5 counts as 12, and QUNITS 0.5 counts as 1.
        const QString n = QStringLiteral("case when s.QUNITS >= 1 then trunc(s.QUNITS) else 1 end");
        r.sections.push_back(single({text("ITEMNO", "رقم الصـنف", 14), text("DESCR", "بـيـــان الـصــــــنــف", 30), text("UNIT", "الوحدة", 8),
                                     money("QONH", "المخزون", false), money("FSTK", "الجرد", false), money("QTYBAL", "فرق الكمية", false)},
                                    [n](const Parameters& p) {
                                        // Both quantities are widened to six decimals before
                                        // dividing and are then cut to two. QTYBAL is the count
                                        // minus the books. For example, ONHAND 30, FSTOCK 24 and
                                        // QUNITS 12 give QONH 2.50, FSTK 2.00 and QTYBAL -0.50.
                                        return QStringLiteral("select ITEMNO, DESCR, UNIT, QONH, FSTK, FSTK - QONH as QTYBAL from ("
                                                              "select s.ITEMNO, s.DESCR, s.UNIT, cast(cast(coalesce(s.ONHAND, 0) as numeric(18,6)) / %1 as numeric(18,2)) as QONH, "
                                                              "cast(cast(coalesce(s.FSTOCK, 0) as numeric(18,6)) / %1 as numeric(18,2)) as FSTK from STOCK s "
                                                              "where (s.ONHAND <> 0 or s.FSTOCK > 0 or s.QTYIN > 0)%2) order by ITEMNO")
                                            .arg(n, itemRange(p));
                                    }));
        c.push_back(std::move(r));
    }
    // The salesmen and summary reports close the list in this order.
    for (ReportDef& m : entries::salesmenReports()) c.push_back(std::move(m));
    for (ReportDef& m : entries::summaryReports()) c.push_back(std::move(m));
    return c;
}

} // namespace

// The vector is built on the first call only; the language guarantees one initialisation even when
// calls race. Every later call returns the same object, which lives until the program ends.
const std::vector<ReportDef>& catalogue()
{
    static const std::vector<ReportDef> all = build();
    return all;
}

// The argument is trimmed and compared without regard to case, so " tqlistf " finds TQListF. The
// scan returns the first match as a pointer into the static catalogue, or nullptr when no report
// matches.
const ReportDef* findReport(const QString& className)
{
    for (const ReportDef& r : catalogue())
        if (r.className.compare(className.trimmed(), Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

} // namespace kv::reports
