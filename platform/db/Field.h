#pragma once
// One column of an open query, read at the query's current row.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Query;

/// Data type of a field.
enum class FieldType { Unknown, String, Integer, Float, Currency, Boolean, Date, DateTime, Blob };

/// A field of a query. Values are read from (and, with cached updates, written to) the query's
/// current row. Null reads as "" / 0 / 0.0 / an invalid QDateTime.
class Field
{
public:
    Field(Query *query, const QString &name, FieldType type, int index);

    QString FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    /// Position among the query's fields, from 0.
    int Index() const { return m_index; }

    /// The caption shown for the field: DisplayLabel when set, else the field name.
    QString DisplayName() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    QString DisplayLabel() const { return m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    bool IsNull() const;
    QVariant AsVariant() const;
    QVariant Value() const { return AsVariant(); }
    QString AsString() const;
    /// Whole number; floating-point values are rounded half to even. Throws for text that is no
    /// whole number.
    int AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    /// The value as the field formats it for display.
    QString DisplayText() const;

    /// Writers: the query must be in edit state (cached updates on, see Query::Edit).
    void setAsVariant(const QVariant &value);
    void setValue(const QVariant &value) { setAsVariant(value); }
    void setAsString(const QString &value);
    void setAsInteger(int value);
    void setAsFloat(double value);
    void setAsDateTime(const QDateTime &value);
    void Clear() { setAsVariant(QVariant()); }

    /// A value of this field (from any row) as AsString / DisplayText would show it.
    QString textOf(const QVariant &value) const;
    QString displayTextOf(const QVariant &value) const;

    /// The value converted to this field's type (used when a row is fetched or written).
    QVariant convert(const QVariant &raw) const;

private:
    friend class Query;
    Query *m_query;
    QString m_name;
    FieldType m_type;
    int m_index;
    QString m_displayLabel;
    bool m_visible = true;
};

} // namespace db
