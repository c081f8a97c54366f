/*
 * Drives a real preview window with key presses and clicks, then checks page number, scroll
 * position, zoom, focus and printed output. The fixture builds a 200-line report, gives it to the
 * window's viewer before the window is shown, and waits until the window is active, because
 * showing it is what generates the pages. Tests then act mostly through the page box and read the
 * result back from the viewer and its scroll bars. The two tests outside the fixture call Execute,
 * which returns only after the window closes, so they queue their probes and the closing Esc on a
 * timer beforehand.
 */
#include "QtPrinters.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using report::TppReport;

// A report of `rows` numbered detail lines under a page header: several A4 pages.
class NumberedReport
{
public:
    explicit NumberedReport(int rows) : pipeline(QStringList{"LINHA"})
    {
        for (int i = 1; i <= rows; ++i)
            pipeline.addRow({QVariant(QStringLiteral("Linha %1").arg(i))});
        // The report is given the pipeline's address, so this object has to stay where it was
        // built: a copy would hold a report that still points into the original.
        report.setDataPipeline(&pipeline);
        report.HeaderBand()->Height = 12;
        auto *title = report.HeaderBand()->add<report::TppLabel>("ppLabelTitulo");
        title->Caption = QStringLiteral("Relatório de teste");
        title->Width = 120;
        title->Height = 8;
        // Band height sets how many lines fit on a page. The text inside must stay lower than its
        // band: 6 in 9 here, 8 in 12 for the header, 6 in 8 for the footer.
        report.DetailBand()->Height = 9;
        auto *line = report.DetailBand()->add<report::TppDBText>("ppDBTextLinha");
        line->DataField = "LINHA";
        line->Width = 80;
        line->Height = 6;
        report.FooterBand()->Height = 8;
        auto *page = report.FooterBand()->add<report::TppSystemVariable>("ppSystemVariablePagina");
        page->VarType = report::vtPageSetDesc;
        page->Width = 60;
        page->Height = 6;
    }

    // Declared before the report so that it is built first and destroyed last; the report refers
    // to it by address.
    report::MemoryPipeline pipeline;
    TppReport report;
};

class PreviewFixture : public ::testing::Test
{
protected:
    // Order matters: the report is attached before Show, since showing generates it. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        TNumEdit::SetBeepHandler([this] { ++beeps; });
        preview = ui::Application::instance()->CreateForm<TF_Preview>();
        preview->resize(900, 700);
        preview->ppViewer1->setReport(&data.report);
        preview->Show();
        preview->activateWindow();
        // Keyboard focus belongs to the active window only, and nearly every test reads or uses
        // the focus widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Both hooks are static and may capture this fixture or a test's locals, so they are
        // cleared before those go away.
        TNumEdit::SetBeepHandler(nullptr);
        TppReport::setPrintDialogHook(nullptr);
        // The window goes before the data member, whose report its viewer points to. If the window
        // is already gone the QPointer is null and the delete does nothing.
        delete preview.data();
    }

    report::TppViewer *viewer() { return preview->ppViewer1; }
    int page() { return viewer()->AbsolutePageNo(); }
    int vpos() { return viewer()->ScrollBox().VertScrollBar.Position(); }
    // Highest scroll position: content height less visible height. With a range of 1200 and a box
    // 700 high it is 500. It depends on the current page and zoom, so call it again after either
    // changes.
    int bottom()
    {
        auto &box = viewer()->ScrollBox();
        return box.VertScrollBar.Range() - box.ClientHeight();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(preview->NumEdit1, k, mods); }
    // Reaches a zoom entry as a user would: Ctrl+Z to the list, then one arrow key per entry. From
    // index 2 to 7 that is five Downs, from 7 to 5 two Ups. The arrows are sent to the list
    // itself, because a choice hands the focus back to the page box. An ASSERT that fails here
    // ends only this helper, not the calling test.
    void chooseZoom(int index)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), preview->TavrinComboBox1);
        const int steps = index - preview->TavrinComboBox1->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(preview->TavrinComboBox1, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(preview->TavrinComboBox1->currentIndex(), index);
    }

    NumberedReport data{200};
    // Turns null by itself when the window is destroyed, which keeps TearDown from deleting it
    // twice.
    QPointer<TF_Preview> preview;
    int beeps = 0;
};

