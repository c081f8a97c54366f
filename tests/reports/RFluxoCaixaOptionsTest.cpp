// The report's two options read back from its PDF and its display lists: the daily balance check
// (its line in every block, its closing list) and the balance chart page (its labels, their
// thinning), and both options off leaving the pages as they were.

#include "reports/RFluxoCaixaOptions.h"

#include "CashFlowFixture.h"
#include "LibrarySessionTest.h"
#include "PdfWords.h"
#include "QtPrinters.h"
#include "platform/db/Database.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/report/PageSet.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "reports/RFluxoCaixaReport.h"
#include "session/U_Datamodule_Library.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace cashflow_test;

namespace {

const QDate S(2026, 3, 1);
const QDate E(2026, 3, 31);
double d(int offset)
{
    return dayNumber(S) + offset;
}

// Every bank line is a plain statement line with a cash-flow commitment on a listed account: the
// report classifies all of them. Movements in three blocks, one day whose lines cancel out.
Fixture classifiedFixture()
{
    Fixture f;
    f.groups = {{10, QStringLiteral("Receitas"), QStringLiteral("R")},
                {20, QStringLiteral("Despesas"), QStringLiteral("D")},
                {30, QStringLiteral("Fora do fluxo"), QStringLiteral("D")}};
    f.commitments = {{101, 10, QStringLiteral("Vendas")},
                     {201, 20, QStringLiteral("Fornecedores")},
                     {301, 30, QStringLiteral("Aplicações"), 0}};
    f.kinds = {{QStringLiteral("1"), QStringLiteral("C")}, {QStringLiteral("2"), QStringLiteral("D")}};
    f.histories = {{101, 101}, {201, 201}, {301, 301}};
    f.agencies = {{1, QStringLiteral("0001"), QStringLiteral("9")}};
    f.accounts = {
        {1, 1, 1, QStringLiteral("12345"), QStringLiteral("6"), QStringLiteral("Conta Movimento"),
         std::nullopt, 1000.0},
        {2, 1, 1, QStringLiteral("777"), QString(), QStringLiteral("Conta Aplicação"), std::nullopt, 5000.0},
        // Outside the cash flow: not among the report's balances.
        {3, 1, 1, QStringLiteral("555"), QString(), QStringLiteral("Conta Garantia"), std::nullopt, 0.0,
         QStringLiteral("S"), 0}};
    const QString C = QStringLiteral("1"), D = QStringLiteral("2");
    f.lines = {
        {1, 1, 1, 101, C, 101, d(1), 1500.00},  {2, 1, 1, 201, D, 201, d(1), 1234.56},
        {3, 2, 1, 201, D, 201, d(3), 300.00},   {4, 1, 1, 101, C, 101, d(5), 100.00},
        {5, 1, 1, 201, D, 201, d(5), 100.00},   {6, 1, 1, 101, C, 101, d(15), 800.00},
        {7, 2, 1, 101, C, 101, d(20), 2500.25}, {8, 1, 1, 201, D, 201, d(30), 450.00},
    };
    return f;
}

// Where a reader finds the cells of a line on the landscape page (millimetres from the sheet's left).
std::pair<double, double> dayColumn(int k)
{
    const double x = 18 + 48.3 + 13.5 * (k - 1);
    return {x - 0.4, x + 12.7 + 0.4};
}
const std::pair<double, double> kTotalColumn{18 + 267 - 16.8, 18 + 267 + 1};

struct ReadLine
{
    int page;
    pdfwords::Line line;
};

QList<ReadLine> linesStartingWith(const QList<pdfwords::Page> &pages, const QString &start)
{
    QList<ReadLine> out;
    for (int i = 0; i < pages.size(); ++i)
        for (const pdfwords::Line &l : pages[i].lines())
            if (l.text().startsWith(start))
                out.append({i, l});
    return out;
}

QStringList cells(const pdfwords::Line &l)
{
    QStringList out;
    for (int k = 1; k <= 15; ++k)
        out << l.cell(dayColumn(k).first, dayColumn(k).second);
    out << l.cell(kTotalColumn.first, kTotalColumn.second);
    return out;
}

QStringList pageTexts(const report::PageSet &set)
{
    QStringList out;
    for (int i = 0; i < set.pageCount(); ++i)
        out << set.pageTexts(i);
    // The date and time of printing is the one text that changes between two runs.
    static const QRegularExpression when(QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d$)"));
    for (QString &t : out)
        if (when.match(t).hasMatch())
            t = QStringLiteral("<emissão>");
    return out;
}

class RFluxoCaixaOptionsTest : public testsupport::LibrarySessionTest
{
protected:
    void SetUp() override
    {
        openLibrarySession();
        ASSERT_TRUE(dir.isValid());
        setPeriod(S, E);
    }

