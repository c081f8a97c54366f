/*
 * Exports queries and reports to real files in a temporary folder and reads them back to check
 * cells, formats, PDF text and leftover files. ExportFixture supplies the database, the print
 * window and fixed separators; ExportDialogFixture adds a way to drive the modal export dialog
 * from a timer while the exporting call is blocked. Message boxes are answered by a scoped Dialogs
 * object, which must exist before the export starts and records what was asked. Uncaught
 * exceptions go to the fixture's failures list instead, so the tests can tell a message box from
 * an exception that reached the application. Global settings changed for a test are restored in
 * TearDown.
 */
#include "forms/C_Print_Form5.h"
#include "forms/ReportWorkbook.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/db/Database.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/lang/Dispatcher.h"
#include "platform/report/Band.h"
#include "platform/report/Components.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SaveDialog.h"
#include "platform/xlsx/Workbook.h"
#include "suitedb/Database.h"
#include "tests/support/ReadXlsx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using testsupport::readXlsx;

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with known non-empty contents.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // In a helper, ASSERT returns from the helper alone; the calling test goes on, marked as
    // failed. The file is flushed and closed when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Hidden entries are included so that lock files and temporary leftovers show up in the
// comparisons, and sorting by name makes the lists comparable.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Needs the pdftotext program on the path; the dash sends its text to standard output. If it
// cannot start, the result is empty and the callers' contains checks fail.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Message boxes answered by the test: every one is recorded, questions get `answer`.
struct Dialogs
{
    // The lambda reads the member through this because the constructor's parameter has the same
    // name. Since the member is read at the time of the question, a test can change the answer
    // between two boxes.
    explicit Dialogs(int answer = ui::mrNo)
        : responder([this](const ui::DialogRequest &r) {
              seen << r.text;
              // A box that offers Yes is treated as a question; a plain notice gets OK, whatever
              // the answer is set to.
              return (r.buttons & ui::mbYes) ? this->answer : int(ui::mrOk);
          }),
          answer(answer)
    {
    }
    bool any(const QString &part) const
    {
        return std::any_of(seen.cbegin(), seen.cend(), [&](const QString &t) { return t.contains(part); });
    }
    ui::ScopedDialogResponder responder;
    int answer;
    QStringList seen;
};

const QString kDone = QStringLiteral("Exportação concluída!");
const QString kOverwrite = QStringLiteral("Deseja sobrescrever o arquivo existente?");
const QString kExported = QStringLiteral("Relatório exportado com sucesso");
const QString kFailed = QStringLiteral("Erro ao Gerar Arquivo!");

// Holds what an export needs, and cleans it up. Output goes to a temporary folder that is removed
// with the fixture, so each test starts with an empty one.
class ExportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        suite = suitedb::Database::createInMemory();
        suite->addUser(QStringLiteral("TESTE"), QStringLiteral("pw-teste"), true);
        connection.setDriver(std::make_shared<db::SuiteDbDriver>(suite));
        connection.setDatabaseName(QStringLiteral("Data_Base_Exporta"));
        connection.Params().Assign({QStringLiteral("USER NAME=TESTE"), QStringLiteral("PASSWORD=pw-teste")});
        ui::Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { failures << QString::fromUtf8(e.what()); });
        window = ui::Application::instance()->CreateForm<TF_Print_Form5>();
        // The users' separators; and no office program is started by a test.
        previousSeparator = db::formatSettings().decimalSeparator;
        // This setting is global to the process. The expected text "1234,50" and the reading of
        // "12,5" as 12.5 both depend on the comma.
        db::formatSettings().decimalSeparator = QLatin1Char(',');
        // Some tests answer Yes to viewing the spreadsheet; with a program path that does not
        // exist, that answer opens nothing on the test machine.
        qputenv("RFC_OFFICE_PROGRAM", "/nonexistent/office");
    }
    void TearDown() override
    {
        db::formatSettings().decimalSeparator = previousSeparator;
        qunsetenv("RFC_OFFICE_PROGRAM");
        ui::Application::instance()->setOnException(nullptr);
        // The guarded pointer becomes null if the window was already destroyed, and deleting null
        // does nothing.
        delete window.data();
        // A test's responder may capture its local variables, which are gone by now, so it must
        // not remain installed for the next test.
        ui::TSaveDialog::setResponder(nullptr);
    }

    // A query on the test database; `types` declare the fields as design-time fields do.
    std::unique_ptr<db::Query> open(const QString &sql,
                                    const QList<QPair<QString, db::FieldType>> &types = {})
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(connection.DatabaseName());
        q->SQL().setText(sql);
        // The database's own column types would not tell a date or a currency from a plain number,
        // so the kinds are declared before the query opens.
        for (const auto &[name, type] : types)
            q->declareField(name, type);
        q->Open();
        return q;
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    std::shared_ptr<suitedb::Database> suite;
    db::Database connection;
    QTemporaryDir dir;
    QPointer<TF_Print_Form5> window;
    QStringList failures;
    QChar previousSeparator;
};

