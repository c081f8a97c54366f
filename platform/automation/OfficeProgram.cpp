/*
 * Finds the office program and starts it detached. startOffice asks officeProgram() on each call,
 * so a changed environment counts from the next start.
 */
#include "platform/automation/OfficeProgram.h"

#include "platform/automation/Automation.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace automation {

QString officeProgram()
{
    const QString configured = qEnvironmentVariable("RFC_OFFICE_PROGRAM");
    if (!configured.isEmpty()) {
        // A configured program is used or nothing is: falling back would hide the mistake.
        const QFileInfo info(configured);
        // An absolute path is tested as it stands; anything else is looked up by findExecutable,
        // so a bare name is searched on PATH.
        const QString found = info.isAbsolute()
                                  ? (info.isFile() && info.isExecutable() ? configured : QString())
                                  : QStandardPaths::findExecutable(configured);
        if (found.isEmpty())
            throw AutomationError(
                QStringLiteral("O programa %1 (RFC_OFFICE_PROGRAM) não foi encontrado").arg(configured));
        return found;
    }
    // The order matters: "libreoffice" is tried only when "soffice" is not found.
    for (const QString &name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    throw AutomationError(QStringLiteral(
        "Nenhum programa de escritório encontrado (RFC_OFFICE_PROGRAM, soffice ou libreoffice no PATH)"));
}

void startOffice(const QStringList &arguments)
{
    const QString program = officeProgram();
    // Arguments go as separate items, so a path with spaces stays one argument. Only a failed
    // start is reported, not a later exit.
    if (!QProcess::startDetached(program, arguments))
        throw AutomationError(QStringLiteral("Não foi possível iniciar o programa %1").arg(program));
}

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

} // namespace automation
