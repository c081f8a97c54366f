/*
 * Exports the realized cash flow to a spreadsheet whose total lines are live formulas. The open
 * report statement is read into blocks of fifteen days, each block is completed with its bank and
 * closing balances, and the result is planned as lists of lines, either one sheet per block or one
 * sheet for the merged period. Only then are cells written, so planning works with line indexes
 * and knows nothing of rows or formulas. The caller must have opened `Q_Relatorio`; the two
 * balance queries are rebound here for each block and left closed.
 */
#include "reports/RFluxoCaixaWorkbook.h"

#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/report/DisplayFormat.h"
#include "platform/xlsx/Workbook.h"
#include "reports/RFluxoCaixaReport.h"
#include "reports/ReportStatements.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace reports {

using report::Amount;

namespace {

// Days in one block, which is also the step between blocks: block q begins q * 15 days after the
// start of the period.
constexpr int kDays = 15;
// The rows above the grid: title, companies, local company, period, base date, kind, a blank
// row and the row of dates; the grid starts below them.
constexpr int kHeaderRow = 7;
// Row numbers here count from 0, so the first line of the grid, 8, is row 9 in a formula.
constexpr int kFirstLine = kHeaderRow + 1;

// Negative amounts appear in parentheses instead of with a minus sign.
const QString kMoney = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kDate = QStringLiteral("dd/mm/yyyy");
const QString kDateTime = QStringLiteral("dd/mm/yyyy hh:mm:ss");

// The report's shades: the block strip, the types, the origins and the commitment groups.
constexpr quint32 kButtonFace = 0xF0F0F0;
constexpr quint32 kDarkGrey = 0xA3A3A3;
constexpr quint32 kMidGrey = 0xCACACA;
constexpr quint32 kLightGrey = 0xE1E1E1;

// Amounts by day (counted from the period's first day) and the statement's total of the line.
struct Amounts
{
    // A day without an amount has no entry, which keeps an empty cell distinct from a written
    // zero.
    QMap<int, Amount> byDay;
    std::optional<Amount> total;

