// kvadmin print sales-invoice|purchase-invoice: a saved invoice to a PDF file, without a display.
#include "cli/Commands.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "documents/DeliveryNote.h"
#include "documents/InvoicePrint.h"
#include "documents/IssueVoucher.h"
#include "documents/PurchaseOrder.h"
#include "documents/PurchasePrint.h"
#include "documents/Quotation.h"
#include "documents/ReturnVoucher.h"
#include "tools/ReportRenderer.h"
#include <QFileInfo>
#include <QGuiApplication>
#include <memory>

namespace kv::cli {

namespace {

// Fonts and painting need a QGuiApplication; without a display it runs on the offscreen platform.
void ensureGuiApplication() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QCoreApplication::instance())
        throw CliError(QStringLiteral("printing needs a graphical application object"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kvadmin";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv); // lives until the process ends
    (void)app;
}

} // namespace

int runPrint(const Args& args, Io& io) {
    const QString kind = args.positional.value(0);
    const QStringList kinds{QStringLiteral("sales-invoice"), QStringLiteral("purchase-invoice"), QStringLiteral("purchase-order"),
                            QStringLiteral("issue"), QStringLiteral("return"), QStringLiteral("quotation"),
                            QStringLiteral("delivery-note")};
    if (args.positional.size() != 2 || !kinds.contains(kind))
        throw usageError(
            QStringLiteral("usage: kvadmin print sales-invoice|purchase-invoice|purchase-order|issue|return|quotation|delivery-note"
                           " NUMBER --pdf FILE"));
    bool okNumber = false;
    const int number = args.positional[1].toInt(&okNumber);
    if (!okNumber || number <= 0) throw usageError(QStringLiteral("not a document number: \"%1\"").arg(args.positional[1]));
    const QString pdf = args.value(QStringLiteral("pdf"));
    if (pdf.isEmpty()) throw usageError(QStringLiteral("print %1 needs --pdf FILE").arg(kind));

    Target t = openTarget(args);
    core::Session s;
    s.CurrYr = t.year;
    s.MainDB = t.openYear();
    s.FirmDB = std::move(t.main);
    core::Startup(s).loadFirmSettings();

    if (kind == QLatin1String("delivery-note")) {
        const auto n = documents::loadDeliveryNote(s, number);
        if (!n) throw CliError(QStringLiteral("no delivery note %1 in AC%2.FDB").arg(number).arg(t.year));
        ensureGuiApplication();
        const QString error = tools::ReportRenderer::writePdf(documents::layoutDeliveryNote(s, *n), pdf);
        if (!error.isEmpty()) throw CliError(QStringLiteral("cannot write %1: %2").arg(pdf, error));
        io.out << "printed delivery note " << number << " to " << QFileInfo(pdf).filePath() << '\n';
        return 0;
    }
    if (kind == QLatin1String("return")) {
        auto v = documents::loadReturn(s, number);
        if (!v) throw CliError(QStringLiteral("no return voucher %1 in AC%2.FDB").arg(number).arg(t.year));
        documents::stampReturnTime(s, *v);
        ensureGuiApplication();
        const QString error = tools::ReportRenderer::writePdf(documents::layoutReturnVoucher(s, *v), pdf);
        if (!error.isEmpty()) throw CliError(QStringLiteral("cannot write %1: %2").arg(pdf, error));
        io.out << "printed return voucher " << number << " to " << QFileInfo(pdf).filePath() << '\n';
        return 0;
    }
    if (kind == QLatin1String("quotation")) {
        const auto q = documents::loadQuotation(s, number);
        if (!q) throw CliError(QStringLiteral("no quotation %1 in AC%2.FDB").arg(number).arg(t.year));
        ensureGuiApplication();
        const QString error = tools::ReportRenderer::writePdf(documents::layoutQuotation(s, *q), pdf);
        if (!error.isEmpty()) throw CliError(QStringLiteral("cannot write %1: %2").arg(pdf, error));
        io.out << "printed quotation " << number << " to " << QFileInfo(pdf).filePath() << '\n';
        return 0;
    }
    if (kind == QLatin1String("issue")) {
        const auto v = documents::loadIssue(s, number);
        if (!v) throw CliError(QStringLiteral("no issue voucher %1 in AC%2.FDB").arg(number).arg(t.year));
        ensureGuiApplication();
        const QString error = tools::ReportRenderer::writePdf(documents::layoutIssueVoucher(s, *v), pdf);
        if (!error.isEmpty()) throw CliError(QStringLiteral("cannot write %1: %2").arg(pdf, error));
        io.out << "printed issue voucher " << number << " to " << QFileInfo(pdf).filePath() << '\n';
        return 0;
    }
    if (kind == QLatin1String("purchase-order")) {
        const auto o = documents::loadOrder(s, number);
        if (!o) throw CliError(QStringLiteral("no purchase order %1 in AC%2.FDB").arg(number).arg(t.year));
        ensureGuiApplication();
        const QString error = tools::ReportRenderer::writePdf(documents::layoutPurchaseOrder(s, *o), pdf);
        if (!error.isEmpty()) throw CliError(QStringLiteral("cannot write %1: %2").arg(pdf, error));
        io.out << "printed purchase order " << number << " to " << QFileInfo(pdf).filePath() << '\n';
        return 0;
    }
    if (kind == QLatin1String("purchase-invoice")) {
        const auto p = documents::loadPrintedPurchase(s, number);
        if (!p) throw CliError(QStringLiteral("no purchase invoice %1 in AC%2.FDB").arg(number).arg(t.year));
        ensureGuiApplication();
        const QString error = tools::ReportRenderer::writePdf(documents::layoutPurchaseInvoice(s, *p), pdf);
        if (!error.isEmpty()) throw CliError(QStringLiteral("cannot write %1: %2").arg(pdf, error));
        io.out << "printed purchase invoice " << number << " to " << QFileInfo(pdf).filePath() << '\n';
        return 0;
    }
    const auto inv = documents::loadSavedInvoice(s, number);
    if (!inv) throw CliError(QStringLiteral("no sales invoice %1 in AC%2.FDB").arg(number).arg(t.year));
    ensureGuiApplication();
    const auto doc = documents::layoutInvoice(s, *inv);
    if (!doc) throw CliError(QStringLiteral("the firm's invoice layout (SELFORM %1) prints nothing").arg(s.vSelForm));
    const QString error = tools::ReportRenderer::writePdf(*doc, pdf);
    if (!error.isEmpty()) throw CliError(QStringLiteral("cannot write %1: %2").arg(pdf, error));
    io.out << "printed sales invoice " << number << " to " << QFileInfo(pdf).filePath() << '\n';
    return 0;
}

} // namespace kv::cli
