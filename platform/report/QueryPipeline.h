#pragma once
// A data pipeline over a query of the database-access layer.
#include "platform/db/Query.h"
#include "platform/report/DataPipeline.h"

#include <QPointer>

namespace report {

/// Reads the rows of a db::Query. First() opens the query when it is closed and moves to its
/// first row; the report reads the query's fields as they stand on the current row.
class QueryPipeline : public DataPipeline
{
    Q_OBJECT
public:
    explicit QueryPipeline(db::Query *query = nullptr, QObject *parent = nullptr);

    void setDataSet(db::Query *query) { m_query = query; }
    db::Query *dataSet() const { return m_query; }

    void First() override;
    void Next() override;
    bool Eof() const override;
    QStringList FieldNames() const override;
    QVariant Value(int index) const override;

private:
    QPointer<db::Query> m_query;
};

} // namespace report
