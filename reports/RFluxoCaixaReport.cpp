/*
 * Builds the cash-flow report's queries, pipelines, bands and elements once, in the constructor,
 * and refills them for each run. openRelatorio binds and opens the main statement, and applyLayout
 * then shows, hides and places the elements. While printing, the start event fills the header
 * captions and forgets the open balances; each block header then dates its fifteen columns and
 * opens the two balance statements that the sub-reports in the footer below it read. The main
 * statement must be open before printing, because the block header takes its block number from the
 * current row.
 */
#include "reports/RFluxoCaixaReport.h"

#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "reports/RFluxoCaixaOptions.h"
#include "session/SharedRoutines.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace reports {

using namespace report;

namespace {

// The column grid every band with day columns shares (millimetres from the left margin).
constexpr double kDescriptionWidth = 45.6;
// The description column ends at 45.6, which leaves a gap of 2.7 before the first day.
constexpr double kFirstDay = 48.3;
constexpr double kDayStep = 13.5;
constexpr double kDayWidth = 12.7;
constexpr double kTotalWidth = 16.8;
constexpr int kDays = 15;

// Left edge of day column k, counted from 1. dayLeft(1) is 48.3 and dayLeft(15) is 237.3, so the
// last cell ends at 250.0, just before the total column, which starts at 267 - 16.8 = 250.2.
// Widening a column or the step by even a little makes the two overlap.
double dayLeft(int k)
{
    return kFirstDay + kDayStep * (k - 1);
}

// The part after the semicolon applies to negative amounts, which print in parentheses instead of
// with a minus sign.
const QString kAmountFormat = QStringLiteral("#,0.00;(#,0.00)");
const QColor kButtonFace(240, 240, 240);
const QColor kDarkGrey(163, 163, 163);
const QColor kMidGrey(202, 202, 202);
const QColor kLightGrey(225, 225, 225);
const QColor kSilver(192, 192, 192);

// Landscape A4 printable width, the width the elements are first laid out for.
constexpr double kDesignWidth = 297.0 - 18.0 - 12.0;

// An invalid date-time becomes a null date, so an unset date stays recognisable as unset in the
// statement parameters.
QDate dateOnly(const QDateTime &dt)
{
    return dt.isValid() ? dt.date() : QDate();
}

} // namespace

// Takes the user's current choices as plain values for the statements. The main statement and the
// balance statements both get their filters from here, so they agree as long as the choices stay
// the same from openRelatorio to the end of the run.
ReportParameters statementParameters(const RFluxoCaixaValues &values)
{
    ReportParameters p;
    p.dataInicial = dateOnly(values.dataInicial());
    p.dataFinal = dateOnly(values.dataFinal());
    p.dataBase = dateOnly(values.dataBase());
    p.codigoEmpresa = values.empresa();
    p.empresaLocal = values.empresaLocal();
    p.especie = values.especie();
    return p;
}

// Working state behind the report: pointers to what build creates, the record of which block's
// balances are open, and the lists that tie elements to the right margin. The queries and
// pipelines get the report object as their parent, so the raw pointers here must not be deleted by
// hand.
struct RFluxoCaixaReport::Private
{
    const RFluxoCaixaValues *values = nullptr;
    TppReport *report = nullptr;
    db::Query *relatorio = nullptr, *saldo = nullptr, *saldoFinal = nullptr;
    QueryPipeline *ppRelatorio = nullptr, *ppSaldo = nullptr, *ppSaldoFinal = nullptr;

    TppLabel *title = nullptr, *empresa = nullptr, *empresaLocal = nullptr, *dataBase = nullptr,
             *especie = nullptr, *usuario = nullptr;
    TppImage *logo = nullptr;
    // Indexed from 0 while the element names count from 1: lbData[0] is the element "lbData1".
    TppLabel *lbData[kDays] = {};
    TppBand *groupHeader7 = nullptr, *detail = nullptr;
    TppDBText *ppDBText27 = nullptr;
    // Parameters of the block whose balance statements are open in the current run (empty: none).
    StatementParams balancesOpenFor;
    RFluxoCaixaOptions *options = nullptr;

    // Elements tied to the right margin: Left = printable width - fromRight - Width.
    struct RightEdge
    {
        TppComponent *c;
        double fromRight;
    };
    // Elements that reach the right margin: Width = printable width - fromRight - Left.
    struct Span
    {
        TppComponent *c;
        double fromRight;
    };
    // Both lists are filled while the elements are built and read by placeRightEdge. An element
    // that is in neither keeps its designed position on a narrower page.
    QList<RightEdge> rightEdge;
    QList<Span> spans;

