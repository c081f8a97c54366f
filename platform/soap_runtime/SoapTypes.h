#pragma once
// Descriptors of interfaces, records, enumerations and arrays: plain constant data, generated at build time.

#include <cstdint>

namespace soaprt {

// Bits of a property's, method info's or parameter info's flags.
enum PropertyFlag : std::uint8_t {
    pfOptional = 1,    // the element may be absent; the property has a specified flag
    pfUnbounded = 2,   // the element may repeat
    pfNillable = 4,    // the element may be sent as nil
    pfUnqualified = 8, // the element carries no namespace
    pfElementRef = 128 // the element refers to a globally declared element
};

// How a property's value is held in a record.
enum class ValueKind : std::uint8_t {
    String,
    Variant, // a value of any simple type, kept in its lexical form
    Int,
    Short,
    UnsignedByte,
    Long,
    Double,
    Boolean,
    Enumeration, // ordinal; written as the identifier
    Decimal,     // owned TXSDecimal
    DateTime,    // owned TXSDateTime
    Record,      // owned TRemotable
    XmlDocument, // owned XML fragment, kept as text
    RecordArray, // owned TRemotable elements
    StringArray,
    IntArray,
    EnumArray,
    VariantArray, // items of any simple type, kept in their lexical form
    ByteArray     // base64 on the wire
};

enum class TypeKind : std::uint8_t { Class, Enumeration, Array, Alias };

struct TypeDesc;

struct PropertyDesc
{
    const char *name;
    ValueKind kind;
    std::uint8_t flags;
    const char *itemName;      // item element name of an array property, or nullptr
    const TypeDesc *type;      // record: its base class; enumeration; array item class or enumeration
    const TypeDesc *arrayType; // array properties: the array type (its namespace holds the items)
};

struct TypeDesc
{
    TypeKind kind;
    const char *module;   // contract module that declares the type
    const char *name;     // declared (and registered) name
    const char *xmlName;  // XML type name
    const char *ns;       // namespace URI
    const TypeDesc *base; // element class: its base class
    const PropertyDesc *properties;
    std::uint16_t propertyCount;
    const char *const *identifiers; // enumeration identifiers, ordinal order
    std::uint16_t identifierCount;
    ValueKind itemKind;       // arrays
    const TypeDesc *itemType; // arrays of records or enumerations
    const char *itemXmlName;  // arrays
};

enum class ParamDirection : std::uint8_t { In, Var, Out };

struct ParamDesc
{
    const char *name;
    const char *type;
    ParamDirection direction;
};

struct OperationDesc
{
    const char *name;
    const ParamDesc *params;
    std::uint16_t paramCount;
    const char *resultType; // empty: no result
};

struct InterfaceDesc
{
    const char *module;
    const char *name;
    const char *guid;
    const OperationDesc *operations;
    std::uint16_t operationCount;
};

} // namespace soaprt
