#include "suitedb/sql/SqliteWriter.h"

#include "suitedb/Decimal.h"
#include "suitedb/Error.h"
#include "suitedb/Raw.h"
#include "suitedb/sql/Lexer.h"
#include "suitedb/sql/Parser.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace suitedb::sql {

ColumnType columnTypeFromDeclared(const QString &declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return ColumnType::Unknown;
    if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return ColumnType::Date;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return ColumnType::Text;
    if (t.startsWith(QLatin1String("BLOB")) || t.startsWith(QLatin1String("RAW")) ||
        t.startsWith(QLatin1String("LONG RAW")))
        return ColumnType::Blob;
    if (t.startsWith(QLatin1String("NUMBER")) || t.contains(QLatin1String("INT")) ||
        t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL")) ||
        t.startsWith(QLatin1String("FLOAT")) || t.startsWith(QLatin1String("REAL")) ||
        t.startsWith(QLatin1String("DOUBLE")))
        return ColumnType::Number;
    return ColumnType::Unknown;
}

QString sqlFunctionName(const QString &dottedName)
{
    QString n = dottedName.toUpper();
    n.replace(QLatin1Char('.'), QLatin1String("__"));
    return n;
}

namespace {

struct Source
{
    QString alias;         // the name that qualifies its columns
    QString tableName;     // last part of the table name ("" for inline views)
    QString qualifiedName; // "SCHEMA"."TABLE" as Oracle names it in messages
    QList<Column> columns;
    QStringList declared; // declared types, parallel to columns, when known
    bool columnsKnown = true;
};

struct Scope
{
    Scope *parent = nullptr;
    std::vector<Source> sources;
    QHash<QString, QList<Column>> ctes;
    QString levelRef; // SQL for LEVEL inside a CONNECT BY query
};

struct Typed
{
    QString sql;
    ColumnType type = ColumnType::Unknown;
    bool computed = false; // a number computed by the stand-in: it may be wider than a double
};

class SqliteWriter
{
public:
    SqliteWriter(const QString &src, const Catalogue &cat, const QHash<QString, ColumnType> &binds)
        : m_src(src), m_cat(cat), m_bindTypes(binds)
    {
    }

    Translation run(const Statement &st)
    {
        Translation t;
        switch (st.kind) {
        case Statement::Query: {
            QList<Column> cols;
            m_hoisting = true;
            t.sql = select(*st.select, nullptr, &cols);
            t.columns = cols;
            if (!m_hoisted.isEmpty()) {
                const QString with = QStringLiteral("WITH RECURSIVE ");
                if (t.sql.startsWith(with))
                    t.sql = with + m_hoisted.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                            t.sql.mid(with.size());
                else
                    t.sql = with + m_hoisted.join(QStringLiteral(", ")) + QLatin1Char(' ') + t.sql;
            }
            break;
        }
        case Statement::Insert:
            t.sql = insert(st);
            break;
        case Statement::Update:
            t.sql = update(st);
            break;
        case Statement::Delete:
            t.sql = remove(st);
            break;
        default:
            throw Error(900, QStringLiteral("invalid SQL statement"));
        }
        t.bindNames = m_bindOrder;
        return t;
    }

    Translation arguments(const std::vector<ExprPtr> &args)
    {
        Scope scope;
        QStringList parts;
        for (const auto &a : args)
            parts << expr(*a, scope).sql;
        Translation t;
        t.sql = QStringLiteral("SELECT ") +
                (parts.isEmpty() ? QStringLiteral("NULL") : parts.join(QStringLiteral(", ")));
        t.bindNames = m_bindOrder;
        return t;
    }

private:
    const QString &m_src;
    const Catalogue &m_cat;
    const QHash<QString, ColumnType> &m_bindTypes;
    QStringList m_bindOrder;
    int m_counter = 0;
    bool m_hoisting = false;      // a query: deep IN subqueries may move to its WITH list
    bool m_rownumAllowed = false; // the level being translated may turn ROWNUM into LIMIT
    int m_inDepth = 0;
    QStringList m_hoisted;

    // The name of a common table holding the subquery, or "" when it refers to outer columns.
    QString hoist(const Select &sub, QList<Column> *cols)
    {
        QString body;
        try {
            body = select(sub, nullptr, cols);
        } catch (const Error &e) {
            if (e.oraCode() == 904 || e.oraCode() == 942)
                return QString();
            throw;
        }
        const QString name = quoteIdentifier(QStringLiteral("__IN%1").arg(++m_counter));
        m_hoisted << name + QStringLiteral(" AS (") + body + QLatin1Char(')');
        return name;
    }

    [[noreturn]] void fail(int code, const QString &what, int pos) const
    {
        throw Error(code, QStringLiteral("%1 at %2").arg(what, describePosition(m_src, pos)));
    }

    // ---- DML ----------------------------------------------------------------------------------

    Source tableSource(const Name &name, const QString &alias, QString *sqlRef, int pos)
    {
        TableInfo info;
        Source s;
        s.tableName = name.parts.last();
        s.alias = alias.isEmpty() ? s.tableName : alias;
        if (m_cat.table(name.parts, &info)) {
            *sqlRef = info.sqlRef;
            s.columns = info.columns;
            s.declared = info.declared;
            s.qualifiedName = info.sqlRef;
        } else {
            QStringList q;
            for (const auto &p : name.parts)
                q << quoteIdentifier(p);
            *sqlRef = q.join(QLatin1Char('.'));
            s.columnsKnown = false;
            fail(942, QStringLiteral("table or view does not exist"), pos);
        }
        return s;
    }

    ColumnType columnType(const Source &s, const QString &col) const
    {
        for (const auto &c : s.columns)
            if (c.name == col)
                return c.type;
        return ColumnType::Unknown;
    }

    // A value as the column stores it: NUMBER(p,s) rounds to its scale and refuses values beyond
    // its precision, VARCHAR2(n) and CHAR(n) refuse longer texts, any NUMBER refuses an overflow.
    Typed fitted(const Typed &value, const Source &s, const QString &col, const QStringList &tableParts)
    {
        int idx = -1;
        for (int i = 0; i < s.columns.size(); ++i)
            if (s.columns[i].name == col)
                idx = i;
        if (idx < 0)
            return value;
        const Typed v = convert(value, s.columns[idx].type);
        if (idx >= s.declared.size())
            return v;
        const QString decl = s.declared[idx];
        static const QRegularExpression number(
            QStringLiteral("^(NUMBER|NUMERIC|DECIMAL)\\s*(\\(\\s*(\\d+)\\s*(,\\s*(-?\\d+)\\s*)?\\))?\\s*$"));
        static const QRegularExpression text(QStringLiteral(
            "^(VARCHAR2|VARCHAR|CHAR|NVARCHAR2|NCHAR)\\s*\\(\\s*(\\d+)\\s*(BYTE|CHAR)?\\s*\\)\\s*$"));
        if (s.columns[idx].type == ColumnType::Number) {
            QString precision = QStringLiteral("NULL"), scale = QStringLiteral("NULL");
            const auto m = number.match(decl);
            if (m.hasMatch() && !m.captured(3).isEmpty()) {
                precision = m.captured(3);
                scale = m.captured(5).isEmpty() ? QStringLiteral("0") : m.captured(5);
            } else if (decl == QLatin1String("INTEGER") || decl == QLatin1String("INT") ||
                       decl == QLatin1String("SMALLINT")) {
                precision = QStringLiteral("38");
                scale = QStringLiteral("0");
            }
            return {QStringLiteral("ORA_FIT_NUMBER(") + v.sql + QStringLiteral(", ") + precision +
                        QStringLiteral(", ") + scale + QStringLiteral(", NULL)"),
                    ColumnType::Number};
        }
        const auto m = text.match(decl);
        if (s.columns[idx].type == ColumnType::Text && m.hasMatch()) {
            QStringList names;
            for (const auto &p : tableParts)
                names << quoteIdentifier(p);
            names << quoteIdentifier(col);
            const bool chars =
                m.captured(1).startsWith(QLatin1Char('N')) || m.captured(3) == QLatin1String("CHAR");
            return {QStringLiteral("ORA_FIT_TEXT(") + asText(v) + QStringLiteral(", ") + m.captured(2) +
                        (chars ? QStringLiteral(", 1, ") : QStringLiteral(", 0, ")) +
                        quoteLiteral(names.join(QLatin1Char('.'))) + QLatin1Char(')'),
                    ColumnType::Text};
        }
        return v;
    }

