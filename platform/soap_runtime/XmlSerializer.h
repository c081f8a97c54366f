#pragma once
// Document/literal XML writing and reading of records.

#include <QByteArray>
#include <QString>
#include <memory>

namespace soaprt {

class TRemotable;
struct TypeDesc;

// Writes the record as one element (by default named after its XML type, in its namespace).
// Optional properties are written only when specified; nil values carry xsi:nil="true";
// unqualified elements carry no namespace.
QByteArray recordToXml(const TRemotable &record, const QString &elementName = {}, const QString &ns = {});

// Limits of the reader. A document beyond them is refused before it is parsed, so that reading stays linear
// in time and bounded in memory whatever the sender puts in it.
inline constexpr int kMaxXmlDepth = 256;      // nested elements, the root included
inline constexpr int kMaxXmlAttributes = 256; // attributes of one element, namespace declarations included
inline constexpr int kMaxXmlNamespacesInScope = 1024; // namespace declarations in force at one element

// Reads a record of the given class from the document's root element. Throws SoapError on malformed XML,
// on values that do not fit their property, on a document type declaration (SOAP messages carry none, and
// its entities could expand a small document without bound) and on a document beyond the limits above;
// elements the class does not know are skipped.
std::unique_ptr<TRemotable> recordFromXml(const QByteArray &xml, const TypeDesc &classType);

} // namespace soaprt
