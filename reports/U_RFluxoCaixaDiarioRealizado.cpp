/*
 * Collects the parameters of the realized cash-flow report in a window and runs the report to
 * screen, printer, PDF file, workbook or the export dialog. The exit handlers turn typed codes
 * into captions, while B_VisualizaClick validates the input, records the company filter, opens the
 * report statement and only then picks the output. The report reads its parameters back through
 * the value methods at the end, so the filter has to be complete before openRelatorio. runToPdf
 * and runToXlsx reuse that same click handler, steering it with a file name member and getting
 * their count back in m_lastPages.
 */
#include "reports/U_RFluxoCaixaDiarioRealizado.h"

#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/lang/Dispatcher.h"
#include "platform/lang/Translator.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui_db/DBLookupComboBox.h"
#include "reports/RFluxoCaixaOptions.h"
#include "reports/RFluxoCaixaWorkbook.h"
#include "reports/ReportStatements.h"
#include "session/SharedRoutines.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

TF_RFluxoCaixaDiarioRealizado *F_RFluxoCaixaDiarioRealizado = nullptr;

namespace {

const QString kAlias = QStringLiteral("Data_Base");
// Shown both beside the company memo and in the report header when no company is typed;
// kTodasEspecies, spelled with inner spaces, is used for the kind caption only.
const QString kTodas = QStringLiteral("<Todas>");
const QString kTodasEspecies = QStringLiteral("< Todas >");

db::Query *makeQuery(QObject *parent, const char *name, const QString &sql)
{
    auto *q = new db::Query(parent);
    q->setObjectName(QString::fromLatin1(name));
    q->setDatabaseName(kAlias);
    // SQL() holds the statement as a list of lines, so the text is split at its newlines before it
    // is assigned.
    q->SQL().Assign(sql.split(QLatin1Char('\n')));
    return q;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel *makeNavyLabel(QWidget *parent, const char *name, const QString &caption)
{
    QLabel *label = makeLabel(parent, name, caption);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    return label;
}

QToolButton *makeSpeedButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    // Speed buttons are not in the tab order; F3 in the edit beside them clicks them.
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(QStringLiteral("..."));
    return button;
}

/// A wall-clock reading as seconds, whatever time zone (UTC, local) the value carries: the server's clock and
/// the workstation's are compared as the two readings they show.
qint64 wallSeconds(const QDateTime &t)
{
    // Both readings are rebuilt as if they were UTC and cut to whole seconds, so their difference
    // is the difference of the displayed clocks. A server value of 14:00:05 in UTC and a local
    // value of 14:00:05.700 give 0, whatever the offset between the zones.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()), Qt::UTC)
        .toSecsSinceEpoch();
}

} // namespace

/// Routes the key-down and exit events of the memo and the kind edit to their handlers.
class RFluxoCaixaControlEvents : public QObject
{
public:
    // The window is also the QObject parent, so this filter is destroyed with it and m_window
    // needs no ownership of its own.
    explicit RFluxoCaixaControlEvents(TF_RFluxoCaixaDiarioRealizado *window)
        : QObject(window), m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        TF_RFluxoCaixaDiarioRealizado *w = m_window;
        const bool memo = watched == w->mmEmpresa;
        const bool kind = watched == w->edEspecie;
        // The filter sits on two widgets only; an event from elsewhere passes through untouched.
        if (!memo && !kind)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            // A copy that the handler receives by reference: setting it to 0 is how a handler says
            // it has used the key.
            int key = keyEvent->key();
            const Qt::KeyboardModifiers shift = keyEvent->modifiers();
            ui::dispatch(watched, [&] {
                if (memo)
                    w->mmEmpresaKeyDown(watched, key, shift);
                else
                    w->edEspecieKeyDown(watched, key, shift);
            });
            // Returning true keeps a used key from the control itself. F3 comes back as 0 and
            // stops here, while a letter comes back unchanged and is typed as usual.
            return key == 0;
        }
        if (event->type() == QEvent::FocusOut) {
            // Leaving the control runs its exit handler once. The focus that a window shown on
            // top takes (the error window among them) is no leaving.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            ui::dispatch(watched, [&] {
                if (memo)
                    w->mmEmpresaExit(watched);
                else
                    w->edEspecieExit(watched);
            });
        }
        // The focus-out event still has to reach the control, which does its own work on losing
        // focus, so it is passed on even after the exit handler has run.
        return false;
    }

private:
    TF_RFluxoCaixaDiarioRealizado *m_window;
};

