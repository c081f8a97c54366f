// A host without a Qt application object: the library makes one for its windows and takes it away
// again when it is unloaded.

#include "HostFixture.h"

#include <QCoreApplication>

namespace {

TEST_F(HostFixture, LibraryMakesAndRemovesTheQtApplication)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto library = load();
        writeRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
        library->DBSync(session->handle());
        EXPECT_NE(QCoreApplication::instance(), nullptr);
        EXPECT_TRUE(sessionRows().isEmpty());
        library->LibExit();
        library.reset();
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

} // namespace
