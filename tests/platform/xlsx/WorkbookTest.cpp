/*
 * Checks the xlsx writer by producing files in a temporary folder and reading them back with
 * readXlsx. A test names the target, writes cells row by row, calls Write and compares types,
 * values, formats and layout with a table of cases. The failure tests provoke an XlsxError and
 * then list the folder, since a refused workbook must leave neither a partial target nor temporary
 * files. Cell writes already work on the output, so an error may come from them as well as from
 * Write. Rows, columns and sheets count from zero.
 */
#include "platform/xlsx/Workbook.h"

#include "tests/support/ReadXlsx.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using testsupport::readXlsx;
using xlsx::Workbook;
using xlsx::XlsxError;

// A file that can't be opened gives an empty array, so a comparison with the expected old text
// fails instead of stopping the test.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and a failure leaves this helper only, not the
// calling test.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Hidden files are included so that leftover temporary files show up too, and sorting by name
// makes the list comparable with a fixed one.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder, which
// QTemporaryDir removes at the end.
class WorkbookTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(WorkbookTest, CellsOfEveryKindReadBackWithTheirTypesAndFormats)
{
    struct Case
    {
        const char *name;
        std::function<void(Workbook &, int row)> write;
        QString type;
        // Where this is null, type and format are not compared, because there is no cell to read
        // them from.
        QVariant value; // null: the cell must be empty
        QString format;
    };
    const QDateTime noon(QDate(2024, 2, 29), QTime(12, 30, 15));
    const Case cases[] = {
        {"number", [](Workbook &w, int r) { w.WriteNumber(0, r, 0, -1234.5); }, "n", -1234.5, "General"},
        {"whole number", [](Workbook &w, int r) { w.WriteInteger(0, r, 0, 2147483647); }, "n", 2147483647.0,
         "General"},
        {"date",
         [](Workbook &w, int r) {
             w.WriteDateTime(0, r, 0, QDateTime(QDate(2023, 12, 31), QTime(0, 0)), "dd/mm/yyyy");
         },
         "d", "2023-12-31T00:00:00", "dd/mm/yyyy"},
        {"date and time", [&](Workbook &w, int r) { w.WriteDateTime(0, r, 0, noon, "dd/mm/yyyy hh:mm:ss"); },
         "d", "2024-02-29T12:30:15", "dd/mm/yyyy hh:mm:ss"},
        {"date before 1900 as its text",
         [](Workbook &w, int r) {
             // This day lies before the range the format's dates cover, so the text made with the
             // given pattern is expected, as type "s" and without a date format.
             w.WriteDateTime(0, r, 0, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "dd/mm/yyyy");
         },
         "s", "30/12/1899", "General"},
        {"markup characters", [](Workbook &w, int r) { w.WriteText(0, r, 0, "<a href=\"x\">&amp;</a>"); },
         "s", "<a href=\"x\">&amp;</a>", "General"},
        {"accents and emoji", [](Workbook &w, int r) { w.WriteText(0, r, 0, "Relatório ção 😀"); }, "s",
         "Relatório ção 😀", "General"},
        {"control characters",
         [](Workbook &w, int r) {
             // The literal is split because a hex escape takes in all hex digits that follow:
             // "\x01b" would be the single character 0x1b, not 0x01 and a "b".
             w.WriteText(0, r, 0,
                         QString("a\x01"
                                 "b\x1f"
                                 "c\td"));
         },
         "s",
         QString("a\x01"
                 "b\x1f"
                 "c\td"),
         "General"},
        {"text that looks like an escape", [](Workbook &w, int r) { w.WriteText(0, r, 0, "_x0041_"); }, "s",
         "_x0041_", "General"},
        {"number-like text stays text", [](Workbook &w, int r) { w.WriteText(0, r, 0, "007"); }, "s", "007",
         "General"},
        {"empty text is an empty cell", [](Workbook &w, int r) { w.WriteText(0, r, 0, ""); }, "", QVariant(),
         ""},
        {"blank", [](Workbook &w, int r) { w.WriteBlank(0, r, 0); }, "", QVariant(), ""},
    };
    Workbook w;
    w.setFileName(path("kinds.xlsx"));
    int row = 0;
    // The position in the table is the row number; the reading loop below counts the same way, so
    // both must walk the cases in the same order.
    for (const Case &c : cases)
        c.write(w, row++);
    // A width may still be set after cells have been written, as long as Write has not run.
    w.setColumnWidth(0, 0, 23);
    w.Write();

