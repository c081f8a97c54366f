#pragma once
// One connection to a suite database, logged in as one user, running Oracle-dialect statements.

#include "suitedb/Database.h"
#include "suitedb/Error.h"
#include "suitedb/Types.h"

#include <QString>
#include <memory>

namespace suitedb {

/// The national-language settings of a session.
struct NlsSettings
{
    QChar decimalSeparator = QLatin1Char('.');
    QChar groupSeparator = QLatin1Char(',');
    /// Format used to read dates sent as text: "yyyy-MM-dd" by default, "dd/MM/yyyy" after
    /// ZELTO.SET_NLS_PARAMETERS.
    QString dateFormat = QStringLiteral("yyyy-MM-dd");
};

/// A database session: one SQLite connection with every schema attached, the logged-in user,
/// the current company, the role state and the national-language settings.
/// Statements arrive in Oracle's dialect and are translated before they run.
class Session
{
public:
    /// Logs in. Throws Error ORA-01017 for an unknown user or a wrong password.
    static std::unique_ptr<Session> login(std::shared_ptr<Database> db, const QString &user,
                                          const QString &password);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    /// Runs one Oracle-dialect statement (SELECT, INSERT, UPDATE, DELETE, an anonymous
    /// BEGIN ... END; block, SET ROLE, COMMIT, ROLLBACK). Throws Error.
    Result execute(const QString &oracleSql, const Params &params = {});

    /// True when the statement is a query (it returns rows and changes nothing); false for DML,
    /// blocks and the other commands. Throws Error when it does not parse.
    bool isQuery(const QString &oracleSql) const;

    /// The SQLite text the statement would run as (for diagnostics and tests). Throws Error.
    QString translate(const QString &oracleSql) const;

    /// Turns the cache of parsed, translated and prepared statements on (the default) or off.
    void setStatementCache(bool enabled);
    /// How many statements this session has translated so far (the cache's effect, for tests).
    qint64 translationCount() const;
    /// How many grouped subqueries this session has computed into tables for reuse (for tests).
    qint64 subqueryTablesComputed() const;

    /// An opaque handle naming this session while it lives.
    void *handle() const;
    /// The live session of a handle, or nullptr for anything else (never dereferences h).
    static Session *fromHandle(const void *h);

    std::shared_ptr<Database> database() const;
    /// The user name, in upper case, as USER returns it.
    QString user() const;
    /// The current company (ZELTO.PKG_ZELTO.SET_EMPRESA); 0 until set.
    qint64 currentCompany() const;
    void setCurrentCompany(qint64 company);
    /// True once SET ROLE ZELTO_USER IDENTIFIED BY ... succeeded.
    bool roleEnabled() const;
    const NlsSettings &nls() const;
    void setNls(const NlsSettings &nls);
    /// True when the user may see the company (zelto.permissao_empresa).
    bool mayAccessCompany(qint64 company);

private:
    Session();
    struct Private;
    std::unique_ptr<Private> d;
    friend struct SessionAccess;
};

} // namespace suitedb
