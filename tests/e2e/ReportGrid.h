#pragma once
// Where the "Analítico" report with day columns puts its amounts on the landscape page, and how it
// writes them: what a reader of the printed page sees in each cell.

#include "PdfWords.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <utility>

namespace reportgrid {

/// Left and right edge (millimetres from the sheet's left edge) of column `c`: 0 the description,
/// 1..15 the days, 16 the total.
inline std::pair<double, double> column(int c)
{
    const double left = 18, width = 267;
    if (c == 0)
        return {left - 1, left + 45.6};
    if (c == 16)
        return {left + width - 16.8, left + width + 1};
    const double x = left + 48.3 + 13.5 * (c - 1);
    return {x - 0.4, x + 12.7 + 0.4};
}

/// The sixteen amount cells of a line (the days, then the total).
inline QStringList cellsOf(const pdfwords::Line &line)
{
    QStringList cells;
    for (int c = 1; c <= 16; ++c) {
        const auto [l, r] = column(c);
        cells << line.cell(l, r);
    }
    return cells;
}

/// An amount as the report prints it: "#,0.00;(#,0.00)" with Brazilian separators, blank for zero.
inline QString money(double v)
{
    if (std::fabs(v) < 0.005)
        return {};
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QString s = br.toString(std::fabs(v), 'f', 2);
    return v < 0 ? QLatin1Char('(') + s + QLatin1Char(')') : s;
}

} // namespace reportgrid
