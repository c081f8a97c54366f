#pragma once
// A data-contract record: property values described by a class descriptor, specified flags, owned nested
// records.

#include "platform/soap_runtime/SoapTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace soaprt {

class TXSDecimal;
class TXSDateTime;

class TRemotable
{
public:
    using RecordList = std::vector<std::unique_ptr<TRemotable>>;

    // Throws SoapError unless the descriptor is a class.
    explicit TRemotable(const TypeDesc &classType);
    virtual ~TRemotable();
    TRemotable(const TRemotable &) = delete;
    TRemotable &operator=(const TRemotable &) = delete;

    static std::unique_ptr<TRemotable> create(const TypeDesc &classType);

    const TypeDesc &classType() const { return *m_type; }
    // The class that declares the properties (the base class of an element class).
    const TypeDesc &dataType() const;
    // True when this record is an instance of the given class or of an element class derived from it.
    bool isA(const TypeDesc &classType) const;

    int propertyCount() const;
    const PropertyDesc &property(int index) const;
    // -1 when the class has no such property.
    int indexOf(QStringView name) const;
    // Throws SoapError when the class has no such property.
    int index(QStringView name) const;

    // An optional property counts as specified once written; the others always count as specified.
    bool isSpecified(int index) const;
    // True for a property written as nil and for a reference property holding nothing.
    bool isNil(int index) const;
    // Stores nil and marks the property specified; only nillable properties accept it.
    void setNil(int index);

    // Every write marks an optional property specified, whatever the value.
    QString stringValue(int index) const;
    void setString(int index, const QString &value);
    qint64 integerValue(int index) const;
    void setInteger(int index, qint64 value);
    double doubleValue(int index) const;
    void setDouble(int index, double value);
    bool booleanValue(int index) const;
    void setBoolean(int index, bool value);
    int enumOrdinal(int index) const;
    void setEnumOrdinal(int index, int ordinal);
    QString enumIdentifier(int index) const;
    void setEnumIdentifier(int index, const QString &identifier);

    // References are owned from the write on; a value held before is released.
    TXSDecimal *decimal(int index) const;
    void setDecimal(int index, std::unique_ptr<TXSDecimal> value);
    TXSDateTime *dateTime(int index) const;
    void setDateTime(int index, std::unique_ptr<TXSDateTime> value);
    TRemotable *record(int index) const;
    void setRecord(int index, std::unique_ptr<TRemotable> value);
    QString xmlDocument(int index) const;
    void setXmlDocument(int index, const QString &xml);

    // Arrays are taken over whole; null elements are allowed and skipped on release.
    const RecordList &records(int index) const;
    void setRecords(int index, RecordList values);
    QStringList strings(int index) const;
    void setStrings(int index, const QStringList &values);
    QList<qint64> integers(int index) const;
    void setIntegers(int index, const QList<qint64> &values);
    QByteArray bytes(int index) const;
    void setBytes(int index, const QByteArray &value);

private:
    struct Slot;
    Slot &writable(int index, ValueKind kind);
    const Slot &readable(int index, ValueKind kind) const;
    const Slot *find(int index) const;
    Slot &slot(int index);
    void checkKind(int index, ValueKind kind) const;

    const TypeDesc *m_type;
    // Only the properties ever written, by property number: an unwritten property costs nothing, so a
    // document of many empty records cannot make the reader hold many times its own size.
    std::vector<std::pair<int, std::unique_ptr<Slot>>> m_slots;
};

// Ordinal of an identifier in an enumeration, -1 when it has none.
int enumOrdinalOf(const TypeDesc &enumeration, const QString &identifier);
QString enumIdentifierOf(const TypeDesc &enumeration, int ordinal);

} // namespace soaprt
