/*
 * Converts records to XML and back, driven by the property tables of their class descriptors.
 * Writing runs from recordToXml through writeContent and writeProperty, which call each other for
 * nested records; reading mirrors that with readContent and readRecordElement, after checkShape
 * has accepted the raw bytes. The reading helpers share one stream reader and a convention: each
 * is entered on an element's start tag and returns on the matching end tag, so the sibling loops
 * stay in step. Embedded XML documents pass through FragmentCopier in both directions. Failures
 * surface as SoapError, mostly with a line number when reading.
 */
#include "platform/soap_runtime/XmlSerializer.h"

#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/TRemotable.h"
#include "platform/soap_runtime/TXSDateTime.h"
#include "platform/soap_runtime/TXSDecimal.h"

#include <QHash>
#include <QStringConverter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace soaprt {

namespace {

const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Descriptor texts may be null pointers; those become an empty string, which the namespace and
// name code treats as not given.
QString u8(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

// NaN and the infinities get the xsd:double spellings that readScalar looks for. Other values use
// the shortest digits that read back to the same double, so 0.1 is written as 0.1.
QString doubleText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The owner has to be the class that declares the properties (dataType), since its namespace
// qualifies the element. An unqualified property gets no namespace at all.
QString elementNs(const PropertyDesc &p, const TypeDesc &owner)
{
    return (p.flags & pfUnqualified) ? QString() : u8(owner.ns);
}

// The most specific name wins: the property's own item name, then the one of its array type, then
// the property name. readContent uses the same function to recognise inline items, so a change
// here affects both directions.
QString itemElementName(const PropertyDesc &p)
{
    if (p.itemName)
        return u8(p.itemName);
    if (p.arrayType && p.arrayType->itemXmlName)
        return u8(p.arrayType->itemXmlName);
    return u8(p.name);
}

// Items of a named array type belong to that type's namespace, which can differ from the namespace
// of the wrapper element around them.
QString itemNs(const PropertyDesc &p, const TypeDesc &owner)
{
    if (p.flags & pfUnqualified)
        return QString();
    return p.arrayType ? u8(p.arrayType->ns) : u8(owner.ns);
}

void writeNil(QXmlStreamWriter &w, const QString &ns, const QString &name)
{
    // The writer keeps the empty element's tag open until the next token, so the nil attribute has
    // to follow at once to land on it.
    w.writeEmptyElement(ns, name);
    w.writeAttribute(kXsi, QStringLiteral("nil"), QStringLiteral("true"));
}

// Copies an XML fragment token by token under its own prefixes. Each element declares the prefixes it uses
// that the fragment has not declared yet, so the copy stands on its own wherever it is put.
class FragmentCopier
{
public:
    explicit FragmentCopier(QXmlStreamWriter &w) : m_w(w) {}

    // Copies the reader's current token and leaves advancing to the caller. That lets
    // captureFragment decide whether the enclosing element's own tags are part of the copy.
    void copy(const QXmlStreamReader &r)
    {
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement:
            start(r);
            break;
        case QXmlStreamReader::EndElement:
            m_w.writeEndElement();
            // Scopes run parallel to the open elements. Once an element closes, its declarations
            // no longer count, so a following sibling that uses the same prefix declares it again.
            if (!m_scopes.empty())
                m_scopes.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (r.isCDATA())
                m_w.writeCDATA(r.text().toString());
            else
                m_w.writeCharacters(r.text().toString());
            break;
        case QXmlStreamReader::Comment:
            m_w.writeComment(r.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            m_w.writeProcessingInstruction(r.processingInstructionTarget().toString(),
                                           r.processingInstructionData().toString());
            break;
        // The start and end of a document arrive here and are dropped; otherwise an XML
        // declaration would end up in the middle of the outgoing message.
        default:
            break;
        }
    }

private:
    // Comparing the prefix without its URI is enough: when the source rebinds a prefix, start
    // copies that declaration too, so the innermost binding in the copy agrees with the source.
    bool declared(const QString &prefix) const
    {
        for (const auto &scope : m_scopes)
            if (scope.contains(prefix))
                return true;
        return false;
    }

    // Names are written as raw qualified names and declarations as plain attributes, which keeps
    // the writer from inventing prefixes of its own. For example, copying a:x with an attribute
    // b:y, where both prefixes were declared outside the fragment, yields an element that carries
    // xmlns:a and xmlns:b itself.
    void start(const QXmlStreamReader &r)
    {
        m_w.writeStartElement(r.qualifiedName().toString());
        QHash<QString, QString> scope;
        for (const auto &decl : r.namespaceDeclarations())
            scope.insert(decl.prefix().toString(), decl.namespaceUri().toString());
        auto need = [&](const QString &prefix, const QString &uri) {
            // The xml prefix is bound by the XML standard and needs no declaration.
            if (prefix == u"xml" || scope.contains(prefix) || declared(prefix))
                return;
            // An element without prefix and without namespace is already in the state that no
            // declaration gives.
            if (prefix.isEmpty() && uri.isEmpty())
                return;
            scope.insert(prefix, uri);
        };
        need(r.prefix().toString(), r.namespaceUri().toString());
        // An attribute without a prefix is in no namespace, even under a default namespace, so it
        // asks for nothing.
        for (const auto &a : r.attributes())
            if (!a.prefix().isEmpty())
                need(a.prefix().toString(), a.namespaceUri().toString());
        for (auto it = scope.cbegin(); it != scope.cend(); ++it) {
            if (it.key().isEmpty())
                m_w.writeAttribute(QStringLiteral("xmlns"), it.value());
            else
                m_w.writeAttribute(QStringLiteral("xmlns:") + it.key(), it.value());
        }
        for (const auto &a : r.attributes())
            m_w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        m_scopes.push_back(scope);
    }

    QXmlStreamWriter &m_w;
    std::vector<QHash<QString, QString>> m_scopes;
};

// Blank text writes nothing. The fragment is parsed while it is copied, so tokens before an error
// have already reached the writer; the exception then keeps recordToXml from returning the partial
// buffer.
void writeFragment(QXmlStreamWriter &w, const QString &xml)
{
    if (xml.trimmed().isEmpty())
        return;
    QXmlStreamReader r(xml);
    FragmentCopier copier(w);
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError())
            break;
        copier.copy(r);
    }
    if (r.hasError())
        throw SoapError(QStringLiteral("the XML document to send is malformed: %1").arg(r.errorString()));
}