    // Call this after Left and Width have their final values, since the distance is worked out at
    // once. A total cell at 250.5 with width 16.2 gets 267 - 250.5 - 16.2 = 0.3 and keeps that
    // distance on other page widths.
    void anchorRight(TppComponent *c) { rightEdge.append({c, kDesignWidth - c->Left - c->Width}); }
    // Same timing as anchorRight, but the left edge stays and the width gives. The company name at
    // 19 with width 200 stores 48, so a printable width of 180 leaves it 180 - 48 - 19 = 113.
    void span(TppComponent *c) { spans.append({c, kDesignWidth - c->Left - c->Width}); }

    // Common base of the text elements: creates a T in the band and sets its place and font. What
    // it shows (caption, data field or system variable) is left to the caller, as is anchoring it
    // to the right margin.
    template <class T>
    T *text(TppBand *band, const QString &name, double left, double top, double width, double height,
            double points, bool bold = false)
    {
        auto *t = band->add<T>(name);
        t->Left = left;
        t->Top = top;
        t->Width = width;
        t->Height = height;
        t->Font.Size = points;
        t->Font.Bold = bold;
        return t;
    }

    // An empty caption marks a label that is filled later, in openRelatorio, at the start of the
    // run or at the block header.
    TppLabel *label(TppBand *band, const QString &name, const QString &caption, double left, double top,
                    double width, double height, double points, bool bold = false)
    {
        auto *l = text<TppLabel>(band, name, left, top, width, height, points, bold);
        l->Caption = caption;
        return l;
    }

    // The outline has the fill's colour and no width, so neighbouring boxes show no border. With
    // parentHeight the box follows the height of its band, which matters in the detail band, where
    // a long description makes the row grow.
    TppShape *box(TppBand *band, const QString &name, double left, double top, double width, double height,
                  const QColor &colour, bool parentHeight)
    {
        auto *s = band->add<TppShape>(name);
        s->Left = left;
        s->Top = top;
        s->Width = width;
        s->Height = height;
        s->BrushColor = colour;
        s->PenColor = colour;
        s->PenWidth = 0;
        s->ParentHeight = parentHeight;
        return s;
    }

    // Set the band's height before calling this, because the strip copies it. Add the strip before
    // the band's texts too, or it is drawn over them.
    TppShape *strip(TppBand *band, const QString &name, const QColor &colour)
    {
        TppShape *s = box(band, name, 0, 0, kDesignWidth, band->Height, colour, true);
        span(s);
        return s;
    }

    // A thin line across the full page width; it is registered as a span, so it shortens with a
    // narrower page.
    TppLine *rule(TppBand *band, const QString &name, double top)
    {
        auto *l = band->add<TppLine>(name);
        l->Left = 0;
        l->Top = top;
        l->Width = kDesignWidth;
        l->Height = 0.2;
        l->Weight = 0.5;
        l->Position = lpTop;
        span(l);
        return l;
    }

    // Zero prints as an empty cell, so a blank does not mean that the data is missing. Long
    // amounts get a smaller font instead of being cut at the 12.7 mm of a day cell.
    void amountStyle(TppCustomText *t)
    {
        t->Alignment = taRightJustify;
        t->DisplayFormat = kAmountFormat;
        t->BlankWhenZero = true;
        t->ShrinkToFit = true;
    }

    // Day cells 1..15 and the total over DATA_1..DATA_15 and TOTAL of the band's pipeline.
    void dataCells(TppBand *band, const QString &prefix, const QString &totalName, double top, double height,
                   double points, bool boldDays, bool boldTotal)
    {
        for (int k = 1; k <= kDays; ++k) {
            auto *t = text<TppDBText>(band, prefix + QString::number(k), dayLeft(k), top, kDayWidth, height,
                                      points, boldDays);
            // Fields are numbered by position in the block, not by calendar day: DATA_1 is the
            // block's first day, whose date stands in lbData1 above it.
            t->DataField = QStringLiteral("DATA_%1").arg(k);
            amountStyle(t);
        }
        // Sits 0.3 inside the total column on both sides: left 250.5, width 16.2.
        auto *t = text<TppDBText>(band, totalName, kDesignWidth - kTotalWidth + 0.3, top, kTotalWidth - 0.6,
                                  height, points, boldTotal);
        t->DataField = QStringLiteral("TOTAL");
        amountStyle(t);
        anchorRight(t);
    }

