// Reports over queries of the database-access layer, and handler failures through the dispatcher.
#include "QtPrinters.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace report;

namespace {

/// A database engine that answers every statement with the same rows.
class FixedRowsDriver : public db::Driver
{
public:
    explicit FixedRowsDriver(db::DriverResult result) : m_result(std::move(result)) {}
    // Counts executions over all sessions, since each session increments it through its reference
    // to the driver. The tests use it to tell a reread of an open query from a new execution.
    int executed = 0;

    // Holds a plain reference to the driver, so the driver must outlive its sessions.
    class Session : public db::DriverSession
    {
    public:
        explicit Session(FixedRowsDriver &d) : m_d(d) {}
        // Ignores the statement and its parameters and returns a copy of the stored result, so no
        // execution can alter what the next one gets.
        db::DriverResult execute(const QString &, const db::DriverParams &) override
        {
            ++m_d.executed;
            return m_d.m_result;
        }
        // The session's own address serves as a handle that is never null. The cast is needed
        // because the method is const while the handle is a plain void pointer.
        void *handle() const override { return const_cast<Session *>(this); }
        QString user() const override { return QStringLiteral("TESTE"); }

    private:
        FixedRowsDriver &m_d;
    };
    std::unique_ptr<db::DriverSession> login(const QStringList &) override
    {
        return std::make_unique<Session>(*this);
    }
    std::unique_ptr<db::DriverSession> attach(void *) override { return std::make_unique<Session>(*this); }

private:
    db::DriverResult m_result;
};

// Database and query are tied together by the name that SetUp gives both, not by a pointer. The
// driver is shared so that a test can still read its counter after the database has received it.
struct QueryFixture : ::testing::Test
{
    std::shared_ptr<FixedRowsDriver> driver;
    db::Database database;
    db::Query query;
    void SetUp() override
    {
        db::DriverResult r;
        r.columns = {{QStringLiteral("QUINZENA"), db::ColumnKind::Number},
                     {QStringLiteral("DESCRICAO"), db::ColumnKind::Text},
                     {QStringLiteral("TOTAL"), db::ColumnKind::Number}};
        // Rows with the same QUINZENA stand next to each other because a group breaks when its
        // value changes: two rows for 0, one for 1. The missing TOTAL and the negative one
        // exercise the sum and its format.
        r.rows = {{0, QStringLiteral("Aluguel"), 1500.5},
                  {0, QStringLiteral("Energia"), QVariant()},
                  {1, QStringLiteral("Aluguel"), -20.25}};
        driver = std::make_shared<FixedRowsDriver>(r);
        database.setDatabaseName(QStringLiteral("Data_Base_Teste"));
        database.setDriver(driver);
        query.setDatabaseName(QStringLiteral("Data_Base_Teste"));
        query.SQL().Add(QStringLiteral("select quinzena, descricao, total from movimento"));
    }
};

TEST_F(QueryFixture, ReportRunsOverTheQueryRowsWithGroupsAndSums)
{
    QueryPipeline pipeline(&query);
    TppReport report;
    report.setDataPipeline(&pipeline);
    TppGroup *g = report.AddGroup(QStringLiteral("ppGroup3"), QStringLiteral("QUINZENA"));
    g->HeaderBand()->Height = 5;
    auto *q = g->HeaderBand()->add<TppDBText>(QStringLiteral("ppQuinzena"));
    // Written in lower case while the column is QUINZENA; the expected "0" and "1" below show that
    // the field is still found.
    q->DataField = QStringLiteral("quinzena");
    QStringList headerRowsSeen;
    g->HeaderBand()->BeforePrint = [&] {
        // Handlers read the query itself, which stands on the row that opens the group.
        headerRowsSeen << query.FieldByName(QStringLiteral("DESCRICAO")).AsVariant().toString();
    };
    report.DetailBand()->Height = 5;
    auto *d = report.DetailBand()->add<TppDBText>(QStringLiteral("ppDescricao"));
    d->DataField = QStringLiteral("DESCRICAO");
    g->FooterBand()->Height = 5;
    auto *sum = g->FooterBand()->add<TppDBCalc>(QStringLiteral("DetailDataTotal"));
    sum->DataField = QStringLiteral("TOTAL");
    // Restarts the sum for each group: 1500.5 plus a null gives 1.500,50, and the next group
    // starts from zero and gives (20,25).
    sum->ResetGroup = g;
    sum->DisplayFormat = QStringLiteral("#,0.00;(#,0.00)");

    QStringList footerRowsSeen;
    g->FooterBand()->BeforePrint = [&] {
        // ... and footers on the row that closes it, even though the engine has looked ahead.
        footerRowsSeen << query.FieldByName(QStringLiteral("DESCRICAO")).AsVariant().toString();
    };

    // SetUp leaves the query closed, and generate() opens it, which accounts for the single
    // execution counted below. The band handlers run during this call and write to local lists by
    // reference.
    report.generate(); // opens the closed query
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(driver->executed, 1);
    const QStringList texts = report.Pages().pageTexts(0);
    EXPECT_EQ(texts, (QStringList{"0", "Aluguel", "Energia", "1.500,50", "1", "Aluguel", "(20,25)"}));
    EXPECT_EQ(headerRowsSeen, (QStringList{"Aluguel", "Aluguel"}));
    EXPECT_EQ(footerRowsSeen, (QStringList{"Energia", "Aluguel"}));
    // The query is left at its end, so the second run below has to go back to the first row by
    // itself to produce the same texts.
    EXPECT_TRUE(query.Eof());

    // A second run reads the open query again from its first row.
    report.generate();
    EXPECT_EQ(driver->executed, 1);
    EXPECT_EQ(report.Pages().pageTexts(0), texts);
}

TEST_F(QueryFixture, UnknownFieldStopsTheReportWithItsName)
{
    QueryPipeline pipeline(&query);
    TppReport report;
    report.setDataPipeline(&pipeline);
    // Assigning an unknown name is accepted here; the error is expected from generate(), inside
    // the try block.
    report.DetailBand()->add<TppDBText>(QStringLiteral("ppX"))->DataField = QStringLiteral("NAO_EXISTE");
    try {
        report.generate();
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("NAO_EXISTE"))) << e.what();
    }
}

// The third of ten rows throws inside a band handler. The original error goes to the application's
// exception hook together with its sender, while the caller of generate() sees only EAbort. A
// count of exactly 3 shows that the remaining rows were not visited.
TEST(DispatcherTest, FailedEventIsReportedOnceAndStopsTheReport)
{
    MemoryPipeline data({QStringLiteral("N")});
    for (int i = 0; i < 10; ++i)
        data.addRow({i});
    TppReport report;
    report.setDataPipeline(&data);
    report.DetailBand()->Height = 5;
    int detailRuns = 0;
    report.DetailBand()->BeforePrint = [&] {
        if (++detailRuns == 3)
            throw std::runtime_error("ORA-01722: invalid number");
    };
    QStringList shown;
    QObject *failedSender = nullptr;
    ui::Application::instance()->setOnException([&](QObject *sender, const std::exception &e) {
        shown << QString::fromUtf8(e.what());
        failedSender = sender;
    });
    EXPECT_THROW(report.generate(), ui::EAbort); // the silent abort: the message has been shown
    // The hook sits on the application object and captures locals of this test by reference, so it
    // must be removed before they go out of scope.
    ui::Application::instance()->setOnException({});
    EXPECT_EQ(shown, QStringList{QStringLiteral("ORA-01722: invalid number")});
    EXPECT_EQ(failedSender, report.DetailBand());
    EXPECT_EQ(detailRuns, 3);
}

} // namespace
