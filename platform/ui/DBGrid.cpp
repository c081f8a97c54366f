/*
 * Presents the current cell of a table view as a selected column number and wraps some header and
 * editing settings. Column numbers are the model's, so a hidden or moved column keeps its number.
 */
#include "platform/ui/DBGrid.h"

#include <QHeaderView>

namespace ui {

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::titleClicked);
}

TDBGrid::~TDBGrid() = default;

int TDBGrid::ColumnCount() const
{
    return model() ? model()->columnCount(rootIndex()) : 0;
}

int TDBGrid::SelectedIndex() const
{
    // Only a grid without model or columns gives -1; with columns but no current cell the answer
    // is 0.
    if (ColumnCount() == 0)
        return -1;
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

void TDBGrid::SetSelectedIndex(int index)
{
    if (!model() || index < 0 || index >= ColumnCount())
        return;
    // Without a current cell row 0 is tried; in a model without rows it fails the next check, and
    // nothing changes.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row >= model()->rowCount(rootIndex()))
        return;
    setCurrentIndex(model()->index(row, index, rootIndex()));
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    // The flag only answers ReadOnly(); the triggers are what stop a double click or key press
    // from opening an editor.
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void TDBGrid::SetShowTitles(bool show) { horizontalHeader()->setVisible(show); }

void TDBGrid::SetShowIndicator(bool show) { verticalHeader()->setVisible(show); }

void TDBGrid::SetTitleBold(bool bold)
{
    QFont f = horizontalHeader()->font();
    f.setBold(bold);
    horizontalHeader()->setFont(f);
}

} // namespace ui
