#pragma once
// A forward-only row source that reports and their elements read (the engine's data pipeline).
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace report {

/// Rows that a report runs over until the pipeline ends. Field names are matched without regard to case.
class DataPipeline : public QObject
{
    Q_OBJECT
public:
    explicit DataPipeline(QObject *parent = nullptr) : QObject(parent) {}
    ~DataPipeline() override = default;

    /// The name the report designer shows for this pipeline (e.g. "Relatorio").
    QString UserName;
    /// Fields whose values key the data texts and sums drawn from this pipeline, so that a viewer
    /// can tell which row an amount on screen came from. Empty: texts carry no key.
    QStringList KeyFields;

    /// Moves to the first row (opening the source if the kind of source needs it).
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    /// Field names in source order.
    virtual QStringList FieldNames() const = 0;
    /// Value of field `index` of the current row; a null QVariant for NULL.
    virtual QVariant Value(int index) const = 0;

    /// Reads the row after the current one without moving: true with `row` filled, false when the
    /// current row is the last; nullopt when this source cannot look ahead. The engine uses it to
    /// close groups while the pipeline still stands on the row they end with.
    virtual std::optional<bool> PeekNext(QVector<QVariant> &row) const
    {
        Q_UNUSED(row);
        return std::nullopt;
    }

    /// Index of a field, case-insensitive; -1 when absent.
    int FieldIndex(const QString &name) const;
    /// Value of a field by name; throws std::runtime_error when the field does not exist.
    QVariant FieldValue(const QString &name) const;
};

/// A pipeline over rows held in memory (tests, computed data, sub-reports of small lists).
class MemoryPipeline : public DataPipeline
{
    Q_OBJECT
public:
    explicit MemoryPipeline(const QStringList &fields = {}, QObject *parent = nullptr);

    void setFields(const QStringList &fields);
    void addRow(const QVector<QVariant> &row);
    void clear();
    int RecordCount() const { return int(m_rows.size()); }

    void First() override { m_pos = 0; }
    void Next() override
    {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    bool Eof() const override { return m_pos >= m_rows.size(); }
    QStringList FieldNames() const override { return m_fields; }
    QVariant Value(int index) const override;
    std::optional<bool> PeekNext(QVector<QVariant> &row) const override;

private:
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_pos = 0;
};

} // namespace report
