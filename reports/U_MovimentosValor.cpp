/*
 * Turns one clicked report amount into a window that shows where it comes from, either as a list
 * of rows or as the written-out make-up of a closing balance. The constructor builds the widgets
 * and the translation table once, and Abre then fills them for a given cell. For a list, Abre puts
 * the statement chosen for the cell into Q_Movimentos, opens it, labels its fields and has
 * showTotal add up the rows. The total stays in m_total, which the bank levels then use to work
 * out the balance at the end of the day. A closing balance opens no query and takes m_total from
 * the explanation instead.
 */
#include "reports/U_MovimentosValor.h"

#include "forms/C_Print_Form5.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/lang/Dispatcher.h"
#include "platform/lang/Translator.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui_db/DBGrid.h"
#include "platform/ui_db/GridColumn.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The part after the semicolon puts negative amounts in parentheses instead of giving them a minus
// sign. Abre undoes this notation when it reads a printed balance back, so a change here must be
// matched there.
const QString kAmountFormat = QStringLiteral("#,0.00;(#,0.00)");

// The fields of both lists, with the entry of their caption in the translation table.
const struct
{
    // Must equal a column name of the opened statement, since labelFields looks it up with
    // FindField; a name that the statement does not return is passed over.
    const char *field;
    // Must equal a key registered with addCaption in the constructor, because tr3 looks the text
    // up by it.
    const char *entry;
} kFields[] = {
    {"DATA", "colData"},
    {"CONTA", "colConta"},
    {"ORIGEM", "colOrigem"},
    {"DOCUMENTO", "colDocumento"},
    {"CONTRAPARTIDA", "colContrapartida"},
    {"TIPO", "colTipo"},
    {"GRUPO", "colGrupo"},
    {"EMPENHO", "colEmpenho"},
    {"ESPECIE", "colEspecie"},
    {"VALOR", "colValor"},
};

QString money(report::Amount a)
{
    return report::formatAmount(a, kAmountFormat);
}