void writeContent(QXmlStreamWriter &w, const TRemotable &rec);

// Expects a specified property; writeContent does that filtering. The index counts within
// dataType, the class that holds the property table, which is not necessarily the record's own
// class.
void writeProperty(QXmlStreamWriter &w, const TRemotable &rec, int i)
{
    const TypeDesc &owner = rec.dataType();
    const PropertyDesc &p = owner.properties[i];
    const QString name = u8(p.name);
    const QString ns = elementNs(p, owner);
    // This test has to come before the switch: the decimal, date-time and record cases dereference
    // their pointers without checking them.
    if (rec.isNil(i)) {
        if (p.flags & pfNillable)
            writeNil(w, ns, name);
        return; // a null reference that may not be nil has nothing to say
    }
    switch (p.kind) {
    case ValueKind::String:
    case ValueKind::Variant:
        w.writeTextElement(ns, name, rec.stringValue(i));
        break;
    case ValueKind::Int:
    case ValueKind::Short:
    case ValueKind::UnsignedByte:
    case ValueKind::Long:
        w.writeTextElement(ns, name, QString::number(rec.integerValue(i)));
        break;
    case ValueKind::Double:
        w.writeTextElement(ns, name, doubleText(rec.doubleValue(i)));
        break;
    case ValueKind::Boolean:
        w.writeTextElement(ns, name, rec.booleanValue(i) ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case ValueKind::Enumeration:
        w.writeTextElement(ns, name, rec.enumIdentifier(i));
        break;
    case ValueKind::Decimal:
        w.writeTextElement(ns, name, rec.decimal(i)->DecimalString());
        break;
    case ValueKind::DateTime:
        w.writeTextElement(ns, name, rec.dateTime(i)->NativeToXS());
        break;
    case ValueKind::ByteArray:
        w.writeTextElement(ns, name, QString::fromLatin1(rec.bytes(i).toBase64()));
        break;
    case ValueKind::Record:
        w.writeStartElement(ns, name);
        writeContent(w, *rec.record(i));
        w.writeEndElement();
        break;
    case ValueKind::XmlDocument:
        // A reference to a global element is the held document's own root element; otherwise the document
        // goes inside the property's element.
        if (p.flags & pfElementRef) {
            writeFragment(w, rec.xmlDocument(i));
        } else {
            w.writeStartElement(ns, name);
            writeFragment(w, rec.xmlDocument(i));
            w.writeEndElement();
        }
        break;
    case ValueKind::RecordArray: {
        const QString item = itemElementName(p);
        const QString iNs = itemNs(p, owner);
        // An unbounded array has no wrapper: two items become two sibling elements in the
        // property's own namespace, and an empty list writes nothing. A wrapped array with no
        // items still writes its empty wrapper.
        const bool inlineItems = p.flags & pfUnbounded;
        if (!inlineItems)
            w.writeStartElement(ns, name);
        for (const auto &element : rec.records(i)) {
            const QString eNs = inlineItems ? ns : iNs;
            // A null item is written as a nil element so that the items after it keep their
            // positions. The property's nillable flag concerns the property as a whole and is not
            // consulted here.
            if (!element) {
                writeNil(w, eNs, item);
                continue;
            }
            w.writeStartElement(eNs, item);
            writeContent(w, *element);
            w.writeEndElement();
        }
        if (!inlineItems)
            w.writeEndElement();
        break;
    }
    case ValueKind::StringArray:
    case ValueKind::VariantArray:
    case ValueKind::IntArray:
    case ValueKind::EnumArray: {
        // All four kinds are first turned into texts so that one loop writes them. Enumeration
        // arrays hold ordinals as integers, which are translated back to identifiers here.
        QStringList texts;
        if (p.kind == ValueKind::StringArray || p.kind == ValueKind::VariantArray) {
            texts = rec.strings(i);
        } else {
            for (qint64 v : rec.integers(i))
                texts << (p.kind == ValueKind::EnumArray ? enumIdentifierOf(*p.type, int(v))
                                                         : QString::number(v));
        }
        const QString item = itemElementName(p);
        const QString iNs = itemNs(p, owner);
        w.writeStartElement(ns, name);
        for (const QString &t : texts)
            w.writeTextElement(iNs, item, t);
        w.writeEndElement();
        break;
    }
    }
}

// Elements come out in descriptor order, whatever order the properties were set in. A property
// that is not optional reaches writeProperty even when nothing was written to it.
void writeContent(QXmlStreamWriter &w, const TRemotable &rec)
{
    for (int i = 0; i < rec.propertyCount(); ++i) {
        if (!rec.isSpecified(i))
            continue;
        writeProperty(w, rec, i);
    }
}

// ---- reading

[[noreturn]] void fail(const QXmlStreamReader &r, const QString &what)
{
    // The position is where the reader stands now, which can be past the faulty text. readScalar
    // recognises an already positioned message by the "(line " part, so the two wordings must
    // change together.
    throw SoapError(
        QStringLiteral("%1 (line %2, column %3)").arg(what).arg(r.lineNumber()).arg(r.columnNumber()));
}

// readNextStartElement returns false both at the parent's end tag and on an error. Loops built on
// it need this call afterwards, or broken XML would look like a normal end.
void checkReader(const QXmlStreamReader &r)
{
    if (r.hasError())
        fail(r, QStringLiteral("malformed XML: %1").arg(r.errorString()));
}

// Has to be called while the reader is still on the start tag, because the attributes are gone
// once it advances. Both xsd:boolean spellings of true count, and the attribute is matched by
// namespace rather than by prefix.
bool nilAttribute(const QXmlStreamReader &r)
{
    const QStringView v = r.attributes().value(kXsi, QStringLiteral("nil"));
    return v == u"true" || v == u"1";
}

// A child element inside the text is an error rather than being skipped or flattened.
QString elementText(QXmlStreamReader &r)
{
    const QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    checkReader(r);
    return text;
}

// Reads the current element's content (or, withElement, the element itself) as a self-contained fragment.
QString captureFragment(QXmlStreamReader &r, bool withElement)
{
    QString out;
    QXmlStreamWriter w(&out);
    FragmentCopier copier(w);
    if (withElement)
        copier.copy(r);
    // Counts the open elements below the captured one. For a property element holding a single
    // child, the child's start raises it to 1 and its end lowers it to 0, so the next end tag is
    // the property's own and stops the loop. That tag is copied only if the start tag was.
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        checkReader(r);
        if (r.isEndElement() && depth == 0) {
            if (withElement)
                copier.copy(r);
            break;
        }
        if (r.isStartElement())
            ++depth;
        if (r.isEndElement())
            --depth;
        copier.copy(r);
    }
    checkReader(r);
    return out;
}

