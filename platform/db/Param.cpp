/*
 * Keeps the value, data type and bound mark of one statement parameter. The setters pass through
 * set(), so the three change together, and Query refuses to execute while a parameter is unbound.
 * The readers convert the stored variant on demand and do not change it.
 */
#include "platform/db/Param.h"

#include "platform/db/FormatSettings.h"

namespace db {

void Param::set(const QVariant &value, FieldType type)
{
    m_value = value;
    m_type = type;
    // Nothing here resets this mark, so a parameter set to NULL counts as bound.
    m_bound = true;
}

void Param::setAsString(const QString &value)
{
    set(value, FieldType::String);
}

void Param::setAsInteger(qint64 value)
{
    set(value, FieldType::Integer);
}

void Param::setAsFloat(double value)
{
    set(value, FieldType::Float);
}

void Param::setAsDate(const QDate &value)
{
    set(value.isValid() ? QVariant(value) : QVariant(), FieldType::Date);
}

void Param::setAsDateTime(const QDateTime &value)
{
    set(value.isValid() ? QVariant(value) : QVariant(), FieldType::DateTime);
}

void Param::setAsBlob(const QByteArray &value)
{
    set(value, FieldType::Blob);
}

void Param::setValue(const QVariant &value)
{
    // A null carries no useful type, so the parameter keeps the one it had.
    if (value.isNull() || !value.isValid()) {
        set(QVariant(), m_type);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        set(value, FieldType::String);
        break;
    // Integers of these widths are stored uniformly as qint64, as setAsInteger() does.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        set(value.toLongLong(), FieldType::Integer);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        set(value.toDouble(), FieldType::Float);
        break;
    case QMetaType::QDate:
        setAsDate(value.toDate());
        break;
    case QMetaType::QDateTime:
        setAsDateTime(value.toDateTime());
        break;
    case QMetaType::QByteArray:
        set(value, FieldType::Blob);
        break;
    case QMetaType::Bool:
        set(value, FieldType::Boolean);
        break;
    // Types not listed are bound as their text.
    default:
        set(value.toString(), FieldType::String);
        break;
    }
}

void Param::Clear()
{
    set(QVariant(), m_type);
}

QString Param::AsString() const
{
    if (m_value.isNull())
        return {};
    // Doubles and dates follow the format settings, so 1.5 reads as "1,5" under a comma separator.
    switch (m_value.typeId()) {
    case QMetaType::Double:
        return formatFloat(m_value.toDouble());
    case QMetaType::QDate:
        return formatDate(m_value.toDate());
    case QMetaType::QDateTime:
        return formatDateTime(m_value.toDateTime());
    default:
        return m_value.toString();
    }
}

int Param::AsInteger() const
{
    // Unlike Field::AsInteger(), this does not throw: text that is no number gives 0.
    return m_value.isNull() ? 0 : m_value.toInt();
}

double Param::AsFloat() const
{
    return m_value.isNull() ? 0.0 : m_value.toDouble();
}

QDateTime Param::AsDateTime() const
{
    // A plain date becomes midnight of that day; NULL gives an invalid QDateTime.
    if (m_value.typeId() == QMetaType::QDate)
        return QDateTime(m_value.toDate(), QTime(0, 0));
    return m_value.toDateTime();
}

} // namespace db
