// The writer's CONNECT BY: a row generator over one source becomes a recursive common table.

#include "suitedb/Raw.h"
#include "suitedb/sql/SqliteWriter_p.h"

namespace suitedb::sql::writer {

// The single source of a CONNECT BY query, as a recursive query that numbers the levels.
// Without PRIOR every row is a root at level 1 (whatever the condition says) and has one
// child per level while the condition holds for LEVEL = parent level + 1.
QString SqliteWriter::connectBySource(const SelectCore &c, const QString &srcSql, Scope &scope)
{
    Source &src = scope.sources[0];
    const FromItem &f = c.from[0];
    QString alias =
        f.alias.isEmpty() ? (src.tableName.isEmpty() ? QStringLiteral("__CBSRC") : src.tableName) : f.alias;
    src.alias = alias;
    const QString a = quoteIdentifier(alias);
    const QString cte = quoteIdentifier(QStringLiteral("__CB%1").arg(++m_counter));
    QStringList cols;
    for (const auto &col : src.columns)
        cols << a + QLatin1Char('.') + quoteIdentifier(col.name);
    scope.levelRef = QLatin1Char('(') + a + QStringLiteral(".\"__LEVEL\" + 1)");
    QString root = QStringLiteral("SELECT ") +
                   (cols.isEmpty() ? QString() : cols.join(QStringLiteral(", ")) + QStringLiteral(", ")) +
                   QStringLiteral("1 AS \"__LEVEL\" FROM ") + srcSql + QStringLiteral(" AS ") + a;
    if (c.startWith) {
        scope.levelRef = QStringLiteral("1");
        root += QStringLiteral(" WHERE ") + condition(*c.startWith, scope);
        scope.levelRef = QLatin1Char('(') + a + QStringLiteral(".\"__LEVEL\" + 1)");
    }
    const QString cond = condition(*c.connectBy, scope);
    QString step = QStringLiteral("SELECT ") +
                   (cols.isEmpty() ? QString() : cols.join(QStringLiteral(", ")) + QStringLiteral(", ")) + a +
                   QStringLiteral(".\"__LEVEL\" + 1 FROM ") + cte + QStringLiteral(" AS ") + a +
                   QStringLiteral(" WHERE (") + cond + QStringLiteral(") AND ORA_LEVEL_GUARD(") + a +
                   QStringLiteral(".\"__LEVEL\")");
    scope.levelRef = a + QStringLiteral(".\"__LEVEL\"");
    return marked(QStringLiteral("WITH RECURSIVE ") + cte + QStringLiteral(" AS ") +
                      marked(root + QStringLiteral(" UNION ALL ") + step, Reuse::No) +
                      QStringLiteral(" SELECT * FROM ") + cte,
                  Reuse::No) +
           QStringLiteral(" AS ") + a;
}

} // namespace suitedb::sql::writer