    QString insert(const Statement &st)
    {
        QString ref;
        Scope scope;
        scope.sources.push_back(tableSource(st.table, st.alias, &ref, st.pos));
        const Source &s = scope.sources.back();
        QStringList cols = st.columns;
        if (cols.isEmpty())
            for (const auto &c : s.columns)
                cols << c.name;
        QString sql = QStringLiteral("INSERT INTO ") + ref;
        if (!st.alias.isEmpty())
            sql += QStringLiteral(" AS ") + quoteIdentifier(st.alias);
        QStringList qc;
        for (const auto &c : cols)
            qc << quoteIdentifier(c);
        sql += QStringLiteral(" (") + qc.join(QStringLiteral(", ")) + QStringLiteral(") ");
        if (st.select) {
            QList<Column> out;
            const QString body = select(*st.select, nullptr, &out);
            if (out.size() != cols.size())
                fail(out.size() < cols.size() ? 947 : 913,
                     out.size() < cols.size() ? QStringLiteral("not enough values")
                                              : QStringLiteral("too many values"),
                     st.pos);
            // The query's rows pass through the columns' rules by position.
            QStringList names, fits;
            for (int i = 0; i < cols.size(); ++i) {
                const QString n = QStringLiteral("__C%1").arg(i + 1);
                names << quoteIdentifier(n);
                fits << fitted(Typed{quoteIdentifier(n), out[i].type}, s, cols[i], st.table.parts).sql;
            }
            return QStringLiteral("WITH \"__INS\"(") + names.join(QStringLiteral(", ")) +
                   QStringLiteral(") AS (") + body + QStringLiteral(") ") + sql + QStringLiteral("SELECT ") +
                   fits.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"__INS\"");
        }
        if (st.values.size() != size_t(cols.size()))
            fail(st.values.size() < size_t(cols.size()) ? 947 : 913,
                 st.values.size() < size_t(cols.size()) ? QStringLiteral("not enough values")
                                                        : QStringLiteral("too many values"),
                 st.pos);
        QStringList vals;
        Scope valueScope; // VALUES cannot see the target's columns
        for (size_t i = 0; i < st.values.size(); ++i) {
            Typed v = expr(*st.values[i], valueScope);
            vals << fitted(v, s, cols[int(i)], st.table.parts).sql;
        }
        return sql + QStringLiteral("VALUES (") + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    QString update(const Statement &st)
    {
        QString ref;
        Scope scope;
        scope.sources.push_back(tableSource(st.table, st.alias, &ref, st.pos));
        QString sql = QStringLiteral("UPDATE ") + ref;
        if (!st.alias.isEmpty())
            sql += QStringLiteral(" AS ") + quoteIdentifier(st.alias);
        QStringList sets;
        for (const auto &a : st.set) {
            Typed v = expr(*a.value, scope);
            sets << quoteIdentifier(a.column) + QStringLiteral(" = ") +
                        fitted(v, scope.sources[0], a.column, st.table.parts).sql;
        }
        sql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (st.where)
            sql += QStringLiteral(" WHERE ") + condition(*st.where, scope);
        return sql;
    }

    QString remove(const Statement &st)
    {
        QString ref;
        Scope scope;
        scope.sources.push_back(tableSource(st.table, st.alias, &ref, st.pos));
        QString sql = QStringLiteral("DELETE FROM ") + ref;
        if (!st.alias.isEmpty())
            sql += QStringLiteral(" AS ") + quoteIdentifier(st.alias);
        if (st.where)
            sql += QStringLiteral(" WHERE ") + condition(*st.where, scope);
        return sql;
    }

    // ---- queries ------------------------------------------------------------------------------