TF_RFluxoCaixaDiarioRealizado::TF_RFluxoCaixaDiarioRealizado(QWidget *parent) : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RFluxoCaixaDiarioRealizado"));
    setCaption(QStringLiteral("Relatório Fluxo de Caixa Realizado"));

    Q_EmpresaLocal = makeQuery(this, "Q_EmpresaLocal", reports::qEmpresaLocalSql());
    qryEmpresa = makeQuery(this, "qryEmpresa", reports::qryEmpresaSql());
    // This window implements RFluxoCaixaValues, which is how the report gets at the parameters
    // without knowing the individual controls.
    Relatorio = new reports::RFluxoCaixaReport(this, this);
    Relatorio->setObjectName(QStringLiteral("RFluxoCaixaReport"));

    buildControls();

    // Both tool-bar buttons run this window's handler; the sender tells them apart.
    setOnClick(B_Visualiza, &TF_RFluxoCaixaDiarioRealizado::B_VisualizaClick);
    setOnClick(B_Imprime, &TF_RFluxoCaixaDiarioRealizado::B_VisualizaClick);
    // "E&xportar" runs the same handler through the click guard, with itself as the sender.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_Exportar)
            a->setVisible(true);
    // The handler registered for B_Visualiza is fetched at click time and called with B_Exportar
    // as sender, which leads B_VisualizaClick into its export branch. The test skips the call when
    // no handler is registered.
    ui::bind(B_Exportar, &QToolButton::clicked, this, [this] {
        if (const TNotifyEvent guarded = OnClick(B_Visualiza))
            guarded(B_Exportar);
    });
}

TF_RFluxoCaixaDiarioRealizado::~TF_RFluxoCaixaDiarioRealizado()
{
    // The controls are destroyed after this window's own part is gone, and they still get events then
    // (hide, destroy, a focus-out): the routing, which reads this window's members and calls its
    // handlers, stops here.
    mmEmpresa->removeEventFilter(m_controlEvents);
    edEspecie->removeEventFilter(m_controlEvents);
    // Another window may have taken over the global pointer meanwhile, so it is cleared only when
    // it still points here.
    if (F_RFluxoCaixaDiarioRealizado == this)
        F_RFluxoCaixaDiarioRealizado = nullptr;
}