    void TearDown() override
    {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        closeLibrarySession();
    }

    void setPeriod(const QDate &from, const QDate &to)
    {
        values.DataInicial = QDateTime(from, QTime(0, 0));
        values.DataFinal = QDateTime(to, QTime(0, 0));
        values.DataBase = QDateTime(to, QTime(0, 0));
    }

    void load(const Fixture &f)
    {
        host->execute(QStringLiteral("insert into zelto_fis.empresa (codigo_empresa, razao_social) "
                                     "values (1, 'Alfa')"));
        host->setCurrentCompany(1);
        f.insertInto(reinterpret_cast<::sqlite3 *>(database->rawHandle()));
    }

    // Runs the report "Analítico" with day columns into a PDF and reads its words back.
    QList<pdfwords::Page> run(reports::RFluxoCaixaReport &r, const QString &name)
    {
        EXPECT_TRUE(r.openRelatorio());
        r.applyLayout(1, true);
        const QString path = dir.filePath(name);
        r.ppReport()->DeviceType = QStringLiteral("PDFFile");
        r.ppReport()->TextFileName = path;
        r.ppReport()->Print();
        if (const QString keep = qEnvironmentVariable("RFC_REPORT_PDF_DIR"); !keep.isEmpty()) {
            const QString copy = QDir(keep).filePath(name);
            QFile::remove(copy);
            QFile::copy(path, copy);
        }
        return pdfwords::read(path);
    }

    QTemporaryDir dir;
    reports::RFluxoCaixaFixedValues values;
};

TEST_F(RFluxoCaixaOptionsTest, EveryMovementClassifiedGivesZerosOnEveryCheckedDay)
{
    load(classifiedFixture());
    values.ConferenciaSaldos = true;
    reports::RFluxoCaixaReport r(&values);
    const QList<pdfwords::Page> pages = run(r, QStringLiteral("zeros.pdf"));

    const QList<ReadLine> check = linesStartingWith(pages, QStringLiteral("Diferença não classificada"));
    ASSERT_EQ(check.size(), 3) << "one line per block";
    // Blocks 0 and 1 are whole days of the period; block 2 holds only 31/03, the rest is after the end.
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const QStringList got = cells(check[b].line);
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ(got[k], b < 2 || k == 0 ? QStringLiteral("0,00") : QString()) << "day column " << k + 1;
        EXPECT_EQ(got[15], QStringLiteral("0,00"));
    }
    const QMap<QDate, report::Amount> diffs = r.options()->differences();
    EXPECT_EQ(diffs.size(), 31);
    for (auto it = diffs.cbegin(); it != diffs.cend(); ++it)
        EXPECT_EQ(it.value().micros, 0) << it.key().toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(r.options()->bankLines().isEmpty());
    EXPECT_EQ(
        linesStartingWith(pages, QStringLiteral("Nenhuma diferença não classificada no período.")).size(), 1);
}

