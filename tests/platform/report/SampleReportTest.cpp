// A sample report with nested groups, sums, a stretching memo, a sub-report, shapes, an image and
// "page N of M", rendered to PDF and to a printer file and read back with poppler's tools.
#include "QtPrinters.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <map>

using namespace report;

namespace {

// The part after the semicolon formats negative amounts: 1500.25 prints as 1.500,25 and -200.10 as
// (200,10).
const QString kMoney = QStringLiteral("#,0.00;(#,0.00)");

// Returns the standard output of a tool, waiting at most 60 seconds. A tool that cannot start,
// times out or exits with an error yields a "<failed: ...>" text instead of an exception, so the
// failure shows up in the comparison that uses the result.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<failed: %1 %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the count from pdfinfo, independently of the report's own PageCount(). Returns -1 if there
// is no "Pages:" line, which includes a failed run and can never equal a real count.
int pdfPages(const QString &file)
{
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Text of each page, physical layout kept, whitespace runs collapsed to one space per line.
QStringList pdfPageLines(const QString &file, int page)
{
    // The same number as first and last page selects a single page, counted from 1, and the final
    // "-" sends the text to standard output.
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                              QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
    QStringList lines;
    for (QString l : text.split(QLatin1Char('\n'))) {
        // Column gaps shrink to one space, so a label and its amount far to the right can be
        // compared as "Saldo bancos 1.300,15". Lines holding only white space, such as the form
        // feed that ends a page, become empty and are dropped.
        l = l.simplified();
        if (!l.isEmpty())
            lines << l;
    }
    return lines;
}

// Finds the first line at or after from that contains needle, or -1. It matches parts of lines, so
// "Cheque 1" would also match "Cheque 10"; callers depend on the starting position and on order.
int lineIndex(const QStringList &lines, const QString &needle, int from = 0)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].contains(needle))
            return i;
    return -1;
}

// One input line as the test keeps it, apart from the pipeline, so that expected totals can be
// computed without the report.
struct Row
{
    QString tipo, origem, descricao;
    double valor;
    QString obs;
};

/// The sample: type > origin groups, detail lines with a memo, sums per origin, per type and in total,
/// and in each type footer a bank sub-report kept together.
struct SampleReport
{
    // Both pipelines are declared before the report, which holds their addresses, so they are
    // destroyed after it.
    MemoryPipeline data{{"TIPO", "ORIGEM", "DESCRICAO", "VALOR", "OBS"}};
    MemoryPipeline banks{{"CONTA", "SALDO"}};
    TppReport report{QStringLiteral("ppReport")};
    QTemporaryDir dir;
    std::vector<Row> rows;
    // Counts the runs of the type header's event, including those for headers repeated on a new
    // page.
    int typeHeaderRuns = 0;

