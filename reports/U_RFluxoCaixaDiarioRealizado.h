#pragma once
// The parameter window of the daily realized cash-flow report and its run (preview, print, PDF).

#include "forms/C_Print_Form5.h"
#include "reports/RFluxoCaixaReport.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class TDBLookupComboBox;
class TDateEdit;
class TRadioGroup;
} // namespace ui

/// "Relatório Fluxo de Caixa Realizado": companies, local company, kind, period, base date and
/// layout; "&Visualiza" previews the report, "&Imprime" prints it. Every control is named as its
/// component and exposes its value as a Qt property, so hosts and tests set it by name.
class TF_RFluxoCaixaDiarioRealizado : public TF_Print_Form5, public reports::RFluxoCaixaValues
{
    Q_OBJECT

public:
    explicit TF_RFluxoCaixaDiarioRealizado(QWidget *parent = nullptr);
    ~TF_RFluxoCaixaDiarioRealizado() override;

    // Components, in tab order.
    ui::TDBLookupComboBox *DBLookupComboBox2 = nullptr;
    QPlainTextEdit *mmEmpresa = nullptr;
    QToolButton *btnEmpresa = nullptr;
    QLabel *lblEmpresa = nullptr;
    QLineEdit *edEspecie = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QLabel *Label9 = nullptr;
    ui::TDateEdit *TavrinDateTimeEdit1 = nullptr;
    ui::TDateEdit *TavrinDateTimeEdit3 = nullptr;
    ui::TDateEdit *TavrinDateTimeEdit2 = nullptr;
    QCheckBox *cbVisualizaValoresPorData = nullptr;
    /// "Conferência de saldos" and "Gráfico do saldo", both off by default.
    QCheckBox *cbConferenciaSaldos = nullptr;
    QCheckBox *cbGraficoSaldo = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    ui::TRadioGroup *TavrinRadioGroup1 = nullptr;
    db::Query *Q_EmpresaLocal = nullptr;
    db::Query *qryEmpresa = nullptr;
    /// The report with Q_Relatorio, Q_Saldo, Q_SaldoFinal and ppReport.
    reports::RFluxoCaixaReport *Relatorio = nullptr;

    /// Company text of the report header: "<Todas>", one company's display name or codes " - ".
    QString EmpresasCabecalho;
    /// Company filter flag of the report statements: 1 = the memo's companies, 0 = all permitted.
    int Empresa = 0;

    /// The show step: server clock, then the workstation's. Modal: refused (warning, window
    /// destroyed unshown) when they differ by more than three hours, otherwise shown modally and
    /// destroyed once closed. Modeless: shown at once; closing only hides it.
    void Exibe(bool modal);

    /// Runs the report as "&Visualiza" does, through the click guard, into the PDF file
    /// `fileName`: no dialog, no overwrite question; the pages go to a temporary file beside it
    /// that replaces it only when the whole run succeeded. Returns the page count, 0 on failure
    /// (whatever message the run gave has been shown).
    Q_INVOKABLE int runToPdf(const QString &fileName);
    /// Runs the report as "&Visualiza" does, through the click guard, into the workbook
    /// `fileName` ("Planilha do relatório": one sheet per block, or one for the period when
    /// `wholePeriod`); no dialog, no overwrite question, the target replaced only when complete.
    /// Returns the sheet count, 0 on failure (the message has been shown).
    Q_INVOKABLE int runToXlsx(const QString &fileName, bool wholePeriod);

    // Published handlers.
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormKeyPress(QObject *Sender, QChar &Key) override;
    void B_VisualizaClick(QObject *Sender) override;
    virtual void mmEmpresaKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void mmEmpresaExit(QObject *Sender);
    virtual void btnEmpresaClick(QObject *Sender);
    virtual void edEspecieKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void edEspecieExit(QObject *Sender);
    virtual void SpeedButton2Click(QObject *Sender);
    virtual void TavrinRadioGroup1PropertiesChange(QObject *Sender);

    // What the report reads from the window.
    int layoutIndex() const override;
    QString layoutCaption() const override;
    qint64 empresaLocal() const override;
    QString empresaLocalText() const override;
    QDateTime dataInicial() const override;
    QDateTime dataFinal() const override;
    QDateTime dataBase() const override;
    int empresa() const override;
    QString especie() const override;
    QString label9Caption() const override;
    QString empresasCabecalho() const override;
    bool conferenciaSaldos() const override;
    bool graficoSaldo() const override;
    QString reportText(const QString &key, const QString &portuguese) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void checkPeriod();
    /// Routes the memo's and the kind edit's key and exit events to their handlers.
    QObject *m_controlEvents = nullptr;
    QString m_pdfFile;
    int m_lastPages = 0;
    QString m_xlsxFile;
    bool m_xlsxWholePeriod = false;
};

/// The report window the host asked for last; null once it is gone.
extern TF_RFluxoCaixaDiarioRealizado *F_RFluxoCaixaDiarioRealizado;
