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

enum class State { Unspecified, SpecifiedEmpty, SpecifiedValue, Nil };
enum class Wire { Absent, Empty, Value, NilElement };

struct WireCase
{
    const char *name; // property
    State state;
    Wire expected;
    const char *text; // value written, and expected on the wire
};

void apply(TRemotable &r, int i, State state, const QString &text)
{
    if (state == State::Unspecified)
        return;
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
        r.setString(i, state == State::SpecifiedEmpty ? QString() : text);
        break;
    case ValueKind::Int:
        r.setInteger(i, text.toLongLong());
        break;
    case ValueKind::Boolean:
        r.setBoolean(i, text == u"true");
        break;
    case ValueKind::Enumeration:
        r.setEnumIdentifier(i, text);
        break;
    case ValueKind::Decimal:
        r.setDecimal(i, std::make_unique<TXSDecimal>(text));
        break;
    case ValueKind::DateTime:
        r.setDateTime(i, std::make_unique<TXSDateTime>(text));
        break;
    case ValueKind::Record:
        r.setRecord(i, TRemotable::create(kTypes[fixture::Filho]));
        break;
    case ValueKind::RecordArray:
        r.setRecords(i, {});
        break;
    default:
        FAIL() << "no writer for " << r.property(i).name;
    }
}

} // namespace

TEST(XmlWriter, PropertyStatesOnTheWire)
{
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
        TRemotable pai(kTypes[fixture::Pai]);
        const int i = pai.index(QString::fromUtf8(c.name));
        apply(pai, i, c.state, QString::fromUtf8(c.text));
        const QByteArray xml = recordToXml(pai);
        const ElementProbe e = probe(xml, QString::fromUtf8(c.name));
        const std::string where =
            std::string(c.name) + " state " + std::to_string(int(c.state)) + ": " + xml.toStdString();
        switch (c.expected) {
        case Wire::Absent:
            EXPECT_FALSE(e.present) << where;
            break;
        case Wire::Empty:
            EXPECT_TRUE(e.present) << where;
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
        if (e.present) {
            EXPECT_EQ(e.ns, QString::fromLatin1(fixture::kNs)) << where;
        }
    }
}

TEST(XmlWriter, UnqualifiedElementsAndArrayItems)
{
    TRemotable pai(kTypes[fixture::Pai]);
    pai.setString(fixture::SemQualificacao, QStringLiteral("livre"));
    pai.setStrings(fixture::Lista, {QStringLiteral("a"), QStringLiteral("b")});
    TRemotable::RecordList notas;
    for (const char *k : {"k1", "k2"}) {
        auto nota = TRemotable::create(kTypes[fixture::Nota]);
        nota->setString(0, QString::fromLatin1(k));
        notas.push_back(std::move(nota));
    }
    pai.setRecords(fixture::Repetidos, std::move(notas));
    const QByteArray xml = recordToXml(pai);
    const QDomElement root = rootOf(xml);

    const ElementProbe free = probeChild(root, QStringLiteral("SemQualificacao"));
    EXPECT_TRUE(free.present);
    EXPECT_TRUE(free.ns.isEmpty()) << xml.toStdString();
    EXPECT_FALSE(xml.contains(":SemQualificacao")) << "unqualified elements carry no prefix";

    const QDomElement lista = root.firstChildElement(QStringLiteral("Lista"));
    const ElementProbe items = probeChild(lista, QStringLiteral("string"));
    EXPECT_EQ(items.count, 2);
    EXPECT_EQ(items.ns, QString::fromLatin1(fixture::kArraysNs));

    // An unbounded array repeats its item element in place, without a wrapper.
    EXPECT_FALSE(probeChild(root, QStringLiteral("Repetidos")).present);
    const ElementProbe repeated = probeChild(root, QStringLiteral("item"));
    EXPECT_EQ(repeated.count, 2);
    EXPECT_TRUE(repeated.ns.isEmpty());
    const ElementProbe key =
        probeChild(root.firstChildElement(QStringLiteral("item")), QStringLiteral("key"));
    EXPECT_EQ(key.text, QStringLiteral("k1"));
    EXPECT_FALSE(probeChild(root.firstChildElement(QStringLiteral("item")), QStringLiteral("value")).present);
}

