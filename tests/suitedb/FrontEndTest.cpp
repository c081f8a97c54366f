// The Oracle-dialect front end, checked by running statements on a small fixture.

#include "Fixture.h"

#include <QRegularExpression>

using namespace suitedb;
using namespace suitedb::test;

namespace {

// One statement with its bind values and the rows it must give. The rows are kept as the text that
// render() produces, so a single string comparison covers values, NULLs, column order and row
// order.
struct QueryCase
{
    // Shown through SCOPED_TRACE when a check fails, which is how a failing entry is found in the
    // table.
    const char *name;
    const char *sql;
    // Bind values by name, without the colon. An empty list means that the statement has no
    // variables.
    Params params;
    // Columns are separated by '|' and rows by ';', and NULL is written <null>. For example
    // "1|100;3|<null>" is two rows of two columns, the last value being NULL.
    const char *expected; // rendered rows
};

// The database and the session are built once and shared by the tests of the suite, so a test must
// leave the rows of the common tables as it found them. Tests that alter existing tables build a
// database of their own, and tests that change session settings or read translation counters open
// their own session.
class FrontEnd : public ::testing::Test
{
protected:
    // googletest calls this once before the first test of the suite, not before each test, so
    // changes made by one test are visible to the next.
    static void SetUpTestSuite()
    {
        s_db = makeFixtureDatabase();
        s_session = adminSession(s_db);
    }
    static void TearDownTestSuite()
    {
        // The session works on the database, so it is released before the suite gives up its
        // reference to that database.
        s_session.reset();
        s_db.reset();
    }
    static std::shared_ptr<Database> s_db;
    static std::unique_ptr<Session> s_session;
};
// Static members that are only declared in the class need one definition outside it, or the
// program does not link.
std::shared_ptr<Database> FrontEnd::s_db;
std::unique_ptr<Session> FrontEnd::s_session;

// QueriesReturnOracleResults runs each entry once.
// StatementCacheTranslatesOnceAndGivesTheSameResults runs it three more times with a comment line
// appended, so an entry must be a single statement that changes nothing and gives the same rows on
// every run. In "chained outer joins", for instance, b.v / 100 turns 100, 200 and 300 into the ids
// 1, 2 and 3 of t_a, and the third gives <null> because that row has no nome.
const QueryCase kQueries[] = {
    // (+) outer joins
    {"outer join keeps unmatched rows",
     "select a.id, b.v from zelto_fin.t_a a, zelto_fin.t_b b where b.a_id(+) = a.id order by a.id, b.v",
     {},
     "1|100;1|200;2|300;3|<null>;4|<null>"},
    {"outer join with a constant predicate goes into ON",
     "select a.id, b.v from zelto_fin.t_a a, zelto_fin.t_b b where b.a_id (+) = a.id and b.kind(+) = 'X' "
     "order by a.id",
     {},
     "1|100;2|<null>;3|<null>;4|<null>"},
    {"outer-joined table listed first is joined after the tables its ON names",
     "select a.id, b.v from zelto_fin.t_b b, zelto_fin.t_a a where b.a_id(+) = a.id and b.kind(+) = 'Y' "
     "order by 1",
     {},
     "1|200;2|300;3|<null>;4|<null>"},
    {"a predicate without (+) on the outer table stays a filter",
     "select a.id, b.v from zelto_fin.t_a a, zelto_fin.t_b b where b.a_id(+) = a.id and b.v > 150 order by 1",
     {},
     "1|200;2|300"},
    {"chained outer joins",
     "select a.id, b.v, c.nome from zelto_fin.t_a a, zelto_fin.t_b b, zelto_fin.t_a c "
     "where b.a_id(+) = a.id and c.id(+) = b.v / 100 and a.id < 3 order by 1, 2",
     {},
     "1|100|Abc;1|200|abd;2|300|<null>"},
    // CONNECT BY row generators
    {"level generator", "select level from dual connect by level <= 3", {}, "1;2;3"},
    {"root row returned at level 1 whatever the condition",
     "select level l from dual connect by level <= 0",
     {},
     "1"},
    {"day generator over bound dates",
     "select (e.x + level - 1) dia from (select min(:d1) x, max(:d2) y from dual a) e connect by level <= "
     "ceil(y-x)+1",
     {{"d1", QDate(2024, 2, 27)}, {"d2", QDate(2024, 3, 1)}},
     "2024-02-27;2024-02-28;2024-02-29;2024-03-01"},
    {"WITH inside an inline view",
     "select count(*) from (with dias as (select level n from dual connect by level <= 5) select n from dias "
     "where n > 2) r",
     {},
     "3"},
    // DECODE, NVL, ''
    {"DECODE matches NULL with NULL",
     "select decode(null, null, 'n', 'x'), decode(1, null, 'n', 'x') from dual",
     {},
     "n|x"},
    {"DECODE compares numbers by value and defaults to NULL",
     "select decode(2.0, 2, 'two'), decode(3, 2, 'two') from dual",
     {},
     "two|<null>"},
    {"DECODE converts a text search to the number of its operand",
     "select id from zelto_fin.t_a where id = decode(nvl(:k, '0'), '0', id, :k) order by id",
     {{"k", QStringLiteral("2")}},
     "2"},
    {"empty string literal is NULL",
     "select nvl('', 'vazio'), decode('', null, 'nulo') from dual",
     {},
     "vazio|nulo"},
    {"empty string bound is NULL", "select nvl(:p, 'vazio') from dual", {{"p", QStringLiteral("")}}, "vazio"},
    // Concatenation and number text
    {"|| treats NULL as empty text", "select 'a' || null || 'b', null || null from dual", {}, "ab|<null>"},
    {"numbers become text as Oracle writes them",
     "select 'x' || 5.0, 'x' || (0.1 + 0.2), 'x' || -0.5, 'x' || 1234567.25, 'x' || -12 || null, 7 || '', "
     "9223372036854775807 || 'é' from dual",
     {},
     "x5|x.3|x-.5|x1234567.25|x-12|7|9223372036854775807é"},
    {"TO_CHAR with mask 09 keeps a blank for the sign",
     "select '(' || to_char(5, '09') || ')', to_char(-5, '09'), to_char(123, '09'), to_char(1234.5, "
     "'FM9G990D00') from dual",
     {},
     "( 05)|-05|###|1,234.50"},
    {"division is not integer division", "select 7/2, 6/3 from dual", {}, "3.5|2"},
    {"TRUNC and CEIL of numbers",
     "select trunc(-2.7), trunc(2.789, 2), ceil(2.1), ceil(-2.1), round(2.675, 2) from dual",
     {},
     "-2|2.78|3|-2|2.68"},
    {"TRUNC of a date drops the time",
     "select trunc(dia), dia from zelto_fin.t_a where id = 2",
     {},
     "2023-03-16|2023-03-16 12:00:00"},
    // Money sums
    {"ten times 0.10 sums to exactly 1", "select sum(valor) from zelto_fin.t_m where grupo = 1", {}, "1"},
    {"a sum that cancels is exactly zero", "select sum(valor) from zelto_fin.t_m where grupo = 2", {}, "0"},
    {"SUM of nothing but NULL is NULL", "select sum(valor) from zelto_fin.t_m where grupo = 3", {}, "<null>"},
    {"analytic running sum of earlier rows",
     "select dia, nvl(sum(valor) over (partition by grupo order by dia rows between unbounded preceding and "
     "1 preceding), 0) s "
     "from (select grupo, dia, sum(valor) valor from zelto_fin.t_m where grupo = 2 group by grupo, dia) "
     "order by dia",
     {},
     "2023-03-15|0;2023-03-16|0.3"},
    // Ordering, LIKE, UPPER
    {"NULLs last when ascending", "select nome from zelto_fin.t_a order by nome", {}, "Abc;abd;ação;<null>"},
    {"NULLs first when descending",
     "select nome from zelto_fin.t_a order by nome desc",
     {},
     "<null>;ação;abd;Abc"},
    {"LIKE is case-sensitive", "select id from zelto_fin.t_a where nome like 'a%' order by id", {}, "2;4"},
    {"LIKE with an escape character",
     "select count(*) from dual where 'a_b' like 'a\\_b' escape '\\'",
     {},
     "1"},
    {"UPPER and LOWER know accented letters", "select upper('ação'), lower('ÇÃO') from dual", {}, "AÇÃO|ção"},
    // Dates and clock
    {"date plus number is a date, date minus date a number",
     "select :d + 1, :d - to_date('2024-01-01', 'YYYY-MM-DD'), :d + 0.5 from dual",
     {{"d", QDate(2024, 1, 31)}},
     "2024-02-01|30|2024-01-31 12:00:00"},
    {"SYSDATE does not move within a statement",
     "select count(distinct sysdate) from zelto_fin.t_m",
     {},
     "1"},
    {"USER is the logged-in user", "select user \"USER\" from dual", {}, "ADMIN"},
    // Names, packages, DML without FROM
    {"package function without parentheses", "select zelto.pkg_zelto.get_empresa empresa from dual", {}, "0"},
    {"company permission function",
     "select codigo_empresa from zelto_fis.empresa e where zelto.permissao_empresa(e.codigo_empresa) = 1 "
     "order by 1",
     {},
     "1;2;3"},
    {"a bind name used twice takes one value", "select :x + :X from dual", {{"x", 4}}, "8"},
    {"text bound against a number column is converted",
     "select nome from zelto_fin.t_a where id = :id",
     {{"id", QStringLiteral("1")}},
     "Abc"},
    {"IN with a subquery over the permitted companies",
     "select razao_social from zelto_fis.empresa where empresa.codigo_empresa in (select codigo_empresa from "
     "zelto.empresas_permitidas) "
     "and codigo_empresa > 1 order by 1",
     {},
     "Ação Ltda;beta indústria"},
    {"UNION ALL with ORDER BY of an inline view",
     "select /*PRG #1 */ * from( select id, nome from zelto_fin.t_a where id < 3 union all select 0, "
     "'<Todas>' from dual )order by nome",
     {},
     "0|<Todas>;1|Abc;2|abd"},
    {"text functions with Oracle's edge rules",
     "select substr('abcdef', -2), substr('abc', 0, 2), length(''), instr('abcabc', 'c', 1, 2), lpad('7', 3, "
     "'0'), replace('a-b', '-') "
     "from dual",
     {},
     "ef|ab|<null>|6|007|ab"},
    {"MOD keeps the sign of the dividend", "select mod(-7, 3), mod(7, 0) from dual", {}, "-1|7"},
    {"date functions",
     "select to_char(dia, 'DD/MM/YYYY HH24:MI'), add_months(to_date('31/01/2024', 'DD/MM/YYYY'), 1) from "
     "zelto_fin.t_a "
     "where id = 2",
     {},
     "16/03/2023 12:00|2024-02-29"},
    {"MINUS and UNION",
     "select x.* from (select id from zelto_fin.t_a union select 9 from dual minus select 1 from dual) x "
     "order by 1",
     {},
     "2;3;4;9"},
    {"CASE and BETWEEN",
     "select case when id between 2 and 3 then 'mid' else 'out' end from zelto_fin.t_a order by id",
     {},
     "out;mid;mid;out"},
    // Inline view columns that the reader mentions only in a subquery, a window or ORDER BY are
    // still computed; DISTINCT and UNION views keep every column.
    {"inline view columns read by a correlated subquery and a window",
     "select v.id, sum(v.valor) over (partition by v.k order by v.id) s "
     "from (select id, valor, mod(id, 2) k, nome from zelto_fin.t_a "
     "union all select a_id, v, mod(a_id, 2), kind from zelto_fin.t_b) v "
     "where exists (select 1 from zelto_fin.t_b b where b.kind = v.nome) order by v.k, v.id",
     {},
     "2|300;1|300;1|300;9|1200"},
    {"inline view column read by ORDER BY only",
     "select v.id from (select id, nome from zelto_fin.t_a) v order by v.nome nulls first",
     {},
     "3;1;2;4"},
    {"inline views whose rows depend on every column",
     "select (select count(*) from (select distinct nome from zelto_fin.t_a)), "
     "(select count(*) from (select kind from zelto_fin.t_b union select kind from zelto_fin.t_b)) from dual",
     {},
     "4|2"},
    {"EXISTS and NOT EXISTS with UNION ALL",
     "select id from zelto_fin.t_a a where not exists (select 1 from zelto_fin.t_b b where b.a_id = a.id "
     "union all "
     "select 1 from zelto_fin.t_b c where c.v = a.id * 100) order by id",
     {},
     "4"},
};

// Walks through kQueries on the shared session. The checks are EXPECT and not ASSERT, so one wrong
// entry does not hide the results of those after it.
TEST_F(FrontEnd, QueriesReturnOracleResults)
{
    for (const auto &c : kQueries) {
        SCOPED_TRACE(c.name);
        // The try block sits inside the loop: a statement that is refused is reported with its
        // text, and the loop goes on with the next entry.
        try {
            // The statements hold accented letters as UTF-8 bytes, so they must be decoded with
            // fromUtf8. A Latin-1 conversion would split each of those letters in two.
            const Result r = s_session->execute(QString::fromUtf8(c.sql), c.params);
            EXPECT_EQ(render(r).toStdString(), c.expected);
        } catch (const Error &e) {
            ADD_FAILURE() << e.what() << "\n" << c.sql;
        }
    }
}

// The outer query reads only id, so the column n need not be computed. The test looks at the
// translated text as well as at the rows, because the rows are the same either way.
TEST_F(FrontEnd, UnusedInlineViewColumnsAreNotComputed)
{
    const QString sql = QStringLiteral("select id from (select id, upper(nome) n from zelto_fin.t_a "
                                       "union all select a_id, lower(kind) from zelto_fin.t_b) order by id");
    // t_a gives 1, 2, 3, 4 and t_b gives 1, 1, 2, 9. The repeated values must survive: dropping
    // the unused column may not turn UNION ALL into a union of distinct rows.
    EXPECT_EQ(render(s_session->execute(sql)).toStdString(), "1;1;1;2;2;3;4;9");
    const QString translated = s_session->translate(sql);
    // upper(nome) stands in the first branch and lower(kind) in the second, so the two checks
    // together show that the column was dropped from both branches.
    EXPECT_FALSE(translated.contains(QLatin1String("ORA_UPPER"))) << translated.toStdString();
    EXPECT_FALSE(translated.contains(QLatin1String("ORA_LOWER"))) << translated.toStdString();
    // Still translated: an unused column that Oracle refuses (date + date) is refused.
    EXPECT_THROW(
        s_session->execute(QStringLiteral("select id from (select id, dia + dia n from zelto_fin.t_a)")),
        Error);
}

// A UNION ALL whose branches read the same join for the same columns, with conditions of their
// own that can never hold together, is read in one pass when its reader groups the rows. Branches
// whose conditions may both hold keep both passes, so that a row both select counts twice.
TEST_F(FrontEnd, UnionAllBranchesThatExcludeEachOtherAreReadOnce)
{
    // Puts together a reader over two branches that are the same text except for the last
    // condition. The outer join keeps the t_b row with a_id 9, whose nome is then NULL, and b.v <
    // 1000 holds for all four rows, so it is a shared condition that selects nothing by itself.
    // The constant k puts all rows into one group.
    const auto twoBranches = [](const char *select, const char *first, const char *second,
                                const char *reader) {
        // The %1 is the only place where the branches differ. It comes last, after "and", so a
        // condition containing OR has to bring its own parentheses.
        const QString branch =
            QStringLiteral("select 'k' k, b.v, a.nome from zelto_fin.t_b b, zelto_fin.t_a a "
                           "where a.id(+) = b.a_id and b.v < 1000 and %1");
        return QString::fromUtf8(select) + QStringLiteral(" from (") + branch.arg(QString::fromUtf8(first)) +
               QStringLiteral(" union all ") + branch.arg(QString::fromUtf8(second)) + QStringLiteral(") ") +
               QString::fromUtf8(reader);
    };
    // The select list, the two branch conditions and the tail of the reader are handed to
    // twoBranches in this order.
    struct Case
    {
        const char *name, *select, *first, *second, *reader;
        // True when the conditions exclude each other and the reader groups the rows, in which
        // case the translation must hold no UNION ALL.
        bool onePass;
        // Where both conditions can hold, the sum counts the shared rows twice. For b.kind = 'X'
        // and b.v > 50 the branches give 100 + 900 = 1000 and 100 + 200 + 300 + 900 = 1500,
        // together 2500. For b.v = 100 against (b.v = 100.0 or b.v = 300) the two spellings are
        // one value, so the result is 100 + 100 + 300 = 500, while a single pass would give 400.
        const char *expected;
    };
    // t_b joined to t_a: (X, 100, 'Abc'), (Y, 200, 'Abc'), (Y, 300, 'abd'), (X, 900, NULL).
    const Case cases[] = {
        {"different values of one column", "select k, sum(v)", "b.v = 100", "b.v = 300", "group by k", true,
         "k|400"},
        {"each alternative contradicts a condition of the other branch", "select k, sum(v)",
         "b.kind = 'X' and a.nome is not null", "(b.kind = 'Y' or a.nome is null)", "group by k", true,
         "k|1500"},
        {"NULL against a value", "select count(*), sum(v)", "a.nome is null", "a.nome = 'abd'", "", true,
         "2|1200"},
        {"conditions that may both hold", "select k, sum(v)", "b.kind = 'X'", "b.v > 50", "group by k", false,
         "k|2500"},
        {"one value written twice", "select k, sum(v)", "b.v = 100", "(b.v = 100.0 or b.v = 300)",
         "group by k", false, "k|500"},
        {"a value against NOT NULL", "select k, sum(v)", "a.nome is not null", "a.nome = 'Abc'", "group by k",
         false, "k|900"},
        {"different columns", "select k, sum(v)", "b.kind = 'X'", "a.nome = 'Abc'", "group by k", false,
         "k|1300"},
        {"a reader that keeps the rows' order", "select v", "b.v = 900", "b.v = 100", "", false, "900;100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = twoBranches(c.select, c.first, c.second, c.reader);
        try {
            // The rows are checked before the shape of the translation, since a merged pass is
            // only worth having if the sums stay right.
            EXPECT_EQ(render(s_session->execute(sql)).toStdString(), c.expected) << sql.toStdString();
            const QString translated = s_session->translate(sql);
            // The rows alone cannot show whether the table was read once or twice for a true
            // onePass, so the text decides: UNION ALL must be present exactly when onePass is
            // false.
            EXPECT_EQ(translated.contains(QLatin1String("UNION ALL")), !c.onePass)
                << translated.toStdString();
        } catch (const Error &e) {
            ADD_FAILURE() << e.what() << "\n" << sql.toStdString();
        }
    }
}

// EXISTS that only asks whether a table has a row whose column equals an outer column is written
// as a membership test; NULLs on either side must still give EXISTS's answers, and anything more
// in the subquery keeps it a plain EXISTS.
TEST_F(FrontEnd, ExistsByOneColumnIsAMembershipTestWithTheSameAnswers)
{
    // Each condition is placed in the WHERE clause of the same outer query over t_a, under the
    // alias a.
    struct Case
    {
        const char *name, *condition;
        // True when the translation must use IN and contain no EXISTS at all, false when it must
        // keep EXISTS and contain no IN over a subquery.
        bool membership;
        // An empty string means that no row qualifies. The NULL cases are the delicate ones:
        // t_m.valor holds a NULL, and a plain NOT IN over it would be true for no row, yet NOT
        // EXISTS must give 1, 2 and 3. Id 2 belongs there because its own valor is NULL and so
        // equals nothing.
        const char *expected; // ids of t_a
    };
    // t_a.valor: 10.5, NULL, 7, 0.1; t_m.valor: 0.1, 0.2, -0.3 and a NULL; t_b.a_id: 1, 1, 2, 9.
    const Case cases[] = {
        {"rows with a match", "exists (select 1 from zelto_fin.t_b b where b.a_id = a.id)", true, "1;2"},
        {"rows without one", "not exists (select 1 from zelto_fin.t_b b where a.id = b.a_id)", true, "3;4"},
        {"a NULL in the table's column does not hide the other rows",
         "not exists (select 1 from zelto_fin.t_m m where m.valor = a.valor)", true, "1;2;3"},
        {"a NULL outer value matches nothing",
         "exists (select 1 from zelto_fin.t_m m where m.valor = a.valor)", true, "4"},
        {"texts", "exists (select b.v from zelto_fin.t_b b where b.kind = a.nome)", true, ""},
        {"each branch of a UNION ALL",
         "not exists (select 1 from zelto_fin.t_b b where b.a_id = a.id "
         "union all select 1 from zelto_fin.t_m m where m.grupo = a.id)",
         true, "4"},
        {"an aggregate gives a row for any outer row",
         "exists (select count(*) from zelto_fin.t_b b where b.a_id = a.id)", false, "1;2;3;4"},
        {"an equality within the table", "exists (select 1 from zelto_fin.t_b b where b.a_id = b.v)", false,
         ""},
        {"a second condition", "exists (select 1 from zelto_fin.t_b b where b.a_id = a.id and b.kind = 'Y')",
         false, "1;2"},
        {"a common table", "exists (select 1 from w where w.x = a.valor)", true, "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The common table w stands in front of every statement, though only the last case reads
        // it. Its x is id * 7 / 3, which for id 3 is 21 / 3 = 7, the valor of that same row, so
        // that case must return 3 alone.
        const QString sql = QStringLiteral("with w as (select id * 7 / 3 x from zelto_fin.t_a) "
                                           "select a.id from zelto_fin.t_a a where ") +
                            QString::fromUtf8(c.condition) + QStringLiteral(" order by a.id");
        try {
            EXPECT_EQ(render(s_session->execute(sql)).toStdString(), c.expected);
            const QString translated = s_session->translate(sql);
            // This check and the next are complementary. Both are needed, since a translation
            // could otherwise hold a membership test next to a leftover EXISTS and still pass.
            EXPECT_EQ(translated.contains(QLatin1String(" IN (SELECT ")), c.membership)
                << translated.toStdString();
            EXPECT_EQ(translated.contains(QLatin1String("EXISTS")), !c.membership)
                << translated.toStdString();
        } catch (const Error &e) {
            ADD_FAILURE() << e.what() << "\n" << sql.toStdString();
        }
    }

    // CHAR columns of different lengths compare blank-padded, which SQLite's IN would not do.
    auto db = makeFixtureDatabase();
    // The tables are created in a separate database, so the schema shared by the other tests stays
    // as it is. Both statements go in one call.
    db->executeRaw(
        QStringLiteral("CREATE TABLE zelto_fin.t_k3 (k CHAR(3)); CREATE TABLE zelto_fin.t_k5 (k CHAR(5));"));
    // The session is opened after the tables exist, so it sees them from its start.
    auto session = adminSession(db);
    session->execute(QStringLiteral("insert into zelto_fin.t_k3 values ('A')"));
    session->execute(QStringLiteral("insert into zelto_fin.t_k3 values ('B')"));
    session->execute(QStringLiteral("insert into zelto_fin.t_k5 values ('A')"));
    // The stored values are 'A' and 'B' padded to three characters on one side and 'A' padded to
    // five on the other. Blank-padded comparison finds 'A' equal in both, whereas a comparison of
    // the bare texts would find no match and return no row.
    const QString padded = QStringLiteral("select x.k from zelto_fin.t_k3 x "
                                          "where exists (select 1 from zelto_fin.t_k5 y where y.k = x.k)");
    // The result keeps the padding of the CHAR(3) column, an A followed by two blanks, and 'B' has
    // no partner.
    EXPECT_EQ(render(session->execute(padded)).toStdString(), "A  ");
    // This is the same shape of subquery that becomes IN for the other columns. Only the different
    // CHAR lengths keep it an EXISTS here.
    EXPECT_TRUE(session->translate(padded).contains(QLatin1String("EXISTS")));
}

// One statement that must be refused, with the code it must be refused with.
struct ErrorCase
{
    const char *name;
    const char *sql;
    Params params;
    // The bare number of the Oracle error, without prefix or leading zeros: 942 stands for
    // ORA-00942.
    int oraCode;
};

// Entries whose statement uses variables differ in where they fail: some leave a variable unbound,
// as in "one of two variables unbound", and one binds a text that cannot be read as a number. An
// entry must fail on every run, since a statement that succeeds is reported as a failure.
const ErrorCase kErrors[] = {
    {"division by zero", "select 1/0 from dual", {}, 1476},
    {"text that is no number meets a number column",
     "select * from zelto_fin.t_a where id = 'abc'",
     {},
     1722},
    {"bound text that is no number",
     "select * from zelto_fin.t_a where id = :id",
     {{"id", QStringLiteral("x1")}},
     1722},
    {"unknown table", "select * from zelto_fin.nada", {}, 942},
    {"unknown column", "select semnome from zelto_fin.t_a", {}, 904},
    {"unknown function", "select zelto.nao_existe(1) from dual", {}, 904},
    {"unbound variable", "select :a from dual", {}, 1008},
    {"one of two variables unbound", "select :a, :b from dual", {{"a", 1}}, 1008},
    {"outer join to two tables in one predicate",
     "select 1 from zelto_fin.t_a a, zelto_fin.t_b b, zelto_fin.t_a c where b.a_id(+) = c.id(+)",
     {},
     1468},
    {"tables outer-joined to each other",
     "select 1 from zelto_fin.t_a a, zelto_fin.t_b b where b.a_id(+) = a.id and a.id(+) = b.a_id",
     {},
     1416},
    {"unknown procedure in a block", "BEGIN ZELTO.NAO_EXISTE; END;", {}, 6550},
    // Not reproduced: the rows an aggregate sees limited by ROWNUM. Refused rather than counting
    // every row.
    {"ROWNUM limiting the rows of an aggregate",
     "select count(*) from zelto_fin.t_b where rownum <= 1",
     {},
     3001},
};

// Checks the code in two places, the number carried by the error and the start of its message, so
// that the two cannot drift apart.
TEST_F(FrontEnd, ErrorsCarryOracleCodes)
{
    for (const auto &c : kErrors) {
        SCOPED_TRACE(c.name);
        try {
            s_session->execute(QString::fromUtf8(c.sql), c.params);
            // Reached only if execute did not throw, which is a failure for every entry of
            // kErrors.
            ADD_FAILURE() << "no error for " << c.sql;
        } catch (const Error &e) {
            EXPECT_EQ(e.oraCode(), c.oraCode) << e.what();
            // The number is padded with zeros to five digits in base 10, so 942 must appear as
            // "ORA-00942: " and 1476 as "ORA-01476: ".
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                QStringLiteral("ORA-%1: ").arg(c.oraCode, 5, 10, QLatin1Char('0'))));
        }
    }
}

// Input that cannot be parsed must end in an Error whose message tells the place. The error code
// is left open here, unlike in ErrorsCarryOracleCodes.
TEST_F(FrontEnd, MalformedInputNamesThePosition)
{
    // The list covers statements that stop too early, texts, comments and parentheses left open,
    // an empty quoted name, empty input and two statements in one text. Even the empty string has
    // to be reported with a position.
    const char *bad[] = {
        "select from dual",
        "select 1 from",
        "select (1 from dual",
        "select 'abc from dual",
        "select 1 from dual where",
        "selec 1 from dual",
        "select a.* b from dual",
        "BEGIN ZELTO.SET_NLS_PARAMETERS END;",
        "select 1 from dual /* open comment",
        "select \"\" from dual",
        "select 1 from dual order",
        "select case when 1 = 1 from dual",
        "select 1 from dual connect",
        "select # from dual",
        "",
        "(",
        ")",
        "select 1 from dual; select 2 from dual",
    };
    // Static, so the pattern is built once and not again for each statement.
    static const QRegularExpression where(QStringLiteral("line \\d+, column \\d+"));
    for (const char *sql : bad) {
        SCOPED_TRACE(sql);
        try {
            s_session->execute(QString::fromUtf8(sql));
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const Error &e) {
            // Only the presence of a line and a column is required, not their values, so the
            // parser may report either the offending token or the place where it gave up.
            EXPECT_TRUE(where.match(QString::fromUtf8(e.what())).hasMatch()) << e.what();
        }
    }
}

// Column names and types are part of the result even when there are no rows, so both are checked
// apart from the values.
TEST_F(FrontEnd, ResultColumnsAreNamedAsOracleNamesThem)
{
    // The condition 1 = 0 gives no rows. The types checked below therefore cannot come from
    // looking at values and have to come from the description of the table.
    Result r = s_session->execute(QStringLiteral("select * from zelto_fin.t_a where 1 = 0"));
    EXPECT_EQ(columnNames(r).toStdString(), "ID,NOME,VALOR,DIA");
    EXPECT_EQ(r.columns[3].type, ColumnType::Date);
    EXPECT_EQ(r.columns[0].type, ColumnType::Number);

    // Covers the naming rules together: a quoted alias keeps its spelling, an unquoted one becomes
    // upper case, a qualified column loses its qualifier, and an expression without an alias is
    // named by its own text in upper case.
    r = s_session->execute(
        QStringLiteral("select id \"Código\", nome descricao, a.valor, count(*), SYSDATE \"Data\" "
                       "from zelto_fin.t_a a group by id, nome, a.valor"));
    EXPECT_EQ(columnNames(r).toStdString(), "Código,DESCRICAO,VALOR,COUNT(*),Data");
    EXPECT_EQ(r.columns[4].type, ColumnType::Date);

    // R.* has to expand to the columns of the inline view under their new names, so nome appears
    // as X, and the date type of dia must pass through the view.
    r = s_session->execute(
        QStringLiteral("select R.*, 1 total from (select nome x, dia from zelto_fin.t_a) R"));
    EXPECT_EQ(columnNames(r).toStdString(), "X,DIA,TOTAL");
    EXPECT_EQ(r.columns[1].type, ColumnType::Date);
    // ASSERT and not EXPECT, because the next line reads the first row and must not run on an
    // empty result.
    ASSERT_EQ(r.rows.size(), 4);
    // The value itself must arrive as a QDateTime, not as text under a column that merely claims
    // to be a date.
    EXPECT_EQ(r.rows[0][1].typeId(), QMetaType::QDateTime);
}

// A zero character is legal inside a QString but ends a C string, so any step that passes the text
// on without its length would cut it there.
TEST_F(FrontEnd, TextWithNulCharactersSurvivesTranslation)
{
    // The zero characters are added at run time with QChar(0), once inside a text and once as the
    // whole of one.
    const QString sql = QStringLiteral("select length('a") + QChar(0) + QStringLiteral("b'), 'x' || '") +
                        QChar(0) + QStringLiteral("' from dual");
    const Result r = s_session->execute(sql);
    ASSERT_EQ(r.rows.size(), 1);
    // 'a', the zero character and 'b' make three characters. A text cut at the zero would give 1.
    EXPECT_EQ(r.rows[0][0].toLongLong(), 3);
    EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("x") + QChar(0));
}

