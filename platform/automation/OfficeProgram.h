#pragma once
// The office program of this system: which one, and starting it on a file.

#include <QString>
#include <QStringList>

namespace automation {

/// The program that opens workbooks: RFC_OFFICE_PROGRAM when set (no fallback), else `soffice`,
/// else `libreoffice` on PATH. Throws AutomationError naming what was looked for.
QString officeProgram();

/// Starts the office program detached with `arguments` (no shell). Throws AutomationError when it
/// cannot be found or refuses to start.
void startOffice(const QStringList &arguments);

/// The file URL of `path` (absolute, every character that needs it percent-encoded).
QString fileUrl(const QString &path);

} // namespace automation