TEST(XmlRoundTrip, EveryKindOfValueSurvives)
{
    TRemotable pai(kTypes[fixture::Pai]);
    pai.setString(fixture::Texto, QStringLiteral("ação <&> \"x\""));
    pai.setInteger(fixture::Numero, 7);
    pai.setString(fixture::Obrigatorio, QStringLiteral("sim"));
    pai.setDecimal(fixture::Nulavel, std::make_unique<TXSDecimal>(QStringLiteral("-0.010")));
    pai.setDateTime(fixture::Quando, std::make_unique<TXSDateTime>(QStringLiteral("2024-12-31T23:59:59Z")));
    pai.setDecimal(fixture::Valor, nullptr);
    auto filho = TRemotable::create(kTypes[fixture::Filho]);
    filho->setString(0, QStringLiteral("filho"));
    auto neto = TRemotable::create(kTypes[fixture::Filho]);
    neto->setDecimal(1, std::make_unique<TXSDecimal>(QStringLiteral("5")));
    filho->setRecord(2, std::move(neto));
    pai.setRecord(fixture::FilhoProp, std::move(filho));
    TRemotable::RecordList filhos;
    filhos.push_back(TRemotable::create(kTypes[fixture::Filho]));
    filhos.push_back(nullptr);
    filhos[0]->setString(0, QString());
    pai.setRecords(fixture::Filhos, std::move(filhos));
    pai.setEnumIdentifier(fixture::TipoCor, QStringLiteral("Poupança"));
    pai.setStrings(fixture::Lista, {QString(), QStringLiteral("b")});
    pai.setString(fixture::SemQualificacao, QStringLiteral("livre"));
    pai.setBoolean(fixture::Ativo, true);
    pai.setInteger(fixture::Grande, 9007199254740993LL);
    pai.setDouble(fixture::Razao, 0.1);
    pai.setInteger(fixture::Pequeno, -32768);
    pai.setInteger(fixture::Byte, 255);
    pai.setBytes(fixture::Dados, QByteArray("\x00\x01\xff", 3));
    pai.setXmlDocument(
        fixture::Schema,
        QStringLiteral(
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\"/></xs:schema>"));

    const QByteArray first = recordToXml(pai);
    auto back = recordFromXml(first, kTypes[fixture::Pai]);
    EXPECT_EQ(recordToXml(*back).toStdString(), first.toStdString());

    EXPECT_EQ(back->stringValue(fixture::Texto), QStringLiteral("ação <&> \"x\""));
    EXPECT_EQ(back->decimal(fixture::Nulavel)->DecimalString(), QStringLiteral("-0.010"));
    EXPECT_TRUE(back->isSpecified(fixture::Valor));
    EXPECT_TRUE(back->isNil(fixture::Valor));
    EXPECT_EQ(back->record(fixture::FilhoProp)->record(2)->decimal(1)->DecimalString(), QStringLiteral("5"));
    ASSERT_EQ(back->records(fixture::Filhos).size(), 2u);
    EXPECT_EQ(back->records(fixture::Filhos)[1], nullptr);
    EXPECT_TRUE(back->records(fixture::Filhos)[0]->isSpecified(0));
    EXPECT_EQ(back->enumOrdinal(fixture::TipoCor), 1);
    EXPECT_EQ(back->integerValue(fixture::Grande), 9007199254740993LL);
    EXPECT_EQ(back->doubleValue(fixture::Razao), 0.1);
    EXPECT_EQ(back->bytes(fixture::Dados), QByteArray("\x00\x01\xff", 3));
    EXPECT_FALSE(back->isSpecified(fixture::Repetidos));
    // The referenced element stands in place of a wrapper and comes back whole.
    EXPECT_EQ(probe(first, QStringLiteral("schema")).ns, QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    EXPECT_TRUE(back->xmlDocument(fixture::Schema).contains(QStringLiteral("name=\"a\"")));
}

TEST(XmlReader, UnknownElementsAreSkipped)
{
    const QByteArray xml = "<Pai xmlns=\"http://example.test/Contrato\"><Extra><Texto>no</Texto></Extra>"
                           "<Texto>sim</Texto></Pai>";
    auto pai = recordFromXml(xml, kTypes[fixture::Pai]);
    EXPECT_EQ(pai->stringValue(fixture::Texto), QStringLiteral("sim"));
}

TEST(XmlReader, BadInputGivesAClearError)
{
    struct Case
    {
        const char *what;
        const char *xml;
        const char *message; // part of the expected message
    };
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
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SoapError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
        }
    }
}
