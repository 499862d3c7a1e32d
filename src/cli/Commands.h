#pragma once
// The kvadmin commands: one table of commands, one dispatcher.
#include "admin/DataFolder.h"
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

// A new firm's databases, as init makes them: through a server, first the firm's own database
// user (with the server administrator's login from ISC_USER/ISC_PASSWORD or the terminal), which
// then owns them; `lines` gets the AcDb.txt lines as the last step (a failure there undoes it all).
// Returns the firm's database login (empty for the embedded engine). Throws CliError.
struct NewFirm {
    admin::InitOptions options;
    QString dbUser, dbPassword; // empty: KV_ and the folder's name; a generated password
    QString loginFile;          // written (mode 600) with the firm's login, never over a file
    std::function<void(const QStringList& acDbLines)> lines;
};
db::Login createFirm(const NewFirm& f);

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
int runServer(const Args& args, Io& io);

} // namespace kv::cli
