#pragma once
// A database connection component found by its alias.

#include "platform/db/Driver.h"
#include "platform/db/Strings.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace db {

class Query;

/// Handler of a component event; receives the component that fired it.
using NotifyEvent = std::function<void(QObject *Sender)>;

/// A connection under an alias (DatabaseName). It either shares a live session of another module
/// (setHandle) or, when a query needs it and no handle is attached, logs in by itself from its
/// parameter list and then runs AfterConnect with itself as Sender.
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    /// The alias that queries name. Aliases are unique among live connections, case-insensitive.
    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &alias);

    /// Connection parameters as "name=value" lines (SERVER NAME, USER NAME, PASSWORD, ...).
    Strings &Params() { return m_params; }
    const Strings &Params() const { return m_params; }

    /// The handle of the session in use: the attached one, or that of the own log-in; nullptr when
    /// closed.
    void *Handle() const;
    /// Attaches to the live session behind `handle` without logging in (no AfterConnect). A null
    /// handle detaches. Closes data sets and any own log-in first. Throws EDatabaseError when the
    /// driver refuses the handle; the connection is then left closed.
    void setHandle(void *handle);

    bool Connected() const { return m_session != nullptr; }
    /// Logs in from Params (unless already connected) and runs AfterConnect.
    void Open();
    /// Closes the data sets open on this connection and ends the own log-in or drops the attached
    /// handle. Never ends an attached session's owner.
    void Close();
    /// Closes every query that is open on this connection.
    void CloseDataSets();
    /// Number of open queries on this connection.
    int DataSetCount() const;

    /// The login prompt of the original platform is never shown; kept for the component's settings.
    bool LoginPrompt = false;
    QString SessionName = QStringLiteral("Default");
    QString DriverName;

    /// Runs after the connection logged in by itself (not after attaching a handle). An exception
    /// thrown here propagates out of the opening; the connection stays open.
    NotifyEvent AfterConnect;

    /// The driver used for log-in and attaching; the default driver when none was set.
    void setDriver(std::shared_ptr<Driver> driver) { m_driver = std::move(driver); }
    std::shared_ptr<Driver> driver() const;

    /// Runs one statement, opening the connection by itself first when needed.
    DriverResult execute(const QString &sql, const DriverParams &params);
    /// The session statements run on, opening the connection by itself first when needed.
    DriverSession &session();

    /// The live connection with this alias (case-insensitive), or nullptr.
    static Database *findByAlias(const QString &alias);

private:
    friend class Query;
    void registerDataSet(Query *q);
    void unregisterDataSet(Query *q);

    QString m_databaseName;
    Strings m_params;
    std::shared_ptr<Driver> m_driver;
    std::unique_ptr<DriverSession> m_session;
    bool m_attached = false;
    QList<Query *> m_dataSets;
};

} // namespace db
