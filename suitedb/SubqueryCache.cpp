// The report asks for the same grouped movement source, and for the same running sums over it,
// once for the report and again for every fifteen-day block of the closing balance, and for the
// same accounts-by-day list for every block of both balance statements. Each such subquery is
// computed once into a TEMP table and read from there while the data it was computed from stays
// unchanged.

#include "suitedb/SubqueryCache.h"

#include "suitedb/Database.h"
#include "suitedb/Raw.h"
#include "suitedb/sql/SqliteWriter.h"

#include <QDate>
#include <QDateTime>
#include <sqlite3.h>
#include <vector>

namespace suitedb {

namespace {

// Beyond this many remembered subqueries a connection forgets its oldest ones.
constexpr qsizetype kMaxTables = 256;
// A subquery computed this often in a row for new values, without any of its tables being read
// again, is one of a value that changes on every run (a block number): it is left inline until
// one of its tables is read again.
constexpr int kUnreusedLimit = 2;

struct Shape
{
    int computedSinceReuse = 0;
};

void dropTable(::sqlite3 *db, const QString &table)
{
    if (table.isEmpty())
        return;
    const QByteArray sql = (QStringLiteral("DROP TABLE IF EXISTS temp.") + quoteIdentifier(table)).toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

QString valueKey(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == QMetaType::QDate)
        return QStringLiteral("date:") + QString::number(v.toDate().toJulianDay());
    if (v.typeId() == QMetaType::QDateTime)
        return QStringLiteral("datetime:") + v.toDateTime().toString(Qt::ISODateWithMs);
    return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
}

} // namespace

struct SubqueryCache::Private
{
    explicit Private(::sqlite3 *connection) : db(connection), dataChanges(connection, Database::schemaNames())
    {
    }

    ::sqlite3 *db;
    DataChangeToken dataChanges;
    QString state;                  // data versions the tables were computed from
    QHash<QString, QString> tables; // subquery key -> temp table name ("" when not cacheable)
    QStringList order;              // keys, oldest first
    QHash<QString, Shape> shapes;   // subquery text -> how its tables were used
    int next = 0;
    qint64 computed = 0;
    bool statementTransaction = false;

    void dropTables()
    {
        for (const QString &table : std::as_const(tables))
            dropTable(db, table);
        tables.clear();
        order.clear();
    }

    void dropOldest()
    {
        while (order.size() > kMaxTables)
            dropTable(db, tables.take(order.takeFirst()));
        if (shapes.size() > 4 * kMaxTables)
            shapes.clear();
    }

    // The table's name, or "" when the subquery does not stand alone.
    QString materialize(const QString &inner, const std::function<void(::sqlite3_stmt *)> &bind)
    {
        const QString table = QStringLiteral("suitedb_subquery_%1").arg(++next);
        const QByteArray sql =
            (QStringLiteral("CREATE TEMP TABLE ") + quoteIdentifier(table) + QStringLiteral(" AS ") + inner)
                .toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return QString();
        }
        bind(st);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            dropTable(db, table);
            return QString();
        }
        ++computed;
        return table;
    }

    // The text of a range with its nested subqueries replaced, innermost first, so that an outer
    // subquery reads the inner tables.
    struct Run
    {
        Private &cache;
        const QString &sql;
        const std::vector<sql::SubqueryRange> &subqueries;
        const QHash<QString, QVariant> &params;
        const QString &sessionState;
        const std::function<void(::sqlite3_stmt *)> &bind;

        QString text(qsizetype begin, qsizetype end, const std::vector<int> &children)
        {
            QString out;
            out.reserve(end - begin);
            qsizetype at = begin;
            for (int c : children) {
                const sql::SubqueryRange &part = subqueries[size_t(c)];
                out += QStringView(sql).mid(at, part.begin - at);
                out += replacement(part);
                at = part.end;
            }
            out += QStringView(sql).mid(at, end - at);
            return out;
        }

        // The subquery's own text is built (with its nested subqueries replaced in turn) only
        // when it is needed: a subquery read from its table needs neither. Building it may add
        // to the cache's tables and shapes, so no reference into them is held across it.
        QString replacement(const sql::SubqueryRange &part)
        {
            const auto inner = [&] { return text(part.begin, part.end, part.children); };
            if (!part.reusable)
                return inner();
            QString key = part.shape + QLatin1Char('\n');
            for (const QString &name : part.names)
                key += name + QLatin1Char('=') + valueKey(params.value(name)) + QLatin1Char('\n');
            key += QChar(0x1E) + sessionState;
            QString table;
            if (auto it = cache.tables.constFind(key); it != cache.tables.constEnd()) {
                cache.shapes[part.shape].computedSinceReuse = 0;
                table = *it;
            } else {
                if (cache.shapes.value(part.shape).computedSinceReuse >= kUnreusedLimit)
                    return inner();
                const QString body = inner();
                ++cache.shapes[part.shape].computedSinceReuse;
                table = cache.materialize(body, bind);
                cache.tables.insert(key, table);
                cache.order.append(key);
                if (table.isEmpty())
                    return body;
            }
            if (table.isEmpty())
                return inner();
            // A table standing for an analytic query is read with a limit of none (-1), which
            // keeps SQLite from merging it into the reading query's join: it knows nothing of
            // the table's size there and picks worse join orders than for the query it replaces.
            return QStringLiteral("SELECT * FROM temp.") + quoteIdentifier(table) +
                   (part.apart ? QStringLiteral(" LIMIT -1") : QString());
        }
    };
};

SubqueryCache::SubqueryCache(::sqlite3 *db) : d(std::make_unique<Private>(db)) {}

SubqueryCache::~SubqueryCache()
{
    d->dropTables();
}

void SubqueryCache::setStatementTransaction(bool open)
{
    d->statementTransaction = open;
}

void SubqueryCache::forget()
{
    d->dropTables();
    d->shapes.clear();
    d->state.clear();
}

qint64 SubqueryCache::tablesComputed() const
{
    return d->computed;
}

QString SubqueryCache::rewrite(const sql::Translation &t, const QHash<QString, QVariant> &params,
                               const QString &sessionState, const std::function<void(::sqlite3_stmt *)> &bind)
{
    // Only a statement that reads can use tables computed earlier, and only in auto-commit or
    // in its own read transaction: a rollback of any other would take the tables away.
    if (!t.query || (!sqlite3_get_autocommit(d->db) && !d->statementTransaction))
        return t.sql;

    const QString state = d->dataChanges.current();
    if (state != d->state) {
        d->dropTables();
        d->state = state;
    }
    d->dropOldest();
    std::vector<int> outermost;
    for (size_t i = 0; i < t.subqueries.size(); ++i)
        if (t.subqueries[i].parent < 0)
            outermost.push_back(int(i));
    Private::Run run{*d, t.sql, t.subqueries, params, sessionState, bind};
    return run.text(0, t.sql.size(), outermost);
}

} // namespace suitedb
