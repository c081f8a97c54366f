/*
 * Gathers the server name, user and passwords for the database session from an INI file and from
 * environment variables. The file is read first and each variable that is set then overrides its
 * value, so a setting found in neither place stays as the defaults leave it.
 */
#include "session/DeploymentSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtGlobal>

namespace session {

namespace {

// A variable that is set but empty still counts and replaces the fallback; only an unset one lets
// it through.
QString fromEnvironment(const char *name, const QString &fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : fallback;
}

bool readableByOthers(const QString &path)
{
    const QFile::Permissions p = QFileInfo(path).permissions();
    // Either bit is enough: mode 0640 is refused for its group bit, 0600 passes.
    return p & (QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

QString DeploymentSettings::defaultFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/rfluxocaixa/deployment.ini");
}

DeploymentSettings DeploymentSettings::load()
{
    DeploymentSettings s;
    const QString path = fromEnvironment("RFLUXOCAIXA_SETTINGS", defaultFilePath());
    // Setting RFLUXOCAIXA_SETTINGS to an empty string therefore skips the file altogether.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        if (readableByOthers(path)) {
            // The file holds passwords; one that others can read is not trusted with them.
            qWarning("rfluxocaixa: ignoring the deployment settings file %s: it must be readable by its "
                     "owner only (chmod 600)",
                     qPrintable(path));
        } else {
            QSettings file(path, QSettings::IniFormat);
            file.beginGroup(QStringLiteral("deployment"));
            s.serverName = file.value(QStringLiteral("server_name")).toString();
            s.userName = file.value(QStringLiteral("user_name")).toString();
            s.password = file.value(QStringLiteral("password")).toString();
            s.rolePassword = file.value(QStringLiteral("role_password")).toString();
        }
    }
    // These run after the file, whose values serve as fallbacks.
    s.serverName = fromEnvironment("RFLUXOCAIXA_SERVER_NAME", s.serverName);
    s.userName = fromEnvironment("RFLUXOCAIXA_USER_NAME", s.userName);
    s.password = fromEnvironment("RFLUXOCAIXA_PASSWORD", s.password);
    s.rolePassword = fromEnvironment("RFLUXOCAIXA_ROLE_PASSWORD", s.rolePassword);
    return s;
}

} // namespace session