TEST_F(PreviewFixture, ShowingGeneratesTheReportIntoTheViewer)
{
    EXPECT_TRUE(preview->Executed);
    EXPECT_EQ(QApplication::focusWidget(), preview->NumEdit1);
    // The paging tests go from page 2 to 3 and also jump to the last page; four pages keep the
    // last one distinct from both.
    ASSERT_GE(viewer()->PageCount(), 4);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(preview->NumEdit1->text(), "1");
    EXPECT_EQ(preview->L_Status->text(), viewer()->Status());
    // Matching the viewer's status is not enough: both could still be showing this placeholder.
    EXPECT_NE(preview->L_Status->text(), "...");
    EXPECT_EQ(preview->TavrinComboBox1->currentText(), "Largura da Página");
    EXPECT_EQ(viewer()->ZoomSetting(), report::zsPageWidth);
    ASSERT_GT(bottom(), 0); // a page is taller than the box at page width
}

// Runs each key from a fixed page and scroll position and checks where both end up. Negative
// positions in the table are codes, resolved at run time because the bottom and the step size are
// known only once the page is laid out.
TEST_F(PreviewFixture, KeyboardPagingInThePageBox)
{
    struct Case
    {
        const char *name;
        int startPage;
        int startPos; // -1: bottom
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expectPage; // 0: last page
        int expectPos;  // -1: bottom, -2: start + 10 steps, -3: start - 10 steps, -4: start + 1 step, -5:
                        // start - 1 step
    };
    // With a step of 10, page down from page 2 at position 0 must stay on page 2 at 100, while the
    // same key at the bottom must give page 3 at 0. Ctrl+Home and Ctrl+End change the page but
    // keep the scroll position, hence 40 before and after.
    const QList<Case> cases = {
        {"page down at the bottom shows the top of the next page", 2, -1, Qt::Key_PageDown, {}, 3, 0},
        {"page down inside a page scrolls ten steps", 2, 0, Qt::Key_PageDown, {}, 2, -2},
        {"page up at the top shows the bottom of the previous page", 3, 0, Qt::Key_PageUp, {}, 2, -1},
        {"page up inside a page scrolls ten steps", 3, -1, Qt::Key_PageUp, {}, 3, -3},
        {"ctrl+home goes to the first page", 3, 40, Qt::Key_Home, Qt::ControlModifier, 1, 40},
        {"ctrl+end goes to the last page", 2, 40, Qt::Key_End, Qt::ControlModifier, 0, 40},
        {"home scrolls to the top of the page", 3, 60, Qt::Key_Home, {}, 3, 0},
        {"end scrolls to the bottom of the page", 3, 0, Qt::Key_End, {}, 3, -1},
        {"ctrl+shift+home is no page jump", 3, 60, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 3,
         0},
        {"down scrolls one step", 2, 0, Qt::Key_Down, {}, 2, -4},
        {"up scrolls one step", 2, -1, Qt::Key_Up, {}, 2, -5},
    };
    auto &vert = viewer()->ScrollBox().VertScrollBar;
    const int step = vert.Increment();
    ASSERT_GT(step, 0);
    // Leaves room for a ten-step scroll from either end without hitting the other, which would cut
    // the distance short and blur it with a jump to the edge.
    ASSERT_GT(bottom(), 12 * step);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The page is chosen before the position, so that bottom() is measured on the start page
        // and the page change cannot disturb the position set next.
        viewer()->GotoPage(c.startPage);
        const int start = c.startPos == -1 ? bottom() : c.startPos;
        vert.setPosition(start);
        // Confirms the scroll bar accepted the start value; a clamped one would make the expected
        // distances meaningless.
        ASSERT_EQ(vpos(), start);
        key(c.key, c.mods);
        const int expectPage = c.expectPage == 0 ? viewer()->PageCount() : c.expectPage;
        EXPECT_EQ(page(), expectPage);
        int expectPos = c.expectPos;
        // Only the negative codes are translated; 0, 40 and 60 match no case and stay literal
        // positions.
        switch (c.expectPos) {
        case -1:
            // Measured after the key press, so it is the bottom of the page now shown, not of the
            // start page.
            expectPos = bottom();
            break;
        case -2:
            expectPos = start + 10 * step;
            break;
        case -3:
            expectPos = start - 10 * step;
            break;
        case -4:
            expectPos = start + step;
            break;
        case -5:
            expectPos = start - step;
            break;
        }
        EXPECT_EQ(vpos(), expectPos);
        // The page box follows every page change.
        EXPECT_EQ(preview->NumEdit1->text(), QString::number(expectPage));
        EXPECT_EQ(QApplication::focusWidget(), preview->NumEdit1);
    }
    // The beep handler counts refused input, so this shows that the page box took none of the
    // paging keys for an unwanted character.
    EXPECT_EQ(beeps, 0);
}

