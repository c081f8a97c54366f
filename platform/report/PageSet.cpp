/*
 * Stores the pages of a generated report as display lists and paints them on a device. Styles and
 * images are pooled: an item carries only an index, and the hash tables beside the pools find an
 * entry that is already there. Those indices hold until clear() empties the set. Page numbers and
 * counts are not stored as text but worked out by fieldText() when a page is painted or read, so
 * pages can be shown before the total is known.
 */
#include "platform/report/PageSet.h"

#include <QFont>
#include <QPainter>
#include <QPen>

namespace report {

// Covers every field that the defaulted operator== compares. Equal styles must hash alike, or
// styleIndex() would miss an existing entry and add it again.
size_t qHash(const DrawStyle &s, size_t seed)
{
    return qHashMulti(seed, s.family, s.pointSize, s.bold, s.italic, s.underline, s.color.rgba(),
                      s.fill.rgba(), s.penWidth, s.align);
}

int PageSet::styleIndex(const DrawStyle &s)
{
    auto it = m_styleKeys.constFind(s);
    if (it != m_styleKeys.constEnd())
        return *it;
    styles.append(s);
    // The pool only grows by appending, so earlier indices stay valid; with three styles stored, a
    // new one gets index 3.
    const int idx = int(styles.size()) - 1;
    m_styleKeys.insert(s, idx);
    return idx;
}

int PageSet::imageIndex(const QImage &img)
{
    // The key identifies shared image data, not pixels: copies of one QImage map to one entry,
    // while the same picture loaded twice is stored twice.
    auto it = m_imageKeys.constFind(img.cacheKey());
    if (it != m_imageKeys.constEnd())
        return *it;
    images.append(img);
    const int idx = int(images.size()) - 1;
    m_imageKeys.insert(img.cacheKey(), idx);
    return idx;
}

int PageSet::addKey(DrawKey key)
{
    keys.append(std::move(key));
    return int(keys.size()) - 1;
}

void PageSet::clear()
{
    complete = true;
    pages.clear();
    styles.clear();
    images.clear();
    keys.clear();
    // The lookup tables must go together with the lists, or they would return indices into pools
    // that are now empty.
    m_styleKeys.clear();
    m_imageKeys.clear();
}

qint64 PageSet::memoryBytes() const
{
    qint64 bytes = 0;
    for (const Page &p : pages) {
        // Counts reserved capacity rather than used size, since that is what the list really
        // holds.
        bytes += qint64(p.items.capacity()) * qint64(sizeof(DrawItem));
        for (const DrawItem &it : p.items)
            if (!it.text.isEmpty())
                bytes += qint64(it.text.capacity()) * 2 + 24; // counts shared texts every time
    }
    for (const QImage &img : images)
        bytes += img.sizeInBytes();
    for (const DrawKey &k : keys)
        bytes += qint64(sizeof(DrawKey)) + qint64(k.element.capacity()) * 2 +
                 (k.row.size() + k.firstRow.size()) * 64;
    return bytes;
}

QString pageNofMText(int page, int count)
{
    return QStringLiteral("Página %1 de %2").arg(page).arg(count);
}

// On index 0 of a complete 12-page set the three fields give "1", "12" and "Página 1 de 12"; while
// pages are still being generated the count shows as "?".
QString PageSet::fieldText(const DrawItem &item, int pageIndex) const
{
    switch (item.field) {
    case DrawItem::PageNo:
        return QString::number(pageIndex + 1);
    case DrawItem::PageCount:
        return complete ? QString::number(pageCount()) : QStringLiteral("?");
    case DrawItem::PageNofM:
        return complete ? pageNofMText(pageIndex + 1, pageCount())
                        : QStringLiteral("Página %1 de ?").arg(pageIndex + 1);
    case DrawItem::NoField:
        break;
    }
    return item.text;
}

QStringList PageSet::pageTexts(int pageIndex) const
{
    QStringList out;
    if (pageIndex < 0 || pageIndex >= pages.size())
        return out;
    for (const DrawItem &it : pages[pageIndex].items)
        if (it.kind == DrawItem::Text)
            out << fieldText(it, pageIndex);
    return out;
}

void paintPage(const PageSet &set, int pageIndex, QPainter &p, double k, double deviceDpi)
{
    if (pageIndex < 0 || pageIndex >= set.pages.size())
        return;
    // Fonts: a point size is scaled so that it keeps its physical size in millimetres
    // whatever the zoom (k units per mm on a device of deviceDpi).
    const double fontScale = k * 25.4 / deviceDpi;
    // Pen widths are in points: at 1200 dpi k is about 47.24, so one point is 16.67 units and a
    // 0.75 pt pen 12.5 units.
    const double ptToUnits = k * 25.4 / 72.0;
    int currentStyle = -1;
    QFont font;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const DrawItem &it : set.pages[pageIndex].items) {
        const DrawStyle &st = set.styles[it.style];
        const QRectF r(it.x * k, it.y * k, it.w * k, it.h * k);
        switch (it.kind) {
        case DrawItem::Text: {
            if (st.fill.alpha() > 0)
                p.fillRect(r, st.fill);
            // Runs of text in one style reuse the font and pen already set. Shapes change the
            // painter's pen, so they reset currentStyle to -1 to force this block for the next
            // text.
            if (currentStyle != it.style) {
                font = QFont(st.family);
                font.setPointSizeF(std::max(0.5, st.pointSize * fontScale));
                font.setBold(st.bold);
                font.setItalic(st.italic);
                font.setUnderline(st.underline);
                font.setKerning(false);
                p.setFont(font);
                p.setPen(st.color);
                currentStyle = it.style;
            }
            const QString text = it.field == DrawItem::NoField ? it.text : set.fieldText(it, pageIndex);
            p.drawText(r, int(st.align) | Qt::TextSingleLine | Qt::TextDontClip, text);
            break;
        }
        case DrawItem::Rect: {
            QPen pen(st.color);
            pen.setWidthF(st.penWidth * ptToUnits);
            // Qt draws a pen of width 0 as a one-pixel line, so an outline of width 0 needs NoPen
            // to stay invisible.
            p.setPen(st.penWidth > 0 ? pen : QPen(Qt::NoPen));
            p.setBrush(st.fill.alpha() > 0 ? QBrush(st.fill) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            currentStyle = -1;
            break;
        }
        case DrawItem::Line: {
            QPen pen(st.color);
            // The 0.1 pt minimum keeps a line's width in proportion to the zoom even when its
            // style says 0.
            pen.setWidthF(std::max(0.1, double(st.penWidth)) * ptToUnits);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left() + r.width(), r.top() + r.height()));
            currentStyle = -1;
            break;
        }
        case DrawItem::Image:
            if (it.image >= 0 && it.image < set.images.size())
                p.drawImage(r, set.images[it.image]);
            break;
        }
    }
    p.restore();
}

} // namespace report
