/*
 * Turns a band's elements into drawing items for the page engine. Each render method places its
 * items at ctx.x0 plus Left and at Top plus ctx.shift, and reports the height it took in
 * ctx.elementHeight, even when it draws nothing. Data elements read their values through
 * pipelineValue, which prefers the row snapshot being printed over the pipeline's own cursor.
 * Memos and sub-reports also record where a page may be cut or what must stay together. Texts and
 * sums can store a row key with their item, so that a printed value can be traced to its rows.
 */
#include "platform/report/Components.h"

#include "platform/report/Band.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/Engine_p.h"
#include "platform/report/Report.h"

#include <QImageReader>
#include <cmath>

namespace report {

namespace {

DrawStyle textStyle(const TppCustomText &t)
{
    DrawStyle s;
    s.family = t.Font.Name;
    s.pointSize = float(t.Font.Size);
    s.bold = t.Font.Bold;
    s.italic = t.Font.Italic;
    s.underline = t.Font.Underline;
    s.color = t.Font.Color;
    s.fill = t.Transparent ? QColor(Qt::transparent) : t.Color;
    s.align = Qt::AlignTop | (t.Alignment == taRightJustify ? Qt::AlignRight
                              : t.Alignment == taCenter     ? Qt::AlignHCenter
                                                            : Qt::AlignLeft);
    return s;
}

// A text item in the element's box, at the band's current position and shift.
DrawItem textBox(const TppCustomText &t, RenderContext &ctx)
{
    DrawItem it;
    it.kind = DrawItem::Text;
    it.style = quint16(ctx.style(textStyle(t)));
    it.x = float(ctx.x0 + t.Left);
    it.y = float(t.Top + ctx.shift);
    it.w = float(t.Width);
    it.h = float(t.Height);
    return it;
}

// Finds a field's value from the element's own pipeline or, failing that, the report's. Without a
// pipeline, a field name or a current row the result is an invalid QVariant. Callers that read the
// same field row after row pass a cached column index and its serial to the snapshot's lookup.
QVariant pipelineValue(const TppComponent &c, DataPipeline *explicitPipeline, const QString &field,
                       int *cache = nullptr, quint64 *cacheSerial = nullptr)
{
    DataPipeline *p = explicitPipeline;
    if (!p && c.Report())
        p = c.Report()->dataPipeline();
    if (!p || field.isEmpty())
        return {};
    if (const RowSnapshot *row = currentRow(p)) {
        if (!cache)
            return row->value(field);
        const int col = row->column(field, *cache, *cacheSerial);
        if (col < 0)
            return row->value(field); // throws with the field's name
        // A row with fewer values than the column index gives an invalid value instead of reading
        // past its end.
        return col < row->values.size() ? row->values[col] : QVariant();
    }
    if (p->Eof())
        return {};
    // Reached only when there is no snapshot, for example when Text() is called with no row being
    // printed.
    return p->FieldValue(field);
}

// The pipeline of a data element when it names key fields; null otherwise.
DataPipeline *keyedPipeline(const TppComponent &c, DataPipeline *explicitPipeline)
{
    DataPipeline *p = explicitPipeline;
    if (!p && c.Report())
        p = c.Report()->dataPipeline();
    return p && !p->KeyFields.isEmpty() ? p : nullptr;
}

// Lowers the font size of a text item until its text fits the item's width. Sizes step down by
// tenths of a point from the proportional estimate, since hinted widths do not scale exactly.
void shrinkToWidth(DrawItem &it, DrawStyle st, RenderContext &ctx)
{
    // Font metrics are in units of the reference resolution; this factor turns them into
    // millimetres.
    const double toMm = 25.4 / kReferenceDpi;
    const double room = it.w * 0.98; // what the painter's own rounding may add
    const double width = ctx.metrics(st).horizontalAdvance(it.text) * toMm;
    // An empty text has no width and leaves here, before the division below.
    if (width <= room || width <= 0)
        return;
    // An 8 point text 25 mm wide in a 20 mm box has 19.6 mm of room, so the estimate is 6.27, cut
    // to 6.2. The loop then tries 6.1, 6.0 and so on if that is still too wide.
    double size = std::floor(st.pointSize * room / width * 10.0) / 10.0;
    for (; size > 0.5; size -= 0.1) {
        st.pointSize = float(size);
        if (ctx.metrics(st).horizontalAdvance(it.text) * toMm <= room)
            break;
    }
    // The size stops at half a point, even if the text does not fit then. The item switches to the
    // reduced style; the element's own font is unchanged.
    st.pointSize = float(std::max(size, 0.5));
    it.style = quint16(ctx.style(st));
}

// Greedy word wrap at `width` millimetres; words longer than a line are broken between characters.
QStringList wrapText(const QString &text, double widthMm, const QFontMetricsF &fm)
{
    const double toMm = 25.4 / kReferenceDpi;
    auto fits = [&](const QString &s) { return fm.horizontalAdvance(s) * toMm <= widthMm + 1e-6; };
    QStringList out;
    const QStringList paragraphs =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        // Runs of spaces collapse to one, since the empty parts between them are dropped.
        const QStringList words = para.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        for (QString w : words) {
            const QString candidate = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
            if (fits(candidate)) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                out << line;
                line.clear();
            }
            // Takes the longest prefix that fits, but at least one character, so the loop ends
            // even when the width is less than one letter. With room for three letters, ABCDEFGH
            // gives ABC and DEF, and GH stays open for the next words.
            while (!fits(w) && w.size() > 1) {
                int n = int(w.size()) - 1;
                while (n > 1 && !fits(w.left(n)))
                    --n;
                out << w.left(n);
                w = w.mid(n);
            }
            line = w;
        }
        // Written even when empty, so blank paragraphs keep their line and an empty text still
        // yields one line.
        out << line;
    }
    return out;
}

} // namespace

