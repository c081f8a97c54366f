/*
 * Connects the driver interface to suitedb: login opens or reuses a database and returns a session
 * that it owns, while attach wraps a session belonging to someone else. Both kinds execute through
 * run(), which converts the result and turns suitedb errors into EDatabaseError. Databases opened
 * by folder are remembered in a mutex-guarded table of weak references, so the table alone never
 * keeps one open.
 */
#include "platform/db_suitedb/SuiteDbDriver.h"

#include "platform/db/DatabaseError.h"
#include "suitedb/Database.h"
#include "suitedb/Error.h"
#include "suitedb/Session.h"

#include <QDir>
#include <QHash>
#include <mutex>

namespace db {

namespace {

// The first matching line wins and its value is everything after the first "=", so "SERVER
// NAME=a=b" gives "a=b". A missing name and an empty value both come back as an empty string.
QString paramValue(const QStringList &params, const QString &name)
{
    for (const QString &line : params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

ColumnKind kindOf(suitedb::ColumnType type)
{
    switch (type) {
    case suitedb::ColumnType::Number:
        return ColumnKind::Number;
    case suitedb::ColumnType::Text:
        return ColumnKind::Text;
    case suitedb::ColumnType::Date:
        return ColumnKind::Date;
    case suitedb::ColumnType::Blob:
        return ColumnKind::Blob;
    case suitedb::ColumnType::Unknown:
        break;
    }
    // Reached for Unknown and for any value that has no case above.
    return ColumnKind::Unknown;
}

DriverResult run(suitedb::Session &session, const QString &sql, const DriverParams &params)
{
    suitedb::Result result;
    try {
        result = session.execute(sql, params);
    } catch (const suitedb::Error &e) {
        throw EDatabaseError(e.text(), e.oraCode());
    }
    DriverResult out;
    out.columns.reserve(result.columns.size());
    for (const suitedb::Column &c : std::as_const(result.columns))
        out.columns.append({c.name, kindOf(c.type)});
    out.rows = std::move(result.rows);
    out.rowsAffected = result.rowsAffected;
    return out;
}

// A session logged in by the connection itself; destroying it logs out.
class OwnSession : public DriverSession
{
public:
    explicit OwnSession(std::unique_ptr<suitedb::Session> session) : m_session(std::move(session)) {}
    DriverResult execute(const QString &sql, const DriverParams &params) override
    {
        return run(*m_session, sql, params);
    }
    void *handle() const override { return m_session->handle(); }
    QString user() const override { return m_session->user(); }

private:
    std::unique_ptr<suitedb::Session> m_session;
};

// A session of another module. It is looked up by its handle on every use, so a session that
// its owner has ended meanwhile gives an error instead of a dangling pointer.
class SharedSession : public DriverSession
{
public:
    explicit SharedSession(void *handle) : m_handle(handle) {}
    DriverResult execute(const QString &sql, const DriverParams &params) override
    {
        return run(live(), sql, params);
    }
    // Returns the stored handle without a check, so it still answers after the session has ended,
    // whereas user() and execute() then throw.
    void *handle() const override { return m_handle; }
    QString user() const override { return live().user(); }

private:
    // The reference is meant for immediate use; keeping it would bypass the lookup that detects an
    // ended session.
    suitedb::Session &live() const
    {
        suitedb::Session *s = suitedb::Session::fromHandle(m_handle);
        if (!s)
            throw EDatabaseError(
                QStringLiteral("The attached database session has ended (handle is no longer live)"));
        return *s;
    }
    void *m_handle;
};

// Databases opened by folder, shared by every log-in to the same folder while any is alive.
std::shared_ptr<suitedb::Database> openFolder(const QString &folder)
{
    static std::mutex lock;
    static QHash<QString, std::weak_ptr<suitedb::Database>> open;
    // The absolute path lets relative and absolute spellings of a folder share one entry. Symbolic
    // links are not resolved, so a link to the folder gets its own.
    const QString key = QDir(folder).absolutePath();
    // The lock also covers the opening below, so two simultaneous log-ins to one folder cannot
    // both open it. If opening throws, nothing is stored and the next log-in tries again.
    std::lock_guard guard(lock);
    if (auto existing = open.value(key).lock())
        return existing;
    auto database = suitedb::Database::open(folder);
    // Replaces the expired entry left behind when the folder's earlier database was released.
    open.insert(key, database);
    return database;
}

} // namespace

SuiteDbDriver::SuiteDbDriver(std::shared_ptr<suitedb::Database> database) : m_database(std::move(database)) {}

SuiteDbDriver::~SuiteDbDriver() = default;

std::unique_ptr<DriverSession> SuiteDbDriver::login(const QStringList &params)
{
    const QString user = paramValue(params, QStringLiteral("USER NAME"));
    const QString password = paramValue(params, QStringLiteral("PASSWORD"));
    try {
        std::shared_ptr<suitedb::Database> database = m_database;
        if (!database) {
            const QString folder = paramValue(params, QStringLiteral("SERVER NAME"));
            // QDir takes an empty path for the current directory, so an empty name has to stop
            // here.
            if (folder.isEmpty())
                throw EDatabaseError(QStringLiteral(
                    "Cannot log in: the connection parameters name no database (SERVER NAME)"));
            database = openFolder(folder);
        }
        return std::make_unique<OwnSession>(suitedb::Session::login(database, user, password));
    } catch (const suitedb::Error &e) {
        throw EDatabaseError(e.text(), e.oraCode());
    }
}

std::unique_ptr<DriverSession> SuiteDbDriver::attach(void *handle)
{
    // Checking now makes a dead handle fail at attach rather than at the first statement.
    // SharedSession repeats the check on use, because the session may end later.
    if (!suitedb::Session::fromHandle(handle))
        throw EDatabaseError(
            QStringLiteral("Cannot attach the connection: the handle is not a live database session"));
    return std::make_unique<SharedSession>(handle);
}

} // namespace db
