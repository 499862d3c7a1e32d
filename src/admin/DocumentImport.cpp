/*
 * Imports one kind of document from a CSV file whose rows are grouped into documents by runs of
 * equal DOC values. survey reads the file once for problems of form and collects the item and
 * account numbers it names, which are then preloaded. A check pass rebuilds each document through
 * its screen model without writing anything. Only when no document was refused does a second pass
 * rebuild them and write each one inside a single transaction. The file is reopened for every
 * reading through the Opener, so the bytes and path entry points differ only in how they open it.
 */
#include "admin/DocumentImport.h"
#include "accounting/Notices.h"
#include "accounting/Vouchers.h"
#include "core/Csv.h"
#include "core/Services.h"
#include "core/Session.h"
#include "core/Services.h"
#include "db/Connection.h"
#include "documents/DeliveryNote.h"
#include "documents/DocumentKind.h"
#include "documents/EInvoicing.h"
#include "documents/IssueVoucher.h"
#include "documents/PurchaseOrder.h"
#include "documents/Quotation.h"
#include "documents/PurchaseInvoice.h"
#include "documents/ReturnVoucher.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"
#include "masters/Preload.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kv::admin {

using core::Money;
using core::Price;
using core::Qty;

namespace {

// These are the column names a file of one kind may carry, besides DOC, which every kind accepts;
// required names the columns the header must contain.
struct Layout {
    QStringList header;  // read from a document's first row
    QStringList lines;   // read from every row
    QStringList required;
};

// Purchase is the final fallthrough, taken for any kind not named above. Notices and receipts have
// no line columns, so each of their documents is one row.
Layout layoutOf(DocumentFile kind)
{
    if (kind == DocumentFile::Notice) return {{"TRDATE", "ACCTNO", "DR", "CR", "DESCR"}, {}, {"DOC", "ACCTNO"}};
    if (kind == DocumentFile::Receipt)
        return {{"TRDATE", "ACCTNO", "ACCTNO2", "CR", "TIRMS", "CHKNO", "CHKBANK", "CHKDATE", "DESCR", "DESC2", "CENTNO"},
                {},
                {"DOC", "ACCTNO", "CR"}};
    if (kind == DocumentFile::Payment)
        return {{"TRDATE", "ACCTNO2", "TIRMS", "CHKNO", "CHKBANK", "CHKDATE", "DESC2"}, {"ACCTNO", "DR", "DESCR", "CENTNO"},
                {"DOC", "ACCTNO", "DR"}};
    if (kind == DocumentFile::Return)
        return {{"TRDATE", "INVSEL", "PREVYR", "ACCTNO", "REFNO"}, {"LNO", "ITEMNO", "UINDEX", "QTYRET", "UPRICE"},
                {"DOC", "QTYRET"}};
    if (kind == DocumentFile::Issue)
        return {{"TRDATE", "ACCTNO", "ACCTNO2", "DESCR", "REFNO", "DISPER", "DISVAL"},
                {"ITEMNO", "UINDEX", "QTYOUT", "UCOST"},
                {"DOC", "ACCTNO", "ITEMNO", "QTYOUT"}};
    if (kind == DocumentFile::PurchaseOrder)
        return {{"ACCTNO", "ATTN", "SALRID", "NOTES", "DISPER", "DISVAL"}, {"ITEMNO", "UINDEX", "QTYREQ", "UPRICE"},
                {"DOC", "ACCTNO", "ITEMNO", "QTYREQ"}};
    if (kind == DocumentFile::DeliveryNote)
        return {{"ACCTNO", "CUSTNAME", "LOCAT", "REFNO", "DISPER", "DISVAL"}, {"ITEMNO", "UINDEX", "QTYREQ", "UPRICE"},
                {"DOC", "ACCTNO", "ITEMNO", "QTYREQ"}};
    if (kind == DocumentFile::Quotation)
        return {{"ACCTNO", "CUSTNAME", "DISPER", "DISVAL"}, {"ITEMNO", "UINDEX", "QTYREQ", "UPRICE"},
                {"DOC", "ACCTNO", "ITEMNO", "QTYREQ"}};
    if (kind == DocumentFile::Sales)
        return {{"TRDATE", "ACCTNO", "CUSTNAME", "REFNO", "SALRID", "DAYS", "LOCAT"},
                {"ITEMNO", "UINDEX", "QTYSOLD", "UPRICE", "DISVAL"},
                {"DOC", "ACCTNO", "ITEMNO", "QTYSOLD"}};
    return {{"TRDATE", "ACCTNO", "ACCTNO2", "TIRMS", "REFNO", "NOTES", "SALRID", "XRATE", "CUSTM", "CLRNC", "FRGHT", "DLVRY",
             "OTHRS", "DISVAL", "PORDNO"},
            {"ITEMNO", "UINDEX", "QTYIN", "UCOST", "EDATE"},
            {"DOC", "ACCTNO", "ITEMNO", "QTYIN"}};
}

QDate parseDate(const QString& s)
{
    // The ISO form is tried first, then day/month/year with or without leading zeros; anything
    // else gives an invalid date for the caller to refuse.
    QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("d/M/yyyy"));
    return d;
}

// One row of the file, by column name.
struct Row {
    int line = 0;
    QHash<QString, QString> v;
    // An absent column reads as empty and every value is trimmed, so a cell of spaces counts as
    // empty for has.
    QString operator[](const char* c) const { return v.value(QLatin1String(c)).trimmed(); }
    bool has(const char* c) const { return !(*this)[c].isEmpty(); }
};

// A problem found while reading a document; stops that document.
struct Refusal : std::runtime_error {
    // line is the file's record line, so each problem points at the row that caused it.
    Refusal(int line, const QString& why) : std::runtime_error(why.toStdString()), line(line), why(why) {}
    int line;
    QString why;
};

