#pragma once

#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>

namespace db {
class Query;
}

namespace ui {

class TcxGrid;

/// A designed column of the pack's grid: a named component bound to a field by name when the
/// grid's query opens. A column whose field is missing from the result stays empty.
class TcxGridDBColumn : public QObject
{
    Q_OBJECT

public:
    explicit TcxGridDBColumn(TcxGrid *grid);
    ~TcxGridDBColumn() override;

    /// Position among the grid's columns, from 0.
    int Index() const;

    /// Name of the field shown (case-insensitive); empty for none.
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    /// Index of the bound field in the open result, or -1.
    int FieldIndex() const { return m_fieldIndex; }

    /// Header text; until one is set the header shows the field's name (an empty text set here
    /// blanks the header).
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int Width() const { return m_width; }
    void SetWidth(int width);
    int MinWidth() const { return m_minWidth; }
    void SetMinWidth(int width);
    /// Header text centred (true) or left-aligned.
    bool HeaderCentered() const { return m_headerCentered; }
    void SetHeaderCentered(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);

    /// Makes the column a check box that writes `checked` or `unchecked` into its field through
    /// the query's cached updates. A value other than `checked` shows as not ticked.
    void SetCheckBox(const QString &checked = QStringLiteral("1"),
                     const QString &unchecked = QStringLiteral("0"));
    bool IsCheckBox() const { return m_checkBox; }
    QString ValueChecked() const { return m_valueChecked; }
    QString ValueUnchecked() const { return m_valueUnchecked; }

private:
    friend class TcxGrid;
    void changed();
    TcxGrid *m_grid;
    QString m_fieldName;
    int m_fieldIndex = -1;
    QString m_caption;
    bool m_hasCaption = false;
    bool m_visible = true;
    int m_width = 64;
    int m_minWidth = 20;
    bool m_headerCentered = false;
    bool m_readOnly = false;
    bool m_checkBox = false;
    QString m_valueChecked, m_valueUnchecked;
};

/// A summary shown in the grid's footer under one column.
struct TcxGridFooterSummaryItem
{
    enum Kind { skCount, skSum };
    int column = 0;
    Kind kind = skCount;
    /// Number format of the report engine ("Total:,0", "#,0.00").
    QString format;
};

/// The component pack's data-aware grid (one table view). Not a classic data grid: it keeps its
/// own keyboard handling and offers designed columns, per-cell drawing, automatic column widths,
/// a header click that sorts what it shows (never the query), and a footer with summaries.
/// Bound to a query (SetDataSource) its columns are the designed ones, or one per field when
/// none is designed; any other model can be shown through setModel as with a table view.
class TcxGrid : public QTableView
{
    Q_OBJECT

public:
    /// Called before a cell is painted; may change its background brush and text colour.
    using CustomDrawCellEvent =
        std::function<void(QObject *Sender, const QModelIndex &cell, QStyleOptionViewItem &option)>;

    explicit TcxGrid(QWidget *parent = nullptr);
    ~TcxGrid() override;

    /// Binds the grid to a query (null unbinds). The columns follow it as it opens and closes.
    void SetDataSource(db::Query *query);
    db::Query *DataSource() const;

    /// Adds a designed column named `name` at the end.
    TcxGridDBColumn *CreateColumn(const QString &name);
    int DesignedColumnCount() const { return int(m_columns.size()); }
    TcxGridDBColumn *Columns(int index) const;

    /// Columns share the grid's width (true) or keep their own widths (false).
    bool ColumnAutoWidth() const { return m_autoWidth; }
    void SetColumnAutoWidth(bool on);
    /// Sizes every visible column to its title and the text of at most `sampleRows` rows from the
    /// top of the display order, so that its cost does not grow with the result.
    void ApplyBestFit(int sampleRows = 100);

    /// Rows of the model in the order the grid shows them (the view's sorting applied). Bound to a
    /// query: query rows (from 0) in display order.
    QList<int> DisplayOrder() const;
    /// Query row (from 0) of a display row; -1 outside the rows. Unbound: the model's row.
    int DataRow(int displayRow) const;
    /// Display row of a query row; -1 when it is not shown.
    int DisplayRow(int dataRow) const;

    /// Shows the footer row with the summary items.
    bool FooterVisible() const { return m_footerVisible; }
    void SetFooterVisible(bool on);
    void AddFooterSummary(const TcxGridFooterSummaryItem &item);
    void ClearFooterSummaries();
    /// The footer's text under a column (empty when it has no summary).
    QString FooterText(int column) const;

    CustomDrawCellEvent OnCustomDrawCell;

Q_SIGNALS:
    /// The grid's data area was double-clicked (on a row or below the rows).
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TcxGridDBColumn;
    class BoundModel;
    class Footer;
    void columnsChanged();
    void applyColumns();
    std::vector<TcxGridDBColumn *> m_columns;
    std::vector<TcxGridFooterSummaryItem> m_summaries;
    BoundModel *m_bound = nullptr;
    Footer *m_footer = nullptr;
    bool m_autoWidth = true;
    bool m_footerVisible = false;
    bool m_inGeometry = false;
};

} // namespace ui
