// The cash-flow report written to PDF and read back word by word: every line in its place, every
// number the fixture's own arithmetic gives, in the cell it belongs to, in each layout.

#include "reports/RFluxoCaixaReport.h"

#include "CashFlowFixture.h"
#include "PdfWords.h"
#include "platform/db/Database.h"
#include "platform/db/SuiteDbDriver.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "session/U_Datamodule_Library.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"
#include "suitedb/StatementWatch.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace cashflow_test;

namespace {

const QDate S(2026, 3, 1);
const QDate E(2026, 3, 31);
double d(int offset)
{
    return dayNumber(S) + offset;
}

QString randomWord()
{
    QString w = QStringLiteral("P");
    for (int i = 0; i < 15; ++i)
        w += QChar(QLatin1Char('a' + char(QRandomGenerator::global()->bounded(26))));
    return w;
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

// The lines the report must print, built from the model's rows and the fixture's balances.
QList<Expected> expectedLines(const Fixture &f, const Params &p, const Layout &l)
{
    const QList<ReportRow> rows = expectedReport(f, p);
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
        const QList<BalanceRow> balances = expectedBalances(f, p, q);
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
        if (const auto closing = expectedClosing(f, p, q)) {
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

class RFluxoCaixaReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = suitedb::Database::createInMemory();
        const QString password = randomWord(), rolePassword = randomWord();
        database->addUser(QStringLiteral("HOST"), password, true);
        database->setRolePassword(QStringLiteral("ZELTO_USER"), rolePassword);
        qputenv("RFLUXOCAIXA_ROLE_PASSWORD", rolePassword.toUtf8());
        qputenv("RFLUXOCAIXA_SETTINGS", "/nonexistent/deployment.ini");
        host = suitedb::Session::login(database, QStringLiteral("HOST"), password);
        db::setDefaultDriver(std::make_shared<db::SuiteDbDriver>(database));
        module = std::make_unique<TDataModule_Library>();
        DataModule_Library = module.get();
        module->Database1->setHandle(host->handle());
        ui::Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { messages << QString::fromUtf8(e.what()); });
        ASSERT_TRUE(dir.isValid());
        values.DataInicial = QDateTime(S, QTime(0, 0));
        values.DataFinal = QDateTime(E, QTime(0, 0));
        values.DataBase = QDateTime(E, QTime(0, 0));
    }

    void TearDown() override
    {
        ui::Application::instance()->setOnException({});
        DataModule_Library = nullptr;
        module.reset();
        db::setDefaultDriver(nullptr);
        qunsetenv("RFLUXOCAIXA_ROLE_PASSWORD");
    }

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
    void expectLines(const QList<ReadLine> &read, const QList<Expected> &expected, const Grid &g)
    {
        QList<Expected> open; // headers printed and not yet closed, outermost first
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
            ASSERT_LT(r, read.size()) << "the report ends before " << e.where.toStdString();
            if (e.kind == Expected::Header && e.level != 1)
                while (!open.isEmpty() && open.last().level >= e.level)
                    open.removeLast();
            if (read[r].page != page) {
                page = read[r].page;
                for (const Expected &h : std::as_const(open)) {
                    std::string why;
                    ASSERT_LT(r, read.size());
                    EXPECT_TRUE(matches(h, read[r].line, &why))
                        << "page " << page + 1 << " does not repeat the header " << h.where.toStdString()
                        << ": " << why;
                    ++r;
                }
                ASSERT_LT(r, read.size()) << "the report ends before " << e.where.toStdString();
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
            ++r;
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
    }

    std::shared_ptr<suitedb::Database> database;
    std::unique_ptr<suitedb::Session> host;
    std::unique_ptr<TDataModule_Library> module;
    reports::RFluxoCaixaFixedValues values;
    Fixture fixture;
    QStringList messages;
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
    expectLines(bodyLines(pages), expectedLines(fixture, params(), c.layout), g);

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

} // namespace
