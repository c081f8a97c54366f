// Row keys of drawn data texts: which texts carry them, what a sum's key holds, finding the text
// under a point at any zoom, the viewer's keyboard cursor, and that drawing never shows them.
#include "QtPrinters.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace report;

namespace {

// The report reads from the pipeline and the viewer shows the report, both through pointers. The
// viewer is declared last so that it is destroyed first, while the objects it points to still
// exist.
struct DrawKeyFixture : ::testing::Test
{
    MemoryPipeline data{{QStringLiteral("GRUPO"), QStringLiteral("SEQ"), QStringLiteral("VALOR")}};
    TppReport report;
    TppViewer viewer;

    // Lays out a label, two columns showing the same field and a sum per group. The columns start
    // at 40 and 80 and are 30 wide, so there is a gap between them. The rows give group A three
    // lines and group B one.
    void SetUp() override
    {
        report.setDataPipeline(&data);
        TppGroup *g = report.AddGroup(QStringLiteral("ppGrupo"), QStringLiteral("GRUPO"));
        report.DetailBand()->Height = 6;
        auto *label = report.DetailBand()->add<TppLabel>(QStringLiteral("ppRotulo"));
        label->Caption = QStringLiteral("valor");
        label->Width = 30;
        for (int col = 0; col < 2; ++col) {
            auto *t = report.DetailBand()->add<TppDBText>(QStringLiteral("ppValor%1").arg(col + 1));
            t->DataField = QStringLiteral("VALOR");
            t->Left = 40 + col * 40;
            t->Width = 30;
        }
        g->FooterBand()->Height = 6;
        auto *sum = g->FooterBand()->add<TppDBCalc>(QStringLiteral("ppSoma"));
        sum->DataField = QStringLiteral("VALOR");
        // The sum starts again with each group, so its scope is rows 1 to 3 for A and row 4 for B.
        sum->ResetGroup = g;
        sum->Left = 40;
        sum->Width = 30;
        const QList<QVector<QVariant>> rows{{"A", 1, 10}, {"A", 2, 20}, {"A", 3, 30}, {"B", 4, 5}};
        for (const auto &r : rows)
            data.addRow(r);
        viewer.resize(700, 500);
        viewer.setReport(&report);
        viewer.show();
        // Mouse positions and item rectangles need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    }

    // Prints the report anew with these key fields. The tests ask for items and keys again after
    // each run, as they belong to the pages just drawn.
    void run(const QStringList &keyFields)
    {
        data.KeyFields = keyFields;
        report.DeviceType = QStringLiteral("Screen");
        report.Print();
    }

    /// The key of the keyed text `element` drawn `nth` (0-based) on page 1.
    const DrawKey *keyOf(const QString &element, int nth = 0) const
    {
        // The counter goes down only on texts of the wanted element, because the earlier
        // conditions stop the test first. With nth 1, the first match lowers it to 0 and the
        // second is returned.
        for (int item : viewer.keyedItems())
            if (const DrawKey *k = viewer.itemKey(item); k && k->element == element && nth-- == 0)
                return k;
        return nullptr;
    }
};

TEST_F(DrawKeyFixture, DataTextsCarryTheirRowAndSumsTheFirstAndClosingRowOfTheirScope)
{
    run({QStringLiteral("GRUPO"), QStringLiteral("SEQ")});
    const DrawKey *line = keyOf(QStringLiteral("ppValor2"), 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->row.value(QStringLiteral("SEQ")).toInt(), 2);
    // A plain data text stands for a single row, so its first and closing rows are the same.
    EXPECT_EQ(line->firstRow, line->row);
    EXPECT_FALSE(line->row.contains(QStringLiteral("VALOR"))); // only the key fields

    const struct
    {
        int nth;
        QString grupo;
        // The SEQ of the first and the last row in the sum's scope. Group B has one row, so both
        // are 4.
        int first, last;
    } sums[] = {{0, QStringLiteral("A"), 1, 3}, {1, QStringLiteral("B"), 4, 4}};
    for (const auto &s : sums) {
        const DrawKey *k = keyOf(QStringLiteral("ppSoma"), s.nth);
        ASSERT_NE(k, nullptr) << s.nth;
        EXPECT_EQ(k->row.value(QStringLiteral("GRUPO")).toString(), s.grupo);
        EXPECT_EQ(k->firstRow.value(QStringLiteral("SEQ")).toInt(), s.first);
        EXPECT_EQ(k->row.value(QStringLiteral("SEQ")).toInt(), s.last);
    }
    // Labels have no row; a pipeline without key fields gives no keys at all.
    for (int item : viewer.keyedItems())
        EXPECT_NE(viewer.itemText(item), QStringLiteral("valor"));
    // A text told not to keep its key has none.
    report.Find<TppDBText>(QStringLiteral("ppValor1"))->KeepsKey = false;
    run({QStringLiteral("SEQ")});
    EXPECT_EQ(keyOf(QStringLiteral("ppValor1")), nullptr);
    // The other column shows the same field and still has its key, so the switch works per element
    // and not per field.
    EXPECT_NE(keyOf(QStringLiteral("ppValor2")), nullptr);
    report.Find<TppDBText>(QStringLiteral("ppValor1"))->KeepsKey = true;
    run({});
    EXPECT_TRUE(viewer.keyedItems().isEmpty());
    EXPECT_TRUE(report.Pages().keys.isEmpty());
}

TEST_F(DrawKeyFixture, HitTestFindsEveryKeyedTextAtTwoZoomsAndNothingElsewhere)
{
    run({QStringLiteral("SEQ")});
    const QList<int> keyed = viewer.keyedItems();
    // Four rows with two columns each, plus one sum for each of the two groups, make ten.
    ASSERT_EQ(keyed.size(), 4 * 2 + 2);
    // 0 is this loop's mark for fitting the page width; 250 is a real percentage.
    for (const int percent : {0, 250}) {
        if (percent == 0)
            viewer.setZoomSetting(zsPageWidth);
        else
            viewer.setZoomPercentage(percent);
        for (int item : keyed) {
            viewer.setCursorItem(item);
            // Taken again for each item and zoom, since the rectangle is in the view's pixels and
            // changes with the zoom.
            const QRectF r = viewer.itemRect(item);
            EXPECT_EQ(viewer.itemAt(r.center().toPoint()), item) << "zoom " << percent;
            // One pixel inside the corner, so that rounding to whole pixels cannot push the point
            // out of the text.
            EXPECT_EQ(viewer.itemAt((r.topLeft() + QPointF(1, 1)).toPoint()), item) << "zoom " << percent;
        }
        // Just left of the first amount lies the label: no key there.
        const QRectF first = viewer.itemRect(keyed.first());
        EXPECT_EQ(viewer.itemAt(QPoint(int(first.left()) - 15, int(first.center().y()))), -1);
    }
}

TEST_F(DrawKeyFixture, ArrowsMoveTheCursorEnterAndDoubleClickOpenIt)
{
    run({QStringLiteral("SEQ")});
    // Has to exist before the first click or key, as a spy records only what is emitted after its
    // creation.
    QSignalSpy opened(&viewer, &TppViewer::itemActivated);
    const QList<int> keyed = viewer.keyedItems();
    // The mouse goes to the viewport, whose coordinates itemRect uses, while the keys below go to
    // the viewer itself. A single click only moves the cursor.
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, viewer.itemRect(keyed[0]).center().toPoint());
    EXPECT_EQ(viewer.cursorItem(), keyed[0]);
    viewer.setFocus();
    QTest::keyClick(&viewer, Qt::Key_Right); // the second column of the same row
    const DrawKey *right = viewer.itemKey(viewer.cursorItem());
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->element, QStringLiteral("ppValor2"));
    EXPECT_EQ(right->row.value(QStringLiteral("SEQ")).toInt(), 1);
    QTest::keyClick(&viewer, Qt::Key_Right); // nothing further right: the cursor stays
    EXPECT_EQ(viewer.itemKey(viewer.cursorItem())->element, QStringLiteral("ppValor2"));
    QTest::keyClick(&viewer, Qt::Key_Down); // the same column, next row
    EXPECT_EQ(viewer.itemKey(viewer.cursorItem())->row.value(QStringLiteral("SEQ")).toInt(), 2);
    QTest::keyClick(&viewer, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    // Taking the entry out empties the spy, so the next size check counts the double click alone.
    EXPECT_EQ(opened.takeFirst().at(0).toInt(), viewer.cursorItem());

    QTest::mouseDClick(viewer.viewport(), Qt::LeftButton, {}, viewer.itemRect(keyed[2]).center().toPoint());
    ASSERT_EQ(opened.size(), 1);
    // The signal must carry the item under the mouse, wherever the keyboard cursor stood before.
    EXPECT_EQ(opened.takeFirst().at(0).toInt(), keyed[2]);
    // A double click beside the amounts opens nothing.
    QTest::mouseDClick(viewer.viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DrawKeyFixture, KeysNeverChangeWhatIsDrawn)
{
    run({});
    const QImage plain = viewer.renderCurrentPage();
    run({QStringLiteral("GRUPO"), QStringLiteral("SEQ")});
    // Without this check two runs that both lack keys would give equal images and prove nothing.
    ASSERT_FALSE(viewer.keyedItems().isEmpty());
    // QImage compares the contents, so a single differing pixel makes this fail.
    EXPECT_EQ(viewer.renderCurrentPage(), plain);
}

} // namespace