    // Only builds the layout and the data; pages come into being when the fixture calls Print().
    // Orientation and margins are set first because printableWidth() is read several times while
    // the bands are laid out.
    SampleReport()
    {
        report.PrinterSetup.DocumentName = QStringLiteral("Relatório");
        report.PrinterSetup.Orientation = poPortrait;
        report.PrinterSetup.MarginLeft = 18;
        report.PrinterSetup.MarginRight = 12;
        report.setDataPipeline(&data);
        report.AllowPrintToFile = true;

        // Page header: logo, title in bold, a rule.
        TppBand *hdr = report.HeaderBand();
        hdr->Height = 20;
        // The logo is drawn in memory and saved to the temporary directory, so the test depends on
        // no image file from outside.
        QImage logo(60, 20, QImage::Format_RGB32);
        logo.fill(QColor(20, 60, 160));
        const QString logoFile = dir.filePath(QStringLiteral("logo.png"));
        logo.save(logoFile);
        auto *img = hdr->add<TppImage>(QStringLiteral("ppImageAnalitico"));
        img->Width = 42.9;
        img->Height = 14.8;
        // A non-fatal check, since gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(img->LoadFromFile(logoFile));
        // Loading this file must return false without upsetting the report. The element stays in
        // the page header, and the image count in the font test shows that it adds no picture to
        // any page.
        auto *broken = hdr->add<TppImage>(QStringLiteral("ppImagemQuebrada"));
        QFile bad(dir.filePath(QStringLiteral("bad.bmp")));
        bad.open(QIODevice::WriteOnly);
        bad.write("not a bitmap");
        // Closing writes the buffered bytes out before LoadFromFile reads the file.
        bad.close();
        EXPECT_FALSE(broken->LoadFromFile(bad.fileName()));
        auto *title = hdr->add<TppLabel>(QStringLiteral("ppLbl_TipoRelatorioAnalitico"));
        title->Caption = QStringLiteral("Fluxo de Caixa Realizado Analítico");
        title->Font.Size = 14;
        title->Font.Bold = true;
        title->Alignment = taRightJustify;
        title->Left = 60;
        // Left 60 plus this width ends exactly at the printable width, so the right-justified
        // title lines up with the right margin.
        title->Width = report.printableWidth() - 60;
        title->Height = 7;
        auto *italic = hdr->add<TppLabel>(QStringLiteral("lbItalico"));
        italic->Caption = QStringLiteral("Empresa: Exemplo");
        italic->Font.Italic = true;
        italic->Left = 60;
        italic->Top = 8;
        italic->Width = 80;
        auto *rule = hdr->add<TppLine>(QStringLiteral("ppLine1"));
        rule->Top = 18;
        rule->Width = report.printableWidth();

        // Groups.
        TppGroup *gTipo = report.AddGroup(QStringLiteral("ppGroupDESCRICAO_TIPO"), QStringLiteral("TIPO"));
        TppGroup *gOrigem = report.AddGroup(QStringLiteral("ppGroupORIGEM"), QStringLiteral("ORIGEM"));
        TppBand *th = gTipo->HeaderBand();
        th->Height = 7;
        auto *strip = th->add<TppShape>(QStringLiteral("Shape1"));
        strip->BrushColor = QColor(163, 163, 163);
        strip->Width = report.printableWidth();
        strip->Height = 6;
        auto *tipo = th->add<TppDBText>(QStringLiteral("ppDBTextTipo"));
        tipo->DataField = QStringLiteral("TIPO");
        tipo->Font.Size = 12;
        tipo->Font.Bold = true;
        tipo->Top = 0.5;
        tipo->Width = 100;
        tipo->Height = 5;
        // The handler captures this, so the object must stay where it was built; the fixture keeps
        // it as a member.
        th->BeforePrint = [this] { ++typeHeaderRuns; };

        TppBand *oh = gOrigem->HeaderBand();
        oh->Height = 5;
        auto *origem = oh->add<TppDBText>(QStringLiteral("ppDBTextOrigem"));
        origem->DataField = QStringLiteral("ORIGEM");
        origem->Left = 4;
        origem->Width = 100;
        origem->Height = 4;

        TppBand *det = report.DetailBand();
        det->Height = 5;
        auto *desc = det->add<TppDBText>(QStringLiteral("DESCRICAO"));
        desc->DataField = QStringLiteral("DESCRICAO");
        desc->Left = 8;
        desc->Width = 50;
        // The long observation in the data does not fit a memo 70 wide and 4 high, so the memo has
        // to grow for the text to come out whole.
        auto *obs = det->add<TppDBMemo>(QStringLiteral("ppMemoObs"));
        obs->DataField = QStringLiteral("OBS");
        obs->Left = 60;
        obs->Width = 70;
        obs->Height = 4;
        auto *shade = det->add<TppShape>(QStringLiteral("Shape2"));
        shade->BrushColor = QColor(225, 225, 225);
        shade->PenWidth = 0;
        shade->Left = 135;
        shade->Width = 30;
        shade->Height = 5;
        shade->ParentHeight = true;
        auto *valor = det->add<TppDBText>(QStringLiteral("DBTextVALOR"));
        valor->DataField = QStringLiteral("VALOR");
        valor->DisplayFormat = kMoney;
        valor->BlankWhenZero = true;
        valor->Alignment = taRightJustify;
        valor->Left = 135;
        valor->Width = 30;

        // Builds the same total line for an origin, a type and the whole report. With a group, the
        // sum restarts for that group and the key shows its break value, as in "Total origem
        // Zerada". With a null group the sum runs over all rows and the key is hidden. The amount
        // uses the same left edge and width as the detail amount, so the columns line up.
        auto sumBand = [&](TppBand *band, const QString &caption, const QString &name, TppGroup *reset) {
            band->Height = 6;
            auto *l = band->add<TppLabel>(name + QStringLiteral("Label"));
            l->Caption = caption;
            l->Left = 4;
            l->Width = 60;
            auto *key = band->add<TppDBText>(name + QStringLiteral("Chave"));
            key->DataField = reset ? reset->BreakName : QString();
            key->Left = 40;
            key->Width = 60;
            key->Visible = reset != nullptr;
            auto *calc = band->add<TppDBCalc>(name);
            calc->DataField = QStringLiteral("VALOR");
            calc->ResetGroup = reset;
            calc->DisplayFormat = kMoney;
            calc->BlankWhenZero = true;
            calc->Alignment = taRightJustify;
            calc->Left = 135;
            calc->Width = 30;
            calc->Font.Bold = true;
        };
        sumBand(gOrigem->FooterBand(), QStringLiteral("Total origem"), QStringLiteral("GrupoDataTotal"),
                gOrigem);
        sumBand(gTipo->FooterBand(), QStringLiteral("Total tipo"), QStringLiteral("OrigemDataTotal"), gTipo);
        sumBand(report.SummaryBand(), QStringLiteral("Total geral"), QStringLiteral("GeralTotal"), nullptr);

        // Bank sub-report below the type sum, kept together.
        TppBand *tf = gTipo->FooterBand();
        // Starts at 6, just below the total line, because sumBand made this band 6 high.
        auto *sr = tf->add<TppSubReport>(QStringLiteral("SR_SaldoBanco"));
        sr->Top = 6;
        sr->Width = report.printableWidth();
        sr->KeepTogether = true;
        TppChildReport *child = sr->Report();
        // The child reads its own pipeline, so going through the bank rows does not move the
        // position in the main data.
        child->setDataPipeline(&banks);
        child->TitleBand()->Height = 6;
        auto *banco = child->TitleBand()->add<TppLabel>(QStringLiteral("lbBanco"));
        banco->Caption = QStringLiteral("Banco");
        banco->Font.Bold = true;
        child->DetailBand()->Height = 5;
        auto *conta = child->DetailBand()->add<TppDBText>(QStringLiteral("NUMERO_CONTA"));
        conta->DataField = QStringLiteral("CONTA");
        conta->Left = 4;
        auto *saldo = child->DetailBand()->add<TppDBText>(QStringLiteral("BancoDataTotal"));
        saldo->DataField = QStringLiteral("SALDO");
        saldo->DisplayFormat = kMoney;
        saldo->Alignment = taRightJustify;
        saldo->Left = 135;
        saldo->Width = 30;
        child->SummaryBand()->Height = 6;
        // Sums the two bank rows: 1500.25 - 200.10 = 1300.15, expected in the output as "Saldo
        // bancos 1.300,15".
        auto *saldoSum = child->SummaryBand()->add<TppDBCalc>(QStringLiteral("SaldoDataTotal"));
        saldoSum->DataField = QStringLiteral("SALDO");
        saldoSum->DisplayFormat = kMoney;
        saldoSum->Alignment = taRightJustify;
        saldoSum->Left = 135;
        saldoSum->Width = 30;
        auto *saldoLabel = child->SummaryBand()->add<TppLabel>(QStringLiteral("lbSaldos"));
        saldoLabel->Caption = QStringLiteral("Saldo bancos");

        // A rule below the sub-report moves down with it.
        auto *after = tf->add<TppLabel>(QStringLiteral("lbFimTipo"));
        after->Caption = QStringLiteral("Fim do tipo");
        // The child needs 6 for its title, 2 x 5 for its rows and 6 for its summary, 22 in all.
        // Starting at 6 it reaches 28, well past this label's design position of 12, so without
        // the shift the two would overlap.
        after->Top = 12;
        // Must come after the sumBand call for this group, which sets the height to 6 and would
        // overwrite this value.
        tf->Height = 16;

        // Page footer.
        TppBand *ft = report.FooterBand();
        ft->Height = 8;
        auto *footRule = ft->add<TppLine>(QStringLiteral("ppLine9"));
        footRule->Width = report.printableWidth();
        auto *sw = ft->add<TppLabel>(QStringLiteral("lbNorvanta"));
        sw->Caption = QStringLiteral("NORVANTA Software");
        sw->Top = 1;
        auto *page = ft->add<TppSystemVariable>(QStringLiteral("ppSystemVariable2"));
        // Prints a text such as "Página 2 de 3". The total is known only when all pages have been
        // generated.
        page->VarType = vtPageNoDesc;
        page->Alignment = taRightJustify;
        page->Left = report.printableWidth() - 40;
        page->Width = 40;
        page->Top = 1;

        banks.addRow({QStringLiteral("0001-2"), 1500.25});
        banks.addRow({QStringLiteral("0003-9"), -200.10});

        // Data: origin "Zerada" sums to zero; "Cheques" is long enough to cross a page.
        auto add = [&](const QString &t, const QString &o, const QString &d, double v,
                       const QString &obs = {}) {
            rows.push_back({t, o, d, v, obs});
            data.addRow({t, o, d, v, obs});
        };
        // Rows of one type and one origin must follow each other, because a changed value opens a
        // new group.
        add("Entradas", "Recebimentos", "Cliente A", 1234.56);
        add("Entradas", "Recebimentos", "Cliente B", 0.10,
            QStringLiteral("observação longa que se estende por várias linhas do memorando para mostrar que "
                           "o texto cresce com a banda sem ser cortado no fim"));
        // 50.00 and -50.00 cancel out, which gives a group whose total is zero although its lines
        // are not.
        add("Entradas", "Zerada", "Estorno", 50.00);
        add("Entradas", "Zerada", "Estorno inverso", -50.00);
        // The amounts run from -10.00 to -10.89. Their sum is -(900 + 0.01 x 4005) = -940.05, so
        // this origin's total prints as (940,05).
        for (int i = 0; i < 90; ++i)
            add("Saídas", "Cheques", QStringLiteral("Cheque %1").arg(i + 1), -(10.0 + i * 0.01));
        add("Saídas", "Tarifas", "Tarifa bancária", -12.34);
    }

