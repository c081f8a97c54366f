#pragma once
// Asking the person at the terminal for a password, without showing what is typed.

#include <QString>
#include <optional>

namespace host {

/// Writes `prompt` to standard error and reads one line from standard input with the terminal's echo
/// off, restoring the terminal afterwards (also when the process is interrupted meanwhile). Returns
/// nothing when standard input is not a terminal or ends before a line is entered.
std::optional<QString> readPasswordFromTerminal(const QString &prompt);

} // namespace host
