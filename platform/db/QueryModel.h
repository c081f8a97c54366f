#pragma once
// A Qt table model over a query's rows, for data-aware grids.

#include <QAbstractTableModel>
#include <QPointer>
#include <exception>
#include <functional>

namespace db {

class Query;

/// Rows and fields of a query as a table. Display role: the field's display text; edit role: its
/// value. Headers are the fields' display names. Cells are editable when the query has cached
/// updates on; edits go to its local cache (a value the field cannot take is refused, and the
/// failure is reported to the edit-failure handler once the edit is over). Follows the query's
/// opening, closing and row changes.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(Query *query = nullptr, QObject *parent = nullptr);
    ~QueryModel() override;

    void setQuery(Query *query);
    Query *query() const { return m_query; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    /// Receives the model whose edit was refused and the reason.
    using EditFailureHandler = std::function<void(QObject *sender, const std::exception &failure)>;
    /// Where refused edits are reported, for every model (the application object installs its
    /// exception hook here). None: a refused edit only keeps the cell's value.
    static void setEditFailureHandler(EditFailureHandler handler);
    /// Reports a refused edit of `sender` (a model over a query) to the handler once control is back
    /// in the event loop, so that no window opens in the middle of a delegate's commit.
    static void reportEditFailure(QObject *sender, std::exception_ptr failure);

private:
    void reset();
    QPointer<Query> m_query;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace db
