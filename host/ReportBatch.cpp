/*
 * Turns command-line options into one unattended run of the library's report window.
 * readBatchOptions checks the options into a BatchRequest, and runReportBatch asks the library for
 * the modal window and works it from timers that fire while that call is running. One timer, the
 * driver, fills in the controls, starts the output and closes the window; the other, in
 * BoxAnswerer, answers whatever modal windows appear meanwhile. They share the answerer's
 * counters, from which a print run is judged, while workbook and PDF runs are judged by the sheet
 * and page counts they return.
 */
#include "host/ReportBatch.h"

#include "host/PluginLibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace host {

namespace {

const QString kWindowName = QStringLiteral("F_RFluxoCaixaDiarioRealizado");

QTextStream &err()
{
    // Shared by the messages of this file; each writer ends with Qt::endl, which flushes it, so
    // lines appear as they happen.
    static QTextStream stream(stderr);
    return stream;
}

QString oneLine(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a b", whereas replacing the bare newline first would
    // leave the carriage return behind.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

/// Answers the boxes and dialogs that the library shows while a batch run waits on it.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(bool acceptPrintDialog) : m_acceptPrint(acceptPrintDialog)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::look);
        // Polls every 20 ms. A timer still fires inside the event loop of a modal window, when the
        // code that opened it is waiting.
        m_timer.start(20);
    }

    // Counts the windows answered other than accepted print dialogs; a cancelled print dialog is
    // counted here too. runReportBatch compares both counters with their values from just before
    // the run.
    int boxes = 0;
    int printDialogsAccepted = 0;

private:
    void look()
    {
        // The report window is itself modal but belongs to the driver in runReportBatch, so it is
        // passed over here.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() == kWindowName || !modal->isVisible() || modal == m_answering)
            return;
        // Marks the window for as long as its answer runs, so that a nested call would not answer
        // it twice. The QPointer turns null if the window is deleted on the way.
        m_answering = modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++boxes;
            err() << box->windowTitle() << '\t' << oneLine(box->text()) << Qt::endl;
            // Without a default button the first one is pressed, and a box with no buttons at all
            // is closed, so that the run does not wait for a person.
            QAbstractButton *button = box->defaultButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                button->click();
            else
                box->close();
        } else if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
            if (m_acceptPrint) {
                ++printDialogsAccepted;
                dialog->accept();
            } else {
                ++boxes;
                err() << dialog->windowTitle() << '\t' << QStringLiteral("(cancelled)") << Qt::endl;
                dialog->reject();
            }
        } else {
            // Any other window of the library (the error window): its title and its texts.
            ++boxes;
            // Hidden labels and memos are left out, so the line reports what a person would have
            // seen.
            QStringList texts;
            for (QLabel *label : modal->findChildren<QLabel *>())
                if (label->isVisibleTo(modal) && !label->text().trimmed().isEmpty())
                    texts << oneLine(label->text());
            for (QPlainTextEdit *memo : modal->findChildren<QPlainTextEdit *>())
                if (memo->isVisibleTo(modal) && !memo->toPlainText().trimmed().isEmpty())
                    texts << oneLine(memo->toPlainText());
            err() << modal->windowTitle() << '\t' << texts.join(QLatin1Char(' ')) << Qt::endl;
            modal->close();
        }
        m_answering = nullptr;
    }

    QTimer m_timer;
    QPointer<QWidget> m_answering;
    bool m_acceptPrint;
};

// The window is found by its object name among the visible top-level widgets; null means that it
// is not shown yet, and the driver tries again at its next tick.
QWidget *reportWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == kWindowName && w->isVisible())
            return w;
    return nullptr;
}

bool setControl(QWidget *window, const char *name, const char *property, const QVariant &value)
{
    // setProperty returns false for a property the control does not declare, so a wrong property
    // name is reported just like a missing control.
    QObject *control = window->findChild<QObject *>(QString::fromLatin1(name));
    if (!control || !control->setProperty(property, value)) {
        err() << QStringLiteral("rfc-host: the report window has no control %1 with a %2 value")
                     .arg(QString::fromLatin1(name), QString::fromLatin1(property))
              << Qt::endl;
        return false;
    }
    return true;
}

