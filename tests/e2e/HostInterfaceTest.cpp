// A host with its own Qt application object loads librfluxocaixa.so and drives its three exports.

#include "HostFixture.h"

#include <QApplication>
#include <QWidget>

namespace {

// One hand-over: the session rows the host writes, and what the library must have made of them
// after DBSync.
struct HandoffCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    QList<QPair<QString, QString>> rows; // name, value; n_value is the position
    QStringList expectedParams;          // the library's parameter list, in order
    int expectedLanguage;
    // Names of the rows DBSync must leave in the session table, in n_value order.
    QStringList remaining;
};

// A row is taken when its name starts with *BDE*, and every *BDE* in the name is cut out:
// "*BDE*A*BDE*B" gives "AB", while "X*BDE*LANGUAGE" stays in the table. A language that is no
// number or out of range, such as "três" or "7", is kept as text in the parameter list, but the
// active language is then 1.
const HandoffCase handoffCases[] = {
    {"TwoRows",
     {{"*BDE*LANGUAGE", "3"}, {"*BDE*SERVER NAME", "suite"}},
     {"LANGUAGE=3", "SERVER NAME=suite"},
     3,
     {}},
    {"OrderFollowsNValue",
     {{"*BDE*USER NAME", "HOST"}, {"*BDE*LANGUAGE", "2"}, {"*BDE*DEFAULT COMPANY", "4"}},
     {"USER NAME=HOST", "LANGUAGE=2", "DEFAULT COMPANY=4"},
     2,
     {}},
    {"MarkerTwice", {{"*BDE*A*BDE*B", "x"}}, {"AB=x"}, 1, {}},
    {"MarkerElsewhereStays",
     {{"X*BDE*LANGUAGE", "3"}, {"*BDE*LANGUAGE", "2"}},
     {"LANGUAGE=2"},
     2,
     {"X*BDE*LANGUAGE"}},
    {"LanguageNotANumber", {{"*BDE*LANGUAGE", "três"}}, {"LANGUAGE=três"}, 1, {}},
    {"LanguageOutOfRange", {{"*BDE*LANGUAGE", "7"}}, {"LANGUAGE=7"}, 1, {}},
    {"HostRowsStay",
     {{"HOST SETTING", "1"}, {"*BDE*DEFAULT COMPANY", "7"}},
     {"DEFAULT COMPANY=7"},
     1,
     {"HOST SETTING"}},
};

// Joins the fixture's session and library helpers with the table above; each entry runs with a
// fixture of its own, so no rows carry over.
class Handoff : public HostFixture, public ::testing::WithParamInterface<HandoffCase>
{
};

