#pragma once
// Statements parsed and translated once per database, shared by its sessions.

#include "suitedb/sql/Ast.h"
#include "suitedb/sql/SqliteWriter.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

namespace suitedb {

// Statement texts run to tens of kilobytes and are looked up on every execution: their hash reads
// the length, both ends and a spread of samples, not every character. Texts that differ only
// between the samples share a bucket and are told apart by comparison.
template <typename Char> size_t sampledHash(const Char *p, qsizetype n, size_t seed)
{
    constexpr qsizetype kEnd = 256, kSamples = 64;
    if (n <= 2 * kEnd + kSamples)
        return qHashBits(p, size_t(n) * sizeof(Char), seed);
    size_t h = qHashBits(p, kEnd * sizeof(Char), seed ^ size_t(n));
    h = qHashBits(p + n - kEnd, kEnd * sizeof(Char), h);
    Char samples[kSamples];
    const qsizetype middle = n - 2 * kEnd;
    for (qsizetype i = 0; i < kSamples; ++i)
        samples[i] = p[kEnd + middle * i / kSamples];
    return qHashBits(samples, sizeof samples, h);
}

/// A statement text and what else its translation depends on besides the schemas (the kinds of
/// the bound values; between sessions also their temp objects), kept apart so that a lookup does
/// not copy the text.
struct StatementKey
{
    QString text, context;
    bool operator==(const StatementKey &o) const { return context == o.context && text == o.text; }
};
inline size_t qHash(const StatementKey &k, size_t seed)
{
    return qHash(k.context, sampledHash(k.text.constData(), k.text.size(), seed));
}

/// In a bounded cache whose entries record their last use in `used`: the entry used longest ago
/// among those `evictable` accepts, or end() when there is none.
template <typename Map, typename Evictable>
typename Map::iterator leastRecentlyUsed(Map &entries, Evictable evictable)
{
    auto oldest = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (evictable(*it) && (oldest == entries.end() || it->used < oldest->used))
            oldest = it;
    return oldest;
}

/// A statement as parsed, and its translation (queries and DML only). Both are immutable.
struct ParsedStatement
{
    std::shared_ptr<const sql::Statement> parsed;
    std::shared_ptr<const sql::Translation> translation;
};

/// Statements parsed and translated by one session, for the database's other sessions: a
/// session that runs a text another one already ran (with bound values of the same kinds and
/// the same temp objects) reuses that work instead of parsing and translating it again. The
/// entries hold for one state of the schemas' versions: a session that sees another state starts
/// the pool afresh. At most kMaxEntries are kept; the least recently used go first. Safe to use
/// from several threads.
class StatementPool
{
public:
    static constexpr int kMaxEntries = 256;

    /// The statement kept for the key under the given schema state, if any.
    std::optional<ParsedStatement> find(const QString &schemaState, const StatementKey &key)
    {
        QMutexLocker lock(&m_mutex);
        if (schemaState != m_state)
            return std::nullopt;
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return std::nullopt;
        it->used = ++m_clock;
        return it->statement;
    }

    /// Keeps a statement parsed and translated under the given schema state; a newer state
    /// replaces everything kept under the old one.
    void insert(const QString &schemaState, const StatementKey &key, const ParsedStatement &statement)
    {
        QMutexLocker lock(&m_mutex);
        if (schemaState != m_state) {
            m_entries.clear();
            m_state = schemaState;
        }
        if (m_entries.size() >= kMaxEntries && !m_entries.contains(key))
            m_entries.erase(leastRecentlyUsed(m_entries, [](const Entry &) { return true; }));
        m_entries.insert(key, Entry{statement, ++m_clock});
    }

private:
    struct Entry
    {
        ParsedStatement statement;
        quint64 used = 0;
    };
    mutable QMutex m_mutex;
    QString m_state;
    QHash<StatementKey, Entry> m_entries;
    quint64 m_clock = 0;
};

} // namespace suitedb
