/*
 * Gives report windows a tool bar whose view and print clicks cannot overlap, and writes queries
 * or reports to spreadsheet and PDF files. A click reaches runOnClick, which runs the handler
 * stored for that button; FormCreate later puts a guard in front of the stored handlers, so a
 * window's own handlers have to be set before it runs. Both guards share BotaoClicado, so a
 * running preview also blocks a print. The four methods that write a file check the target and ask
 * before replacing it. Two of them tell the user of a failed write and return false; exportar_pdf
 * and exportar_excel let the exception reach the caller.
 */
#include "forms/C_Print_Form5.h"

#include "forms/C_Form5.h"
#include "forms/ReportWorkbook.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/automation/Excel.h"
#include "platform/automation/Office.h"
#include "platform/automation/OfficeProgram.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/lang/Dispatcher.h"
#include "platform/lang/Translator.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/SaveTarget.h"
#include "platform/ui/WaitCursor.h"
#include "platform/xlsx/Workbook.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QPrintDialog>
#include <QPrinter>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Relatorio");
const QString kOverwrite =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExported = QStringLiteral("Relatório exportado com sucesso");
const QString kShowWorkbook = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
// A message of the translation table: its entry names no component.
const QString kMsgPlanilhaFalhou = QStringLiteral("msgPlanilhaRelatorioFalhou");

// Ends the calling method by exception, so checks can stand at its top without a return after
// them. toStdString gives UTF-8, which is why the handlers below read what() back with fromUtf8;
// another conversion there would garble the accents.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Asks before an existing file is replaced; true when it may be written.
bool mayWrite(const QString &caminho)
{
    // The question is asked only when the file exists, as || stops at a free path. Any answer
    // other than Yes counts as a refusal.
    return !QFileInfo::exists(caminho) ||
           ui::MessageDlg(kOverwrite, ui::mtWarning, ui::mbYes | ui::mbNo) == ui::mrYes;
}

// The format of a date cell: the time only when the value has one.
QString dateFormat(const QDateTime &value)
{
    // 5 March at 00:00 gives "dd/mm/yyyy", the same day at 14:30 gives the long form. The test
    // looks at the value, not the field type, so a date-time of exactly midnight also shows as a
    // bare date.
    return value.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
}

// The button joins the bar at its right end, so the order of calls is the order on screen. The
// object name has to match the name used for the button in the translation entries.
QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    form5::styleToolButton(button);
    bar->addWidget(button);
    return button;
}

} // namespace

TF_Print_Form5 *F_Print_Form5 = nullptr;