// Repeating the argument for each search would multiply the work, and nested DECODE calls would
// make the translated text grow with every level.
TEST_F(FrontEnd, DecodeEvaluatesItsFirstArgumentOnce)
{
    // The first argument appears once in the translation, whatever the number of searches.
    const QString sql = s_session->translate(
        QStringLiteral("select decode(valor * 3, 1, 'a', 2, 'b', 3, 'c', 'd') from zelto_fin.t_a"));
    // The product valor * 3 is recognised in the translation by its operands, written as "VALOR",
    // 3. With three searches, a translation that repeated the argument would contain it three
    // times.
    EXPECT_EQ(sql.count(QStringLiteral("\"VALOR\", 3")), 1) << sql.toStdString();
}

// Runs insert, update and delete in turn on one row with a_id 50, a value the fixture does not
// use. The delete at the end is both a check and the cleanup, since t_b is shared with the other
// tests.
TEST_F(FrontEnd, DmlWithOracleForms)
{
    auto s = adminSession(s_db);
    s->execute(QStringLiteral("insert into zelto_fin.t_b (a_id, kind, v) values (:a, :k, :v)"),
               {{"a", 50}, {"k", QStringLiteral("Z")}, {"v", 1.25}});
    s->execute(QStringLiteral("update zelto_fin.t_b set v = v * 2 where a_id = 50"));
    // The bound 1.25 is doubled by the update, and the result must read as exactly 2.5.
    EXPECT_EQ(render(s->execute(QStringLiteral("select v from zelto_fin.t_b where a_id = 50"))).toStdString(),
              "2.5");
    // DELETE is written without FROM here, a form that Oracle accepts.
    const Result del = s->execute(QStringLiteral("delete zelto_fin.t_b where a_id = :a"), {{"a", 50}});
    EXPECT_EQ(del.rowsAffected, 1);
    EXPECT_EQ(render(s->execute(QStringLiteral("select count(*) from zelto_fin.t_b where a_id = 50")))
                  .toStdString(),
              "0");
}

