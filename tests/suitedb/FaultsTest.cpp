// Faults and hostile input at the suite database's files, settings, log-in and command line: each
// case is the hostile input and the message or result expected.

#include "Fixture.h"
#include "suitedb/DemoData.h"
#include "suitedb/Session_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace suitedb;
using namespace suitedb::test;

namespace {

// Mask of the group and other bits. ANDed with a file's permissions it must give 0, so modes 0600
// and 0700 pass while 0640 does not.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// Truncating keeps an existing file's mode, so a spoilt settings file stays owner-only and is
// judged by its contents. The ASSERT ends only this helper; the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Leftovers of a build that did not finish.
QStringList buildFolders(const QString &parent)
{
    // The names begin with a dot, so without QDir::Hidden the list would be empty even with
    // leftovers present. Only direct children of the parent are looked at.
    return QDir(parent).entryList({QStringLiteral(".suitedb-new-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs f and hands back the suitedb error it throws, so that a test can check code and message
// together. Exceptions of other types pass through to the test framework.
Error errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    // ADD_FAILURE does not stop the test, so the caller still gets an error: code 0 and an empty
    // message, which its own checks then report too.
    return Error(0, QString());
}

// ---- creating a database ----------------------------------------------------------------------

struct CreateCase
{
    const char *name;
    std::function<void(const QString &target, const QString &parent)> plant; // what is there before
    const char *expected;                                                    // message words; null: created
};

TEST(DatabaseCreate, RefusesToReplaceOrFollowWhatIsThereAndLeavesNothingOnFailure)
{
    // Two kinds of occupied folder are told apart: one holding a schema file is "already exists",
    // one holding just a link named like the settings file is "not empty". An empty folder is
    // accepted as if nothing were there.
    const CreateCase cases[] = {
        {"PlantedSettingsLink",
         [](const QString &t, const QString &p) {
             QDir().mkpath(t);
             writeFile(p + QStringLiteral("/victim"), "precious\n");
             // The link leads out of the target folder. Writing the settings through it would
             // overwrite the victim file, whose contents are compared after the refusal.
             QFile::link(p + QStringLiteral("/victim"), t + QStringLiteral("/suitedb.ini"));
         },
         "not empty"},
        {"ExistingDatabase",
         [](const QString &t, const QString &) {
             QDir().mkpath(t);
             writeFile(t + QStringLiteral("/zelto_fin.db"), "x");
         },
         "already exists"},
        {"TargetIsALinkToAFolder",
         [](const QString &t, const QString &p) {
             // The link leads to an empty folder, which would be accepted if named directly (see
             // EmptyFolder), so the refusal must come from the link itself.
             QDir().mkpath(p + QStringLiteral("/elsewhere"));
             QFile::link(p + QStringLiteral("/elsewhere"), t);
         },
         "not a folder"},
        {"TargetIsAFile", [](const QString &t, const QString &) { writeFile(t, "x"); }, "not a folder"},
        {"EmptyFolder", [](const QString &t, const QString &) { QDir().mkpath(t); }, nullptr},
        {"NothingThere", [](const QString &, const QString &) {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parent for each case, so nothing planted or built by one case can affect the
        // next.
        QTemporaryDir dir;
        const QString parent = dir.path(), target = parent + QStringLiteral("/db");
        c.plant(target, parent);
        if (c.expected) {
            const Error e = errorOf([&] { Database::create(target); });
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expected))) << e.what();
            EXPECT_TRUE(e.message().contains(target)) << e.what();
            // Can fail only for the linked folder: it shows that no schema file was written
            // through the link before the refusal.
            EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("/elsewhere/zelto.db")));
            if (QFileInfo::exists(parent + QStringLiteral("/victim"))) {
                EXPECT_EQ(readFile(parent + QStringLiteral("/victim")), "precious\n");
            }
        } else {
            Database::create(target);
            // Owner-only: the folder and every file in it (password hashes, all financial data).
            EXPECT_EQ(QFileInfo(target).permissions() & kOthers, 0);
            const QStringList files = QDir(target).entryList(QDir::Files);
            // Keeps the permission loop below from passing on an empty or half-filled folder.
            EXPECT_GE(files.size(), 6) << files.join(QLatin1Char(' ')).toStdString();
            for (const auto &f : files)
                EXPECT_EQ(QFileInfo(target + QLatin1Char('/') + f).permissions() & kOthers, 0)
                    << f.toStdString();
        }
        // Checked after success as well as refusal: a finished build must not leave its temporary
        // folder beside the target either.
        EXPECT_TRUE(buildFolders(parent).isEmpty());
    }
}

TEST(DatabaseCreate, AFailedFillLeavesNoDatabaseAndASecondAttemptWorks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("db"));
    // The error is raised inside the fill callback, when the new database already exists in some
    // form. It has to come out of create() unchanged and take the partial build with it.
    const Error e = errorOf(
        [&] { Database::create(target, [](Database &db) { loadDemoData(db, QStringLiteral("huge"), 1); }); });
    EXPECT_TRUE(e.message().contains(QLatin1String("huge"))) << e.what();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(buildFolders(dir.path()).isEmpty());

