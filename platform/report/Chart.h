#pragma once
// A chart of daily values drawn as vectors (lines, boxes and texts of the page's display list), so
// that the screen, the printer and a PDF show the same chart and a PDF holds its labels as text.
#include "platform/report/Components.h"

#include <QDate>
#include <QVector>

namespace report {

/// Daily values over a run of days: one series as a line against the left axis, and two series as
/// bars against the right axis, the first above zero and the second below it. Dates run along the
/// horizontal axis; date labels are thinned so that they never touch, whatever the number of days.
/// The chart takes a page of its own: it is kept whole, and the report sizes it to a page's body.
class TppDailyChart : public TppComponent
{
    Q_OBJECT
public:
    using TppComponent::TppComponent;

    struct Point
    {
        QDate day;
        double line = 0; ///< value of the line series (left axis)
        double up = 0;   ///< bar drawn upwards (right axis), zero or more
        double down = 0; ///< bar drawn downwards (right axis), zero or more
    };
    QVector<Point> Points;

    QString Title;
    QString LineCaption, UpCaption, DownCaption;
    /// Mask of the amounts on both axes ("#,0.00;(#,0.00)").
    QString AmountFormat = QStringLiteral("#,0.00;(#,0.00)");
    /// Mask of the dates on the horizontal axis (the short date format's letters).
    QString DateFormat = QStringLiteral("dd/mm/yyyy");
    TppFont Font;
    QColor LineColor = QColor(0, 51, 153);
    QColor UpColor = QColor(46, 139, 87);
    QColor DownColor = QColor(192, 57, 43);
    QColor GridColor = QColor(210, 210, 210);

    void render(RenderContext &ctx) const override;

    /// Values of the axis ticks from `low` to `high`: round steps (1, 2 or 5 times a power of ten),
    /// at most `maxTicks` of them, covering both ends and zero.
    static QVector<double> ticks(double low, double high, int maxTicks);
    /// Every how many days a date label is written, so that labels `labelWidth` wide (plus `gap`)
    /// never touch on days `slotWidth` apart (millimetres).
    static int labelStep(double slotWidth, double labelWidth, double gap);
};

} // namespace report