    const auto sheets = readXlsx(path("kinds.xlsx"));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_NEAR(sheets[0].widths.value(0), 23, 1); // the file stores the width with its padding
    row = 0;
    for (const Case &c : cases) {
        const testsupport::XlsxCell *cell = sheets[0].cell(row++, 0);
        if (c.value.isNull()) {
            EXPECT_EQ(cell, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_EQ(cell->type, c.type) << c.name;
        EXPECT_EQ(cell->value, c.value) << c.name;
        EXPECT_EQ(cell->format, c.format) << c.name;
    }
    // After Write the target stands alone: the writer's temporary files are gone.
    EXPECT_EQ(entries(dir.path()), QStringList{"kinds.xlsx"});
}

TEST_F(WorkbookTest, SheetsKeepTheirNamesAndClearForgetsTheEarlierWorkbook)
{
    Workbook w;
    w.setFileName(path("a.xlsx"));
    w.AddSheet();
    // Refused in turn are a slash, brackets, an empty name, 34 characters where the format allows
    // 31, and a name that differs from the second sheet's default "Sheet2" only in case.
    for (const char *refused : {"a/b", "[x]", "", "0123456789012345678901234567890123", "sheet2"})
        EXPECT_THROW(w.setSheetName(0, refused), XlsxError) << refused;
    w.setSheetName(0, "Relatório");
    w.setColumnWidth(0, 2, 40);
    w.WriteText(0, 0, 2, "primeiro");
    w.WriteNumber(1, 5, 0, 1);
    EXPECT_THROW(w.setSheetName(1, "tarde"), XlsxError); // the file already holds the names
    w.Write();

    // The same object is reused on purpose: names, widths, cells and the extra sheet of the first
    // workbook must not leak into the second.
    w.Clear();
    EXPECT_EQ(w.SheetCount(), 1);
    EXPECT_EQ(w.FileName(), QString());
    w.setFileName(path("b.xlsx"));
    w.WriteText(0, 0, 0, "segundo");
    w.Write();

    const auto a = readXlsx(path("a.xlsx"));
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].name, "Relatório");
    EXPECT_EQ(a[1].name, "Sheet2");
    EXPECT_EQ(a[0].cell(0, 2)->value, "primeiro");
    EXPECT_EQ(a[1].cell(5, 0)->value, 1.0);
    const auto b = readXlsx(path("b.xlsx"));
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0].name, "Sheet1");
    EXPECT_EQ(b[0].cells.size(), 1);
    // The width of 40 set for column 2 of the first workbook is not carried over.
    EXPECT_TRUE(b[0].widths.isEmpty());
}

