// The writer's Oracle outer joins: predicates marked (+) become the LEFT JOIN ... ON of their table.

#include "suitedb/sql/SqliteWriter_p.h"

#include <set>

namespace suitedb::sql::writer {

// The results point into the parsed condition, so that tree must outlive every list built from
// them.
void SqliteWriter::splitConjuncts(const Expr *e, std::vector<const Expr *> &out)
{
    splitOperands(e, QLatin1String("AND"), out);
}

// Column references of an expression, not descending into subqueries.
void SqliteWriter::columnRefs(const Expr *e, std::vector<const Expr *> &out)
{
    if (e->kind == Expr::Column)
        out.push_back(e);
    for (const auto &a : e->args)
        columnRefs(a.get(), out);
    // PARTITION BY and ORDER BY expressions hang off over, not args, so a (+) or a table named
    // only there would be missed without this step.
    if (e->over) {
        for (const auto &p : e->over->partitionBy)
            columnRefs(p.get(), out);
        for (const auto &o : e->over->orderBy)
            columnRefs(o.expr.get(), out);
    }
}

bool SqliteWriter::containsOr(const Expr &e)
{
    if (e.kind == Expr::Binary && e.text == QLatin1String("OR"))
        return true;
    for (const auto &a : e.args)
        if (containsOr(*a))
            return true;
    return false;
}

// The source a conjunct outer-joins (the one its (+) columns belong to), or -1 when it carries
// no (+); a conjunct that misuses (+) is refused as Oracle refuses it.
int SqliteWriter::outerJoinedSource(const SelectCore &c, const Expr &conjunct, const Scope &scope) const
{
    const Expr *cj = &conjunct;
    std::vector<const Expr *> refs;
    columnRefs(cj, refs);
    int outerIdx = -1;
    // Columns without (+) don't decide the result: a.id = b.id(+) gives the index of b, while
    // a.id(+) = b.id(+) names two sources and fails with 1468.
    for (const Expr *r : refs) {
        if (!r->outerJoin)
            continue;
        // Only this level's sources are searched, so (+) on a column of an enclosing query ends in
        // 904.
        const int idx = sourceOf(scope, r->name);
        if (idx < 0)
            fail(904, QStringLiteral("\"%1\": invalid identifier").arg(r->name.dotted()), r->pos);
        if (outerIdx >= 0 && outerIdx != idx)
            fail(1468, QStringLiteral("a predicate may reference only one outer-joined table"), cj->pos);
        outerIdx = idx;
    }
    // Checked only once a (+) was found, as an OR without one is an ordinary filter.
    if (outerIdx >= 0 && containsOr(*cj))
        fail(1719, QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"), cj->pos);
    if (outerIdx >= 0) {
        // Source indexes and FROM positions are the same numbers, because core adds one source per
        // FROM item in order.
        if (c.from[size_t(outerIdx)].join != FromItem::First &&
            c.from[size_t(outerIdx)].join != FromItem::Comma)
            fail(25156, QStringLiteral("old style outer join (+) cannot be used with ANSI joins"), cj->pos);
    }
    return outerIdx;
}

// The FROM list of a level with outer-joined sources: inner tables first, in their order, then
// every outer-joined table after all the tables its ON clause names.
QString SqliteWriter::outerJoinFrom(const SelectCore &c, Scope &scope, const std::vector<QString> &itemSql,
                                    const OuterJoinConditions &onConds)
{
    QString from;
    std::vector<size_t> order;
    std::vector<bool> placed(c.from.size(), false);
    for (size_t i = 0; i < c.from.size(); ++i) {
        if (!onConds.count(int(i))) {
            order.push_back(i);
            placed[i] = true;
        }
    }
    // With every table outer-joined, none is left to start the join from.
    if (order.empty())
        fail(1416, QStringLiteral("two tables cannot be outer-joined to each other"), c.from[0].pos);
    std::map<int, std::set<int>> deps;
    for (const auto &[idx, conds] : onConds) {
        for (const Expr *cj : conds) {
            std::vector<const Expr *> refs;
            columnRefs(cj, refs);
            for (const Expr *r : refs) {
                const int s = sourceOf(scope, r->name);
                // Columns of the table itself or of an enclosing query (index -1) put no
                // constraint on the order.
                if (s >= 0 && s != idx)
                    deps[idx].insert(s);
            }
        }
    }
    // Repeats until all tables are placed. For FROM a, c, b with a.id = b.id(+) AND b.id =
    // c.id(+), c waits for b, so the order becomes a, b, c.
    while (order.size() < c.from.size()) {
        bool progress = false;
        for (const auto &[idx, conds] : onConds) {
            if (placed[size_t(idx)])
                continue;
            bool ready = true;
            // A table compared only with constants gets an empty set here and is ready at once.
            for (int d : deps[idx])
                if (!placed[size_t(d)])
                    ready = false;
            if (ready) {
                order.push_back(size_t(idx));
                placed[size_t(idx)] = true;
                progress = true;
            }
        }
        // A pass that places nothing means the remaining tables wait for each other; without this
        // exit the loop would never end. The conditions came from WHERE, so c.where is set.
        if (!progress)
            fail(1416, QStringLiteral("two tables cannot be outer-joined to each other"), c.where->pos);
    }
    bool first = true;
    for (size_t i : order) {
        auto it = onConds.find(int(i));
        if (it == onConds.end()) {
            from += (first ? QString() : QStringLiteral(", ")) + itemSql[i] + aliasSql(c, scope, i);
        } else {
            QStringList on;
            // These conditions must stay in ON: in WHERE, b.flag(+) = 'Y' would discard the rows
            // of a that have no match in b. The parentheses keep each condition whole when they
            // are joined by AND.
            for (const Expr *cj : it->second)
                on << QLatin1Char('(') + condition(*cj, scope) + QLatin1Char(')');
            from += QStringLiteral(" LEFT JOIN ") + itemSql[i] + aliasSql(c, scope, i) +
                    QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        }
        first = false;
    }
    return from;
}

} // namespace suitedb::sql::writer
