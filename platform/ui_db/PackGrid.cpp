/*
 * Shows a query's rows in a table view that can be sorted without reordering the query. BoundModel
 * translates display rows to query rows, the delegate paints the cells and turns clicks on check
 * boxes into setData calls, and the footer draws texts that the grid computes from the model.
 * Designed columns hold settings, and their setters go back through the grid to refresh the view.
 * When the query opens or closes the model rebinds, and the reset this causes clears the sort
 * indicator and applies the column settings again.
 */
#include "platform/ui_db/PackGrid.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui_db/EditFailures.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <numeric>

namespace ui {

namespace {

// Runs the grid's cell-drawing hook on the cell's style option, then paints as usual. A check-box
// column (a check state and no text) shows its box centred in the cell and toggles it on a click
// in the box or on Space.
class CustomDrawDelegate : public QStyledItemDelegate
{
public:
    explicit CustomDrawDelegate(TcxGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!isCheckBox(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // initStyleOption runs the drawing hook on this copy, so the hook's brush and colours are
        // in place before the cell's panel is drawn.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        QStyleOptionViewItem box = opt;
        box.rect = checkRect(opt);
        // The tick flags are cleared first so that exactly one of On and Off is left; any state
        // other than Checked is drawn as Off.
        box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        box.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
    }

    // Only a left release inside the box or a Space or Select key leaves the switch and reaches
    // the toggle at the end; every other event returns from its case. A cell that is disabled or
    // not user-checkable is turned away before that.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (!isCheckBox(index))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const Qt::ItemFlags flags = model->flags(index);
        if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The hit test uses the same checkRect calculation as paint, so the area that reacts
            // is the box that is drawn.
            if (mouse->button() != Qt::LeftButton || !checkRect(option).contains(mouse->position().toPoint()))
                return false;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Swallowed inside the box so that the release alone toggles.
            return checkRect(option).contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        // A field holding neither of the two values counts as unticked. With "1" and "0" as the
        // values, a cell holding "2" is written as "1" by the first click.
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

protected:
    // The base class calls this virtual method from its own paint, which is how the hook reaches
    // text cells too. It also calls it for size hints, so a hook must not assume that painting
    // follows. The hook runs last, so its changes win over the model's.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grid->OnCustomDrawCell)
            m_grid->OnCustomDrawCell(m_grid, index, *option);
    }

private:
    // BoundModel returns no display text for a check-box column, which is what makes this test
    // succeed. Any other model shown in the grid gets the same box if it answers the two roles
    // that way.
    static bool isCheckBox(const QModelIndex &index)
    {
        return index.data(Qt::CheckStateRole).isValid() && !index.data(Qt::DisplayRole).isValid();
    }

    static QRect checkRect(const QStyleOptionViewItem &option)
    {
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
        // Centres the box in the cell: a 12 by 12 indicator in a 100 by 20 cell starts 44 pixels
        // in and 4 down.
        return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
    }