    // The total stays empty while neither side has one, so a line without a statement total is not
    // turned into a zero.
    void add(const Amounts &other)
    {
        for (auto it = other.byDay.cbegin(); it != other.byDay.cend(); ++it)
            byDay[it.key()] += it.value();
        if (other.total) {
            if (!total)
                total = Amount{};
            *total += *other.total;
        }
    }
};

// One row of the report statement: the values its groups break on and its amounts.
struct MovementRow
{
    QVariant tipo, origem, grupo;
    // Leaves out the block number on purpose: this is what lets `mergeInto` recognise a line again
    // in the next block.
    QString key; // the same line in every block
    QString descricao;
    Amounts amounts;
};

// A bank line or a closing line of a block.
struct BalanceRow
{
    QString key;
    QString caption;
    Amounts amounts;
};

// The rows of one fifteen-day stretch. Blocks arise from movement rows only, so a stretch without
// movements has no block and its balances are not read.
struct Block
{
    // Counted from 0: block 0 starts on the first day of the period.
    int quinzena = 0;
    QList<MovementRow> movements;
    QList<BalanceRow> banks;
    QList<BalanceRow> closing;
};

// Amounts of DATA_1..DATA_15 and TOTAL of the current row of a block's statement.
Amounts rowAmounts(db::Query &q, int quinzena)
{
    // The columns are numbered from 1 within the block, the keys from 0 within the period: DATA_3
    // of block 1 is stored under 15 * 1 + 2 = 17. This common numbering is what lets blocks be
    // merged without their days colliding.
    Amounts a;
    for (int k = 1; k <= kDays; ++k)
        if (const auto v = Amount::fromVariant(q.FieldByName(QStringLiteral("DATA_%1").arg(k)).AsVariant()))
            a.byDay.insert(kDays * quinzena + (k - 1), *v);
    a.total = Amount::fromVariant(q.FieldByName(QStringLiteral("TOTAL")).AsVariant());
    return a;
}

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Opens one of the block statements with the parameters the report binds for that block.
void openBlockStatement(db::Query &q, const StatementParams &params)
{
    // The same query object serves block after block, so it is closed before its parameters change
    // and opened again with the new ones.
    q.Close();
    for (const auto &[name, value] : params)
        q.ParamByName(name).setValue(value);
    q.Open();
}

QList<Block> readBlocks(RFluxoCaixaReport &report, const RFluxoCaixaValues &values)
{
    db::Query &relatorio = *report.Q_Relatorio();
    // The statement is not opened here, because its parameters are bound by whoever runs the
    // report; without an open statement there is nothing to read.
    if (!relatorio.Active())
        throw std::runtime_error("A consulta do relatório não está aberta");
    QList<Block> blocks;
    for (relatorio.First(); !relatorio.Eof(); relatorio.Next()) {
        const int quinzena = relatorio.FieldByName(QStringLiteral("QUINZENA")).AsInteger();
        // Compares with the last block only, so the rows must arrive with equal QUINZENA values
        // together; a value that came back later would start a second block.
        if (blocks.isEmpty() || blocks.last().quinzena != quinzena)
            blocks.append(Block{quinzena, {}, {}, {}});
        MovementRow row;
        row.tipo = relatorio.FieldByName(QStringLiteral("DESCRICAO_TIPO")).AsVariant();
        row.origem = relatorio.FieldByName(QStringLiteral("ORIGEM")).AsVariant();
        row.grupo = relatorio.FieldByName(QStringLiteral("DESCRICAO_GRUPO")).AsVariant();
        row.descricao = relatorio.FieldByName(QStringLiteral("DESCRICAO")).AsString();
        QStringList key;
        // Codes and order are part of the key as well as the texts, so two lines that merely share
        // a description stay apart.
        for (const char *name : {"ORDEM", "DESCRICAO_TIPO", "ORIGEM", "CODIGO_GRUPO_EMPENHO",
                                 "DESCRICAO_GRUPO", "CODIGO_EMPENHO", "DESCRICAO"})
            key << relatorio.FieldByName(QString::fromLatin1(name)).AsString();
        // The unit separator, a control character, keeps the joined fields from running into each
        // other: "1" + "23" and "12" + "3" give different keys.
        row.key = key.join(QChar(0x1f));
        row.amounts = rowAmounts(relatorio, quinzena);
        blocks.last().movements.append(row);
    }
    // Leaves the statement open on its first row, so it can be read again without being reopened.
    relatorio.First();

    const ReportParameters p = statementParameters(values);
    db::Query &saldo = *report.Q_Saldo();
    db::Query &saldoFinal = *report.Q_SaldoFinal();
    for (Block &block : blocks) {
        // Bound with the same parameters as the report and the number of this block, so the
        // balances belong to the days of the movements beside them.
        openBlockStatement(saldo, saldoParams(p, block.quinzena));
        for (saldo.First(); !saldo.Eof(); saldo.Next()) {
            const QString numero = saldo.FieldByName(QStringLiteral("NUMERO_CONTA")).AsString();
            const QString descricao = saldo.FieldByName(QStringLiteral("DESCRICAO")).AsString();
            // The key keeps number and description separated, while the caption is trimmed so that
            // an account without a number does not begin with a space.
            block.banks.append({numero + QChar(0x1f) + descricao,
                                (numero + QLatin1Char(' ') + descricao).trimmed(),
                                rowAmounts(saldo, block.quinzena)});
        }
        openBlockStatement(saldoFinal, saldoFinalParams(p, block.quinzena));
        // All closing rows share one key, so for a whole-period sheet the closing lines of the
        // blocks fall together into a single line with its amounts spread over the days.
        for (saldoFinal.First(); !saldoFinal.Eof(); saldoFinal.Next())
            block.closing.append({QStringLiteral("Saldo Final"), QStringLiteral("Saldo Final"),
                                  rowAmounts(saldoFinal, block.quinzena)});
    }
    // The report opens both again at the head of each block it prints.
    saldo.Close();
    saldoFinal.Close();
    return blocks;
}

// Merges the lines of one block into the lines of the period: a line seen before takes its
// amounts there, a new one goes after the last line of its block already placed, so every
// block's order is kept without comparing the texts again.
template <class Row> void mergeInto(QList<Row> &period, const QList<Row> &block)
{
    // Position of each key in `period`, kept current through the insertions below. For example,
    // period A, B, D merged with block A, C, D: A is found and sets the cursor to 1, C is new and
    // goes in at 1, B and D move to 2 and 3, and D is then found at 3. The result is A, C, B, D.
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < period.size(); ++i)
        at.insert(period[i].key, i);
    qsizetype cursor = 0;
    for (const Row &row : block) {
        const auto found = at.constFind(row.key);
        if (found != at.cend()) {
            period[found.value()].amounts.add(row.amounts);
            // The next new line belongs right behind this one, wherever the previous blocks had
            // placed it.
            cursor = found.value() + 1;
            continue;
        }
        period.insert(cursor, row);
        // Must run before the new key is recorded, otherwise its own position would be moved along
        // with the others.
        for (auto it = at.begin(); it != at.end(); ++it)
            if (it.value() >= cursor)
                ++it.value();
        at.insert(row.key, cursor);
        ++cursor;
    }
}

