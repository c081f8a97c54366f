#pragma once
// The deployment settings of the library: where the suite's database is and the secrets to reach it.

#include <QString>

namespace session {

/// Settings that belong to a deployment, never to the code: the database's network service name,
/// the database account and its password, and the password of the database role ZELTO_USER.
///
/// They are read from the environment (RFLUXOCAIXA_SERVER_NAME, RFLUXOCAIXA_USER_NAME,
/// RFLUXOCAIXA_PASSWORD, RFLUXOCAIXA_ROLE_PASSWORD), which overrides an INI file named by
/// RFLUXOCAIXA_SETTINGS (default: $XDG_CONFIG_HOME/rfluxocaixa/deployment.ini, or
/// ~/.config/rfluxocaixa/deployment.ini) with the keys server_name, user_name, password and
/// role_password in its [deployment] group. A file that its group or others may read is ignored
/// with a warning (it holds passwords). Missing settings are empty.
struct DeploymentSettings
{
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;

    /// Reads the settings now (environment over file).
    static DeploymentSettings load();
    /// The file the settings are read from when the environment names none.
    static QString defaultFilePath();
};

} // namespace session
