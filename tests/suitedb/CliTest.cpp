// The suitedb command-line tool.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What one run of the tool left behind. The exit code is -1 when the process did not end normally,
// so a crash fails a check for 0.
struct CliRun
{
    int exitCode = -1;
    QString out, err;
};

// Runs the tool once with the given arguments and hands it the input as standard input. Each call
// is a process of its own, so a later call sees only what an earlier one stored in the database.
CliRun suitedb(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(SUITEDB_CLI), args);
    p.write(input);
    // Gives the tool its end of input. Without it, a command that reads its statement from
    // standard input would wait for more until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// One small demo database, made with a fixed seed, serves every test of the suite. Rows written by
// one test stay for the others, so tests compare counts before and after, or use company codes of
// their own such as 9001 and 9100.
class Cli : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_db = s_dir->filePath(QStringLiteral("demo"));
        const CliRun r =
            suitedb({QStringLiteral("demo"), QStringLiteral("--db"), s_db, QStringLiteral("--scale"),
                     QStringLiteral("small"), QStringLiteral("--seed"), QStringLiteral("7")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // Deleting the QTemporaryDir also removes the directory on disk, with the database and the
    // query file in it.
    static void TearDownTestSuite() { delete s_dir; }
    static QTemporaryDir *s_dir;
    static QString s_db;
};
QTemporaryDir *Cli::s_dir = nullptr;
QString Cli::s_db;

TEST_F(Cli, QueryPrintsCsvWithTypedParameters)
{
    // A parameter is written name=value:type. The value may hold colons itself, as the time
    // 10:30:00 does, so the type is what follows the last one.
    const CliRun r =
        suitedb({QStringLiteral("query"), QStringLiteral("--db"), s_db, QStringLiteral("--param"),
                 QStringLiteral("d=2024-03-01:date"), QStringLiteral("--param"),
                 QStringLiteral("t=2024-03-01 10:30:00:datetime"), QStringLiteral("--param"),
                 QStringLiteral("f=1.5:float"), QStringLiteral("--param"), QStringLiteral("i=41:int"),
                 QStringLiteral("--param"), QStringLiteral("s=a,b:string")},
                "select codigo_empresa, :d dia, :t \"Hora\", :f * 2 f, :i + 1 i, :s s, null n, 7/2 m\n"
                "from zelto_fis.empresa where codigo_empresa = 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Unquoted aliases come out in upper case, while the quoted Hora keeps its case. 1.5 * 2
    // prints as 3 without decimals, a,b is quoted because of its comma, the null is an empty
    // field, and 7/2 is 3.5 because the division is not an integer one.
    EXPECT_EQ(r.out.toStdString(),
              "CODIGO_EMPRESA,DIA,Hora,F,I,S,N,M\n1,2024-03-01,2024-03-01 10:30:00,3,42,\"a,b\",,3.5\n");
}

TEST_F(Cli, QueryFromAFileAndExecOfABlock)
{
    const QString file = s_dir->filePath(QStringLiteral("q.sql"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("select count(*) n from zelto_fis.empresa\n");
    // Closing writes the buffered text to disk, and the tool must find it there when it opens the
    // file.
    f.close();
    CliRun r = suitedb({QStringLiteral("query"), QStringLiteral("--db"), s_db, file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const int before = r.out.section(QLatin1Char('\n'), 1, 1).toInt();
    EXPECT_GT(before, 0);

    // The block has no commit of its own. The next query runs in another process and must count
    // one row more, so a successful exec has to commit.
    r = suitedb(
        {QStringLiteral("exec"), QStringLiteral("--db"), s_db, QStringLiteral("--param"),
         QStringLiteral("c=9001:int")},
        "BEGIN insert into zelto_fis.empresa (codigo_empresa, razao_social) values (:c, 'Nova'); END;");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = suitedb({QStringLiteral("query"), QStringLiteral("--db"), s_db, file});
    EXPECT_EQ(r.out.section(QLatin1Char('\n'), 1, 1).toInt(), before + 1);

    r = suitedb({QStringLiteral("summary"), QStringLiteral("--db"), s_db});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("zelto_fis.empresa,%1").arg(before + 1)))
        << r.out.toStdString();
}

TEST_F(Cli, FailuresGoToStandardErrorWithNonZeroExit)
{
    // One failing call. The expected text is only a fragment of the message, so the wording around
    // it may change.
    struct Case
    {
        QStringList args;
        QByteArray input;
        const char *expected;
    };
    // The cases cover errors from SQL, parameters, login, opening the database, raised errors and
    // the command line itself. The number -1 is refused because raise_application_error takes only
    // -20999 to -20000. The block with company 9100 inserts before it raises, which prepares the
    // check after the loop.
    const Case cases[] = {
        {{QStringLiteral("query"), QStringLiteral("--db"), s_db},
         "select * from zelto_fin.nao_existe",
         "ORA-00942"},
        {{QStringLiteral("query"), QStringLiteral("--db"), s_db}, "select :x from dual", "ORA-01008"},
        {{QStringLiteral("query"), QStringLiteral("--db"), s_db}, "select from", "line 1, column"},
        {{QStringLiteral("query"), QStringLiteral("--db"), s_db, QStringLiteral("--param"),
          QStringLiteral("d=2024-13-45:date")},
         "select :d from dual",
         "bad date value"},
        {{QStringLiteral("query"), QStringLiteral("--db"), s_db, QStringLiteral("--user"),
          QStringLiteral("CONSULTA")},
         "select 1 from dual",
         "ORA-01017"},
        {{QStringLiteral("query"), QStringLiteral("--db"), s_dir->filePath(QStringLiteral("nada"))},
         "select 1 from dual",
         "ORA-12154"},
        {{QStringLiteral("exec"), QStringLiteral("--db"), s_db},
         "BEGIN\n  RAISE_APPLICATION_ERROR(-20001, 'CTB_ONLINE lote 12 sem conta');\nEND;",
         "ORA-20001: CTB_ONLINE lote 12 sem conta"},
        {{QStringLiteral("exec"), QStringLiteral("--db"), s_db},
         "BEGIN insert into zelto_fis.empresa (codigo_empresa, razao_social) values (9100, 'X'); "
         "raise_application_error(-20999, 'desfeito'); END;",
         "ORA-20999: desfeito"},
        {{QStringLiteral("exec"), QStringLiteral("--db"), s_db},
         "BEGIN raise_application_error(-1, 'x'); END;",
         "ORA-21000: error number argument to raise_application_error of -1 is out of range"},
        {{QStringLiteral("frobnicate"), QStringLiteral("--db"), s_db}, "", "unknown command"},
        {{QStringLiteral("query")}, "", "--db"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = suitedb(c.args, c.input);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.expected))) << r.err.toStdString();
        // A failed call must print nothing here, not even a CSV header, so a script that reads the
        // output cannot take it for a result.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // The raised error undid the block's insert.
    const CliRun left = suitedb({QStringLiteral("query"), QStringLiteral("--db"), s_db},
                                "select count(*) n from zelto_fis.empresa where codigo_empresa = 9100");
    EXPECT_EQ(left.out.toStdString(), "N\n0\n");
}

// Help succeeds without --db, while query without it is an error.
TEST_F(Cli, HelpNamesTheCommands)
{
    const CliRun r = suitedb({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    for (const char *word : {"create", "demo", "summary", "query", "exec", "--param"})
        EXPECT_TRUE(r.out.contains(QLatin1String(word))) << word;
}

} // namespace
