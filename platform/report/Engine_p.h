#pragma once
// Layout engine internals shared by the engine and the elements' render routines.
#include "platform/report/PageSet.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QPair>
#include <QVector>

namespace report {

class DataPipeline;
class Engine;
class TppBand;
class TppSubReport;
struct DrawStyle;

/// A band laid out at its own origin: objects with y relative to the band's top.
struct BandLayout
{
    QVector<DrawItem> items;
    double height = 0;
    QVector<double> cuts;                 // offsets where the band may be split
    QVector<QPair<double, double>> keeps; // ranges that must not be split
    QVector<int> toBandBottom;            // items that reach down to the band's final bottom
};

/// What an element renders into while its band is laid out.
struct RenderContext
{
    Engine *engine = nullptr;
    PageSet *set = nullptr;
    BandLayout *out = nullptr;
    double x0 = 0;            // page x of the band's left edge
    double shift = 0;         // vertical shift of the element (growth of stretching elements above)
    double elementHeight = 0; // final height of the element, set by render()
    double bandHeight = 0;    // designed height of the band (for elements anchored to its bottom)

    int style(const DrawStyle &s) { return set->styleIndex(s); }
    QDateTime printDateTime() const;
    /// Lays out a sub-report at (x, y) of the band; returns its height.
    double renderSubReport(const TppSubReport &sub, double x, double y);
    /// Line height and width measure at the reference resolution.
    const QFontMetricsF &metrics(const DrawStyle &s);
};

/// The current row of a pipeline while a report runs, copied so footers show the rows they close.
struct RowSnapshot
{
    QVector<QVariant> values;
    const QHash<QString, int> *index = nullptr; // lower-case field name -> column
    quint64 serial = 0;                         // tells one index from another (column caches)
    QVariant value(const QString &field) const;
    /// Column of a field (-1 when absent), remembered per caller in `cache`.
    int column(const QString &field, int &cache, quint64 &cacheSerial) const;
    /// A serial number for a newly built index.
    static quint64 nextSerial();
};

/// The values of the pipeline's key fields in `row` (fields the row lacks are left out).
QVariantMap keyValues(const DataPipeline &p, const RowSnapshot &row);

/// Registered snapshots (per pipeline) that data elements read while the engine runs.
const RowSnapshot *currentRow(const DataPipeline *p);

/// Millimetres per reference pixel and the reference device for text measurement.
constexpr double kReferenceDpi = 1200.0;

} // namespace report
