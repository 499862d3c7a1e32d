// kvadmin print KIND NUMBER: a saved document or voucher to a PDF file, without a display.
#include "cli/Commands.h"
#include "documents/EInvoicing.h"
#include "accounting/VoucherPrint.h"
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
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace kv::cli {

// Fonts and painting need a QGuiApplication; without a display it runs on the offscreen platform.
void ensureGuiApplication() {
    // Returns at once when a QGuiApplication already exists. An application object of another kind
    // cannot be replaced by one, so that case is an error.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QCoreApplication::instance())
        throw CliError(QStringLiteral("printing needs a graphical application object"));
    // The offscreen platform is set only when QT_QPA_PLATFORM is unset or empty, so a platform the
    // environment names is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because the application object keeps referring to them for as long
    // as it lives; the object is made once and never deleted.
    static int argc = 1;
    static char name[] = "kvadmin";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv); // lives until the process ends
    (void)app;
}

namespace {

// One printable kind: its name on the command line, what the message calls it, and the layout of
// document NUMBER (nullopt: none on file).
struct PrintKind {
    QString name, noun;
    std::function<std::optional<tools::Document>(core::Session&, int)> layout;
};

accounting::VoucherForm formOf(const Args& args)
{
    // No --form means A4. Any other name must be one that voucherFormNamed knows, else it is a
    // usage error.
    const QString name = args.value(QStringLiteral("form"));
    if (name.isEmpty()) return accounting::VoucherForm::A4;
    const auto f = accounting::voucherFormNamed(name);
    if (!f) throw usageError(QStringLiteral("--form is preprinted, blank or a4, not \"%1\"").arg(name));
    return *f;
}

// --line N: a line number from 1 (1 when none is given).
int lineOf(const Args& args)
{
    if (!args.has(QStringLiteral("line"))) return 1;
    const QString text = args.value(QStringLiteral("line")).trimmed();
    bool ok = false;
    const int line = text.toInt(&ok);
    if (!ok || line < 1) throw usageError(QStringLiteral("--line is a line number from 1, not \"%1\"").arg(text));
    return line;
}

// The table is built from the arguments because the receipt and payment entries capture --form and
// --line at build time. So a bad --form or --line fails with a usage error for every kind, before
// any database is opened. Each layout returns nullopt when the document is not on file, and throws
// CliError when it is on file but cannot be printed.
QList<PrintKind> printKinds(const Args& args)
{
    using Doc = std::optional<tools::Document>;
    const auto file = documents::Output::PdfFile;
    return {
        {QStringLiteral("sales-invoice"), QStringLiteral("sales invoice"),
         [](core::Session& s, int n) -> Doc {
             const auto inv = documents::loadSavedInvoice(s, n);
             if (!inv) return std::nullopt;
             // The refusal is checked only after the invoice is found, so a missing invoice still
             // reads as not on file.
             if (const QString why = documents::printRefusal(s, documents::salesKind(), n); !why.isEmpty()) throw CliError(why);
             auto doc = documents::layoutInvoice(s, *inv);
             if (!doc) throw CliError(QStringLiteral("the firm's invoice layout (SELFORM %1) prints nothing").arg(s.vSelForm));
             return doc;
         }},
        {QStringLiteral("purchase-invoice"), QStringLiteral("purchase invoice"),
         [](core::Session& s, int n) -> Doc {
             const auto p = documents::loadPrintedPurchase(s, n);
             return p ? Doc(documents::layoutPurchaseInvoice(s, *p)) : std::nullopt;
         }},
        {QStringLiteral("purchase-order"), QStringLiteral("purchase order"),
         [](core::Session& s, int n) -> Doc {
             const auto o = documents::loadOrder(s, n);
             return o ? Doc(documents::layoutPurchaseOrder(s, *o)) : std::nullopt;
         }},
        {QStringLiteral("issue"), QStringLiteral("issue voucher"),
         [](core::Session& s, int n) -> Doc {
             const auto v = documents::loadIssue(s, n);
             return v ? Doc(documents::layoutIssueVoucher(s, *v)) : std::nullopt;
         }},
        {QStringLiteral("return"), QStringLiteral("return voucher"),
         [](core::Session& s, int n) -> Doc {
             auto v = documents::loadReturn(s, n);
             if (!v) return std::nullopt;
             if (const QString why = documents::printRefusal(s, documents::returnKind(), n); !why.isEmpty()) throw CliError(why);
             // stampReturnTime runs only after the refusal check passes, and before the layout.
             documents::stampReturnTime(s, *v);
             return documents::layoutReturnVoucher(s, *v);
         }},
        {QStringLiteral("quotation"), QStringLiteral("quotation"),
         [](core::Session& s, int n) -> Doc {
             const auto q = documents::loadQuotation(s, n);
             return q ? Doc(documents::layoutQuotation(s, *q)) : std::nullopt;
         }},
        {QStringLiteral("delivery-note"), QStringLiteral("delivery note"),
         [](core::Session& s, int n) -> Doc {
             const auto d = documents::loadDeliveryNote(s, n);
             return d ? Doc(documents::layoutDeliveryNote(s, *d)) : std::nullopt;
         }},
        {QStringLiteral("receipt"), QStringLiteral("receipt voucher"),
         [form = formOf(args), file](core::Session& s, int n) -> Doc {
             const auto r = accounting::loadPrintedReceipt(s, n);
             return r ? Doc(accounting::layoutReceipt(s, *r, form, file)) : std::nullopt;
         }},
        {QStringLiteral("payment"), QStringLiteral("payment voucher"),
         [form = formOf(args), line = lineOf(args), file](core::Session& s, int n) -> Doc {
             const auto p = accounting::loadPrintedPayment(s, n);
             if (!p) return std::nullopt;
             const qsizetype lines = p->payment.lines.size();
             if (line > std::max<qsizetype>(1, lines)) // a voucher without lines still prints its line 1, empty
                 throw CliError(QStringLiteral("payment voucher %1 has %2 lines: there is no line %3").arg(n).arg(lines).arg(line));
             return Doc(accounting::layoutPayment(s, *p, form, line - 1, file));
         }},
        {QStringLiteral("notice"), QStringLiteral("notice"),
         [file](core::Session& s, int n) -> Doc {
             const auto v = accounting::loadPrintedNotice(s, n);
             return v ? Doc(accounting::layoutNotice(s, *v, file)) : std::nullopt;
         }},
        {QStringLiteral("journal"), QStringLiteral("journal voucher"),
         [](core::Session& s, int n) -> Doc {
             const auto v = accounting::loadPrintedJournalVoucher(s, n);
             return v ? Doc(accounting::layoutJournalVoucher(s, *v)) : std::nullopt;
         }},
    };
}

} // namespace

