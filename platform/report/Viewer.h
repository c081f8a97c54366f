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

signals:
    void pageChanged();
    void statusChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void pagesReady();
    void firstPagesReady(int index);
    const PageSet *shownPages() const;
    void setStatus(const QString &s);
    void updateGeometryOfPage();
    QSize pagePixelSize() const;
    const QPixmap &cachedPage(int index);

    QPointer<TppReport> m_report;
    int m_page = 0;
    TppZoomSetting m_zoomSetting = zsPageWidth;
    int m_percent = 100;
    QString m_status;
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
