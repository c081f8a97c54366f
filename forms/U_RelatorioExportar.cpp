/*
 * Asks for a format and a path and passes the export on to the hidden window F_Print_Form5, which
 * FormCreate creates and the destructor deletes. The opener sets the data sources before the
 * dialog is shown, because FormShow decides from PlanilhaRelatorio whether to offer the third
 * format. The position in the format list, 0 for Excel, 1 for PDF and 2 for the report's own grid,
 * steers the check box, the file dialog and the export call, so the entries must keep their order.
 */
#include "forms/U_RelatorioExportar.h"

#include "forms/C_Print_Form5.h"
#include "forms/ReportWorkbook.h"
#include "platform/lang/Dispatcher.h"
#include "platform/lang/Translator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

TF_RelatorioExportar *F_RelatorioExportar = nullptr;

namespace {

const QString kExcel = QStringLiteral("Excel");
const QString kPdf = QStringLiteral("PDF");
// The format entry of the report's own grid: a text of the translation table, not a component.
const QString kItemPlanilha = QStringLiteral("itemPlanilhaRelatorio");

} // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setCaption(QStringLiteral("Exportar"));
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    // A widget in a QToolBar is shown and hidden through its action; calling setVisible on the
    // button itself would not last.
    for (QAction *a : ToolBar1->actions())
        if (QWidget *w = ToolBar1->widgetForAction(a); w == b_detalhe || w == b_imprime || w == b_grafico)
            a->setVisible(false);

    auto *layout = new QGridLayout(ClientArea());
    layout->setContentsMargins(12, 10, 12, 10);
    Label1 = new QLabel(QStringLiteral("Formato"), ClientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    cxComboFormaExportar = new QComboBox(ClientArea());
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // These take positions 0 and 1, which leaves kPlanilhaRelatorio, 2, as the next free one.
    cxComboFormaExportar->addItems({kExcel, kPdf});
    Label1->setBuddy(cxComboFormaExportar);
    Label2 = new QLabel(QStringLiteral("Caminho"), ClientArea());
    Label2->setObjectName(QStringLiteral("Label2"));
    caminho = new QLineEdit(ClientArea());
    caminho->setObjectName(QStringLiteral("caminho"));
    Label2->setBuddy(caminho);
    b_arquivo = new QToolButton(ClientArea());
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setText(QStringLiteral("..."));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setToolTip(QStringLiteral("Escolher o arquivo"));
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(cxComboFormaExportar, 1, 0);
    layout->addWidget(Label2, 2, 0, 1, 2);
    layout->addWidget(caminho, 3, 0);
    layout->addWidget(b_arquivo, 3, 1);
    cbUmaPlanilha = new QCheckBox(QStringLiteral("Uma planilha para o período inteiro"), ClientArea());
    cbUmaPlanilha->setObjectName(QStringLiteral("cbUmaPlanilha"));
    cbUmaPlanilha->setVisible(false);
    layout->addWidget(cbUmaPlanilha, 4, 0, 1, 2);
    // The empty row below the controls takes the spare height and keeps them together at the top.
    layout->setRowStretch(5, 1);
    setTabOrder(cxComboFormaExportar, caminho);
    setTabOrder(caminho, b_arquivo);
    setTabOrder(b_arquivo, cbUmaPlanilha);

    siLang_F_RelatorioExportar = new lang::Translator(this);
    siLang_F_RelatorioExportar->setObjectName(QStringLiteral("siLang_F_RelatorioExportar"));
    siLang_F_RelatorioExportar->addCaption(kItemPlanilha, {QStringLiteral("Planilha do relatório"),
                                                           QStringLiteral("Hoja de cálculo del informe"),
                                                           QStringLiteral("Report spreadsheet")});
    siLang_F_RelatorioExportar->addCaption(QStringLiteral("cbUmaPlanilha"),
                                           {QStringLiteral("Uma planilha para o período inteiro"),
                                            QStringLiteral("Una hoja para todo el período"),
                                            QStringLiteral("One sheet for the whole period")});
    // The third format is a list entry and no component, so its text is set again by hand at each
    // change of language.
    if (lang::Dispatcher *dispatcher = siLang_F_RelatorioExportar->dispatcher())
        ui::bind(dispatcher, &lang::Dispatcher::languageChanged, this, [this] { translateFormats(); });

    SaveDialog1.DefaultExt = QStringLiteral("xlsx");
    ui::bind(b_arquivo, &QToolButton::clicked, this, &TF_RelatorioExportar::b_arquivoClick);
    // Bound after the list is filled: the first entry added already changes the current index.
    ui::bind(cxComboFormaExportar, &QComboBox::currentIndexChanged, this,
             &TF_RelatorioExportar::cxComboFormaExportarChange);

    resize(489, 168);
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // The hidden report window lives exactly as long as the dialog; its reference goes first.
    std::unique_ptr<TF_Print_Form5> exporter(F_Print_Form5);
    // The global is cleared in the body, while the unique_ptr deletes the window only on leaving
    // it. Code that runs during that deletion therefore finds null and not a dying window.
    F_Print_Form5 = nullptr;
}

