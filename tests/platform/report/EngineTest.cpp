// Layout of banded reports, checked on the generated display lists.
#include "QtPrinters.h"
#include "platform/report/Dispatch.h"
#include "platform/report/Report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace report;

namespace {

// Where a text was drawn: page is the zero-based index into PageSet::pages, so 1 means the second
// page, and y is the distance in mm from the top of the paper.
struct Found
{
    int page;
    double y;
};

// Compares the resolved text exactly, not by substring. fieldText gets the page index because a
// text such as the page number depends on the page it stands on. Matches come in page order and,
// within a page, in display list order. No match gives an empty vector, so callers check the size
// before they index.
std::vector<Found> findText(const PageSet &set, const QString &text)
{
    std::vector<Found> out;
    for (int p = 0; p < set.pageCount(); ++p)
        for (const DrawItem &it : set.pages[p].items)
            if (it.kind == DrawItem::Text && set.fieldText(it, p) == text)
                out.push_back({p, it.y});
    return out;
}

// Every text of the report in reading order (page by page, top to bottom).
QStringList allTexts(const PageSet &set)
{
    QStringList out;
    for (int p = 0; p < set.pageCount(); ++p) {
        std::vector<std::pair<float, QString>> items;
        for (const DrawItem &it : set.pages[p].items)
            if (it.kind == DrawItem::Text)
                items.push_back({it.y, set.fieldText(it, p)});
        // Only y is compared, so texts on the same height keep the order in which they were
        // generated. Tests rely on this stability: in a group footer the key is added before the
        // sum, and it has to come before the sum here as well.
        std::stable_sort(items.begin(), items.end(), [](auto &a, auto &b) { return a.first < b.first; });
        for (auto &i : items)
            out << i.second;
    }
    return out;
}

// Sets up a caption 60 mm wide and 4 mm high, which fits the 5 mm detail line. Left and top are
// relative to the band, not to the page.
TppLabel *label(TppBand *b, const QString &name, const QString &caption, double left, double top)
{
    auto *l = b->add<TppLabel>(name);
    l->Caption = caption;
    l->Left = left;
    l->Top = top;
    l->Width = 60;
    l->Height = 4;
    return l;
}

// Same as label, but the text comes from a field of the current row. The result is returned so
// that a test can change the width or format afterwards.
TppDBText *dbText(TppBand *b, const QString &name, const QString &field, double left, double top)
{
    auto *t = b->add<TppDBText>(name);
    t->DataField = field;
    t->Left = left;
    t->Top = top;
    t->Width = 40;
    t->Height = 4;
    return t;
}

/// A report with a page header, a page footer ("Página N de M") and a 5 mm detail line.
struct ListReport
{
    // Declared before the report that gets its address, so it is constructed first and destroyed
    // last.
    MemoryPipeline data{{QStringLiteral("GRUPO"), QStringLiteral("ITEM"), QStringLiteral("VALOR")}};
    TppReport report;
    ListReport()
    {
        report.setDataPipeline(&data);
        report.HeaderBand()->Height = 10;
        label(report.HeaderBand(), QStringLiteral("lbTitulo"), QStringLiteral("Cabeçalho"), 0, 0);
        report.FooterBand()->Height = 8;
        auto *pg = report.FooterBand()->add<TppSystemVariable>(QStringLiteral("ppPagina"));
        // This variable prints both the page number and the page count, and the count is known
        // only when the last page has been made. The tests therefore read it through fieldText or
        // pageTexts, not from the raw item text.
        pg->VarType = vtPageNoDesc;
        pg->Top = 1;
        pg->Width = 50;
        report.DetailBand()->Height = 5;
        dbText(report.DetailBand(), QStringLiteral("ppItem"), QStringLiteral("ITEM"), 0, 0);
    }
    // Upper edge of the page footer in mm from the top of the paper, which is also the lower limit
    // for the other bands. With 297 mm paper, a 10 mm bottom margin and the 8 mm footer it would
    // be 279. It is computed from the current settings, so call it after changing the footer
    // height or the margins.
    double footerTop() const
    {
        return report.paperSize().height() - report.PrinterSetup.MarginBottom - report.FooterBand()->Height;
    }
};

TEST(EngineTest, PageNofMIsRightOnEveryPage)
{
    ListReport r;
    // 150 lines of 5 mm need 750 mm, which spreads the list over several pages.
    for (int i = 0; i < 150; ++i)
        r.data.addRow({QStringLiteral("G"), QStringLiteral("item %1").arg(i), 1.0});
    r.report.generate();
    const PageSet &set = r.report.Pages();
    const int n = set.pageCount();
    // At least three pages, so that a first, a middle and a last page are checked. A total filled
    // in too early would show up on the first ones.
    ASSERT_GT(n, 2);
    for (int p = 0; p < n; ++p)
        EXPECT_TRUE(set.pageTexts(p).contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(n)))
            << "page " << p + 1;
    // Every row printed once, in order.
    QStringList items;
    for (const QString &t : allTexts(set))
        if (t.startsWith(QLatin1String("item ")))
            items << t;
    // Must stop the test here on a mismatch, because the loop below indexes 150 entries. A line
    // repeated or lost at a page break changes this count.
    ASSERT_EQ(items.size(), 150);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(items[i], QStringLiteral("item %1").arg(i));
}

// With no rows the page header and footer still have to print, and the page total must be 1, not
// 0.
TEST(EngineTest, EmptyPipelinePrintsOnePageWithoutDetails)
{
    ListReport r;
    r.report.generate();
    EXPECT_EQ(r.report.PageCount(), 1);
    EXPECT_TRUE(r.report.Pages().pageTexts(0).contains(QStringLiteral("Página 1 de 1")));
    EXPECT_TRUE(r.report.Pages().pageTexts(0).contains(QStringLiteral("Cabeçalho")));
}

