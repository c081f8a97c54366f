/*
 * Stores the property values of a record whose layout comes from a descriptor instead of compiled
 * fields. A property is addressed by its index, and a slot is created only when it is first
 * written, in a list sorted by index. Setters check the kind and the value, then go through
 * writable(), which marks the property as specified and not nil; getters go through readable(),
 * which supplies defaults for unwritten properties. Decimals, date-times and nested records are
 * owned by their slot and released with the record in a fixed order.
 */
#include "platform/soap_runtime/TRemotable.h"

#include "platform/soap_runtime/ReleaseTrace.h"
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/TXSDateTime.h"
#include "platform/soap_runtime/TXSDecimal.h"

#include <algorithm>
#include <limits>

namespace soaprt {

// One slot can hold a value of any kind, and the property's kind decides which field counts.
// Strings, variants and XML documents share text; the integer kinds, booleans (0 or 1) and
// enumeration ordinals share integer; arrays of ints and of enumeration values share integers.
struct TRemotable::Slot
{
    QString text;
    qint64 integer = 0;
    double real = 0;
    std::unique_ptr<TXSDecimal> decimal;
    std::unique_ptr<TXSDateTime> dateTime;
    std::unique_ptr<TRemotable> record;
    RecordList records;
    QStringList strings;
    QList<qint64> integers;
    QByteArray bytes;
    // Set by every write and also by setNil(); isSpecified() consults it for optional properties
    // only.
    bool specified = false;
    bool nil = false;
};

namespace {

const char *kindName(ValueKind kind)
{
    // The switch has no default label, so a compiler that checks enumerations can point out a kind
    // added without a name. The final return covers values outside the enumeration.
    switch (kind) {
    case ValueKind::String:
        return "string";
    case ValueKind::Variant:
        return "variant";
    case ValueKind::Int:
        return "int";
    case ValueKind::Short:
        return "short";
    case ValueKind::UnsignedByte:
        return "unsignedByte";
    case ValueKind::Long:
        return "long";
    case ValueKind::Double:
        return "double";
    case ValueKind::Boolean:
        return "boolean";
    case ValueKind::Enumeration:
        return "enumeration";
    case ValueKind::Decimal:
        return "decimal";
    case ValueKind::DateTime:
        return "dateTime";
    case ValueKind::Record:
        return "record";
    case ValueKind::XmlDocument:
        return "XML document";
    case ValueKind::RecordArray:
        return "array of records";
    case ValueKind::StringArray:
        return "array of strings";
    case ValueKind::IntArray:
        return "array of ints";
    case ValueKind::EnumArray:
        return "array of enumeration values";
    case ValueKind::VariantArray:
        return "array of values";
    case ValueKind::ByteArray:
        return "byte array";
    }
    return "?";
}

// Enumeration and Boolean are left out although they use the same slot field, so the integer
// accessors refuse them.
bool isIntegerKind(ValueKind kind)
{
    return kind == ValueKind::Int || kind == ValueKind::Short || kind == ValueKind::UnsignedByte ||
           kind == ValueKind::Long;
}

} // namespace

// Only the descriptor's address is kept, so the descriptor must outlive the record. If the kind is
// wrong the constructor throws and the destructor never runs, so the release hook hears nothing of
// this object.
TRemotable::TRemotable(const TypeDesc &classType) : m_type(&classType)
{
    if (classType.kind != TypeKind::Class)
        throw SoapError(QStringLiteral("%1 is not a record class").arg(QString::fromUtf8(classType.name)));
}

TRemotable::~TRemotable()
{
    // The hook is told about this record before its children go, so a trace shows an owner ahead
    // of what it owns.
    detail::notifyRelease(this);
    const TypeDesc &data = dataType();
    // Elements of record arrays first, then the owned references, each in declaration order (the written
    // slots are kept in that order).
    for (auto &[i, slot] : m_slots) {
        if (data.properties[i].kind != ValueKind::RecordArray)
            continue;
        // Resetting one by one releases the elements from front to back, instead of leaving the
        // order to the container's clear().
        for (auto &element : slot->records)
            element.reset();
        slot->records.clear();
    }
    for (auto &[i, written] : m_slots) {
        Slot &slot = *written;
        switch (data.properties[i].kind) {
        case ValueKind::Decimal:
            slot.decimal.reset();
            break;
        case ValueKind::DateTime:
            slot.dateTime.reset();
            break;
        case ValueKind::Record:
            slot.record.reset();
            break;
        // The other kinds hold plain values or were emptied in the first pass; the slot's own
        // destructor takes care of them.
        default:
            break;
        }
    }
}

std::unique_ptr<TRemotable> TRemotable::create(const TypeDesc &classType)
{
    return std::make_unique<TRemotable>(classType);
}

// Returns the descriptor that carries the property list: the base for an element class, otherwise
// the class itself. Indexes and slots refer to this list, so a record of a derived class uses the
// same indexes as one of its base.
const TypeDesc &TRemotable::dataType() const
{
    return m_type->base ? *m_type->base : *m_type;
}

// Walks up the base chain and compares descriptor addresses, so a derived record passes where its
// base is expected, but not the other way round.
bool TRemotable::isA(const TypeDesc &classType) const
{
    for (const TypeDesc *t = m_type; t; t = t->base)
        if (t == &classType)
            return true;
    return false;
}

int TRemotable::propertyCount() const
{
    return dataType().propertyCount;
}

const PropertyDesc &TRemotable::property(int index) const
{
    // This is the bounds check for the indexed accessors as well, since checkKind(),
    // isSpecified(), isNil() and setNil() all start here.
    if (index < 0 || index >= propertyCount())
        throw SoapError(
            QStringLiteral("%1 has no property number %2").arg(QString::fromUtf8(m_type->name)).arg(index));
    return dataType().properties[index];
}

// Gives -1 for an unknown name; index() is the variant that throws instead.
int TRemotable::indexOf(QStringView name) const
{
    const TypeDesc &data = dataType();
    for (int i = 0; i < data.propertyCount; ++i)
        if (name == QLatin1StringView(data.properties[i].name))
            return i;
    return -1;
}

int TRemotable::index(QStringView name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw SoapError(QStringLiteral("%1 has no property %2").arg(QString::fromUtf8(m_type->name), name));
    return i;
}

void TRemotable::checkKind(int index, ValueKind kind) const
{
    const PropertyDesc &p = property(index);
    // The kind asked for need not equal the declared one. Integer kinds are interchangeable, and a
    // Variant can be used as a String, a VariantArray as a StringArray and an EnumArray as an
    // IntArray. The last three work one way only: asking for a Variant on a String property
    // throws.
    const bool ok = p.kind == kind || (isIntegerKind(kind) && isIntegerKind(p.kind)) ||
                    (kind == ValueKind::String && p.kind == ValueKind::Variant) ||
                    (kind == ValueKind::StringArray && p.kind == ValueKind::VariantArray) ||
                    (kind == ValueKind::IntArray && p.kind == ValueKind::EnumArray);
    if (!ok)
        throw SoapError(QStringLiteral("%1.%2 is of kind %3, not %4")
                            .arg(QString::fromUtf8(m_type->name), QString::fromUtf8(p.name),
                                 QLatin1StringView(kindName(p.kind)), QLatin1StringView(kindName(kind))));
}

const TRemotable::Slot *TRemotable::find(int index) const
{
    // Binary search over the slots; it relies on slot() keeping them sorted by index.
    const auto it = std::lower_bound(m_slots.begin(), m_slots.end(), index,
                                     [](const auto &entry, int i) { return entry.first < i; });
    return it != m_slots.end() && it->first == index ? it->second.get() : nullptr;
}

TRemotable::Slot &TRemotable::slot(int index)
{
    auto it = std::lower_bound(m_slots.begin(), m_slots.end(), index,
                               [](const auto &entry, int i) { return entry.first < i; });
    // lower_bound stops at the first slot whose index is not smaller, so inserting there keeps the
    // order. With slots 1 and 4, index 3 goes in front of 4. The Slot objects are held by pointer
    // and do not move when the list shifts.
    if (it == m_slots.end() || it->first != index)
        it = m_slots.emplace(it, index, std::make_unique<Slot>());
    return *it->second;
}

TRemotable::Slot &TRemotable::writable(int index, ValueKind kind)
{
    // The check comes first so that a refused write leaves no empty slot behind.
    checkKind(index, kind);
    Slot &written = slot(index);
    written.specified = true;
    written.nil = false;
    return written;
}

const TRemotable::Slot &TRemotable::readable(int index, ValueKind kind) const
{
    checkKind(index, kind);
    // One shared, constant slot stands for every property not yet written: empty texts and lists,
    // zero numbers, null pointers. Reading therefore neither creates a slot nor makes an optional
    // property count as specified, and records() can return a reference to it.
    static const Slot unwritten;
    const Slot *written = find(index);
    return written ? *written : unwritten;
}

bool TRemotable::isSpecified(int index) const
{
    const PropertyDesc &p = property(index);
    const Slot *written = find(index);
    // A property without pfOptional counts as specified even if it was never written.
    return (p.flags & pfOptional) ? written && written->specified : true;
}

bool TRemotable::isNil(int index) const
{
    const PropertyDesc &p = property(index);
    static const Slot unwritten;
    const Slot *written = find(index);
    const Slot &slot = written ? *written : unwritten;
    if (slot.nil)
        return true;
    // Without an explicit nil, the three kinds held by pointer are nil when the pointer is null,
    // which includes unwritten ones. An unwritten Int, in contrast, reads as 0 and is not nil.
    switch (p.kind) {
    case ValueKind::Decimal:
        return !slot.decimal;
    case ValueKind::DateTime:
        return !slot.dateTime;
    case ValueKind::Record:
        return !slot.record;
    default:
        return false;
    }
}

void TRemotable::setNil(int index)
{
    const PropertyDesc &p = property(index);
    if (!(p.flags & pfNillable))
        throw SoapError(QStringLiteral("%1.%2 is not nillable")
                            .arg(QString::fromUtf8(m_type->name), QString::fromUtf8(p.name)));
    Slot &slot = this->slot(index);
    // Clears each field regardless of the kind, so no old value can be read once the property is
    // nil and owned objects are released at once.
    slot.text.clear();
    slot.integer = 0;
    slot.real = 0;
    slot.decimal.reset();
    slot.dateTime.reset();
    slot.record.reset();
    slot.records.clear();
    slot.strings.clear();
    slot.integers.clear();
    slot.bytes.clear();
    // A nil element is still an element that is present, so an optional property set to nil counts
    // as specified.
    slot.specified = true;
    slot.nil = true;
}

QString TRemotable::stringValue(int index) const
{
    return readable(index, ValueKind::String).text;
}
void TRemotable::setString(int index, const QString &value)
{
    writable(index, ValueKind::String).text = value;
}

qint64 TRemotable::integerValue(int index) const
{
    return readable(index, ValueKind::Long).integer;
}

void TRemotable::setInteger(int index, qint64 value)
{
    // Long stands for any integer kind here, as checkKind() treats them alike; the limits then
    // come from the declared kind.
    checkKind(index, ValueKind::Long);
    qint64 low = std::numeric_limits<qint64>::min(), high = std::numeric_limits<qint64>::max();
    switch (property(index).kind) {
    case ValueKind::Int:
        low = std::numeric_limits<qint32>::min();
        high = std::numeric_limits<qint32>::max();
        break;
    case ValueKind::Short:
        low = -32768;
        high = 32767;
        break;
    case ValueKind::UnsignedByte:
        low = 0;
        high = 255;
        break;
    default:
        break;
    }
    // The range is tested before writable() is called, so 256 for an UnsignedByte throws and the
    // previous value, along with its specified and nil marks, stays as it was.
    if (value < low || value > high)
        throw SoapError(QStringLiteral("%1 is out of range for %2.%3")
                            .arg(value)
                            .arg(QString::fromUtf8(m_type->name), QString::fromUtf8(property(index).name)));
    writable(index, ValueKind::Long).integer = value;
}

double TRemotable::doubleValue(int index) const
{
    return readable(index, ValueKind::Double).real;
}
void TRemotable::setDouble(int index, double value)
{
    writable(index, ValueKind::Double).real = value;
}
bool TRemotable::booleanValue(int index) const
{
    return readable(index, ValueKind::Boolean).integer != 0;
}
void TRemotable::setBoolean(int index, bool value)
{
    writable(index, ValueKind::Boolean).integer = value ? 1 : 0;
}
int TRemotable::enumOrdinal(int index) const
{
    return int(readable(index, ValueKind::Enumeration).integer);
}

void TRemotable::setEnumOrdinal(int index, int ordinal)
{
    checkKind(index, ValueKind::Enumeration);
    const TypeDesc &e = *property(index).type;
    // Valid ordinals run from 0 to identifierCount - 1; an enumeration with three identifiers
    // accepts 0, 1 and 2.
    if (ordinal < 0 || ordinal >= e.identifierCount)
        throw SoapError(
            QStringLiteral("%1 is not an ordinal of %2").arg(ordinal).arg(QString::fromUtf8(e.name)));
    writable(index, ValueKind::Enumeration).integer = ordinal;
}

QString TRemotable::enumIdentifier(int index) const
{
    // An unwritten property has ordinal 0 and so reads as the first identifier; isSpecified()
    // tells whether an optional one was really set.
    return enumIdentifierOf(*property(index).type, enumOrdinal(index));
}

void TRemotable::setEnumIdentifier(int index, const QString &identifier)
{
    checkKind(index, ValueKind::Enumeration);
    const TypeDesc &e = *property(index).type;
    const int ordinal = enumOrdinalOf(e, identifier);
    if (ordinal < 0)
        throw SoapError(
            QStringLiteral("\"%1\" is not a value of %2").arg(identifier, QString::fromUtf8(e.name)));
    writable(index, ValueKind::Enumeration).integer = ordinal;
}

// The slot keeps ownership. The pointer is null if nothing was set, and it is valid until the
// value is replaced, set to nil or released with the record; dateTime() and record() follow the
// same rule.
TXSDecimal *TRemotable::decimal(int index) const
{
    return readable(index, ValueKind::Decimal).decimal.get();
}
void TRemotable::setDecimal(int index, std::unique_ptr<TXSDecimal> value)
{
    // Passing null drops the old value; the property then counts as specified, while isNil()
    // reports true.
    writable(index, ValueKind::Decimal).decimal = std::move(value);
}
TXSDateTime *TRemotable::dateTime(int index) const
{
    return readable(index, ValueKind::DateTime).dateTime.get();
}
void TRemotable::setDateTime(int index, std::unique_ptr<TXSDateTime> value)
{
    writable(index, ValueKind::DateTime).dateTime = std::move(value);
}
TRemotable *TRemotable::record(int index) const
{
    return readable(index, ValueKind::Record).record.get();
}

// Takes ownership even when it throws: the argument is passed by value, so a refused record is
// destroyed on the way out. Null is accepted and empties the property.
void TRemotable::setRecord(int index, std::unique_ptr<TRemotable> value)
{
    checkKind(index, ValueKind::Record);
    const PropertyDesc &p = property(index);
    if (value && !value->isA(*p.type))
        throw SoapError(QStringLiteral("%1.%2 takes a %3, not a %4")
                            .arg(QString::fromUtf8(m_type->name), QString::fromUtf8(p.name),
                                 QString::fromUtf8(p.type->name),
                                 QString::fromUtf8(value->classType().name)));
    // A record holding the only owning pointer to itself would never be released. Just this direct
    // case is tested, not a longer cycle.
    if (value.get() == this)
        throw SoapError(QStringLiteral("a record cannot own itself"));
    writable(index, ValueKind::Record).record = std::move(value);
}

QString TRemotable::xmlDocument(int index) const
{
    return readable(index, ValueKind::XmlDocument).text;
}
void TRemotable::setXmlDocument(int index, const QString &xml)
{
    writable(index, ValueKind::XmlDocument).text = xml;
}

const TRemotable::RecordList &TRemotable::records(int index) const
{
    return readable(index, ValueKind::RecordArray).records;
}

void TRemotable::setRecords(int index, RecordList values)
{
    checkKind(index, ValueKind::RecordArray);
    const PropertyDesc &p = property(index);
    // All elements are checked before the list is stored, so one wrong item leaves the old list in
    // place. Null elements are let through.
    for (const auto &v : values)
        if (v && !v->isA(*p.type))
            throw SoapError(QStringLiteral("%1.%2 holds %3 items, not %4")
                                .arg(QString::fromUtf8(m_type->name), QString::fromUtf8(p.name),
                                     QString::fromUtf8(p.type->name),
                                     QString::fromUtf8(v->classType().name)));
    writable(index, ValueKind::RecordArray).records = std::move(values);
}

QStringList TRemotable::strings(int index) const
{
    return readable(index, ValueKind::StringArray).strings;
}
void TRemotable::setStrings(int index, const QStringList &values)
{
    writable(index, ValueKind::StringArray).strings = values;
}
QList<qint64> TRemotable::integers(int index) const
{
    return readable(index, ValueKind::IntArray).integers;
}

void TRemotable::setIntegers(int index, const QList<qint64> &values)
{
    checkKind(index, ValueKind::IntArray);
    const PropertyDesc &p = property(index);
    // An EnumArray is written through the same method as an IntArray, but its values are ordinals
    // and must lie within the item enumeration. One bad value rejects the whole list.
    if (p.kind == ValueKind::EnumArray)
        for (qint64 v : values)
            if (v < 0 || v >= p.type->identifierCount)
                throw SoapError(
                    QStringLiteral("%1 is not an ordinal of %2").arg(v).arg(QString::fromUtf8(p.type->name)));
    writable(index, ValueKind::IntArray).integers = values;
}

QByteArray TRemotable::bytes(int index) const
{
    return readable(index, ValueKind::ByteArray).bytes;
}
void TRemotable::setBytes(int index, const QByteArray &value)
{
    writable(index, ValueKind::ByteArray).bytes = value;
}

// The comparison is exact, including case, and -1 means no match, which setEnumIdentifier() turns
// into an error.
int enumOrdinalOf(const TypeDesc &enumeration, const QString &identifier)
{
    for (int i = 0; i < enumeration.identifierCount; ++i)
        if (identifier == QString::fromUtf8(enumeration.identifiers[i]))
            return i;
    return -1;
}

QString enumIdentifierOf(const TypeDesc &enumeration, int ordinal)
{
    // An ordinal outside the list gives a null string instead of reading past the identifiers.
    if (ordinal < 0 || ordinal >= enumeration.identifierCount)
        return QString();
    return QString::fromUtf8(enumeration.identifiers[ordinal]);
}

} // namespace soaprt
