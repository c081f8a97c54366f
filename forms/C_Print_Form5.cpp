#include "forms/C_Print_Form5.h"

#include "forms/C_Form5.h"
#include "forms/U_Preview.h"
#include "platform/lang/Dispatcher.h"
#include "platform/lang/Translator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"

#include <QApplication>
#include <QFrame>
#include <QPrintDialog>
#include <QPrinter>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Relatorio");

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

TF_Print_Form5::TF_Print_Form5(QWidget *owner) : ui::Form(owner)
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
    layout->addWidget(m_client, 1);

    // Every click runs the handler the button carries at that moment.
    for (QToolButton *button : {B_Visualiza, B_Imprime})
        ui::bind(button, &QToolButton::clicked, this, [this, button] { runOnClick(button); });
    setOnClick(B_Visualiza, [this](QObject *Sender) { B_VisualizaClick(Sender); });
    setOnClick(B_Imprime, [this](QObject *Sender) { B_ImprimeClick(Sender); });
    ui::bind(B_Sair, &QToolButton::clicked, this, &TF_Print_Form5::B_SairClick);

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

void TF_Print_Form5::setOnClick(QToolButton *button, TNotifyEvent handler)
{
    m_onClick.insert(button, std::move(handler));
}

TF_Print_Form5::TNotifyEvent TF_Print_Form5::OnClick(QToolButton *button) const
{
    return m_onClick.value(button);
}

void TF_Print_Form5::runOnClick(QToolButton *button)
{
    // A copy: the handler may rebind the button while it runs.
    const TNotifyEvent handler = m_onClick.value(button);
    if (handler)
        handler(button);
}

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

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    if (!m_centred && !event->spontaneous()) {
        m_centred = true;
        form5::centreOnScreen(this);
    }
    ui::Form::showEvent(event);
}

void TF_Print_Form5::FormCreate(QObject *)
{
    ui::Application::instance()->ProcessMessages();
    if (!m_guardInstalled) {
        // Taken once: a second run would keep the guard as its own child.
        m_guardInstalled = true;
        EventoVisualizaFilho = OnClick(B_Visualiza);
        EventoImprimeFilho = OnClick(B_Imprime);
        setOnClick(B_Visualiza, [this](QObject *Sender) { VisualizaProtegido(Sender); });
        setOnClick(B_Imprime, [this](QObject *Sender) { ImprimeProtegido(Sender); });
        if (Caption() == kCaption)
            siLang_F_Print_Form5->addCaption(QString(),
                                             {kCaption, QStringLiteral("Reporte"), QStringLiteral("Report")});
    }
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject *) {}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &Key)
{
    if (form5::enterRule(this, Key))
        focusNextPrevChild(true);
}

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
    runGuarded(Sender, EventoVisualizaFilho);
}

void TF_Print_Form5::ImprimeProtegido(QObject *Sender)
{
    runGuarded(Sender, EventoImprimeFilho);
}

void TF_Print_Form5::runGuarded(QObject *Sender, const TNotifyEvent &child)
{
    // Taking the focus away runs the focused control's exit handling, so a value being typed
    // is in place before the report starts.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (BotaoClicado)
        ui::Abort();
    BotaoClicado = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{BotaoClicado};
    if (child)
        child(Sender);
}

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
