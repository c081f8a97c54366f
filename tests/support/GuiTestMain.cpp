// Test entry point for tests that need a Qt application object: offscreen unless the caller chose
// a platform, and in the users' locale when built with RFC_TEST_LOCALE.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef RFC_TEST_LOCALE
    QLocale::setDefault(QLocale(QStringLiteral(RFC_TEST_LOCALE)));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