TEST_F(RFluxoCaixaOptionsTest, OneUnclassifiedBankLineGivesItsAmountOnItsDayAndIsNamed)
{
    struct Case
    {
        const char *name;
        Code empenho;
        qint64 historico;
        qint64 conta;
        const char *reason;
        const char *cell;    // the day's difference as printed
        const char *account; // the account as the list names it
        const char *amounts; // bank amount, classified part and difference as the list prints them
        qint64 micros;
    };
    // A payment of 77,77 on 08/03 that the balances and the report's cells do not both hold.
    const Case cases[] = {
        {"without commitment", std::nullopt, 201, 1, "Sem empenho", "(77,77)", "12345-6 Conta Movimento",
         "(77,77) (77,77)", -77770000},
        {"commitment outside the cash flow", 301, 301, 1, "Empenho fora do fluxo de caixa", "(77,77)",
         "12345-6 Conta Movimento", "(77,77) (77,77)", -77770000},
        {"classified on an account outside the cash flow", 201, 201, 3, "Conta fora do fluxo de caixa",
         "77,77", "555 Conta Garantia", "(77,77) 77,77", 77770000},
    };
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) { // a fresh database for each case
            TearDown();
            SetUp();
        }
        first = false;
        Fixture f = classifiedFixture();
        f.lines.append(
            {99, c.conta, 1, c.historico, QStringLiteral("2"), c.empenho, d(7), 77.77, QStringLiteral("B")});
        load(f);
        values.ConferenciaSaldos = true;
        reports::RFluxoCaixaReport r(&values);
        const QList<pdfwords::Page> pages =
            run(r, QStringLiteral("unclassified-%1.pdf").arg(QString::fromLatin1(c.name).replace(' ', '-')));

        const QList<ReadLine> check = linesStartingWith(pages, QStringLiteral("Diferença não classificada"));
        ASSERT_GE(check.size(), 1);
        const QStringList got = cells(check[0].line);
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ(got[k], k == 7 ? QString::fromLatin1(c.cell) : QStringLiteral("0,00"))
                << "day column " << k + 1;
        EXPECT_EQ(got[15], QString::fromLatin1(c.cell));

        // On the page the difference is red, in the day's cell and the block's total; nothing else is.
        const report::PageSet &set = r.ppReport()->Pages();
        QStringList red;
        int zeros = 0;
        for (const report::Page &p : set.pages)
            for (const report::DrawItem &it : p.items) {
                if (it.kind != report::DrawItem::Text)
                    continue;
                if (set.styles[it.style].color != QColor(Qt::black))
                    red << it.text;
                else if (it.text == QLatin1String("0,00"))
                    ++zeros;
            }
        EXPECT_EQ(red, QStringList({QString::fromLatin1(c.cell), QString::fromLatin1(c.cell)}));
        EXPECT_EQ(zeros, 14 + 15 + 1 + 1 + 1) << "the other checked days and the totals of blocks 1 and 2";

        const QMap<QDate, report::Amount> diffs = r.options()->differences();
        for (auto it = diffs.cbegin(); it != diffs.cend(); ++it)
            EXPECT_EQ(it.value().micros, it.key() == S.addDays(7) ? c.micros : 0)
                << it.key().toString(Qt::ISODate).toStdString();

        // The closing list: the day, then the bank line behind it with the account and the reason.
        const QList<ReadLine> day =
            linesStartingWith(pages, QStringLiteral("08/03/2026 Diferença não classificada do dia"));
        ASSERT_EQ(day.size(), 1);
        EXPECT_TRUE(day[0].line.text().endsWith(QLatin1String(c.cell))) << day[0].line.text().toStdString();
        // The account's line in the closing list (the bank area of each block names it too).
        const QList<ReadLine> line = linesStartingWith(pages, QString::fromUtf8(c.account));
        QStringList named;
        for (const ReadLine &l : line)
            if (l.line.text().contains(QLatin1String(c.reason)))
                named << l.line.text();
        ASSERT_EQ(named.size(), 1);
        EXPECT_EQ(named[0], QStringLiteral("%1 DOC99 Histórico %2 %3 %4")
                                .arg(QString::fromUtf8(c.account))
                                .arg(c.historico)
                                .arg(QLatin1String(c.amounts), QLatin1String(c.reason)));
        ASSERT_EQ(r.options()->bankLines().size(), 1);
        EXPECT_EQ(r.options()->bankLines()[0].sequence, 99);
    }
}

