/*
 * Fills a demo year with documents by driving the same document models and save workflow the
 * screens use, on a session built by hand over the two given databases. When signing is asked for,
 * the firm first gets a signing unit, and its customers with a VAT number get national addresses.
 * Purchases come first, dated a day before the earliest sale, and cover every quantity the sales
 * will take. Then come 36 sales invoices spread up to today, then quotations, delivery notes,
 * purchase orders, issue vouchers and returns on the last day. Last comes a month of receipts and
 * payments whose days are posted to the journal. A busy save throws, while any other refused
 * document is skipped.
 */
#include "admin/DemoDocuments.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "documents/DocumentKind.h"
#include "documents/DeliveryNote.h"
#include "documents/IssueVoucher.h"
#include "documents/ReturnVoucher.h"
#include "accounting/Posting.h"
#include "accounting/Vouchers.h"
#include "documents/PurchaseInvoice.h"
#include "documents/PurchaseOrder.h"
#include "documents/Quotation.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"
#include "einvoice/Onboarding.h"
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace kv::admin {

namespace {

// The demo's customers with a VAT number get a national address (standard invoices name the
// buyer's), and the firm a signing unit with a test certificate.
void signWithTestCertificate(core::Session& s)
{
    {
        // Only accounts with a non-empty TAXCODE get an address, taken in account-number order, so
        // index i is stable between runs on the same data.
        db::Transaction tr(*s.MainDB);
        db::Query q(tr, QStringLiteral("select ACCTNO from ACCT where TAXCODE is not null and TAXCODE <> '' order by ACCTNO"));
        q.execute();
        QStringList accounts;
        while (q.next()) accounts << q.text(0).trimmed();
        const char* streets[] = {"طريق الملك فهد", "شارع العروبة", "طريق الأمير سلطان", "شارع الستين"};
        const char* districts[] = {"حي الملز", "حي السليمانية", "حي الروضة", "حي النسيم"};
        // Streets and districts cycle every four accounts while the numbers grow with i: account i
        // = 2 gets building 2174, postal code 12243 and additional number 8102, and it shares its
        // street with account 6.
        for (int i = 0; i < accounts.size(); ++i)
            tr.execute(QStringLiteral("update ACCT set BUILDNO = :B, STREETNM = :S, DISTRICT = :D, PCODE = :P, ADDRN2 = :A,"
                                      " COUNTRY = :C where ACCTNO = :N"),
                       {{"B", QString::number(2100 + 37 * i)},
                        {"S", QString::fromUtf8(streets[i % 4])},
                        {"D", QString::fromUtf8(districts[i % 4])},
                        {"P", QString::number(12211 + 16 * i)},
                        {"A", QString::number(8100 + i)},
                        {"C", QStringLiteral("المملكة العربية السعودية")},
                        {"N", accounts[i]}});
        // The addresses are committed before the signing unit is set up on the same session.
        tr.commit();
    }
    einvoice::SetupOptions o;
    o.unitName = QStringLiteral("Demo-Unit");
    o.serial = QStringLiteral("DEMO-0001");
    // Both steps are called while the list is being built, before either result is read. The first
    // one that failed throws, with its message and details joined by "; ", and that fails the
    // whole demo fill.
    for (const einvoice::StepResult& r : {einvoice::setupUnit(s, o), einvoice::useTestCertificate(s, 365)})
        if (!r.ok) throw std::runtime_error((r.message + QLatin1Char(' ') + r.details.join(QStringLiteral("; "))).toStdString());
}

} // namespace

void fillDemoDocuments(const QString& mainDb, const QString& yearDb, const QString& server, bool signs)
{
    // A session as start-up leaves it, on exactly these two databases.
    core::Session s;
    // FirmDB is the main file and MainDB the year file; every query, writer and posting below goes
    // through these two connections.
    s.mServer = server;
    s.mIBMain = mainDb;
    s.FirmDB = db::Connection::open({server, mainDb, QString(), QString()});
    s.MainDB = db::Connection::open({server, yearDb, QString(), QString()});
    // Firm settings are loaded before any document model is built on this session.
    core::Startup(s).loadFirmSettings();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("AC(\\d{4})\\.FDB$"),
                                                         QRegularExpression::CaseInsensitiveOption).match(yearDb);
    // The year comes from the file name, so a path ending in AC1447.FDB in any case gives 1447; a
    // name without four digits there falls back to today's calendar year.
    s.LastYr = s.CurrYr = m.hasMatch() ? m.captured(1) : QString::number(QDate::currentDate().year());
    s.msg.load(0);
    s.vAdmin = QStringLiteral("SV");
    s.UNM = QStringLiteral("<المشرف>");
    s.gXQSel = QStringLiteral("F");
    s.LTrDate = QDate();
    // Signing is set up before any document is saved, so the sales invoices and returns below are
    // saved after the unit and certificate exist.
    if (signs) signWithTestCertificate(s);

    QStringList items;
    {
        db::Transaction tr(*s.MainDB);
        db::Query q(tr, QStringLiteral("select ITEMNO from STOCK order by ITEMNO"));
        q.execute();
        while (q.next()) items << q.text(QStringLiteral("ITEMNO")).trimmed();
    }
    // The first items and the customers 120005..120012 are left without sales, so that the demo
    // also shows fresh records; the customers with sales include three with a VAT number
    // (120003, 120015, 120018).
    items = items.mid(10);
    // With ten items or fewer nothing at all is created, because the saleItem index below takes
    // the remaining list's size as its modulus.
    if (items.isEmpty()) return;
    QStringList customers;
    for (int serial : {2, 3, 4, 13, 14, 15, 16, 17, 18, 19, 20})
        customers << QStringLiteral("12%1").arg(serial, 4, 10, QLatin1Char('0'));

    const int year = s.CurrYr.toInt();
    // Sales spread over the year up to today, so that today's first invoice is not back-dated.
    const QDate first(year, 1, 2);
    const QDate today = QDate::currentDate();
    // In a past or future year the sales run to the year's last day; only in the current year do
    // they stop at today.
    const QDate last = year == today.year() ? today : QDate(year, 12, 31);
    // The clamp matters on the year's first day: first then lies one day after today, and every
    // invoice goes on first instead of going backwards.
    const qint64 span = std::max<qint64>(0, first.daysTo(last));
    const char* cashNames[] = {"محمد العمري", "خالد الزهراني", "", "سعد الشمري"};
    constexpr int kInvoices = 36;
    // A sale's line count, items, units and quantities depend only on the invoice index n and line
    // index k, so the purchase pass can compute exactly what the sales pass will take. For
    // example, n = 2 has 3 lines, and line k = 1 uses items[(26 + 41) % size], unit 2 and quantity
    // 2 + 2 % 10 = 4.
    const auto saleLines = [](int n) { return 1 + n % 4; };
    const auto saleItem = [&](int n, int k) { return items[(n * 13 + k * 41) % items.size()]; };
    const auto saleUnit = [](int n, int k) { return (n + k) % 2 == 0 ? 1 : 2; }; // cartons and pieces
    const auto saleQty = [](int n, int k, int unit) { return unit == 1 ? 1 + (n + k) % 3 : 2 + (n * k) % 10; };

    // Purchases first, on the first day of the year, through the same save: every item the sales
    // below take gets what they take and a little more, so that no item ends below zero.
    QStringList bought;
    {
        // A QUNITS below 1 is read as 1, so the carton conversion never multiplies or divides by
        // zero.
        QHash<QString, std::pair<int, core::Price>> card; // item -> whole QUNITS, cost of a small unit
        {
            db::Transaction tr(*s.MainDB);
            db::Query q(tr, QStringLiteral("select ITEMNO, QUNITS, UCOST from STOCK"));
            q.execute();
            while (q.next())
                card.insert(q.text(QStringLiteral("ITEMNO")).trimmed(),
                            {std::max(1, int(q.integer(QStringLiteral("QUNITS")))),
                             core::Price::fromDecimal(q.decimal(QStringLiteral("UCOST"), 4))});
        }
        QHash<QString, int> needed; // in small units
        for (int n = 0; n < kInvoices; ++n)
            for (int k = 0; k < saleLines(n); ++k) {
                const QString item = saleItem(n, k);
                const int unit = saleUnit(n, k);
                if (!bought.contains(item)) bought << item;
                // Unit 1 is counted in small units through QUNITS: 3 cartons of a 12-piece item
                // add 36, while 4 of unit 2 add 4.
                needed[item] += saleQty(n, k, unit) * (unit == 1 ? card.value(item).first : 1);
            }
        constexpr int kPerPurchase = 3;
        // Items are bought three to an invoice from suppliers 200001 to 200006 in turn. A supplier
        // that cannot be selected, or an invoice that fails its check, is skipped, and those items
        // stay unbought.
        for (int at = 0, n = 0; at < bought.size(); at += kPerPurchase, ++n) {
            documents::PurchaseInvoice inv(s);
            // first is the year's second day, so the purchases land one day before the earliest
            // possible sale.
            inv.header.TRDATE = first.addDays(-1);
            if (!inv.selectSupplier(QStringLiteral("20%1").arg(1 + n % 6, 4, 10, QLatin1Char('0'))).ok) continue;
            inv.header.REFNO = QStringLiteral("SUP-%1").arg(4100 + n * 7);
            if (n % 5 == 4) inv.header.FRGHT = core::Money::fromInt(35 + n); // now and then freight on top
            for (const QString& item : bought.mid(at, kPerPurchase)) {
                const auto [units, small] = card.value(item);
                documents::PurchaseLine l;
                l.ITEMNO = item;
                l.UINDEX = 1;
                // This is ceiling division into cartons: 25 pieces needed from a 12-piece carton
                // give (25 + 11) / 12 = 3 cartons, plus 2 spare, so 5.
                l.QTYIN = core::Qty::fromInt((needed.value(item) + units - 1) / units + 2); // whole cartons, two spare
                // The line cost is per carton: the small unit's cost times the pieces in a carton,
                // kept to four decimals.
                l.UCOST = core::mul<4>(small, core::Qty::fromInt(units));
                inv.postLine(int(inv.lines.size()), l, {});
            }
            if (!inv.checkSave().ok) continue;
            documents::PurchaseInvoiceWriter w(s, inv);
            const documents::SaveResult r = documents::saveDocument(s, documents::purchaseInvoiceKind(), w);
            // Only a busy database aborts the fill; any other failed save just leaves this
            // purchase out.
            if (r.status == documents::SaveStatus::Busy) throw db::DbError(r.message);
        }
    }

    QList<int> creditInvoices;
    for (int n = 0; n < kInvoices; ++n) {
        documents::SalesInvoice inv(s);
        // n * span / 36 stays below span for n up to 35, so invoice dates never fall before those
        // of earlier invoices and never pass last.
        inv.header.TRDATE = first.addDays(span * n / kInvoices); // in order, none after today
        if (n % 3 == 0) {
            // Every third invoice is a cash sale, mostly with the buyer's name.
            inv.chooseCash();
            inv.header.CUSTNAME = QString::fromUtf8(cashNames[(n / 3) % 4]);
        } else {
            const QString acct = customers[(n * 7) % customers.size()];
            if (!inv.selectCustomer(acct).ok) continue;
        }
        for (int k = 0; k < saleLines(n); ++k) {
            documents::SalesLine l;
            l.ITEMNO = saleItem(n, k);
            l.UINDEX = saleUnit(n, k);
            l.QTYSOLD = core::Qty::fromInt(saleQty(n, k, l.UINDEX));
            inv.postLine(int(inv.lines.size()), l, {});
        }
        documents::Outcome c = inv.checkSave();
        if (!c.ok && c.message.isEmpty()) c = inv.checkSave(); // the cash buyer's name was filled in
        if (!c.ok) continue;
        documents::SalesInvoiceWriter w(s, inv);
        const documents::SaveResult r = documents::saveDocument(s, documents::salesInvoiceKind(), w);
        if (r.status == documents::SaveStatus::Busy) throw db::DbError(r.message);
        // Only credit invoices that actually saved are kept, because the returns below link to
        // them by number.
        if (r.ok() && n % 3 != 0) creditInvoices << r.number;
    }

    // A few of the other documents on the last day: quotations and delivery notes for customers,
    // purchase orders to suppliers, issue vouchers taking a little of what was bought.
    if (bought.isEmpty()) return;
    // Every successful save moves the session's last transaction date up to last, which is the
    // date all these documents carry.
    const auto save = [&](const documents::DocumentKind& kind, documents::DocumentWriter& w) {
        const documents::SaveResult r = documents::saveDocument(s, kind, w);
        if (r.status == documents::SaveStatus::Busy) throw db::DbError(r.message);
        if (r.ok() && (!s.LTrDate.isValid() || last > s.LTrDate)) s.LTrDate = last;
    };
    // Lines typed as a person types them: the item (its proposed price), then the quantity.
    const auto typeLines = [&](auto& doc, auto qtyField, int n, int count) {
        for (int k = 0; k < count; ++k) {
            const int i = doc.appendLine();
            auto l = doc.lines[i];
            // Items are picked only from those bought above, cycling by (n * 5 + k * 3) modulo
            // their count.
            l.ITEMNO = bought[(n * 5 + k * 3) % bought.size()];
            doc.postLine(i, l, {});
            l = doc.lines[i];
            l.*qtyField = core::Qty::fromInt(1 + (n + k) % 4);
            doc.postLine(i, l, doc.lineBefore(i));
        }
    };
    for (int n = 0; n < 3; ++n) {
        documents::Quotation q(s);
        q.header.TRDATE = last;
        if (!q.selectAccount(customers[(n * 3 + 1) % customers.size()]).ok) continue;
        typeLines(q, &documents::QuotationLine::QTYREQ, n, 2 + n);
        // Only the second quotation gets a 5% discount.
        if (n == 1) q.setDiscountPercent(core::Fixed<4>::fromInt(5));
        if (!q.checkSave().ok) continue;
        documents::QuotationWriter w(s, q);
        save(documents::quotationKind(), w);
    }
    for (int n = 0; n < 2; ++n) {
        documents::DeliveryNote d(s);
        d.header.TRDATE = last;
        if (!d.selectAccount(customers[(n * 5 + 2) % customers.size()]).ok) continue;
        d.header.LOCAT = QStringLiteral("المستودع الرئيسي");
        d.header.REFNO = QStringLiteral("R-%1").arg(310 + n);
        typeLines(d, &documents::DeliveryLine::QTYREQ, n + 3, 3);
        if (!d.checkSave().ok) continue;
        documents::DeliveryNoteWriter w(s, d);
        save(documents::deliveryNoteKind(), w);
    }
    for (int n = 0; n < 2; ++n) {
        documents::PurchaseOrder o(s);
        o.header.TRDATE = last;
        if (!o.selectAccount(QStringLiteral("20%1").arg(2 + n * 2, 4, 10, QLatin1Char('0'))).ok) continue;
        o.header.NOTES = QStringLiteral("التوريد خلال أسبوعين");
        typeLines(o, &documents::OrderLine::QTYREQ, n + 5, 3);
        // Prices are set directly on the lines after typing, so line LNO costs 12 + LNO; the
        // totals are then recomputed by hand.
        for (documents::OrderLine& l : o.lines) l.UPRICE = core::Price::fromInt(12 + l.LNO);
        o.recomputeTotals();
        if (!o.checkSave().ok) continue;
        documents::PurchaseOrderWriter w(s, o);
        save(documents::purchaseOrderKind(), w);
    }
    const char* issueSuppliers[] = {"200003", "200005"};
    for (int n = 0; n < 2; ++n) {
        documents::IssueVoucher v(s);
        v.header.TRDATE = last;
        if (!v.selectDebitAccount(QString::fromLatin1(issueSuppliers[n])).ok) continue;
        // When the selected debit account leaves the credit account empty, 130002 is used instead.
        if (v.header.ACCTNO2.isEmpty()) v.header.ACCTNO2 = QStringLiteral("130002");
        v.header.DESCR = documents::issueTypes()[n == 0 ? 1 : 3];
        for (int k = 0; k < 2; ++k) {
            const int i = v.appendLine();
            documents::IssueLine l = v.lines[i];
            l.ITEMNO = bought[(n * 7 + k) % bought.size()];
            // Unit 2 in quantities of 1 and 2 keeps the issues small next to the whole cartons
            // bought.
            l.UINDEX = 2;
            l.QTYOUT = core::Qty::fromInt(1 + k);
            v.postLine(i, l, {});
        }
        if (!v.checkSave().ok) continue;
        documents::IssueVoucherWriter w(s, v);
        save(documents::issueVoucherKind(), w);
    }
    // Two customers bring back a piece of what they bought, from their invoices.
    s.gQRetInv = QStringLiteral("T");
    for (int n = 0; n < 2 && n < creditInvoices.size(); ++n) {
        documents::ReturnVoucher v(s);
        v.header.TRDATE = last;
        // A voucher whose invoice cannot be linked, or which brings no lines, is skipped.
        if (!v.linkInvoice(creditInvoices[creditInvoices.size() / 3 + n * 4 % creditInvoices.size()]).ok || v.lines.isEmpty()) continue;
        const documents::ReturnLine& l = v.lines.last();
        // Only the last line is returned, and at most one unit of it once the sold quantity
        // reaches 2: 1.5 sold returns 1.5, while 3 sold returns 1.
        v.setReturnedQuantity(int(v.lines.size()) - 1, l.QTYSOLD < core::Qty::fromInt(2) ? l.QTYSOLD : core::Qty::fromInt(1));
        v.header.REFNO = QStringLiteral("RT-%1").arg(51 + n);
        if (!v.checkSave().ok) continue;
        documents::ReturnVoucherWriter w(s, v);
        save(documents::returnVoucherKind(), w);
    }

    // A month of receipts from the credit customers and payments to suppliers and for expenses,
    // every day of it posted to the journal as the posting screens do it.
    const QDate monthStart = std::max(first, last.addDays(-29));
    QList<QDate> days;
    for (int n = 0; n < 12; ++n) {
        // Receipt dates step through the month in twelfths. With 29 days from monthStart to last,
        // n = 5 falls 29 * 5 / 12 = 12 days in. Each distinct day is remembered for the posting
        // below.
        const QDate day = monthStart.addDays(monthStart.daysTo(last) * n / 12);
        if (!days.contains(day)) days << day;
        accounting::ReceiptEntry r(s);
        r.receipt.TRDATE = day;
        if (!r.selectPayer(customers[(n * 5 + 1) % customers.size()]).ok) continue;
        // Amounts are in hundredths, so n = 0 gives 25.00 and n = 11 gives 217.50.
        r.receipt.CR = core::Money::fromUnits(2500 + 1750 * n); // 25.00 and up
        // Receipts 1, 5 and 9 use the second listed method, together with a cheque number, bank
        // and date.
        if (n % 4 == 1) {
            r.chooseMethod(accounting::receiptMethods()[1]);
            r.receipt.CHKNO = QString::number(100231 + n);
            r.receipt.CHKBANK = QStringLiteral("البنك الأهلي");
            r.receipt.CHKDATE = day;
        }
        r.receipt.DESCR = QStringLiteral("دفعة من الحساب");
        // This is called after DESCR is set, as the screen does when the description is entered.
        r.creditDescriptionEntered();
        if (!r.checkSave().ok) continue;
        accounting::ReceiptWriter w(s, r);
        save(documents::receiptKind(), w);
    }
    for (int n = 0; n < 5; ++n) {
        // Payments fall at odd tenths of the month: 29 days give offsets 2, 8, 14, 20 and 26.
        const QDate day = monthStart.addDays(monthStart.daysTo(last) * (2 * n + 1) / 10);
        if (!days.contains(day)) days << day;
        accounting::PaymentEntry p(s);
        p.payment.TRDATE = day;
        p.payment.DESC2 = n % 2 == 0 ? QStringLiteral("دفعة لمورد") : QStringLiteral("مصروفات نقل");
        const int i = p.appendLine();
        accounting::PaymentLine l = p.payment.lines[i];
        // Even n pays supplier 200001, 200003 or 200005, and odd n pays account 610001; the
        // amounts run from 150.00 up to 350.00.
        l.ACCTNO = n % 2 == 0 ? QStringLiteral("20%1").arg(1 + n, 4, 10, QLatin1Char('0')) : QStringLiteral("610001");
        l.DR = core::Money::fromUnits(15000 + 5000 * n);
        if (!p.postLine(i, l).ok) continue;
        // The header amount is taken from the lines' total before the check.
        p.payment.DR = p.payment.linesTotal();
        if (!p.checkSave().ok) continue;
        accounting::PaymentWriter w(s, p);
        save(documents::paymentKind(), w);
    }
    // Days are posted in date order, with receipts before payments on each day.
    std::sort(days.begin(), days.end());
    for (const QDate& day : days)
        for (const auto kind : {accounting::PostingKind::Receipts, accounting::PostingKind::Payments}) {
            const accounting::DayListing listed = accounting::listDay(s, kind, day);
            // A day with nothing unposted is skipped, and a failed posting throws.
            if (listed.unpostedCount() == 0) continue;
            const accounting::PostResult r = accounting::postDay(s, listed);
            if (!r.ok) throw db::DbError(r.message);
        }
}

} // namespace kv::admin
