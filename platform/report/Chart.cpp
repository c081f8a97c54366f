/*
 * Turns daily values into lines, boxes and texts in the render context's item list. The render
 * method works from the top down: title, legend, scales, grid and axes, then bars, the value line
 * and date labels. Both scales are settled before the plot area, because the widths of their
 * labels decide how much room is left between the axes. The static helpers ticks and labelStep
 * hold the arithmetic for round axis values and thinned dates, and Painter shifts positions within
 * the element to page and band positions.
 */
#include "platform/report/Chart.h"

#include "platform/report/Engine_p.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kMmPerRefUnit = 25.4 / kReferenceDpi;

// 1, 2 or 5 times a power of ten, the smallest such step not below `raw`.
double niceStep(double raw)
{
    // Zero, negative and NaN input gives a step of 1, since the logarithm below needs a positive
    // number.
    if (!(raw > 0))
        return 1;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / mag;
    // The small tolerance keeps rounding noise from pushing an exact 2 up to 5. For raw 30, mag is
    // 10 and norm 3, so the result is 50.
    const double f = norm <= 1 + 1e-9 ? 1 : norm <= 2 + 1e-9 ? 2 : norm <= 5 + 1e-9 ? 5 : 10;
    return f * mag;
}

double nextStep(double step)
{
    // Half as much again always lands past the current step: 1 gives 2, 2 gives 5 and 5 gives 10.
    return niceStep(step * 1.0001 + step * 0.5);
}

// Draws in millimetres measured from the element's top left corner. Items join the list in the
// order of the calls.
struct Painter
{
    RenderContext &ctx;
    const TppDailyChart &chart;
    double x0, y0; // page x of the element's left edge, band y of its top

    DrawStyle textStyle(double points, bool bold, int align, const QColor &colour = Qt::black) const
    {
        DrawStyle s;
        s.family = chart.Font.Name;
        s.pointSize = float(points);
        s.bold = bold;
        s.color = colour;
        s.align = align;
        return s;
    }
    double width(const DrawStyle &s, const QString &text) const
    {
        return ctx.metrics(s).horizontalAdvance(text) * kMmPerRefUnit;
    }
    double height(const DrawStyle &s) const { return ctx.metrics(s).height() * kMmPerRefUnit; }
    // One drawing item at (x, y) relative to the element.
    void add(DrawItem::Kind kind, const DrawStyle &s, double x, double y, double w, double h,
             const QString &t = QString())
    {
        DrawItem it;
        it.kind = kind;
        it.style = quint16(ctx.style(s));
        it.x = float(x0 + x);
        it.y = float(y0 + y);
        it.w = float(w);
        it.h = float(h);
        it.text = t;
        ctx.out->items.append(std::move(it));
    }
    void text(const DrawStyle &s, const QString &t, double x, double y, double w, double h)
    {
        add(DrawItem::Text, s, x, y, w, h, t);
    }
    void line(double x1, double y1, double x2, double y2, const QColor &colour, double points)
    {
        DrawStyle s;
        s.color = colour;
        s.penWidth = float(points);
        // Width and height of a line item are signed offsets to its end point, not a size, so a
        // falling or rising segment keeps its direction.
        add(DrawItem::Line, s, x1, y1, x2 - x1, y2 - y1);
    }
    void box(double x, double y, double w, double h, const QColor &fill)
    {
        // Bars that rise from the zero line come with a negative height. A box at y 50 with height
        // -20 becomes one at y 30 with height 20.
        if (h < 0) {
            y += h;
            h = -h;
        }
        DrawStyle s;
        s.color = fill;
        s.fill = fill;
        s.penWidth = 0;
        add(DrawItem::Rect, s, x, y, w, h);
    }
};

} // namespace

QVector<double> TppDailyChart::ticks(double low, double high, int maxTicks)
{
    maxTicks = std::max(maxTicks, 2);
    if (high < low)
        std::swap(low, high);
    // Equal ends would give a zero range and later a division by zero, so the range is widened: 50
    // to 50 becomes 45 to 55, and 0 to 0 becomes -1 to 1.
    if (high - low < 1e-9) {
        const double pad = std::fabs(high) > 1e-9 ? std::fabs(high) * 0.1 : 1.0;
        low -= pad;
        high += pad;
    }
    double step = niceStep((high - low) / (maxTicks - 1));
    // Rounding both ends outwards can add ticks, so the step grows until they fit. For 90 to 610
    // with 7 ticks, step 100 needs 0 to 700, which is 8 ticks; step 200 gives 0 to 800 with 5.
    for (;;) {
        const double first = std::floor(low / step + 1e-9) * step;
        const double last = std::ceil(high / step - 1e-9) * step;
        const int count = int(std::llround((last - first) / step)) + 1;
        if (count <= maxTicks) {
            QVector<double> out;
            for (int i = 0; i < count; ++i) {
                const double v = first + i * step;
                // Multiplying by the index avoids adding up rounding errors, and residue near zero
                // becomes a plain 0.
                out << (std::fabs(v) < step * 1e-9 ? 0.0 : v);
            }
            return out;
        }
        step = nextStep(step);
    }
}