// An empty cell gives zero. A value that parses but has more decimals than N, such as 1.234 for a
// two-decimal column, is refused rather than rounded.
template <int N>
core::Fixed<N> fixedOf(const Row& r, const char* column)
{
    const QString t = r[column];
    if (t.isEmpty()) return {};
    const auto v = core::Fixed<N>::parse(t);
    if (!v) throw Refusal(r.line, QStringLiteral("%1 is not a number: %2").arg(QLatin1String(column), t));
    if (!core::Fixed<N>::parseExact(t))
        throw Refusal(r.line, QStringLiteral("%1 has more than %2 decimals: %3").arg(QLatin1String(column)).arg(N).arg(t));
    return *v;
}

// An empty cell gives fallback; text such as 2.5 or 3x is refused.
int integerOf(const Row& r, const char* column, int fallback)
{
    const QString t = r[column];
    if (t.isEmpty()) return fallback;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok) throw Refusal(r.line, QStringLiteral("%1 is not a whole number: %2").arg(QLatin1String(column), t));
    return v;
}

QDate dateOf(const Row& r, const char* column)
{
    const QString t = r[column];
    if (t.isEmpty()) return {};
    const QDate d = parseDate(t);
    if (!d.isValid()) throw Refusal(r.line, QStringLiteral("%1 is not a date (yyyy-mm-dd or dd/mm/yyyy): %2").arg(QLatin1String(column), t));
    return d;
}

// A failed outcome without a message is not refused here; the caller decides, as prepareSales does
// by checking a second time.
void check(const documents::Outcome& o, int line)
{
    if (!o.ok && !o.message.isEmpty()) throw Refusal(line, o.message);
}

// A document ready to be written, with its writer.
struct Prepared {
    QString key;
    int line = 0;
    // The writer holds a reference into the model, so the model must live as long as the writer;
    // shared_ptr<void> keeps any model type alive.
    std::shared_ptr<void> model; // keeps the invoice the writer refers to
    std::unique_ptr<documents::DocumentWriter> writer;
    QDate date;
    int reserved = 0;
};

// Header columns come from the document's first row only, and every row, the first included,
// becomes a line.
Prepared prepareSales(core::Session& s, const QString& key, const std::vector<Row>& rows)
{
    auto inv = std::make_shared<documents::SalesInvoice>(s);
    const Row& h = rows.front();
    if (h.has("TRDATE")) inv->header.TRDATE = dateOf(h, "TRDATE");
    check(inv->selectCustomer(h["ACCTNO"]), h.line);
    if (h.has("CUSTNAME")) inv->header.CUSTNAME = h["CUSTNAME"];
    if (h.has("REFNO")) inv->header.REFNO = h["REFNO"];
    if (h.has("SALRID")) inv->header.SALRID = h["SALRID"];
    if (h.has("DAYS")) inv->header.DAYS = integerOf(h, "DAYS", 0);
    if (h.has("LOCAT")) inv->header.LOCAT = h["LOCAT"];
    for (const Row& r : rows) {
        documents::SalesLine l;
        l.ITEMNO = r["ITEMNO"];
        l.UINDEX = integerOf(r, "UINDEX", 1);
        l.QTYSOLD = fixedOf<4>(r, "QTYSOLD");
        if (l.ITEMNO.isEmpty()) throw Refusal(r.line, QStringLiteral("ITEMNO is empty"));
        // Sales refuse a zero quantity, while postLines for the other line documents accepts zero
        // and refuses only negatives.
        if (l.QTYSOLD <= Qty()) throw Refusal(r.line, QStringLiteral("QTYSOLD must be above 0"));
        const int i = int(inv->lines.size());
        // First as the screen takes an item (its price proposed), then the typed price and discount.
        check(inv->postLine(i, l, {}), r.line);
        // A second post happens only when the file types a price or a discount, so a row without
        // them keeps the item's proposed price.
        if (r.has("UPRICE") || r.has("DISVAL")) {
            documents::SalesLine typed = inv->lines[i];
            if (r.has("UPRICE")) typed.UPRICE = fixedOf<4>(r, "UPRICE");
            if (r.has("DISVAL")) typed.DISVAL = fixedOf<2>(r, "DISVAL");
            check(inv->postLine(i, typed, inv->lineBefore(i)), r.line);
        }
    }
    documents::Outcome c = inv->checkSave();
    if (!c.ok && c.message.isEmpty()) c = inv->checkSave(); // the cash customer's name was filled in
    check(c, h.line);
    Prepared p;
    p.key = key;
    p.line = h.line;
    p.date = inv->header.TRDATE;
    // The writer is built on *inv, which p.model then keeps alive after inv goes out of scope.
    p.writer = std::make_unique<documents::SalesInvoiceWriter>(s, *inv);
    p.model = inv;
    return p;
}