// Extends the list with two nested groups, TIPO outside and GRUPO inside, and sums VALOR at three
// levels: inner group, outer group and whole report. Rows must come sorted by both keys, since a
// group ends wherever its key changes.
struct GroupedReport : ListReport
{
    TppGroup *outer, *inner;
    TppDBCalc *innerSum, *outerSum, *grandSum;
    GroupedReport()
    {
        // Replaces the three columns set by the base class. Rows for this report need four values
        // in this order: type, group, item, amount.
        data.setFields({QStringLiteral("TIPO"), QStringLiteral("GRUPO"), QStringLiteral("ITEM"),
                        QStringLiteral("VALOR")});
        // The order of the AddGroup calls sets the nesting: the group added first is the outer one
        // and its header prints above the other.
        outer = report.AddGroup(QStringLiteral("ppGroupTipo"), QStringLiteral("TIPO"));
        inner =
            report.AddGroup(QStringLiteral("ppGroupGrupo"), QStringLiteral("grupo")); // case does not matter
        outer->HeaderBand()->Height = 6;
        dbText(outer->HeaderBand(), QStringLiteral("hdTipo"), QStringLiteral("TIPO"), 0, 0)
            ->DisplayFormat.clear();
        inner->HeaderBand()->Height = 6;
        dbText(inner->HeaderBand(), QStringLiteral("hdGrupo"), QStringLiteral("GRUPO"), 5, 0);
        inner->FooterBand()->Height = 6;
        auto *fk = dbText(inner->FooterBand(), QStringLiteral("ftGrupo"), QStringLiteral("GRUPO"), 5, 0);
        fk->Width = 30;
        innerSum = inner->FooterBand()->add<TppDBCalc>(QStringLiteral("GrupoTotal"));
        outer->FooterBand()->Height = 6;
        outerSum = outer->FooterBand()->add<TppDBCalc>(QStringLiteral("TipoTotal"));
        report.SummaryBand()->Height = 6;
        grandSum = report.SummaryBand()->add<TppDBCalc>(QStringLiteral("GeralTotal"));
        for (TppDBCalc *c : {innerSum, outerSum, grandSum}) {
            c->DataField = QStringLiteral("VALOR");
            // The part after the semicolon formats negative amounts: 0.30 prints as "0,30" and
            // -1234.56 as "(1.234,56)".
            c->DisplayFormat = QStringLiteral("#,0.00;(#,0.00)");
            // A sum of zero leaves no text in the display list, not even an empty one, so expected
            // lists must skip it.
            c->BlankWhenZero = true;
            c->Left = 100;
            c->Width = 30;
            c->Height = 4;
        }
        // A sum starts again at zero with each new instance of its ResetGroup. grandSum gets no
        // group and therefore runs over the whole report.
        innerSum->ResetGroup = inner;
        outerSum->ResetGroup = outer;
        fk->DataField = QStringLiteral("GRUPO");
    }
};

// Adds the same rows a second time in whole cents, outside the engine, and compares the complete
// sequence of printed texts with the result.
TEST(EngineTest, GroupSumsRestartAtTheirGroupAndMatchIndependentTotals)
{
    GroupedReport r;
    // Amounts that binary floating point adds up wrongly (0.1 + 0.2 ...).
    const QList<std::tuple<QString, QString, double>> rows = {
        {"Entradas", "A", 0.1}, {"Entradas", "A", 0.2}, {"Entradas", "B", 1000.05}, {"Entradas", "B", -0.05},
        {"Saídas", "C", -10.1}, {"Saídas", "C", 10.1},  {"Saídas", "D", -1234.56}};
    // Integer totals in cents, so the reference values carry no binary rounding. The rows give
    // 100030 for Entradas, -123456 for Saídas and -23426 overall.
    std::map<QString, qint64> byGroup, byType;
    qint64 total = 0;
    for (const auto &[tipo, grupo, valor] : rows) {
        r.data.addRow({tipo, grupo, QStringLiteral("x"), valor});
        // Each amount is rounded to cents before it is added, so 0.1 and 0.2 become 10 + 20 = 30.
        // Adding the doubles first would carry their representation errors into the reference.
        const qint64 cents = std::llround(valor * 100);
        byGroup[grupo] += cents;
        byType[tipo] += cents;
        total += cents;
    }
    r.report.generate();
    const QStringList texts = allTexts(r.report.Pages());
    auto money = [](qint64 cents) {
        // Converts cents to the fixed-point unit of Amount. The factor is exact as long as Scale
        // is a multiple of 100.
        return formatAmount(Amount{cents * (Amount::Scale / 100)}, QStringLiteral("#,0.00;(#,0.00)"));
    };
    // Literal results for one positive and one negative sum. The expected list below is built with
    // the same formatter as the report, so without these two lines a formatting error would appear
    // on both sides and go unnoticed.
    EXPECT_EQ(money(byGroup["A"]), QStringLiteral("0,30"));
    EXPECT_EQ(money(byGroup["D"]), QStringLiteral("(1.234,56)"));
    // Order of bands: type header, group header, lines, group footer (key + sum), ..., type footer.
    const QStringList expected = {"Cabeçalho",
                                  "Entradas",
                                  "A",
                                  "x",
                                  "x",
                                  "A",
                                  money(byGroup["A"]),
                                  "B",
                                  "x",
                                  "x",
                                  "B",
                                  money(byGroup["B"]),
                                  money(byType["Entradas"]),
                                  "Saídas",
                                  "C",
                                  "x",
                                  "x",
                                  "C" /* group C sums to zero: blank */,
                                  "D",
                                  "x",
                                  "D",
                                  money(byGroup["D"]),
                                  money(byType["Saídas"]),
                                  money(total),
                                  "Página 1 de 1"};
    // Comparing the whole list also catches extra texts, such as a header printed twice or a zero
    // sum that is not blank.
    EXPECT_EQ(texts, expected);
}

