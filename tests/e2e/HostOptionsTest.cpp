// The demo host run as a user runs it: refused options, its first run on a full disk, and whose
// password it uses for --user.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

struct HostRun
{
    int exitCode = -1;
    QString out, err;
};

// fileSizeLimit > 0: the host runs as on a disk that holds only that many bytes per file.
HostRun host(const QStringList &args, rlim_t fileSizeLimit = 0)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("RFC_HOST_PASSWORD"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    if (fileSizeLimit) {
        p.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of ending the process
        });
    }
    p.start(QStringLiteral(RFC_HOST_PATH), args);
    p.waitForFinished(180000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(HostOptions, ABadLanguageOrCompanyIsRefusedNamingTheOption)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("db"));
    struct Case
    {
        QStringList args;
        const char *expected;
    };
    const Case cases[] = {
        {{QStringLiteral("--language"), QStringLiteral("abc")},
         "--language must be 1 (Portuguese), 2 (Spanish) or 3 (English), not 'abc'"},
        {{QStringLiteral("--language"), QStringLiteral("4")}, "--language must be"},
        {{QStringLiteral("-l"), QStringLiteral("2x")}, "--language must be"},
        {{QStringLiteral("--company"), QStringLiteral("xyz")}, "--company must be a whole number"},
        {{QStringLiteral("--company"), QStringLiteral("")}, "--company must be a whole number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const HostRun r = host(QStringList{QStringLiteral("--batch"), QStringLiteral("--db"), db} + c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.expected))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(db)); // refused before anything was made
    }
}

TEST(HostOptions, FirstRunOnAFullDiskLeavesNoDatabaseAndUsersLogInWithTheirOwnPasswords)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("db"));
    HostRun r = host({QStringLiteral("--batch"), QStringLiteral("--db"), db}, 256 * 1024);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QLatin1String("disk is full"))) << r.out.toStdString() << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(db));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    r = host({QStringLiteral("--batch"), QStringLiteral("--db"), db});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("database created with demo data"))) << r.out.toStdString();

    struct Case
    {
        const char *user;
        int exitCode;
        const char *expected;
    };
    const Case cases[] = {
        {"CONTROLADORIA", 0, "logged in as CONTROLADORIA"},
        {"controladoria", 0, "logged in as CONTROLADORIA"},
        {"NINGUEM", 1, "no password for database user NINGUEM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        r = host({QStringLiteral("--batch"), QStringLiteral("--db"), db, QStringLiteral("--user"),
                  QLatin1String(c.user)});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String(c.expected))) << r.out.toStdString();
    }
}

} // namespace