Prepared preparePurchase(core::Session& s, const QString& key, const std::vector<Row>& rows)
{
    auto inv = std::make_shared<documents::PurchaseInvoice>(s);
    const Row& h = rows.front();
    if (h.has("TRDATE")) inv->header.TRDATE = dateOf(h, "TRDATE");
    check(inv->selectSupplier(h["ACCTNO"]), h.line);
    if (h.has("ACCTNO2")) check(inv->selectDebitAccount(h["ACCTNO2"]), h.line);
    if (h.has("TIRMS")) {
        const int t = integerOf(h, "TIRMS", 1);
        // Only terms 0 to 3 are accepted; an empty cell leaves the model's default.
        if (t < 0 || t > 3) throw Refusal(h.line, QStringLiteral("TIRMS must be 0, 1, 2 or 3: %1").arg(t));
        inv->header.TIRMS = t;
    }
    if (h.has("REFNO")) inv->header.REFNO = h["REFNO"];
    if (h.has("NOTES")) inv->header.NOTES = h["NOTES"];
    if (h.has("SALRID")) inv->header.SALRID = h["SALRID"];
    if (h.has("XRATE")) inv->header.XRATE = fixedOf<4>(h, "XRATE");
    // The five charges are zero when their cells are empty, and checkRates runs only after all
    // five are set.
    inv->header.CUSTM = fixedOf<2>(h, "CUSTM");
    inv->header.CLRNC = fixedOf<2>(h, "CLRNC");
    inv->header.FRGHT = fixedOf<2>(h, "FRGHT");
    inv->header.DLVRY = fixedOf<2>(h, "DLVRY");
    inv->header.OTHRS = fixedOf<2>(h, "OTHRS");
    check(inv->checkRates(), h.line);
    if (h.has("PORDNO")) {
        const int order = integerOf(h, "PORDNO", 0);
        // The order number is checked by the model before it is stored on the header.
        check(inv->checkOrder(order), h.line);
        inv->header.PORDNO = order;
    }
    for (const Row& r : rows) {
        documents::PurchaseLine l;
        l.ITEMNO = r["ITEMNO"];
        if (l.ITEMNO.isEmpty()) throw Refusal(r.line, QStringLiteral("ITEMNO is empty"));
        l.UINDEX = integerOf(r, "UINDEX", 1);
        l.QTYIN = fixedOf<4>(r, "QTYIN");
        l.UCOST = fixedOf<4>(r, "UCOST");
        l.EDATE = dateOf(r, "EDATE");
        check(inv->postLine(int(inv->lines.size()), l, {}), r.line);
    }
    // The header discount is set after the lines, so the totals recompute over all of them; any
    // message from that recompute refuses the document.
    inv->header.DISVAL = fixedOf<2>(h, "DISVAL");
    if (const documents::Outcome t = inv->recomputeTotals(); !t.message.isEmpty()) throw Refusal(h.line, t.message);
    check(inv->checkSave(), h.line);
    Prepared p;
    p.key = key;
    p.line = h.line;
    p.date = inv->header.TRDATE;
    p.writer = std::make_unique<documents::PurchaseInvoiceWriter>(s, *inv);
    p.model = inv;
    return p;
}

// The lines of a document whose line rules take a price or cost from the item when the item or
// unit changes: each line is posted first with its item (the proposed price), then with the price
// the file gives, as a person types them. `price` names the file's price column.
template <class Model, class Line>
void postLines(Model& doc, const std::vector<Row>& rows, const char* quantity, const char* price,
               core::Qty Line::*qtyField, core::Price Line::*priceField)
{
    // A negative quantity is refused and zero is accepted; appendLine gives the index the line is
    // then posted at.
    for (const Row& r : rows) {
        Line l;
        l.ITEMNO = r["ITEMNO"];
        if (l.ITEMNO.isEmpty()) throw Refusal(r.line, QStringLiteral("ITEMNO is empty"));
        l.UINDEX = integerOf(r, "UINDEX", 1);
        l.*qtyField = fixedOf<4>(r, quantity);
        if (l.*qtyField < Qty()) throw Refusal(r.line, QStringLiteral("%1 must not be below 0").arg(QLatin1String(quantity)));
        const int i = doc.appendLine();
        check(doc.postLine(i, l, {}), r.line);
        if (r.has(price)) {
            Line typed = doc.lines[i];
            typed.*priceField = fixedOf<4>(r, price);
            check(doc.postLine(i, typed, doc.lineBefore(i)), r.line);
        }
    }
}

// The discount columns of a header: a percentage, or a value (the value wins when both are given).
// A discount the screen clears with its message (above the lines) is refused: the document saved
// would not be the file's.
template <class Model>
void takeDiscount(Model& doc, const Row& h)
{
    // Any message refuses, even on an ok outcome, because it means the model did not keep the
    // discount as given. When both columns are given, the percentage is applied first and then the
    // value.
    const auto taken = [&](const documents::Outcome& o) { if (!o.message.isEmpty()) throw Refusal(h.line, o.message); };
    if (h.has("DISPER")) taken(doc.setDiscountPercent(fixedOf<4>(h, "DISPER")));
    if (h.has("DISVAL")) taken(doc.setDiscountValue(fixedOf<2>(h, "DISVAL")));
    if (const documents::Outcome t = doc.recomputeTotals(); !t.message.isEmpty()) throw Refusal(h.line, t.message);
}

// This is the shared tail of the simpler kinds; the date is passed in because each model keeps it
// in a different field.
template <class Model, class Writer>
Prepared prepared(core::Session& s, const QString& key, const Row& h, std::shared_ptr<Model> doc, QDate date)
{
    Prepared p;
    p.key = key;
    p.line = h.line;
    p.date = date;
    p.writer = std::make_unique<Writer>(s, *doc);
    p.model = doc;
    return p;
}

Prepared prepareIssue(core::Session& s, const QString& key, const std::vector<Row>& rows)
{
    auto v = std::make_shared<documents::IssueVoucher>(s);
    const Row& h = rows.front();
    if (h.has("TRDATE")) v->header.TRDATE = dateOf(h, "TRDATE");
    // ACCTNO picks the debit account and ACCTNO2 the credit account; an empty ACCTNO2 leaves the
    // credit account as the debit selection left it.
    check(v->selectDebitAccount(h["ACCTNO"]), h.line);
    if (h.has("ACCTNO2")) check(v->selectCreditAccount(h["ACCTNO2"]), h.line);
    // DESCR and REFNO are always assigned, so an absent column sets them empty.
    v->header.DESCR = h["DESCR"];
    v->header.REFNO = h["REFNO"];
    postLines(*v, rows, "QTYOUT", "UCOST", &documents::IssueLine::QTYOUT, &documents::IssueLine::UCOST);
    takeDiscount(*v, h);
    check(v->checkSave(), h.line);
    return prepared<documents::IssueVoucher, documents::IssueVoucherWriter>(s, key, h, v, v->header.TRDATE);
}

