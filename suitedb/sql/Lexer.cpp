/*
 * Turns SQL text into a flat list of tokens in one pass from left to right. tokenize drops blanks
 * and comments, picks the kind of a token from its first character and a little lookahead, and
 * records where it starts and ends in the source. The list closes with an End token, which the
 * parser's lookahead relies on. Bad input stops the scan with an Error, placed in the text through
 * describePosition.
 */
#include "suitedb/sql/Lexer.h"

#include "suitedb/Error.h"

namespace suitedb::sql {

QString describePosition(const QString &sql, int pos)
{
    int line = 1, col = 1;
    for (int i = 0; i < pos && i < sql.size(); ++i) {
        if (sql[i] == QLatin1Char('\n')) {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(col);
}

// Numbers are written with ASCII digits only: another script's digit is no part of a number.
static bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

static bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
static bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> out;
    const int n = int(sql.size());
    int i = 0;
    // Throws every time, so code after a failed check may rely on the condition, as with end
    // below.
    auto fail = [&](int code, const QString &what, int at) {
        throw Error(code, QStringLiteral("%1 at %2").arg(what, describePosition(sql, at)));
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                fail(1742, QStringLiteral("comment not properly terminated"), i);
            i = end + 2;
            continue;
        }
        Token t;
        t.pos = i;
        if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(sql[j]))
                ++j;
            t.kind = Token::Identifier;
            // Upper-casing can change the length of a text, so positions come from i and j, not
            // from the text.
            t.text = sql.mid(i, j - i).toUpper();
            i = j;
        } else if (c == QLatin1Char('"')) {
            const int end = int(sql.indexOf(QLatin1Char('"'), i + 1));
            if (end < 0)
                fail(1740, QStringLiteral("missing double quote in identifier"), i);
            if (end == i + 1)
                fail(1741, QStringLiteral("illegal zero-length identifier"), i);
            t.kind = Token::QuotedIdentifier;
            // A double quote cannot be escaped inside the name: the next one ends it. The case is
            // kept.
            t.text = sql.mid(i + 1, end - i - 1);
            if (t.text.contains(QChar(0)))
                fail(911, QStringLiteral("invalid character in identifier"), i);
            i = end + 1;
        } else if (c == QLatin1Char('\'')) {
            QString s;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    fail(1756, QStringLiteral("quoted string not properly terminated"), i);
                if (sql[j] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote in the value, so 'it''s' yields it's.
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                s += sql[j++];
            }
            t.kind = Token::String;
            t.text = s;
            i = j + 1;
        } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isAsciiDigit(sql[i + 1]))) {
            int j = i;
            while (j < n && isAsciiDigit(sql[j]))
                ++j;
            // A point followed by another point is left out of the number: 1..n gives 1, two
            // points and N. Both .5 and 5. are taken whole.
            if (j < n && sql[j] == QLatin1Char('.') && !(j + 1 < n && sql[j + 1] == QLatin1Char('.'))) {
                ++j;
                while (j < n && isAsciiDigit(sql[j]))
                    ++j;
            }
            if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-')))
                    ++k;
                // The exponent counts only if a digit follows: 2e3 is one number, but 12e+x gives
                // 12, E, + and X.
                if (k < n && isAsciiDigit(sql[k])) {
                    while (k < n && isAsciiDigit(sql[k]))
                        ++k;
                    j = k;
                }
            }
            t.kind = Token::Number;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && (isIdentPart(sql[i + 1]))) {
            // A bind name may start with a digit, as in :1, and is stored upper-cased without its
            // colon.
            int j = i + 1;
            while (j < n && isIdentPart(sql[j]))
                ++j;
            t.kind = Token::Bind;
            t.text = sql.mid(i + 1, j - i - 1).toUpper();
            i = j;
        } else if (c == QLatin1Char('(')) {
            // "(+)" marks an outer-joined column; blanks may stand inside it.
            int j = i + 1;
            while (j < n && sql[j].isSpace())
                ++j;
            if (j < n && sql[j] == QLatin1Char('+')) {
                int k = j + 1;
                while (k < n && sql[k].isSpace())
                    ++k;
                if (k < n && sql[k] == QLatin1Char(')')) {
                    t.kind = Token::Symbol;
                    t.text = QStringLiteral("(+)");
                    i = k + 1;
                    // The continue below skips the common tail of the loop, so the end is set and
                    // the token stored here.
                    t.endPos = i;
                    out.push_back(t);
                    continue;
                }
            }
            // No marker after all: only the parenthesis is taken, and what was scanned ahead is
            // read again.
            t.kind = Token::Symbol;
            t.text = QStringLiteral("(");
            ++i;
        } else {
            // Symbols take their text from fixed strings, which a token shares without copying.
            static const QString twoChar[] = {
                QStringLiteral("||"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                QStringLiteral("!="), QStringLiteral("^="), QStringLiteral(":="), QStringLiteral("=>")};
            static const QString single[] = {QStringLiteral(")"), QStringLiteral("+"), QStringLiteral("-"),
                                             QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("<"),
                                             QStringLiteral(">"), QStringLiteral("="), QStringLiteral(","),
                                             QStringLiteral("."), QStringLiteral(";")};
            t.kind = Token::Symbol;
            bool matched = false;
            // Two-character operators go first, or <= would come out as < and =. A lone !, ^ or |
            // is in neither table and is an error.
            if (i + 1 < n) {
                for (const QString &op : twoChar) {
                    if (op[0] == c && op[1] == sql[i + 1]) {
                        t.text = op;
                        i += 2;
                        matched = true;
                        break;
                    }
                }
            }
            if (!matched) {
                for (const QString &op : single) {
                    if (op[0] == c) {
                        t.text = op;
                        matched = true;
                        break;
                    }
                }
                if (!matched)
                    fail(911, QStringLiteral("invalid character '%1'").arg(c), i);
                ++i;
            }
        }
        t.endPos = i;
        out.push_back(t);
    }
    Token end;
    end.kind = Token::End;
    // The End token is present even for empty input and sits just past the text.
    end.pos = end.endPos = n;
    out.push_back(end);
    return out;
}

} // namespace suitedb::sql
