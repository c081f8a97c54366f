// The library's life cycle driven in-process: the load steps, DBSync's session handoff, LibExit.

#include "HostDatabase.h"
#include "library/LibraryMain.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/lang/Dispatcher.h"
#include "platform/soap_runtime/SoapRuntime.h"
#include "platform/soap_runtime/TRemotableTypeRegistry.h"
#include "platform/ui/Application.h"
#include "session/SharedRoutines.h"
#include "session/U_Datamodule_Library.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Drives load, dbSync, libExit and unload in one process and compares the shared data module with
// the host's session table. Tests write rows to zelto.zelto_session; dbSync takes those whose name
// starts with the marker, turns them into the parameter list of Database1, sets the language from
// LANGUAGE and deletes the rows it took. The fixture loads the library before each test and
// unloads it afterwards, so each test begins with language 1 and a closed connection.
struct Row
{
    QString name;
    // A QVariant, so that a case can write a database null.
    QVariant value;
    // Goes into n_value, which decides the order of the parameters, whatever the order of
    // insertion.
    int order;
};

// Shared base of the plain and the parameterised tests. It leaves dbSync to them, because several
// check the state before the handoff or a refused one.
class Library : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hostDatabase = std::make_unique<testsupport::HostDatabase>();
        database = hostDatabase->database;
        host = &hostDatabase->session();
        library::ensureLoaded();
    }
    // Also runs after tests that have already called libExit, so unload has to accept a library in
    // that state.
    void TearDown() override { library::unload(); }

    void write(const QList<Row> &rows)
    {
        // The values are bound rather than pasted into the statement, so names and values with
        // line breaks or '=' reach the table unchanged.
        for (const Row &r : rows)
            host->execute(QStringLiteral(
                              "insert into zelto.zelto_session (name, c_value, n_value) values (:n, :c, :o)"),
                          {{QStringLiteral("n"), r.name},
                           {QStringLiteral("c"), r.value},
                           {QStringLiteral("o"), r.order}});
    }
    // Sorted by name, so expected lists don't depend on the order in which rows are stored.
    QStringList remainingNames()
    {
        QStringList names;
        for (const auto &row :
             host->execute(QStringLiteral("select name from zelto.zelto_session order by name")).rows)
            names << row.value(0).toString();
        return names;
    }
    QStringList params() const { return DataModule_Library->Database1->Params().lines(); }
    int language() const { return DataModule_Library->siLangDispatcher_Main->ActiveLanguage(); }

    std::shared_ptr<suitedb::Database> database;
    std::unique_ptr<testsupport::HostDatabase> hostDatabase;
    // Points into hostDatabase, which owns the session; it is valid as long as that object lives.
    suitedb::Session *host = nullptr;
};

TEST_F(Library, LoadStepsLeaveTheSharedObjectsReadyAndTheConnectionClosed)
{
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(DataModule_Library->parent(), ui::Application::instance()->MainWindow());
    EXPECT_FALSE(DataModule_Library->Database1->Connected());
    EXPECT_EQ(DataModule_Library->Database1->Handle(), nullptr);
    // Found although the alias is written Data_Base elsewhere: the lookup ignores case.
    EXPECT_EQ(db::Database::findByAlias(QStringLiteral("data_base")), DataModule_Library->Database1);
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(db::formatSettings().shortDateFormat, QStringLiteral("dd/MM/yyyy"));
    // Loading alone installs no exception hook.
    EXPECT_FALSE(ui::Application::instance()->OnException());
    // The modules' initialisation registered the SOAP contracts.
    EXPECT_TRUE(soaprt::soapRuntimeActive());
    EXPECT_GT(soaprt::RemClassRegistry().classCount(), 0);
    // The design-time list until a session is handed over.
    EXPECT_EQ(DataModule_Library->Database1->Params().Values(QStringLiteral("DEFAULT COMPANY")),
              QStringLiteral("1"));
}