TEST_F(ExportFixture, Excel2WritesEachKindOfFieldNullsAsEmptyCellsAndOddTexts)
{
    // Dates are day numbers here: 45291 is 31/12/2023, and the fraction .5208333333 of 24 hours is
    // 12.5 hours, so DT becomes 12:30:00. The second row is null in every column.
    auto q = open(QStringLiteral("select 1.5 as F, 42 as I, 45291 as D, 45291.5208333333 as DT, "
                                 "'Relatório <&> \"x\" 😀' as T, 1234.5 as C, '007' as TN from dual "
                                 "union all select null, null, null, null, null, null, null from dual"),
                  {{"F", db::FieldType::Float},
                   {"I", db::FieldType::Integer},
                   {"D", db::FieldType::Date},
                   {"DT", db::FieldType::DateTime},
                   {"T", db::FieldType::String},
                   {"C", db::FieldType::Currency},
                   {"TN", db::FieldType::String}});
    // The header must come from the display label and not from the field name, as the last case
    // below checks.
    q->FieldByName("TN").setDisplayLabel(QStringLiteral("Número #%"));
    Dialogs dialogs(ui::mrNo);
    ASSERT_TRUE(window->exportar_excel2(q.get(), path("kinds.xlsx")));
    EXPECT_TRUE(q->Eof()); // left after its last row
    EXPECT_TRUE(dialogs.any(kDone));

    const auto sheets = readXlsx(path("kinds.xlsx"));
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].name, "Relatório");
    EXPECT_TRUE(sheets[1].cells.isEmpty());
    // Row 0 holds the headers, row 1 the values and row 2 would hold the nulls; format is the
    // cell's number format, which is what makes a stored number show as a date.
    struct Case
    {
        int column;
        QString header, type;
        QVariant value;
        QString format;
    };
    const Case cases[] = {
        {0, "F", "n", 1.5, "General"},
        {1, "I", "n", 42.0, "General"},
        {2, "D", "d", "2023-12-31T00:00:00", "dd/mm/yyyy"},
        {3, "DT", "d", "2023-12-31T12:30:00", "dd/mm/yyyy hh:mm:ss"},
        {4, "T", "s", "Relatório <&> \"x\" 😀", "General"},
        {5, "C", "s", "1234,50", "General"}, // currency as its display text
        {6, "Número #%", "s", "007", "General"},
    };
    const auto &s = sheets[0];
    for (const Case &c : cases) {
        ASSERT_NE(s.cell(0, c.column), nullptr) << c.column;
        EXPECT_EQ(s.cell(0, c.column)->value, c.header);
        const testsupport::XlsxCell *cell = s.cell(1, c.column);
        ASSERT_NE(cell, nullptr) << c.header.toStdString();
        EXPECT_EQ(cell->type, c.type) << c.header.toStdString();
        EXPECT_EQ(cell->value, c.value) << c.header.toStdString();
        EXPECT_EQ(cell->format, c.format) << c.header.toStdString();
        // A null must leave no cell at all, not an empty string or a zero.
        EXPECT_EQ(s.cell(2, c.column), nullptr) << "NULL in " << c.header.toStdString();
    }
    // With no cells written for the null record, the sheet counts the header and one data row.
    EXPECT_EQ(s.rowCount(), 2);
}

