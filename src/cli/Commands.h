#pragma once
// The kvadmin commands: one table of commands, one dispatcher.
#include "cli/Options.h"
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <vector>

namespace kv::cli {

struct Io {
    QTextStream& out;
    QTextStream& err;
};

struct Command {
    QString name;
    QString synopsis;                  // arguments after the command name
    QString summary;                   // one line for the command list
    QString details;                   // shown by "kvadmin help NAME"
    std::vector<OptionSpec> options;   // the command's own options
    bool databaseOptions = false;      // also takes --data, --server, --year
    std::function<int(const Args&, Io&)> run;
};

const std::vector<Command>& commands();

// Runs kvadmin with its arguments (without the program name); returns the exit status.
int run(const QStringList& args, Io& io);

// Writes out what `s` holds and checks that it all arrived (standard output may be a file on a
// full disk); an empty text, or the reason.
QString flushOutput(QTextStream& s);

// The commands.
int runInit(const Args& args, Io& io);
int runYears(const Args& args, Io& io);
int runImport(const Args& args, Io& io);
int runImportDocuments(const Args& args, Io& io);
int runExport(const Args& args, Io& io);
int runReport(const Args& args, Io& io);

// Fonts and painting (PDF files) need a QGuiApplication; without a display it runs offscreen.
void ensureGuiApplication();
int runPrint(const Args& args, Io& io);
int runPost(const Args& args, Io& io);
int runUnpost(const Args& args, Io& io);
int runMaintain(const Args& args, Io& io);
int runBackup(const Args& args, Io& io);
int runRestoreCheck(const Args& args, Io& io);
int runNewYear(const Args& args, Io& io);
int runUsers(const Args& args, Io& io);
int runEInvoice(const Args& args, Io& io);

} // namespace kv::cli
