/*
 * Builds the pieces of a lookup search and splices them into a statement held as lines. A
 * comparison word becomes a LIKE or operator test whose value travels in a bound parameter, while
 * the column name is quoted and, if asked, wrapped in a case function. The two rewrite functions
 * edit a copy of the lines, find their place by the anchor comments and assign the copy back.
 * splitTopLevel works on plain text instead and reports where the clauses begin.
 */
#include "lookup/LookupSearch.h"

#include <QApplication>
#include <QCursor>
#include <stdexcept>

namespace lookup {

QStringList comparisons()
{
    // predicate compares these texts exactly, case included, so an entry changed only here would
    // end in its exception.
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QString quotedName(const QString &name)
{
    QString inner = name;
    // Doubling keeps an embedded quote from ending the identifier early: A"B becomes "A""B".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString trimBlanks(const QString &text)
{
    int from = 0, to = int(text.size());
    // Tabs and line breaks count as blanks here, but a no-break space (0xA0) is kept.
    while (from < to && text[from].unicode() <= 0x20)
        ++from;
    while (to > from && text[to - 1].unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

Predicate predicate(const QString &operador, const QString &valor)
{
    const QString value = trimBlanks(valor);
    const QString param = QLatin1Char(':') + ValueParam;
    const QString like = QStringLiteral("LIKE ") + param;
    // The wildcards belong to the bound value, not to the statement: "Contendo" with ab gives LIKE
    // :VALOR and %ab%.
    if (operador == QLatin1String("Contendo"))
        return {like, QLatin1Char('%') + value + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {like, value + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {like, QLatin1Char('%') + value};
    static const QStringList operators{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                       QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    // Unlike the value, the operator becomes part of the statement text, so nothing outside this
    // list may pass.
    if (!operators.contains(operador))
        throw std::invalid_argument(
            QStringLiteral("Comparação de pesquisa desconhecida: \"%1\". Use Iniciado, Finalizado, "
                           "Contendo, =, <, <=, >, >= ou <>.")
                .arg(operador)
                .toStdString());
    return {operador + QLatin1Char(' ') + param, value};
}

QString columnExpression(const QString &column, CaseMode mode)
{
    const QString quoted = quotedName(column);
    // The value has to go through caseValue with the same mode; otherwise UPPER("C") would be
    // compared with text that still holds small letters.
    switch (mode) {
    case CaseMode::Upper:
        return QStringLiteral("UPPER(") + quoted + QLatin1Char(')');
    case CaseMode::Lower:
        return QStringLiteral("LOWER(") + quoted + QLatin1Char(')');
    case CaseMode::Identical:
        break;
    }
    return quoted;
}

QString caseValue(const QString &typed, CaseMode mode)
{
    switch (mode) {
    case CaseMode::Upper:
        return typed.toUpper();
    case CaseMode::Lower:
        return typed.toLower();
    case CaseMode::Identical:
        break;
    }
    return typed;
}

int lastLineContaining(const db::Strings &lines, const QString &text)
{
    for (int i = lines.Count() - 1; i >= 0; --i)
        if (lines[i].contains(text))
            return i;
    return -1;
}

void rewriteCondition(db::Strings &lines, const QString &condition)
{
    QStringList l = lines.lines();
    int w = lastLineContaining(lines, WhereAnchor);
    const int o = lastLineContaining(lines, OrderAnchor);
    if (w < 0) {
        // No anchor: the condition goes before the order part, or at the end.
        w = o >= 0 ? o : int(l.size());
    } else if (o > w) {
        l.erase(l.begin() + w, l.begin() + o);
    } else {
        l.removeAt(w);
    }
    l.insert(w, WhereAnchor);
    l.insert(w + 1, condition);
    lines.Assign(l);
}

void rewriteOrder(db::Strings &lines, const QString &column)
{
    QStringList l = lines.lines();
    const int o = lastLineContaining(lines, OrderAnchor);
    // The erase runs to the end, so nothing that must survive may stand below the order anchor.
    if (o >= 0)
        l.erase(l.begin() + o, l.end());
    l << OrderAnchor << QStringLiteral("ORDER BY ") + quotedName(column);
    lines.Assign(l);
}

namespace {

bool wordChar(QChar c)
{
    // Counting these signs as letters keeps names such as WHERE_ID or ORDER# from being taken for
    // keywords.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Whether `word` stands at `i` as a whole word (case-insensitive).
bool wordAt(const QString &text, int i, QLatin1StringView word)
{
    if (i > 0 && wordChar(text[i - 1]))
        return false;
    // Near the end of the text mid returns fewer characters, so the comparison fails without a
    // separate range check.
    if (text.mid(i, int(word.size())).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const int end = i + int(word.size());
    return end >= text.size() || !wordChar(text[end]);
}

} // namespace

StatementSplit splitTopLevel(const QString &text)
{
    StatementSplit split;
    int depth = 0;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literal or quoted name; a doubled quote stays inside.
            for (++i; i < n; ++i) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const int close = int(text.indexOf(QStringLiteral("*/"), i + 2));
            // Stops on the closing slash, which the loop then steps over; an unclosed comment
            // swallows the rest of the text.
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Without the floor at 0, a stray closing parenthesis would make the depth negative
            // and hide later keywords.
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && split.where < 0 && split.orderBy < 0 &&
                   wordAt(text, i, QLatin1StringView("where"))) {
            split.where = i;
            i += 4;
        } else if (depth == 0 && split.orderBy < 0 && wordAt(text, i, QLatin1StringView("order"))) {
            // At least one space must part the two words. For "ORDER  BY" at 20 with two spaces, j
            // reaches 27, orderBy is 20 and orderByEnd is 29.
            int j = i + 5;
            while (j < n && text[j].isSpace())
                ++j;
            if (j > i + 5 && wordAt(text, j, QLatin1StringView("by"))) {
                split.orderBy = i;
                split.orderByEnd = j + 2;
                i = j + 1;
            }
        }
    }
    return split;
}

WaitCursor::WaitCursor()
{
    // Qt stacks override cursors, so nested instances work as long as each one restores exactly
    // once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace lookup
