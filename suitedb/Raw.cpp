/*
 * Carries SQL text and Qt values into SQLite and brings back rows or Oracle-coded errors. queryRaw
 * prepares, binds through bindValue, steps to the end and finalizes. It and execRaw pass a failing
 * code to errorFromSqlite, which reads the message the connection still holds, so no other call on
 * that connection may come in between. The quoting functions serve SQL built by joining strings,
 * where a name cannot be bound. DataChangeToken and fileChangeCounter detect changes without
 * reading any table.
 */
#include "suitedb/Raw.h"

#include "suitedb/Values_p.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace suitedb {

namespace {

QString osError(int error)
{
    // strerror answers in the locale's 8-bit encoding, so reading it as UTF-8 could garble
    // accented letters.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

sqlite3 *openConnectionRaw()
{
    // SQLite keeps process-wide memory statistics by default, which takes a global mutex on
    // every allocation: sorts, aggregates and cursors allocate on almost every row, and on the
    // report's statements the mutex cost about 4% of the time. Nothing here reads the
    // statistics. The option only takes before SQLite starts: when the host (or a test) started
    // it first, the call changes nothing.
    static std::once_flag options;
    // sqlite3_config is not thread-safe, so call_once makes concurrent first callers wait until it
    // has run.
    std::call_once(options, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    sqlite3 *h = nullptr;
    // SQLITE_OPEN_URI holds for the whole connection, which lets the ATTACH statements of
    // Session::login name their databases by URI.
    if (sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that must be closed; sqlite3_close_v2
        // accepts a null one too.
        sqlite3_close_v2(h);
        return nullptr;
    }
    return h;
}

// The message is tested before the code because SQLite reports a missing table, column or function
// under the same general code. The code decides only when no text matches.
Error errorFromSqlite(sqlite3 *db, int rc)
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    if (msg.startsWith(QLatin1String("ORA-")))
        return Error::fromText(msg);
    if (msg.startsWith(QLatin1String("no such table")))
        return Error(942, QStringLiteral("table or view does not exist"));
    // The offset is the length of the prefix: "no such column: t.valor" leaves "t.valor", reported
    // as "T.VALOR": invalid identifier.
    if (msg.startsWith(QLatin1String("no such column: ")))
        return Error(904, QStringLiteral("\"%1\": invalid identifier").arg(msg.mid(16).toUpper()));
    if (msg.startsWith(QLatin1String("no such function: ")))
        return Error(904, QStringLiteral("\"%1\": invalid identifier").arg(msg.mid(18).toUpper()));
    // SQLite names the columns, not the constraint: "UNIQUE constraint failed: t.a, t.b" gives
    // "unique constraint (T.A, T.B) violated".
    if (msg.startsWith(QLatin1String("UNIQUE constraint failed")) ||
        msg.startsWith(QLatin1String("PRIMARY KEY")))
        return Error(1, QStringLiteral("unique constraint (%1) violated")
                            .arg(msg.section(QLatin1String(": "), 1).toUpper()));
    if (msg.startsWith(QLatin1String("NOT NULL constraint failed: ")))
        return Error(1400, QStringLiteral("cannot insert NULL into (%1)").arg(msg.mid(28).toUpper()));
    // SQLite's parser and expression depth limits: Oracle's code for an expression nested too deeply.
    if (msg == QLatin1String("parser stack overflow") ||
        msg.startsWith(QLatin1String("Expression tree is too large")))
        return Error(3095, QStringLiteral("expression level is too deep"));
    if (msg.startsWith(QLatin1String("FOREIGN KEY")))
        return Error(2291, QStringLiteral("integrity constraint violated - parent key not found"));
    // The low byte is the primary code, so extended codes share its case: 778 (a failed write) &
    // 0xff is 10, SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Error(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired "
                                        "(the database is locked by another connection)"));
    case SQLITE_NOMEM:
        return Error(4030, QStringLiteral("out of process memory"));
    case SQLITE_CANTOPEN:
        return Error(12154, QStringLiteral("cannot open the database: %1").arg(msg));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Error(1578, QStringLiteral("database file corrupted: %1").arg(msg));
    case SQLITE_READONLY:
        return Error(16000, QStringLiteral("database open for read-only access: %1").arg(msg));
    case SQLITE_FULL:
        return Error(1653, QStringLiteral("unable to extend the database: the disk is full (%1)").arg(msg));
    case SQLITE_IOERR: {
        // The last error of each attached file tells a disk that is full (or a file at its size
        // limit) from other I/O failures, and which file it was.
        for (int i = 0; const char *name = sqlite3_db_name(db, i); ++i) {
            int error = 0;
            // Schemas whose file layer does not answer, or that recorded no error, are passed
            // over; the first one with an error decides the result.
            if (sqlite3_file_control(db, name, SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK || !error)
                continue;
            const QString file = QString::fromUtf8(sqlite3_db_filename(db, name));
            if (error == ENOSPC || error == EFBIG || error == EDQUOT)
                return Error(1653, QStringLiteral("unable to extend the database: the disk is full (%1: %2)")
                                       .arg(file, osError(error)));
            return Error(1115,
                         QStringLiteral("I/O error on the database file %1: %2").arg(file, osError(error)));
        }
        // No attached file reported an error, so the connection's own last system error is used.
        // It may be 0, and then only SQLite's message is shown.
        const int error = sqlite3_system_errno(db);
        if (error == ENOSPC || error == EFBIG || error == EDQUOT)
            return Error(
                1653,
                QStringLiteral("unable to extend the database: the disk is full (%1)").arg(osError(error)));
        return Error(1115, QStringLiteral("I/O error on the database file: %1%2")
                               .arg(msg, error ? QStringLiteral(" (%1)").arg(osError(error)) : QString()));
    }
    default:
        break;
    }
    // An unmapped error keeps SQLite's text inside ORA-00600, so the cause is not lost.
    return Error(600, QStringLiteral("internal error code, arguments: [%1]").arg(msg));
}