    TcxGrid *m_grid;
};

// Orders two cell values as a header sort does: nulls first, then by value (numbers and dates
// by their value, text by its characters).
bool lessThan(const QVariant &a, const QVariant &b)
{
    // Two nulls compare as equal; answering true for both orders would break the strict ordering
    // that std::stable_sort requires.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    const QPartialOrdering order = QVariant::compare(a, b);
    // Values that QVariant cannot put in order are compared by their text instead.
    if (order == QPartialOrdering::Unordered)
        return a.toString() < b.toString();
    return order == QPartialOrdering::Less;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The rows of the bound query through the grid's columns, in the grid's display order. The
// display order is a permutation of the query's rows kept here: sorting never touches the query,
// and an edit in any display row reaches the query row behind it.

class TcxGrid::BoundModel : public QAbstractTableModel
{
public:
    BoundModel(TcxGrid *grid, db::Query *query) : QAbstractTableModel(grid), m_grid(grid), m_query(query)
    {
        // Opening and closing can change both the fields and the rows, so both signals lead to a
        // full rebind. The connections have this model as their context and end when it is
        // deleted.
        connect(query, &db::Query::opened, this, &BoundModel::rebind);
        connect(query, &db::Query::closed, this, &BoundModel::rebind);
        connect(query, &db::Query::rowChanged, this, [this](int row) {
            const int display = displayRow(row);
            // A negative row, or one with no display position, names no range of cells that could
            // be announced, so the whole model is reset.
            if (row < 0 || display < 0) {
                beginResetModel();
                endResetModel();
                return;
            }
            // The row is repainted where it stands. A change to the sorted column does not move
            // it, because the order is rebuilt only by sort().
            emit dataChanged(index(display, 0), index(display, columnCount() - 1));
        });
        // With the pointer null, active() is false and the row count is zero, while designed
        // columns keep their place in the header.
        connect(query, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_query = nullptr;
            endResetModel();
        });
        rebind();
    }

    db::Query *query() const { return m_query; }

    void rebind()
    {
        beginResetModel();
        // The permutations describe the rows of the previous result and must not outlive it, so a
        // rebind always returns the grid to query order.
        m_order.clear();
        m_inverse.clear();
        // Field indexes are looked up again because a newly opened result may place its fields
        // differently. A closed query, an empty name or an unknown field gives -1, which value()
        // and data() treat as an empty cell.
        for (TcxGridDBColumn *column : m_grid->m_columns) {
            const db::Field *field = active() && !column->m_fieldName.isEmpty()
                                         ? m_query->FindField(column->m_fieldName)
                                         : nullptr;
            column->m_fieldIndex = field ? field->Index() : -1;
        }
        endResetModel();
    }

    bool active() const { return m_query && m_query->Active(); }

    // Null means either a column out of range or a grid without designed columns; callers then
    // fall back to the default behaviour.
    TcxGridDBColumn *designed(int column) const
    {
        const auto &columns = m_grid->m_columns;
        return column >= 0 && column < int(columns.size()) ? columns[size_t(column)] : nullptr;
    }

    // With columns designed on fields 4 and 2, column 1 gives field 2; with none designed, column
    // 1 is field 1. In the second case the number is returned unchecked, so the caller must stay
    // within columnCount().
    int fieldOf(int column) const
    {
        if (!m_grid->m_columns.empty()) {
            const TcxGridDBColumn *c = designed(column);
            return c ? c->m_fieldIndex : -1;
        }
        return column;
    }

    // While unsorted, m_order is empty and the row number stands for itself, so no permutation has
    // to be kept for a grid that is never sorted.
    int dataRow(int display) const
    {
        if (display < 0 || display >= rowCount())
            return -1;
        return m_order.isEmpty() ? display : m_order[display];
    }

    int displayRow(int data) const
    {
        if (data < 0 || data >= rowCount())
            return -1;
        return m_order.isEmpty() ? data : m_inverse[data];
    }

    QList<int> displayOrder() const
    {
        if (!m_order.isEmpty())
            return m_order;
        QList<int> rows(rowCount());
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }

    // The raw cell value, used by data() and by the footer's sums. An inactive query has no rows,
    // so dataRow gives -1 and m_query is not used.
    QVariant value(int display, int column) const
    {
        const int field = fieldOf(column);
        const int row = dataRow(display);
        if (field < 0 || row < 0)
            return {};
        return m_query->cell(row, field);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !active() ? 0 : m_query->RecordCount();
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        // Designed columns are counted even while the query is closed, so their headers stay on
        // screen.
        if (!m_grid->m_columns.empty())
            return int(m_grid->m_columns.size());
        return active() ? m_query->FieldCount() : 0;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !active())
            return {};
        const int field = fieldOf(index.column());
        const TcxGridDBColumn *column = designed(index.column());
        const bool check = column && column->m_checkBox;
        switch (role) {
        case Qt::DisplayRole:
            // Staying silent here for a check-box column is what lets the delegate recognise it.
            if (check || field < 0)
                return {};
            return m_query->Fields(field).displayTextOf(value(index.row(), index.column()));
        case Qt::EditRole:
            return value(index.row(), index.column());
        case Qt::CheckStateRole:
            if (!check)
                return {};
            // The comparison is made on the field's text, since the ticked value is stored as
            // text. A column without a field shows as unticked, and flags() keeps it from being
            // toggled.
            return field >= 0 && m_query->Fields(field).textOf(value(index.row(), index.column())) ==
                                     column->m_valueChecked
                       ? Qt::Checked
                       : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            if (check)
                return int(Qt::AlignCenter);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical)
            return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
        const TcxGridDBColumn *column = designed(section);
        if (role == Qt::TextAlignmentRole)
            return column && column->m_headerCentered ? int(Qt::AlignCenter)
                                                      : int(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // The flag is tested rather than the text, so that a caption deliberately set to empty is
        // not replaced by the field's name.
        if (column && column->m_hasCaption)
            return column->m_caption;
        const int field = fieldOf(section);
        return field >= 0 && active() ? m_query->Fields(field).DisplayName() : QString();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        const TcxGridDBColumn *column = designed(index.column());
        // Edits go through the query's cached updates, so without them every cell is read-only,
        // whatever the column says.
        const bool writable = index.isValid() && active() && m_query->CachedUpdates() &&
                              fieldOf(index.column()) >= 0 && !(column && column->m_readOnly);
        if (!writable)
            return f;
        // A check-box column never becomes editable, so no text editor opens over its box.
        if (column && column->m_checkBox)
            return f | Qt::ItemIsUserCheckable;
        return f | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The flags are tested again because setData can be called without going through the
        // view's own checks.
        if (!(flags(index) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)))
            return false;
        const TcxGridDBColumn *column = designed(index.column());
        QVariant stored = value;
        if (column && column->m_checkBox) {
            // A check-box column takes tick states only, so a plain edit cannot put another text
            // into its field.
            if (role != Qt::CheckStateRole)
                return false;
            stored = value.toInt() == Qt::Checked ? column->m_valueChecked : column->m_valueUnchecked;
        } else if (role != Qt::EditRole) {
            return false;
        }
        // Called from Qt's item delegates: a value the field cannot take must not unwind through
        // the event loop; the edit is refused and the cell keeps its value, and the user learns why.
        try {
            // The display row is translated first, so the edit reaches the right record in a
            // sorted grid. No dataChanged is emitted here; that is left to the query's rowChanged
            // signal, handled in the constructor.
            m_query->setCell(dataRow(index.row()), fieldOf(index.column()), stored);
        } catch (const std::exception &) {
            // Passes on the exception being handled, so this call has to stay inside the catch
            // block.
            db::QueryModel::reportEditFailure(this, std::current_exception());
            return false;
        }
        return true;
    }