struct HandoffCase
{
    // Becomes the suffix of the test's name, where googletest accepts just letters, digits and
    // underscores.
    const char *name;
    QList<Row> rows;
    QStringList expectedParams;
    // Stays 1 when the rows give no usable language.
    int expectedLanguage;
    QStringList remaining; // rows left in the table, by name
};

class Handoff : public Library, public ::testing::WithParamInterface<HandoffCase>
{
};

// Checks both sides of the handoff: what arrived in the module, and which rows were left behind in
// the table.
TEST_P(Handoff, DBSyncTurnsTheMarkedRowsIntoTheParameterList)
{
    const HandoffCase &c = GetParam();
    write(c.rows);
    library::dbSync(host->handle());
    EXPECT_EQ(params(), c.expectedParams);
    EXPECT_EQ(language(), c.expectedLanguage);
    EXPECT_EQ(remainingNames(), c.remaining);
    EXPECT_EQ(DataModule_Library->Database1->Handle(), host->handle());
}

// Defined above the case tables because they use it while they are initialised, and objects in one
// source file are initialised from top to bottom.
const QString M = QStringLiteral("*BDE*");

// Covers what counts as a marked row and as a language. *BDE*A*BDE*B gives AB, so the marker is
// removed wherever it stands, but X*BDE*LANGUAGE is left alone because the marker must come first.
// In TakenInNValueOrder the row with n_value 1 is written second and still leads the list. Values
// 4, 2.5 and English stay in the list as text while the language is 1; the name is matched without
// regard to case, so language=2 works.
const HandoffCase handoffCases[] = {
    {"LanguageAndServer",
     {{M + "LANGUAGE", "3", 1}, {M + "SERVER NAME", "suite-db", 2}},
     {"LANGUAGE=3", "SERVER NAME=suite-db"},
     3,
     {}},
    {"TakenInNValueOrder",
     {{M + "DEFAULT COMPANY", "5", 2}, {M + "LANGUAGE", "2", 1}},
     {"LANGUAGE=2", "DEFAULT COMPANY=5"},
     2,
     {}},
    {"MarkerTwice", {{M + "A" + M + "B", "x", 1}}, {"AB=x"}, 1, {}},
    {"MarkerElsewhereIsNeitherReadNorDeleted",
     {{"X" + M + "LANGUAGE", "3", 1}, {M + "USER NAME", "ZELTO", 2}},
     {"USER NAME=ZELTO"},
     1,
     {"X*BDE*LANGUAGE"}},
    {"MarkerIsCaseSensitive", {{"*bde*LANGUAGE", "3", 1}}, {}, 1, {"*bde*LANGUAGE"}},
    {"UnmarkedRowsStay", {{"OTHER", "1", 1}, {M + "LANGUAGE", "3", 2}}, {"LANGUAGE=3"}, 3, {"OTHER"}},
    {"LanguageNotANumber", {{M + "LANGUAGE", "English", 1}}, {"LANGUAGE=English"}, 1, {}},
    {"LanguageNotWhole", {{M + "LANGUAGE", "2.5", 1}}, {"LANGUAGE=2.5"}, 1, {}},
    {"LanguageOutOfRange", {{M + "LANGUAGE", "4", 1}}, {"LANGUAGE=4"}, 1, {}},
    {"LanguageNameInOtherCase", {{M + "language", "2", 1}}, {"language=2"}, 2, {}},
    {"NullValueReadsEmpty", {{M + "PASSWORD", QVariant(), 1}}, {"PASSWORD="}, 1, {}},
    {"NoRows", {}, {}, 1, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Handoff, ::testing::ValuesIn(handoffCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusedCase
{
    const char *name;
    QList<Row> rows;
    // A fragment of the expected message, long enough to tell a fault in the name from one in the
    // value.
    const char *expected;
};

class RefusedHandoff : public Library, public ::testing::WithParamInterface<RefusedCase>
{
};

// A line break inside one row, or an '=' inside a name, would add or override other parameters of
// the list.
TEST_P(RefusedHandoff, ARowThatBreaksTheNameValueLinesIsRefusedAndNothingIsConsumed)
{
    const RefusedCase &c = GetParam();
    // A good handoff first gives a known state, LANGUAGE=2, and consumes its own row, so the rows
    // counted at the end are those of the refused case.
    write({{M + "LANGUAGE", "2", 1}});
    library::dbSync(host->handle());
    write(c.rows);
    try {
        library::dbSync(host->handle());
        // Reached when dbSync returns normally, which is the failure here.
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.expected))) << e.what();
    }
    EXPECT_EQ(params(), QStringList{"LANGUAGE=2"});
    EXPECT_EQ(language(), 2);
    // The refusal covers the whole set: in EqualsInTheName the second row is valid, yet both rows
    // stay.
    EXPECT_EQ(remainingNames().size(), c.rows.size());
}

