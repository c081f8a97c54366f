#pragma once
// "Movimentos deste valor": the movements (or bank lines) behind an amount of the cash-flow report,
// or the make-up of a closing balance.

#include "forms/C_Consult_Form5.h"
#include "reports/RFluxoCaixaDrillDown.h"

class QLabel;

namespace db {
class Query;
}
namespace lang {
class Translator;
}
namespace ui {
class TDBGrid;
}

/// A consultation window over the rows behind one amount: the grid orders by a clicked title,
/// "&Exportar" hands the rows to the export dialog, and the foot shows their total next to the amount
/// the report printed. For "Saldo Final" it shows the sum's make-up instead of a list.
class TF_MovimentosValor : public TF_Consult_Form5
{
    Q_OBJECT

public:
    explicit TF_MovimentosValor(QWidget *parent = nullptr);
    ~TF_MovimentosValor() override;

    QLabel *lblDescricao = nullptr;
    ui::TDBGrid *DBGrid1 = nullptr;
    QLabel *lblTotal = nullptr;
    QLabel *lblComposicao = nullptr;
    QToolButton *B_Exportar = nullptr;
    db::Query *Q_Movimentos = nullptr;
    lang::Translator *siLang_F_MovimentosValor = nullptr;

    /// Fills the window for `cell` of a run with parameters `p`; `valor` is the amount as the report
    /// printed it.
    void Abre(const reports::CashFlowCell &cell, const reports::ReportParameters &p, const QString &valor);

    /// Total of the listed rows (exact).
    report::Amount Total() const { return m_total; }

    virtual void B_ExportarClick(QObject *Sender);

private:
    QString tr3(const char *entry) const;
    void labelFields();
    void showTotal();
    report::Amount m_total;
};
