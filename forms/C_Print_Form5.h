#pragma once
// Base of the report parameter windows: tool bar, click guard, preview hand-over and exports.

#include "platform/ui/Form.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

class QFrame;
class QPrintDialog;
class QPrinter;
class QToolBar;
class QToolButton;
class TReportWorkbook;

namespace automation {
class ExcelApplication;
class OfficeDesktop;
class OfficeDocument;
class OfficeServiceManager;
} // namespace automation
namespace db {
class Query;
}
namespace lang {
class Translator;
}
namespace report {
class TppReport;
}
namespace xlsx {
class Workbook;
}

/// The report parameter window: "&Visualiza", "&Imprime" and "&Sair" on the family's tool bar,
/// a guard that ignores a second click while a report is being produced, and the services that
/// hand a report to the preview or export its data.
class TF_Print_Form5 : public ui::Form
{
    Q_OBJECT

public:
    /// A click handler; `Sender` is the control that was clicked.
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    /// The area below the tool-bar strip, without a layout of its own.
    QWidget *ClientArea() const { return m_client; }

    /// The print dialog of B_ConfiguraClick (page-range choice on), made on first use.
    QPrintDialog *PrintDialog1();

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Visualiza = nullptr;
    QToolButton *B_Envia = nullptr;
    lang::Translator *siLang_F_Print_Form5 = nullptr;
    QToolButton *B_Exportar = nullptr;
    QFrame *ToolButton1 = nullptr;
    /// The spreadsheet writer of exportar_excel2 (Excel 2007 workbooks).
    const std::unique_ptr<xlsx::Workbook> XLS;

    /// Binds the click handler that `button` carries until FormCreate puts the guard in front of
    /// B_Visualiza and B_Imprime. The constructor binds B_VisualizaClick and B_ImprimeClick; a
    /// descendant's constructor may bind others (for instance B_Imprime to its B_VisualizaClick).
    void setOnClick(QToolButton *button, TNotifyEvent handler);
    template <class W> void setOnClick(QToolButton *button, void (W::*handler)(QObject *))
    {
        W *window = static_cast<W *>(this);
        setOnClick(button, [window, handler](QObject *Sender) { (window->*handler)(Sender); });
    }
    /// The click handler `button` carries (after FormCreate: the guard for the two guarded ones).
    TNotifyEvent OnClick(QToolButton *button) const;

    // Published handlers; descendants run the base's first in their own.
    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    /// The Enter rule of the family's windows.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void B_ConfiguraClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    virtual void ToolButton6Click(QObject *Sender);

    /// Shows `Report` in a new preview window (F_Preview), released when it closes or fails.
    void Preview(QObject *Sender, report::TppReport *Report);

    /// Opens the "Exportar" dialog for that data (F_RelatorioExportar), modally, and releases it.
    /// With `PlanilhaRelatorio` the dialog also offers the report's own grid as a workbook.
    void exportar_relatorio(db::Query *Q_Registro, report::TppReport *ppRelatorio, int NumeroTotalColunas,
                            TReportWorkbook *PlanilhaRelatorio = nullptr);
    /// Writes the query's rows into the workbook `caminho` ("Relatório" and an empty second
    /// sheet), asks whether to show it and opens it on Yes. Every failure becomes a message naming
    /// its cause. Returns true when the workbook was written.
    bool exportar_excel2(db::Query *Q_Registro, const QString &caminho);
    /// Writes the report's own grid into the workbook `caminho` (asking before it replaces a
    /// file): one sheet per block, or one for the whole period when `UmaPlanilha`. Asks whether
    /// to show it and opens it on Yes. A failure becomes a message naming its cause and leaves an
    /// old file as it was. Returns true when the workbook was written.
    bool exportar_planilha_relatorio(TReportWorkbook *PlanilhaRelatorio, const QString &caminho,
                                     bool UmaPlanilha);
    /// Prints `ppRelatorio` into the PDF file `caminho` (asking before it replaces a file).
    /// A failure while printing propagates.
    void exportar_pdf(report::TppReport *ppRelatorio, const QString &caminho);
    /// Writes the query's rows (the first `NumeroTotalColunas` fields; 0 = all) into a workbook
    /// through the spreadsheet program's automation object. A failure propagates.
    void exportar_excel(db::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas);

protected:
    void DoCreate() override;
    void DoShow() override;
    void DoKeyPress(QChar &key) override;
    void showEvent(QShowEvent *event) override;

private:
    void VisualizaProtegido(QObject *Sender);
    void ImprimeProtegido(QObject *Sender);
    void AbrePlanilha(const QString &caminho);
    void AbreNoExcel(const QString &caminho);
    void AbreNoOpenOffice(const QString &caminho);
    void runGuarded(QObject *Sender, const TNotifyEvent &child);
    void runOnClick(QToolButton *button);

    bool BotaoClicado = false;
    TNotifyEvent EventoVisualizaFilho;
    TNotifyEvent EventoImprimeFilho;
    std::shared_ptr<automation::ExcelApplication> ExcelApp;
    std::shared_ptr<automation::OfficeServiceManager> OpenOffice;
    std::shared_ptr<automation::OfficeDesktop> OpenDesktop;
    std::shared_ptr<automation::OfficeDocument> DocOpenOffice;

    QWidget *m_client = nullptr;
    QHash<QToolButton *, TNotifyEvent> m_onClick;
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog *m_printDialog = nullptr;
    bool m_guardInstalled = false;
    bool m_centred = false;
};

/// The hidden report window that the "Exportar" dialog exports through; null while none is open.
extern TF_Print_Form5 *F_Print_Form5;
