/*
 * Runs a consultation window over an in-memory database and checks how clicks on grid titles
 * rewrite and reopen the query behind the grid. The fixture links the window's grid to a model,
 * the model to a query, and the query to a connection found by its database name. A click edits
 * the SQL lines of that same query, so the tests read back both the SQL text and the resulting row
 * order. Errors raised during dispatched events reach the application's exception handler, which
 * collects them in a list that the tests inspect. Further tests cover a grid without a query
 * behind it and the tool bar's buttons.
 */
#include "forms/C_Consult_Form5.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/DBGrid.h"
#include "platform/ui_db/GridColumn.h"
#include "suitedb/Database.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A consultation window with one grid over a query, its titles bound to CliqueTitulo.
class TF_Consulta : public TF_Consult_Form5
{
public:
    explicit TF_Consulta(QWidget *parent = nullptr) : TF_Consult_Form5(parent)
    {
        auto *layout = new QVBoxLayout(ClientArea());
        DBGrid1 = new ui::TDBGrid(ClientArea());
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        layout->addWidget(DBGrid1);
        resize(600, 400);
    }
    ui::TDBGrid *DBGrid1;
};

// The database, connection, query and model are members, so they outlive the window, which
// TearDown deletes before the fixture itself is destroyed.
class ConsultFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        suite = suitedb::Database::createInMemory();
        suite->addUser(QStringLiteral("TESTE"), QStringLiteral("pw-teste"), true);
        connection.setDriver(std::make_shared<db::SuiteDbDriver>(suite));
        connection.setDatabaseName(QStringLiteral("Data_Base_Consulta"));
        connection.Params().Assign({QStringLiteral("USER NAME=TESTE"), QStringLiteral("PASSWORD=pw-teste")});
        // The query holds no pointer to the connection here; the shared database name ties them
        // together, so both must carry the same one.
        query.setDatabaseName(connection.DatabaseName());
        // An exception thrown inside an event handler does not reach the test body, so it is kept
        // as text for later checks.
        ui::Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { failures << QString::fromUtf8(e.what()); });
        window = ui::Application::instance()->CreateForm<TF_Consulta>();
        window->bindTitleClick(window->DBGrid1);
    }
    void TearDown() override
    {
        // The handler captures this fixture, and the application object outlives it, so it is
        // removed before the fixture goes away.
        ui::Application::instance()->setOnException(nullptr);
        delete window;
    }

    // Shows the rows of `sql` in the grid and clicks the titles in `clicks` in turn.
    QStringList firstColumnAfterClicks(const QStringList &sql, const QList<int> &clicks)
    {
        query.SQL().Assign(sql);
        query.Open();
        model.setQuery(&query);
        window->DBGrid1->setModel(&model);
        window->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        for (int column : clicks) {
            QHeaderView *header = window->DBGrid1->horizontalHeader();
            // The section position is relative to the viewport, which is also the widget clicked.
            // Five pixels inside the left edge falls on the title itself and not on the boundary
            // used for resizing.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        }
        QStringList values;
        // A click whose statement was rejected leaves the query closed; the list then stays empty
        // instead of reading fields of a closed query.
        if (query.Active())
            for (query.First(); !query.Eof(); query.Next())
                values << query.Fields(0).AsString();
        return values;
    }

    std::shared_ptr<suitedb::Database> suite;
    db::Database connection;
    db::Query query;
    db::QueryModel model;
    TF_Consulta *window = nullptr;
    QStringList failures;
};

// The rows come as b, a, c with NUM 1, 3, 2, so neither column is already sorted: ordering by NOME
// gives a, b, c and ordering by NUM gives b, c, a.
const QString kRows = QStringLiteral("select 'b' as NOME, 1 as NUM from dual union all "
                                     "select 'a', 3 from dual union all select 'c', 2 from dual");