void execRaw(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // This is only a copy of the message; errorFromSqlite reads the connection's own, which
        // freeing the copy leaves intact.
        sqlite3_free(err);
        throw errorFromSqlite(db, rc);
    }
}

void bindValue(sqlite3_stmt *st, int i, const QVariant &v, EmptyText empty)
{
    // In Qt 6 a variant holding a null QString is not itself null: it reaches the default branch,
    // where the empty argument decides.
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, i, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        // NUMBER has no infinities: Oracle refuses them as an overflow.
        const double d = v.toDouble();
        if (!std::isfinite(d))
            throw Error(1426, QStringLiteral("numeric overflow"));
        sqlite3_bind_double(st, i, d);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone before the
        // statement is stepped.
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate:
        sqlite3_bind_double(st, i, daysFromDate(v.toDate()));
        break;
    case QMetaType::QDateTime:
        sqlite3_bind_double(st, i, daysFromDateTime(v.toDateTime()));
        break;
    default: {
        const QString s = v.toString();
        // Session binds statement parameters with AsNull, while queryRaw keeps the default, so an
        // empty text stays a text there.
        if (s.isEmpty() && empty == EmptyText::AsNull) {
            sqlite3_bind_null(st, i);
            break;
        }
        const QByteArray t = s.toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

// Also runs writes and ATTACH, which simply return no rows. Only the first statement of the text
// is run, and the whole result is held in memory.
QList<QVariantList> queryRaw(sqlite3 *db, const QString &sql, const QVariantList &values)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    if (rc != SQLITE_OK)
        throw errorFromSqlite(db, rc);
    for (int i = 0; i < values.size(); ++i)
        bindValue(st, i + 1, values[i]);
    QList<QVariantList> rows;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // SQLite types each value, not the column, so one column may yield different variant
            // types from row to row.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                row << QVariant(qint64(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(st, c));
                break;
            case SQLITE_NULL:
                row << QVariant();
                break;
            case SQLITE_BLOB:
                // The explicit length keeps zero bytes, and the copy is needed because SQLite's
                // pointer is valid only until the next step.
                row << QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)),
                                           sqlite3_column_bytes(st, c)));
                break;
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                  sqlite3_column_bytes(st, c)));
            }
        }
        rows << row;
    }
    if (rc != SQLITE_DONE) {
        // Built before the finalize, while the connection's message still belongs to the failed
        // step.
        const Error e = errorFromSqlite(db, rc);
        sqlite3_finalize(st);
        throw e;
    }
    sqlite3_finalize(st);
    return rows;
}

