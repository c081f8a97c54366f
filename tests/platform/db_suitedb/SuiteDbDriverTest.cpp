/*
 * Runs the database driver against a real host database and checks sessions, handles, errors and
 * date values. Two connections share one driver and one database object but hold separate
 * sessions. Rows in the session table, visible only to the session that wrote them, therefore show
 * which session a query ran in. Queries find their connection by its database name, while
 * setHandle makes a connection work in a session that someone else owns.
 */
#include "platform/db_suitedb/SuiteDbDriver.h"

#include "HostDatabase.h"
#include "QtPrinters.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace {

class SuiteDbDriverTest : public ::testing::Test
{
protected:
    // No login is needed at this point: a test can still change PASSWORD afterwards and see the
    // first query refused. The names differ because queries pick their connection by name.
    void SetUp() override
    {
        suite = hostDatabase.database;
        driver = std::make_shared<db::SuiteDbDriver>(suite);
        for (const auto &[connection, alias] : {std::pair{&first, "Base_A"}, std::pair{&second, "Base_B"}}) {
            connection->setDriver(driver);
            connection->setDatabaseName(QString::fromLatin1(alias));
            connection->Params().Assign(
                {QStringLiteral("USER NAME=TESTE"), QStringLiteral("PASSWORD=") + hostDatabase.password});
        }
    }

    // Returns one field of each row as text, in the order the query delivers. The connection is
    // used only for its name, which is what links the query to it.
    static QStringList column(db::Database &connection, const QString &sql, const QString &field)
    {
        db::Query q;
        q.setDatabaseName(connection.DatabaseName());
        q.SQL().Add(sql);
        q.Open();
        QStringList values;
        for (q.First(); !q.Eof(); q.Next())
            values << q.FieldByName(field).AsString();
        return values;
    }

    // Binds the parameters by name before running the statement, so their order in the list does
    // not matter.
    static void exec(db::Database &connection, const QString &sql, const db::DriverParams &params = {})
    {
        db::Query q;
        q.setDatabaseName(connection.DatabaseName());
        q.SQL().Add(sql);
        for (const auto &[name, value] : params)
            q.ParamByName(name).setValue(value);
        q.ExecSQL();
    }

    // Members are destroyed in reverse order, so both connections go before the driver and the
    // database they use, and the host database goes last.
    testsupport::HostDatabase hostDatabase{QStringLiteral("TESTE")};
    std::shared_ptr<suitedb::Database> suite;
    std::shared_ptr<db::SuiteDbDriver> driver;
    db::Database first;
    db::Database second;
};

const QString kInsertSession =
    QStringLiteral("insert into zelto.zelto_session (name, c_value, n_value) values (:name, :valor, :ordem)");
const QString kReadSession = QStringLiteral("select name from zelto.zelto_session order by n_value");

TEST_F(SuiteDbDriverTest, SessionTablesAreSeenPerSessionThroughTwoConnections)
{
    exec(first, kInsertSession,
         {{QStringLiteral("name"), QStringLiteral("*BDE*LANGUAGE")},
          {QStringLiteral("valor"), QStringLiteral("3")},
          {QStringLiteral("ordem"), 1}});
    EXPECT_EQ(column(first, kReadSession, QStringLiteral("NAME")),
              QStringList{QStringLiteral("*BDE*LANGUAGE")});
    // The second connection reads the same table and finds nothing, since the row belongs to the
    // first connection's session.
    EXPECT_TRUE(column(second, kReadSession, QStringLiteral("NAME")).isEmpty());
    EXPECT_NE(first.Handle(), second.Handle());
}

