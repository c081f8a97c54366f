// Grouped subqueries reused across statements must not freeze what changes without a write;
// the translation marks which subqueries may be reused and where they lie in its text.

#include "Fixture.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"
#include "suitedb/SubqueryCache.h"
#include "suitedb/sql/Parser.h"
#include "suitedb/sql/SqliteWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TEST(SubqueryReuse, ClockAndCurrentCompanyAreNotFrozen)
{
    auto db = suitedb::Database::createInMemory();
    db->addUser(QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"), true);
    auto s = suitedb::Session::login(db, QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"));

    const QString clock = QStringLiteral("select * from (select distinct sysdate d from dual) x");
    const QDateTime before = s->execute(clock).rows.at(0).at(0).toDateTime();
    db->setClockOffsetSeconds(db->clockOffsetSeconds() + 7200);
    const QDateTime after = s->execute(clock).rows.at(0).at(0).toDateTime();
    EXPECT_GE(before.secsTo(after), 7000);

    const QString company =
        QStringLiteral("select * from (select distinct zelto.pkg_zelto.get_empresa e from dual) x");
    s->setCurrentCompany(1);
    EXPECT_EQ(s->execute(company).rows.at(0).at(0).toLongLong(), 1);
    s->setCurrentCompany(2);
    EXPECT_EQ(s->execute(company).rows.at(0).at(0).toLongLong(), 2);
}

// A session on the database whose zelto.clausula_in holds, for every key k from 1 to keys, the
// numbers 0 to k - 1.
std::unique_ptr<suitedb::Session> sessionWithKeys(const std::shared_ptr<suitedb::Database> &db, int keys)
{
    db->addUser(QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"), true);
    auto s = suitedb::Session::login(db, QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"));
    for (int chave = 1; chave <= keys; ++chave)
        for (int n = 0; n < chave; ++n)
            s->execute(QStringLiteral("insert into zelto.clausula_in (chave, numero) values (:c, :n)"),
                       {{QStringLiteral("c"), chave}, {QStringLiteral("n"), n}});
    return s;
}

TEST(SubqueryReuse, ReusedUntilAWriteAndNotKeptForValuesThatChangeEveryRun)
{
    auto db = suitedb::Database::createInMemory();
    auto s = sessionWithKeys(db, 6);

    const QString sql =
        QStringLiteral("select x.chave, x.n from (select chave, count(*) n from zelto.clausula_in "
                       "where chave = :k group by chave) x");
    const auto count = [&](int k) {
        const auto rows = s->execute(sql, {{QStringLiteral("k"), k}}).rows;
        return rows.isEmpty() ? -1 : rows.at(0).at(1).toLongLong();
    };

    // The same values read the table computed the first time.
    EXPECT_EQ(count(3), 3);
    const qint64 first = s->subqueryTablesComputed();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count(3), 3);
    EXPECT_EQ(s->subqueryTablesComputed(), first);

    // A write through the session computes it again, with the new row.
    s->execute(QStringLiteral("insert into zelto.clausula_in (chave, numero) values (3, 99)"));
    EXPECT_EQ(count(3), 4);
    EXPECT_EQ(s->subqueryTablesComputed(), first + 1);

    // A value that changes on every run: computed apart twice without reuse, then left inline;
    // the results stay right either way.
    const qint64 before = s->subqueryTablesComputed();
    for (int k : {1, 2, 4, 5, 6})
        EXPECT_EQ(count(k), k) << k;
    EXPECT_LE(s->subqueryTablesComputed(), before + 2);
}

// A view computing an analytic function is kept like a grouped one, under the same text whichever
// of its columns the reader uses: the report's day cells and its closing balance read one such
// view, each for different columns.
TEST(SubqueryReuse, AnAnalyticViewIsComputedOnceForReadersOfDifferentColumns)
{
    auto db = suitedb::Database::createInMemory();
    auto s = sessionWithKeys(db, 3);
    const QString view = QStringLiteral(
        "(select chave, numero, sum(numero) over (partition by chave order by numero rows between "
        "unbounded preceding and 1 preceding) antes from zelto.clausula_in) v");
    const QString all = QStringLiteral("select v.chave, v.numero, v.antes from ") + view +
                        QStringLiteral(" order by v.chave, v.numero");
    // Reads two of its columns, in a join.
    const QString some = QStringLiteral("select v.chave, sum(v.antes) from ") + view +
                         QStringLiteral(", dual d where d.dummy = 'X' group by v.chave order by v.chave");
    using suitedb::test::render;

    EXPECT_EQ(render(s->execute(all)), QStringLiteral("1|0|<null>;2|0|<null>;2|1|0;3|0|<null>;3|1|0;3|2|1"));
    EXPECT_EQ(s->subqueryTablesComputed(), 1);
    EXPECT_EQ(render(s->execute(some)), QStringLiteral("1|<null>;2|0;3|1"));
    EXPECT_EQ(s->subqueryTablesComputed(), 1);
}

// One table T (A NUMBER, B VARCHAR2) in SQLite's main schema, and one package function.
class OneTable : public suitedb::sql::Catalogue
{
public:
    bool table(const QStringList &parts, suitedb::sql::TableInfo *out) const override
    {
        if (parts != QStringList{QStringLiteral("T")})
            return false;
        out->sqlRef = QStringLiteral("\"T\"");
        out->columns = {{QStringLiteral("A"), suitedb::ColumnType::Number},
                        {QStringLiteral("B"), suitedb::ColumnType::Text}};
        out->declared = {QStringLiteral("NUMBER(9)"), QStringLiteral("VARCHAR2(10)")};
        return true;
    }
    bool function(const QString &dottedName, suitedb::sql::FunctionInfo *out) const override
    {
        if (dottedName != QLatin1String("ZELTO.PKG_ZELTO.GET_EMPRESA"))
            return false;
        out->sqlName = suitedb::sql::sqlFunctionName(dottedName);
        out->type = suitedb::ColumnType::Number;
        return true;
    }
};

suitedb::sql::Translation translated(const QString &oracle)
{
    const auto st = suitedb::sql::parseStatement(oracle);
    if (st->kind == suitedb::sql::Statement::Block) // one call: its arguments
        return suitedb::sql::translateArguments(st->body.at(0)->args, oracle, OneTable(), {});
    return suitedb::sql::translate(*st, oracle, OneTable(), {});
}

// Openings "(SELECT" and "(WITH" outside quotes: every subquery the text holds.
int subqueryOpenings(const QString &sql)
{
    int n = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            for (++i; i < sql.size() && sql[i] != c; ++i) {
            }
            continue; // a doubled quote reads as two runs, which changes nothing here
        }
        if (c == QLatin1Char('(') && (QStringView(sql).mid(i + 1).startsWith(QLatin1String("SELECT ")) ||
                                      QStringView(sql).mid(i + 1).startsWith(QLatin1String("WITH "))))
            ++n;
    }
    return n;
}

// The innermost recorded subquery whose text holds the given literal, or -1.
int innermostHolding(const suitedb::sql::Translation &t, const QString &literal)
{
    int found = -1;
    for (size_t i = 0; i < t.subqueries.size(); ++i) {
        const auto &r = t.subqueries[i];
        if (QStringView(t.sql).mid(r.begin, r.end - r.begin).contains(literal) &&
            (found < 0 || r.begin >= t.subqueries[size_t(found)].begin))
            found = int(i);
    }
    return found;
}

struct RangeCase
{
    const char *name;
    const char *sql;
    std::vector<std::pair<const char *, bool>> reusable; // a literal of the subquery -> may it be reused
};

TEST(SubqueryReuse, TranslationRecordsWhereEachSubqueryLiesAndWhichMayBeReused)
{
    const RangeCase cases[] = {
        {"grouped view, grouped scalar, plain IN, distinct view nested in EXISTS",
         "select v.n, v.w, (select count(*) from t s where s.a = :k and 'scalar' is not null group by s.a) c "
         "from (select a, count(*) n, 'view' w from t group by a) v "
         "where v.a in (select a from t where b = 'plain') "
         "and exists (select 1, 'outer' from (select distinct a, 'inner' x from t) i where i.a = v.a)",
         {{"'scalar'", true}, {"'view'", true}, {"'plain'", false}, {"'outer'", false}, {"'inner'", true}}},
        {"the clock and package state, read at the subquery's level or below",
         "select * from (select a, max(sysdate) d, 'clock' c from t group by a) x, "
         "(select distinct zelto.pkg_zelto.get_empresa e, 'package' p from dual) y, "
         "(select a, 'above' c, max(z.c) m from (select a, sysdate d, 'below' c from t) z group by a) w",
         {{"'clock'", false}, {"'package'", false}, {"'above'", false}, {"'below'", false}}},
        {"set operations and common tables",
         "with g as (select a, 'cte' c from t group by a) "
         "select * from (select a, 'first' c from t union select a, 'second' c from t group by a) u, g "
         "where g.a in (select a from (select a, 'level' c from t) x where x.c is not null union all select "
         "a from t where b <> "
         "'again')",
         {{"'cte'", true}, {"'first'", true}, {"'second'", true}, {"'level'", false}, {"'again'", false}}},
        {"CONNECT BY over a grouped view",
         "select level, x.a from (select a, 'source' c from t group by a) x connect by level <= 2",
         {{"'source'", true}}},
        {"call arguments",
         "begin zelto.pkg_zelto.set_empresa((select max(a) from t where 'argument' <> b group by b)); end;",
         {{"'argument'", true}}},
        {"INSERT ... SELECT",
         "insert into t (a, b) select a, 'copied' from t group by a",
         {{"'copied'", true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = translated(QString::fromUtf8(c.sql));
        ASSERT_EQ(int(t.subqueries.size()), subqueryOpenings(t.sql)) << t.sql.toStdString();
        for (size_t i = 0; i < t.subqueries.size(); ++i) {
            const auto &r = t.subqueries[i];
            ASSERT_TRUE(r.begin > 0 && r.begin <= r.end && r.end < t.sql.size());
            EXPECT_EQ(t.sql[r.begin - 1], QLatin1Char('('));
            EXPECT_EQ(t.sql[r.end], QLatin1Char(')'));
            const QString text = t.sql.mid(r.begin, r.end - r.begin);
            EXPECT_TRUE(text.startsWith(QLatin1String("SELECT ")) || text.startsWith(QLatin1String("WITH ")))
                << text.toStdString();
            EXPECT_EQ(text.count(QLatin1Char('(')), text.count(QLatin1Char(')'))) << text.toStdString();
            qsizetype after = r.begin;
            for (int child : r.children) {
                const auto &inner = t.subqueries[size_t(child)];
                EXPECT_EQ(inner.parent, int(i));
                EXPECT_GT(inner.begin, after);
                EXPECT_LT(inner.end, r.end);
                after = inner.end;
            }
            if (r.parent >= 0) {
                const auto &p = t.subqueries[size_t(r.parent)];
                EXPECT_NE(std::find(p.children.begin(), p.children.end(), int(i)), p.children.end());
            }
        }
        for (const auto &[literal, reusable] : c.reusable) {
            const int at = innermostHolding(t, QString::fromUtf8(literal));
            ASSERT_GE(at, 0) << literal;
            EXPECT_EQ(t.subqueries[size_t(at)].reusable, reusable) << literal;
        }
    }

    // The inner view sits in the EXISTS subquery; a reusable one names its bound values.
    const auto t = translated(QString::fromUtf8(cases[0].sql));
    const auto &inner = t.subqueries[size_t(innermostHolding(t, QStringLiteral("'inner'")))];
    ASSERT_GE(inner.parent, 0);
    EXPECT_EQ(t.subqueries[size_t(innermostHolding(t, QStringLiteral("'outer'")))].children,
              std::vector<int>{int(&inner - t.subqueries.data())});
    const auto &scalar = t.subqueries[size_t(innermostHolding(t, QStringLiteral("'scalar'")))];
    EXPECT_TRUE(scalar.shape.contains(QLatin1String("\"A\" = :K"))) << scalar.shape.toStdString();
    EXPECT_FALSE(scalar.shape.contains(QLatin1Char('?')));
    EXPECT_EQ(scalar.names, QStringList{QStringLiteral("K")});

    // An analytic view is reused and read apart, with all its columns; a grouped one is not read
    // apart.
    const auto analytic = translated(QStringLiteral(
        "select x.a, y.c from (select a, b, sum(a) over (order by a) s, 'analytic' c from t) x, "
        "(select a, 'grouped' c from t group by a) y where x.a = y.a"));
    ASSERT_GE(innermostHolding(analytic, QStringLiteral("'analytic'")), 0) << analytic.sql.toStdString();
    ASSERT_GE(innermostHolding(analytic, QStringLiteral("'grouped'")), 0) << analytic.sql.toStdString();
    const auto &view = analytic.subqueries[size_t(innermostHolding(analytic, QStringLiteral("'analytic'")))];
    EXPECT_TRUE(view.reusable);
    EXPECT_TRUE(view.apart);
    EXPECT_TRUE(view.shape.contains(QLatin1String("\"B\" AS \"B\""))) << view.shape.toStdString();
    const auto &grouped =
        analytic.subqueries[size_t(innermostHolding(analytic, QStringLiteral("'grouped'")))];
    EXPECT_TRUE(grouped.reusable);
    EXPECT_FALSE(grouped.apart);

    // Queries and call arguments only read; DML does not.
    EXPECT_TRUE(t.query);
    EXPECT_TRUE(translated(QString::fromUtf8(cases[4].sql)).query);
    EXPECT_FALSE(translated(QString::fromUtf8(cases[5].sql)).query);
    EXPECT_FALSE(
        translated(QStringLiteral("update t set b = 'x' where a in (select a from t group by a)")).query);
}

TEST(SubqueryReuse, OnlyTheRecordedSubqueriesAreRewritten)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  db, "CREATE TABLE T (A NUMBER, B TEXT); INSERT INTO T VALUES (1, 'x'), (1, 'y'), (2, 'z');",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        suitedb::SubqueryCache cache(db);
        const auto none = [](sqlite3_stmt *) {};
        const auto t =
            translated(QStringLiteral("select v.a, v.n from (select a, count(*) n from t group by a) v"));

        // Text the writer did not mark is not looked into, however grouped it reads.
        suitedb::sql::Translation unmarked = t;
        unmarked.subqueries.clear();
        EXPECT_EQ(cache.rewrite(unmarked, {}, QString(), none), t.sql);
        EXPECT_EQ(cache.tablesComputed(), 0);

        const QString rewritten = cache.rewrite(t, {}, QString(), none);
        EXPECT_EQ(cache.tablesComputed(), 1);
        EXPECT_TRUE(rewritten.contains(QLatin1String("FROM (SELECT * FROM temp.")))
            << rewritten.toStdString();
        EXPECT_FALSE(rewritten.contains(QLatin1String("GROUP BY"))) << rewritten.toStdString();
        EXPECT_EQ(cache.rewrite(t, {}, QString(), none), rewritten);
        EXPECT_EQ(cache.tablesComputed(), 1);
    }
    sqlite3_close(db);
}

} // namespace

// A query reads in a transaction of its own; one that fails must still end it, keeping the
// tables it computed, and another connection's commit must then be seen.
TEST(SubqueryReuse, AFailedQueryEndsItsReadTransactionAndKeepsItsTables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = suitedb::Database::create(dir.path() + QStringLiteral("/db"));
    db->addUser(QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"), true);
    db->executeRaw(QStringLiteral("CREATE TABLE zelto_fin.t_r (chave NUMBER(5), numero NUMBER(5))"));
    auto reader = suitedb::Session::login(db, QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"));
    auto writer = suitedb::Session::login(db, QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"));
    writer->execute(QStringLiteral("insert into zelto_fin.t_r (chave, numero) values (7, 1)"));

    const QString grouped = QStringLiteral(
        "select x.n from (select chave, count(*) n from zelto_fin.t_r where chave = 7 group by chave) x");
    const auto count = [&] {
        const auto rows = reader->execute(grouped).rows;
        return rows.isEmpty() ? -1 : rows.at(0).at(0).toLongLong();
    };
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(reader->subqueryTablesComputed(), 1);

    // Fails while running, after its own grouped subquery was computed into a table.
    const QString failing = QStringLiteral(
        "select x.n / (x.n - 1) from (select chave, count(*) n from zelto_fin.t_r where chave = 7 "
        "group by chave) x");
    try {
        reader->execute(failing);
        ADD_FAILURE() << "division by zero was not reported";
    } catch (const suitedb::Error &e) {
        EXPECT_EQ(e.oraCode(), 1476) << qPrintable(e.message());
    }
    // The table computed before the failure is still read.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(reader->subqueryTablesComputed(), 1);

    // No lock is left behind: the other connection commits at once, and the reader sees it.
    writer->execute(QStringLiteral("insert into zelto_fin.t_r (chave, numero) values (7, 2)"));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(reader->subqueryTablesComputed(), 2);

    // Writes keep their own savepoints: a refused one leaves nothing and nothing open.
    EXPECT_THROW(reader->execute(QStringLiteral("insert into zelto_fin.t_r (chave, numero) values ('x', 3)")),
                 suitedb::Error);
    writer->execute(QStringLiteral("insert into zelto_fin.t_r (chave, numero) values (7, 3)"));
    EXPECT_EQ(count(), 3);
}
