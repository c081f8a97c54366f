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

// Reads a record of the given class from the document's root element. Throws SoapError on malformed XML
// and on values that do not fit their property; elements the class does not know are skipped.
std::unique_ptr<TRemotable> recordFromXml(const QByteArray &xml, const TypeDesc &classType);

} // namespace soaprt
