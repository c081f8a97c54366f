/*
 * Finds the query behind a grid and describes one of its columns. gridColumn goes through
 * gridQuery first, so a missing query raises the same exception from both.
 */
#include "platform/ui_db/GridColumn.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui_db/DBGrid.h"

#include <stdexcept>

namespace ui {

db::Query *gridQuery(const TDBGrid *grid)
{
    const auto *model = grid ? qobject_cast<const db::QueryModel *>(grid->model()) : nullptr;
    // A null grid reaches this test as a null model, so the message must not call objectName() on
    // it.
    if (!model || !model->query())
        throw std::runtime_error(QStringLiteral("A grade %1 não mostra uma consulta")
                                     .arg(grid ? grid->objectName() : QStringLiteral("(nenhuma)"))
                                     .toStdString());
    return model->query();
}

TColumn gridColumn(TDBGrid *grid, int index)
{
    db::Query *query = gridQuery(grid);
    if (index < 0 || index >= query->FieldCount())
        throw std::runtime_error(QStringLiteral("A grade %1 não tem a coluna %2")
                                     .arg(grid->objectName())
                                     .arg(index)
                                     .toStdString());
    return TColumn{grid, index, query->Fields(index).FieldName()};
}

} // namespace ui
