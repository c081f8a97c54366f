/*
 * Checks the two grid widgets against small in-memory Qt models, without a database. The tests
 * build their cells with one helper, hand the model to a grid and then compare selection, signals,
 * edits, painted pixels, row order or column widths. Mouse, keyboard and painting tests show the
 * widget first, because they depend on real geometry or focus. The grids get a raw pointer, so the
 * test keeps the model alive while it uses the grid.
 */
#include "platform/ui_db/DBGrid.h"
#include "platform/ui_db/PackGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Values fall from row to row, so an ascending sort reverses the rows: with three rows, column 0
// reads 30, 20, 10 and cell (0, 1) reads 31.
std::unique_ptr<QStandardItemModel> table(int rows, int columns)
{
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            model->setItem(r, c, new QStandardItem(QString("%1").arg((rows - r) * 10 + c)));
    return model;
}

TEST(DBGrid, SelectedColumnKeepsTheRow)
{
    ui::TDBGrid grid;
    EXPECT_EQ(grid.SelectedIndex(), -1);
    auto model = table(4, 3);
    grid.setModel(model.get());
    EXPECT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.SelectedIndex(), 0);
    grid.setCurrentIndex(model->index(2, 0));
    // Only the column moves: from (2, 0) the current cell goes to (2, 2).
    grid.SetSelectedIndex(2);
    EXPECT_EQ(grid.currentIndex(), model->index(2, 2));
    EXPECT_EQ(grid.SelectedIndex(), 2);
    grid.SetSelectedIndex(3); // beyond the last column: ignored
    EXPECT_EQ(grid.SelectedIndex(), 2);
}

TEST(DBGrid, TitleClickReportsTheColumn)
{
    ui::TDBGrid grid;
    auto model = table(2, 3);
    grid.setModel(model.get());
    grid.resize(400, 200);
    grid.show();
    QSignalSpy spy(&grid, &ui::TDBGrid::titleClicked);
    QHeaderView *header = grid.horizontalHeader();
    // The middle of the section keeps the click clear of the edges, where a press would start a
    // resize instead.
    const QPoint middleOfSecond(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                                header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middleOfSecond);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
}

TEST(DBGrid, ReadOnlyRefusesEditing)
{
    ui::TDBGrid grid;
    auto model = table(2, 2);
    grid.setModel(model.get());
    grid.show();
    grid.activateWindow();
    // Without an active window there is no focus widget, and the key presses below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    grid.setCurrentIndex(model->index(0, 0));
    const QString before = model->index(0, 0).data().toString();
    grid.SetReadOnly(true);
    QTest::keyClicks(grid.viewport(), "77");
    // Had the typing opened an editor, it would hold the focus, and Return would commit "77" and
    // expose the edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->index(0, 0).data().toString(), before);
    grid.SetReadOnly(false);
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, &grid);
    // Selecting the old text first makes the typed digits replace it.
    QTest::keySequence(editor, QKeySequence::SelectAll);
    QTest::keyClicks(editor, "77");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits through a queued call
    EXPECT_EQ(model->index(0, 0).data().toString(), "77");
}

TEST(PackGrid, IsNoClassicDataGrid)
{
    ui::TcxGrid grid;
    // The cast starts from QObject so that the type is tested at run time through the meta-object.
    EXPECT_EQ(qobject_cast<ui::TDBGrid *>(static_cast<QObject *>(&grid)), nullptr);
}

TEST(PackGrid, CustomDrawPaintsTheCellBackground)
{
    ui::TcxGrid grid;
    auto model = table(3, 2);
    grid.setModel(model.get());
    grid.resize(300, 200);
    grid.OnCustomDrawCell = [&](QObject *sender, const QModelIndex &cell, QStyleOptionViewItem &opt) {
        EXPECT_EQ(sender, &grid);
        if (cell.row() == 1)
            opt.backgroundBrush = QColor(225, 0, 0);
    };
    grid.show();
    // The image is as large as the viewport, so the rectangles from visualRect address its pixels
    // directly.
    QImage img(grid.viewport()->size(), QImage::Format_RGB32);
    grid.viewport()->render(&img);
    const QRect painted = grid.visualRect(model->index(1, 0));
    const QRect plain = grid.visualRect(model->index(0, 0));
    // Samples the lower left corner, away from the vertically centred text.
    EXPECT_EQ(QColor(img.pixel(painted.left() + 2, painted.bottom() - 1)), QColor(225, 0, 0));
    EXPECT_NE(QColor(img.pixel(plain.left() + 2, plain.bottom() - 1)), QColor(225, 0, 0));
}

TEST(PackGrid, DisplayOrderFollowsTheSorting)
{
    ui::TcxGrid grid;
    auto model = table(3, 1); // column 0 holds 30, 20, 10
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    grid.setModel(&proxy);
    EXPECT_EQ(grid.DisplayOrder(), (QList<int>{0, 1, 2}));
    grid.setSortingEnabled(true);
    grid.sortByColumn(0, Qt::AscendingOrder);
    // Value 10 sits in source row 2, so that row comes first.
    EXPECT_EQ(grid.DisplayOrder(), (QList<int>{2, 1, 0}));
}

TEST(PackGrid, BestFitEndsAutomaticWidths)
{
    ui::TcxGrid grid;
    auto model = table(2, 2);
    grid.setModel(model.get());
    EXPECT_TRUE(grid.ColumnAutoWidth());
    // While sections stretch, the header computes their widths itself; fitted widths can hold only
    // in another mode.
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    grid.ApplyBestFit();
    EXPECT_FALSE(grid.ColumnAutoWidth());
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

} // namespace