// Two blocks insert a row and then fail. After each, the inserted row must be gone, which shows
// that the block is undone as a whole and not only its failing statement.
TEST_F(FrontEnd, BlocksRollBackAsOneStatement)
{
    auto s = adminSession(s_db);
    // The name select_nothing is not a known procedure, so this block can be refused without its
    // insert ever having run. The second block covers the other case.
    EXPECT_THROW(s->execute(QStringLiteral(
                     "BEGIN insert into zelto_fin.t_b (a_id) values (77); select_nothing; END;")),
                 Error);
    EXPECT_EQ(render(s->execute(QStringLiteral("select count(*) from zelto_fin.t_b where a_id = 77")))
                  .toStdString(),
              "0");
    // This block is well formed and fails on its data: the update would give row 2 the id that row
    // 1 already has. The insert comes before it, so a count of 0 afterwards means that it was
    // taken back.
    EXPECT_THROW(s->execute(QStringLiteral("BEGIN insert into zelto_fin.t_b (a_id) values (77); "
                                           "update zelto_fin.t_a set id = 1 where id = 2; END;")),
                 Error);
    EXPECT_EQ(render(s->execute(QStringLiteral("select count(*) from zelto_fin.t_b where a_id = 77")))
                  .toStdString(),
              "0");
}