    // Sums 1..15 and their total, restarting with `reset` (null: at each printing of a sub-report).
    void sumCells(TppBand *band, const QString &prefix, TppGroup *reset, double top, double height,
                  double points, bool bold)
    {
        for (int k = 1; k <= kDays; ++k) {
            auto *c = text<TppDBCalc>(band, prefix + QString::number(k), dayLeft(k), top, kDayWidth, height,
                                      points, bold);
            c->DataField = QStringLiteral("DATA_%1").arg(k);
            c->ResetGroup = reset;
            amountStyle(c);
        }
        // The total adds up the TOTAL field of the rows; it is not the sum of the fifteen cells
        // beside it. It has no number in its name, so it stays visible when applyLayout hides the
        // day cells.
        auto *c = text<TppDBCalc>(band, prefix + QStringLiteral("Total"), kDesignWidth - kTotalWidth + 0.3,
                                  top, kTotalWidth - 0.6, height, points, true);
        c->DataField = QStringLiteral("TOTAL");
        c->ResetGroup = reset;
        amountStyle(c);
        anchorRight(c);
    }

    // Light-grey boxes behind the even day columns, numbered from `first`; a silver box behind the
    // total when `silver` names one.
    void shading(TppBand *band, int first, const QString &silver)
    {
        int n = first;
        // Seven boxes, for days 2, 4 and so on to 14. The callers start at 1, 8, 15 and 22 and so
        // use up Shape1 to Shape28, with Shape29 and Shape30 as the silver boxes. applyLayout
        // relies on this gapless numbering up to 30.
        for (int k = 2; k <= 14; k += 2)
            box(band, QStringLiteral("Shape%1").arg(n++), dayLeft(k) - 0.4, 0, kDayWidth + 0.8, band->Height,
                kLightGrey, true);
        if (!silver.isEmpty())
            anchorRight(
                box(band, silver, kDesignWidth - kTotalWidth, 0, kTotalWidth, band->Height, kSilver, true));
    }

    void build(QObject *parent);
    void buildHeader();
    void buildFooter();
    void buildGroups();
    void buildSubReports(TppBand *quebraFooter);
};

// Creates things in the order they depend on each other: queries, the pipelines that read them,
// the report, then the bands' contents. The statements get their text here but are not opened.
void RFluxoCaixaReport::Private::build(QObject *parent)
{
    auto query = [parent](const QString &name, const QString &sql) {
        auto *q = new db::Query(parent);
        q->setObjectName(name);
        q->setDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().setText(sql);
        return q;
    };
    relatorio = query(QStringLiteral("Q_Relatorio"), qRelatorioSql());
    saldo = query(QStringLiteral("Q_Saldo"), qSaldoSql());
    saldoFinal = query(QStringLiteral("Q_SaldoFinal"), qSaldoFinalSql());

    ppRelatorio = new QueryPipeline(relatorio, parent);
    ppRelatorio->setObjectName(QStringLiteral("ppRelatorio"));
    ppRelatorio->UserName = QStringLiteral("Relatorio");
    ppSaldo = new QueryPipeline(saldo, parent);
    ppSaldo->setObjectName(QStringLiteral("ppBDEPipelineSaldo"));
    ppSaldo->UserName = QStringLiteral("ppBDEPipelineSaldo");
    ppSaldoFinal = new QueryPipeline(saldoFinal, parent);
    // The object name and the user name differ for this pipeline; both belong to the closing
    // balance, not to the accounts' balances.
    ppSaldoFinal->setObjectName(QStringLiteral("ppBDEPipeline"));
    ppSaldoFinal->UserName = QStringLiteral("ppBDEPipelineSaldoFinal");

    report = new TppReport(QStringLiteral("ppReport"), parent);
    // The main pipeline drives the groups and the detail rows. The two balance pipelines are
    // attached to their sub-reports in buildSubReports.
    report->setDataPipeline(ppRelatorio);
    TppPrinterSetup &ps = report->PrinterSetup;
    ps.PaperName = QStringLiteral("A4");
    // Paper size is given upright; the landscape orientation turns it, and 297 less the margins of
    // 18 and 12 is the design width of 267.
    ps.PaperWidth = 210;
    ps.PaperHeight = 297;
    ps.Orientation = poLandscape;
    ps.MarginTop = 6.35;
    ps.MarginBottom = 6.35;
    ps.MarginLeft = 18;
    ps.MarginRight = 12;
    ps.DocumentName = QStringLiteral("Relatório");
    ps.PrinterName = QStringLiteral("Default");
    report->AllowPrintToFile = true;
    report->DefaultFileDeviceType = QStringLiteral("PDF");
    report->CachePages = true;

    report->TitleBand()->setObjectName(QStringLiteral("ppTitleBand2"));
    report->HeaderBand()->setObjectName(QStringLiteral("ppHeaderBand2"));
    report->DetailBand()->setObjectName(QStringLiteral("ppDetailBand2"));
    report->FooterBand()->setObjectName(QStringLiteral("ppFooterBand2"));
    report->SummaryBand()->setObjectName(QStringLiteral("ppSummaryBand2"));
    report->TitleBand()->Visible = false;
    report->SummaryBand()->Height = 0;

    buildHeader();
    buildFooter();
    buildGroups();
}