TEST_F(PreviewFixture, LeftAndRightScrollSideways)
{
    chooseZoom(8); // 150%: wider than the box
    auto &horz = viewer()->ScrollBox().HorzScrollBar;
    ASSERT_EQ(QApplication::focusWidget(), preview->NumEdit1);
    // The target of two steps must be reachable: the hidden width has to exceed it, or the bar
    // would stop early.
    ASSERT_GT(horz.Range() - viewer()->ScrollBox().ClientWidth(), 2 * horz.Increment());
    // Starts one step in so that both directions have room. With a step of 10 the position goes
    // 10, 20, 10, 0.
    horz.setPosition(horz.Increment());
    key(Qt::Key_Right);
    EXPECT_EQ(horz.Position(), 2 * horz.Increment());
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(horz.Position(), 0);
}

// A typed number takes effect in two ways, by Enter or by moving the focus away. Each case asks
// for a page other than the current one (1, 3, 2, last), so a box that ignored the input would
// fail.
TEST_F(PreviewFixture, TypedPageNumberMovesOnEnterAndOnLeaving)
{
    struct Case
    {
        const char *typed;
        bool byEnter;
        int expectPage;
    };
    const QList<Case> cases = {
        {"3", true, 3},
        {"2", false, 2},
        {"999", true, 0}, // beyond the last page: the viewer stops at the last one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        preview->NumEdit1->setFocus();
        QCoreApplication::processEvents();
        // Selecting the old number makes the typing replace it; otherwise a 2 typed after a 3
        // could read as 32.
        preview->NumEdit1->selectAll();
        QTest::keyClicks(preview->NumEdit1, c.typed);
        if (c.byEnter)
            key(Qt::Key_Return);
        else
            preview->TavrinComboBox1->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const int expected = c.expectPage == 0 ? viewer()->PageCount() : c.expectPage;
        EXPECT_EQ(page(), expected);
        // The box must show the page really reached: after typing 999 it holds the last page
        // number, not 999.
        EXPECT_EQ(preview->NumEdit1->Value(), expected);
    }
    EXPECT_EQ(beeps, 0); // Enter is a command here, not a refused character
}

TEST_F(PreviewFixture, PagingButtonsAndThePageBox)
{
    struct Case
    {
        const char *button;
        int expectPage;
    };
    const int last = viewer()->PageCount();
    // The clicks build on one another from page 1, so the order is part of the test: next, next,
    // back, last, first. The final click asks for the page before the first and must stay on 1.
    const QList<Case> cases = {
        {"SpeedButton5", 2},    {"SpeedButton5", 3}, {"SpeedButton4", 2},
        {"SpeedButton6", last}, {"SpeedButton3", 1}, {"SpeedButton4", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        preview->FindComponent<QToolButton>(c.button)->click();
        EXPECT_EQ(page(), c.expectPage);
        EXPECT_EQ(preview->NumEdit1->text(), QString::number(c.expectPage));
        EXPECT_EQ(preview->L_Status->text(), viewer()->Status());
    }
}

TEST_F(PreviewFixture, NormalSizeEqualsHundredPercent)
{
    // The window opens at page width, so this scale is the reference for entry 0 at the end of the
    // test.
    const double pageWidth = viewer()->pixelsPerMm();
    chooseZoom(2);
    EXPECT_EQ(preview->TavrinComboBox1->currentText(), "Tamanho Normal");
    const double normal = viewer()->pixelsPerMm();
    EXPECT_EQ(viewer()->ZoomPercentage(), 100);
    EXPECT_EQ(QApplication::focusWidget(), preview->NumEdit1); // a choice returns to the page box
    chooseZoom(7);
    EXPECT_EQ(preview->TavrinComboBox1->currentText(), "100%");
    // Two entries with different names must give the same scale; comparing pixels per millimetre
    // shows it where comparing the texts cannot.
    EXPECT_DOUBLE_EQ(viewer()->pixelsPerMm(), normal);
    chooseZoom(5);
    // Entry 5 is half of normal size, so 4 pixels per millimetre at normal size would become 2
    // here.
    EXPECT_DOUBLE_EQ(viewer()->pixelsPerMm(), normal / 2);
    chooseZoom(1);
    EXPECT_EQ(viewer()->ZoomSetting(), report::zsWholePage);
    chooseZoom(0);
    EXPECT_DOUBLE_EQ(viewer()->pixelsPerMm(), pageWidth);
}

TEST_F(PreviewFixture, CtrlPPrintsToAPdfPrinterFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("preview.pdf");
    int dialogs = 0;
    // Stands in for the print dialog, which would otherwise wait for a user. It turns the printer
    // to a PDF file, asks for pages 1 to pageCount, and returns true to go ahead.
    TppReport::setPrintDialogHook([&](QPrinter &printer, int pageCount, bool, int &from, int &to) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        from = 1;
        to = pageCount;
        return true;
    });
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts page objects in the raw PDF. The last class skips the page tree, whose type is
    // /Pages: "/Type /Page" and a line break counts, "/Type /Pages" does not. Latin-1 maps each
    // byte to one character, so binary parts cannot upset the conversion.
    const auto pages = QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]"));
    EXPECT_EQ(pages, viewer()->PageCount());
    EXPECT_TRUE(preview->isVisible());
}

