// zelto_fin.saldo_anterior and zelto_fin.valor_indice: values by hand on a small fixture, and the
// caches behind them following writes from the same and from other connections.

#include "CashFlowFixture.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"
#include "suitedb/Session_p.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace cashflow_test;

namespace {

const QDate S(2026, 5, 4);
double d(double offset)
{
    return dayNumber(S) + offset;
}

Fixture smallFixture()
{
    Fixture f;
    f.groups = {{1, QStringLiteral("Grupo"), QStringLiteral("R")}};
    f.commitments = {{11, 1, QStringLiteral("Empenho")}};
    f.kinds = {{QStringLiteral("1"), QStringLiteral("C")}, {QStringLiteral("2"), QStringLiteral("D")}};
    f.histories = {{1, 11}};
    f.agencies = {{1, QStringLiteral("0001"), QString()}};
    f.indexes = {{1, true}, {2, false}};
    f.indexValues = {{2, d(-5), 5.0}, {2, d(10), 5.5}};
    f.accounts = {
        {1, 1, 1, QStringLiteral("1"), QString(), QStringLiteral("Real"), 1, 1000.00},
        {2, 1, 1, QStringLiteral("2"), QString(), QStringLiteral("Dólar"), 2, 100.00},
        {3, 1, 1, QStringLiteral("3"), QString(), QStringLiteral("Sem índice"), std::nullopt, 0.10}};
    const QString C = QStringLiteral("1"), D = QStringLiteral("2");
    f.lines = {{1, 1, 1, 1, C, 11, d(0), 100.00},
               {2, 1, 1, 1, D, 11, d(2), 0.30},
               {3, 1, 1, 1, C, 11, d(2), 0.10},
               {4, 1, 1, 1, D, 11, d(5) + 0.75, 40.00},
               {5, 2, 1, 1, D, 11, d(1), 20.00}};
    for (int i = 0; i < 10; ++i) // ten times 0.10 must add up to exactly 1.00
        f.lines.append({100 + i, 3, 1, 1, C, 11, d(3), 0.10});
    return f;
}

class FinanceFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = suitedb::Database::createInMemory();
        db->addUser(QStringLiteral("ANALISTA"), QStringLiteral("pw-finance"), true);
        smallFixture().insertInto(reinterpret_cast<::sqlite3 *>(db->rawHandle()));
        session = suitedb::Session::login(db, QStringLiteral("ANALISTA"), QStringLiteral("pw-finance"));
    }

    QVariant saldo(qint64 account, double day)
    {
        return session
            ->execute(QStringLiteral("select zelto_fin.saldo_anterior(:c, :d) v from dual"),
                      {{QStringLiteral("c"), account}, {QStringLiteral("d"), dayValue(day)}})
            .rows.at(0)
            .at(0);
    }
    QVariant indice(const QVariant &index, double day)
    {
        return session
            ->execute(QStringLiteral("select zelto_fin.valor_indice(:i, :d) v from dual"),
                      {{QStringLiteral("i"), index}, {QStringLiteral("d"), dayValue(day)}})
            .rows.at(0)
            .at(0);
    }
    static QVariant dayValue(double day)
    {
        const QDate date = QDate(1899, 12, 30).addDays(qint64(day));
        return QVariant(date);
    }

    std::shared_ptr<suitedb::Database> db;
    std::unique_ptr<suitedb::Session> session;
};

struct BalanceCase
{
    qint64 account;
    double day;
    std::optional<double> expected;
};

