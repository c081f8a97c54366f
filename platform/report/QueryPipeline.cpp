/*
 * Feeds a report from a database query, one row at a time: First() starts, then Value() and Next()
 * alternate until Eof(). It holds no rows itself, so whatever moves the query also moves the
 * report's position. Without a query, First() throws, while the other methods behave as an empty
 * source.
 */
#include "platform/report/QueryPipeline.h"

#include "platform/db/Query.h"

#include <stdexcept>

namespace report {

QueryPipeline::QueryPipeline(db::Query *query, QObject *parent) : DataPipeline(parent), m_query(query) {}

void QueryPipeline::First()
{
    if (!m_query)
        throw std::runtime_error(
            QStringLiteral("Pipeline '%1' sem consulta").arg(objectName()).toStdString());
    if (!m_query->Active())
        m_query->Open();
    m_query->First();
}

void QueryPipeline::Next()
{
    if (m_query && m_query->Active())
        m_query->Next();
}

bool QueryPipeline::Eof() const
{
    return !m_query || !m_query->Active() || m_query->Eof();
}

QStringList QueryPipeline::FieldNames() const
{
    QStringList names;
    if (!m_query)
        return names;
    for (int i = 0; i < m_query->FieldCount(); ++i)
        names << m_query->Fields(i).FieldName();
    return names;
}

QVariant QueryPipeline::Value(int index) const
{
    if (Eof() || index < 0 || index >= m_query->FieldCount())
        return {};
    return m_query->Fields(index).AsVariant();
}

std::optional<bool> QueryPipeline::PeekNext(QVector<QVariant> &row) const
{
    if (Eof())
        return false;
    // Record numbers count from 1: on record 2 of 3 this reads record 3 and moves back to 2, and
    // on record 3 there is nothing to peek at.
    const int at = m_query->RecNo();
    if (at >= m_query->RecordCount())
        return false;
    m_query->setRecNo(at + 1);
    row.resize(m_query->FieldCount());
    for (int i = 0; i < row.size(); ++i)
        row[i] = m_query->Fields(i).AsVariant();
    m_query->setRecNo(at);
    return true;
}

} // namespace report
