/*
 * Adds three optional parts to the cash-flow report: a line of unclassified differences under the
 * closing balance, a closing list that explains them by bank line, and a daily balance chart. The
 * constructor creates the elements, apply sets their visibility, captions and places, prepare
 * reads the data, and blockHeader writes the difference line of one block. A difference is the
 * next day's opening balance less this day's opening balance and movements. The amounts are shared
 * in maps by date, so prepare has to run before blockHeader, which uses its opening balances and
 * last checked day.
 */
#include "reports/RFluxoCaixaOptions.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Chart.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/Report.h"
#include "reports/BalanceCheckStatements.h"
#include "reports/RFluxoCaixaReport.h"

#include <QDateTime>
#include <algorithm>
#include <iterator>

namespace reports {

using namespace report;

namespace {

// Day columns of a block, matching the fields DATA_1 to DATA_15 and the cells DiferencaData1 to
// 15. The date arithmetic below writes the block length as 15, so the two must change together.
constexpr int kDays = 15;
// Negative amounts print in parentheses instead of with a minus sign.
const QString kAmountFormat = QStringLiteral("#,0.00;(#,0.00)");
const QColor kDarkGrey(163, 163, 163);
const QColor kRed(200, 0, 0);

// The names must occur in the query's SQL text, which the constructor sets once for both queries.
void bindParams(db::Query &q, const StatementParams &params)
{
    for (const auto &[name, value] : params)
        q.ParamByName(name).setValue(value);
}

// A null or unreadable value counts as zero, so that empty cells can be added without a test.
Amount amountOf(const QVariant &v)
{
    return Amount::fromVariant(v).value_or(Amount{});
}

// Subtracts the raw micros, so differences are exact and can be compared with zero.
Amount minus(Amount a, Amount b)
{
    return Amount{a.micros - b.micros};
}

// Converts to double for the list's fields, after the arithmetic has been done on Amount.
QVariant number(Amount a)
{
    return QVariant(a.toDouble());
}

// Columns of the closing list (the reason last), with their left edge and width in millimetres
// from the left margin on a portrait page and on a landscape one.
struct Column
{
    // Also names the elements: DATA gives the caption ppLabelConf_DATA and the text ppConf_DATA.
    const char *field;
    // Amounts are right-aligned, formatted with kAmountFormat and left blank when zero.
    bool amount;
    // Left edge, then width. CONTA on a narrow page runs from 14 to 49, and DOCUMENTO starts at
    // 49.5; the last column ends at 151.5 + 28.5 = 180.
    double narrow[2], wide[2];
};
// The order is shared by position with the captions in apply, with listCaptions and listTexts, and
// with the values that fillClosingList puts in a row. Moving a column means moving it in the
// captions and rows too.
constexpr Column kColumns[] = {
    {"DATA", false, {0.5, 13}, {0.5, 14}},         {"CONTA", false, {14, 35}, {15, 70}},
    {"DOCUMENTO", false, {49.5, 14}, {85.5, 18}},  {"HISTORICO", false, {64, 36}, {104, 55}},
    {"VALOR_BANCO", true, {100, 16.5}, {159, 19}}, {"CLASSIFICADO", true, {117, 16.5}, {178.5, 19}},
    {"DIFERENCA", true, {134, 16.5}, {198, 19}},   {"MOTIVO", false, {151.5, 28.5}, {218.5, 48.5}},
};
// Wide columns from this printable width on.
constexpr double kWideFrom = 250;

} // namespace

struct RFluxoCaixaOptions::Private
{
    RFluxoCaixaReport *rep = nullptr;
    const RFluxoCaixaValues *values = nullptr;
    TppReport *report = nullptr;
    // Both are children of the RFluxoCaixaOptions object, which deletes them.
    db::Query *saldoDia = nullptr, *conferencia = nullptr;

    TppLabel *diffCaption = nullptr;
    // Column k is kept at index k - 1.
    TppLabel *diffCells[kDays] = {};
    TppLabel *diffTotal = nullptr;

