#pragma once
// The writer of SQLite SQL behind translate(): one class, its parts in SqliteWriter.cpp and the
// Writer*.cpp files of this folder. Used only inside sql/.

#include "suitedb/sql/SqliteWriter.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace suitedb::sql::writer {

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
    // Oracle's CHAR semantics: the length of a CHAR column (whose values are stored padded with
    // blanks), -1 for a text literal, 0 for anything else. Two such operands compare with
    // trailing blanks ignored; a CHAR column and any other text compare as they are.
    int blankPadded = 0;
    QString literal; // a text literal's value
    // When sql is one ORA_DATE_ADD call: its number of arguments, so that "+ n" after it adds an
    // argument instead of nesting another call (date + a + b is one call). 0 otherwise.
    int dateAddArguments = 0;
    // When sql is "CASE WHEN c THEN v END" (one branch, no ELSE, as a pivot's DECODE(d, x, v)
    // gives): c and v, so that an aggregate of it can leave out the other rows (FILTER) instead
    // of being called with their NULLs. Empty otherwise; see oneBranch().
    QString onlyWhen, onlyValue;

    /// The branch of a one-branch CASE, while sql is still that text (a caller that rewrote sql
    /// but copied the rest leaves fields that no longer match).
    bool oneBranch() const
    {
        return !onlyWhen.isEmpty() && sql == QStringLiteral("CASE WHEN ") + onlyWhen +
                                                 QStringLiteral(" THEN ") + onlyValue +
                                                 QStringLiteral(" END");
    }
};

/// The operands of a chain of one binary operator ("AND", "OR"), left to right: a AND b AND c
/// gives a, b, c; anything else is one operand.
inline void splitOperands(const Expr *e, QLatin1String op, std::vector<const Expr *> &out)
{
    if (e->kind == Expr::Binary && e->text == op) {
        splitOperands(e->args[0].get(), op, out);
        splitOperands(e->args[1].get(), op, out);
    } else {
        out.push_back(e);
    }
}

/// A column reference without an outer-join mark.
inline bool isPlainColumn(const Expr &e)
{
    return e.kind == Expr::Column && !e.outerJoin && !e.name.parts.isEmpty();
}

/// The ROWNUM pseudo-column.
inline bool isRownum(const Expr &e)
{
    return e.kind == Expr::Column && e.name.parts.size() == 1 && e.name.parts[0] == QLatin1String("ROWNUM");
}

/// CASE WHEN c THEN v END, remembering its branch (Typed::onlyWhen).
inline Typed oneBranchCase(const QString &when, const QString &value, ColumnType type)
{
    Typed t{QStringLiteral("CASE WHEN ") + when + QStringLiteral(" THEN ") + value + QStringLiteral(" END"),
            type};
    t.onlyWhen = when;
    t.onlyValue = value;
    return t;
}

class SqliteWriter
{
public:
    SqliteWriter(const QString &src, const Catalogue &cat, const QHash<QString, ColumnType> &binds)
        : m_src(src), m_cat(cat), m_bindTypes(binds)
    {
    }

    Translation run(const Statement &st);
    Translation arguments(const std::vector<ExprPtr> &args);

private:
    // The ON conditions of the outer-joined sources of one level, by source index.
    using OuterJoinConditions = std::map<int, std::vector<const Expr *>>;

    const QString &m_src;
    const Catalogue &m_cat;
    const QHash<QString, ColumnType> &m_bindTypes;
    QStringList m_bindOrder;
    int m_counter = 0;
    bool m_hoisting = false;         // a query: deep IN subqueries may move to its WITH list
    bool m_rownumAllowed = false;    // the level being translated may turn ROWNUM into LIMIT
    bool m_rownumSelectable = false; // the select list of a level that does not group is written
    // The ORDER BY of the single level being translated, which a ROWNUM limit must come before,
    // and whether that level wrote it itself.
    const std::vector<OrderItem> *m_limitOrder = nullptr;
    bool m_limitOrdered = false;
    int m_inDepth = 0;
    QStringList m_hoisted;
    // Subqueries are written as "(" kOpen id kOpenEnd ... kClose ")" while the statement is
    // built up from pieces; finish() takes the marks out and records where each one lies.
    // May a subquery be reused: not at all, yes, or yes with its table read as a query apart.
    enum class Reuse : char { No, Yes, Apart };
    std::vector<Reuse> m_marks; // by id
    int m_volatileReads = 0;    // calls written so far that read the clock or package state

    // Which select-list items of an inline view its reader uses; the others are written as NULL
    // (still translated, for their errors and types), so that SQLite does not compute them for
    // every row. names (for the first SELECT of the view) is the set of column names the
    // enclosing level mentions; kept records the decision by position for the other branches.
    struct ColumnUse
    {
        const QSet<QString> *names = nullptr;
        std::vector<bool> kept;
        // The reader groups the view's rows (and numbers none of them): neither their order nor
        // which branch of a UNION ALL gave them can show in its result.
        bool unordered = false;
    };
    ColumnUse *m_viewColumnUse = nullptr;             // for the next select(): the inline view's
    ColumnUse *m_coreColumnUse = nullptr;             // for the next core(): its branch's
    const QSet<QString> *m_levelOrderNames = nullptr; // for the next core(): names in its ORDER BY

    // One SELECT of a UNION ALL as written by core(), for merging it with its neighbour (see
    // mergedBranches).
    struct CoreText
    {
        // Its rows are those of its FROM list that pass its WHERE, one result row each: it does
        // not group, aggregate, limit, number its rows or compute analytic functions.
        bool plain = false;
        QString head;                    // "SELECT ... FROM ..."
        QStringList filters;             // its WHERE conjuncts, each written "(...)"
        std::vector<const Expr *> exprs; // the same conjuncts as parsed
    };
    CoreText *m_coreText = nullptr; // for the next core(): where to describe what it wrote

