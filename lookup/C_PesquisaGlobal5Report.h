#pragma once
// The multi-select report lookup: lists a caller's statement with an optional active-flag filter
// and returns the keys of the chosen row or of every marked row.

#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/SearchWindow.h"

#include <QStringList>
#include <optional>

class QCheckBox;

namespace ui {
class TcxGrid;
class TcxGridDBColumn;
} // namespace ui

/// What a caller hands to TF_PesquisaGlobal5Report::Open.
struct TParametrosPesquisa
{
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    QString nomeCampoAtivo;
    C_PesquisaGlobal5::pgStyle Style = C_PesquisaGlobal5::pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

/// Report lookup dialog. In multi-selection mode the statement's first column is SEL (0 or 1):
/// the marks live in the query's change cache, never in the database. An active-flag column
/// (last column, 1 active, 0 inactive) adds the "Ativos"/"Inativos" filter; inactive rows are
/// drawn in red.
class TF_PesquisaGlobal5Report : public lookup::SearchWindow
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    QFrame *Panel3 = nullptr;
    QFrame *Panel5 = nullptr;
    QFrame *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    ui::TcxGrid *cxGrid1 = nullptr;
    /// Columns 0 to 10 of the grid's table view.
    ui::TcxGridDBColumn *grdColunSelecionado = nullptr;
    ui::TcxGridDBColumn *grdAtivo = nullptr;
    QFrame *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;
    QObject *UPD_Query = nullptr;

    TParametrosPesquisa parametrosPesquisa;

    /// Resets parametrosPesquisa to its defaults.
    void LimpaParametros();
    /// Rebuilds the statement around parametrosPesquisa.Sql and opens it.
    void MontaConsulta();
    /// Shows the dialog over parametrosPesquisa. On OK returns the chosen keys (possibly none);
    /// otherwise no list. Errors before the window shows reach the caller; the parameters are
    /// reset after every call.
    std::optional<QStringList> Open();

    void B_LocalizaClick(QObject *Sender) override;
    void Word_SearchChange(QObject *Sender);
    void chkClick(QObject *Sender);
    void cxGrid1DBTableView1DblClick(QObject *Sender);
    void b_SelecionarTodosClick(QObject *Sender);
    void b_DesmarcarTodosClick(QObject *Sender);
    void b_InverterSelecaoClick(QObject *Sender);
    void FormShow(QObject *Sender);

    /// The grid column (0 to 10) of that index.
    ui::TcxGridDBColumn *gridColumn(int index) const;

protected:
    void DoShow() override;
    void DoClose(ui::CloseAction &action) override;
    QWidget *gridWidget() const override;

private:
    enum class Mark { Select, Clear, Invert };
    void markAll(Mark mark);
    void rebuild();
    void search(bool atShowing);
    int selField() const;
    bool m_multi = false;
};

/// The library-wide instance, created at load.
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
