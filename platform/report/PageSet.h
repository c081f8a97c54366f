#pragma once
// Generated pages as display lists in millimetres, and the one routine that paints them on any device.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <QVector>

class QPainter;

namespace report {

/// Drawing attributes shared by many objects; objects refer to them by index.
struct DrawStyle
{
    QString family;
    float pointSize = 8;
    bool bold = false, italic = false, underline = false;
    QColor color = Qt::black;      // text or pen colour
    QColor fill = Qt::transparent; // background (text) or brush (shape)
    float penWidth = 0.75f;        // points, lines and shapes
    int align = 0;                 // Qt::Alignment flags of text
    bool operator==(const DrawStyle &) const = default;
};

size_t qHash(const DrawStyle &s, size_t seed = 0);

/// Where a drawn data text came from: the element that drew it and the key fields of its row.
/// Kept for the screen (finding what lies behind an amount); no device draws it.
struct DrawKey
{
    QString element;      // name of the element that drew the text
    QVariantMap row;      // key fields of the row it was printed with (a sum: the row closing its scope)
    QVariantMap firstRow; // a sum: key fields of the first row it added up; a field text: as `row`
};

/// One drawing object of a page. Coordinates are millimetres from the paper's top-left corner.
struct DrawItem
{
    enum Kind : quint8 { Text, Rect, Line, Image };
    /// Text filled in when the page is drawn: its number, the page count or "page N of M".
    enum Field : quint8 { NoField, PageNo, PageCount, PageNofM };
    Kind kind = Text;
    Field field = NoField;
    quint16 style = 0;
    float x = 0, y = 0, w = 0, h = 0;
    QString text;   // Text: the text (for page fields: a number mask, may be empty)
    int image = -1; // Image: index in PageSet::images
    int key = -1;   // Text: index in PageSet::keys, -1 when the text has no key
};

struct Page
{
    QVector<DrawItem> items;
};

/// The pages of one generation, with their shared styles and images.
class PageSet
{
public:
    QSizeF paperSize; // millimetres, orientation applied
    QVector<Page> pages;
    QVector<DrawStyle> styles;
    QVector<QImage> images;
    /// Row keys of data texts drawn from pipelines that name key fields (DrawItem::key).
    QVector<DrawKey> keys;
    /// False while the pages are still being generated (the page count is not known yet).
    bool complete = true;

    int styleIndex(const DrawStyle &s);
    int imageIndex(const QImage &img);
    /// Stores a key and returns its index for DrawItem::key.
    int addKey(DrawKey key);
    int pageCount() const { return int(pages.size()); }
    void clear();
    /// Bytes held by the display lists (an estimate used to watch memory).
    qint64 memoryBytes() const;

    /// Text shown for a page field on page `pageIndex` (0-based).
    QString fieldText(const DrawItem &item, int pageIndex) const;

    /// Every text of a page, page fields filled in, in drawing order (tests and searches).
    QStringList pageTexts(int pageIndex) const;

private:
    QHash<DrawStyle, int> m_styleKeys;
    QHash<qint64, int> m_imageKeys;
};

/// Wording of the page-number-with-count field.
QString pageNofMText(int page, int count);

/// Paints page `pageIndex` of `set`. The painter's coordinates are device units with `unitsPerMm`
/// units per millimetre; the font sizes assume the painter's device resolution is `deviceDpi`.
/// Every device (screen, printer, PDF) goes through this routine; it never changes `set`.
void paintPage(const PageSet &set, int pageIndex, QPainter &painter, double unitsPerMm, double deviceDpi);

} // namespace report