// Two rows per case: equal keys share one group and give one header, different keys give two. The
// integer 1 and the double 1.0 count as equal, while a change of letter case or of the time within
// one day starts a new group.
TEST(EngineTest, GroupKeysCompareAsTypedValues)
{
    struct Case
    {
        const char *name;
        QVariant a, b;
        int headers;
    };
    const Case cases[] = {
        {"int_and_double_equal", 1, 1.0, 1},
        {"case_matters", QStringLiteral("a"), QStringLiteral("A"), 2},
        {"null_and_null", QVariant(), QVariant(), 1},
        {"null_and_empty_text", QVariant(), QStringLiteral(""), 2},
        {"same_day_other_time", QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
         QDateTime(QDate(2024, 1, 1), QTime(1, 0)), 2},
    };
    for (const Case &c : cases) {
        MemoryPipeline data({QStringLiteral("K")});
        data.addRow({c.a});
        data.addRow({c.b});
        TppReport report;
        report.setDataPipeline(&data);
        TppGroup *g = report.AddGroup(QStringLiteral("g"), QStringLiteral("K"));
        g->HeaderBand()->Height = 5;
        // A fixed caption, so that headers can be counted without depending on how the key itself
        // is printed.
        label(g->HeaderBand(), QStringLiteral("h"), QStringLiteral("HEADER"), 0, 0);
        report.generate();
        EXPECT_EQ(int(findText(report.Pages(), QStringLiteral("HEADER")).size()), c.headers) << c.name;
    }
}

// One group of 120 rows needs at least 600 mm for its lines alone, so it has to continue on a
// further page. The same data runs with and without reprinting.
TEST(EngineTest, GroupHeadersRepeatOnPagesWhereTheGroupContinues)
{
    for (bool reprint : {true, false}) {
        GroupedReport r;
        r.inner->ReprintOnSubsequentPage = reprint;
        r.outer->ReprintOnSubsequentPage = reprint;
        for (int i = 0; i < 120; ++i)
            r.data.addRow(
                {QStringLiteral("Entradas"), QStringLiteral("Longo"), QStringLiteral("x%1").arg(i), 1.0});
        r.report.generate();
        const PageSet &set = r.report.Pages();
        ASSERT_GE(set.pageCount(), 2);
        const auto headers = findText(set, QStringLiteral("Entradas"));
        // With reprinting there is one header per page, including the first; without it only the
        // one that opened the group.
        EXPECT_EQ(int(headers.size()), reprint ? set.pageCount() : 1) << "reprint=" << reprint;
        if (reprint) {
            // On page 2 the repeated headers come right below the page header, before the lines.
            const auto first = findText(set, QStringLiteral("x0"));
            // Page index 1 is the second page, the first one where a header is a repetition and
            // not the start of the group.
            for (const Found &h : headers)
                if (h.page == 1) {
                    // The outer header has its text at the top of the band, so its y equals the
                    // upper edge of the body. The tolerance absorbs the float coordinates of the
                    // display list.
                    EXPECT_NEAR(h.y, r.report.PrinterSetup.MarginTop + r.report.HeaderBand()->Height, 1e-3);
                    for (int i = 0; i < 120; ++i) {
                        for (const Found &f : findText(set, QStringLiteral("x%1").arg(i))) {
                            if (f.page == 1) {
                                EXPECT_GT(f.y, h.y);
                            }
                        }
                    }
                }
            EXPECT_EQ(first.size(), 1u);
        }
        // The sum covers all 120 rows whatever the page breaks.
        EXPECT_EQ(findText(set, QStringLiteral("120,00")).size(), 3u); // group, type and grand total
    }
}

// The end of a group is noticed only when the next row has a different key, but the footer must
// still print the values of the row before it. Here the footer with the sum 1,00 has to show
// "first", not "second".
TEST(EngineTest, GroupFooterShowsTheRowItCloses)
{
    GroupedReport r;
    r.data.addRow({QStringLiteral("T"), QStringLiteral("first"), QStringLiteral("x"), 1.0});
    r.data.addRow({QStringLiteral("T"), QStringLiteral("second"), QStringLiteral("y"), 2.0});
    r.report.generate();
    const QStringList texts = allTexts(r.report.Pages());
    // The texts start with page header, "T", "first", "x", "first", "1,00", so the sum is found at
    // index 5 and the key of its footer at 4. indexOf gives -1 when the sum is missing, which the
    // assertion below stops before it is used as an index.
    const int firstFooter = int(texts.indexOf(QStringLiteral("1,00")));
    ASSERT_GT(firstFooter, 0);
    EXPECT_EQ(texts[firstFooter - 1], QStringLiteral("first"));
}