// Creates the controls, places them on a five-column grid and connects them last, when every
// widget the handlers touch exists. The queries must have been created before, because the company
// combo box takes Q_EmpresaLocal as its list source.
void TF_RFluxoCaixaDiarioRealizado::buildControls()
{
    QWidget *client = ClientArea();
    auto *grid = new QGridLayout(client);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    DBLookupComboBox2 = new ui::TDBLookupComboBox(client);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->setListSource(Q_EmpresaLocal);
    DBLookupComboBox2->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    DBLookupComboBox2->setListField(QStringLiteral("RAZAO_SOCIAL"));
    grid->addWidget(makeLabel(client, "Label1", QStringLiteral("Empresa Local")), 0, 0, Qt::AlignRight);
    grid->addWidget(DBLookupComboBox2, 0, 1, 1, 4);

    mmEmpresa = new QPlainTextEdit(client);
    mmEmpresa->setObjectName(QStringLiteral("mmEmpresa"));
    mmEmpresa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of inserting a tab character, so the keyboard order set further
    // down also works from here.
    mmEmpresa->setTabChangesFocus(true);
    mmEmpresa->setFixedHeight(56);
    btnEmpresa = makeSpeedButton(client, "btnEmpresa");
    lblEmpresa = makeNavyLabel(client, "lblEmpresa", kTodas);
    grid->addWidget(makeLabel(client, "Label2", QStringLiteral("Empresa")), 1, 0,
                    Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(mmEmpresa, 1, 1, 1, 2);
    grid->addWidget(btnEmpresa, 1, 3, Qt::AlignTop);
    grid->addWidget(lblEmpresa, 1, 4, Qt::AlignTop);

    edEspecie = new QLineEdit(client);
    edEspecie->setObjectName(QStringLiteral("edEspecie"));
    SpeedButton2 = makeSpeedButton(client, "SpeedButton2");
    SpeedButton2->setToolTip(QStringLiteral("Consulta ..."));
    Label9 = makeNavyLabel(client, "Label9", QStringLiteral("."));
    grid->addWidget(makeLabel(client, "Label3", QStringLiteral("Espécie")), 2, 0, Qt::AlignRight);
    grid->addWidget(edEspecie, 2, 1);
    grid->addWidget(SpeedButton2, 2, 3);
    grid->addWidget(Label9, 2, 4);

    TavrinDateTimeEdit1 = new ui::TDateEdit(client);
    TavrinDateTimeEdit1->setObjectName(QStringLiteral("TavrinDateTimeEdit1"));
    TavrinDateTimeEdit3 = new ui::TDateEdit(client);
    TavrinDateTimeEdit3->setObjectName(QStringLiteral("TavrinDateTimeEdit3"));
    grid->addWidget(makeLabel(client, "Label4", QStringLiteral("Período")), 3, 0, Qt::AlignRight);
    grid->addWidget(TavrinDateTimeEdit1, 3, 1);
    grid->addWidget(TavrinDateTimeEdit3, 3, 2);

    TavrinDateTimeEdit2 = new ui::TDateEdit(client);
    TavrinDateTimeEdit2->setObjectName(QStringLiteral("TavrinDateTimeEdit2"));
    grid->addWidget(makeLabel(client, "Label5", QStringLiteral("Data Base")), 4, 0, Qt::AlignRight);
    grid->addWidget(TavrinDateTimeEdit2, 4, 1);

    cbVisualizaValoresPorData = new QCheckBox(QStringLiteral(" Visualiza Valores por Data"), client);
    cbVisualizaValoresPorData->setObjectName(QStringLiteral("cbVisualizaValoresPorData"));
    grid->addWidget(cbVisualizaValoresPorData, 5, 1, 1, 4);

    GroupBox1 = new QGroupBox(QStringLiteral("Opções de Impressão"), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *options = new QHBoxLayout(GroupBox1);
    options->addWidget(makeLabel(GroupBox1, "Label6", QStringLiteral("Formato")));
    TavrinRadioGroup1 = new ui::TRadioGroup(GroupBox1);
    TavrinRadioGroup1->setObjectName(QStringLiteral("TavrinRadioGroup1"));
    TavrinRadioGroup1->setColumns(2);
    // The position matters: index 0 is the synthetic layout and index 1 the analytic one, and
    // layoutCaption, the change handler and applyLayout all work from that index.
    TavrinRadioGroup1->setItems({QStringLiteral("Sintético"), QStringLiteral("Analítico")},
                                {QStringLiteral("0"), QStringLiteral("1")});
    options->addWidget(TavrinRadioGroup1, 1);
    grid->addWidget(GroupBox1, 6, 0, 1, 5);
    cbConferenciaSaldos = new QCheckBox(QStringLiteral("Conferência de saldos"), client);
    cbConferenciaSaldos->setObjectName(QStringLiteral("cbConferenciaSaldos"));
    cbGraficoSaldo = new QCheckBox(QStringLiteral("Gráfico do saldo"), client);
    cbGraficoSaldo->setObjectName(QStringLiteral("cbGraficoSaldo"));
    auto *extras = new QHBoxLayout;
    extras->addWidget(cbConferenciaSaldos);
    extras->addWidget(cbGraficoSaldo);
    extras->addStretch(1);
    grid->addLayout(extras, 7, 1, 1, 4);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(8, 1);

    // Each call places the second control right after the first, so the calls run in sequence to
    // form one chain. The search buttons are left out because they take no focus.
    setTabOrder(DBLookupComboBox2, mmEmpresa);
    setTabOrder(mmEmpresa, edEspecie);
    setTabOrder(edEspecie, TavrinDateTimeEdit1);
    setTabOrder(TavrinDateTimeEdit1, TavrinDateTimeEdit3);
    setTabOrder(TavrinDateTimeEdit3, TavrinDateTimeEdit2);
    setTabOrder(TavrinDateTimeEdit2, cbVisualizaValoresPorData);
    setTabOrder(cbVisualizaValoresPorData, TavrinRadioGroup1);
    setTabOrder(TavrinRadioGroup1, cbConferenciaSaldos);
    setTabOrder(cbConferenciaSaldos, cbGraficoSaldo);
    reports::addOptionTexts(siLang_F_Print_Form5);

    m_controlEvents = new RFluxoCaixaControlEvents(this);
    // Installed only after both controls exist, since the filter compares the watched object with
    // these two members.
    mmEmpresa->installEventFilter(m_controlEvents);
    edEspecie->installEventFilter(m_controlEvents);
    ui::bind(btnEmpresa, &QToolButton::clicked, this, &TF_RFluxoCaixaDiarioRealizado::btnEmpresaClick);
    ui::bind(SpeedButton2, &QToolButton::clicked, this, &TF_RFluxoCaixaDiarioRealizado::SpeedButton2Click);
    ui::bind(TavrinRadioGroup1, &ui::TRadioGroup::changed, this,
             &TF_RFluxoCaixaDiarioRealizado::TavrinRadioGroup1PropertiesChange);
    // A fixed-border window, as the base is, sized to hold every control.
    const QSize needed = layout() ? layout()->sizeHint() : sizeHint();
    // The size hint wins when fonts or captions need more room than 540 by 330: a hint of 600 by
    // 300 gives 600 by 330.
    setFixedSize(qMax(needed.width(), 540), qMax(needed.height(), 330));
}

bool TF_RFluxoCaixaDiarioRealizado::eventFilter(QObject *watched, QEvent *event)
{
    return TF_Print_Form5::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------------------------
// Show step

void TF_RFluxoCaixaDiarioRealizado::Exibe(bool modal)
{
    // Whatever happens here, a modal window does not outlive the call.
    std::unique_ptr<TF_RFluxoCaixaDiarioRealizado> owned(modal ? this : nullptr);
    // The server's clock is read first, then the workstation's. The server has whole seconds and
    // read its clock somewhere during the query, so the workstation's time is taken on both sides
    // of it: each direction is judged against the reading that favours the window, and exactly
    // three hours passes both ways whenever a second ticks by during the query.
    const QDateTime before = QDateTime::currentDateTime();
    QDateTime server;
    try {
        // The server is asked in the modeless case too, although the clocks are not compared
        // there: a failing query stops the window from opening either way.
        server = DataServidor();
    } catch (...) {
        // A modeless window is not owned up to this point. Taking it over here means it is
        // destroyed as the exception leaves, just like a modal one.
        if (!modal)
            owned.reset(this);
        throw;
    }
    const QDateTime after = QDateTime::currentDateTime();
    // From here on a modeless window belongs to its host; owned is empty, so returning does not
    // destroy it.
    if (!modal) {
        Show();
        return;
    }
    const qint64 limit = 3 * 3600;
    // The comparison is strict. With the server at 12:00:00 and the workstation at 09:00:00 the
    // difference is 10800 seconds, equal to the limit, and the window opens; at 12:00:01 it is
    // refused.
    const bool ahead = wallSeconds(server) - wallSeconds(after) > limit;
    const bool behind = wallSeconds(before) - wallSeconds(server) > limit;
    if (ahead || behind) {
        ui::MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       ui::mtWarning, ui::mbOK);
        // Returning lets owned destroy the window, which has not been shown at this point.
        return;
    }
    // Notices if the window is deleted while its modal loop runs. In that case owned has to give
    // up its pointer, or the window would be deleted a second time; no member may be touched after
    // ShowModal without this check.
    QPointer<TF_RFluxoCaixaDiarioRealizado> self(this);
    ShowModal();
    if (!self)
        owned.release();
}

// ------------------------------------------------------------------------------------------------
// Handlers

void TF_RFluxoCaixaDiarioRealizado::FormCreate(QObject *Sender)
{
    TF_Print_Form5::FormCreate(Sender);
    // The report statement starts closed; B_VisualizaClick opens it through openRelatorio once the
    // parameters are known.
    Relatorio->Q_Relatorio()->Close();
}

// Puts the inputs set here back to their defaults each time the window is shown, so entries from
// an earlier showing do not carry over. The local company list is closed and reopened first, which
// makes it read its rows again.
void TF_RFluxoCaixaDiarioRealizado::FormShow(QObject *Sender)
{
    TF_Print_Form5::FormShow(Sender);
    Q_EmpresaLocal->Close();
    Q_EmpresaLocal->Open();
    mmEmpresa->clear();
    lblEmpresa->setText(kTodas);
    DBLookupComboBox2->setKeyValue(0);
    const QDate today = QDate::currentDate();
    TavrinDateTimeEdit1->setDate(today);
    TavrinDateTimeEdit2->setDate(today);
    TavrinDateTimeEdit3->setDate(today);
    // The default period runs from today to 30 days later: shown on 1 March, it ends on 31 March.
    TavrinDateTimeEdit3->setDate(TavrinDateTimeEdit3->Date().addDays(30));
    TavrinRadioGroup1->setItemIndex(0);
    // Called directly so that the check box matches the layout even if the index was already 0 and
    // setting it changed nothing.
    TavrinRadioGroup1PropertiesChange(TavrinRadioGroup1);
    edEspecie->setText(QStringLiteral("0"));
    // Setting the text does not run the exit handler, so it is called here. With "0" it writes the
    // all-kinds caption without a database lookup, and Label9 must not stay empty because
    // B_VisualizaClick stops on an empty one.
    edEspecieExit(edEspecie);
}

void TF_RFluxoCaixaDiarioRealizado::FormKeyPress(QObject *Sender, QChar &Key)
{
    // Enter in the company memo starts a new line there; elsewhere it moves to the next control.
    if (Key == QLatin1Char('\r') && qobject_cast<QPlainTextEdit *>(focusWidget()))
        return;
    TF_Print_Form5::FormKeyPress(Sender, Key);
}

// F3 works as a click on the search button, so key and mouse share btnEmpresaClick. The key is
// cleared before the search opens, which makes the event filter swallow it.
void TF_RFluxoCaixaDiarioRealizado::mmEmpresaKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F3) {
        Key = 0;
        btnEmpresa->click();
    }
}