// A line of a sheet: a caption, and either its own amounts or the lines whose cells it adds up.
struct Line
{
    // `Header` writes a caption only, `Values` writes `amounts`, and `Sum` writes formulas over
    // `summed` and ignores `amounts`.
    enum Kind { Header, Values, Sum } kind = Values;
    QString caption;
    xlsx::CellFormat look;
    Amounts amounts;
    // They must be earlier ones, because `writeSheet` looks up their values in a list it fills
    // line by line.
    QList<int> summed; // indexes of earlier lines of the sheet
};

// Planned content of one sheet, still free of cell positions. `lines` is addressed by index from
// `Line::summed`, so inserting or removing a line after planning would make the sums read the
// wrong rows.
struct Sheet
{
    QString name;
    int firstDay = 0; // counted from the period's first day
    int dayCount = 0; // 0: no day columns
    QList<Line> lines;
};

xlsx::CellFormat look(bool bold, std::optional<quint32> fill, const QString &format = QString())
{
    return xlsx::CellFormat{format, bold, fill};
}

// The lines of the movement rows in the report's groups: type, origin and commitment group, each
// closed by its line of sums; "Analítico" shows every row under its group, "Sintético" one line
// per group with the group's sums.
void movementLines(QList<Line> &out, const QList<MovementRow> &rows, bool analitico)
{
    // Each list holds the line indexes the next total adds up: rows for a group, group lines for
    // an origin, origin totals for a type. Adding only the level directly below keeps an amount
    // from being counted twice.
    QList<int> typeParts, originParts, groupParts;
    Amounts groupAmounts;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const MovementRow &r = rows[i];
        // A break on an outer level forces one on every inner level, so two origins with a group
        // of the same name still get separate groups.
        const bool newType = i == 0 || rows[i - 1].tipo != r.tipo;
        const bool newOrigin = newType || rows[i - 1].origem != r.origem;
        const bool newGroup = newOrigin || rows[i - 1].grupo != r.grupo;
        if (newType) {
            out.append({Line::Header, text(r.tipo), look(true, kDarkGrey), {}, {}});
            typeParts.clear();
        }
        if (newOrigin) {
            out.append({Line::Header, text(r.origem), look(true, kMidGrey), {}, {}});
            originParts.clear();
        }
        if (newGroup) {
            if (analitico)
                out.append({Line::Header, text(r.grupo), look(true, std::nullopt), {}, {}});
            groupParts.clear();
            groupAmounts = Amounts();
        }
        if (analitico) {
            // Taken before the append, when the size of the list equals the index the new line
            // will get.
            groupParts << int(out.size());
            out.append({Line::Values, r.descricao, look(false, std::nullopt), r.amounts, {}});
        }
        // Needed for "Sintético" only, where the rows themselves are not on the sheet and a
        // formula would have nothing to refer to.
        groupAmounts.add(r.amounts);

        // Looks ahead with the same cascade as the start of a group, and the last row closes all
        // levels.
        const bool last = i + 1 == rows.size();
        const bool typeEnds = last || rows[i + 1].tipo != r.tipo;
        const bool originEnds = typeEnds || rows[i + 1].origem != r.origem;
        const bool groupEnds = originEnds || rows[i + 1].grupo != r.grupo;
        // Levels close from the inside out, since each total needs the index of the line below it.
        // In "Analítico", one type and origin with two groups of one row each gives rows at 3 and
        // 6, group totals at 4 and 7, the origin total at 8 over 4 and 7, and the type total at 9
        // over 8.
        if (groupEnds) {
            originParts << int(out.size());
            if (analitico)
                out.append({Line::Sum,
                            QStringLiteral("Total ") + text(r.grupo),
                            look(false, kLightGrey),
                            {},
                            groupParts});
            else
                out.append({Line::Values, text(r.grupo), look(false, kLightGrey), groupAmounts, {}});
        }
        if (originEnds) {
            typeParts << int(out.size());
            out.append({Line::Sum,
                        QStringLiteral("Total ") + text(r.origem),
                        look(true, kMidGrey),
                        {},
                        originParts});
        }
        if (typeEnds)
            out.append(
                {Line::Sum, QStringLiteral("Total ") + text(r.tipo), look(true, kDarkGrey), {}, typeParts});
    }
}

