/*
 * Plays the database for the tests: a log-in compares a password, and running a statement looks up
 * a canned result by its exact text. The sessions report to one Engine, which must outlive them.
 * Real sessions enter its live set under their own address and leave it when destroyed, while an
 * attached session holds just a handle and checks it against that set before each use.
 */
#include "FakeDriver.h"

#include "platform/db/DatabaseError.h"

namespace fake {

Session::~Session()
{
    m_engine->live.remove(this);
}

db::DriverResult Session::execute(const QString &sql, const db::DriverParams &params)
{
    // Logged before the outcome is decided, so failing statements show up in the log too.
    m_engine->log.append({sql, params, m_name});
    if (sql.startsWith(QLatin1String("FAIL")))
        throw db::EDatabaseError(QStringLiteral("ORA-00942: table or view does not exist"), 942);
    const auto it = m_engine->results.constFind(sql);
    if (it != m_engine->results.constEnd())
        return *it;
    // A statement without a canned result succeeds with one affected row and no columns, so tests
    // need not script their inserts or updates.
    db::DriverResult none;
    none.rowsAffected = 1;
    return none;
}

QStringList Engine::statements(const QString &session) const
{
    QStringList list;
    for (const Executed &e : log) {
        if (session.isEmpty() || e.session == session)
            list << e.sql;
    }
    return list;
}

namespace {

// Returns the text after the first '=' of the first line whose key matches in any case, so
// "PASSWORD=a=b" gives "a=b". A missing key gives a null string.
QString value(const QStringList &params, const QString &name)
{
    for (const QString &line : params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// A session that belongs to another module; closing it here never ends it.
class Borrowed : public db::DriverSession
{
public:
    Borrowed(Engine *engine, void *handle) : m_engine(engine), m_handle(handle) {}
    db::DriverResult execute(const QString &sql, const db::DriverParams &params) override
    {
        return live().execute(sql, params);
    }
    void *handle() const override { return m_handle; }
    // live() is not const because it hands out a session that can run statements, hence the cast
    // in this const method.
    QString user() const override { return const_cast<Borrowed *>(this)->live().user(); }

private:
    Session &live()
    {
        // Must come before the cast: once the owner has destroyed its session, the handle is a
        // dangling pointer.
        if (!m_engine->live.contains(m_handle))
            throw db::EDatabaseError(QStringLiteral("The attached session has ended"));
        return *static_cast<Session *>(m_handle);
    }
    Engine *m_engine;
    void *m_handle;
};

} // namespace

std::unique_ptr<db::DriverSession> Driver::login(const QStringList &params)
{
    // Recorded before the password check, so refused attempts count as log-ins too.
    m_engine->logins.append(params);
    if (value(params, QStringLiteral("PASSWORD")) != m_engine->password)
        throw db::EDatabaseError(QStringLiteral("ORA-01017: invalid username/password; logon denied"), 1017);
    auto s = std::make_unique<Session>(m_engine, value(params, QStringLiteral("USER NAME")));
    m_engine->live.insert(s.get());
    ++m_engine->sessionsCreated;
    return s;
}

std::unique_ptr<db::DriverSession> Driver::attach(void *handle)
{
    if (!m_engine->live.contains(handle))
        throw db::EDatabaseError(QStringLiteral("Handle is not a live database session"));
    return std::make_unique<Borrowed>(m_engine, handle);
}

// The caller owns the session, and destroying it ends it. It goes into the live set so that
// attach() accepts its handle, but is not recorded as a log-in.
std::unique_ptr<Session> Driver::hostSession(const QString &name)
{
    auto s = std::make_unique<Session>(m_engine, name);
    m_engine->live.insert(s.get());
    return s;
}

db::DriverResult table(const QList<db::DriverColumn> &columns, const QList<QVariantList> &rows)
{
    db::DriverResult r;
    r.columns = columns;
    r.rows = rows;
    return r;
}

} // namespace fake