// Checks the bottom limit of the body for lines that grow a little, lines that grow a lot and
// lines that are tall by design and do not grow.
TEST(EngineTest, GrowingBandsNeverOverwriteThePageFooter)
{
    struct Case
    {
        const char *name;
        int rows;
        // Base number of words. Rows use one, two and three times this number in turn, so 120
        // gives memos of 120, 240 and 360 words and page breaks fall at varying heights.
        int memoWords;
        double detailHeight;
    };
    const Case cases[] = {
        {"short_memos", 200, 3, 5}, {"long_memos", 40, 120, 5}, {"tall_fixed_band", 30, 0, 40}};
    for (const Case &c : cases) {
        ListReport r;
        auto *memo = r.report.DetailBand()->add<TppDBMemo>(QStringLiteral("ppMemo"));
        memo->DataField = QStringLiteral("ITEM");
        memo->Left = 50;
        memo->Width = 40;
        memo->Height = 4;
        r.report.DetailBand()->Height = c.detailHeight;
        auto *rule = r.report.DetailBand()->add<TppLine>(QStringLiteral("ppRegua"));
        // The rule ends exactly at the designed bottom of the band. It gives the band a visible
        // lower edge even where the memo is short or empty, so a band that reaches too far down is
        // noticed.
        rule->Top = c.detailHeight - 0.5;
        rule->Height = 0.5;
        rule->Width = 150;
        for (int i = 0; i < c.rows; ++i)
            r.data.addRow(
                {QStringLiteral("G"), QStringLiteral("palavra ").repeated(c.memoWords * (1 + i % 3)), 1.0});
        r.report.generate();
        const PageSet &set = r.report.Pages();
        const double footerTop = r.footerTop();
        for (int p = 0; p < set.pageCount(); ++p)
            for (const DrawItem &it : set.pages[p].items) {
                // Objects are told apart by position: what starts at the footer's edge or lower
                // belongs to the footer, what starts above it must also end above it. The margin
                // of 0.001 mm covers float rounding.
                if (it.y >= footerTop - 1e-3)
                    continue; // the footer's own objects
                EXPECT_LE(it.y + it.h, footerTop + 1e-3)
                    << c.name << " page " << p + 1 << " " << it.text.toStdString();
            }
    }
}

