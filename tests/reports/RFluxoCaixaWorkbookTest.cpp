// The report's grid as a workbook, read back and laid beside the PDF of the same run: every amount
// the PDF prints is the value the workbook stores, in the same column and order; the sums are
// formulas that LibreOffice recalculates to the same values.

#include "reports/RFluxoCaixaWorkbook.h"

#include "LibrarySessionTest.h"
#include "PdfWords.h"
#include "ReadXlsx.h"
#include "platform/db/Database.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "reports/RFluxoCaixaReport.h"
#include "session/U_Datamodule_Library.h"
#include "suitedb/Database.h"
#include "suitedb/DemoData.h"
#include "suitedb/Session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using testsupport::XlsxCell;
using testsupport::XlsxSheet;

constexpr int kHeaderRow = 7; // the row of dates; the grid starts below it
const QString kMoney = QStringLiteral("#,##0.00;(#,##0.00)");

// An amount as printed: "1.234,56", "(1.234,56)"; nullopt for any other word.
std::optional<double> printedAmount(const QString &word)
{
    static const QRegularExpression amount(QStringLiteral("^\\(?[0-9.]+,[0-9]{2}\\)?$"));
    if (!amount.match(word).hasMatch())
        return std::nullopt;
    QString s = word;
    const bool negative = s.startsWith(QLatin1Char('('));
    s.remove(QLatin1Char('('))
        .remove(QLatin1Char(')'))
        .remove(QLatin1Char('.'))
        .replace(QLatin1Char(','), QLatin1Char('.'));
    return negative ? -s.toDouble() : s.toDouble();
}

qint64 cents(double v)
{
    return std::llround(v * 100);
}

struct LayoutCase
{
    const char *name;
    int index;
    bool byDate;
    bool landscape;
};
const LayoutCase kLayouts[] = {
    {"AnaliticoPorData", 1, true, true},
    {"SinteticoPorData", 0, true, true},
    {"SinteticoSemDias", 0, false, false},
};

// The amounts of each column as a reader sees them, top to bottom over every page: column 1..15
// the days, 16 the total. Blank cells (and zeros, which the report leaves blank) are not there.
using Columns = std::array<QList<qint64>, 17>;

Columns pdfColumns(const QList<pdfwords::Page> &pages, bool landscape)
{
    Columns out;
    const double left = 18, width = (landscape ? 297.0 : 210.0) - 30;
    for (const pdfwords::Page &page : pages) {
        const double top = 6.35 + 27 - 0.2, bottom = page.height - 6.35 - 5 + 0.2;
        for (const pdfwords::Line &line : page.lines()) {
            if (line.top < top || line.bottom > bottom)
                continue;
            for (const pdfwords::Word &w : line.words) {
                const auto v = printedAmount(w.text);
                if (!v || cents(*v) == 0)
                    continue;
                int column = 0;
                if (w.centreX() >= left + width - 16.8)
                    column = 16;
                else
                    for (int k = 1; k <= 15; ++k) {
                        const double x = left + 48.3 + 13.5 * (k - 1);
                        if (w.centreX() >= x - 0.4 && w.centreX() < x + 13.1)
                            column = k;
                    }
                EXPECT_NE(column, 0) << w.text.toStdString() << " outside every column";
                out[column].append(cents(*v));
            }
        }
    }
    return out;
}

// The same from the sheets, in order: each sheet's grid column by column; `totalColumn` of a sheet
// is the last one with a value in the row of dates.
Columns workbookColumns(const QVector<XlsxSheet> &sheets)
{
    Columns out;
    for (const XlsxSheet &sheet : sheets) {
        int totalColumn = 1;
        while (sheet.cell(kHeaderRow, totalColumn + 1))
            ++totalColumn;
        for (int row = kHeaderRow + 1; row < sheet.rowCount(); ++row)
            for (int c = 1; c <= totalColumn; ++c)
                if (const XlsxCell *cell = sheet.cell(row, c); cell && cell->type == QLatin1String("n"))
                    if (const qint64 v = cents(cell->value.toDouble()); v != 0)
                        out[c == totalColumn ? 16 : c].append(v);
    }
    return out;
}

class RFluxoCaixaWorkbookTest : public testsupport::LibrarySessionTest
{
protected:
    void SetUp() override
    {
        openLibrarySession();
        // Demo data that ends on a fixed day, not today: the same lines on every run.
        suitedb::loadDemoData(*database, QStringLiteral("small"), 20260301, QDate(2026, 12, 16));
        host->setCurrentCompany(1);
        values.DataInicial = QDateTime(start, QTime(0, 0));
        values.DataFinal = values.DataBase = QDateTime(end, QTime(0, 0));
    }

