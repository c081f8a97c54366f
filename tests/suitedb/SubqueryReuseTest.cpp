// Grouped subqueries reused across statements must not freeze what changes without a write.

#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(SubqueryReuse, ReusedUntilAWriteAndNotKeptForValuesThatChangeEveryRun)
{
    auto db = suitedb::Database::createInMemory();
    db->addUser(QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"), true);
    auto s = suitedb::Session::login(db, QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"));
    for (int chave = 1; chave <= 6; ++chave)
        for (int n = 0; n < chave; ++n)
            s->execute(QStringLiteral("insert into zelto.clausula_in (chave, numero) values (:c, :n)"),
                       {{QStringLiteral("c"), chave}, {QStringLiteral("n"), n}});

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
