// The XML writer and reader: what each property state puts on the wire, round trips and malformed input.

#include "RuntimeFixture.h"
#include "XmlProbe.h"
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/TRemotable.h"
#include "platform/soap_runtime/TXSDateTime.h"
#include "platform/soap_runtime/TXSDecimal.h"
#include "platform/soap_runtime/XmlSerializer.h"

#include <gtest/gtest.h>

using namespace soaprt;
using fixture::kTypes;

namespace {

// How a property is set up before the record is written. SpecifiedEmpty and SpecifiedValue differ
// only for strings in apply(); an array becomes an empty list in both.
enum class State { Unspecified, SpecifiedEmpty, SpecifiedValue, Nil };
// What is expected of the element. Empty means present, not nil and without text, so it is kept
// apart from NilElement.
enum class Wire { Absent, Empty, Value, NilElement };

// One row of the table. For a Value row the same text is handed to apply() and compared with the
// element, so it has to be spelled exactly as the writer sends it.
struct WireCase
{
    const char *name; // property
    State state;
    Wire expected;
    const char *text; // value written, and expected on the wire
};

// Brings property i of r into the given state through the setter for its kind. It has to return
// void, because FAIL() leaves the function with a plain return.
void apply(TRemotable &r, int i, State state, const QString &text)
{
    // The property stays untouched, so the writer sees what a newly created record holds.
    if (state == State::Unspecified)
        return;
    // Nil comes before the switch because it ignores the text. Decimals and records become nil
    // through a null reference; the remaining kinds have no reference to clear here and go through
    // setNil.
    if (state == State::Nil) {
        const PropertyDesc &p = r.property(i);
        if (p.kind == ValueKind::Decimal)
            r.setDecimal(i, nullptr); // a null reference is nil
        else if (p.kind == ValueKind::Record)
            r.setRecord(i, nullptr);
        else
            r.setNil(i);
        return;
    }
    switch (r.property(i).kind) {
    case ValueKind::String:
        // Even a null QString counts as specified: the SpecifiedEmpty row for Texto expects an
        // empty element, not a missing one.
        r.setString(i, state == State::SpecifiedEmpty ? QString() : text);
        break;
    case ValueKind::Int:
        // Text that is not a number would turn into 0 without an error, so a mistyped row shows up
        // only when the wire text is compared.
        r.setInteger(i, text.toLongLong());
        break;
    case ValueKind::Boolean:
        r.setBoolean(i, text == u"true");
        break;
    case ValueKind::Enumeration:
        r.setEnumIdentifier(i, text);
        break;
    case ValueKind::Decimal:
        // Built from the text and not from a number, so the digits stay as written: "0012.50" is
        // expected back with its leading and trailing zeros.
        r.setDecimal(i, std::make_unique<TXSDecimal>(text));
        break;
    case ValueKind::DateTime:
        r.setDateTime(i, std::make_unique<TXSDateTime>(text));
        break;
    case ValueKind::Record:
        // The text is not used. The new child has nothing set, and its row therefore expects an
        // element without text.
        r.setRecord(i, TRemotable::create(kTypes[fixture::Filho]));
        break;
    case ValueKind::RecordArray:
        // An empty list is still a specified one, and the Filhos row expects its wrapper element
        // to be sent.
        r.setRecords(i, {});
        break;
    // Reached when a row names a property of a kind without a case above. FAIL() ends this
    // function only; the calling test goes on with its checks.
    default:
        FAIL() << "no writer for " << r.property(i).name;
    }
}

} // namespace

