/*
 * Shows the rows of the accounting inconsistency table in a read-only grid and prints them as an
 * A4 portrait report. One query feeds both: the constructor creates it closed, buildGrid and
 * buildReport attach the grid and the report's pipeline to it, and DoCreate opens it. FormCreate
 * works out the company and period texts and keeps them in two strings. A click on the print
 * button starts the report, whose BeforePrint callback copies those strings into the header
 * labels.
 */
#include "session/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Query.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/PackGrid.h"
#include "session/SharedRoutines.h"

#include <QAction>
#include <QHeaderView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

const QColor navy(0, 0, 128);

// Positions and sizes are in millimetres, as the A4 paper size in buildReport shows, while the
// font size is in points. The height has two steps: size 8 gives 3.44 and size 9 gives 3.969. A
// larger font still gets 3.969, so the caller must then set Height itself, as is done for the
// 14-point title.
report::TppLabel *addLabel(report::TppBand *band, const QString &name, const QString &caption, double left,
                           double top, double width, double size, bool italic = false)
{
    auto *label = band->add<report::TppLabel>(name);
    label->Caption = caption;
    label->Left = left;
    label->Top = top;
    label->Width = width;
    label->Height = size > 8 ? 3.969 : 3.44;
    label->Font.Size = size;
    label->Font.Italic = italic;
    return label;
}

