// ZELTO_FIN.SALDO_ANTERIOR(account, day): the balance of a bank account at the START of a day:
//   its opening balance (conta_corrente.saldo_inicial) plus its bank movements dated before
//   that day, credits (especie_movimento.tipo 'C') positive and all other kinds negative.
//   NULL for a NULL argument; 0 plus nothing for an account without movements; an unknown
//   account gives NULL.
// ZELTO_FIN.VALOR_INDICE(index, day): the value of an index on a day: 1 for the home currency
//   (indice.moeda_corrente = 1) and for a NULL index; otherwise the latest quotation
//   (cotacao_indice) dated on or before that day, NULL when there is none.
// Both only read; they are not deterministic because the tables change.

#include "suitedb/FinanceFunctions.h"

#include "suitedb/Session_p.h"
#include "suitedb/Values_p.h"

#include <sqlite3.h>

#include <cmath>

namespace suitedb {

namespace {

void saldoAnterior(sqlite3_context* c, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    auto* ctx = static_cast<SessionContext*>(sqlite3_user_data(c));
    try {
        const QVariant account = qint64(sqlite3_value_int64(argv[0]));
        const double day = std::floor(sqlite3_value_double(argv[1]));
        const auto opening = queryRaw(ctx->connection,
                                      QStringLiteral("SELECT saldo_inicial FROM zelto_fin.conta_corrente WHERE sequencial_conta_corrente = ?"),
                                      {account});
        if (opening.isEmpty()) {
            sqlite3_result_null(c);
            return;
        }
        const auto moved = queryRaw(ctx->connection,
                                    QStringLiteral("SELECT ORA_SUM(CASE WHEN e.tipo = 'C' THEN m.valor ELSE -m.valor END) "
                                                   "FROM zelto_fin.movimento_bancario m JOIN zelto_fin.especie_movimento e "
                                                   "ON e.codigo_especie_movimento = m.codigo_especie_movimento "
                                                   "WHERE m.sequencial_conta_corrente = ? AND m.data < ?"),
                                    {account, day});
        const double balance = opening[0][0].toDouble() + (moved.isEmpty() ? 0.0 : moved[0][0].toDouble());
        sqlite3_result_double(c, normalizeNumber(balance));
    } catch (const Error& e) {
        resultError(c, e);
    }
}

void valorIndice(sqlite3_context* c, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(c, 1);
        return;
    }
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    auto* ctx = static_cast<SessionContext*>(sqlite3_user_data(c));
    try {
        const QVariant index = qint64(sqlite3_value_int64(argv[0]));
        const auto home = queryRaw(ctx->connection,
                                   QStringLiteral("SELECT moeda_corrente FROM zelto_fin.indice WHERE codigo_indice = ?"), {index});
        if (!home.isEmpty() && home[0][0].toInt() == 1) {
            sqlite3_result_int(c, 1);
            return;
        }
        const auto q = queryRaw(ctx->connection,
                                QStringLiteral("SELECT valor FROM zelto_fin.cotacao_indice WHERE codigo_indice = ? AND data < ? "
                                               "ORDER BY data DESC LIMIT 1"),
                                {index, std::floor(sqlite3_value_double(argv[1])) + 1});
        if (q.isEmpty())
            sqlite3_result_null(c);
        else
            sqlite3_result_double(c, q[0][0].toDouble());
    } catch (const Error& e) {
        resultError(c, e);
    }
}

} // namespace

void registerFinanceFunctions(sqlite3* db, SessionContext* ctx)
{
    sqlite3_create_function_v2(db, "ZELTO_FIN__SALDO_ANTERIOR", 2, SQLITE_UTF8, ctx, saldoAnterior, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ZELTO_FIN__VALOR_INDICE", 2, SQLITE_UTF8, ctx, valorIndice, nullptr, nullptr, nullptr);
}

} // namespace suitedb