// Sets one property per row, writes the record and probes the element of the same name. The point
// is the difference between a value that was never set and one that equals the default: Numero
// untouched is absent, Numero set to 0 is sent as "0".
TEST(XmlWriter, PropertyStatesOnTheWire)
{
    // The flags in the row comments add up: 1 is optional and 4 is nillable, so 5 is both and 0 is
    // neither.
    const WireCase cases[] = {
        // optional and nillable string (flags 5)
        {"Texto", State::Unspecified, Wire::Absent, ""},
        {"Texto", State::SpecifiedEmpty, Wire::Empty, ""},
        {"Texto", State::SpecifiedValue, Wire::Value, "abc"},
        {"Texto", State::Nil, Wire::NilElement, ""},
        // optional int (flags 1): a written default is still sent
        {"Numero", State::Unspecified, Wire::Absent, ""},
        {"Numero", State::SpecifiedValue, Wire::Value, "0"},
        {"Numero", State::SpecifiedValue, Wire::Value, "-2147483648"},
        // not optional (flags 0): always sent
        {"Obrigatorio", State::Unspecified, Wire::Empty, ""},
        {"Obrigatorio", State::SpecifiedValue, Wire::Value, "x"},
        // nillable, not optional decimal (flags 4): nothing held is nil
        {"Nulavel", State::Unspecified, Wire::NilElement, ""},
        {"Nulavel", State::SpecifiedValue, Wire::Value, "1.50"},
        // optional nillable decimal and record (flags 5)
        {"Valor", State::Unspecified, Wire::Absent, ""},
        {"Valor", State::Nil, Wire::NilElement, ""},
        {"Valor", State::SpecifiedValue, Wire::Value, "0012.50"},
        {"Filho", State::Unspecified, Wire::Absent, ""},
        {"Filho", State::Nil, Wire::NilElement, ""},
        {"Filho", State::SpecifiedValue, Wire::Empty, ""},
        // optional, not nillable: a null reference has nothing to send
        {"Quando", State::Unspecified, Wire::Absent, ""},
        {"Quando", State::SpecifiedValue, Wire::Value, "2024-02-29T13:45:00.5-03:00"},
        // enumerations travel as identifiers, the unspecified first one not at all
        {"TipoCor", State::Unspecified, Wire::Absent, ""},
        {"TipoCor", State::SpecifiedValue, Wire::Value, "Nenhum"},
        {"TipoCor", State::SpecifiedValue, Wire::Value, "A_Pagar"},
        {"TipoCor", State::SpecifiedValue, Wire::Value, "LançamentoDeLinhas"},
        {"Ativo", State::SpecifiedValue, Wire::Value, "false"},
        {"Filhos", State::SpecifiedEmpty, Wire::Empty, ""},
        {"Filhos", State::Nil, Wire::NilElement, ""},
    };
    for (const WireCase &c : cases) {
        // A new record for each row, so that a property set by an earlier row cannot show up in a
        // later one.
        TRemotable pai(kTypes[fixture::Pai]);
        // The name serves twice, for the property lookup here and for the element probed below, so
        // a row fits only where both are the same.
        const int i = pai.index(QString::fromUtf8(c.name));
        apply(pai, i, c.state, QString::fromUtf8(c.text));
        const QByteArray xml = recordToXml(pai);
        const ElementProbe e = probe(xml, QString::fromUtf8(c.name));
        // All rows run through the same expectations, so the message has to tell which one failed.
        // The state appears as its number, from 0 for Unspecified to 3 for Nil.
        const std::string where =
            std::string(c.name) + " state " + std::to_string(int(c.state)) + ": " + xml.toStdString();
        switch (c.expected) {
        case Wire::Absent:
            EXPECT_FALSE(e.present) << where;
            break;
        case Wire::Empty:
            EXPECT_TRUE(e.present) << where;
            // Checked apart from the text, since a nil element could be without text as well and
            // would pass as an empty one.
            EXPECT_FALSE(e.nil) << where;
            EXPECT_TRUE(e.text.isEmpty()) << where;
            break;
        case Wire::Value:
            EXPECT_TRUE(e.present) << where;
            EXPECT_FALSE(e.nil) << where;
            EXPECT_EQ(e.text, QString::fromUtf8(c.text)) << where;
            break;
        case Wire::NilElement:
            EXPECT_TRUE(e.present) << where;
            EXPECT_TRUE(e.nil) << where;
            break;
        }
        // Whatever was written, nil or not, has to be in the contract's namespace. An absent
        // element has no namespace to compare.
        if (e.present) {
            EXPECT_EQ(e.ns, QString::fromLatin1(fixture::kNs)) << where;
        }
    }
}

