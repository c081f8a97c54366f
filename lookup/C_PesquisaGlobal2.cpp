/*
 * Runs a modal single-choice lookup over a caller's SELECT. Open wraps the statement as an inline
 * view followed by two anchor lines, opens it, prepares the search panel for the chosen style and
 * shows the window. A search rewrites the condition and a title click rewrites the order, both in
 * the one SQL text of Query, which is then opened again. The result is read from the grid's
 * current row after OK, while the query is still open.
 */
#include "lookup/C_PesquisaGlobal2.h"

#include "lookup/LookupResult.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/DBGrid.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : lookup::SearchWindow(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);

    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    bar->addWidget(B_OK);
    bar->addWidget(B_Cancela);
    bar->addWidget(B_Tabela);
    bar->addStretch(1);
    // No search button on the tool bar: the search is the panel's button.
    B_Localiza->hide();

    ComboBox2->clear();
    ComboBox2->addItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    Pesquisar1->setText(QStringLiteral("&Pesquisar"));
    Localizar1->setText(QStringLiteral("&Localizar\tEnter"));

    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(icon(IconFind));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Lists and value in the upper row, the case modes in a row under them.
    Panel1->setFixedHeight(60);
    ComboBox1->setGeometry(6, 5, 200, 22);
    ComboBox2->setGeometry(210, 5, 100, 22);
    Word_Search->setGeometry(314, 5, 280, 22);
    B_Pesquisa->setGeometry(600, 4, 96, 24);
    RadioMaiuscula->setGeometry(6, 34, 110, 20);
    RadioMinuscula->setGeometry(120, 34, 110, 20);
    RadioIdentico->setGeometry(234, 34, 110, 20);
    usePopup(Panel1, PopupMenu2);

    DBGrid1 = addResultGrid();

    // Runs for the first listing, for each search and for each new order, so they all start from
    // the first row without selecting it themselves.
    connect(Query, &db::Query::opened, this, [this] { lookup::selectFirstRow(DBGrid1); });
    ui::bind(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    connect(DBGrid1, &ui::TDBGrid::titleClicked, this,
            [this](int column) { ui::dispatch(DBGrid1, [&] { DBGrid1TitleClick(column); }); });
    // B_OKClick is inherited; the cast makes the receiver and the method pointer name the same
    // class.
    ui::bind(DBGrid1, &ui::TDBGrid::dblClick, static_cast<SearchWindow *>(this), &SearchWindow::B_OKClick);

    // Centred on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // On an available area of 1920 x 1040 at the origin, the 705 x 440 window goes to (607,
        // 300). Without a primary screen it isn't moved.
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QWidget *TF_PesquisaGlobal2::gridWidget() const
{
    return DBGrid1;
}

bool TF_PesquisaGlobal2::inSearchArea(QWidget *w) const
{
    return w && Panel1->isAncestorOf(w);
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  C_PesquisaGlobal2::pgStyle Style)
{
    // Declared first and so destroyed last: the chosen value is read before the query closes, and
    // an exception on the way closes it too.
    lookup::QueryCloser closer(Query);
    Query->Close();
    // As an inline view the caller's statement may have its own WHERE; the dialog's condition and
    // order then work on its result columns.
    Query->SQL().Assign({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), lookup::WhereAnchor,
                         lookup::OrderAnchor});
    {
        lookup::WaitCursor wait;
        Query->Open();
    }
    lookup::checkResultField(*Query, ResultField);

    if (Style == C_PesquisaGlobal2::pgWordSearch) {
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        for (int c = 0; c < Query->FieldCount(); ++c)
            ComboBox1->addItem(Query->Fields(c).FieldName());
        // DefaultField is 1-based. With 5 columns, 3 selects index 2, while 0 and 6 both give -1,
        // which leaves no column selected.
        ComboBox1->setCurrentIndex(DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
        // Also 1-based, in the order the constructor filled the list: 1 is "Contendo", 4 is "=", 9
        // is "<>", and 10 selects nothing.
        ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
        Tag = 1;
    } else {
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    if (ShowModal() != ui::mrOk)
        return {};
    return lookup::currentValue(*Query, DBGrid1, ResultField);
}

void TF_PesquisaGlobal2::DoShow()
{
    FormShow(this);
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    // In the list-only style Panel1 is hidden, so the focus is not moved.
    if (Panel1->isVisible() && Word_Search->isEnabled())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject *Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal2::B_LocalizaClick(QObject *)
{
    // conditionLine yields both the condition text and its value. The value is bound only after
    // the text is in place, and opening comes last. The number of rows found is not looked at, so
    // the dialog stays open.
    lookup::WaitCursor wait;
    QString value;
    const QString condition = conditionLine(&value);
    lookup::rewriteCondition(Query->SQL(), condition);
    bindValue(value);
    Query->Open();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    if (column < 0 || column >= Query->FieldCount())
        return;
    lookup::WaitCursor wait;
    const QString name = Query->Fields(column).FieldName();
    lookup::rewriteOrder(Query->SQL(), name);
    Query->Open();
}