    TppSubReport *list = nullptr;
    MemoryPipeline *listRows = nullptr;
    TppLabel *listTitle = nullptr, *listEmpty = nullptr;
    // Filled in the order of kColumns, as are the texts, so one index addresses caption, text and
    // column.
    QList<TppLabel *> listCaptions;
    QList<TppDBText *> listTexts;
    TppDailyChart *chart = nullptr;

    // The last run's days.
    QDate start, end, checkEnd;
    // A missing day reads as zero through value(), while contains() tells whether an opening
    // balance was read at all. Payments are kept as positive amounts; movements keep their sign.
    QMap<QDate, Amount> opening, movements, receipts, payments, differences;
    QList<BankLine> lines;

    QString text(const char *key, const QString &portuguese) const
    {
        return values->reportText(QString::fromLatin1(key), portuguese);
    }
    // The numbers are those of UnclassifiedReason. OutsideOrigins, 4, takes the default branch, as
    // would a number that is not in the enum.
    QString reasonText(int reason) const
    {
        switch (reason) {
        case 1:
            return text("MotivoContaForaFluxo", QStringLiteral("Conta fora do fluxo de caixa"));
        case 2:
            return text("MotivoSemEmpenho", QStringLiteral("Sem empenho"));
        case 3:
            return text("MotivoEmpenhoForaFluxo", QStringLiteral("Empenho fora do fluxo de caixa"));
        default:
            return text("MotivoForaOrigens", QStringLiteral("Fora das origens do relatório"));
        }
    }

    // Labels start hidden; the builder, apply or fillClosingList makes them visible when they are
    // due.
    TppLabel *label(TppBand *band, const QString &name, double left, double top, double width, double height,
                    double points, bool bold)
    {
        auto *l = band->add<TppLabel>(name);
        l->Left = left;
        l->Top = top;
        l->Width = width;
        l->Height = height;
        l->Font.Size = points;
        l->Font.Bold = bold;
        l->Visible = false;
        return l;
    }

