// Pages per second to PDF for a 500-page report of dense rows, as a ratio to QPdfWriter drawing the
// same texts at the same positions with no engine. Also prints the time until the viewer can show
// the first page and the memory held by the cached pages. Last line: "ratio <value>".
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

using namespace report;

namespace {

// A trial report first shows how many rows fit on a page, and a second report is built with enough
// rows for the wanted length. That second report is printed to the viewer and then to a PDF file,
// each under the same restarted clock. The baseline takes its texts, positions and styles from the
// pages which the engine produced, so it can run only after them. Both speeds are computed with
// the same page count.
constexpr int kColumns = 12;

// The report keeps working from the pipeline passed in by address, so the pipeline must live as
// long as the report is used; main declares it first for that reason. Each row must supply its
// values in the order of the field list.
void buildReport(TppReport &report, MemoryPipeline &data, int rows)
{
    QStringList fields{QStringLiteral("GRUPO"), QStringLiteral("DESCRICAO")};
    for (int c = 1; c <= kColumns; ++c)
        fields << QStringLiteral("DATA_%1").arg(c);
    data.setFields(fields);
    for (int r = 0; r < rows; ++r) {
        // Integer division puts rows 0 to 39 in group 0 and rows 40 to 79 in group 1, so the rows
        // arrive already sorted by group.
        QVector<QVariant> row{r / 40, QStringLiteral("Compromisso número %1").arg(r)};
        // Row 1, column 2 is zero because 7 + 26 = 33 divides by 11, which gives BlankWhenZero
        // something to blank. Each fifth row is negative: row 5, column 1 holds -158.51, which
        // uses the bracketed half of the display format.
        for (int c = 1; c <= kColumns; ++c)
            row << ((r * 7 + c * 13) % 11 == 0 ? 0.0 : (r % 5 == 0 ? -1.0 : 1.0) * (r * 31.7 + c * 0.01));
        data.addRow(row);
    }
    report.setDataPipeline(&data);
    report.PrinterSetup.Orientation = poLandscape;
    report.HeaderBand()->Height = 10;
    auto *title = report.HeaderBand()->add<TppLabel>(QStringLiteral("lbTitulo"));
    title->Caption = QStringLiteral("Fluxo de Caixa Realizado");
    title->Font.Size = 14;
    title->Font.Bold = true;
    title->Width = 120;
    title->Height = 7;
    report.FooterBand()->Height = 6;
    auto *page = report.FooterBand()->add<TppSystemVariable>(QStringLiteral("ppPagina"));
    page->VarType = vtPageNoDesc;
    page->Width = 40;
    TppGroup *g = report.AddGroup(QStringLiteral("ppGroupGrupo"), QStringLiteral("GRUPO"));
    g->HeaderBand()->Height = 5;
    auto *gh = g->HeaderBand()->add<TppDBText>(QStringLiteral("ppGrupo"));
    gh->DataField = QStringLiteral("GRUPO");
    gh->Font.Bold = true;
    report.DetailBand()->Height = 3.2;
    auto *desc = report.DetailBand()->add<TppDBText>(QStringLiteral("DESCRICAO"));
    desc->DataField = QStringLiteral("DESCRICAO");
    desc->Width = 45;
    desc->Height = 3;
    desc->Font.Size = 6;
    for (int c = 1; c <= kColumns; ++c) {
        auto *cell = report.DetailBand()->add<TppDBText>(QStringLiteral("Data%1").arg(c));
        cell->DataField = QStringLiteral("DATA_%1").arg(c);
        cell->DisplayFormat = QStringLiteral("#,0.00;(#,0.00)");
        cell->BlankWhenZero = true;
        cell->Alignment = taRightJustify;
        // Column 1 covers 46 to 63 and column 12 covers 244 to 261, with a gap of 1 between
        // neighbours.
        cell->Left = 46 + (c - 1) * 18;
        cell->Width = 17;
        cell->Height = 3;
        cell->Font.Size = 5;
    }
}

/// The baseline: the same texts at the same places, drawn straight onto a QPdfWriter.
double baselineSeconds(const PageSet &set, const QString &file)
{
    struct Text
    {
        float x, y, w, h;
        int align;
        QString text;
        int style;
    };
    // The texts are resolved before the clock starts, page by page because a text such as the page
    // number depends on its page. The baseline is thus charged for drawing alone.
    std::vector<std::vector<Text>> pages(set.pageCount());
    for (int p = 0; p < set.pageCount(); ++p)
        for (const DrawItem &it : set.pages[p].items)
            if (it.kind == DrawItem::Text)
                pages[p].push_back(
                    {it.x, it.y, it.w, it.h, set.styles[it.style].align, set.fieldText(it, p), it.style});
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(file);
    writer.setResolution(1200);
    // Zero margins put the origin at the paper's edge, the point from which the positions are
    // measured.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    // Positions are in millimetres and the writer counts 1200 dots per inch, so one millimetre is
    // about 47.24 dots and a left edge of 46 lands near 2173.
    const double k = 1200 / 25.4;
    int current = -1;
    for (int p = 0; p < int(pages.size()); ++p) {
        // The writer starts with a page open, so asking for one before page 0 would leave a blank
        // sheet in front.
        if (p > 0)
            writer.newPage();
        for (const Text &tx : pages[p]) {
            // The font stays set across pages, so it changes only when the style does. The
            // starting value -1 matches no style index, which makes the first text set its font.
            if (tx.style != current) {
                const DrawStyle &st = set.styles[tx.style];
                QFont f(st.family);
                f.setPointSizeF(st.pointSize);
                f.setBold(st.bold);
                painter.setFont(f);
                current = tx.style;
            }
            painter.drawText(QRectF(tx.x * k, tx.y * k, tx.w * k, tx.h * k), tx.align | Qt::TextDontClip,
                             tx.text);
        }
    }
    // Ending the painter completes the PDF, so it belongs inside the timed part.
    painter.end();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    // Rows per page: find how many rows make 500 pages.
    MemoryPipeline data;
    TppReport report;
    buildReport(report, data, 500 * 55);
    report.generate();
    // If the 27,500 trial rows filled 550 pages, this gives 25,000 + 55 = 25,055 rows. The extra
    // 55 guard against falling just short of 500 pages, and the lower bound of 1 prevents a
    // division by zero.
    const int rows = int(std::ceil(500.0 * 500 * 55 / std::max(1, report.PageCount()))) + 55;
    data.clear();
    MemoryPipeline sized;
    TppReport target;
    buildReport(target, sized, rows);

    // Time until the viewer can show page 1 (the whole layout is done before it shows a page).
    TppViewer viewer;
    viewer.resize(1000, 700);
    viewer.setReport(&target);
    viewer.show();
    QElapsedTimer t;
    double firstPage = -1;
    // Qt calls directly connected slots in the order of their connection, so this one is connected
    // after setReport has attached the viewer.
    QObject::connect(&target, &TppReport::pageGenerated, &viewer, [&](int index) {
        if (index == 0) // the viewer has just painted it
            firstPage = t.nsecsElapsed() / 1e9;
    });
    t.start();
    target.DeviceType = QStringLiteral("Screen");
    target.Print();
    const double whole = t.nsecsElapsed() / 1e9;
    const QImage first = viewer.renderCurrentPage();
    const int pages = target.PageCount();

    t.restart();
    target.DeviceType = QStringLiteral("PDFFile");
    target.TextFileName = dir.filePath(QStringLiteral("engine.pdf"));
    target.ShowPrintDialog = false;
    target.Print();
    const double engine = t.nsecsElapsed() / 1e9;
    const double base = baselineSeconds(target.Pages(), dir.filePath(QStringLiteral("baseline.pdf")));

    std::printf("pages %d, rows %d\n", pages, rows);
    std::printf("viewer shows page 1 after %.3f s; whole layout %.3f s (%s)\n", firstPage, whole,
                first.isNull() ? "no page" : "shown");
    std::printf("cached pages: %.1f MB\n", target.Pages().memoryBytes() / 1048576.0);
    std::printf("engine to PDF: %.3f s, %.1f pages/s\n", engine, pages / engine);
    std::printf("baseline QPdfWriter: %.3f s, %.1f pages/s\n", base, pages / base);
    // The page count cancels out, leaving baseline time over engine time: 4 s against 2 s gives
    // 0.5, so a higher value means a faster engine.
    std::printf("ratio %.3f\n", (pages / engine) / (pages / base));
    return 0;
}
