#pragma once
// A suite database: one SQLite file per schema in a folder, or all schemas in memory.

#include "suitedb/Types.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;

namespace suitedb {

class FinanceHistories;
class StatementPool;
class TableCache;

/// A suite database. Sessions (see Session) connect to it; the schemas zelto, zelto_fis,
/// zelto_fin, zelto_ger and zelto_mat are attached to every session under those names.
class Database : public std::enable_shared_from_this<Database>
{
public:
    /// The schemas of the suite, in attach order.
    static const QStringList &schemaNames();

    /// Creates the folder with one file per schema and every object of the embedded schema
    /// scripts, plus the settings file with the administrative user's and the role's passwords
    /// (from SUITEDB_ADMIN_PASSWORD / SUITEDB_ROLE_PASSWORD, or generated). populate, when given,
    /// fills the new database before it is put in place. Everything is built in a private
    /// temporary folder beside the target and renamed into place only when complete, so a failure
    /// leaves nothing behind; the folder and its files are owner-only. Throws Error when the target
    /// exists (other than as an empty folder), or on any failure while building.
    static std::shared_ptr<Database> create(const QString &folder,
                                            const std::function<void(Database &)> &populate = {});
    /// Opens a database made by create(). Throws Error naming the file when the database is
    /// missing, incomplete (an empty or schema-less file) or corrupt. A settings file that is
    /// missing, unreadable, garbled or readable by other users is reported (naming the file) by
    /// setting() when a value is needed from it; one readable by others is also warned about here.
    static std::shared_ptr<Database> open(const QString &folder);
    /// A private database in memory with every schema created; lives as long as the object.
    static std::shared_ptr<Database> createInMemory();

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    /// The folder, or an empty string for an in-memory database.
    QString folder() const;
    bool isInMemory() const;

    /// Deployment settings of this database (settings file, overridden by the environment):
    /// "admin_user", "admin_password", "role_password". Empty when not set. Throws Error naming
    /// the settings file and its fault when the value would come from a file that cannot be used.
    QString setting(const QString &key) const;
    /// The password kept in the settings for a user: admin_password for the administrative user,
    /// otherwise that user's own entry; empty when none is kept (never another user's).
    QString userPassword(const QString &user) const;

    /// Adds (or replaces) a database user. The password is stored salted and hashed.
    /// allCompanies: the user may see every company; otherwise only those granted.
    void addUser(const QString &name, const QString &password, bool allCompanies);
    /// Adds a user with a fresh random password and keeps that password in the settings (the
    /// settings file of a folder database), where userPassword() finds it.
    void addUserWithKeptPassword(const QString &name, bool allCompanies);
    /// Grants a user the right to see one company.
    void grantCompany(const QString &user, qint64 companyCode);
    /// Sets the password of a database role (stored salted and hashed).
    void setRolePassword(const QString &role, const QString &password);
    /// True when the password matches the stored hash of that user (names are case-insensitive).
    bool checkUserPassword(const QString &user, const QString &password) const;
    /// True when the password matches the role's stored hash; false for an unknown role.
    bool checkRolePassword(const QString &role, const QString &password) const;

    /// Offset of the server clock (SYSDATE) from the machine clock, in seconds.
    /// Starts from the environment variable SUITEDB_CLOCK_OFFSET_SECONDS (0 when unset).
    qint64 clockOffsetSeconds() const;
    void setClockOffsetSeconds(qint64 seconds);
    /// The server's current time: machine clock plus the offset, to the second.
    QDateTime serverNow() const;

    /// Row counts of every table, as "schema.table" -> rows, sorted by name.
    QList<QPair<QString, qint64>> tableRowCounts() const;

    /// Runs plain SQLite SQL (several statements) on the database's own connection, with every
    /// schema attached; meant for loading data. Throws Error on failure.
    void executeRaw(const QString &sqliteSql);
    /// The database's own SQLite connection (schemas attached); for bulk loaders.
    sqlite3 *rawHandle() const;

    /// For Session: the SQLite URI of one schema's file (shared-cache URI when in memory).
    QString schemaUri(const QString &schema) const;

private:
    Database();
    /// For Session: the table descriptions its sessions share.
    TableCache &tableCache() const;
    /// For Session: the statements its sessions have parsed and translated.
    StatementPool &statementPool() const;
    /// For Session: the account and index histories its sessions' finance functions loaded.
    FinanceHistories &financeHistories() const;
    struct Private;
    std::unique_ptr<Private> d;
    friend class Session;
};

} // namespace suitedb
