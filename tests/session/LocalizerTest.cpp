/*
 * Loads translation files into a session module that has no database connection and checks which
 * language is picked and what a lookup returns. Each table row is written to a temporary folder
 * and loaded by explicit path; two separate tests cover the default path and a file that cannot be
 * read.
 */
#include "session/U_Datamodule_Library.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct LocalizerCase
{
    const char *name;
    const char *file; // null: no file at all
    bool active;
    int languageIndex;
    const char *expected; // text of NoData after loading
};

// Index 1 is chosen when there are two or more languages, and 0 when there is only one. A file
// with no language still makes the localizer active, yet lookups return the built-in text.
const LocalizerCase localizerCases[] = {
    {"NoFile", nullptr, false, 0, "<built-in>"},
    {"SecondLanguageSelected",
     "; grid pack texts\n[Portuguese]\nNoData=<Sem dados>\n[English]\nNoData=<No "
     "data>\n[Spanish]\nNoData=<Sin "
     "datos>\n",
     true, 1, "<No data>"},
    {"OneLanguageSelectsTheLast", "[Portuguese]\nNoData=<Sem dados>\n", true, 0, "<Sem dados>"},
    {"KeyMissingInLanguage", "[Portuguese]\nNoData=<Sem dados>\n[English]\nOther=x\n", true, 1, "<built-in>"},
    {"EmptyFileHasNoLanguage", "", true, 0, "<built-in>"},
};

class LocalizerFile : public ::testing::TestWithParam<LocalizerCase>
{
};

TEST_P(LocalizerFile, LoadsBesideTheHostOrKeepsBuiltInTexts)
{
    const LocalizerCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    // Null writes no file, whereas an empty string creates an empty one; the two differ in whether
    // the localizer becomes active.
    if (c.file) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
    }
    TDataModule_Library module;
    module.loadLocalizer(path);
    EXPECT_EQ(module.cxLocalizer.Active(), c.active);
    EXPECT_EQ(module.cxLocalizer.LanguageIndex(), c.languageIndex);
    // Asks for 'nodata' while the files say 'NoData', so the lookup has to ignore case.
    EXPECT_EQ(module.cxLocalizer.translate(QStringLiteral("nodata"), QStringLiteral("<built-in>")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalizerFile, ::testing::ValuesIn(localizerCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Localizer, FileIsLookedForBesideTheHostProgram)
{
    EXPECT_EQ(TDataModule_Library::localizerFilePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini"));
}

TEST(Localizer, UnreadableFileIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    f.setPermissions(QFileDevice::Permissions());
    // An account such as root can open the file in spite of its permissions, and then there is no
    // failure to test.
    if (QFile(path).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    TDataModule_Library module;
    EXPECT_THROW(module.loadLocalizer(path), std::runtime_error);
}

} // namespace
