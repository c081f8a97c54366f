// zelto_fin.saldo_anterior and zelto_fin.valor_indice, answered from per-connection caches.
//
// saldo_anterior(account, day): the account's opening balance (conta_corrente.saldo_inicial) plus
// its bank movements dated before the start of that day (credit kinds add, every other kind subtracts), in
// the unit of the account's index. NULL for an unknown account or a NULL argument.
//
// valor_indice(index, day): 1 for the home currency (indice.moeda_corrente = 1) and for a NULL
// index; otherwise the latest quotation (cotacao_indice) on or before that day, NULL when none.
//
// The report asks for thirty of these values per account and block, so each account's movements
// are loaded once into a sorted table of running totals and each index's quotations into a sorted
// table; a call is then a binary search. The caches are dropped whenever anything was written
// through this connection or committed to zelto_fin by another connection; that is checked at
// the first call of each statement, so a statement sees the data as it was when it began.

#include "suitedb/FinanceFunctions.h"

#include "suitedb/Error.h"
#include "suitedb/Raw.h"
#include "suitedb/Session_p.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace suitedb {

namespace {

struct AccountHistory
{
    bool exists = false;
    qint64 openingCents = 0;
    std::vector<double> days;         // movement dates, ascending
    std::vector<qint64> runningCents; // runningCents[i]: sum of the first i movements
};

struct IndexHistory
{
    bool homeCurrency = false;
    std::vector<double> days;
    std::vector<double> values;
};

class FinanceCache
{
public:
    FinanceCache(::sqlite3 *db, const SessionContext *ctx) : m_db(db), m_ctx(ctx) {}
    ~FinanceCache()
    {
        for (sqlite3_stmt *s : {m_opening, m_lines, m_index, m_quotes})
            sqlite3_finalize(s);
    }

    std::optional<double> balanceBefore(qint64 account, double day)
    {
        refreshIfChanged();
        auto it = m_accounts.find(account);
        if (it == m_accounts.end())
            it = m_accounts.emplace(account, loadAccount(account)).first;
        const AccountHistory &h = it->second;
        if (!h.exists)
            return std::nullopt;
        const auto pos = std::lower_bound(h.days.begin(), h.days.end(), day) - h.days.begin();
        return double(h.openingCents + h.runningCents[size_t(pos)]) / 100.0;
    }

    // The latest quotation dated before `before`.
    std::optional<double> indexValue(qint64 index, double before)
    {
        refreshIfChanged();
        auto it = m_indexes.find(index);
        if (it == m_indexes.end())
            it = m_indexes.emplace(index, loadIndex(index)).first;
        const IndexHistory &h = it->second;
        if (h.homeCurrency)
            return 1.0;
        const auto pos = std::lower_bound(h.days.begin(), h.days.end(), before) - h.days.begin();
        if (pos == 0)
            return std::nullopt;
        return h.values[size_t(pos - 1)];
    }

    const char *error() const { return m_error.empty() ? nullptr : m_error.c_str(); }
    void clearError() { m_error.clear(); }

private:
    void refreshIfChanged()
    {
        // Statements are counted from 1: a serial of 0 means not checked yet.
        if (m_ctx && m_checkedSerial != 0 && m_ctx->statementSerial == m_checkedSerial)
            return;
        m_checkedSerial = m_ctx ? m_ctx->statementSerial : 0;
        const QString token = m_changes.current();
        if (token != m_token) {
            m_accounts.clear();
            m_indexes.clear();
            m_token = token;
        }
    }

    sqlite3_stmt *prepare(sqlite3_stmt *&slot, const char *sql)
    {
        if (!slot &&
            sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
            m_error = sqlite3_errmsg(m_db);
            slot = nullptr;
        }
        return slot;
    }

    AccountHistory loadAccount(qint64 account)
    {
        AccountHistory h;
        h.runningCents.push_back(0);
        if (sqlite3_stmt *s = prepare(m_opening, "SELECT saldo_inicial FROM zelto_fin.conta_corrente"
                                                 " WHERE sequencial_conta_corrente = ?1")) {
            sqlite3_bind_int64(s, 1, account);
            if (sqlite3_step(s) == SQLITE_ROW) {
                h.exists = true;
                h.openingCents = std::llround(sqlite3_column_double(s, 0) * 100.0);
            }
            sqlite3_reset(s);
        }
        if (!h.exists)
            return h;
        if (sqlite3_stmt *s =
                prepare(m_lines, "SELECT m.data, CASE WHEN e.tipo = 'C' THEN m.valor ELSE -m.valor END"
                                 "  FROM zelto_fin.movimento_bancario m"
                                 "  LEFT JOIN zelto_fin.especie_movimento e"
                                 "    ON e.codigo_especie_movimento = m.codigo_especie_movimento"
                                 " WHERE m.sequencial_conta_corrente = ?1"
                                 " ORDER BY m.data")) {
            sqlite3_bind_int64(s, 1, account);
            qint64 running = 0;
            while (sqlite3_step(s) == SQLITE_ROW) {
                if (sqlite3_column_type(s, 0) == SQLITE_NULL)
                    continue;
                h.days.push_back(sqlite3_column_double(s, 0));
                running += std::llround(sqlite3_column_double(s, 1) * 100.0);
                h.runningCents.push_back(running);
            }
            sqlite3_reset(s);
        }
        return h;
    }

