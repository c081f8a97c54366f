#pragma once
// Account and index histories behind zelto_fin.saldo_anterior and zelto_fin.valor_indice, shared
// by the sessions of one database.

#include <QMutex>
#include <QtGlobal>
#include <memory>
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
    std::shared_ptr<const AccountHistory> account(quint32 version, qint64 id) const
    {
        return find(m_accounts, version, id);
    }
    void keepAccount(quint32 version, qint64 id, std::shared_ptr<const AccountHistory> h)
    {
        keep(m_accounts, version, id, std::move(h));
    }
    std::shared_ptr<const IndexHistory> index(quint32 version, qint64 id) const
    {
        return find(m_indexes, version, id);
    }
    void keepIndex(quint32 version, qint64 id, std::shared_ptr<const IndexHistory> h)
    {
        keep(m_indexes, version, id, std::move(h));
    }

private:
    template <typename T> using Map = std::unordered_map<qint64, std::shared_ptr<const T>>;

    template <typename T> std::shared_ptr<const T> find(const Map<T> &map, quint32 version, qint64 id) const
    {
        QMutexLocker lock(&m_mutex);
        if (!m_valid || version != m_version)
            return nullptr;
        const auto it = map.find(id);
        return it == map.end() ? nullptr : it->second;
    }

    template <typename T> void keep(Map<T> &map, quint32 version, qint64 id, std::shared_ptr<const T> h)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_valid || version != m_version) {
            m_accounts.clear();
            m_indexes.clear();
            m_version = version;
            m_valid = true;
        }
        map[id] = std::move(h);
    }

    mutable QMutex m_mutex;
    bool m_valid = false;
    quint32 m_version = 0;
    Map<AccountHistory> m_accounts;
    Map<IndexHistory> m_indexes;
};

} // namespace suitedb