// Stacks the logo and title above a rule at 15.6 and three text rows below it, the last ending at
// 25.2 inside the band's 27. The empty labels are kept as members because their texts depend on
// the run.
void RFluxoCaixaReport::Private::buildHeader()
{
    TppBand *h = report->HeaderBand();
    h->Height = 27;
    logo = h->add<TppImage>(QStringLiteral("ppImageAnalitico"));
    logo->Left = 0;
    logo->Top = 0;
    logo->Width = 42.9;
    logo->Height = 14.8;
    logo->Stretch = true;

    title = label(h, QStringLiteral("ppLbl_TipoRelatorioAnalitico"), QString(), kDesignWidth - 160, 1, 160,
                  6.5, 14, true);
    title->Alignment = taRightJustify;
    anchorRight(title);
    rule(h, QStringLiteral("ppLine1"), 15.6);

    const double row1 = 16.6, row2 = 19.6, row3 = 22.6, lineH = 2.6, pt = 6;
    label(h, QStringLiteral("ppLabel1"), QStringLiteral("Empresa:"), 0, row1, 18, lineH, pt, true);
    empresa =
        label(h, QStringLiteral("ppLbl_DescricaoEmpresaAnalitico"), QString(), 19, row1, 200, lineH, pt);
    span(empresa);
    label(h, QStringLiteral("ppLabel2"), QStringLiteral("Empresa Local:"), 0, row2, 18, lineH, pt, true);
    empresaLocal =
        label(h, QStringLiteral("Lbl_DescricaoEmpresaLocalAnalitico"), QString(), 19, row2, 80, lineH, pt);
    label(h, QStringLiteral("ppLabel3"), QStringLiteral("Período: "), 0, row3, 18, lineH, pt, true);
    // The element takes the name of its field, and the dates come from the main statement's rows,
    // not from the values object.
    auto dateField = [&](const QString &name, double left) {
        auto *t = text<TppDBText>(h, name, left, row3, 14, lineH, pt);
        t->DataField = name;
        t->DisplayFormat = QStringLiteral("dd/mm/yyyy");
        return t;
    };
    dateField(QStringLiteral("P_DATA_INICIAL"), 19);
    label(h, QStringLiteral("ppLabel4"), QStringLiteral("a"), 33.5, row3, 3, lineH, pt);
    dateField(QStringLiteral("P_DATA_FINAL"), 37);
    label(h, QStringLiteral("ppLabel5"), QStringLiteral("Data Base:"), 100, row2, 14, lineH, pt, true);
    dataBase = label(h, QStringLiteral("Lbl_DataBaseAnalitico"), QString(), 115, row2, 40, lineH, pt);
    label(h, QStringLiteral("ppLabel6"), QStringLiteral("Espécie:"), 100, row3, 14, lineH, pt, true);
    especie = label(h, QStringLiteral("ppLBL_EspecieAnalitico"), QString(), 115, row3, 60, lineH, pt);
}

// Fills the page footer with fixed labels, the user name set at the start of each run, the print
// time and the page number. The page number alone is anchored, so it stays at the right margin in
// portrait.
void RFluxoCaixaReport::Private::buildFooter()
{
    TppBand *f = report->FooterBand();
    f->Height = 5;
    rule(f, QStringLiteral("ppLine2"), 0.5);
    const double top = 1.3, lineH = 2.6, pt = 6;
    label(f, QStringLiteral("ppLabel7"), QStringLiteral("NORVANTA Software"), 0, top, 30, lineH, pt, true);
    usuario = label(f, QStringLiteral("ppNomeUsuarioAnalitico"), QString(), 32, top, 60, lineH, pt);
    label(f, QStringLiteral("ppLabel8"), QStringLiteral("Emissão:"), 95, top, 11, lineH, pt);
    auto *when = text<TppSystemVariable>(f, QStringLiteral("ppSystemVariable1"), 106, top, 28, lineH, pt);
    when->VarType = vtPrintDateTime;
    when->DisplayFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    auto *page = text<TppSystemVariable>(f, QStringLiteral("ppSystemVariable2"), kDesignWidth - 30, top, 30,
                                         lineH, pt);
    page->VarType = vtPageNoDesc;
    page->Alignment = taRightJustify;
    anchorRight(page);
}

