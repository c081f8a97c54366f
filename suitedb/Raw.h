#pragma once
// Plain SQLite under the stand-in: running SQL, binding values, quoting names and texts, turning
// SQLite's errors into Oracle's, and telling whether data changed. Everything that talks to SQLite
// directly goes through here.

#include "suitedb/Error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace suitedb {

/// Opens a connection on an empty in-memory main database (the schemas are attached to it);
/// nullptr when SQLite cannot. The first call also sets SQLite's process-wide options.
sqlite3 *openConnectionRaw();
/// Runs plain SQLite SQL on a connection; throws Error on failure.
void execRaw(sqlite3 *db, const QString &sql);
/// Runs a plain SQLite query with positional values and returns its rows.
QList<QVariantList> queryRaw(sqlite3 *db, const QString &sql, const QVariantList &values = {});
/// Turns a SQLite error into an Error with an Oracle-style text.
Error errorFromSqlite(sqlite3 *db, int rc);

/// How an empty text is bound: as Oracle binds it (NULL) or as the empty text itself.
enum class EmptyText { AsNull, AsText };
/// Binds one value at a position (from 1): whole numbers as integers, other numbers as doubles,
/// dates as day numbers, byte arrays as blobs, anything else as text. Throws ORA-01426 for an
/// infinite or undefined number, which NUMBER cannot hold.
void bindValue(sqlite3_stmt *st, int index, const QVariant &v, EmptyText empty = EmptyText::AsText);

/// A name quoted for SQLite ("a""b"); a NUL, which SQLite's tokenizer stops at, becomes U+FFFD.
QString quoteIdentifier(const QString &name);
/// A text literal for SQLite ('it''s'); a text holding NUL travels as its UTF-8 bytes
/// (CAST(X'...' AS TEXT)).
QString quoteLiteral(const QString &text);

/// Tells whether data a connection can see changed: its own writes (committed or not) and the
/// commits of other connections to the given schemas. The probes are prepared once.
class DataChangeToken
{
public:
    DataChangeToken(sqlite3 *db, const QStringList &schemas);
    ~DataChangeToken();
    DataChangeToken(const DataChangeToken &) = delete;
    DataChangeToken &operator=(const DataChangeToken &) = delete;

    /// A text that stays the same while nothing changed.
    QString current();

private:
    sqlite3 *m_db;
    QStringList m_schemas;
    std::vector<sqlite3_stmt *> m_probes; // PRAGMA <schema>.data_version
};

/// The committed state of an attached schema's file as every connection sees it: the change
/// counter that SQLite moves with each commit to the file (rollback journal). It only holds
/// still while the connection keeps a read transaction open on that schema. nullopt for a schema
/// without a file of its own (a database in memory) or a file that cannot be read.
std::optional<quint32> fileChangeCounter(sqlite3 *db, const char *schema);

} // namespace suitedb