TEST_F(WorkbookTest, FormulasKeepTheirValueAndLooksAndFrozenPanesReadBack)
{
    const xlsx::CellFormat money{QStringLiteral("#,##0.00;(#,##0.00)"), false, std::nullopt};
    const xlsx::CellFormat total{QStringLiteral("#,##0.00;(#,##0.00)"), true, 0xC0C0C0u};
    Workbook w;
    w.setFileName(path("formulas.xlsx"));
    w.AddSheet();
    // Two rows and one column stay fixed, so the first scrolling cell is column B, row 3, which
    // reads back as "B3".
    w.setFreezePanes(0, 2, 1);
    w.WriteText(0, 0, 0, "Conta", {QString(), true, std::nullopt});
    w.WriteDateTime(0, 0, 1, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), {"dd/mm/yyyy", true, std::nullopt});
    w.WriteNumber(0, 1, 1, 1234.56, money);
    w.WriteNumber(0, 2, 1, -0.56, money);
    // The caller supplies the result stored with the formula. B2 and B3 are rows 1 and 2 here:
    // 1234.56 - 0.56 = 1234.
    w.WriteFormula(0, 3, 1, "=SUM(B2:B3)", 1234.0, total);
    // The leading "=" is optional when writing; this one reads back as "=B4*2".
    w.WriteFormula(0, 4, 1, "B4*2", 2468.0);
    EXPECT_THROW(w.WriteFormula(0, 5, 1, "", 0), XlsxError);
    // "SUM(" and ")" add five characters to a run that already has the maximum length.
    EXPECT_THROW(w.WriteFormula(0, 5, 1, "SUM(" + QString(xlsx::kMaxFormulaLength, 'A') + ")", 0), XlsxError);
    w.WriteText(1, 0, 0, "livre");
    w.Write();

    const auto sheets = readXlsx(path("formulas.xlsx"));
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].freeze, "B3");
    EXPECT_EQ(sheets[1].freeze, QString());
    struct Case
    {
        int row;
        QString type;
        QVariant value;
        QString format, formula;
        bool bold;
    } cases[] = {
        {0, "d", "2026-03-01T00:00:00", "dd/mm/yyyy", {}, true},
        {1, "n", 1234.56, "#,##0.00;(#,##0.00)", {}, false},
        {2, "n", -0.56, "#,##0.00;(#,##0.00)", {}, false},
        {3, "n", 1234.0, "#,##0.00;(#,##0.00)", "=SUM(B2:B3)", true},
        {4, "n", 2468.0, "General", "=B4*2", false},
    };
    for (const Case &c : cases) {
        const testsupport::XlsxCell *cell = sheets[0].cell(c.row, 1);
        ASSERT_NE(cell, nullptr) << c.row;
        EXPECT_EQ(cell->type, c.type) << c.row;
        EXPECT_EQ(cell->value, c.value) << c.row;
        EXPECT_EQ(cell->format, c.format) << c.row;
        EXPECT_EQ(cell->formula, c.formula) << c.row;
        EXPECT_EQ(cell->bold, c.bold) << c.row;
    }
    EXPECT_TRUE(sheets[0].cell(0, 0)->bold);
    // Rows 0 to 4 were accepted; a refused formula that still opened row 5 would make this 6.
    EXPECT_EQ(sheets[0].rowCount(), 5); // the refused formulas left nothing behind
}

TEST_F(WorkbookTest, WhatExceedsTheFormatIsRefusedNamingTheLimitAndNothingIsWritten)
{
    struct Case
    {
        const char *name;
        std::function<void(Workbook &)> write;
        QString limit;
    };
    // Because indexes start at zero, kMaxRows and kMaxColumns themselves are the first positions
    // outside the sheet.
    const Case cases[] = {
        {"row past the last", [](Workbook &w) { w.WriteNumber(0, xlsx::kMaxRows, 0, 1); }, "1048576 linhas"},
        {"column past the last", [](Workbook &w) { w.WriteNumber(0, 0, xlsx::kMaxColumns, 1); },
         "16384 colunas"},
        {"text too long", [](Workbook &w) { w.WriteText(0, 0, 0, QString(xlsx::kMaxTextLength + 1, 'x')); },
         "32767 caracteres"},
        {"row before a written one",
         [](Workbook &w) {
             // Messages count rows from one, so indexes 5 and 4 appear as "linha 6" and "linha 5".
             w.WriteNumber(0, 5, 0, 1);
             w.WriteNumber(0, 4, 0, 1);
         },
         "A linha 5 vem depois da linha 6"},
    };
    for (const Case &c : cases) {
        {
            // The inner block destroys the workbook before the folder is listed. Write is never
            // called, so abandoning the object has to remove what it had begun.
            Workbook w;
            w.setFileName(path("limit.xlsx"));
            w.WriteNumber(0, 0, 1, 1); // the file is being made when the refusal comes
            try {
                c.write(w);
                ADD_FAILURE() << c.name << ": accepted";
            } catch (const XlsxError &e) {
                EXPECT_TRUE(e.message().contains(c.limit)) << c.name << ": " << e.what();
            }
        }
        EXPECT_TRUE(entries(dir.path()).isEmpty()) << c.name;
    }
    // The longest text that fits is written whole.
    Workbook w;
    // Exactly the maximum must pass, which together with the refused case of one character more
    // pins the limit from both sides.
    w.setFileName(path("longest.xlsx"));
    w.WriteText(0, 0, 0, QString(xlsx::kMaxTextLength, 'y'));
    w.Write();
    EXPECT_EQ(readXlsx(path("longest.xlsx"))[0].cell(0, 0)->value.toString().size(), xlsx::kMaxTextLength);
}

