// kvadmin import documents: documents from a CSV file, through the rules and the save of their
// screens.
#include "admin/DocumentImport.h"
#include "cli/Commands.h"
#include "cli/Terminal.h"
#include "core/Session.h"
#include "core/Startup.h"
#include <QElapsedTimer>
#include <QFile>

namespace kv::cli {

int runImportDocuments(const Args& args, Io& io) {
    if (args.positional.size() != 3)
        throw usageError(QStringLiteral("usage: kvadmin import documents sales|purchase|issue|return|purchase-order|quotation|delivery-note|receipt|payment|notice FILE [--allow-future]"));
    admin::DocumentFile kind;
    if (!admin::documentFileKind(args.positional[1], &kind))
        throw usageError(QStringLiteral("import documents of what kind? sales, purchase, issue, return, purchase-order,"
                                        " quotation, delivery-note, receipt, payment or notice,"
                                        " not \"%1\"").arg(args.positional[1]));
    QFile f(args.positional[2]);
    if (const QString why = admin::importFileProblem(f.fileName()); !why.isEmpty()) throw CliError(why);
    if (!f.open(QIODevice::ReadOnly)) throw CliError(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
    f.close();

    // A session as a workstation's after start-up, with the server, the data folder and the
    // login that the previous year's database is opened with (returns against last year's
    // invoices); the latest document date; the administrator's rights, saving as "kvadmin".
    const std::unique_ptr<core::Session> session = openAdminSession(args);
    core::Session& s = *session;
    core::Startup(s).computeLTrDate();

    QElapsedTimer clock;
    clock.start();
    // How far it has come, on a terminal: the same line rewritten, twice a second at most.
    QElapsedTimer shown;
    const bool terminal = stderrIsTerminal();
    const auto progress = [&](qint64 done, qint64 total, bool writing) {
        if (!terminal || (shown.isValid() && shown.elapsed() < 500 && done < total)) return;
        shown.start();
        io.err << "\rkvadmin: " << (writing ? "written " : "checked ") << done << " of " << total << " lines ("
               << (total > 0 ? done * 100 / total : 100) << "%) in " << clock.elapsed() / 1000 << " s" << (done == total ? "\n" : "");
        io.err.flush();
    };
    const admin::DocumentImportResult r = admin::importDocuments(s, kind, f.fileName(), progress,
                                                                     args.has(QStringLiteral("allow-future")));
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
