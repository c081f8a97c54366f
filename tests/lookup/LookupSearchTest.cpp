// What the dialogs write into statements: comparisons, bound values, quoted names, case modes.
#include "lookup/LookupSearch.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Checks the text the lookup dialogs put into statements, without a database: predicate turns a
// comparison name and typed text into a condition and a bound value, columnExpression and
// caseValue apply the same case mode to both sides, and the rewrite functions place the results
// after marker lines in the statement.
TEST(Predicado, NineComparisonsAndNothingElse)
{
    struct Case
    {
        const char *op;
        const char *typed;
        const char *comparison;
        const char *value;
    };
    // Blanks and control characters are cut from both ends but kept inside, so "a b " with
    // Finalizado gives %a b. Typed wildcards are not escaped: 50%_ becomes %50%_%. The operators
    // bind the text without adding a pattern.
    const Case cases[] = {
        {"Contendo", " ab\t", "LIKE :VALOR", "%ab%"},
        {"Iniciado",
         "\x01"
         "ab",
         "LIKE :VALOR", "ab%"},
        {"Finalizado", "a b ", "LIKE :VALOR", "%a b"},
        {"=", "1", "= :VALOR", "1"},
        {"<", "1", "< :VALOR", "1"},
        {"<=", "1", "<= :VALOR", "1"},
        {">", "1", "> :VALOR", "1"},
        {">=", "1", ">= :VALOR", "1"},
        {"<>", "'; drop table x; --", "<> :VALOR", "'; drop table x; --"},
        {"Contendo", "50%_", "LIKE :VALOR", "%50%_%"},
    };
    for (const Case &c : cases) {
        const lookup::Predicate p = lookup::predicate(QString::fromUtf8(c.op), QString::fromUtf8(c.typed));
        EXPECT_EQ(p.comparison.toStdString(), c.comparison) << c.op;
        EXPECT_EQ(p.value.toStdString(), c.value) << c.op;
    }
    // Names must match exactly, including case; anything else throws instead of reaching the
    // statement.
    for (const char *refused : {"contendo", "LIKE", "= 1 or 1 = 1 --", "", "!="})
        EXPECT_THROW(lookup::predicate(QString::fromUtf8(refused), QStringLiteral("x")),
                     std::invalid_argument)
            << refused;
}

TEST(Predicado, CaseModesFollowUnicodeAndNamesAreQuoted)
{
    using lookup::CaseMode;
    EXPECT_EQ(lookup::caseValue(QStringLiteral("joão ωmega"), CaseMode::Upper), "JOÃO ΩMEGA");
    EXPECT_EQ(lookup::caseValue(QStringLiteral("ÁVILA"), CaseMode::Lower), "ávila");
    EXPECT_EQ(lookup::caseValue(QStringLiteral("Ávila"), CaseMode::Identical), "Ávila");
    EXPECT_EQ(lookup::columnExpression(QStringLiteral("Descrição"), CaseMode::Upper), "UPPER(\"Descrição\")");
    // A quote inside a name is doubled, so a"b stays one identifier.
    EXPECT_EQ(lookup::columnExpression(QStringLiteral("a\"b"), CaseMode::Lower), "LOWER(\"a\"\"b\")");
    EXPECT_EQ(lookup::columnExpression(QStringLiteral("x"), CaseMode::Identical), "\"x\"");
}

TEST(Predicado, RewritesKeepOneConditionAndTheOrderPart)
{
    db::Strings lines(QStringList{"SELECT * FROM (", "select 1 a from dual", ")", lookup::WhereAnchor,
                                  lookup::OrderAnchor, "ORDER BY \"A\""});
    lookup::rewriteCondition(lines, QStringLiteral("WHERE \"A\" = :VALOR"));
    // The second call replaces the line after the anchor rather than adding another, so repeated
    // searches keep a single condition.
    lookup::rewriteCondition(lines, QStringLiteral("WHERE \"A\" <> :VALOR"));
    EXPECT_EQ(lines.lines().mid(3), (QStringList{lookup::WhereAnchor, "WHERE \"A\" <> :VALOR",
                                                 lookup::OrderAnchor, "ORDER BY \"A\""}));
    lookup::rewriteOrder(lines, QStringLiteral("B"));
    // Index 5 is the order anchor, and the condition at index 4 is untouched.
    EXPECT_EQ(lines.lines().mid(5), (QStringList{lookup::OrderAnchor, "ORDER BY \"B\""}));
    EXPECT_EQ(lines.lines().at(4), "WHERE \"A\" <> :VALOR");
}

} // namespace