Prepared prepareOrder(core::Session& s, const QString& key, const std::vector<Row>& rows)
{
    auto o = std::make_shared<documents::PurchaseOrder>(s);
    const Row& h = rows.front();
    // Purchase orders, quotations and delivery notes have no TRDATE column, so the date checked
    // and stored is whatever the model starts with.
    check(o->selectAccount(h["ACCTNO"]), h.line);
    if (h.has("ATTN")) o->header.ATTN = h["ATTN"];
    o->header.SALRID = h["SALRID"];
    o->header.NOTES = h["NOTES"];
    postLines(*o, rows, "QTYREQ", "UPRICE", &documents::OrderLine::QTYREQ, &documents::OrderLine::UPRICE);
    takeDiscount(*o, h);
    check(o->checkSave(), h.line);
    return prepared<documents::PurchaseOrder, documents::PurchaseOrderWriter>(s, key, h, o, o->header.TRDATE);
}

Prepared prepareQuotation(core::Session& s, const QString& key, const std::vector<Row>& rows)
{
    auto q = std::make_shared<documents::Quotation>(s);
    const Row& h = rows.front();
    check(q->selectAccount(h["ACCTNO"]), h.line);
    q->header.CUSTNAME = h["CUSTNAME"];
    postLines(*q, rows, "QTYREQ", "UPRICE", &documents::QuotationLine::QTYREQ, &documents::QuotationLine::UPRICE);
    takeDiscount(*q, h);
    check(q->checkSave(), h.line); // the credit limit only warns
    return prepared<documents::Quotation, documents::QuotationWriter>(s, key, h, q, q->header.TRDATE);
}

Prepared prepareDeliveryNote(core::Session& s, const QString& key, const std::vector<Row>& rows)
{
    auto n = std::make_shared<documents::DeliveryNote>(s);
    const Row& h = rows.front();
    check(n->selectAccount(h["ACCTNO"]), h.line);
    n->header.CUSTNAME = h["CUSTNAME"];
    n->header.LOCAT = h["LOCAT"];
    n->header.REFNO = h["REFNO"];
    postLines(*n, rows, "QTYREQ", "UPRICE", &documents::DeliveryLine::QTYREQ, &documents::DeliveryLine::UPRICE);
    takeDiscount(*n, h);
    check(n->checkSave(), h.line);
    return prepared<documents::DeliveryNote, documents::DeliveryNoteWriter>(s, key, h, n, n->header.TRDATE);
}

// A return voucher: linked to its invoice line by line, or typed. Vouchers against the previous
// year's invoices share one attachment to that year's database, which the import's transaction
// then spans too.
Prepared prepareReturn(core::Session& s, const QString& key, const std::vector<Row>& rows,
                       std::shared_ptr<db::Connection>& previous)
{
    const Row& h = rows.front();
    // PREVYR is T or F in either case, and an empty cell means F.
    const QString prevYr = h["PREVYR"].toUpper();
    if (!prevYr.isEmpty() && prevYr != QLatin1String("T") && prevYr != QLatin1String("F"))
        throw Refusal(h.line, QStringLiteral("PREVYR must be T or F: %1").arg(h["PREVYR"]));
    const bool lastYear = prevYr == QLatin1String("T");
    // The previous year is opened at most once and shared with the caller through previous; a
    // failure to open it refuses this voucher.
    if (lastYear && !previous) {
        try {
            previous = documents::openPreviousYear(s);
        } catch (const db::DbError&) {
            throw Refusal(h.line, documents::text::noPreviousYear());
        }
    }
    // Only a voucher against last year's invoice gets the previous year's connection.
    auto v = std::make_shared<documents::ReturnVoucher>(s, lastYear ? previous : nullptr);
    if (h.has("TRDATE")) v->header.TRDATE = dateOf(h, "TRDATE");
    v->header.REFNO = h["REFNO"];
    // Whether returns are linked depends on the firm's setting as the model reports it. Linked
    // vouchers take their lines from the invoice, and unlinked ones take them from the file's
    // rows.
    if (v->linked()) {
        if (!h.has("INVSEL")) throw Refusal(h.line, QStringLiteral("INVSEL is empty (returns are linked to sales invoices)"));
        // The year is switched before linking, so the invoice number is looked up in last year's
        // invoices.
        if (lastYear) v->togglePreviousYear();
        const int invoice = integerOf(h, "INVSEL", 0);
        check(v->linkInvoice(invoice), h.line);
        QSet<int> seen;
        for (const Row& r : rows) {
            // Each row names one invoice line by LNO, and each at most once; rows with LNO 2 and 2
            // refuse the second.
            const int lno = integerOf(r, "LNO", 0);
            if (lno <= 0) throw Refusal(r.line, QStringLiteral("LNO is empty (the invoice line returned from)"));
            if (seen.contains(lno)) throw Refusal(r.line, QStringLiteral("invoice line %1 comes twice").arg(lno));
            seen.insert(lno);
            int i = 0;
            while (i < v->lines.size() && v->lines[i].INVLNO != lno) ++i;
            if (i == v->lines.size()) throw Refusal(r.line, QStringLiteral("invoice %1 has no line %2").arg(invoice).arg(lno));
            // ITEMNO is optional here, but when it is given it must match the invoice line's item.
            if (r.has("ITEMNO") && r["ITEMNO"] != v->lines[i].ITEMNO)
                throw Refusal(r.line, QStringLiteral("line %1 of invoice %2 is item %3, not %4")
                                          .arg(lno).arg(invoice).arg(v->lines[i].ITEMNO, r["ITEMNO"]));
            const documents::Outcome o = v->setReturnedQuantity(i, fixedOf<4>(r, "QTYRET"));
            // A message from setting the quantity refuses the row, whatever ok says.
            if (!o.message.isEmpty()) throw Refusal(r.line, o.message);
        }
    } else {
        if (h.has("INVSEL") && integerOf(h, "INVSEL", 0) != 0)
            throw Refusal(h.line, QStringLiteral("this firm does not link returns to invoices: leave INVSEL empty"));
        // Without ACCTNO the session's jAcctNo is used, which importFrom adds to the preloaded
        // accounts.
        check(v->selectAccount(h.has("ACCTNO") ? h["ACCTNO"] : s.jAcctNo), h.line);
        postLines(*v, rows, "QTYRET", "UPRICE", &documents::ReturnLine::QTYRET, &documents::ReturnLine::UPRICE);
    }
    check(v->checkSave(), h.line);
    return prepared<documents::ReturnVoucher, documents::ReturnVoucherWriter>(s, key, h, v, v->header.TRDATE);
}