TEST_F(ConsultFixture, TitleClicksOrderTheQueryByTheClickedColumn)
{
    struct Case
    {
        const char *name;
        QStringList sql;
        QList<int> clicks;
        QStringList expectedSql;
        QStringList expectedFirstColumn;
    };
    // In the second case the first click appends the two anchors and the NOME order line; the
    // second finds the anchors and changes the last line to NUM, giving 1, 2, 3, that is b, c, a.
    // In the third, NUM > 1 drops b, leaving a, c.
    const Case cases[] = {
        {"no anchors: both anchors and the order line",
         {"select * from (", kRows, ")"},
         {0},
         {"select * from (", kRows, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
          "ORDER BY \"NOME\""},
         {"a", "b", "c"}},
        {"a second click replaces only the order line",
         {"select * from (", kRows, ")"},
         {0, 1},
         {"select * from (", kRows, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
          "ORDER BY \"NUM\""},
         {"b", "c", "a"}},
        {"a descendant's condition between the anchors stays",
         {"select * from (", kRows, ")", "/* Clausula WHERE */", "where NUM > 1", "/* Clausula ORDER BY */",
          "ORDER BY \"NUM\""},
         {0},
         {"select * from (", kRows, ")", "/* Clausula WHERE */", "where NUM > 1", "/* Clausula ORDER BY */",
          "ORDER BY \"NOME\""},
         {"a", "c"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(firstColumnAfterClicks(c.sql, c.clicks), c.expectedFirstColumn) << c.name;
        EXPECT_EQ(query.SQL().lines(), c.expectedSql) << c.name;
        // A null override cursor means that no busy cursor is left on the application's cursor
        // stack after the click.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(" | ").toStdString();
}

TEST_F(ConsultFixture, ARejectedStatementFailsClosedWithTheCursorRestored)
{
    struct Case
    {
        const char *name;
        QStringList sql;
        QString field;
        QString orderLine;
    };
    const Case cases[] = {
        // The statement ends with its own order clause, so the appended one is rejected.
        {"own order clause", {"select * from (", kRows, ") order by 1"}, "NUM", "ORDER BY \"NUM\""},
        // A name with a double quote is doubled inside its quotes; no such column exists.
        {"name with a quote", {"select * from (", kRows, ")"}, "NO\"ME", "ORDER BY \"NO\"\"ME\""},
    };
    for (const Case &c : cases) {
        // The list belongs to the fixture and grows across cases, so it is emptied to let the
        // count of one below refer to this case.
        failures.clear();
        firstColumnAfterClicks(c.sql, {});
        // CliqueTitulo is called directly because a real title could not carry the field name with
        // a quote. The dispatch wrapper passes the exception to the application's handler, as it
        // would for a user's click.
        ui::dispatch(window->DBGrid1, [&] {
            window->CliqueTitulo(ui::TColumn{window->DBGrid1, 0, c.field});
        });
        // This must be an ASSERT, since the next line indexes the first entry.
        ASSERT_EQ(failures.size(), 1) << c.name;
        EXPECT_TRUE(failures[0].startsWith("ORA-")) << c.name;
        EXPECT_EQ(query.SQL().lines().constLast(), c.orderLine) << c.name;
        EXPECT_FALSE(query.Active()) << c.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
    }
}

TEST_F(ConsultFixture, AGridNotOverAQueryIsAClearError)
{
    QStandardItemModel plain(2, 2);
    window->DBGrid1->setModel(&plain);
    EXPECT_THROW(ui::gridColumn(window->DBGrid1, 0), std::runtime_error);
    // The explicit try block lets the message be compared as well as the type; reaching
    // ADD_FAILURE means that the call returned normally.
    try {
        window->CliqueTitulo(ui::TColumn{window->DBGrid1, 0, QStringLiteral("A")});
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "A grade DBGrid1 não mostra uma consulta");
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ConsultFixture, TheToolBarOfAConsultation)
{
    window->Show();
    // Visibility and x positions mean something once the window has been shown and laid out, hence
    // the wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->B_Sair->toolTip(), "Fechar a janela");
    for (QToolButton *b : {window->B_Sair, window->B_Localiza, window->b_detalhe, window->b_imprime})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_FALSE(window->b_grafico->isVisible());
    EXPECT_LT(window->B_Sair->x(), window->B_Localiza->x());
    EXPECT_LT(window->B_Localiza->x(), window->b_detalhe->x());
    EXPECT_LT(window->b_detalhe->x(), window->b_imprime->x());
}

} // namespace