// Creates the five nested groups from the outside in: block, break, type, origin, commitment
// group. The order of the AddGroup calls is the nesting, so moving one changes which subtotals
// restart when.
void RFluxoCaixaReport::Private::buildGroups()
{
    // This group has to stay first: the constructor takes the first group's header as the band
    // whose event dates the columns and opens the balances.
    TppGroup *quinzena = report->AddGroup(QStringLiteral("ppGroup3"), QStringLiteral("QUINZENA"));
    TppGroup *quebra = report->AddGroup(QStringLiteral("ppGroupQUEBRA"), QStringLiteral("QUEBRA"));
    TppGroup *tipo =
        report->AddGroup(QStringLiteral("ppGroupDESCRICAO_TIPO"), QStringLiteral("DESCRICAO_TIPO"));
    TppGroup *origem = report->AddGroup(QStringLiteral("ppGroupORIGEM"), QStringLiteral("ORIGEM"));
    TppGroup *grupo =
        report->AddGroup(QStringLiteral("ppGroupDESCRICAO_GRUPO"), QStringLiteral("DESCRICAO_GRUPO"));

    // Block header: the strip with the fifteen dates and "Total Período".
    TppBand *h3 = quinzena->HeaderBand();
    h3->setObjectName(QStringLiteral("ppGroupHeaderBand3"));
    h3->Height = 4.2;
    strip(h3, QStringLiteral("ppShapeQuinzena"), kButtonFace);
    for (int k = 1; k <= kDays; ++k) {
        // The dates are filled in by the block header's event, since they differ from block to
        // block.
        lbData[k - 1] =
            label(h3, QStringLiteral("lbData%1").arg(k), QString(), dayLeft(k), 1, kDayWidth, 2.4, 5.5, true);
        lbData[k - 1]->Alignment = taCenter;
        lbData[k - 1]->ShrinkToFit = true;
    }
    TppLabel *total = label(h3, QStringLiteral("lbTotalPeriodo"), QStringLiteral("Total Período"),
                            kDesignWidth - kTotalWidth, 1, kTotalWidth, 2.4, 5.5, true);
    total->Alignment = taCenter;
    total->ShrinkToFit = true;
    anchorRight(total);
    quinzena->FooterBand()->setObjectName(QStringLiteral("ppGroupFooterBand3"));
    quinzena->FooterBand()->Height = 0;

    quebra->HeaderBand()->setObjectName(QStringLiteral("ppGroupHeaderBand4"));
    quebra->HeaderBand()->Height = 0;
    // The break's footer prints after its types, and it carries the balance sub-reports.
    TppBand *quebraFooter = quebra->FooterBand();
    quebraFooter->setObjectName(QStringLiteral("ppGroupFooterBand4"));

    // Type: dark-grey strips.
    TppBand *h5 = tipo->HeaderBand();
    h5->setObjectName(QStringLiteral("ppGroupHeaderBand5"));
    h5->Height = 6;
    strip(h5, QStringLiteral("ppShapeTipo"), kDarkGrey);
    text<TppDBText>(h5, QStringLiteral("DESCRICAO_TIPO"), 1, 0.8, 120, 4.8, 12, true)->DataField =
        QStringLiteral("DESCRICAO_TIPO");
    TppBand *f5 = tipo->FooterBand();
    f5->setObjectName(QStringLiteral("ppGroupFooterBand5"));
    f5->Height = 3.4;
    strip(f5, QStringLiteral("ppShapeTipoSoma"), kDarkGrey);
    // The cells' names are one level off from their band: OrigemData1 to 15 are the type's sums
    // and restart with the type. The same goes for GrupoData in the origin footer and DetailData
    // in the commitment group's footer.
    sumCells(f5, QStringLiteral("OrigemData"), tipo, 0.7, 2.2, 5, true);

    // Origin: mid-grey strips.
    TppBand *h6 = origem->HeaderBand();
    h6->setObjectName(QStringLiteral("ppGroupHeaderBand6"));
    h6->Height = 4.2;
    strip(h6, QStringLiteral("ppShapeOrigem"), kMidGrey);
    text<TppDBText>(h6, QStringLiteral("ORIGEM"), 1, 0.6, 120, 3.4, 8)->DataField = QStringLiteral("ORIGEM");
    TppBand *f6 = origem->FooterBand();
    f6->setObjectName(QStringLiteral("ppGroupFooterBand6"));
    f6->Height = 3.4;
    strip(f6, QStringLiteral("ppShapeOrigemSoma"), kMidGrey);
    sumCells(f6, QStringLiteral("GrupoData"), origem, 0.7, 2.2, 5, true);

    // Commitment group: its name over the column boxes; its sums (with its name in "Sintético").
    groupHeader7 = grupo->HeaderBand();
    groupHeader7->setObjectName(QStringLiteral("ppGroupHeaderBand7"));
    groupHeader7->Height = 3.8;
    TppBand *f7 = grupo->FooterBand();
    f7->setObjectName(QStringLiteral("ppGroupFooterBand7"));
    f7->Height = 3.2;

    // Detail: a growing description, the day cells, the total and a rule that follows the description.
    detail = report->DetailBand();
    detail->Height = 3.0;

    // Shading boxes come first in each band, so they are drawn under the texts.
    shading(detail, 1, QString());
    shading(groupHeader7, 8, QString());
    shading(f7, 15, QStringLiteral("Shape29"));

    text<TppDBText>(groupHeader7, QStringLiteral("DESCRICAO_GRUPO"), 1, 0.2, 120, 3.2, 8)->DataField =
        QStringLiteral("DESCRICAO_GRUPO");
    rule(groupHeader7, QStringLiteral("ppLine3"), 3.6);

    rule(f7, QStringLiteral("ppLine4"), 0);
    // Names the group beside its sums in the summarised layout, where the header band that
    // otherwise shows the name is hidden. applyLayout switches the two in opposite directions.
    ppDBText27 = text<TppDBText>(f7, QStringLiteral("ppDBText27"), 1, 0.6, kDescriptionWidth, 2.4, 6);
    ppDBText27->DataField = QStringLiteral("DESCRICAO_GRUPO");
    ppDBText27->ShrinkToFit = true;
    sumCells(f7, QStringLiteral("DetailData"), grupo, 0.7, 2.2, 5, false);

    // The memo wraps and grows instead of shrinking like the group name does, so a long
    // description makes its row taller.
    auto *memo = text<TppDBMemo>(detail, QStringLiteral("DESCRICAO"), 1, 0.2, kDescriptionWidth - 1, 2.5, 6);
    memo->DataField = QStringLiteral("DESCRICAO");
    memo->Stretch = true;
    dataCells(detail, QStringLiteral("DATA"), QStringLiteral("DBTextTOTAL"), 0.5, 2.2, 5, false, true);
    // Below the description's designed bottom, so that it moves down when the description grows.
    rule(detail, QStringLiteral("ppLine5"), 2.8);

    buildSubReports(quebraFooter);
}