Prepared prepareReceipt(core::Session& s, const QString& key, const std::vector<Row>& rows)
{
    const Row& h = rows.front();
    // Receipts and notices are one row each; a second row with the same DOC is refused at that
    // row.
    if (rows.size() > 1) throw Refusal(rows[1].line, QStringLiteral("a receipt has one row: DOC %1 comes again").arg(key));
    auto e = std::make_shared<accounting::ReceiptEntry>(s);
    if (h.has("TRDATE")) e->receipt.TRDATE = dateOf(h, "TRDATE");
    accounting::Receipt& r = e->receipt;
    check(e->selectPayer(h["ACCTNO"]), h.line);
    if (h.has("ACCTNO2")) check(e->selectReceiver(h["ACCTNO2"]), h.line);
    r.CR = fixedOf<2>(h, "CR");
    if (h.has("TIRMS")) {
        // TIRMS must exactly match one of the listed method names; the cheque fields are taken
        // only together with a method.
        if (!accounting::receiptMethods().contains(h["TIRMS"]))
            throw Refusal(h.line, QStringLiteral("TIRMS must be one of: %1").arg(accounting::receiptMethods().join(QStringLiteral(", "))));
        r.CHKNO = h["CHKNO"];
        r.CHKBANK = h["CHKBANK"];
        r.CHKDATE = dateOf(h, "CHKDATE");
        e->chooseMethod(h["TIRMS"]);
    }
    r.DESCR = h["DESCR"];
    r.DESC2 = h["DESC2"];
    // This is called after both descriptions are set, matching the order in which the screen's
    // fields are entered.
    e->creditDescriptionEntered();
    if (h.has("CENTNO")) check(e->selectCostCentre(integerOf(h, "CENTNO", 0)), h.line);
    check(e->checkSave(), h.line);
    return prepared<accounting::ReceiptEntry, accounting::ReceiptWriter>(s, key, h, e, r.TRDATE);
}

Prepared preparePayment(core::Session& s, const QString& key, const std::vector<Row>& rows)
{
    const Row& h = rows.front();
    auto e = std::make_shared<accounting::PaymentEntry>(s);
    accounting::Payment& p = e->payment;
    if (h.has("TRDATE")) p.TRDATE = dateOf(h, "TRDATE");
    // ACCTNO2 picks the account paid from; each row then adds one line with its own account and
    // amount.
    if (h.has("ACCTNO2")) check(e->selectPayer(h["ACCTNO2"]), h.line);
    if (h.has("TIRMS")) {
        if (!accounting::paymentMethods().contains(h["TIRMS"]))
            throw Refusal(h.line, QStringLiteral("TIRMS must be one of: %1").arg(accounting::paymentMethods().join(QStringLiteral(", "))));
        p.TIRMS = h["TIRMS"];
    }
    p.CHKNO = h["CHKNO"];
    p.CHKBANK = h["CHKBANK"];
    p.CHKDATE = dateOf(h, "CHKDATE");
    p.DESC2 = h["DESC2"];
    for (const Row& r : rows) {
        const int i = e->appendLine();
        accounting::PaymentLine l = p.lines[i];
        l.ACCTNO = r["ACCTNO"];
        if (l.ACCTNO.isEmpty()) throw Refusal(r.line, QStringLiteral("ACCTNO is empty"));
        l.DR = fixedOf<2>(r, "DR");
        if (r.has("DESCR")) l.DESCR = r["DESCR"];
        // An empty CENTNO gives 0.
        l.CENTNO = integerOf(r, "CENTNO", 0);
        const documents::Outcome o = e->postLine(i, l);
        if (!o.message.isEmpty()) throw Refusal(r.line, o.message);
    }
    // The header amount is the sum of the lines, so the file has no column that could make them
    // differ.
    p.DR = p.linesTotal();
    check(e->checkSave(), h.line);
    return prepared<accounting::PaymentEntry, accounting::PaymentWriter>(s, key, h, e, p.TRDATE);
}

Prepared prepareNotice(core::Session& s, const QString& key, const std::vector<Row>& rows)
{
    const Row& h = rows.front();
    if (rows.size() > 1) throw Refusal(rows[1].line, QStringLiteral("a notice has one row: DOC %1 comes again").arg(key));
    auto e = std::make_shared<accounting::NoticeEntry>(s);
    if (h.has("TRDATE")) e->notice.TRDATE = dateOf(h, "TRDATE");
    e->notice.ACCTNO = h["ACCTNO"];
    // DR and CR both come from the one row; checkSave decides which combinations are acceptable.
    e->notice.DR = fixedOf<2>(h, "DR");
    e->notice.CR = fixedOf<2>(h, "CR");
    e->notice.DESCR = h["DESCR"];
    check(e->checkSave(), h.line);
    return prepared<accounting::NoticeEntry, accounting::NoticeWriter>(s, key, h, e, e->notice.TRDATE);
}