    [[noreturn]] void fail(int code, const QString &what, int pos) const;

    // Statements and their subqueries (SqliteWriter.cpp).
    QString marked(const QString &body, Reuse reuse);
    static Reuse ownLevelReuse(const Select &s);
    static Reuse ownLevelReuse(const SelectCore &c);
    // How a query (a Select or a SelectCore) translated since `reads` was counted may be reused:
    // not at all when it read the clock or package state.
    template <typename Query> Reuse reuseOf(const Query &q, int reads) const
    {
        return reads == m_volatileReads ? ownLevelReuse(q) : Reuse::No;
    }
    void noteStoredCall(const FunctionInfo &fi);
    void finish(Translation &t) const;
    static QString withoutMarks(const QString &sql);
    QString hoist(const Select &sub, QList<Column> *cols);
    Source tableSource(const Name &name, const QString &alias, QString *sqlRef, int pos);
    ColumnType columnType(const Source &s, const QString &col) const;
    Typed fitted(const Typed &value, const Source &s, const QString &col, const QStringList &tableParts);
    QString insert(const Statement &st);
    QString update(const Statement &st);
    QString remove(const Statement &st);

    // Queries, their scopes and column resolution (WriterQueries.cpp).
    QString select(const Select &s, Scope *parent, QList<Column> *outCols);
    QString orderItem(const OrderItem &o, Scope &scope, const QList<Column> &resultCols);
    static QString orderSuffix(const QString &e, const OrderItem &o);
    QString fromItemSql(const FromItem &f, Scope *outer, Source *src);
    QString aliasSql(const SelectCore &c, const Scope &scope, size_t i) const;
    static int sourceOf(const Scope &scope, const Name &n);
    static bool ambiguous(const Scope &scope, const QString &col);
    static bool isAggregateName(const QString &name);
    static const Expr *findCall(const Expr &e, bool (*match)(const Expr &));
    static const Expr *findAggregate(const Expr &e);
    static const Expr *findAnalytic(const Expr &e);
    QString groupKey(const Expr &e, const Scope &scope) const;
    void checkGrouped(const Expr &e, const Scope &scope, const QSet<QString> &grouped, bool hasGroupBy) const;
    QString core(const SelectCore &c, Scope *outer, QList<Column> *outCols, Scope *scopeOut);
    static void mentionedNames(const Expr &e, QSet<QString> &out);
    static void mentionedNames(const SelectCore &c, QSet<QString> &out);
    static bool mayDropColumns(const Select &s);
    static bool readerIgnoresOrder(const SelectCore &c, const QSet<QString> &mentioned);
    static bool aggregates(const SelectCore &c);

    // Branches of a UNION ALL read once (WriterUnionAll.cpp).
    static bool mergedBranches(const CoreText &a, const CoreText &b, QString *out);
    static bool exclusive(const std::vector<const Expr *> &a, const std::vector<const Expr *> &b);
    static bool rownumLimit(const Expr &e, qint64 *limit);
    static bool mayHoldWideNumbers(const Source &s, const QString &col);
    static int fixedCharLength(const Source &s, const QString &col);
    Typed columnRef(const Expr &e, Scope &scope);

    // Oracle's (+) outer joins (WriterOuterJoins.cpp).
    static void splitConjuncts(const Expr *e, std::vector<const Expr *> &out);
    static void columnRefs(const Expr *e, std::vector<const Expr *> &out);
    static bool containsOr(const Expr &e);
    int outerJoinedSource(const SelectCore &c, const Expr &conjunct, const Scope &scope) const;
    QString outerJoinFrom(const SelectCore &c, Scope &scope, const std::vector<QString> &itemSql,
                          const OuterJoinConditions &onConds);

    // CONNECT BY row generators (WriterConnectBy.cpp).
    QString connectBySource(const SelectCore &c, const QString &srcSql, Scope &scope);

    // Expressions and their types (WriterExpressions.cpp).
    QString condition(const Expr &e, Scope &scope);
    static Typed convert(const Typed &v, ColumnType to);
    static void unify(Typed &a, Typed &b);
    static void blankPaddedComparison(Typed &a, Typed &b);
    static QString asText(const Typed &t);
    static Typed numeric(const Typed &t);
    Typed bind(const Expr &e);
    Typed numberLiteral(const Expr &e);
    Typed expr(const Expr &e, Scope &scope);
    static bool membershipCandidate(const SelectCore &c);
    QString existsProbe(const SelectCore &c, Scope &scope);
    static void chainTerms(const Expr &e, bool additive, std::vector<const Expr *> &terms, QStringList &ops);
    Typed binary(const Expr &e, Scope &scope);
    void mustCompare(const Typed &a, const Typed &b, int pos) const;
    static QString typeName(ColumnType t);
    static Typed sumOfTerms(const std::vector<Typed> &terms, const QStringList &ops);
    static bool ordersInDecimal(const Typed &a, const Typed &b);
    Typed arithmetic(const char *fn, const Typed &a, const Typed &b);
    QString windowSql(const WindowSpec &w, Scope &scope);

    // Function calls, through a table of rewrites by name (WriterFunctions.cpp).
    struct FunctionRewrite;
    static const QHash<QString, FunctionRewrite> &functionRewrites();
    void arity(const Expr &e, size_t lo, size_t hi);
    Typed function(const Expr &e, Scope &scope);
    static bool sameOnEveryRow(const Expr &e);
};

} // namespace suitedb::sql::writer
