#pragma once
// The banded layout of the daily realized cash-flow report, its before-print events and the
// show/hide step that picks the layout. Built in code; runs with or without its window.
//
// Stable interface for the report window:
//   - RFluxoCaixaValues: what the events read from the window (implemented by the window);
//   - RFluxoCaixaReport: ppReport(), Q_Relatorio()/Q_Saldo()/Q_SaldoFinal(), openRelatorio(),
//     applyLayout(), ppReportBeforePrint(), ppGroupHeaderBand3BeforePrint().
// A run, as the window makes it:
//   RFluxoCaixaReport rep(&values, window);      // values: the window's RFluxoCaixaValues
//   if (!rep.openRelatorio()) { /* no data */ }  // or bind and open Q_Relatorio() itself
//   rep.applyLayout(layoutIndex, checkBoxChecked);
//   rep.ppReport()->DeviceType = "Screen";        // "Printer", "PDFFile" (+ TextFileName)
//   rep.ppReport()->Print();                      // a failed event: shown once, ui::EAbort, no pages
//   rep.Q_Relatorio()->Close();

#include "reports/ReportStatements.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

namespace db {
class Query;
}

namespace report {
class QueryPipeline;
class TppReport;
} // namespace report

namespace reports {

/// The report window's values that the report reads while it is built and printed.
class RFluxoCaixaValues
{
public:
    virtual ~RFluxoCaixaValues() = default;
    /// Index of the chosen layout item: 0 "Sintético", any other "Analítico".
    virtual int layoutIndex() const = 0;
    /// Caption of the chosen layout item ("Sintético" or "Analítico").
    virtual QString layoutCaption() const = 0;
    /// Key of the local company box; 0 for all.
    virtual qint64 empresaLocal() const = 0;
    /// Text shown in the local company box (a company's display name or "<Todas>").
    virtual QString empresaLocalText() const = 0;
    /// Start of the period (its time of day is ignored).
    virtual QDateTime dataInicial() const = 0;
    /// End of the period.
    virtual QDateTime dataFinal() const = 0;
    /// Base date; shown with its time only when it has one.
    virtual QDateTime dataBase() const = 0;
    /// The company flag `Empresa`: 1 for the companies of the scratch list, 0 for all.
    virtual int empresa() const = 0;
    /// The kind of movement as typed.
    virtual QString especie() const = 0;
    /// Caption of `Label9`: the kind's description or "< Todas >".
    virtual QString label9Caption() const = 0;
    /// `EmpresasCabecalho`: the companies' text for the header.
    virtual QString empresasCabecalho() const = 0;
    /// "Conferência de saldos": each block ends with its difference line, the report with the
    /// list of the bank lines behind the differences.
    virtual bool conferenciaSaldos() const { return false; }
    /// "Gráfico do saldo": a last page with the daily closing balance, receipts and payments.
    virtual bool graficoSaldo() const { return false; }
    /// A text the report prints, in the interface language: `key` names it, `portuguese` is its
    /// text in Portuguese (what is printed when there is no translation).
    virtual QString reportText(const QString &key, const QString &portuguese) const
    {
        Q_UNUSED(key);
        return portuguese;
    }
};

/// Values held in plain members (tests and batch runs without a window).
struct RFluxoCaixaFixedValues : RFluxoCaixaValues
{
    int LayoutIndex = 1;
    QString LayoutCaption = QStringLiteral("Analítico");
    qint64 EmpresaLocal = 0;
    QString EmpresaLocalText = QStringLiteral("<Todas>");
    QDateTime DataInicial, DataFinal, DataBase;
    int Empresa = 0;
    QString Especie = QStringLiteral("0");
    QString Label9 = QStringLiteral("< Todas >");
    QString EmpresasCabecalho = QStringLiteral("<Todas>");
    bool ConferenciaSaldos = false;
    bool GraficoSaldo = false;

    int layoutIndex() const override { return LayoutIndex; }
    QString layoutCaption() const override { return LayoutCaption; }
    qint64 empresaLocal() const override { return EmpresaLocal; }
    QString empresaLocalText() const override { return EmpresaLocalText; }
    QDateTime dataInicial() const override { return DataInicial; }
    QDateTime dataFinal() const override { return DataFinal; }
    QDateTime dataBase() const override { return DataBase; }
    int empresa() const override { return Empresa; }
    QString especie() const override { return Especie; }
    QString label9Caption() const override { return Label9; }
    QString empresasCabecalho() const override { return EmpresasCabecalho; }
    bool conferenciaSaldos() const override { return ConferenciaSaldos; }
    bool graficoSaldo() const override { return GraficoSaldo; }
};

/// The statements' parameters taken from the window's values (dates without their time).
ReportParameters statementParameters(const RFluxoCaixaValues &values);

/// `ppReport` with its three queries on Data_Base, its pipelines, groups, bands and elements.
/// Every element is a child of this object under its own name, so a lookup by name among the
/// owner's components finds it.
class RFluxoCaixaOptions;

class RFluxoCaixaReport : public QObject
{
    Q_OBJECT
public:
    /// Builds the report; `values` must outlive it.
    explicit RFluxoCaixaReport(const RFluxoCaixaValues *values, QObject *parent = nullptr);
    ~RFluxoCaixaReport() override;

    report::TppReport *ppReport() const;
    /// The report statement, read through the pipeline `ppRelatorio`.
    db::Query *Q_Relatorio() const;
    /// The bank balances of one block (`ppBDEPipelineSaldo`).
    db::Query *Q_Saldo() const;
    /// The closing balance of one block (`ppBDEPipeline`).
    db::Query *Q_SaldoFinal() const;
    report::QueryPipeline *ppRelatorio() const;
    report::QueryPipeline *ppBDEPipelineSaldo() const;
    report::QueryPipeline *ppBDEPipeline() const;

    /// Puts `EmpresasCabecalho` into the company caption, then closes `Q_Relatorio`, binds it
    /// with the window's values and opens it. Returns false when it has no row.
    bool openRelatorio();

    /// Before every run: shows the day columns, their sums, captions and shading boxes (found by
    /// name without regard to case) when `valoresPorData`, hides them otherwise; shows the
    /// detail lines for "Analítico" (index other than 0) or the one-line groups for
    /// "Sintético"; sets the orientation (portrait only for "Sintético" without day columns) and
    /// places from the printable width what belongs to the right edge or spans the page.
    void applyLayout(int layoutIndex, bool valoresPorData);

    /// Places the right-edge and full-width elements for the current orientation.
    void placeRightEdge();

    /// Report event: title, local company, base date, kind, logo (once), user name.
    void ppReportBeforePrint(QObject *Sender);
    /// Block-header event: the fifteen date captions and the block's balance statements.
    void ppGroupHeaderBand3BeforePrint(QObject *Sender);

    /// The balance check and the balance chart, shown by the values' options.
    RFluxoCaixaOptions *options() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace reports
