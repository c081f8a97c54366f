/*
 * Presents a query's open result to Qt views as a flat table, reading each cell from the query on
 * demand and keeping no copy. The query's signals drive the refresh: opening, closing and
 * destruction reset the table, and a change to one row becomes a dataChanged for that row. Edits
 * travel the other way, through setData into the query's cache, and a refused one is queued for a
 * single handler shared by all models.
 */
#include "platform/db/QueryModel.h"

#include "platform/db/Query.h"

namespace db {

namespace {

QueryModel::EditFailureHandler &editFailureHandler()
{
    static QueryModel::EditFailureHandler handler;
    return handler;
}

} // namespace

void QueryModel::setEditFailureHandler(EditFailureHandler handler)
{
    editFailureHandler() = std::move(handler);
}

void QueryModel::reportEditFailure(QObject *sender, std::exception_ptr failure)
{
    // The queued call is bound to the sender, so Qt drops it if the sender is destroyed first. The
    // handler is looked up when the call runs, so one installed after the refusal still receives
    // it.
    QMetaObject::invokeMethod(
        sender,
        [sender, failure] {
            if (!editFailureHandler())
                return;
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &e) {
                editFailureHandler()(sender, e);
            }
        },
        Qt::QueuedConnection);
}

QueryModel::QueryModel(Query *query, QObject *parent) : QAbstractTableModel(parent)
{
    setQuery(query);
}

QueryModel::~QueryModel() = default;

void QueryModel::setQuery(Query *query)
{
    beginResetModel();
    // The old connections must go first, or the previous query would keep refreshing this model. A
    // null query is allowed and gives an empty table.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_query = query;
    if (query) {
        m_connections << connect(query, &Query::opened, this, &QueryModel::reset)
                      << connect(query, &Query::closed, this, &QueryModel::reset)
                      << connect(query, &Query::rowChanged, this,
                                 [this](int row) {
                                     // A negative row means that every row changed, and a row past
                                     // the end has no valid index, so both cases reset the whole
                                     // table.
                                     if (row < 0 || row >= rowCount()) {
                                         reset();
                                         return;
                                     }
                                     emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                                 })
                      << connect(query, &QObject::destroyed, this, &QueryModel::reset);
    }
    endResetModel();
}

void QueryModel::reset()
{
    beginResetModel();
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query || !m_query->Active())
        return 0;
    return m_query->RecordCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    // No Active() test is needed here, because FieldCount() is already 0 on a closed query.
    if (parent.isValid() || !m_query)
        return 0;
    return m_query->FieldCount();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query || !m_query->Active())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant value = m_query->cell(index.row(), index.column());
    if (role == Qt::EditRole)
        return value;
    return m_query->Fields(index.column()).displayTextOf(value);
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_query)
        return {};
    // Row 0 is headed 1, in step with the query's RecNo.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_query->FieldCount())
        return {};
    return m_query->Fields(section).DisplayName();
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_query && m_query->CachedUpdates())
        f |= Qt::ItemIsEditable;
    return f;
}

bool QueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_query || !m_query->CachedUpdates())
        return false;
    // Called from Qt's item delegates: a value the field cannot take must not unwind through
    // the event loop; the edit is refused and the cell keeps its value, and the user learns why.
    try {
        m_query->setCell(index.row(), index.column(), value);
    } catch (const std::exception &) {
        reportEditFailure(this, std::current_exception());
        return false;
    }
    // No dataChanged is emitted here; views hear of the edit through the query's rowChanged
    // signal.
    return true;
}

} // namespace db