// A memo designed 4 mm high has to grow to 150 lines and continue over a page break. The break
// must fall between two lines, with none cut, dropped or printed twice.
TEST(EngineTest, StretchingMemoBreaksAtLinesAndLosesNone)
{
    ListReport r;
    auto *memo = r.report.DetailBand()->add<TppMemo>(QStringLiteral("ppMemoLongo"));
    for (int i = 0; i < 150; ++i)
        memo->Lines << QStringLiteral("linha %1").arg(i);
    memo->Width = 100;
    memo->Height = 4;
    memo->Top = 0;
    // Starts at 5 mm, below the designed end of the memo at 4 mm. Objects placed like this have to
    // be pushed down by the growth instead of being overprinted.
    auto *below = label(r.report.DetailBand(), QStringLiteral("abaixo"), QStringLiteral("ABAIXO"), 0, 5);
    Q_UNUSED(below);
    r.report.DetailBand()->Height = 10;
    r.data.addRow({QStringLiteral("G"), QStringLiteral("i"), 1.0});
    r.report.generate();
    const PageSet &set = r.report.Pages();
    ASSERT_GE(set.pageCount(), 2);
    QStringList lines;
    for (const QString &t : allTexts(set))
        if (t.startsWith(QLatin1String("linha ")))
            lines << t;
    ASSERT_EQ(lines.size(), 150);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(lines[i], QStringLiteral("linha %1").arg(i));
    // The label below the memo moved down with it: it follows the last line.
    const auto abaixo = findText(set, QStringLiteral("ABAIXO"));
    const auto last = findText(set, QStringLiteral("linha 149"));
    ASSERT_EQ(abaixo.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    // Both must be on the same page before their y values can be compared, because y starts again
    // at the top of each page.
    EXPECT_EQ(abaixo[0].page, last[0].page);
    EXPECT_GT(abaixo[0].y, last[0].y);
}

// Collects the lines that the memo was broken into and puts them together again. The result must
// equal the source text, which proves that breaks fall between words and that no word is lost or
// repeated.
TEST(EngineTest, MemoWrapsLongTextWithinItsWidth)
{
    ListReport r;
    auto *memo = r.report.DetailBand()->add<TppMemo>(QStringLiteral("m"));
    memo->Lines << QStringLiteral(
        "uma frase bastante longa que precisa quebrar em varias linhas dentro da largura");
    memo->Width = 25;
    r.data.addRow({QStringLiteral("G"), QStringLiteral("i"), 1.0});
    r.report.generate();
    QStringList words;
    int lines = 0;
    // The memo lines are picked out by their x at the left margin, with the header caption, the
    // row value and the page number field excluded. The margin is cast to float because the items
    // store float, and comparing with the double could fail for a value that float cannot hold
    // exactly.
    for (const DrawItem &it : r.report.Pages().pages[0].items)
        if (it.kind == DrawItem::Text && it.x == float(r.report.PrinterSetup.MarginLeft) &&
            it.text != "Cabeçalho" && it.text != "i" && it.field == DrawItem::NoField) {
            ++lines;
            words += it.text.split(' ');
        }
    EXPECT_GE(lines, 3);
    // Joining with single spaces restores the sentence only if the lines carry no blanks at their
    // ends.
    EXPECT_EQ(words.join(' '), memo->Lines.first());
}

struct SubReportCase
{
    const char *name;
    bool keepTogether;
};

// The sub-report needs 6 + 20 * 5 = 106 mm. It is placed where only part of that is left, so it
// either moves whole to the second page or starts on the first and continues on the second.
TEST(EngineTest, KeptTogetherSubReportMovesWholeToTheNextPage)
{
    for (const SubReportCase c : {SubReportCase{"kept", true}, SubReportCase{"split", false}}) {
        ListReport r;
        TppGroup *g = r.report.AddGroup(QStringLiteral("ppGroupQUEBRA"), QStringLiteral("GRUPO"));
        g->FooterBand()->Height = 5;
        // The sub-report sits in a 5 mm group footer, which has to stretch to its length. The rows
        // share one GRUPO value, so this footer prints once, after the last row.
        auto *sub = g->FooterBand()->add<TppSubReport>(QStringLiteral("SR_Saldo"));
        sub->KeepTogether = c.keepTogether;
        sub->Width = 150;
        MemoryPipeline accounts({QStringLiteral("CONTA")});
        for (int i = 0; i < 20; ++i)
            accounts.addRow({QStringLiteral("conta %1").arg(i)});
        TppChildReport *child = sub->Report();
        // The child report reads its own pipeline, so its 20 lines do not depend on the rows of
        // the main report.
        child->setDataPipeline(&accounts);
        child->TitleBand()->Height = 6;
        label(child->TitleBand(), QStringLiteral("lbBanco"), QStringLiteral("Banco"), 0, 0);
        child->DetailBand()->Height = 5;
        dbText(child->DetailBand(), QStringLiteral("ppConta"), QStringLiteral("CONTA"), 0, 0);
        // Fill the first page so that about ten lines of the sub-report still fit.
        const double body = r.footerTop() - r.report.PrinterSetup.MarginTop - r.report.HeaderBand()->Height;
        // Leaves from 60 to just under 65 mm below the last line. After the 6 mm title that is
        // room for 10 or 11 of the 20 accounts, too little for the whole sub-report.
        const int rows = int((body - 60) / 5);
        for (int i = 0; i < rows; ++i)
            r.data.addRow({QStringLiteral("G"), QStringLiteral("i%1").arg(i), 1.0});
        r.report.generate();
        const PageSet &set = r.report.Pages();
        ASSERT_EQ(set.pageCount(), 2) << c.name;
        const auto title = findText(set, QStringLiteral("Banco"));
        const auto firstAccount = findText(set, QStringLiteral("conta 0"));
        const auto lastAccount = findText(set, QStringLiteral("conta 19"));
        ASSERT_EQ(title.size(), 1u);
        ASSERT_EQ(lastAccount.size(), 1u);
        EXPECT_EQ(lastAccount[0].page, 1);
        // The title and the first account must be on the same page in both cases. Only
        // KeepTogether decides whether that is the first or the second one.
        EXPECT_EQ(title[0].page, c.keepTogether ? 1 : 0) << c.name;
        EXPECT_EQ(firstAccount[0].page, c.keepTogether ? 1 : 0) << c.name;
    }
}

// A band of 600 mm fits on no page, so moving it to a fresh page cannot help. The engine has to
// cut it and go on, otherwise it would produce new pages without end.
TEST(EngineTest, BandTallerThanAPageIsSplitInsteadOfMovedForever)
{
    ListReport r;
    r.report.DetailBand()->Height = 600;
    auto *box = r.report.DetailBand()->add<TppShape>(QStringLiteral("Shape1"));
    box->Height = 600;
    box->Width = 100;
    label(r.report.DetailBand(), QStringLiteral("fim"), QStringLiteral("FIM"), 0, 590);
    r.data.addRow({QStringLiteral("G"), QStringLiteral("i"), 1.0});
    r.data.addRow({QStringLiteral("G"), QStringLiteral("j"), 1.0});
    r.report.generate();
    const PageSet &set = r.report.Pages();
    // Two rows make 1200 mm. The lower limit shows that the bands were really split, the upper one
    // that no run of empty pages was added.
    EXPECT_GE(set.pageCount(), 4);
    EXPECT_LE(set.pageCount(), 6);
    // The label lies at 590 mm, in the last part of the band. It must print once per row and not
    // once per part.
    EXPECT_EQ(findText(set, QStringLiteral("FIM")).size(), 2u);
    // The box is split into parts that add up to its height for each row.
    double boxTotal = 0;
    for (const Page &p : set.pages)
        for (const DrawItem &it : p.items)
            if (it.kind == DrawItem::Rect)
                boxTotal += it.h;
    // Two rows of 600 mm. The tolerance is wider than elsewhere because several float heights are
    // added up.
    EXPECT_NEAR(boxTotal, 1200, 1e-2);
}

// Checks that report and band handlers are called through the installed invoker, that they can
// change what the current row prints, and that an exception from one leaves generate and discards
// the pages.
TEST(EngineTest, HandlersRunThroughTheInvokerAndAnExceptionStopsTheReport)
{
    ListReport r;
    for (int i = 0; i < 5; ++i)
        r.data.addRow({QStringLiteral("G"), QStringLiteral("item %1").arg(i), 1.0});
    int invoked = 0, detailRuns = 0, reportRuns = 0;
    // The invoker receives the handler as a callable and has to run it itself. Without the call to
    // h the handler would be counted but have no effect.
    setHandlerInvoker([&](const std::function<void()> &h) {
        ++invoked;
        h();
    });
    r.report.BeforePrint = [&] { ++reportRuns; };
    auto *item = r.report.Find<TppDBText>(QStringLiteral("PPITEM"));
    ASSERT_NE(item, nullptr);
    // Runs once per row, before the objects of the band are printed and with that row current, so
    // FieldValue already gives the value about to appear. Visible keeps its setting from row to
    // row, which is why it is assigned both ways: "item 3" has to show again after "item 2" was
    // hidden.
    r.report.DetailBand()->BeforePrint = [&] {
        ++detailRuns;
        // Handlers may change what prints: hide the value of the third line.
        item->Visible = item->FieldValue().toString() != QStringLiteral("item 2");
    };
    r.report.generate();
    EXPECT_EQ(reportRuns, 1);
    EXPECT_EQ(detailRuns, 5);
    // One call for the report handler plus five for the detail lines.
    EXPECT_EQ(invoked, 6);
    EXPECT_TRUE(findText(r.report.Pages(), QStringLiteral("item 2")).empty());
    EXPECT_EQ(findText(r.report.Pages(), QStringLiteral("item 3")).size(), 1u);

    // Makes sure that pages exist before the failing run, so that the count of 0 at the end shows
    // that they were removed.
    ASSERT_GT(r.report.PageCount(), 0);
    r.report.DetailBand()->BeforePrint = [&] {
        if (item->FieldValue().toString() == QStringLiteral("item 1"))
            throw std::runtime_error("ORA-00942: table or view does not exist");
    };
    // The exception must arrive with its own type, not swallowed or replaced. The second row
    // raises it, when printing has already begun.
    EXPECT_THROW(r.report.generate(), std::runtime_error);
    // Neither the pages made before the failure nor those of the last good run are kept.
    EXPECT_EQ(r.report.PageCount(), 0);
    // The invoker is not part of the report and would outlive it, while its lambda refers to
    // counters local to this test. It has to be removed before they go out of scope, or later
    // tests would call into dead variables.
    setHandlerInvoker({});
}

// One search from the main report has to reach bands, objects in group bands and objects inside a
// nested sub-report. Unknown names give null, and so does Find when the name exists but the type
// does not match.
TEST(EngineTest, ComponentsAreFoundByNameWithoutRegardToCase)
{
    GroupedReport r;
    auto *g = r.report.AddGroup(QStringLiteral("ppGroupQUEBRA"), QStringLiteral("ITEM"));
    auto *sub = g->FooterBand()->add<TppSubReport>(QStringLiteral("SR_SaldoBanco"));
    auto *inner = sub->Report()->DetailBand()->add<TppDBText>(QStringLiteral("BancoData7"));
    g->HeaderBand()->setObjectName(QStringLiteral("ppGroupHeaderBand7"));
    EXPECT_EQ(r.report.FindComponent(QStringLiteral("bancodata7")), inner);
    EXPECT_EQ(r.report.FindComponent(QStringLiteral("sr_saldobanco")), sub);
    EXPECT_EQ(r.report.FindComponent(QStringLiteral("PPGROUPHEADERBAND7")), g->HeaderBand());
    EXPECT_EQ(r.report.Find<TppDBCalc>(QStringLiteral("grupototal")), r.innerSum);
    EXPECT_EQ(r.report.FindComponent(QStringLiteral("naoexiste")), nullptr);
    EXPECT_EQ(r.report.Find<TppLabel>(QStringLiteral("GrupoTotal")), nullptr); // wrong type
}

TEST(EngineTest, HiddenDetailStillCountsInTheSums)
{
    GroupedReport r;
    r.report.DetailBand()->Visible = false;
    r.data.addRow({QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("x"), 2.5});
    r.data.addRow({QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("y"), 2.5});
    r.report.generate();
    EXPECT_TRUE(findText(r.report.Pages(), QStringLiteral("x")).empty());
    EXPECT_EQ(findText(r.report.Pages(), QStringLiteral("5,00")).size(), 3u);
}

} // namespace