TEST_F(PreviewFixture, CtrlGAndCtrlZMoveTheFocus)
{
    // Ctrl+Z is commonly undo in a text box; here it has to reach the zoom list even when sent to
    // the page box.
    QTest::keyClick(preview->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), preview->TavrinComboBox1);
    QTest::keyClick(preview->TavrinComboBox1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), preview->NumEdit1);
}

TEST_F(PreviewFixture, TabOrderSkipsTheToolBarButtons)
{
    struct Case
    {
        QWidget *from;
        QKeySequence keys;
        QWidget *to;
    };
    QWidget *pageBox = preview->NumEdit1, *zoom = preview->TavrinComboBox1;
    const QList<Case> cases = {
        {pageBox, QKeySequence(Qt::Key_Tab), zoom},
        {zoom, QKeySequence(Qt::SHIFT | Qt::Key_Backtab), pageBox},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from->objectName().toStdString() + " " + c.keys.toString().toStdString());
        // Each case sets its own starting point, so a failure in one direction does not carry over
        // into the next.
        c.from->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.from);
        QTest::keySequence(c.from, c.keys);
        EXPECT_EQ(QApplication::focusWidget(), c.to);
    }
    // Round the window both ways: only the page box, the zoom list and the viewer take the focus.
    for (const QKeySequence keys : {QKeySequence(Qt::Key_Tab), QKeySequence(Qt::SHIFT | Qt::Key_Backtab)}) {
        pageBox->setFocus(Qt::TabFocusReason);
        QSet<QString> reached;
        // Eight steps are more than twice round a ring of three widgets, so a button that took
        // part in the tab order would turn up.
        for (int i = 0; i < 8; ++i) {
            // The name is recorded before the key is sent, so the page box the round starts from
            // is included.
            reached.insert(QApplication::focusWidget()->objectName());
            QTest::keySequence(QApplication::focusWidget(), keys);
        }
        EXPECT_TRUE(reached.contains("NumEdit1") && reached.contains("TavrinComboBox1"));
        for (QToolButton *button : preview->ToolBar1->findChildren<QToolButton *>())
            EXPECT_FALSE(reached.contains(button->objectName())) << button->objectName().toStdString();
    }
    // The buttons still answer clicks: the next-page button pages on.
    const int first = page();
    QTest::mouseClick(preview->SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(page(), first + 1);
}

TEST_F(PreviewFixture, EscClosesThePreview)
{
    for (QWidget *from :
         {static_cast<QWidget *>(preview->NumEdit1), static_cast<QWidget *>(preview->TavrinComboBox1)}) {
        SCOPED_TRACE(from->objectName().toStdString());
        // Esc hides the window without destroying it, so the second pass shows the same window
        // again and its widget pointers remain valid.
        preview->Show();
        preview->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
        from->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(from, Qt::Key_Escape);
        EXPECT_FALSE(preview->isVisible());
    }
}

TEST_F(PreviewFixture, RightClickMenuCarriesTheShortCuts)
{
    QStringList items;
    // Flattens the menu into text and shortcut pairs, with "-" for a separator, so one comparison
    // covers wording, keys, order and grouping.
    for (QAction *a : preview->PopupMenu1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + '|' + a->shortcut().toString());
    EXPECT_EQ(items, (QStringList{"Imprime|Ctrl+P", "-", "Ir para página ...|Ctrl+G", "Zoom|Ctrl+Z", "-",
                                  "Sair|Esc"}));
}