// Has three outcomes: an empty string when the option is absent, the trimmed text when it is a
// real date, and nothing, with `error` set, when it is not. 31/02/2024 has the right form but is
// refused, since there is no such day.
std::optional<QString> dateOption(const QCommandLineParser &parser, const QString &name, QString *error)
{
    if (!parser.isSet(name))
        return QString();
    const QString text = parser.value(name).trimmed();
    if (!QDate::fromString(text, QStringLiteral("dd/MM/yyyy")).isValid()) {
        *error = QStringLiteral("--%1 must be a date dd/mm/yyyy, not \"%2\"").arg(name, text);
        return std::nullopt;
    }
    return text;
}

} // namespace

void addBatchOptions(QCommandLineParser &parser)
{
    // Entries with a third string take a value and the others are plain switches. The names are
    // repeated as text in readBatchOptions, so a rename has to be made in both places.
    parser.addOptions({
        {QStringLiteral("from"), QStringLiteral("Batch: start of the period (dd/mm/yyyy)."),
         QStringLiteral("date")},
        {QStringLiteral("to"), QStringLiteral("Batch: end of the period (dd/mm/yyyy)."),
         QStringLiteral("date")},
        {QStringLiteral("base"), QStringLiteral("Batch: base date (dd/mm/yyyy)."), QStringLiteral("date")},
        {QStringLiteral("companies"), QStringLiteral("Batch: company codes, comma-separated (e.g. 1,3)."),
         QStringLiteral("codes")},
        {QStringLiteral("local-company"), QStringLiteral("Batch: local company code (0: all)."),
         QStringLiteral("code")},
        {QStringLiteral("kind"), QStringLiteral("Batch: kind of movement (\"Espécie\")."),
         QStringLiteral("text")},
        {QStringLiteral("layout"), QStringLiteral("Batch: sintetico or analitico."), QStringLiteral("name")},
        {QStringLiteral("by-date"),
         QStringLiteral("Batch: print the day columns (\"Visualiza Valores por Data\").")},
        {QStringLiteral("pdf"), QStringLiteral("Batch: PDF file to write (default: fluxo-caixa.pdf here)."),
         QStringLiteral("file")},
        {QStringLiteral("print"),
         QStringLiteral("Batch: print on the default printer instead of writing a PDF.")},
        {QStringLiteral("conferencia"),
         QStringLiteral("Batch: daily balance check (\"Conferência de saldos\").")},
        {QStringLiteral("grafico"), QStringLiteral("Batch: balance chart page (\"Gráfico do saldo\").")},
        {QStringLiteral("xlsx"),
         QStringLiteral("Batch: write the report's grid as a workbook (\"Planilha do relatório\"), "
                        "instead of the PDF unless --pdf is given too."),
         QStringLiteral("file")},
        {QStringLiteral("whole-period"),
         QStringLiteral("Batch, with --xlsx: one sheet for the whole period with a column per day, "
                        "instead of one sheet per block.")},
    });
}