    void buildDifferenceLine();
    void buildClosingList();
    void buildChart();
    void readDays(const ReportParameters &p);
    void readBankLines(const ReportParameters &p);
    void fillClosingList();
    void fillChart();
};

// Needs the report's ppLabelSaldoFinal to exist, since its band takes the new labels. The cells
// are created at left edge 0 and get their real places in apply.
void RFluxoCaixaOptions::Private::buildDifferenceLine()
{
    // Below "Saldo Final", in the same band: it prints only where the closing line prints.
    TppBand *band = report->Find<TppComponent>(QStringLiteral("ppLabelSaldoFinal"))->Band();
    diffCaption = label(band, QStringLiteral("ppLabelDiferenca"), 1, 4.4, 44, 3.0, 7, true);
    for (int k = 1; k <= kDays; ++k) {
        TppLabel *c = label(band, QStringLiteral("DiferencaData%1").arg(k), 0, 4.8, 12.7, 2.2, 5, true);
        c->Alignment = taRightJustify;
        c->ShrinkToFit = true;
        diffCells[k - 1] = c;
    }
    diffTotal = label(band, QStringLiteral("DiferencaDataTotal"), 0, 4.8, 16.2, 2.2, 5, true);
    diffTotal->Alignment = taRightJustify;
    diffTotal->ShrinkToFit = true;
}

// Builds a subreport fed from memory rows, not from a query: a title band with strip and captions,
// one detail band for all kinds of row, and a closing band for the message that nothing was found.
// Widths given here are provisional; apply replaces them.
void RFluxoCaixaOptions::Private::buildClosingList()
{
    TppBand *summary = report->SummaryBand();
    list = summary->add<TppSubReport>(QStringLiteral("SR_ConferenciaSaldos"));
    list->Left = 0;
    list->Top = 0;
    list->Width = 100;
    list->Height = 1;
    list->Visible = false;
    // NIVEL comes first and has no column of its own; it only tells the detail band which kind of
    // row it prints.
    QStringList fields{QStringLiteral("NIVEL")};
    for (const Column &c : kColumns)
        fields << QString::fromLatin1(c.field);
    listRows = new MemoryPipeline(fields, list);
    listRows->setObjectName(QStringLiteral("ppConferenciaSaldos"));
    TppChildReport *child = list->Report();
    child->setDataPipeline(listRows);

    TppBand *title = child->TitleBand();
    title->Height = 10.5;
    auto *strip = title->add<TppShape>(QStringLiteral("ppShapeConferencia"));
    strip->Left = 0;
    strip->Top = 2;
    strip->Width = 100;
    strip->Height = 5.5;
    strip->BrushColor = kDarkGrey;
    strip->PenColor = kDarkGrey;
    strip->PenWidth = 0;
    listTitle = label(title, QStringLiteral("ppLabelConferencia"), 1, 2.6, 200, 4.6, 11, true);
    // Title and captions can stay visible for good, because hiding the subreport hides them with
    // it.
    listTitle->Visible = true;
    for (const Column &c : kColumns) {
        TppLabel *l = label(title, QStringLiteral("ppLabelConf_%1").arg(QString::fromLatin1(c.field)), 0, 8,
                            10, 2.5, 6, true);
        l->Visible = true;
        l->ShrinkToFit = true;
        if (c.amount)
            l->Alignment = taRightJustify;
        listCaptions << l;
    }

    TppBand *detail = child->DetailBand();
    detail->Height = 3.0;
    // Appends to listTexts, so the calls have to follow the order of kColumns.
    auto addText = [&](const QString &field, bool amount) {
        auto *t = detail->add<TppDBText>(QStringLiteral("ppConf_") + field);
        t->DataField = field;
        t->Top = 0.3;
        t->Height = 2.4;
        t->Font.Size = 6;
        t->ShrinkToFit = true;
        if (amount) {
            t->Alignment = taRightJustify;
            t->DisplayFormat = kAmountFormat;
            t->BlankWhenZero = true;
        } else if (field == QLatin1String("DATA")) {
            t->DisplayFormat = QStringLiteral("dd/mm/yyyy");
        }
        listTexts << t;
        return t;
    };
    for (const Column &c : kColumns)
        addText(QString::fromLatin1(c.field), c.amount);
    // A day's line is bold; the bank lines under it are not.
    detail->BeforePrint = [this] {
        // NIVEL is 0 for a day, 1 for a bank line and 2 for the part no bank line explains. The
        // same text elements print each row, so the weight is set both ways every time, or a day's
        // bold would carry over to the rows after it.
        const bool day = listRows->FieldValue(QStringLiteral("NIVEL")).toInt() == 0;
        for (TppDBText *t : std::as_const(listTexts))
            t->Font.Bold = day;
    };

    TppBand *end = child->SummaryBand();
    end->Height = 3.5;
    // Stays hidden until fillClosingList finds that there are no rows.
    listEmpty = label(end, QStringLiteral("ppLabelConferenciaVazia"), 1, 0.5, 200, 2.6, 7, false);
}

// Position and size are placeholders that apply replaces once the page is known.
void RFluxoCaixaOptions::Private::buildChart()
{
    chart = report->SummaryBand()->add<TppDailyChart>(QStringLiteral("ppGraficoSaldo"));
    chart->Left = 0;
    chart->Top = 1;
    chart->Width = 100;
    chart->Height = 100;
    chart->Font.Size = 6;
    chart->Visible = false;
}

// The report is the parent and deletes this object with itself; `values` is only pointed to and
// has to stay alive as long. The difference line needs the report's bands, so the report must be
// built before this runs.
RFluxoCaixaOptions::RFluxoCaixaOptions(RFluxoCaixaReport *report, const RFluxoCaixaValues *values)
    : QObject(report), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("RFluxoCaixaOptions"));
    d->rep = report;
    d->values = values;
    d->report = report->ppReport();
    auto query = [this](const QString &name, const QString &sql) {
        auto *q = new db::Query(this);
        q->setObjectName(name);
        q->setDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().setText(sql);
        return q;
    };
    // The balance statement, run over every block of the period and one day more.
    d->saldoDia = query(QStringLiteral("Q_SaldoDia"), qSaldoSql());
    d->conferencia = query(QStringLiteral("Q_Conferencia"), qConferenciaSql());
    d->buildDifferenceLine();
    d->buildClosingList();
    d->buildChart();
}