TEST_F(SuiteDbDriverTest, AttachedConnectionSharesTheHostSession)
{
    suitedb::Session *host = &hostDatabase.session();
    // The row is written directly through the host session. The first connection can see it only
    // if it really works in that session and has not logged in on its own.
    host->execute(kInsertSession, {{QStringLiteral("name"), QStringLiteral("*BDE*SERVER NAME")},
                                   {QStringLiteral("valor"), QStringLiteral("suite")},
                                   {QStringLiteral("ordem"), 1}});
    first.setHandle(host->handle());
    EXPECT_EQ(column(first, kReadSession, QStringLiteral("name")),
              QStringList{QStringLiteral("*BDE*SERVER NAME")});
    EXPECT_TRUE(column(second, kReadSession, QStringLiteral("name")).isEmpty());
    EXPECT_EQ(column(first, QStringLiteral("select user \"USER\" from dual"), QStringLiteral("USER")),
              QStringList{QStringLiteral("TESTE")});

    // Detaching never ends the host's session.
    first.setHandle(nullptr);
    EXPECT_EQ(suitedb::Session::fromHandle(host->handle()), host);
    // The session must still hold its row after the detach, which a session ended and opened again
    // would have lost.
    EXPECT_EQ(host->execute(kReadSession).rows.size(), 1);
}

TEST_F(SuiteDbDriverTest, RefusedAndEndedHandlesGiveClearErrors)
{
    // The address of a plain int stands for a pointer that is no session. It must be refused at
    // once, leaving the connection closed.
    int notASession = 0;
    EXPECT_THROW(first.setHandle(&notASession), db::EDatabaseError);
    EXPECT_FALSE(first.Connected());

    auto host = suitedb::Session::login(suite, QStringLiteral("TESTE"), hostDatabase.password);
    first.setHandle(host->handle());
    host.reset(); // the owner ends its session while the connection still holds the handle
    // The connection still holds the old handle, so the failure has to surface as an
    // EDatabaseError that mentions the session.
    try {
        column(first, QStringLiteral("select 1 X from dual"), QStringLiteral("X"));
        FAIL() << "a query on an ended session must fail";
    } catch (const db::EDatabaseError &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String("session")), -1) << e.what();
    }
}

TEST_F(SuiteDbDriverTest, DatabaseErrorsKeepTheirTextAndNumber)
{
    // Only the first connection gets the wrong password. The second can still log in, so its query
    // gets as far as the missing table and error 942.
    first.Params().setValue(QStringLiteral("PASSWORD"), QStringLiteral("wrong"));
    try {
        column(first, QStringLiteral("select 1 X from dual"), QStringLiteral("X"));
        FAIL() << "a wrong password must fail";
    } catch (const db::EDatabaseError &e) {
        EXPECT_EQ(e.errorCode(), 1017);
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String("ORA-01017"))) << e.what();
    }
    EXPECT_FALSE(first.Connected());
    try {
        column(second, QStringLiteral("select * from zelto.nao_existe"), QStringLiteral("X"));
        FAIL() << "a missing table must fail";
    } catch (const db::EDatabaseError &e) {
        EXPECT_EQ(e.errorCode(), 942);
    }
}

TEST_F(SuiteDbDriverTest, DatesTravelAsDateTimes)
{
    const QDateTime when(QDate(2024, 3, 16), QTime(10, 30));
    exec(first, QStringLiteral("insert into zelto.clausula_in (chave, data) values (:chave, :data)"),
         {{QStringLiteral("chave"), 5}, {QStringLiteral("data"), when}});
    db::Query q;
    // The connection was named Base_A, so this also checks that names are matched without regard
    // to case.
    q.setDatabaseName(QStringLiteral("base_a"));
    q.SQL().Add(QStringLiteral("select DATA, SYSDATE \"Agora\" from zelto.clausula_in where chave = :chave"));
    q.ParamByName(QStringLiteral("chave")).setAsInteger(5);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA")).DataType(), db::FieldType::DateTime);
    // The time of day, 10:30, must survive both the binding and the reading.
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA")).AsDateTime(), when);
    // The server's clock has no fixed value to compare with, so only validity is checked.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Agora")).AsDateTime().isValid());
}

} // namespace
