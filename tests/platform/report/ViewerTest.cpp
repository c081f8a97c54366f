// The page viewer offscreen: paging, zoom, scroll box, status and page-change events.
#include "platform/report/Viewer.h"

#include "QtPrinters.h"
#include "platform/report/Report.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace report;

namespace {

// SetUp prints a 200-row report into a shown viewer before each test, so a test body starts on
// page 1 of a finished run. Members are destroyed in reverse order: the viewer goes before the
// report it shows, and the report before the data it reads.
struct ViewerFixture : ::testing::Test
{
    MemoryPipeline data{{QStringLiteral("ITEM")}};
    TppReport report;
    TppViewer viewer;
    void SetUp() override
    {
        report.setDataPipeline(&data);
        report.DetailBand()->Height = 6;
        auto *t = report.DetailBand()->add<TppDBText>(QStringLiteral("ppItem"));
        t->DataField = QStringLiteral("ITEM");
        t->Width = 80;
        t->Font.Size = 12;
        report.FooterBand()->Height = 6;
        // Prints the page number together with the total. During a run the total reads as "?",
        // which the last test of the file relies on.
        report.FooterBand()->add<TppSystemVariable>(QStringLiteral("ppPagina"))->VarType = vtPageNoDesc;
        // With the detail band at height 6, 200 rows make 1200 units of detail. That is what
        // yields the more than four pages asserted below; GotoPage(4) needs them to be a move away
        // from the last page.
        for (int i = 0; i < 200; ++i)
            data.addRow({QStringLiteral("linha %1").arg(i)});
        viewer.resize(800, 600);
        viewer.setReport(&report);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        report.DeviceType = QStringLiteral("Screen");
        report.Print();
        // Print has filled the viewer by the time it returns, so the count can be read at once. A
        // fatal failure here keeps the test body from running.
        ASSERT_GT(viewer.PageCount(), 4);
    }
};

TEST_F(ViewerFixture, PagesThroughTheReportAndClampsOutOfRangePages)
{
    // Attached after SetUp has printed, so page changes from that first run are not counted.
    QSignalSpy pages(&viewer, &TppViewer::pageChanged);
    int handlerCalls = 0;
    viewer.OnPageChange = [&] { ++handlerCalls; };
    const int n = viewer.PageCount();
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    EXPECT_EQ(viewer.Status(), QStringLiteral("Página 1 de %1").arg(n));

    // The steps form one sequence: each expected page depends on where the step before left the
    // viewer, so a row cannot be moved or dropped on its own.
    struct Step
    {
        const char *name;
        std::function<void()> action;
        int expected;
    };
    const Step steps[] = {
        {"next", [&] { viewer.NextPage(); }, 2},
        {"next_again", [&] { viewer.NextPage(); }, 3},
        {"prior", [&] { viewer.PriorPage(); }, 2},
        {"last", [&] { viewer.LastPage(); }, n},
        {"next_past_end", [&] { viewer.NextPage(); }, n},
        {"goto_4", [&] { viewer.GotoPage(4); }, 4},
        {"goto_beyond", [&] { viewer.GotoPage(n + 50); }, n},
        {"goto_zero", [&] { viewer.GotoPage(0); }, 1},
        {"prior_at_start", [&] { viewer.PriorPage(); }, 1},
        {"first_from_3",
         [&] {
             // The previous step ends on page 1, where FirstPage would change nothing. Going to
             // page 3 first makes it a real move and adds two events, 3 and 1.
             viewer.GotoPage(3);
             viewer.FirstPage();
         },
         1},
    };
    for (const Step &s : steps) {
        s.action();
        EXPECT_EQ(viewer.AbsolutePageNo(), s.expected) << s.name;
        EXPECT_EQ(viewer.Status(), QStringLiteral("Página %1 de %2").arg(s.expected).arg(n)) << s.name;
    }
    // One event per actual change: 2,3,2,n,4,n,1,3,1.
    EXPECT_EQ(pages.count(), 9);
    // The ten steps make eleven navigation calls. NextPage on the last page and PriorPage on the
    // first change nothing, which leaves nine, and the callback must fire as often as the signal.
    EXPECT_EQ(handlerCalls, 9);
}

TEST_F(ViewerFixture, ZoomsToPageWidthWholePageAndPercentages)
{
    const QSizeF paper = report.paperSize();
    viewer.setZoomSetting(zsPageWidth);
    const int vw = viewer.ScrollBox().ClientWidth();
    // The page and the dead space on its left and right together fill the client width; one pixel
    // is allowed for rounding.
    EXPECT_NEAR(paper.width() * viewer.pixelsPerMm(), vw - 2 * viewer.DeadSpace, 1.0);
    // Page width on a page taller than wide: the vertical scroll covers the whole page plus dead space.
    TppScrollBarView &v = viewer.ScrollBox().VertScrollBar;
    EXPECT_NEAR(v.Range(), std::ceil(paper.height() * viewer.pixelsPerMm()) + 2 * viewer.DeadSpace, 1.0);
    EXPECT_GT(v.Increment(), 0);
    // The largest scroll position is the range less the visible height. With a range of 1000 and a
    // client height of 600 it is 400, and a request for 1400 comes back as 400.
    const int bottom = v.Range() - viewer.ScrollBox().ClientHeight();
    ASSERT_GT(bottom, 0);
    v.setPosition(bottom);
    EXPECT_EQ(v.Position(), bottom);
    v.setPosition(bottom + 1000); // clamped
    EXPECT_EQ(v.Position(), bottom);
    v.setPosition(-5);
    EXPECT_EQ(v.Position(), 0);

    viewer.setZoomSetting(zsWholePage);
    EXPECT_LE(paper.height() * viewer.pixelsPerMm(),
              viewer.ScrollBox().ClientHeight() - 2 * viewer.DeadSpace + 1);
    // A range equal to the client height leaves nothing to scroll: the largest position, range
    // less client height, is 0.
    EXPECT_EQ(viewer.ScrollBox().VertScrollBar.Range(), viewer.ScrollBox().ClientHeight());

    viewer.setZoomPercentage(100);
    EXPECT_EQ(viewer.ZoomPercentage(), 100);
    const QImage at100 = viewer.renderCurrentPage();
    // Paper is measured in millimetres and an inch has 25.4 of them. At 96 dpi, paper 210 mm wide
    // gives 210 * 96 / 25.4, about 794 pixels.
    EXPECT_NEAR(at100.width(), paper.width() * viewer.logicalDpiX() / 25.4, 1.0);
    viewer.setZoomPercentage(50);
    EXPECT_EQ(viewer.ZoomPercentage(), 50);
    const QImage at50 = viewer.renderCurrentPage();
    EXPECT_NEAR(at50.width() * 2, at100.width(), 2.0);
    viewer.setZoomPercentage(150);
    // The whole-page setting was chosen earlier, so this shows that giving a percentage also
    // switches the zoom mode.
    EXPECT_EQ(viewer.ZoomSetting(), zsPercentage);
    EXPECT_NEAR(viewer.renderCurrentPage().width(), at100.width() * 1.5, 2.0);
}

// Share of non-white pixels in the top-left quarter, where the lines of text are.
double ink(const QImage &img)
{
    int dark = 0, total = 0;
    // Samples the top quarter of the height and the left half of the width. Only pixels with a
    // grey value below 128 count, so pale smoothed edges of letters are left out.
    for (int y = 0; y < img.height() / 4; ++y)
        for (int x = 0; x < img.width() / 2; ++x, ++total)
            if (qGray(img.pixel(x, y)) < 128)
                ++dark;
    // An image under 4 pixels high or 2 wide yields no samples, and 0 is returned instead of
    // dividing by zero.
    return total ? double(dark) / total : 0;
}

TEST_F(ViewerFixture, DrawsTheCurrentPageFromItsObjectsAtAnyZoom)
{
    viewer.setZoomPercentage(100);
    const QImage first = viewer.renderCurrentPage();
    EXPECT_GT(ink(first), 0.001);
    viewer.NextPage();
    const QImage second = viewer.renderCurrentPage();
    // The two pages hold different "linha" numbers and different page numbers, so equal images
    // would mean the viewer had not moved on.
    EXPECT_NE(first, second);
    // Text drawn at 200 % covers about the same share of the page as at 100 %: sharp vectors, not a blown-up
    // bitmap.
    viewer.setZoomPercentage(200);
    const double inkAt200 = ink(viewer.renderCurrentPage());
    viewer.setZoomPercentage(100);
    // Doubling the zoom multiplies both the dark and the total pixels by about four, so their
    // share should stay put. The wide tolerance leaves room for smoothing at small sizes.
    EXPECT_NEAR(inkAt200 / ink(viewer.renderCurrentPage()), 1.0, 0.35);
    // Painting the widget does not disturb the pages.
    const QStringList before = report.Pages().pageTexts(1);
    viewer.repaint();
    EXPECT_EQ(report.Pages().pageTexts(1), before);
}

TEST_F(ViewerFixture, RegeneratingKeepsTheViewerOnAValidPage)
{
    // Starts beyond page 4, so that after the second run, which gives a single page, the old page
    // number no longer exists.
    viewer.LastPage();
    data.clear();
    data.addRow({QStringLiteral("única")});
    QSignalSpy status(&viewer, &TppViewer::statusChanged);
    report.Print();
    EXPECT_EQ(viewer.PageCount(), 1);
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    EXPECT_EQ(viewer.Status(), QStringLiteral("Página 1 de 1"));
    EXPECT_GE(status.count(), 1);
}

} // namespace

