#pragma once

#include <QTableView>

#include <functional>

namespace ui {

/// The component pack's data-aware grid (one table view). Not a classic data grid: it keeps its
/// own keyboard handling and offers per-cell drawing and automatic column widths.
class TcxGrid : public QTableView
{
    Q_OBJECT

public:
    /// Called before a cell is painted; may change its background brush and text colour.
    using CustomDrawCellEvent =
        std::function<void(QObject *Sender, const QModelIndex &cell, QStyleOptionViewItem &option)>;

    explicit TcxGrid(QWidget *parent = nullptr);
    ~TcxGrid() override;

    /// Columns share the grid's width (true) or keep their own widths (false).
    bool ColumnAutoWidth() const { return m_autoWidth; }
    void SetColumnAutoWidth(bool on);
    /// Sizes every column to its contents.
    void ApplyBestFit();

    /// Rows of the model in the order the grid shows them (the view's sorting applied).
    QList<int> DisplayOrder() const;

    CustomDrawCellEvent OnCustomDrawCell;

private:
    bool m_autoWidth = true;
};

} // namespace ui