// Covers three shapes that the table above leaves out: an element without a namespace, a string
// array inside its wrapper, and an unbounded array without one.
TEST(XmlWriter, UnqualifiedElementsAndArrayItems)
{
    TRemotable pai(kTypes[fixture::Pai]);
    pai.setString(fixture::SemQualificacao, QStringLiteral("livre"));
    pai.setStrings(fixture::Lista, {QStringLiteral("a"), QStringLiteral("b")});
    TRemotable::RecordList notas;
    for (const char *k : {"k1", "k2"}) {
        auto nota = TRemotable::create(kTypes[fixture::Nota]);
        // Property 0 of Nota is the one written as "key", which the last checks read back. The
        // other one, "value", is left unset.
        nota->setString(0, QString::fromLatin1(k));
        // The list takes the record over, so it is filled before the move and not used afterwards.
        notas.push_back(std::move(nota));
    }
    pai.setRecords(fixture::Repetidos, std::move(notas));
    const QByteArray xml = recordToXml(pai);
    const QDomElement root = rootOf(xml);

    const ElementProbe free = probeChild(root, QStringLiteral("SemQualificacao"));
    EXPECT_TRUE(free.present);
    EXPECT_TRUE(free.ns.isEmpty()) << xml.toStdString();
    // Looks at the raw bytes, where a prefix can be seen even if the parsed element reports no
    // namespace.
    EXPECT_FALSE(xml.contains(":SemQualificacao")) << "unqualified elements carry no prefix";

    // The wrapper stays here: the items are children of Lista, are named "string" and are in the
    // arrays namespace, not in the contract's.
    const QDomElement lista = root.firstChildElement(QStringLiteral("Lista"));
    const ElementProbe items = probeChild(lista, QStringLiteral("string"));
    EXPECT_EQ(items.count, 2);
    EXPECT_EQ(items.ns, QString::fromLatin1(fixture::kArraysNs));

    // An unbounded array repeats its item element in place, without a wrapper.
    EXPECT_FALSE(probeChild(root, QStringLiteral("Repetidos")).present);
    // The items are direct children of the root, under the name "item" and not under the
    // property's name.
    const ElementProbe repeated = probeChild(root, QStringLiteral("item"));
    EXPECT_EQ(repeated.count, 2);
    EXPECT_TRUE(repeated.ns.isEmpty());
    const ElementProbe key =
        probeChild(root.firstChildElement(QStringLiteral("item")), QStringLiteral("key"));
    // The first item carries "k1", which also shows that the items are written in list order.
    EXPECT_EQ(key.text, QStringLiteral("k1"));
    EXPECT_FALSE(probeChild(root.firstChildElement(QStringLiteral("item")), QStringLiteral("value")).present);
}

