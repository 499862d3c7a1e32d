// kvadmin import / export: the item file and the account file as CSV.
#include "admin/MasterFiles.h"
#include "cli/Commands.h"
#include <QFile>

namespace kv::cli {

namespace {

// Requires exactly two positional arguments, the kind word and the file. It maps "items" or
// "accounts" to a master file. Any other count or word throws a usage error naming the command, so
// import and export reject the same input in the same way.
admin::MasterFile fileKind(const Args& args, const char* command) {
    if (args.positional.size() != 2)
        throw usageError(QStringLiteral("usage: kvadmin %1 items|accounts FILE").arg(QLatin1String(command)));
    const QString what = args.positional[0];
    if (what == QLatin1String("items")) return admin::MasterFile::Items;
    if (what == QLatin1String("accounts")) return admin::MasterFile::Accounts;
    throw usageError(QStringLiteral("%1 what? items or accounts, not \"%2\"").arg(QLatin1String(command), what));
}

// Reads SELUNIT from the FIRM table in a transaction of its own on the main connection. The result
// is true only when a row exists and its value is 1, so an empty FIRM table gives false.
bool largeUnitOnly(db::Connection& main) {
    db::Transaction tr(main);
    db::Query q(tr, QStringLiteral("select SELUNIT from FIRM"));
    q.execute();
    return q.next() && q.integer(QStringLiteral("SELUNIT")) == 1;
}

} // namespace

int runImport(const Args& args, Io& io) {
    // "documents" is dispatched before fileKind, which would reject that word, so --allow-future
    // is refused on every other import.
    if (args.positional.value(0) == QLatin1String("documents")) return runImportDocuments(args, io);
    if (args.has(QStringLiteral("allow-future"))) throw usageError(QStringLiteral("--allow-future is for import documents"));
    const admin::MasterFile kind = fileKind(args, "import");
    QFile f(args.positional[1]);
    // A non-empty answer from importFileProblem stops the import before the file is even opened.
    if (const QString why = admin::importFileProblem(f.fileName()); !why.isEmpty()) throw CliError(why);
    if (!f.open(QIODevice::ReadOnly)) throw CliError(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
    const QByteArray text = f.readAll();
    // readAll returns whatever it got, so the device error is checked after it to keep a partly
    // read file from being imported.
    if (f.error() != QFileDevice::NoError) throw CliError(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
    Target t = openTarget(args);
    admin::ImportSettings settings;
    settings.largeUnitOnly = largeUnitOnly(*t.main);
    auto year = t.openYear();
    const admin::ImportResult r = admin::importCsv(*year, kind, text, settings);
    for (const admin::RowProblem& p : r.problems)
        io.err << f.fileName() << ':' << p.line << ": " << p.reason << '\n';
    if (!r.error.isEmpty()) io.err << "kvadmin: " << r.error << '\n';
    // Row problems and the general error are printed first. When ok is false the command reports
    // that nothing was imported and exits with status 1.
    if (!r.ok) {
        io.err << "kvadmin: nothing was imported\n";
        return 1;
    }
    io.out << "imported " << r.imported << (kind == admin::MasterFile::Items ? " items" : " accounts") << " into AC" << t.year << ".FDB\n";
    return 0;
}

int runExport(const Args& args, Io& io) {
    const admin::MasterFile kind = fileKind(args, "export");
    Target t = openTarget(args);
    auto year = t.openYear();
    int rows = 0;
    // The row count comes back through rows, and a non-empty error becomes a CliError before
    // anything is printed.
    const QString error = admin::exportCsv(*year, kind, args.positional[1], &rows);
    if (!error.isEmpty()) throw CliError(error);
    io.out << "exported " << rows << (kind == admin::MasterFile::Items ? " items" : " accounts") << " to " << args.positional[1] << '\n';
    return 0;
}

} // namespace kv::cli
