/*
 * Shows one page of a report at a time in a scrollable viewport and lets the user page, zoom,
 * print and pick keyed texts. The report's signals reset the page, cursor and pixmap cache here,
 * and pages are read from the set under generation while there is one, otherwise from the finished
 * set. Painting takes a cached pixmap at the current scale and places it at the page origin; hit
 * tests and the cursor frame use that same origin and scale to convert between millimetres and
 * viewport pixels. The cursor is an index into the current page's items, so it is dropped whenever
 * the page or the page set changes.
 */
#include "platform/report/Viewer.h"

#include "platform/report/Dispatch.h"
#include "platform/report/Report.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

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

// With a page area 1248 px high in a 654 px viewport the maximum is 594 and the result 1248. When
// the page fits, the maximum is 0 and the result is the visible extent.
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
    // The extents are callbacks read on each call, so the scroll box needs no update when the
    // viewport is resized.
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

// Detaches only while the report still names this viewer; another one may have been attached
// since. A report destroyed first has already turned the QPointer null.
TppViewer::~TppViewer()
{
    if (m_report && m_report->viewer() == this)
        m_report->attachViewer(nullptr);
}

// Lets go of the old report before taking the new one, so passing the same report again does not
// double the connections. Null leaves an empty viewer; the zoom is kept.
void TppViewer::setReport(TppReport *report)
{
    if (m_report) {
        disconnect(m_report, nullptr, this, nullptr);
        if (m_report->viewer() == this)
            m_report->attachViewer(nullptr);
    }
    m_report = report;
    // Cache entries are matched by page index and scale, not by report, so old pixmaps would pass
    // for pages of the new one.
    m_cache.clear();
    m_page = 0;
    m_cursor = -1;
    if (report) {
        report->attachViewer(this);
        connect(report, &TppReport::pagesGenerated, this, &TppViewer::pagesReady);
        connect(report, &TppReport::pageGenerated, this, &TppViewer::firstPagesReady);
    }
    updateGeometryOfPage();
    viewport()->update();
}

// Null only without a report. The answer changes when a generation starts or ends, so callers ask
// again for each use rather than keep the pointer.
const PageSet *TppViewer::shownPages() const
{
    if (!m_report)
        return nullptr;
    if (const PageSet *g = m_report->generatingPages())
        return g;
    return &m_report->Pages();
}

// While a report is generating, this counts the pages of the set being built, not those of the
// last finished one.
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
    m_cursor = -1;
    m_cache.clear();
    updateGeometryOfPage();
    setStatus(QStringLiteral("Gerando páginas..."));
    // repaint() draws immediately; update() would only queue a paint for the event loop, which may
    // not run until the generation returns.
    if (isVisible())
        viewport()->repaint();
}

void TppViewer::pagesReady()
{
    // The first page may have been cached while the report was still incomplete, so it must be
    // drawn again.
    m_cache.clear();
    m_cursor = -1;
    // On index 6 with 4 new pages this gives 3. The inner max keeps the upper bound at 0 when
    // there are no pages, as std::clamp needs ordered bounds.
    m_page = std::clamp(m_page, 0, std::max(0, PageCount() - 1));
    updateGeometryOfPage();
    viewport()->update();
    setStatus(QStringLiteral("Página %1 de %2").arg(AbsolutePageNo()).arg(PageCount()));
    emit pageChanged();
    invokeHandler(OnPageChange, this);
}

// Signal and handler run only when the text changes, and after it is stored, so a listener that
// reads Status() gets the new one.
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
    // Must come before the clamp, whose bounds 1 and 0 would be out of order.
    if (count == 0)
        return;
    // Of 4 pages, 10 gives index 3 and 0 gives index 0.
    const int target = std::clamp(page, 1, count) - 1;
    if (target == m_page)
        return;
    // The cache and the scroll range stay as they are: entries carry their page index, and the
    // page size comes from the report's paper, not from the single page.
    m_page = target;
    m_cursor = -1;
    viewport()->update();
    setStatus(QStringLiteral("Página %1 de %2").arg(AbsolutePageNo()).arg(count));
    emit pageChanged();
    invokeHandler(OnPageChange, this);
}

void TppViewer::FirstPage()
{
    GotoPage(1);
}
// On page 1 this asks for page 0, which is clamped back to 1 and ignored; NextPage relies on the
// same clamp at the end.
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
    // Asks the report rather than the viewer's own PageCount(), which may be counting a set still
    // under generation.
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

// The percentage is stored first because setZoomSetting() recomputes the scroll ranges from it.
void TppViewer::setZoomPercentage(int percent)
{
    m_percent = std::clamp(percent, 1, 1000);
    setZoomSetting(zsPercentage);
}

