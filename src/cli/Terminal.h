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

} // namespace kv::cli