// Puts the accounts' balances and, under them, the "Saldo Final" line into the break's footer.
// Their statements are opened by the header of the same block, which prints earlier, so the data
// is ready when the footer is reached.
void RFluxoCaixaReport::Private::buildSubReports(TppBand *quebraFooter)
{
    quebraFooter->Height = 2;
    auto *banco = quebraFooter->add<TppSubReport>(QStringLiteral("SR_SaldoBanco"));
    banco->Left = 0;
    banco->Top = 0;
    banco->Width = kDesignWidth;
    banco->Height = 1;
    banco->KeepTogether = true;
    span(banco);
    auto *final_ = quebraFooter->add<TppSubReport>(QStringLiteral("SR_SaldoFinal"));
    final_->Left = 0;
    // Starts right below the first sub-report, whose designed height is just 1; the two take their
    // real heights from what they print.
    final_->Top = 1;
    final_->Width = kDesignWidth;
    final_->Height = 1;
    span(final_);

    TppChildReport *b = banco->Report();
    b->setDataPipeline(ppSaldo);
    TppBand *bt = b->TitleBand();
    bt->Height = 6;
    strip(bt, QStringLiteral("ppShapeBanco"), kDarkGrey);
    label(bt, QStringLiteral("ppLabelBanco"), QStringLiteral("Banco"), 1, 0.8, 40, 4.8, 12, true);

    TppBand *bd = b->DetailBand();
    bd->Height = 3.2;
    shading(bd, 22, QStringLiteral("Shape30"));
    text<TppDBText>(bd, QStringLiteral("NUMERO_CONTA"), 1, 0.4, 15, 2.5, 6)->DataField =
        QStringLiteral("NUMERO_CONTA");
    auto *conta =
        text<TppDBText>(bd, QStringLiteral("DESCRICAO_CONTA"), 16.5, 0.4, kDescriptionWidth - 16.5, 2.5, 6);
    conta->DataField = QStringLiteral("DESCRICAO");
    conta->ShrinkToFit = true;
    dataCells(bd, QStringLiteral("BancoData"), QStringLiteral("BancoDataTotal"), 0.6, 2.2, 5, false, true);

    TppBand *bs = b->SummaryBand();
    bs->Height = 3.4;
    strip(bs, QStringLiteral("ppShapeSaldo"), kDarkGrey);
    // No reset group: the sums restart with each printing of the sub-report, so one block's
    // account balances are not added to the next block's.
    sumCells(bs, QStringLiteral("SaldoData"), nullptr, 0.7, 2.2, 5, true);

    TppChildReport *f = final_->Report();
    f->setDataPipeline(ppSaldoFinal);
    f->TitleBand()->Height = 0;
    f->SummaryBand()->Height = 0;
    TppBand *fd = f->DetailBand();
    fd->Height = 4;
    rule(fd, QStringLiteral("ppLine6"), 0.2);
    label(fd, QStringLiteral("ppLabelSaldoFinal"), QStringLiteral("Saldo Final"), 1, 0.6, 40, 3.2, 8, true);
    dataCells(fd, QStringLiteral("SaldoFinalData"), QStringLiteral("SaldoFinalDataTotal"), 1.0, 2.2, 5, true,
              true);
}

