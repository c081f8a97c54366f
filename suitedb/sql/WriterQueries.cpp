// The writer's queries: SELECT levels and their scopes, FROM items, ordering, grouping rules,
// ROWNUM limits and the resolution of column names.

#include "suitedb/Decimal.h"
#include "suitedb/Raw.h"
#include "suitedb/sql/Parser.h"
#include "suitedb/sql/SqliteWriter_p.h"

#include <QRegularExpression>
#include <limits>

namespace suitedb::sql::writer {

QString SqliteWriter::select(const Select &s, Scope *parent, QList<Column> *outCols)
{
    ColumnUse *use = m_viewColumnUse; // for this level's select lists, not its WITH or subqueries
    m_viewColumnUse = nullptr;
    Scope withScope;
    withScope.parent = parent;
    Scope *outer = parent;
    QString sql;
    if (!s.with.empty()) {
        outer = &withScope;
        QStringList parts;
        for (const auto &ct : s.with) {
            QList<Column> cols;
            const int reads = m_volatileReads;
            const QString body = select(*ct.select, outer, &cols);
            const Reuse reuse = reuseOf(*ct.select, reads);
            if (!ct.columns.isEmpty()) {
                for (int i = 0; i < cols.size() && i < ct.columns.size(); ++i)
                    cols[i].name = ct.columns[i];
            }
            withScope.ctes.insert(ct.name, cols);
            QString head = quoteIdentifier(ct.name);
            if (!ct.columns.isEmpty()) {
                QStringList qc;
                for (const auto &c : ct.columns)
                    qc << quoteIdentifier(c);
                head += QStringLiteral("(") + qc.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            parts << head + QStringLiteral(" AS ") + marked(body, reuse);
        }
        sql = QStringLiteral("WITH RECURSIVE ") + parts.join(QStringLiteral(", ")) + QLatin1Char(' ');
    }
    QSet<QString> orderNames;
    for (const auto &o : s.orderBy)
        mentionedNames(*o.expr, orderNames);
    QList<Column> firstCols;
    Scope lastCoreScope;
    // Neighbouring SELECTs of a UNION ALL whose reader ignores the order of its rows may be
    // merged into one (see mergedBranches).
    const bool mayMerge = use && use->unordered && s.cores.size() > 1;
    CoreText last;
    qsizetype lastStart = 0;
    bool lastMerged = false;
    for (size_t i = 0; i < s.cores.size(); ++i) {
        if (i > 0)
            sql += QLatin1Char(' ') + s.setOps[int(i - 1)] + QLatin1Char(' ');
        QList<Column> cols;
        Scope coreScope;
        CoreText text;
        m_coreText = mayMerge ? &text : nullptr;
        const qsizetype start = sql.size();
        // ROWNUM limits the rows of its level before any sorting: as SQLite's LIMIT only
        // where nothing is sorted or grouped after it.
        m_rownumAllowed = s.cores.size() == 1;
        m_limitOrder = s.cores.size() == 1 && !s.orderBy.empty() ? &s.orderBy : nullptr;
        m_limitOrdered = false;
        m_coreColumnUse = use;
        m_levelOrderNames = &orderNames;
        sql += core(s.cores[i], outer, &cols, &coreScope);
        if (use)
            use->names = nullptr; // later branches keep what the first one kept
        if (i == 0) {
            firstCols = cols;
        } else if (cols.size() != firstCols.size()) {
            fail(1789, QStringLiteral("query block has incorrect number of result columns"), 0);
        } else {
            for (int c = 0; c < cols.size(); ++c) {
                if (firstCols[c].type == ColumnType::Unknown)
                    firstCols[c].type = cols[c].type;
                else if (cols[c].type != ColumnType::Unknown && cols[c].type != firstCols[c].type)
                    fail(1790,
                         QStringLiteral("expression must have same datatype as corresponding expression"), 0);
            }
        }
        if (s.cores.size() == 1)
            lastCoreScope = std::move(coreScope);
        QString both;
        if (mayMerge && i > 0 && !lastMerged && s.setOps[int(i - 1)] == QLatin1String("UNION ALL") &&
            mergedBranches(last, text, &both)) {
            sql.truncate(lastStart);
            sql += both;
            lastMerged = true;
        } else {
            last = std::move(text);
            lastStart = start;
            lastMerged = false;
        }
    }
    if (!s.orderBy.empty() && !m_limitOrdered) {
        QStringList items;
        if (s.cores.size() == 1) {
            lastCoreScope.parent = outer;
            for (const auto &o : s.orderBy)
                items << orderItem(o, lastCoreScope, firstCols);
        } else {
            // A compound query orders by its result columns.
            Scope resultScope;
            resultScope.parent = outer;
            Source r;
            r.columns = firstCols;
            resultScope.sources.push_back(r);
            for (const auto &o : s.orderBy)
                items << orderItem(o, resultScope, firstCols);
        }
        sql += QStringLiteral(" ORDER BY ") + items.join(QStringLiteral(", "));
    }
    *outCols = firstCols;
    return sql;
}

QString SqliteWriter::orderItem(const OrderItem &o, Scope &scope, const QList<Column> &resultCols)
{
    QString e;
    // A plain name that is a result column's alias orders by that column.
    if (o.expr->kind == Expr::Column && o.expr->name.parts.size() == 1) {
        for (const auto &c : resultCols) {
            if (c.name == o.expr->name.parts[0]) {
                e = quoteIdentifier(c.name);
                break;
            }
        }
    }
    if (e.isEmpty() && o.expr->kind == Expr::Number) {
        e = QString::number(o.expr->text.toLongLong());
    }
    if (e.isEmpty())
        e = expr(*o.expr, scope).sql;
    return orderSuffix(e, o);
}

QString SqliteWriter::orderSuffix(const QString &e, const OrderItem &o)
{
    // Oracle sorts NULLs as the greatest value: last when ascending, first when descending.
    const bool nullsFirst = o.nulls == 1 || (o.nulls == 0 && o.descending);
    return e + (o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
           (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
}

// Inline views and tables of a FROM list.
QString SqliteWriter::fromItemSql(const FromItem &f, Scope *outer, Source *src)
{
    if (f.sub) {
        QList<Column> cols;
        const int reads = m_volatileReads;
        const QString body = select(*f.sub, outer, &cols);
        src->columns = cols;
        src->alias = f.alias;
        return marked(body, reuseOf(*f.sub, reads));
    }
    const QStringList &parts = f.table.parts;
    if ((parts.size() == 1 && parts[0] == QLatin1String("DUAL")) ||
        (parts.size() == 2 && parts[0] == QLatin1String("SYS") && parts[1] == QLatin1String("DUAL"))) {
        src->alias = f.alias.isEmpty() ? QStringLiteral("DUAL") : f.alias;
        src->tableName = QStringLiteral("DUAL");
        src->columns = {Column{QStringLiteral("DUMMY"), ColumnType::Text}};
        return marked(QStringLiteral("SELECT 'X' AS \"DUMMY\""), Reuse::No);
    }
    if (parts.size() == 1) {
        for (Scope *sc = outer; sc; sc = sc->parent) {
            auto it = sc->ctes.constFind(parts[0]);
            if (it != sc->ctes.constEnd()) {
                src->alias = f.alias.isEmpty() ? parts[0] : f.alias;
                src->tableName = parts[0];
                src->columns = *it;
                return quoteIdentifier(parts[0]);
            }
        }
    }
    QString ref;
    *src = tableSource(f.table, f.alias, &ref, f.pos);
    return ref;
}

// The alias written after the FROM item i.
QString SqliteWriter::aliasSql(const SelectCore &c, const Scope &scope, size_t i) const
{
    const FromItem &f = c.from[i];
    if (!f.alias.isEmpty())
        return QStringLiteral(" AS ") + quoteIdentifier(f.alias);
    if (f.sub)
        return QString();
    if (scope.sources[i].tableName == QLatin1String("DUAL"))
        return QStringLiteral(" AS \"DUAL\"");
    return QString();
}

// Index of the source of the current scope a column reference belongs to, or -1.
int SqliteWriter::sourceOf(const Scope &scope, const Name &n)
{
    if (n.parts.size() >= 2) {
        const QString &q = n.parts[n.parts.size() - 2];
        for (size_t i = 0; i < scope.sources.size(); ++i) {
            const Source &s = scope.sources[i];
            if (s.alias == q || (n.parts.size() == 3 && s.tableName == q))
                return int(i);
        }
        return -1;
    }
    for (size_t i = 0; i < scope.sources.size(); ++i)
        for (const auto &c : scope.sources[i].columns)
            if (c.name == n.parts[0])
                return int(i);
    return -1;
}

// An unqualified name that two sources of one query level have.
bool SqliteWriter::ambiguous(const Scope &scope, const QString &col)
{
    int found = 0;
    for (const auto &src : scope.sources) {
        for (const auto &c : src.columns) {
            if (c.name == col) {
                ++found;
                break;
            }
        }
    }
    return found > 1;
}

bool SqliteWriter::isAggregateName(const QString &name)
{
    return name == QLatin1String("SUM") || name == QLatin1String("COUNT") || name == QLatin1String("MIN") ||
           name == QLatin1String("MAX") || name == QLatin1String("AVG");
}

// The first call of an expression, outside subqueries, that match accepts; or null.
const Expr *SqliteWriter::findCall(const Expr &e, bool (*match)(const Expr &))
{
    if (e.kind == Expr::Function && match(e))
        return &e;
    for (const auto &a : e.args)
        if (const Expr *f = findCall(*a, match))
            return f;
    return nullptr;
}

// The first aggregate call of an expression outside subqueries and analytic calls, or null.
const Expr *SqliteWriter::findAggregate(const Expr &e)
{
    return findCall(e, [](const Expr &f) { return !f.over && isAggregateName(f.name.dotted()); });
}

// The first analytic call (one with OVER) of an expression outside subqueries, or null.
const Expr *SqliteWriter::findAnalytic(const Expr &e)
{
    return findCall(e, [](const Expr &f) { return bool(f.over); });
}

// What a grouped query may select: expressions of the GROUP BY list, aggregates, constants,
// and expressions built of those. A column of this level outside them is Oracle's
// ORA-00937 (no GROUP BY) or ORA-00979.
QString SqliteWriter::groupKey(const Expr &e, const Scope &scope) const
{
    if (e.kind == Expr::Column) {
        const int idx = sourceOf(scope, e.name);
        if (idx >= 0)
            return QStringLiteral("col:%1:%2").arg(idx).arg(e.name.parts.last());
    }
    return QStringLiteral("expr:") + expressionLabel(m_src, e);
}

void SqliteWriter::checkGrouped(const Expr &e, const Scope &scope, const QSet<QString> &grouped,
                                bool hasGroupBy) const
{
    if (grouped.contains(groupKey(e, scope)))
        return;
    switch (e.kind) {
    case Expr::Function:
        if (e.over || isAggregateName(e.name.dotted()))
            return;
        break;
    case Expr::Column: {
        if (e.name.parts.size() == 1 &&
            (e.name.parts[0] == QLatin1String("SYSDATE") || e.name.parts[0] == QLatin1String("USER") ||
             e.name.parts[0] == QLatin1String("LEVEL")))
            return;
        // ROWNUM numbers the rows before they are grouped: like a column, not a constant.
        if (!isRownum(e) && sourceOf(scope, e.name) < 0)
            return; // an outer query's column or a function without parentheses
        if (hasGroupBy)
            fail(979, QStringLiteral("not a GROUP BY expression"), e.pos);
        fail(937, QStringLiteral("not a single-group group function"), e.pos);
    }
    case Expr::Subquery:
    case Expr::Exists:
        return;
    default:
        break;
    }
    for (const auto &a : e.args)
        checkGrouped(*a, scope, grouped, hasGroupBy);
}

namespace {

void noteColumnName(const Expr &x, QSet<QString> &out)
{
    if (x.kind == Expr::Column && !x.name.parts.isEmpty())
        out.insert(x.name.parts.last());
}

} // namespace

// The last part of every column name an expression mentions, its subqueries included.
void SqliteWriter::mentionedNames(const Expr &e, QSet<QString> &out)
{
    forEachExpression(e, [&out](const Expr &x) { noteColumnName(x, out); });
}

// The same for one SELECT, outside its inline views (which cannot see its other sources).
void SqliteWriter::mentionedNames(const SelectCore &c, QSet<QString> &out)
{
    forEachExpression(
        c, [&out](const Expr &x) { noteColumnName(x, out); }, false);
}

// Whether an inline view's unused columns may be left out: its rows must not depend on them
// (no DISTINCT, no UNION, INTERSECT or MINUS, only UNION ALL), nor its order (no ORDER BY), and
// its columns must be its own items (no star, no nested query, no CONNECT BY).
bool SqliteWriter::mayDropColumns(const Select &s)
{
    if (!s.orderBy.empty())
        return false;
    for (const auto &op : s.setOps)
        if (op != QLatin1String("UNION ALL"))
            return false;
    for (const auto &c : s.cores) {
        if (c.distinct || c.nested || c.connectBy)
            return false;
        // A view computing analytic functions is kept for later statements (see ownLevelReuse)
        // under its text: every reader asks for all of its columns, so that readers using
        // different columns share one table.
        if (ownLevelReuse(c) == Reuse::Apart)
            return false;
        for (const auto &it : c.items)
            if (it.star)
                return false;
    }
    return true;
}

// Whether a level that reads an inline view loses the order of the view's rows: it groups them
// (GROUP BY or an aggregate) and numbers none of them (ROWNUM). Its analytic functions then see
// groups, not the view's rows.
bool SqliteWriter::readerIgnoresOrder(const SelectCore &c, const QSet<QString> &mentioned)
{
    return !mentioned.contains(QStringLiteral("ROWNUM")) && aggregates(c);
}

// Whether a level groups its rows: GROUP BY, or an aggregate in its select list.
bool SqliteWriter::aggregates(const SelectCore &c)
{
    if (!c.groupBy.empty())
        return true;
    for (const auto &it : c.items)
        if (it.expr && findAggregate(*it.expr))
            return true;
    return false;
}

QString SqliteWriter::core(const SelectCore &c, Scope *outer, QList<Column> *outCols, Scope *scopeOut)
{
    const bool rownumAllowed = m_rownumAllowed; // inline views translated below change it
    const std::vector<OrderItem> *limitOrder = m_limitOrder;
    m_limitOrder = nullptr;
    ColumnUse *use = m_coreColumnUse;
    m_coreColumnUse = nullptr;
    CoreText *text = m_coreText;
    m_coreText = nullptr;
    const QSet<QString> *orderNames = m_levelOrderNames;
    m_levelOrderNames = nullptr;
    // Only this level's own select list may number its rows (see there); whatever encloses it
    // gets its setting back.
    struct RownumInSelect
    {
        bool &flag;
        const bool saved;
        ~RownumInSelect() { flag = saved; }
    } rownumGuard{m_rownumSelectable, m_rownumSelectable};
    m_rownumSelectable = false;
    if (c.nested) {
        QList<Column> cols;
        const int reads = m_volatileReads;
        const QString body = select(*c.nested, outer, &cols);
        *outCols = cols;
        Source s;
        s.columns = cols;
        s.alias = QStringLiteral("__Q%1").arg(++m_counter);
        scopeOut->sources.push_back(s);
        return QStringLiteral("SELECT * FROM ") + marked(body, reuseOf(*c.nested, reads)) +
               QStringLiteral(" AS ") + quoteIdentifier(s.alias);
    }
    Scope &scope = *scopeOut;
    scope.parent = outer;
    // The columns of this level's inline views that nothing at this level mentions are not
    // computed. Any name mentioned anywhere at this level (or in its subqueries) counts as used;
    // a star, or a CONNECT BY over the view, keeps them all.
    QSet<QString> mentioned;
    bool dropColumns = !c.connectBy;
    for (const auto &it : c.items)
        dropColumns = dropColumns && !it.star;
    if (dropColumns) {
        mentionedNames(c, mentioned);
        if (orderNames)
            mentioned.unite(*orderNames);
    }
    std::vector<QString> itemSql;
    const bool unordered = dropColumns && readerIgnoresOrder(c, mentioned);
    for (const auto &f : c.from) {
        Source src;
        ColumnUse viewUse{&mentioned, {}, unordered};
        m_viewColumnUse = dropColumns && f.sub && mayDropColumns(*f.sub) ? &viewUse : nullptr;
        // Inline views cannot see their siblings: translate them against the outer scope.
        itemSql.push_back(fromItemSql(f, outer, &src));
        m_viewColumnUse = nullptr;
        scope.sources.push_back(src);
    }

    // CONNECT BY row generators become a recursive query over the single source.
    QString connectFrom;
    if (c.connectBy) {
        if (c.from.size() != 1)
            fail(3001, QStringLiteral("unimplemented feature: CONNECT BY over a join"), c.from[1].pos);
        connectFrom = connectBySource(c, itemSql[0], scope);
    }

    if (c.where) {
        if (const Expr *agg = findAggregate(*c.where))
            fail(934, QStringLiteral("group function is not allowed here"), agg->pos);
    }
    // A grouped level selects only what it groups by, aggregates and constants.
    const bool aggregated = aggregates(c);
    if (aggregated) {
        QSet<QString> grouped;
        for (const auto &g : c.groupBy)
            grouped.insert(groupKey(*g, scope));
        for (const auto &it : c.items) {
            if (it.star)
                fail(c.groupBy.empty() ? 937 : 979,
                     c.groupBy.empty() ? QStringLiteral("not a single-group group function")
                                       : QStringLiteral("not a GROUP BY expression"),
                     0);
            checkGrouped(*it.expr, scope, grouped, !c.groupBy.empty());
        }
    }

    qint64 rowLimit = -1;
    // Oracle outer joins: predicates carrying (+) become the ON clause of their table. ROWNUM
    // conditions become a LIMIT where the level does not aggregate: on one that does, a LIMIT
    // would count its groups instead of the rows that reach them, so there ROWNUM stays in the
    // conditions, which refuse it.
    std::vector<const Expr *> conjuncts;
    if (c.where)
        splitConjuncts(c.where.get(), conjuncts);
    OuterJoinConditions onConds;
    std::vector<const Expr *> filters;
    for (const Expr *cj : conjuncts) {
        if (const int outerIdx = outerJoinedSource(c, *cj, scope); outerIdx >= 0) {
            onConds[outerIdx].push_back(cj);
        } else if (qint64 limit = -1; rownumAllowed && !aggregated && rownumLimit(*cj, &limit)) {
            if (limit >= 0)
                rowLimit = rowLimit < 0 ? limit : std::min(rowLimit, limit);
        } else {
            filters.push_back(cj);
        }
    }

    QString from;
    if (!connectFrom.isEmpty()) {
        from = connectFrom;
    } else if (onConds.empty()) {
        for (size_t i = 0; i < c.from.size(); ++i) {
            const FromItem &f = c.from[i];
            switch (f.join) {
            case FromItem::First:
                break;
            case FromItem::Comma:
                from += QStringLiteral(", ");
                break;
            case FromItem::Inner:
                from += QStringLiteral(" JOIN ");
                break;
            case FromItem::Left:
                from += QStringLiteral(" LEFT JOIN ");
                break;
            case FromItem::Right:
                from += QStringLiteral(" RIGHT JOIN ");
                break;
            case FromItem::Full:
                from += QStringLiteral(" FULL JOIN ");
                break;
            case FromItem::Cross:
                from += QStringLiteral(" CROSS JOIN ");
                break;
            }
            from += itemSql[i] + aliasSql(c, scope, i);
            if (f.on)
                from += QStringLiteral(" ON ") + condition(*f.on, scope);
        }
    } else {
        from = outerJoinFrom(c, scope, itemSql, onConds);
    }

    // Select list. ROWNUM there numbers the rows that passed WHERE, in the order they were
    // found, before DISTINCT and any sorting: as ROW_NUMBER() OVER (), which SQLite computes
    // before both (a LIMIT from a ROWNUM condition then keeps the first of them).
    QStringList items;
    outCols->clear();
    m_rownumSelectable = !aggregated;
    for (const auto &it : c.items) {
        if (it.star) {
            bool any = false, unnamed = false;
            QStringList explicitCols;
            for (const auto &s : scope.sources) {
                if (!it.starQualifier.parts.isEmpty() && s.alias != it.starQualifier.parts.last() &&
                    s.tableName != it.starQualifier.parts.last())
                    continue;
                any = true;
                unnamed = unnamed || s.alias.isEmpty();
                for (const auto &col : s.columns) {
                    outCols->append(col);
                    explicitCols << quoteIdentifier(s.alias) + QLatin1Char('.') + quoteIdentifier(col.name) +
                                        QStringLiteral(" AS ") + quoteIdentifier(col.name);
                }
            }
            if (!any)
                fail(904, QStringLiteral("\"%1\": invalid identifier").arg(it.starQualifier.dotted()), 0);
            // Columns are listed one by one so that the result has exactly the columns the
            // translation knows of; an unnamed inline view can only be expanded by SQLite.
            if (unnamed)
                items << QStringLiteral("*");
            else
                items << explicitCols;
            continue;
        }
        Typed t = expr(*it.expr, scope);
        QString name = it.alias;
        if (name.isEmpty()) {
            if (it.expr->kind == Expr::Column)
                name = it.expr->name.parts.last();
            else
                name = expressionLabel(m_src, *it.expr);
        }
        bool keep = true;
        if (use) {
            const size_t k = size_t(outCols->size());
            if (use->names) {
                keep = use->names->contains(name);
                use->kept.push_back(keep);
            } else {
                keep = k >= use->kept.size() || use->kept[k];
            }
        }
        items << (keep ? t.sql : QStringLiteral("NULL")) + QStringLiteral(" AS ") + quoteIdentifier(name);
        outCols->append(Column{name, t.type});
    }

    m_rownumSelectable = false;

    // ROWNUM limits the rows before the level's ORDER BY sorts them: the first rows found are
    // kept, then sorted, so the level becomes the limited query inside an outer one that sorts
    // (by its result columns, or by order expressions carried along as hidden columns).
    QStringList limitedOrder, visible;
    if (rowLimit >= 0 && limitOrder) {
        QSet<QString> names;
        for (const auto &col : std::as_const(*outCols)) {
            if (names.contains(col.name) || items.contains(QStringLiteral("*")))
                fail(3001, QStringLiteral("unimplemented feature: ROWNUM below ORDER BY"), 0);
            names.insert(col.name);
            visible << quoteIdentifier(col.name);
        }
        int hidden = 0;
        for (const auto &o : *limitOrder) {
            QString key;
            if (o.expr->kind == Expr::Column && o.expr->name.parts.size() == 1 &&
                names.contains(o.expr->name.parts[0]))
                key = quoteIdentifier(o.expr->name.parts[0]);
            else if (o.expr->kind == Expr::Number) {
                const qint64 position = o.expr->text.toLongLong();
                if (position < 1 || position > outCols->size())
                    fail(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"),
                         o.expr->pos);
                key = visible[int(position - 1)];
            } else {
                if (c.distinct)
                    fail(1791, QStringLiteral("not a SELECTed expression"), o.expr->pos);
                key = quoteIdentifier(QStringLiteral("__ORDER_%1").arg(++hidden));
                items << expr(*o.expr, scope).sql + QStringLiteral(" AS ") + key;
            }
            limitedOrder << orderSuffix(key, o);
        }
        m_limitOrdered = true;
    }

    QString sql = QStringLiteral("SELECT ") + (c.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                  items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
    QStringList where;
    for (const Expr *f : filters)
        where << QLatin1Char('(') + condition(*f, scope) + QLatin1Char(')');
    if (text) {
        text->plain = !c.distinct && !aggregated && !c.having && rowLimit < 0 && limitedOrder.isEmpty() &&
                      connectFrom.isEmpty();
        for (const auto &it : c.items) {
            if (!it.expr)
                continue;
            forEachExpression(*it.expr, [text](const Expr &x) {
                if (isRownum(x) || x.over)
                    text->plain = false;
            });
        }
        text->head = sql;
        text->filters = where;
        text->exprs = filters;
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!c.groupBy.empty()) {
        QStringList g;
        for (const auto &e : c.groupBy)
            g << expr(*e, scope).sql;
        sql += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }
    if (c.having)
        sql += QStringLiteral(" HAVING ") + condition(*c.having, scope);
    if (rowLimit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(rowLimit);
    if (!limitedOrder.isEmpty())
        sql = QStringLiteral("SELECT ") + visible.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") +
              sql + QStringLiteral(") ORDER BY ") + limitedOrder.join(QStringLiteral(", "));
    return sql;
}

// The row count a ROWNUM condition allows ("ROWNUM <= 10", "ROWNUM < 5", "ROWNUM = 1"),
// -1 when it allows every row; false when the conjunct is no such condition.
bool SqliteWriter::rownumLimit(const Expr &e, qint64 *limit)
{
    if (e.kind != Expr::Binary || e.args.size() != 2)
        return false;
    QString op = e.text;
    const Expr *value = nullptr;
    if (isRownum(*e.args[0])) {
        value = e.args[1].get();
    } else if (isRownum(*e.args[1])) {
        value = e.args[0].get();
        static const QHash<QString, QString> flipped = {{QStringLiteral("<"), QStringLiteral(">")},
                                                        {QStringLiteral(">"), QStringLiteral("<")},
                                                        {QStringLiteral("<="), QStringLiteral(">=")},
                                                        {QStringLiteral(">="), QStringLiteral("<=")}};
        op = flipped.value(op, op);
    } else {
        return false;
    }
    if (value->kind != Expr::Number)
        return false;
    const auto d = Decimal::parse(value->text);
    if (!d)
        return false;
    const qint64 n = d->ceil().toInt64().value_or(std::numeric_limits<qint64>::max());
    const bool whole = d->isInteger();
    if (op == QLatin1String("<="))
        *limit = std::max<qint64>(0, d->floor().toInt64().value_or(n));
    else if (op == QLatin1String("<"))
        *limit = std::max<qint64>(0, n - 1);
    else if (op == QLatin1String("="))
        *limit = whole && n == 1 ? 1 : 0; // ROWNUM = 2 never holds: the first row would have to pass first
    else if (op == QLatin1String(">"))
        *limit = *d < Decimal::fromInt(1) ? -1 : 0;
    else if (op == QLatin1String(">="))
        *limit = !(Decimal::fromInt(1) < *d) ? -1 : 0;
    else
        return false;
    return true;
}

// A column may hold numbers wider than a double unless its declared precision is at most 15
// digits (money, codes, counters); columns of inline views carry whatever was computed.
bool SqliteWriter::mayHoldWideNumbers(const Source &s, const QString &col)
{
    for (int i = 0; i < s.columns.size(); ++i) {
        if (s.columns[i].name != col)
            continue;
        if (i >= s.declared.size())
            return true;
        static const QRegularExpression bounded(QStringLiteral("^(NUMBER|NUMERIC|DECIMAL)\\s*\\(\\s*(\\d+)"));
        const auto m = bounded.match(s.declared[i]);
        if (m.hasMatch())
            return m.captured(2).toInt() > 15;
        return !s.declared[i].contains(QLatin1String("INT"));
    }
    return true;
}

// The declared length of a CHAR or NCHAR column, 0 for any other column.
int SqliteWriter::fixedCharLength(const Source &s, const QString &col)
{
    static const QRegularExpression fixed(QStringLiteral("^N?CHAR\\s*\\(\\s*(\\d+)"));
    for (int i = 0; i < s.columns.size() && i < s.declared.size(); ++i)
        if (s.columns[i].name == col)
            return fixed.match(s.declared[i]).captured(1).toInt(); // no match: "" reads as 0
    return 0;
}

Typed SqliteWriter::columnRef(const Expr &e, Scope &scope)
{
    const Name &n = e.name;
    // Pseudo-columns and functions written without parentheses.
    if (n.parts.size() == 1) {
        const QString &w = n.parts[0];
        if (w == QLatin1String("SYSDATE")) {
            ++m_volatileReads;
            return {QStringLiteral("ORA_SYSDATE()"), ColumnType::Date};
        }
        if (w == QLatin1String("USER"))
            return {QStringLiteral("ORA_USER()"), ColumnType::Text};
        if (w == QLatin1String("LEVEL")) {
            for (Scope *s = &scope; s; s = s->parent)
                if (!s->levelRef.isEmpty())
                    return {s->levelRef, ColumnType::Number};
            fail(976, QStringLiteral("Specified pseudocolumn or operator not allowed here"), e.pos);
        }
        if (w == QLatin1String("ROWNUM")) {
            if (m_rownumSelectable)
                return {QStringLiteral("ROW_NUMBER() OVER ()"), ColumnType::Number};
            fail(3001, QStringLiteral("unimplemented feature: ROWNUM"), e.pos);
        }
    }
    for (Scope *s = &scope; s; s = s->parent) {
        const int idx = sourceOf(*s, n);
        if (idx >= 0) {
            if (n.parts.size() == 1 && ambiguous(*s, n.parts[0]))
                fail(918, QStringLiteral("column ambiguously defined"), e.pos);
            const Source &src = s->sources[size_t(idx)];
            QString sql = quoteIdentifier(n.parts.last());
            if (n.parts.size() >= 2)
                sql = quoteIdentifier(src.alias.isEmpty() ? n.parts[n.parts.size() - 2] : src.alias) +
                      QLatin1Char('.') + sql;
            else if (!src.alias.isEmpty() && s != &scope)
                sql = quoteIdentifier(src.alias) + QLatin1Char('.') + sql; // correlated reference
            ColumnType t = columnType(src, n.parts.last());
            if (n.parts.last() == QLatin1String("ROWID"))
                return {sql, ColumnType::Number};
            return {sql, t, t == ColumnType::Number && mayHoldWideNumbers(src, n.parts.last()),
                    t == ColumnType::Text ? fixedCharLength(src, n.parts.last()) : 0};
        }
    }
    // A stored function called without parentheses (ZELTO.PKG_ZELTO.GET_EMPRESA).
    FunctionInfo fi;
    if (n.parts.size() >= 2 && m_cat.function(n.dotted(), &fi)) {
        noteStoredCall(fi);
        return {fi.sqlName + QStringLiteral("()"), fi.type};
    }
    if (n.parts.last() == QLatin1String("ROWID")) {
        QStringList q;
        for (const auto &p : n.parts)
            q << quoteIdentifier(p);
        return {q.join(QLatin1Char('.')), ColumnType::Number};
    }
    fail(904, QStringLiteral("\"%1\": invalid identifier").arg(n.dotted()), e.pos);
}

} // namespace suitedb::sql::writer