    // Uses the same target on purpose: create() refuses a folder that has a database in it, so
    // this succeeds only if the failed attempt left none.
    auto db = Database::create(target, [](Database &d) {
        d.executeRaw(QStringLiteral(
            "INSERT INTO zelto_fis.empresa (codigo_empresa, razao_social) VALUES (8, 'Oito')"));
    });
    // The database must report the folder asked for, not the temporary one it may have been built
    // in.
    EXPECT_EQ(db->folder(), target);
    EXPECT_EQ(render(adminSession(db)->execute(QStringLiteral("select razao_social from zelto_fis.empresa")))
                  .toStdString(),
              "Oito");
}

// ---- opening a database -----------------------------------------------------------------------

struct OpenCase
{
    const char *name;
    // Also decides which path the message must contain, except for code 12154, where the folder is
    // expected.
    const char *file;                               // the schema file that is spoilt
    std::function<void(const QString &path)> spoil; //
    int code;
    const char *expected;
};

TEST(DatabaseOpen, RefusesAnIncompleteOrCorruptDatabaseNamingTheFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good"));
    // Built once and then only copied from, so each case spoils its own copy and differs from a
    // working database in one file.
    Database::create(good);
    const OpenCase cases[] = {
        {"EmptyFile", "zelto_fin.db", [](const QString &p) { writeFile(p, {}); }, 20001,
         "is empty (0 bytes)"},
        {"SchemaLessFile", "zelto_ger.db",
         [](const QString &p) {
             // The old file has to go first, or SQLite would open it with its tables still inside.
             QFile::remove(p);
             sqlite3 *h = nullptr;
             sqlite3_open(QFile::encodeName(p).constData(), &h);
             // SQLite writes nothing to a new file until something is stored. Setting user_version
             // forces out a valid header page, so the file is a real database without tables and
             // not a second zero-byte case.
             sqlite3_exec(h, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
             sqlite3_close(h);
         },
         20001, "holds no tables"},
        {"NotADatabase", "zelto.db", [](const QString &p) { writeFile(p, QByteArray(8192, 'G')); }, 1578,
         "corrupt"},
        {"Missing", "zelto_mat.db", [](const QString &p) { QFile::remove(p); }, 12154,
         "missing zelto_mat.db"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QLatin1String(c.name));
        QDir().mkpath(folder);
        for (const auto &f : QDir(good).entryList(QDir::Files))
            QFile::copy(good + QLatin1Char('/') + f, folder + QLatin1Char('/') + f);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        c.spoil(path);
        const Error e = errorOf([&] { Database::open(folder); });
        EXPECT_EQ(e.oraCode(), c.code) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String(c.expected))) << e.what();
        // A missing file is reported with the folder, its name being part of the expected words;
        // the other faults must give the full path of the spoilt file.
        EXPECT_TRUE(e.message().contains(c.code == 12154 ? folder : path)) << e.what();
    }
}

