// The report asks for the same grouped movement source once for the report and again for every
// fifteen-day block of the closing balance, and for the same accounts-by-day list for every
// block of both balance statements. Each such subquery is computed once into a TEMP table and
// read from there while the data it was computed from stays unchanged.

#include "suitedb/SubqueryCache.h"

#include "suitedb/Database.h"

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
    const QByteArray sql = QStringLiteral("DROP TABLE IF EXISTS temp.\"%1\"").arg(table).toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Position after a quoted run starting at i (quote char s[i]), doubled quotes included.
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    const QChar q = s[i];
    for (++i; i < s.size(); ++i) {
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return i;
}

// Index of the parenthesis closing the one at open, or -1.
qsizetype matching(const QString &s, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i;
        ++i;
    }
    return -1;
}

// Upper-cased words of the text's own level (outside quotes and nested parentheses).
QStringList topLevelWords(const QString &s)
{
    QStringList words;
    int depth = 0;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            --depth;
            ++i;
            continue;
        }
        if (depth == 0 && identChar(c)) {
            qsizetype j = i;
            while (j < s.size() && identChar(s[j]))
                ++j;
            words.append(s.mid(i, j - i).toUpper());
            i = j;
            continue;
        }
        ++i;
    }
    return words;
}

bool groups(const QString &inner)
{
    const QStringList w = topLevelWords(inner);
    if (w.isEmpty() || (w.first() != QLatin1String("SELECT") && w.first() != QLatin1String("WITH")))
        return false;
    for (qsizetype i = 0; i + 1 < w.size(); ++i) {
        if (w[i] == QLatin1String("GROUP") && w[i + 1] == QLatin1String("BY"))
            return true;
        if (w[i] == QLatin1String("SELECT") && w[i + 1] == QLatin1String("DISTINCT"))
            return true;
    }
    return false;
}

QString valueKey(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == QMetaType::QDate)
        return QStringLiteral("date:") + v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return QStringLiteral("datetime:") + v.toDateTime().toString(Qt::ISODateWithMs);
    return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
}

// The subquery with its numbered parameters named (its shape), and the values it reads.
void subqueryKey(const QString &inner, const QStringList &bindNames, const QHash<QString, QVariant> &params,
                 QString *shape, QString *valuesKey)
{
    QString text;
    QStringList values;
    for (qsizetype i = 0; i < inner.size();) {
        const QChar c = inner[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype j = skipQuoted(inner, i);
            text += inner.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype j = i + 1;
            while (j < inner.size() && inner[j].isDigit())
                ++j;
            const int n = inner.mid(i + 1, j - i - 1).toInt();
            const QString name = n >= 1 && n <= bindNames.size() ? bindNames[n - 1] : QStringLiteral("?");
            text += QLatin1Char(':') + name;
            values.append(name + QLatin1Char('=') + valueKey(params.value(name)));
            i = j;
            continue;
        }
        text += c;
        ++i;
    }
    values.removeDuplicates();
    values.sort();
    *shape = text;
    *valuesKey = values.join(QLatin1Char('\n'));
}

} // namespace

struct SubqueryCache::Private
{
    ::sqlite3 *db;
    std::vector<sqlite3_stmt *> dataProbes; // PRAGMA <schema>.data_version, prepared once
    QString state;                          // data versions the tables were computed from
    QHash<QString, QString> tables;         // subquery key -> temp table name ("" when not cacheable)
    QStringList order;                      // keys, oldest first
    QHash<QString, Shape> shapes;           // subquery text -> how its tables were used
    int next = 0;
    qint64 computed = 0;

    class Rewriter;

    // Own writes and every schema's commits by other connections.
    QString dataState()
    {
        if (dataProbes.empty()) {
            for (const QString &schema : Database::schemaNames()) {
                sqlite3_stmt *st = nullptr;
                const QByteArray sql = QStringLiteral("PRAGMA %1.data_version").arg(schema).toUtf8();
                if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
                    dataProbes.push_back(st);
                else
                    sqlite3_finalize(st);
            }
        }
        QString s = QString::number(sqlite3_total_changes64(db));
        for (sqlite3_stmt *st : dataProbes) {
            if (sqlite3_step(st) == SQLITE_ROW)
                s += QLatin1Char(':') + QString::number(sqlite3_column_int64(st, 0));
            sqlite3_reset(st);
        }
        return s;
    }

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
        const QByteArray sql = QStringLiteral("CREATE TEMP TABLE \"%1\" AS %2").arg(table, inner).toUtf8();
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
};

