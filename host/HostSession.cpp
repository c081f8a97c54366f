/*
 * Opens or creates the suite database, logs a host in and readies that login's session for the
 * report library. A caller gets a database from openOrCreate and passes it to the constructor,
 * which settles user and password and leaves an open session in m_session. prepareForSuite and
 * writeSessionRows then run their statements on that one session, whose handle goes out through
 * handle(). Failures of the log-in surface as exceptions, so a constructed HostSession has been
 * through it.
 */
#include "host/HostSession.h"

#include "suitedb/Database.h"
#include "suitedb/DemoData.h"
#include "suitedb/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace host {

SessionParameters defaultSessionParameters(int language, int company, const QString &serverName,
                                           const QString &userName)
{
    // The order counts: writeSessionRows numbers the rows by position, so LANGUAGE gets 1, DEFAULT
    // COMPANY 2 and ROWSET SIZE 10.
    return {
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
        {QStringLiteral("SERVER NAME"), serverName},
        {QStringLiteral("USER NAME"), userName},
        {QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS")},
        {QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE")},
        {QStringLiteral("SQLQRYMODE"), QStringLiteral("SERVER")},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
        {QStringLiteral("ENABLE BCD"), QStringLiteral("FALSE")},
        {QStringLiteral("ROWSET SIZE"), QStringLiteral("20")},
    };
}

std::shared_ptr<suitedb::Database> HostSession::openOrCreate(const QString &folder, bool *created)
{
    // An empty folder counts as having no database, just like a missing one, and is filled.
    const bool exists = QFileInfo(folder).isDir() && !QDir(folder).isEmpty();
    // Set before the work starts, so the caller has the answer even when opening or creating
    // throws.
    if (created)
        *created = !exists;
    if (exists)
        return suitedb::Database::open(folder);
    // Built aside and put in place only when complete: a failed first run leaves no half-made
    // database for the next run to open.
    return suitedb::Database::create(folder, [](suitedb::Database &database) {
        suitedb::loadDemoData(database, QStringLiteral("small"), 1);
    });
}

HostSession::HostSession(std::shared_ptr<suitedb::Database> database, QString user, QString password,
                         const PasswordQuestion &askPassword)
    : m_database(std::move(database))
{
    // The user has to be settled first, because the password lookup below goes by this name.
    if (user.isEmpty())
        user = m_database->setting(QStringLiteral("admin_user"));
    if (password.isEmpty())
        password = m_database->userPassword(user);
    if (password.isEmpty()) {
        // An empty function gives the same result as a question that could not be asked, and both
        // end in the error below. An answer that is present but empty is a different case with its
        // own message.
        const std::optional<QString> answer = askPassword ? askPassword(user) : std::nullopt;
        if (!answer) {
            const QString settings =
                m_database->isInMemory()
                    ? QStringLiteral("the database's settings")
                    : QStringLiteral("the settings file %1, group [passwords]")
                          .arg(QDir(m_database->folder()).filePath(QStringLiteral("suitedb.ini")));
            throw std::runtime_error(
                QStringLiteral("no password for database user %1: set the environment variable "
                               "RFC_HOST_PASSWORD, or keep the user's password in %2%3")
                    .arg(user, settings,
                         askPassword ? QStringLiteral(" (standard input is not a terminal to ask for it)")
                                     : QString())
                    .toStdString());
        }
        if (answer->isEmpty())
            throw std::runtime_error(
                QStringLiteral("no password entered for database user %1").arg(user).toStdString());
        password = *answer;
    }
    m_session = suitedb::Session::login(m_database, user, password);
}

// Defined here, where suitedb::Session is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
HostSession::~HostSession() = default;

void HostSession::prepareForSuite(qint64 company)
{
    // SET ROLE cannot bind its password, so only a plain password word may enter the statement.
    const QString rolePassword = m_database->setting(QStringLiteral("role_password"));
    static const QRegularExpression plainWord(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    if (!plainWord.match(rolePassword).hasMatch())
        throw std::runtime_error("the database's role password setting is missing or is not a plain "
                                 "password word");
    // The statement text contains the password, so a database error may quote it. The error is
    // thrown again with its code kept and the password masked.
    try {
        m_session->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY ") + rolePassword);
    } catch (const suitedb::Error &e) {
        QString message = e.message();
        message.replace(rolePassword, QStringLiteral("********"));
        throw suitedb::Error(e.oraCode(), message);
    }
    m_session->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
    m_session->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"),
                       {{QStringLiteral("empresa"), company}});
}

void HostSession::writeSessionRows(const SessionParameters &parameters)
{
    qint64 order = 1;
    // The first pair of the default list is stored as "*BDE*LANGUAGE" with n_value 1. Rows are
    // only added here, so a second call on the same table starts again from 1 beside the earlier
    // rows.
    for (const auto &[name, value] : parameters)
        m_session->execute(
            QStringLiteral(
                "insert into zelto.zelto_session (name, c_value, n_value) values (:name, :value, :n)"),
            {{QStringLiteral("name"), QString(QStringLiteral("*BDE*") + name)},
             {QStringLiteral("value"), value},
             {QStringLiteral("n"), order++}});
}

void *HostSession::handle() const
{
    return m_session->handle();
}

QString HostSession::user() const
{
    return m_session->user();
}

} // namespace host