    void TearDown() override { closeLibrarySession(); }

    // Opens the report in a layout, as the window does before a run.
    void prepare(reports::RFluxoCaixaReport &r, const LayoutCase &c)
    {
        values.LayoutIndex = c.index;
        values.LayoutCaption = c.index ? QStringLiteral("Analítico") : QStringLiteral("Sintético");
        ASSERT_TRUE(r.openRelatorio());
        r.applyLayout(c.index, c.byDate);
    }

    QString printPdf(reports::RFluxoCaixaReport &r, const QString &name)
    {
        const QString path = dir.filePath(name);
        r.ppReport()->DeviceType = QStringLiteral("PDFFile");
        r.ppReport()->TextFileName = path;
        r.ppReport()->Print();
        return path;
    }

    QString writeWorkbook(reports::RFluxoCaixaReport &r, const LayoutCase &c, bool wholePeriod,
                          const QString &name)
    {
        const QString path = dir.filePath(name);
        reports::writeReportWorkbook(r, values, {c.index, c.byDate, wholePeriod}, path);
        // To look at them: RFC_REPORT_PDF_DIR keeps a copy of every workbook the tests write.
        if (const QString keep = qEnvironmentVariable("RFC_REPORT_PDF_DIR"); !keep.isEmpty()) {
            QFile::remove(QDir(keep).filePath(name));
            QFile::copy(path, QDir(keep).filePath(name));
        }
        return path;
    }

    const QDate start{2026, 3, 1}, end{2026, 4, 30};
    reports::RFluxoCaixaFixedValues values;
    QTemporaryDir dir;
};

// Each layout: the PDF's amounts, column by column in reading order, are the workbook's stored
// values; the sheets are the blocks, named by their dates, with the header above the grid.
TEST_F(RFluxoCaixaWorkbookTest, EveryAmountOfThePdfIsTheWorkbooksValueInItsPlace)
{
    for (const LayoutCase &c : kLayouts) {
        SCOPED_TRACE(c.name);
        reports::RFluxoCaixaReport r(&values);
        prepare(r, c);
        const QString pdf = printPdf(r, QStringLiteral("%1.pdf").arg(QLatin1String(c.name)));
        const QString xlsx = writeWorkbook(r, c, false, QStringLiteral("%1.xlsx").arg(QLatin1String(c.name)));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

        const Columns printed = pdfColumns(pdfwords::read(pdf), c.landscape);
        const QVector<XlsxSheet> sheets = testsupport::readXlsx(xlsx);
        const Columns stored = workbookColumns(sheets);
        int amounts = 0;
        for (int col = 1; col <= 16; ++col) {
            EXPECT_EQ(stored[col], printed[col]) << "column " << col;
            amounts += int(printed[col].size());
        }
        EXPECT_GT(amounts, c.index ? 200 : 40);

        // Five blocks from 01/03/2026, each a sheet named by its fifteen dates.
        ASSERT_EQ(sheets.size(), 5);
        for (int q = 0; q < sheets.size(); ++q) {
            const XlsxSheet &s = sheets[q];
            const QDate first = start.addDays(15 * q);
            EXPECT_EQ(s.name, reports::workbookSheetName(first, first.addDays(14)));
            EXPECT_EQ(s.freeze, QStringLiteral("B9"));
            EXPECT_EQ(s.cell(0, 0)->value,
                      c.index ? "Fluxo de Caixa Realizado Analítico" : "Fluxo de Caixa Realizado Sintético");
            EXPECT_EQ(s.cell(3, 0)->value, "Período:");
            EXPECT_EQ(s.cell(3, 1)->value, "2026-03-01T00:00:00");
            EXPECT_EQ(s.cell(3, 3)->value, "2026-04-30T00:00:00");
            EXPECT_EQ(s.cell(4, 1)->value, "2026-04-30T00:00:00");
            EXPECT_EQ(s.cell(4, 1)->format, "dd/mm/yyyy");
            const int totalColumn = c.byDate ? 16 : 1;
            EXPECT_EQ(s.cell(kHeaderRow, totalColumn)->value, "Total Período");
            if (c.byDate) {
                EXPECT_EQ(s.cell(kHeaderRow, 1)->type, "d");
                EXPECT_EQ(s.cell(kHeaderRow, 1)->value, QDateTime(first, QTime(0, 0)).toString(Qt::ISODate));
                EXPECT_EQ(s.cell(kHeaderRow, 15)->value,
                          QDateTime(first.addDays(14), QTime(0, 0)).toString(Qt::ISODate));
            }
            EXPECT_EQ(s.cell(kHeaderRow, totalColumn + 1), nullptr);
        }
    }
}