// Surrounding white space is allowed; empty text, fractions and numbers outside 64 bits fail.
// Narrower kinds get no tighter range check at this point. The property serves only to name the
// culprit in the message.
qint64 parseInteger(QXmlStreamReader &r, const QString &text, const PropertyDesc &p)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        fail(r, QStringLiteral("\"%1\" is not a valid value for %2").arg(text, u8(p.name)));
    return v;
}

void readContent(QXmlStreamReader &r, TRemotable &rec);

// Recurses through readContent for nested records. The depth of that recursion is limited because
// checkShape has already refused documents that nest too deeply.
std::unique_ptr<TRemotable> readRecordElement(QXmlStreamReader &r, const TypeDesc &type)
{
    auto rec = TRemotable::create(type);
    readContent(r, *rec);
    return rec;
}

// Strings keep their white space exactly, while booleans, numbers, enumeration identifiers and
// base64 are trimmed first. Decimals and date-times receive the raw text, and their own classes
// judge it.
void readScalar(QXmlStreamReader &r, TRemotable &rec, int i)
{
    const PropertyDesc &p = rec.property(i);
    const QString text = elementText(r);
    try {
        switch (p.kind) {
        case ValueKind::String:
        case ValueKind::Variant:
            rec.setString(i, text);
            break;
        case ValueKind::Int:
        case ValueKind::Short:
        case ValueKind::UnsignedByte:
        case ValueKind::Long:
            rec.setInteger(i, parseInteger(r, text, p));
            break;
        case ValueKind::Double: {
            const QString t = text.trimmed();
            double v = 0;
            bool ok = true;
            if (t == u"INF")
                v = INFINITY;
            else if (t == u"-INF")
                v = -INFINITY;
            else if (t == u"NaN")
                v = NAN;
            else
                v = t.toDouble(&ok);
            if (!ok)
                fail(r, QStringLiteral("\"%1\" is not a valid value for %2").arg(text, u8(p.name)));
            rec.setDouble(i, v);
            break;
        }
        case ValueKind::Boolean: {
            const QString t = text.trimmed();
            if (t == u"true" || t == u"1")
                rec.setBoolean(i, true);
            else if (t == u"false" || t == u"0")
                rec.setBoolean(i, false);
            else
                fail(r, QStringLiteral("\"%1\" is not a valid value for %2").arg(text, u8(p.name)));
            break;
        }
        case ValueKind::Enumeration:
            rec.setEnumIdentifier(i, text.trimmed());
            break;
        case ValueKind::Decimal:
            rec.setDecimal(i, std::make_unique<TXSDecimal>(text));
            break;
        case ValueKind::DateTime:
            rec.setDateTime(i, std::make_unique<TXSDateTime>(text));
            break;
        case ValueKind::ByteArray: {
            // Strict decoding makes a character outside the base64 alphabet an error, where the
            // lenient mode would skip it and yield altered bytes.
            auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                fail(r, QStringLiteral("the content of %1 is not base64").arg(u8(p.name)));
            rec.setBytes(i, *decoded);
            break;
        }
        default:
            break;
        }
    } catch (const SoapError &e) {
        // Errors raised by fail inside the try block already carry a position and pass unchanged.
        // Those from the value classes and setters know nothing of the document, so the position
        // is added here.
        if (e.message().contains(QStringLiteral("(line ")))
            throw;
        fail(r, e.message());
    }
}