int TppDailyChart::labelStep(double slotWidth, double labelWidth, double gap)
{
    if (!(slotWidth > 0))
        return 1;
    // A label of 18 with a gap of 2 on slots of 6 gives 3.33, so every 4th day is labelled. The
    // tolerance keeps an exact quotient from rounding up.
    return std::max(1, int(std::ceil((labelWidth + gap) / slotWidth - 1e-9)));
}

void TppDailyChart::render(RenderContext &ctx) const
{
    const double top = Top + ctx.shift;
    ctx.elementHeight = Height;
    // A page of its own: the chart is never split and nothing before it shares its page.
    ctx.out->cuts.append(top);
    ctx.out->keeps.append({top, top + Height});
    Painter p{ctx, *this, ctx.x0 + Left, top};

    const double pt = Font.Size;
    const DrawStyle titleStyle = p.textStyle(pt + 4, true, Qt::AlignTop | Qt::AlignLeft);
    const DrawStyle legendStyle = p.textStyle(pt + 1, false, Qt::AlignTop | Qt::AlignLeft);
    const DrawStyle leftAxisStyle = p.textStyle(pt, false, Qt::AlignTop | Qt::AlignRight);
    const DrawStyle rightAxisStyle = p.textStyle(pt, false, Qt::AlignTop | Qt::AlignLeft);
    const DrawStyle dateStyle = p.textStyle(pt, false, Qt::AlignTop | Qt::AlignHCenter);

    double y = 0;
    const double titleH = p.height(titleStyle);
    p.text(titleStyle, Title, 0, y, Width, titleH);
    y += titleH + 1.5;

    // Legend: a stroke of the line, then a box of each bar colour, each with its caption.
    const double legendH = p.height(legendStyle);
    double x = 0;
    auto legend = [&](const QString &caption, const QColor &colour, bool stroke) {
        if (stroke)
            p.line(x, y + legendH / 2, x + 6, y + legendH / 2, colour, 1.5);
        else
            p.box(x + 1.5, y + legendH * 0.2, 3, legendH * 0.6, colour);
        // The 6 mm stroke and the 3 mm box centred in the same space both end here, followed by a
        // 1.5 mm gap before the caption.
        x += 7.5;
        const double w = p.width(legendStyle, caption);
        p.text(legendStyle, caption, x, y, w + 1, legendH);
        x += w + 6;
    };
    legend(LineCaption, LineColor, true);
    legend(UpCaption, UpColor, false);
    legend(DownCaption, DownColor, false);
    y += legendH + 3;

    // Scales: the line against the left axis, the bars against the right one, with the same number
    // of intervals so that one set of grid lines serves both.
    double lineLow = 0, lineHigh = 0, barLow = 0, barHigh = 0;
    // The line's range starts from its first value and need not include zero. The bars' range
    // starts at zero, so their base line is always on the scale; down values are positive in the
    // data and negated here.
    for (int i = 0; i < Points.size(); ++i) {
        const Point &pt_ = Points[i];
        lineLow = i == 0 ? pt_.line : std::min(lineLow, pt_.line);
        lineHigh = i == 0 ? pt_.line : std::max(lineHigh, pt_.line);
        barHigh = std::max(barHigh, pt_.up);
        barLow = std::min(barLow, -pt_.down);
    }
    // At least two ticks come back even without points, so intervals is never zero in the
    // divisions below.
    const QVector<double> left = ticks(lineLow, lineHigh, 7);
    const int intervals = int(left.size()) - 1;
    // The right scale must have exactly as many intervals as the left, so it is not taken from
    // ticks. With 4 intervals and bars from -10 to 180, step 50 needs 5 intervals and is refused;
    // step 100 needs 3, and the spare one goes on top, giving -100 to 300.
    double barStep = niceStep((barHigh - barLow) / intervals);
    double barFirst = 0;
    for (;;) {
        barFirst = std::floor(barLow / barStep + 1e-9);
        const double last = std::ceil(barHigh / barStep - 1e-9);
        if (last - barFirst <= intervals + 1e-9)
            break;
        barStep = nextStep(barStep);
    }
    barFirst *= barStep;
    QVector<double> right;
    for (int i = 0; i <= intervals; ++i) {
        const double v = barFirst + i * barStep;
        right << (std::fabs(v) < barStep * 1e-9 ? 0.0 : v);
    }

    auto amount = [this](double v) {
        return formatAmount(Amount{qint64(std::llround(v * Amount::Scale))}, AmountFormat);
    };
    double leftW = 0, rightW = 0;
    for (double v : left)
        leftW = std::max(leftW, p.width(leftAxisStyle, amount(v)));
    for (double v : right)
        rightW = std::max(rightW, p.width(rightAxisStyle, amount(v)));

    const double axisH = p.height(leftAxisStyle);
    const double dateH = p.height(dateStyle);
    const double plotL = leftW + 2, plotR = Width - rightW - 2;
    // Half a label height stays free above the plot because the top axis label is centred on the
    // highest grid line.
    const double plotT = y + axisH / 2, plotB = Height - dateH - 3;
    const double plotW = std::max(1.0, plotR - plotL), plotH = std::max(1.0, plotB - plotT);
    const double leftLow = left.first(), leftHigh = left.last();
    const double rightLow = right.first(), rightHigh = right.last();
    // Page y grows downwards, so the lowest tick maps to plotB and the highest to plotH above it.
    // On a scale from -200 to 1000, the value 400 lies halfway.
    auto yLeft = [&](double v) { return plotB - (v - leftLow) / (leftHigh - leftLow) * plotH; };
    auto yRight = [&](double v) { return plotB - (v - rightLow) / (rightHigh - rightLow) * plotH; };

    // Grid, axes and their labels.
    for (int i = 0; i <= intervals; ++i) {
        const double gy = plotB - plotH * i / intervals;
        p.line(plotL, gy, plotR, gy, GridColor, 0.3);
        p.text(leftAxisStyle, amount(left[i]), 0, gy - axisH / 2, leftW, axisH);
        p.text(rightAxisStyle, amount(right[i]), plotR + 2, gy - axisH / 2, rightW + 1, axisH);
    }
    // Zero at either end of the scale already has a grid line on the plot's edge, so the darker
    // line is drawn only when zero lies inside.
    if (rightLow < 0 && rightHigh > 0)
        p.line(plotL, yRight(0), plotR, yRight(0), Qt::darkGray, 0.5);
    p.line(plotL, plotT, plotL, plotB, Qt::black, 0.5);
    p.line(plotR, plotT, plotR, plotB, Qt::black, 0.5);
    p.line(plotL, plotB, plotR, plotB, Qt::black, 0.5);

    const int n = int(Points.size());
    // Without points the empty grid remains. Going on would divide by zero and read a first point
    // that does not exist.
    if (n == 0)
        return;
    // Each day gets an equal slot and is drawn at its middle: 30 days on 240 mm give slots of 8 mm
    // and bars of 5.6 mm.
    const double slot = plotW / n;
    // Bars narrow with the days, and stay bars when there are only a few days.
    const double barW = std::clamp(slot * 0.7, 0.05, 12.0);
    for (int i = 0; i < n; ++i) {
        const double cx = plotL + slot * (i + 0.5);
        if (Points[i].up > 0)
            p.box(cx - barW / 2, yRight(0), barW, yRight(Points[i].up) - yRight(0), UpColor);
        if (Points[i].down > 0)
            p.box(cx - barW / 2, yRight(0), barW, yRight(-Points[i].down) - yRight(0), DownColor);
    }
    // Each segment joins the middles of two neighbouring slots, so the loop starts at the second
    // day.
    for (int i = 1; i < n; ++i)
        p.line(plotL + slot * (i - 0.5), yLeft(Points[i - 1].line), plotL + slot * (i + 0.5),
               yLeft(Points[i].line), LineColor, 1.2);
    // One day has no segment: its value is a short stroke across its bar.
    if (n == 1)
        p.line(plotL + slot / 2 - barW, yLeft(Points[0].line), plotL + slot / 2 + barW, yLeft(Points[0].line),
               LineColor, 1.2);
    // Points of the line where days are wide enough to tell apart (and the only point of one day).
    if (slot >= 2.0 || n == 1) {
        const double m = std::min(1.2, slot * 0.4);
        for (int i = 0; i < n; ++i)
            p.box(plotL + slot * (i + 0.5) - m / 2, yLeft(Points[i].line) - m / 2, m, m, LineColor);
    }

    // Date labels, thinned: every step-th day, centred on its day.
    const QString mask = toQtDateMask(DateFormat);
    // The first date's width is used for all labels. At 18 mm on slots of 8 mm, with the 2 mm gap,
    // the step is 3 and days 0, 3, 6 and so on are labelled.
    const double labelW = p.width(dateStyle, Points.first().day.toString(mask));
    const int step = labelStep(slot, labelW, 2.0);
    for (int i = 0; i < n; i += step) {
        const double cx = plotL + slot * (i + 0.5);
        p.line(cx, plotB, cx, plotB + 1, Qt::black, 0.4);
        p.text(dateStyle, Points[i].day.toString(mask), cx - labelW / 2 - 0.5, plotB + 1.5, labelW + 1,
               dateH);
    }
}

} // namespace report
