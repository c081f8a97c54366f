#pragma once
// A report that lays its own grid out as a workbook; "Exportar" offers it as "Planilha do relatório".

#include <QString>

/// What the "Exportar" dialog asks of a report that writes its grid as a workbook.
class TReportWorkbook
{
public:
    virtual ~TReportWorkbook() = default;
    /// Writes the grid into `fileName`: one sheet per block, or one sheet for the whole period
    /// when `wholePeriod`. Returns the number of sheets. Throws naming the cause; the old file
    /// then stays as it was.
    virtual int WriteWorkbook(const QString &fileName, bool wholePeriod) = 0;
};
