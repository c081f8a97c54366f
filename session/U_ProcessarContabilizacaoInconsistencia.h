#pragma once
// The list of accounting inconsistencies of a failed online accounting run, with its printed report.

#include "forms/C_Form5.h"

#include <QString>

class QToolButton;
class QAction;

namespace db {
class Query;
} // namespace db
namespace report {
class QueryPipeline;
class TppLabel;
class TppReport;
} // namespace report
namespace ui {
class TcxGrid;
}

/// Lists the rows of zelto_fis.inconsistencia_contabilizacao (filled by the accounting package
/// before the window is created) and prints them on "Imprime".
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QAction *ToolButton1 = nullptr;
    QToolButton *B_Imprime = nullptr;
    /// The list; the grid and the report's pipeline read it directly (the platform's grid binds a
    /// query without a separate data source).
    db::Query *Q_Inconsistencia = nullptr;
    ui::TcxGrid *cxGrid1 = nullptr;
    report::TppReport *Relatorio = nullptr;
    report::QueryPipeline *Q_Relatorio = nullptr;
    report::TppLabel *pplbEmpresa = nullptr;
    report::TppLabel *pplbPeriodo = nullptr;

    /// Company and period captions of the report.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    /// Prints the report on the printer chosen in the print dialog.
    void B_ImprimeClick(QObject *Sender);
    void RelatorioBeforePrint(QObject *Sender);

protected:
    void DoCreate() override;

private:
    void buildGrid();
    void buildReport();
};

extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;