    void sort(int column, Qt::SortOrder order) override
    {
        if (!active())
            return;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // The view holds its selection and current cell as persistent indexes. Their query rows
        // are noted here, while the old order is still in force, and turned back into display rows
        // at the end, so the selection stays on the same record.
        const QModelIndexList before = persistentIndexList();
        QList<int> beforeRows;
        for (const QModelIndex &i : before)
            beforeRows << dataRow(i.row());
        const int field = fieldOf(column);
        // The header passes -1 when its sort indicator is cleared; this, or a column without a
        // field, restores query order.
        if (column < 0 || field < 0) {
            m_order.clear();
            m_inverse.clear();
        } else {
            QList<int> rows(m_query->RecordCount());
            std::iota(rows.begin(), rows.end(), 0);
            // Keys are read once per row, so the comparisons work on this list and do not go back
            // to the query.
            std::vector<QVariant> keys(size_t(rows.size()));
            for (int r = 0; r < rows.size(); ++r)
                keys[size_t(r)] = m_query->cell(r, field);
            // Descending order swaps the operands instead of reversing the result, so rows with
            // equal keys keep their query order in both directions. Nulls come first when
            // ascending and last when descending.
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                return order == Qt::AscendingOrder ? lessThan(keys[size_t(a)], keys[size_t(b)])
                                                   : lessThan(keys[size_t(b)], keys[size_t(a)]);
            });
            // Both directions must be replaced together. For keys 30, 10, 20 sorted ascending,
            // m_order becomes 1, 2, 0 and m_inverse becomes 2, 0, 1: display row 0 shows query row
            // 1, and query row 0 is found at display row 2.
            m_order = rows;
            m_inverse.resize(rows.size());
            for (int d = 0; d < rows.size(); ++d)
                m_inverse[rows[d]] = d;
        }
        QModelIndexList after;
        for (int k = 0; k < before.size(); ++k)
            after << index(displayRow(beforeRows[k]), before[k].column());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    TcxGrid *m_grid;
    QPointer<db::Query> m_query;
    QList<int> m_order;   // display row -> query row; empty while unsorted
    QList<int> m_inverse; // query row -> display row, while sorted
};

