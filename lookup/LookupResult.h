#pragma once
// What the lookup dialogs read back from their query and grid.

#include <QVariant>

class QTableView;

namespace db {
class Query;
}

namespace lookup {

/// Closes a query when the scope ends, on every path.
class QueryCloser
{
public:
    explicit QueryCloser(db::Query *query) : m_query(query) {}
    ~QueryCloser();
    QueryCloser(const QueryCloser &) = delete;
    QueryCloser &operator=(const QueryCloser &) = delete;

private:
    db::Query *m_query;
};

/// Throws std::out_of_range naming the limit when `resultField` (1-based) is not one of the open
/// query's columns.
void checkResultField(const db::Query &query, int resultField);

/// Query row (from 0) of the grid's current row: the first row when none is current; -1 when the
/// result is empty.
int currentRow(const db::Query &query, const QTableView *grid);

/// Column `resultField` (1-based) of the grid's current row, with the column's type; null for a
/// null value or an empty result.
QVariant currentValue(const db::Query &query, const QTableView *grid, int resultField);

/// Makes the first row current (in its first visible column).
void selectFirstRow(QTableView *grid);

} // namespace lookup
