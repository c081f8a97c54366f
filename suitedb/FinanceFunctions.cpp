// zelto_fin.saldo_anterior and zelto_fin.valor_indice, answered from cached histories.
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
// table; a call is then a binary search. Each connection keeps the histories it used; they are
// dropped whenever anything was written through this connection or committed to zelto_fin by
// another connection, which is checked at the first call of each statement, so a statement sees
// the data as it was when it began. A history read from a committed state of zelto_fin is also
// offered to the database (FinanceHistories_p.h), where the next session finds it instead of
// reading the movements again.

#include "suitedb/FinanceFunctions.h"

#include "suitedb/Error.h"
#include "suitedb/FinanceHistories_p.h"
#include "suitedb/Raw.h"
#include "suitedb/Session_p.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace suitedb {

namespace {

std::atomic<quint64> historyLoads{0};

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
        const AccountHistory *h = history(m_accounts, account, &FinanceCache::loadAccount);
        if (!h->exists)
            return std::nullopt;
        const auto pos = std::lower_bound(h->days.begin(), h->days.end(), day) - h->days.begin();
        return double(h->openingCents + h->runningCents[size_t(pos)]) / 100.0;
    }

    // The latest quotation dated before `before`.
    std::optional<double> indexValue(qint64 index, double before)
    {
        refreshIfChanged();
        const IndexHistory *h = history(m_indexes, index, &FinanceCache::loadIndex);
        if (h->homeCurrency)
            return 1.0;
        const auto pos = std::lower_bound(h->days.begin(), h->days.end(), before) - h->days.begin();
        if (pos == 0)
            return std::nullopt;
        return h->values[size_t(pos - 1)];
    }

    const char *error() const { return m_error.empty() ? nullptr : m_error.c_str(); }
    void clearError() { m_error.clear(); }

private:
    template <typename T> using Map = std::unordered_map<qint64, std::shared_ptr<const T>>;

    // The history of `id`: this connection's copy, else the database's, else read from the data
    // (and offered to the database when it was read from a committed state).
    template <typename T> const T *history(Map<T> &local, qint64 id, T (FinanceCache::*load)(qint64))
    {
        auto it = local.find(id);
        if (it != local.end())
            return it->second.get();
        const std::optional<quint32> version = committedVersion();
        std::shared_ptr<const T> h;
        if (version)
            h = m_ctx->finance->find<T>(*version, id);
        if (!h) {
            const quint64 failures = m_failures;
            h = std::make_shared<const T>((this->*load)(id));
            ++historyLoads;
            // What a failed load read, or what was read while this connection's own changes were
            // not committed (a failing statement undoes them), is for this statement only: the
            // next one starts afresh.
            if (m_failures != failures || m_writing)
                m_token.clear();
            else if (version)
                m_ctx->finance->keep(*version, id, h);
        }
        return local.emplace(id, std::move(h)).first->second.get();
    }

    void refreshIfChanged()
    {
        // Statements are counted from 1: a serial of 0 means not checked yet.
        if (m_ctx && m_checkedSerial != 0 && m_ctx->statementSerial == m_checkedSerial)
            return;
        m_checkedSerial = m_ctx ? m_ctx->statementSerial : 0;
        m_versionChecked = false;
        const QString token = m_changes.current();
        if (token != m_token) {
            m_accounts.clear();
            m_indexes.clear();
            m_token = token;
        }
    }

    // The committed state of zelto_fin this statement reads, when the histories it loads may be
    // shared: the connection holds a read transaction on the file (so no commit can come between
    // the counter and the data) and has written nothing to it that is not committed. Read at
    // most once per statement, and only when a history is missing.
    std::optional<quint32> committedVersion()
    {
        if (!m_versionChecked) {
            m_versionChecked = true;
            m_version.reset();
            const int state = sqlite3_txn_state(m_db, "zelto_fin");
            m_writing = state == SQLITE_TXN_WRITE;
            if (m_ctx && m_ctx->finance && state == SQLITE_TXN_READ)
                m_version = fileChangeCounter(m_db, "zelto_fin");
        }
        return m_version;
    }

    sqlite3_stmt *prepare(sqlite3_stmt *&slot, const char *sql)
    {
        if (!slot &&
            sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
            fail();
            slot = nullptr;
        }
        return slot;
    }

    // Steps a loading statement to its end; a failure (rather than the end of the rows) is kept
    // as the error the function reports, so that a history cut short is never used as whole.
    bool next(sqlite3_stmt *s)
    {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }

    void fail()
    {
        m_error = sqlite3_errmsg(m_db);
        ++m_failures;
    }

    AccountHistory loadAccount(qint64 account)
    {
        AccountHistory h;
        h.runningCents.push_back(0);
        if (sqlite3_stmt *s = prepare(m_opening, "SELECT saldo_inicial FROM zelto_fin.conta_corrente"
                                                 " WHERE sequencial_conta_corrente = ?1")) {
            sqlite3_bind_int64(s, 1, account);
            if (next(s)) {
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
            while (next(s)) {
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
            if (next(s))
                h.homeCurrency = sqlite3_column_int(s, 0) == 1;
            sqlite3_reset(s);
        }
        if (h.homeCurrency)
            return h;
        if (sqlite3_stmt *s = prepare(m_quotes, "SELECT data, valor FROM zelto_fin.cotacao_indice"
                                                " WHERE codigo_indice = ?1 ORDER BY data")) {
            sqlite3_bind_int64(s, 1, index);
            while (next(s)) {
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
    bool m_versionChecked = false;
    bool m_writing = false; // this statement runs in a write transaction on zelto_fin
    std::optional<quint32> m_version;
    sqlite3_stmt *m_opening = nullptr;
    sqlite3_stmt *m_lines = nullptr;
    sqlite3_stmt *m_index = nullptr;
    sqlite3_stmt *m_quotes = nullptr;
    // Own writes and other connections' commits to the finance schema drop what was loaded.
    DataChangeToken m_changes{m_db, {QStringLiteral("zelto_fin")}};
    QString m_token;
    Map<AccountHistory> m_accounts;
    Map<IndexHistory> m_indexes;
    std::string m_error;
    quint64 m_failures = 0;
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

quint64 financeHistoryLoads()
{
    return historyLoads;
}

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
