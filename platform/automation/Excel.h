#pragma once
// "Excel.Application": a workbook model in this process, saved with the spreadsheet writer.

#include "platform/automation/Automation.h"

#include <QMap>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace automation {

class ExcelApplication;
class ExcelWorkbook;

/// A worksheet: cells by row and column (from 1) and column widths.
class ExcelWorksheet
{
public:
    /// Value of a cell (null when empty).
    QVariant Cells(int row, int column) const;
    /// Sets a cell: a double, a whole number, a QDateTime or a text.
    void setCells(int row, int column, const QVariant &value);
    /// Width of a column in characters (8.43 until set).
    double ColumnWidth(int column) const;
    void setColumnWidth(int column, double width);

private:
    friend class ExcelWorkbook;
    QMap<int, QMap<int, QVariant>> m_rows;
    QMap<int, double> m_widths;
};

/// A workbook: new (Add) or opened from a file (Open).
class ExcelWorkbook
{
public:
    /// Worksheet `index`, from 1.
    ExcelWorksheet &Worksheets(int index);
    int WorksheetCount() const { return int(m_sheets.size()); }
    /// Saves in the Excel 2007 format; the file is replaced only once complete.
    void SaveAs(const QString &path);
    /// The file the workbook came from or was saved to.
    QString FullName() const { return m_path; }

private:
    friend class ExcelWorkbooks;
    void write(const QString &path) const;
    std::vector<std::unique_ptr<ExcelWorksheet>> m_sheets;
    QString m_path;
};

/// The open workbooks of the application.
class ExcelWorkbooks
{
public:
    /// The template constant of a workbook of one worksheet.
    static constexpr int xlWBATWorksheet = -4167;
    /// A new workbook; `templateKind` must be xlWBATWorksheet.
    ExcelWorkbook &Add(int templateKind);
    /// Opens an existing workbook file (it is shown, not read, by this model).
    ExcelWorkbook &Open(const QString &path);
    int Count() const { return int(m_books.size()); }
    /// Workbook `index`, from 1.
    ExcelWorkbook &Item(int index);

private:
    friend class ExcelApplication;
    std::vector<std::unique_ptr<ExcelWorkbook>> m_books;
    ExcelApplication *m_application = nullptr;
};

/// The spreadsheet program. Making it visible shows its opened workbook files in the office
/// program (LibreOffice Calc on this system).
class ExcelApplication : public Object
{
public:
    ExcelApplication();
    ~ExcelApplication() override;

    ExcelWorkbooks &Workbooks() { return m_workbooks; }
    bool Visible() const { return m_visible; }
    /// True starts the office program on every workbook opened from a file.
    void setVisible(bool visible);
    /// Closes every workbook without saving.
    void Quit();

private:
    ExcelWorkbooks m_workbooks;
    bool m_visible = false;
};

} // namespace automation
