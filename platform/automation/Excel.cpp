/*
 * Keeps workbooks in memory and writes them out through xlsx::Workbook on SaveAs. The application
 * owns the workbook collection, which owns the books, which own their sheets; callers get plain
 * references into that tree. Rows, columns and indexes count from 1 here and are shifted to 0 only
 * in write(). Showing the application passes file paths to startOffice, so only books that have a
 * path can appear there.
 */
#include "platform/automation/Excel.h"

#include "platform/automation/OfficeProgram.h"
#include "platform/xlsx/Workbook.h"

#include <QDateTime>
#include <QFileInfo>

namespace automation {

namespace {

constexpr double kStandardWidth = 8.43;

void checkCell(int row, int column)
{
    // Only the lower bound is checked; the column width methods pass row 1 to test just their
    // column.
    if (row < 1 || column < 1)
        throw AutomationError(QStringLiteral("Célula inválida: linha %1, coluna %2").arg(row).arg(column));
}

} // namespace

QVariant ExcelWorksheet::Cells(int row, int column) const
{
    checkCell(row, column);
    // value() returns a default for a missing key, so reading an empty cell gives a null QVariant
    // and adds nothing to the maps.
    return m_rows.value(row).value(column);
}

void ExcelWorksheet::setCells(int row, int column, const QVariant &value)
{
    checkCell(row, column);
    // Null clears the cell, so the maps never hold a null value and write() meets filled cells
    // only.
    if (value.isNull())
        m_rows[row].remove(column);
    else
        m_rows[row].insert(column, value);
}

double ExcelWorksheet::ColumnWidth(int column) const
{
    checkCell(1, column);
    // The standard width is reported but not stored, so write() sets widths only for columns given
    // one.
    return m_widths.value(column, kStandardWidth);
}

void ExcelWorksheet::setColumnWidth(int column, double width)
{
    checkCell(1, column);
    m_widths.insert(column, width);
}

ExcelWorksheet &ExcelWorkbook::Worksheets(int index)
{
    // With one sheet, index 1 gives m_sheets[0], while 0 and 2 throw. A book from Open() holds no
    // sheets, so every index throws.
    if (index < 1 || index > int(m_sheets.size()))
        throw AutomationError(QStringLiteral("A planilha %1 não existe").arg(index));
    return *m_sheets[size_t(index - 1)];
}

void ExcelWorkbook::SaveAs(const QString &path)
{
    // Writer errors are turned into AutomationError, the type the rest of this layer throws. On
    // failure m_path keeps its former value.
    try {
        write(path);
    } catch (const xlsx::XlsxError &e) {
        throw AutomationError(e.message());
    }
    m_path = QFileInfo(path).absoluteFilePath();
}

void ExcelWorkbook::write(const QString &path) const
{
    xlsx::Workbook book;
    book.setFileName(path);
    // Starts at 1 because the loop counts on a new xlsx::Workbook having one sheet already: three
    // sheets need two AddSheet calls.
    for (size_t i = 1; i < m_sheets.size(); ++i)
        book.AddSheet();
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        const ExcelWorksheet &sheet = *m_sheets[i];
        const int s = int(i);
        for (auto w = sheet.m_widths.cbegin(); w != sheet.m_widths.cend(); ++w)
            book.setColumnWidth(s, w.key() - 1, w.value());
        for (auto r = sheet.m_rows.cbegin(); r != sheet.m_rows.cend(); ++r) {
            for (auto c = r.value().cbegin(); c != r.value().cend(); ++c) {
                const int row = r.key() - 1, column = c.key() - 1;
                const QVariant &v = c.value();
                // The stored type picks the kind of cell, so the text "12" stays text while the
                // int 12 becomes a number.
                switch (v.typeId()) {
                case QMetaType::Double:
                case QMetaType::Float:
                    book.WriteNumber(s, row, column, v.toDouble());
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                    book.WriteInteger(s, row, column, v.toLongLong());
                    break;
                case QMetaType::QDateTime:
                case QMetaType::QDate: {
                    // A QDate converts to midnight and so gets the date-only format; a QDateTime
                    // at exactly 00:00 is shown without its time as well.
                    const QDateTime dt = v.toDateTime();
                    book.WriteDateTime(s, row, column, dt,
                                       dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                                : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
                    break;
                }
                default:
                    book.WriteText(s, row, column, v.toString());
                }
            }
        }
    }
    book.Write();
}

ExcelWorkbook &ExcelWorkbooks::Add(int templateKind)
{
    if (templateKind != xlWBATWorksheet)
        throw AutomationError(
            QStringLiteral("Modelo de pasta de trabalho não suportado: %1").arg(templateKind));
    auto book = std::make_unique<ExcelWorkbook>();
    book->m_sheets.push_back(std::make_unique<ExcelWorksheet>());
    m_books.push_back(std::move(book));
    // Each book sits behind its own pointer, so this reference stays valid when m_books grows,
    // until Quit() or the application's end.
    return *m_books.back();
}

ExcelWorkbook &ExcelWorkbooks::Open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw AutomationError(QStringLiteral("O arquivo %1 não foi encontrado").arg(path));
    // A visible program shows what it opens at once.
    if (m_application && m_application->Visible())
        startOffice({info.absoluteFilePath()});
    // When the application is visible, this is reached only after the office program started, so a
    // failed start adds no workbook.
    auto book = std::make_unique<ExcelWorkbook>();
    book->m_path = info.absoluteFilePath();
    m_books.push_back(std::move(book));
    return *m_books.back();
}

ExcelWorkbook &ExcelWorkbooks::Item(int index)
{
    if (index < 1 || index > int(m_books.size()))
        throw AutomationError(QStringLiteral("A pasta de trabalho %1 não existe").arg(index));
    return *m_books[size_t(index - 1)];
}

ExcelApplication::ExcelApplication() : Object(QStringLiteral("Excel.Application"))
{
    // The collection needs its owner to ask for Visible() in Open(). It is a member of the
    // application, so the pointer cannot outlive its target.
    m_workbooks.m_application = this;
}

ExcelApplication::~ExcelApplication() = default;

void ExcelApplication::setVisible(bool visible)
{
    // Only the change from hidden to visible starts the program; repeating true does nothing.
    // Books never saved have no path and are left out.
    if (visible && !m_visible) {
        QStringList files;
        for (int i = 1; i <= m_workbooks.Count(); ++i)
            if (!m_workbooks.Item(i).FullName().isEmpty())
                files << m_workbooks.Item(i).FullName();
        // Absolute paths: none starts with "-", so none reads as an option of the program.
        if (!files.isEmpty())
            startOffice(files);
    }
    // Set last: if startOffice throws, the application still counts as hidden and a later call
    // tries again.
    m_visible = visible;
}

void ExcelApplication::Quit()
{
    // Destroys the books, so references from Add, Open and Item become invalid. The application
    // object itself stays usable.
    m_workbooks.m_books.clear();
    m_visible = false;
}

} // namespace automation