TEST_P(Handoff, DBSyncConsumesTheMarkedRowsOfTheHostsSession)
{
    const HandoffCase &c = GetParam();
    // Rows are numbered from 1 in the order listed, which is the order expected in the parameter
    // list.
    int order = 1;
    for (const auto &[name, value] : c.rows)
        writeRow(name, value, order++);
    auto library = load();
    library->DBSync(session->handle());
    // What the library made of the rows, read through its data module's meta-object as a host can.
    const QObject *module = libraryObject(QStringLiteral("DataModule_Library"));
    // The checks below read through this pointer, so the test must stop here if the data module
    // was not found.
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->property("sessionParameters").toStringList(), c.expectedParams);
    EXPECT_EQ(module->property("activeLanguage").toInt(), c.expectedLanguage);
    EXPECT_EQ(sessionRows(), c.remaining);
    library->LibExit();
    // The library is still loaded at this point: LibExit itself must remove its objects, not the
    // unloading.
    EXPECT_EQ(libraryObject(QStringLiteral("DataModule_Library")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Handoff, ::testing::ValuesIn(handoffCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostFixture, SecondDBSyncWithoutRowsSucceeds)
{
    writeRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    auto library = load();
    library->DBSync(session->handle());
    // The first call has consumed the only row, so this one finds an empty table and must accept
    // it.
    EXPECT_NO_THROW(library->DBSync(session->handle()));
    EXPECT_TRUE(sessionRows().isEmpty());
    library->LibExit();
}

TEST_F(HostFixture, RefusedHandleFailsWithAnExceptionTheHostCanRead)
{
    auto library = load();
    // The address of a plain int is not null, so a check for null alone would not refuse it.
    int notASession = 0;
    try {
        library->DBSync(&notASession);
        FAIL() << "a handle that is no session was accepted";
    } catch (const std::exception &e) {
        // Only a message that isn't empty is asked for; the wording is left open.
        EXPECT_STRNE(e.what(), "");
    }
    // The library is still usable with a real session.
    writeRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    library->DBSync(session->handle());
    EXPECT_TRUE(sessionRows().isEmpty());
    library->LibExit();
}

// What a host hands over wrongly is refused with a message it can read; its rows stay for it to mend.
TEST_F(HostFixture, ANullHandleOrALineBreakInASessionValueIsRefused)
{
    struct Case
    {
        const char *name;
        QString value; // of the SERVER NAME row
        bool nullHandle;
        const char *expected;
    };
    // In the second case, a list built by splitting text at line breaks would gain an entry
    // LANGUAGE=3 that the host never wrote as a row of its own.
    const Case cases[] = {
        {"NullHandle", QStringLiteral("suite"), true, "null database handle"},
        {"LanguageSmuggledInAValue", QStringLiteral("suite\r\nLANGUAGE=3"), false,
         "holds a line break in its value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A refused call leaves its row behind, so the second case would otherwise start with two
        // rows and fail the comparison below.
        session->session().execute(QStringLiteral("delete zelto.zelto_session"));
        writeRow(QStringLiteral("*BDE*SERVER NAME"), c.value, 1);
        auto library = load();
        try {
            library->DBSync(c.nullHandle ? nullptr : session->handle());
            ADD_FAILURE() << "accepted";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.expected))) << e.what();
        }
        // The refusal must come without consuming the row, even though its name carries the
        // marker.
        EXPECT_EQ(sessionRows(), QStringList{QStringLiteral("*BDE*SERVER NAME")});
        // The line break may be found after the data module exists; then the smuggled language
        // must not be among its parameters.
        if (const QObject *module = libraryObject(QStringLiteral("DataModule_Library"))) {
            EXPECT_FALSE(
                module->property("sessionParameters").toStringList().contains(QStringLiteral("LANGUAGE=3")));
        } else {
            EXPECT_TRUE(c.nullHandle); // refused before the library made its application window
        }
        // LibExit has to work after a refused DBSync too, whether or not the data module was made.
        library->LibExit();
    }
}

TEST_F(HostFixture, LibExitAndUnloadLeaveTheHostsSessionOpenAndNoWindowsBehind)
{
    // Counted before the load, so windows the test process already has don't matter.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    auto library = load();
    writeRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    library->DBSync(session->handle());
    EXPECT_GT(QApplication::topLevelWidgets().size(), windowsBefore); // the application window
    library->LibExit();
    // Unloads the library; the window count is compared only after this.
    library.reset();
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
    // The handle must still lead to the very same session object, and the query below shows that
    // its connection still answers.
    EXPECT_EQ(suitedb::Session::fromHandle(session->handle()), &session->session());
    const auto result = session->session().execute(QStringLiteral("select user from dual"));
    EXPECT_EQ(result.rows.value(0).value(0).toString(), QStringLiteral("HOST"));
}

/// The library's windows named `name`, among every widget of the process.
QList<QWidget *> windowsNamed(const QString &name)
{
    QList<QWidget *> found;
    // Hidden widgets are listed here too, which matters because the error window is expected to
    // exist without being visible.
    for (QWidget *w : QApplication::allWidgets())
        if (w->isWindow() && w->objectName() == name)
            found << w;
    return found;
}

TEST_F(HostFixture, TheErrorWindowLivesFromTheFirstCallUntilLibExit)
{
    auto library = load();
    EXPECT_TRUE(windowsNamed(QStringLiteral("F_Erro")).isEmpty()) << "nothing before the first call";
    // No session row is written first: the call alone must create the window.
    library->DBSync(session->handle());
    const QList<QWidget *> errorWindows = windowsNamed(QStringLiteral("F_Erro"));
    ASSERT_EQ(errorWindows.size(), 1);
    EXPECT_FALSE(errorWindows[0]->isVisible());
    library->LibExit();
    EXPECT_TRUE(windowsNamed(QStringLiteral("F_Erro")).isEmpty());
}

TEST_F(HostFixture, ReloadInOneProcessStartsFreshEachTime)
{
    // The round number doubles as the language, so each load is handed a different value from 1 to
    // 3.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Local to the loop body, so the library is unloaded at the end of each round and the next
        // round loads it again.
        auto library = load();
        writeRow(QStringLiteral("*BDE*LANGUAGE"), QString::number(round), 1);
        library->DBSync(session->handle());
        EXPECT_TRUE(sessionRows().isEmpty());
        // Round 2 leaves the cleaning up to the unload, and round 3 then shows that a new load
        // still works after it.
        if (round != 2) // a host that forgets LibExit: unloading still cleans up
            library->LibExit();
    }
}

} // namespace
