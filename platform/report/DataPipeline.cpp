/*
 * Finds fields by name for row sources and implements the in-memory source, a list of rows with a
 * cursor. The cursor runs from 0 up to the number of rows; that last position is what Eof reports,
 * and reads there give a null value.
 */
#include "platform/report/DataPipeline.h"

#include <stdexcept>

namespace report {

int DataPipeline::FieldIndex(const QString &name) const
{
    const QStringList names = FieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataPipeline::FieldValue(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw std::runtime_error(QStringLiteral("Campo '%1' não encontrado no pipeline '%2'")
                                     .arg(name, objectName())
                                     .toStdString());
    // The lookup comes first, so an unknown name throws even at the end of the rows.
    return Eof() ? QVariant() : Value(i);
}

MemoryPipeline::MemoryPipeline(const QStringList &fields, QObject *parent)
    : DataPipeline(parent), m_fields(fields)
{
}

void MemoryPipeline::setFields(const QStringList &fields)
{
    m_fields = fields;
    m_rows.clear();
    m_pos = 0;
}

void MemoryPipeline::addRow(const QVector<QVariant> &row)
{
    QVector<QVariant> r = row;
    // Short rows are padded with null values and long ones cut, so Value can index a stored row by
    // field position.
    r.resize(m_fields.size());
    m_rows.append(std::move(r));
}

void MemoryPipeline::clear()
{
    m_rows.clear();
    m_pos = 0;
}

QVariant MemoryPipeline::Value(int index) const
{
    if (m_pos >= m_rows.size() || index < 0 || index >= m_fields.size())
        return {};
    return m_rows[m_pos][index];
}

} // namespace report

namespace report {

std::optional<bool> MemoryPipeline::PeekNext(QVector<QVariant> &row) const
{
    if (m_pos + 1 >= m_rows.size())
        return false;
    row = m_rows[m_pos + 1];
    return true;
}

} // namespace report
