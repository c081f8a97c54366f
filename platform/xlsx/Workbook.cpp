/*
 * Writes xlsx workbooks through libxlsxwriter without holding the cells in memory. Names, widths
 * and panes are only noted until the first cell or Write(), when Private::create() opens a
 * temporary file beside the target and hands the sheets to the library. Each cell method then
 * finds its sheet, makes sure the file exists, lets placeCell() check and count the cell and,
 * unless it is blank, passes it on. Write() closes the file, has checkPackage() compare it with
 * those counts and renames it over the target. A failure in Write() and destruction both end in
 * Private::discard().
 */
#include "platform/xlsx/Workbook.h"

#include "platform/xlsx/PackageCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>
#include <xlsxwriter.h>

namespace xlsx {

// The text is stored as UTF-8, the encoding message() decodes, so accented letters survive the
// trip through std::runtime_error.
XlsxError::XlsxError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

QString describe(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

void check(lxw_error error, const QString &what)
{
    if (error != LXW_NO_ERROR)
        throw XlsxError(QStringLiteral("%1: %2").arg(what, describe(error)));
}

// The folder of `target` must exist as a folder; otherwise the message says which part is wrong.
void checkFolder(const QFileInfo &target)
{
    if (target.isDir())
        throw XlsxError(QStringLiteral("%1 é uma pasta, não um arquivo").arg(target.filePath()));
    QFileInfo folder(target.absolutePath());
    if (folder.isDir())
        return;
    // Walk up to the first part that exists: a file there means the path runs through a file.
    QFileInfo part = folder;
    // The root is its own parent, which ends the climb. For /a/b.txt/c/out.xlsx it starts at
    // /a/b.txt/c, which does not exist, and stops at /a/b.txt, a file that the message then names.
    while (!part.exists() && part.absoluteFilePath() != part.absolutePath())
        part = QFileInfo(part.absolutePath());
    if (part.exists() && !part.isDir())
        throw XlsxError(QStringLiteral("O caminho %1 passa pelo arquivo %2, que não é uma pasta")
                            .arg(target.filePath(), part.absoluteFilePath()));
    throw XlsxError(QStringLiteral("A pasta %1 não existe").arg(folder.absoluteFilePath()));
}

// Text as a cell may hold it: characters XML cannot carry become the format's "_xHHHH_" escapes,
// and an underscore that would read as the start of one is escaped itself.
QByteArray cellText(const QString &text)
{
    static const auto looksEscaped = [](const QString &s, qsizetype i) {
        if (i + 6 >= s.size() || s.at(i + 1) != QLatin1Char('x') || s.at(i + 6) != QLatin1Char('_'))
            return false;
        for (qsizetype k = i + 2; k < i + 6; ++k)
            if (!isxdigit(s.at(k).unicode()))
                return false;
        return true;
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        const bool control =
            (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
        // U+001F is formatted as "_x001f_", upper-cased to "_X001F_" and given its small x back,
        // as the escape needs. The literal text "_x0041_" comes out as "_x005F_x0041_", so a
        // reader shows it as typed rather than as "A".
        if (control)
            out += QStringLiteral("_x%1_")
                       .arg(u, 4, 16, QLatin1Char('0'))
                       .toUpper()
                       .replace(QLatin1String("_X"), QLatin1String("_x"));
        else if (u == u'_' && looksEscaped(text, i))
            out += QLatin1String("_x005F_");
        else
            out += c;
    }
    return out.toUtf8();
}

// The new file gets the old one's mode, or that of any new file (the temporary file was made
// readable by its owner only).
void matchPermissions(const QByteArray &temporary, const QByteArray &target)
{
    struct stat old
    {
    };
    if (stat(target.constData(), &old) == 0) {
        chmod(temporary.constData(), old.st_mode & 07777);
        return;
    }
    // The mask can be read only by setting it, so the old value is put back at once. A mask of 022
    // gives the new file mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporary.constData(), 0666 & ~mask);
}

bool validSheetName(const QString &name)
{
    if (name.isEmpty() || name.size() > 31 || name.startsWith(QLatin1Char('\'')) ||
        name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            return false;
    return true;
}

// One sheet's settings and writing progress. discard() resets the pointer and the counters but
// keeps name, widths and frozen panes, so create() can apply them again to a new file.
struct Sheet
{
    QString name;
    lxw_worksheet *worksheet = nullptr;
    int lastRow = -1;
    qint64 rowsWithCells = 0;
    qint64 cells = 0;
    // Tells whether lastRow is already included in rowsWithCells, so a row is counted once however
    // many cells it gets.
    bool rowHasCells = false;
    QHash<int, double> widths;
    int frozenRows = 0, frozenColumns = 0;
};

} // namespace

// A non-null `workbook` marks writing as begun: the sheet list and the names are then fixed until
// discard() or Write() ends it.
struct Workbook::Private
{
    std::vector<Sheet> sheets;
    lxw_workbook *workbook = nullptr;
    QString tempPath;
    QHash<QString, lxw_format *> formats;

    ~Private() { discard(); }

    // Drops a workbook being written and its temporary file.
    void discard()
    {
        // Freeing the workbook frees its worksheets and formats as well, which is why the cached
        // pointers to both are cleared below.
        if (workbook) {
            lxw_workbook_free(workbook);
            workbook = nullptr;
        }
        if (!tempPath.isEmpty()) {
            QFile::remove(tempPath);
            tempPath.clear();
        }
        formats.clear();
        for (Sheet &s : sheets) {
            s.worksheet = nullptr;
            s.lastRow = -1;
            s.rowsWithCells = 0;
            s.cells = 0;
            s.rowHasCells = false;
        }
    }

    // The reference points into the vector, so it must not be kept across AddSheet() or Clear().
    // The index is 0-based; the message shows it from 1.
    Sheet &sheet(int index)
    {
        if (index < 0 || index >= int(sheets.size()))
            throw XlsxError(QStringLiteral("A planilha %1 não existe").arg(index + 1));
        return sheets[size_t(index)];
    }

    // The file is made at the first write, once every sheet has its name.
    void create(const QString &fileName)
    {
        // Cell methods come through here each time, so later calls return at once. The folder is
        // taken from the name at the first call, hence the file name must be set before the first
        // cell.
        if (workbook)
            return;
        if (fileName.isEmpty())
            throw XlsxError(QStringLiteral("Não foi informado o nome do arquivo"));
        const QFileInfo target(fileName);
        checkFolder(target);
        // The temporary file sits in the target's folder because rename() works only within one
        // file system. For out.xlsx the name is ".out.xlsx." plus six random characters.
        QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
        // `temp` is destroyed when this function returns, and the file has to outlive it; from
        // here tempPath keeps track of it and discard() removes it.
        temp.setAutoRemove(false);
        if (!temp.open())
            throw XlsxError(QStringLiteral("Não foi possível gravar na pasta %1: %2")
                                .arg(target.absolutePath(), temp.errorString()));
        tempPath = temp.fileName();
        temp.close();

        lxw_workbook_options options{};
        // In this mode the library writes a row out once a later one begins and cannot return to
        // it; placeCell() enforces the matching order.
        options.constant_memory = LXW_TRUE;
        const QByteArray path = QFile::encodeName(tempPath);
        workbook = workbook_new_opt(path.constData(), &options);
        if (!workbook) {
            discard();
            throw XlsxError(QStringLiteral("Não foi possível criar a planilha %1").arg(fileName));
        }
        // Adding the sheets in list order fixes their part names: sheet 0 becomes sheet1.xml, the
        // name Write() expects.
        for (Sheet &s : sheets) {
            const QByteArray name = s.name.toUtf8();
            s.worksheet = workbook_add_worksheet(workbook, name.constData());
            if (!s.worksheet) {
                discard();
                throw XlsxError(QStringLiteral("Nome de planilha inválido: %1").arg(s.name));
            }
            for (auto it = s.widths.cbegin(); it != s.widths.cend(); ++it)
                check(worksheet_set_column(s.worksheet, lxw_col_t(it.key()), lxw_col_t(it.key()), it.value(),
                                           nullptr),
                      QStringLiteral("Largura da coluna"));
            if (s.frozenRows || s.frozenColumns)
                worksheet_freeze_panes(s.worksheet, lxw_row_t(s.frozenRows), lxw_col_t(s.frozenColumns));
        }
    }

    lxw_format *format(const QString &numberFormat)
    {
        CellFormat f;
        f.numberFormat = numberFormat;
        return format(f);
    }

    // One format object per look; a cell in the General format without type or fill needs none.
    lxw_format *format(const CellFormat &look)
    {
        if (look.numberFormat.isEmpty() && !look.bold && !look.fill)
            return nullptr;
        // The separator keeps the parts apart, and -1 stands for no fill, since 0 is black. Format
        // "0.00", bold, fill 0xFFFF00 gives the parts 0.00, 1 and 16776960.
        const QString key = QStringLiteral("%1\x1f%2\x1f%3")
                                .arg(look.numberFormat)
                                .arg(look.bold ? 1 : 0)
                                .arg(look.fill ? qint64(*look.fill) : -1);
        auto it = formats.constFind(key);
        if (it != formats.cend())
            return it.value();
        lxw_format *f = workbook_add_format(workbook);
        if (!look.numberFormat.isEmpty()) {
            const QByteArray text = look.numberFormat.toUtf8();
            format_set_num_format(f, text.constData());
        }
        if (look.bold)
            format_set_bold(f);
        if (look.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(*look.fill & 0xFFFFFF));
        }
        formats.insert(key, f);
        return f;
    }
};

Workbook::Workbook() : d(std::make_unique<Private>())
{
    Clear();
}

Workbook::~Workbook() = default;

void Workbook::Clear()
{
    d->discard();
    d->sheets.clear();
    d->sheets.emplace_back().name = QStringLiteral("Sheet1");
    m_fileName.clear();
}

int Workbook::SheetCount() const
{
    return int(d->sheets.size());
}

void Workbook::AddSheet()
{
    // create() has already handed the list to the library, so a sheet added now would have no
    // worksheet to write to.
    if (d->workbook)
        throw XlsxError(QStringLiteral("As planilhas são acrescentadas antes da primeira célula"));
    const QString name = QStringLiteral("Sheet%1").arg(d->sheets.size() + 1);
    d->sheets.emplace_back().name = name;
}

void Workbook::setSheetName(int sheet, const QString &name)
{
    Sheet &s = d->sheet(sheet);
    if (d->workbook)
        throw XlsxError(QStringLiteral("As planilhas são nomeadas antes da primeira célula"));
    if (!validSheetName(name))
        throw XlsxError(QStringLiteral("Nome de planilha inválido: %1").arg(name));
    // Excel treats names that differ only in case as the same. The sheet itself is skipped, so
    // "total" can become "Total".
    for (const Sheet &other : d->sheets)
        if (&other != &s && other.name.compare(name, Qt::CaseInsensitive) == 0)
            throw XlsxError(QStringLiteral("Já existe uma planilha chamada %1").arg(name));
    s.name = name;
}

QString Workbook::SheetName(int sheet) const
{
    return d->sheet(sheet).name;
}

namespace {

// Checks the cell's place against the limits and the ascending order of rows.
void placeCell(Sheet &s, int row, int column, bool blank)
{
    if (row < 0 || row >= kMaxRows)
        throw XlsxError(QStringLiteral("A linha %1 passa do limite de %2 linhas de uma planilha")
                            .arg(qint64(row) + 1)
                            .arg(kMaxRows));
    if (column < 0 || column >= kMaxColumns)
        throw XlsxError(QStringLiteral("A coluna %1 passa do limite de %2 colunas de uma planilha")
                            .arg(qint64(column) + 1)
                            .arg(kMaxColumns));
    if (row < s.lastRow)
        throw XlsxError(QStringLiteral("A linha %1 vem depois da linha %2 na planilha %3")
                            .arg(row + 1)
                            .arg(s.lastRow + 1)
                            .arg(s.name));
    if (row > s.lastRow) {
        s.lastRow = row;
        s.rowHasCells = false;
    }
    // A blank moves lastRow on but is not counted, as it puts no tag in the file. Cells at rows 0,
    // 0 and 2 with a blank at row 1 give 2 rows and 3 cells, the figures checkPackage() later
    // looks for.
    if (!blank) {
        if (!s.rowHasCells)
            ++s.rowsWithCells;
        s.rowHasCells = true;
        ++s.cells;
    }
}

} // namespace

void Workbook::WriteNumber(int sheet, int row, int column, double value)
{
    WriteNumber(sheet, row, column, value, CellFormat());
}

void Workbook::WriteNumber(int sheet, int row, int column, double value, const CellFormat &format)
{
    // create() runs after sheet(), so a wrong index creates no file, and before format(), which
    // needs the open workbook.
    Sheet &s = d->sheet(sheet);
    d->create(m_fileName);
    placeCell(s, row, column, false);
    check(worksheet_write_number(s.worksheet, lxw_row_t(row), lxw_col_t(column), value, d->format(format)),
          QStringLiteral("Célula numérica"));
}

void Workbook::WriteFormula(int sheet, int row, int column, const QString &formula, double value,
                            const CellFormat &format)
{
    // The length limit applies to the text without its leading "=".
    const QString text = formula.startsWith(QLatin1Char('=')) ? formula.mid(1) : formula;
    if (text.trimmed().isEmpty())
        throw XlsxError(QStringLiteral("Fórmula vazia na linha %1, coluna %2")
                            .arg(qint64(row) + 1)
                            .arg(qint64(column) + 1));
    if (text.size() > kMaxFormulaLength)
        throw XlsxError(
            QStringLiteral("Uma fórmula de %1 caracteres na linha %2, coluna %3, passa do limite de %4 "
                           "caracteres")
                .arg(text.size())
                .arg(qint64(row) + 1)
                .arg(qint64(column) + 1)
                .arg(kMaxFormulaLength));
    Sheet &s = d->sheet(sheet);
    d->create(m_fileName);
    placeCell(s, row, column, false);
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_formula_num(s.worksheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                                      d->format(format), value),
          QStringLiteral("Célula de fórmula"));
}

void Workbook::WriteInteger(int sheet, int row, int column, qint64 value)
{
    // A numeric cell holds a double, which is exact for whole numbers up to 2^53.
    WriteNumber(sheet, row, column, double(value));
}

void Workbook::WriteDateTime(int sheet, int row, int column, const QDateTime &value, const QString &format)
{
    CellFormat look;
    look.numberFormat = format;
    WriteDateTime(sheet, row, column, value, look);
}

void Workbook::WriteDateTime(int sheet, int row, int column, const QDateTime &value, const CellFormat &look)
{
    const QString &format = look.numberFormat;
    const QDate date = value.date();
    // An invalid date has year 0 and lands here too: its text is empty, so WriteText() turns it
    // into a blank.
    if (date.year() < 1900 || date.year() > 9999) {
        // Outside what a date cell can hold: the date is written as it reads.
        QString qtFormat = QStringLiteral("dd/MM/yyyy");
        // Midnight of 31/12/1899 with "dd/mm/yyyy hh:mm" is written as "31/12/1899 00:00:00";
        // without "hh" only the date appears.
        if (format.contains(QLatin1String("hh")))
            qtFormat += QStringLiteral(" HH:mm:ss");
        CellFormat textLook = look;
        textLook.numberFormat.clear();
        WriteText(sheet, row, column, value.toString(qtFormat), textLook);
        return;
    }
    Sheet &s = d->sheet(sheet);
    d->create(m_fileName);
    placeCell(s, row, column, false);
    const QTime time = value.time();
    // Milliseconds travel as a fraction of the seconds: 5 s and 250 ms become 5.25.
    lxw_datetime dt{date.year(), date.month(),  date.day(),
                    time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
    check(worksheet_write_datetime(s.worksheet, lxw_row_t(row), lxw_col_t(column), &dt, d->format(look)),
          QStringLiteral("Célula de data"));
}

void Workbook::WriteText(int sheet, int row, int column, const QString &value)
{
    WriteText(sheet, row, column, value, CellFormat());
}

void Workbook::WriteText(int sheet, int row, int column, const QString &value, const CellFormat &format)
{
    if (value.size() > kMaxTextLength)
        throw XlsxError(
            QStringLiteral("Um texto de %1 caracteres na linha %2, coluna %3, passa do limite de %4 "
                           "caracteres de uma célula")
                .arg(value.size())
                .arg(qint64(row) + 1)
                .arg(qint64(column) + 1)
                .arg(kMaxTextLength));
    if (value.isEmpty()) {
        WriteBlank(sheet, row, column);
        return;
    }
    Sheet &s = d->sheet(sheet);
    d->create(m_fileName);
    placeCell(s, row, column, false);
    const QByteArray text = cellText(value);
    check(worksheet_write_string(s.worksheet, lxw_row_t(row), lxw_col_t(column), text.constData(),
                                 d->format(format)),
          QStringLiteral("Célula de texto"));
}

void Workbook::WriteBlank(int sheet, int row, int column)
{
    Sheet &s = d->sheet(sheet);
    d->create(m_fileName);
    placeCell(s, row, column, true);
}

void Workbook::setColumnWidth(int sheet, int column, double width)
{
    Sheet &s = d->sheet(sheet);
    if (column < 0 || column >= kMaxColumns)
        throw XlsxError(QStringLiteral("A coluna %1 passa do limite de %2 colunas de uma planilha")
                            .arg(qint64(column) + 1)
                            .arg(kMaxColumns));
    // Kept in the sheet even while writing, so that the width also reaches a file created later.
    s.widths.insert(column, width);
    if (s.worksheet)
        check(worksheet_set_column(s.worksheet, lxw_col_t(column), lxw_col_t(column), width, nullptr),
              QStringLiteral("Largura da coluna"));
}

void Workbook::setFreezePanes(int sheet, int row, int column)
{
    Sheet &s = d->sheet(sheet);
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        throw XlsxError(QStringLiteral("Painéis congelados fora da planilha: linha %1, coluna %2")
                            .arg(qint64(row) + 1)
                            .arg(qint64(column) + 1));
    // The counts double as the 0-based position of the first cell that scrolls: row 1, column 0
    // keeps only the top row in view.
    s.frozenRows = row;
    s.frozenColumns = column;
    if (s.worksheet)
        worksheet_freeze_panes(s.worksheet, lxw_row_t(row), lxw_col_t(column));
}

void Workbook::Write()
{
    // With no cell written the file does not exist yet; this creates it, so an empty workbook can
    // be saved.
    d->create(m_fileName);
    const QString temp = d->tempPath;
    std::vector<PartExpectation> expected;
    for (size_t i = 0; i < d->sheets.size(); ++i)
        expected.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                            d->sheets[i].rowsWithCells, d->sheets[i].cells});