// The first export has three columns and one row, six cells with the header; the second has one
// column and no rows. Anything kept in the window's workbook between calls would raise the second
// file's count above one.
TEST_F(ExportFixture, Excel2TwiceOnOneWindowLeavesNothingOfTheFirstInTheSecond)
{
    Dialogs dialogs(ui::mrNo);
    auto first = open(QStringLiteral("select 1 as A, 'x' as B, 2 as C from dual"));
    ASSERT_TRUE(window->exportar_excel2(first.get(), path("first.xlsx")));
    auto second = open(QStringLiteral("select 'y' as Z from dual where 1 = 0"));
    ASSERT_TRUE(window->exportar_excel2(second.get(), path("second.xlsx")));

    const auto sheets = readXlsx(path("second.xlsx"));
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].name, "Relatório");
    EXPECT_EQ(sheets[1].name, "Sheet2");
    ASSERT_EQ(sheets[0].cells.size(), 1); // the header only
    EXPECT_EQ(sheets[0].cell(0, 0)->value, "Z");
    EXPECT_EQ(readXlsx(path("first.xlsx"))[0].cells.size(), 6);
}

// Each refusal must return false, name its cause in a box, and leave the folder and the old file
// exactly as they were.
TEST_F(ExportFixture, Excel2FailuresAreToldWithTheirCauseAndWriteNothing)
{
    writeFile(path("plain.txt"), "x");
    writeFile(path("old.xlsx"), "old");
    // An office program leaves a lock file with this naming pattern beside a document it has open;
    // here it stands for aberto.xlsx being in use, although that document itself does not exist.
    writeFile(path(".~lock.aberto.xlsx#"), "lock");
    auto q = open(QStringLiteral("select 1 as A from dual"));
    db::Query closed;
    struct Case
    {
        const char *name;
        db::Query *query;
        QString target;
        int answer;
        QString message;
    };
    // The error cases answer Yes, so their refusal cannot come from a declined question; the last
    // case alone relies on No.
    const Case cases[] = {
        {"missing folder", q.get(), path("nada/a.xlsx"), ui::mrYes, "não existe"},
        {"path under a file", q.get(), path("plain.txt/a.xlsx"), ui::mrYes, "não é uma pasta"},
        {"open in another program", q.get(), path("aberto.xlsx"), ui::mrYes, "aberto em outro programa"},
        {"no query", nullptr, path("a.xlsx"), ui::mrYes, "consulta não está aberta"},
        {"closed query", &closed, path("a.xlsx"), ui::mrYes, "consulta não está aberta"},
        {"No to replacing", q.get(), path("old.xlsx"), ui::mrNo, kOverwrite},
    };
    // Taken after the setup files are written, so a later difference means that an attempt left
    // something behind or removed something.
    const QStringList before = entries(dir.path());
    for (const Case &c : cases) {
        Dialogs dialogs(c.answer);
        EXPECT_FALSE(window->exportar_excel2(c.query, c.target)) << c.name;
        EXPECT_TRUE(dialogs.any(c.message)) << c.name << ": " << dialogs.seen.join(" | ").toStdString();
        EXPECT_FALSE(dialogs.any(kDone)) << c.name;
        EXPECT_EQ(entries(dir.path()), before) << c.name;
        EXPECT_EQ(contents(path("old.xlsx")), "old") << c.name;
    }
    // The failure message names the cause after the fixed text.
    Dialogs dialogs;
    window->exportar_excel2(q.get(), path("nada/a.xlsx"));
    // One box, not two: the cause is part of the same message. The ASSERT also guards the index
    // below.
    ASSERT_EQ(dialogs.seen.size(), 1);
    EXPECT_TRUE(dialogs.seen[0].startsWith(kFailed +
                                           " Por favor verifique se esta instalado o programa: Office ou "
                                           "OpenOffice.\r\nA pasta"));
    // Yes replaces the file.
    Dialogs yes(ui::mrYes);
    EXPECT_TRUE(window->exportar_excel2(q.get(), path("old.xlsx")));
    EXPECT_EQ(readXlsx(path("old.xlsx"))[0].cell(1, 0)->value, 1.0);
    EXPECT_TRUE(failures.isEmpty());
}