TEST_F(FinanceFunctions, BalanceAtTheStartOfTheDay)
{
    const BalanceCase cases[] = {
        {1, d(-1), 1000.00}, // before any movement: the opening balance
        {1, d(0), 1000.00},  // a movement of the day itself does not count yet
        {1, d(1), 1100.00},       {1, d(2), 1100.00}, {1, d(3), 1099.80}, // -0.30 and +0.10 of day 2
        {1, d(5), 1099.80},       {1, d(6), 1059.80},                     // the movement at 18:00 of day 5
        {2, d(0), 100.00},        {2, d(2), 80.00},   {3, d(4), 1.10},    // 0.10 + ten times 0.10, exactly
        {99, d(0), std::nullopt},
    };
    for (const BalanceCase &c : cases) {
        const QVariant v = saldo(c.account, c.day);
        ASSERT_EQ(v.isNull(), !c.expected.has_value()) << "account " << c.account << " day " << c.day - d(0);
        if (c.expected) {
            EXPECT_NEAR(v.toDouble(), *c.expected, 1e-9)
                << "account " << c.account << " day " << c.day - d(0);
        }
    }
}

struct IndexCase
{
    QVariant index;
    double day;
    std::optional<double> expected;
};

TEST_F(FinanceFunctions, IndexValueOfTheDay)
{
    const IndexCase cases[] = {
        {QVariant(qint64(1)), d(-100), 1.0}, // home currency
        {QVariant(), d(0), 1.0},             // account without index
        {QVariant(qint64(2)), d(-6), std::nullopt},
        {QVariant(qint64(2)), d(-5), 5.0},
        {QVariant(qint64(2)), d(9), 5.0}, // latest earlier quotation
        {QVariant(qint64(2)), d(10), 5.5},
        {QVariant(qint64(2)), d(400), 5.5},
    };
    for (const IndexCase &c : cases) {
        const QVariant v = indice(c.index, c.day);
        ASSERT_EQ(v.isNull(), !c.expected.has_value()) << "index " << c.index.toString().toStdString();
        if (c.expected) {
            EXPECT_NEAR(v.toDouble(), *c.expected, 1e-9) << "index " << c.index.toString().toStdString();
        }
    }
}

TEST_F(FinanceFunctions, FollowWritesOfThisAndOtherConnections)
{
    EXPECT_NEAR(saldo(1, d(1)).toDouble(), 1100.00, 1e-9);
    EXPECT_NEAR(indice(qint64(2), d(12)).toDouble(), 5.5, 1e-9);

    // Written through the session itself.
    session->execute(QStringLiteral("insert into zelto_fin.movimento_bancario "
                                    "(sequencial_movimento_bancario, sequencial_conta_corrente,"
                                    " codigo_empresa, codigo_historico, codigo_especie_movimento, data, "
                                    "valor) values (900, 1, 1, 1, '2', :d, 25)"),
                     {{QStringLiteral("d"), dayValue(d(0))}});
    EXPECT_NEAR(saldo(1, d(1)).toDouble(), 1075.00, 1e-9);

    // Committed by another connection.
    db->executeRaw(QStringLiteral(
        "UPDATE zelto_fin.conta_corrente SET saldo_inicial = 2000 WHERE sequencial_conta_corrente = 1"));
    EXPECT_NEAR(saldo(1, d(1)).toDouble(), 2075.00, 1e-9);
    db->executeRaw(QStringLiteral("INSERT INTO zelto_fin.cotacao_indice VALUES (2, %1, 6.25)").arg(d(11)));
    EXPECT_NEAR(indice(qint64(2), d(12)).toDouble(), 6.25, 1e-9);
    db->executeRaw(
        QStringLiteral("DELETE FROM zelto_fin.movimento_bancario WHERE sequencial_movimento_bancario = 1"));
    EXPECT_NEAR(saldo(1, d(1)).toDouble(), 1975.00, 1e-9);
}

