/*
 * Sets up a table view with single-row selection, a per-cell drawing hook and two column-width
 * modes, and reports its rows in displayed order. The delegate reads OnCustomDrawCell at each
 * cell, so the callback can be set or changed at any time without replacing the delegate.
 */
#include "platform/ui/PackGrid.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace ui {

namespace {

// Runs the grid's cell-drawing hook on the cell's style option, then paints as usual.
class CustomDrawDelegate : public QStyledItemDelegate
{
public:
    explicit CustomDrawDelegate(TcxGrid *grid)
        : QStyledItemDelegate(grid), m_grid(grid)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the model first, so the hook's changes win.
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grid->OnCustomDrawCell)
            m_grid->OnCustomDrawCell(m_grid, index, *option);
    }

private:
    TcxGrid *m_grid;
};

} // namespace

TcxGrid::TcxGrid(QWidget *parent)
    : QTableView(parent)
{
    setItemDelegate(new CustomDrawDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setVisible(false);
    SetColumnAutoWidth(true);
}

TcxGrid::~TcxGrid() = default;

void TcxGrid::SetColumnAutoWidth(bool on)
{
    m_autoWidth = on;
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void TcxGrid::ApplyBestFit()
{
    // Stretched sections would override the measured widths, so automatic width goes off and stays
    // off.
    SetColumnAutoWidth(false);
    resizeColumnsToContents();
}

QList<int> TcxGrid::DisplayOrder() const
{
    QList<int> rows;
    if (!model())
        return rows;
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model());
    const QHeaderView *vh = verticalHeader();
    const int n = model()->rowCount(rootIndex());
    for (int visual = 0; visual < n; ++visual) {
        const int row = vh->logicalIndex(visual);
        // The header turns a screen position into a model row, and a sorting proxy turns that into
        // a source row. Source rows C, A, B sorted ascending give 1, 2, 0.
        rows << (proxy ? proxy->mapToSource(proxy->index(row, 0)).row() : row);
    }
    return rows;
}

} // namespace ui