// After SET_NLS_PARAMETERS, bound texts are read with a decimal comma and with the day first when
// they meet a NUMBER or a DATE column.
TEST_F(FrontEnd, NlsSettingsReadTextIntoNumbersAndDates)
{
    // A session of its own, so the changed settings do not reach s_session, whose tests expect a
    // decimal point and ISO dates.
    auto s = adminSession(s_db);
    s->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
    // Kept in a variable because the last check runs the same statement again with a text that
    // must be refused.
    const QString ins =
        QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )");
    s->execute(ins, {{"CHAVE", 1}, {"DADOS", QStringLiteral("1,5")}});
    s->execute(QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"),
               {{"CHAVE", 2}, {"DADOS", QStringLiteral("15/03/2024")}});
    // The same column also takes a text with a time of day. Both date rows carry CHAVE 2, so the
    // query below has to order them by data.
    s->execute(QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"),
               {{"CHAVE", 2}, {"DADOS", QStringLiteral("16/03/2024 10:30:00")}});
    EXPECT_EQ(render(s->execute(QStringLiteral("select numero from zelto.clausula_in where chave = 1")))
                  .toStdString(),
              "1.5");
    // 15/03/2024 can only be read with the day first, and the first row shows no time because its
    // text had none.
    EXPECT_EQ(
        render(s->execute(QStringLiteral("select data from zelto.clausula_in where chave = 2 order by data")))
            .toStdString(),
        "2024-03-15;2024-03-16 10:30:00");
    // A text with a trailing letter must raise an error and not be read as far as its digits go.
    EXPECT_THROW(s->execute(ins, {{"CHAVE", 1}, {"DADOS", QStringLiteral("1.5x")}}), Error);
}

} // namespace

