#pragma once
// The statement behind the daily balance check: the bank lines whose amount the report does not
// classify in full, with the part it does classify and the reason for the rest.

#include "reports/ReportStatements.h"

namespace reports {

/// Why the report leaves (part of) a bank line out of its classified movements.
enum class UnclassifiedReason {
    AccountOutsideCashFlow = 1,    ///< classified, but its account is not among the report's balances
    NoCommitment = 2,              ///< a bank line without commitment
    CommitmentOutsideCashFlow = 3, ///< its commitment (or its history's) is not flagged for the cash flow
    OutsideOrigins = 4, ///< none of the report's origins takes it (in full): filters, bills, shares
};

/// `Q_Conferencia`: every bank line dated in [data_inicial, data_final], not after data_base,
/// whose amount on the report's balances (signed by its kind; 0 when its account is not listed)
/// differs from what the report's movement source classifies for it. Columns: DATA,
/// SEQUENCIAL_MOVIMENTO_BANCARIO, NUMERO_CONTA, NOME_CONTA, DOCUMENTO, HISTORICO, VALOR_BANCO,
/// CLASSIFICADO, MOTIVO (an UnclassifiedReason); ordered by date, account number and line.
/// The classified part is taken from the report statement's own five movement sources and its
/// commitment and group lists, so that it adds up to the report's cells.
QString qConferenciaSql();

/// Parameters of `Q_Conferencia` (those of the report statement).
StatementParams conferenciaParams(const ReportParameters &p);

} // namespace reports