TEST_F(WorkbookTest, ABadTargetNamesItsCauseAndLeavesTheFolderAsItWas)
{
    // This file serves as a false parent folder in two cases and must itself survive all of them.
    writeFile(path("plain.txt"), "not a folder");
    QDir(dir.path()).mkdir("sub");
    struct Case
    {
        const char *name;
        QString target;
        QString cause;
    };
    const Case cases[] = {
        {"missing folder", path("missing/x.xlsx"), "não existe"},
        {"path under a file", path("plain.txt/x.xlsx"), "não é uma pasta"},
        {"deeper under a file", path("plain.txt/a/b/x.xlsx"), "passa pelo arquivo"},
        {"target is a folder", path("sub"), "é uma pasta"},
    };
    for (const Case &c : cases) {
        Workbook w;
        w.setFileName(c.target);
        // Both calls are inside the try because the test leaves open which of them reports the bad
        // target; setFileName stays outside, as it is expected to accept any of these paths.
        try {
            w.WriteText(0, 0, 0, "x");
            w.Write();
            ADD_FAILURE() << c.name << ": written";
        } catch (const XlsxError &e) {
            EXPECT_TRUE(e.message().contains(c.cause)) << c.name << ": " << e.what();
        }
        // The workbook still exists here, so the folder must be clean as soon as the error has
        // been thrown, not only after destruction.
        EXPECT_EQ(entries(dir.path()), (QStringList{"plain.txt", "sub"})) << c.name;
        EXPECT_TRUE(entries(path("sub")).isEmpty()) << c.name;
    }
}

TEST_F(WorkbookTest, AWriteCutByTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    const QString target = path("cut.xlsx");
    writeFile(target, "the old workbook");
    // The limit cuts whichever file reaches it first: the writer's own temporary files or the
    // package. CI runs as root, so only a resource limit makes the disk refuse.
    struct Case
    {
        const char *name;
        rlim_t limit;
    };
    const Case cases[] = {{"cut early", 8 * 1024}, {"cut late", 256 * 1024}};
    for (const Case &c : cases) {
        Workbook w;
        w.setFileName(target);
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // By default SIGXFSZ ends the process; ignored, it lets the write call fail with an error
        // the writer can report.
        auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        // Only the soft limit is lowered. The hard one stays, so the previous value can be
        // restored without privileges.
        limited.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        bool failed = false;
        try {
            // Row and column make each of the 160,000 texts different, so repeated strings can't
            // keep the output small. The last number adds variation: row 14 gives 110866 % 104729
            // = 6137.
            for (int r = 0; r < 40000; ++r)
                for (int col = 0; col < 4; ++col)
                    w.WriteText(0, r, col,
                                QStringLiteral("linha %1 coluna %2 texto que não se repete %3")
                                    .arg(r)
                                    .arg(col)
                                    .arg(r * 7919 % 104729));
            w.Write();
        } catch (const XlsxError &e) {
            failed = true;
            EXPECT_FALSE(e.message().isEmpty());
        }
        // Both settings apply to the whole process, so they are restored before the checks. The
        // limit goes first: with the old handler back under the low limit, a further write could
        // end the process.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(failed) << c.name;
        // The old content must survive byte for byte, so the target may be replaced only once the
        // new package is complete.
        EXPECT_EQ(contents(target), "the old workbook") << c.name;
        EXPECT_EQ(entries(dir.path()), QStringList{"cut.xlsx"}) << c.name;
    }
}

} // namespace
