// The grids bound to a query on an in-memory suite database: columns, check box through the
// cached updates, header sort of the display order, bounded best fit, footer summaries.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui_db/DBGrid.h"
#include "platform/ui_db/PackGrid.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class BoundGrids : public ::testing::Test
{
protected:
    void SetUp() override
    {
        suite = suitedb::Database::createInMemory();
        suite->addUser(QStringLiteral("GRID"), QStringLiteral("pw-grid"), true);
        connection.setDriver(std::make_shared<db::SuiteDbDriver>(suite));
        connection.setDatabaseName(QStringLiteral("Grid_Base"));
        connection.Params().Assign({QStringLiteral("USER NAME=GRID"), QStringLiteral("PASSWORD=pw-grid")});
        query.setDatabaseName(QStringLiteral("Grid_Base"));
    }

    void open(const QString &sql)
    {
        query.Close();
        query.SQL().Clear();
        query.SQL().Add(sql);
        query.Open();
    }

    // Three rows, not in name order: SEL, NOME, VALOR.
    static QString threeRows()
    {
        return QStringLiteral("select 0 SEL, 'Carla' NOME, 30 VALOR from dual union all "
                              "select 0, 'Ana', 10 from dual union all "
                              "select 1, 'Bruno', 20 from dual");
    }

    static QPoint cellCentre(QTableView &grid, int row, int column)
    {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }

    std::shared_ptr<suitedb::Database> suite;
    db::Database connection;
    db::Query query;
};

TEST_F(BoundGrids, DBGridTitlesHidingAndDoubleClick)
{
    ui::TDBGrid grid;
    grid.SetDataSet(&query);
    open(QStringLiteral("select 'x' \"Descrição\", rowid, 1 N from dual"));
    ASSERT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.ColumnTitle(0), "Descrição");
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Descrição");
    EXPECT_EQ(grid.ColumnTitle(1), "ROWID");
    grid.SetColumnVisible(1, false);
    grid.SetColumnVisible(7, false); // outside the columns: nothing happens
    EXPECT_FALSE(grid.ColumnVisible(1));
    EXPECT_TRUE(grid.ColumnVisible(2));
    // A new result shows every column again.
    open(QStringLiteral("select 1 A, 2 B from dual"));
    EXPECT_TRUE(grid.ColumnVisible(1));

    grid.resize(300, 200);
    grid.show();
    QSignalSpy dbl(&grid, &ui::TDBGrid::dblClick);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 1));
    // Below the last row counts as a double-click in the grid too.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, grid.viewport()->height() - 5));
    EXPECT_EQ(dbl.count(), 2);
}

TEST_F(BoundGrids, DesignedColumnsBindByNameWhenTheQueryOpens)
{
    ui::TcxGrid grid;
    ui::TcxGridDBColumn *valor = grid.CreateColumn(QStringLiteral("colValor"));
    ui::TcxGridDBColumn *nome = grid.CreateColumn(QStringLiteral("colNome"));
    ui::TcxGridDBColumn *spare = grid.CreateColumn(QStringLiteral("colSpare"));
    valor->SetFieldName(QStringLiteral("valor")); // names are matched without regard to case
    valor->SetHeaderCentered(true);
    nome->SetFieldName(QStringLiteral("NOME"));
    nome->SetCaption(QStringLiteral("Nome do cliente"));
    spare->SetFieldName(QStringLiteral("MISSING"));
    spare->SetVisible(false);
    grid.SetDataSource(&query);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    open(threeRows());

    EXPECT_EQ(grid.findChild<ui::TcxGridDBColumn *>("colNome"), nome);
    EXPECT_EQ(nome->Index(), 1);
    ASSERT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(valor->FieldIndex(), 2);
    EXPECT_EQ(spare->FieldIndex(), -1);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), "30");
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "Carla");
    EXPECT_FALSE(grid.model()->index(0, 2).data().isValid());
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "VALOR");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "Nome do cliente");
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter));
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_FALSE(grid.isColumnHidden(1));

    // Read-only columns take no edits even with cached updates on.
    query.setCachedUpdates(true);
    open(threeRows());
    nome->SetReadOnly(true);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 1), "Zé"));
    EXPECT_EQ(query.cell(0, 1).toString(), "Carla");

    // Fixed widths with a minimum once automatic widths are off.
    valor->SetWidth(10);
    valor->SetMinWidth(50);
    grid.SetColumnAutoWidth(false);
    EXPECT_EQ(grid.columnWidth(0), 50);
}

