#pragma once
// Table descriptions shared by the sessions of one database.

#include "suitedb/sql/SqliteWriter.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

namespace suitedb {

/// What the translator needs to know of the schemas' tables and views (their SQLite names and
/// columns), read once per database instead of once per session. The descriptions hold for one
/// state of the schemas' versions: a session that sees another state starts the cache afresh.
/// Session-private (temp) objects are never kept here. Safe to use from several threads.
class TableCache
{
public:
    /// The description of "SCHEMA.NAME" (upper case) under the given schema state, if known.
    std::optional<sql::TableInfo> find(const QString &schemaState, const QString &key) const
    {
        QMutexLocker lock(&m_mutex);
        if (schemaState != m_state)
            return std::nullopt;
        auto it = m_tables.constFind(key);
        if (it == m_tables.constEnd())
            return std::nullopt;
        return *it;
    }

    /// Keeps a description read under the given schema state; a newer state replaces the old one.
    void insert(const QString &schemaState, const QString &key, const sql::TableInfo &info)
    {
        QMutexLocker lock(&m_mutex);
        if (schemaState != m_state) {
            m_tables.clear();
            m_state = schemaState;
        }
        m_tables.insert(key, info);
    }

private:
    mutable QMutex m_mutex;
    QString m_state;
    QHash<QString, sql::TableInfo> m_tables;
};

} // namespace suitedb