TEST(DatabaseOpen, ASettingsFileThatCannotBeUsedIsNamedWithItsFault)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good"));
    Database::create(good);
    const QByteArray settings = readFile(good + QStringLiteral("/suitedb.ini"));
    struct Case
    {
        const char *name;
        std::function<void(const QString &ini)> spoil;
        const char *expected;
    };
    // The Garbled bytes are given with a length of 16 because they contain zero bytes; without it
    // the array would end at the first one, after 8 bytes.
    const Case cases[] = {
        {"Missing", [](const QString &ini) { QFile::remove(ini); }, "is missing"},
        {"AFolder",
         [](const QString &ini) {
             // A folder cannot be made while a file of that name exists, so the file is removed
             // first.
             QFile::remove(ini);
             QDir().mkpath(ini);
         },
         "not a regular file"},
        {"ReadableByOthers",
         [](const QString &ini) {
             // Adds a single bit to the owner-only mode, 0600 becoming 0604; the contents stay
             // valid, so only the mode can be the reason for refusal.
             QFile::setPermissions(ini, QFile::permissions(ini) | QFileDevice::ReadOther);
         },
         "open to other users"},
        {"Garbled",
         [](const QString &ini) { writeFile(ini, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
         "garbled at line 1"},
        {"NoPassword", [](const QString &ini) { writeFile(ini, "[General]\nadmin_user=ADMIN\n"); },
         "holds no admin_password"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QLatin1String(c.name));
        QDir().mkpath(folder);
        for (const auto &f : QDir(good).entryList(QDir::Files))
            QFile::copy(good + QLatin1Char('/') + f, folder + QLatin1Char('/') + f);
        const QString ini = folder + QStringLiteral("/suitedb.ini");
        // Gives each copy a known owner-only mode before it is spoilt. Otherwise a mode carried
        // over by the copy could trigger the "open to other users" message in a case meant for
        // another fault.
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        c.spoil(ini);
        auto db = Database::open(folder); // the data is fine; only a log-in needs the settings
        const Error e = errorOf([&] { adminSession(db); });
        // 1017 is Oracle's code for a wrong user name or password; trouble with the settings file
        // must not be reported as a mistyped password.
        EXPECT_NE(e.oraCode(), 1017) << e.what();
        EXPECT_TRUE(e.message().contains(ini)) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String(c.expected))) << e.what();
    }
    // The untouched file still works.
    EXPECT_NO_THROW(adminSession(Database::open(good)));
    EXPECT_FALSE(settings.isEmpty());
}

// ---- what the storage refuses -----------------------------------------------------------------