// The lines of sums are SUM formulas over the lines they add up (a group over its lines in
// "Analítico", an origin over its groups, a type over its origins, the bank over its accounts) and
// every total over its row's days; each stores the sum of what it reads; amounts carry the
// report's format.
TEST_F(RFluxoCaixaWorkbookTest, SumsAreFormulasOverTheLinesTheyAddUp)
{
    const LayoutCase c = kLayouts[0];
    reports::RFluxoCaixaReport r(&values);
    prepare(r, c);
    const QVector<XlsxSheet> sheets = testsupport::readXlsx(writeWorkbook(r, c, false, "sums.xlsx"));
    ASSERT_FALSE(sheets.isEmpty());
    const XlsxSheet &s = sheets[0];
    static const QRegularExpression sum(QStringLiteral("^=SUM\\(([A-Z]+[0-9]+(:[A-Z]+[0-9]+)?,?)+\\)$"));
    static const QRegularExpression ref(QStringLiteral("([A-Z]+)([0-9]+)(?::([A-Z]+)([0-9]+))?"));
    int formulas = 0, bankSums = 0, typeSums = 0;
    for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
        const auto [row, col] = it.key();
        const XlsxCell &cell = it.value();
        if (row <= kHeaderRow || col == 0)
            continue;
        EXPECT_EQ(cell.format, kMoney) << row << "," << col;
        if (cell.formula.isEmpty())
            continue;
        ++formulas;
        ASSERT_TRUE(sum.match(cell.formula).hasMatch()) << cell.formula.toStdString();
        // The stored value is the sum of the cells the formula names, read from the sheet.
        double expected = 0;
        for (auto m = ref.globalMatch(cell.formula.mid(5)); m.hasNext();) {
            const auto part = m.next();
            const int r1 = part.captured(2).toInt() - 1;
            const int r2 = part.captured(4).isEmpty() ? r1 : part.captured(4).toInt() - 1;
            auto colOf = [](const QString &letters) {
                int n = 0;
                for (QChar ch : letters)
                    n = n * 26 + (ch.unicode() - 'A' + 1);
                return n - 1;
            };
            const int c1 = colOf(part.captured(1));
            const int c2 = part.captured(3).isEmpty() ? c1 : colOf(part.captured(3));
            // A line of sums reads the lines above it; a total reads its own row's days.
            EXPECT_TRUE(col == 16 ? r2 <= row : r2 < row) << cell.formula.toStdString() << " at " << row;
            for (int rr = r1; rr <= r2; ++rr)
                for (int cc = c1; cc <= c2; ++cc)
                    if (const XlsxCell *x = s.cell(rr, cc))
                        expected += x->value.toDouble();
        }
        // Balances carry fractions of a cent: the sum is of the values, not of their printed form.
        EXPECT_NEAR(cell.value.toDouble(), expected, 1e-6) << cell.formula.toStdString() << " at " << row;
        const QString caption = s.cell(row, 0)->value.toString();
        if (col == 16)
            continue;
        if (caption == QLatin1String("Total Banco"))
            ++bankSums;
        if (caption == QLatin1String("Total Entradas") || caption == QLatin1String("Total Saídas"))
            ++typeSums;
    }
    EXPECT_GT(formulas, 100);
    EXPECT_EQ(bankSums, 15);
    EXPECT_GE(typeSums, 15);
    // Detail lines hold numbers, their total a formula over the row's days.
    for (int row = kHeaderRow + 1; row < s.rowCount(); ++row) {
        const XlsxCell *total = s.cell(row, 16);
        if (!total || !s.cell(row, 0) || s.cell(row, 0)->value.toString().startsWith(QLatin1String("Total")))
            continue;
        EXPECT_EQ(total->formula, QStringLiteral("=SUM(B%1:P%1)").arg(row + 1)) << row;
    }
}