// A one-page report with a title line.
struct TitleReport
{
    TitleReport() : pipeline(QStringList{"LINHA"})
    {
        pipeline.addRow({QVariant(QStringLiteral("Linha exportada"))});
        report.setDataPipeline(&pipeline);
        report.HeaderBand()->Height = 12;
        auto *title = report.HeaderBand()->add<report::TppLabel>("ppLabelTitulo");
        title->Caption = QStringLiteral("Fluxo exportado");
        title->Width = 120;
        title->Height = 8;
    }
    // The report keeps a pointer to the pipeline. Members are destroyed in reverse order, so the
    // pipeline must be declared first to outlive the report.
    report::MemoryPipeline pipeline;
    report::TppReport report;
};

TEST_F(ExportFixture, PdfIsWrittenWholeAndNoKeepsTheOldFile)
{
    TitleReport data;
    {
        // The inner blocks limit how long each responder is installed, so the next one starts with
        // its own answer and an empty record.
        Dialogs dialogs;
        window->exportar_pdf(&data.report, path("rel.pdf"));
        EXPECT_EQ(dialogs.seen, QStringList{kExported});
    }
    EXPECT_TRUE(pdfText(path("rel.pdf")).contains("Fluxo exportado"));
    // The export works by setting these properties on the caller's report, and they remain set
    // afterwards.
    EXPECT_EQ(data.report.DeviceType, "PDFFile");
    EXPECT_EQ(data.report.TextFileName, path("rel.pdf"));
    EXPECT_FALSE(data.report.ShowPrintDialog);

    writeFile(path("old.pdf"), "old");
    {
        Dialogs no(ui::mrNo);
        window->exportar_pdf(&data.report, path("old.pdf"));
        EXPECT_TRUE(no.any(kOverwrite));
        EXPECT_FALSE(no.any(kExported));
    }
    // Answering No must leave the original bytes, which shows that the file is not opened for
    // writing before the question is settled.
    EXPECT_EQ(contents(path("old.pdf")), "old");
    {
        Dialogs yes(ui::mrYes);
        window->exportar_pdf(&data.report, path("old.pdf"));
        EXPECT_TRUE(yes.any(kExported));
    }
    EXPECT_TRUE(pdfText(path("old.pdf")).contains("Fluxo exportado"));
    // Exactly two names, hidden ones included, so no temporary file remains from the writes or
    // from the declined one.
    EXPECT_EQ(entries(dir.path()), (QStringList{"old.pdf", "rel.pdf"}));
}