// Maps each file kind to the document kind whose numbering and date rules the write uses.
const documents::DocumentKind& kindOf(DocumentFile kind)
{
    switch (kind) {
    case DocumentFile::Sales: return documents::salesInvoiceKind();
    case DocumentFile::Purchase: return documents::purchaseInvoiceKind();
    case DocumentFile::Issue: return documents::issueVoucherKind();
    case DocumentFile::PurchaseOrder: return documents::purchaseOrderKind();
    case DocumentFile::Quotation: return documents::quotationKind();
    case DocumentFile::DeliveryNote: return documents::deliveryNoteKind();
    case DocumentFile::Return: return documents::returnVoucherKind();
    case DocumentFile::Receipt: return documents::receiptKind();
    case DocumentFile::Payment: return documents::paymentKind();
    case DocumentFile::Notice: return documents::noticeKind();
    }
    return documents::salesInvoiceKind();
}

} // namespace

bool documentFileKind(const QString& name, DocumentFile* kind)
{
    // Names are exact and lower-case; for an unknown name false is returned and *kind is left
    // unchanged.
    if (name == QLatin1String("sales")) *kind = DocumentFile::Sales;
    else if (name == QLatin1String("purchase")) *kind = DocumentFile::Purchase;
    else if (name == QLatin1String("issue")) *kind = DocumentFile::Issue;
    else if (name == QLatin1String("purchase-order")) *kind = DocumentFile::PurchaseOrder;
    else if (name == QLatin1String("quotation")) *kind = DocumentFile::Quotation;
    else if (name == QLatin1String("delivery-note")) *kind = DocumentFile::DeliveryNote;
    else if (name == QLatin1String("return")) *kind = DocumentFile::Return;
    else if (name == QLatin1String("receipt")) *kind = DocumentFile::Receipt;
    else if (name == QLatin1String("payment")) *kind = DocumentFile::Payment;
    else if (name == QLatin1String("notice")) *kind = DocumentFile::Notice;
    else return false;
    return true;
}