// A rule that starts at 0 ends at 202.142, which is also the right edge of the footer's page
// number (194.998 + 7.144).
void addLine(report::TppBand *band, const QString &name, double left, double top)
{
    auto *line = band->add<report::TppLine>(name);
    line->Left = left;
    line->Top = top;
    line->Width = 202.142;
    line->Height = 0.265;
    line->Weight = 0.75;
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setCaption(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    ToolButton1 = ToolBar1->addSeparator();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));

    B_Imprime = new QToolButton(ToolBar1);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setText(QStringLiteral("&Imprime"));
    B_Imprime->setToolTip(QStringLiteral("Imprimir o relatório"));
    B_Imprime->setAutoRaise(true);
    B_Imprime->setFixedSize(65, 26);
    QFont bold = B_Imprime->font();
    bold.setBold(true);
    B_Imprime->setFont(bold);
    QPalette pal = B_Imprime->palette();
    pal.setColor(QPalette::ButtonText, navy);
    B_Imprime->setPalette(pal);
    ToolBar1->addWidget(B_Imprime);
    ui::bind(B_Imprime, &QToolButton::clicked, this,
             &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    Q_Inconsistencia = new db::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(QStringLiteral("Data_Base"));
    // The error text is fetched twice: i.* brings the full DESCRICAO_ERRO for the report's memo,
    // and the alias descricao brings its first 250 characters for the grid, so both names must
    // stay. There is no filter, so whatever rows the table holds are listed. Grid and report share
    // this order by date, then by kind.
    Q_Inconsistencia->SQL().Assign({
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from zelto_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
    });

    // Both builders hand the query's pointer on, so it must exist by now. Neither of them opens
    // it.
    buildGrid();
    buildReport();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::buildGrid()
{
    cxGrid1 = new ui::TcxGrid(ClientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // Automatic widths are off so that the widths in the table below hold.
    cxGrid1->SetColumnAutoWidth(false);
    struct Column
    {
        const char *field;
        QString caption;
        int width;
    };
    // The description takes what the others leave of the window's width.
    const Column columns[] = {
        {"CODIGO_EMPRESA", QStringLiteral("Empresa"), 76},
        {"DATA", QStringLiteral("Data"), 74},
        {"CHAVE", QStringLiteral("Chave"), 69},
        {"ESPECIE", QStringLiteral("Espécie"), 126},
        {"DOCUMENTO", QStringLiteral("Documento"), 146},
        {"DESCRICAO", QStringLiteral("Descrição"), 390},
    };
    for (const Column &c : columns) {
        const QString field = QString::fromLatin1(c.field);
        // The column's name is the view name followed by the field name, for example
        // cxGrid1DBTableView1DATA.
        ui::TcxGridDBColumn *column = cxGrid1->CreateColumn(QStringLiteral("cxGrid1DBTableView1") + field);
        column->SetFieldName(field);
        column->SetCaption(c.caption);
        column->SetWidth(c.width);
        column->SetHeaderCentered(true);
        column->SetReadOnly(true);
    }
    // Stretching applies to whichever column is last, so the description must stay at the end of
    // the table. The other five take 76 + 74 + 69 + 126 + 146 = 491 pixels, which leaves it about
    // 394 of the initial 885, less borders and scroll bar.
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->SetFooterVisible(true);
    cxGrid1->AddFooterSummary({0, ui::TcxGridFooterSummaryItem::skCount, QStringLiteral("Total:,0")});
    cxGrid1->SetDataSource(Q_Inconsistencia);
    // Constructing the layout with the client area installs it there. A widget holds one layout,
    // so the area must not already have one.
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);
}

// Lays out three bands over the query: a header with title, captions and column headings, a detail
// band for the rows, and a footer with issue date and page number. The company and period labels
// are created empty and kept as members because their text is not known until FormCreate has run.
void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    Q_Relatorio = new report::QueryPipeline(Q_Inconsistencia, this);
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));

    Relatorio = new report::TppReport(QStringLiteral("Relatorio"), this);
    Relatorio->setDataPipeline(Q_Relatorio);
    Relatorio->PrinterSetup.PaperName = QStringLiteral("A4");
    Relatorio->PrinterSetup.PaperWidth = 210.079;
    Relatorio->PrinterSetup.PaperHeight = 296.863;
    Relatorio->PrinterSetup.Orientation = report::poPortrait;
    Relatorio->PrinterSetup.MarginTop = 6.35;
    Relatorio->PrinterSetup.MarginLeft = 6.35;
    Relatorio->PrinterSetup.MarginRight = 6.35;
    Relatorio->PrinterSetup.MarginBottom = 19.05;
    Relatorio->PrinterSetup.DocumentName = QStringLiteral("Relação Inconsistências Contabilização");
    // The callback captures the window and passes the report as Sender, so the window must outlive
    // any printing.
    Relatorio->BeforePrint = [this] { RelatorioBeforePrint(Relatorio); };

    report::TppBand *header = Relatorio->HeaderBand();
    header->Height = 38.1;
    auto *title =
        addLabel(header, QStringLiteral("ppLabel1"), QStringLiteral("Relação Inconsistências Contabilização"),
                 99.748, 11.377, 97.102, 14);
    // Replaces the 3.969 that addLabel gives, which is too low for 14 points.
    title->Height = 5.821;
    title->Font.Bold = true;
    title->Alignment = report::taRightJustify;
    addLine(header, QStringLiteral("ppLine1"), 0.265, 18.256);
    addLabel(header, QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), 0.794, 20.638, 14.552, 9, true);
    pplbEmpresa = addLabel(header, QStringLiteral("pplbEmpresa"), QString(), 15.61, 20.638, 113.242, 9, true);
    addLabel(header, QStringLiteral("ppLabel3"), QStringLiteral("Período:"), 2.117, 25.4, 13.229, 9, true);
    pplbPeriodo = addLabel(header, QStringLiteral("pplbPeriodo"), QString(), 15.61, 25.4, 67.733, 9, true);
    addLine(header, QStringLiteral("ppLine2"), 0, 32.808);
    struct Title
    {
        const char *name;
        QString caption;
        double left, width;
    };
    const Title titles[] = {
        {"ppLabel4", QStringLiteral("Empresa"), 0.794, 11.906},
        {"ppLabel5", QStringLiteral("Data"), 13.229, 7.408},
        {"ppLabel6", QStringLiteral("Chave"), 40.217, 8.467},
        {"ppLabel7", QStringLiteral("Espécie"), 49.477, 11.377},
        {"ppLabel8", QStringLiteral("Documento"), 86.519, 15.346},
        {"ppLabel9", QStringLiteral("Descrição"), 107.95, 14.023},
    };
    // The headings sit between the two rules: they start at 33.338, below the rule at 32.808, and
    // end at 33.338 + 3.44 = 36.778, above the one at 37.306.
    for (const Title &t : titles)
        addLabel(header, QString::fromLatin1(t.name), t.caption, t.left, 33.338, t.width, 8);
    addLine(header, QStringLiteral("ppLine3"), 0, 37.306);

    report::TppBand *detail = Relatorio->DetailBand();
    detail->Height = 3.704;
    struct Field
    {
        const char *name;
        const char *field;
        double left, width;
        report::TppAlignment alignment;
    };
    // The names in the second column must match columns of the query. Right-aligned fields are
    // placed to end near the right edge of their heading: CHAVE ends at 30.956 + 17.463 = 48.419
    // and its heading at 40.217 + 8.467 = 48.684.
    const Field fields[] = {
        {"ppDBText1", "CODIGO_EMPRESA", 0.529, 11.113, report::taRightJustify},
        {"ppDBText2", "DATA", 13.229, 16.933, report::taLeftJustify},
        {"ppDBText3", "CHAVE", 30.956, 17.463, report::taRightJustify},
        {"ppDBText4", "ESPECIE", 49.213, 35.983, report::taLeftJustify},
        {"ppDBText5", "DOCUMENTO", 86.519, 20.638, report::taLeftJustify},
    };
    for (const Field &f : fields) {
        auto *text = detail->add<report::TppDBText>(QString::fromLatin1(f.name));
        text->DataField = QString::fromLatin1(f.field);
        text->Left = f.left;
        text->Top = 0;
        text->Width = f.width;
        text->Height = 3.44;
        text->Font.Size = 8;
        text->Alignment = f.alignment;
    }
    // The full description, not the 250-character column of the grid.
    auto *description = detail->add<report::TppDBMemo>(QStringLiteral("ppDBMemo1"));
    description->DataField = QStringLiteral("DESCRICAO_ERRO");
    description->Left = 107.95;
    description->Top = 0;
    description->Width = 85.461;
    description->Height = 3.44;
    description->Font.Size = 8;
    // Lets the memo grow past its one-line height of 3.44 when a description needs more lines.
    description->Stretch = true;

    report::TppBand *footer = Relatorio->FooterBand();
    footer->Height = 5.027;
    addLine(footer, QStringLiteral("ppLine4"), 0, 0);
    addLabel(footer, QStringLiteral("ppLabel10"), QStringLiteral("Zelto - Sistemas Corporativos - RB"), 0,
             0.529, 55.563, 9);
    addLabel(footer, QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), 138.377, 0.529, 14.023, 9);
    auto *date = footer->add<report::TppSystemVariable>(QStringLiteral("ppSystemVariable1"));
    date->VarType = report::vtDate;
    date->Left = 153.723;
    date->Top = 0.529;
    date->Width = 17.463;
    date->Height = 3.969;
    date->Font.Size = 9;
    addLabel(footer, QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), 178.859, 0.529, 8.202, 9);
    auto *page = footer->add<report::TppSystemVariable>(QStringLiteral("ppSystemVariable2"));
    page->VarType = report::vtPageNo;
    page->Left = 194.998;
    page->Top = 0.529;
    page->Width = 7.144;
    page->Height = 3.969;
    page->Font.Size = 9;
    page->Alignment = report::taRightJustify;
}

void TF_ProcessarContabilizacaoInconsistencia::DoCreate()
{
    // The list is open as soon as the window exists, before its creation handler runs.
    Q_Inconsistencia->Open();
    // If Open throws, this call is not reached and the base class's creation work does not run.
    TF_Single_Form5::DoCreate();
}

// Prepares the report captions once, when the form is created; later prints reuse them. The
// company code is converted to a number for the name lookup, and a code that is not numeric
// becomes 0.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    sPeriodoContabil = DataServidor().date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                       DataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *Sender)
{
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject * /*Sender*/)
{
    // Set before each Print so that the output goes to the printer, whatever device the report was
    // last set to.
    Relatorio->DeviceType = QStringLiteral("Printer");
    Relatorio->Print();
}

// Copies the strings at print time, so a change made to these public members after creation still
// reaches the next printout.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject * /*Sender*/)
{
    pplbEmpresa->Caption = sEmpresaContabil;
    pplbPeriodo->Caption = sPeriodoContabil;
}
