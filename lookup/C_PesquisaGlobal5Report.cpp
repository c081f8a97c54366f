/*
 * Runs a modal lookup that takes its input from parametrosPesquisa and returns the keys of the
 * chosen rows, or no list at all when the window closes without OK. Open first opens the plain
 * statement to learn its columns, maps them onto a fixed set of grid columns and shows the window.
 * Showing it runs search, which rebuilds the SQL with the typed condition and the active-flag
 * test. In multiple selection the marks are cell values in the result's SEL column, written by the
 * mark buttons and by a double click and read back by Open.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include "lookup/LookupResult.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/PackGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {

// Grid columns by position: 0 holds the mark, 1 to 9 hold data and 10 holds the active flag. The
// constructor must create them in this order, because Open and the drawing hook address them by
// index.
constexpr int kColumns = 11;
constexpr int kFlagColumn = 10;

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent) : lookup::SearchWindow(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);
    // Marks are written into the result with setCell; as cached updates they stay in memory.
    Query->setCachedUpdates(true);
    // The update object holds no statements: cached marks are never applied to the database.
    UPD_Query = new QObject(this);
    UPD_Query->setObjectName(QStringLiteral("UPD_Query"));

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

    // Search panel: case modes at the right edge; lists and value above the active-flag boxes.
    Panel1->setFixedHeight(57);
    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(87);
    // The case modes, lists and value field come from the base class; they are moved under the new
    // frames so that the layouts there can place them.
    RadioMaiuscula->setParent(Panel3);
    RadioMinuscula->setParent(Panel3);
    RadioIdentico->setParent(Panel3);
    auto *modes = new QVBoxLayout(Panel3);
    modes->setContentsMargins(2, 1, 2, 1);
    modes->setSpacing(0);
    modes->addWidget(RadioMaiuscula);
    modes->addWidget(RadioMinuscula);
    modes->addWidget(RadioIdentico);
    Panel5 = new QFrame(Panel1);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    ComboBox1->setParent(Panel5);
    ComboBox2->setParent(Panel5);
    Word_Search->setParent(Panel5);
    auto *row = new QHBoxLayout(Panel5);
    row->setContentsMargins(4, 3, 4, 0);
    row->setSpacing(4);
    row->addWidget(ComboBox1, 3);
    row->addWidget(ComboBox2, 2);
    row->addWidget(Word_Search, 4);
    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *flags = new QHBoxLayout(pnlAtivo);
    flags->setContentsMargins(4, 0, 4, 0);
    flags->addWidget(chkAtivos);
    flags->addWidget(chkInativos);
    flags->addStretch(1);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(Panel5);
    left->addWidget(pnlAtivo);
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    panel->addLayout(left, 1);
    panel->addWidget(Panel3);

    cxGrid1 = new ui::TcxGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    grdColunSelecionado = cxGrid1->CreateColumn(QStringLiteral("grdColunSelecionado"));
    // The values match what the mark code writes: "1" for a marked row, "0" for an unmarked one.
    grdColunSelecionado->SetCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    grdColunSelecionado->SetWidth(41);
    grdColunSelecionado->SetHeaderCentered(true);
    for (int i = 1; i <= 9; ++i) {
        // The object names run one ahead of the position: i = 1 gives "...Column2" and i = 9 gives
        // "...Column10".
        ui::TcxGridDBColumn *c =
            cxGrid1->CreateColumn(QStringLiteral("cxGrid1DBTableView1Column%1").arg(i + 1));
        c->SetReadOnly(true);
        c->SetHeaderCentered(true);
        if (i == 1)
            c->SetMinWidth(50);
    }
    // Stays hidden: it only carries the flag value of each row for the drawing hook below.
    grdAtivo = cxGrid1->CreateColumn(QStringLiteral("grdAtivo"));
    grdAtivo->SetVisible(false);
    grdAtivo->SetReadOnly(true);
    cxGrid1->SetDataSource(Query);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->OnCustomDrawCell = [this](QObject *, const QModelIndex &cell, QStyleOptionViewItem &option) {
        // Selected rows white on dark blue; others black, or red when inactive.
        option.palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
        option.palette.setColor(QPalette::HighlightedText, Qt::white);
        const QString flag = cell.siblingAtColumn(kFlagColumn).data(Qt::DisplayRole).toString();
        // Without a flag column the text read here isn't "1", so the panel test is what keeps
        // those rows from being painted red. isVisibleTo gives the panel's own state even while
        // the window itself is not yet shown.
        const bool black = flag == QLatin1String("1") || !pnlAtivo->isVisibleTo(this);
        option.palette.setColor(QPalette::Text, black ? QColor(Qt::black) : QColor(Qt::red));
    };
    usePopup(cxGrid1, PopupMenu1);
    usePopup(this, PopupMenu1);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    auto markButton = [this](const QString &name, const QString &hint, int picture) {
        auto *b = new QToolButton(pnlMultiplasSelecao);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(icon(picture));
        b->setAutoRaise(true);
        b->setFixedSize(23, 22);
        // A click on a mark button leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    b_SelecionarTodos =
        markButton(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), IconSelectAll);
    b_DesmarcarTodos =
        markButton(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), IconClearAll);
    b_InverterSelecao =
        markButton(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"), IconInvert);
    auto *marks = new QHBoxLayout(pnlMultiplasSelecao);
    marks->setContentsMargins(2, 1, 2, 1);
    marks->setSpacing(2);
    marks->addWidget(b_SelecionarTodos);
    marks->addWidget(b_DesmarcarTodos);
    marks->addWidget(b_InverterSelecao);
    marks->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(pnlMultiplasSelecao);

    connect(Query, &db::Query::opened, this, [this] { lookup::selectFirstRow(cxGrid1); });
    ui::bind(Word_Search, &QLineEdit::textChanged, this, &TF_PesquisaGlobal5Report::Word_SearchChange);
    // Only a user's click runs the search, not a change made by the program.
    ui::bind(chkAtivos, &QCheckBox::clicked, this, &TF_PesquisaGlobal5Report::chkClick);
    ui::bind(chkInativos, &QCheckBox::clicked, this, &TF_PesquisaGlobal5Report::chkClick);
    ui::bind(cxGrid1, &ui::TcxGrid::dblClick, this, &TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick);
    ui::bind(b_SelecionarTodos, &QToolButton::clicked, this,
             &TF_PesquisaGlobal5Report::b_SelecionarTodosClick);
    ui::bind(b_DesmarcarTodos, &QToolButton::clicked, this, &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick);
    ui::bind(b_InverterSelecao, &QToolButton::clicked, this,
             &TF_PesquisaGlobal5Report::b_InverterSelecaoClick);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

QWidget *TF_PesquisaGlobal5Report::gridWidget() const
{
    return cxGrid1;
}

ui::TcxGridDBColumn *TF_PesquisaGlobal5Report::gridColumn(int index) const
{
    return cxGrid1->Columns(index);
}

// Puts every parameter back to its default, including a flag name that Open detected itself, so
// nothing carries over into the next lookup.
void TF_PesquisaGlobal5Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

// Restores the SQL to the caller's statement with bare anchors, which drops the typed condition
// and the flag test. The query is left closed; the caller of this method opens it.
void TF_PesquisaGlobal5Report::rebuild()
{
    Query->Close();
    Query->SQL().Assign({QStringLiteral("SELECT * FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T"),
                         lookup::WhereAnchor, lookup::OrderAnchor});
}

void TF_PesquisaGlobal5Report::MontaConsulta()
{
    rebuild();
    Query->Open();
}

// Gives -1 when the query is closed or has no SEL column. The callers check for that before they
// touch a cell.
int TF_PesquisaGlobal5Report::selField() const
{
    const db::Field *sel = Query->Active() ? Query->FindField(QStringLiteral("SEL")) : nullptr;
    return sel ? sel->Index() : -1;
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Stands outside the try block, so the query is closed only after the keys are read or the
    // catch block has run.
    lookup::QueryCloser closer(Query);
    try {
        // Copied into a member so that the mode outlives a reset of the parameters.
        m_multi = parametrosPesquisa.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(m_multi);
        grdColunSelecionado->SetVisible(m_multi);

        {
            lookup::WaitCursor wait;
            MontaConsulta();
        }
        // The flag column is taken from a mention in the statement only when the result has a
        // column of that name.
        if (parametrosPesquisa.nomeCampoAtivo.isEmpty() &&
            parametrosPesquisa.Sql.toUpper().contains(QLatin1String("ATIVO")) &&
            Query->FindField(QStringLiteral("ATIVO")))
            parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        const QString flag = parametrosPesquisa.nomeCampoAtivo;
        // From here on the panel's visibility tells search and the drawing hook whether there is a
        // flag column.
        pnlAtivo->setVisible(!flag.isEmpty());
        if (!flag.isEmpty())
            grdAtivo->SetFieldName(flag);
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);

        const int fields = Query->FieldCount();
        // In multiple selection field i goes to column i, so eleven fields fit. In single
        // selection column 0 is kept free and field i goes to column i + 1: the tenth field, i =
        // 9, takes column 10 and is the last that fits.
        const int limit = m_multi ? kColumns : kColumns - 1;
        if (fields > limit)
            throw std::out_of_range(
                QStringLiteral("A consulta tem %1 colunas; a grade recebe no máximo %2 (colunas 0 a 10%3).")
                    .arg(fields)
                    .arg(limit)
                    .arg(m_multi ? QString() : QStringLiteral(", a coluna 0 é a de marcação"))
                    .toStdString());
        ComboBox1->clear();
        // Positions of the flag and SEL fields in the result, or -1. They are needed later to take
        // both out of the list of searchable columns.
        int a = -1, s = -1;
        for (int i = 0; i < fields; ++i) {
            const QString name = Query->Fields(i).FieldName();
            ComboBox1->addItem(name);
            if (!flag.isEmpty() && name.toUpper() == flag.toUpper())
                a = i;
            if (m_multi && name.toUpper() == QLatin1String("SEL"))
                s = i;
            gridColumn(m_multi ? i : i + 1)->SetFieldName(name);
        }
        if (!m_multi)
            grdColunSelecionado->SetFieldName(QString());
        // Clears field names left by an earlier, wider lookup. With 4 fields in single selection,
        // columns 1 to 4 are in use and the loop empties 5 to 10, sparing column 10 if it holds
        // the flag.
        for (int c = (m_multi ? fields : fields + 1); c < kColumns; ++c)
            if (c != kFlagColumn || flag.isEmpty())
                gridColumn(c)->SetFieldName(QString());
        // Set again because the mapping loop may have given column 10 another field; the drawing
        // hook reads the flag there.
        if (!flag.isEmpty())
            grdAtivo->SetFieldName(flag);
        if (a >= 0)
            ComboBox1->removeItem(a);
        // SEL must still be in the list here. For SEL, CODIGO, NOME, ATIVO in multiple selection
        // the list holds 3 names once the flag is out, so n is 3 and columns 1 and 2 show. For
        // CODIGO, NOME, ATIVO in single selection 2 names are left, 1 is added for the unused
        // column 0, and again columns 1 and 2 show.
        const int n = ComboBox1->count() + (m_multi ? 0 : 1);
        for (int c = 1; c <= 9; ++c)
            gridColumn(c)->SetVisible(c < n);
        if (m_multi)
            grdColunSelecionado->SetCaption(QString());
        if (ComboBox1->count() > 3)
            cxGrid1->ApplyBestFit();
        else
            cxGrid1->SetColumnAutoWidth(true);
        // Removing the flag has moved later entries up by one: with the flag at 2 and SEL at 4,
        // SEL is now entry 3.
        if (s >= 0)
            ComboBox1->removeItem(s - (a >= 0 && a < s ? 1 : 0));
        const int defaultField = parametrosPesquisa.DefaultField.toInt();
        const int defaultOperator = parametrosPesquisa.DefaultOperator.toInt();
        // Unlike ResultField, DefaultField counts only the entries left in the list. For SEL,
        // CODIGO, NOME, ATIVO a value of 2 selects NOME. Text that is no number converts to 0 and
        // selects nothing.
        ComboBox1->setCurrentIndex(defaultField - 1 < ComboBox1->count() ? defaultField - 1 : -1);
        ComboBox2->setCurrentIndex(defaultOperator - 1 < ComboBox2->count() ? defaultOperator - 1 : -1);
        Tag = 1;

        const int resultField = parametrosPesquisa.ResultField.toInt();
        // ResultField follows the grid column numbers: with 4 fields the range is 1 to 4 in single
        // selection and 0 to 3 in multiple selection. It is checked before the window shows, so a
        // wrong value costs the user no choice.
        if (resultField < (m_multi ? 0 : 1) || resultField > fields - (m_multi ? 1 : 0))
            throw std::out_of_range(
                QStringLiteral("Coluna de resultado %1 fora das colunas da consulta (%2 a %3).")
                    .arg(resultField)
                    .arg(m_multi ? 0 : 1)
                    .arg(fields - (m_multi ? 1 : 0))
                    .toStdString());

        // No list means that the window was left without OK; an empty list means OK with no row to
        // return.
        if (ShowModal() != ui::mrOk) {
            LimpaParametros();
            return std::nullopt;
        }

        QStringList keys;
        const int keyColumn = m_multi ? resultField : resultField - 1;
        auto key = [&](int row) { return Query->Fields(keyColumn).textOf(Query->cell(row, keyColumn)); };
        if (m_multi) {
            const int sel = selField();
            // A lone row counts as chosen even when it isn't marked, which fits search confirming
            // a single hit by itself. With more rows only those whose SEL is 1 count, in the order
            // of the result, not of the grid. Without a SEL column the list stays empty.
            if (Query->RecordCount() == 1) {
                keys << key(0);
            } else {
                for (int r = 0; r < Query->RecordCount(); ++r)
                    if (sel >= 0 && Query->Fields(sel).textOf(Query->cell(r, sel)).toInt() == 1)
                        keys << key(r);
            }
        } else {
            // An empty listing gives an empty list, not one empty key.
            const int r = lookup::currentRow(*Query, cxGrid1);
            if (r >= 0)
                keys << key(r);
        }
        LimpaParametros();
        return keys;
    } catch (...) {
        // A failed lookup must not leave its parameters to the next caller.
        LimpaParametros();
        throw;
    }
}

void TF_PesquisaGlobal5Report::DoShow()
{
    FormShow(this);
}

void TF_PesquisaGlobal5Report::FormShow(QObject *)
{
    Word_Search->setFocus();
    Word_Search->selectAll();
    // Each showing starts with active rows only. The boxes are bound to clicked, so setting them
    // here starts no search of its own.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // Comes last because it may already confirm the dialog or leave through ui::Abort. Text kept
    // from an earlier lookup filters this first listing too.
    search(true);
}

void TF_PesquisaGlobal5Report::DoClose(ui::CloseAction &)
{
    // After OK the parameters are left alone; Open clears them itself once it has collected the
    // keys.
    if (ModalResult() != ui::mrOk)
        LimpaParametros();
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::chkClick(QObject *Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject *)
{
    search(false);
}

void TF_PesquisaGlobal5Report::search(bool atShowing)
{
    // With both boxes off no row could match. The method returns before rebuild closes the query,
    // so the current listing stays on screen.
    if (pnlAtivo->isVisibleTo(this) && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                       ui::mtInformation, ui::mbOK);
        return;
    }
    lookup::WaitCursor wait;
    // Rebuilt from the caller's statement, so that no earlier condition survives.
    rebuild();
    QString value;
    const QString condition = conditionLine(&value);
    lookup::rewriteCondition(Query->SQL(), condition);
    if (pnlAtivo->isVisibleTo(this)) {
        const QString flag = lookup::quotedName(parametrosPesquisa.nomeCampoAtivo);
        // The test is appended after the order anchor, so the text must hold no ORDER BY at this
        // point; the rebuild above ensures that. With both boxes checked only an empty line is
        // added, and rows whose flag is null are listed too, since neither = 1 nor = 0 matches
        // them.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            Query->SQL().Add(QStringLiteral("AND ") + flag + QStringLiteral(" = 1"));
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            Query->SQL().Add(QStringLiteral("AND ") + flag + QStringLiteral(" = 0"));
        else
            Query->SQL().Add(QString());
    }
    bindValue(value);
    Query->Open();
    // The listing at showing closes the dialog by itself only when nothing was typed: a kept
    // text may come from another lookup, and its single row was never shown to the user.
    if (Query->RecordCount() == 1 && (!atShowing || Word_Search->text().isEmpty())) {
        B_OKClick(this);
        return;
    }
    // An empty result passes both tests, and the window stays open with an empty grid.
    if (Query->RecordCount() >= 2) {
        lookup::selectFirstRow(cxGrid1);
        ui::Abort();
    }
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject *)
{
    if (!Query->Active() || Query->RecordCount() == 0)
        return;
    // The double-clicked row is marked before OK, so it is among the keys even if its box was not
    // ticked; rows marked earlier are returned with it.
    if (m_multi) {
        const int row = lookup::currentRow(*Query, cxGrid1);
        const int sel = selField();
        if (row >= 0 && sel >= 0)
            Query->setCell(
                cxGrid1->DataRow(cxGrid1->currentIndex().isValid() ? cxGrid1->currentIndex().row() : 0), sel,
                QStringLiteral("1"));
    }
    B_OKClick(this);
}

// Shared by the three mark buttons. Does nothing when the query is closed or empty, or when the
// result has no SEL column.
void TF_PesquisaGlobal5Report::markAll(Mark mark)
{
    if (!Query->Active() || Query->RecordCount() == 0)
        return;
    const int sel = selField();
    if (sel < 0)
        return;
    // Remembered so that the user's current cell can be put back after the loop has written to the
    // rows.
    const QModelIndex current = cxGrid1->currentIndex();
    const db::Field &field = Query->Fields(sel);
    for (const int row : cxGrid1->DisplayOrder()) {
        QString value = mark == Mark::Select ? QStringLiteral("1") : QStringLiteral("0");
        // Only the text "0" turns into "1"; anything else, an empty cell included, becomes "0".
        if (mark == Mark::Invert)
            value = field.textOf(Query->cell(row, sel)) == QLatin1String("0") ? QStringLiteral("1")
                                                                              : QStringLiteral("0");
        Query->setCell(row, sel, value);
    }
    if (current.isValid())
        cxGrid1->setCurrentIndex(current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject *)
{
    markAll(Mark::Select);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject *)
{
    markAll(Mark::Clear);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject *)
{
    markAll(Mark::Invert);
}