// The bank lines with their sums and the closing line, as the end of each block prints them.
void balanceLines(QList<Line> &out, const QList<BalanceRow> &banks, const QList<BalanceRow> &closing)
{
    // Without bank lines neither the heading nor its total appears.
    if (!banks.isEmpty()) {
        out.append({Line::Header, QStringLiteral("Banco"), look(true, kDarkGrey), {}, {}});
        QList<int> parts;
        for (const BalanceRow &b : banks) {
            parts << int(out.size());
            out.append({Line::Values, b.caption, look(false, std::nullopt), b.amounts, {}});
        }
        out.append({Line::Sum, QStringLiteral("Total Banco"), look(true, kDarkGrey), {}, parts});
    }
    // Closing lines carry the amounts of their own statement and enter no total.
    for (const BalanceRow &c : closing)
        out.append({Line::Values, c.caption, look(true, std::nullopt), c.amounts, {}});
}

QList<Sheet> plan(const QList<Block> &blocks, const RFluxoCaixaValues &values, const WorkbookLayout &layout)
{
    const QDate start = values.dataInicial().date();
    const QDate end = values.dataFinal().date();
    // Taken from `layout`, whereas the title text comes from `values.layoutCaption()`; the caller
    // has to pass two that agree.
    const bool analitico = layout.layoutIndex != 0;
    QList<Sheet> sheets;
    if (layout.wholePeriod) {
        Block period;
        for (const Block &b : blocks) {
            mergeInto(period.movements, b.movements);
            mergeInto(period.banks, b.banks);
            mergeInto(period.closing, b.closing);
        }
        // Day columns are shown here whatever `valoresPorData` says. Both ends count, so 1 to 31
        // January gives 30 + 1 = 31 columns.
        Sheet sheet{workbookSheetName(start, end), 0, int(start.daysTo(end)) + 1, {}};
        movementLines(sheet.lines, period.movements, analitico);
        balanceLines(sheet.lines, period.banks, period.closing);
        sheets.append(sheet);
        return sheets;
    }
    for (const Block &b : blocks) {
        const int first = kDays * b.quinzena;
        // The last day is first + 14: in a period starting on 1 January, block 1 runs from the
        // 16th to the 30th.
        Sheet sheet{workbookSheetName(start.addDays(first), start.addDays(first + kDays - 1)),
                    first,
                    layout.valoresPorData ? kDays : 0,
                    {}};
        movementLines(sheet.lines, b.movements, analitico);
        balanceLines(sheet.lines, b.banks, b.closing);
        sheets.append(sheet);
    }
    return sheets;
}

QString columnName(int column)
{
    QString name;
    // Letters form a base-26 number without a zero digit, hence the shift by one at every step:
    // column 0 is A, 25 is Z, and 26 becomes AA.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(QLatin1Char('A' + char((c - 1) % 26))));
    return name;
}

QString cellName(int row, int column)
{
    // Turns positions counted from 0 into a cell reference: row 8, column 1 is B9.
    return columnName(column) + QString::number(row + 1);
}