void TF_RelatorioExportar::FormCreate(QObject *Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
    F_Print_Form5 = ui::Application::instance()->CreateForm<TF_Print_Form5>();
}

void TF_RelatorioExportar::FormShow(QObject *Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    // The report's own grid is offered only when the opener handed it over.
    if (PlanilhaRelatorio && cxComboFormaExportar->count() == kPlanilhaRelatorio)
        cxComboFormaExportar->addItem(QString());
    // The entry was added without a text and gets it here. The count test above keeps a second
    // showing from adding it twice.
    translateFormats();
    cxComboFormaExportar->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) emits nothing when entry 0 is already current,
    // and the check box must match in either case.
    cxComboFormaExportarChange(cxComboFormaExportar);
}

void TF_RelatorioExportar::translateFormats()
{
    // With only Excel and PDF in the list the count is 2 and there is nothing to translate. This
    // also covers a language change before FormShow.
    if (cxComboFormaExportar->count() <= kPlanilhaRelatorio)
        return;
    const lang::Dispatcher *dispatcher = siLang_F_RelatorioExportar->dispatcher();
    const QString text = siLang_F_RelatorioExportar->text(kItemPlanilha, lang::Translator::Property::Caption,
                                                          dispatcher ? dispatcher->ActiveLanguage() : 1);
    // An empty text in the active language falls back to language 1, which is also used when there
    // is no dispatcher, so the lookup does not leave the entry blank merely for a missing
    // translation.
    cxComboFormaExportar->setItemText(
        kPlanilhaRelatorio, text.isEmpty() ? siLang_F_RelatorioExportar->text(
                                                 kItemPlanilha, lang::Translator::Property::Caption, 1)
                                           : text);
}

void TF_RelatorioExportar::cxComboFormaExportarChange(QObject *)
{
    cbUmaPlanilha->setVisible(cxComboFormaExportar->currentIndex() == kPlanilhaRelatorio);
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    // The proposed extension follows the chosen format.
    const bool pdf = cxComboFormaExportar->currentIndex() == 1;
    // Only entry 1 is PDF; Excel and the report's own grid both propose xlsx.
    SaveDialog1.DefaultExt = pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    SaveDialog1.Filter = pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("Planilha do Excel (*.xlsx)");
    // The dialog starts from the typed path. If it is cancelled, the path stays as it was.
    SaveDialog1.FileName = caminho->text();
    if (SaveDialog1.Execute(this))
        caminho->setText(SaveDialog1.FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    const QString path = caminho->text();
    // A path of blanks counts as empty, but an accepted path is passed on untrimmed.
    if (path.trimmed().isEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            ui::mtInformation, ui::mbOK);
        caminho->setFocus();
        return;
    }
    if (!F_Print_Form5)
        throw std::runtime_error("A janela de exportação não foi criada");
    // The workbook export needs both the entry and the object behind it. Any other position except
    // 0 goes to PDF, and 0 writes the rows of Q_Registro.
    if (cxComboFormaExportar->currentIndex() == kPlanilhaRelatorio && PlanilhaRelatorio) {
        F_Print_Form5->exportar_planilha_relatorio(PlanilhaRelatorio, path, cbUmaPlanilha->isChecked());
    } else if (cxComboFormaExportar->currentIndex() != 0) {
        // ".pdf" is added only when the name does not end with it already.
        const QString pdf =
            path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf");
        F_Print_Form5->exportar_pdf(ppRelatorio, pdf);
    } else {
        F_Print_Form5->exportar_excel2(Q_Registro, path);
    }
}
