#pragma once
// What lies behind an amount of the cash-flow report: which cell a drawn amount is, the statements
// that list its movements or its bank lines, and the make-up of a closing balance.

#include "platform/report/DisplayFormat.h"
#include "reports/ReportStatements.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace report {
struct DrawKey;
}

namespace reports {

class RFluxoCaixaReport;
class RFluxoCaixaValues;

/// An amount cell of the report, told from the key that the engine kept with its text.
struct CashFlowCell
{
    enum Level {
        Line,            ///< a commitment's line (detail band)
        CommitmentGroup, ///< sums of a commitment group
        Origin,          ///< sums of an origin
        Type,            ///< sums of a type (inflows, outflows, ...)
        BankLine,        ///< one bank account's balance
        BankSummary,     ///< the balances of every listed account
        ClosingBalance,  ///< "Saldo Final"
    };
    Level level = Line;
    int column = 0; ///< day column 1..15; 0 for "Total Período"
    int quinzena = 0;
    QVariantMap row;      ///< key fields of the row the amount was printed with
    QVariantMap firstRow; ///< for sums: key fields of the first row they add up

    /// Whether the amount is made of movements (a list whose total is the amount).
    bool isMovement() const { return level <= Type; }
    /// First and last day the amount covers.
    QDate firstDay(const QDate &dataInicial) const;
    QDate lastDay(const QDate &dataInicial) const;
};

/// The cell a drawn amount stands for; nullopt for texts that are no amount of a day or total column.
std::optional<CashFlowCell> cashFlowCell(const report::DrawKey &key);

/// A statement with its bound values.
struct BoundStatement
{
    QString sql;
    StatementParams params;
};

/// The movements behind a movement cell: date, account, origin, document, counterpart, type, group,
/// commitment, kind and signed amount (fields DATA, CONTA, ORIGEM, DOCUMENTO, CONTRAPARTIDA, TIPO,
/// GRUPO, EMPENHO, ESPECIE, VALOR). Built from the movement sources of the report statement's own
/// text, filtered by the cell's keys; every value is bound.
BoundStatement movementStatement(const CashFlowCell &cell, const ReportParameters &p);

/// The bank lines behind a bank cell: the lines of that account (of every listed account for the
/// summary) on the cell's day or days, in the same fields as movementStatement.
BoundStatement bankLineStatement(const CashFlowCell &cell, const ReportParameters &p);

/// The make-up of a "Saldo Final" amount: the bank summary plus each type's movements.
struct ClosingExplanation
{
    report::Amount bancos;                       ///< balances of the listed accounts
    QList<QPair<QString, report::Amount>> tipos; ///< movements of each type, in the report's order
    report::Amount total;                        ///< bancos plus every type
};

/// Computes the make-up of a closing-balance cell on the shared connection.
ClosingExplanation explainClosing(const CashFlowCell &cell, const ReportParameters &p);

/// Runs `s` on the shared connection and adds up its VALOR field exactly.
report::Amount statementTotal(const BoundStatement &s);

/// Makes the report's pipelines keep the keys of the texts they draw and sets the report's
/// drill-down: an amount picked in the preview opens its movement list (or the closing balance's
/// make-up). `values` must outlive the report.
void installDrillDown(RFluxoCaixaReport &rep, const RFluxoCaixaValues *values);

} // namespace reports