    QString select(const Select &s, Scope *parent, QList<Column> *outCols)
    {
        Scope withScope;
        withScope.parent = parent;
        Scope *outer = parent;
        QString sql;
        if (!s.with.empty()) {
            outer = &withScope;
            QStringList parts;
            for (const auto &ct : s.with) {
                QList<Column> cols;
                const QString body = select(*ct.select, outer, &cols);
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
                parts << head + QStringLiteral(" AS (") + body + QLatin1Char(')');
            }
            sql = QStringLiteral("WITH RECURSIVE ") + parts.join(QStringLiteral(", ")) + QLatin1Char(' ');
        }
        QList<Column> firstCols;
        Scope lastCoreScope;
        for (size_t i = 0; i < s.cores.size(); ++i) {
            if (i > 0)
                sql += QLatin1Char(' ') + s.setOps[int(i - 1)] + QLatin1Char(' ');
            QList<Column> cols;
            Scope coreScope;
            // ROWNUM limits the rows of its level before any sorting: as SQLite's LIMIT only
            // where nothing is sorted or grouped after it.
            m_rownumAllowed = s.cores.size() == 1 && s.orderBy.empty();
            sql += core(s.cores[i], outer, &cols, &coreScope);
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
                             QStringLiteral("expression must have same datatype as corresponding expression"),
                             0);
                }
            }
            if (s.cores.size() == 1)
                lastCoreScope = std::move(coreScope);
        }
        if (!s.orderBy.empty()) {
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

    QString orderItem(const OrderItem &o, Scope &scope, const QList<Column> &resultCols)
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

    static QString orderSuffix(const QString &e, const OrderItem &o)
    {
        // Oracle sorts NULLs as the greatest value: last when ascending, first when descending.
        const bool nullsFirst = o.nulls == 1 || (o.nulls == 0 && o.descending);
        return e + (o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
               (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }

    // Inline views and tables of a FROM list.
    QString fromItemSql(const FromItem &f, Scope *outer, Source *src)
    {
        if (f.sub) {
            QList<Column> cols;
            const QString body = select(*f.sub, outer, &cols);
            src->columns = cols;
            src->alias = f.alias;
            return QLatin1Char('(') + body + QLatin1Char(')');
        }
        const QStringList &parts = f.table.parts;
        if ((parts.size() == 1 && parts[0] == QLatin1String("DUAL")) ||
            (parts.size() == 2 && parts[0] == QLatin1String("SYS") && parts[1] == QLatin1String("DUAL"))) {
            src->alias = f.alias.isEmpty() ? QStringLiteral("DUAL") : f.alias;
            src->tableName = QStringLiteral("DUAL");
            src->columns = {Column{QStringLiteral("DUMMY"), ColumnType::Text}};
            return QStringLiteral("(SELECT 'X' AS \"DUMMY\")");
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

    static void splitConjuncts(const Expr *e, std::vector<const Expr *> &out)
    {
        if (e->kind == Expr::Binary && e->text == QLatin1String("AND")) {
            splitConjuncts(e->args[0].get(), out);
            splitConjuncts(e->args[1].get(), out);
        } else {
            out.push_back(e);
        }
    }

    // Column references of an expression, not descending into subqueries.
    static void columnRefs(const Expr *e, std::vector<const Expr *> &out)
    {
        if (e->kind == Expr::Column)
            out.push_back(e);
        for (const auto &a : e->args)
            columnRefs(a.get(), out);
        if (e->over) {
            for (const auto &p : e->over->partitionBy)
                columnRefs(p.get(), out);
            for (const auto &o : e->over->orderBy)
                columnRefs(o.expr.get(), out);
        }
    }

    // Index of the source of the current scope a column reference belongs to, or -1.
    static int sourceOf(const Scope &scope, const Name &n)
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
    static bool ambiguous(const Scope &scope, const QString &col)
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

    static bool isAggregateName(const QString &name)
    {
        return name == QLatin1String("SUM") || name == QLatin1String("COUNT") ||
               name == QLatin1String("MIN") || name == QLatin1String("MAX") || name == QLatin1String("AVG");
    }

    // The first aggregate call of an expression outside subqueries and analytic calls, or null.
    static const Expr *findAggregate(const Expr &e)
    {
        if (e.kind == Expr::Function && !e.over && isAggregateName(e.name.dotted()))
            return &e;
        for (const auto &a : e.args)
            if (const Expr *f = findAggregate(*a))
                return f;
        return nullptr;
    }

    static bool containsOr(const Expr &e)
    {
        if (e.kind == Expr::Binary && e.text == QLatin1String("OR"))
            return true;
        for (const auto &a : e.args)
            if (containsOr(*a))
                return true;
        return false;
    }

    // What a grouped query may select: expressions of the GROUP BY list, aggregates, constants,
    // and expressions built of those. A column of this level outside them is Oracle's
    // ORA-00937 (no GROUP BY) or ORA-00979.
    QString groupKey(const Expr &e, const Scope &scope) const
    {
        if (e.kind == Expr::Column) {
            const int idx = sourceOf(scope, e.name);
            if (idx >= 0)
                return QStringLiteral("col:%1:%2").arg(idx).arg(e.name.parts.last());
        }
        return QStringLiteral("expr:") + expressionLabel(m_src, e);
    }

    void checkGrouped(const Expr &e, const Scope &scope, const QSet<QString> &grouped, bool hasGroupBy) const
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
                 e.name.parts[0] == QLatin1String("LEVEL") || e.name.parts[0] == QLatin1String("ROWNUM")))
                return;
            if (sourceOf(scope, e.name) < 0)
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

    QString core(const SelectCore &c, Scope *outer, QList<Column> *outCols, Scope *scopeOut)
    {
        const bool rownumAllowed = m_rownumAllowed; // inline views translated below change it
        if (c.nested) {
            QList<Column> cols;
            const QString body = select(*c.nested, outer, &cols);
            *outCols = cols;
            Source s;
            s.columns = cols;
            s.alias = QStringLiteral("__Q%1").arg(++m_counter);
            scopeOut->sources.push_back(s);
            return QStringLiteral("SELECT * FROM (") + body + QStringLiteral(") AS ") +
                   quoteIdentifier(s.alias);
        }
        Scope &scope = *scopeOut;
        scope.parent = outer;
        std::vector<QString> itemSql;
        for (const auto &f : c.from) {
            Source src;
            // Inline views cannot see their siblings: translate them against the outer scope.
            itemSql.push_back(fromItemSql(f, outer, &src));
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
        {
            bool aggregated = !c.groupBy.empty();
            for (const auto &it : c.items)
                if (it.expr && findAggregate(*it.expr))
                    aggregated = true;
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
        }

        qint64 rowLimit = -1;
        // Oracle outer joins: predicates carrying (+) become the ON clause of their table.
        std::vector<const Expr *> conjuncts;
        if (c.where)
            splitConjuncts(c.where.get(), conjuncts);
        std::map<int, std::vector<const Expr *>> onConds;
        std::vector<const Expr *> filters;
        for (const Expr *cj : conjuncts) {
            std::vector<const Expr *> refs;
            columnRefs(cj, refs);
            int outerIdx = -1;
            for (const Expr *r : refs) {
                if (!r->outerJoin)
                    continue;
                const int idx = sourceOf(scope, r->name);
                if (idx < 0)
                    fail(904, QStringLiteral("\"%1\": invalid identifier").arg(r->name.dotted()), r->pos);
                if (outerIdx >= 0 && outerIdx != idx)
                    fail(1468, QStringLiteral("a predicate may reference only one outer-joined table"),
                         cj->pos);
                outerIdx = idx;
            }
            if (outerIdx >= 0 && containsOr(*cj))
                fail(1719, QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"),
                     cj->pos);
            if (outerIdx >= 0) {
                if (c.from[size_t(outerIdx)].join != FromItem::First &&
                    c.from[size_t(outerIdx)].join != FromItem::Comma)
                    fail(25156, QStringLiteral("old style outer join (+) cannot be used with ANSI joins"),
                         cj->pos);
                onConds[outerIdx].push_back(cj);
            } else if (qint64 limit = -1; rownumAllowed && c.groupBy.empty() && rownumLimit(*cj, &limit)) {
                if (limit >= 0)
                    rowLimit = rowLimit < 0 ? limit : std::min(rowLimit, limit);
            } else {
                filters.push_back(cj);
            }
        }

        QString from;
        auto aliasSql = [&](size_t i) {
            const FromItem &f = c.from[i];
            if (!f.alias.isEmpty())
                return QStringLiteral(" AS ") + quoteIdentifier(f.alias);
            if (f.sub)
                return QString();
            if (scope.sources[i].tableName == QLatin1String("DUAL"))
                return QStringLiteral(" AS \"DUAL\"");
            return QString();
        };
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
                from += itemSql[i] + aliasSql(i);
                if (f.on)
                    from += QStringLiteral(" ON ") + condition(*f.on, scope);
            }
        } else {
            // Inner tables first, in their order; then every outer-joined table after all the
            // tables its ON clause names.
            std::vector<size_t> order;
            std::vector<bool> placed(c.from.size(), false);
            for (size_t i = 0; i < c.from.size(); ++i) {
                if (!onConds.count(int(i))) {
                    order.push_back(i);
                    placed[i] = true;
                }
            }
            if (order.empty())
                fail(1416, QStringLiteral("two tables cannot be outer-joined to each other"), c.from[0].pos);
            std::map<int, std::set<int>> deps;
            for (const auto &[idx, conds] : onConds) {
                for (const Expr *cj : conds) {
                    std::vector<const Expr *> refs;
                    columnRefs(cj, refs);
                    for (const Expr *r : refs) {
                        const int s = sourceOf(scope, r->name);
                        if (s >= 0 && s != idx)
                            deps[idx].insert(s);
                    }
                }
            }
            while (order.size() < c.from.size()) {
                bool progress = false;
                for (const auto &[idx, conds] : onConds) {
                    if (placed[size_t(idx)])
                        continue;
                    bool ready = true;
                    for (int d : deps[idx])
                        if (!placed[size_t(d)])
                            ready = false;
                    if (ready) {
                        order.push_back(size_t(idx));
                        placed[size_t(idx)] = true;
                        progress = true;
                    }
                }
                if (!progress)
                    fail(1416, QStringLiteral("two tables cannot be outer-joined to each other"),
                         c.where->pos);
            }
            bool first = true;
            for (size_t i : order) {
                auto it = onConds.find(int(i));
                if (it == onConds.end()) {
                    from += (first ? QString() : QStringLiteral(", ")) + itemSql[i] + aliasSql(i);
                } else {
                    QStringList on;
                    for (const Expr *cj : it->second)
                        on << QLatin1Char('(') + condition(*cj, scope) + QLatin1Char(')');
                    from += QStringLiteral(" LEFT JOIN ") + itemSql[i] + aliasSql(i) +
                            QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
                }
                first = false;
            }
        }

        // Select list.
        QStringList items;
        outCols->clear();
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
                        explicitCols << quoteIdentifier(s.alias) + QLatin1Char('.') +
                                            quoteIdentifier(col.name) + QStringLiteral(" AS ") +
                                            quoteIdentifier(col.name);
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
            items << t.sql + QStringLiteral(" AS ") + quoteIdentifier(name);
            outCols->append(Column{name, t.type});
        }

        QString sql = QStringLiteral("SELECT ") + (c.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                      items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
        if (!filters.empty()) {
            QStringList w;
            for (const Expr *f : filters)
                w << QLatin1Char('(') + condition(*f, scope) + QLatin1Char(')');
            sql += QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND "));
        }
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
        return sql;
    }

    // The row count a ROWNUM condition allows ("ROWNUM <= 10", "ROWNUM < 5", "ROWNUM = 1"),
    // -1 when it allows every row; false when the conjunct is no such condition.
    static bool rownumLimit(const Expr &e, qint64 *limit)
    {
        if (e.kind != Expr::Binary || e.args.size() != 2)
            return false;
        const auto isRownum = [](const Expr &x) {
            return x.kind == Expr::Column && x.name.parts.size() == 1 &&
                   x.name.parts[0] == QLatin1String("ROWNUM");
        };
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
            *limit =
                whole && n == 1 ? 1 : 0; // ROWNUM = 2 never holds: the first row would have to pass first
        else if (op == QLatin1String(">"))
            *limit = *d < Decimal::fromInt(1) ? -1 : 0;
        else if (op == QLatin1String(">="))
            *limit = !(Decimal::fromInt(1) < *d) ? -1 : 0;
        else
            return false;
        return true;
    }

    // The single source of a CONNECT BY query, as a recursive query that numbers the levels.
    // Without PRIOR every row is a root at level 1 (whatever the condition says) and has one
    // child per level while the condition holds for LEVEL = parent level + 1.
    QString connectBySource(const SelectCore &c, const QString &srcSql, Scope &scope)
    {
        Source &src = scope.sources[0];
        const FromItem &f = c.from[0];
        QString alias = f.alias.isEmpty()
                            ? (src.tableName.isEmpty() ? QStringLiteral("__CBSRC") : src.tableName)
                            : f.alias;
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
                       (cols.isEmpty() ? QString() : cols.join(QStringLiteral(", ")) + QStringLiteral(", ")) +
                       a + QStringLiteral(".\"__LEVEL\" + 1 FROM ") + cte + QStringLiteral(" AS ") + a +
                       QStringLiteral(" WHERE (") + cond + QStringLiteral(") AND ORA_LEVEL_GUARD(") + a +
                       QStringLiteral(".\"__LEVEL\")");
        scope.levelRef = a + QStringLiteral(".\"__LEVEL\"");
        return QStringLiteral("(WITH RECURSIVE ") + cte + QStringLiteral(" AS (") + root +
               QStringLiteral(" UNION ALL ") + step + QStringLiteral(") SELECT * FROM ") + cte +
               QStringLiteral(") AS ") + a;
    }

    // ---- expressions --------------------------------------------------------------------------

    QString condition(const Expr &e, Scope &scope) { return expr(e, scope).sql; }

    static Typed convert(const Typed &v, ColumnType to)
    {
        if (to == ColumnType::Number && v.type == ColumnType::Text)
            return {QStringLiteral("ORA_TO_NUMBER(") + v.sql + QLatin1Char(')'), ColumnType::Number};
        if (to == ColumnType::Date && v.type == ColumnType::Text)
            return {QStringLiteral("ORA_TO_DATE(") + v.sql + QLatin1Char(')'), ColumnType::Date};
        if (to == ColumnType::Text && v.type == ColumnType::Number)
            return {QStringLiteral("ORA_TO_CHAR(") + v.sql + QLatin1Char(')'), ColumnType::Text};
        if (to == ColumnType::Text && v.type == ColumnType::Date)
            return {QStringLiteral("ORA_DATE_TEXT(") + v.sql + QLatin1Char(')'), ColumnType::Text};
        return v;
    }

    // Brings two operands of a comparison to one type the way Oracle does: text meets a number
    // or a date by being converted to it.
    static void unify(Typed &a, Typed &b)
    {
        if ((a.type == ColumnType::Number || a.type == ColumnType::Date) && b.type == ColumnType::Text)
            b = convert(b, a.type);
        else if ((b.type == ColumnType::Number || b.type == ColumnType::Date) && a.type == ColumnType::Text)
            a = convert(a, b.type);
    }

    static QString asText(const Typed &t)
    {
        if (t.type == ColumnType::Date)
            return QStringLiteral("ORA_DATE_TEXT(") + t.sql + QLatin1Char(')');
        return t.sql;
    }

    static Typed numeric(const Typed &t)
    {
        return t.type == ColumnType::Text ? convert(t, ColumnType::Number) : t;
    }

    // A column may hold numbers wider than a double unless its declared precision is at most 15
    // digits (money, codes, counters); columns of inline views carry whatever was computed.
    static bool mayHoldWideNumbers(const Source &s, const QString &col)
    {
        for (int i = 0; i < s.columns.size(); ++i) {
            if (s.columns[i].name != col)
                continue;
            if (i >= s.declared.size())
                return true;
            static const QRegularExpression bounded(
                QStringLiteral("^(NUMBER|NUMERIC|DECIMAL)\\s*\\(\\s*(\\d+)"));
            const auto m = bounded.match(s.declared[i]);
            if (m.hasMatch())
                return m.captured(2).toInt() > 15;
            return !s.declared[i].contains(QLatin1String("INT"));
        }
        return true;
    }

    Typed columnRef(const Expr &e, Scope &scope)
    {
        const Name &n = e.name;
        // Pseudo-columns and functions written without parentheses.
        if (n.parts.size() == 1) {
            const QString &w = n.parts[0];
            if (w == QLatin1String("SYSDATE"))
                return {QStringLiteral("ORA_SYSDATE()"), ColumnType::Date};
            if (w == QLatin1String("USER"))
                return {QStringLiteral("ORA_USER()"), ColumnType::Text};
            if (w == QLatin1String("LEVEL")) {
                for (Scope *s = &scope; s; s = s->parent)
                    if (!s->levelRef.isEmpty())
                        return {s->levelRef, ColumnType::Number};
                fail(976, QStringLiteral("Specified pseudocolumn or operator not allowed here"), e.pos);
            }
            if (w == QLatin1String("ROWNUM"))
                fail(3001, QStringLiteral("unimplemented feature: ROWNUM"), e.pos);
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
                return {sql, t, t == ColumnType::Number && mayHoldWideNumbers(src, n.parts.last())};
            }
        }
        // A stored function called without parentheses (ZELTO.PKG_ZELTO.GET_EMPRESA).
        FunctionInfo fi;
        if (n.parts.size() >= 2 && m_cat.function(n.dotted(), &fi))
            return {fi.sqlName + QStringLiteral("()"), fi.type};
        if (n.parts.last() == QLatin1String("ROWID")) {
            QStringList q;
            for (const auto &p : n.parts)
                q << quoteIdentifier(p);
            return {q.join(QLatin1Char('.')), ColumnType::Number};
        }
        fail(904, QStringLiteral("\"%1\": invalid identifier").arg(n.dotted()), e.pos);
    }

    Typed bind(const Expr &e)
    {
        int idx = int(m_bindOrder.indexOf(e.text));
        if (idx < 0) {
            m_bindOrder << e.text;
            idx = int(m_bindOrder.size()) - 1;
        }
        return {QStringLiteral("?%1").arg(idx + 1), m_bindTypes.value(e.text, ColumnType::Unknown)};
    }

    // Whole numbers as SQLite reads them; anything else read exactly by ORA_NUM.
    Typed numberLiteral(const Expr &e)
    {
        const auto d = Decimal::parse(e.text);
        if (!d)
            fail(1426, QStringLiteral("numeric overflow"), e.pos);
        Decimal v;
        try {
            v = d->checked();
        } catch (const Error &) {
            fail(1426, QStringLiteral("numeric overflow"), e.pos);
        }
        if (const auto i = v.toInt64())
            return {QString::number(*i), ColumnType::Number};
        return {QStringLiteral("ORA_NUM('") + v.toText() + QStringLiteral("')"), ColumnType::Number};
    }

    Typed expr(const Expr &e, Scope &scope)
    {
        switch (e.kind) {
        case Expr::Number:
            return numberLiteral(e);
        case Expr::String:
            // Oracle's empty string is NULL.
            if (e.text.isEmpty())
                return {QStringLiteral("NULL"), ColumnType::Text};
            return {quoteLiteral(e.text), ColumnType::Text};
        case Expr::Null:
            return {QStringLiteral("NULL"), ColumnType::Unknown};
        case Expr::DateLiteral:
            return {QStringLiteral("ORA_TO_DATE(") + quoteLiteral(e.text) + QStringLiteral(", 'YYYY-MM-DD')"),
                    ColumnType::Date};
        case Expr::Bind:
            return bind(e);
        case Expr::Column:
            return columnRef(e, scope);
        case Expr::Star:
            return {QStringLiteral("*"), ColumnType::Unknown};
        case Expr::Unary: {
            if (e.text == QLatin1String("PRIOR"))
                fail(3001, QStringLiteral("unimplemented feature: PRIOR"), e.pos);
            Typed a = expr(*e.args[0], scope);
            if (e.text == QLatin1String("NOT"))
                return {QStringLiteral("(NOT ") + a.sql + QLatin1Char(')'), ColumnType::Number};
            if (a.type == ColumnType::Date)
                fail(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"), e.pos);
            a = numeric(a);
            if (e.text == QLatin1String("-"))
                return {QStringLiteral("ORA_NEG(") + a.sql + QLatin1Char(')'), ColumnType::Number, true};
            return a;
        }
        case Expr::Binary:
            return binary(e, scope);
        case Expr::Function:
            return function(e, scope);
        case Expr::Case: {
            QString sql = QStringLiteral("CASE");
            size_t i = 0;
            Typed operand;
            if (e.hasOperand) {
                operand = expr(*e.args[0], scope);
                sql += QLatin1Char(' ') + operand.sql;
                i = 1;
            }
            const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
            ColumnType rt = ColumnType::Unknown;
            for (; i + 1 < pairsEnd + 1 && i < pairsEnd; i += 2) {
                Typed w = expr(*e.args[i], scope);
                if (e.hasOperand) {
                    Typed o = operand;
                    unify(o, w);
                }
                Typed t = expr(*e.args[i + 1], scope);
                if (rt == ColumnType::Unknown)
                    rt = t.type;
                else if (t.type != ColumnType::Unknown && t.type != rt)
                    fail(932,
                         QStringLiteral("inconsistent datatypes: expected %1 got %2")
                             .arg(typeName(rt), typeName(t.type)),
                         e.args[i + 1]->pos);
                sql += QStringLiteral(" WHEN ") + w.sql + QStringLiteral(" THEN ") + t.sql;
            }
            if (e.hasElse) {
                Typed el = expr(*e.args.back(), scope);
                if (rt == ColumnType::Unknown)
                    rt = el.type;
                else if (el.type != ColumnType::Unknown && el.type != rt)
                    fail(932,
                         QStringLiteral("inconsistent datatypes: expected %1 got %2")
                             .arg(typeName(rt), typeName(el.type)),
                         e.args.back()->pos);
                sql += QStringLiteral(" ELSE ") + el.sql;
            }
            return {sql + QStringLiteral(" END"), rt};
        }
        case Expr::In: {
            Typed l = expr(*e.args[0], scope);
            QString sql;
            if (e.sub) {
                QList<Column> cols;
                struct Depth
                {
                    int &d;
                    explicit Depth(int &depth) : d(depth) { ++d; }
                    ~Depth() { --d; }
                } depth(m_inDepth);
                // Deeply nested IN subqueries that stand alone become common tables of the statement:
                // SQLite's parser then sees them side by side instead of nested.
                const QString hoisted = m_hoisting && m_inDepth > 4 ? hoist(*e.sub, &cols) : QString();
                const QString body = hoisted.isEmpty() ? select(*e.sub, &scope, &cols) : QString();
                if (!cols.isEmpty()) {
                    Typed probe{QString(), cols[0].type};
                    unify(l, probe);
                }
                if (!hoisted.isEmpty())
                    sql = l.sql + (e.negated ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN ")) + hoisted;
                else
                    sql = l.sql + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + body +
                          QLatin1Char(')');
            } else {
                QStringList items;
                Typed left = l;
                for (size_t i = 1; i < e.args.size(); ++i) {
                    Typed v = expr(*e.args[i], scope);
                    Typed ll = l;
                    unify(ll, v);
                    left = ll;
                    items << v.sql;
                }
                sql = left.sql + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                      items.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            return {QLatin1Char('(') + sql + QLatin1Char(')'), ColumnType::Number};
        }
        case Expr::Exists: {
            QList<Column> cols;
            const QString body = select(*e.sub, &scope, &cols);
            return {QStringLiteral("EXISTS (") + body + QLatin1Char(')'), ColumnType::Number};
        }
        case Expr::Between: {
            Typed v = expr(*e.args[0], scope);
            Typed lo = expr(*e.args[1], scope);
            Typed hi = expr(*e.args[2], scope);
            Typed v2 = v;
            unify(v, lo);
            unify(v2, hi);
            if (v2.sql != v.sql && v.type == ColumnType::Text)
                v = v2;
            if (ordersInDecimal(v, lo) || ordersInDecimal(v, hi))
                return {QStringLiteral("(") + (e.negated ? QStringLiteral("NOT ") : QString()) +
                            QStringLiteral("(ORA_CMP(") + v.sql + QStringLiteral(", ") + lo.sql +
                            QStringLiteral(") >= 0 AND ORA_CMP(") + v.sql + QStringLiteral(", ") + hi.sql +
                            QStringLiteral(") <= 0))"),
                        ColumnType::Number};
            return {QLatin1Char('(') + v.sql +
                        (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + lo.sql +
                        QStringLiteral(" AND ") + hi.sql + QLatin1Char(')'),
                    ColumnType::Number};
        }
        case Expr::Like: {
            Typed v = expr(*e.args[0], scope);
            Typed p = expr(*e.args[1], scope);
            QString sql = QLatin1Char('(') + asText(v) +
                          (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + asText(p);
            if (e.args.size() > 2)
                sql += QStringLiteral(" ESCAPE ") + expr(*e.args[2], scope).sql;
            return {sql + QLatin1Char(')'), ColumnType::Number};
        }
        case Expr::IsNull: {
            Typed v = expr(*e.args[0], scope);
            return {QLatin1Char('(') + v.sql +
                        (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
                    ColumnType::Number};
        }
        case Expr::Subquery: {
            QList<Column> cols;
            const QString body = select(*e.sub, &scope, &cols);
            if (cols.size() > 1)
                fail(913, QStringLiteral("too many values"), e.pos);
            // A scalar subquery that returns two rows is an error (ORA-01427), not its first row.
            const QString q = quoteIdentifier(QStringLiteral("__S%1").arg(++m_counter));
            return {QStringLiteral("(WITH ") + q + QStringLiteral("(\"V\") AS (") + body +
                        QStringLiteral(") SELECT ORA_SCALAR(\"V\") FROM (SELECT \"V\" FROM ") + q +
                        QStringLiteral(" LIMIT 2))"),
                    cols.isEmpty() ? ColumnType::Unknown : cols[0].type,
                    cols.isEmpty() || cols[0].type != ColumnType::Text};
        }
        }
        fail(936, QStringLiteral("missing expression"), e.pos);
    }

    // The terms of a left-deep chain of one operator family, first to last, and the operator
    // in front of each term after the first.
    static void chainTerms(const Expr &e, bool additive, std::vector<const Expr *> &terms, QStringList &ops)
    {
        const Expr *cur = &e;
        std::vector<const Expr *> right;
        QStringList rightOps;
        while (cur->kind == Expr::Binary &&
               (additive ? (cur->text == QLatin1String("+") || cur->text == QLatin1String("-"))
                         : cur->text == e.text)) {
            right.push_back(cur->args[1].get());
            rightOps.prepend(cur->text);
            cur = cur->args[0].get();
        }
        terms.push_back(cur);
        for (auto it = right.rbegin(); it != right.rend(); ++it)
            terms.push_back(*it);
        ops = rightOps;
    }

    Typed binary(const Expr &e, Scope &scope)
    {
        const QString &op = e.text;
        // Chains are written flat, so that a long list of conditions or terms is no nesting
        // for SQLite's parser either.
        if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
            std::vector<const Expr *> terms;
            QStringList ops;
            chainTerms(e, false, terms, ops);
            QStringList parts;
            for (const Expr *t : terms)
                parts << expr(*t, scope).sql;
            return {QLatin1Char('(') + parts.join(QLatin1Char(' ') + op + QLatin1Char(' ')) +
                        QLatin1Char(')'),
                    ColumnType::Number};
        }
        if ((op == QLatin1String("+") || op == QLatin1String("-")) && e.args[0]->kind == Expr::Binary &&
            (e.args[0]->text == QLatin1String("+") || e.args[0]->text == QLatin1String("-"))) {
            std::vector<const Expr *> terms;
            QStringList ops;
            chainTerms(e, true, terms, ops);
            std::vector<Typed> typed;
            bool dates = false;
            for (const Expr *t : terms) {
                typed.push_back(expr(*t, scope));
                dates = dates || typed.back().type == ColumnType::Date;
            }
            if (!dates)
                return sumOfTerms(typed, ops);
        }
        Typed a = expr(*e.args[0], scope);
        Typed b = expr(*e.args[1], scope);
        if (op == QLatin1String("AND") || op == QLatin1String("OR"))
            return {QLatin1Char('(') + a.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + b.sql +
                        QLatin1Char(')'),
                    ColumnType::Number};
        if (op == QLatin1String("||"))
            return {QStringLiteral("ORA_CONCAT(") + asText(a) + QStringLiteral(", ") + asText(b) +
                        QLatin1Char(')'),
                    ColumnType::Text};
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
            op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
            unify(a, b);
            mustCompare(a, b, e.pos);
            // A number wider than a double is a tagged blob, which SQLite orders after every number:
            // such operands are ordered in decimal. Equal values have equal encodings, so = and <>
            // stay SQLite's (and keep its indexes).
            if (op != QLatin1String("=") && op != QLatin1String("<>") && ordersInDecimal(a, b))
                return {QStringLiteral("(ORA_CMP(") + a.sql + QStringLiteral(", ") + b.sql +
                            QStringLiteral(") ") + op + QStringLiteral(" 0)"),
                        ColumnType::Number};
            return {QLatin1Char('(') + a.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + b.sql +
                        QLatin1Char(')'),
                    ColumnType::Number};
        }
        if (op == QLatin1String("+") || op == QLatin1String("-")) {
            const bool plus = op == QLatin1String("+");
            if (a.type == ColumnType::Date && b.type == ColumnType::Date) {
                if (plus)
                    fail(975, QStringLiteral("date + date not allowed"), e.pos);
                return {QStringLiteral("ORA_DATE_DIFF(") + a.sql + QStringLiteral(", ") + b.sql +
                            QLatin1Char(')'),
                        ColumnType::Number, true};
            }
            if (a.type == ColumnType::Date)
                return {(plus ? QStringLiteral("ORA_DATE_ADD(") : QStringLiteral("ORA_DATE_SUB(")) + a.sql +
                            QStringLiteral(", ") + numeric(b).sql + QLatin1Char(')'),
                        ColumnType::Date};
            if (b.type == ColumnType::Date) {
                if (!plus)
                    fail(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"), e.pos);
                return {QStringLiteral("ORA_DATE_ADD(") + b.sql + QStringLiteral(", ") + numeric(a).sql +
                            QLatin1Char(')'),
                        ColumnType::Date};
            }
            return arithmetic(plus ? "ORA_ADD" : "ORA_SUB", a, b);
        }
        if (op == QLatin1String("*"))
            return arithmetic("ORA_MUL", a, b);
        if (op == QLatin1String("/"))
            return arithmetic("ORA_DIV", a, b);
        fail(936, QStringLiteral("missing expression"), e.pos);
    }

    // Oracle compares a date only with a date (or text it converts), a number with a number.
    void mustCompare(const Typed &a, const Typed &b, int pos) const
    {
        const auto name = [](ColumnType t) {
            return t == ColumnType::Date ? QStringLiteral("DATE") : QStringLiteral("NUMBER");
        };
        if ((a.type == ColumnType::Date && b.type == ColumnType::Number) ||
            (a.type == ColumnType::Number && b.type == ColumnType::Date))
            fail(932,
                 QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(name(a.type), name(b.type)),
                 pos);
    }

    // The branches of CASE, and the columns of a set operation, share one type family.
    static QString typeName(ColumnType t)
    {
        switch (t) {
        case ColumnType::Number:
            return QStringLiteral("NUMBER");
        case ColumnType::Text:
            return QStringLiteral("CHAR");
        case ColumnType::Date:
            return QStringLiteral("DATE");
        case ColumnType::Blob:
            return QStringLiteral("BLOB");
        default:
            return QString();
        }
    }

    // ORA_ADDN('+-', a, b, c) is a + b - c, in groups of at most 100 arguments.
    static Typed sumOfTerms(const std::vector<Typed> &terms, const QStringList &ops)
    {
        constexpr size_t kGroup = 100;
        if (terms.size() > kGroup) {
            std::vector<Typed> groups;
            QStringList groupOps;
            for (size_t start = 0; start < terms.size(); start += kGroup) {
                const size_t end = std::min(terms.size(), start + kGroup);
                std::vector<Typed> part(terms.begin() + qsizetype(start), terms.begin() + qsizetype(end));
                QStringList partOps = ops.mid(qsizetype(start), qsizetype(end - start - 1));
                if (start > 0) {
                    // The operator in front of this group's first term moves in front of the group.
                    groupOps << ops[qsizetype(start - 1)];
                    if (ops[qsizetype(start - 1)] == QLatin1String("-"))
                        for (auto &o : partOps)
                            o = o == QLatin1String("-") ? QStringLiteral("+") : QStringLiteral("-");
                }
                groups.push_back(sumOfTerms(part, partOps));
            }
            return sumOfTerms(groups, groupOps);
        }
        QString signs;
        for (const auto &o : ops)
            signs += o;
        QStringList args{quoteLiteral(signs)};
        for (const auto &t : terms)
            args << numeric(t).sql;
        return {QStringLiteral("ORA_ADDN(") + args.join(QStringLiteral(", ")) + QLatin1Char(')'),
                ColumnType::Number, true};
    }

    static bool ordersInDecimal(const Typed &a, const Typed &b)
    {
        const auto numeric = [](const Typed &t) {
            return t.type == ColumnType::Number || t.type == ColumnType::Unknown;
        };
        return (a.computed || b.computed) && numeric(a) && numeric(b);
    }

    Typed arithmetic(const char *fn, const Typed &a, const Typed &b)
    {
        if (a.type == ColumnType::Date || b.type == ColumnType::Date)
            fail(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"), 0);
        return {QLatin1String(fn) + QLatin1Char('(') + numeric(a).sql + QStringLiteral(", ") +
                    numeric(b).sql + QLatin1Char(')'),
                ColumnType::Number, true};
    }

    QString windowSql(const WindowSpec &w, Scope &scope)
    {
        QStringList parts;
        if (!w.partitionBy.empty()) {
            QStringList p;
            for (const auto &e : w.partitionBy)
                p << expr(*e, scope).sql;
            parts << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
        }
        if (!w.orderBy.empty()) {
            QStringList o;
            for (const auto &item : w.orderBy)
                o << orderSuffix(expr(*item.expr, scope).sql, item);
            parts << QStringLiteral("ORDER BY ") + o.join(QStringLiteral(", "));
        }
        if (!w.frame.isEmpty())
            parts << w.frame;
        return QStringLiteral(" OVER (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }

    void arity(const Expr &e, size_t lo, size_t hi)
    {
        if (e.args.size() < lo || e.args.size() > hi)
            fail(909, QStringLiteral("invalid number of arguments"), e.pos);
    }

    Typed function(const Expr &e, Scope &scope)
    {
        const QString name = e.name.dotted();
        std::vector<Typed> a;
        for (const auto &arg : e.args)
            a.push_back(expr(*arg, scope));
        auto call = [&](const QString &fn, const std::vector<Typed> &args, ColumnType t) {
            QStringList s;
            for (const auto &x : args)
                s << x.sql;
            return Typed{fn + QLatin1Char('(') + s.join(QStringLiteral(", ")) + QLatin1Char(')'), t};
        };
        const bool isAggregate = name == QLatin1String("SUM") || name == QLatin1String("COUNT") ||
                                 name == QLatin1String("MIN") || name == QLatin1String("MAX") ||
                                 name == QLatin1String("AVG");
        if (isAggregate) {
            arity(e, 1, 1);
            QString fn = name == QLatin1String("SUM")   ? QStringLiteral("ORA_SUM")
                         : name == QLatin1String("AVG") ? QStringLiteral("ORA_AVG")
                                                        : name;
            ColumnType t = (name == QLatin1String("MIN") || name == QLatin1String("MAX"))
                               ? a[0].type
                               : ColumnType::Number;
            if (name != QLatin1String("COUNT") && name != QLatin1String("MIN") &&
                name != QLatin1String("MAX"))
                a[0] = numeric(a[0]);
            QString sql = fn + QLatin1Char('(') + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                          a[0].sql + QLatin1Char(')');
            if (e.over)
                sql += windowSql(*e.over, scope);
            return {sql, t, name == QLatin1String("SUM") || name == QLatin1String("AVG")};
        }
        if (e.over) {
            if (name == QLatin1String("ROW_NUMBER") || name == QLatin1String("RANK") ||
                name == QLatin1String("DENSE_RANK"))
                return {name + QStringLiteral("()") + windowSql(*e.over, scope), ColumnType::Number};
            if (name == QLatin1String("LAG") || name == QLatin1String("LEAD")) {
                arity(e, 1, 3);
                std::vector<Typed> args = a;
                if (args.size() > 1)
                    args[1] = numeric(args[1]);
                if (args.size() > 2)
                    args[2] = convert(args[2], a[0].type);
                Typed r = call(name, args, a[0].type);
                r.sql += windowSql(*e.over, scope);
                r.computed = a[0].computed || a[0].type == ColumnType::Number;
                return r;
            }
            fail(3001, QStringLiteral("unimplemented feature: analytic %1").arg(name), e.pos);
        }
        if (name == QLatin1String("NVL")) {
            arity(e, 2, 2);
            const ColumnType t = a[0].type != ColumnType::Unknown ? a[0].type : a[1].type;
            // Nested NVLs are one COALESCE list, so that their nesting is no nesting for SQLite.
            const auto spliced = [&](const Expr &arg, const Typed &v) {
                const QString prefix = QStringLiteral("COALESCE(");
                if (arg.kind == Expr::Function && !arg.over && arg.name.dotted() == QLatin1String("NVL") &&
                    v.sql.startsWith(prefix) && v.sql.endsWith(QLatin1Char(')')))
                    return v.sql.mid(prefix.size(), v.sql.size() - prefix.size() - 1);
                return v.sql;
            };
            const Typed second = convert(a[1], t);
            return {QStringLiteral("COALESCE(") + spliced(*e.args[0], a[0]) + QStringLiteral(", ") +
                        (second.sql == a[1].sql ? spliced(*e.args[1], a[1]) : second.sql) + QLatin1Char(')'),
                    t, a[0].computed || a[1].computed};
        }
        if (name == QLatin1String("EXTRACT") && !e.text.isEmpty()) {
            arity(e, 1, 1);
            if (a[0].type == ColumnType::Date && e.text != QLatin1String("YEAR") &&
                e.text != QLatin1String("MONTH") && e.text != QLatin1String("DAY"))
                fail(30076, QStringLiteral("invalid extract field for extract source"), e.pos);
            if (a[0].type != ColumnType::Date && a[0].type != ColumnType::Unknown)
                fail(30076, QStringLiteral("invalid extract field for extract source"), e.pos);
            return {QStringLiteral("ORA_EXTRACT(") + quoteLiteral(e.text) + QStringLiteral(", ") + a[0].sql +
                        QLatin1Char(')'),
                    ColumnType::Number};
        }
        if (name == QLatin1String("TRIM") && !e.text.isEmpty()) {
            arity(e, 1, 2);
            return {QStringLiteral("ORA_TRIM_SET(") + quoteLiteral(e.text) + QStringLiteral(", ") +
                        asText(a[0]) + QStringLiteral(", ") +
                        (a.size() > 1 ? asText(a[1]) : QStringLiteral("' '")) + QLatin1Char(')'),
                    ColumnType::Text};
        }
        if (name == QLatin1String("NULLIF")) {
            arity(e, 2, 2);
            Typed x = a[0], y = a[1];
            unify(x, y);
            mustCompare(x, y, e.pos);
            return {QStringLiteral("NULLIF(") + x.sql + QStringLiteral(", ") + y.sql + QLatin1Char(')'),
                    a[0].type, a[0].computed};
        }
        if (name == QLatin1String("CONCAT")) {
            arity(e, 2, 2);
            return {QStringLiteral("ORA_CONCAT(") + asText(a[0]) + QStringLiteral(", ") + asText(a[1]) +
                        QLatin1Char(')'),
                    ColumnType::Text};
        }
        if (name == QLatin1String("NVL2")) {
            arity(e, 3, 3);
            return {QStringLiteral("(CASE WHEN ") + a[0].sql + QStringLiteral(" IS NOT NULL THEN ") +
                        a[1].sql + QStringLiteral(" ELSE ") + convert(a[2], a[1].type).sql +
                        QStringLiteral(" END)"),
                    a[1].type};
        }
        if (name == QLatin1String("COALESCE")) {
            if (a.empty())
                fail(938, QStringLiteral("not enough arguments for function"), e.pos);
            return call(QStringLiteral("COALESCE"),
                        a.size() == 1 ? std::vector<Typed>{a[0], {QStringLiteral("NULL")}} : a, a[0].type);
        }
        if (name == QLatin1String("DECODE")) {
            if (a.size() < 3)
                fail(938, QStringLiteral("not enough arguments for function"), e.pos);
            // The operand and every search value compare in the type of the first search value
            // when that is a number or a text.
            const ColumnType st = a[1].type;
            const bool searchType = st == ColumnType::Number || st == ColumnType::Text;
            std::vector<Typed> out{searchType ? convert(a[0], st) : a[0]};
            const ColumnType rt = a[2].type;
            for (size_t i = 1; i < a.size(); ++i) {
                const bool isSearch = (i % 2 == 1) && i + 1 < a.size();
                if (isSearch) {
                    Typed probe = a[0];
                    Typed s = a[i];
                    if (searchType)
                        s = convert(s, st);
                    else
                        unify(probe, s);
                    out.push_back(s);
                } else {
                    out.push_back(rt == ColumnType::Unknown ? a[i] : convert(a[i], rt));
                }
            }
            return call(QStringLiteral("ORA_DECODE"), out, rt);
        }
        if (name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")) {
            arity(e, 1, 2);
            if (a[0].type == ColumnType::Date)
                return call(QStringLiteral("ORA_") + name + QStringLiteral("_DATE"), a, ColumnType::Date);
            a[0] = numeric(a[0]);
            Typed r = call(QStringLiteral("ORA_") + name, a, ColumnType::Number);
            r.computed = true;
            return r;
        }
        struct Simple
        {
            const char *name;
            const char *sql;
            size_t lo, hi;
            ColumnType type;
            bool numericArgs;
        };
        static const Simple simple[] = {
            {"CEIL", "ORA_CEIL", 1, 1, ColumnType::Number, true},
            {"FLOOR", "ORA_FLOOR", 1, 1, ColumnType::Number, true},
            {"ABS", "ORA_ABS", 1, 1, ColumnType::Number, true},
            {"SIGN", "ORA_SIGN", 1, 1, ColumnType::Number, true},
            {"MOD", "ORA_MOD", 2, 2, ColumnType::Number, true},
            {"POWER", "ORA_POWER", 2, 2, ColumnType::Number, true},
            {"SQRT", "ORA_SQRT", 1, 1, ColumnType::Number, true},
            {"UPPER", "ORA_UPPER", 1, 1, ColumnType::Text, false},
            {"LOWER", "ORA_LOWER", 1, 1, ColumnType::Text, false},
            {"INITCAP", "ORA_INITCAP", 1, 1, ColumnType::Text, false},
            {"SUBSTR", "ORA_SUBSTR", 2, 3, ColumnType::Text, false},
            {"INSTR", "ORA_INSTR", 2, 4, ColumnType::Number, false},
            {"LENGTH", "ORA_LENGTH", 1, 1, ColumnType::Number, false},
            {"REPLACE", "ORA_REPLACE", 2, 3, ColumnType::Text, false},
            {"TRIM", "ORA_TRIM", 1, 1, ColumnType::Text, false},
            {"LTRIM", "ORA_LTRIM", 1, 2, ColumnType::Text, false},
            {"RTRIM", "ORA_RTRIM", 1, 2, ColumnType::Text, false},
            {"LPAD", "ORA_LPAD", 2, 3, ColumnType::Text, false},
            {"RPAD", "ORA_RPAD", 2, 3, ColumnType::Text, false},
            {"TO_NUMBER", "ORA_TO_NUMBER", 1, 3, ColumnType::Number, false},
            {"TO_DATE", "ORA_TO_DATE", 1, 2, ColumnType::Date, false},
            {"ADD_MONTHS", "ORA_ADD_MONTHS", 2, 2, ColumnType::Date, false},
            {"LAST_DAY", "ORA_LAST_DAY", 1, 1, ColumnType::Date, false},
            {"NEXT_DAY", "ORA_NEXT_DAY", 2, 2, ColumnType::Date, false},
            {"MONTHS_BETWEEN", "ORA_MONTHS_BETWEEN", 2, 2, ColumnType::Number, false},
            {"CHR", "ORA_CHR", 1, 1, ColumnType::Text, true},
            {"ASCII", "ORA_ASCII", 1, 1, ColumnType::Number, false},
            {"GREATEST", "MAX", 2, 64, ColumnType::Unknown, false},
            {"LEAST", "MIN", 2, 64, ColumnType::Unknown, false},
            {"TRANSLATE", "ORA_TRANSLATE", 3, 3, ColumnType::Text, false},
        };
        for (const auto &s : simple) {
            if (name != QLatin1String(s.name))
                continue;
            arity(e, s.lo, s.hi);
            std::vector<Typed> args = a;
            if (s.numericArgs)
                for (auto &x : args)
                    x = numeric(x);
            // GREATEST and LEAST compare in the type of their first argument.
            if (name == QLatin1String("GREATEST") || name == QLatin1String("LEAST"))
                for (size_t i = 1; i < args.size(); ++i)
                    args[i] = convert(args[i], a[0].type);
            if (name == QLatin1String("UPPER") || name == QLatin1String("LOWER") ||
                name == QLatin1String("SUBSTR") || name == QLatin1String("LENGTH") ||
                name == QLatin1String("INSTR") || name == QLatin1String("TRIM") ||
                name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM") ||
                name == QLatin1String("LPAD") || name == QLatin1String("RPAD") ||
                name == QLatin1String("REPLACE"))
                args[0].sql = asText(args[0]);
            ColumnType t = s.type;
            if (t == ColumnType::Unknown)
                t = a[0].type;
            Typed r = call(QLatin1String(s.sql), args, t);
            r.computed = s.numericArgs;
            return r;
        }
        if (name == QLatin1String("TO_CHAR")) {
            arity(e, 1, 3);
            if (a[0].type == ColumnType::Date)
                return call(QStringLiteral("ORA_TO_CHAR_DATE"), a, ColumnType::Text);
            if (a[0].type == ColumnType::Text && a.size() == 1)
                return a[0];
            return call(QStringLiteral("ORA_TO_CHAR"), a, ColumnType::Text);
        }
        if (name == QLatin1String("SYSDATE") && !e.calledWithParens)
            return {QStringLiteral("ORA_SYSDATE()"), ColumnType::Date};
        FunctionInfo fi;
        if (m_cat.function(name, &fi))
            return call(fi.sqlName, a, fi.type);
        fail(904, QStringLiteral("\"%1\": invalid identifier").arg(name), e.pos);
    }
};

} // namespace

Translation translate(const Statement &st, const QString &sourceText, const Catalogue &catalogue,
                      const QHash<QString, ColumnType> &bindTypes)
{
    SqliteWriter t(sourceText, catalogue, bindTypes);
    return t.run(st);
}

Translation translateArguments(const std::vector<ExprPtr> &args, const QString &sourceText,
                               const Catalogue &catalogue, const QHash<QString, ColumnType> &bindTypes)
{
    SqliteWriter t(sourceText, catalogue, bindTypes);
    return t.arguments(args);
}

} // namespace suitedb::sql