// Each child element counts as one item, whatever its name. The list is stored after the whole
// wrapper has been read, so an error partway leaves the property untouched.
void readSimpleArray(QXmlStreamReader &r, TRemotable &rec, int i)
{
    const PropertyDesc &p = rec.property(i);
    QStringList texts;
    QList<qint64> values;
    while (r.readNextStartElement()) {
        const QString t = elementText(r);
        switch (p.kind) {
        case ValueKind::IntArray:
            values << parseInteger(r, t, p);
            break;
        // An unknown identifier is refused here because the array setter takes plain integers and
        // the text would be lost by then.
        case ValueKind::EnumArray: {
            const int ordinal = enumOrdinalOf(*p.type, t.trimmed());
            if (ordinal < 0)
                fail(r, QStringLiteral("\"%1\" is not a value of %2").arg(t, u8(p.type->name)));
            values << ordinal;
            break;
        }
        default:
            texts << t;
            break;
        }
    }
    checkReader(r);
    if (p.kind == ValueKind::IntArray || p.kind == ValueKind::EnumArray)
        rec.setIntegers(i, values);
    else
        rec.setStrings(i, texts);
}

// Elements are matched by local name, so their namespace and order do not matter.
void readContent(QXmlStreamReader &r, TRemotable &rec)
{
    // Items may be interleaved with other elements, and setRecords replaces the whole list, so
    // storing them one by one would keep just the last.
    std::map<int, TRemotable::RecordList> repeated; // unbounded record arrays collect their items here
    while (r.readNextStartElement()) {
        const QString name = r.name().toString();
        int i = rec.indexOf(name);
        if (i < 0) {
            // Inline items may carry an item name that differs from the property name. With a
            // property Lines whose item name is Line, the element Line finds no property directly
            // and is resolved here. A direct property match takes precedence.
            for (int k = 0; k < rec.propertyCount() && i < 0; ++k) {
                const PropertyDesc &p = rec.property(k);
                if ((p.flags & pfUnbounded) && p.kind == ValueKind::RecordArray && name == itemElementName(p))
                    i = k;
            }
        }
        if (i < 0) {
            // An unknown element is ignored with its whole subtree, which leaves the reader on its
            // end tag, ready for the next sibling.
            r.skipCurrentElement();
            checkReader(r);
            continue;
        }
        const PropertyDesc &p = rec.property(i);
        const bool nil = nilAttribute(r);
        // This comes before the general nil handling because nil on an inline item means a null
        // entry in the list, not a nil property.
        if (p.kind == ValueKind::RecordArray && (p.flags & pfUnbounded)) {
            if (nil) {
                repeated[i].push_back(nullptr);
                r.skipCurrentElement();
            } else {
                repeated[i].push_back(readRecordElement(r, *p.type));
            }
            continue;
        }
        if (nil) {
            if (!(p.flags & pfNillable))
                fail(r, QStringLiteral("%1 may not be nil").arg(name));
            rec.setNil(i);
            r.skipCurrentElement();
            checkReader(r);
            continue;
        }
        switch (p.kind) {
        case ValueKind::Record:
            rec.setRecord(i, readRecordElement(r, *p.type));
            break;
        case ValueKind::XmlDocument:
            // Mirrors writeProperty: for an element reference the element itself is the document's
            // root and is kept; otherwise just its content is.
            rec.setXmlDocument(i, captureFragment(r, p.flags & pfElementRef));
            break;
        case ValueKind::RecordArray: {
            TRemotable::RecordList items;
            while (r.readNextStartElement()) {
                if (nilAttribute(r)) {
                    items.push_back(nullptr);
                    r.skipCurrentElement();
                } else {
                    items.push_back(readRecordElement(r, *p.type));
                }
            }
            checkReader(r);
            rec.setRecords(i, std::move(items));
            break;
        }
        case ValueKind::StringArray:
        case ValueKind::VariantArray:
        case ValueKind::IntArray:
        case ValueKind::EnumArray:
            readSimpleArray(r, rec, i);
            break;
        default:
            readScalar(r, rec, i);
            break;
        }
    }
    checkReader(r);
    // A property without any items has no entry in the map, so it is not written and an optional
    // one stays unspecified.
    for (auto &[i, items] : repeated)
        rec.setRecords(i, std::move(items));
}

