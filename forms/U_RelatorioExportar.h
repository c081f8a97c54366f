#pragma once
// The "Exportar" dialog: a format, a path, and "&Salvar" hands the data to the export routines.

#include "forms/C_Consult_Form5.h"
#include "platform/ui/SaveDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TReportWorkbook;
class QLineEdit;
class TF_Print_Form5;

namespace db {
class Query;
}
namespace lang {
class Translator;
}
namespace report {
class TppReport;
}

/// The modal export dialog. It exports nothing itself: "&Salvar" calls exportar_excel2,
/// exportar_pdf or (for a report that lays its grid out as a workbook) exportar_planilha_relatorio
/// of the hidden report window F_Print_Form5, which lives as long as the dialog.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT

public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    /// The rows the spreadsheet export writes; set by the opener.
    db::Query *Q_Registro = nullptr;
    /// The report the PDF export prints; set by the opener.
    report::TppReport *ppRelatorio = nullptr;
    /// The column count the opener hands over; neither export reads it.
    int NumeroTotalColunas = 0;
    /// The report's own grid as a workbook; when set by the opener, the format list offers
    /// "Planilha do relatório" (entry kPlanilhaRelatorio) with the choice cbUmaPlanilha.
    TReportWorkbook *PlanilhaRelatorio = nullptr;
    static constexpr int kPlanilhaRelatorio = 2;

    QLabel *Label1 = nullptr;
    QComboBox *cxComboFormaExportar = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *caminho = nullptr;
    QToolButton *b_arquivo = nullptr;
    ui::TSaveDialog SaveDialog1;
    /// "Uma planilha para o período inteiro": one sheet with a column per day instead of one
    /// sheet per block; shown while "Planilha do relatório" is chosen.
    QCheckBox *cbUmaPlanilha = nullptr;
    lang::Translator *siLang_F_RelatorioExportar = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void B_LocalizaClick(QObject *Sender) override;
    virtual void b_arquivoClick(QObject *Sender);
    virtual void cxComboFormaExportarChange(QObject *Sender);

private:
    void translateFormats();
};

/// The dialog while it is open; null otherwise.
extern TF_RelatorioExportar *F_RelatorioExportar;