namespace {

// Runs every entry of kQueries twice with the cache and once without, and compares the results
// with each other. Whether the rows are the right ones is left to QueriesReturnOracleResults.
TEST_F(FrontEnd, StatementCacheTranslatesOnceAndGivesTheSameResults)
{
    auto cached = adminSession(s_db);
    auto uncached = adminSession(s_db);
    uncached->setStatementCache(false);
    for (const auto &c : kQueries) {
        SCOPED_TRACE(c.name);
        // A text no other session of the database has run, so that this one translates it.
        const QString sql = QString::fromUtf8(c.sql) + QStringLiteral("\n-- translated once");
        // The counter grows over the whole loop, so each entry is measured against its own
        // starting value.
        const qint64 before = cached->translationCount();
        const QString first = render(cached->execute(sql, c.params));
        const QString second = render(cached->execute(sql, c.params));
        // Two runs, one translation: the second run must have used what the first one left.
        EXPECT_EQ(cached->translationCount(), before + 1);
        EXPECT_EQ(first, second);
        EXPECT_EQ(render(uncached->execute(sql, c.params)).toStdString(), first.toStdString());
    }
    // With the cache off, each execute translates anew, so the count equals the number of entries.
    // A statement translated twice within one run would show here as well.
    EXPECT_EQ(uncached->translationCount(), qint64(std::size(kQueries)));
}

// A kept translation depends on more than the text: the kinds of the bound values and the schema
// count too. The test changes one of these at a time and follows the counter.
TEST_F(FrontEnd, StatementCacheFollowsBoundTypesAndSchemaChanges)
{
    auto db = makeFixtureDatabase();
    auto s = adminSession(db);
    // The star matters: its expansion is fixed when the statement is translated, so a stale
    // translation would go on showing the old columns after the ALTER TABLE.
    const QString sql = QStringLiteral("select * from zelto_fin.t_b where a_id = :a order by v");
    EXPECT_EQ(render(s->execute(sql, {{"a", 1}})).toStdString(), "1|X|100;1|Y|200");
    const qint64 once = s->translationCount();
    s->execute(sql, {{"a", 2}});
    // A different number for :a is the same kind of value, so no new translation is made.
    EXPECT_EQ(s->translationCount(), once);
    // Text bound where a number was bound before: another translation (converted to a number).
    EXPECT_EQ(render(s->execute(sql, {{"a", QStringLiteral("2")}})).toStdString(), "2|Y|300");
    EXPECT_EQ(s->translationCount(), once + 1);
    // Another session describes the table from what the database's sessions share.
    auto other = adminSession(db);
    EXPECT_EQ(columnNames(other->execute(sql, {{"a", 2}})).toStdString(), "A_ID,KIND,V");
    // A column added by another connection shows in the next run of the same text, in both.
    db->executeRaw(QStringLiteral("ALTER TABLE zelto_fin.t_b ADD COLUMN obs VARCHAR2(10)"));
    const Result r = s->execute(sql, {{"a", 2}});
    EXPECT_EQ(columnNames(r).toStdString(), "A_ID,KIND,V,OBS");
    // One for the text bound in place of a number and one for the changed table, which makes two
    // more than at the start.
    EXPECT_EQ(s->translationCount(), once + 2);
    EXPECT_EQ(columnNames(other->execute(sql, {{"a", 2}})).toStdString(), "A_ID,KIND,V,OBS");
}

// What one session parsed and translated, the database's other sessions reuse, as long as the
// schemas, the kinds of the bound values and the sessions' temp objects are the same.
TEST_F(FrontEnd, SessionsOfOneDatabaseShareTheirTranslations)
{
    // A separate database, because the test adds a column, creates a table and counts translations
    // from zero.
    auto db = makeFixtureDatabase();
    // Created and filled before the first two sessions log in, so that both know it as an ordinary
    // shared table.
    db->executeRaw(QStringLiteral("CREATE TABLE zelto_fin.t_x (n NUMBER)"));
    db->executeRaw(QStringLiteral("INSERT INTO zelto_fin.t_x VALUES (7)"));
    auto first = adminSession(db);
    auto second = adminSession(db);
    const QString sql = QStringLiteral("select * from zelto_fin.t_b where a_id = :a order by v");
    EXPECT_EQ(render(first->execute(sql, {{"a", 1}})).toStdString(), "1|X|100;1|Y|200");
    EXPECT_EQ(first->translationCount(), 1);
    EXPECT_EQ(render(second->execute(sql, {{"a", 2}})).toStdString(), "2|Y|300");
    // The second session has run the statement without translating anything, since the first had
    // already done so for a bound number.
    EXPECT_EQ(second->translationCount(), 0);
    // Another kind of bound value is another translation.
    EXPECT_EQ(render(second->execute(sql, {{"a", QStringLiteral("1")}})).toStdString(), "1|X|100;1|Y|200");
    // A text for :a was not bound by the first session, so this time the second has to do the work
    // itself.
    EXPECT_EQ(second->translationCount(), 1);
    // After a schema change the first session to run the text translates it again, the other reuses that.
    db->executeRaw(QStringLiteral("ALTER TABLE zelto_fin.t_b ADD COLUMN obs VARCHAR2(10)"));
    EXPECT_EQ(columnNames(second->execute(sql, {{"a", 2}})).toStdString(), "A_ID,KIND,V,OBS");
    EXPECT_EQ(second->translationCount(), 2);
    EXPECT_EQ(columnNames(first->execute(sql, {{"a", 2}})).toStdString(), "A_ID,KIND,V,OBS");
    // Still 1: after the schema change the second session translated the text, and the first took
    // that over when it ran.
    EXPECT_EQ(first->translationCount(), 1);
    // A table made session-private after a session logged in: sessions that log in later read their
    // own empty copy, the earlier one still the shared table.
    const QString count = QStringLiteral("select count(*) from zelto_fin.t_x");
    EXPECT_EQ(render(first->execute(count)).toStdString(), "1");
    // A row in this table names the table that is to be private from now on, with schema and table
    // in upper case.
    db->executeRaw(QStringLiteral("INSERT INTO zelto.tabela_temporaria VALUES ('ZELTO_FIN', 'T_X')"));
    auto later = adminSession(db);
    EXPECT_EQ(render(later->execute(count)).toStdString(), "0");
    // The same text now has two meanings in one database: 0 for the later session and 1 for this
    // one. A translation shared between them without regard to their temp objects would give one
    // of them the wrong count.
    EXPECT_EQ(render(first->execute(count)).toStdString(), "1");
    // A session with the cache off neither takes nor gives.
    auto uncached = adminSession(db);
    uncached->setStatementCache(false);
    // The fourth column is the added obs, which is NULL in rows that were there before.
    EXPECT_EQ(render(uncached->execute(sql, {{"a", 2}})).toStdString(), "2|Y|300|<null>");
    // Other sessions had already translated this text for a bound number, so a count of 1 shows
    // that this session did not use their work.
    EXPECT_EQ(uncached->translationCount(), 1);
}

// More statements than the session's and the database's caches keep: the least recently used go,
// a statement that went is parsed and translated again, and every run gives its own result.
TEST_F(FrontEnd, StatementCachesDropTheLeastRecentlyUsed)
{
    auto db = makeFixtureDatabase();
    auto s = adminSession(db);
    // Each k gives a different text and a different result, k + 100, so an answer taken from
    // another statement's entry would be noticed.
    const auto text = [](int k) {
        return QStringLiteral("select %1 + v from zelto_fin.t_b where v = 100").arg(k);
    };
    constexpr int kStatements = 300; // more than the pool's 256, the session's 128 and 64
    // All texts are new to this database, so each run adds one translation. The loop uses ASSERT,
    // which stops at the first wrong result and avoids up to 300 reports of the same fault.
    for (int k = 0; k < kStatements; ++k)
        ASSERT_EQ(render(s->execute(text(k))).toStdString(), std::to_string(k + 100));
    EXPECT_EQ(s->translationCount(), kStatements);
    // The last one is still kept; the first went from the session and from the pool.
    EXPECT_EQ(render(s->execute(text(kStatements - 1))).toStdString(), std::to_string(kStatements + 99));
    // Unchanged at 300, since the statement run last is the most recently used one and must still
    // be there.
    EXPECT_EQ(s->translationCount(), kStatements);
    EXPECT_EQ(render(s->execute(text(0))).toStdString(), "100");
    // Statement 0 is the oldest and was pushed out by the later ones, so it costs one more
    // translation, 301 in all, and must still give its own result.
    EXPECT_EQ(s->translationCount(), kStatements + 1);
}

// Long texts that differ in one character far from both ends are different statements: each has
// its own translation and prepared statement, and each gives its own result on every run.
TEST_F(FrontEnd, StatementCacheTellsApartLongTextsThatDifferInTheMiddle)
{
    auto s = adminSession(s_db);
    // Each run of zeros is 300 times four characters, so the differing digit has 1,200 characters
    // on either side. A key made only from the length and the ends of the text would not see it.
    const QString zeros = QStringLiteral("0 + ").repeated(300);
    // The zeros add nothing, so the statement returns k itself. With k from 1 to 5 the number is
    // one digit, so all five texts have the same length.
    const auto text = [&](int k) {
        return QStringLiteral("select ") + zeros + QString::number(k) + QStringLiteral(" + ") + zeros +
               QStringLiteral("0 from dual");
    };
    const qint64 before = s->translationCount();
    // The first round fills the cache and the second reads from it. A mix-up of the entries would
    // show as a wrong number, most likely in the second round.
    for (int round = 0; round < 2; ++round)
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(render(s->execute(text(k))).toStdString(), std::to_string(k)) << "round " << round;
    // Ten runs of five texts may cost five translations, no more and no fewer.
    EXPECT_EQ(s->translationCount(), before + 5);
}

} // namespace