// SUM over cells of one column: neighbouring rows become a range, and more arguments than a
// function takes (255) are summed in parts.
QString sumOfRows(QList<int> rows, int column)
{
    // Neighbours can only be found in sorted rows. Rows 10, 11, 12 and 15 of column 1 become
    // SUM(B11:B13,B16).
    std::sort(rows.begin(), rows.end());
    QStringList args;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        args << (j == i ? cellName(rows[i], column)
                        : cellName(rows[i], column) + QLatin1Char(':') + cellName(rows[j], column));
        i = j + 1;
    }
    // SUM needs at least one argument, so an empty list yields a plain zero.
    if (args.isEmpty())
        return QStringLiteral("0");
    // Repeats until one call can hold the rest: 600 arguments become three inner sums, which then
    // fit into the outer one.
    while (args.size() > 255) {
        QStringList parts;
        for (qsizetype i = 0; i < args.size(); i += 255)
            parts << QStringLiteral("SUM(%1)").arg(args.mid(i, 255).join(QLatin1Char(',')));
        args = parts;
    }
    return QStringLiteral("SUM(%1)").arg(args.join(QLatin1Char(',')));
}

void writeHeader(xlsx::Workbook &book, int s, const RFluxoCaixaValues &values)
{
    const xlsx::CellFormat bold = look(true, std::nullopt);
    const xlsx::CellFormat date = look(false, std::nullopt, kDate);
    book.WriteText(s, 0, 0, QStringLiteral("Fluxo de Caixa Realizado ") + values.layoutCaption(),
                   look(true, std::nullopt));
    book.WriteText(s, 1, 0, QStringLiteral("Empresa:"), bold);
    book.WriteText(s, 1, 1, values.empresasCabecalho());
    book.WriteText(s, 2, 0, QStringLiteral("Empresa Local:"), bold);
    book.WriteText(s, 2, 1, values.empresaLocalText());
    book.WriteText(s, 3, 0, QStringLiteral("Período:"), bold);
    book.WriteDateTime(s, 3, 1, QDateTime(values.dataInicial().date(), QTime(0, 0)), date);
    book.WriteText(s, 3, 2, QStringLiteral("a"));
    book.WriteDateTime(s, 3, 3, QDateTime(values.dataFinal().date(), QTime(0, 0)), date);
    book.WriteText(s, 4, 0, QStringLiteral("Data Base:"), bold);
    const QDateTime base = values.dataBase();
    // An invalid base date leaves the cell empty beside its label.
    if (base.isValid())
        book.WriteDateTime(s, 4, 1, base,
                           look(false, std::nullopt, base.time() == QTime(0, 0) ? kDate : kDateTime));
    book.WriteText(s, 5, 0, QStringLiteral("Espécie:"), bold);
    book.WriteText(s, 5, 1, values.label9Caption());
}

void writeSheet(xlsx::Workbook &book, int s, const Sheet &sheet, const RFluxoCaixaValues &values)
{
    const QDate start = values.dataInicial().date();
    // Column 0 holds the captions and the days follow from 1, so the total comes right after them,
    // or in column 1 when there are no day columns.
    const int totalColumn = 1 + sheet.dayCount;
    book.setColumnWidth(s, 0, 48);
    for (int c = 1; c <= sheet.dayCount; ++c)
        book.setColumnWidth(s, c, 13);
    book.setColumnWidth(s, totalColumn, 15);
    book.setFreezePanes(s, kFirstLine, 1);
    writeHeader(book, s, values);

    const xlsx::CellFormat strip = look(true, kButtonFace, kDate);
    for (int c = 1; c <= sheet.dayCount; ++c)
        book.WriteDateTime(s, kHeaderRow, c, QDateTime(start.addDays(sheet.firstDay + c - 1), QTime(0, 0)),
                           strip);
    book.WriteText(s, kHeaderRow, totalColumn, QStringLiteral("Total Período"), look(true, kButtonFace));

    // The value each written cell holds, by line and column, for the sums that read it.
    QList<QHash<int, Amount>> written;
    // Gets one entry per line, including headings, so that it can be read with the indexes of
    // `Line::summed`.
    written.reserve(sheet.lines.size());
    for (qsizetype i = 0; i < sheet.lines.size(); ++i) {
        const Line &line = sheet.lines[i];
        const int row = kFirstLine + int(i);
        QHash<int, Amount> cells;
        book.WriteText(s, row, 0, line.caption, xlsx::CellFormat{QString(), line.look.bold, line.look.fill});
        xlsx::CellFormat money = line.look;
        money.numberFormat = kMoney;
        if (line.kind == Line::Values) {
            Amount sum;
            for (int c = 1; c <= sheet.dayCount; ++c) {
                const auto v = line.amounts.byDay.constFind(sheet.firstDay + c - 1);
                // The cell stays empty, and the sums below count it as zero.
                if (v == line.amounts.byDay.cend())
                    continue;
                book.WriteNumber(s, row, c, v->toDouble(), money);
                cells.insert(c, *v);
                sum += *v;
            }
            // With day columns the total is the formula over the visible days, and the statement's
            // own total is not used; without them that total is the only figure there is.
            if (sheet.dayCount > 0) {
                book.WriteFormula(
                    s, row, totalColumn,
                    QStringLiteral("SUM(%1:%2)").arg(cellName(row, 1), cellName(row, sheet.dayCount)),
                    sum.toDouble(), money);
                cells.insert(totalColumn, sum);
            } else if (line.amounts.total) {
                book.WriteNumber(s, row, totalColumn, line.amounts.total->toDouble(), money);
                cells.insert(totalColumn, *line.amounts.total);
            }
        } else if (line.kind == Line::Sum) {
            QList<int> rows;
            for (int part : line.summed)
                rows << kFirstLine + part;
            // Covers the total column too, so the next level up finds a value in every column. The
            // result passed with each formula is added up in `Amount` and converted to double only
            // when written.
            for (int c = 1; c <= totalColumn; ++c) {
                Amount sum;
                for (int part : line.summed)
                    sum += written[part].value(c);
                book.WriteFormula(s, row, c, sumOfRows(rows, c), sum.toDouble(), money);
                cells.insert(c, sum);
            }
        }
        // Headings add an empty entry here; skipping them would shift every later index.
        written.append(cells);
    }
}

} // namespace