// ---------------------------------------------------------------------------------------------
// The footer row: one text per summary item, under its column.

class TcxGrid::Footer : public QWidget
{
public:
    explicit Footer(TcxGrid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().buttonText().color());
        const QHeaderView *header = m_grid->horizontalHeader();
        // Section positions count from the viewport's left edge, while painting here counts from
        // the footer's. With a row header 30 pixels wide between the frame and the viewport, the
        // offset is 30.
        const int left = m_grid->viewport()->geometry().left() - geometry().left();
        for (const TcxGridFooterSummaryItem &item : m_grid->m_summaries) {
            if (item.column < 0 || item.column >= header->count() || header->isSectionHidden(item.column))
                continue;
            // Leaves 3 pixels free on each side: a section at 100 that is 80 wide gives a text
            // area from 103, 74 wide, before the offset.
            const QRect cell(left + header->sectionViewportPosition(item.column) + 3, 1,
                             header->sectionSize(item.column) - 6, height() - 2);
            // The text is worked out from the model's rows at each paint and not cached, so a
            // repaint is enough to bring it up to date, at a cost that grows with the rows.
            const QString text = m_grid->FooterText(item.column);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
        }
    }

private:
    TcxGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------

TcxGridDBColumn::TcxGridDBColumn(TcxGrid *grid) : QObject(grid), m_grid(grid) {}

TcxGridDBColumn::~TcxGridDBColumn() = default;

// Found by address in the grid's list, so the answer is -1 for a column constructed directly
// instead of through CreateColumn.
int TcxGridDBColumn::Index() const
{
    const auto &columns = m_grid->m_columns;
    const auto it = std::find(columns.begin(), columns.end(), this);
    return it == columns.end() ? -1 : int(it - columns.begin());
}

void TcxGridDBColumn::changed()
{
    m_grid->columnsChanged();
}

void TcxGridDBColumn::SetFieldName(const QString &name)
{
    m_fieldName = name;
    m_fieldIndex = -1;
    // The rebind looks up the new name and resets the model, which also drops the current sort
    // order.
    if (m_grid->m_bound)
        m_grid->m_bound->rebind();
    m_grid->applyColumns();
}

void TcxGridDBColumn::SetCaption(const QString &caption)
{
    m_caption = caption;
    m_hasCaption = true;
    changed();
}

void TcxGridDBColumn::SetVisible(bool visible)
{
    m_visible = visible;
    changed();
}

void TcxGridDBColumn::SetWidth(int width)
{
    // Takes effect only while automatic widths are off; until then the value is just kept.
    m_width = width;
    changed();
}

void TcxGridDBColumn::SetMinWidth(int width)
{
    // A lower bound for the widths that the grid itself sets; the header is not told of it.
    m_minWidth = width;
    changed();
}

void TcxGridDBColumn::SetHeaderCentered(bool on)
{
    m_headerCentered = on;
    changed();
}

void TcxGridDBColumn::SetReadOnly(bool on)
{
    // Read by BoundModel::flags at each query of a cell, so it applies to the next edit.
    m_readOnly = on;
    changed();
}

void TcxGridDBColumn::SetCheckBox(const QString &checked, const QString &unchecked)
{
    m_checkBox = true;
    m_valueChecked = checked;
    m_valueUnchecked = unchecked;
    changed();
}

// ---------------------------------------------------------------------------------------------

