#pragma once
// The page viewer: shows the pages of a report one at a time, with paging, zoom and a scroll box.
#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <functional>

class QScrollBar;

namespace report {

class TppReport;
class PageSet;
struct DrawKey;

enum TppZoomSetting { zsPageWidth, zsWholePage, zsPercentage };

/// One scroll bar of the viewer's scroll box. Range is the full extent of the page area in pixels;
/// positions run from 0 to Range minus the visible extent.
class TppScrollBarView
{
public:
    explicit TppScrollBarView(QScrollBar *bar = nullptr, std::function<int()> visibleExtent = {})
        : m_bar(bar), m_visible(std::move(visibleExtent))
    {
    }
    int Position() const;
    void setPosition(int pos);
    int Range() const;
    int Increment() const;

private:
    QScrollBar *m_bar;
    std::function<int()> m_visible;
};

class TppScrollBox
{
public:
    TppScrollBarView VertScrollBar;
    TppScrollBarView HorzScrollBar;
    std::function<int()> clientHeight, clientWidth;
    int ClientHeight() const { return clientHeight ? clientHeight() : 0; }
    int ClientWidth() const { return clientWidth ? clientWidth() : 0; }
};

class TppViewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TppViewer(QWidget *parent = nullptr);
    ~TppViewer() override;

    /// Attaches a report; its "Screen" output and generated pages appear here.
    void setReport(TppReport *report);
    TppReport *Report() const { return m_report; }

    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    /// Moves to page `page` (1-based), clamped to the pages there are.
    void GotoPage(int page);
    /// Prints the report through the print dialog (page range, printer choice).
    void Print();

    int AbsolutePageNo() const { return m_page + 1; }
    int PageCount() const;

    TppZoomSetting ZoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(TppZoomSetting z);
    int ZoomPercentage() const;
    /// Sets the zoom to a percentage (100 = the paper at its physical size on screen).
    void setZoomPercentage(int percent);
    /// Pixels per millimetre at the current zoom.
    double pixelsPerMm() const;

    QString Status() const { return m_status; }
    TppScrollBox &ScrollBox() { return m_scrollBox; }

    QColor PageColor = Qt::white;
    QColor BackgroundColor = Qt::gray;
    int DeadSpace = 30; // pixels around the page

    /// Handlers (run through the dispatcher) besides the Qt signals.
    std::function<void()> OnPageChange;
    std::function<void()> OnStatusChange;

    /// The page currently rendered, drawn from its display list at the current zoom.
    QImage renderCurrentPage() const;

    /// Top-left corner of the current page in viewport pixels, at the current zoom and scroll.
    QPointF pageOrigin() const;
    /// The keyed data text of the current page under a viewport point: its index among the
    /// page's drawing objects, -1 when there is none.
    int itemAt(const QPoint &viewportPos) const;
    /// The key of drawing object `item` of the current page; null when it has none.
    const DrawKey *itemKey(int item) const;
    /// The text of drawing object `item` of the current page as drawn.
    QString itemText(int item) const;
    /// Where drawing object `item` of the current page lies in the viewport, in pixels.
    QRectF itemRect(int item) const;
    /// Indexes of the keyed data texts of the current page, in drawing order.
    QList<int> keyedItems() const;

    /// The keyboard cursor: the keyed text that Enter opens (-1: none). A click on a keyed text
    /// puts it there; the arrow keys move it to the nearest keyed text in their direction.
    int cursorItem() const { return m_cursor; }
    /// Puts the keyboard cursor on `item` (a keyed text of the current page, or -1) and scrolls
    /// it into view.
    void setCursorItem(int item);

signals:
    void pageChanged();
    void statusChanged();
    /// A keyed data text was opened: double click, or Enter on the keyboard cursor.
    void itemActivated(int item);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void pagesReady();
    void firstPagesReady(int index);
    const PageSet *shownPages() const;
    void setStatus(const QString &s);
    void updateGeometryOfPage();
    QSize pagePixelSize() const;
    const QPixmap &cachedPage(int index);
    int nextKeyedItem(int key) const;

    QPointer<TppReport> m_report;
    int m_page = 0;
    TppZoomSetting m_zoomSetting = zsPageWidth;
    int m_percent = 100;
    QString m_status;
    int m_cursor = -1;
    TppScrollBox m_scrollBox;
    struct CacheEntry
    {
        int page;
        double scale;
        QPixmap pixmap;
    };
    QList<CacheEntry> m_cache; // most recent first
};

} // namespace report