// Defined here because the unique_ptr can delete Private only where the type is complete.
RFluxoCaixaOptions::~RFluxoCaixaOptions() = default;

// Takes over the options and the page: it reads the printable width and the places of the closing
// line's cells, so it has to run after the layout has settled those. Without valoresPorData the
// daily cells are hidden and the total of the differences remains.
void RFluxoCaixaOptions::apply(bool valoresPorData)
{
    const bool check = d->values->conferenciaSaldos();
    const bool chart = d->values->graficoSaldo();
    const double width = d->report->printableWidth();

    d->diffCaption->Visible = check;
    d->diffCaption->Caption = d->text("ppLabelDiferenca", QStringLiteral("Diferença não classificada"));
    // The cells stand under the closing line's cells, wherever the layout put those.
    for (int k = 1; k <= kDays; ++k) {
        TppLabel *c = d->diffCells[k - 1];
        // If the layout has no such element, the cell keeps the place it had.
        if (auto *above = d->report->Find<TppComponent>(QStringLiteral("SaldoFinalData%1").arg(k))) {
            c->Left = above->Left;
            c->Width = above->Width;
        }
        c->Visible = check && valoresPorData;
    }
    if (auto *above = d->report->Find<TppComponent>(QStringLiteral("SaldoFinalDataTotal"))) {
        d->diffTotal->Left = above->Left;
        d->diffTotal->Width = above->Width;
    }
    d->diffTotal->Visible = check;

    d->list->Visible = check;
    d->list->Width = width;
    d->list->Report()->Find<TppShape>(QStringLiteral("ppShapeConferencia"))->Width = width;
    d->listTitle->Caption =
        d->text("ppLabelConferencia", QStringLiteral("Conferência de saldos: diferenças não classificadas"));
    // The title starts 1 mm from the left edge, and taking off 2 leaves the same margin on the
    // right.
    d->listTitle->Width = width - 2;
    static const char *const kCaptions[] = {"Data",           "Conta",        "Documento", "Histórico",
                                            "Valor no banco", "Classificado", "Diferença", "Motivo"};
    // Decides for the whole table at once, so the edges of the two layouts are never mixed.
    const bool wide = width >= kWideFrom;
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        const Column &c = kColumns[i];
        const double *box = wide ? c.wide : c.narrow;
        // Caption and text get the same box, which keeps the heading over its column.
        for (TppCustomText *t : {static_cast<TppCustomText *>(d->listCaptions[i]),
                                 static_cast<TppCustomText *>(d->listTexts[i])}) {
            t->Left = box[0];
            t->Width = box[1];
        }
        // The label's own name is the key of its wording, for instance ppLabelConf_CONTA.
        d->listCaptions[i]->Caption =
            d->text(qPrintable(d->listCaptions[i]->objectName()), QString::fromUtf8(kCaptions[i]));
    }
    d->listEmpty->Width = width - 2;
    d->listEmpty->Caption =
        d->text("ppLabelConferenciaVazia", QStringLiteral("Nenhuma diferença não classificada no período."));

    d->chart->Visible = chart;
    // The list's subreport stands at 0 with a height of 1, so the chart goes below it when the
    // list prints and to the top when it does not.
    d->chart->Top = check ? 1 : 0;
    d->chart->Width = width;
    d->chart->Title = d->text("ppGraficoSaldoTitulo", QStringLiteral("Saldo diário"));
    d->chart->LineCaption = d->text("ppGraficoSaldoLinha", QStringLiteral("Saldo Final"));
    d->chart->UpCaption = d->text("ppGraficoSaldoEntradas", QStringLiteral("Recebimentos"));
    d->chart->DownCaption = d->text("ppGraficoSaldoSaidas", QStringLiteral("Pagamentos"));
    // The body of a page: the chart never shares its page, and it fits one whole.
    const TppPrinterSetup &ps = d->report->PrinterSetup;
    // With a paper height of 297, margins of 10 and 10, a header of 30 and a footer of 12, the
    // chart is 234.8 high; the 0.2 keeps it just under the full body, so that rounding cannot push
    // it over the page.
    d->chart->Height = d->report->paperSize().height() - ps.MarginTop - ps.MarginBottom -
                       d->report->HeaderBand()->Height - d->report->FooterBand()->Height - 0.2;
}

