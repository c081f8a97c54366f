#pragma once
// The cash-flow report's grid as a workbook: the rows the report prints, in its order and with its
// captions, its sums as formulas, under the report's title, companies, period and base date.

#include "forms/ReportWorkbook.h"

#include <QDate>
#include <QString>

namespace reports {

class RFluxoCaixaReport;
class RFluxoCaixaValues;

/// How the grid is spread over sheets and which columns it has.
struct WorkbookLayout
{
    /// 0 "Sintético" (one line per commitment group), any other "Analítico" (every line).
    int layoutIndex = 1;
    /// The day columns (" Visualiza Valores por Data"); without them only the block's total.
    bool valoresPorData = true;
    /// One sheet for the whole period with a column per day of it (always with day columns),
    /// instead of one sheet per fifteen-day block named by its dates.
    bool wholePeriod = false;
};

/// Writes the report's grid into the workbook `fileName` from the rows of the report's own
/// statements: `Q_Relatorio` as it stands (opened by openRelatorio() with `values`), and the bank
/// and closing balances of each block read through `Q_Saldo` and `Q_SaldoFinal` with the same
/// parameters the report binds. Amounts are numbers in "#,##0.00;(#,##0.00)", dates are dates;
/// the lines of sums (commitment group, origin, type, bank) and every total column are `SUM`
/// formulas over the cells they add up, stored with their exact value; the rows above the grid
/// and its first column stay in view. The file is written beside the target and replaces it only
/// when complete; a failure throws (xlsx::XlsxError for the writer) and leaves the old file.
/// Returns the number of sheets.
int writeReportWorkbook(RFluxoCaixaReport &report, const RFluxoCaixaValues &values,
                        const WorkbookLayout &layout, const QString &fileName);

/// "Planilha do relatório" of the report window's "Exportar": the grid of the report as it has
/// just been opened and laid out.
class RFluxoCaixaPlanilha : public TReportWorkbook
{
public:
    /// `report` and `values` must outlive it.
    RFluxoCaixaPlanilha(RFluxoCaixaReport &report, const RFluxoCaixaValues &values, int layoutIndex,
                        bool valoresPorData);
    int WriteWorkbook(const QString &fileName, bool wholePeriod) override;

private:
    RFluxoCaixaReport &m_report;
    const RFluxoCaixaValues &m_values;
    int m_layoutIndex;
    bool m_valoresPorData;
};

/// The sheet name of the days `first` to `last`: "01-03-2026 a 15-03-2026".
QString workbookSheetName(const QDate &first, const QDate &last);

} // namespace reports