TEST_F(BoundGrids, CheckBoxWritesThroughTheCacheInTheSortedRow)
{
    ui::TcxGrid grid;
    ui::TcxGridDBColumn *sel = grid.CreateColumn(QStringLiteral("grdColunSelecionado"));
    sel->SetFieldName(QStringLiteral("SEL"));
    sel->SetCheckBox();
    grid.CreateColumn(QStringLiteral("colNome"))->SetFieldName(QStringLiteral("NOME"));
    query.setCachedUpdates(true);
    grid.SetDataSource(&query);
    open(threeRows());
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(grid.model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // Header click on "NOME": display order Ana, Bruno, Carla; the query keeps its own order.
    QHeaderView *header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(grid.DisplayOrder(), (QList<int>{1, 2, 0}));
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "Ana");
    EXPECT_EQ(query.cell(0, 1).toString(), "Carla");
    // Second click: descending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(grid.DisplayOrder(), (QList<int>{0, 2, 1}));

    // A click on the check box of display row 2 ("Ana") ticks query row 1.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 0));
    EXPECT_EQ(query.cell(1, 0).toString(), "1");
    EXPECT_TRUE(query.UpdatesPending());

    // Space on the current cell clears it again; Space on "Bruno" clears the fetched 1.
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(2, 0));
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    EXPECT_EQ(query.cell(1, 0).toString(), "0");
    grid.setCurrentIndex(grid.model()->index(1, 0));
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    EXPECT_EQ(query.cell(2, 0).toString(), "0");
    EXPECT_EQ(query.cell(0, 0).toString(), "0");

    // A new result drops the order: display order is the query's again.
    open(threeRows());
    EXPECT_EQ(grid.DisplayOrder(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(query.cell(2, 0).toString(), "1");
}

TEST_F(BoundGrids, BestFitLooksAtABoundedSampleOnly)
{
    ui::TcxGrid grid;
    grid.SetDataSource(&query);
    // The long text sits far below the sample, then on its first row.
    const QString rows =
        QStringLiteral("select case when level = %1 then rpad('W', 120, 'W') else 'ab' end TEXTO "
                       "from dual connect by level <= 3000");
    open(rows.arg(2500));
    grid.ApplyBestFit(100);
    const int narrow = grid.columnWidth(0);
    EXPECT_FALSE(grid.ColumnAutoWidth());
    EXPECT_LT(narrow, 200);
    open(rows.arg(1));
    grid.ApplyBestFit(100);
    EXPECT_GT(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(QString(120, 'W')));
}

TEST_F(BoundGrids, FooterSummariesUseTheReportFormat)
{
    ui::TcxGrid grid;
    grid.SetDataSource(&query);
    grid.SetFooterVisible(true);
    grid.AddFooterSummary({0, ui::TcxGridFooterSummaryItem::skCount, QStringLiteral("Total:,0")});
    grid.AddFooterSummary({1, ui::TcxGridFooterSummaryItem::skSum, QStringLiteral("#,0.00")});
    struct Case
    {
        int rows;
        const char *count;
        const char *sum;
    };
    for (const Case &c :
         {Case{0, "Total:0", "0,00"}, Case{7, "Total:7", "28,35"}, Case{1234, "Total:1.234", "771.519,94"}}) {
        open(QStringLiteral("select * from (select level N, level * 1.0125 V from dual "
                            "connect by level <= 1234) where N <= %1")
                 .arg(c.rows));
        EXPECT_EQ(grid.FooterText(0), c.count) << c.rows;
        EXPECT_EQ(grid.FooterText(1), c.sum) << c.rows;
        EXPECT_EQ(grid.FooterText(2), "");
    }
    // The footer sits between the rows and the bottom edge and shows the count.
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_LT(grid.viewport()->geometry().bottom(), grid.height() - grid.fontMetrics().height());
}

} // namespace

// A value a field cannot take is refused by either grid's model, the cell keeps its value, and the
// failure reaches the application object's exception hook as a failure of the window's event (once the
// event is over: it never unwinds through Qt's event loop).
TEST_F(BoundGrids, RefusedCellEditReachesTheApplicationsExceptionHook)
{
    QStringList failures;
    QList<QObject *> senders;
    ui::Application::instance()->setOnException([&](QObject *sender, const std::exception &e) {
        senders << sender;
        failures << QString::fromUtf8(e.what());
    });
    ui::TDBGrid dbGrid;
    dbGrid.SetDataSet(&query);
    ui::TcxGrid cxGrid;
    cxGrid.CreateColumn(QStringLiteral("colValor"))->SetFieldName(QStringLiteral("VALOR"));
    cxGrid.SetDataSource(&query);
    query.setCachedUpdates(true);
    open(threeRows());

    struct Case
    {
        const char *grid;
        QAbstractItemModel *model;
        int column;
    };
    for (const Case &c : {Case{"TDBGrid", dbGrid.model(), 2}, Case{"TcxGrid", cxGrid.model(), 0}}) {
        SCOPED_TRACE(c.grid);
        failures.clear();
        senders.clear();
        EXPECT_FALSE(c.model->setData(c.model->index(0, c.column), QStringLiteral("abc")));
        EXPECT_TRUE(failures.isEmpty());
        QCoreApplication::processEvents();
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].contains(QLatin1String("'abc' is not a valid"))) << failures[0].toStdString();
        EXPECT_EQ(senders[0], c.model);
        EXPECT_EQ(query.cell(0, 2).toInt(), 30);
    }
    ui::Application::instance()->setOnException({});
}