TcxGrid::TcxGrid(QWidget *parent) : QTableView(parent)
{
    // A cell that refuses a value is a failure of the window's event like any other.
    routeEditFailuresToApplication();
    // The view does not take ownership of a delegate; this one is freed because it is a child of
    // the grid.
    setItemDelegate(new CustomDrawDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setVisible(false);
    // With true this call does not go on to applyColumns, which uses the footer created just
    // below.
    SetColumnAutoWidth(true);
    m_footer = new Footer(this);
    m_footer->hide();
}

TcxGrid::~TcxGrid() = default;

void TcxGrid::SetDataSource(db::Query *query)
{
    if (m_bound && m_bound->query() == query)
        return;
    // Sorting is off during the exchange so that the old indicator does not sort the new model.
    setSortingEnabled(false);
    BoundModel *old = m_bound;
    m_bound = query ? new BoundModel(this, query) : nullptr;
    setModel(m_bound);
    // The old model is deleted only after the view has moved to the new one, so the view never
    // refers to a deleted model.
    delete old;
    if (m_bound) {
        // The header sorts what the grid shows; no order is in force until a title is clicked.
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        // Enabling sorting sorts at once by the indicator's column, so the indicator has to be at
        // -1 before this.
        setSortingEnabled(true);
        // Connected after setModel, so the header has already taken in the new sections when
        // applyColumns hides or sizes them. Clearing the indicator also makes the view call
        // sort(-1).
        connect(m_bound, &QAbstractItemModel::modelReset, this, [this] {
            horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
            applyColumns();
        });
    }
    applyColumns();
}

db::Query *TcxGrid::DataSource() const
{
    return m_bound ? m_bound->query() : nullptr;
}

TcxGridDBColumn *TcxGrid::CreateColumn(const QString &name)
{
    auto *column = new TcxGridDBColumn(this);
    column->setObjectName(name);
    // The column must be in the list before the rebind, which walks that list to find the fields.
    // The first designed column replaces the layout of one column per field.
    m_columns.push_back(column);
    if (m_bound)
        m_bound->rebind();
    applyColumns();
    return column;
}

TcxGridDBColumn *TcxGrid::Columns(int index) const
{
    return index >= 0 && index < int(m_columns.size()) ? m_columns[size_t(index)] : nullptr;
}

void TcxGrid::columnsChanged()
{
    // The upper limit keeps the last section from becoming -1 when there are no columns.
    if (m_bound)
        emit m_bound->headerDataChanged(Qt::Horizontal, 0, std::max(0, m_bound->columnCount() - 1));
    applyColumns();
}

void TcxGrid::applyColumns()
{
    // A model set through setModel has columns of its own, to which the designed settings do not
    // belong.
    if (!m_bound || m_columns.empty() || model() != m_bound)
        return;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const TcxGridDBColumn *column = m_columns[i];
        setColumnHidden(int(i), !column->m_visible);
        // Widths come from the columns' own settings each time, so those set by ApplyBestFit or by
        // dragging last only until the next call. A width of 10 with a minimum of 20 gives 20.
        if (!m_autoWidth)
            setColumnWidth(int(i), std::max(column->m_width, column->m_minWidth));
    }
    if (m_footer->isVisible())
        m_footer->update();
}

void TcxGrid::SetColumnAutoWidth(bool on)
{
    m_autoWidth = on;
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (!on)
        applyColumns();
}

void TcxGrid::ApplyBestFit(int sampleRows)
{
    // Must come first, because a stretching header decides the section widths itself.
    SetColumnAutoWidth(false);
    if (!model())
        return;
    QHeaderView *header = horizontalHeader();
    const QFontMetrics metrics(font());
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    // A negative sample counts as zero, which sizes the columns by their titles alone.
    const int rows = std::min(model()->rowCount(rootIndex()), std::max(0, sampleRows));
    for (int c = 0; c < model()->columnCount(rootIndex()); ++c) {
        if (isColumnHidden(c))
            continue;
        // The title, with room for the sort arrow.
        int width = QFontMetrics(header->font())
                        .horizontalAdvance(model()->headerData(c, Qt::Horizontal).toString()) +
                    margin + 16;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex cell = model()->index(r, c, rootIndex());
            int w = metrics.horizontalAdvance(cell.data(Qt::DisplayRole).toString()) + margin;
            // A check-box cell has no text, so its width is the margin plus the indicator and a
            // gap of 4.
            if (cell.data(Qt::CheckStateRole).isValid())
                w += style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 4;
            width = std::max(width, w);
        }
        if (const TcxGridDBColumn *column = Columns(c); column && m_bound)
            width = std::max(width, column->m_minWidth);
        setColumnWidth(c, width);
    }
}

