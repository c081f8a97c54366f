/*
 * Lays a report out, band by band, into pages of draw items. run walks the pipeline, feeds the
 * calcs, and opens and closes groups; each band goes through placeBand, which fires its event, has
 * layoutBand build a BandLayout in band coordinates, and lets placeLayout spread it over pages
 * with emitRange. newPage closes one page with its footer and opens the next with its headers. The
 * current row is published in a registry through RowScope, so a scope must be open before bands
 * that need the row are rendered. m_y is the next free height on the page.
 */
#include "platform/report/Engine.h"

#include "platform/report/Dispatch.h"
#include "platform/report/Report.h"

#include <QFont>
#include <QImage>
#include <algorithm>
#include <stdexcept>

namespace report {

namespace {
constexpr double kEps = 1e-3; // millimetres; objects store floats

// Holds plain pointers without ownership: a registered snapshot must outlive its RowScope.
QHash<const DataPipeline *, const RowSnapshot *> &rowRegistry()
{
    static QHash<const DataPipeline *, const RowSnapshot *> r;
    return r;
}

/// Registers a snapshot for a pipeline for the lifetime of this object (restores the previous one).
class RowScope
{
public:
    RowScope(const DataPipeline *p, const RowSnapshot *row) : m_p(p)
    {
        // Scopes on the same pipeline nest, so the outer row is kept and put back when the inner
        // scope ends.
        m_prev = rowRegistry().value(p, nullptr);
        rowRegistry().insert(p, row);
    }
    ~RowScope()
    {
        if (m_prev)
            rowRegistry().insert(m_p, m_prev);
        else
            rowRegistry().remove(m_p);
    }
    // A copy would undo the registration a second time.
    RowScope(const RowScope &) = delete;
    RowScope &operator=(const RowScope &) = delete;

private:
    const DataPipeline *m_p;
    const RowSnapshot *m_prev = nullptr;
};

// Maps lower-cased field names to columns, so lookups must lower their key too. A repeated name
// keeps its last column.
QHash<QString, int> fieldIndex(const DataPipeline &p)
{
    QHash<QString, int> idx;
    const QStringList names = p.FieldNames();
    for (int i = 0; i < names.size(); ++i)
        idx.insert(names[i].toLower(), i);
    return idx;
}

void readRow(const DataPipeline &p, RowSnapshot &row, int fieldCount)
{
    row.values.resize(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        row.values[i] = p.Value(i);
}

// Two nulls count as equal and a null differs from a value, so neighbouring rows with a NULL key
// stay in one group.
bool sameKey(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a == b;
}

void fire(const std::function<void()> &handler, QObject *sender)
{
    if (handler)
        invokeReportEvent(handler, sender);
}

} // namespace

QVariant RowSnapshot::value(const QString &field) const
{
    // A snapshot that was never given an index yields null; with an index, an unknown field
    // throws.
    if (!index)
        return {};
    const int i = index->value(field.toLower(), -1);
    if (i < 0)
        throw std::runtime_error(QStringLiteral("Campo '%1' não encontrado").arg(field).toStdString());
    return i < values.size() ? values[i] : QVariant();
}

// Keeps a caller's column lookup for as long as the serial stays the same, so the name is resolved
// once and not for each row. Serial 0 marks a snapshot without an identity and is looked up each
// time. A missing field gives -1.
int RowSnapshot::column(const QString &field, int &cache, quint64 &cacheSerial) const
{
    if (cacheSerial != serial || serial == 0) {
        cache = index ? index->value(field.toLower(), -1) : -1;
        cacheSerial = serial;
    }
    return cache;
}

quint64 RowSnapshot::nextSerial()
{
    static quint64 counter = 0;
    // Counting starts at 1, which leaves 0 free for snapshots without a serial.
    return ++counter;
}

const RowSnapshot *currentRow(const DataPipeline *p)
{
    return rowRegistry().value(p, nullptr);
}

QDateTime RenderContext::printDateTime() const
{
    return engine->printDateTime();
}

double RenderContext::renderSubReport(const TppSubReport &sub, double x, double y)
{
    // The child's items go into the layout being built for the parent band, so they break over
    // pages along with it.
    return engine->renderSubReport(sub, x, y, *out);
}

const QFontMetricsF &RenderContext::metrics(const DrawStyle &s)
{
    return engine->metrics(s);
}

Engine::Engine(TppReport &report, PageSet &out, QDateTime printDateTime)
    : m_report(report), m_out(out), m_printDateTime(std::move(printDateTime))
{
}

Engine::~Engine() = default;

const QFontMetricsF &Engine::metrics(const DrawStyle &s)
{
    // The key covers each style attribute set on the font below; one added there must be added
    // here, or different styles would share metrics.
    const QString key =
        QStringLiteral("%1|%2|%3%4").arg(s.family).arg(s.pointSize).arg(int(s.bold)).arg(int(s.italic));
    auto it = m_metrics.find(key);
    if (it == m_metrics.end()) {
        // One reference device for every output, so that line breaks are the same everywhere.
        static QImage reference = [] {
            QImage img(1, 1, QImage::Format_Mono);
            const int dpm = int(kReferenceDpi / 0.0254 + 0.5);
            img.setDotsPerMeterX(dpm);
            img.setDotsPerMeterY(dpm);
            return img;
        }();
        QFont f(s.family);
        f.setPointSizeF(s.pointSize);
        f.setBold(s.bold);
        f.setItalic(s.italic);
        f.setKerning(false);
        it = m_metrics.insert(key, QFontMetricsF(f, &reference));
    }
    return *it;
}

QList<TppDBCalc *> Engine::calcsOf(const TppCustomReport &r) const
{
    QList<TppDBCalc *> out;
    for (TppComponent *c : r.AllComponents())
        if (auto *calc = qobject_cast<TppDBCalc *>(c))
            out << calc;
    return out;
}

// Renders the visible elements from top to bottom, settles the band's height and resolves the
// items that reach to its bottom. The result is in band coordinates and does not depend on the
// page. The band's event must have run before, as it may change what is rendered.
BandLayout Engine::layoutBand(TppBand *band, double x0)
{
    BandLayout L;
    RenderContext ctx;
    ctx.engine = this;
    ctx.set = &m_out;
    ctx.out = &L;
    ctx.x0 = x0;
    ctx.bandHeight = band->Height;

    QList<TppComponent *> elements;
    for (TppComponent *c : band->Objects())
        if (c->Visible)
            elements << c;
    // An element's shift depends on stretching elements above it, so those must be rendered first;
    // the stable sort keeps the given order for equal tops.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const TppComponent *a, const TppComponent *b) { return a->Top < b->Top; });

    struct Stretcher
    {
        double designedBottom, finalBottom;
    };
    std::vector<Stretcher> stretchers;
    bool anyStretch = false;
    double growth = 0;
    for (TppComponent *c : elements) {
        // An element below a stretching one moves down (or up) by that element's change in height.
        double shift = 0;
        // The flag lets a negative shift through: a maximum that started from 0 would lose the
        // move up below an element that shrank.
        bool shifted = false;
        for (const Stretcher &s : stretchers)
            if (c->Top >= s.designedBottom - 1e-3) {
                const double d = s.finalBottom - s.designedBottom;
                shift = shifted ? std::max(shift, d) : d;
                shifted = true;
            }
        ctx.shift = shift;
        // Goes in as the designed height and is read back after render as the final one.
        ctx.elementHeight = c->Height;
        c->render(ctx);
        if (c->stretches()) {
            // The final bottom includes the element's own shift, so changes add up down the band:
            // moved by 4 and grown by 2, it passes on 6.
            const Stretcher s{c->Top + c->Height, c->Top + shift + ctx.elementHeight};
            stretchers.push_back(s);
            growth = anyStretch ? std::max(growth, s.finalBottom - s.designedBottom)
                                : s.finalBottom - s.designedBottom;
            anyStretch = true;
        }
    }

    double height = band->Height;
    if (band->PrintHeight == phDynamic) {
        // growth is negative when the stretching elements shrank. A band of 10 with growth -3
        // becomes 7, but an item that reaches down to 8 holds it at 8.
        if (anyStretch)
            height = std::max(0.0, band->Height + growth);
        for (const DrawItem &it : L.items)
            height = std::max(height, double(it.y + std::max(0.f, it.h)));
    } else {
        // A static band clips: texts and images that do not fit whole are dropped, boxes and rules cut.
        const double h = band->Height;
        L.items.erase(std::remove_if(L.items.begin(), L.items.end(),
                                     [&](const DrawItem &it) {
                                         if (it.y >= h - kEps)
                                             return true;
                                         return (it.kind == DrawItem::Text || it.kind == DrawItem::Image) &&
                                                it.y + it.h > h + kEps;
                                     }),
                      L.items.end());
        for (DrawItem &it : L.items)
            if (it.y + it.h > h)
                it.h = float(h - it.y);
        // The indices refer to positions in items, which the removal above may have shifted, so
        // they must not be used for a static band.
        L.toBandBottom.clear();
        L.cuts.erase(std::remove_if(L.cuts.begin(), L.cuts.end(), [&](double c) { return c > band->Height; }),
                     L.cuts.end());
    }
    // Runs after the height is final, since these items take whatever is left between their top
    // and the band's bottom.
    for (int i : L.toBandBottom)
        if (i < L.items.size())
            L.items[i].h = float(std::max(0.0, height - L.items[i].y));
    L.toBandBottom.clear();
    L.height = height;
    // Keeping the whole band as one range makes placeLayout refuse cuts inside it, unless it is
    // taller than a page body.
    if (band->KeepTogether)
        L.keeps.append({0.0, height});
    return L;
}

// Prints the child's title, details and summary below one another into the parent's layout and
// returns the height used. The calcs are reset on each call, so a sub-report in a detail band
// starts its sums afresh for each parent row. Without a pipeline the detail prints once; with an
// empty one, just title and summary do.
double Engine::renderSubReport(const TppSubReport &sub, double x, double y, BandLayout &into)
{
    TppChildReport *child = sub.Report();
    fire(child->BeforePrint, child);
    const QList<TppDBCalc *> calcs = calcsOf(*child);
    for (TppDBCalc *c : calcs)
        c->reset();

    double h = 0;
    auto append = [&](TppBand *band) {
        if (!fireAndCheck(band))
            return;
        BandLayout L = layoutBand(band, x);
        for (DrawItem &it : L.items) {
            // layoutBand starts each band at 0, so y + h moves it below the bands already stacked.
            it.y += float(y + h);
            into.items.append(std::move(it));
        }
        for (double c : L.cuts)
            into.cuts.append(y + h + c);
        for (const auto &k : L.keeps)
            into.keeps.append({y + h + k.first, y + h + k.second});
        h += L.height;
        // The end of each child band is a place to break: with y at 20 and two rows of 5, the cuts
        // are 25 and 30.
        into.cuts.append(y + h);
    };

    append(child->TitleBand());
    if (DataPipeline *p = child->dataPipeline()) {
        const QHash<QString, int> idx = fieldIndex(*p);
        const int n = int(p->FieldNames().size());
        RowSnapshot row;
        row.index = &idx;
        row.serial = RowSnapshot::nextSerial();
        // The scope lasts through the summary, and row is not refilled at the end of the data, so
        // the summary reads the last row.
        RowScope scope(p, &row);
        QList<TppDBCalc *> own;
        for (TppDBCalc *c : calcs)
            if (!c->Pipeline || c->Pipeline == p)
                own << c;
        for (p->First(); !p->Eof(); p->Next()) {
            readRow(*p, row, n);
            // Summing before the detail prints makes running totals include the row being shown.
            for (TppDBCalc *c : own)
                c->accumulate(row.value(c->DataField));
            append(child->DetailBand());
        }
        append(child->SummaryBand());
    } else {
        append(child->DetailBand());
        append(child->SummaryBand());
    }
    return h;
}

bool Engine::fireAndCheck(TppBand *band)
{
    // The event of a hidden band is not fired, so a band cannot make itself visible from its own
    // event.
    if (!band || !band->Visible)
        return false;
    fire(band->BeforePrint, band);
    return band->Visible; // the event may hide its band
}

// Copies the items whose top lies between from and to onto the current page, with from landing at
// pageY. The lower bound counts and the upper does not, both with the same tolerance, so an item
// right at a cut is printed on one side of it.
void Engine::emitRange(BandLayout &L, double from, double to, double pageY)
{
    Page &page = m_out.pages[m_pageIndex];
    QVector<DrawItem> carried;
    for (const DrawItem &it : L.items) {
        if (it.y < from - kEps || it.y >= to - kEps)
            continue;
        DrawItem placed = it;
        placed.y = float(pageY + (it.y - from));
        const double bottom = it.y + it.h;
        // Boxes and vertical rules that cross the cut continue on the next page.
        if (bottom > to + kEps && (it.kind == DrawItem::Rect || (it.kind == DrawItem::Line && it.w == 0))) {
            // A box at 10 with height 30, cut at 25, prints 15 here and leaves a box at 25 with
            // height 15.
            placed.h = float(to - it.y);
            DrawItem rest = it;
            rest.y = float(to);
            rest.h = float(bottom - to);
            carried.append(rest);
        }
        page.items.append(std::move(placed));
    }
    // Added after the loop, because growing the list while it is being walked would invalidate the
    // iteration. The next range picks these pieces up.
    L.items += carried;
}

// Prints a layout from m_y on and starts new pages as needed; off is the height already printed.
// With 20 left, a layout of 30 and cuts at 10, 18 and 25, it prints up to 18 and puts the other 12
// on the next page. Without mayBreak the layout is placed whole, whatever room is left.
void Engine::placeLayout(BandLayout &L, bool mayBreak)
{
    std::sort(L.cuts.begin(), L.cuts.end());
    double off = 0;
    for (;;) {
        const double rest = L.height - off;
        const double avail = m_limit - m_y;
        if (rest <= avail + kEps || !mayBreak || rest <= kEps) {
            emitRange(L, off, 1e12, m_y);
            m_y += std::max(0.0, rest);
            return;
        }
        // On a fresh page another page would offer no more room, so the loop has to split instead
        // of moving on.
        const bool fresh = m_y <= m_bodyStart + kEps;
        const double capacity = m_limit - m_bodyStart;
        // The lowest allowed cut that fits: not inside a kept range, unless that range could never fit a
        // page, and not through a text or an image.
        double best = -1;
        // The cuts are sorted, so the last one accepted is the lowest on the page.
        for (double c : L.cuts) {
            if (c <= off + kEps || c > off + avail + kEps)
                continue;
            bool inside = false;
            for (const DrawItem &it : L.items)
                if ((it.kind == DrawItem::Text || it.kind == DrawItem::Image) && it.y < c - kEps &&
                    it.y + it.h > c + kEps)
                    inside = true;
            for (const auto &k : L.keeps)
                if (c > k.first + kEps && c < k.second - kEps && (k.second - k.first) <= capacity + kEps)
                    inside = true;
            if (!inside)
                best = c;
        }
        if (best > 0) {
            emitRange(L, off, best, m_y);
            newPage();
            off = best;
            continue;
        }
        // No cut fits, but a new page has more room, so the rest moves there unsplit.
        if (!fresh) {
            newPage();
            continue;
        }
        // Nothing fits even on an empty page: split where the page ends.
        const double cut = avail > kEps ? off + avail : L.height;
        // If the headers leave no room at all, cut is the full height: the rest is printed here
        // and the next pass ends the loop, instead of adding pages without end.
        emitRange(L, off, cut, m_y);
        newPage();
        off = cut;
    }
}

void Engine::placeBand(TppBand *band, bool mayBreak)
{
    if (!fireAndCheck(band))
        return;
    BandLayout L = layoutBand(band, m_left);
    placeLayout(L, mayBreak);
}

// Sets the page limits before any band is placed, then prints the page header and the headers of
// open groups. These go in without breaking, since a break would call startPage again from within
// itself.
void Engine::startPage()
{
    m_out.pages.append(Page{});
    m_pageIndex = int(m_out.pages.size()) - 1;
    m_y = m_top;
    TppBand *footer = m_report.FooterBand();
    const double reserve = footer->Visible ? footer->Height : 0.0;
    // With paper of 297, a bottom margin of 10 and a footer of 15, the body ends at 272.
    m_footerTop = m_paperH - m_report.PrinterSetup.MarginBottom - reserve;
    m_limit = m_footerTop;
    m_bodyStart = m_y; // nothing can move to a new page while the top of the page is built
    placeBand(m_report.HeaderBand(), false);
    // Groups that continue on this page show their headers again.
    for (TppGroup *g : m_openGroups)
        if (g->ReprintOnSubsequentPage)
            placeBand(g->HeaderBand(), false);
    // From here on m_y above m_bodyStart means that the page has body content, which decides
    // whether a new page would gain anything.
    m_bodyStart = m_y;
}

void Engine::finishPage()
{
    TppBand *footer = m_report.FooterBand();
    if (fireAndCheck(footer)) {
        BandLayout L = layoutBand(footer, m_left);
        // The footer goes to its reserved place however far the body reached, and m_y is left
        // alone.
        emitRange(L, 0, 1e12, m_footerTop);
    }
    // Called after the footer is in, when the page has all its items.
    if (onPageFinished)
        onPageFinished(m_pageIndex);
}

void Engine::newPage()
{
    finishPage();
    startPage();
}

// Prepares the page geometry, then prints the title, one pass per row with its groups, and the
// summary. Failures leave as exceptions, with complete still false.
void Engine::run()
{
    const QSizeF paper = m_report.paperSize();
    m_paperH = paper.height();
    m_left = m_report.PrinterSetup.MarginLeft;
    m_top = m_report.PrinterSetup.MarginTop;
    m_out.clear();
    m_out.complete = false;
    m_out.paperSize = paper;
    m_openGroups.clear();
    if (m_top + m_report.PrinterSetup.MarginBottom >= m_paperH)
        throw std::runtime_error("As margens não deixam espaço na página");

    fire(m_report.BeforePrint, &m_report);
    const QList<TppDBCalc *> calcs = calcsOf(m_report);
    for (TppDBCalc *c : calcs)
        c->reset();
    const QList<TppGroup *> groups = m_report.Groups();

    DataPipeline *p = m_report.dataPipeline();
    // Comes before startPage, so the pipeline already stands on its first row when the first
    // header and the title are placed.
    if (p)
        p->First();
    // The summary, and the page headers of pages it starts, read the last row, as footers do.
    RowSnapshot lastRow;
    QHash<QString, int> lastIndex;
    startPage();
    placeBand(m_report.TitleBand());

    if (!p) {
        placeBand(m_report.DetailBand());
    } else {
        const QHash<QString, int> idx = fieldIndex(*p);
        const int n = int(p->FieldNames().size());
        // The current row and the following one take turns in two buffers, so the row just printed
        // stays readable after the pipeline has moved.
        RowSnapshot rows[2];
        rows[0].index = rows[1].index = &idx;
        // Both buffers use the same index, so one serial lets column lookups carry over from row
        // to row.
        rows[0].serial = rows[1].serial = RowSnapshot::nextSerial();
        int cur = 0;
        std::vector<int> breakField(groups.size());
        for (int g = 0; g < groups.size(); ++g) {
            breakField[g] = idx.value(groups[g]->BreakName.toLower(), -1);
            if (breakField[g] < 0)
                throw std::runtime_error(QStringLiteral("Grupo '%1': campo '%2' não existe")
                                             .arg(groups[g]->objectName(), groups[g]->BreakName)
                                             .toStdString());
        }
        // Calcs over this pipeline, with the index of the group that resets them (-1: never).
        struct CalcRef
        {
            TppDBCalc *calc;
            int resetLevel;
        };
        std::vector<CalcRef> own;
        for (TppDBCalc *c : calcs)
            if (!c->Pipeline || c->Pipeline == p) {
                // A sum over a field the pipeline lacks stops the run with the field's name, as
                // data texts and the sums of sub-reports do.
                if (c->DBCalcType == dcSum && !idx.contains(c->DataField.toLower()))
                    throw std::runtime_error(
                        QStringLiteral("Campo '%1' não encontrado").arg(c->DataField).toStdString());
                // A calc without a reset group gets -1, which is below any level, so the row loop
                // never resets it.
                own.push_back({c, c->ResetGroup ? int(groups.indexOf(c->ResetGroup)) : -1});
            }

        if (!p->Eof()) {
            readRow(*p, rows[cur], n);
            int level = 0; // outermost group that starts with the current row
            // Each pass prints one row: headers of the groups it starts, sums, detail, then
            // footers of the groups it ends. With groups region and city, level is 0 when the
            // region changes, 1 when just the city does, and 2 when neither does, so that no
            // header or footer prints.
            for (;;) {
                {
                    RowScope scope(p, &rows[cur]);
                    for (int g = level; g < groups.size(); ++g) {
                        // A page without body content is used as it is, so the first group does
                        // not leave a blank page behind.
                        if (groups[g]->NewPage && m_y > m_bodyStart + kEps)
                            newPage();
                        if (g == level) {
                            // Keep the headers with the first band that follows them: the detail
                            // line or, when it is hidden, the innermost footer that prints.
                            double need = 0;
                            // With headers of 8 and 6 and a detail of 5, need is 19; if 15 is
                            // left, the group starts on a new page.
                            for (int h = level; h < groups.size(); ++h)
                                if (groups[h]->HeaderBand()->Visible)
                                    need += groups[h]->HeaderBand()->Height;
                            if (m_report.DetailBand()->Visible) {
                                need += m_report.DetailBand()->Height;
                            } else {
                                for (int f = int(groups.size()) - 1; f >= 0; --f)
                                    if (groups[f]->FooterBand()->Visible &&
                                        groups[f]->FooterBand()->Height > kEps) {
                                        need += groups[f]->FooterBand()->Height;
                                        break;
                                    }
                            }
                            // A block taller than a whole page body is not moved, as it would not
                            // fit on the next page either.
                            if (m_y + need > m_limit + kEps && m_y > m_bodyStart + kEps &&
                                need <= m_limit - m_bodyStart)
                                newPage();
                        }
                        placeBand(groups[g]->HeaderBand());
                        // Added after its header is placed: otherwise a page break caused by that
                        // header would print it twice on the new page.
                        m_openGroups.append(groups[g]);
                    }
                    for (const CalcRef &c : own) {
                        // A change in an outer group also resets the sums of the groups inside it.
                        // The previous footers have printed by now, so their totals are no longer
                        // needed.
                        if (c.resetLevel >= level)
                            c.calc->reset();
                        c.calc->accumulate(
                            rows[cur].values.value(idx.value(c.calc->DataField.toLower(), -1)));
                    }
                    placeBand(m_report.DetailBand());
                }
                const int nxt = 1 - cur;
                // Look ahead when the source can, so that footers (and headers printed again on a
                // new page) run while the pipeline still stands on the row that closes the group.
                const std::optional<bool> peeked = p->PeekNext(rows[nxt].values);
                // A source that cannot look ahead has to move to show what follows; the footers
                // still read the printed row from rows[cur].
                if (!peeked)
                    p->Next();
                const bool eof = peeked ? !*peeked : p->Eof();
                level = 0;
                if (!eof) {
                    if (!peeked)
                        readRow(*p, rows[nxt], n);
                    // The row was filled by the source itself, so its length is brought to the
                    // field count before the keys are compared by position.
                    rows[nxt].values.resize(n);
                    level = int(groups.size());
                    for (int g = 0; g < groups.size(); ++g)
                        if (!sameKey(rows[cur].values[breakField[g]], rows[nxt].values[breakField[g]])) {
                            // The outermost difference decides, so a city of the same name in
                            // another region still starts a new group.
                            level = g;
                            break;
                        }
                }
                {
                    // Footers close the groups of the row just printed, so they read that row.
                    RowScope scope(p, &rows[cur]);
                    // Footers close from the innermost group outwards. A group stays open until
                    // its footer is placed, so a footer that moves to a new page can have its
                    // group header above it again.
                    for (int g = int(groups.size()) - 1; g >= level; --g) {
                        placeBand(groups[g]->FooterBand());
                        m_openGroups.removeAll(groups[g]);
                    }
                }
                if (peeked) {
                    // Looking ahead did not move the pipeline, so it moves now, and the row is
                    // read again through Value.
                    p->Next();
                    if (!eof)
                        readRow(*p, rows[nxt], n);
                }
                if (eof) {
                    // idx ends with this block, so the saved row gets its own copy of the index
                    // for the summary.
                    lastIndex = idx;
                    lastRow = rows[cur];
                    lastRow.index = &lastIndex;
                    break;
                }
                cur = nxt;
            }
        }
    }
    m_openGroups.clear();
    {
        std::unique_ptr<RowScope> scope;
        // Without any rows lastRow has no index, and the summary prints with no row registered.
        if (p && lastRow.index)
            scope = std::make_unique<RowScope>(p, &lastRow);
        placeBand(m_report.SummaryBand());
    }
    m_out.complete = true; // the last footer already knows the page count
    finishPage();
}

} // namespace report