// The two fitting modes derive the scale from the viewport, so it changes with every resize. For
// A4 in a 900 x 654 viewport with a DeadSpace of 30, page width gives 840 / 210 = 4 and whole page
// min(4, 594 / 297) = 2.
double TppViewer::pixelsPerMm() const
{
    const double physical = logicalDpiX() / 25.4; // 100 %
    if (!m_report)
        return physical * m_percent / 100.0;
    const QSizeF paper = m_report->paperSize();
    // The lower bound of 1 keeps the scale positive when the viewport is smaller than the two
    // margins.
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

// Derived from the actual scale, so it also holds in the fitting modes: 4 pixels per mm at 96 dpi
// gives 106.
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

// Has to run after any change of scale, viewport or report. A page 1188 px high plus two margins
// of 30 makes 1248; in a 654 px viewport the bar runs from 0 to 594.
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

// The deltas are not needed: pageOrigin() reads the scroll bars at the next paint.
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
    // Gives the image the screen's resolution before the painter opens, since paintPage() is
    // passed the image's own dpi.
    img.setDotsPerMeterX(int(logicalDpiX() / 0.0254));
    img.setDotsPerMeterY(int(logicalDpiY() / 0.0254));
    img.fill(PageColor);
    QPainter p(&img);
    paintPage(*shownPages(), m_page, p, pixelsPerMm(), img.logicalDpiY());
    return img;
}

// A miss renders m_page whatever the index says, so `index` must be the current page. The
// reference points into the cache and holds only until the cache next changes.
const QPixmap &TppViewer::cachedPage(int index)
{
    const double k = pixelsPerMm();
    for (int i = 0; i < m_cache.size(); ++i)
        if (m_cache[i].page == index && qFuzzyCompare(m_cache[i].scale, k)) {
            // A hit moves to the front, so the entry dropped from the end is the one unused for
            // longest.
            m_cache.move(i, 0);
            return m_cache.front().pixmap;
        }
    m_cache.prepend({index, k, QPixmap::fromImage(renderCurrentPage())});
    while (m_cache.size() > kCacheSize)
        m_cache.removeLast();
    return m_cache.front().pixmap;
}

QPointF TppViewer::pageOrigin() const
{
    const int width = pagePixelSize().width();
    const int vw = viewport()->width();
    int x = DeadSpace - horizontalScrollBar()->value();
    // A page narrower than the viewport is centred: 400 px in 900 starts at 250. Vertically the
    // page is not centred.
    if (width + 2 * DeadSpace < vw)
        x = (vw - width) / 2;
    return QPointF(x, DeadSpace - verticalScrollBar()->value());
}

void TppViewer::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), BackgroundColor);
    if (!m_report || PageCount() == 0)
        return;
    const QPixmap &pm = cachedPage(m_page);
    p.drawPixmap(pageOrigin().toPoint(), pm);
    // The keyboard cursor is drawn over the page on screen only, never into the page itself.
    if (m_cursor >= 0) {
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(itemRect(m_cursor).adjusted(-2, -1, 2, 1));
    }
}

// Undoes the mapping of itemRect(): with the origin at (30, 30) and 4 pixels per mm, point (230,
// 70) is (50, 10) mm. Lines, shapes and unkeyed texts are passed over, so they do not hide a keyed
// text beneath them.
int TppViewer::itemAt(const QPoint &viewportPos) const
{
    if (!m_report || PageCount() == 0)
        return -1;
    const PageSet *set = shownPages();
    const QVector<DrawItem> &items = set->pages[m_page].items;
    const double k = pixelsPerMm();
    const QPointF mm = (QPointF(viewportPos) - pageOrigin()) / k;
    // The last one drawn is the one on top.
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        const DrawItem &it = items[i];
        if (it.kind == DrawItem::Text && it.key >= 0 && QRectF(it.x, it.y, it.w, it.h).contains(mm))
            return i;
    }
    return -1;
}

// An item's key is an index into the key table of the whole page set; both indexes are checked.
// The pointer leads into that set and lives no longer than it does.
const DrawKey *TppViewer::itemKey(int item) const
{
    if (!m_report || item < 0 || PageCount() == 0)
        return nullptr;
    const PageSet *set = shownPages();
    const QVector<DrawItem> &items = set->pages[m_page].items;
    if (item >= items.size() || items[item].key < 0 || items[item].key >= set->keys.size())
        return nullptr;
    return &set->keys[items[item].key];
}

QString TppViewer::itemText(int item) const
{
    if (!m_report || item < 0 || PageCount() == 0)
        return {};
    const PageSet *set = shownPages();
    const QVector<DrawItem> &items = set->pages[m_page].items;
    return item < items.size() ? set->fieldText(items[item], m_page) : QString();
}

QRectF TppViewer::itemRect(int item) const
{
    if (!m_report || item < 0 || PageCount() == 0)
        return {};
    const QVector<DrawItem> &items = shownPages()->pages[m_page].items;
    if (item >= items.size())
        return {};
    const DrawItem &it = items[item];
    const double k = pixelsPerMm();
    return QRectF(pageOrigin() + QPointF(it.x * k, it.y * k), QSizeF(it.w * k, it.h * k));
}

QList<int> TppViewer::keyedItems() const
{
    QList<int> out;
    if (!m_report || PageCount() == 0)
        return out;
    const QVector<DrawItem> &items = shownPages()->pages[m_page].items;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].kind == DrawItem::Text && items[i].key >= 0)
            out << i;
    return out;
}

