// A host without a Qt application object: the library makes one for its windows and takes it away
// again when it is unloaded.

#include "HostFixture.h"

#include <QCoreApplication>
#include <barrier>
#include <thread>

namespace {

// The application object the library made stays for the process: Qt's widgets cannot run under a
// second one, so a second load (which makes its lookup grids at once) uses the first.
TEST_F(HostFixture, LibraryMakesTheQtApplicationOnceAndASecondLoadUsesIt)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    QCoreApplication *made = nullptr;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto library = load();
        writeRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
        library->DBSync(session->handle());
        ASSERT_NE(QCoreApplication::instance(), nullptr);
        if (round == 1)
            made = QCoreApplication::instance();
        EXPECT_EQ(QCoreApplication::instance(), made);
        EXPECT_NE(libraryObject(QStringLiteral("DataModule_Library")), nullptr);
        EXPECT_TRUE(sessionRows().isEmpty());
        library->LibExit();
        library.reset();
        // Nothing of the library is left among the application's windows.
        EXPECT_EQ(libraryObject(QStringLiteral("DataModule_Library")), nullptr);
        EXPECT_EQ(QCoreApplication::instance(), made);
    }
}

// Two threads make the first call at once: one of them loads the library (and its Qt application
// object) exactly once; the other is refused, as any call from a thread other than the loading one.
TEST_F(HostFixture, FirstDBSyncFromTwoThreadsAtOnceLoadsOnceAndRefusesTheOtherThread)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    std::unique_ptr<host::PluginLibrary> library = load();
    std::barrier start(2), done(2);
    QString outcome[2];
    bool applicationKept = false;
    auto host = [&](int i) {
        start.arrive_and_wait();
        try {
            library->DBSync(session->handle());
            outcome[i] = QStringLiteral("done");
        } catch (const std::exception &e) {
            outcome[i] = QString::fromUtf8(e.what());
        }
        done.arrive_and_wait();
        if (outcome[i] == QLatin1String("done")) {
            // The thread that loaded the library is its user-interface thread: it releases it too.
            library->LibExit();
            library.reset();
            applicationKept = QCoreApplication::instance() != nullptr;
        }
    };
    std::thread a(host, 0), b(host, 1);
    a.join();
    b.join();
    const int served = int(outcome[0] == QLatin1String("done")) + int(outcome[1] == QLatin1String("done"));
    ASSERT_EQ(served, 1) << outcome[0].toStdString() << " / " << outcome[1].toStdString();
    const QString refusal = outcome[0] == QLatin1String("done") ? outcome[1] : outcome[0];
    EXPECT_TRUE(refusal.contains(QLatin1String("thread other than the host's user-interface thread")))
        << refusal.toStdString();
    EXPECT_TRUE(applicationKept);
}

// A host whose Qt application object cannot show windows: DBSync says so, LibExit still returns.
TEST_F(HostFixture, LibExitReturnsWhenTheHostsApplicationIsNoWidgetApplication)
{
    int argc = 1;
    char name[] = "bare-host";
    char *argv[] = {name, nullptr};
    QCoreApplication core(argc, argv);
    auto library = load();
    try {
        library->DBSync(session->handle());
        ADD_FAILURE() << "DBSync accepted a host without a QApplication";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("not a QApplication"))) << e.what();
    }
    EXPECT_NO_THROW(library->LibExit());
    library.reset();
    EXPECT_EQ(QCoreApplication::instance(), &core);
}

} // namespace
