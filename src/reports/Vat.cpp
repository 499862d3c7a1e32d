// The VAT reports: the tax carried by sales invoices, purchase invoices and return vouchers of a
// period, and by one customer's sales, from the document headers as saved.
#include "reports/Entries.h"

namespace kv::reports::entries {

namespace {

// The sub-total before the discount, under the grid beside the invoice's own total.
Field subTotal(const char* caption)
{
    // The caption under the sub-total column's total is fixed here, so every report using this
    // field shows the same total caption whatever column caption is passed.
    Field f = moneyField("SUBAMNT", caption);
    f.totalCaption = QStringLiteral("الإجمالي قبل الخصم");
    return f;
}

// Each VAT report is one unnamed section over one SQL text. The `asks` flags choose which inputs
// the report asks for before it runs.
ReportDef vatReport(const char* cls, const char* title, unsigned asks, std::vector<Field> fields, QString sql)
{
    ReportDef r;
    r.className = QString::fromLatin1(cls);
    r.title = QString::fromUtf8(title);
    r.asks = asks;
    r.printOptions = true;
    r.exportable = true;
    // The lambda holds its own copy of the SQL and ignores the Parameters, so it returns the same
    // text on every run. The named placeholders in it (:DATE1, :DATE2, :CASHACCT, :ACCTNO1) are
    // not filled here.
    r.sections.push_back({QString(), std::move(fields), [sql](const Parameters&) { return sql; }});
    return r;
}

} // namespace

// Builds the four VAT report definitions in a fixed order: sales, purchases, returns, then one
// customer's sales. In each query, coalesce turns a missing amount into 0, so the grid and its
// totals show 0 rather than an empty cell.
std::vector<ReportDef> vatReports()
{
    // The left join to ACCT keeps an invoice whose account row is missing; its account name is
    // then null.
    std::vector<ReportDef> out;
    // A cash sale shows the name typed on the invoice; a credit sale its account's name.
    out.push_back(vatReport(
        "TVatSalF", "بيان ضريبة القيمة المضافة على فواتير المبيعات", AskPeriod,
        {wholeField("INVSEL", "الفاتورة"), dateField("TRDATE", "التـاريـخ"), textField("ACCTNO", "رقم الحساب", 9),
         textField("CALCNAME", "اسـم الحسـاب", 28), textField("TAXCODE", "الرقم الضريبي", 15), subTotal("اجمالي الفاتورة"),
         moneyField("DISVAL", "مبلغ الخصـم"), moneyField("AMOUNT", "مبلغ الفاتورة"), moneyField("VTAX", "مبلغ الضريبة"),
         moneyField("INVTOT", "إجمالي الفاتورة")},
        QStringLiteral("select t.INVSEL, t.TRDATE, t.ACCTNO, case when t.ACCTNO = :CASHACCT then t.CUSTNAME else a.ACCTNAME end as CALCNAME, "
                       "t.TAXCODE, coalesce(t.SUBAMNT, 0) as SUBAMNT, coalesce(t.DISVAL, 0) as DISVAL, coalesce(t.AMOUNT, 0) as AMOUNT, "
                       "coalesce(t.VTAX, 0) as VTAX, coalesce(t.INVTOT, 0) as INVTOT "
                       "from TRANS3 t left join ACCT a on a.ACCTNO = t.ACCTNO where t.TRDATE between :DATE1 and :DATE2 order by t.INVSEL")));
    // Purchase invoice 1 holds the opening stock: no purchase, no tax.
    out.push_back(vatReport(
        "TVatPurF", "بيان ضريبة القيمة المضافة على فواتير المشتريات", AskPeriod,
        {wholeField("INVIN", "رقم التوريد"), dateField("TRDATE", "التـاريـخ"), textField("REFNO", "فاتورة المورد", 12),
         textField("ACCTNAME", "اســـم الـمــــورد", 28), textField("TAXCODE", "الرقم الضـريبي", 15), moneyField("AMOUNT", "مبلغ الفاتورة"),
         moneyField("VTAX", "مبلغ الضريبة"), moneyField("INVTOT", "إجمالي الفاتورة")},
        QStringLiteral("select t.INVIN, t.TRDATE, t.REFNO, coalesce(a.ACCTNAME, t.SUPPNAME) as ACCTNAME, t.TAXCODE, "
                       "coalesce(t.AMOUNT, 0) as AMOUNT, coalesce(t.VTAX, 0) as VTAX, coalesce(t.INVTOT, 0) as INVTOT "
                       "from TRANS1 t left join ACCT a on a.ACCTNO = t.ACCTNO "
                       "where t.TRDATE between :DATE1 and :DATE2 and t.INVIN <> 1 order by t.INVIN")));
    // Return vouchers come from TRANS4 and name a cash-account return by the name typed on the
    // voucher, the same way the sales report does.
    out.push_back(vatReport(
        "TVatRetF", "بيان ضريبة القيمة المضافة على سـندات الارجـاع", AskPeriod,
        {wholeField("INVRET", "إرجـاع"), dateField("TRDATE", "التـاريـخ"), textField("ACCTNO", "رقم الحساب", 9),
         textField("ACCTNAME", "اسـم الحسـاب", 28), textField("TAXCODE", "الرقم الضـريبي", 15), subTotal("اجمالي الارجاع"),
         moneyField("DISVAL", "مبلغ الخصـم"), moneyField("AMOUNT", "مبلغ الارجاع"), moneyField("VTAX", "مبلغ الضريبة"),
         moneyField("INVTOT", "إجمالي الارجاع")},
        QStringLiteral("select t.INVRET, t.TRDATE, t.ACCTNO, case when t.ACCTNO = :CASHACCT then t.CUSTNAME else a.ACCTNAME end as ACCTNAME, "
                       "t.TAXCODE, coalesce(t.SUBAMNT, 0) as SUBAMNT, coalesce(t.DISVAL, 0) as DISVAL, coalesce(t.AMOUNT, 0) as AMOUNT, "
                       "coalesce(t.VTAX, 0) as VTAX, coalesce(t.INVTOT, 0) as INVTOT "
                       "from TRANS4 t left join ACCT a on a.ACCTNO = t.ACCTNO where t.TRDATE between :DATE1 and :DATE2 order by t.INVRET")));
    // This report reads TRANS3 without joining ACCT, so the name shown is always the one typed on
    // the invoice. It filters on the one account in :ACCTNO1 and orders by that name, then by
    // invoice number.
    out.push_back(vatReport(
        "TClntSalF", "ضريبة المبيعات لعميل", AskAccount | AskPeriod,
        {wholeField("INVSEL", "الفاتورة"), dateField("TRDATE", "التـاريـخ"), textField("CUSTNAME", "اســـم الـعـمــــيــــل", 28),
         subTotal("اجمالي الفاتورة"), moneyField("DISVAL", "مبلغ الخصـم"), moneyField("AMOUNT", "مبلغ الفاتورة"),
         moneyField("VTAX", "ضريبة قيمة مضافة"), moneyField("INVTOT", "إجمالي الفاتورة")},
        QStringLiteral("select INVSEL, TRDATE, CUSTNAME, coalesce(SUBAMNT, 0) as SUBAMNT, coalesce(DISVAL, 0) as DISVAL, "
                       "coalesce(AMOUNT, 0) as AMOUNT, coalesce(VTAX, 0) as VTAX, coalesce(INVTOT, 0) as INVTOT from TRANS3 "
                       "where ACCTNO = :ACCTNO1 and TRDATE + 0 between :DATE1 and :DATE2 order by CUSTNAME, INVSEL")));
    // out.back() is the customer report just pushed, so only that report gets the flag.
    out.back().nextAccountOnBack = true;
    return out;
}

} // namespace kv::reports::entries
