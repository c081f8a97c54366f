/*
 * Runs a query the caller has prepared and lets the user pick one of its rows in a modal window,
 * optionally narrowed by a typed word. Open drives it: it opens Query, waits in ShowModal, copies
 * the chosen row into Results and returns one column of it, after which GetResults gives the
 * others. The statement, WordSearch and ResultField must be set before Open. Buttons, menus and
 * keys meet in three handlers, for accepting, cancelling and searching again, while a click on a
 * column title rewrites the statement's order by and reopens Query.
 */
#include "lookup/C_PesquisaGlobal.h"

#include "lookup/LookupResult.h"
#include "lookup/LookupSearch.h"
#include "lookup/SearchWindow.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/DBGrid.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

// Set when the library creates its shared objects and cleared just before the window is destroyed,
// so it is null before loading and after LibExit.
TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

namespace {

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, int icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(lookup::SearchWindow::icon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // A click must not move the focus, because DoKeyPress decides by the focused widget what Enter
    // does.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QRadioButton *radio(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    // Radio buttons with the same parent exclude each other in Qt, so sharing Panel1 is what keeps
    // a single search mode checked.
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(name);
    r->setToolTip(hint);
    return r;
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setCaption(QStringLiteral("Pesquisa "));
    resize(426, 336);

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(30);
    QPalette white = ToolBar1->palette();
    white.setColor(QPalette::Window, Qt::white);
    ToolBar1->setPalette(white);
    ToolBar1->setAutoFillBackground(true);
    B_OK = toolButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), lookup::SearchWindow::IconOk);
    B_Cancela = toolButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                           lookup::SearchWindow::IconCancel);
    B_Tabela = toolButton(ToolBar1, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"),
                          lookup::SearchWindow::IconTable);
    B_Tabela->hide();
    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    bar->addWidget(B_OK);
    bar->addWidget(B_Cancela);
    auto *separator = new QFrame(ToolBar1);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    bar->addWidget(separator);
    bar->addWidget(B_Tabela);
    bar->addStretch(1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(58);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(6, 4, 110, 18);
    RadioConteudo = radio(Panel1, QStringLiteral("RadioConteudo"), QStringLiteral("Conteúdo"),
                          QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioConteudo->setChecked(true);
    RadioIniciado = radio(Panel1, QStringLiteral("RadioIniciado"), QStringLiteral("Iniciado por"),
                          QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioFinalizado = radio(Panel1, QStringLiteral("RadioFinalizado"), QStringLiteral("Finalizado por"),
                            QStringLiteral("Considera o final do campo para executar a pesquisa"));
    // Panel1 has no layout, so positions are fixed pixels: both rows end at x = 418 (308 + 110 and
    // 312 + 106), inside the form's starting width of 426.
    RadioConteudo->setGeometry(118, 4, 90, 18);
    RadioIniciado->setGeometry(210, 4, 95, 18);
    RadioFinalizado->setGeometry(308, 4, 110, 18);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(6, 30, 300, 22);
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(lookup::SearchWindow::icon(lookup::SearchWindow::IconFind));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setGeometry(312, 29, 106, 24);

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QStringLiteral("Data_Base"));
    DataSource1 = new db::QueryModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    DBGrid1 = new ui::TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetTitleBold(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    // The grid's menu: its short-cuts act only while the grid has the focus.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = new QAction(QStringLiteral("&Pesquisar"), DBGrid1);
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    Pesquisar1->setShortcutContext(Qt::WidgetShortcut);
    // The text after the tab is only displayed in the menu's short-cut column; Enter itself
    // reaches this action through DoKeyPress.
    OK1 = new QAction(QStringLiteral("OK\tEnter"), DBGrid1);
    OK1->setObjectName(QStringLiteral("OK1"));
    Cancela1 = new QAction(QStringLiteral("Cancela"), DBGrid1);
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancela1->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu1->addAction(Pesquisar1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(OK1);
    PopupMenu1->addAction(Cancela1);
    // A Qt::WidgetShortcut works only on a widget the action was added to, so being in the popup
    // menu alone would leave F3 and Escape dead in the grid.
    DBGrid1->addAction(Pesquisar1);
    DBGrid1->addAction(Cancela1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->mapToGlobal(at)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Pesquisar2 = new QAction(QStringLiteral("&Localizar\tEnter"), this);
    Pesquisar2->setObjectName(QStringLiteral("Pesquisar2"));
    PopupMenu2->addAction(Pesquisar2);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint &at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });

    ui::bind(B_OK, &QToolButton::clicked, this, &TF_PesquisaGlobal::B_OKClick);
    ui::bind(OK1, &QAction::triggered, this, &TF_PesquisaGlobal::B_OKClick);
    ui::bind(DBGrid1, &ui::TDBGrid::dblClick, this, &TF_PesquisaGlobal::B_OKClick);
    ui::bind(B_Cancela, &QToolButton::clicked, this, &TF_PesquisaGlobal::B_CancelaClick);
    ui::bind(Cancela1, &QAction::triggered, this, &TF_PesquisaGlobal::B_CancelaClick);
    ui::bind(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal::B_PesquisaClick);
    ui::bind(Pesquisar1, &QAction::triggered, this, &TF_PesquisaGlobal::B_PesquisaClick);
    // Enter in the search panel comes through here. Moving the focus to the grid afterwards makes
    // a second Enter accept the selected row; the button and F3 search without this move. If the
    // search throws, the focus stays where it was.
    ui::bind(Pesquisar2, &QAction::triggered, this, std::function<void()>([this] {
                 B_PesquisaClick(Pesquisar2);
                 DBGrid1->setFocus();
             }));
    connect(DBGrid1, &ui::TDBGrid::titleClicked, this,
            [this](int column) { ui::dispatch(DBGrid1, [&] { OrdenaColuna(DBGrid1, column); }); });
    connect(Query, &db::Query::opened, this, [this] { lookup::selectFirstRow(DBGrid1); });
    setKeyPreview(true);

    // With no screen the position is left alone. On a free area of 1920 x 1080 at the origin, a
    // 426 x 336 window lands at (747, 372).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

void TF_PesquisaGlobal::fillParameter()
{
    // For "caixa" the pattern is %CAIXA%, CAIXA% or %CAIXA, by mode. The text is upper-cased, so
    // the statement has to compare its WordSearch parameter with upper-case data.
    const QString typed = lookup::trimBlanks(Word_Search->text().toUpper());
    QString pattern = QLatin1Char('%') + typed + QLatin1Char('%');
    if (RadioIniciado->isChecked())
        pattern = typed + QLatin1Char('%');
    else if (RadioFinalizado->isChecked())
        pattern = QLatin1Char('%') + typed;
    Query->ParamByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

QVariant TF_PesquisaGlobal::Open()
{
    // Declared first, hence destroyed last: the cells are copied and the return value is built
    // before it goes.
    lookup::QueryCloser closer(Query);
    // The show steps run before the window shows, so that a rejected statement reaches the
    // caller instead of a window without rows.
    Pesquisar1->setEnabled(WordSearch);
    // The word starts empty in each call, while the search mode stays as last left. The first
    // pattern is therefore %% or a single %, which does not narrow the listing.
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch)
        fillParameter();
    Query->Close();
    {
        // The inner block ends the wait cursor before the window shows; declared one level up, it
        // would last through ShowModal.
        lookup::WaitCursor wait;
        Query->Open();
    }
    lookup::checkResultField(*Query, ResultField);

    // A cancelled call returns an empty value and leaves Results as an earlier accepted call
    // filled it, so GetResults belongs only after an accepted one.
    if (ShowModal() != ui::mrOk)
        return {};
    const int row = lookup::currentRow(*Query, DBGrid1);
    QVariantList values;
    // Without a current row, Results still gets one empty value per column, so GetResults accepts
    // the same indexes as for a real row.
    for (int c = 0; c < Query->FieldCount(); ++c)
        values << (row < 0 ? QVariant() : Query->cell(row, c));
    Results = values;
    // ResultField counts from 1: with 2, the second column, values[1], is returned.
    return values.value(ResultField - 1);
}

// The index counts from 1, so three columns allow 1 to 3. Before the first accepted Open, Results
// is empty and any index throws.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    if (index < 1 || index > Results.size())
        throw std::out_of_range(QStringLiteral("Índice de resultado %1 fora das colunas (1 a %2).")
                                    .arg(index)
                                    .arg(Results.size())
                                    .toStdString());
    return Results.at(index - 1);
}

void TF_PesquisaGlobal::DoShow()
{
    if (WordSearch)
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DoKeyPress(QChar &key)
{
    if (key != QChar(0x0D))
        return;
    QWidget *focus = QApplication::focusWidget();
    // isAncestorOf is true for the widgets inside Panel1, not for the panel itself. With the focus
    // anywhere else than there or in the grid, Enter passes on unchanged.
    if (focus && Panel1->isAncestorOf(focus)) {
        key = QChar(0);
        Pesquisar2->trigger();
    } else if (focus == DBGrid1) {
        key = QChar(0);
        OK1->trigger();
    }
}

void TF_PesquisaGlobal::B_OKClick(QObject *)
{
    setModalResult(ui::mrOk);
}

void TF_PesquisaGlobal::B_CancelaClick(QObject *)
{
    setModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    // A statement used without a search word need not have the WordSearch parameter that
    // fillParameter looks up. Otherwise the current statement runs again, so an order chosen by a
    // title click survives a new search.
    if (!WordSearch)
        return;
    lookup::WaitCursor wait;
    fillParameter();
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::OrdenaColuna(ui::TDBGrid *grid, int column)
{
    lookup::WaitCursor wait;
    if (grid->model() != DataSource1 || column < 0 || column >= Query->FieldCount())
        return;
    // Values are kept by name because the statement is replaced below; they are put back into
    // whichever parameters of those names the new text has.
    QList<QPair<QString, QVariant>> kept;
    for (int i = 0; i < Query->ParamCount(); ++i)
        kept << qMakePair(Query->Params(i).Name(), Query->Params(i).Value());

    const QStringList previous = Query->SQL().lines();
    const QString text = previous.join(QLatin1Char('\n')) + QLatin1Char('\n');
    const lookup::StatementSplit split = lookup::splitTopLevel(text);
    // For the lines "select A" and "from T" the text has 16 characters with its added breaks, so
    // end is 15, the index of the last break.
    const int end = int(text.size()) - 1; // less the final line break
    QString head = text, wherePart, orderPart;
    if (split.where >= 0) {
        head = text.left(split.where);
        // Six characters cover the word where and one blank, leaving only the condition, up to the
        // order by or the end.
        const int from = split.where + 6;
        wherePart = text.mid(from, (split.orderBy >= 0 ? split.orderBy : end) - from);
    } else if (split.orderBy >= 0) {
        head = text.left(split.orderBy);
    }
    if (split.orderBy >= 0)
        orderPart = text.mid(split.orderByEnd + 1, end - split.orderByEnd - 1);

    QString statement = head;
    if (!wherePart.trimmed().isEmpty())
        statement += QStringLiteral(" where ") + wherePart.trimmed();
    const QString quoted = lookup::quotedName(Query->Fields(column).FieldName());
    // The statement itself remembers the direction: a first click on a column appends ASC with its
    // marker, a second finds that text and appends DESC, a third gives ASC again. Another column
    // starts at ASC. The searched text must match, blank for blank, what is appended below.
    const QString direction =
        text.contains(QStringLiteral(" order by ") + quoted + QStringLiteral(" ASC /* ORDER ASC */"))
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    if (orderPart != quoted)
        statement += QStringLiteral(" order by ") + quoted + direction;

    Query->SQL().Assign({statement});
    for (const auto &[name, value] : kept)
        if (db::Param *p = Query->FindParam(name))
            p->setValue(value);
    // If the new statement fails, the user is told, then the old text and its parameter values
    // come back and the query is reopened, so the grid has its rows again before ui::Abort is
    // called.
    try {
        Query->Close();
        Query->Open();
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Erro no filtro!"), ui::mtError, ui::mbOK);
        Query->SQL().Assign(previous);
        for (const auto &[name, value] : kept)
            if (db::Param *p = Query->FindParam(name))
                p->setValue(value);
        Query->Close();
        Query->Open();
        ui::Abort();
    }
}