// Rewrites one statement's text.
class SubqueryCache::Private::Rewriter
{
public:
    Rewriter(SubqueryCache::Private &cache, const QStringList &bindNames,
             const QHash<QString, QVariant> &params, const QString &sessionState,
             const std::function<void(::sqlite3_stmt *)> &bind)
        : m_cache(cache), m_bindNames(bindNames), m_params(params), m_state(sessionState), m_bind(bind)
    {
    }

    // Rewrites innermost subqueries first, so that an outer one reads the inner tables.
    QString process(const QString &s)
    {
        QString out;
        out.reserve(s.size());
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const qsizetype j = skipQuoted(s, i);
                out += QStringView(s).mid(i, j - i);
                i = j;
                continue;
            }
            if (c == QLatin1Char('(')) {
                const qsizetype close = matching(s, i);
                if (close < 0) {
                    out += QStringView(s).mid(i);
                    break;
                }
                const QString inner = process(s.mid(i + 1, close - i - 1));
                out += QLatin1Char('(') + replacement(inner) + QLatin1Char(')');
                i = close + 1;
                continue;
            }
            out += c;
            ++i;
        }
        return out;
    }

private:
    QString replacement(const QString &inner)
    {
        // The clock and package state (current company) change without any write.
        if (!groups(inner) || inner.contains(QLatin1String("ORA_SYSDATE"), Qt::CaseInsensitive) ||
            inner.contains(QLatin1String("__PKG_"), Qt::CaseInsensitive))
            return inner;
        QString shape, values;
        subqueryKey(inner, m_bindNames, m_params, &shape, &values);
        const QString key = shape + QLatin1Char('\n') + values + QChar(0x1E) + m_state;
        Shape &use = m_cache.shapes[shape];
        auto it = m_cache.tables.constFind(key);
        if (it != m_cache.tables.constEnd()) {
            use.computedSinceReuse = 0;
        } else {
            if (use.computedSinceReuse >= kUnreusedLimit)
                return inner;
            ++use.computedSinceReuse;
            it = m_cache.tables.insert(key, m_cache.materialize(inner, m_bind));
            m_cache.order.append(key);
        }
        return it->isEmpty() ? inner : QStringLiteral("SELECT * FROM temp.\"%1\"").arg(*it);
    }

    SubqueryCache::Private &m_cache;
    const QStringList &m_bindNames;
    const QHash<QString, QVariant> &m_params;
    const QString &m_state;
    const std::function<void(::sqlite3_stmt *)> &m_bind;
};

SubqueryCache::SubqueryCache(::sqlite3 *db) : d(std::make_unique<Private>())
{
    d->db = db;
}

SubqueryCache::~SubqueryCache()
{
    for (sqlite3_stmt *st : d->dataProbes)
        sqlite3_finalize(st);
    d->dropTables();
}

qint64 SubqueryCache::tablesComputed() const
{
    return d->computed;
}

QString SubqueryCache::rewrite(const QString &sql, const QStringList &bindNames,
                               const QHash<QString, QVariant> &params, const QString &sessionState,
                               const std::function<void(::sqlite3_stmt *)> &bind)
{
    // Only a statement that reads can use tables computed earlier, and only outside a
    // transaction: a rollback would take the tables away.
    const QStringList words = topLevelWords(sql);
    if (words.isEmpty() ||
        (words.first() != QLatin1String("SELECT") && words.first() != QLatin1String("WITH")) ||
        !sqlite3_get_autocommit(d->db))
        return sql;

    const QString state = d->dataState();
    if (state != d->state) {
        d->dropTables();
        d->state = state;
    }
    d->dropOldest();
    return Private::Rewriter(*d, bindNames, params, sessionState, bind).process(sql);
}

} // namespace suitedb
