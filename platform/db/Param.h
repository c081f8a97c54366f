#pragma once
// A named parameter of a query's statement.

#include "platform/db/Field.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

/// A named parameter (":name" in the statement). A name used several times in a statement is one
/// parameter with one value. A parameter that was never given a value is an error at execution;
/// Clear() gives it the value NULL.
class Param
{
public:
    explicit Param(const QString &name) : m_name(name) {}

    QString Name() const { return m_name; }
    FieldType DataType() const { return m_type; }
    bool IsNull() const { return m_value.isNull(); }
    /// True once a value (NULL included) has been given.
    bool Bound() const { return m_bound; }
    QVariant Value() const { return m_value; }

    void setAsString(const QString &value);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsDate(const QDate &value);
    void setAsDateTime(const QDateTime &value);
    void setAsBlob(const QByteArray &value);
    /// Any value; the data type follows the variant's type. A null variant binds NULL.
    void setValue(const QVariant &value);
    void Clear();

    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;

private:
    void set(const QVariant &value, FieldType type);
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    bool m_bound = false;
};

} // namespace db