void TF_RFluxoCaixaDiarioRealizado::mmEmpresaExit(QObject *)
{
    // Blank lines and spaces count as no company, the same test B_VisualizaClick uses to choose
    // between all companies and the typed ones. Once something is typed the caption is emptied.
    lblEmpresa->setText(mmEmpresa->toPlainText().trimmed().isEmpty() ? kTodas : QString());
}

// Lets the user pick a company and adds it to the memo. Each pick goes on a line of its own, so
// repeated searches build up the list that B_VisualizaClick later reads line by line; a cancelled
// search leaves the memo as it was.
void TF_RFluxoCaixaDiarioRealizado::btnEmpresaClick(QObject *)
{
    mmEmpresa->setFocus();
    const QVariant chosen = F_PesquisaGlobal5->Open(reports::pesquisaEmpresaSql(), 1, 2, 3,
                                                    C_PesquisaGlobal5::pgWordSearch, QString());
    if (chosen.isNull())
        return;
    mmEmpresa->appendPlainText(chosen.toString());
    mmEmpresa->setFocus();
    // Filling the memo from code causes no focus-out, so the caption beside it is refreshed by
    // hand.
    mmEmpresaExit(mmEmpresa);
}

void TF_RFluxoCaixaDiarioRealizado::edEspecieKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F3) {
        Key = 0;
        SpeedButton2->click();
    }
}