// A lone line feed and a lone carriage return count as breaks just as the pair does.
// LineBreakInTheName also has '=' in its name, and the break is the fault reported.
const RefusedCase refusedCases[] = {
    {"LanguageInAValue",
     {{M + "SERVER NAME", "suite\r\nLANGUAGE=3", 1}},
     "\"SERVER NAME\" holds a line break in its value"},
    {"ServerNameAfterALineFeed", {{M + "USER NAME", "ZELTO\nSERVER NAME=elsewhere", 1}}, "in its value"},
    {"CarriageReturnAlone", {{M + "PASSWORD", "x\rLANGUAGE=3", 1}}, "in its value"},
    {"LineBreakInTheName", {{M + "LANGUAGE=3\r\nDEFAULT COMPANY", "7", 1}}, "in its name"},
    {"EqualsInTheName",
     {{M + "SERVER NAME=elsewhere", "x", 1}, {M + "USER NAME", "ZELTO", 2}},
     "\"SERVER NAME=elsewhere\" holds '=' in its name"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedHandoff, ::testing::ValuesIn(refusedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A null handle is turned down before anything changes, so the session and language of the earlier
// handoff remain in force. A bad handle that is not null closes the connection instead, as
// RefusedHandleFailsAndLeavesTheConnectionClosed shows.
TEST_F(Library, NullHandleIsRefusedSayingSo)
{
    write({{M + "LANGUAGE", "3", 1}});
    library::dbSync(host->handle());
    try {
        library::dbSync(nullptr);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("null database handle"))) << e.what();
    }
    EXPECT_EQ(DataModule_Library->Database1->Handle(), host->handle());
    EXPECT_EQ(language(), 3);
}

TEST_F(Library, CallsFromAnotherThreadAreRefused)
{
    write({{M + "LANGUAGE", "3", 1}});
    // Filled by the other thread and read after join, so it needs no lock.
    QStringList refusals;
    std::thread other([&] {
        for (auto call : {std::function<void()>([&] { library::dbSync(host->handle()); }),
                          std::function<void()>([] { library::libExit(); })}) {
            try {
                call();
                refusals << QStringLiteral("accepted");
            } catch (const std::exception &e) {
                // An exception that left the thread's function would end the whole process, so
                // each refusal is caught here and checked later.
                refusals << QString::fromUtf8(e.what());
            }
        }
    });
    other.join();
    ASSERT_EQ(refusals.size(), 2);
    for (const QString &r : refusals)
        EXPECT_TRUE(r.contains(QLatin1String("thread other than the host's user-interface thread")))
            << r.toStdString();
    // Nothing was done on the other thread; the user-interface thread is served as before.
    ASSERT_NE(DataModule_Library, nullptr);
    // The marked row is still in the table, so the refused dbSync consumed nothing.
    EXPECT_EQ(remainingNames().size(), 1);
    library::dbSync(host->handle());
    EXPECT_EQ(language(), 3);
}

// The first call deletes its two rows, so the second finds none. It builds the list anew instead
// of adding to it, which leaves it empty and puts the language back to 1.
TEST_F(Library, SecondDBSyncWithoutRowsEmptiesTheListAndResetsTheLanguage)
{
    write({{M + "LANGUAGE", "3", 1}, {M + "DEFAULT COMPANY", "5", 2}});
    library::dbSync(host->handle());
    ASSERT_EQ(language(), 3);
    library::dbSync(host->handle());
    EXPECT_TRUE(params().isEmpty());
    EXPECT_EQ(language(), 1);
}

TEST_F(Library, DBSyncClosesTheDataSetsOpenOnTheSharedConnection)
{
    library::dbSync(host->handle());
    db::Query open;
    open.setDatabaseName(QStringLiteral("Data_Base"));
    open.SQL().Assign({QStringLiteral("select 1 X from dual")});
    open.Open();
    ASSERT_TRUE(open.Active());
    // The same handle is passed again, and even so the handoff closes the query, so callers must
    // reopen their data sets after each dbSync.
    library::dbSync(host->handle());
    EXPECT_FALSE(open.Active());
}

// The company stays 3 although the row says 7: DEFAULT COMPANY is stored as a parameter and not
// applied to the session, and no role is enabled.
TEST_F(Library, DBSyncRunsNoAfterConnectStep)
{
    host->setCurrentCompany(3);
    write({{M + "DEFAULT COMPANY", "7", 1}});
    library::dbSync(host->handle());
    EXPECT_EQ(EmpresaAtual().toInt(), 3);
    EXPECT_FALSE(host->roleEnabled());
}

TEST_F(Library, RefusedHandleFailsAndLeavesTheConnectionClosed)
{
    // Its address is not null but belongs to no session, so it gets past the null check and is
    // refused by the database layer, with a different exception type.
    int notASession = 0;
    EXPECT_THROW(library::dbSync(&notASession), db::EDatabaseError);
    EXPECT_FALSE(DataModule_Library->Database1->Connected());
    // A good handle afterwards works.
    write({{M + "LANGUAGE", "2", 1}});
    library::dbSync(host->handle());
    EXPECT_EQ(language(), 2);
}

TEST_F(Library, LibExitReleasesTheSharedObjectsAndKeepsTheHostSession)
{
    write({{M + "LANGUAGE", "3", 1}});
    library::dbSync(host->handle());
    // A QPointer turns null when its object is destroyed, so this shows that the module was really
    // deleted and not just that the global was reset.
    QPointer<QObject> module = DataModule_Library;
    library::libExit();
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_TRUE(module.isNull());
    EXPECT_EQ(db::Database::findByAlias(QStringLiteral("Data_Base")), nullptr);
    // The library borrows the host's session: after libExit the handle still resolves and the
    // session still answers queries.
    EXPECT_EQ(suitedb::Session::fromHandle(host->handle()), host);
    EXPECT_EQ(host->execute(QStringLiteral("select user from dual")).rows.value(0).value(0).toString(),
              QStringLiteral("HOST"));
    // A host that calls on after LibExit gets an error, not a crash.
    EXPECT_THROW(library::dbSync(host->handle()), std::runtime_error);
}

// A second load must repeat the full initialisation: the SOAP registry is filled again, and the
// language is 1 rather than the 3 left from the first round.
TEST_F(Library, UnloadAndLoadAgainStartsFresh)
{
    write({{M + "LANGUAGE", "3", 1}});
    library::dbSync(host->handle());
    library::libExit();
    library::unload();
    EXPECT_FALSE(soaprt::soapRuntimeActive());
    library::ensureLoaded();
    EXPECT_GT(soaprt::RemClassRegistry().classCount(), 0);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(language(), 1);
    EXPECT_FALSE(DataModule_Library->Database1->Connected());
    write({{M + "LANGUAGE", "2", 1}});
    library::dbSync(host->handle());
    EXPECT_EQ(language(), 2);
}

} // namespace
