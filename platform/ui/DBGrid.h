#pragma once

#include <QTableView>

namespace ui {

/// The classic data-aware grid: one column per field of its model (a query model), a title row,
/// a row indicator, and a selected column that the Enter rule of the base windows steps through.
class TDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    /// Number of columns of the grid (hidden ones included).
    int ColumnCount() const;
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

private:
    bool m_readOnly = false;
};

} // namespace ui