TEST_F(ExportFixture, ExcelThroughTheSpreadsheetObject)
{
    // The values are strings in the query. VALOR and DIA look like a number and a date, so that
    // the conversion done on export can be checked.
    auto q = open(QStringLiteral("select 'Código' as CODIGO, '12,5' as VALOR, '31/12/2023' as DIA, "
                                 "'texto comprido demais' as NOME from dual"));
    // The column count 0 means all fields. With four fields, 2 writes the first two, while 5 and
    // -1 are out of range and must throw before a file appears.
    struct Case
    {
        const char *name;
        int columns;
        int written; // columns in the workbook; -1: refused before anything starts
    };
    const Case cases[] = {
        {"all", 0, 4}, {"first two", 2, 2}, {"more than the fields", 5, -1}, {"negative", -1, -1}};
    for (const Case &c : cases) {
        // The column count in the name gives each case its own file, so no case meets an overwrite
        // question.
        const QString target = path(QStringLiteral("excel-%1.xlsx").arg(c.columns));
        Dialogs dialogs;
        if (c.written < 0) {
            EXPECT_THROW(window->exportar_excel(q.get(), target, c.columns), std::runtime_error) << c.name;
            EXPECT_FALSE(QFile::exists(target)) << c.name;
            continue;
        }
        window->exportar_excel(q.get(), target, c.columns);
        EXPECT_EQ(dialogs.seen, QStringList{kExported}) << c.name;
        const auto s = readXlsx(target)[0];
        EXPECT_EQ(s.rowCount(), 2) << c.name;
        // The last expected column carries its field name and the one after it has no header,
        // which pins the number of columns from both sides.
        EXPECT_EQ(s.cell(0, c.written - 1)->value, q->Fields(c.written - 1).FieldName()) << c.name;
        EXPECT_EQ(s.cell(0, c.written), nullptr) << c.name;
        EXPECT_EQ(s.cell(1, 0)->value, "Código");
        if (c.written == 4) {
            EXPECT_EQ(s.cell(1, 1)->type, "n"); // the text read as a number
            EXPECT_EQ(s.cell(1, 1)->value, 12.5);
            EXPECT_EQ(s.cell(1, 2)->type, "d"); // and as a date
            // Widths follow the longest text: the value's length + 5.
            EXPECT_NEAR(s.widths.value(3), QStringLiteral("texto comprido demais").size() + 5, 1);
        }
    }
    // No rows still gives the header.
    auto none = open(QStringLiteral("select 1 as A, 2 as B from dual where 1 = 0"));
    Dialogs dialogs;
    window->exportar_excel(none.get(), path("none.xlsx"), 0);
    const auto s = readXlsx(path("none.xlsx"))[0];
    // Two cells are the headers A and B; an empty result is a valid export and not an error.
    EXPECT_EQ(s.cells.size(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class ExportDialogFixture : public ExportFixture
{
protected:
    // Opens the dialog the way the report window does and lets `steps` act while it is shown.
    void runDialog(db::Query *query, report::TppReport *report,
                   std::function<void(TF_RelatorioExportar &)> steps, TReportWorkbook *planilha = nullptr)
    {
        // Set once the steps start. Without it, a dialog that failed to open would let a test pass
        // with none of its checks made.
        bool ran = false;
        // The dialog's creation already lets waiting events run, so wait until it is shown.
        QTimer poll;
        poll.setInterval(20);
        // The export call below does not return while the dialog is open, so the steps must run
        // from a timer inside the dialog's own event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TF_RelatorioExportar *dialog = F_RelatorioExportar;
            // The dialog's global pointer can be set before the dialog is ready for input; the
            // timer keeps trying until it is visible and modal.
            if (!dialog || !dialog->isVisible() || !dialog->IsModal())
                return;
            // Stopped before the steps, because they process events themselves and another tick
            // would run them a second time inside the first.
            poll.stop();
            if (QTest::qWaitForWindowActive(dialog)) {
                ran = true;
                steps(*dialog);
            }
            // The pointer is read again since a step such as Esc may have ended the dialog.
            // Closing it here even when activation failed keeps the test from hanging.
            if (F_RelatorioExportar)
                F_RelatorioExportar->Close();
        });
        poll.start();
        // The 3 is the report's column total, which the dialog exposes as NumeroTotalColunas.
        window->exportar_relatorio(query, report, 3, planilha);
        EXPECT_TRUE(ran);
        EXPECT_EQ(F_RelatorioExportar, nullptr);
        EXPECT_EQ(F_Print_Form5, nullptr);
        // Looks for windows left alive without a global pointer to them: no export dialog may
        // remain, and no print window other than the fixture's own.
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TF_RelatorioExportar *>(w) ||
                         (w != window && qobject_cast<TF_Print_Form5 *>(w)));
    }
    static void typePath(TF_RelatorioExportar &d, const QString &text)
    {
        d.caminho->setFocus();
        // Selecting first makes the typed text replace the old. An empty text sends no keys, so
        // the field then keeps what it had.
        d.caminho->selectAll();
        QTest::keyClicks(d.caminho, text);
    }
    // "&Salvar" shares its letter with the inherited "&Sair", so Alt+S is ambiguous: the mouse.
    static void salvar(TF_RelatorioExportar &d) { QTest::mouseClick(d.B_Localiza, Qt::LeftButton); }
};

