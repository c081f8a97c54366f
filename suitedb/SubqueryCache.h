#pragma once
// Reuse of grouped subqueries that repeat across the statements of one connection.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace suitedb {

namespace sql {
struct Translation;
}

/// The grouped subqueries a connection has computed, as TEMP tables. One per session, owned by
/// it and destroyed before its connection closes.
class SubqueryCache
{
public:
    explicit SubqueryCache(::sqlite3 *db);
    ~SubqueryCache();
    SubqueryCache(const SubqueryCache &) = delete;
    SubqueryCache &operator=(const SubqueryCache &) = delete;

    /// Rewrites a translated statement so that every subquery the translation marks reusable
    /// (its own level groups: GROUP BY or DISTINCT) is read from a temporary table holding its
    /// rows. The table is filled the first time the subquery runs with the same bound values and
    /// is reused while nothing was written through this connection and nothing was committed to
    /// any schema by another one. A subquery that cannot stand alone (it refers to outer columns)
    /// is left as it is, and so is one computed twice in a row for new values without being read
    /// again (a subquery of a value that changes on every run) until one of its tables is read
    /// again. Only a statement that reads (Translation::query) outside a transaction is
    /// rewritten. sessionState holds everything session-held that SQL functions read (format
    /// settings, user, current company, clock offset): a table computed under another state is
    /// not reused. bind binds the statement's parameters (numbered as in its sql) to a prepared
    /// statement.
    QString rewrite(const sql::Translation &t, const QHash<QString, QVariant> &params,
                    const QString &sessionState, const std::function<void(::sqlite3_stmt *)> &bind);

    /// Tells the cache that the connection's open transaction is the running statement's own
    /// read transaction, which ends in a commit: tables are reused and computed inside it as
    /// in auto-commit. Inside any other transaction nothing is reused.
    void setStatementTransaction(bool open);

    /// Drops every table and forgets what was computed (after a rollback took tables away).
    void forget();

    /// How many subqueries were computed into tables so far (for tests).
    qint64 tablesComputed() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace suitedb
