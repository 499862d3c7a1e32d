/*
 * Loads a saved purchase invoice with the names it prints, then lays it out on the shared compact
 * stationery. loadPrintedPurchase reads the invoice and the supplier's account name. For each
 * line, in order, it reads a description, unit and maker into three lists that stay parallel to
 * the lines by index. layoutPurchaseInvoice reads those lists by the same index as it builds the
 * header, the line grid, the totals and the words. With showCosts false, the price and amount
 * cells and every money total print blank.
 */
#include "documents/PurchasePrint.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "documents/AmountInWords.h"
#include "tools/PrintSettings.h"
#include "tools/Table.h"

namespace kv::documents {

using core::Money;
using core::Qty;
using tools::Column;
using tools::ColumnKind;

// Adds each line's QTYIN as typed, whatever unit the line is in, so 2 of one line and 5 of another
// count as 7.
core::Qty PrintedPurchase::quantitySum() const
{
    Qty sum;
    for (const PurchaseLine& l : invoice.lines) sum = sum + l.QTYIN;
    return sum;
}

std::optional<PrintedPurchase> loadPrintedPurchase(const core::Session& s, int number)
{
    db::Transaction tr(*s.MainDB);
    std::optional<SavedPurchase> saved = loadPurchase(tr, number);
    if (!saved) return std::nullopt;
    PrintedPurchase p;
    p.invoice = std::move(*saved);
    // The name is looked up only for a non-blank account number. A missing row or a non-text value
    // leaves accountName empty, and the layout then falls back to SUPPNAME.
    if (!p.invoice.header.ACCTNO.trimmed().isEmpty()) {
        const db::Value v = db::scalar(tr, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = :A"),
                                       {{"A", p.invoice.header.ACCTNO.trimmed()}});
        if (const auto* t = std::get_if<QString>(&v)) p.accountName = t->trimmed();
    }
    // One prepared query serves every line. The maker is joined by the line's own MFRID rather
    // than through the stock record.
    db::Query q(tr, QStringLiteral("select s.DESCR, s.UNIT, s.SUBUNIT, m.MFRNM from STOCK s left join MFR m on m.MFRID = :M"
                                   " where s.ITEMNO = :I"));
    for (const PurchaseLine& l : p.invoice.lines) {
        q.bind(QStringLiteral("I"), l.ITEMNO.trimmed()).bind(QStringLiteral("M"), std::int64_t(l.MFRID));
        q.execute();
        QString descr, unit, maker;
        if (q.next()) {
            descr = q.text(QStringLiteral("DESCR"));
            unit = q.text(l.UINDEX == 2 ? QStringLiteral("SUBUNIT") : QStringLiteral("UNIT"));
            maker = q.text(QStringLiteral("MFRNM"));
        }
        // Reads out any further rows, so each execution is finished before the query is bound
        // again for the next line.
        while (q.next()) {}
        // An item missing from STOCK still appends three empty strings, which keeps the lists
        // aligned with the lines by index.
        p.descriptions << descr;
        p.units << unit;
        p.makers << maker;
    }
    return p;
}

// TIRMS 0 to 3 map to the four terms labels. Any other value prints nothing.
QString purchaseTermsText(int tirms)
{
    switch (tirms) {
    case 0: return QStringLiteral("مشـتريات نـقـديـة");
    case 1: return QStringLiteral("مشـتريات آجـلـــة");
    case 2: return QStringLiteral("الـمـصـــنــــــــــع");
    case 3: return QStringLiteral("المستودع/الفروع");
    default: return {};
    }
}

tools::Document layoutPurchaseInvoice(const core::Session& s, const PrintedPurchase& p, bool showCosts, Output out)
{
    const PurchaseHeader& h = p.invoice.header;
    const auto num = [](const QString& v) { return tools::isolate(v); };
    // Money shows only with showCosts. Otherwise amount gives an empty string, so the totals keep
    // their labels with blank values.
    const auto amount = [&](Money m) { return showCosts ? num(m.toString()) : QString(); };
    CompactDocument d;
    d.title = text::purchasePrintTitle();
    d.branch = (s.mvBrNo.trimmed() + QLatin1Char(' ') + s.mvBrNm.trimmed()).trimmed();
    d.header = {{QStringLiteral("رقــم الـسـنـد:"), num(QString::number(h.INVIN))},
                {QStringLiteral("الـتـــاريــــخ:"), num(h.TRDATE.toString(QStringLiteral("yyyy/MM/dd")))},
                {QStringLiteral("رقــم الـمـــورد:"), num(h.ACCTNO.trimmed())},
                {QStringLiteral("اســم الـمـــورد:"), p.accountName.isEmpty() ? h.SUPPNAME.trimmed() : p.accountName},
                {QStringLiteral("الرقـم الضريبي:"), num(h.TAXCODE.trimmed())},
                {QStringLiteral("رقــم المـرجــع:"), num(h.REFNO.trimmed())},
                {QStringLiteral("أمر الشراء:"), h.PORDNO ? num(QString::number(h.PORDNO)) : QString()},
                {QStringLiteral("طريقة السداد:"), purchaseTermsText(h.TIRMS)}};
    if (h.isVoid()) d.buyerLines << text::voidInvoice();
    d.lines.columns = {Column(QStringLiteral("رقم الصنف"), ColumnKind::Text, 14),
                       Column(QStringLiteral("الوصف"), ColumnKind::Text, 34),
                       Column(QStringLiteral("المصنع"), ColumnKind::Text, 12),
                       Column(QStringLiteral("الوحدة"), ColumnKind::Text, 10),
                       Column(QStringLiteral("الكمية"), ColumnKind::Qty, 12),
                       Column(QStringLiteral("السعر"), ColumnKind::Qty, 12),
                       Column(QStringLiteral("الـمـبــلـغ"), ColumnKind::Money, 14)};
    for (int i = 0; i < p.invoice.lines.size(); ++i) {
        const PurchaseLine& l = p.invoice.lines[i];
        tools::Row row{l.ITEMNO.trimmed(), p.descriptions.value(i), p.makers.value(i), p.units.value(i), l.QTYIN.toDecimal()};
        // Without showCosts the row still gets seven cells, the last two std::monostate, so every
        // row matches the seven columns.
        if (showCosts) {
            row.push_back(l.UCOST.toDecimal());
            row.push_back(l.value().toDecimal());
        } else {
            row.push_back(std::monostate{});
            row.push_back(std::monostate{});
        }
        d.lines.rows.push_back(std::move(row));
    }
    d.totals = {{QStringLiteral("الإجمالي"), amount(h.SUBAMNT)},
                {QStringLiteral("الـخـصــم"), amount(h.DISVAL)},
                {QStringLiteral("صافي المـبـلـغ"), amount(h.AMOUNT)},
                {QStringLiteral("ضريبة مضافة:"), amount(h.VTAX)},
                {QStringLiteral("قـيـمـة التــوريـــد"), amount(h.INVTOT)}};
    const Qty units = p.quantitySum();
    // The amount in words is left empty without showCosts. The quantity line shows the sum from
    // quantitySum both in digits and in words.
    d.words = {showCosts ? amountPhrase(h.INVTOT) : QString(),
               QStringLiteral("نسبة الضريبة: ") + num(QString::number(h.VATPER, 'f', 2) + QLatin1Char('%')),
               QStringLiteral("العدد: ") + num(units.toString()) + QStringLiteral("  ") + quantityPhrase(units),
               QStringLiteral("المستخدم: ") + h.USERID.trimmed()};
    return layoutOnStationery(s, std::move(d), out);
}

} // namespace kv::documents