// Turns the typed kind into the caption Label9. Zero, an empty field or text that is no number
// shows the all-kinds caption without a query; another number is looked up by codigo_especie. An
// empty caption is the mark of a refused kind, and B_VisualizaClick relies on it.
void TF_RFluxoCaixaDiarioRealizado::edEspecieExit(QObject *)
{
    bool isNumber = false;
    const qint64 code = edEspecie->text().toLongLong(&isNumber);
    if (!isNumber || code == 0) {
        Label9->setText(kTodasEspecies);
        return;
    }
    const QVariant descricao =
        BuscaCampo(QStringLiteral("ZELTO_FIN.Especie_Titulo"), QStringLiteral("Descricao"),
                   QStringLiteral("codigo_especie"), QString(), edEspecie->text());
    // A null result and an empty description end up as the same empty caption, so the single test
    // below covers both.
    Label9->setText(descricao.isNull() ? QString() : descricao.toString());
    if (Label9->text().isEmpty()) {
        // The focus goes back before the throw, since nothing after the throw runs and the user
        // has to correct the code here.
        edEspecie->setFocus();
        throw std::runtime_error(QStringLiteral("Espécie inválida !").toStdString());
    }
}

// Picks a kind through the search window. Unlike the company memo, the choice replaces the current
// text, because the field holds a single code; cancelling keeps the old one.
void TF_RFluxoCaixaDiarioRealizado::SpeedButton2Click(QObject *)
{
    edEspecie->setFocus();
    const QVariant chosen = F_PesquisaGlobal5->Open(
        reports::pesquisaEspecieSql(), 2, 1, 1, C_PesquisaGlobal5::pgWordSearch, QStringLiteral("Descrição"));
    if (chosen.isNull())
        return;
    edEspecie->setText(chosen.toString());
    // The text was set from code, so the exit handler is called to look up the description for the
    // new code.
    edEspecieExit(edEspecie);
}

// The analytic layout forces values by date on and locks the box. Going back to the synthetic
// layout unticks and unlocks it, so a tick made there before the switch is not restored.
void TF_RFluxoCaixaDiarioRealizado::TavrinRadioGroup1PropertiesChange(QObject *)
{
    const bool analitico = TavrinRadioGroup1->ItemIndex() != 0;
    cbVisualizaValoresPorData->setChecked(analitico);
    cbVisualizaValoresPorData->setEnabled(!analitico);
}