    IndexHistory loadIndex(qint64 index)
    {
        IndexHistory h;
        if (sqlite3_stmt *s =
                prepare(m_index, "SELECT moeda_corrente FROM zelto_fin.indice WHERE codigo_indice = ?1")) {
            sqlite3_bind_int64(s, 1, index);
            if (sqlite3_step(s) == SQLITE_ROW)
                h.homeCurrency = sqlite3_column_int(s, 0) == 1;
            sqlite3_reset(s);
        }
        if (h.homeCurrency)
            return h;
        if (sqlite3_stmt *s = prepare(m_quotes, "SELECT data, valor FROM zelto_fin.cotacao_indice"
                                                " WHERE codigo_indice = ?1 ORDER BY data")) {
            sqlite3_bind_int64(s, 1, index);
            while (sqlite3_step(s) == SQLITE_ROW) {
                h.days.push_back(sqlite3_column_double(s, 0));
                h.values.push_back(sqlite3_column_double(s, 1));
            }
            sqlite3_reset(s);
        }
        return h;
    }

    ::sqlite3 *m_db;
    const SessionContext *m_ctx;
    quint64 m_checkedSerial = 0; // the statement whose first call checked the data's version
    sqlite3_stmt *m_opening = nullptr;
    sqlite3_stmt *m_lines = nullptr;
    sqlite3_stmt *m_index = nullptr;
    sqlite3_stmt *m_quotes = nullptr;
    // Own writes and other connections' commits to the finance schema drop what was loaded.
    DataChangeToken m_changes{m_db, {QStringLiteral("zelto_fin")}};
    QString m_token;
    std::unordered_map<qint64, AccountHistory> m_accounts;
    std::unordered_map<qint64, IndexHistory> m_indexes;
    std::string m_error;
};

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void resultOrError(sqlite3_context *ctx, FinanceCache *cache, const std::optional<double> &value)
{
    if (const char *err = cache->error()) {
        const Error e(942, QString::fromUtf8(err));
        cache->clearError();
        resultError(ctx, e);
    } else if (value) {
        sqlite3_result_double(ctx, *value);
    } else {
        sqlite3_result_null(ctx);
    }
}

void saldoAnterior(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *cache = static_cast<FinanceCache *>(sqlite3_user_data(ctx));
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultOrError(
        ctx, cache,
        cache->balanceBefore(sqlite3_value_int64(argv[0]), std::floor(sqlite3_value_double(argv[1]))));
}

void valorIndice(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *cache = static_cast<FinanceCache *>(sqlite3_user_data(ctx));
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNull(argv[0])) {
        sqlite3_result_double(ctx, 1.0);
        return;
    }
    resultOrError(
        ctx, cache,
        cache->indexValue(sqlite3_value_int64(argv[0]), std::floor(sqlite3_value_double(argv[1])) + 1));
}

} // namespace

void registerFinanceFunctions(::sqlite3 *db, SessionContext *ctx)
{
    // One cache per connection, shared by both functions and destroyed by SQLite with the
    // saldo_anterior registration (see releaseFinanceFunctions).
    auto cache = std::make_unique<FinanceCache>(db, ctx);
    FinanceCache *shared = cache.get();
    sqlite3_create_function_v2(
        db, "ZELTO_FIN__SALDO_ANTERIOR", 2, SQLITE_UTF8, cache.release(), saldoAnterior, nullptr, nullptr,
        [](void *p) { std::unique_ptr<FinanceCache>(static_cast<FinanceCache *>(p)); });
    sqlite3_create_function_v2(db, "ZELTO_FIN__VALOR_INDICE", 2, SQLITE_UTF8, shared, valorIndice, nullptr,
                               nullptr, nullptr);
}

void releaseFinanceFunctions(::sqlite3 *db)
{
    // The function that only borrows the cache goes first; removing the owner runs its destructor.
    sqlite3_create_function_v2(db, "ZELTO_FIN__VALOR_INDICE", 2, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "ZELTO_FIN__SALDO_ANTERIOR", 2, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
}

} // namespace suitedb
