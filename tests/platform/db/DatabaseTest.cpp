/*
 * Tests how a connection is found by its alias, logs in, attaches to a foreign session and closes,
 * and what this does to the queries on it. A query knows its connection by alias alone; opening
 * the query makes the connection log in on demand through the fake driver. The shared engine
 * records log-ins, statements and live sessions, and the tests read those records to tell what
 * really happened.
 */
#include "platform/db/Database.h"

#include "FakeDriver.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = std::make_shared<fake::Driver>(&engine);
        database.setDriver(driver);
        database.setDatabaseName(QStringLiteral("Data_Base"));
        // The fake checks PASSWORD against the engine's password and takes USER NAME as the
        // session's name. The other lines matter just for comparing the recorded log-in with what
        // was set here.
        database.Params().Assign({QStringLiteral("SERVER NAME=suite"), QStringLiteral("USER NAME=zelto"),
                                  QStringLiteral("PASSWORD=secret"), QStringLiteral("DEFAULT COMPANY=7")});
        // Results are found by the exact statement text, so the tests must repeat this string
        // character for character.
        engine.results.insert(QStringLiteral("select 1 X from dual"),
                              fake::table({{QStringLiteral("X"), ColumnKind::Number}}, {{1.0}}));
    }

    // Returns a closed query owned by the caller. Setting the alias does not need an existing
    // connection; that is looked up when the query is opened or executed.
    std::unique_ptr<Query> query(const QString &alias, const QString &sql)
    {
        auto q = std::make_unique<Query>();
        q->setDatabaseName(alias);
        q->SQL().Add(sql);
        return q;
    }

    // Members are destroyed in reverse order: the database first, then the driver, then the
    // engine. Sessions take themselves off the engine's live set when they end, so the engine has
    // to go last.
    fake::Engine engine;
    std::shared_ptr<fake::Driver> driver;
    Database database;
};

TEST_F(DatabaseTest, AliasIsFoundWithoutRegardToCase)
{
    for (const QString &alias :
         {QStringLiteral("Data_Base"), QStringLiteral("data_base"), QStringLiteral("DATA_BASE")}) {
        SCOPED_TRACE(alias.toStdString());
        EXPECT_EQ(Database::findByAlias(alias), &database);
        auto q = query(alias, QStringLiteral("select 1 X from dual"));
        q->Open();
        EXPECT_EQ(q->FieldByName(QStringLiteral("x")).AsInteger(), 1);
    }
    EXPECT_EQ(Database::findByAlias(QStringLiteral("Other")), nullptr);
    // An unknown alias is accepted here and fails on opening, with a message that names it.
    auto q = query(QStringLiteral("Other"), QStringLiteral("select 1 X from dual"));
    try {
        q->Open();
        FAIL() << "a query on an unknown alias must fail";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String("Other")), -1) << e.what();
    }
}

TEST_F(DatabaseTest, SecondConnectionWithTheSameAliasIsRefused)
{
    Database other;
    // The clash is found although the case differs, and the refused connection does not displace
    // the first one, as the lookup below shows.
    EXPECT_THROW(other.setDatabaseName(QStringLiteral("DATA_BASE")), EDatabaseError);
    EXPECT_EQ(Database::findByAlias(QStringLiteral("data_base")), &database);
}

TEST_F(DatabaseTest, OpensByItselfFromItsParamsAndRunsAfterConnectWithItselfAsSender)
{
    QList<QObject *> senders;
    database.AfterConnect = [&](QObject *sender) {
        senders << sender;
        // The handler runs statements on the connection that is just opening.
        auto q = query(QStringLiteral("data_base"), QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
        // The connection must already count as usable while the handler runs. If this statement
        // started another log-in, the handler would be entered again.
        q->ExecSQL();
    };
    EXPECT_FALSE(database.Connected());
    auto q = query(QStringLiteral("Data_Base"), QStringLiteral("select 1 X from dual"));
    q->Open();
    q->Close();
    // Reopening reuses the connection, so neither the log-in nor the handler may run a second
    // time.
    q->Open();

    ASSERT_EQ(engine.logins.size(), 1);
    EXPECT_EQ(engine.logins.first(), database.Params().lines());
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders.first(), &database);
    // The handler's statement comes before the first select: the query that caused the log-in
    // waits until the handler has finished. The two selects belong to the two openings.
    EXPECT_EQ(engine.statements(),
              QStringList({QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"),
                           QStringLiteral("select 1 X from dual"), QStringLiteral("select 1 X from dual")}));
    EXPECT_TRUE(database.Connected());
    EXPECT_NE(database.Handle(), nullptr);
}

TEST_F(DatabaseTest, FailingAfterConnectFailsTheQueryButLeavesTheConnectionOpen)
{
    int calls = 0;
    database.AfterConnect = [&](QObject *) {
        ++calls;
        // The fake raises an error for any statement that starts with FAIL.
        auto q = query(QStringLiteral("Data_Base"), QStringLiteral("FAIL SET ROLE"));
        q->ExecSQL();
    };
    auto q = query(QStringLiteral("Data_Base"), QStringLiteral("select 1 X from dual"));
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(database.Connected());
    q->Open(); // runs on the open connection, no second log-in
    EXPECT_TRUE(q->Active());
    // The handler belongs to the log-in, which did succeed, so the second opening does not retry
    // it.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine.logins.size(), 1);
}

