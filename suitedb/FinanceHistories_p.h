#pragma once
// Account and index histories behind zelto_fin.saldo_anterior and zelto_fin.valor_indice, shared
// by the sessions of one database.

#include <QMutex>
#include <QtGlobal>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace suitedb {

/// One account's movements as running totals.
struct AccountHistory
{
    bool exists = false;
    qint64 openingCents = 0;
    std::vector<double> days;         // movement dates, ascending
    std::vector<qint64> runningCents; // runningCents[i]: sum of the first i movements
};

/// One index's quotations.
struct IndexHistory
{
    bool homeCurrency = false;
    std::vector<double> days;
    std::vector<double> values;
};

/// The histories the sessions of one database loaded, kept like a server's function result
/// cache: a session that needs an account's or an index's history takes it from here before
/// reading the data. Every entry was read from one committed state of zelto_fin, named by the
/// change counter of its file; a session that reads another state starts the cache afresh. The
/// histories are immutable and held by shared pointers. Safe to use from several threads.
class FinanceHistories
{
public:
    /// The history of `id` (an AccountHistory or an IndexHistory) kept for that state, if any.
    template <typename T> std::shared_ptr<const T> find(quint32 version, qint64 id) const
    {
        QMutexLocker lock(&m_mutex);
        if (!m_valid || version != m_version)
            return nullptr;
        const Map<T> &map = entries<T>();
        const auto it = map.find(id);
        return it == map.end() ? nullptr : it->second;
    }

    /// Keeps a history read from that state; another state than the kept one replaces it.
    template <typename T> void keep(quint32 version, qint64 id, std::shared_ptr<const T> h)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_valid || version != m_version) {
            m_accounts.clear();
            m_indexes.clear();
            m_version = version;
            m_valid = true;
        }
        entries<T>()[id] = std::move(h);
    }

private:
    template <typename T> using Map = std::unordered_map<qint64, std::shared_ptr<const T>>;

    template <typename T> Map<T> &entries()
    {
        if constexpr (std::is_same_v<T, AccountHistory>)
            return m_accounts;
        else
            return m_indexes;
    }
    template <typename T> const Map<T> &entries() const
    {
        return const_cast<FinanceHistories *>(this)->entries<T>();
    }

    mutable QMutex m_mutex;
    bool m_valid = false;
    quint32 m_version = 0;
    Map<AccountHistory> m_accounts;
    Map<IndexHistory> m_indexes;
};

} // namespace suitedb