// Fills the maps from two sources: the balance statement, run again block by block, and the rows
// of the report's own query. It adds to what the maps hold, so prepare empties them first.
void RFluxoCaixaOptions::Private::readDays(const ReportParameters &p)
{
    // Opening balances from the start date through the day after the end date.
    const QDate after = p.dataFinal.addDays(1);
    // The extra day may need a block of its own. For 1 to 15 March the day after is 16 March,
    // which is column 1 of block 1.
    for (int q = 0; q < blockCount(p.dataInicial, after); ++q) {
        // Only the end date of the copy is moved; the other filters stay those of the report.
        ReportParameters shifted = p;
        shifted.dataFinal = after;
        saldoDia->Close();
        bindParams(*saldoDia, saldoParams(shifted, q));
        saldoDia->Open();
        for (saldoDia->First(); !saldoDia->Eof(); saldoDia->Next())
            for (int k = 1; k <= kDays; ++k) {
                const QDate day = p.dataInicial.addDays(15 * q + k - 1);
                // Adds up the accounts, one row each, for the same day. Using [] also creates an
                // entry for a null amount, so days stay absent only where the statement returned
                // no row for their block.
                opening[day] += amountOf(saldoDia->FieldByName(QStringLiteral("DATA_%1").arg(k)).AsVariant());
            }
        saldoDia->Close();
    }
    // The day's movements as the report prints them: its cells, positive ones received, negative paid.
    db::Query *rel = rep->Q_Relatorio();
    // Without an open report query the opening balances remain and the movements stay empty.
    if (!rel->Active())
        return;
    for (rel->First(); !rel->Eof(); rel->Next()) {
        const int q = rel->FieldByName(QStringLiteral("QUINZENA")).AsInteger();
        for (int k = 1; k <= kDays; ++k) {
            const Amount a = amountOf(rel->FieldByName(QStringLiteral("DATA_%1").arg(k)).AsVariant());
            // Leaves days without movement out of the maps, where value() returns zero for them
            // anyway.
            if (a.micros == 0)
                continue;
            const QDate day = p.dataInicial.addDays(15 * q + k - 1);
            movements[day] += a;
            // The sign is judged per cell, after the report has netted it: a cell of -300 adds
            // -300 to the movements and 300 to the payments.
            if (a.micros > 0)
                receipts[day] += a;
            else
                payments[day] += Amount{-a.micros};
        }
    }
    // The report reads the same query, so the cursor goes back to the first row.
    rel->First();
}