TEST(StorageErrors, SayWhetherTheDatabaseIsCorruptReadOnlyFullOrBusy)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("t.db")));
    {
        // The table has to be on disk before the cases run, because each opens the file with a
        // connection of its own and the read-only one could not create it.
        sqlite3 *h = nullptr;
        sqlite3_open(path.constData(), &h);
        sqlite3_exec(h, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    struct Case
    {
        const char *name;
        const char *uri;
        const char *prepare; // run first on the connection under test
        const char *statement;
        int code;
        const char *expected;
    };
    // The cases below keep bare pointers into uri and readOnly, so both arrays must outlive them.
    const QByteArray uri = "file:" + path;
    const QByteArray readOnly = uri + "?mode=ro";
    // The file has two pages, the schema page and the root page of t. With max_page_count at 2 no
    // page can be added, so blobs of 100000 bytes fail as on a full disk. In the Busy case a
    // timeout of 0 makes the insert give up at once.
    const Case cases[] = {
        {"ReadOnly", readOnly.constData(), "", "INSERT INTO t VALUES (2)", 16000, "read-only"},
        {"Full", uri.constData(), "PRAGMA max_page_count = 2",
         "INSERT INTO t SELECT zeroblob(100000) FROM (SELECT 1 UNION SELECT 2)", 1653, "disk is full"},
        {"Busy", uri.constData(), "PRAGMA busy_timeout = 0", "INSERT INTO t VALUES (3)", 54,
         "locked by another connection"},
    };
    sqlite3 *locker = nullptr;
    sqlite3_open(path.constData(), &locker);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3 *h = nullptr;
        // SQLITE_OPEN_URI makes SQLite read the name as a URI; mode=ro then narrows the read-write
        // flag to read-only for that case.
        ASSERT_EQ(sqlite3_open_v2(c.uri, &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
        sqlite3_exec(h, c.prepare, nullptr, nullptr, nullptr);
        // The lock is taken by a second connection, and only for this case; held earlier, it would
        // turn the other two errors into "busy".
        if (std::string(c.name) == "Busy")
            sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        const int rc = sqlite3_exec(h, c.statement, nullptr, nullptr, nullptr);
        ASSERT_NE(rc, SQLITE_OK);
        // Must come before any further call on h and before it is closed, since the connection
        // holds only the details of its latest error.
        const Error e = errorFromSqlite(h, rc);
        EXPECT_EQ(e.oraCode(), c.code) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String(c.expected))) << e.what();
        // Releases the lock after the Busy case. In the other cases no transaction is open, so
        // SQLite just returns an error, which is ignored.
        sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    sqlite3_close(locker);
}

TEST(StorageErrors, ACorruptTableSaysSoThroughASession)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("db"));
    Database::create(folder, [](Database &db) { loadDemoData(db, QStringLiteral("small"), 3); });
    // Overwrite the second half of the biggest schema file: table pages, whichever they are.
    const QString file = folder + QStringLiteral("/zelto_fin.db");
    QFile f(file);
    // ReadWrite keeps the contents; WriteOnly alone would cut the file to zero bytes.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    // More than 65536 bytes, so the overwritten half covers at least eight pages of 4096 bytes.
    ASSERT_GT(size, 16 * 4096);
    f.seek(size / 2);
    // Writing size - size / 2 bytes reaches exactly the end for odd sizes too: for 70001 the write
    // starts at 35000 and is 35001 long. The file length does not change.
    f.write(QByteArray(size - size / 2, char(0x5a)));
    f.close();
    // Opening and querying are both inside, as the damage may be noticed at either step. The sum
    // has to visit all rows of the table.
    const Error e = errorOf([&] {
        auto db = Database::open(folder);
        adminSession(db)->execute(QStringLiteral("select sum(valor) from zelto_fin.movimento_bancario"));
    });
    EXPECT_EQ(e.oraCode(), 1578) << e.what();
    EXPECT_TRUE(e.message().contains(QLatin1String("corrupt"))) << e.what();
}

// ---- log-in and users -------------------------------------------------------------------------

TEST(Login, AnUnknownUserCostsTheSameWorkAsAWrongPassword)
{
    auto db = makeFixtureDatabase();
    // The counter only grows, so the work of one log-in is the difference around it. EXPECT is
    // used since ASSERT cannot stand in a function that returns a value.
    auto work = [&](const QString &user) {
        const quint64 before = passwordHashIterations();
        EXPECT_THROW(Session::login(db, user, QStringLiteral("wrong")), Error);
        return passwordHashIterations() - before;
    };
    const quint64 wrongPassword = work(QStringLiteral("RESTRITO"));
    // Makes sure the baseline is real hashing work, so the comparison below cannot hold as 0 == 0.
    EXPECT_GT(wrongPassword, 1000u);
    // If an unknown name were refused without hashing, the quicker answer would tell which user
    // names exist.
    EXPECT_EQ(work(QStringLiteral("NINGUEM")), wrongPassword);
}

TEST(DemoUsers, EachUserHasItsOwnKeptPasswordNeverTheAdministrators)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("db"));
    Database::create(folder, [](Database &db) { loadDemoData(db, QStringLiteral("small"), 1); });
    auto db = Database::open(folder); // what was kept survives in the settings file
    const QString admin = db->userPassword(db->setting(QStringLiteral("admin_user")));
    const QString own = db->userPassword(QStringLiteral("controladoria"));
    EXPECT_EQ(admin, db->setting(QStringLiteral("admin_password")));
    // Stops here because an empty password would make the checks below meaningless: any byte array
    // counts as containing the empty one.
    ASSERT_FALSE(own.isEmpty());
    EXPECT_NE(own, admin);
    EXPECT_TRUE(db->userPassword(QStringLiteral("NINGUEM")).isEmpty());
    EXPECT_EQ(Session::login(db, QStringLiteral("CONTROLADORIA"), own)->user(),
              QStringLiteral("CONTROLADORIA"));
    EXPECT_THROW(Session::login(db, QStringLiteral("CONTROLADORIA"), admin), Error);
    // The readable password may be kept in the settings file, but its bytes must not turn up in
    // the main schema file.
    EXPECT_FALSE(readFile(folder + QStringLiteral("/zelto.db")).contains(own.toUtf8()));
}

