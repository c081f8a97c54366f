#pragma once
// The older lookup dialog: the caller prepares the statement (with a WordSearch parameter) and
// reads every column of the chosen row afterwards.

#include "platform/ui/Form.h"

#include <QVariant>
#include <QVariantList>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace db {
class Query;
class QueryModel;
} // namespace db

namespace ui {
class TDBGrid;
}

/// Lookup dialog over the statement the caller writes into `Query`. With `WordSearch` the
/// statement carries a string parameter WordSearch that the dialog fills with a "%" pattern.
class TF_PesquisaGlobal : public ui::Form
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    QFrame *ToolBar1 = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Tabela = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *RadioConteudo = nullptr;
    QRadioButton *RadioIniciado = nullptr;
    QRadioButton *RadioFinalizado = nullptr;
    QLineEdit *Word_Search = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    ui::TDBGrid *DBGrid1 = nullptr;
    db::Query *Query = nullptr;
    db::QueryModel *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Pesquisar2 = nullptr;

    /// 1-based column returned by Open.
    int ResultField = 1;
    /// Shows the search panel and fills the WordSearch parameter.
    bool WordSearch = false;

    /// Shows the window modally over the statement in `Query`. On OK returns column
    /// ResultField of the chosen row and keeps every column of that row (GetResults); otherwise
    /// returns a null variant. A rejected statement throws before the window shows. The query
    /// is closed on return.
    QVariant Open();
    /// Column `index` (1-based) of the row chosen at the last OK.
    QVariant GetResults(int index) const;

    void B_PesquisaClick(QObject *Sender);
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    /// Orders by the clicked column, alternating ascending and descending; a statement that
    /// fails is put back with "Erro no filtro!".
    void OrdenaColuna(ui::TDBGrid *grid, int column);

protected:
    void DoShow() override;
    void DoKeyPress(QChar &key) override;

private:
    void fillParameter();
    QVariantList Results;
};

/// The library-wide instance, created at load.
extern TF_PesquisaGlobal *F_PesquisaGlobal;