void TppViewer::setCursorItem(int item)
{
    // An item that is out of range or has no key clears the cursor.
    m_cursor = itemKey(item) ? item : -1;
    if (m_cursor >= 0) {
        // Scroll just enough to show the whole text.
        const QRectF r = itemRect(m_cursor);
        // The rectangle is relative to the viewport, so it is added to the present scroll value:
        // at 100, a text whose top is at -40 scrolls to 100 - 40 - 15 = 45. The bars clamp values
        // beyond their range.
        const QRect vp = viewport()->rect();
        QScrollBar *h = horizontalScrollBar();
        QScrollBar *v = verticalScrollBar();
        if (r.left() < vp.left())
            h->setValue(h->value() + int(std::floor(r.left())) - DeadSpace / 2);
        else if (r.right() > vp.right())
            h->setValue(h->value() + int(std::ceil(r.right())) - vp.right() + DeadSpace / 2);
        if (r.top() < vp.top())
            v->setValue(v->value() + int(std::floor(r.top())) - DeadSpace / 2);
        else if (r.bottom() > vp.bottom())
            v->setValue(v->value() + int(std::ceil(r.bottom())) - vp.bottom() + DeadSpace / 2);
    }
    viewport()->update();
}

// Returns -1 when nothing lies in the key's direction. Without a cursor the key's direction is
// ignored.
int TppViewer::nextKeyedItem(int key) const
{
    const QList<int> keyed = keyedItems();
    if (keyed.isEmpty())
        return -1;
    const QVector<DrawItem> &items = shownPages()->pages[m_page].items;
    if (m_cursor < 0) {
        // No cursor yet: the keyed text nearest the top-left corner of what is in view.
        const QPointF corner = (QPointF(0, 0) - pageOrigin()) / pixelsPerMm();
        int best = -1;
        double bestDistance = 0;
        for (int i : keyed) {
            // Texts starting left of or above the corner get a penalty larger than any distance on
            // paper, so they win only if there are no others. With the corner at (0, 50), a text
            // at (10, 60) scores about 14 and one at (10, 40) scores 1000010.
            const double d =
                std::hypot(std::max(0.0, items[i].x - corner.x()), std::max(0.0, items[i].y - corner.y())) +
                (items[i].x < corner.x() || items[i].y < corner.y() ? 1e6 : 0.0);
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    }
    const DrawItem &from = items[m_cursor];
    const QPointF c0(from.x + from.w / 2, from.y + from.h / 2);
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    const double sign = key == Qt::Key_Right || key == Qt::Key_Down ? 1.0 : -1.0;
    int best = -1;
    double bestDistance = 0;
    for (int i : keyed) {
        if (i == m_cursor)
            continue;
        const DrawItem &it = items[i];
        const QPointF c(it.x + it.w / 2, it.y + it.h / 2);
        // Distances run between centres, and the sign makes "ahead" positive for each key. From
        // centre (100, 50), a text centred at (140, 51) is 40 ahead for Right and -40 for Left;
        // with both 5 mm high, its offset of 1 is within the band of 2.5.
        const double along = (horizontal ? c.x() - c0.x() : c.y() - c0.y()) * sign;
        const double across = horizontal ? std::abs(c.y() - c0.y()) : std::abs(c.x() - c0.x());
        // Ahead in the key's direction and within the same line (left, right) or column (up, down).
        const double band = horizontal ? std::max(from.h, it.h) / 2 : std::max(from.w, it.w) / 2;
        if (along <= 0.01 || across > band)
            continue;
        if (best < 0 || along < bestDistance) {
            best = i;
            bestDistance = along;
        }
    }
    return best;
}

// A press beside the keyed texts leaves the cursor where it is.
void TppViewer::mousePressEvent(QMouseEvent *e)
{
    const int item = itemAt(e->position().toPoint());
    if (item >= 0) {
        m_cursor = item;
        viewport()->update();
    }
    QAbstractScrollArea::mousePressEvent(e);
}

void TppViewer::mouseDoubleClickEvent(QMouseEvent *e)
{
    const int item = e->button() == Qt::LeftButton ? itemAt(e->position().toPoint()) : -1;
    if (item < 0) {
        QAbstractScrollArea::mouseDoubleClickEvent(e);
        return;
    }
    // The cursor moves before the signal, so a listener finds the activated item in cursorItem().
    m_cursor = item;
    viewport()->update();
    e->accept();
    emit itemActivated(item);
}

void TppViewer::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Qt also sets KeypadModifier for keypad arrows, and on macOS for ordinary arrow keys.
        // Other modifiers, and pages without keyed texts, fall through to the base class, which
        // scrolls.
        if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
            const int next = nextKeyedItem(e->key());
            if (next >= 0) {
                setCursorItem(next);
                e->accept();
                return;
            }
            if (!keyedItems().isEmpty()) {
                e->accept(); // at the edge of the amounts: the cursor stays
                return;
            }
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_cursor >= 0) {
            e->accept();
            emit itemActivated(m_cursor);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

} // namespace report
