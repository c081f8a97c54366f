#include "platform/report/Viewer.h"

#include "platform/report/Dispatch.h"
#include "platform/report/Report.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace report {

namespace {
constexpr int kCacheSize = 3;
}

int TppScrollBarView::Position() const
{
    return m_bar ? m_bar->value() : 0;
}

void TppScrollBarView::setPosition(int pos)
{
    if (m_bar)
        m_bar->setValue(std::clamp(pos, m_bar->minimum(), m_bar->maximum()));
}

int TppScrollBarView::Range() const
{
    if (!m_bar)
        return 0;
    // The full extent: the largest position plus what is visible.
    return m_bar->maximum() + (m_visible ? m_visible() : m_bar->pageStep());
}

int TppScrollBarView::Increment() const
{
    return m_bar ? m_bar->singleStep() : 0;
}

TppViewer::TppViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ppViewer"));
    m_scrollBox.VertScrollBar =
        TppScrollBarView(verticalScrollBar(), [this] { return viewport()->height(); });
    m_scrollBox.HorzScrollBar =
        TppScrollBarView(horizontalScrollBar(), [this] { return viewport()->width(); });
    m_scrollBox.clientHeight = [this] { return viewport()->height(); };
    m_scrollBox.clientWidth = [this] { return viewport()->width(); };
    verticalScrollBar()->setSingleStep(16);
    horizontalScrollBar()->setSingleStep(16);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

TppViewer::~TppViewer()
{
    if (m_report && m_report->viewer() == this)
        m_report->attachViewer(nullptr);
}

void TppViewer::setReport(TppReport *report)
{
    if (m_report) {
        disconnect(m_report, nullptr, this, nullptr);
        if (m_report->viewer() == this)
            m_report->attachViewer(nullptr);
    }
    m_report = report;
    m_cache.clear();
    m_page = 0;
    if (report) {
        report->attachViewer(this);
        connect(report, &TppReport::pagesGenerated, this, &TppViewer::pagesReady);
        connect(report, &TppReport::pageGenerated, this, &TppViewer::firstPagesReady);
    }
    updateGeometryOfPage();
    viewport()->update();
}

const PageSet *TppViewer::shownPages() const
{
    if (!m_report)
        return nullptr;
    if (const PageSet *g = m_report->generatingPages())
        return g;
    return &m_report->Pages();
}

int TppViewer::PageCount() const
{
    return m_report ? shownPages()->pageCount() : 0;
}

void TppViewer::firstPagesReady(int index)
{
    // Show the first page at once; the rest of the report is still being generated.
    if (index != 0)
        return;
    m_page = 0;
    m_cache.clear();
    updateGeometryOfPage();
    setStatus(QStringLiteral("Gerando páginas..."));
    if (isVisible())
        viewport()->repaint();
}

void TppViewer::pagesReady()
{
    m_cache.clear();
    m_page = std::clamp(m_page, 0, std::max(0, PageCount() - 1));
    updateGeometryOfPage();
    viewport()->update();
    setStatus(QStringLiteral("Página %1 de %2").arg(AbsolutePageNo()).arg(PageCount()));
    emit pageChanged();
    invokeHandler(OnPageChange, this);
}

void TppViewer::setStatus(const QString &s)
{
    if (s == m_status)
        return;
    m_status = s;
    emit statusChanged();
    invokeHandler(OnStatusChange, this);
}

void TppViewer::GotoPage(int page)
{
    const int count = PageCount();
    if (count == 0)
        return;
    const int target = std::clamp(page, 1, count) - 1;
    if (target == m_page)
        return;
    m_page = target;
    viewport()->update();
    setStatus(QStringLiteral("Página %1 de %2").arg(AbsolutePageNo()).arg(count));
    emit pageChanged();
    invokeHandler(OnPageChange, this);
}

void TppViewer::FirstPage()
{
    GotoPage(1);
}
void TppViewer::PriorPage()
{
    GotoPage(AbsolutePageNo() - 1);
}
void TppViewer::NextPage()
{
    GotoPage(AbsolutePageNo() + 1);
}
void TppViewer::LastPage()
{
    GotoPage(PageCount());
}