// Sessions of one database (on files) share the histories they load: a session logged in later
// answers from them without reading the movements again, as long as nothing was committed since;
// a history read inside a statement that wrote to the finance schema is never offered to others.
TEST(SharedFinanceHistories, OneCommittedStateIsReadOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = suitedb::Database::create(dir.path() + QStringLiteral("/db"));
    db->addUser(QStringLiteral("ANALISTA"), QStringLiteral("pw-finance"), true);
    smallFixture().insertInto(reinterpret_cast<::sqlite3 *>(db->rawHandle()));
    const auto login = [&] {
        return suitedb::Session::login(db, QStringLiteral("ANALISTA"), QStringLiteral("pw-finance"));
    };
    const QVariant day1(QDate(1899, 12, 30).addDays(qint64(d(1))));
    // Account 1's balance and index 2's quotation at the start of day 1, and the histories this
    // process read from the data to answer.
    struct Answer
    {
        double saldo, indice;
        quint64 loads;
    };
    const auto ask = [&](suitedb::Session &s) {
        const quint64 before = suitedb::financeHistoryLoads();
        const auto row = s.execute(QStringLiteral("select zelto_fin.saldo_anterior(1, :d) s,"
                                                  " zelto_fin.valor_indice(2, :d) i from dual"),
                                   {{QStringLiteral("d"), day1}})
                             .rows.at(0);
        return Answer{row.at(0).toDouble(), row.at(1).toDouble(), suitedb::financeHistoryLoads() - before};
    };

    auto first = login();
    Answer a = ask(*first);
    EXPECT_NEAR(a.saldo, 1100.00, 1e-9);
    EXPECT_NEAR(a.indice, 5.0, 1e-9);
    EXPECT_EQ(a.loads, 2u) << "the first session reads the account's and the index's history";
    a = ask(*login());
    EXPECT_NEAR(a.saldo, 1100.00, 1e-9);
    EXPECT_NEAR(a.indice, 5.0, 1e-9);
    EXPECT_EQ(a.loads, 0u) << "a later session takes both from the database";

    // Another connection commits. Before any session reads the new state, one statement changes
    // account 1's opening balance, reads account 1's history from its own uncommitted change,
    // then fails and is undone: no session may see that history.
    db->executeRaw(QStringLiteral(
        "UPDATE zelto_fin.conta_corrente SET saldo_inicial = 2000 WHERE sequencial_conta_corrente = 1"));
    auto writer = login();
    const QString undone = QStringLiteral(
        "update zelto_fin.conta_corrente c set saldo_inicial = case c.sequencial_conta_corrente"
        " when 1 then 5000 when 2 then zelto_fin.saldo_anterior(1, :d) else 1 / 0 end"
        " where c.sequencial_conta_corrente in (1, 2, 3)");
    try {
        writer->execute(undone, {{QStringLiteral("d"), day1}});
        ADD_FAILURE() << "the division by zero was not raised";
    } catch (const suitedb::Error &e) {
        EXPECT_EQ(e.oraCode(), 1476) << e.text().toStdString();
    }
    for (auto *s : {writer.get(), first.get()})
        EXPECT_NEAR(ask(*s).saldo, 2100.00, 1e-9) << (s == first.get() ? "first session" : "writer");
    a = ask(*login());
    EXPECT_NEAR(a.saldo, 2100.00, 1e-9);
    EXPECT_EQ(a.loads, 0u) << "the committed state, read once again after the commit, is shared";
}

} // namespace

// The library turns SQLite's memory statistics off before SQLite starts. The check below reads
// them, so this test binary starts SQLite with them on before any test runs.
const bool kMemoryStatistics = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1);
    return sqlite3_initialize() == SQLITE_OK;
}();

// A session whose connection ran both functions (so their cache holds prepared statements) gives all
// of SQLite's memory for that connection back when it ends: the connection is really closed.
TEST_F(FinanceFunctions, SessionThatRanThemClosesItsConnection)
{
    ASSERT_TRUE(kMemoryStatistics);
    session.reset();
    const sqlite3_int64 before = sqlite3_memory_used();
    ASSERT_GT(before, 0) << "SQLite keeps no memory statistics here";
    session = suitedb::Session::login(db, QStringLiteral("ANALISTA"), QStringLiteral("pw-finance"));
    EXPECT_TRUE(saldo(1, d(3)).isValid());
    EXPECT_TRUE(indice(2, d(0)).isValid());
    session.reset();
    EXPECT_LE(sqlite3_memory_used(), before);
}