// ---- the command-line tool --------------------------------------------------------------------

struct ToolRun
{
    // Stays -1 when the tool crashed, so a crash cannot be mistaken for success.
    int exitCode = -1;
    QString out, err;
};

// fileSizeLimit > 0: the tool runs as on a disk that holds only that many bytes per file.
ToolRun cli(const QStringList &args, const QByteArray &input = {}, rlim_t fileSizeLimit = 0)
{
    QProcess p;
    if (fileSizeLimit) {
        // Runs in the child between fork and exec, so the limit binds the tool and not the test
        // process. Both the limit and the ignored signal survive exec.
        p.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of ending the process
        });
    }
    p.start(QStringLiteral(SUITEDB_CLI), args);
    p.write(input);
    // Gives the tool its end of input; one that reads a statement to the end would otherwise wait
    // until the two-minute timeout.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(CommandLine, ADemoThatFailsLeavesNothingAndTheNextOneWorks)
{
    QTemporaryDir dir;
    // Shared by both failing cases and the final good run, so anything left behind by one would
    // show up in the next.
    const QString db = dir.filePath(QStringLiteral("demo"));
    struct Case
    {
        const char *name;
        QStringList extra;
        rlim_t fileSizeLimit;
        const char *expected;
        bool namesTarget; // the message names the database asked for, never the build folder
    };
    const Case cases[] = {
        {"UnknownScale", {QStringLiteral("--scale"), QStringLiteral("huge")}, 0, "huge", false},
        {"FullDisk", {}, 256 * 1024, "disk is full", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = cli(QStringList{QStringLiteral("demo"), QStringLiteral("--db"), db} + c.extra, {},
                              c.fileSizeLimit);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.expected))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String(".suitedb-new"))) << r.err.toStdString();
        if (c.namesTarget)
            EXPECT_TRUE(r.err.contains(db + QLatin1Char('/'))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(db));
        EXPECT_TRUE(buildFolders(dir.path()).isEmpty());
        // Asks the tool as well as the file system: after a failed demo there must be no database
        // that another command can open.
        EXPECT_NE(cli({QStringLiteral("summary"), QStringLiteral("--db"), db}).exitCode, 0);
    }
    const ToolRun r = cli({QStringLiteral("demo"), QStringLiteral("--db"), db});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(cli({QStringLiteral("summary"), QStringLiteral("--db"), db}).exitCode, 0);
}

TEST(CommandLine, QueryNeverChangesDataAndExecRunsNoQuery)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("db"));
    ASSERT_EQ(cli({QStringLiteral("create"), QStringLiteral("--db"), db}).exitCode, 0);
    // exec takes its statement from standard input. This single row is what the refused statements
    // below try to delete or change.
    ASSERT_EQ(cli({QStringLiteral("exec"), QStringLiteral("--db"), db},
                  "insert into zelto_fis.empresa (codigo_empresa, razao_social) values (1, 'Um')")
                  .exitCode,
              0);
    struct Case
    {
        const char *command;
        QByteArray statement;
        const char *expected;
    };
    const Case cases[] = {
        {"query", "delete from zelto_fis.empresa", "use exec"},
        {"query", "update zelto_fis.empresa set razao_social = 'X'", "use exec"},
        {"query", "BEGIN delete zelto_fis.empresa; END;", "use exec"},
        {"exec", "select count(*) from zelto_fis.empresa", "exec does not run queries"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        const ToolRun r = cli({QLatin1String(c.command), QStringLiteral("--db"), db}, c.statement);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.expected))) << r.err.toStdString();
        // A refused statement prints nothing on standard output, so a script reading the results
        // cannot take the message for data.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    const ToolRun r = cli({QStringLiteral("query"), QStringLiteral("--db"), db},
                          "select razao_social from zelto_fis.empresa");
    // Proves that the refusals had no effect: after the delete or the block only the heading would
    // be left, after the update the row would read X.
    EXPECT_EQ(r.out, QStringLiteral("RAZAO_SOCIAL\nUm\n"));
}

} // namespace