// Builds the bar, stores the first click handlers and fills the translation table. Nothing is
// guarded yet: that waits for FormCreate, which leaves a descendant's constructor free to replace
// the handlers.
TF_Print_Form5::TF_Print_Form5(QWidget *parent) : ui::Form(parent), XLS(std::make_unique<xlsx::Workbook>())
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setCaption(kCaption);

    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    const form5::ToolBarStrip strip = form5::buildToolBarStrip(this);
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar1 = strip.ToolBar1;
    Bevel_Panel = strip.Bevel_Panel;

    // Left to right as the tool bar shows them; hidden buttons take no room.
    B_Visualiza = addToolButton(ToolBar1, "B_Visualiza", QStringLiteral("&Visualiza"),
                                QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = addToolButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    B_Exportar =
        addToolButton(ToolBar1, "B_Exportar", QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
    B_Envia = addToolButton(ToolBar1, "B_Envia", QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
    B_Sair = addToolButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    // An empty frame that keeps 8 pixels free after the last button.
    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::NoFrame);
    ToolButton1->setFixedSize(8, 26);
    ToolBar1->addWidget(ToolButton1);
    // A hidden widget inside a tool bar is shown again by its action; hide the actions.
    for (QToolButton *hidden : {B_Exportar, B_Envia})
        for (QAction *a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == hidden)
                a->setVisible(false);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    // The stretch of 1 gives the client area all the height the strip leaves over.
    layout->addWidget(m_client, 1);

    // Every click runs the handler the button carries at that moment.
    for (QToolButton *button : {B_Visualiza, B_Imprime})
        ui::bind(button, &QToolButton::clicked, this, [this, button] { runOnClick(button); });
    // Default handlers, replaceable through setOnClick. The clicks above are tied to runOnClick
    // and not to these, so a replacement needs no new connection.
    setOnClick(B_Visualiza, [this](QObject *Sender) { B_VisualizaClick(Sender); });
    setOnClick(B_Imprime, [this](QObject *Sender) { B_ImprimeClick(Sender); });
    // Bound directly, outside the handler table, so closing is not subject to the guard on view
    // and print.
    ui::bind(B_Sair, &QToolButton::clicked, this, &TF_Print_Form5::B_SairClick);

    // Each entry below lists its texts in the same order: Portuguese, Spanish, English. A text put
    // in another position would appear under the wrong language.
    siLang_F_Print_Form5 = new lang::Translator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    siLang_F_Print_Form5->addCaption(
        QStringLiteral("B_Visualiza"),
        {QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View")});
    siLang_F_Print_Form5->addHint(QStringLiteral("B_Visualiza"),
                                  {QStringLiteral("Exibir o relatório em vídeo"),
                                   QStringLiteral("Vea el informe en video"),
                                   QStringLiteral("View the report on video")});
    siLang_F_Print_Form5->addCaption(
        QStringLiteral("B_Imprime"),
        {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")});
    siLang_F_Print_Form5->addHint(QStringLiteral("B_Imprime"), {QStringLiteral("Imprimir o relatório"),
                                                                QStringLiteral("Imprimir el informe"),
                                                                QStringLiteral("Print the report")});
    siLang_F_Print_Form5->addCaption(
        QStringLiteral("B_Envia"),
        {QStringLiteral("&Envia"), QStringLiteral("&Envia"), QStringLiteral("&Send")});
    siLang_F_Print_Form5->addHint(
        QStringLiteral("B_Envia"),
        {QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail")});
    siLang_F_Print_Form5->addCaption(
        QStringLiteral("B_Exportar"),
        {QStringLiteral("E&xportar"), QStringLiteral("E&xportar"), QStringLiteral("E&xport")});
    siLang_F_Print_Form5->addHint(
        QStringLiteral("B_Exportar"),
        {QStringLiteral("Exportar"), QStringLiteral("Exportar"), QStringLiteral("Export")});
    // The %1 has to stay in every language: exportar_planilha_relatorio puts the cause of the
    // failure there.
    siLang_F_Print_Form5->addCaption(
        kMsgPlanilhaFalhou, {QStringLiteral("Não foi possível gerar a planilha do relatório.\r\n%1"),
                             QStringLiteral("No fue posible generar la hoja de cálculo del informe.\r\n%1"),
                             QStringLiteral("The report spreadsheet could not be written.\r\n%1")});
    siLang_F_Print_Form5->addCaption(
        QStringLiteral("B_Sair"),
        {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    siLang_F_Print_Form5->addHint(QStringLiteral("B_Sair"),
                                  {QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
                                   QStringLiteral("Close the window")});
    // The window's own caption joins in FormCreate, and only while it is still the base's: a
    // descendant's caption stays in every language.

    // Single fixed border with the system menu only, client area 481 x 199, key preview.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(481, 199);
    setKeyPreview(true);
}

TF_Print_Form5::~TF_Print_Form5() = default;

// Replaces whatever handler the button had. An empty handler turns the click into a no-op, as
// runOnClick tests it before the call.
void TF_Print_Form5::setOnClick(QToolButton *button, TNotifyEvent handler)
{
    m_onClick.insert(button, std::move(handler));
}

TF_Print_Form5::TNotifyEvent TF_Print_Form5::OnClick(QToolButton *button) const
{
    // A button without an entry yields an empty handler, so callers have to test the result before
    // calling it.
    return m_onClick.value(button);
}

void TF_Print_Form5::runOnClick(QToolButton *button)
{
    // A copy: the handler may rebind the button while it runs.
    const TNotifyEvent handler = m_onClick.value(button);
    if (handler)
        handler(button);
}

// Creates printer and dialog on the first call and returns the same dialog afterwards, so choices
// made once are still there the next time. The printer comes first because the dialog works on it
// through a plain pointer.
QPrintDialog *TF_Print_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::DoCreate()
{
    FormCreate(this);
}

void TF_Print_Form5::DoShow()
{
    FormShow(this);
}

void TF_Print_Form5::DoKeyPress(QChar &key)
{
    FormKeyPress(this, key);
}

// Centres the window on its first show only, so one the user has moved stays put when shown again.
// Spontaneous events come from the window system, such as a restore after minimising, and do not
// count.
void TF_Print_Form5::showEvent(QShowEvent *event)
{
    if (!m_centred && !event->spontaneous()) {
        m_centred = true;
        form5::centreOnScreen(this);
    }
    ui::Form::showEvent(event);
}

// Puts the guard in front of the view and print handlers. A handler set with setOnClick after this
// has run replaces the guard itself and would run unprotected.
void TF_Print_Form5::FormCreate(QObject *)
{
    ui::Application::instance()->ProcessMessages();
    if (!m_guardInstalled) {
        // Taken once: a second run would keep the guard as its own child.
        m_guardInstalled = true;
        // Both handlers are read before the guards are stored. In the reverse order OnClick would
        // return the guard, which would then call itself.
        EventoVisualizaFilho = OnClick(B_Visualiza);
        EventoImprimeFilho = OnClick(B_Imprime);
        setOnClick(B_Visualiza, [this](QObject *Sender) { VisualizaProtegido(Sender); });
        setOnClick(B_Imprime, [this](QObject *Sender) { ImprimeProtegido(Sender); });
        // The comparison needs the untranslated caption, so a descendant that wants its own has to
        // set it before this runs.
        if (Caption() == kCaption)
            siLang_F_Print_Form5->addCaption(QString(),
                                             {kCaption, QStringLiteral("Reporte"), QStringLiteral("Report")});
    }
    // Outside the block above, so each run of FormCreate starts with view and print enabled.
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject *) {}

// enterRule decides and may clear Key through the reference; this method only moves the focus when
// told to. On false the focus stays, and a grid or multi-line text deals with Enter itself.
void TF_Print_Form5::FormKeyPress(QObject *, QChar &Key)
{
    if (form5::enterRule(this, Key))
        focusNextPrevChild(true);
}

// Does nothing, but remains the stored handler where no other is set: the click then passes
// through the guard without effect.
void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    // The choice stays with the dialog's printer; nothing here reads it.
    PrintDialog1()->exec();
}

void TF_Print_Form5::B_SairClick(QObject *)
{
    Close();
}

void TF_Print_Form5::ToolButton6Click(QObject *)
{
    Close();
}

void TF_Print_Form5::VisualizaProtegido(QObject *Sender)
{
    // The stored handler is passed along, so this method and ImprimeProtegido share one guard and
    // differ only in what they run.
    runGuarded(Sender, EventoVisualizaFilho);
}

void TF_Print_Form5::ImprimeProtegido(QObject *Sender)
{
    runGuarded(Sender, EventoImprimeFilho);
}

// Runs one view or print at a time. A second click can arrive while the first is still busy, for
// instance when the report shows a window that processes events; it is then dropped through Abort.
void TF_Print_Form5::runGuarded(QObject *Sender, const TNotifyEvent &child)
{
    // Taking the focus away runs the focused control's exit handling, so a value being typed
    // is in place before the report starts.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (BotaoClicado)
        ui::Abort();
    // Set only after the test above, and Reset is created later still. A refused click therefore
    // leaves before Reset exists and cannot clear the flag of the run in progress.
    BotaoClicado = true;
    struct Reset
    {
        bool &flag;
        // Runs on an exception too; otherwise one failed report would block both buttons until the
        // next FormCreate.
        ~Reset() { flag = false; }
    } reset{BotaoClicado};
    if (child)
        child(Sender);
}

// Creates the preview window for this one call and destroys it as soon as Execute returns or
// throws. F_Preview is therefore valid only while the preview is running, and Report has to live
// that long.
void TF_Print_Form5::Preview(QObject *, report::TppReport *Report)
{
    F_Preview = ui::Application::instance()->CreateForm<TF_Preview>();
    struct Release
    {
        ~Release()
        {
            // The reference goes first, so nothing reaches a window on its way out through it.
            std::unique_ptr<TF_Preview> window(F_Preview);
            F_Preview = nullptr;
        }
    } release;
    F_Preview->Execute(Report);
}

void TF_Print_Form5::exportar_relatorio(db::Query *Q_Registro, report::TppReport *ppRelatorio,
                                        int NumeroTotalColunas, TReportWorkbook *PlanilhaRelatorio)
{
    F_RelatorioExportar = ui::Application::instance()->CreateForm<TF_RelatorioExportar>();
    struct Release
    {
        ~Release()
        {
            std::unique_ptr<TF_RelatorioExportar> window(F_RelatorioExportar);
            F_RelatorioExportar = nullptr;
        }
    } release;
    // All four values have to be in place before ShowModal, which returns only when the window
    // closes. The pointers are merely lent: the release above deletes the window and nothing they
    // point to.
    F_RelatorioExportar->Q_Registro = Q_Registro;
    F_RelatorioExportar->ppRelatorio = ppRelatorio;
    F_RelatorioExportar->NumeroTotalColunas = NumeroTotalColunas;
    F_RelatorioExportar->PlanilhaRelatorio = PlanilhaRelatorio;
    F_RelatorioExportar->ShowModal();
}

// Writes the query as a workbook file without starting a spreadsheet program. True means the file
// was written, whatever happens when it is opened afterwards; false covers both a refused
// overwrite and a failure already shown to the user.
bool TF_Print_Form5::exportar_excel2(db::Query *Q_Registro, const QString &caminho)
{
    try {
        if (!Q_Registro || !Q_Registro->Active())
            fail(QStringLiteral("Não há dados para exportar: a consulta não está aberta"));
        ui::checkSaveTarget(caminho);
        if (!mayWrite(caminho))
            return false;
        // Refused before anything is written: a workbook that cannot hold every row is never cut.
        const int fields = Q_Registro->FieldCount();
        // The extra 1 is the header row: with a limit of 100 rows, 99 records fit and 100 are
        // refused. Widening to 64 bits first keeps the addition from overflowing.
        if (qint64(Q_Registro->RecordCount()) + 1 > xlsx::kMaxRows)
            fail(QStringLiteral("A consulta tem %1 linhas; uma planilha comporta %2 linhas com o cabeçalho")
                     .arg(Q_Registro->RecordCount())
                     .arg(xlsx::kMaxRows));
        if (fields > xlsx::kMaxColumns)
            fail(QStringLiteral("A consulta tem %1 campos; uma planilha comporta %2 colunas")
                     .arg(fields)
                     .arg(xlsx::kMaxColumns));

        // XLS belongs to the window and is reused by every export, so sheets of an earlier run
        // have to go first.
        XLS->Clear();
        XLS->setFileName(caminho);
        XLS->AddSheet();
        XLS->setSheetName(0, QStringLiteral("Relatório"));
        // The loop needs the first record, wherever the caller left the query. Afterwards the
        // query stands at its end.
        Q_Registro->First();
        for (int c = 0; c < fields; ++c)
            XLS->WriteText(0, 0, c, Q_Registro->Fields(c).DisplayName());
        // Sheet rows count from 0 here and row 0 holds the header, so the first record goes to row
        // 1.
        for (int row = 1; !Q_Registro->Eof(); ++row, Q_Registro->Next()) {
            for (int c = 0; c < fields; ++c) {
                const db::Field &field = Q_Registro->Fields(c);
                // Tested before the type, so a missing number becomes an empty cell and not a 0
                // that would count in averages.
                if (field.IsNull()) {
                    XLS->WriteBlank(0, row, c);
                    continue;
                }
                // Numbers and dates are stored as real values, so the sheet can calculate and sort
                // with them. Other types fall to the default and are written as the text the field
                // displays.
                switch (field.DataType()) {
                case db::FieldType::Float:
                    XLS->WriteNumber(0, row, c, field.AsFloat());
                    break;
                case db::FieldType::Integer:
                    XLS->WriteInteger(0, row, c, field.AsInteger());
                    break;
                case db::FieldType::Date:
                case db::FieldType::DateTime: {
                    const QDateTime value = field.AsDateTime();
                    XLS->WriteDateTime(0, row, c, value, dateFormat(value));
                    break;
                }
                default:
                    XLS->WriteText(0, row, c, field.DisplayText());
                }
            }
        }
        // Inside the try block, so a failure to write the file is reported in the same way as a
        // bad value.
        XLS->Write();
    } catch (const std::exception &e) {
        // Every failure of the export ends here, told to the user with its cause.
        XLS->Clear();
        ui::MessageDlg(
            QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                           "Office ou OpenOffice.\r\n%1")
                .arg(QString::fromUtf8(e.what())),
            ui::mtInformation, ui::mbOK);
        return false;
    }
    // The file is complete by now; the copy of the rows in memory is dropped before the question
    // keeps the window waiting.
    XLS->Clear();
    if (ui::MessageBox(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                       QStringLiteral(".:: Processo Concluído ::."),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        AbrePlanilha(caminho);
    return true;
}

// A missing workbook or a bad target throws to the caller, because those checks stand before the
// try block. Only a failure while writing is shown here and turned into false, which is also the
// result of a refused overwrite.
bool TF_Print_Form5::exportar_planilha_relatorio(TReportWorkbook *PlanilhaRelatorio, const QString &caminho,
                                                 bool UmaPlanilha)
{
    if (!PlanilhaRelatorio)
        fail(QStringLiteral("Não há relatório para exportar"));
    ui::checkSaveTarget(caminho);
    if (!mayWrite(caminho))
        return false;
    try {
        // Lives only inside the try block, so the normal cursor is back before any message box
        // opens, on failure as well.
        ui::ScopedWaitCursor wait(Qt::BusyCursor);
        PlanilhaRelatorio->WriteWorkbook(caminho, UmaPlanilha);
    } catch (const ui::EAbort &) {
        // An abort is a silent cancel. It has to be caught ahead of the general handler, which
        // would show it as an error.
        throw;
    } catch (const std::exception &e) {
        // The writer left the old file as it was; the user is told why nothing was written.
        const lang::Dispatcher *dispatcher = siLang_F_Print_Form5->dispatcher();
        // Without a dispatcher, language 1 is used. The second lookup covers an active language
        // that has no text for this message, so the box is never left without its explanation.
        QString message = siLang_F_Print_Form5->text(kMsgPlanilhaFalhou, lang::Translator::Property::Caption,
                                                     dispatcher ? dispatcher->ActiveLanguage() : 1);
        if (message.isEmpty())
            message = siLang_F_Print_Form5->text(kMsgPlanilhaFalhou, lang::Translator::Property::Caption, 1);
        ui::MessageDlg(message.arg(QString::fromUtf8(e.what())), ui::mtError, ui::mbOK);
        return false;
    }
    if (ui::MessageBox(kShowWorkbook, QStringLiteral(".:: Processo Concluído ::."),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        AbrePlanilha(caminho);
    return true;
}

// Switches the report to PDF output without its print dialog, and these two settings stay on the
// report afterwards. Errors from printing or from replacing the file go to the caller.
void TF_Print_Form5::exportar_pdf(report::TppReport *ppRelatorio, const QString &caminho)
{
    if (!ppRelatorio)
        fail(QStringLiteral("Não há relatório para exportar"));
    ui::checkSaveTarget(caminho);
    if (!mayWrite(caminho))
        return;
    // The report prints into a temporary file beside the target, which replaces the target only
    // once complete: a failure leaves the old file as it was.
    const QString temporary = ui::temporaryPathBeside(caminho);
    struct Cleanup
    {
        const QString &path;
        // Runs on every way out. When no temporary file is left, remove simply returns false.
        ~Cleanup() { QFile::remove(path); }
    } cleanup{temporary};
    ppRelatorio->DeviceType = QStringLiteral("PDFFile");
    ppRelatorio->TextFileName = temporary;
    ppRelatorio->ShowPrintDialog = false;
    try {
        ppRelatorio->Print();
    } catch (...) {
        // Put back on failure as well as on success, so the report does not keep pointing at a
        // temporary file that is about to be deleted.
        ppRelatorio->TextFileName = caminho;
        throw;
    }
    ppRelatorio->TextFileName = caminho;
    ui::replaceFile(temporary, caminho);
    ui::MessageDlg(kExported, ui::mtInformation, ui::mbOK);
}

// Fills a sheet cell by cell in a running Excel, so Excel has to be installed, unlike for
// exportar_excel2. Failures go to the caller once Excel has been closed.
void TF_Print_Form5::exportar_excel(db::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!Q_Registro || !Q_Registro->Active())
        fail(QStringLiteral("Não há dados para exportar: a consulta não está aberta"));
    const int fields = Q_Registro->FieldCount();
    // With 12 fields, 0 to 12 pass and -1 or 13 throw. Zero then means all: 0 gives 12 columns, 5
    // gives the first five.
    if (NumeroTotalColunas < 0 || NumeroTotalColunas > fields)
        fail(QStringLiteral("Número de colunas inválido: %1 (a consulta tem %2 campos)")
                 .arg(NumeroTotalColunas)
                 .arg(fields));
    ui::checkSaveTarget(caminho);
    if (!mayWrite(caminho))
        return;
    const int columns = NumeroTotalColunas == 0 ? fields : NumeroTotalColunas;

    // A new object is requested, not a running one, because both ways out call Quit. It stands
    // before the try block: if Excel cannot start, there is nothing to quit.
    auto excel = automation::as<automation::ExcelApplication>(
        automation::createObject(QStringLiteral("Excel.Application")));
    try {
        automation::ExcelWorksheet &sheet =
            excel->Workbooks().Add(automation::ExcelWorkbooks::xlWBATWorksheet).Worksheets(1);
        {
            ui::ScopedWaitCursor wait(Qt::BusyCursor);
            Q_Registro->First();
            // The header goes first, so a query without rows still gets it.
            for (int c = 1; c <= columns; ++c) {
                // Excel counts columns from 1 and the query counts fields from 0, hence c - 1. A
                // 12-character name over a column 8 wide sets the width to 15.
                const QString name = Q_Registro->Fields(c - 1).DisplayName();
                if (sheet.ColumnWidth(c) < name.size())
                    sheet.setColumnWidth(c, name.size() + 3);
                sheet.setCells(1, c, name);
            }
            // Sheet row 1 is the header, so record 1 is written to row 2 through row + 1.
            for (int row = 1; !Q_Registro->Eof(); ++row, Q_Registro->Next()) {
                for (int c = 1; c <= columns; ++c) {
                    const db::Field &field = Q_Registro->Fields(c - 1);
                    const QString text = field.AsString();
                    // Columns only ever grow: a text of 20 characters in a column 15 wide makes it
                    // 25, and later shorter texts leave it so.
                    if (!field.IsNull() && sheet.ColumnWidth(c) < text.size())
                        sheet.setColumnWidth(c, text.size() + 5);
                    // The cell type follows from how the text parses, not from the field type. A
                    // number is tried first, then a date, and what fits neither stays text.
                    QVariant value;
                    if (db::parseFloat(text))
                        value = field.AsFloat();
                    else if (db::parseDateTime(text))
                        value = field.AsDateTime();
                    else
                        value = text;
                    sheet.setCells(row + 1, c, value);
                }
            }
        }
        // Item(1) is the workbook added above, the first one in this Excel.
        excel->Workbooks().Item(1).SaveAs(caminho);
    } catch (...) {
        // The program is shut down on failure too; nothing is left running.
        excel->Quit();
        throw;
    }
    excel->Quit();
    ui::MessageDlg(kExported, ui::mtInformation, ui::mbOK);
}

// A program that opens the file ends the method at its return. An exception from either attempt
// only leads on to the next step, so callers never have to handle a failed opening.
void TF_Print_Form5::AbrePlanilha(const QString &caminho)
{
    // Opening is tried with each program in turn; their failures are not errors of the export,
    // so they end here and only the warning below tells of them.
    try {
        AbreNoExcel(caminho);
        return;
    } catch (const std::exception &) {
    }
    try {
        AbreNoOpenOffice(caminho);
        return;
    } catch (const std::exception &) {
    }
    ui::MessageBox(
        QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum "
                       "destes softwares estão instalado!"),
        QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
}

// Joins an Excel that is already running and starts one only when there is none. If that fails
// too, the exception leaves for AbrePlanilha, which goes on to OpenOffice.
void TF_Print_Form5::AbreNoExcel(const QString &caminho)
{
    const QString name = QStringLiteral("Excel.Application");
    try {
        ExcelApp = automation::as<automation::ExcelApplication>(automation::activeObject(name));
    } catch (const automation::AutomationError &) {
        ExcelApp = automation::as<automation::ExcelApplication>(automation::createObject(name));
    }
    ExcelApp->Workbooks().Open(caminho);
    // An Excel started through automation is hidden until told otherwise. It is not closed here,
    // since the user goes on working in it.
    ExcelApp->setVisible(true);
}

// Works in three steps that depend on each other: the service manager, the desktop obtained with
// its help, and the document loaded by the desktop.
void TF_Print_Form5::AbreNoOpenOffice(const QString &caminho)
{
    const QString manager = QStringLiteral("com.sun.star.ServiceManager");
    const QString desktop = QStringLiteral("com.sun.star.frame.Desktop");
    try {
        OpenOffice = automation::as<automation::OfficeServiceManager>(automation::activeObject(manager));
    } catch (const automation::AutomationError &) {
        OpenOffice = automation::as<automation::OfficeServiceManager>(automation::createObject(manager));
    }
    try {
        OpenDesktop = automation::as<automation::OfficeDesktop>(automation::activeObject(desktop));
    } catch (const automation::AutomationError &) {
        // The desktop is created by the service manager and not by createObject, so OpenOffice has
        // to be set before this point.
        OpenDesktop = automation::as<automation::OfficeDesktop>(OpenOffice->createInstance(desktop));
    }
    // An encoded URL: blanks, "#" and "%" in the path survive.
    DocOpenOffice =
        OpenDesktop->LoadComponentFromURL(automation::fileUrl(caminho), QStringLiteral("_blank"), 0, {});
}
