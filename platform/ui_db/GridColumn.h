#pragma once
// A column of a classic data grid as a title-click handler receives it.

#include <QString>

namespace db {
class Query;
}

namespace ui {

class TDBGrid;

/// A grid column: its grid, its index and the name of the field it shows.
struct TColumn
{
    TDBGrid *Grid = nullptr;
    int Index = -1;
    QString FieldName;
};

/// The query a grid shows. Throws std::runtime_error when the grid's model is not a query model
/// or holds no query.
db::Query *gridQuery(const TDBGrid *grid);

/// Column `index` of `grid`, with the field name read from the grid's query (see gridQuery).
/// Throws std::runtime_error for an index outside the query's fields.
TColumn gridColumn(TDBGrid *grid, int index);

} // namespace ui