namespace {

// The same 30 line memo in a 9 mm group footer, under three settings. A static band keeps its
// height and prints the two lines that fit, a dynamic one grows and splits between lines, and a
// kept one moves to the next page as a whole.
TEST(EngineBandTest, StaticBandClipsDynamicBandGrowsAndKeptBandMovesWhole)
{
    struct Case
    {
        const char *name;
        TppPrintHeight printHeight;
        bool keepTogether;
        int expectedLines;     // memo lines printed
        bool startsOnNextPage; // first memo line on page 2
    };
    const Case cases[] = {
        {"static_clips", phStatic, false, 2, false},
        {"dynamic_splits_at_lines", phDynamic, false, 30, false},
        {"kept_moves_whole", phDynamic, true, 30, true},
    };
    for (const Case &c : cases) {
        ListReport r;
        TppGroup *g = r.report.AddGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
        TppBand *band = g->FooterBand();
        band->PrintHeight = c.printHeight;
        band->KeepTogether = c.keepTogether;
        band->Height = 9;
        auto *memo = band->add<TppMemo>(QStringLiteral("mm"));
        for (int i = 0; i < 30; ++i)
            memo->Lines << QStringLiteral("nota %1").arg(i);
        memo->Width = 60;
        memo->Height = 9;
        // Leave room for about ten memo lines at the bottom of page 1.
        const double body = r.footerTop() - r.report.PrinterSetup.MarginTop - r.report.HeaderBand()->Height;
        // The rows leave from 40 to just under 45 mm of body: enough for the first memo lines, too
        // little for all 30.
        for (int i = 0; i < int((body - 40) / 5); ++i)
            r.data.addRow({QStringLiteral("G"), QStringLiteral("i%1").arg(i), 1.0});
        r.report.generate();
        const PageSet &set = r.report.Pages();
        int printed = 0;
        // Adds up the matches for all 30 texts, so a line printed twice raises the count just as a
        // lost one lowers it.
        for (int i = 0; i < 30; ++i)
            printed += int(findText(set, QStringLiteral("nota %1").arg(i)).size());
        EXPECT_EQ(printed, c.expectedLines) << c.name;
        const auto first = findText(set, QStringLiteral("nota 0"));
        ASSERT_EQ(first.size(), 1u) << c.name;
        EXPECT_EQ(first[0].page, c.startsOnNextPage ? 1 : 0) << c.name;
        // The static band never gets as far as the last line. In both dynamic cases that line has
        // to be on the second page, whether the band was split or moved.
        if (c.printHeight == phDynamic) {
            const auto last = findText(set, QStringLiteral("nota 29"));
            ASSERT_EQ(last.size(), 1u) << c.name;
            EXPECT_EQ(last[0].page, 1) << c.name;
        }
    }
}

} // namespace