// Fills a record, writes it, reads it back and writes it again. Equal texts alone would not be
// enough: a value dropped by the first write would be missing from both. The values read back are
// therefore checked one by one as well.
TEST(XmlRoundTrip, EveryKindOfValueSurvives)
{
    TRemotable pai(kTypes[fixture::Pai]);
    // Letters outside ASCII test the encoding, and the markup characters have to be escaped on
    // writing and restored on reading.
    pai.setString(fixture::Texto, QStringLiteral("ação <&> \"x\""));
    pai.setInteger(fixture::Numero, 7);
    pai.setString(fixture::Obrigatorio, QStringLiteral("sim"));
    // The sign and the last zero have to survive, which they would not if the value passed through
    // a binary number.
    pai.setDecimal(fixture::Nulavel, std::make_unique<TXSDecimal>(QStringLiteral("-0.010")));
    pai.setDateTime(fixture::Quando, std::make_unique<TXSDateTime>(QStringLiteral("2024-12-31T23:59:59Z")));
    // Specified as nil, in contrast to Repetidos, which is not set at all. The checks below expect
    // the reader to keep the two apart.
    pai.setDecimal(fixture::Valor, nullptr);
    auto filho = TRemotable::create(kTypes[fixture::Filho]);
    filho->setString(0, QStringLiteral("filho"));
    auto neto = TRemotable::create(kTypes[fixture::Filho]);
    neto->setDecimal(1, std::make_unique<TXSDecimal>(QStringLiteral("5")));
    // Each record is filled before it moves into its parent: neto into filho here, then filho into
    // pai. The local pointers must not be used after that.
    filho->setRecord(2, std::move(neto));
    pai.setRecord(fixture::FilhoProp, std::move(filho));
    TRemotable::RecordList filhos;
    filhos.push_back(TRemotable::create(kTypes[fixture::Filho]));
    // A null entry has to keep its place in the list and come back as null, not be dropped or
    // turned into an empty record.
    filhos.push_back(nullptr);
    // A specified but empty string inside a list item; the check on isSpecified(0) below depends
    // on it. It has to be set before the list is moved away.
    filhos[0]->setString(0, QString());
    pai.setRecords(fixture::Filhos, std::move(filhos));
    pai.setEnumIdentifier(fixture::TipoCor, QStringLiteral("Poupança"));
    pai.setStrings(fixture::Lista, {QString(), QStringLiteral("b")});
    pai.setString(fixture::SemQualificacao, QStringLiteral("livre"));
    pai.setBoolean(fixture::Ativo, true);
    // This is 2^53 + 1, the first whole number a double cannot hold. If it passed through one, it
    // would come back ending in 992.
    pai.setInteger(fixture::Grande, 9007199254740993LL);
    // 0.1 has no exact binary form, so the exact comparison below holds only if enough digits are
    // written to give the same double again.
    pai.setDouble(fixture::Razao, 0.1);
    // The lowest value of a signed 16-bit number; the next line uses the highest of an unsigned
    // byte.
    pai.setInteger(fixture::Pequeno, -32768);
    pai.setInteger(fixture::Byte, 255);
    // The length is given because the data starts with a zero byte. Without it the text would end
    // there and the array would be empty.
    pai.setBytes(fixture::Dados, QByteArray("\x00\x01\xff", 3));
    pai.setXmlDocument(
        fixture::Schema,
        QStringLiteral(
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\"/></xs:schema>"));

    const QByteArray first = recordToXml(pai);
    auto back = recordFromXml(first, kTypes[fixture::Pai]);
    // Compares the whole text, which also covers properties without a check of their own below,
    // such as Lista with its empty first entry.
    EXPECT_EQ(recordToXml(*back).toStdString(), first.toStdString());

    EXPECT_EQ(back->stringValue(fixture::Texto), QStringLiteral("ação <&> \"x\""));
    EXPECT_EQ(back->decimal(fixture::Nulavel)->DecimalString(), QStringLiteral("-0.010"));
    // Nil counts as specified. Without this check a property that was lost on the way could be
    // mistaken for one sent as nil.
    EXPECT_TRUE(back->isSpecified(fixture::Valor));
    EXPECT_TRUE(back->isNil(fixture::Valor));
    EXPECT_EQ(back->record(fixture::FilhoProp)->record(2)->decimal(1)->DecimalString(), QStringLiteral("5"));
    // Stops the test here if the size is wrong, since the next lines index both entries.
    ASSERT_EQ(back->records(fixture::Filhos).size(), 2u);
    EXPECT_EQ(back->records(fixture::Filhos)[1], nullptr);
    EXPECT_TRUE(back->records(fixture::Filhos)[0]->isSpecified(0));
    EXPECT_EQ(back->enumOrdinal(fixture::TipoCor), 1);
    EXPECT_EQ(back->integerValue(fixture::Grande), 9007199254740993LL);
    EXPECT_EQ(back->doubleValue(fixture::Razao), 0.1);
    EXPECT_EQ(back->bytes(fixture::Dados), QByteArray("\x00\x01\xff", 3));
    // With no item elements in the document the array has to read as unspecified, not as an empty
    // list.
    EXPECT_FALSE(back->isSpecified(fixture::Repetidos));
    // The referenced element stands in place of a wrapper and comes back whole.
    EXPECT_EQ(probe(first, QStringLiteral("schema")).ns, QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    EXPECT_TRUE(back->xmlDocument(fixture::Schema).contains(QStringLiteral("name=\"a\"")));
}

TEST(XmlReader, UnknownElementsAreSkipped)
{
    // The unknown element holds a Texto of its own. The whole subtree has to be skipped, or "no"
    // could end up in Pai.
    const QByteArray xml = "<Pai xmlns=\"http://example.test/Contrato\"><Extra><Texto>no</Texto></Extra>"
                           "<Texto>sim</Texto></Pai>";
    auto pai = recordFromXml(xml, kTypes[fixture::Pai]);
    EXPECT_EQ(pai->stringValue(fixture::Texto), QStringLiteral("sim"));
}

// Feeds one faulty document per row and expects a SoapError that names the problem. The documents
// carry no namespace, yet the messages about single properties show that their elements are still
// matched.
TEST(XmlReader, BadInputGivesAClearError)
{
    struct Case
    {
        const char *what;
        const char *xml;
        // Compared by containment, so the words around this part may change without breaking the
        // row.
        const char *message; // part of the expected message
    };
    // Several rows are near misses: 40000 is a number but above the 16-bit limit of 32767,
    // "Poupanca" lacks only the cedilla of a real identifier, and "1,5" has a comma where a point
    // is needed.
    const Case cases[] = {
        {"unclosed element", "<Pai><Texto>a</Pai>", "malformed XML"},
        {"truncated document", "<Pai><Filho><Nome>a</Nome>", "malformed XML"},
        {"no root", "", "malformed XML"},
        {"text is not an int", "<Pai><Numero>abc</Numero></Pai>", "\"abc\" is not a valid value for Numero"},
        {"short out of range", "<Pai><Pequeno>40000</Pequeno></Pai>", "out of range"},
        {"unknown identifier", "<Pai><TipoCor>Poupanca</TipoCor></Pai>",
         "\"Poupanca\" is not a value of Cor"},
        {"bad decimal", "<Pai><Valor>1,5</Valor></Pai>", "not a valid decimal"},
        {"bad dateTime", "<Pai><Quando>31/12/2024</Quando></Pai>", "not a valid dateTime"},
        {"bad boolean", "<Pai><Ativo>yes</Ativo></Pai>", "not a valid value for Ativo"},
        {"bad base64", "<Pai><Dados>@@@</Dados></Pai>", "not base64"},
        {"nil where not nillable",
         "<Pai xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><Numero i:nil=\"true\"/></Pai>",
         "may not be nil"},
        {"error inside a nested record", "<Pai><Filho><Neto><Valor>x</Valor></Neto></Filho></Pai>",
         "not a valid decimal"},
        {"element inside a scalar", "<Pai><Texto><b/></Texto></Pai>", "malformed XML"},
    };
    for (const Case &c : cases) {
        try {
            recordFromXml(QByteArray(c.xml), kTypes[fixture::Pai]);
            // Records the missing error and lets the loop go on. An exception other than SoapError
            // is not caught here, so it ends the test and the remaining rows do not run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SoapError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
        }
    }
}

namespace {

QByteArray repeated(const char *piece, int times)
{
    return QByteArray(piece).repeated(times);
}

// Pai > Filho > Neto (levels times) > Nome: the Nome element sits levels + 3 deep.
QByteArray nested(int levels)
{
    // With levels = 253 this is 2 + 253 + 1 = 256 elements deep, exactly the limit; 254 is one too
    // many. Both tests below rely on this sum.
    return "<Pai><Filho>" + repeated("<Neto>", levels) + "<Nome>fundo</Nome>" + repeated("</Neto>", levels) +
           "</Filho></Pai>";
}

// Builds a root whose attributes are the given name plus a running number: a0, a1 and so on. The
// numbers keep the names distinct, as a repeated attribute would make the document malformed. With
// the name "xmlns:p" they become namespace declarations.
QByteArray withAttributes(int count, const char *name = "a")
{
    QByteArray xml = "<Pai";
    for (int i = 0; i < count; ++i)
        xml += ' ' + QByteArray(name) + QByteArray::number(i) + "=\"1\"";
    return xml + "><Texto>sim</Texto></Pai>";
}

// Encodes the document as UTF-16 with a little-endian byte order mark. The code units are copied
// as they lie in memory, so mark and data agree on a little-endian host.
QByteArray utf16(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out("\xFF\xFE", 2);
    // The size counts code units of two bytes, hence the factor.
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out;
}

} // namespace

// Expects each document to be turned away by a limit and not by the parser. The 100,000 unknown
// elements are not even closed, yet the message has to be about depth and not about malformed XML,
// so the count must act before the end is reached.
TEST(XmlReader, HostileDocumentsAreRefusedBeforeTheyAreParsed)
{
    struct Case
    {
        const char *what;
        // A byte array and not a C string, because the rows are built at run time and the UTF-16
        // one contains zero bytes.
        QByteArray xml;
        const char *message; // part of the expected message
    };
    // Namespace declarations that stay in force: five nested elements declaring 250 prefixes each.
    QByteArray manyNamespaces;
    // 5 × 250 makes 1,250 declarations, above the limit of 1024, while each element stays below
    // the 256 attributes allowed. A single element could not reach this limit without hitting the
    // other one first.
    for (int level = 0; level < 5; ++level) {
        manyNamespaces += "<Extra";
        for (int i = 0; i < 250; ++i)
            manyNamespaces += " xmlns:p" + QByteArray::number(level * 250 + i) + "=\"urn:x\"";
        // The element is left open here, so the declarations of all five levels are in force
        // together at the innermost one.
        manyNamespaces += '>';
    }
    manyNamespaces = "<Pai>" + manyNamespaces + repeated("</Extra>", 5) + "</Pai>";
    const Case cases[] = {
        {"records nested 20,000 deep", nested(20000), "nests elements deeper than 256 levels"},
        {"the same in UTF-16", utf16(nested(20000)), "nests elements deeper than 256 levels"},
        {"unknown elements nested 100,000 deep", "<Pai>" + repeated("<x>", 100000), "deeper than 256 levels"},
        {"one nesting too many", nested(254), "deeper than 256 levels (line 1)"},
        {"one internal entity repeated 50,000 times",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE Pai [<!ENTITY e \"" + repeated("x", 4000) +
             "\">]>\n<Pai><Texto>" + repeated("&e;", 50000) + "</Texto></Pai>",
         "declares a document type; SOAP messages carry none, and its entities are not expanded (line 2)"},
        {"nested entities",
         "<!DOCTYPE Pai [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><Pai><Texto>&c;&c;&c;</Texto></Pai>",
         "declares a document type"},
        {"a document type without entities", "<!DOCTYPE Pai><Pai/>", "declares a document type"},
        {"200,000 attributes", withAttributes(200000), "carries more than 256 attributes"},
        {"one attribute too many", withAttributes(257), "carries more than 256 attributes"},
        {"1,250 namespace declarations in force", manyNamespaces,
         "more than 1024 namespace declarations of the XML document are in force at once"},
    };
    for (const Case &c : cases) {
        try {
            recordFromXml(c.xml, kTypes[fixture::Pai]);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SoapError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
        }
    }
}

// The counterpart of the refusals: documents at the limits, or that merely look like a breach of
// them, have to be read in full.
TEST(XmlReader, DocumentsWithinTheLimitsAreRead)
{
    // Nome at the deepest level allowed.
    auto deep = recordFromXml(nested(253), kTypes[fixture::Pai]);
    const TRemotable *level = deep->record(fixture::FilhoProp);
    int netos = 0;
    // Follows property 2, the nested Neto, down to the innermost record, which holds only Nome.
    // Counting on the way shows that no level was lost.
    while (level->record(2)) {
        level = level->record(2);
        ++netos;
    }
    EXPECT_EQ(netos, 253);
    EXPECT_EQ(level->stringValue(0), QStringLiteral("fundo"));
    // Reads the same depth from UTF-16, so the limit has to count elements and not bytes.
    EXPECT_EQ(recordFromXml(utf16(nested(253)), kTypes[fixture::Pai])->record(fixture::FilhoProp)->isNil(2),
              false);

    EXPECT_EQ(recordFromXml(withAttributes(256), kTypes[fixture::Pai])->stringValue(fixture::Texto),
              QStringLiteral("sim"));
    // Declarations are written as attributes, so 256 of them just fit on one element and stay well
    // below the 1024 allowed in force.
    EXPECT_EQ(
        recordFromXml(withAttributes(256, "xmlns:p"), kTypes[fixture::Pai])->stringValue(fixture::Texto),
        QStringLiteral("sim"));

    // Markup-like text in comments, character data and attribute values is text, not markup.
    const QByteArray quoted = "<Pai a=\"x/> b=1 c='2' >\"><!-- <!DOCTYPE Pai [<!ENTITY e 'x'>]> <x><y> -->"
                              "<Texto><![CDATA[<!DOCTYPE x><a><b><c> d=1 e=2]]></Texto><?pi <x>?></Pai>";
    // The character data has to come back unchanged, which also shows that the comment, the
    // processing instruction and the ">" inside the attribute did not disturb the reading.
    EXPECT_EQ(recordFromXml(quoted, kTypes[fixture::Pai])->stringValue(fixture::Texto),
              QStringLiteral("<!DOCTYPE x><a><b><c> d=1 e=2"));

    // Declarations on each of many siblings go out of force with their element.
    const QByteArray items =
        "<Pai><Filhos>" +
        repeated("<Filho xmlns:a=\"urn:a\" xmlns:i=\"urn:i\"><Nome>n</Nome></Filho>", 2000) +
        "</Filhos></Pai>";
    // The siblings declare 2 × 2000 = 4000 prefixes in total but have only two in force at a time.
    // A count that did not go down at the end of an element would refuse this list.
    EXPECT_EQ(recordFromXml(items, kTypes[fixture::Pai])->records(fixture::Filhos).size(), 2000u);
}