void TppViewer::Print()
{
    if (!m_report)
        return;
    if (m_report->PageCount() == 0)
        m_report->generate();
    setStatus(QStringLiteral("Imprimindo..."));
    const bool printed = m_report->printPages(true);
    setStatus(printed ? QStringLiteral("Impressão concluída") : QStringLiteral("Impressão cancelada"));
}

void TppViewer::setZoomSetting(TppZoomSetting z)
{
    m_zoomSetting = z;
    m_cache.clear();
    updateGeometryOfPage();
    viewport()->update();
}

void TppViewer::setZoomPercentage(int percent)
{
    m_percent = std::clamp(percent, 1, 1000);
    setZoomSetting(zsPercentage);
}

double TppViewer::pixelsPerMm() const
{
    const double physical = logicalDpiX() / 25.4; // 100 %
    if (!m_report)
        return physical * m_percent / 100.0;
    const QSizeF paper = m_report->paperSize();
    const double w = std::max(1, viewport()->width() - 2 * DeadSpace);
    const double h = std::max(1, viewport()->height() - 2 * DeadSpace);
    switch (m_zoomSetting) {
    case zsPageWidth:
        return w / paper.width();
    case zsWholePage:
        return std::min(w / paper.width(), h / paper.height());
    case zsPercentage:
        break;
    }
    return physical * m_percent / 100.0;
}

int TppViewer::ZoomPercentage() const
{
    return int(std::lround(pixelsPerMm() / (logicalDpiX() / 25.4) * 100.0));
}

QSize TppViewer::pagePixelSize() const
{
    if (!m_report)
        return {};
    const double k = pixelsPerMm();
    const QSizeF paper = m_report->paperSize();
    return QSize(int(std::ceil(paper.width() * k)), int(std::ceil(paper.height() * k)));
}

void TppViewer::updateGeometryOfPage()
{
    const QSize page = pagePixelSize();
    const QSize area(page.width() + 2 * DeadSpace, page.height() + 2 * DeadSpace);
    const QSize vp = viewport()->size();
    verticalScrollBar()->setPageStep(vp.height());
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, std::max(0, area.height() - vp.height()));
    horizontalScrollBar()->setRange(0, std::max(0, area.width() - vp.width()));
}

void TppViewer::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateGeometryOfPage();
}

void TppViewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

QImage TppViewer::renderCurrentPage() const
{
    if (!m_report || PageCount() == 0)
        return {};
    const QSize size = pagePixelSize();
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(int(logicalDpiX() / 0.0254));
    img.setDotsPerMeterY(int(logicalDpiY() / 0.0254));
    img.fill(PageColor);
    QPainter p(&img);
    paintPage(*shownPages(), m_page, p, pixelsPerMm(), img.logicalDpiY());
    return img;
}

const QPixmap &TppViewer::cachedPage(int index)
{
    const double k = pixelsPerMm();
    for (int i = 0; i < m_cache.size(); ++i)
        if (m_cache[i].page == index && qFuzzyCompare(m_cache[i].scale, k)) {
            m_cache.move(i, 0);
            return m_cache.front().pixmap;
        }
    m_cache.prepend({index, k, QPixmap::fromImage(renderCurrentPage())});
    while (m_cache.size() > kCacheSize)
        m_cache.removeLast();
    return m_cache.front().pixmap;
}

void TppViewer::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), BackgroundColor);
    if (!m_report || PageCount() == 0)
        return;
    const QPixmap &pm = cachedPage(m_page);
    const int vw = viewport()->width();
    int x = DeadSpace - horizontalScrollBar()->value();
    if (pm.width() + 2 * DeadSpace < vw)
        x = (vw - pm.width()) / 2;
    const int y = DeadSpace - verticalScrollBar()->value();
    p.drawPixmap(x, y, pm);
}

} // namespace report
