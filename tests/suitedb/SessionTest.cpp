// Sessions: log-in, per-session temporary tables, handles, packages, role, server clock, files.

#include "Fixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace suitedb;
using namespace suitedb::test;

namespace {

// Checks sessions by running SQL through them and comparing the results as text, with a bar
// between columns and a semicolon between rows. The fixture's tests share one database, built
// before the first and dropped after the last, so what one test changes in the database itself is
// there for the next; sessions are opened anew in each test. The tests that move the clock or need
// files on disk build their own database instead. Refusals are told apart by the Oracle error
// number that Error carries.
class Sessions : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_db = makeFixtureDatabase(); }
    // Without this the static pointer would keep the database open until the program exits.
    static void TearDownTestSuite() { s_db.reset(); }
    static std::shared_ptr<Database> s_db;
};
std::shared_ptr<Database> Sessions::s_db;

TEST_F(Sessions, LoginChecksTheStoredPassword)
{
    const QString adminPassword = s_db->setting(QStringLiteral("admin_password"));
    struct Case
    {
        QString user, password;
        bool accepted;
    };
    // Names match in either case. A wrong, empty or borrowed password and an unknown name all give
    // the same 1017, so the number does not reveal which part was wrong.
    const Case cases[] = {
        {QStringLiteral("ADMIN"), adminPassword, true},
        {QStringLiteral("admin"), adminPassword, true},
        {QStringLiteral("ADMIN"), adminPassword + QLatin1Char('x'), false},
        {QStringLiteral("ADMIN"), QString(), false},
        {QStringLiteral("RESTRITO"), QStringLiteral("senha-restrito"), true},
        {QStringLiteral("RESTRITO"), adminPassword, false},
        {QStringLiteral("NINGUEM"), adminPassword, false},
        {QString(), QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        if (c.accepted) {
            auto s = Session::login(s_db, c.user, c.password);
            EXPECT_EQ(s->user(), c.user.toUpper());
        } else {
            try {
                Session::login(s_db, c.user, c.password);
                // Reached only if the login returned; ADD_FAILURE records the failure without
                // throwing, so the handler below cannot swallow it.
                ADD_FAILURE() << "logged in";
            } catch (const Error &e) {
                EXPECT_EQ(e.oraCode(), 1017);
            }
        }
    }
    // Passwords are stored hashed, never as given.
    const auto rows = adminSession(s_db)->execute(
        QStringLiteral("select senha_hash, salt from zelto.usuario where nome = 'ADMIN'"));
    // Stops the test before rows[0] is indexed in an empty result.
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_FALSE(rows.rows[0][0].toString().contains(adminPassword));
    EXPECT_EQ(rows.rows[0][0].toString().size(), 64);
}

TEST_F(Sessions, TemporaryTablesShowEachSessionItsOwnRows)
{
    // Both sessions belong to the same user, so the rows can only be kept apart by session, not by
    // user.
    auto a = adminSession(s_db);
    auto b = adminSession(s_db);
    a->execute(QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 10)"));
    a->execute(QStringLiteral(
        "insert into zelto.zelto_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)"));
    // Same key as the first session's row but another number: a shared table would return two rows
    // below instead of 10 or 20 alone.
    b->execute(QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 20)"));
    EXPECT_EQ(render(a->execute(QStringLiteral("select numero from zelto.clausula_in"))).toStdString(), "10");
    EXPECT_EQ(render(b->execute(QStringLiteral("select numero from zelto.clausula_in"))).toStdString(), "20");
    EXPECT_EQ(render(b->execute(QStringLiteral("select count(*) from zelto.zelto_session"))).toStdString(),
              "0");
    EXPECT_EQ(render(a->execute(QStringLiteral("select count(*) from zelto.zelto_session"))).toStdString(),
              "1");
    // A new session starts empty.
    EXPECT_EQ(render(adminSession(s_db)->execute(QStringLiteral("select count(*) from zelto.clausula_in")))
                  .toStdString(),
              "0");
}

TEST_F(Sessions, HandlesNameOnlyLiveSessions)
{
    auto s = adminSession(s_db);
    void *h = s->handle();
    EXPECT_EQ(Session::fromHandle(h), s.get());
    // A valid, non-null address that belongs to no session, so a null check alone would not be
    // enough to refuse it.
    int notASession = 0;
    EXPECT_EQ(Session::fromHandle(&notASession), nullptr);
    EXPECT_EQ(Session::fromHandle(nullptr), nullptr);
    // Opened while the first session is still alive, so the two handles have to differ.
    auto other = adminSession(s_db);
    EXPECT_NE(other->handle(), h);
    s.reset();
    // The pointer now dangles; the lookup has to refuse it, while the other session's handle goes
    // on working.
    EXPECT_EQ(Session::fromHandle(h), nullptr);
    EXPECT_EQ(Session::fromHandle(other->handle()), other.get());
}

TEST_F(Sessions, PackagesKeepSessionStateAndPermissions)
{
    auto admin = adminSession(s_db);
    auto restricted = Session::login(s_db, QStringLiteral("restrito"), QStringLiteral("senha-restrito"));
    // The company is bound as the double 3.0 and read back as the integer 3. The admin session
    // stays at 0, since the package state belongs to the session that set it.
    restricted->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"),
                        {{"empresa", 3.0}});
    EXPECT_EQ(restricted->currentCompany(), 3);
    EXPECT_EQ(admin->currentCompany(), 0);
    EXPECT_EQ(
        render(restricted->execute(QStringLiteral("select ZELTO.PKG_ZELTO.Get_Empresa EMPRESA from dual")))
            .toStdString(),
        "3");

    EXPECT_EQ(render(restricted->execute(
                         QStringLiteral("select codigo_empresa from zelto.empresas_permitidas order by 1")))
                  .toStdString(),
              "1;3");
    EXPECT_EQ(render(admin->execute(
                         QStringLiteral("select codigo_empresa from zelto.empresas_permitidas order by 1")))
                  .toStdString(),
              "1;2;3");
    // Two columns in one row: company 2 is refused and 3 allowed, matching the view's rows 1 and 3
    // above. mayAccessCompany must give the same answer from C++.
    EXPECT_EQ(render(restricted->execute(QStringLiteral(
                         "select zelto.permissao_empresa(2), zelto.permissao_empresa(3) from dual")))
                  .toStdString(),
              "0|1");
    EXPECT_FALSE(restricted->mayAccessCompany(2));
    EXPECT_TRUE(admin->mayAccessCompany(2));

    // Session parameters: numbers read with the session's separators only after the NLS call.
    EXPECT_THROW(admin->execute(QStringLiteral("select to_number('1,5') from dual")), Error);
    admin->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(render(admin->execute(QStringLiteral("select to_number('1,5') from dual"))).toStdString(),
              "1.5");
    // The NLS call was made in the admin session only, so this one still has the point as its
    // decimal separator.
    EXPECT_EQ(restricted->nls().decimalSeparator, QLatin1Char('.'));
}

