// The demo host run as a user runs it: refused options, its first run on a full disk, whose
// password it uses for --user, and asking for a password at a terminal.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct HostRun
{
    int exitCode = -1;
    QString out, err;
};

// fileSizeLimit > 0: the host runs as on a disk that holds only that many bytes per file.
QProcessEnvironment hostEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("RFC_HOST_PASSWORD"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

HostRun host(const QStringList &args, rlim_t fileSizeLimit = 0)
{
    QProcess p;
    p.setProcessEnvironment(hostEnvironment());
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

// Runs the host on a pseudo-terminal: waits for `prompt`, types `typed` and a line end, and returns
// everything the terminal showed (what the host wrote and what the terminal echoed).
HostRun hostOnTerminal(const QStringList &args, const QByteArray &prompt, const QByteArray &typed)
{
    // Everything the child needs is made before the fork: after it only exec may run.
    std::vector<std::string> argStore{RFC_HOST_PATH}, envStore;
    for (const QString &a : args)
        argStore.push_back(a.toStdString());
    for (const QString &e : hostEnvironment().toStringList())
        envStore.push_back(e.toStdString());
    std::vector<char *> argv, envp;
    for (auto &a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) {
        ADD_FAILURE() << "forkpty failed";
        return {};
    }
    if (pid == 0) {
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    QByteArray shown;
    bool typedIn = false;
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        if (!typedIn && shown.contains(prompt)) {
            const QByteArray line = typed + '\n';
            EXPECT_EQ(write(terminal, line.constData(), size_t(line.size())), line.size());
            typedIn = true;
        }
        pollfd p{terminal, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break; // the host closed the terminal (EIO on Linux)
        shown.append(buffer, n);
    }
    EXPECT_TRUE(typedIn) << "no prompt; the terminal showed: " << shown.toStdString();
    close(terminal);
    if (deadline.hasExpired())
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(shown), {}};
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
        {"NINGUEM", 1,
         "no password for database user NINGUEM: set the environment variable RFC_HOST_PASSWORD, or keep the "
         "user's password in the settings file "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        r = host({QStringLiteral("--batch"), QStringLiteral("--db"), db, QStringLiteral("--user"),
                  QLatin1String(c.user)});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String(c.expected))) << r.out.toStdString();
    }
}

TEST(HostOptions, APasswordNeitherGivenNorKeptIsAskedForAtATerminalWithoutEcho)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("db"));
    // A library that cannot be loaded ends each run right after the log-in.
    const QStringList args{QStringLiteral("--batch"), QStringLiteral("--db"), db, QStringLiteral("--library"),
                           dir.filePath(QStringLiteral("none.so"))};
    HostRun r = host(args);
    ASSERT_TRUE(r.out.contains(QLatin1String("database created with demo data"))) << r.out.toStdString();

    // The user's kept password is taken out of the settings: the host has no way to know it now.
    const QString ini = db + QStringLiteral("/suitedb.ini");
    QString password;
    {
        QSettings settings(ini, QSettings::IniFormat);
        password = settings.value(QStringLiteral("passwords/CONTROLADORIA")).toString();
        settings.remove(QStringLiteral("passwords/CONTROLADORIA"));
    }
    ASSERT_FALSE(password.isEmpty());
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QStringList asUser = args + QStringList{QStringLiteral("--user"), QStringLiteral("CONTROLADORIA")};

    // Standard input not a terminal: refused, naming both ways to give the password.
    r = host(asUser);
    EXPECT_EQ(r.exitCode, 1);
    for (const char *expected : {"no password for database user CONTROLADORIA", "RFC_HOST_PASSWORD",
                                 "suitedb.ini, group [passwords]", "standard input is not a terminal"})
        EXPECT_TRUE(r.out.contains(QLatin1String(expected))) << expected << "\n" << r.out.toStdString();

    struct Case
    {
        const char *name;
        QString typed;
        const char *expected;
    };
    const Case cases[] = {
        {"OwnPassword", password, "logged in as CONTROLADORIA"},
        {"WrongPassword", QStringLiteral("Senha-Errada-42"), "ORA-01017"},
        {"NothingTyped", QString(), "no password entered for database user CONTROLADORIA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        r = hostOnTerminal(asUser, "Password for database user CONTROLADORIA: ", c.typed.toUtf8());
        EXPECT_EQ(r.exitCode, 1); // the library is missing, or the log-in failed
        EXPECT_TRUE(r.out.contains(QLatin1String(c.expected))) << r.out.toStdString();
        // Neither echoed by the terminal nor written by the host.
        if (!c.typed.isEmpty())
            EXPECT_FALSE(r.out.contains(c.typed)) << r.out.toStdString();
    }
}

} // namespace
