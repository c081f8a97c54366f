#pragma once
// Banded reports: TppReport (paper, devices, pages) and TppChildReport (the report of a sub-report).
#include "platform/report/Band.h"
#include "platform/report/Components.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/PageSet.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QPrinter;

namespace report {

class TppViewer;

/// What reports and sub-reports share: a pipeline, the five standard bands, groups, an event.
class TppCustomReport : public QObject
{
    Q_OBJECT
public:
    explicit TppCustomReport(const QString &name, QObject *parent = nullptr);
    ~TppCustomReport() override;

    void setDataPipeline(DataPipeline *p) { m_pipeline = p; }
    DataPipeline *dataPipeline() const { return m_pipeline; }

    TppBand *TitleBand() const { return m_title; }
    TppBand *HeaderBand() const { return m_header; }
    TppBand *DetailBand() const { return m_detail; }
    TppBand *FooterBand() const { return m_footer; }
    TppBand *SummaryBand() const { return m_summary; }

    /// Appends a group inside the groups added before it (outermost first).
    TppGroup *AddGroup(const QString &name, const QString &breakName);
    const QList<TppGroup *> &Groups() const { return m_groups; }

    /// Runs (through the dispatcher) when the report starts to generate.
    std::function<void()> BeforePrint;

    /// Finds an element, band, group or sub-report by name, without regard to case, in this
    /// report and its sub-reports; null when there is none.
    QObject *FindComponent(const QString &name) const;
    template <class T> T *Find(const QString &name) const { return qobject_cast<T *>(FindComponent(name)); }

    /// Every element of this report (not of its sub-reports), band by band.
    QList<TppComponent *> AllComponents() const;

private:
    DataPipeline *m_pipeline = nullptr;
    TppBand *m_title, *m_header, *m_detail, *m_footer, *m_summary;
    QList<TppGroup *> m_groups;
};

/// The report printed by a sub-report: title, detail per row of its pipeline, summary.
class TppChildReport : public TppCustomReport
{
    Q_OBJECT
public:
    using TppCustomReport::TppCustomReport;
};

enum TppOrientation { poPortrait, poLandscape };

struct TppPrinterSetup
{
    QString PaperName = QStringLiteral("A4");
    double PaperWidth = 210, PaperHeight = 297; // millimetres, portrait
    TppOrientation Orientation = poPortrait;
    double MarginTop = 6.35, MarginBottom = 6.35, MarginLeft = 6.35, MarginRight = 6.35;
    QString DocumentName = QStringLiteral("Report");
    QString PrinterName = QStringLiteral("Default");
    int Copies = 1;
};

/// Chooses printer and page range before printing; returns false when the user cancels.
/// The default shows QPrintDialog; tests install their own.
using PrintDialogHook =
    std::function<bool(QPrinter &printer, int pageCount, bool allowPrintToFile, int &fromPage, int &toPage)>;

/// A banded report with its paper, its output device and its generated pages.
class TppReport : public TppCustomReport
{
    Q_OBJECT
public:
    explicit TppReport(const QString &name = QStringLiteral("ppReport"), QObject *parent = nullptr);
    ~TppReport() override;

    TppPrinterSetup PrinterSetup;
    /// "Screen", "Printer" or "PDFFile".
    QString DeviceType = QStringLiteral("Screen");
    /// Output file of the "PDFFile" device.
    QString TextFileName;
    bool ShowPrintDialog = true;
    bool AllowPrintToFile = false;
    QString DefaultFileDeviceType = QStringLiteral("PDF");
    /// Keep generated pages for the viewer (pages are always display lists, never images).
    bool CachePages = true;
    /// Shows what lies behind a keyed data text (its key and the text as drawn) that the user
    /// picked in the screen preview; the preview offers the choice only when this is set.
    std::function<void(const DrawKey &key, const QString &text)> OnDrillDown;

    /// Paper size in millimetres with the orientation applied.
    QSizeF paperSize() const;
    /// Printable width between the left and right margins.
    double printableWidth() const;

    /// Generates the pages and sends them to the device named by DeviceType.
    void Print();
    /// Generates the pages for the attached screen viewer (or into the page cache).
    void PrintToDevices();
    /// Runs the layout only (events run as for any output); the pages land in Pages().
    void generate();

    const PageSet &Pages() const { return *m_pages; }
    /// The pages of the generation under way (null when none is): the viewer shows the first page
    /// before the whole report is done.
    const PageSet *generatingPages() const { return m_generating; }
    int PageCount() const { return m_pages->pageCount(); }
    /// Date and time of the last generation (what "date of printing" shows).
    QDateTime PrintDateTime() const { return m_printDateTime; }

    /// Writes the generated pages to a PDF file (vector text, embedded fonts).
    void writePdf(const QString &fileName) const;
    /// Prints the generated pages; shows the print dialog first when `withDialog`.
    /// Returns false when the user cancelled.
    bool printPages(bool withDialog);
    /// Prints pages [from, to] (1-based) on a printer the caller set up.
    void printPagesOn(QPrinter &printer, int from, int to) const;

    static void setPrintDialogHook(PrintDialogHook hook);

    // The viewer registers itself so that "Screen" output lands in it.
    void attachViewer(TppViewer *v);
    TppViewer *viewer() const;

signals:
    /// Emitted after every generation.
    void pagesGenerated();
    /// Emitted while generating, when page `index` (0-based) is complete.
    void pageGenerated(int index);

private:
    std::unique_ptr<PageSet> m_pages;
    const PageSet *m_generating = nullptr;
    QDateTime m_printDateTime;
    QPointer<TppViewer> m_viewer;
};

} // namespace report