TEST_F(Sessions, RoleNeedsItsPassword)
{
    auto s = adminSession(s_db);
    const QString good = s_db->setting(QStringLiteral("role_password"));
    // contains() is true for an empty string, so with an empty setting the check on the error
    // message would fail whatever the message said.
    ASSERT_FALSE(good.isEmpty());
    try {
        // The wrong password ends with the right one, so a message that echoed the statement would
        // expose it and fail the check below.
        s->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY wrong") + good);
        ADD_FAILURE() << "wrong role password accepted";
    } catch (const Error &e) {
        EXPECT_EQ(e.oraCode(), 1979);
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(good));
    }
    EXPECT_FALSE(s->roleEnabled());
    try {
        // The password is right here and only the role name is unknown, which gives 1919 instead
        // of 1979.
        s->execute(QStringLiteral("SET ROLE OUTRO_PAPEL IDENTIFIED BY ") + good);
        ADD_FAILURE() << "unknown role accepted";
    } catch (const Error &e) {
        EXPECT_EQ(e.oraCode(), 1919);
    }
    s->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY ") + good);
    EXPECT_TRUE(s->roleEnabled());
}

TEST_F(Sessions, ServerClockFollowsTheOffset)
{
    // A database of its own, so that moving the clock does not affect the tests sharing the
    // fixture's.
    auto db = Database::createInMemory();
    auto s = adminSession(db);
    struct Case
    {
        qint64 offset;
    };
    for (qint64 offset : {qint64(0), qint64(5 * 3600), qint64(-4 * 3600)}) {
        SCOPED_TRACE(offset);
        // Set after the login, so an open session has to pick up the new offset at its next
        // statement.
        db->setClockOffsetSeconds(offset);
        const QDateTime expected = QDateTime::currentDateTime().addSecs(offset);
        const Result r = s->execute(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.columns[0].name, QStringLiteral("Data"));
        const QDateTime got = r.rows[0][0].toDateTime();
        // The 120 seconds cover the time the statement takes. The shifts of 18000 and -14400
        // seconds are far larger, so an ignored offset or a wrong sign would fail.
        EXPECT_LE(std::llabs(got.secsTo(expected)), 120) << got.toString(Qt::ISODate).toStdString();
    }
    // The variable has to be set before the database is created, and is removed straight after so
    // that databases created later in this process do not inherit it.
    qputenv("SUITEDB_CLOCK_OFFSET_SECONDS", "-10800");
    auto shifted = Database::createInMemory();
    qunsetenv("SUITEDB_CLOCK_OFFSET_SECONDS");
    EXPECT_EQ(shifted->clockOffsetSeconds(), -10800);
}

TEST(SuiteDatabaseFiles, CreateOpenAndSettings)
{
    // Deletes the folder when destroyed. Being declared first it goes last, after the databases
    // and sessions opened inside it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("db"));
    {
        // The block closes the session and database, so the row read after reopening must come
        // from the files.
        auto db = Database::create(folder);
        auto s = adminSession(db);
        s->execute(QStringLiteral(
            "insert into zelto_fis.empresa (codigo_empresa, razao_social) values (5, 'Quinta')"));
    }
    for (const auto &schema : Database::schemaNames())
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + schema + QStringLiteral(".db")))
            << schema.toStdString();
    // The settings file must give group and others neither read nor write access; the mask leaves
    // the owner's bits out.
    const auto perms = QFile::permissions(folder + QStringLiteral("/suitedb.ini"));
    EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                       QFileDevice::WriteOther),
              0);

    try {
        Database::create(folder);
        ADD_FAILURE() << "created twice";
    } catch (const Error &e) {
        EXPECT_EQ(e.oraCode(), 1543);
    }
    auto db = Database::open(folder);
    auto a = adminSession(db);
    auto b = adminSession(db);
    EXPECT_EQ(render(a->execute(QStringLiteral("select razao_social from zelto_fis.empresa"))).toStdString(),
              "Quinta");
    // Temporary rows stay private to their session in a database on disk too.
    a->execute(QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)"));
    EXPECT_EQ(render(b->execute(QStringLiteral("select count(*) from zelto.clausula_in"))).toStdString(),
              "0");

    try {
        Database::open(dir.filePath(QStringLiteral("nada")));
        ADD_FAILURE() << "opened a missing database";
    } catch (const Error &e) {
        EXPECT_EQ(e.oraCode(), 12154);
    }
}

} // namespace
