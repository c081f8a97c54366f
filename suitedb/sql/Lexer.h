#pragma once
// Splits Oracle-dialect statement text into tokens.

#include <QString>
#include <vector>

namespace suitedb::sql {

struct Token
{
    enum Kind { Identifier, QuotedIdentifier, String, Number, Bind, Symbol, End };
    Kind kind = End;
    QString text; // identifiers upper-cased; quoted identifiers, strings and binds as written
    int pos = 0;
    int endPos = 0;
};

/// Tokenises a statement. Throws Error (ORA-00911/ORA-01756) naming the position on bad input.
std::vector<Token> tokenize(const QString &sql);

/// "line L, column C" of an offset, for error messages.
QString describePosition(const QString &sql, int pos);

} // namespace suitedb::sql