std::optional<BatchRequest> readBatchOptions(const QCommandLineParser &parser, QString *error)
{
    BatchRequest r;
    // Each name is paired with the field it fills. The first bad date ends the reading, with its
    // message in `error`.
    for (auto [name, field] :
         {std::pair{"from", &r.from}, std::pair{"to", &r.to}, std::pair{"base", &r.base}}) {
        const auto value = dateOption(parser, QString::fromLatin1(name), error);
        if (!value)
            return std::nullopt;
        *field = *value;
    }
    if (parser.isSet(QStringLiteral("companies"))) {
        // Both "1,3" and "1, 3" give the codes 1 and 3, and an empty part as in "1,,3" is dropped.
        // The codes are not checked to be numbers.
        for (const QString &code :
             parser.value(QStringLiteral("companies")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            r.companies << code.trimmed();
    }
    if (parser.isSet(QStringLiteral("local-company"))) {
        bool ok = false;
        const qint64 code = parser.value(QStringLiteral("local-company")).toLongLong(&ok);
        if (!ok) {
            *error = QStringLiteral("--local-company must be a whole number");
            return std::nullopt;
        }
        // Stored even when it is 0, which is a real choice (all) and differs from leaving the
        // option out.
        r.localCompany = code;
    }
    if (parser.isSet(QStringLiteral("kind")))
        r.kind = parser.value(QStringLiteral("kind"));
    if (parser.isSet(QStringLiteral("layout"))) {
        // Lowered first, so "Sintetico" is accepted as well. The numbers are the item indexes that
        // runReportBatch sets on the radio group.
        const QString layout = parser.value(QStringLiteral("layout")).toLower();
        if (layout == QLatin1String("sintetico"))
            r.layout = 0;
        else if (layout == QLatin1String("analitico"))
            r.layout = 1;
        else {
            *error = QStringLiteral("--layout must be sintetico or analitico");
            return std::nullopt;
        }
    }
    r.byDate = parser.isSet(QStringLiteral("by-date"));
    r.print = parser.isSet(QStringLiteral("print"));
    r.balanceCheck = parser.isSet(QStringLiteral("conferencia"));
    r.balanceChart = parser.isSet(QStringLiteral("grafico"));
    r.pdfGiven = parser.isSet(QStringLiteral("pdf"));
    // Made absolute against the folder current at this moment, so a later change of folder does
    // not move the output, and the closing message shows the full path.
    if (parser.isSet(QStringLiteral("xlsx")))
        r.xlsx = QDir::current().absoluteFilePath(parser.value(QStringLiteral("xlsx")));
    r.wholePeriod = parser.isSet(QStringLiteral("whole-period"));
    // Relies on r.xlsx having been filled just above.
    if (r.wholePeriod && r.xlsx.isEmpty()) {
        *error = QStringLiteral("--whole-period needs --xlsx");
        return std::nullopt;
    }
    if (r.print && !r.xlsx.isEmpty()) {
        *error = QStringLiteral("--xlsx and --print cannot be used together");
        return std::nullopt;
    }
    r.pdf = QDir::current().absoluteFilePath(parser.isSet(QStringLiteral("pdf"))
                                                 ? parser.value(QStringLiteral("pdf"))
                                                 : QStringLiteral("fluxo-caixa.pdf"));
    return r;
}

int runReportBatch(const PluginLibrary &library, const BatchRequest &request)
{
    BoxAnswerer answerer(request.print);
    bool driven = false;
    bool controlsSet = true;
    int pages = 0;
    int sheets = 0;
    // With neither option the PDF is written; with --xlsx alone it is not; with --xlsx and --pdf
    // both files are.
    const bool writePdf = request.xlsx.isEmpty() || request.pdfGiven;
    int boxesBefore = 0;
    int dialogsBefore = 0;

    QTimer driver;
    // Runs inside the library call below, as nothing else here processes events. The locals it
    // captures by reference outlive it, because the timer is declared after them and so is
    // destroyed first.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *window = reportWindow();
        // Waits until the report window is the active modal one; a box lying over it at the start
        // is left for the answerer to clear first.
        if (driven || !window || QApplication::activeModalWidget() != window)
            return;
        // Set and stopped before any work, since the run may process events itself and must not be
        // started a second time.
        driven = true;
        driver.stop();
        // The run may destroy the window, in which case it must not be closed at the end.
        QPointer<QWidget> guard(window);
        // Each setting is tried even after one has failed, because &= evaluates its right side
        // regardless, so one run reports all the missing controls. A single failure still keeps
        // the report from starting.
        if (!request.from.isEmpty())
            controlsSet &= setControl(window, "TavrinDateTimeEdit1", "text", request.from);
        if (!request.to.isEmpty())
            controlsSet &= setControl(window, "TavrinDateTimeEdit3", "text", request.to);
        if (!request.base.isEmpty())
            controlsSet &= setControl(window, "TavrinDateTimeEdit2", "text", request.base);
        if (!request.companies.isEmpty())
            controlsSet &=
                setControl(window, "mmEmpresa", "plainText", request.companies.join(QLatin1Char('\n')));
        // Tests whether a value is present, not whether it is nonzero, so company 0 is passed on;
        // the same goes for layout 0 below.
        if (request.localCompany)
            controlsSet &= setControl(window, "DBLookupComboBox2", "keyValue", *request.localCompany);
        if (request.layout)
            controlsSet &= setControl(window, "TavrinRadioGroup1", "itemIndex", *request.layout);
        if (request.byDate)
            controlsSet &= setControl(window, "cbVisualizaValoresPorData", "checked", true);
        if (request.balanceCheck)
            controlsSet &= setControl(window, "cbConferenciaSaldos", "checked", true);
        if (request.balanceChart)
            controlsSet &= setControl(window, "cbGraficoSaldo", "checked", true);
        if (request.kind) {
            controlsSet &= setControl(window, "edEspecie", "text", *request.kind);
            // Typed by a user, the kind is checked when the focus leaves it, as the run starts.
            if (auto *edit = window->findChild<QWidget *>(QStringLiteral("edEspecie"))) {
                window->activateWindow();
                edit->setFocus();
            }
        }
        // Taken after the controls are set, so that boxes shown while the window opened do not
        // make a good print run look failed.
        boxesBefore = answerer.boxes;
        dialogsBefore = answerer.printDialogsAccepted;
        if (controlsSet) {
            if (request.print) {
                if (auto *button = window->findChild<QAbstractButton *>(QStringLiteral("B_Imprime")))
                    button->click();
            } else {
                // The methods are called by name because the host has no declaration of the
                // window's class. A direct connection fills in the result before the call returns;
                // if no such method is found, the count stays 0 and is reported as a failure.
                if (!request.xlsx.isEmpty())
                    QMetaObject::invokeMethod(window, "runToXlsx", Qt::DirectConnection,
                                              Q_RETURN_ARG(int, sheets), Q_ARG(QString, request.xlsx),
                                              Q_ARG(bool, request.wholePeriod));
                // When a workbook was asked for and gave no sheets, the PDF is skipped too.
                if (writePdf && (request.xlsx.isEmpty() || sheets > 0))
                    QMetaObject::invokeMethod(window, "runToPdf", Qt::DirectConnection,
                                              Q_RETURN_ARG(int, pages), Q_ARG(QString, request.pdf));
            }
        }
        // Closed even when a control failed or nothing was written, so that the modal call is not
        // left waiting for a person.
        if (guard)
            guard->close();
    });
    driver.start(20);

    try {
        library.Ex_RFluxoCaixaDiarioRealizado(true);
    } catch (const std::exception &e) {
        err() << QStringLiteral("rfc-host: ") << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    QTextStream out(stdout);
    // The library call came back without the driver ever finding the window, so no output was
    // attempted.
    if (!driven) {
        out << QStringLiteral("report not run: the report window was not shown") << Qt::endl;
        return 1;
    }
    if (!controlsSet)
        return 1;
    if (request.print) {
        // The button gives no result, so success is inferred: a print dialog was accepted and no
        // other box appeared since the snapshot. One accepted dialog followed by one message box
        // therefore counts as not printed.
        const bool printed = answerer.printDialogsAccepted > dialogsBefore && answerer.boxes == boxesBefore;
        if (!printed) {
            out << QStringLiteral("report not printed") << Qt::endl;
            return 1;
        }
        out << QStringLiteral("report printed") << Qt::endl;
        return 0;
    }
    if (!request.xlsx.isEmpty()) {
        // Still 0 when the call failed or was never made.
        if (sheets <= 0) {
            out << QStringLiteral("workbook not written") << Qt::endl;
            return 1;
        }
        out << QStringLiteral("workbook written: %1 (%2 sheets)").arg(request.xlsx).arg(sheets) << Qt::endl;
        if (!writePdf)
            return 0;
    }
    // Reached after a good workbook too when --pdf was given: 3 sheets but 0 pages prints both
    // lines, "workbook written" and "report not written", and returns 1.
    if (pages <= 0) {
        out << QStringLiteral("report not written") << Qt::endl;
        return 1;
    }
    out << QStringLiteral("report written: %1 (%2 pages)").arg(request.pdf).arg(pages) << Qt::endl;
    return 0;
}

} // namespace host
