#pragma once
// Syntax tree of the Oracle dialect accepted by the suite database.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace suitedb::sql {

struct Select;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using SelectPtr = std::unique_ptr<Select>;

/// A name as written: unquoted parts are folded to upper case, quoted parts kept.
struct Name
{
    QStringList parts;
    QString dotted() const { return parts.join(QLatin1Char('.')); }
};

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
    int nulls = 0; // 0 default, 1 NULLS FIRST, 2 NULLS LAST
};

struct WindowSpec
{
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frame; // frame clause as normalised text ("ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING")
};

struct Expr
{
    enum Kind {
        Number, // text = literal
        String, // text = contents
        Null,
        Bind,       // text = upper-cased name
        Column,     // name; outerJoin when marked (+)
        Star,       // name = qualifier parts (may be empty); only inside COUNT(*)
        Unary,      // text = "-", "+", "NOT", "PRIOR"; args[0]
        Binary,     // text = operator ("+", "||", "=", "AND", ...); args[0], args[1]
        Function,   // name, args, distinct, over
        Case,       // args: [operand?] (when, then)* [else]; hasOperand, hasElse
        In,         // args[0] IN (args[1..]) or sub; negated
        Exists,     // sub
        Between,    // args[0] BETWEEN args[1] AND args[2]; negated
        Like,       // args[0] LIKE args[1] [ESCAPE args[2]]; negated
        IsNull,     // args[0]; negated
        Subquery,   // sub
        DateLiteral // text = 'yyyy-mm-dd'
    };
    Kind kind = Null;
    QString text;
    Name name;
    std::vector<ExprPtr> args;
    SelectPtr sub;
    std::unique_ptr<WindowSpec> over;
    bool outerJoin = false;
    bool distinct = false;
    bool negated = false;
    bool hasOperand = false;
    bool hasElse = false;
    bool calledWithParens = false;
    int depth = 1;  // height of the subtree
    int pos = 0;    // offset of the first character in the statement
    int endPos = 0; // offset after the last character
};

struct SelectItem
{
    ExprPtr expr; // null for a star
    bool star = false;
    Name starQualifier; // empty for a bare *
    QString alias;      // as Oracle names it (upper-cased unless quoted); empty when none
};

struct FromItem
{
    enum JoinKind { First, Comma, Inner, Left, Right, Full, Cross };
    JoinKind join = First;
    Name table;    // for a table reference
    SelectPtr sub; // for an inline view
    QString alias;
    ExprPtr on;
    int pos = 0;
};

struct SelectCore
{
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprPtr where;
    ExprPtr startWith;
    ExprPtr connectBy;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    SelectPtr nested; // a parenthesised query used as an operand of a set operation
};

struct CommonTable
{
    QString name;
    QStringList columns;
    SelectPtr select;
};

struct Select
{
    std::vector<CommonTable> with;
    std::vector<SelectCore> cores;
    QStringList setOps; // between cores: "UNION ALL", "UNION", "INTERSECT", "EXCEPT"
    std::vector<OrderItem> orderBy;
};

struct Statement;
using StatementPtr = std::unique_ptr<Statement>;

struct Assignment
{
    QString column;
    ExprPtr value;
};

struct Statement
{
    enum Kind { Query, Insert, Update, Delete, Block, Call, SetRole, Commit, Rollback, NullStatement };
    Kind kind = Query;
    SelectPtr select; // Query; Insert ... SELECT
    Name table;       // Insert, Update, Delete
    QString alias;
    QStringList columns;            // Insert
    std::vector<ExprPtr> values;    // Insert ... VALUES
    std::vector<Assignment> set;    // Update
    ExprPtr where;                  // Update, Delete
    std::vector<StatementPtr> body; // Block
    Name procedure;                 // Call
    std::vector<ExprPtr> args;      // Call
    QString role, password;         // SetRole
    int pos = 0;
};

void forEachExpression(const Select &s, const std::function<void(const Expr &)> &visit);

/// Calls visit on e and on every expression below it: its operands, its window and the
/// expressions of its subquery, at any depth.
inline void forEachExpression(const Expr &e, const std::function<void(const Expr &)> &visit)
{
    visit(e);
    for (const auto &a : e.args)
        if (a)
            forEachExpression(*a, visit);
    if (e.sub)
        forEachExpression(*e.sub, visit);
    if (e.over) {
        for (const auto &p : e.over->partitionBy)
            forEachExpression(*p, visit);
        for (const auto &o : e.over->orderBy)
            forEachExpression(*o.expr, visit);
    }
}

/// Calls visit on every expression of one SELECT of a query (its select list, ON, WHERE, START
/// WITH, CONNECT BY, GROUP BY and HAVING, and below them), and of its inline views and nested
/// query when views is set.
inline void forEachExpression(const SelectCore &c, const std::function<void(const Expr &)> &visit, bool views)
{
    if (views && c.nested)
        forEachExpression(*c.nested, visit);
    for (const auto &it : c.items)
        if (it.expr)
            forEachExpression(*it.expr, visit);
    for (const auto &f : c.from) {
        if (views && f.sub)
            forEachExpression(*f.sub, visit);
        if (f.on)
            forEachExpression(*f.on, visit);
    }
    for (const Expr *e : {c.where.get(), c.startWith.get(), c.connectBy.get(), c.having.get()})
        if (e)
            forEachExpression(*e, visit);
    for (const auto &g : c.groupBy)
        forEachExpression(*g, visit);
}

/// Calls visit on every expression of a query, its common tables, inline views and subqueries
/// included.
inline void forEachExpression(const Select &s, const std::function<void(const Expr &)> &visit)
{
    for (const auto &ct : s.with)
        forEachExpression(*ct.select, visit);
    for (const auto &c : s.cores)
        forEachExpression(c, visit, true);
    for (const auto &o : s.orderBy)
        forEachExpression(*o.expr, visit);
}

} // namespace suitedb::sql
