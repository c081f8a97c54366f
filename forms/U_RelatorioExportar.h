#pragma once
// The "Exportar" dialog: a format, a path, and "&Salvar" hands the data to the export routines.

#include "forms/C_Consult_Form5.h"
#include "platform/ui/SaveDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TF_Print_Form5;

namespace db {
class Query;
}
namespace report {
class TppReport;
}

/// The modal export dialog. It exports nothing itself: "&Salvar" calls exportar_excel2 or
/// exportar_pdf of the hidden report window F_Print_Form5, which lives as long as the dialog.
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

    QLabel *Label1 = nullptr;
    QComboBox *cxComboFormaExportar = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *caminho = nullptr;
    QToolButton *b_arquivo = nullptr;
    ui::TSaveDialog SaveDialog1;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void B_LocalizaClick(QObject *Sender) override;
    virtual void b_arquivoClick(QObject *Sender);
};

/// The dialog while it is open; null otherwise.
extern TF_RelatorioExportar *F_RelatorioExportar;
