#pragma once
// The host's batch run of the report: asks for the modal report window, sets its controls by
// name, writes the PDF (or prints), answers every box the library shows and closes the window.

#include <QString>
#include <QStringList>
#include <optional>

class QCommandLineParser;

namespace host {

class PluginLibrary;

/// What a batch run asks of the report window; unset values keep the window's defaults.
struct BatchRequest
{
    QString from, to, base; ///< dd/mm/yyyy
    QStringList companies;  ///< lines of the company memo
    std::optional<qint64> localCompany;
    std::optional<QString> kind; ///< the kind edit's text
    std::optional<int> layout;   ///< 0 "Sintético", 1 "Analítico"
    bool byDate = false;         ///< check " Visualiza Valores por Data"
    QString pdf;                 ///< absolute path of the PDF to write
    bool print = false;          ///< press "&Imprime" instead and accept the print dialog
    bool balanceCheck = false;   ///< check "Conferência de saldos"
    bool balanceChart = false;   ///< check "Gráfico do saldo"
    QString xlsx;                ///< absolute path of the report's workbook to write; empty: none
    bool pdfGiven = false;       ///< --pdf was given (with --xlsx the PDF is written only then)
    bool wholePeriod = false;    ///< the workbook as one sheet for the period (a column per day)
};

/// Adds --from, --to, --base, --companies, --local-company, --kind, --layout, --by-date, --pdf,
/// --print, --conferencia, --grafico, --xlsx and --whole-period to the parser.
void addBatchOptions(QCommandLineParser &parser);
/// Reads them; on a value that cannot be used returns nothing and sets `error`.
std::optional<BatchRequest> readBatchOptions(const QCommandLineParser &parser, QString *error);

/// Runs the report once as the request says. Every box the library shows is answered (OK or its
/// default button) and printed to standard error as "title<TAB>text". Returns 0 only when the
/// report was written (or printed); prints "report written: PATH (N pages)" or "report printed",
/// and for a workbook "workbook written: PATH (N sheets)".
int runReportBatch(const PluginLibrary &library, const BatchRequest &request);

} // namespace host