    // Zeroed first so that a value found afterwards comes from the close, and copied straight
    // after it because later calls may overwrite errno.
    errno = 0;
    const lxw_error closed = workbook_close(d->workbook);
    const int closeErrno = errno;
    // Cleared before anything can throw; otherwise discard() would free it a second time.
    d->workbook = nullptr; // freed by workbook_close, also on failure
    try {
        if (closed != LXW_NO_ERROR) {
            QString cause = describe(closed);
            if (closeErrno)
                cause += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(strerror(closeErrno)));
            throw XlsxError(
                QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_fileName, cause));
        }
        // The writer does not notice a failed write to its own temporary files, so the saved file
        // is read back whole before it may replace the target.
        checkPackage(temp, expected);
        // The mode is set before the rename, so the target does not appear with owner-only access
        // in between.
        matchPermissions(QFile::encodeName(temp), QFile::encodeName(m_fileName));
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_fileName).constData()) != 0)
            throw XlsxError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                .arg(m_fileName, QString::fromLocal8Bit(strerror(errno))));
    } catch (const XlsxError &) {
        // Removes the temporary file; names, widths and panes stay, so the caller may remove the
        // cause and write the cells again.
        d->discard();
        throw;
    }
    // The file now bears the target's name, so there is no temporary left to remove. discard()
    // then resets the counts, and the next cell starts a new file.
    d->tempPath.clear();
    d->discard();
}

} // namespace xlsx