QString quoteIdentifier(const QString &name)
{
    // Doubling the inner quotes keeps the name from ending at the first of them.
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    n.replace(QChar(0), QChar(0xFFFD)); // a label copied from a text literal may hold NUL
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// For example, a, NUL, b becomes CAST(X'610062' AS TEXT).
QString quoteLiteral(const QString &s)
{
    // SQLite's tokenizer stops at a NUL character: such texts travel as UTF-8 bytes.
    if (s.contains(QChar(0)))
        return QStringLiteral("CAST(X'") + QString::fromLatin1(s.toUtf8().toHex()) +
               QStringLiteral("' AS TEXT)");
    QString n = s;
    n.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + n + QLatin1Char('\'');
}

// The connection is borrowed and must stay valid while the token is in use. Probes are prepared at
// the first current(), so the schemas must be attached by then.
DataChangeToken::DataChangeToken(sqlite3 *db, const QStringList &schemas) : m_db(db), m_schemas(schemas) {}

DataChangeToken::~DataChangeToken()
{
    for (sqlite3_stmt *st : m_probes)
        sqlite3_finalize(st);
}

QString DataChangeToken::current()
{
    if (m_probes.empty()) {
        for (const QString &schema : std::as_const(m_schemas)) {
            sqlite3_stmt *st = nullptr;
            const QByteArray sql =
                (QStringLiteral("PRAGMA ") + quoteIdentifier(schema) + QStringLiteral(".data_version"))
                    .toUtf8();
            // A schema whose probe cannot be prepared is left out of the token. The persistent
            // flag tells SQLite that the statement will be kept for long.
            if (sqlite3_prepare_v3(m_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) ==
                SQLITE_OK)
                m_probes.push_back(st);
            else
                sqlite3_finalize(st);
        }
    }
    // data_version moves with commits of other connections; total_changes with this
    // connection's own writes, committed or not.
    QString token = QString::number(sqlite3_total_changes64(m_db));
    // With 12 changes and versions 3 and 1 the token is "12:3:1". Compare tokens for equality
    // only: rolled-back writes still raise the count, so a new token does not prove the data
    // differs.
    for (sqlite3_stmt *st : m_probes) {
        if (sqlite3_step(st) == SQLITE_ROW)
            token += QLatin1Char(':') + QString::number(sqlite3_column_int64(st, 0));
        sqlite3_reset(st);
    }
    return token;
}

std::optional<quint32> fileChangeCounter(sqlite3 *db, const char *schema)
{
    sqlite3_file *file = nullptr;
    // A database in memory may have a file object without methods, which must not be called.
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return std::nullopt;
    // Bytes 24 to 27 of the header, big-endian.
    unsigned char b[4];
    // A file too short to hold these bytes, such as an empty one, fails here as a short read.
    if (file->pMethods->xRead(file, b, sizeof b, 24) != SQLITE_OK)
        return std::nullopt;
    // Bytes 0, 0, 1, 2 give 258. Widening first keeps a high byte of 128 or more from overflowing
    // a signed int when shifted by 24.
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

} // namespace suitedb