TppComponent::TppComponent(TppBand *band, const QString &name) : QObject(band)
{
    setObjectName(name);
    // Runs before the derived class is constructed, so registerObject may store the pointer but
    // must not call virtual methods such as render.
    if (band)
        band->registerObject(this);
}

TppBand *TppComponent::Band() const
{
    return qobject_cast<TppBand *>(parent());
}

TppCustomReport *TppComponent::Report() const
{
    return Band() ? Band()->Report() : nullptr;
}

void TppCustomText::render(RenderContext &ctx) const
{
    DrawItem it = textBox(*this, ctx);
    it.text = Text();
    ctx.elementHeight = Height;
    // An empty text with a background still goes on, because its box has to be filled.
    if (it.text.isEmpty() && Transparent)
        return;
    if (ShrinkToFit)
        shrinkToWidth(it, textStyle(*this), ctx);
    // Asked for only once the item is certain to be drawn, so a skipped text stores no key.
    it.key = drawKey(ctx);
    ctx.out->items.append(std::move(it));
}

int TppCustomText::drawKey(RenderContext &) const
{
    return -1;
}

QVariant TppDBText::FieldValue() const
{
    return pipelineValue(*this, Pipeline, DataField, &m_column, &m_columnSerial);
}

QString TppDBText::Text() const
{
    return formatValue(FieldValue(), DisplayFormat, BlankWhenZero);
}

int TppDBText::drawKey(RenderContext &ctx) const
{
    // A key needs all three: KeepsKey, a pipeline with key fields and a row being printed.
    // Otherwise the item carries -1.
    DataPipeline *p = KeepsKey ? keyedPipeline(*this, Pipeline) : nullptr;
    const RowSnapshot *row = p ? currentRow(p) : nullptr;
    if (!row)
        return -1;
    DrawKey key;
    key.element = objectName();
    key.row = keyValues(*p, *row);
    // A data text stands for a single row, so its range begins and ends with the same key;
    // TppDBCalc stores a real range.
    key.firstRow = key.row;
    return ctx.set->addKey(std::move(key));
}

QString TppDBMemo::Text() const
{
    return formatValue(pipelineValue(*this, Pipeline, DataField), DisplayFormat, BlankWhenZero);
}

