// kvadmin import documents: documents from a CSV file, through the rules and the save of their
// screens.
#include "admin/DocumentImport.h"
#include "cli/Commands.h"
#include "core/Session.h"
#include "core/Startup.h"
#include <QElapsedTimer>
#include <QFile>

namespace kv::cli {

int runImportDocuments(const Args& args, Io& io) {
    if (args.positional.size() != 3)
        throw usageError(QStringLiteral("usage: kvadmin import documents sales|purchase|issue|return|purchase-order|quotation|delivery-note|receipt|payment|notice FILE"));
    admin::DocumentFile kind;
    if (!admin::documentFileKind(args.positional[1], &kind))
        throw usageError(QStringLiteral("import documents of what kind? sales, purchase, issue, return, purchase-order,"
                                        " quotation, delivery-note, receipt, payment or notice,"
                                        " not \"%1\"").arg(args.positional[1]));
    QFile f(args.positional[2]);
    if (const QString why = admin::importFileProblem(f.fileName()); !why.isEmpty()) throw CliError(why);
    if (!f.open(QIODevice::ReadOnly)) throw CliError(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
    const QByteArray text = f.readAll();
    if (f.error() != QFileDevice::NoError) throw CliError(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));

    // A session as a workstation's after start-up: the year, the firm's settings, the latest
    // document date; the administrator's rights, saving as "kvadmin".
    Target t = openTarget(args);
    core::Session s;
    s.CurrYr = s.LastYr = t.year;
    s.MainDB = t.openYear();
    s.FirmDB = std::move(t.main);
    core::Startup st(s);
    st.loadFirmSettings();
    st.computeLTrDate();
    s.msg.load(0);
    s.vAdmin = QStringLiteral("SV");
    s.UNM = QStringLiteral("kvadmin");

    QElapsedTimer clock;
    clock.start();
    const admin::DocumentImportResult r = admin::importDocuments(s, kind, text);
    for (const admin::RowProblem& p : r.problems) io.err << f.fileName() << ':' << p.line << ": " << p.reason << '\n';
    if (!r.error.isEmpty()) io.err << "kvadmin: " << r.error << '\n';
    if (!r.ok) {
        io.err << "kvadmin: nothing was imported\n";
        return 1;
    }
    for (const auto& [doc, number] : r.saved) io.out << doc << ' ' << number << '\n';
    io.err << "kvadmin: " << r.saved.size() << " documents in " << clock.elapsed() << " ms\n";
    return 0;
}

} // namespace kv::cli