// One sheet for the period: a column per day from 01/03 to 30/04, each day's amounts as in the
// block sheets (the balance columns past the period's end are left out).
TEST_F(RFluxoCaixaWorkbookTest, OneSheetForThePeriodHoldsEveryDayOfTheBlocks)
{
    const LayoutCase c = kLayouts[0];
    reports::RFluxoCaixaReport r(&values);
    prepare(r, c);
    const QVector<XlsxSheet> blocks = testsupport::readXlsx(writeWorkbook(r, c, false, "blocks.xlsx"));
    const QVector<XlsxSheet> period = testsupport::readXlsx(writeWorkbook(r, c, true, "period.xlsx"));
    ASSERT_EQ(period.size(), 1);
    const XlsxSheet &p = period[0];
    const int days = int(start.daysTo(end)) + 1;
    EXPECT_EQ(p.name, "01-03-2026 a 30-04-2026");
    EXPECT_EQ(p.freeze, "B9");
    EXPECT_EQ(p.cell(kHeaderRow, days)->value, "2026-04-30T00:00:00");
    EXPECT_EQ(p.cell(kHeaderRow, days + 1)->value, "Total Período");

    // Per caption and day: the sum of what the lines of that caption hold (the bank and closing
    // lines by account, the movement lines by description, the sums by their caption).
    auto byCaptionAndDay = [&](const XlsxSheet &s, int firstDay, int dayCount) {
        QMap<QPair<QString, int>, qint64> out;
        for (int row = kHeaderRow + 1; row < s.rowCount(); ++row) {
            const XlsxCell *caption = s.cell(row, 0);
            if (!caption)
                continue;
            for (int col = 1; col <= dayCount; ++col)
                if (const XlsxCell *x = s.cell(row, col); x && firstDay + col - 1 < days)
                    out[{caption->value.toString(), firstDay + col - 1}] += cents(x->value.toDouble());
        }
        for (auto it = out.begin(); it != out.end();)
            it = it.value() == 0 ? out.erase(it) : std::next(it);
        return out;
    };
    QMap<QPair<QString, int>, qint64> fromBlocks;
    for (int q = 0; q < blocks.size(); ++q) {
        const auto part = byCaptionAndDay(blocks[q], 15 * q, 15);
        for (auto it = part.cbegin(); it != part.cend(); ++it)
            fromBlocks[it.key()] += it.value();
    }
    const auto fromPeriod = byCaptionAndDay(p, 0, days);
    EXPECT_GT(fromPeriod.size(), 300);
    EXPECT_EQ(fromPeriod, fromBlocks);
}

// LibreOffice, opening the workbook with every stored formula value spoiled and recalculating,
// gives back every value the workbook stored: "Analítico" by blocks and "Sintético" as one sheet.
TEST_F(RFluxoCaixaWorkbookTest, LibreOfficeRecalculatesTheSameValues)
{
    const struct
    {
        LayoutCase layout;
        bool wholePeriod;
        int fewestFormulas;
    } cases[] = {{kLayouts[0], false, 500}, {kLayouts[1], true, 300}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout.name);
        reports::RFluxoCaixaReport r(&values);
        prepare(r, c.layout);
        const QString name = QLatin1String(c.layout.name);
        const QString xlsx =
            writeWorkbook(r, c.layout, c.wholePeriod, QStringLiteral("recalc_%1.xlsx").arg(name));
        const QString out = dir.filePath(QStringLiteral("lo_") + name);
        QProcess recalc;
        recalc.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(RFC_RECALC_XLSX_SCRIPT), xlsx, out});
        ASSERT_TRUE(recalc.waitForFinished(600000));
        if (recalc.exitCode() == 77)
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        ASSERT_EQ(recalc.exitCode(), 0) << recalc.readAllStandardError().toStdString();

        const QVector<XlsxSheet> ours = testsupport::readXlsx(xlsx);
        const QVector<XlsxSheet> theirs = testsupport::readXlsx(out + QStringLiteral("/recalculated.xlsx"));
        ASSERT_EQ(theirs.size(), ours.size());
        int formulas = 0;
        for (int i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(theirs[i].name, ours[i].name);
            for (auto it = ours[i].cells.cbegin(); it != ours[i].cells.cend(); ++it) {
                if (it.value().formula.isEmpty())
                    continue;
                ++formulas;
                const XlsxCell *recalculated = theirs[i].cell(it.key().first, it.key().second);
                ASSERT_NE(recalculated, nullptr) << it.value().formula.toStdString();
                EXPECT_EQ(cents(recalculated->value.toDouble()), cents(it.value().value.toDouble()))
                    << ours[i].name.toStdString() << " row " << it.key().first + 1 << ": "
                    << it.value().formula.toStdString();
            }
        }
        EXPECT_GT(formulas, c.fewestFormulas);
    }
}

} // namespace