TEST_F(RFluxoCaixaOptionsTest, BothOptionsOffLeaveThePagesAsTheyWere)
{
    load(classifiedFixture());
    reports::RFluxoCaixaReport r(&values);
    ASSERT_TRUE(r.openRelatorio());
    r.applyLayout(1, true);
    r.ppReport()->generate();
    const QStringList before = pageTexts(r.ppReport()->Pages());
    const int pagesBefore = r.ppReport()->PageCount();

    values.ConferenciaSaldos = values.GraficoSaldo = true;
    r.applyLayout(1, true);
    r.ppReport()->generate();
    EXPECT_EQ(r.ppReport()->PageCount(), pagesBefore + 1);
    EXPECT_NE(pageTexts(r.ppReport()->Pages()), before);

    values.ConferenciaSaldos = values.GraficoSaldo = false;
    r.applyLayout(1, true);
    r.ppReport()->generate();
    EXPECT_EQ(r.ppReport()->PageCount(), pagesBefore);
    EXPECT_EQ(pageTexts(r.ppReport()->Pages()), before);
}

// The chart page: the last one, with its title and legend, amounts of both axes in the report's
// format and dates along the bottom that never touch, one day or three years.
TEST_F(RFluxoCaixaOptionsTest, ChartPageCarriesItsAxisLabelsWithoutOverlapForOneDayAndThreeYears)
{
    load(classifiedFixture());
    struct Case
    {
        QDate from, to;
        int minLabels, maxLabels;
    };
    const Case cases[] = {
        {S.addDays(1), S.addDays(1), 1, 1},
        {QDate(2024, 1, 1), QDate(2026, 12, 31), 6, 120},
    };
    static const QRegularExpression date(QStringLiteral(R"(^\d\d/\d\d/\d{4}$)"));
    static const QRegularExpression amount(QStringLiteral(R"(^\(?\d{1,3}(\.\d{3})*,\d\d\)?$)"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        setPeriod(c.from, c.to);
        values.GraficoSaldo = false;
        reports::RFluxoCaixaReport plain(&values);
        const int without = int(run(plain, QStringLiteral("plain.pdf")).size());
        values.GraficoSaldo = true;
        reports::RFluxoCaixaReport r(&values);
        const QList<pdfwords::Page> pages = run(r, QStringLiteral("chart-%1.pdf").arg(c.from.year()));
        ASSERT_EQ(pages.size(), without + 1);

        const pdfwords::Page &chart = pages.last();
        QList<pdfwords::Word> dates, amounts;
        QStringList all;
        for (const pdfwords::Word &w : chart.words) {
            all << w.text;
            // Between the page header (the period's dates) and the page footer (the date of printing).
            if (w.top > 6.35 + 27 && w.bottom < chart.height - 6.35 - 5 && date.match(w.text).hasMatch())
                dates << w;
            if (amount.match(w.text).hasMatch())
                amounts << w;
        }
        const QString legend = QStringLiteral("Saldo diário Saldo Final Recebimentos Pagamentos");
        EXPECT_TRUE(all.join(QLatin1Char(' ')).contains(legend)) << all.join(QLatin1Char('|')).toStdString();
        ASSERT_GE(dates.size(), c.minLabels);
        EXPECT_LE(dates.size(), c.maxLabels);
        EXPECT_EQ(dates.first().text, c.from.toString(QStringLiteral("dd/MM/yyyy")));
        std::sort(dates.begin(), dates.end(), [](const auto &a, const auto &b) { return a.left < b.left; });
        for (int i = 1; i < dates.size(); ++i)
            EXPECT_LT(dates[i - 1].right, dates[i].left)
                << dates[i - 1].text.toStdString() << " touches " << dates[i].text.toStdString();
        // Both axes are labelled (left and right of the plot) in the report's format, and no two
        // labels of the page overlap.
        const double middle = chart.width / 2;
        EXPECT_GE(
            std::count_if(amounts.begin(), amounts.end(), [&](const auto &w) { return w.right < middle; }),
            3);
        EXPECT_GE(
            std::count_if(amounts.begin(), amounts.end(), [&](const auto &w) { return w.left > middle; }), 3);
        QList<pdfwords::Word> labels = dates + amounts;
        for (int i = 0; i < labels.size(); ++i)
            for (int j = i + 1; j < labels.size(); ++j) {
                const auto &a = labels[i], &b = labels[j];
                const bool overlap =
                    a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                EXPECT_FALSE(overlap) << a.text.toStdString() << " over " << b.text.toStdString();
            }
    }
}

} // namespace
