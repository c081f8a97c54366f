/*
 * Extends the single-form window with consultation buttons and with ordering by a clicked grid
 * title. The constructor appends the buttons to the tool bar that its base class has already
 * built, and bindTitleClick connects a grid so that its title clicks reach CliqueTitulo. That
 * method edits the query's own text around two marker comments, so the text left by one click is
 * what the next click starts from.
 */
#include "forms/C_Consult_Form5.h"

#include "platform/db/Query.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui_db/DBGrid.h"
#include "platform/ui_db/GridColumn.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

namespace {

// SQL comments, so the database ignores them while CliqueTitulo finds its place by the order
// marker. The search is exact and case-sensitive: a statement that spells that marker differently
// is treated as having none.
const QString kWhereAnchor = QStringLiteral("/* Clausula WHERE */");
const QString kOrderAnchor = QStringLiteral("/* Clausula ORDER BY */");

QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    form5::styleToolButton(button);
    bar->addWidget(button);
    return button;
}

} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setCaption(QStringLiteral("F_Consult_Form5"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::NoFrame);
    ToolButton1->setFixedSize(8, 26);
    ToolBar1->addWidget(ToolButton1);
    B_Localiza = addToolButton(ToolBar1, "B_Localiza", QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"));
    b_detalhe = addToolButton(ToolBar1, "b_detalhe", QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = addToolButton(ToolBar1, "b_imprime", QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = addToolButton(ToolBar1, "b_grafico", QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"));
    // A tool bar shows a widget through the action it made for it, so the action has to be hidden;
    // hiding the button itself would not last.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == b_grafico)
            a->setVisible(false);

    ui::bind(B_Localiza, &QToolButton::clicked, this, &TF_Consult_Form5::B_LocalizaClick);

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

QPrintDialog *TF_Consult_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        // The printer is made first because the dialog works on it. Later calls return the same
        // dialog and printer.
        m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(const ui::TColumn &Column)
{
    ui::ScopedWaitCursor wait;
    db::Query *query = ui::gridQuery(Column.Grid);
    QStringList lines = query->SQL().lines();
    int anchor = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(kOrderAnchor))
            anchor = i;
    // An anchor on the first line does not count: the statement itself starts there.
    if (anchor > 0)
        lines.erase(lines.begin() + anchor, lines.end());
    else
        lines << kWhereAnchor;
    QString name = Column.FieldName;
    // Doubles embedded quotes so that the name stays one quoted identifier: A"B is written as
    // "A""B".
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    lines << kOrderAnchor << QStringLiteral("ORDER BY \"%1\"").arg(name);
    query->SQL().Assign(lines); // closes the query
    query->Open();
}

void TF_Consult_Form5::bindTitleClick(ui::TDBGrid *grid)
{
    connect(grid, &ui::TDBGrid::titleClicked, this, [this, grid](int column) {
        ui::dispatch(grid, [&] { CliqueTitulo(ui::gridColumn(grid, column)); });
    });
}