// Draws each wrapped line as its own item, so that a page break can fall between lines.
void TppMemo::render(RenderContext &ctx) const
{
    const DrawStyle st = textStyle(*this);
    const int style = ctx.style(st);
    const QFontMetricsF &fm = ctx.metrics(st);
    const double lineH = fm.lineSpacing() * 25.4 / kReferenceDpi;
    const QStringList lines = wrapText(Text(), Width, fm);
    double y = Top + ctx.shift;
    const double top = y;
    // Without Stretch, lines that do not fit whole are left out: a height of 10 with lines of 4
    // shows two. With Stretch the limit is too large to matter.
    const double maxBottom = Stretch ? 1e12 : top + Height;
    if (!Transparent) {
        DrawItem bg;
        bg.kind = DrawItem::Rect;
        DrawStyle bs;
        bs.fill = Color;
        bs.penWidth = 0;
        bs.color = Color;
        bg.style = quint16(ctx.style(bs));
        bg.x = float(ctx.x0 + Left);
        bg.y = float(top);
        bg.w = float(Width);
        // The background goes in before the text, so its final height is worked out from the
        // number of lines.
        bg.h = float(Stretch ? std::max(Height, lineH * lines.size()) : Height);
        ctx.out->items.append(bg);
    }
    DrawStyle lineStyle = st;
    // The rectangle above already covers the whole memo, so the lines themselves carry no fill.
    lineStyle.fill = Qt::transparent;
    const int ls = Transparent ? style : ctx.style(lineStyle);
    for (const QString &line : lines) {
        if (y + lineH > maxBottom + 1e-6)
            break;
        if (!line.isEmpty()) {
            DrawItem it;
            it.kind = DrawItem::Text;
            it.style = quint16(ls);
            it.x = float(ctx.x0 + Left);
            it.y = float(y);
            it.w = float(Width);
            it.h = float(lineH);
            it.text = line;
            ctx.out->items.append(std::move(it));
        }
        // Blank lines add no item but still take their height and offer a cut below them.
        y += lineH;
        if (y > top + 1e-6)
            ctx.out->cuts.append(y);
    }
    ctx.elementHeight = Stretch ? std::max(Height, y - top) : Height;
}

void TppDBCalc::accumulate(const QVariant &v)
{
    // Null values count neither in the sum nor in the count. A value that cannot be read as an
    // amount is counted but adds nothing.
    if (!v.isValid() || v.isNull())
        return;
    ++m_count;
    if (const auto a = Amount::fromVariant(v))
        m_value += *a;
}

int TppDBCalc::drawKey(RenderContext &ctx) const
{
    DataPipeline *p = KeepsKey ? keyedPipeline(*this, Pipeline) : nullptr;
    const RowSnapshot *row = p ? currentRow(p) : nullptr;
    if (!row)
        return -1;
    DrawKey key;
    key.element = objectName();
    key.row = keyValues(*p, *row);
    // With a known first row the key spans from the start of the current scope to the row being
    // printed; otherwise it covers that row alone.
    key.firstRow = m_firstRow.value_or(key.row);
    return ctx.set->addKey(std::move(key));
}

QString TppDBCalc::Text() const
{
    if (DBCalcType == dcCount)
        return formatValue(QVariant(m_count), DisplayFormat, BlankWhenZero);
    // Zero is tested on the stored integer, so a tiny non-zero sum does not count as blank here.
    if (m_value.micros == 0 && BlankWhenZero)
        return {};
    if (DisplayFormat.isEmpty())
        return formatValue(QVariant(m_value.toDouble()), QString(), false);
    // With a mask, the sum is formatted from its fixed-point value without passing through a
    // double.
    return formatAmount(m_value, DisplayFormat);
}

QString TppSystemVariable::Text() const
{
    // Page numbers are known only when a page is drawn; dates read the clock now.
    const QDateTime now = QDateTime::currentDateTime();
    switch (VarType) {
    case vtPrintDateTime:
        return now.toString(DisplayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss")
                                                    : toQtDateMask(DisplayFormat));
    case vtDate:
        return now.toString(
            toQtDateMask(DisplayFormat.isEmpty() ? formatSettings().shortDateFormat : DisplayFormat));
    case vtTime:
        return now.toString(DisplayFormat.isEmpty() ? QStringLiteral("hh:mm:ss")
                                                    : toQtDateMask(DisplayFormat));
    default:
        return {};
    }
}

void TppSystemVariable::render(RenderContext &ctx) const
{
    DrawItem it = textBox(*this, ctx);
    ctx.elementHeight = Height;
    // The time comes from the render context, not from the clock as in Text().
    const QDateTime now = ctx.printDateTime();
    switch (VarType) {
    case vtPrintDateTime:
        it.text = DisplayFormat.isEmpty() ? now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                          : now.toString(toQtDateMask(DisplayFormat));
        break;
    case vtDate:
        it.text = now.toString(
            toQtDateMask(DisplayFormat.isEmpty() ? formatSettings().shortDateFormat : DisplayFormat));
        break;
    case vtTime:
        it.text =
            now.toString(DisplayFormat.isEmpty() ? QStringLiteral("hh:mm:ss") : toQtDateMask(DisplayFormat));
        break;
    case vtPageNo:
        // Page variables leave the text empty and mark the item with a field, to be filled in when
        // the page is drawn.
        it.field = DrawItem::PageNo;
        break;
    case vtPageCount:
        it.field = DrawItem::PageCount;
        break;
    case vtPageNoDesc:
    case vtPageSetDesc:
        it.field = DrawItem::PageNofM;
        break;
    }
    ctx.out->items.append(std::move(it));
}