// Copies the rows into `lines` in the statement's order and closes the query at once; nothing
// later depends on its cursor. It appends, so prepare has to clear the list before.
void RFluxoCaixaOptions::Private::readBankLines(const ReportParameters &p)
{
    conferencia->Close();
    bindParams(*conferencia, conferenciaParams(p));
    conferencia->Open();
    for (conferencia->First(); !conferencia->Eof(); conferencia->Next()) {
        auto field = [&](const char *name) { return conferencia->FieldByName(QString::fromLatin1(name)); };
        BankLine l;
        // Drops the time of day, because the lines are grouped by date and matched with the keys
        // of `differences`.
        l.day = field("DATA").AsDateTime().date();
        l.sequence = field("SEQUENCIAL_MOVIMENTO_BANCARIO").AsVariant().toLongLong();
        l.account = field("NUMERO_CONTA").AsString();
        l.accountName = field("NOME_CONTA").AsString();
        l.document = field("DOCUMENTO").AsString();
        l.history = field("HISTORICO").AsString();
        l.bank = amountOf(field("VALOR_BANCO").AsVariant());
        l.classified = amountOf(field("CLASSIFICADO").AsVariant());
        l.reason = field("MOTIVO").AsInteger();
        lines << l;
    }
    conferencia->Close();
}

// Writes one row per day, its bank lines below it, and a last row for what these leave over. It
// reads `differences` and `lines`, so both must be filled before.
void RFluxoCaixaOptions::Private::fillClosingList()
{
    listRows->clear();
    QMap<QDate, QList<BankLine>> byDay;
    for (const BankLine &l : std::as_const(lines))
        byDay[l.day] << l;
    QList<QDate> days;
    // Walks the checked days in date order. A day whose lines cancel out, say 50 and -50, is
    // listed although its difference is zero; bank lines of a day that was not checked are not
    // listed.
    for (auto it = differences.cbegin(); it != differences.cend(); ++it)
        if (it.value().micros != 0 || byDay.contains(it.key()))
            days << it.key();
    for (const QDate &day : std::as_const(days)) {
        const Amount diff = differences.value(day);
        // NIVEL, DATA, CONTA, DOCUMENTO, HISTORICO, VALOR_BANCO, CLASSIFICADO, DIFERENCA, MOTIVO
        listRows->addRow({0, QDateTime(day, QTime(0, 0)), QVariant(), QVariant(),
                          text("ConfDiferencaDia", QStringLiteral("Diferença não classificada do dia")),
                          QVariant(), QVariant(), number(diff), QVariant()});
        Amount explained;
        for (const BankLine &l : byDay.value(day)) {
            // What the report leaves out of this line: 250 at the bank with 150 classified leaves
            // 100.
            const Amount rest = minus(l.bank, l.classified);
            explained += rest;
            listRows->addRow({1, QVariant(), l.account + QLatin1Char(' ') + l.accountName, l.document,
                              l.history, number(l.bank), number(l.classified), number(rest),
                              reasonText(l.reason)});
        }
        // With a difference of 100 and lines that leave 70 and 20, 90 is explained and a row of 10
        // follows. The remainder can be negative when the lines explain more than the difference.
        const Amount unexplained = minus(diff, explained);
        if (unexplained.micros != 0)
            listRows->addRow({2, QVariant(), QVariant(), QVariant(),
                              text("ConfNaoExplicado", QStringLiteral("Sem linha do banco que a explique "
                                                                      "(índice da conta)")),
                              QVariant(), QVariant(), number(unexplained), QVariant()});
    }
    listEmpty->Visible = listRows->RecordCount() == 0;
}

// Makes one point for each day from start to end, both included, with zeros where the maps have no
// entry, so the time axis has no gaps.
void RFluxoCaixaOptions::Private::fillChart()
{
    chart->Points.clear();
    for (QDate day = start; day.isValid() && day <= end; day = day.addDays(1)) {
        TppDailyChart::Point pt;
        pt.day = day;
        // The closing balance, opening plus movements, as the report reckons it; the unclassified
        // difference is therefore not part of the line.
        pt.line = Amount{opening.value(day).micros + movements.value(day).micros}.toDouble();
        pt.up = receipts.value(day).toDouble();
        pt.down = payments.value(day).toDouble();
        chart->Points << pt;
    }
    chart->DateFormat = formatSettings().shortDateFormat;
}