// Checks the arguments before any database is opened: exactly a kind and a number, the kind one of
// the table's names, the number above 0, and --pdf given. It then builds a session by hand,
// instead of through openAdminSession, from the year, the year database, MAIN.FDB and the firm's
// settings.
int runPrint(const Args& args, Io& io) {
    const QList<PrintKind> kinds = printKinds(args);
    QStringList names;
    for (const PrintKind& k : kinds) names << k.name;
    const QString kind = args.positional.value(0);
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const PrintKind& k) { return k.name == kind; });
    if (args.positional.size() != 2 || found == kinds.end())
        throw usageError(QStringLiteral("usage: kvadmin print %1 NUMBER --pdf FILE [--form preprinted|blank|a4] [--line N]")
                             .arg(names.join(QLatin1Char('|'))));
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

    // The application object is made after the databases are open and before the layout, which
    // needs fonts.
    ensureGuiApplication();
    const std::optional<tools::Document> doc = found->layout(s, number);
    // A nullopt layout means the document is not on file; the message names the year database.
    if (!doc) throw CliError(QStringLiteral("no %1 %2 in AC%3.FDB").arg(found->noun).arg(number).arg(t.year));
    // writePdf returns an error text that is empty on success.
    const QString error = tools::ReportRenderer::writePdf(*doc, pdf);
    if (!error.isEmpty()) throw CliError(QStringLiteral("cannot write %1: %2").arg(pdf, error));
    io.out << "printed " << found->noun << ' ' << number << " to " << QFileInfo(pdf).filePath() << '\n';
    return 0;
}

} // namespace kv::cli
