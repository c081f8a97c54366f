#pragma once
// Parses Oracle-dialect statements into the syntax tree.

#include "suitedb/sql/Ast.h"

#include <QString>

namespace suitedb::sql {

/// Parses one statement (a query, DML, an anonymous block, SET ROLE, COMMIT or ROLLBACK).
/// Throws Error naming the line and column of the first token it cannot accept.
StatementPtr parseStatement(const QString &sql);

/// Upper-cased source text of an expression with blanks removed: the column name Oracle gives
/// a select item without alias.
QString expressionLabel(const QString &sql, const Expr &e);

} // namespace suitedb::sql
