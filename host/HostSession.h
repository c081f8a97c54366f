#pragma once
// The host's own database session: the suite database it opens, its log-in, and the session rows it
// leaves for the report library in zelto.zelto_session.

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace suitedb {
class Database;
class Session;
} // namespace suitedb

namespace host {

/// Session parameters for the library, as name and value (without the "*BDE*" marker).
using SessionParameters = QList<QPair<QString, QString>>;

/// The parameters a host of the suite hands over: the interface language, the default company, the
/// database's location, the account and the driver settings. The password is not among them: the
/// library runs on the host's open session and never needs it.
SessionParameters defaultSessionParameters(int language, int company, const QString &serverName,
                                           const QString &userName);

class HostSession
{
public:
    /// Opens the database in `folder`; creates it and fills it with demo data first when the folder
    /// holds none (`created` tells which happened).
    static std::shared_ptr<suitedb::Database> openOrCreate(const QString &folder, bool *created = nullptr);

    /// Asks for the password of the user it is given; nothing when it cannot ask (no terminal).
    using PasswordQuestion = std::function<std::optional<QString>(const QString &user)>;

    /// Logs in. An empty user is the database's administrative user; an empty password is the one
    /// the database's settings keep for that same user (never another user's), else the answer to
    /// `askPassword`. Throws, naming the ways to give one, when there is none.
    HostSession(std::shared_ptr<suitedb::Database> database, QString user, QString password,
                const PasswordQuestion &askPassword = {});
    ~HostSession();

    /// Sets the session up as a suite host does before handing it over: enables the role ZELTO_USER
    /// (its password from the database's settings), switches to the suite's national-language
    /// settings (ZELTO.SET_NLS_PARAMETERS) and makes `company` the current company. Errors never
    /// quote the role password.
    void prepareForSuite(qint64 company);

    /// Writes one "*BDE*"-marked row per parameter into zelto.zelto_session, n_value counting from 1.
    void writeSessionRows(const SessionParameters &parameters);
    /// The handle the library attaches to.
    void *handle() const;
    suitedb::Session &session() const { return *m_session; }
    QString user() const;

private:
    std::shared_ptr<suitedb::Database> m_database;
    std::unique_ptr<suitedb::Session> m_session;
};

} // namespace host