// Reads everything the options need for one run. The results are cleared before the options are
// looked at, so differences() and bankLines() are empty when both are switched off.
void RFluxoCaixaOptions::prepare()
{
    d->opening.clear();
    d->movements.clear();
    d->receipts.clear();
    d->payments.clear();
    d->differences.clear();
    d->lines.clear();
    const bool check = d->values->conferenciaSaldos();
    const bool chart = d->values->graficoSaldo();
    if (!check && !chart)
        return;
    const ReportParameters p = statementParameters(*d->values);
    d->start = p.dataInicial;
    d->end = p.dataFinal;
    // Days after the base date are not compared: with an end date of 31 March and a base date of
    // 20 March, the check stops at 20 March while the chart goes on to the 31st.
    d->checkEnd = p.dataBase.isValid() ? std::min(p.dataFinal, p.dataBase) : p.dataFinal;
    if (!d->start.isValid() || !d->end.isValid() || d->end < d->start)
        return;
    // Both parts need the daily amounts; the bank lines are read for the check alone.
    d->readDays(p);
    if (check) {
        // A day is checked when its balance and the next day's are both known.
        for (QDate day = d->start; day <= d->checkEnd; day = day.addDays(1)) {
            if (!d->opening.contains(day) || !d->opening.contains(day.addDays(1)))
                continue;
            // An opening balance of 1,000 and movements of 150 close at 1,150. If the next day
            // opens with 1,180, the difference is 30; a positive one means the bank holds more
            // than the report classifies.
            const Amount closing{d->opening.value(day).micros + d->movements.value(day).micros};
            d->differences.insert(day, minus(d->opening.value(day.addDays(1)), closing));
        }
        // The list joins the lines to the differences, so it is filled after both.
        d->readBankLines(p);
        d->fillClosingList();
    }
    if (chart)
        d->fillChart();
}

// Writes the difference cells for the block about to print, from the current row of Q_SaldoFinal,
// which must already belong to that block. It compares with the printed closing amounts, where
// prepare adds up opening balance and movements itself.
void RFluxoCaixaOptions::blockHeader(int quinzena)
{
    if (!d->values->conferenciaSaldos())
        return;
    db::Query *closing = d->rep->Q_SaldoFinal();
    const bool hasRow = closing->Active() && !closing->IsEmpty();
    Amount total;
    bool any = false;
    for (int k = 1; k <= kDays; ++k) {
        TppLabel *cell = d->diffCells[k - 1];
        const QDate day = d->start.addDays(15 * quinzena + k - 1);
        // The same labels serve every block, so text and colour of the previous one are removed
        // before a day can be skipped.
        cell->Caption.clear();
        cell->Font.Color = Qt::black;
        // A day that cannot be checked stays blank, which sets it apart from a checked day without
        // difference, printed as zero in black.
        if (!hasRow || day > d->checkEnd || !d->opening.contains(day.addDays(1)))
            continue;
        const Amount printed = amountOf(closing->FieldByName(QStringLiteral("DATA_%1").arg(k)).AsVariant());
        const Amount diff = minus(d->opening.value(day.addDays(1)), printed);
        total += diff;
        any = true;
        cell->Caption = formatAmount(diff, kAmountFormat);
        if (diff.micros != 0)
            cell->Font.Color = kRed;
    }
    // Adds up the checked days of this block and stays blank if there are none. Differences of 50
    // and -50 give a total of zero in black although both days are red.
    d->diffTotal->Caption = any ? formatAmount(total, kAmountFormat) : QString();
    d->diffTotal->Font.Color = total.micros != 0 ? kRed : QColor(Qt::black);
}

// Holds the checked days, those with a zero difference included.
QMap<QDate, Amount> RFluxoCaixaOptions::differences() const
{
    return d->differences;
}

// Holds all the lines read, also those of days that the closing list leaves out.
QList<RFluxoCaixaOptions::BankLine> RFluxoCaixaOptions::bankLines() const
{
    return d->lines;
}

} // namespace reports