TEST_F(DatabaseTest, FailedLogInLeavesTheConnectionClosed)
{
    // The key must replace the PASSWORD line despite its case. The fake takes the first match, so
    // an appended second line would leave "secret" in force and the log-in would succeed.
    database.Params().setValue(QStringLiteral("password"), QStringLiteral("wrong"));
    bool afterConnectRan = false;
    database.AfterConnect = [&](QObject *) { afterConnectRan = true; };
    auto q = query(QStringLiteral("Data_Base"), QStringLiteral("select 1 X from dual"));
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_FALSE(database.Connected());
    EXPECT_FALSE(afterConnectRan);
}

TEST_F(DatabaseTest, AttachRunsOnTheHostSessionWithoutLogInAndDetachLeavesItAlive)
{
    // The test owns this session, as another module would, and creating it does not count as a
    // log-in.
    auto host = driver->hostSession(QStringLiteral("host"));
    bool afterConnectRan = false;
    database.AfterConnect = [&](QObject *) { afterConnectRan = true; };

    database.setHandle(host->handle());
    EXPECT_TRUE(database.Connected());
    EXPECT_EQ(database.Handle(), host->handle());
    auto q = query(QStringLiteral("data_base"), QStringLiteral("select 1 X from dual"));
    q->Open();
    EXPECT_EQ(engine.statements(QStringLiteral("host")), QStringList{QStringLiteral("select 1 X from dual")});
    EXPECT_TRUE(engine.logins.isEmpty());
    EXPECT_FALSE(afterConnectRan);

    // Detaching closes the data sets on the connection; the host's session lives on.
    database.setHandle(nullptr);
    EXPECT_FALSE(q->Active());
    EXPECT_FALSE(database.Connected());
    EXPECT_EQ(database.Handle(), nullptr);
    EXPECT_TRUE(engine.live.contains(host->handle()));

    // Close() is the second way to let go of a borrowed session, and it must not end the host's
    // session either.
    database.setHandle(host->handle());
    database.Close();
    EXPECT_TRUE(engine.live.contains(host->handle()));
}

TEST_F(DatabaseTest, AttachingReplacesAnOwnLogIn)
{
    auto q = query(QStringLiteral("Data_Base"), QStringLiteral("select 1 X from dual"));
    q->Open();
    ASSERT_EQ(engine.live.size(), 1); // the own log-in
    auto host = driver->hostSession(QStringLiteral("host"));
    database.setHandle(host->handle());
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(engine.live.size(), 1); // own session logged out, host's alive
    // The count is 1 before and after the switch, so this check is what tells the host's session
    // from the own one.
    EXPECT_TRUE(engine.live.contains(host->handle()));
}

TEST_F(DatabaseTest, RefusedHandleRaisesAClearErrorAndLeavesTheConnectionClosed)
{
    int notASession = 0;
    try {
        // The address of a plain int is harmless here because the fake looks the pointer up in its
        // live set before it uses it as a session.
        database.setHandle(&notASession);
        FAIL() << "a handle that is no live session must be refused";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String("session")), -1) << e.what();
    }
    EXPECT_FALSE(database.Connected());
    EXPECT_EQ(database.Handle(), nullptr);
}

TEST_F(DatabaseTest, CloseDataSetsClosesOnlyTheQueriesOfThisConnection)
{
    // Both connections share one engine but have their own driver and alias, so closing by
    // connection can be told from closing everything.
    auto otherDriver = std::make_shared<fake::Driver>(&engine);
    Database other;
    other.setDriver(otherDriver);
    other.setDatabaseName(QStringLiteral("Other_Base"));
    other.Params().Assign(database.Params().lines());

    auto mine1 = query(QStringLiteral("Data_Base"), QStringLiteral("select 1 X from dual"));
    auto mine2 = query(QStringLiteral("data_base"), QStringLiteral("select 1 X from dual"));
    auto theirs = query(QStringLiteral("Other_Base"), QStringLiteral("select 1 X from dual"));
    mine1->Open();
    mine2->Open();
    theirs->Open();
    // DataSetCount() counts the open queries of one connection, also when they spell the alias
    // differently.
    EXPECT_EQ(database.DataSetCount(), 2);
    EXPECT_EQ(other.DataSetCount(), 1);

    database.CloseDataSets();
    EXPECT_FALSE(mine1->Active());
    EXPECT_FALSE(mine2->Active());
    EXPECT_TRUE(theirs->Active());
    EXPECT_EQ(database.DataSetCount(), 0);
    EXPECT_TRUE(database.Connected());
}

TEST_F(DatabaseTest, QueryOutlivingItsConnectionFailsCleanly)
{
    // Declared outside the block so that the query is still there after its connection is
    // destroyed.
    auto q = std::make_unique<Query>();
    {
        Database temporary;
        temporary.setDriver(driver);
        temporary.setDatabaseName(QStringLiteral("Short_Lived"));
        temporary.Params().Assign(database.Params().lines());
        q->setDatabaseName(QStringLiteral("Short_Lived"));
        q->SQL().Add(QStringLiteral("select 1 X from dual"));
        q->Open();
    }
    // Destroying the connection closed the query. Opening it again searches for the alias, finds
    // nothing and raises an error instead of reaching a dead object.
    EXPECT_FALSE(q->Active());
    EXPECT_THROW(q->Open(), EDatabaseError);
}

} // namespace
