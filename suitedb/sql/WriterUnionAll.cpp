// Two SELECTs of a UNION ALL read as one. A report often splits one pass over a table into
// branches that differ only in a filter ("... and h.transferencia = 0" in one branch, "... and
// h.transferencia = 1" in the next) and then groups the lot. SQLite runs each branch as a pass of
// its own; when the branches select the same columns from the same join and their own filters
// can never hold together, one pass with the filters joined by OR gives the same rows.

#include "suitedb/Decimal.h"
#include "suitedb/sql/SqliteWriter_p.h"

#include <optional>

namespace suitedb::sql::writer {

namespace {

// A condition on one column that can be told apart from another without knowing the data.
struct Atom
{
    enum Kind { Equals, IsNull, IsNotNull };
    Kind kind = Equals;
    const Expr *column = nullptr;
    const Expr *literal = nullptr; // for Equals: a number or a non-empty text
};

std::optional<Atom> atomOf(const Expr &e)
{
    if (e.kind == Expr::IsNull && isPlainColumn(*e.args[0]))
        return Atom{e.negated ? Atom::IsNotNull : Atom::IsNull, e.args[0].get(), nullptr};
    if (e.kind != Expr::Binary || e.text != QLatin1String("=") || e.args.size() != 2)
        return std::nullopt;
    const auto isLiteral = [](const Expr &x) {
        // '' is NULL in Oracle, and never equal to anything.
        return x.kind == Expr::Number || (x.kind == Expr::String && !x.text.isEmpty());
    };
    if (isPlainColumn(*e.args[0]) && isLiteral(*e.args[1]))
        return Atom{Atom::Equals, e.args[0].get(), e.args[1].get()};
    if (isPlainColumn(*e.args[1]) && isLiteral(*e.args[0]))
        return Atom{Atom::Equals, e.args[1].get(), e.args[0].get()};
    return std::nullopt;
}

// Whether two literals are different values of the same kind. Texts compare without trailing
// blanks, as a CHAR column compares with them.
bool differentValues(const Expr &a, const Expr &b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == Expr::Number) {
        const auto x = Decimal::parse(a.text), y = Decimal::parse(b.text);
        return x && y && *x != *y;
    }
    const auto trimmed = [](const QString &s) {
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == QLatin1Char(' '))
            --n;
        return QStringView(s).left(n);
    };
    return trimmed(a.text) != trimmed(b.text);
}

// Whether no row can satisfy both conditions.
bool contradict(const Atom &a, const Atom &b)
{
    if (a.column->name.parts != b.column->name.parts)
        return false;
    if (a.kind == Atom::Equals && b.kind == Atom::Equals)
        return differentValues(*a.literal, *b.literal);
    // IS NULL against IS NOT NULL, or against an equality, which a NULL never satisfies.
    return (a.kind == Atom::IsNull) != (b.kind == Atom::IsNull);
}

// Whether one conjunct of `one` fails on every row where all of `other` hold: each of its
// alternatives contradicts one of the other side's column conditions.
bool excludedBy(const std::vector<const Expr *> &one, const std::vector<const Expr *> &other)
{
    std::vector<Atom> known;
    for (const Expr *e : other)
        if (const auto a = atomOf(*e))
            known.push_back(*a);
    if (known.empty())
        return false;
    for (const Expr *conjunct : one) {
        std::vector<const Expr *> alternatives;
        splitOperands(conjunct, QLatin1String("OR"), alternatives);
        bool fails = true;
        for (const Expr *alt : alternatives) {
            const auto a = atomOf(*alt);
            bool contradicted = false;
            for (const Atom &k : known)
                contradicted = contradicted || (a && contradict(*a, k));
            fails = fails && contradicted;
        }
        if (fails)
            return true;
    }
    return false;
}

} // namespace

// Whether no row can satisfy all the conditions of a and all those of b.
bool SqliteWriter::exclusive(const std::vector<const Expr *> &a, const std::vector<const Expr *> &b)
{
    return excludedBy(a, b) || excludedBy(b, a);
}

// Two SELECTs with the same select list and FROM list (as written, subquery numbers aside) and
// conditions of their own that exclude each other become one SELECT: their shared conditions,
// and either branch's own ones. Every row either branch gave is given once, by the branch that
// gave it; only the order of the rows changes, which the caller has made sure does not show.
bool SqliteWriter::mergedBranches(const CoreText &a, const CoreText &b, QString *out)
{
    if (!a.plain || !b.plain || withoutMarks(a.head) != withoutMarks(b.head))
        return false;
    QStringList bText;
    for (const QString &f : b.filters)
        bText << withoutMarks(f);
    std::vector<bool> bShared(size_t(b.filters.size()), false);
    QStringList shared, aOwn, bOwn;
    std::vector<const Expr *> aOwnExprs, bOwnExprs;
    for (qsizetype i = 0; i < a.filters.size(); ++i) {
        const QString text = withoutMarks(a.filters[i]);
        qsizetype j = 0;
        while (j < bText.size() && (bShared[size_t(j)] || bText[j] != text))
            ++j;
        if (j < bText.size()) {
            bShared[size_t(j)] = true;
            shared << a.filters[i];
        } else {
            aOwn << a.filters[i];
            aOwnExprs.push_back(a.exprs[size_t(i)]);
        }
    }
    for (qsizetype j = 0; j < b.filters.size(); ++j) {
        if (!bShared[size_t(j)]) {
            bOwn << b.filters[j];
            bOwnExprs.push_back(b.exprs[size_t(j)]);
        }
    }
    if (aOwn.isEmpty() || bOwn.isEmpty() || !exclusive(aOwnExprs, bOwnExprs))
        return false;
    shared << QStringLiteral("((") + aOwn.join(QStringLiteral(" AND ")) + QStringLiteral(") OR (") +
                  bOwn.join(QStringLiteral(" AND ")) + QStringLiteral("))");
    *out = a.head + QStringLiteral(" WHERE ") + shared.join(QStringLiteral(" AND "));
    return true;
}

} // namespace suitedb::sql::writer