// The values object is kept as a pointer, here and by the options, so it must outlive the report.
// The options are created after build because they add their elements to bands that must already
// exist.
RFluxoCaixaReport::RFluxoCaixaReport(const RFluxoCaixaValues *values, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->values = values;
    d->build(this);
    d->options = new RFluxoCaixaOptions(this, values);
    // The captions and the balance record are reset first, then the options read their data for
    // the run.
    d->report->BeforePrint = [this] {
        ppReportBeforePrint(d->report);
        d->options->prepare();
    };
    TppBand *h3 = d->report->Groups().first()->HeaderBand();
    h3->BeforePrint = [this, h3] { ppGroupHeaderBand3BeforePrint(h3); };
}

// Defined here, where Private is a complete type, as the unique_ptr needs that to delete it.
RFluxoCaixaReport::~RFluxoCaixaReport() = default;

TppReport *RFluxoCaixaReport::ppReport() const
{
    return d->report;
}
db::Query *RFluxoCaixaReport::Q_Relatorio() const
{
    return d->relatorio;
}
db::Query *RFluxoCaixaReport::Q_Saldo() const
{
    return d->saldo;
}
db::Query *RFluxoCaixaReport::Q_SaldoFinal() const
{
    return d->saldoFinal;
}
RFluxoCaixaOptions *RFluxoCaixaReport::options() const
{
    return d->options;
}
QueryPipeline *RFluxoCaixaReport::ppRelatorio() const
{
    return d->ppRelatorio;
}
QueryPipeline *RFluxoCaixaReport::ppBDEPipelineSaldo() const
{
    return d->ppSaldo;
}
// Despite the general name, this is the pipeline of the closing balance line; ppBDEPipelineSaldo
// feeds the account lines.
QueryPipeline *RFluxoCaixaReport::ppBDEPipeline() const
{
    return d->ppSaldoFinal;
}

namespace {

// Sets the parameters by name, so their order in the list does not matter. Callers close the query
// before binding and open it afterwards, so that the new values take effect.
void bindParams(db::Query &q, const StatementParams &params)
{
    for (const auto &[name, value] : params)
        q.ParamByName(name).setValue(value);
}

} // namespace

// Runs the main statement with the current choices and tells whether it found rows. The query
// stays open either way, and printing reads from it, so call this again after a choice has
// changed.
bool RFluxoCaixaReport::openRelatorio()
{
    d->empresa->Caption = d->values->empresasCabecalho();
    d->relatorio->Close();
    bindParams(*d->relatorio, relatorioParams(statementParameters(*d->values)));
    d->relatorio->Open();
    return !d->relatorio->IsEmpty();
}

// Layout 0 is the summarised one, which hides the detail rows and group headers; other indexes
// show them. The day columns are switched independently by valoresPorData.
void RFluxoCaixaReport::applyLayout(int layoutIndex, bool valoresPorData)
{
    // Number ranges of the elements that belong to the day columns. Names are matched whole, so
    // strips such as "ppShapeTipo" and totals such as "SaldoDataTotal" are untouched, and a name
    // that is not found is skipped. A new set of day cells needs a row here, or it stays visible
    // when the days are off.
    static const struct
    {
        const char *prefix;
        int count;
    } kNamed[] = {
        {"Shape", 30},      {"Data", 15},           {"GrupoData", 15}, {"OrigemData", 15}, {"SaldoData", 15},
        {"DetailData", 15}, {"SaldoFinalData", 15}, {"lbData", 15},    {"BancoData", 15},
    };
    for (const auto &named : kNamed)
        for (int n = 1; n <= named.count; ++n)
            if (auto *c = qobject_cast<TppComponent *>(
                    d->report->FindComponent(QLatin1String(named.prefix) + QString::number(n))))
                c->Visible = valoresPorData;

    // Back to landscape first, because an earlier call may have left the page in portrait.
    d->report->PrinterSetup.Orientation = poLandscape;
    const bool analitico = layoutIndex != 0;
    d->groupHeader7->Visible = analitico;
    d->detail->Visible = analitico;
    d->ppDBText27->Visible = !analitico;
    // Without days and details, descriptions and totals are what remains, and they fit an upright
    // page.
    if (!analitico && !valoresPorData)
        d->report->PrinterSetup.Orientation = poPortrait;
    // Has to follow the choice of orientation, which decides the printable width. The options come
    // last, when the page has its final shape.
    placeRightEdge();
    d->options->apply(valoresPorData);
}