// Refuses a run whose period is incomplete or reversed. Each refusal shows its message, puts the
// focus on the field to correct and ends the run through ui::Abort, so the caller continues only
// with two valid dates in order.
void TF_RFluxoCaixaDiarioRealizado::checkPeriod()
{
    auto refuse = [](const QString &message, QWidget *focus) {
        ui::MessageDlg(message, ui::mtWarning, ui::mbOK);
        focus->setFocus();
        ui::Abort();
    };
    // A text that is no real date (31/02/2026) counts as no date.
    const QDate start = TavrinDateTimeEdit1->Date();
    const QDate end = TavrinDateTimeEdit3->Date();
    if (!start.isValid())
        refuse(QStringLiteral("ATENÇÃO: É necessário informar a data inicial"), TavrinDateTimeEdit1);
    if (!end.isValid())
        refuse(QStringLiteral("ATENÇÃO: É necessário informar a data final"), TavrinDateTimeEdit3);
    // Equal dates pass, which allows a period of a single day.
    if (end < start)
        refuse(QStringLiteral("ATENÇÃO: A data final deve ser maior ou igual a data inicial"),
               TavrinDateTimeEdit1);
}

// The one handler behind preview, print, export and the two file runs; Sender and the file name
// members decide the output. The order is fixed: validate, build the company filter, open the
// statement, apply the layout, then produce the output. A refusal on the way leaves through
// ui::Abort, and closeAtEnd still closes the statement.
void TF_RFluxoCaixaDiarioRealizado::B_VisualizaClick(QObject *Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    // The click guard took the focus away first; an unknown kind has just been refused there.
    if (Label9->text().isEmpty())
        ui::Abort();
    // Checked before any query is opened, so a wrong period costs no database work.
    checkPeriod();

    db::Query *relatorio = Relatorio->Q_Relatorio();
    // Whatever stops the run, the report statement does not stay open.
    struct CloseAtEnd
    {
        db::Query *q;
        // Being a destructor, it runs on a normal end as well as when ui::Abort or an error leaves
        // the method early. The output branches below therefore all work while the statement is
        // still open.
        ~CloseAtEnd() { q->Close(); }
    } closeAtEnd{relatorio};

    // A DBSync closes every data set of the connection, the local company list among them.
    if (!Q_EmpresaLocal->Active())
        Q_EmpresaLocal->Open();

    EmpresasCabecalho.clear();
    int accepted = 0;
    // Empties IN list 1 before the new codes go in; otherwise the companies of the previous run
    // would still be part of the filter.
    ApagaClausulaIn(1);
    if (!mmEmpresa->toPlainText().trimmed().isEmpty()) {
        // Tells the report statements to restrict themselves to the codes stored in list 1; the
        // value 0 in the other branch turns that restriction off.
        Empresa = 1;
        const QStringList lines = mmEmpresa->toPlainText().split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Blank lines between codes are skipped, so a trailing newline in the memo is not
            // reported as an unknown company.
            if (line.trimmed().isEmpty())
                continue;
            // The query is closed before its parameter changes and reopened after it, so that each
            // line is looked up with its own code.
            qryEmpresa->Close();
            qryEmpresa->ParamByName(QStringLiteral("codigo_empresa")).setAsString(line);
            qryEmpresa->Open();
            // One unknown code stops the whole run, even if the lines before it were found, so the
            // report never covers just part of the typed list.
            if (qryEmpresa->IsEmpty()) {
                qryEmpresa->Close();
                ui::MessageDlg(QStringLiteral("Empresa (") + line + QStringLiteral(") não cadastrada!"),
                               ui::mtError, ui::mbOK);
                mmEmpresa->setFocus();
                ui::Abort();
            }
            // The code is taken from the row found, not from the typed text, so the filter and the
            // header carry the number as the database has it.
            const int code = int(qryEmpresa->FieldByName(QStringLiteral("codigo_empresa")).AsInteger());
            GravaClausulaIn(1, code);
            if (!EmpresasCabecalho.isEmpty())
                EmpresasCabecalho += QStringLiteral(" - ");
            EmpresasCabecalho += QString::number(code);
            ++accepted;
        }
        // A single company is shown by name instead of by code. The name comes from the row the
        // last lookup left current, so this has to happen before qryEmpresa is closed. Accepted
        // lines are counted, so the same code typed twice gives "5 - 5" and not the name.
        if (accepted == 1)
            EmpresasCabecalho = qryEmpresa->FieldByName(QStringLiteral("razao_social")).AsString();
        qryEmpresa->Close();
    } else {
        Empresa = 0;
        EmpresasCabecalho = kTodas;
    }

    // A false result means there is nothing to print, so the run ends with a message instead of an
    // empty report.
    if (!Relatorio->openRelatorio()) {
        ui::MessageDlg(
            QStringLiteral("Não existem dados para serem impressos com os parâmetros informados.!"),
            ui::mtWarning, ui::mbOK);
        ui::Abort();
    }

    Relatorio->applyLayout(TavrinRadioGroup1->ItemIndex(), cbVisualizaValoresPorData->isChecked());

    report::TppReport *ppReport = Relatorio->ppReport();
    // The file runs also arrive with B_Visualiza as sender, so the two file names are tested
    // before the plain preview. Both are empty except while runToXlsx or runToPdf is running.
    if (Sender == B_Visualiza && !m_xlsxFile.isEmpty()) {
        reports::RFluxoCaixaPlanilha planilha(*Relatorio, *this, TavrinRadioGroup1->ItemIndex(),
                                              cbVisualizaValoresPorData->isChecked());
        // Here m_lastPages carries the writer's result back to runToXlsx, which returns it as its
        // sheet count.
        m_lastPages = planilha.WriteWorkbook(m_xlsxFile, m_xlsxWholePeriod);
    } else if (Sender == B_Exportar) {
        // The dialog offers the flat rows, the PDF and the report's own grid as a workbook.
        reports::RFluxoCaixaPlanilha planilha(*Relatorio, *this, TavrinRadioGroup1->ItemIndex(),
                                              cbVisualizaValoresPorData->isChecked());
        // Gets the open statement, the laid-out report and the workbook writer together, since the
        // user chooses the format only in the dialog.
        exportar_relatorio(relatorio, ppReport, 0, &planilha);
    } else if (Sender == B_Visualiza && !m_pdfFile.isEmpty()) {
        ppReport->DeviceType = QStringLiteral("PDFFile");
        ppReport->TextFileName = m_pdfFile;
        ppReport->ShowPrintDialog = false;
        ppReport->Print();
        // Reached only when Print returned without an exception; otherwise m_lastPages keeps the 0
        // that runToPdf gave it and the run counts as failed.
        m_lastPages = ppReport->PageCount();
    } else if (Sender == B_Visualiza) {
        ppReport->DeviceType = QStringLiteral("Screen");
        Preview(this, ppReport);
    } else {
        ppReport->DeviceType = QStringLiteral("Printer");
        ppReport->ShowPrintDialog = true;
        ppReport->Print();
    }
}

