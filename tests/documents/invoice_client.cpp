// One workstation saving sales or purchase invoices: connects to a data folder on a server, saves
// COUNT invoices for one customer or supplier, one line per item (a carton on even invoices, two
// pieces on odd ones; each item REPEAT times), each through saveDocument, and prints every saved
// number on a line of its own.
//
//   kv_invoice_client [--purchase] [--repeat N] SERVER MAINDB ACCTNO COUNT ITEMNO...
//
// Or one return voucher linked to a sales invoice, returning QTY of its line LNO: the invoice is
// linked at once, and the save waits for the clock to reach AT (milliseconds since the epoch), so
// that several clients save at the same moment.
//
//   kv_invoice_client --return SERVER MAINDB INVSEL LNO QTY AT
//
// Or the receipts of one day posted to the journal, the day listed at once and posted at AT:
//
//   kv_invoice_client --post SERVER MAINDB DATE AT
//
// Exit status: 0 all saved, 1 bad arguments or no connection, 2 a line or the save was refused
// (its message on standard error).
#include "core/Session.h"
#include "support/ServerFirm.h"
#include "accounting/Posting.h"
#include "documents/DocumentKind.h"
#include "documents/PurchaseInvoice.h"
#include "documents/ReturnVoucher.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

using namespace kv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    bool purchase = false, returns = false, post = false;
    int repeat = 1;
    for (;;) {
        if (args.value(1) == QLatin1String("--purchase")) {
            purchase = true;
            args.removeAt(1);
        } else if (args.value(1) == QLatin1String("--post")) {
            post = true;
            args.removeAt(1);
        } else if (args.value(1) == QLatin1String("--return")) {
            returns = true;
            args.removeAt(1);
        } else if (args.value(1) == QLatin1String("--repeat")) {
            repeat = std::max(1, args.value(2).toInt());
            args.remove(1, 2);
        } else {
            break;
        }
    }
    if ((!post && args.size() < 6) || (post && args.size() < 5) || (returns && args.size() < 7)) {
        std::fprintf(stderr, "usage: kv_invoice_client [--purchase] [--repeat N] SERVER MAINDB ACCTNO COUNT ITEMNO...\n"
                             "       kv_invoice_client --return SERVER MAINDB INVSEL LNO QTY AT\n"
                             "       kv_invoice_client --post SERVER MAINDB DATE AT\n");
        return 1;
    }
    core::Session s;
    const QString acctNo = args[3];
    const int count = args[4].toInt();
    const QStringList items = args.mid(5);

    QString error;
    if (!test::startWorkstation(s, args[1], args[2], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    s.msg.load(0);
    s.vAdmin = QStringLiteral("SV");
    s.UNM = QStringLiteral("client");
    s.gXQSel = QStringLiteral("F");

    // Four workstations on the same three item rows collide often: keep trying.
    documents::SaveOptions options;
    options.attempts = 200;
    options.minPauseMs = 1;
    options.maxPauseMs = 20;

    QDate date(s.CurrYr.trimmed().toInt(), 6, 15);
    if (post) {
        const accounting::DayListing day =
            accounting::listDay(s, accounting::PostingKind::Receipts, QDate::fromString(args[3], Qt::ISODate));
        const qint64 at = args[4].toLongLong();
        while (QDateTime::currentMSecsSinceEpoch() < at) QThread::usleep(200);
        const accounting::PostResult r = accounting::postDay(s, day);
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 2;
        }
        std::printf("%d\n", r.number);
        return 0;
    }
    if (returns) {
        s.gQRetInv = QStringLiteral("T");
        documents::ReturnVoucher v(s);
        v.header.TRDATE = date;
        if (auto o = v.linkInvoice(args[3].toInt()); !o.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(o.message));
            return 2;
        }
        const int lno = args[4].toInt();
        for (int i = 0; i < v.lines.size(); ++i)
            if (v.lines[i].INVLNO == lno) {
                const documents::Outcome o = v.setReturnedQuantity(i, *core::Qty::parse(args[5]));
                if (!o.message.isEmpty()) {
                    std::fprintf(stderr, "%s\n", qPrintable(o.message));
                    return 2;
                }
            }
        if (const documents::Outcome c = v.checkSave(); !c.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(c.message));
            return 2;
        }
        const qint64 at = args[6].toLongLong();
        while (QDateTime::currentMSecsSinceEpoch() < at) QThread::usleep(200);
        documents::ReturnVoucherWriter w(s, v);
        const documents::SaveResult r = documents::saveDocument(s, documents::returnVoucherKind(), w, options);
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 2;
        }
        std::printf("%d\n", r.number);
        return 0;
    }
    if (s.LTrDate.isValid() && s.LTrDate.year() == date.year() && s.LTrDate > date) date = s.LTrDate;
    for (int n = 0; n < count && purchase; ++n) {
        documents::PurchaseInvoice inv(s);
        inv.header.TRDATE = date;
        if (auto o = inv.selectSupplier(acctNo); !o.ok) {
            std::fprintf(stderr, "supplier %s: %s\n", qPrintable(acctNo), qPrintable(o.message));
            return 2;
        }
        for (int r = 0; r < repeat; ++r) {
            for (const QString& itemNo : items) {
                documents::PurchaseLine l;
                l.ITEMNO = itemNo;
                l.UINDEX = n % 2 == 0 ? 1 : 2;
                l.QTYIN = core::Qty::fromInt(n % 2 == 0 ? 1 : 2);
                l.UCOST = core::Price::fromUnits(12345 + 100 * n); // 1.2345 and up
                const documents::Outcome o = inv.postLine(int(inv.lines.size()), l, {});
                if (!o.ok) {
                    std::fprintf(stderr, "item %s: %s\n", qPrintable(itemNo), qPrintable(o.message));
                    return 2;
                }
            }
        }
        if (const documents::Outcome c = inv.checkSave(); !c.ok) {
            std::fprintf(stderr, "check: %s\n", qPrintable(c.message));
            return 2;
        }
        documents::PurchaseInvoiceWriter w(s, inv);
        const documents::SaveResult r = documents::saveDocument(s, documents::purchaseInvoiceKind(), w, options);
        if (!r.ok()) {
            std::fprintf(stderr, "save: %s (after %d tries)\n", qPrintable(r.message), r.attempts);
            return 2;
        }
        std::printf("%d\n", r.number);
        std::fflush(stdout);
    }
    for (int n = 0; n < count && !purchase; ++n) {
        documents::SalesInvoice inv(s);
        inv.header.TRDATE = date;
        if (auto o = inv.selectCustomer(acctNo); !o.ok) {
            std::fprintf(stderr, "customer %s: %s\n", qPrintable(acctNo), qPrintable(o.message));
            return 2;
        }
        for (int r = 0; r < repeat; ++r)
        for (const QString& itemNo : items) {
            documents::SalesLine l;
            l.ITEMNO = itemNo;
            l.UINDEX = n % 2 == 0 ? 1 : 2;
            l.QTYSOLD = core::Qty::fromInt(n % 2 == 0 ? 1 : 2);
            const documents::Outcome o = inv.postLine(int(inv.lines.size()), l, {});
            if (!o.ok) {
                std::fprintf(stderr, "item %s: %s\n", qPrintable(itemNo), qPrintable(o.message));
                return 2;
            }
        }
        documents::Outcome c = inv.checkSave();
        if (!c.ok && c.message.isEmpty()) c = inv.checkSave(); // the cash customer's name was filled in
        if (!c.ok) {
            std::fprintf(stderr, "check: %s\n", qPrintable(c.message));
            return 2;
        }
        documents::SalesInvoiceWriter w(s, inv);
        const documents::SaveResult r = documents::saveDocument(s, documents::salesInvoiceKind(), w, options);
        if (!r.ok()) {
            std::fprintf(stderr, "save: %s (after %d tries)\n", qPrintable(r.message), r.attempts);
            return 2;
        }
        std::printf("%d\n", r.number);
        std::fflush(stdout);
    }
    return 0;
}
