#pragma once
// Reuse of grouped subqueries that repeat across the statements of one connection.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace suitedb {

/// Rewrites a translated statement so that every subquery in parentheses whose own level groups
/// (GROUP BY or DISTINCT) is read from a temporary table holding its rows. The table is filled
/// the first time the subquery runs with the same bound values and is reused while nothing was
/// written through this connection and nothing was committed to any schema by another one.
/// A subquery that cannot stand alone (it refers to outer columns) is left as it is.
/// sessionState holds everything session-held that SQL functions read (format settings, user,
/// current company, clock offset): a table computed under another state is not reused.
/// bind binds the statement's parameters (numbered as in sql) to a prepared statement.
QString rewriteRepeatedSubqueries(::sqlite3 *db, const QString &sql, const QStringList &bindNames,
                                  const QHash<QString, QVariant> &params, const QString &sessionState,
                                  const std::function<void(::sqlite3_stmt *)> &bind);

/// Drops the cached tables of a connection (called when the connection closes).
void forgetSubqueries(::sqlite3 *db);

} // namespace suitedb