namespace {

// The footer of group A is long enough to break the page, and the header of A prints again at the
// top of the next one. By then the change to B has been detected, yet the header's handler must
// find the pipeline on a row of A.
TEST(EngineGroupTest, HeaderPrintedAgainDuringAFooterSeesTheRowOfItsGroup)
{
    MemoryPipeline data({QStringLiteral("GRUPO"), QStringLiteral("NOTA")});
    // 120 short lines joined by line feeds make the footer memo taller than the rest of the page,
    // which forces the break inside the footer.
    QStringList longNote;
    for (int i = 0; i < 120; ++i)
        longNote << QStringLiteral("n%1").arg(i);
    data.addRow({QStringLiteral("A"), longNote.join(QLatin1Char('\n'))});
    data.addRow({QStringLiteral("B"), QStringLiteral("curta")});
    TppReport report;
    report.setDataPipeline(&data);
    TppGroup *g = report.AddGroup(QStringLiteral("ppGroup3"), QStringLiteral("GRUPO"));
    g->HeaderBand()->Height = 5;
    QStringList seen;
    // Like a block header that reopens the block's statements from the report's query.
    g->HeaderBand()->BeforePrint = [&] { seen << data.FieldValue(QStringLiteral("GRUPO")).toString(); };
    g->FooterBand()->Height = 5;
    auto *memo = g->FooterBand()->add<TppDBMemo>(QStringLiteral("ppNota"));
    memo->DataField = QStringLiteral("NOTA");
    memo->Width = 50;
    report.generate();
    ASSERT_GE(report.PageCount(), 2);
    // A when the group opens, A again on the page where its footer continues, then B. Reading the
    // pipeline at the wrong row would give B in second place.
    EXPECT_EQ(seen, (QStringList{"A", "A", "B"}));
}

} // namespace

