/*
 * Runs a modal lookup that returns one column of the chosen row and closes by itself when a search
 * leaves a single row. Open builds the SQL around the caller's statement, sets up the controls for
 * the style and records it in Tag, which FormShow reads to place the focus. Searches and title
 * clicks rewrite their own part of that SQL and open it again. After each opening, queryOpened
 * hides the ROWID columns and selects the first row.
 */
#include "lookup/C_PesquisaGlobal5.h"

#include "lookup/LookupResult.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/DBGrid.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : lookup::SearchWindow(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);

    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    bar->addWidget(B_OK);
    bar->addWidget(B_Cancela);
    auto *divider = new QFrame(ToolBar1);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    bar->addWidget(divider);
    bar->addWidget(B_Localiza);
    bar->addWidget(B_Tabela);
    bar->addStretch(1);

    // The search panel: column, comparison and value on the left, case modes stacked at the right.
    Panel1->setFixedHeight(54);
    ComboBox1->setGeometry(6, 5, 150, 22);
    ComboBox2->setGeometry(160, 5, 90, 22);
    // The width reaches from 6 to 420: 244 takes it to the right edge of ComboBox2 at 250, and 170
    // more stops it 10 pixels before the case modes at 430.
    Word_Search->setGeometry(6, 29, 244 + 170, 21);
    RadioMaiuscula->setGeometry(430, 1, 105, 17);
    RadioMinuscula->setGeometry(430, 18, 105, 17);
    RadioIdentico->setGeometry(430, 35, 105, 17);

    DBGrid1 = addResultGrid();

    // After the grid's model has taken the new result in.
    connect(Query, &db::Query::opened, this, &TF_PesquisaGlobal5::queryOpened);
    ui::bind(Word_Search, &QLineEdit::textChanged, this, &TF_PesquisaGlobal5::Word_SearchChange);
    connect(DBGrid1, &ui::TDBGrid::titleClicked, this,
            [this](int column) { ui::dispatch(DBGrid1, [&] { DBGrid1TitleClick(column); }); });
    ui::bind(DBGrid1, &ui::TDBGrid::dblClick, static_cast<SearchWindow *>(this), &SearchWindow::B_OKClick);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QWidget *TF_PesquisaGlobal5::gridWidget() const
{
    return DBGrid1;
}

// ROWID columns are hidden in the grid but stay in the result, so ResultField still counts them.
// The name is matched in any letter case.
void TF_PesquisaGlobal5::queryOpened()
{
    for (int c = 0; c < Query->FieldCount(); ++c)
        if (Query->Fields(c).FieldName().toUpper() == QLatin1String("ROWID"))
            DBGrid1->SetColumnVisible(c, false);
    lookup::selectFirstRow(DBGrid1);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  C_PesquisaGlobal5::pgStyle Style, const QString &OrderField)
{
    lookup::QueryCloser closer(Query);
    Query->Close();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), lookup::WhereAnchor,
                      lookup::OrderAnchor};
    // The initial order goes after the order anchor as the last line. A name made only of blanks
    // counts as no order.
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + lookup::quotedName(OrderField.trimmed());
    Query->SQL().Assign(lines);
    {
        lookup::WaitCursor wait;
        Query->Open();
    }
    // The columns are known only once the query is open, so the check stands here, still ahead of
    // the window.
    lookup::checkResultField(*Query, ResultField);

    if (Style == C_PesquisaGlobal5::pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        int rowid = -1;
        for (int c = 0; c < Query->FieldCount(); ++c) {
            ComboBox1->addItem(Query->Fields(c).FieldName());
            if (Query->Fields(c).FieldName().toUpper() == QLatin1String("ROWID"))
                rowid = c;
        }
        // The default is applied before ROWID is removed, because DefaultField counts all columns
        // of the statement. With ROWID, CODIGO, NOME and DefaultField 3, index 2 is NOME; removing
        // entry 0 moves the selection to index 1, still NOME.
        ComboBox1->setCurrentIndex(DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
        if (rowid >= 0) {
            // Removing the selected entry itself leaves no column selected.
            const bool selected = ComboBox1->currentIndex() == rowid;
            ComboBox1->removeItem(rowid);
            if (selected)
                ComboBox1->setCurrentIndex(-1);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
        Tag = 1;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    if (ShowModal() != ui::mrOk)
        return {};
    return lookup::currentValue(*Query, DBGrid1, ResultField);
}

void TF_PesquisaGlobal5::DoShow()
{
    FormShow(this);
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (Tag == 1) {
        // The text of an earlier lookup is kept but selected, so typing replaces it.
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    lookup::WaitCursor wait;
    QString value;
    const QString condition = conditionLine(&value);
    lookup::rewriteCondition(Query->SQL(), condition);
    bindValue(value);
    Query->Open();
    // Single hit: that row is the choice. Two or more: stay on the first row, silently.
    if (Query->RecordCount() == 1) {
        // The opened signal has already selected the only row, so OK makes Open return its value.
        B_OKClick(this);
        return;
    }
    // An empty result meets neither test: the method returns normally and the dialog stays open
    // for another search.
    if (Query->RecordCount() >= 2) {
        lookup::selectFirstRow(DBGrid1);
        ui::Abort();
    }
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    // The index is checked before Fields is called with it; a column outside the result changes
    // nothing.
    if (column < 0 || column >= Query->FieldCount())
        return;
    lookup::WaitCursor wait;
    // The bound value of a search in force keeps its name, and so its value.
    const QString name = Query->Fields(column).FieldName();
    lookup::rewriteOrder(Query->SQL(), name);
    Query->Open();
}
