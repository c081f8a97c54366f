#pragma once
// Lays a report out into pages of drawing objects (private to the engine; used by TppReport).
#include "platform/report/Engine_p.h"

#include <QFontMetricsF>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class TppCustomReport;
class TppDBCalc;
class TppGroup;
class TppReport;

class Engine
{
public:
    Engine(TppReport &report, PageSet &out, QDateTime printDateTime);
    ~Engine();
    /// Runs the report over its pipeline and fills the page set.
    void run();
    /// Called when a page is complete (its footer placed), with its index.
    std::function<void(int)> onPageFinished;

    // Used by RenderContext.
    double renderSubReport(const TppSubReport &sub, double x, double y, BandLayout &into);
    const QFontMetricsF &metrics(const DrawStyle &s);
    QDateTime printDateTime() const { return m_printDateTime; }

private:
    struct RowBuffer;

    BandLayout layoutBand(TppBand *band, double x0);
    bool fireAndCheck(TppBand *band);
    void placeLayout(BandLayout &L, bool mayBreak);
    void emitRange(BandLayout &L, double from, double to, double pageY);
    void placeBand(TppBand *band, bool mayBreak = true);
    void startPage();
    void finishPage();
    void newPage();

    QList<TppDBCalc *> calcsOf(const TppCustomReport &r) const;

    TppReport &m_report;
    PageSet &m_out;
    QDateTime m_printDateTime;
    double m_paperH = 0, m_left = 0, m_top = 0, m_footerTop = 0;
    double m_y = 0, m_limit = 0, m_bodyStart = 0;
    int m_pageIndex = -1;
    QList<TppGroup *> m_openGroups;
    QHash<QString, QFontMetricsF> m_metrics;
};

} // namespace report