// ---- limits

// Walks the raw document once, before any parsing: the XML parser builds a whole start tag (comparing each
// attribute with all before it) and expands entities before it hands anything over, so checking its tokens
// would come too late. This scan only refuses; anything it lets through is still checked by the parser.
template <class Char> class ShapeCheck
{
public:
    ShapeCheck(const Char *begin, const Char *end) : m_p(begin), m_end(end) {}

    void run()
    {
        while (m_p < m_end) {
            if (*m_p != Char('<')) {
                step();
                continue;
            }
            // The longer openings must be tested before the bare "<!", which would otherwise match
            // comments and CDATA sections and refuse them. Skipping these sections whole keeps a
            // "<" inside them from being taken for a tag.
            if (startsWith("<!--"))
                skipPast("-->");
            else if (startsWith("<![CDATA["))
                skipPast("]]>");
            else if (startsWith("<?"))
                skipPast("?>");
            else if (startsWith("<!"))
                refuse(QStringLiteral("the XML document declares a document type; SOAP messages carry none, "
                                      "and its entities are not expanded"));
            else if (startsWith("</"))
                endTag();
            else
                startTag();
        }
    }

private:
    [[noreturn]] void refuse(const QString &what) const
    {
        throw SoapError(QStringLiteral("%1 (line %2)").arg(what).arg(m_line));
    }

    // Moves that may cross a line break have to go through here to keep the line number in
    // messages right. Direct increments elsewhere pass a character already known not to be one.
    void step()
    {
        if (*m_p == Char('\n'))
            ++m_line;
        ++m_p;
    }

    // Looks ahead without moving, and checks the end for each character so that a document cut off
    // inside a marker is not read past its last one.
    bool startsWith(const char *text) const
    {
        const Char *q = m_p;
        for (; *text; ++text, ++q)
            if (q >= m_end || *q != Char(*text))
                return false;
        return true;
    }

    // Without a terminator the scan runs to the end and stops there; the parser reports the
    // unfinished section later.
    void skipPast(const char *terminator)
    {
        const std::size_t n = std::strlen(terminator);
        while (m_p < m_end && !startsWith(terminator))
            step();
        m_p = std::min(m_end, m_p + n);
    }

    static bool isSpace(Char c)
    {
        return c == Char(' ') || c == Char('\t') || c == Char('\r') || c == Char('\n');
    }

    void endTag()
    {
        while (m_p < m_end && *m_p != Char('>'))
            step();
        if (m_p < m_end)
            ++m_p;
        // Takes the closed element's declarations out of force. A stray end tag finds the stack
        // empty and is left for the parser to reject.
        if (!m_declarations.empty()) {
            m_inScope -= m_declarations.back();
            m_declarations.pop_back();
        }
    }

    void startTag()
    {
        ++m_p; // '<'
        while (m_p < m_end && !isSpace(*m_p) && *m_p != Char('>') && *m_p != Char('/'))
            step();
        int attributes = 0, declarations = 0;
        bool empty = false;
        while (m_p < m_end) {
            const Char c = *m_p;
            if (c == Char('>')) {
                ++m_p;
                break;
            }
            if (c == Char('/') && m_p + 1 < m_end && m_p[1] == Char('>')) {
                m_p += 2;
                empty = true;
                break;
            }
            // Quoted values are passed over as a unit, so a ">" or "/>" inside one does not end
            // the tag. Only the same kind of quote closes the value.
            if (c == Char('"') || c == Char('\'')) {
                step();
                while (m_p < m_end && *m_p != c)
                    step();
                if (m_p < m_end)
                    ++m_p;
                continue;
            }
            if (isSpace(c) || c == Char('=') || c == Char('/')) {
                step();
                continue;
            }
            // An attribute's name.
            if (++attributes > kMaxXmlAttributes)
                refuse(QStringLiteral("an element of the XML document carries more than %1 attributes")
                           .arg(kMaxXmlAttributes));
            // The character after xmlns decides: xmlns:a and xmlns= are declarations, while a
            // longer name such as xmlnsx is an ordinary attribute. Declarations count towards the
            // attribute limit as well.
            if (startsWith("xmlns") && m_p + 5 < m_end &&
                (m_p[5] == Char(':') || m_p[5] == Char('=') || isSpace(m_p[5])))
                ++declarations;
            while (m_p < m_end && !isSpace(*m_p) && *m_p != Char('=') && *m_p != Char('>') &&
                   *m_p != Char('/') && *m_p != Char('"') && *m_p != Char('\''))
                step();
        }
        // An empty element has no end tag to pop its entry, so it must not be pushed. It therefore
        // adds nothing to the depth or the running total, and its own declarations are held down
        // by the attribute limit.
        if (empty)
            return;
        // Tested before the push, so with a limit of 3 the third open element passes and a fourth
        // inside it is refused.
        if (int(m_declarations.size()) >= kMaxXmlDepth)
            refuse(QStringLiteral("the XML document nests elements deeper than %1 levels").arg(kMaxXmlDepth));
        m_declarations.push_back(declarations);
        m_inScope += declarations;
        if (m_inScope > kMaxXmlNamespacesInScope)
            refuse(
                QStringLiteral("more than %1 namespace declarations of the XML document are in force at once")
                    .arg(kMaxXmlNamespacesInScope));
    }

    const Char *m_p;
    const Char *m_end;
    int m_line = 1;
    std::vector<int> m_declarations; // per open element
    // Equals the sum of m_declarations. An outer element with 2 declarations and an inner one with
    // 3 give 5, which falls back to 2 when the inner one ends.
    int m_inScope = 0;
};

