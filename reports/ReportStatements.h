#pragma once
// The statements of the daily realized cash-flow report and the binding of their parameters.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace reports {

/// Named parameters in binding order; names carry no colon. Same shape as suitedb::Params.
using StatementParams = QList<QPair<QString, QVariant>>;

/// Values of the report window that the report statements read.
struct ReportParameters
{
    QDate dataInicial;       ///< start of the period
    QDate dataFinal;         ///< end of the period
    QDate dataBase;          ///< movements dated after it are left out
    int codigoEmpresa = 0;   ///< 1: companies of the scratch list under key 1; 0: all permitted
    qint64 empresaLocal = 0; ///< local company of bills and cheques; 0: all
    QString especie;         ///< kind of movement as typed; "0" or empty: all kinds
};

/// `Q_EmpresaLocal`: the local companies the user may see plus the "<Todas>" row.
QString qEmpresaLocalSql();
/// `qryEmpresa`: one permitted company by code (parameter `codigo_empresa`, bound as text).
QString qryEmpresaSql();
/// Statement of the company lookup.
QString pesquisaEmpresaSql();
/// Statement of the kind lookup.
QString pesquisaEspecieSql();

/// `Q_Relatorio`: the movement rows of every block.
QString qRelatorioSql();
/// `Q_Saldo`: the balance of every account at the start of each day of one block.
QString qSaldoSql();
/// `Q_SaldoFinal`: balances plus movements of one block, per day.
QString qSaldoFinalSql();

/// Parameters of `Q_Relatorio`.
StatementParams relatorioParams(const ReportParameters &p);
/// Parameters of `Q_Saldo` for block `quinzena`.
StatementParams saldoParams(const ReportParameters &p, int quinzena);
/// Parameters of `Q_SaldoFinal` for block `quinzena`.
StatementParams saldoFinalParams(const ReportParameters &p, int quinzena);

/// Number of fifteen-day blocks the period spans (0 when the period is invalid).
int blockCount(const QDate &dataInicial, const QDate &dataFinal);

} // namespace reports
