#pragma once
// Writes parsed Oracle-dialect statements as SQLite SQL, using the declared column types of
// the schemas to reproduce Oracle's typed behaviour.

#include "suitedb/Types.h"
#include "suitedb/sql/Ast.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace suitedb::sql {

/// A table or view as the translator sees it.
struct TableInfo
{
    QString sqlRef;        // how SQLite names it, e.g. "ZELTO_FIN"."CONTA_CORRENTE" or "temp"."CLAUSULA_IN"
    QList<Column> columns; // upper-cased names and declared kinds
    QStringList declared;  // declared type of each column ("NUMBER(15,2)", "VARCHAR2(40)"); may be empty
};

/// A stored function callable from SQL.
struct FunctionInfo
{
    QString sqlName; // the name registered on the SQLite connection
    ColumnType type = ColumnType::Unknown;
};

/// What the translator needs to know about the database.
class Catalogue
{
public:
    virtual ~Catalogue() = default;
    /// Looks a table or view up by its (upper-cased) name parts: [schema,] table.
    virtual bool table(const QStringList &parts, TableInfo *out) const = 0;
    /// Looks a stored function up by its dotted upper-case name ("ZELTO.PERMISSAO_EMPRESA").
    virtual bool function(const QString &dottedName, FunctionInfo *out) const = 0;
};

/// A query in parentheses in a translated statement: an inline view (DUAL too), a scalar, IN or
/// EXISTS subquery, a common table's query, or one the writer adds around them.
struct SubqueryRange
{
    qsizetype begin = 0, end = 0; // its text in Translation::sql, between the parentheses
    int parent = -1;              // the subquery it lies in (index into Translation::subqueries)
    std::vector<int> children;    // the subqueries directly in it, in text order
    /// Its own level groups (GROUP BY or SELECT DISTINCT) or computes analytic functions, and
    /// nothing in it reads the clock or package state: its rows depend only on the data, the bound
    /// values and the session's state.
    bool reusable = false;
    /// When reusable: it computes analytic functions, and its table is read as a query apart,
    /// which SQLite keeps out of the reading query's join as it kept the subquery itself.
    bool apart = false;
    QString shape;     // when reusable: its text with the bound values named (":NAME")
    QStringList names; // when reusable: the names of the bound values it reads, sorted
};

/// A statement ready for SQLite.
struct Translation
{
    QString sql;
    QStringList bindNames;                 // bindNames[i] is bound to ?(i+1)
    QList<Column> columns;                 // result columns of a query, as Oracle names them
    bool query = false;                    // it only reads: a query, or the arguments of a call
    std::vector<SubqueryRange> subqueries; // in the order they open in sql
};

/// The SQLite text of a query or DML statement (not blocks, calls, SET ROLE).
/// bindTypes gives the kind of each bound value by upper-cased name (absent: unknown).
/// Throws Error for constructs the stand-in does not reproduce.
Translation translate(const Statement &st, const QString &sourceText, const Catalogue &catalogue,
                      const QHash<QString, ColumnType> &bindTypes);

/// "SELECT e1, e2, ..." evaluating procedure arguments.
Translation translateArguments(const std::vector<ExprPtr> &args, const QString &sourceText,
                               const Catalogue &catalogue, const QHash<QString, ColumnType> &bindTypes);

/// Kind of a declared SQL type ("NUMBER(15,2)" -> Number, "VARCHAR2(40)" -> Text, "DATE" -> Date).
ColumnType columnTypeFromDeclared(const QString &declared);

/// The SQLite function name of a stored function: dots become double underscores.
QString sqlFunctionName(const QString &dottedName);

} // namespace suitedb::sql