    // Totals by type for field 0 and by origin for any other value. Each amount is rounded to
    // whole cents before it is added, so binary fractions cannot build up: 1234.56 and 0.10 become
    // 123456 + 10 = 123466.
    std::map<QString, qint64> centsBy(int field) const
    {
        std::map<QString, qint64> m;
        for (const Row &r : rows)
            m[field == 0 ? r.tipo : r.origem] += std::llround(r.valor * 100);
        return m;
    }
    // Turns cents into the units of Amount, which is exact as long as Scale is a multiple of 100,
    // and formats them with the pattern the bands use: 130015 cents give "1.300,15".
    static QString money(qint64 cents) { return formatAmount(Amount{cents * (Amount::Scale / 100)}, kMoney); }
};

class SampleReportTest : public ::testing::Test
{
protected:
    SampleReport s;
    QString pdf;
    // Every test starts with a report of its own that has already been printed to amostra.pdf. The
    // dialog is switched off so that Print() does not wait for a user.
    void SetUp() override
    {
        ASSERT_TRUE(s.dir.isValid());
        // Setting the variable is enough, whatever its value; the directory then remains after the
        // test.
        if (qEnvironmentVariableIsSet("REPORT_TEST_KEEP_FILES")) { // to look at the output by eye
            s.dir.setAutoRemove(false);
            std::cout << "output in " << s.dir.path().toStdString() << std::endl;
        }
        pdf = s.dir.filePath(QStringLiteral("amostra.pdf"));
        s.report.DeviceType = QStringLiteral("PDFFile");
        s.report.TextFileName = pdf;
        s.report.ShowPrintDialog = false;
        s.report.Print();
    }
    // Joins the pages in order into one list, so that lineIndex can follow a sequence across page
    // breaks. The page headers and footers stay in between.
    QStringList allLines() const
    {
        QStringList all;
        for (int p = 1; p <= s.report.PageCount(); ++p)
            all += pdfPageLines(pdf, p);
        return all;
    }
};