TEST_F(PreviewFixture, TheViewerShowsThePage)
{
    // In this format every pixel reads back as opaque, as QColor::rgb() does, so colours can be
    // compared directly.
    QImage shot(preview->size(), QImage::Format_RGB32);
    preview->render(&shot);
    // Setting the variable to a path saves the picture for viewing; the checks below run the same
    // either way.
    if (const QByteArray path = qgetenv("RFC_PREVIEW_SNAPSHOT"); !path.isEmpty())
        shot.save(QString::fromLocal8Bit(path));
    // Inside the page (white) there is ink; outside it, the viewer's background.
    const QRect area(preview->ppViewer1->mapTo(preview.data(), QPoint(0, 0)), preview->ppViewer1->size());
    const QRgb page = preview->ppViewer1->PageColor.rgb();
    // Pixels equal to the page colour count as page, other dark ones (grey below 100) as ink.
    // Lighter shades, such as smoothed letter edges, count as neither.
    int pagePixels = 0, ink = 0;
    // The insets keep the viewer's edges out of the count.
    for (int y = area.top() + 40; y < area.bottom() - 20; ++y)
        for (int x = area.left() + 40; x < area.right() - 40; ++x) {
            const QRgb p = shot.pixel(x, y);
            if (p == page)
                ++pagePixels;
            else if (qGray(p) < 100)
                ++ink;
        }
    // The whole viewer is the measure: at 900 by 600, more than 180000 of the 540000 pixels must
    // be page.
    EXPECT_GT(pagePixels, area.width() * area.height() / 3);
    EXPECT_GT(ink, 50);
    const QPoint corner = preview->ppViewer1->viewport()->mapTo(preview.data(), QPoint(3, 3));
    EXPECT_EQ(shot.pixel(corner), preview->ppViewer1->BackgroundColor.rgb());
}

TEST(Preview, ExecuteShowsMaximisedAndModal)
{
    NumberedReport data(60);
    std::unique_ptr<TF_Preview> preview(ui::Application::instance()->CreateForm<TF_Preview>());
    bool maximised = false, modal = false, generated = false;
    // Queued before Execute because that call blocks; the timer fires inside its event loop. The
    // findings go into locals and are checked after Execute returns, when the window is already
    // closed.
    QTimer::singleShot(0, preview.get(), [&] {
        (void)QTest::qWaitFor([&] { return preview->Executed; }); // the window becomes active first
        maximised = preview->isMaximized();
        modal = preview->IsModal();
        generated = preview->Executed && preview->ppViewer1->PageCount() == data.report.PageCount() &&
                    data.report.PageCount() >= 2;
        // Closing the window is what lets Execute return. Without a focus widget the key goes to
        // the window itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : preview.get(),
                        Qt::Key_Escape);
    });
    preview->Execute(&data.report);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(generated);
    EXPECT_FALSE(preview->isVisible());
}

// The first page is on screen while the later pages are still being laid out, also when the
// windowing system gives the window the focus before it puts it on screen.
TEST(Preview, FirstPageIsDrawnWhileTheRestIsGenerated)
{
    NumberedReport data(600);
    std::unique_ptr<TF_Preview> preview(ui::Application::instance()->CreateForm<TF_Preview>());
    // Watches the viewport and notes, at its first paint with at least one page, how many pages
    // exist and whether the report is still generating. A filter sees the event before the widget
    // does, and returning false lets the painting go on.
    struct PaintWatch : QObject
    {
        const TppReport *report = nullptr;
        report::TppViewer *viewer = nullptr;
        // Below zero means nothing drawn yet; once set, later paints leave both findings alone.
        int pagesWhenFirstDrawn = -1;
        bool stillGenerating = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && watched == viewer->viewport() && pagesWhenFirstDrawn < 0 &&
                viewer->PageCount() > 0) {
                pagesWhenFirstDrawn = viewer->PageCount();
                stillGenerating = report->generatingPages() != nullptr;
            }
            return false;
        }
    } watch;
    watch.report = &data.report;
    watch.viewer = preview->ppViewer1;
    // The filter sits on the viewport, where a scroll area draws its content, and is installed
    // before Execute so that the first paint is not missed.
    preview->ppViewer1->viewport()->installEventFilter(&watch);
    QTimer::singleShot(0, preview.get(), [&] {
        (void)QTest::qWaitFor([&] { return preview->Executed; });
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : preview.get(),
                        Qt::Key_Escape);
    });
    preview->Execute(&data.report);
    // With few pages, generation could end before the first paint; ten or more leave a real gap to
    // observe.
    ASSERT_GE(data.report.PageCount(), 10);
    EXPECT_TRUE(watch.stillGenerating);
    // Needed beside the next check, which the initial -1 would also pass.
    EXPECT_GE(watch.pagesWhenFirstDrawn, 1);
    EXPECT_LT(watch.pagesWhenFirstDrawn, data.report.PageCount());
}

} // namespace
