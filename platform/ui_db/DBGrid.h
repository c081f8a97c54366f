#pragma once

#include <QTableView>

namespace db {
class Query;
class QueryModel;
} // namespace db

namespace ui {

/// The classic data-aware grid: one column per field of its model (a query model), titled with the
/// field's name, a row indicator, and a selected column that the Enter rule of the base windows
/// steps through. Columns can be hidden one by one; a new result shows every column again.
class TDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    /// Binds the grid to a query through a model of its own (null unbinds).
    void SetDataSet(db::Query *query);
    db::Query *DataSet() const;

    void setModel(QAbstractItemModel *model) override;

    /// Number of columns of the grid (hidden ones included).
    int ColumnCount() const;
    /// Title of a column: the field name for a query model; empty outside the columns.
    QString ColumnTitle(int column) const;
    /// Shows or hides a column; outside the columns nothing happens.
    void SetColumnVisible(int column, bool visible);
    bool ColumnVisible(int column) const;

    /// Index of the selected column; -1 when the grid has no columns.
    int SelectedIndex() const;
    /// Selects column `index` in the current row (the first row when none is current).
    void SetSelectedIndex(int index);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    /// Title row and row indicator (the grid's options "titles" and "indicator").
    void SetShowTitles(bool show);
    void SetShowIndicator(bool show);
    /// Bold title font.
    void SetTitleBold(bool bold);

Q_SIGNALS:
    /// A column title was clicked (logical column index).
    void titleClicked(int column);
    /// The grid's data area was double-clicked (on a row or on the empty area below the rows).
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void showAllColumns();
    bool m_readOnly = false;
    db::QueryModel *m_ownModel = nullptr;
    QMetaObject::Connection m_resetConnection;
};

} // namespace ui