// Gives names such as "01-01-2024 a 15-01-2024". Hyphens are used because a sheet name may not
// contain a slash, and the 23 characters stay within the limit of 31.
QString workbookSheetName(const QDate &first, const QDate &last)
{
    const QString format = QStringLiteral("dd-MM-yyyy");
    return first.toString(format) + QStringLiteral(" a ") + last.toString(format);
}

// Returns the number of sheets written. All reading and planning finishes before the workbook is
// created, so a failing statement stops the export before any cell is written.
int writeReportWorkbook(RFluxoCaixaReport &report, const RFluxoCaixaValues &values,
                        const WorkbookLayout &layout, const QString &fileName)
{
    const QList<Sheet> sheets = plan(readBlocks(report, values), values, layout);
    if (sheets.isEmpty())
        throw std::runtime_error("Não existem dados para serem impressos com os parâmetros informados.!");
    // Counts the captions and the total besides the days: 365 days need 367 columns. Checking the
    // first sheet is enough, since all sheets of one plan have the same number of day columns.
    if (1 + sheets.first().dayCount + 1 > xlsx::kMaxColumns)
        throw xlsx::XlsxError(QStringLiteral("O período tem %1 dias; uma planilha comporta %2 colunas")
                                  .arg(sheets.first().dayCount)
                                  .arg(xlsx::kMaxColumns));
    xlsx::Workbook book;
    book.setFileName(fileName);
    // Starts at 1 because the new workbook is taken to hold its first sheet already.
    for (qsizetype i = 1; i < sheets.size(); ++i)
        book.AddSheet();
    for (qsizetype i = 0; i < sheets.size(); ++i)
        book.setSheetName(int(i), sheets[i].name);
    for (qsizetype i = 0; i < sheets.size(); ++i)
        writeSheet(book, int(i), sheets[i], values);
    book.Write();
    return int(sheets.size());
}

// Both objects are kept by reference and read only when a workbook is written, so they must
// outlive this one.
RFluxoCaixaPlanilha::RFluxoCaixaPlanilha(RFluxoCaixaReport &report, const RFluxoCaixaValues &values,
                                         int layoutIndex, bool valoresPorData)
    : m_report(report), m_values(values), m_layoutIndex(layoutIndex), m_valoresPorData(valoresPorData)
{
}

// The layout is fixed at construction, while the split into sheets is chosen per call. Each call
// reads the statements anew, so `Q_Relatorio` must still be open at that time.
int RFluxoCaixaPlanilha::WriteWorkbook(const QString &fileName, bool wholePeriod)
{
    return writeReportWorkbook(m_report, m_values, {m_layoutIndex, m_valoresPorData, wholePeriod}, fileName);
}

} // namespace reports