namespace {

const QString& notUtf8()
{
    // A single shared string, so survey can recognise this problem by comparing why with it and
    // report the record's non-UTF-8 line instead.
    static const QString text = QStringLiteral("not UTF-8 text (save the file as UTF-8)");
    return text;
}

// A document's rows as the file groups them: consecutive rows with the same DOC.
struct Grouper {
    // columns holds the header's names in order; key and rows collect the current document while a
    // pass reads.
    QStringList columns;
    QString key;
    std::vector<Row> rows;
    // The next record as a row of the file; false (with the problem in *why) when it is not one.
    bool rowOf(const core::CsvRecord& rec, Row* row, QString* why) const
    {
        if (rec.notUtf8Line) {
            *why = notUtf8();
            return false;
        }
        // A record must have exactly one field per header column.
        if (rec.fields.size() != columns.size()) {
            *why = QStringLiteral("%1 fields where the header names %2").arg(rec.fields.size()).arg(columns.size());
            return false;
        }
        row->line = rec.line;
        // Fields are stored up to the first control character found; the loop stops there and the
        // row is refused.
        for (int c = 0; c < columns.size() && why->isEmpty(); ++c) {
            *why = controlCharacterIn(columns[c], rec.fields[c]);
            row->v.insert(columns[c], rec.fields[c]);
        }
        if (!why->isEmpty()) return false;
        // A row without DOC cannot be grouped, so it is refused.
        if ((*row)["DOC"].isEmpty()) {
            *why = QStringLiteral("DOC is empty");
            return false;
        }
        return true;
    }
};

// What the first reading of the file finds: its problems of form, how many records it has, and
// the item and account numbers its rows name.
struct Survey {
    std::vector<RowProblem> problems;
    QString error;
    QStringList columns;
    qint64 records = 0;
    int documents = 0;
    QSet<QString> items, accounts;
    bool previousYear = false; // a return against an invoice of the previous year
};

// Stops at the first problem with the header: an unreadable or empty file, or an unknown, repeated
// or missing column. Otherwise every record is read, bad rows are collected rather than stopping
// the read, and documents are counted.
Survey survey(QIODevice& in, const Layout& layout)
{
    Survey r;
    core::CsvReader reader(in);
    core::CsvRecord head;
    if (!reader.next(head)) {
        if (!reader.error().isEmpty()) r.problems.push_back({reader.errorLine(), reader.error()});
        else r.error = QStringLiteral("the file is empty");
        return r;
    }
    if (head.notUtf8Line) {
        r.problems.push_back({head.notUtf8Line, notUtf8()});
        return r;
    }
    // Column names are trimmed and upper-cased, so "doc" and " DOC" both name DOC and are refused
    // as the same column named twice.
    for (const QString& c : head.fields) r.columns << c.trimmed().toUpper();
    for (const QString& c : r.columns) {
        if (c != QLatin1String("DOC") && !layout.header.contains(c) && !layout.lines.contains(c)) {
            r.error = QStringLiteral("unknown column %1 (a %2 file has DOC, %3, %4)")
                          .arg(c, QStringLiteral("document"), layout.header.join(QStringLiteral(", ")), layout.lines.join(QStringLiteral(", ")));
            return r;
        }
        if (r.columns.count(c) > 1) {
            r.error = QStringLiteral("column %1 is named twice").arg(c);
            return r;
        }
    }
    for (const QString& c : layout.required)
        if (!r.columns.contains(c)) {
            r.error = QStringLiteral("the file has no %1 column").arg(c);
            return r;
        }
    Grouper g;
    g.columns = r.columns;
    std::vector<RowProblem> again; // reported after the rows' own problems
    QSet<QString> ended;
    QString current;
    bool first = true;
    for (core::CsvRecord rec; reader.next(rec);) {
        ++r.records;
        Row row;
        QString why;
        if (!g.rowOf(rec, &row, &why)) {
            // A non-UTF-8 row is reported at notUtf8Line, and any other problem at the record's
            // line.
            r.problems.push_back({why == notUtf8() ? rec.notUtf8Line : rec.line, why});
            continue;
        }
        const QString key = row["DOC"];
        // A new document starts whenever DOC differs from the row before. DOC values A, A, B, A
        // make three documents, and the last A is reported as coming again.
        if (first || key != current) {
            if (!first) ended.insert(current);
            if (ended.contains(key)) again.push_back({row.line, QStringLiteral("DOC %1 comes again after other documents").arg(key)});
            current = key;
            first = false;
            ++r.documents;
            // Only each document's first row is looked at for PREVYR, matching prepareReturn,
            // which reads it from that row.
            if (row["PREVYR"].toUpper() == QLatin1String("T")) r.previousYear = true;
        }
        // The numbers named are only collected for the preload; whether they exist is not checked
        // here.
        if (row.has("ITEMNO")) r.items.insert(row["ITEMNO"]);
        for (const char* c : {"ACCTNO", "ACCTNO2"})
            if (row.has(c)) r.accounts.insert(row[c]);
    }
    if (!reader.error().isEmpty()) {
        r.problems = {{reader.errorLine(), reader.error()}}; // the file cannot be read on from there
        return r;
    }
    // Repeated-DOC problems come after the rows' own problems, whatever their lines.
    r.problems.insert(r.problems.end(), again.begin(), again.end());
    return r;
}

using Opener = std::function<std::unique_ptr<QIODevice>(QString* error)>;

// open is called once for the survey and once per pass, and each device it returns must read the
// file from its start.
DocumentImportResult importFrom(core::Session& s, DocumentFile kind, const Opener& open, const ImportProgress& progress,
                                bool allowFutureDates)
{
    DocumentImportResult r;
    QString why;
    const Layout layout = layoutOf(kind);
    Survey file;
    {
        std::unique_ptr<QIODevice> in = open(&why);
        if (!in) {
            r.error = why;
            return r;
        }
        file = survey(*in, layout);
    }
    r.problems = file.problems;
    r.error = file.error;
    if (!r.problems.empty() || !r.error.isEmpty()) return r;
    // A file with only the header row has no documents.
    if (file.documents == 0) {
        r.error = QStringLiteral("the file has no documents");
        return r;
    }

    // The items and accounts the file names, read in a few statements rather than one by one.
    file.accounts.insert(s.jAcctNo.trimmed());
    // The preload includes jAcctNo, inserted just above, because unlinked returns without ACCTNO
    // use it.
    const masters::Preload ahead(s, file.items, file.accounts);
    // Returns against last year's invoices: the transaction spans that year's database too.
    std::shared_ptr<db::Connection> previousYear;
    // This is opened before any transaction begins. On failure previousYear stays null, and each
    // voucher that needs it is refused in the check pass.
    if (file.previousYear) {
        try {
            previousYear = documents::openPreviousYear(s);
        } catch (const db::DbError&) {
            // Each such voucher is refused by its line below.
        }
    }

    // Each document through its screen's rules, read from the file one document at a time: a
    // first time to check them all (every bad row is reported, and nothing is written), then,
    // when none was refused, again to write each as it comes, all in one transaction. The check
    // comes first because writing reserves numbers, which a rollback does not give back.
    const documents::DocumentKind& k = kindOf(kind);
    // Today once for the whole file (the server's date, or the working date of a Hijri year).
    const QDate today = allowFutureDates ? QDate() : core::defaultDocumentDate(s);
    // There is one slot per document in file order, indexed by ordinal. The vector outlives each
    // pass, so a number stored by writeDocument survives into a rerun of the transaction callback.
    std::vector<int> reserved(size_t(file.documents), 0); // kept for a retry, as a save keeps its number
    // failedAt holds the first line of the document being written, so a failure thrown out of
    // writeDocument can be reported against that row.
    int failedAt = 0;
    QDate latest;
    int lastNumber = 0;
    // pass(nullptr) only checks, while pass(&tr) checks and writes. Each run clears problems,
    // saved and latest first, so every run starts over.
    const auto pass = [&](db::Transaction* tr) {
        r.problems.clear();
        r.saved.clear();
        latest = QDate();
        std::unique_ptr<QIODevice> in = open(&why);
        // An open failure throws out of the pass and ends the import with its message.
        if (!in) throw std::runtime_error(why.toStdString());
        core::CsvReader reader(*in);
        core::CsvRecord rec;
        // The header record is skipped here because the survey has already checked it.
        reader.next(rec); // the header
        Grouper g;
        g.columns = file.columns;
        int ordinal = 0;
        qint64 records = 0;
        // take builds the gathered document, checks its date and, in the writing pass, writes it.
        // A Refusal is recorded and the pass moves on; ordinal still advances, so the reserved
        // slots stay aligned with file order.
        const auto take = [&] {
            // A fresh copy is made each time, so a connection that prepareReturn opens on its own
            // shows up as a difference below.
            std::shared_ptr<db::Connection> previous = previousYear;
            try {
                Prepared p;
                switch (kind) {
                case DocumentFile::Sales: p = prepareSales(s, g.key, g.rows); break;
                case DocumentFile::Purchase: p = preparePurchase(s, g.key, g.rows); break;
                case DocumentFile::Issue: p = prepareIssue(s, g.key, g.rows); break;
                case DocumentFile::PurchaseOrder: p = prepareOrder(s, g.key, g.rows); break;
                case DocumentFile::Quotation: p = prepareQuotation(s, g.key, g.rows); break;
                case DocumentFile::DeliveryNote: p = prepareDeliveryNote(s, g.key, g.rows); break;
                case DocumentFile::Return: p = prepareReturn(s, g.key, g.rows, previous); break;
                case DocumentFile::Receipt: p = prepareReceipt(s, g.key, g.rows); break;
                case DocumentFile::Payment: p = preparePayment(s, g.key, g.rows); break;
                case DocumentFile::Notice: p = prepareNotice(s, g.key, g.rows); break;
                }
                // A previous year that could not be opened before the transaction began.
                if (previous != previousYear) throw Refusal(g.rows.front().line, documents::text::noPreviousYear());
                // The date checks of the save on the screens; a date after today only when asked for.
                const bool afterTodayAllowed = allowFutureDates || !p.date.isValid() || !today.isValid() || p.date <= today;
                // An invalid date, or a missing today to compare with, never counts as after
                // today; checkDocumentDate still applies its other date rules.
                if (const documents::Reply date = documents::checkDocumentDate(s, k, p.date, afterTodayAllowed); !date.done)
                    throw Refusal(p.line, date.message);
                // Once any document in this pass is refused, later ones are still checked but no
                // longer written.
                if (tr && r.problems.empty()) {
                    failedAt = p.line;
                    int& number = reserved[size_t(ordinal)];
                    documents::writeDocument(*tr, s, k, *p.writer, 0, number);
                    r.saved.push_back({p.key, number});
                    if (!latest.isValid() || p.date > latest) latest = p.date;
                    lastNumber = number;
                }
            } catch (const Refusal& e) {
                r.problems.push_back({e.line, e.why});
            }
            ++ordinal;
            g.rows.clear();
            // Progress reports the records read so far against the survey's total, and whether
            // this is the writing pass.
            if (progress) progress(records, file.records, tr != nullptr);
        };
        while (reader.next(rec)) {
            ++records;
            Row row;
            QString problem;
            g.rowOf(rec, &row, &problem); // the survey found every row whole
            const QString key = row["DOC"];
            // The gathered document is taken when DOC changes, and the last one is taken after the
            // loop.
            if (!g.rows.empty() && key != g.key) take();
            g.key = key;
            g.rows.push_back(std::move(row));
        }
        if (!g.rows.empty()) take();
        // This is reset only after a whole pass, so an exception escaping mid-pass leaves the line
        // of the document being written.
        failedAt = 0;
    };
    // Open failures and other runtime errors of the check pass become the import's error; refusals
    // were already caught per document.
    try {
        pass(nullptr);
    } catch (const std::runtime_error& e) {
        r.error = QString::fromUtf8(e.what());
        return r;
    }
    // A single refused document stops the import before any number is reserved.
    if (!r.problems.empty()) return r;
    // The transaction spans every database a writer changes besides the open year: last year's,
    // and the system database where the firm signs its sales documents.
    std::vector<db::Connection*> others;
    if (previousYear) others.push_back(previousYear.get());
    // When the firm signs, sales and returns also change FirmDB, so that connection joins the
    // transaction.
    if ((kind == DocumentFile::Sales || kind == DocumentFile::Return) && documents::signsDocuments(s))
        others.push_back(s.FirmDB.get());
    // The callback returns nothing to let the transaction go through, and a Refused result when
    // the writing pass found a problem the check pass did not.
    const documents::SaveResult saved = documents::inOneTransaction(s, {}, [&](db::Transaction& tr) -> std::optional<documents::SaveResult> {
        pass(&tr);
        if (r.problems.empty()) return std::nullopt;
        documents::SaveResult refused; // the year changed since the check: nothing is saved
        refused.status = documents::SaveStatus::Refused;
        return refused;
    }, others);
    // Problems found while writing empty the saved list, because the transaction kept nothing.
    if (!r.problems.empty()) {
        r.saved.clear();
        return r;
    }
    if (!saved.ok()) {
        r.saved.clear();
        // A write failure is put on the row of the document being written; outside any document it
        // becomes the general error.
        if (failedAt > 0) r.problems.push_back({failedAt, saved.message});
        else r.error = saved.message;
        return r;
    }
    // LTrDate only moves forward, to the latest document date written.
    if (!s.LTrDate.isValid() || latest > s.LTrDate) s.LTrDate = latest;
    // The kind's current number becomes the number of the last document written, which is the
    // file's last document.
    k.currentNumber(s) = lastNumber;
    r.ok = true;
    return r;
}

} // namespace

DocumentImportResult importDocuments(core::Session& s, DocumentFile kind, const QByteArray& bytes, bool allowFutureDates)
{
    // A new buffer over the same bytes is made for each call, so each pass reads from the start.
    return importFrom(s, kind, [&](QString*) -> std::unique_ptr<QIODevice> {
        auto b = std::make_unique<QBuffer>();
        b->setData(bytes);
        b->open(QIODevice::ReadOnly);
        return b;
    }, {}, allowFutureDates);
}

DocumentImportResult importDocuments(core::Session& s, DocumentFile kind, const QString& path, const ImportProgress& progress,
                                     bool allowFutureDates)
{
    // Problems with the path itself are reported before the file is ever opened.
    if (const QString why = importFileProblem(path); !why.isEmpty()) {
        DocumentImportResult r;
        r.error = why;
        return r;
    }
    return importFrom(s, kind, [&](QString* error) -> std::unique_ptr<QIODevice> {
        // The file is opened anew for the survey and for each pass.
        auto f = std::make_unique<QFile>(path);
        if (!f->open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, f->errorString());
            return nullptr;
        }
        return f;
    }, progress, allowFutureDates);
}

} // namespace kv::admin