namespace {

// The header of B would fit on the first page, but its first line would not. Both must then move
// to the second page together.
TEST(EngineGroupTest, GroupHeaderIsNotLeftAloneAtTheBottomOfAPage)
{
    ListReport r;
    TppGroup *g = r.report.AddGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
    g->HeaderBand()->Height = 6;
    dbText(g->HeaderBand(), QStringLiteral("hd"), QStringLiteral("GRUPO"), 0, 0);
    const double body = r.footerTop() - r.report.PrinterSetup.MarginTop - r.report.HeaderBand()->Height;
    // After group A, between 6 and 11 mm remain: room for B's header, not for its first line.
    const int rows = int((body - 6 - 6) / 5);
    const double left = body - 6 - rows * 5.0;
    // These two checks guard the arithmetic. If paper size or margins change so that the space
    // falls outside this range, the test stops instead of passing for another reason.
    ASSERT_GE(left, 6.0);
    ASSERT_LT(left, 11.0);
    for (int i = 0; i < rows; ++i)
        r.data.addRow({QStringLiteral("Grupo A"), QStringLiteral("a%1").arg(i), 1.0});
    r.data.addRow({QStringLiteral("Grupo B"), QStringLiteral("b0"), 1.0});
    r.report.generate();
    const auto header = findText(r.report.Pages(), QStringLiteral("Grupo B"));
    const auto line = findText(r.report.Pages(), QStringLiteral("b0"));
    ASSERT_EQ(header.size(), 1u);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(header[0].page, 1);
    EXPECT_EQ(line[0].page, 1);
    // The last line of A has to stay on the first page. This shows that only the header of B was
    // moved and that the page was filled as planned.
    EXPECT_EQ(findText(r.report.Pages(), QStringLiteral("a%1").arg(rows - 1))[0].page, 0);
}

// A header is kept with the first band that follows it: the detail line, or the footer of its
// group when the detail band is hidden (one line per group).
TEST(EngineGroupTest, HeaderIsKeptWithTheBandThatFollowsIt)
{
    for (const bool detailShown : {true, false}) {
        ListReport r;
        TppGroup *g = r.report.AddGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
        g->HeaderBand()->Height = 6;
        dbText(g->HeaderBand(), QStringLiteral("hd"), QStringLiteral("GRUPO"), 0, 0);
        g->FooterBand()->Height = 5;
        auto *sum = g->FooterBand()->add<TppDBCalc>(QStringLiteral("soma"));
        sum->DataField = QStringLiteral("VALOR");
        sum->ResetGroup = g;
        sum->Width = 30;
        r.report.DetailBand()->Visible = detailShown;
        sum->DisplayFormat = QStringLiteral("#,0.00");
        // Groups of one row take 16 mm (11 without the detail). The page header is sized so that
        // 8 mm remain after the full groups: room for the next header, not for the band after it.
        const double body = r.footerTop() - r.report.PrinterSetup.MarginTop - r.report.HeaderBand()->Height;
        // Height of a one-row group: header 6, detail 5 and footer 5 make 16, without the detail
        // 11.
        const double unit = detailShown ? 16 : 11;
        const int groups = int((body - 8) / unit);
        // Puts the leftover of the division into the page header, so that exactly 8 mm remain.
        // With a body of 250 mm and 16 mm groups, 15 fit, the header grows by 242 - 240 = 2, and
        // 248 = 15 * 16 + 8.
        r.report.HeaderBand()->Height += body - 8 - groups * unit;
        // Runs to groups inclusive: the last group is the one that no longer fits. Amounts start
        // at 1 and differ by row, so its sum, groups + 1, identifies its footer.
        for (int i = 0; i <= groups; ++i)
            r.data.addRow({QStringLiteral("Grupo %1").arg(i), QStringLiteral("i%1").arg(i), double(i + 1)});
        r.report.generate();
        const PageSet &set = r.report.Pages();
        const auto header = findText(set, QStringLiteral("Grupo %1").arg(groups));
        // More than one match would mean that the header was left on the first page and printed
        // again on the second.
        ASSERT_EQ(header.size(), 1u) << "detail shown: " << detailShown << "; printed again or lost";
        EXPECT_EQ(header[0].page, 1) << "detail shown: " << detailShown;
        const auto lastSum = findText(set, QStringLiteral("%1,00").arg(groups + 1));
        ASSERT_FALSE(lastSum.empty());
        EXPECT_EQ(lastSum.back().page, 1);
        // The group before it must still start on the first page, otherwise the break came too
        // early and the test would prove nothing about the 8 mm.
        EXPECT_EQ(findText(set, QStringLiteral("Grupo %1").arg(groups - 1))[0].page, 0);
    }
}

// A sum, a data text or a memo over a field the pipeline lacks stops the run and names the field,
// in the main report as in a sub-report.
TEST(EngineTest, MissingFieldStopsTheRunWithItsName)
{
    enum Where { MainSum, MainText, SubSum, SubText };
    for (const Where where : {MainSum, MainText, SubSum, SubText}) {
        ListReport r;
        r.data.addRow({QStringLiteral("G"), QStringLiteral("i"), 1.0});
        MemoryPipeline accounts({QStringLiteral("CONTA")});
        accounts.addRow({QStringLiteral("c")});
        // The sub-report hangs in the summary band, so it is reached only after the detail rows of
        // the main report.
        auto *sub = r.report.SummaryBand()->add<TppSubReport>(QStringLiteral("SR"));
        sub->Report()->setDataPipeline(&accounts);
        r.report.SummaryBand()->Height = 5;
        // Picks the band for the faulty object: the main detail band for both main cases, and the
        // summary or the detail band of the child report for its sum and its text.
        TppBand *band = where == MainSum || where == MainText ? r.report.DetailBand()
                        : where == SubSum                     ? sub->Report()->SummaryBand()
                                                              : sub->Report()->DetailBand();
        if (where == MainSum || where == SubSum)
            band->add<TppDBCalc>(QStringLiteral("calc"))->DataField = QStringLiteral("SALDO_X");
        else
            band->add<TppDBText>(QStringLiteral("text"))->DataField = QStringLiteral("SALDO_X");
        try {
            r.report.generate();
            // Reached only if generate returns normally. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "case " << where << ": no error";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("SALDO_X"), std::string::npos)
                << "case " << where << ": " << e.what();
        }
        EXPECT_EQ(r.report.PageCount(), 0) << "case " << where;
    }
}

// A number wider than its cell is drawn smaller, never past the cell; one that fits keeps its size.
TEST(EngineTest, ShrinkToFitKeepsTextInsideItsBox)
{
    struct Case
    {
        QString text;
        bool shrinks;
    };
    for (const Case &c :
         {Case{QStringLiteral("(999.999.999,99)"), true}, Case{QStringLiteral("1,00"), false}}) {
        // No pipeline is set; the detail band with its fixed caption still has to print.
        TppReport report;
        report.DetailBand()->Height = 5;
        auto *l = label(report.DetailBand(), QStringLiteral("cell"), c.text, 10, 0);
        l->Width = 12.7;
        l->Font.Size = 5;
        l->Alignment = taRightJustify;
        l->ShrinkToFit = true;
        report.generate();
        const PageSet &set = report.Pages();
        bool seen = false;
        for (const DrawItem &it : set.pages[0].items) {
            if (it.kind != DrawItem::Text || it.text != c.text)
                continue;
            seen = true;
            const DrawStyle &st = set.styles[it.style];
            // Rebuilds the font from the style stored with the item, because that is where the
            // reduced size ends up, not in the label.
            QFont f(st.family);
            f.setPointSizeF(st.pointSize);
            f.setBold(st.bold);
            f.setKerning(false);
            // A one pixel image serves only as a device with a known resolution. 1200 dpi is 47244
            // dots per metre, fine enough that rounding to whole dots hardly affects the width and
            // independent of the screen the test runs on.
            QImage ref(1, 1, QImage::Format_Mono);
            ref.setDotsPerMeterX(int(1200 / 0.0254 + 0.5));
            ref.setDotsPerMeterY(int(1200 / 0.0254 + 0.5));
            // Converts dots to mm: at 1200 dpi the 12.7 mm cell is 600 dots wide.
            const double widthMm = QFontMetricsF(f, &ref).horizontalAdvance(c.text) * 25.4 / 1200;
            EXPECT_LE(widthMm, 12.7) << c.text.toStdString();
            if (c.shrinks)
                EXPECT_LT(st.pointSize, 5.0f);
            else
                EXPECT_FLOAT_EQ(st.pointSize, 5.0f);
        }
        // Without this the test would pass when the text is missing, since the checks in the loop
        // would never run.
        EXPECT_TRUE(seen) << c.text.toStdString();
    }
}

} // namespace
