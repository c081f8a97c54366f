#pragma once
// The small interface between the database-access layer and the database engine behind it.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {

/// Kind of a result column as the engine reports it.
enum class ColumnKind { Number, Text, Date, Blob, Unknown };

struct DriverColumn
{
    QString name;
    ColumnKind kind = ColumnKind::Unknown;
};

/// One statement's result: columns, rows of values (null QVariant = NULL, QDateTime for dates).
struct DriverResult
{
    QList<DriverColumn> columns;
    QList<QVariantList> rows;
    qint64 rowsAffected = 0;
};

/// Bound parameters: names without the colon; QString, qint64/int, double, QDate/QDateTime,
/// QByteArray, or a null QVariant.
using DriverParams = QList<QPair<QString, QVariant>>;

/// A database session that statements run on. Errors are thrown as db::EDatabaseError.
class DriverSession
{
public:
    virtual ~DriverSession() = default;
    /// Runs one statement (or anonymous block) with its bound parameters.
    virtual DriverResult execute(const QString &sql, const DriverParams &params) = 0;
    /// The opaque handle by which other modules can attach to this session.
    virtual void *handle() const = 0;
    /// The name under which the session is logged in.
    virtual QString user() const = 0;
};

/// A database engine: logs in from a connection parameter list or attaches to a live session.
class Driver
{
public:
    virtual ~Driver() = default;
    /// Logs in with the "name=value" connection parameters (SERVER NAME, USER NAME, PASSWORD, ...).
    /// The returned session is owned by the caller; destroying it logs out.
    virtual std::unique_ptr<DriverSession> login(const QStringList &params) = 0;
    /// Shares the live session behind `handle` without logging in. Destroying the returned object
    /// never ends the shared session. Throws EDatabaseError when `handle` is not a live session.
    virtual std::unique_ptr<DriverSession> attach(void *handle) = 0;
};

/// The driver used by connections that were not given one of their own.
std::shared_ptr<Driver> defaultDriver();
/// Replaces the default driver (the library installs the suite database driver at load).
void setDefaultDriver(std::shared_ptr<Driver> driver);

} // namespace db