// Recomputes positions from the stored distances, not from the current ones, so repeated calls do
// not drift. With a width of 180, a silver box of 16.8 at distance 0 moves to 163.2, and a strip
// becomes 180 wide; back at 267 both return to their designed place.
void RFluxoCaixaReport::placeRightEdge()
{
    const double width = d->report->printableWidth();
    for (const Private::RightEdge &r : std::as_const(d->rightEdge))
        r.c->Left = width - r.fromRight - r.c->Width;
    // The lower limit of 0 keeps an element that starts too far right on a narrow page from
    // getting a negative width.
    for (const Private::Span &s : std::as_const(d->spans))
        s.c->Width = std::max(0.0, width - s.fromRight - s.c->Left);
}

// Fills the captions that hold for the whole run. The company line is not among them;
// openRelatorio sets it.
void RFluxoCaixaReport::ppReportBeforePrint(QObject *Sender)
{
    Q_UNUSED(Sender);
    const RFluxoCaixaValues &v = *d->values;
    d->title->Caption = QStringLiteral("Fluxo de Caixa Realizado ") + v.layoutCaption();
    d->empresaLocal->Caption = v.empresaLocalText();
    d->dataBase->Caption = formatValue(QVariant(v.dataBase()), QString(), false);
    d->especie->Caption = v.label9Caption();
    // Tag marks the logo as loaded, so later runs reuse the picture. It is set before the attempt,
    // so a failed load is not repeated either; while the logo is hidden it stays 0, and the first
    // run that shows it loads the picture.
    if (d->logo->Visible && d->logo->Tag == 0) {
        d->logo->Tag = 1;
        // A logo that is missing or cannot be read leaves the area empty; the user is not told.
        try {
            if (std::unique_ptr<QImage> img = LogotipoEmpresa())
                d->logo->Picture = *img;
            else
                d->logo->Picture = QImage();
        } catch (...) {
            d->logo->Picture = QImage();
        }
    }
    d->usuario->Caption = QStringLiteral("Usuário: ") + UsuarioBanco();
    // Every run reads the balances afresh.
    d->balancesOpenFor.clear();
}

// Prepares a block just before its header prints: dates the fifteen columns, then makes sure that
// the balance statements hold this block's data.
void RFluxoCaixaReport::ppGroupHeaderBand3BeforePrint(QObject *Sender)
{
    Q_UNUSED(Sender);
    const RFluxoCaixaValues &v = *d->values;
    const int q = d->relatorio->FieldByName(QStringLiteral("QUINZENA")).AsInteger();
    // One mask both writes and reads back the start date, and also formats the column captions, so
    // they follow the configured short date format.
    const QString mask = toQtDateMask(formatSettings().shortDateFormat);
    // The start date goes through its text form, which drops any time of day.
    const QDate s = QDate::fromString(v.dataInicial().toString(mask), mask);
    // Blocks count from 0. With a start on 1 March, block 0 runs from 1 to 15 March and block 1
    // from 16 to 30 March. Columns past the end date still get their date, as the end is not
    // checked here.
    for (int k = 1; k <= kDays; ++k)
        d->lbData[k - 1]->Caption = s.addDays(15 * q + (k - 1)).toString(mask);

    const ReportParameters p = statementParameters(v);
    // The header is printed again on every page its block runs on; the block's balances are the
    // same there, so its statements run once per block, not once per page.
    const StatementParams key = saldoFinalParams(p, q);
    // The key holds the bound parameters, so a change of block reopens the statements. Both must
    // also still be open, since a matching key is no use if one was closed meanwhile. The options
    // are told even when nothing is reopened.
    if (key == d->balancesOpenFor && d->saldo->Active() && d->saldoFinal->Active()) {
        d->options->blockHeader(q);
        return;
    }
    // Forget the old key before touching the statements: if one of them fails to open, the next
    // header does not mistake half-open balances for finished ones.
    d->balancesOpenFor.clear();
    d->saldo->Close();
    bindParams(*d->saldo, saldoParams(p, q));
    d->saldo->Open();
    d->saldoFinal->Close();
    bindParams(*d->saldoFinal, key);
    d->saldoFinal->Open();
    // Recorded after both statements have opened, and before the options read the balances for
    // their difference line.
    d->balancesOpenFor = key;
    d->options->blockHeader(q);
}

} // namespace reports
