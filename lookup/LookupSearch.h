#pragma once
// What the lookup dialogs write into their statements: quoted names, the search condition, the
// order clause, the anchors they are placed at, and the wait cursor around database work.

#include "platform/db/Strings.h"

#include <QString>
#include <QStringList>

namespace lookup {

/// Anchor comment lines of a rewritable statement.
inline const QString WhereAnchor = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderAnchor = QStringLiteral("/* Clausula ORDER BY */");
/// The bound parameter that carries the typed value.
inline const QString ValueParam = QStringLiteral("VALOR");

/// The comparisons offered, in the order of the 3.1-style lists.
QStringList comparisons();

/// A name written into a statement as a quoted identifier, embedded double quotes doubled.
QString quotedName(const QString &name);

/// Text trimmed of leading and trailing blanks and control characters.
QString trimBlanks(const QString &text);

/// The comparison part of a search condition and the value bound to it.
struct Predicate
{
    QString comparison; ///< "LIKE :VALOR", "= :VALOR", ...
    QString value;      ///< the string bound to VALOR
};

/// Turns a comparison text ("Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=",
/// "<>") and a typed value into the condition's comparison part and bound value. Any other
/// comparison text throws std::invalid_argument.
Predicate predicate(const QString &operador, const QString &valor);

/// Case modes of the search panel.
enum class CaseMode { Upper, Lower, Identical };

/// The searched column under a case mode: UPPER("C"), LOWER("C") or "C".
QString columnExpression(const QString &column, CaseMode mode);
/// The typed value under a case mode, converted with the same Unicode rules as the database's
/// UPPER and LOWER.
QString caseValue(const QString &typed, CaseMode mode);

/// Index of the last line holding `text`, or -1.
int lastLineContaining(const db::Strings &lines, const QString &text);

/// Replaces what lies between the WHERE anchor and the ORDER BY anchor by `condition`, keeping
/// the anchors and everything from the ORDER BY anchor on.
void rewriteCondition(db::Strings &lines, const QString &condition);
/// Drops the ORDER BY anchor and every line after it, then adds the anchor and an order line
/// for `column`, ascending.
void rewriteOrder(db::Strings &lines, const QString &column);

/// A statement split at its top-level WHERE and ORDER BY keywords (whole words outside
/// literals, comments, quoted names and parentheses). Positions are -1 when absent.
struct StatementSplit
{
    int where = -1;
    int orderBy = -1;
    int orderByEnd = -1; ///< just after "by"
};
StatementSplit splitTopLevel(const QString &text);

/// Sets the hourglass cursor for its lifetime; the previous cursor comes back on every path.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace lookup