QList<int> TcxGrid::DisplayOrder() const
{
    if (m_bound && model() == m_bound)
        return m_bound->displayOrder();
    QList<int> rows;
    if (!model())
        return rows;
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model());
    const QHeaderView *vh = verticalHeader();
    const int n = model()->rowCount(rootIndex());
    for (int visual = 0; visual < n; ++visual) {
        // For a model other than the bound one, the row header gives the order on screen, and a
        // sort proxy's rows are then mapped to its source. Only one proxy level is unwrapped.
        const int row = vh->logicalIndex(visual);
        rows << (proxy ? proxy->mapToSource(proxy->index(row, 0)).row() : row);
    }
    return rows;
}

int TcxGrid::DataRow(int displayRow) const
{
    if (m_bound && model() == m_bound)
        return m_bound->dataRow(displayRow);
    // Here the row is only checked against the range; unlike DisplayOrder, no proxy is looked
    // through.
    return model() && displayRow >= 0 && displayRow < model()->rowCount(rootIndex()) ? displayRow : -1;
}

int TcxGrid::DisplayRow(int dataRow) const
{
    if (m_bound && model() == m_bound)
        return m_bound->displayRow(dataRow);
    return model() && dataRow >= 0 && dataRow < model()->rowCount(rootIndex()) ? dataRow : -1;
}

void TcxGrid::SetFooterVisible(bool on)
{
    // The flag is kept apart from the widget's own visibility, since a child of a grid not yet
    // shown counts as not visible. It must be set before updateGeometries, which reads it.
    m_footerVisible = on;
    m_footer->setVisible(on);
    updateGeometries();
}

void TcxGrid::AddFooterSummary(const TcxGridFooterSummaryItem &item)
{
    m_summaries.push_back(item);
    m_footer->update();
}

void TcxGrid::ClearFooterSummaries()
{
    m_summaries.clear();
    m_footer->update();
}

QString TcxGrid::FooterText(int column) const
{
    QString text;
    for (const TcxGridFooterSummaryItem &item : m_summaries) {
        if (item.column != column)
            continue;
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        report::Amount total;
        if (item.kind == TcxGridFooterSummaryItem::skCount) {
            // The count is scaled so that it can share the formatting of the sums; widening to
            // qint64 first keeps the product out of int range limits.
            total.micros = qint64(rows) * report::Amount::Scale;
        } else {
            for (int r = 0; r < rows; ++r) {
                const QVariant v = m_bound && model() == m_bound
                                       ? m_bound->value(r, column)
                                       : model()->index(r, column, rootIndex()).data(Qt::EditRole);
                // Values that do not convert to an amount are left out of the sum.
                if (const auto a = report::Amount::fromVariant(v))
                    total += *a;
            }
        }
        // Several items on one column are joined by a space, in the order they were added.
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += item.format.isEmpty() ? report::formatValue(total.toDouble(), {}, false)
                                      : report::formatAmount(total, item.format);
    }
    return text;
}

void TcxGrid::updateGeometries()
{
    // The base class sets the margins for the headers alone, so the footer's strip has to be
    // reserved after it, on every call.
    QTableView::updateGeometries();
    // Changing the margins lays out the view again and can call this method from within itself;
    // the nested call stops here.
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    const QMargins margins = viewportMargins();
    // A font 16 pixels high gives a footer of 24; a hidden footer gives 0, which returns the strip
    // to the rows.
    const int footerHeight = m_footerVisible ? fontMetrics().height() + 8 : 0;
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    if (m_footerVisible) {
        const QRect vg = viewport()->geometry();
        // QRect::bottom() is the last row of pixels inside the viewport, so the footer starts one
        // below it.
        m_footer->setGeometry(frameWidth(), vg.bottom() + 1, width() - 2 * frameWidth(), footerHeight);
        m_footer->raise();
        m_footer->update();
    }
    m_inGeometry = false;
}

void TcxGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Emitted whatever the base class did with the event, even when the delegate swallowed it
    // inside a check box.
    if (event->button() == Qt::LeftButton)
        emit dblClick();
}

void TcxGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The footer lies outside the viewport and is not scrolled with it. Only a horizontal move
    // shifts the columns its texts stand under.
    if (dx && m_footerVisible)
        m_footer->update();
}

} // namespace ui
