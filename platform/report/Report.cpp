/*
 * Runs a report and sends its pages to the screen, a printer or a PDF file. Print() picks the
 * device, and generate() has the engine fill a new page set that replaces the current one only on
 * success. The output methods then paint from that finished set through paintPage() and lay
 * nothing out again, so generate() has to come first. Problems are reported as exceptions, whereas
 * a cancelled print dialog is just a false result.
 */
#include "platform/report/Report.h"

#include "platform/report/Engine.h"
#include "platform/report/Viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <stdexcept>

namespace report {

namespace {

// One hook for the whole process, created on first use; setPrintDialogHook() assigns through the
// same reference that runPrintDialog() reads.
PrintDialogHook &dialogHook()
{
    static PrintDialogHook hook;
    return hook;
}

// Returns false when the user cancels. `from` and `to` must arrive holding the full range, because
// the built-in dialog changes them only when a page range was chosen.
bool runPrintDialog(QPrinter &printer, int pageCount, bool allowToFile, int &from, int &to)
{
    if (const PrintDialogHook &hook = dialogHook())
        return hook(printer, pageCount, allowToFile, from, to);
    QPrintDialog dlg(&printer);
    // With no pages the upper bound would be 0, below the lower one, hence the minimum of 1.
    dlg.setMinMax(1, std::max(1, pageCount));
    dlg.setFromTo(1, std::max(1, pageCount));
    QAbstractPrintDialog::PrintDialogOptions opts =
        QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintShowPageSize;
    if (allowToFile)
        opts |= QAbstractPrintDialog::PrintToFile;
    dlg.setOptions(opts);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    return true;
}

QPageLayout pageLayoutOf(const TppPrinterSetup &ps)
{
    QPageSize size;
    // The standard A4 size is used only when both name and dimensions agree; a sheet called "A4"
    // but 200 mm wide is passed on as a custom size.
    if (ps.PaperName.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0 &&
        qFuzzyCompare(ps.PaperWidth, 210.0) && qFuzzyCompare(ps.PaperHeight, 297.0))
        size = QPageSize(QPageSize::A4);
    else
        size = QPageSize(QSizeF(ps.PaperWidth, ps.PaperHeight), QPageSize::Millimeter, ps.PaperName);
    // Our page objects include the margins, so the device prints on the whole sheet.
    return QPageLayout(size, ps.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

TppCustomReport::TppCustomReport(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
    // Band names derive from the constructor's argument, so a report created as "Rep" has
    // "RepTitleBand"; renaming the report later does not rename them.
    m_title = new TppBand(this, BandKind::Title, name + QStringLiteral("TitleBand"));
    m_header = new TppBand(this, BandKind::Header, name + QStringLiteral("HeaderBand"));
    m_detail = new TppBand(this, BandKind::Detail, name + QStringLiteral("DetailBand"));
    m_footer = new TppBand(this, BandKind::Footer, name + QStringLiteral("FooterBand"));
    m_summary = new TppBand(this, BandKind::Summary, name + QStringLiteral("SummaryBand"));
}

TppCustomReport::~TppCustomReport() = default;

TppGroup *TppCustomReport::AddGroup(const QString &name, const QString &breakName)
{
    auto *g = new TppGroup(this, name, breakName);
    // The order of the calls sets the nesting, the first group being the outermost.
    m_groups.append(g);
    return g;
}

QObject *TppCustomReport::FindComponent(const QString &name) const
{
    // The report itself is tried first, then its children at every depth; names ignore case and
    // the first match wins.
    if (objectName().compare(name, Qt::CaseInsensitive) == 0)
        return const_cast<TppCustomReport *>(this);
    const QList<QObject *> all = findChildren<QObject *>();
    for (QObject *o : all)
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

// Lists objects in reading order, with group footers mirroring the headers: for groups A and B it
// goes header A, header B, detail, footer B, footer A. The summary comes before the page footer.
QList<TppComponent *> TppCustomReport::AllComponents() const
{
    QList<TppComponent *> out;
    auto add = [&](TppBand *b) { out += b->Objects(); };
    add(m_title);
    add(m_header);
    for (TppGroup *g : m_groups)
        add(g->HeaderBand());
    add(m_detail);
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        add((*it)->FooterBand());
    add(m_summary);
    add(m_footer);
    return out;
}

TppReport::TppReport(const QString &name, QObject *parent)
    : TppCustomReport(name, parent), m_pages(std::make_unique<PageSet>())
{
}

TppReport::~TppReport() = default;

QSizeF TppReport::paperSize() const
{
    const double w = PrinterSetup.PaperWidth, h = PrinterSetup.PaperHeight;
    // Orientation alone decides which side is the width: 210 x 297 in landscape gives 297 x 210,
    // and so does a setup already stored as 297 x 210.
    return PrinterSetup.Orientation == poLandscape ? QSizeF(std::max(w, h), std::min(w, h))
                                                   : QSizeF(std::min(w, h), std::max(w, h));
}

double TppReport::printableWidth() const
{
    return paperSize().width() - PrinterSetup.MarginLeft - PrinterSetup.MarginRight;
}

void TppReport::generate()
{
    // The run fills a local set, so m_pages keeps the earlier pages until the engine has finished.
    auto pages = std::make_unique<PageSet>();
    const QDateTime now = QDateTime::currentDateTime();
    Engine engine(*this, *pages, now);
    engine.onPageFinished = [this](int index) { emit pageGenerated(index); };
    // Handlers of pageGenerated run during the engine's run, when the new pages are reachable only
    // through this pointer. It must be reset on both ways out, as the local set does not stay
    // there.
    m_generating = pages.get();
    try {
        engine.run();
    } catch (...) {
        // A failed run leaves no pages: neither its own nor those of an earlier run, which no
        // longer match what was asked for.
        m_generating = nullptr;
        m_pages = std::make_unique<PageSet>();
        emit pagesGenerated(); // views drop what they showed of the failed run
        throw;
    }
    m_generating = nullptr;
    m_pages = std::move(pages);
    m_printDateTime = now;
    // Emitted last, so that listeners already find the new pages and their print time in place.
    emit pagesGenerated();
}

void TppReport::PrintToDevices()
{
    generate();
}

void TppReport::Print()
{
    const QString device = DeviceType.trimmed();
    if (device.compare(QLatin1String("Screen"), Qt::CaseInsensitive) == 0) {
        generate();
    } else if (device.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0) {
        generate();
        printPages(ShowPrintDialog);
    } else if (device.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0 ||
               device.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0) {
        // Checked before generating, so a missing file name costs no run and leaves the earlier
        // pages untouched.
        if (TextFileName.trimmed().isEmpty())
            throw std::runtime_error("Nome do arquivo PDF não informado");
        generate();
        writePdf(TextFileName);
    } else {
        throw std::runtime_error(
            QStringLiteral("Dispositivo de impressão desconhecido: %1").arg(DeviceType).toStdString());
    }
}

void TppReport::writePdf(const QString &fileName) const
{
    auto failed = [&](const QString &cause) {
        return std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                      .arg(QDir::toNativeSeparators(fileName), cause)
                                      .toStdString());
    };
    // The document goes to a temporary file beside the target, which replaces the target only
    // when every byte was written; a failure leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    {
        // This block destroys the painter and then the writer before the file is flushed and
        // measured below, so that neither can still write to it.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setTitle(PrinterSetup.DocumentName);
        writer.setCreator(QStringLiteral("rfluxocaixa"));
        writer.setPageLayout(pageLayoutOf(PrinterSetup));
        QPainter painter;
        if (!painter.begin(&writer))
            throw failed(file.error() != QFileDevice::NoError
                             ? file.errorString()
                             : QStringLiteral("o documento não pôde ser iniciado"));
        // Device units per millimetre, about 47.24 at 1200 dpi.
        const double k = writer.resolution() / 25.4;
        for (int i = 0; i < m_pages->pageCount(); ++i) {
            // The writer already starts on a first page; asking for one before page 0 would put a
            // blank sheet in front.
            if (i > 0)
                writer.newPage();
            paintPage(*m_pages, i, painter, k, writer.resolution());
        }
        if (!painter.end())
            throw failed(file.error() != QFileDevice::NoError
                             ? file.errorString()
                             : QStringLiteral("o documento não pôde ser concluído"));
    }
    // Buffered bytes must reach the file first, or the size comparison below would report a
    // shortfall that is not there.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw failed(file.errorString());
    // A write cut short by a full disk or a size limit is not always an error for the file
    // device: compare what reached the file with what was written.
    if (file.size() != file.pos())
        throw failed(QStringLiteral("apenas %1 de %2 bytes foram gravados (disco cheio?)")
                         .arg(file.size())
                         .arg(file.pos()));
    if (!file.commit())
        throw failed(file.errorString());
}

void TppReport::printPagesOn(QPrinter &printer, int from, int to) const
{
    // Page numbers are 1-based and clamped: 3 to 99 of a 5-page report prints 3 to 5, while 7 to 9
    // prints nothing and never starts a job.
    from = std::max(1, from);
    to = std::min(to, m_pages->pageCount());
    if (from > to)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Não foi possível iniciar a impressão");
    // The printer's coordinates start at its printable area; our pages start at the paper's corner.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    painter.translate(paper.left() - printable.left(), paper.top() - printable.top());
    const double dpi = printer.resolution();
    for (int i = from - 1; i < to; ++i) {
        if (i > from - 1)
            printer.newPage();
        paintPage(*m_pages, i, painter, dpi / 25.4, dpi);
    }
    painter.end();
}

bool TppReport::printPages(bool withDialog)
{
    QPrinter printer(QPrinter::HighResolution);
    // An empty name or "Default" leaves the printer that QPrinter chose itself.
    if (!PrinterSetup.PrinterName.isEmpty() &&
        PrinterSetup.PrinterName.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0)
        printer.setPrinterName(PrinterSetup.PrinterName);
    printer.setDocName(PrinterSetup.DocumentName);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(PrinterSetup));
    printer.setCopyCount(std::max(1, PrinterSetup.Copies));
    // The whole report is the default range, used as it is without a dialog.
    int from = 1, to = m_pages->pageCount();
    if (withDialog && !runPrintDialog(printer, m_pages->pageCount(), AllowPrintToFile, from, to))
        return false;
    // Tested after the dialog, because the user may have switched to another printer there.
    if (!printer.isValid())
        throw std::runtime_error("Nenhuma impressora disponível");
    printPagesOn(printer, from, to);
    return true;
}

void TppReport::attachViewer(TppViewer *v)
{
    m_viewer = v;
}

TppViewer *TppReport::viewer() const
{
    return m_viewer;
}

// Passing an empty hook brings the built-in dialog back.
void TppReport::setPrintDialogHook(PrintDialogHook hook)
{
    dialogHook() = std::move(hook);
}

} // namespace report
