/*
 * Reads one value out of a query by way of the grid's current row. currentValue checks the column
 * before it looks for a row, so a column out of range throws even when the result is empty.
 */
#include "lookup/LookupResult.h"

#include "platform/db/Query.h"

#include <QHeaderView>
#include <QTableView>
#include <stdexcept>

namespace lookup {

QueryCloser::~QueryCloser()
{
    m_query->Close();
}

void checkResultField(const db::Query &query, int resultField)
{
    if (resultField < 1 || resultField > query.FieldCount())
        throw std::out_of_range(
            QStringLiteral("Coluna de resultado %1 fora das colunas da consulta (1 a %2).")
                .arg(resultField)
                .arg(query.FieldCount())
                .toStdString());
}

int currentRow(const db::Query &query, const QTableView *grid)
{
    if (!query.Active() || query.RecordCount() == 0)
        return -1;
    const QModelIndex current = grid->currentIndex();
    // A grid row past the last record falls back to the first: with 3 records, row 3 gives 0.
    return current.isValid() && current.row() < query.RecordCount() ? current.row() : 0;
}

QVariant currentValue(const db::Query &query, const QTableView *grid, int resultField)
{
    checkResultField(query, resultField);
    const int row = currentRow(query, grid);
    if (row < 0)
        return {};
    return query.cell(row, resultField - 1);
}

void selectFirstRow(QTableView *grid)
{
    const QAbstractItemModel *model = grid->model();
    if (!model || model->rowCount() == 0)
        return;
    // With columns 0 and 1 hidden the loop stops at 2; when every column is hidden, the current
    // cell stays as it was.
    int column = 0;
    while (column < model->columnCount() && grid->isColumnHidden(column))
        ++column;
    if (column < model->columnCount())
        grid->setCurrentIndex(model->index(0, column));
}

} // namespace lookup