TEST_F(SampleReportTest, PdfHasTheGeneratedPagesWithPageNofM)
{
    const int n = s.report.PageCount();
    // At least three pages are needed for the test that prints pages 2 to 3, and for headers to
    // repeat more than once.
    ASSERT_GE(n, 3);
    EXPECT_EQ(pdfPages(pdf), n);
    for (int p = 1; p <= n; ++p) {
        const QStringList lines = pdfPageLines(pdf, p);
        EXPECT_GE(lineIndex(lines, QStringLiteral("Página %1 de %2").arg(p).arg(n)), 0) << "page " << p;
        EXPECT_GE(lineIndex(lines, QStringLiteral("Fluxo de Caixa Realizado Analítico")), 0) << "page " << p;
        EXPECT_GE(lineIndex(lines, QStringLiteral("NORVANTA Software")), 0) << "page " << p;
    }
}

TEST_F(SampleReportTest, BandsComeInOrderWithSumsEqualToIndependentTotals)
{
    const QStringList lines = allLines();
    const auto byType = s.centsBy(0), byOrigin = s.centsBy(1);
    qint64 total = 0;
    for (const Row &r : s.rows)
        total += std::llround(r.valor * 100);
    // Order: type header, origin header, lines, origin total, ..., type total, bank sub-report, next type.
    QStringList expected = {"Entradas",
                            "Recebimentos",
                            "Cliente A",
                            "Cliente B",
                            "Total origem Recebimentos " + SampleReport::money(byOrigin.at("Recebimentos")),
                            "Zerada",
                            "Estorno",
                            "Estorno inverso",
                            "Total origem Zerada",
                            "Total tipo Entradas " + SampleReport::money(byType.at("Entradas")),
                            "Banco",
                            "0001-2 1.500,25",
                            "0003-9 (200,10)",
                            "Saldo bancos 1.300,15",
                            "Fim do tipo",
                            "Saídas",
                            "Cheques",
                            "Cheque 1",
                            "Cheque 90",
                            "Total origem Cheques " + SampleReport::money(byOrigin.at("Cheques")),
                            "Tarifas",
                            "Tarifa bancária (12,34)",
                            "Total tipo Saídas " + SampleReport::money(byType.at("Saídas")),
                            "Total geral " + SampleReport::money(total)};
    // Each search starts after the previous hit, so the expected entries must appear in this
    // order, while other lines, such as page headers or the cheques between 1 and 90, may come
    // between them. This also lets "Recebimentos" match the group header before its total line.
    int at = 0;
    for (const QString &e : expected) {
        const int found = lineIndex(lines, e, at);
        ASSERT_GE(found, 0) << "missing after line " << at << ": " << e.toStdString();
        at = found + 1;
    }
    // The zero sum of "Zerada" prints blank: its total line holds the caption and key only.
    EXPECT_TRUE(lines.contains(QStringLiteral("Total origem Zerada")));
    // Expected and printed amounts share one format pattern, so this checks separately that a
    // negative total really gets its parenthesis.
    EXPECT_EQ(SampleReport::money(byOrigin.at("Cheques")).front(), QLatin1Char('('));
}

