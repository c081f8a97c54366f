// The report asks for the same grouped movement source once for the report and again for every
// fifteen-day block of the closing balance, and for the same accounts-by-day list for every
// block of both balance statements. Each such subquery is computed once into a TEMP table and
// read from there while the data it was computed from stays unchanged.

#include "suitedb/SubqueryCache.h"

#include "suitedb/Database.h"
#include "suitedb/Raw.h"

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

// The subquery with its numbered parameters named (its shape), and the names it reads.
void subqueryShape(const QString &inner, const QStringList &bindNames, QString *shape, QStringList *names)
{
    QString text;
    text.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size();) {
        const QChar c = inner[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype j = skipQuoted(inner, i);
            text += QStringView(inner).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype j = i + 1;
            while (j < inner.size() && inner[j].isDigit())
                ++j;
            const int n = QStringView(inner).mid(i + 1, j - i - 1).toInt();
            const QString name = n >= 1 && n <= bindNames.size() ? bindNames[n - 1] : QStringLiteral("?");
            text += QLatin1Char(':') + name;
            names->append(name);
            i = j;
            continue;
        }
        text += c;
        ++i;
    }
    names->removeDuplicates();
    names->sort();
    *shape = text;
}

// Where a statement's parenthesised subqueries are, found once per statement text: each one's
// content range, the ones nested in it, and for those whose own level groups (and read neither
// the clock nor package state, which change without any write) the shape and bound names.
struct Outline
{
    struct Part
    {
        qsizetype begin = 0, end = 0; // content between the parentheses
        std::vector<int> children;
        bool reusable = false;
        QString shape;
        QStringList names;
    };
    bool query = false; // a SELECT or WITH statement
    std::vector<Part> parts;
    std::vector<int> roots;

    Outline(const QString &sql, const QStringList &bindNames)
    {
        const QStringList words = topLevelWords(sql);
        query = !words.isEmpty() &&
                (words.first() == QLatin1String("SELECT") || words.first() == QLatin1String("WITH"));
        if (query)
            roots = scan(sql, 0, sql.size(), bindNames);
    }

private:
    std::vector<int> scan(const QString &sql, qsizetype from, qsizetype to, const QStringList &bindNames)
    {
        std::vector<int> found;
        for (qsizetype i = from; i < to;) {
            const QChar c = sql[i];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                i = skipQuoted(sql, i);
                continue;
            }
            if (c == QLatin1Char('(')) {
                const qsizetype close = matching(sql, i);
                if (close < 0 || close >= to)
                    break;
                Part part;
                part.begin = i + 1;
                part.end = close;
                part.children = scan(sql, part.begin, part.end, bindNames);
                const QString inner = sql.mid(part.begin, part.end - part.begin);
                part.reusable = groups(inner) &&
                                !inner.contains(QLatin1String("ORA_SYSDATE"), Qt::CaseInsensitive) &&
                                !inner.contains(QLatin1String("__PKG_"), Qt::CaseInsensitive);
                if (part.reusable)
                    subqueryShape(inner, bindNames, &part.shape, &part.names);
                parts.push_back(std::move(part));
                found.push_back(int(parts.size() - 1));
                i = close + 1;
                continue;
            }
            ++i;
        }
        return found;
    }
};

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
    // Outlines of the statement texts seen last (a statement's text stays the same while the
    // session's statement cache holds its translation).
    QHash<QString, std::shared_ptr<const Outline>> outlines;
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

    std::shared_ptr<const Outline> outline(const QString &sql, const QStringList &bindNames)
    {
        const QString key = bindNames.join(QLatin1Char(',')) + QChar(0x1F) + sql;
        auto it = outlines.constFind(key);
        if (it != outlines.constEnd())
            return *it;
        if (outlines.size() >= 64)
            outlines.clear();
        auto o = std::make_shared<const Outline>(sql, bindNames);
        outlines.insert(key, o);
        return o;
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
        const Outline &outline;
        const QHash<QString, QVariant> &params;
        const QString &sessionState;
        const std::function<void(::sqlite3_stmt *)> &bind;

        QString text(qsizetype begin, qsizetype end, const std::vector<int> &children)
        {
            QString out;
            out.reserve(end - begin);
            qsizetype at = begin;
            for (int c : children) {
                const Outline::Part &part = outline.parts[size_t(c)];
                out += QStringView(sql).mid(at, part.begin - at);
                out += replacement(part);
                at = part.end;
            }
            out += QStringView(sql).mid(at, end - at);
            return out;
        }

        QString replacement(const Outline::Part &part)
        {
            const QString inner = text(part.begin, part.end, part.children);
            if (!part.reusable)
                return inner;
            QString key = part.shape + QLatin1Char('\n');
            for (const QString &name : part.names)
                key += name + QLatin1Char('=') + valueKey(params.value(name)) + QLatin1Char('\n');
            key += QChar(0x1E) + sessionState;
            Shape &use = cache.shapes[part.shape];
            auto it = cache.tables.constFind(key);
            if (it != cache.tables.constEnd()) {
                use.computedSinceReuse = 0;
            } else {
                if (use.computedSinceReuse >= kUnreusedLimit)
                    return inner;
                ++use.computedSinceReuse;
                it = cache.tables.insert(key, cache.materialize(inner, bind));
                cache.order.append(key);
            }
            return it->isEmpty() ? inner : QStringLiteral("SELECT * FROM temp.") + quoteIdentifier(*it);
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

QString SubqueryCache::rewrite(const QString &sql, const QStringList &bindNames,
                               const QHash<QString, QVariant> &params, const QString &sessionState,
                               const std::function<void(::sqlite3_stmt *)> &bind)
{
    // Only a statement that reads can use tables computed earlier, and only in auto-commit or
    // in its own read transaction: a rollback of any other would take the tables away.
    const auto outline = d->outline(sql, bindNames);
    if (!outline->query || (!sqlite3_get_autocommit(d->db) && !d->statementTransaction))
        return sql;

    const QString state = d->dataChanges.current();
    if (state != d->state) {
        d->dropTables();
        d->state = state;
    }
    d->dropOldest();
    Private::Run run{*d, sql, *outline, params, sessionState, bind};
    return run.text(0, sql.size(), outline->roots);
}

} // namespace suitedb
