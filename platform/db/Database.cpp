/*
 * Manages a connection that opens on first use. execute() goes through session(), which calls
 * Open() when no session exists; setHandle() supplies a shared session instead. Live connections
 * are kept in one list that findByAlias searches, and each tracks its open queries so that they
 * close before the session goes.
 */
#include "platform/db/Database.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

namespace db {

namespace {
QList<Database *> &liveConnections()
{
    static QList<Database *> list;
    return list;
}
} // namespace

Database::Database(QObject *parent) : QObject(parent)
{
    liveConnections().append(this);
}

Database::~Database()
{
    // Queries that outlive their connection must not keep pointing at it.
    CloseDataSets();
    m_session.reset();
    liveConnections().removeAll(this);
}

void Database::setDatabaseName(const QString &alias)
{
    // At most the letter case differs, as in "Erp" to "ERP", so open queries are left alone.
    if (alias.compare(m_databaseName, Qt::CaseInsensitive) == 0) {
        m_databaseName = alias;
        return;
    }
    // An empty alias is exempt from the uniqueness test, so several unnamed connections can exist
    // together.
    if (!alias.isEmpty()) {
        Database *other = findByAlias(alias);
        if (other && other != this)
            throw EDatabaseError(QStringLiteral("Duplicate database name '%1'").arg(alias));
    }
    CloseDataSets();
    m_databaseName = alias;
}

void *Database::Handle() const
{
    return m_session ? m_session->handle() : nullptr;
}

std::shared_ptr<Driver> Database::driver() const
{
    return m_driver ? m_driver : defaultDriver();
}

void Database::setHandle(void *handle)
{
    // The old session goes before the new one is tried, so when attach throws the connection is
    // left closed.
    CloseDataSets();
    m_session.reset();
    m_attached = false;
    // Detaching returns before the driver is looked up and so works without one.
    if (!handle)
        return;
    const auto drv = driver();
    if (!drv)
        throw EDatabaseError(
            QStringLiteral("Database '%1': no database driver is installed").arg(m_databaseName));
    m_session = drv->attach(handle);
    m_attached = true;
}

void Database::Open()
{
    if (m_session)
        return;
    const auto drv = driver();
    if (!drv)
        throw EDatabaseError(
            QStringLiteral("Database '%1': no database driver is installed").arg(m_databaseName));
    // The session is stored before AfterConnect runs, so a statement run by the handler finds it
    // in session() and does not log in again.
    m_session = drv->login(m_params.lines());
    m_attached = false;
    // The connection counts as open from here on, also when the handler fails: the statements it
    // did run stay in effect and later queries use the open session.
    if (AfterConnect)
        AfterConnect(this);
}

void Database::Close()
{
    CloseDataSets();
    m_session.reset();
    m_attached = false;
}

void Database::CloseDataSets()
{
    // Walks a copy, because closing a query may change m_dataSets through unregisterDataSet.
    const QList<Query *> open = m_dataSets;
    for (Query *q : open)
        q->Close();
    m_dataSets.clear();
}

int Database::DataSetCount() const
{
    return int(m_dataSets.size());
}

DriverSession &Database::session()
{
    if (!m_session)
        Open();
    return *m_session;
}

DriverResult Database::execute(const QString &sql, const DriverParams &params)
{
    return session().execute(sql, params);
}

Database *Database::findByAlias(const QString &alias)
{
    // Unnamed connections are in the list too; without this test an empty alias would match one of
    // them.
    if (alias.isEmpty())
        return nullptr;
    for (Database *d : liveConnections()) {
        if (d->m_databaseName.compare(alias, Qt::CaseInsensitive) == 0)
            return d;
    }
    return nullptr;
}

void Database::registerDataSet(Query *q)
{
    if (!m_dataSets.contains(q))
        m_dataSets.append(q);
}

void Database::unregisterDataSet(Query *q)
{
    m_dataSets.removeAll(q);
}

} // namespace db