// Prints into a temporary file and moves it over the target at the very end, so a failed run
// leaves an existing report untouched. On each early return the temporary file's destructor
// removes what was written.
int TF_RFluxoCaixaDiarioRealizado::runToPdf(const QString &fileName)
{
    const QFileInfo target(fileName);
    // The file lies in the target's own directory, so the final rename stays within one file
    // system. For report.pdf the name is .report.pdf.XXXXXX.part, with the six X replaced by
    // characters that make it unique.
    QTemporaryFile partial(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX.part"));
    if (!partial.open()) {
        ui::dispatch(this, [&] {
            throw std::runtime_error(QStringLiteral("Não foi possível gravar em %1: %2")
                                         .arg(target.absolutePath(), partial.errorString())
                                         .toStdString());
        });
        return 0;
    }
    // Only the name is needed from here on: the report writes to that path itself. Closing does
    // not remove the file, that happens when partial is destroyed.
    partial.close();

    // Sends the handler into its PDF branch. The member is cleared right after the call, so the
    // next ordinary click opens the preview again.
    m_pdfFile = partial.fileName();
    // Reset first, so that a run which ends early reports 0 and not the count of an earlier one.
    m_lastPages = 0;
    const TNotifyEvent guarded = OnClick(B_Visualiza);
    ui::dispatch(B_Visualiza, [&] { guarded(B_Visualiza); });
    m_pdfFile.clear();
    const int pages = m_lastPages;
    m_lastPages = 0;
    if (pages <= 0)
        return 0;
    // The temporary file was made private; the report gets the permissions of the file it replaces,
    // or those a new file gets. (The pages reached the temporary path through a file that replaced
    // it, so its mode is set through the path.)
    struct stat replaced = {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &replaced) == 0) {
        // Keeps the permission bits and drops the file type and special bits that st_mode also
        // holds: 0100640 becomes 0640.
        mode = replaced.st_mode & 0777;
    } else {
        // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask
        // of 022 then gives 0666 & ~022 = 0644 for a new report.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(QFile::encodeName(partial.fileName()).constData(), mode);
    // rename() replaces the target in one step: a reader sees the old file or the whole new one.
    if (std::rename(QFile::encodeName(partial.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        ui::dispatch(this, [&] {
            throw std::runtime_error(
                QStringLiteral("Não foi possível gravar %1").arg(target.absoluteFilePath()).toStdString());
        });
        return 0;
    }
    // After the rename the temporary name no longer belongs to this run, so the destructor must
    // not try to remove it.
    partial.setAutoRemove(false);
    return pages;
}

// Steers the click handler as runToPdf does, but needs no temporary file here. A run that is
// refused or fails leaves m_lastPages at 0, which is then the return value.
int TF_RFluxoCaixaDiarioRealizado::runToXlsx(const QString &fileName, bool wholePeriod)
{
    // The workbook writer puts its file beside the target and renames it over the target only
    // once it has been read back whole.
    m_xlsxFile = QFileInfo(fileName).absoluteFilePath();
    // Read only while m_xlsxFile is set, so it needs no reset after the run.
    m_xlsxWholePeriod = wholePeriod;
    m_lastPages = 0;
    const TNotifyEvent guarded = OnClick(B_Visualiza);
    ui::dispatch(B_Visualiza, [&] { guarded(B_Visualiza); });
    m_xlsxFile.clear();
    const int sheets = m_lastPages;
    m_lastPages = 0;
    return sheets;
}

// ------------------------------------------------------------------------------------------------
// Values the report reads

int TF_RFluxoCaixaDiarioRealizado::layoutIndex() const
{
    return TavrinRadioGroup1->ItemIndex();
}

QString TF_RFluxoCaixaDiarioRealizado::layoutCaption() const
{
    return TavrinRadioGroup1->ItemIndex() == 0 ? QStringLiteral("Sintético") : QStringLiteral("Analítico");
}

qint64 TF_RFluxoCaixaDiarioRealizado::empresaLocal() const
{
    // A key that is empty or not a number converts to 0, the same value FormShow selects as the
    // default.
    return DBLookupComboBox2->KeyValue().toLongLong();
}

QString TF_RFluxoCaixaDiarioRealizado::empresaLocalText() const
{
    return DBLookupComboBox2->Text();
}

QDateTime TF_RFluxoCaixaDiarioRealizado::dataInicial() const
{
    return QDateTime(TavrinDateTimeEdit1->Date(), QTime(0, 0));
}

QDateTime TF_RFluxoCaixaDiarioRealizado::dataFinal() const
{
    // Like the start, the end of the period is given at midnight, so 31 March arrives as 31 March
    // 00:00, the beginning of that day.
    return QDateTime(TavrinDateTimeEdit3->Date(), QTime(0, 0));
}

QDateTime TF_RFluxoCaixaDiarioRealizado::dataBase() const
{
    return QDateTime(TavrinDateTimeEdit2->Date(), QTime(0, 0));
}

int TF_RFluxoCaixaDiarioRealizado::empresa() const
{
    // Holds the state of the last B_VisualizaClick, not of the memo: text typed since then shows
    // up only after the next run. The same goes for empresasCabecalho.
    return Empresa;
}

QString TF_RFluxoCaixaDiarioRealizado::especie() const
{
    return edEspecie->text();
}

QString TF_RFluxoCaixaDiarioRealizado::label9Caption() const
{
    return Label9->text();
}

QString TF_RFluxoCaixaDiarioRealizado::empresasCabecalho() const
{
    return EmpresasCabecalho;
}

bool TF_RFluxoCaixaDiarioRealizado::conferenciaSaldos() const
{
    return cbConferenciaSaldos->isChecked();
}

bool TF_RFluxoCaixaDiarioRealizado::graficoSaldo() const
{
    return cbGraficoSaldo->isChecked();
}

// Looks up a report text in the active language, using language 1 when no dispatcher is attached.
// A missing translation comes back empty and is replaced by the Portuguese text the caller
// supplied, so the report does not print a blank caption.
QString TF_RFluxoCaixaDiarioRealizado::reportText(const QString &key, const QString &portuguese) const
{
    const lang::Dispatcher *dispatcher = siLang_F_Print_Form5->dispatcher();
    const QString text = siLang_F_Print_Form5->text(key, lang::Translator::Property::Caption,
                                                    dispatcher ? dispatcher->ActiveLanguage() : 1);
    return text.isEmpty() ? portuguese : text;
}