void checkShape(const QByteArray &xml)
{
    // Byte-wise for every encoding that keeps the markup characters in ASCII; wider encodings are read first.
    const QByteArray head = xml.left(4);
    // Recognises the UTF-16 byte order marks and, without one, a zero byte among the first four,
    // as in "<" stored in two bytes. A UTF-8 mark needs no special case, since its bytes are
    // stepped over like other text.
    const bool wide = head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE") || head.contains('\0');
    if (!wide) {
        ShapeCheck<char>(xml.constData(), xml.constData() + xml.size()).run();
        return;
    }
    // Uses the byte order mark, or else how the expected first character "<" is laid out, and
    // falls back to UTF-16 when neither settles it.
    const auto encoding = QStringConverter::encodingForData(xml, u'<');
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf16));
    const QString text = decoder.decode(xml);
    ShapeCheck<char16_t>(reinterpret_cast<const char16_t *>(text.constData()),
                         reinterpret_cast<const char16_t *>(text.constData()) + text.size())
        .run();
}

} // namespace

QByteArray recordToXml(const TRemotable &record, const QString &elementName, const QString &ns)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Root name and namespace default to those of the record's own class, not of dataType, so an
    // element class gives its own element name.
    const TypeDesc &type = record.classType();
    const QString rootNs = ns.isEmpty() ? u8(type.ns) : ns;
    w.writeStartElement(rootNs, elementName.isEmpty() ? u8(type.xmlName) : elementName);
    // Declared once on the root so that nil attributes further down share this prefix instead of
    // each declaring the namespace again.
    w.writeNamespace(kXsi, QStringLiteral("xsi"));
    writeContent(w, record);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// The root element's name is not compared with the class; the caller chooses the type, and any
// root is read as that type.
std::unique_ptr<TRemotable> recordFromXml(const QByteArray &xml, const TypeDesc &classType)
{
    checkShape(xml);
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement()) {
        // A parse error is the more precise explanation for finding no root, so it is reported
        // first.
        checkReader(r);
        throw SoapError(QStringLiteral("the XML document has no root element"));
    }
    auto rec = readRecordElement(r, classType);
    // The record ends at the root's end tag. Reading on to the end makes malformed content after
    // it an error too, so no record is returned from a document that is broken further down.
    while (!r.atEnd())
        r.readNext();
    checkReader(r);
    return rec;
}

} // namespace soaprt