// The day order is fixed and does not follow the active language. An invalid date gives an empty
// string.
QString day(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// The base class supplies ToolBar1, ClientArea() and the standard buttons, so they exist before
// this body runs. No data is read here; the query stays closed until Abre gives it a statement.
TF_MovimentosValor::TF_MovimentosValor(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_MovimentosValor"));
    setCaption(QStringLiteral("Movimentos deste valor"));

    // Nothing to search, detail, print or chart here: the rows go out through "&Exportar".
    for (QAction *a : ToolBar1->actions()) {
        // A widget placed in a QToolBar is shown and hidden through its action, so each action is
        // matched to its widget and the action is switched off rather than the button.
        QWidget *w = ToolBar1->widgetForAction(a);
        if (w == B_Localiza || w == b_detalhe || w == b_imprime || w == b_grafico)
            a->setVisible(false);
    }
    B_Exportar = new QToolButton(ToolBar1);
    B_Exportar->setObjectName(QStringLiteral("B_Exportar"));
    B_Exportar->setText(QStringLiteral("&Exportar"));
    B_Exportar->setToolTip(QStringLiteral("Exportar os movimentos"));
    B_Exportar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    form5::styleToolButton(B_Exportar);
    ToolBar1->addWidget(B_Exportar);

    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(8, 6, 8, 6);
    lblDescricao = new QLabel(ClientArea());
    lblDescricao->setObjectName(QStringLiteral("lblDescricao"));
    lblDescricao->setWordWrap(true);
    QFont bold = lblDescricao->font();
    bold.setBold(true);
    lblDescricao->setFont(bold);
    layout->addWidget(lblDescricao);

    Q_Movimentos = new db::Query(this);
    Q_Movimentos->setObjectName(QStringLiteral("Q_Movimentos"));
    Q_Movimentos->setDatabaseName(QStringLiteral("Data_Base"));
    DBGrid1 = new ui::TDBGrid(ClientArea());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetTitleBold(true);
    // The grid is tied to the query once. Abre later changes the text of this same query, so the
    // link holds for whichever statement is run.
    DBGrid1->SetDataSet(Q_Movimentos);
    layout->addWidget(DBGrid1, 1);

    lblComposicao = new QLabel(ClientArea());
    lblComposicao->setObjectName(QStringLiteral("lblComposicao"));
    // Plain text keeps the runs of spaces that align the columns; text taken for rich text would
    // have them collapsed.
    lblComposicao->setTextFormat(Qt::PlainText);
    QFont fixed = lblComposicao->font();
    // The make-up is aligned by padding with spaces, which lines up only when every character has
    // the same width.
    fixed.setFamily(QStringLiteral("DejaVu Sans Mono"));
    lblComposicao->setFont(fixed);
    lblComposicao->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // This label and the grid have the same stretch and take the same place in the window: Abre
    // shows the label and hides the grid for a closing balance.
    lblComposicao->hide();
    layout->addWidget(lblComposicao, 1);

    lblTotal = new QLabel(ClientArea());
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setFont(bold);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(lblTotal);

    siLang_F_MovimentosValor = new lang::Translator(this);
    siLang_F_MovimentosValor->setObjectName(QStringLiteral("siLang_F_MovimentosValor"));
    lang::Translator *t = siLang_F_MovimentosValor;
    // Each entry carries its texts in a fixed language order, Portuguese, Spanish, English, and
    // new entries must keep it. The empty component name stands for the window's own caption.
    t->addCaption(QString(),
                  {QStringLiteral("Movimentos deste valor"), QStringLiteral("Movimientos de este valor"),
                   QStringLiteral("Movements behind this amount")});
    t->addCaption(QStringLiteral("B_Exportar"),
                  {QStringLiteral("&Exportar"), QStringLiteral("&Exportar"), QStringLiteral("E&xport")});
    t->addHint(QStringLiteral("B_Exportar"),
               {QStringLiteral("Exportar os movimentos"), QStringLiteral("Exportar los movimientos"),
                QStringLiteral("Export the movements")});
    t->addCaption(QStringLiteral("B_Sair"),
                  {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    t->addHint(QStringLiteral("B_Sair"),
               {QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
                QStringLiteral("Close the window")});
    // Texts composed at run time: entries that name no component, read through tr3().
    t->addCaption(QStringLiteral("colData"),
                  {QStringLiteral("Data"), QStringLiteral("Fecha"), QStringLiteral("Date")});
    t->addCaption(QStringLiteral("colConta"),
                  {QStringLiteral("Conta"), QStringLiteral("Cuenta"), QStringLiteral("Account")});
    t->addCaption(QStringLiteral("colOrigem"),
                  {QStringLiteral("Origem"), QStringLiteral("Origen"), QStringLiteral("Origin")});
    t->addCaption(QStringLiteral("colDocumento"),
                  {QStringLiteral("Documento"), QStringLiteral("Documento"), QStringLiteral("Document")});
    t->addCaption(
        QStringLiteral("colContrapartida"),
        {QStringLiteral("Contrapartida"), QStringLiteral("Contrapartida"), QStringLiteral("Counterpart")});
    t->addCaption(QStringLiteral("colTipo"),
                  {QStringLiteral("Tipo"), QStringLiteral("Tipo"), QStringLiteral("Type")});
    t->addCaption(QStringLiteral("colGrupo"),
                  {QStringLiteral("Grupo de empenho"), QStringLiteral("Grupo de compromiso"),
                   QStringLiteral("Commitment group")});
    t->addCaption(QStringLiteral("colEmpenho"),
                  {QStringLiteral("Empenho"), QStringLiteral("Compromiso"), QStringLiteral("Commitment")});
    t->addCaption(QStringLiteral("colEspecie"),
                  {QStringLiteral("Espécie"), QStringLiteral("Especie"), QStringLiteral("Kind")});
    t->addCaption(QStringLiteral("colValor"),
                  {QStringLiteral("Valor"), QStringLiteral("Valor"), QStringLiteral("Amount")});
    // The numbered markers are filled with arg() after translation, so every language must keep
    // the same markers, though their order in the sentence may differ.
    t->addCaption(QStringLiteral("msgValor"),
                  {QStringLiteral("Valor no relatório: %1"), QStringLiteral("Valor en el informe: %1"),
                   QStringLiteral("Amount in the report: %1")});
    t->addCaption(QStringLiteral("msgTotal"),
                  {QStringLiteral("Total dos movimentos: %1 (%2 movimentos)"),
                   QStringLiteral("Total de los movimientos: %1 (%2 movimientos)"),
                   QStringLiteral("Total of the movements: %1 (%2 movements)")});
    t->addCaption(QStringLiteral("msgTotalBanco"), {QStringLiteral("Lançamentos: %1 (%2 lançamentos)"),
                                                    QStringLiteral("Asientos: %1 (%2 asientos)"),
                                                    QStringLiteral("Bank lines: %1 (%2 lines)")});
    t->addCaption(QStringLiteral("msgPeriodo"), {QStringLiteral("de %1 a %2"), QStringLiteral("del %1 al %2"),
                                                 QStringLiteral("from %1 to %2")});
    t->addCaption(QStringLiteral("msgTodasContas"),
                  {QStringLiteral("Todas as contas do bloco"), QStringLiteral("Todas las cuentas del bloque"),
                   QStringLiteral("Every account of the block")});
    t->addCaption(
        QStringLiteral("msgSaldoInicio"),
        {QStringLiteral("Saldo no início do dia: %1; saldo no fim do dia: %2 (início + lançamentos)"),
         QStringLiteral("Saldo al inicio del día: %1; saldo al final del día: %2 (inicio + asientos)"),
         QStringLiteral("Balance at the start of the day: %1; at its end: %2 (start + bank lines)")});
    t->addCaption(
        QStringLiteral("msgSaldosBloco"),
        {QStringLiteral("Soma dos saldos no início de cada dia: %1; lançamentos do período abaixo"),
         QStringLiteral("Suma de los saldos al inicio de cada día: %1; asientos del período abajo"),
         QStringLiteral("Sum of the balances at the start of each day: %1; the period's bank lines below")});
    t->addCaption(QStringLiteral("msgSaldoFinal"),
                  {QStringLiteral("Saldo Final %1 = saldo dos bancos + movimentos de cada tipo"),
                   QStringLiteral("Saldo Final %1 = saldo de los bancos + movimientos de cada tipo"),
                   QStringLiteral("Saldo Final %1 = bank balance + movements of each type")});
    t->addCaption(QStringLiteral("msgSaldoBancos"),
                  {QStringLiteral("Saldo dos bancos"), QStringLiteral("Saldo de los bancos"),
                   QStringLiteral("Bank balance")});
    t->addCaption(QStringLiteral("msgSoma"),
                  {QStringLiteral("Soma"), QStringLiteral("Suma"), QStringLiteral("Sum")});

    // The captions are set again after CliqueTitulo has dealt with the clicked column. The total
    // is left as it is, because a new order does not change which rows are listed.
    connect(DBGrid1, &ui::TDBGrid::titleClicked, this, [this](int column) {
        ui::dispatch(DBGrid1, [&] {
            CliqueTitulo(ui::gridColumn(DBGrid1, column));
            labelFields();
        });
    });
    ui::bind(B_Exportar, &QToolButton::clicked, this, &TF_MovimentosValor::B_ExportarClick);
    resize(900, 480);
}

// The widgets, the query and the translator all have a Qt parent, which deletes them, so there is
// nothing to release by hand.
TF_MovimentosValor::~TF_MovimentosValor() = default;

// Looks the entry up in the active language, or in language 1 when no dispatcher is attached. An
// entry that is empty in the active language also falls back to language 1, so an untranslated
// text still appears.
QString TF_MovimentosValor::tr3(const char *entry) const
{
    const lang::Dispatcher *d = siLang_F_MovimentosValor->dispatcher();
    const int language = d ? d->ActiveLanguage() : 1;
    QString text =
        siLang_F_MovimentosValor->text(QLatin1String(entry), lang::Translator::Property::Caption, language);
    if (text.isEmpty())
        text = siLang_F_MovimentosValor->text(QLatin1String(entry), lang::Translator::Property::Caption, 1);
    return text;
}

// Gives the result's fields their translated titles. It needs an open query, as the fields are
// looked up in the current result, and does nothing otherwise.
void TF_MovimentosValor::labelFields()
{
    if (!Q_Movimentos->Active())
        return;
    for (const auto &f : kFields)
        if (db::Field *field = Q_Movimentos->FindField(QLatin1String(f.field)))
            field->setDisplayLabel(tr3(f.entry));
    // The grid reads the captions when it is drawn.
    DBGrid1->horizontalHeader()->viewport()->update();
}

// Walks the whole open result to add up VALOR and leaves the cursor on the first row. Abre must
// have opened the query and set the "movimentos" property beforehand.
void TF_MovimentosValor::showTotal()
{
    // Starts from zero so that a second call does not add to the earlier total.
    m_total = {};
    int count = 0;
    for (Q_Movimentos->First(); !Q_Movimentos->Eof(); Q_Movimentos->Next()) {
        if (const auto a =
                report::Amount::fromVariant(Q_Movimentos->FieldByName(QStringLiteral("VALOR")).AsVariant()))
            m_total += *a;
        // Rows are counted even when VALOR gives no amount: rows of 10.00, no amount and -4.00
        // show a total of 6.00 and a count of 3.
        ++count;
    }
    Q_Movimentos->First();
    // Abre stores the kind of list on the label. A property that was never set reads as false and
    // selects the wording for bank lines.
    const bool bank = !lblTotal->property("movimentos").toBool();
    lblTotal->setText(tr3(bank ? "msgTotalBanco" : "msgTotal").arg(money(m_total)).arg(count));
}

void TF_MovimentosValor::Abre(const reports::CashFlowCell &cell, const reports::ReportParameters &p,
                              const QString &valor)
{
    ui::ScopedWaitCursor wait;
    const QDate first = cell.firstDay(p.dataInicial);
    const QDate last = cell.lastDay(p.dataInicial);
    // A column above 0 stands for a single day, so one date is enough; otherwise the text gives
    // the range from the first to the last day of the cell.
    const QString when = cell.column > 0 ? day(first) : tr3("msgPeriodo").arg(day(first), day(last));
    QStringList what;
    // Null and blank values are left out, so the joined path has no empty steps between its
    // separators.
    const auto add = [&what](const QVariant &v) {
        if (!v.isNull() && !v.toString().trimmed().isEmpty())
            what << v.toString().trimmed();
    };
    using L = reports::CashFlowCell;
    // The finer the level, the more steps the path gets: a type gives one name, an origin two, a
    // commitment group three and a line four. The cases must stay in step with the levels of
    // CashFlowCell, as there is no default.
    switch (cell.level) {
    case L::Line:
        add(cell.row.value(QStringLiteral("DESCRICAO_TIPO")));
        add(cell.row.value(QStringLiteral("ORIGEM")));
        add(cell.row.value(QStringLiteral("DESCRICAO_GRUPO")));
        add(cell.row.value(QStringLiteral("DESCRICAO")));
        break;
    case L::CommitmentGroup:
        add(cell.row.value(QStringLiteral("DESCRICAO_TIPO")));
        add(cell.row.value(QStringLiteral("ORIGEM")));
        add(cell.row.value(QStringLiteral("DESCRICAO_GRUPO")));
        break;
    case L::Origin:
        add(cell.row.value(QStringLiteral("DESCRICAO_TIPO")));
        add(cell.row.value(QStringLiteral("ORIGEM")));
        break;
    case L::Type:
        add(cell.row.value(QStringLiteral("DESCRICAO_TIPO")));
        break;
    case L::BankLine:
        add(cell.row.value(QStringLiteral("NUMERO_CONTA")));
        add(cell.row.value(QStringLiteral("DESCRICAO")));
        break;
    case L::BankSummary:
        what << tr3("msgTodasContas");
        break;
    case L::ClosingBalance:
        what << QStringLiteral("Saldo Final");
        break;
    }
    what << when;
    QString header = what.join(QStringLiteral(" › "));
    // An empty printed amount is shown as a formatted zero.
    header += QLatin1Char('\n') + tr3("msgValor").arg(valor.isEmpty() ? money({}) : valor);

    if (cell.level == L::ClosingBalance) {
        // Not a list: the sum's make-up.
        const reports::ClosingExplanation e = reports::explainClosing(cell, p);
        QStringList lines;
        const auto line = [&lines](const QString &label, report::Amount a) {
            // The label is padded to 28 characters and the amount to 18, which gives the 46 of the
            // dashed rule below. A longer label is not cut and pushes its amount to the right.
            lines << label.leftJustified(28, QLatin1Char(' ')) +
                         money(a).rightJustified(18, QLatin1Char(' '));
        };
        line(tr3("msgSaldoBancos"), e.bancos);
        for (const auto &t : e.tipos)
            line(QStringLiteral("+ ") + t.first, t.second);
        lines << QString(46, QLatin1Char('-'));
        line(QStringLiteral("= ") + tr3("msgSoma"), e.total);
        // Total() thus returns the explained sum in this mode too, although no rows were added up.
        m_total = e.total;
        lblDescricao->setText(header + QLatin1Char('\n') + tr3("msgSaldoFinal").arg(when));
        lblComposicao->setText(lines.join(QLatin1Char('\n')));
        lblComposicao->show();
        DBGrid1->hide();
        lblTotal->clear();
        // There are no rows to export here, so the button goes, again through its toolbar action.
        for (QAction *a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == B_Exportar)
                a->setVisible(false);
        return;
    }

    const reports::BoundStatement s =
        cell.isMovement() ? reports::movementStatement(cell, p) : reports::bankLineStatement(cell, p);
    // Has to be set before showTotal runs, which picks its wording from it.
    lblTotal->setProperty("movimentos", cell.isMovement());
    // The order matters: the old result is closed, the new text is set, its parameters are filled
    // by name, and only then is the query opened.
    Q_Movimentos->Close();
    // The ordering is appended to the statement, so s.sql must not end with an ORDER BY or a
    // semicolon of its own. Rows start out by date and, within a date, by document.
    Q_Movimentos->SQL().setText(s.sql +
                                QStringLiteral("\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY "
                                               "\"DATA\", \"DOCUMENTO\""));
    for (const auto &[name, value] : s.params)
        Q_Movimentos->ParamByName(name).setValue(value);
    Q_Movimentos->Open();
    labelFields();
    // Comes after Open and before the balance below, which adds m_total to the opening amount.
    showTotal();
    // A bank cell prints a balance, not the sum of the listed lines, so the two figures differ and
    // the header explains how they relate.
    if (cell.level == L::BankLine || cell.level == L::BankSummary) {
        const QString clicked = valor.isEmpty() ? money({}) : valor;
        if (cell.column > 0) {
            // The balance at the start of the day and, with the day's lines, at its end.
            const std::optional<report::Amount> start =
                report::Amount::fromVariant(QString(clicked)
                                                .remove(QLatin1Char('.'))
                                                .replace(QLatin1Char(','), QLatin1Char('.'))
                                                .replace(QLatin1Char('('), QLatin1Char('-'))
                                                .remove(QLatin1Char(')')));
            // Text that cannot be read as an amount counts as an opening balance of zero.
            report::Amount end = start.value_or(report::Amount{});
            end += m_total;
            header += QLatin1Char('\n') + tr3("msgSaldoInicio").arg(clicked, money(end));
        } else {
            // Here the printed figure adds up the opening balances of several days, so adding the
            // lines to it would give no meaningful closing balance and none is shown.
            header += QLatin1Char('\n') + tr3("msgSaldosBloco").arg(clicked);
        }
    }
    // Set last, since the bank levels add their explanation to the header after the rows have been
    // totalled.
    lblDescricao->setText(header);
}

// Exports the current result of Q_Movimentos with all its fields. The helper form belongs to this
// method and is destroyed when it returns.
void TF_MovimentosValor::B_ExportarClick(QObject *)
{
    // The export dialog works through a report window's export routines; a hidden one serves here.
    std::unique_ptr<TF_Print_Form5> exporter(ui::Application::instance()->CreateForm<TF_Print_Form5>());
    exporter->exportar_relatorio(Q_Movimentos, nullptr, Q_Movimentos->FieldCount());
}