TEST_F(SampleReportTest, MemoTextIsCompleteAndGroupHeadersRepeatAcrossPages)
{
    // Joining the lines with spaces makes a phrase readable again when it was broken at the end of
    // a line.
    const QString memo = allLines().join(QLatin1Char(' '));
    EXPECT_TRUE(memo.contains(QStringLiteral("observação longa que se estende")));
    EXPECT_TRUE(memo.contains(QStringLiteral("cortado no fim")));
    // Every page after the first starts inside "Saídas"/"Cheques": both headers are printed again
    // right below the page header, and the type header event ran for each of them.
    int repeated = 0;
    for (int p = 2; p <= s.report.PageCount(); ++p) {
        const QStringList lines = pdfPageLines(pdf, p);
        const int title = lineIndex(lines, QStringLiteral("Fluxo de Caixa Realizado"));
        const int saidas = lineIndex(lines, QStringLiteral("Saídas"));
        // The trailing space finds detail lines such as "Cheque 12" but not the group header
        // "Cheques".
        const int cheque = lineIndex(lines, QStringLiteral("Cheque "));
        // A page without cheque lines, for instance one holding only the closing totals, has no
        // repeated header to check.
        if (cheque < 0)
            continue;
        ++repeated;
        EXPECT_GT(saidas, title) << "page " << p;
        EXPECT_LT(saidas, cheque) << "page " << p;
        EXPECT_LT(lineIndex(lines, QStringLiteral("Cheques")), cheque) << "page " << p;
    }
    EXPECT_GE(repeated, 2);
    // The event runs once for each of the two types and once more for every page that continues
    // the cheques; with 2 such pages the count is 4.
    EXPECT_EQ(s.typeHeaderRuns, 2 + repeated);
}

TEST_F(SampleReportTest, PdfEmbedsBoldAndItalicFontsAndStaysVector)
{
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(QStringLiteral("Bold"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("Italic"))) << fonts.toStdString();
    // pdffonts prints two heading lines before its list, and mid(2) drops them.
    for (const QString &line : fonts.split(QLatin1Char('\n')).mid(2)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "not embedded: " << line.toStdString();
        }
    }
    // One image (the logo) per page, nothing rasterised.
    const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // Here too the first two lines are headings: a report of 4 pages must give 6 non-empty lines.
    EXPECT_EQ(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2, s.report.PageCount())
        << images.toStdString();
}

