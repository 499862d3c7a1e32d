#pragma once
#include <QString>
#include <optional>

namespace kv::cli {

bool stdinIsTerminal();
bool stderrIsTerminal();
// Shows `prompt` on stderr and reads one line from stdin without echoing it.
// nullopt at the end of input.
std::optional<QString> readHidden(const QString& prompt);
// The same with the answer shown as it is typed.
std::optional<QString> readLine(const QString& prompt);

// SIGTERM and SIGINT once a database is attached. The database library has handlers of its own by
// then, which end every attachment (the statement under way fails, its transaction rolls back);
// they still run, after the signal is noted here, so that kvadmin can say why the work stopped
// (terminationText) in place of "connection shutdown". Where no such handler is, the line is
// written at once and the signal ends the process as it would have. Idempotent.
void watchTermination();
// The signal that asked kvadmin to end, 0 when none came.
int terminationSignal();
// "stopped by SIGTERM; the work under way was rolled back, nothing of it was saved".
QString terminationText(int signal);

} // namespace kv::cli