namespace {

TEST_F(ViewerFixture, ShowsTheFirstPageWhileTheRestIsStillGenerated)
{
    // Look at the viewer from inside the run, on a row that lands on a later page.
    int seenPages = -1;
    // The handler runs inside Print and writes to these locals by reference. If the watched row
    // never came, the page count would stay at -1 and the first check would fail.
    QString seenStatus;
    QStringList seenFirstPage;
    report.DetailBand()->BeforePrint = [&] {
        auto *item = report.Find<TppDBText>(QStringLiteral("ppItem"));
        // Row 150 of 0 to 199 comes late enough for earlier pages to be finished and early enough
        // for more to follow, hence the checks for at least two pages but fewer than the final
        // count.
        if (item->FieldValue().toString() == QStringLiteral("linha 150")) {
            seenPages = viewer.PageCount();
            seenStatus = viewer.Status();
            // The pages of the run in progress are read here, not those of the finished run that
            // SetUp left in the report. This pointer is null again once Print returns.
            seenFirstPage = report.generatingPages()->pageTexts(0);
        }
    };
    viewer.setZoomPercentage(100);
    report.Print();
    EXPECT_GE(seenPages, 2);
    EXPECT_LT(seenPages, viewer.PageCount());
    EXPECT_EQ(seenStatus, QStringLiteral("Gerando páginas..."));
    EXPECT_TRUE(seenFirstPage.contains(QStringLiteral("Página 1 de ?")));
    // Once done, the count is known everywhere.
    EXPECT_EQ(viewer.Status(), QStringLiteral("Página 1 de %1").arg(viewer.PageCount()));
    EXPECT_TRUE(
        report.Pages().pageTexts(0).contains(QStringLiteral("Página 1 de %1").arg(viewer.PageCount())));
    EXPECT_EQ(report.generatingPages(), nullptr);
}

} // namespace
