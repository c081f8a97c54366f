// Numbers turned into text without a format follow the session's decimal separator; the
// command-line tool keeps a statement that ends with a comment.
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs one table of statements twice on a single session, first with the decimal point and then
// with the comma. The stored values cover a fraction (1234.5), a whole number that shows no
// separator (7) and a value below one, whose leading zero is dropped (0.25 becomes ".25").
TEST(ImplicitText, NumbersFollowTheSessionDecimalSeparator)
{
    auto db = suitedb::Database::createInMemory();
    db->executeRaw(QStringLiteral("CREATE TABLE zelto_fin.t_v (id NUMBER(5), valor NUMBER(15,2));"
                                  "INSERT INTO zelto_fin.t_v VALUES (1, 1234.5), (2, 7), (3, 0.25);"));
    auto s = suitedb::Session::login(db, db->setting(QStringLiteral("admin_user")),
                                     db->setting(QStringLiteral("admin_password")));
    struct Case
    {
        const char *sql;
        const char *point;
        const char *comma;
    };
    const Case cases[] = {
        {"select upper(valor) from zelto_fin.t_v where id = 1", "1234.5", "1234,5"},
        {"select lower(valor) from zelto_fin.t_v where id = 3", ".25", ",25"},
        {"select valor || '!' from zelto_fin.t_v where id = 1", "1234.5!", "1234,5!"},
        {"select to_char(valor) from zelto_fin.t_v where id = 1", "1234.5", "1234,5"},
        {"select to_char(valor) from zelto_fin.t_v where id = 2", "7", "7"},
        {"select count(*) from zelto_fin.t_v where upper(valor) like '%4,5%'", "0", "1"},
        {"select count(*) from zelto_fin.t_v where upper(valor) like '%4.5%'", "1", "0"},
    };
    // The point phase has to come first: the block run for "comma" changes the session, and
    // nothing changes it back.
    for (const char *phase : {"point", "comma"}) {
        if (QByteArray(phase) == "comma")
            s->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
        for (const Case &c : cases) {
            const auto r = s->execute(QString::fromUtf8(c.sql));
            ASSERT_EQ(r.rows.size(), 1) << c.sql;
            // Counts are compared as text too. With the comma, upper(1234.5) is "1234,5", so
            // '%4,5%' counts 1 row and '%4.5%' counts 0; with the point it is the other way round.
            EXPECT_EQ(r.rows[0].value(0).toString().toStdString(),
                      QByteArray(phase) == "comma" ? c.comma : c.point)
                << phase << ": " << c.sql;
        }
    }
    // A bound text searched with LIKE against an amount column finds its row.
    const auto r = s->execute(QStringLiteral("select id from zelto_fin.t_v where valor like :v"),
                              {{QStringLiteral("v"), QStringLiteral("%1234,5%")}});
    // Relies on the comma left by the second phase; with the point the amount would read "1234.5"
    // and not match.
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].value(0).toInt(), 1);
}

TEST(ImplicitText, ToolKeepsAFinalCommentAndDropsALoneSlash)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("db"));
    // Starts a new process per call on the same database directory, so what one command stores has
    // to be on disk for the next.
    auto run = [&](const QString &command, const QByteArray &input) {
        QProcess p;
        p.start(QStringLiteral(SUITEDB_CLI), {command, QStringLiteral("--db"), db});
        p.write(input);
        // Ends the tool's standard input, so that it can tell the statement is complete.
        p.closeWriteChannel();
        p.waitForFinished(120000);
        // Error output is appended to normal output, so an unexpected message breaks the exact
        // comparison and shows in the failure.
        return std::pair{p.exitCode(),
                         QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    };
    // The queries need a database in the directory, so a failure here ends the test.
    ASSERT_EQ(run(QStringLiteral("create"), {}).first, 0);
    struct Case
    {
        const char *statement;
        int exit;
        const char *out;
    };
    const Case cases[] = {
        {"SELECT * FROM (\nselect 1 n from dual\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */", 0,
         "N\n1\n"},
        {"select 2 n from dual\n/\n", 0, "N\n2\n"},
        {"select 3 n from dual /* fim */\n", 0, "N\n3\n"},
    };
    for (const Case &c : cases) {
        const auto [exit, out] = run(QStringLiteral("query"), c.statement);
        EXPECT_EQ(exit, c.exit) << c.statement << out.toStdString();
        EXPECT_EQ(out.toStdString(), c.out) << c.statement;
    }
    // The final comment follows the block's closing semicolon here, and must not be taken for a
    // second statement that fails.
    const auto [exit, out] = run(QStringLiteral("exec"), "BEGIN NULL; END; /* fim */");
    EXPECT_EQ(exit, 0) << out.toStdString();
}

} // namespace
