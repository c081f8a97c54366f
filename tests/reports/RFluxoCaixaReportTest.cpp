// The cash-flow report written to PDF and read back word by word: every line in its place, every
// number the fixture's own arithmetic gives, in the cell it belongs to, in each layout.

#include "reports/RFluxoCaixaReport.h"

#include "CashFlowFixture.h"
#include "LibrarySessionTest.h"
#include "PdfWords.h"
#include "platform/db/Database.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/report/PageSet.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "session/U_Datamodule_Library.h"
#include "suitedb/Database.h"
#include "suitedb/DemoData.h"
#include "suitedb/Session.h"
#include "suitedb/StatementWatch.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace cashflow_test;
using report::DrawItem;
using report::PageSet;

namespace {

const QDate S(2026, 3, 1);
const QDate E(2026, 3, 31);
double d(int offset)
{
    return dayNumber(S) + offset;
}

QByteArray bitmapBytes()
{
    QImage image(40, 14, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Movements on 02/03 and 16/03 (first column of the second block), a last block of outflows
// only that reaches past the end date, two groups of one type and origin, a day whose movements
// cancel out, a negative (1.234,56), a description of two lines and a day of 9.999.999,99.
Fixture smallFixture(int extraAccounts = 0)
{
    Fixture f;
    f.groups = {{10, QStringLiteral("Receitas de vendas"), QStringLiteral("R")},
                {20, QStringLiteral("Despesas operacionais"), QStringLiteral("D")},
                {21, QStringLiteral("Despesas financeiras"), QStringLiteral("D")}};
    f.commitments = {{101, 10, QStringLiteral("Vendas à vista")},
                     {102, 10, QStringLiteral("RECEBIMENTOS DE VENDAS A PRAZO DIVERSAS")},
                     {201, 20, QStringLiteral("Fornecedores")},
                     {202, 20, QStringLiteral("Impostos")},
                     {211, 21, QStringLiteral("Tarifas bancárias")}};
    f.kinds = {{QStringLiteral("1"), QStringLiteral("C")}, {QStringLiteral("2"), QStringLiteral("D")}};
    f.histories = {{101, 101}, {102, 102}, {201, 201}, {202, 202}, {211, 211}};
    f.agencies = {{1, QStringLiteral("0001"), QStringLiteral("9")}};
    f.accounts = {
        {1, 1, 1, QStringLiteral("12345"), QStringLiteral("6"), QStringLiteral("Conta Movimento"),
         std::nullopt, 1000.0},
        {2, 1, 1, QStringLiteral("777"), QString(), QStringLiteral("Conta Aplicação"), std::nullopt, 5000.0}};
    for (int i = 0; i < extraAccounts; ++i)
        f.accounts.append({100 + i, 1, 1, QStringLiteral("9%1").arg(i, 3, 10, QLatin1Char('0')), QString(),
                           QStringLiteral("Conta %1").arg(i, 3, 10, QLatin1Char('0')), std::nullopt,
                           10.0 * (i + 1)});
    const QString C = QStringLiteral("1"), D = QStringLiteral("2");
    f.lines = {
        {1, 1, 1, 101, C, 101, d(1), 1500.00},
        {2, 1, 1, 102, C, 102, d(1), 250.50},
        {3, 1, 1, 201, D, 201, d(1), 1234.56},
        {4, 2, 1, 202, D, 202, d(3), 300.00},
        {5, 1, 1, 211, D, 211, d(4), 12.34},
        {6, 1, 1, 202, C, 202, d(5), 100.00}, // cancels the next one: a blank cell
        {7, 1, 1, 202, D, 202, d(5), 100.00},
        {8, 1, 1, 101, C, 101, d(15), 800.00},
        {9, 2, 1, 102, C, 102, d(20), 9999999.99},
        {10, 1, 1, 201, D, 201, d(30), 450.00},
    };
    return f;
}

// Brazilian amount as the report prints it: "#,0.00;(#,0.00)", blank for zero and empty.
QString money(std::optional<double> v)
{
    if (!v || std::fabs(*v) < 0.005)
        return {};
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QString s = br.toString(std::fabs(*v), 'f', 2);
    return *v < 0 ? QLatin1Char('(') + s + QLatin1Char(')') : s;
}

std::optional<double> parseMoney(QString s)
{
    s = s.trimmed();
    if (s.isEmpty())
        return 0.0;
    const bool neg = s.startsWith(QLatin1Char('('));
    s.remove(QLatin1Char('('))
        .remove(QLatin1Char(')'))
        .remove(QLatin1Char('.'))
        .replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return neg ? -v : v;
}

// What a reader expects on one line of the body: a header's text, or a description with 15 day
// cells and a total. Levels: 0 block, 2 type, 3 origin, 4 commitment group, 5 line; footers and
// the bank area carry the level of the group they close.
struct Expected
{
    enum Kind { Header, Cells } kind;
    int level;
    QString text;      // Header: the whole line; Cells: the description column
    QStringList cells; // Cells: 15 days and the total
    QString where;
};

using Sums = std::array<double, 16>;

Sums sumsOf(const Cells &c, double total)
{
    Sums s{};
    for (int k = 0; k < 15; ++k)
        s[k] = c[k].value_or(0);
    s[15] = total;
    return s;
}

QStringList cellTexts(const Sums &s, bool days)
{
    QStringList out;
    for (int k = 0; k < 15; ++k)
        out << (days ? money(s[k]) : QString());
    out << money(s[15]);
    return out;
}

struct Layout
{
    int index;   // 0 Sintético, 1 Analítico
    bool byDate; // " Visualiza Valores por Data"
};

// Where the lines of a run come from: the model of a fixture, or (demo data) the statements.
struct Source
{
    QList<ReportRow> rows;
    std::function<QList<BalanceRow>(int)> balances;
    std::function<std::optional<ClosingRow>(int)> closing;
};

Source modelSource(const Fixture &f, const Params &p)
{
    return {expectedReport(f, p), [f, p](int q) { return expectedBalances(f, p, q); },
            [f, p](int q) { return expectedClosing(f, p, q); }};
}

// The lines the report must print: the rows in their groups, the groups' sums added up here,
// the bank lines with their sums and the closing line.
QList<Expected> expectedLines(const Source &src, const Layout &l)
{
    const QList<ReportRow> &rows = src.rows;
    QList<Expected> out;
    const bool analitico = l.index != 0;
    auto add = [](Sums &a, const Sums &b) {
        for (int i = 0; i < 16; ++i)
            a[i] += b[i];
    };
    for (int i = 0; i < rows.size();) {
        const int q = rows[i].quinzena;
        QString dates;
        for (int k = 0; k < 15; ++k)
            dates +=
                (l.byDate ? S.addDays(15 * q + k).toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
                          : QString());
        out.append({Expected::Header,
                    0,
                    dates + QStringLiteral("Total Período"),
                    {},
                    QStringLiteral("block %1").arg(q)});
        Sums typeSums{}, originSums{}, groupSums{};
        for (; i < rows.size() && rows[i].quinzena == q; ++i) {
            const ReportRow &r = rows[i];
            const bool newType =
                i == 0 || rows[i - 1].quinzena != q || rows[i - 1].descricaoTipo != r.descricaoTipo;
            const bool newOrigin = newType || rows[i - 1].origem != r.origem;
            const bool newGroup = newOrigin || rows[i - 1].descricaoGrupo != r.descricaoGrupo;
            if (newType) {
                out.append({Expected::Header, 2, r.descricaoTipo, {}, r.descricaoTipo});
                typeSums = {};
            }
            if (newOrigin) {
                out.append({Expected::Header, 3, r.origem, {}, r.origem});
                originSums = {};
            }
            if (newGroup) {
                if (analitico)
                    out.append({Expected::Header, 4, r.descricaoGrupo, {}, r.descricaoGrupo});
                groupSums = {};
            }
            const Sums line = sumsOf(r.data, r.total);
            if (analitico)
                out.append({Expected::Cells, 5, r.descricao, cellTexts(line, l.byDate), r.descricao});
            add(groupSums, line);
            add(originSums, line);
            add(typeSums, line);
            const bool last = i + 1 == rows.size() || rows[i + 1].quinzena != q;
            const bool typeEnds = last || rows[i + 1].descricaoTipo != r.descricaoTipo;
            const bool originEnds = typeEnds || rows[i + 1].origem != r.origem;
            const bool groupEnds = originEnds || rows[i + 1].descricaoGrupo != r.descricaoGrupo;
            if (groupEnds)
                out.append({Expected::Cells, 4, analitico ? QString() : r.descricaoGrupo,
                            cellTexts(groupSums, l.byDate), QStringLiteral("sums of ") + r.descricaoGrupo});
            if (originEnds)
                out.append({Expected::Cells, 3, QString(), cellTexts(originSums, l.byDate),
                            QStringLiteral("sums of ") + r.origem});
            if (typeEnds)
                out.append({Expected::Cells, 2, QString(), cellTexts(typeSums, l.byDate),
                            QStringLiteral("sums of ") + r.descricaoTipo});
        }
        const QList<BalanceRow> balances = src.balances(q);
        if (!balances.isEmpty()) {
            out.append({Expected::Header, 1, QStringLiteral("Banco"), {}, QStringLiteral("bank title")});
            Sums total{};
            for (const BalanceRow &b : balances) {
                const Sums s = sumsOf(b.data, b.total);
                add(total, s);
                out.append({Expected::Cells, 1, b.numeroConta + QLatin1Char(' ') + b.descricao,
                            cellTexts(s, l.byDate), QStringLiteral("account ") + b.numeroConta});
            }
            out.append(
                {Expected::Cells, 1, QString(), cellTexts(total, l.byDate), QStringLiteral("bank sums")});
        }
        if (const auto closing = src.closing(q)) {
            Sums s{};
            for (int k = 0; k < 15; ++k)
                s[k] = closing->data[k];
            s[15] = closing->total;
            out.append({Expected::Cells, 1, QStringLiteral("Saldo Final"), cellTexts(s, l.byDate),
                        QStringLiteral("Saldo Final")});
        }
    }
    return out;
}

// The report's column grid on paper (millimetres from the sheet's left edge).
struct Grid
{
    double left = 18, width = 267;
    bool days = true; // without day columns nothing is read there (a stray word still counts)
    std::pair<double, double> column(int c) const // 0 description, 1..15 days, 16 total
    {
        if (c > 0 && c < 16 && !days)
            return {0, 0};
        if (c == 0)
            return {left - 1, left + 45.6};
        if (c == 16)
            return {left + width - 16.8, left + width + 1};
        const double x = left + 48.3 + 13.5 * (c - 1);
        return {x - 0.4, x + 12.7 + 0.4};
    }
};

struct ReadLine
{
    int page;
    pdfwords::Line line;
};

class RFluxoCaixaReportTest : public testsupport::LibrarySessionTest
{
protected:
    void SetUp() override
    {
        openLibrarySession();
        ASSERT_TRUE(dir.isValid());
        values.DataInicial = QDateTime(S, QTime(0, 0));
        values.DataFinal = QDateTime(E, QTime(0, 0));
        values.DataBase = QDateTime(E, QTime(0, 0));
    }

    void TearDown() override { closeLibrarySession(); }

    void load(const Fixture &f, const QVariant &logo = QVariant())
    {
        host->execute(QStringLiteral("insert into zelto_fis.empresa (codigo_empresa, razao_social, logotipo) "
                                     "values (1, 'Alfa', :l)"),
                      {{QStringLiteral("l"), logo}});
        host->setCurrentCompany(1);
        f.insertInto(reinterpret_cast<::sqlite3 *>(database->rawHandle()));
        fixture = f;
    }

    Params params() const
    {
        Params p;
        p.inicial = S;
        p.final_ = E;
        p.base = E;
        p.permitted = {1};
        return p;
    }

    // Runs the report in a layout into a PDF, as the window does before each run.
    QString run(reports::RFluxoCaixaReport &r, const Layout &l, const QString &name)
    {
        values.LayoutIndex = l.index;
        values.LayoutCaption = l.index ? QStringLiteral("Analítico") : QStringLiteral("Sintético");
        EXPECT_TRUE(r.openRelatorio());
        r.applyLayout(l.index, l.byDate);
        const QString path = dir.filePath(name);
        r.ppReport()->DeviceType = QStringLiteral("PDFFile");
        r.ppReport()->TextFileName = path;
        r.ppReport()->Print();
        // To look at the pages: RFC_REPORT_PDF_DIR keeps a copy of every PDF the tests write.
        if (const QString keep = qEnvironmentVariable("RFC_REPORT_PDF_DIR"); !keep.isEmpty()) {
            const QString copy = QDir(keep).filePath(
                QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                    .replace(QLatin1Char('/'), QLatin1Char('_')) +
                QLatin1Char('_') + name);
            QFile::remove(copy);
            QFile::copy(path, copy);
        }
        return path;
    }

    // Body lines of every page (between the page header and the page footer), in reading order.
    static QList<ReadLine> bodyLines(const QList<pdfwords::Page> &pages)
    {
        QList<ReadLine> out;
        for (int i = 0; i < pages.size(); ++i) {
            const double top = 6.35 + 27 - 0.2, bottom = pages[i].height - 6.35 - 5 + 0.2;
            for (const pdfwords::Line &l : pages[i].lines())
                if (l.top >= top && l.bottom <= bottom)
                    out.append({i, l});
        }
        return out;
    }

    // Walks the body lines against the expected ones. On every page after the first, the headers
    // of the groups that continue must come first, again.
    QList<pdfwords::Line> expectLines(const QList<ReadLine> &read, const QList<Expected> &expected,
                                      const Grid &g)
    {
        QList<pdfwords::Line> matched;
        QList<Expected> open; // headers printed and not yet closed, outermost first
        // Headers closed by lines of zero sums since the last line that shows: those lines print
        // nothing, so a page break may fall before them, and the new page then repeats these
        // headers too (outermost first).
        QList<Expected> closedUnseen;
        int r = 0, page = 0;
        auto matches = [&](const Expected &e, const pdfwords::Line &line, std::string *why) {
            if (e.kind == Expected::Header) {
                if (line.text() == e.text)
                    return true;
                *why =
                    "line \"" + line.text().toStdString() + "\" instead of \"" + e.text.toStdString() + "\"";
                return false;
            }
            QStringList got{line.cell(g.column(0).first, g.column(0).second)};
            for (int c = 1; c <= 16; ++c)
                got << line.cell(g.column(c).first, g.column(c).second);
            QStringList want{e.text};
            want += e.cells;
            if (got == want && line.text().split(QLatin1Char(' '), Qt::SkipEmptyParts).size() ==
                                   QStringList(want)
                                       .join(QLatin1Char(' '))
                                       .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                       .size())
                return true;
            *why = "cells [" + got.join(QLatin1Char('|')).toStdString() + "] instead of [" +
                   want.join(QLatin1Char('|')).toStdString() + "] (line \"" + line.text().toStdString() +
                   "\")";
            return false;
        };
        for (int i = 0; i < expected.size(); ++i) {
            const Expected &e = expected[i];
            // A line of sums that are all zero prints nothing a reader can see.
            const bool invisible =
                e.kind == Expected::Cells && e.text.isEmpty() &&
                std::all_of(e.cells.begin(), e.cells.end(), [](const QString &c) { return c.isEmpty(); });
            if (invisible) {
                matched << pdfwords::Line{};
                while (!open.isEmpty() && open.last().level >= e.level + (e.level == 1 ? 1 : 0))
                    closedUnseen.prepend(open.takeLast());
                continue;
            }
            if (r >= read.size()) {
                ADD_FAILURE() << "the report ends before " << e.where.toStdString();
                return matched;
            }
            if (e.kind == Expected::Header && e.level != 1)
                while (!open.isEmpty() && open.last().level >= e.level)
                    open.removeLast();
            if (read[r].page != page) {
                page = read[r].page;
                for (const Expected &h : std::as_const(open)) {
                    std::string why;
                    if (r >= read.size())
                        return matched;
                    EXPECT_TRUE(matches(h, read[r].line, &why))
                        << "page " << page + 1 << " does not repeat the header " << h.where.toStdString()
                        << ": " << why;
                    ++r;
                }
                for (const Expected &h : std::as_const(closedUnseen)) {
                    std::string why;
                    if (r >= read.size() || h.level <= (open.isEmpty() ? 0 : open.last().level) ||
                        !matches(h, read[r].line, &why))
                        break;
                    ++r;
                }
                if (r >= read.size()) {
                    ADD_FAILURE() << "the report ends before " << e.where.toStdString();
                    return matched;
                }
            }
            std::string why;
            // A description of several lines is read as several lines; join them.
            pdfwords::Line line = read[r].line;
            if (e.kind == Expected::Cells && e.level == 5) {
                const auto [a, b] = g.column(0);
                QString desc = line.cell(a, b);
                while (desc != e.text && r + 1 < read.size() && read[r + 1].page == read[r].page) {
                    const pdfwords::Line &next = read[r + 1].line;
                    const QString more = next.text();
                    if (next.cell(a, b) != more || !e.text.startsWith(desc + QLatin1Char(' ') + more))
                        break;
                    desc += QLatin1Char(' ') + more;
                    line.words += next.words;
                    line.bottom = next.bottom;
                    ++r;
                }
            }
            EXPECT_TRUE(matches(e, line, &why))
                << "at " << e.where.toStdString() << " (page " << read[r].page + 1 << "): " << why;
            matched << line;
            ++r;
            closedUnseen.clear();
            // Keep the stack of open headers: a header closes what is at its level or inside it,
            // a line of sums or of the bank area closes what lies inside its group.
            if (e.kind == Expected::Header && e.level != 1) {
                while (!open.isEmpty() && open.last().level >= e.level)
                    open.removeLast();
                open.append(e);
            } else if (e.level < 5) {
                while (!open.isEmpty() && open.last().level >= e.level + (e.level == 1 ? 1 : 0))
                    open.removeLast();
            }
        }
        EXPECT_EQ(r, read.size()) << "lines left over, the first: "
                                  << (r < read.size() ? read[r].line.text().toStdString() : std::string());
        return matched;
    }

    // For every block and every column (15 days and the total), as printed: "Saldo Final" equals
    // the bank sums plus the sums of the types. `expected` and `matched` come from expectLines.
    void expectClosingIdentity(const QList<Expected> &expected, const QList<pdfwords::Line> &matched,
                               const Grid &g)
    {
        std::array<double, 16> flows{}, bank{};
        int blocks = 0;
        auto values = [&](const pdfwords::Line &l) {
            std::array<double, 16> v{};
            for (int c = 1; c <= 16; ++c) {
                const auto [a, b] = g.column(c);
                const auto x = parseMoney(l.cell(a, b));
                EXPECT_TRUE(x.has_value()) << l.cell(a, b).toStdString();
                v[c - 1] = x.value_or(0);
            }
            return v;
        };
        for (int i = 0; i < matched.size() && i < expected.size(); ++i) {
            const Expected &e = expected[i];
            if (e.kind == Expected::Header && e.level == 0)
                flows = {}, bank = {};
            else if (e.kind == Expected::Cells && e.level == 2) {
                const auto v = values(matched[i]);
                for (int c = 0; c < 16; ++c)
                    flows[c] += v[c];
            } else if (e.where == QLatin1String("bank sums"))
                bank = values(matched[i]);
            else if (e.where == QLatin1String("Saldo Final")) {
                ++blocks;
                const auto v = values(matched[i]);
                for (int c = 0; c < 16; ++c)
                    EXPECT_NEAR(v[c], bank[c] + flows[c], 0.001)
                        << "block " << blocks << ", column " << c + 1;
            }
        }
        EXPECT_GT(blocks, 0);
    }

    reports::RFluxoCaixaFixedValues values;
    Fixture fixture;
    QTemporaryDir dir;
};

// Every line of every block in order, with the model's numbers in their cells, in the four layouts.
struct LayoutCase
{
    const char *name;
    Layout layout;
    bool landscape;
};

const LayoutCase kLayouts[] = {
    {"analitico_by_date", {1, true}, true},
    {"analitico_without_days", {1, false}, true},
    {"sintetico_by_date", {0, true}, true},
    {"sintetico_without_days", {0, false}, false},
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class RFluxoCaixaLayouts : public RFluxoCaixaReportTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(RFluxoCaixaLayouts, PrintsTheModelLineByLine)
{
    const LayoutCase &c = GetParam();
    load(smallFixture());
    reports::RFluxoCaixaReport r(&values);
    const QString pdf = run(r, c.layout, QStringLiteral("report.pdf"));
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // Orientation, as a PDF reader reports it.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(size.hasMatch());
    const double w = size.captured(1).toDouble(), h = size.captured(2).toDouble();
    EXPECT_NEAR(c.landscape ? w : h, 842, 1) << size.captured(0).toStdString();
    EXPECT_NEAR(c.landscape ? h : w, 595, 1) << size.captured(0).toStdString();

    const QList<pdfwords::Page> pages = pdfwords::read(pdf);
    ASSERT_FALSE(pages.isEmpty());
    Grid g;
    g.width = (c.landscape ? 297.0 : 210.0) - 30;
    g.days = c.layout.byDate;
    const QList<Expected> expected = expectedLines(modelSource(fixture, params()), c.layout);
    const QList<pdfwords::Line> matched = expectLines(bodyLines(pages), expected, g);
    expectClosingIdentity(expected, matched, g); // without day columns: the totals

    // The title and the total column end at the right margin; nothing passes it.
    const pdfwords::Page &first = pages.first();
    const QList<pdfwords::Line> lines = first.lines();
    const int titleLine = first.findLine(QStringLiteral("Fluxo de Caixa Realizado"));
    ASSERT_GE(titleLine, 0);
    EXPECT_EQ(lines[titleLine].text(), QStringLiteral("Fluxo de Caixa Realizado ") + values.LayoutCaption);
    const double rightMargin = first.width - 12;
    EXPECT_NEAR(lines[titleLine].words.last().right, rightMargin, 1.5);
    for (const pdfwords::Page &p : pages)
        for (const pdfwords::Word &w : p.words)
            EXPECT_LE(w.right, p.width - 12 + 0.3)
                << "\"" << w.text.toStdString() << "\" passes the right margin";
    const int totalLine = first.findLine(QStringLiteral("Total Período"));
    ASSERT_GE(totalLine, 0);
    EXPECT_NEAR(lines[totalLine].words.last().right, rightMargin, 3.0);

    // Every amount sits whole inside its own column.
    for (const pdfwords::Page &p : pages)
        for (const pdfwords::Line &l : p.lines())
            for (const pdfwords::Word &w : l.words) {
                if (!QRegularExpression(QStringLiteral("^\\(?[0-9.]+,[0-9]{2}\\)?$"))
                         .match(w.text)
                         .hasMatch())
                    continue;
                bool inside = false;
                Grid all = g;
                all.days = true;
                for (int col = c.layout.byDate ? 1 : 16; col <= 16; ++col) {
                    const auto [a, b] = all.column(col);
                    inside = inside || (w.left >= a - 0.2 && w.right <= b + 0.2);
                }
                EXPECT_TRUE(inside) << w.text.toStdString() << " at " << w.left << "-" << w.right << " mm";
            }

    // Named elements and bands that show in this layout.
    report::TppReport *rep = r.ppReport();
    EXPECT_EQ(rep->Find<report::TppComponent>(QStringLiteral("data7"))->Visible, c.layout.byDate);
    EXPECT_EQ(rep->Find<report::TppComponent>(QStringLiteral("SHAPE30"))->Visible, c.layout.byDate);
    EXPECT_EQ(rep->Find<report::TppComponent>(QStringLiteral("saldofinaldata15"))->Visible, c.layout.byDate);
    EXPECT_EQ(rep->Find<report::TppBand>(QStringLiteral("ppDetailBand2"))->Visible, c.layout.index != 0);
    EXPECT_EQ(rep->Find<report::TppBand>(QStringLiteral("ppGroupHeaderBand7"))->Visible, c.layout.index != 0);
    EXPECT_EQ(rep->Find<report::TppComponent>(QStringLiteral("ppDBText27"))->Visible, c.layout.index == 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RFluxoCaixaLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto &info) { return std::string(info.param.name); });

// A block whose bank accounts do not fit on one page: every account once, one closing line, and the
// block header with its dates again on the next page (checked by expectLines).
TEST_F(RFluxoCaixaReportTest, BankAccountsRunOverAPageBreak)
{
    load(smallFixture(70));
    reports::RFluxoCaixaReport r(&values);
    const Layout l{1, true};
    const QList<pdfwords::Page> pages = pdfwords::read(run(r, l, QStringLiteral("bank.pdf")));
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const QList<ReadLine> read = bodyLines(pages);
    const QList<Expected> expected = expectedLines(modelSource(fixture, params()), l);
    expectClosingIdentity(expected, expectLines(read, expected, Grid{}), Grid{});
    int closing = 0;
    QSet<int> accountPages;
    for (const ReadLine &rl : read) {
        closing += rl.line.text().startsWith(QLatin1String("Saldo Final"));
        if (rl.line.text().startsWith(QLatin1String("9069 Conta 069")) ||
            rl.line.text().startsWith(QLatin1String("9000 Conta 000")))
            accountPages << rl.page;
    }
    EXPECT_EQ(closing, 3);
    EXPECT_GT(accountPages.size(), 1) << "the accounts of a block fit on one page: the case is not tested";
}

// "Sintético": a header is never left at the foot of a page (and so never printed twice).
TEST_F(RFluxoCaixaReportTest, SinteticoLeavesNoHeaderAtTheFootOfAPage)
{
    Fixture f = smallFixture();
    // Twelve blocks, each with its own number of groups, so that headers meet page ends at
    // many different heights.
    const QString C = QStringLiteral("1"), D = QStringLiteral("2");
    qint64 seq = 100;
    for (int g = 0; g < 6; ++g) {
        f.groups.append({30 + g, QStringLiteral("Grupo extra %1").arg(g),
                         g % 2 ? QStringLiteral("D") : QStringLiteral("R")});
        f.commitments.append({300 + g, 30 + g, QStringLiteral("Empenho extra %1").arg(g)});
        f.histories.append({300 + g, 300 + g});
    }
    for (int block = 0; block < 12; ++block)
        for (int g = 0; g < 1 + (block * 5) % 6; ++g)
            f.lines.append(
                {seq++, 1, 1, 300 + g, g % 2 ? D : C, 300 + g, d(15 * block + g % 15), 10.0 + block});
    values.DataFinal = QDateTime(S.addDays(12 * 15 - 1), QTime(0, 0));
    values.DataBase = values.DataFinal;
    load(f);
    reports::RFluxoCaixaReport r(&values);
    const Layout l{0, true};
    const QList<pdfwords::Page> pages = pdfwords::read(run(r, l, QStringLiteral("sintetico.pdf")));
    ASSERT_GT(pages.size(), 2);
    Params p = params();
    p.final_ = p.base = values.DataFinal.date();
    const QList<ReadLine> read = bodyLines(pages);
    expectLines(read, expectedLines(modelSource(fixture, p), l), Grid{});
    const QStringList headers{QStringLiteral("Entradas"), QStringLiteral("Saídas"),
                              QStringLiteral("Extrato Bancário")};
    for (int i = 0; i + 1 < read.size(); ++i)
        if (read[i + 1].page != read[i].page) {
            EXPECT_FALSE(headers.contains(read[i].line.text()) ||
                         read[i].line.text().endsWith(QLatin1String("Total Período")))
                << "page " << read[i].page + 1 << " ends with the header "
                << read[i].line.text().toStdString();
        }
}

// The logo: missing, not a bitmap or valid; never a message; loaded once for two runs.
TEST_F(RFluxoCaixaReportTest, LogoShowsWhenValidAndIsLoadedOnce)
{
    struct Case
    {
        const char *name;
        QVariant logo;
        bool shown;
    };
    const Case cases[] = {{"missing", QVariant(), false},
                          {"not_a_bitmap", QVariant(QByteArray("GIF89a? not really an image")), false},
                          {"valid", QVariant(bitmapBytes()), true}};
    bool first = true;
    for (const Case &c : cases) {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        load(smallFixture(), c.logo);
        reports::RFluxoCaixaReport r(&values);
        suitedb::StatementWatch logoReads(QStringLiteral("LOGOTIPO"));
        for (int runNo = 1; runNo <= 2; ++runNo) {
            run(r, Layout{1, true}, QStringLiteral("logo%1.pdf").arg(runNo));
            const PageSet &set = r.ppReport()->Pages();
            ASSERT_GT(set.pageCount(), 0) << c.name;
            bool image = false;
            for (const DrawItem &it : set.pages[0].items)
                image = image || it.kind == DrawItem::Image;
            EXPECT_EQ(image, c.shown) << c.name << ", run " << runNo;
        }
        EXPECT_EQ(logoReads.count(), 1) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name << ": " << messages.join(QLatin1Char('\n')).toStdString();
    }
}

// A balance statement that fails in the third block: one message, the caller told, no page left
// (neither of this run nor of the run before), no file written.
TEST_F(RFluxoCaixaReportTest, BalanceStatementFailingInTheThirdBlockLeavesNoPages)
{
    load(smallFixture());
    reports::RFluxoCaixaReport r(&values);
    run(r, Layout{1, true}, QStringLiteral("good.pdf"));
    ASSERT_GT(r.ppReport()->PageCount(), 0);
    suitedb::StatementWatch saldo(
        QStringLiteral("nome descricao"), 3,
        suitedb::Error(1013, QStringLiteral("user requested cancel of current operation")));
    const QString path = dir.filePath(QStringLiteral("failed.pdf"));
    bool failed = false;
    try {
        run(r, Layout{1, true}, QStringLiteral("failed.pdf"));
    } catch (const ui::EAbort &) {
        failed = true;
    }
    EXPECT_TRUE(failed) << "the caller was not told";
    EXPECT_EQ(saldo.count(), 3);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].startsWith(QLatin1String("ORA-01013"))) << messages[0].toStdString();
    EXPECT_EQ(r.ppReport()->PageCount(), 0);
    EXPECT_FALSE(QFile::exists(path));
}

// Demo data in each layout: the lines are those of the statements in their groups (sums added up
// here), every amount inside its cell, and on every block the closing identity holds as printed.
TEST_F(RFluxoCaixaReportTest, DemoDataInEveryLayout)
{
    // The demo data ends on a fixed day, not today: the lines, and where the pages break, are the
    // same on every run. With this day a page breaks between a line and its group's sums of zero.
    suitedb::loadDemoData(*database, QStringLiteral("small"), 20260301, QDate(2026, 12, 16));
    host->setCurrentCompany(1);
    const QDate start(2026, 3, 1), end(2026, 4, 30);
    values.DataInicial = QDateTime(start, QTime(0, 0));
    values.DataFinal = values.DataBase = QDateTime(end, QTime(0, 0));
    reports::ReportParameters rp = reports::statementParameters(values);

    auto number = [](const QVariant &v) {
        return v.isNull() ? std::optional<double>() : std::optional<double>(v.toDouble());
    };
    auto col = [](const suitedb::Result &r, const QString &name) {
        for (int i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        ADD_FAILURE() << "no column " << name.toStdString();
        return 0;
    };
    auto cells = [&](const suitedb::Result &r, const QVariantList &row) {
        Cells c;
        for (int k = 0; k < 15; ++k)
            c[k] = number(row[col(r, QStringLiteral("DATA_%1").arg(k + 1))]);
        return c;
    };
    Source src;
    const suitedb::Result rel = host->execute(reports::qRelatorioSql(), reports::relatorioParams(rp));
    ASSERT_GT(rel.rows.size(), 10);
    for (const QVariantList &row : rel.rows)
        src.rows.append({row[col(rel, QStringLiteral("QUINZENA"))].toInt(),
                         row[col(rel, QStringLiteral("ORDEM"))].toInt(),
                         row[col(rel, QStringLiteral("DESCRICAO_TIPO"))].toString(),
                         row[col(rel, QStringLiteral("ORIGEM"))].toString(),
                         row[col(rel, QStringLiteral("CODIGO_GRUPO_EMPENHO"))].toLongLong(),
                         row[col(rel, QStringLiteral("DESCRICAO_GRUPO"))].toString(),
                         row[col(rel, QStringLiteral("CODIGO_EMPENHO"))].toLongLong(),
                         row[col(rel, QStringLiteral("DESCRICAO"))].toString(), cells(rel, row),
                         row[col(rel, QStringLiteral("TOTAL"))].toDouble()});
    src.balances = [&](int q) {
        QList<BalanceRow> out;
        const suitedb::Result r = host->execute(reports::qSaldoSql(), reports::saldoParams(rp, q));
        for (const QVariantList &row : r.rows)
            out.append({row[col(r, QStringLiteral("NUMERO_CONTA"))].toString(),
                        row[col(r, QStringLiteral("DESCRICAO"))].toString(), q, cells(r, row),
                        row[col(r, QStringLiteral("TOTAL"))].toDouble()});
        return out;
    };
    src.closing = [&](int q) -> std::optional<ClosingRow> {
        const suitedb::Result r = host->execute(reports::qSaldoFinalSql(), reports::saldoFinalParams(rp, q));
        if (r.rows.isEmpty())
            return std::nullopt;
        ClosingRow c{q, {}, r.rows[0][col(r, QStringLiteral("TOTAL"))].toDouble()};
        const Cells v = cells(r, r.rows[0]);
        for (int k = 0; k < 15; ++k)
            c.data[k] = v[k].value_or(0);
        return c;
    };

    for (const LayoutCase &c : kLayouts) {
        SCOPED_TRACE(c.name);
        reports::RFluxoCaixaReport r(&values);
        const QList<pdfwords::Page> pages =
            pdfwords::read(run(r, c.layout, QStringLiteral("demo_%1.pdf").arg(QLatin1String(c.name))));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(pages.isEmpty());
        Grid g;
        g.width = (c.landscape ? 297.0 : 210.0) - 30;
        g.days = c.layout.byDate;
        const QList<Expected> expected = expectedLines(src, c.layout);
        const QList<pdfwords::Line> matched = expectLines(bodyLines(pages), expected, g);
        expectClosingIdentity(expected, matched, g); // without day columns: the totals
        for (const pdfwords::Page &p : pages)
            for (const pdfwords::Word &w : p.words)
                EXPECT_LE(w.right, p.width - 12 + 0.3)
                    << "\"" << w.text.toStdString() << "\" passes the right margin";
    }
}

// The page header and footer show the window's values; the base date shows its time only when it
// has one.
TEST_F(RFluxoCaixaReportTest, HeaderAndFooterShowTheWindowsValues)
{
    load(smallFixture());
    values.EmpresasCabecalho = QStringLiteral("1 - 2");
    values.EmpresaLocalText = QStringLiteral("(1) Alfa");
    values.Label9 = QStringLiteral("Depósitos");
    reports::RFluxoCaixaReport r(&values);
    struct Case
    {
        QTime time;
        QString shown;
    };
    for (const Case &c : {Case{QTime(14, 30), QStringLiteral("Data Base: 31/03/2026 14:30:00")},
                          Case{QTime(0, 0), QStringLiteral("Data Base: 31/03/2026 Período:")}}) {
        values.DataBase = QDateTime(E, c.time);
        const QList<pdfwords::Page> pages =
            pdfwords::read(run(r, Layout{1, true}, QStringLiteral("header.pdf")));
        ASSERT_FALSE(pages.isEmpty());
        QStringList lines;
        for (const pdfwords::Line &l : pages.first().lines())
            lines << l.text();
        const QString all = lines.join(QLatin1Char(' '));
        for (const QString &text :
             {QStringLiteral("Fluxo de Caixa Realizado Analítico"), QStringLiteral("Empresa: 1 - 2"),
              QStringLiteral("Empresa Local: (1) Alfa"), QStringLiteral("Período: 01/03/2026 a 31/03/2026"),
              QStringLiteral("Espécie: Depósitos"),
              QStringLiteral("NORVANTA Software Usuário: HOST Emissão:"),
              QStringLiteral("Página 1 de %1").arg(pages.size()), c.shown})
            EXPECT_TRUE(all.contains(text))
                << text.toStdString() << " not in: " << all.left(400).toStdString();
    }
}

} // namespace
