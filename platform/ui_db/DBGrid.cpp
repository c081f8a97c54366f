/*
 * Shows a query's rows with per-cell selection and column access by index. SetDataSet wraps the
 * query in a model created once and reused; models are attached through setModel, which also moves
 * the reset connection that makes hidden columns visible again. The column methods check their
 * index against ColumnCount(), which is 0 without a model, so they then do nothing or give an
 * empty answer.
 */
#include "platform/ui_db/DBGrid.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui_db/EditFailures.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace ui {

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent)
{
    // A cell that refuses a value is a failure of the window's event like any other.
    routeEditFailuresToApplication();
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    // A header emits sectionClicked only while its sections are clickable.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::titleClicked);
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSet(db::Query *query)
{
    if (!query) {
        // The grid's own model is detached, not deleted, and serves the next query. DataSet()
        // looks at the attached model and so returns null from here on.
        setModel(nullptr);
        return;
    }
    if (!m_ownModel)
        m_ownModel = new db::QueryModel(nullptr, this);
    m_ownModel->setQuery(query);
    // If the own model is already attached, changing its query is enough.
    if (model() != m_ownModel)
        setModel(m_ownModel);
}

db::Query *TDBGrid::DataSet() const
{
    const auto *queryModel = qobject_cast<const db::QueryModel *>(model());
    return queryModel ? queryModel->query() : nullptr;
}

void TDBGrid::setModel(QAbstractItemModel *newModel)
{
    // Without this, a model that was swapped out would still unhide columns whenever it reset. On
    // the first call the connection is empty and nothing happens.
    disconnect(m_resetConnection);
    QTableView::setModel(newModel);
    // A new result brings its own columns: whatever was hidden for the previous one shows again.
    if (newModel)
        m_resetConnection =
            connect(newModel, &QAbstractItemModel::modelReset, this, &TDBGrid::showAllColumns);
    showAllColumns();
}

void TDBGrid::showAllColumns()
{
    for (int c = 0; c < ColumnCount(); ++c)
        setColumnHidden(c, false);
}

int TDBGrid::ColumnCount() const
{
    return model() ? model()->columnCount(rootIndex()) : 0;
}

QString TDBGrid::ColumnTitle(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return {};
    // The title is the query field at the same position, so model columns and query fields must
    // share one order. Other models supply their header text.
    if (const db::Query *query = DataSet())
        return const_cast<db::Query *>(query)->Fields(column).FieldName();
    return model()->headerData(column, Qt::Horizontal).toString();
}

void TDBGrid::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= ColumnCount())
        return;
    setColumnHidden(column, !visible);
}

bool TDBGrid::ColumnVisible(int column) const
{
    return column >= 0 && column < ColumnCount() && !isColumnHidden(column);
}

int TDBGrid::SelectedIndex() const
{
    if (ColumnCount() == 0)
        return -1;
    const QModelIndex current = currentIndex();
    // With columns but no current cell, the first column counts as selected.
    return current.isValid() ? current.column() : 0;
}

void TDBGrid::SetSelectedIndex(int index)
{
    if (!model() || index < 0 || index >= ColumnCount())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    // An empty result has no cell to make current: row 0 is not below a count of 0, so the
    // selection stays as it was.
    if (row >= model()->rowCount(rootIndex()))
        return;
    setCurrentIndex(model()->index(row, index, rootIndex()));
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // This governs only the editors a user opens; code can still write to the model.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

void TDBGrid::SetShowTitles(bool show)
{
    horizontalHeader()->setVisible(show);
}

void TDBGrid::SetShowIndicator(bool show)
{
    verticalHeader()->setVisible(show);
}

void TDBGrid::SetTitleBold(bool bold)
{
    // Changing a copy of the current font keeps its family and size.
    QFont f = horizontalHeader()->font();
    f.setBold(bold);
    horizontalHeader()->setFont(f);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class goes first, so an editor may already be open when dblClick() is emitted.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit dblClick();
}

} // namespace ui