TEST_F(SampleReportTest, PrinterFileMatchesThePdfAndHonoursThePageRange)
{
    const QString printed = s.dir.filePath(QStringLiteral("impressora.pdf"));
    int dialogs = 0;
    // Takes the place of the print dialog. It directs the printer to a PDF file, so no real
    // printer is needed, picks pages 2 to 3 and returns true to go ahead. ShowPrintDialog has to
    // be on for it to be called.
    TppReport::setPrintDialogHook([&](QPrinter &printer, int count, bool toFile, int &from, int &to) {
        ++dialogs;
        EXPECT_EQ(count, s.report.PageCount());
        EXPECT_TRUE(toFile);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        from = 2;
        to = 3;
        return true;
    });
    s.report.DeviceType = QStringLiteral("Printer");
    s.report.ShowPrintDialog = true;
    s.report.Print();
    // The hook belongs to the class, not to this report, and captures locals by reference, so it
    // is cleared before the test ends.
    TppReport::setPrintDialogHook({});
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(pdfPages(printed), 2);
    // Page 1 of the printed file is page 2 of the report. Equal lines mean that its footer still
    // carries the number and total of the full report.
    EXPECT_EQ(pdfPageLines(printed, 1), pdfPageLines(pdf, 2));
    EXPECT_EQ(pdfPageLines(printed, 2), pdfPageLines(pdf, 3));
    // Printing again does not scale again: same paper and same text positions.
    const QString again = s.dir.filePath(QStringLiteral("de_novo.pdf"));
    // Writes the report again after the printer run and compares it with the PDF made in SetUp, so
    // any change that printing left in the page layout would show as different text positions.
    s.report.writePdf(again);
    EXPECT_EQ(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), again, QStringLiteral("-")}),
              run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    const QRegularExpression size(QStringLiteral("Page size:[^\\n]*"));
    EXPECT_EQ(size.match(run(QStringLiteral("pdfinfo"), {again})).captured(),
              size.match(run(QStringLiteral("pdfinfo"), {printed})).captured());
}

TEST_F(SampleReportTest, CancelledPrintDialogPrintsNothing)
{
    // Returning false stands for a cancelled dialog. printPages() is called directly because its
    // return value tells whether anything was printed.
    TppReport::setPrintDialogHook([](QPrinter &printer, int, bool, int &, int &) {
        printer.setOutputFileName(QString());
        return false;
    });
    s.report.DeviceType = QStringLiteral("Printer");
    EXPECT_FALSE(s.report.printPages(true));
    TppReport::setPrintDialogHook({});
}

TEST_F(SampleReportTest, LandscapeChangesThePaperOfThePdf)
{
    // SetUp has already printed in portrait. The second Print() must pick up the new orientation
    // and overwrite the same file, which is then measured.
    s.report.PrinterSetup.Orientation = poLandscape;
    s.report.Print();
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpression re(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
    const auto m = re.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // 297 mm x 72 / 25.4 = 841.89 points for the width, and 210 mm gives 595.28 for the height.
    // The tolerance of one point allows for rounding.
    EXPECT_NEAR(m.captured(1).toDouble(), 841.89, 1.0); // A4 landscape in points
    EXPECT_NEAR(m.captured(2).toDouble(), 595.28, 1.0);
    EXPECT_EQ(pdfPages(pdf), s.report.PageCount());
}

} // namespace

namespace {

TEST(PdfDeviceTest, UnwritableOrMissingFileNameIsAnErrorNotAnEmptySuccess)
{
    struct Case
    {
        const char *name;
        QString file;
        QString device;
    };
    const Case cases[] = {
        {"missing_folder", QStringLiteral("/nonexistent-folder/relatorio.pdf"), QStringLiteral("PDFFile")},
        {"empty_name", QString(), QStringLiteral("PDFFile")},
        {"unknown_device", QStringLiteral("/tmp/x.pdf"), QStringLiteral("Fax")},
    };
    // Each case gets a fresh report with one valid row, so the error has to come from the output
    // settings and not from the data. EXPECT_THROW lets the loop go on after a failure, and c.name
    // tells which case it was.
    for (const Case &c : cases) {
        MemoryPipeline data({QStringLiteral("A")});
        data.addRow({1});
        TppReport report;
        report.setDataPipeline(&data);
        report.DeviceType = c.device;
        report.TextFileName = c.file;
        report.ShowPrintDialog = false;
        EXPECT_THROW(report.Print(), std::runtime_error) << c.name;
    }
}

} // namespace
