/*
 * Finds type descriptions by module and name, and fills records with sample values for the
 * contract tests. The filling walks a record's properties by index and picks a value by kind,
 * mostly one at an edge of its range or awkward to write as XML. Nested records are created from
 * the property's own type, filled by the same function with one level less, and then moved into
 * their parent. The falling depth is what ends the recursion, even for a type that contains
 * itself.
 */
#include "SoapTestSupport.h"

#include "platform/soap_runtime/TXSDateTime.h"
#include "platform/soap_runtime/TXSDecimal.h"

using namespace soaprt;

// Throws when the lookup finds nothing, so a misspelt name ends the test with the full type name
// instead of a null dereference.
const TypeDesc &typeOf(const char *module, const char *name)
{
    const TypeDesc *t = soap::findType(QString::fromUtf8(module), QString::fromUtf8(name));
    if (!t)
        throw std::runtime_error(std::string("no type ") + module + "." + name);
    return *t;
}

QString contractNs(const char *dotted)
{
    return QStringLiteral("http://schemas.datacontract.org/2004/07/") + QString::fromUtf8(dotted);
}

void fillRecord(TRemotable &r, int depth)
{
    for (int i = 0; i < r.propertyCount(); ++i) {
        const PropertyDesc &p = r.property(i);
        switch (p.kind) {
        case ValueKind::String:
        case ValueKind::Variant:
            // The ç takes two bytes in UTF-8, and & and < must be escaped in XML. The property
            // name in front tells the values apart.
            r.setString(i, QString::fromUtf8(p.name) + QStringLiteral("-ç&<"));
            break;
        case ValueKind::Int:
            // Starts one above the lowest 32-bit value and goes up with the index, so neighbours
            // differ and nothing overflows: property 3 gets -2147483644.
            r.setInteger(i, -2147483647 + i);
            break;
        case ValueKind::Short:
            r.setInteger(i, -300);
            break;
        case ValueKind::UnsignedByte:
            // Above 127, so code that took the byte as signed would read -56.
            r.setInteger(i, 200);
            break;
        case ValueKind::Long:
            r.setInteger(i, 1234567890123LL);
            break;
        case ValueKind::Double:
            r.setDouble(i, -2.5e-7);
            break;
        case ValueKind::Boolean:
            r.setBoolean(i, i % 2 == 0);
            break;
        case ValueKind::Enumeration:
            // The last identifier, since ordinals start at 0: an enumeration of five gets 4.
            r.setEnumOrdinal(i, p.type->identifierCount - 1);
            break;
        case ValueKind::Decimal:
            // The zeros at both ends show whether the text is kept or rewritten from its numeric
            // value.
            r.setDecimal(i, std::make_unique<TXSDecimal>(QStringLiteral("00123.4500")));
            break;
        case ValueKind::DateTime:
            r.setDateTime(i, std::make_unique<TXSDateTime>(QStringLiteral("2025-01-31T10:20:30.25-03:00")));
            break;
        case ValueKind::Record:
            // At depth 0 a nillable property is set to null explicitly, while one that is not
            // nillable is left as the record was created.
            if (depth > 0) {
                auto child = TRemotable::create(*p.type);
                fillRecord(*child, depth - 1);
                r.setRecord(i, std::move(child));
            } else if (p.flags & pfNillable) {
                r.setRecord(i, nullptr);
            }
            break;
        case ValueKind::XmlDocument: {
            // A reference to a global element holds that element itself.
            const QString root = (p.flags & pfElementRef) ? QString::fromUtf8(p.name) : QStringLiteral("a");
            // arg replaces both places of %1, so the start and end tags match.
            r.setXmlDocument(i,
                             QStringLiteral("<t:%1 xmlns:t=\"urn:t\"><t:b k=\"1\">x</t:b></t:%1>").arg(root));
            break;
        }
        case ValueKind::RecordArray: {
            TRemotable::RecordList items;
            if (depth > 0) {
                items.push_back(TRemotable::create(*p.type));
                fillRecord(*items.back(), depth - 1);
                items.push_back(TRemotable::create(*p.type)); // an empty item
            }
            // At depth 0 the list is still set, but empty.
            r.setRecords(i, std::move(items));
            break;
        }
        case ValueKind::StringArray:
        case ValueKind::VariantArray:
            r.setStrings(i, {QStringLiteral("um"), QString()});
            break;
        case ValueKind::IntArray:
            r.setIntegers(i, {0, -1, 2147483647});
            break;
        case ValueKind::EnumArray:
            r.setIntegers(i, {0, p.type->identifierCount - 1});
            break;
        case ValueKind::ByteArray:
            r.setBytes(i, QByteArray("\x01\x02\x03", 3));
            break;
        }
    }
}
