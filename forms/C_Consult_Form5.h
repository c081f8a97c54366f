#pragma once
// Base of the consultation windows: search, detail, print and chart buttons, order by a title.

#include "forms/C_Form5.h"

class QPrintDialog;
class QPrinter;

namespace ui {
class TDBGrid;
struct TColumn;
} // namespace ui

/// A consultation window: B_Sair, then "&Localizar", "&Detalhes", "&Imprime" and a hidden
/// "&Gráfico" on the tool bar; a grid's title click orders its query by that column.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);
    ~TF_Consult_Form5() override;

    QFrame *ToolButton1 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *b_detalhe = nullptr;
    QToolButton *b_imprime = nullptr;
    QToolButton *b_grafico = nullptr;

    /// The print dialog of descendants (page-range choice on), made on first use.
    QPrintDialog *PrintDialog1();

    /// Takes the focus from the active control, so it finishes its edit and runs its exit
    /// handling. Descendants run it first in their own search handler.
    virtual void B_LocalizaClick(QObject *Sender);

    /// Orders the query of the column's grid by that column: the statement ends with the WHERE
    /// and ORDER BY anchors and an order line, a condition a descendant put between the anchors
    /// stays, and the query is opened again. The hourglass shows meanwhile. A statement the
    /// database rejects propagates and leaves the query closed.
    void CliqueTitulo(const ui::TColumn &Column);
    /// Binds `grid`'s title clicks to CliqueTitulo, through the dispatcher.
    void bindTitleClick(ui::TDBGrid *grid);

private:
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog *m_printDialog = nullptr;
};