namespace {

// The statement text and the data stay the same between the two runs and only the session's date
// format changes, so a result kept without regard to the format would come back unchanged.
TEST_F(FrontEnd, ReusedSubqueriesFollowTheSessionsFormatSettings)
{
    // SET_NLS_PARAMETERS changes this session, so the shared one is not used.
    auto s = adminSession(s_db);
    // A grouped subquery is computed once and reused while nothing changes; the format
    // settings are part of what it was computed under.
    const QString sql =
        QStringLiteral("select x from (select distinct to_char(dia) x from zelto_fin.t_a where id = 1)");
    EXPECT_EQ(render(s->execute(sql)).toStdString(), "2023-03-15");
    s->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
    // TO_CHAR has no mask here and follows the session's format. Reusing the first result would
    // give 2023-03-15 again.
    EXPECT_EQ(render(s->execute(sql)).toStdString(), "15/03/2023");
}

} // namespace

namespace {

// Wraps the innermost query the given number of times, so nestedIn(1) is "select 1 from dual where
// 1 in (select 1 from dual)". Every level finds the 1 of the level below, so the result is a
// single row with 1 at any accepted depth.
QString nestedIn(int levels)
{
    QString q = QStringLiteral("select 1 from dual");
    for (int i = 0; i < levels; ++i)
        q = QStringLiteral("select 1 from dual where 1 in (%1)").arg(q);
    return q;
}

// A bound text is a VARCHAR2: against a CHAR column it compares with the column's blanks.
TEST_F(FrontEnd, ACharColumnAgainstABoundTextKeepsItsBlanks)
{
    // This table is added to the shared database and stays there until the suite ends, so no other
    // test may create one of the same name.
    s_db->executeRaw(QStringLiteral("CREATE TABLE zelto_fin.t_ch (f CHAR(3))"));
    // CHAR(3) stores the bound 'A' with two blanks after it, which is what the two comparisons
    // below depend on.
    s_session->execute(QStringLiteral("insert into zelto_fin.t_ch (f) values (:v)"),
                       {{QStringLiteral("v"), QStringLiteral("A")}});
    const QString sql = QStringLiteral("select count(*) from zelto_fin.t_ch where f = :b");
    // The bound text is not padded, so 'A' differs from the stored value, although a literal 'A'
    // in its place would be a CHAR and match.
    EXPECT_EQ(render(s_session->execute(sql, {{QStringLiteral("b"), QStringLiteral("A")}})).toStdString(),
              "0");
    EXPECT_EQ(render(s_session->execute(sql, {{QStringLiteral("b"), QStringLiteral("A  ")}})).toStdString(),
              "1");
}

// Statements near and beyond the usual sizes. Deep or long expressions must work up to the limit,
// and past it the answer must be an Oracle error code.
TEST_F(FrontEnd, NestingLimitsAreOracles)
{
    // The NVL calls alternate between handing on their second argument, nvl(null, x), and their
    // first, nvl(x, 0). The 2 in the middle must therefore come through all 64 levels unchanged.
    QString nvl = QStringLiteral("2");
    for (int i = 0; i < 64; ++i)
        nvl = (i % 2 ? QStringLiteral("nvl(%1, 0)") : QStringLiteral("nvl(null, %1)")).arg(nvl);
    QStringList ors, terms;
    // The conditions run from id = 0 to id = 249, and the four ids of t_a are among them, so the
    // count is 4.
    for (int i = 0; i < 250; ++i)
        ors << QStringLiteral("id = %1").arg(i);
    // Every third term is - 0.5, which makes 100 of them, and the other 200 are + 1, so the sum is
    // 200 - 50 = 150.
    for (int i = 0; i < 300; ++i)
        terms << (i % 3 == 0 ? QStringLiteral("- 0.5") : QStringLiteral("+ 1"));
    // Texts, a number (with the session's decimal separator) and NULL, joined 1,200 times.
    QStringList pieces;
    // Of the 1,200 pieces 12 are the number 1.5, 170 are NULL and 1,018 are 'a'. NULL adds
    // nothing, so the length is 12 * 3 + 1018 = 1054. Piece 0 is the number, as the test for 100
    // comes before the one for 7, and the text starts with 1.5aaa.
    for (int i = 0; i < 1200; ++i)
        pieces << (i % 100 == 0 ? QStringLiteral("1.5")
                   : i % 7 == 0 ? QStringLiteral("null")
                                : QStringLiteral("'a'"));
    struct Case
    {
        const char *name;
        QString sql;
        // Decides which outcome is required: with a text the statement must run and give these
        // rows, with nullptr it must be refused.
        const char *expected; // nullptr: oraCode
        // Read only when expected is nullptr, and 0 in the other entries.
        int oraCode;
    };
    const Case cases[] = {
        {"255 nested IN subqueries", nestedIn(255), "1", 0},
        {"256 nested IN subqueries", nestedIn(256), nullptr, 1778},
        {"64 nested NVL", QStringLiteral("select %1 from dual").arg(nvl), "2", 0},
        {"250 OR-ed conditions",
         QStringLiteral("select count(*) from zelto_fin.t_a where ") + ors.join(QStringLiteral(" or ")), "4",
         0},
        {"300 added terms",
         QStringLiteral("select 0 ") + terms.join(QLatin1Char(' ')) + QStringLiteral(" from dual"), "150", 0},
        {"1,200 concatenated terms",
         QStringLiteral("select length(%1), substr(%1, 1, 6) from dual")
             .arg(pieces.join(QStringLiteral(" || "))),
         "1054|1.5aaa", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Result r = s_session->execute(c.sql);
            if (c.expected)
                EXPECT_EQ(render(r).toStdString(), c.expected);
            else
                ADD_FAILURE() << "accepted";
        } catch (const Error &e) {
            // An exception is a failure only for statements that should run. For the others it is
            // the wanted outcome, and its code has to match.
            if (c.expected)
                ADD_FAILURE() << e.what();
            else
                EXPECT_EQ(e.oraCode(), c.oraCode) << e.what();
        }
    }
}

} // namespace