TEST_F(ExportDialogFixture, EmptyOrBlankPathIsRefusedAndTheFocusGoesToThePath)
{
    auto q = open(QStringLiteral("select 1 as A from dual"));
    Dialogs dialogs;
    runDialog(q.get(), nullptr, [&](TF_RelatorioExportar &d) {
        EXPECT_EQ(d.Caption(), "Exportar");
        EXPECT_EQ(d.cxComboFormaExportar->currentText(), "Excel");
        EXPECT_EQ(d.NumeroTotalColunas, 3);
        // The empty case must come first: it types nothing and relies on the path still being
        // empty from the dialog's opening. The second case types three spaces, which must be
        // refused just the same.
        for (const QString &blank : {QString(), QStringLiteral("   ")}) {
            typePath(d, blank);
            QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
            EXPECT_EQ(QApplication::focusWidget(), d.caminho);
        }
    });
    // One message per blank path and nothing else, so neither attempt went on to the export.
    EXPECT_EQ(dialogs.seen,
              QStringList(2, "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST_F(ExportDialogFixture, BothFormatsByKeysAndMouseTwiceThenEsc)
{
    auto q = open(QStringLiteral("select 7 as A from dual"));
    TitleReport data;
    QStringList proposedExtensions;
    // Stands in for the user's choice of file. It returns names without an extension, so the
    // extension seen later in the path field must have been added by the code under test.
    ui::TSaveDialog::setResponder([&](const ui::TSaveDialog &dialog, QString &chosen) {
        proposedExtensions << dialog.DefaultExt;
        chosen = path(dialog.DefaultExt == "pdf" ? "escolhido" : "planilha");
        return true;
    });
    Dialogs dialogs(ui::mrYes);
    runDialog(q.get(), &data.report, [&](TF_RelatorioExportar &d) {
        // Excel, the file chosen in the save dialog, saved twice (the second time replaces it).
        QTest::mouseClick(d.b_arquivo, Qt::LeftButton);
        EXPECT_EQ(d.caminho->text(), path("planilha.xlsx"));
        salvar(d);
        salvar(d);
        // PDF chosen by keys; the save dialog proposes ".pdf" and it is not doubled.
        d.cxComboFormaExportar->setFocus();
        // One step down moves from Excel, the initial choice, to PDF.
        QTest::keyClick(d.cxComboFormaExportar, Qt::Key_Down);
        EXPECT_EQ(d.cxComboFormaExportar->currentText(), "PDF");
        QTest::mouseClick(d.b_arquivo, Qt::LeftButton);
        EXPECT_EQ(d.caminho->text(), path("escolhido.pdf"));
        salvar(d);
        // A typed name gets ".pdf" only when it lacks it, in any case.
        typePath(d, path("digitado"));
        salvar(d);
        typePath(d, path("MAIUSCULO.PDF"));
        salvar(d);
        EXPECT_TRUE(d.isVisible()); // the dialog stays open after each export
        // "&Salvar" took the focus from every control: the key goes to the window itself.
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        // Checked beforehand so that the cancel result below can be put down to the Esc key.
        ASSERT_EQ(d.ModalResult(), ui::mrNone);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.ModalResult(), ui::mrCancel); // Esc ended the dialog
    });
    // The save dialog is opened once per format; typed paths do not go through it.
    EXPECT_EQ(proposedExtensions, (QStringList{"xlsx", "pdf"}));
    EXPECT_EQ(entries(dir.path()),
              (QStringList{"MAIUSCULO.PDF", "digitado.pdf", "escolhido.pdf", "planilha.xlsx"}));
    // Two Excel saves give two of these questions. The three PDF saves, for the chosen name, the
    // typed name and the uppercase name, give the plain success message instead.
    EXPECT_EQ(dialogs.seen.count(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?")),
              2);
    EXPECT_EQ(dialogs.seen.count(kExported), 3);
    EXPECT_TRUE(pdfText(path("escolhido.pdf")).contains("Fluxo exportado"));
    EXPECT_EQ(readXlsx(path("planilha.xlsx"))[0].cell(1, 0)->value, 7.0);
}

// A report that writes its grid as a workbook: what it was asked to write, or a failure to give.
struct FakePlanilha : TReportWorkbook
{
    int WriteWorkbook(const QString &fileName, bool wholePeriod) override
    {
        // Recorded before the failure is thrown, so failed attempts count as calls too. The flag
        // is written as 0 or 1, for example "grade 1" for one sheet over the period.
        calls << QStringLiteral("%1 %2").arg(QFileInfo(fileName).fileName()).arg(wholePeriod);
        if (!failure.isEmpty())
            throw xlsx::XlsxError(failure);
        // The short fixed content is enough, as the test looks at the file's presence and the
        // calls, not at a workbook.
        writeFile(fileName, "grade");
        return 1;
    }
    QStringList calls;
    QString failure;
};

// "Planilha do relatório" is offered only with a report's grid; the path goes unchanged, the box
// chooses one sheet for the period, an existing file is replaced only on Yes, and a failure is
// told in the window's language and leaves the old file as it was.
TEST_F(ExportDialogFixture, TheReportsGridIsOfferedWithItsReportAndAFailureIsToldInTheWindowsLanguage)
{
    auto q = open(QStringLiteral("select 7 as A from dual"));
    QStringList formats;
    {
        Dialogs dialogs;
        // No grid writer is passed here, so the list must hold the two basic formats.
        runDialog(q.get(), nullptr, [&](TF_RelatorioExportar &d) {
            for (int i = 0; i < d.cxComboFormaExportar->count(); ++i)
                formats << d.cxComboFormaExportar->itemText(i);
        });
    }
    EXPECT_EQ(formats, (QStringList{"Excel", "PDF"}));

    lang::Dispatcher languages;
    lang::Dispatcher *previous = lang::Dispatcher::main();
    // A local dispatcher replaces the global one, so language changes do not leak into other
    // tests; the previous one must be put back before this one is destroyed.
    lang::Dispatcher::setMain(&languages);
    FakePlanilha planilha;
    Dialogs dialogs(ui::mrNo);
    bool boxShownOnlyForTheGrid = false;
    runDialog(
        q.get(), nullptr,
        [&](TF_RelatorioExportar &d) {
            EXPECT_EQ(d.cxComboFormaExportar->itemText(TF_RelatorioExportar::kPlanilhaRelatorio),
                      "Planilha do relatório");
            // Visibility is read before the selection changes; together with the second reading it
            // shows that the box appears because the grid format was chosen.
            const bool hidden = !d.cbUmaPlanilha->isVisible();
            d.cxComboFormaExportar->setCurrentIndex(TF_RelatorioExportar::kPlanilhaRelatorio);
            boxShownOnlyForTheGrid = hidden && d.cbUmaPlanilha->isVisible();
            typePath(d, path("grade"));
            // No file exists yet, so there is no overwrite question and the writer is called with
            // 0.
            salvar(d);
            d.cbUmaPlanilha->setChecked(true);
            salvar(d); // the file exists now: the answer No keeps it
            dialogs.answer = ui::mrYes;
            salvar(d);
            // The language changes while the dialog is open, and its texts must follow without
            // reopening it.
            languages.setActiveLanguage(2);
            EXPECT_EQ(d.cxComboFormaExportar->currentText(), "Hoja de cálculo del informe");
            EXPECT_EQ(d.cbUmaPlanilha->text(), "Una hoja para todo el período");
            // From here on the writer throws. The answer is still Yes, so each save passes the
            // overwrite question, reaches the writer and reports the failure in Spanish, then
            // English, then Portuguese.
            planilha.failure = QStringLiteral("disco cheio");
            salvar(d);
            languages.setActiveLanguage(3);
            salvar(d);
            languages.setActiveLanguage(1);
            salvar(d);
        },
        &planilha);
    lang::Dispatcher::setMain(previous);

    EXPECT_TRUE(boxShownOnlyForTheGrid);
    // Six saves but five calls: the one answered No stops before the writer. The other five are
    // the first save, the accepted replacement and three failures.
    EXPECT_EQ(planilha.calls, (QStringList{"grade 0", "grade 1", "grade 1", "grade 1", "grade 1"}));
    EXPECT_EQ(dialogs.seen.count(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?")),
              2);
    // The file exists for each save but the first: one No, one Yes and three before the failures
    // make five questions.
    EXPECT_EQ(dialogs.seen.filter(kOverwrite).size(), 5);
    const QStringList told = dialogs.seen.filter(QStringLiteral("disco cheio"));
    EXPECT_EQ(told, (QStringList{"No fue posible generar la hoja de cálculo del informe.\r\ndisco cheio",
                                 "The report spreadsheet could not be written.\r\ndisco cheio",
                                 "Não foi possível gerar a planilha do relatório.\r\ndisco cheio"}));
    // A writer's failure must be handled by the dialog as a message box and not reach the
    // application's handler.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(entries(dir.path()), QStringList{"grade"});
}

// The two formats report a missing source differently: Excel shows a failure box, while PDF throws
// and the text arrives through the application's exception handler. Neither creates a file.
TEST_F(ExportDialogFixture, WithoutItsQueryOrReportTheDialogShowsAMessage)
{
    Dialogs dialogs;
    runDialog(nullptr, nullptr, [&](TF_RelatorioExportar &d) {
        typePath(d, path("x.xlsx"));
        salvar(d);
        // Index 1 is PDF.
        d.cxComboFormaExportar->setCurrentIndex(1);
        salvar(d);
    });
    EXPECT_TRUE(dialogs.any(kFailed));
    EXPECT_EQ(failures, QStringList{"Não há relatório para exportar"});
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

} // namespace

namespace {

// Renders a window as users see it; RFC_SCREENSHOT_DIR keeps the pictures for a person to look at.
QImage screenshot(QWidget *w, const QString &name)
{
    // The window is drawn into an image through Qt, so the result does not depend on other windows
    // covering it.
    const QImage image = w->grab().toImage();
    if (const QString folder = qEnvironmentVariable("RFC_SCREENSHOT_DIR"); !folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

TEST_F(ExportDialogFixture, TheWindowsRenderTheirToolBarAndFields)
{
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QImage form = screenshot(window, "TF_Print_Form5.png");
    // The image is measured in device pixels, so the logical size is scaled: at a ratio of 2, for
    // example, 481 by 199 becomes 962 by 398.
    EXPECT_EQ(form.size(), QSize(481, 199) * form.devicePixelRatio());
    // The tool-bar strip is white where no button is.
    EXPECT_EQ(form.pixelColor(form.width() - 5, 3), QColor(Qt::white));

    auto q = open(QStringLiteral("select 1 as A from dual"));
    runDialog(q.get(), nullptr, [&](TF_RelatorioExportar &d) {
        // The path is there for the picture alone; nothing is saved in this test.
        d.caminho->setText(QStringLiteral("/home/usuario/Relatório de caixa.xlsx"));
        const QImage dialog = screenshot(&d, "Exportar.png");
        EXPECT_EQ(dialog.size(), QSize(489, 168) * dialog.devicePixelRatio());
        EXPECT_TRUE(d.B_Localiza->isVisible());
        // These buttons come with the inherited tool bar and must stay hidden in the export
        // dialog, which keeps the exit and save buttons, in that order from the left.
        EXPECT_FALSE(d.b_detalhe->isVisible());
        EXPECT_FALSE(d.b_imprime->isVisible());
        EXPECT_FALSE(d.b_grafico->isVisible());
        EXPECT_LT(d.B_Sair->x(), d.B_Localiza->x());
    });
}

} // namespace
