#pragma once
// The spreadsheet writer: Excel 2007 workbooks written row by row with constant memory.

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace xlsx {

/// A failure of the writer; the text names the cause (a limit, the folder, the disk).
class XlsxError : public std::runtime_error
{
public:
    explicit XlsxError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

/// Limits of the Excel 2007 format; the writer refuses what exceeds them, it never cuts.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxTextLength = 32767;
inline constexpr int kMaxFormulaLength = 8192;

/// How a cell looks: an Excel number format ("#,##0.00;(#,##0.00)"; empty: General), bold type
/// and a background colour (0xRRGGBB; none when unset).
struct CellFormat
{
    QString numberFormat;
    bool bold = false;
    std::optional<quint32> fill;
};

/// A workbook being written. Sheets are added and named first; cells follow, each sheet's rows in
/// ascending order (the file is produced as it is written, so memory stays flat whatever the
/// size). Write() saves it to FileName: a temporary file in the same folder, read back whole and
/// then renamed over the target, so a failure leaves the old file untouched and no temporary.
class Workbook
{
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    /// Forgets every sheet, cell, format and width of an earlier workbook: one empty sheet
    /// ("Sheet1") is left, and no file name.
    void Clear();

    QString FileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    int SheetCount() const;
    /// Appends a sheet named "Sheet<n>".
    void AddSheet();
    /// Renames a sheet; only before the first cell is written. Throws on a name Excel refuses.
    void setSheetName(int sheet, const QString &name);
    QString SheetName(int sheet) const;

    /// Cells (0-based row and column). Rows of a sheet go in ascending order; within a row the
    /// columns in any order. Each throws XlsxError on a limit or an out-of-order row.
    void WriteNumber(int sheet, int row, int column, double value);
    void WriteNumber(int sheet, int row, int column, double value, const CellFormat &format);
    void WriteInteger(int sheet, int row, int column, qint64 value);
    /// A date and time shown with `format` (an Excel number format such as "dd/mm/yyyy").
    void WriteDateTime(int sheet, int row, int column, const QDateTime &value, const QString &format);
    void WriteDateTime(int sheet, int row, int column, const QDateTime &value, const CellFormat &format);
    void WriteText(int sheet, int row, int column, const QString &value);
    void WriteText(int sheet, int row, int column, const QString &value, const CellFormat &format);
    /// A formula in A1 notation ("SUM(B2:B9)", with or without the leading "=") and the value it
    /// gives, stored with it so that a reader that does not calculate shows that value. Throws
    /// on a formula longer than kMaxFormulaLength.
    void WriteFormula(int sheet, int row, int column, const QString &formula, double value,
                      const CellFormat &format = {});
    /// An empty cell: nothing is stored, the row still counts as written.
    void WriteBlank(int sheet, int row, int column);

    /// Column width in characters of the default font.
    void setColumnWidth(int sheet, int column, double width);
    /// Keeps the rows above `row` and the columns left of `column` in view while the rest
    /// scrolls (0, 0: nothing frozen).
    void setFreezePanes(int sheet, int row, int column);

    /// Saves to FileName in the Excel 2007 format. Throws XlsxError naming the cause.
    void Write();

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_fileName;
};

} // namespace xlsx