void TppLine::render(RenderContext &ctx) const
{
    DrawStyle s;
    s.color = PenColor;
    s.penWidth = float(Weight);
    DrawItem it;
    it.kind = DrawItem::Line;
    it.style = quint16(ctx.style(s));
    const double x = ctx.x0 + Left, y = Top + ctx.shift;
    // The position picks one edge of the element's box, and the item has no extent across it. With
    // Top 2, Height 5 and no shift, lpBottom draws at y 7.
    switch (Position) {
    case lpTop:
        it.x = float(x), it.y = float(y), it.w = float(Width), it.h = 0;
        break;
    case lpBottom:
        it.x = float(x), it.y = float(y + Height), it.w = float(Width), it.h = 0;
        break;
    case lpLeft:
        it.x = float(x), it.y = float(y), it.w = 0, it.h = float(Height);
        break;
    case lpRight:
        it.x = float(x + Width), it.y = float(y), it.w = 0, it.h = float(Height);
        break;
    }
    ctx.elementHeight = Height;
    ctx.out->items.append(it);
}

void TppShape::render(RenderContext &ctx) const
{
    DrawStyle s;
    s.color = PenColor;
    s.penWidth = float(PenWidth);
    s.fill = BrushClear ? QColor(Qt::transparent) : BrushColor;
    DrawItem it;
    it.kind = DrawItem::Rect;
    it.style = quint16(ctx.style(s));
    it.x = float(ctx.x0 + Left);
    it.y = float(Top + ctx.shift);
    it.w = float(Width);
    it.h = float(Height);
    ctx.elementHeight = Height;
    // The list's size is the index this shape is about to get, so it must be noted before the item
    // is appended.
    if (ParentHeight) // the engine stretches it to the band's final height
        ctx.out->toBandBottom.append(int(ctx.out->items.size()));
    ctx.out->items.append(it);
}

bool TppImage::LoadFromFile(const QString &path)
{
    QImageReader reader(path);
    QImage img = reader.read();
    // Assigned on failure too, so a failed load clears the previous picture.
    Picture = img;
    return !img.isNull();
}

bool TppImage::LoadFromData(const QByteArray &data)
{
    QImage img;
    if (!img.loadFromData(data))
        img = QImage();
    Picture = img;
    return !Picture.isNull();
}

void TppImage::render(RenderContext &ctx) const
{
    ctx.elementHeight = Height;
    if (Picture.isNull())
        return;
    QRectF box(ctx.x0 + Left, Top + ctx.shift, Width, Height);
    // Keeps the top left corner and shortens one side. In a 40 by 20 box, a 400 by 100 picture
    // becomes 40 by 10, and a square one 20 by 20.
    if (!Stretch && Picture.width() > 0 && Picture.height() > 0) {
        const double ar = double(Picture.width()) / Picture.height();
        if (Width / Height > ar)
            box.setWidth(Height * ar);
        else
            box.setHeight(Width / ar);
    }
    DrawItem it;
    it.kind = DrawItem::Image;
    // The item holds only an index to the picture kept by the page set.
    it.image = ctx.set->imageIndex(Picture);
    it.x = float(box.x());
    it.y = float(box.y());
    it.w = float(box.width());
    it.h = float(box.height());
    ctx.out->items.append(it);
}

// The child report exists from construction on. Report() here returns that child, while the base
// class method of the same name, which is not virtual, returns the report holding the band.
TppSubReport::TppSubReport(TppBand *band, const QString &name)
    : TppComponent(band, name), m_child(new TppChildReport(name + QStringLiteral("_Report"), this))
{
}

TppSubReport::~TppSubReport() = default;

void TppSubReport::render(RenderContext &ctx) const
{
    const double y = Top + ctx.shift;
    // The child's printed height replaces the element's own Height and is known only after
    // rendering, so the range to keep together is recorded afterwards. An empty child adds no
    // range.
    const double h = ctx.renderSubReport(*this, ctx.x0 + Left, y);
    ctx.elementHeight = h;
    if (KeepTogether && h > 0)
        ctx.out->keeps.append({y, y + h});
}

} // namespace report
