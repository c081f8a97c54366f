// The generated records: property shapes of the telling records, wire behaviour, round trips, destruction
// order.

#include "../platform/soap_runtime/XmlProbe.h"
#include "SoapTestSupport.h"
#include "platform/soap_runtime/ReleaseTrace.h"
#include "platform/soap_runtime/TXSDecimal.h"
#include "platform/soap_runtime/XmlSerializer.h"

#include <map>
#include <set>

using namespace soaprt;

namespace {

// One expected property, matched by position against a descriptor's own table. A null type means
// the declared type is left unchecked, so such a row does not assert that the property has none.
struct PropRow
{
    const char *name;
    ValueKind kind;
    int flags;
    const char *type; // declared name of the record, enumeration or array item, or nullptr
};

// Compares name, kind, flags and, where given, type for each position, so a reordered property
// fails just as a changed one does. Flags are compared as a whole number rather than bit by bit.
void expectProperties(const TypeDesc &t, const std::vector<PropRow> &rows)
{
    // The count must match before the loop, because the rows' index is also used on the
    // descriptor's table. A fatal assertion here leaves only this helper; the calling test goes on
    // with its next record.
    ASSERT_EQ(t.propertyCount, rows.size()) << t.name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PropertyDesc &p = t.properties[i];
        EXPECT_STREQ(p.name, rows[i].name) << t.name;
        EXPECT_EQ(p.kind, rows[i].kind) << t.name << "." << p.name;
        EXPECT_EQ(p.flags, rows[i].flags) << t.name << "." << p.name;
        if (rows[i].type) {
            // A property without a type is compared as an empty name, which reports a mismatch
            // instead of reading through a null pointer.
            EXPECT_STREQ(p.type ? p.type->name : "", rows[i].type) << t.name << "." << p.name;
        }
    }
}

// Kept at file level because the hook receives nothing but the object. Only addresses are stored,
// and they are compared but not dereferenced, since the objects are gone by the time the list is
// checked.
std::vector<const void *> g_released;
void recordRelease(const void *object)
{
    g_released.push_back(object);
}

} // namespace

TEST(ContractRecords, TellingRecordsHaveTheirPropertiesInOrder)
{
    expectProperties(typeOf("WSCargas", "Protocolos4"),
                     {{"Destinatario", ValueKind::Record, 5, "Pessoa2"},
                      {"ParametroIdentificacaoCliente", ValueKind::String, 5, nullptr},
                      {"RastreamentoPedido", ValueKind::String, 5, nullptr},
                      {"Remetente", ValueKind::Record, 5, "Pessoa2"},
                      {"protocoloIntegracaoCarga", ValueKind::Int, 1, nullptr},
                      {"protocoloIntegracaoPedido", ValueKind::Int, 1, nullptr}});
    expectProperties(typeOf("WSCargas", "BookingContainerDetails2"),
                     {{"EmptyGate", ValueKind::DateTime, 0, nullptr},
                      {"TerminalName", ValueKind::String, 4, nullptr},
                      {"ContainerAtCY", ValueKind::DateTime, 0, nullptr},
                      {"ContainerNumber", ValueKind::String, 4, nullptr},
                      {"SealNumber", ValueKind::String, 4, nullptr},
                      {"EmptyGateInDestination", ValueKind::DateTime, 0, nullptr}});
    const TypeDesc &motorista = typeOf("WSCTe", "Motorista4");
    // The count is asserted before the fixed positions below are read: with 30 properties, index
    // 28 is in range. Adding or removing a property shifts these positions, so the numbers must be
    // updated together with the count.
    ASSERT_EQ(motorista.propertyCount, 30);
    EXPECT_STREQ(motorista.properties[0].name, "Ativo");
    EXPECT_EQ(motorista.properties[0].flags, 5);
    EXPECT_STREQ(motorista.properties[28].type->name, "Empresa2"); // Transportador
    EXPECT_STREQ(motorista.properties[19].arrayType->name, "ArrayOfMotoristaContato");
    EXPECT_STREQ(motorista.properties[16].type->name, "Escolaridade");
    EXPECT_EQ(motorista.properties[16].flags, 5);
    // For the two largest records here only the number of properties is pinned, not their order.
    EXPECT_EQ(typeOf("WSCargas", "CargaIntegracao2").propertyCount, 269);
    EXPECT_EQ(typeOf("WSCTe", "CTe4").propertyCount, 127);
    const TypeDesc &veiculo = typeOf("WSCargas", "Veiculo4");
    ASSERT_EQ(veiculo.propertyCount, 54);
    EXPECT_STREQ(veiculo.properties[7].type->name, "CentroResultado3");
    EXPECT_STREQ(veiculo.properties[49].type->name, "Empresa3");
    // For an array property, arrayType names the array's own type and type names the item.
    // Position 37 shows both: the array is ArrayOfVeiculo2 and its items are Veiculo4, the very
    // record being described, so the descriptor refers back to itself.
    EXPECT_STREQ(veiculo.properties[24].arrayType->name, "ArrayOfMotorista2");
    EXPECT_STREQ(veiculo.properties[37].arrayType->name, "ArrayOfVeiculo2");
    EXPECT_STREQ(veiculo.properties[37].type->name, "Veiculo4");
}

// Finds the wrappers by namespace and XML name instead of listing them, so a newly generated one
// is checked without touching this test. A class of that namespace with neither known prefix is
// reported as a failure.
TEST(ContractRecords, GenericWrappersHaveTheirFixedShape)
{
    int retorno = 0, paginacao = 0;
    for (const char *module : {"WSCargas", "WSNFe", "WSCTe", "WSMDFe"}) {
        const soap::ContractModule *m = soap::findContractModule(QString::fromLatin1(module));
        for (std::uint32_t i = 0; i < m->typeCount; ++i) {
            const TypeDesc &t = m->types[i];
            // Enumerations, classes with a base and types of other namespaces are passed over;
            // what remains must be one of the two wrapper shapes.
            if (t.kind != TypeKind::Class || t.base ||
                QLatin1StringView(t.ns) != contractNs("SGT.WebService"))
                continue;
            // The prefix is tested on the XML name, since the declared name can differ from it, as
            // UnidadeMedida2 does from UnidadeMedida.
            const QString xml = QString::fromUtf8(t.xmlName);
            if (xml.startsWith(QStringLiteral("RetornoOf"))) {
                ++retorno;
                ASSERT_EQ(t.propertyCount, 5) << t.name;
                // Position 3 holds the wrapped value, and its expected flags follow from its kind.
                // An Int, Boolean or Enumeration payload must have 1; any other kind, such as a
                // Record or a String, must have 5.
                const ValueKind payload = t.properties[3].kind;
                const int expected = (payload == ValueKind::Int || payload == ValueKind::Boolean ||
                                      payload == ValueKind::Enumeration)
                                         ? 1
                                         : 5;
                EXPECT_EQ(t.properties[3].flags, expected) << module << "." << t.name;
                EXPECT_STREQ(t.properties[0].name, "CodigoMensagem");
                EXPECT_STREQ(t.properties[4].name, "Status");
            } else if (xml.startsWith(QStringLiteral("PaginacaoOf"))) {
                ++paginacao;
                ASSERT_EQ(t.propertyCount, 2) << t.name;
                EXPECT_STREQ(t.properties[0].name, "Itens");
                EXPECT_EQ(t.properties[0].flags, 5);
            } else {
                ADD_FAILURE() << "unexpected wrapper " << t.name;
            }
        }
    }
    // Without these two checks the test would pass with nothing examined if the namespace or the
    // prefixes stopped matching.
    EXPECT_GT(retorno, 0);
    EXPECT_GT(paginacao, 0);
}

// Counts the direct children of the root for records on which nothing has been set.
// BookingContainerDetails2 has six properties, three strings and three dateTimes, and only the
// strings appear, hence 3; Veiculo4 has 54 and writes none of them.
TEST(ContractRecords, NewRecordSendsNoOptionalPropertyWhileBookingSendsAll)
{
    struct Row
    {
        const char *module, *cls;
        int elements; // on the wire for a new record
    };
    const Row rows[] = {
        {"WSCargas", "Veiculo4", 0},
        {"WSCargas", "CargaIntegracao2", 0},
        {"WSCargas", "BookingContainerDetails2", 3}, // the three strings; the null dateTimes cannot be sent
        {"WS_CEP", "CepStruct", 6},
        {"WS_PamCard", "requestTO", 0},
    };
    for (const Row &r : rows) {
        auto rec = TRemotable::create(typeOf(r.module, r.cls));
        const QDomElement root = rootOf(recordToXml(*rec));
        int n = 0;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            ++n;
        EXPECT_EQ(n, r.elements) << r.cls;
    }
    // The booking record writes its strings even while unset (empty, not nil), and every one once set.
    auto booking = TRemotable::create(typeOf("WSCargas", "BookingContainerDetails2"));
    const ElementProbe unset = probe(recordToXml(*booking), QStringLiteral("TerminalName"));
    EXPECT_TRUE(unset.present && !unset.nil && unset.text.isEmpty());
    booking->setString(booking->index(u"TerminalName"), QStringLiteral("T1"));
    EXPECT_EQ(probe(recordToXml(*booking), QStringLiteral("TerminalName")).text, QStringLiteral("T1"));
    // Only TerminalName was set, yet all the properties must report themselves as specified: for
    // this record, being specified does not depend on a setter having been called.
    for (int i = 0; i < booking->propertyCount(); ++i)
        EXPECT_TRUE(booking->isSpecified(i));
}

// Calling a setter marks a property as specified even when the value is null, and the kind and
// flags then decide what is written. The three calls cover the three outcomes: an empty element, a
// nil element and no element at all.
TEST(ContractRecords, SpecifiedEmptyAndNilOnTheWire)
{
    auto veiculo = TRemotable::create(typeOf("WSCargas", "Veiculo4"));
    // A default QString is null as well as empty. It must still be written as an empty element and
    // not as nil.
    veiculo->setString(veiculo->index(u"Placa"), QString());
    veiculo->setRecord(veiculo->index(u"Transportador"), nullptr);
    veiculo->setDecimal(veiculo->index(u"CapacidadeMaximaTanque"), nullptr); // optional, not nillable
    const QByteArray xml = recordToXml(*veiculo);
    const ElementProbe placa = probe(xml, QStringLiteral("Placa"));
    EXPECT_TRUE(placa.present && !placa.nil && placa.text.isEmpty()) << xml.toStdString();
    EXPECT_TRUE(probe(xml, QStringLiteral("Transportador")).nil);
    EXPECT_FALSE(probe(xml, QStringLiteral("CapacidadeMaximaTanque")).present);
    // The string's element is in the namespace of the record that owns it.
    EXPECT_EQ(probe(xml, QStringLiteral("Placa")).ns, contractNs("Dominio.ObjetosDeValor.Embarcador.Frota"));
}

TEST(ContractRecords, NestedRecordsTravelInTheirOwnNamespaceWithTheirOwnChildren)
{
    // Each row puts one nested record of the class the contract names into a property and reads the wire
    // back: the property's element stays in the owner's namespace, its children (or its array items and
    // their children) are those of the nested type, in the nested type's namespace.
    struct Row
    {
        const char *module, *owner, *property, *nestedClass;
        const char *childNs;
        std::vector<const char *> children; // string properties set on the nested record, in wire order
        const char *itemName = nullptr;     // array properties: the element of each item
    };
    const char *frota = "Dominio.ObjetosDeValor.Embarcador.Frota";
    const char *filial = "Dominio.ObjetosDeValor.Embarcador.Filial";
    const char *nfe = "Dominio.ObjetosDeValor.Embarcador.NFe";
    const char *contabil = "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil";
    // Similar properties of one owner can need different classes: Veiculo takes Veiculo4 while
    // VeiculoDaNota takes Veiculo2, although the children of both are in the same namespace. The
    // children must be listed in wire order, because the list is compared as a sequence further
    // down.
    const Row rows[] = {
        {"WSCargas", "CargaIntegracao2", "Veiculo", "Veiculo4", frota, {"NumeroChassi", "Placa", "Renavam"}},
        {"WSCargas", "CargaIntegracao2", "VeiculoDaNota", "Veiculo2", frota, {"Placa", "RNTC"}},
        {"WSCargas",
         "CargaIntegracao2",
         "Filial",
         "Filial4",
         filial,
         {"CNPJ", "CodigoIntegracao", "Descricao"}},
        {"WSCargas", "CargaIntegracao2", "FilialVenda", "Filial4", filial, {"Descricao"}},
        {"WSCargas",
         "CargaIntegracao2",
         "NotasFiscais",
         "NotaFiscal5",
         nfe,
         {"CFOPPredominante", "Chave"},
         "NotaFiscal"},
        {"WSCTe", "CTe4", "CentroResultado", "CentroResultado3", contabil, {"CodigoIntegracao"}},
        {"WSCTe", "CTe4", "CentroResultadoEscrituracao", "CentroResultado", contabil, {"CodigoIntegracao"}},
        {"WSCargas",
         "CTe4",
         "CentroResultadoDestinatario",
         "CentroResultado4",
         contabil,
         {"CodigoIntegracao"}},
    };
    for (const Row &row : rows) {
        // Names the row in any failure below, since the assertions themselves do not say which
        // property was being tried.
        SCOPED_TRACE(std::string(row.module) + "." + row.owner + "." + row.property);
        const TypeDesc &ownerType = typeOf(row.module, row.owner);
        auto owner = TRemotable::create(ownerType);
        auto nested = TRemotable::create(typeOf(row.module, row.nestedClass));
        // Each string holds its own property name followed by an exclamation mark, so Placa
        // carries "Placa!". The reading side can then check a text against its element's name, and
        // a value written under the wrong element shows up.
        for (const char *child : row.children)
            nested->setString(nested->index(QString::fromLatin1(child)), QString::fromLatin1(child) + u'!');
        const int at = owner->index(QString::fromLatin1(row.property));
        // An exception from a setter is recorded as a failure of this row only, and the remaining
        // rows still run. The nested record may already have been moved from, so the row cannot
        // continue.
        try {
            if (row.itemName) {
                TRemotable::RecordList items;
                items.push_back(std::move(nested));
                owner->setRecords(at, std::move(items));
            } else {
                owner->setRecord(at, std::move(nested));
            }
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        const QByteArray xml = recordToXml(*owner);
        // Only one property was set on a new owner, so its element must be the first child and
        // have no sibling. This relies on unset optional properties not being written.
        QDomElement element = rootOf(xml).firstChildElement();
        ASSERT_EQ(element.localName(), QString::fromLatin1(row.property)) << xml.toStdString();
        EXPECT_EQ(element.namespaceURI(), QString::fromUtf8(ownerType.ns));
        EXPECT_TRUE(element.nextSiblingElement().isNull());
        // An array adds one level: property element, then item, then the item's children. Stepping
        // down to the single item here lets the loop below check both forms. The item already
        // belongs to the nested type's namespace, while the property element around it keeps the
        // owner's.
        if (row.itemName) {
            const QDomElement item = element.firstChildElement();
            EXPECT_EQ(item.localName(), QString::fromLatin1(row.itemName));
            EXPECT_EQ(item.namespaceURI(), contractNs(row.childNs));
            EXPECT_TRUE(item.nextSiblingElement().isNull());
            element = item;
        }
        std::vector<QString> seen;
        for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            seen.push_back(c.localName());
            EXPECT_EQ(c.namespaceURI(), contractNs(row.childNs)) << c.localName().toStdString();
            EXPECT_EQ(c.text(), c.localName() + u'!');
        }
        std::vector<QString> expected;
        for (const char *child : row.children)
            expected.push_back(QString::fromLatin1(child));
        // Comparing the whole sequence catches missing, extra and reordered children at once.
        // Unset properties of the nested record must therefore be absent too.
        EXPECT_EQ(seen, expected) << xml.toStdString();
        // Read back as the service's answer would be: the same record, the same document.
        EXPECT_EQ(recordToXml(*recordFromXml(xml, ownerType)), xml);
    }
}

// Here the array has no enclosing element: each item is written as its own "fields" element
// directly under the root, without a namespace. Two items therefore give a count of 2, and reading
// back must gather the repeated elements into one list of two.
TEST(ContractRecords, PamCardRequestAndFields)
{
    const TypeDesc &requestTO = typeOf("WS_PamCard", "requestTO");
    auto request = TRemotable::create(requestTO);
    TRemotable::RecordList fields;
    // This item leaves value unset, so the test can tell an absent element from an empty one; the
    // second item has both strings.
    auto onlyKey = TRemotable::create(typeOf("WS_PamCard", "fieldTO"));
    onlyKey->setString(onlyKey->index(u"key"), QStringLiteral("viagem.id"));
    fields.push_back(std::move(onlyKey));
    auto both = TRemotable::create(typeOf("WS_PamCard", "fieldTO"));
    both->setString(both->index(u"key"), QStringLiteral("k"));
    both->setString(both->index(u"value"), QStringLiteral("v"));
    fields.push_back(std::move(both));
    request->setRecords(request->index(u"fields"), std::move(fields));
    const QByteArray xml = recordToXml(*request);
    const QDomElement root = rootOf(xml);
    EXPECT_FALSE(probeChild(root, QStringLiteral("context")).present) << xml.toStdString();
    const ElementProbe items = probeChild(root, QStringLiteral("fields"));
    EXPECT_EQ(items.count, 2);
    EXPECT_TRUE(items.ns.isEmpty());
    const QDomElement first = root.firstChildElement(QStringLiteral("fields"));
    EXPECT_EQ(probeChild(first, QStringLiteral("key")).text, QStringLiteral("viagem.id"));
    EXPECT_FALSE(probeChild(first, QStringLiteral("value")).present);
    auto back = recordFromXml(xml, requestTO);
    EXPECT_EQ(back->records(back->index(u"fields")).size(), 2u);
    EXPECT_EQ(recordToXml(*back), xml);
}

// Checks the mapping in both directions, from ordinal to identifier and back. Ordinals start at 0,
// so inserting an identifier in the middle of an enumeration shifts the later ones and breaks
// these rows.
TEST(ContractRecords, EnumerationsKeepTheirIdentifiers)
{
    struct Row
    {
        const char *module, *enumeration;
        int ordinal;
        const char *identifier;
    };
    const Row rows[] = {
        {"WSCargas", "TipoPagamento", 1, "A_Pagar"},
        {"WSCTe", "TipoSeguro", 4, "Emitente_CTE"},
        {"WSCTe", "TipoSeguro", 5, "Tomador_Servico"},
        {"WSCargas", "UnidadeMedida2", 6, "M3_ST"},
        {"WSNFe", "UnidadeMedida", 6, "M3_ST"},
        {"WSMDFe", "TipoContaBanco", 2, "Poupança"},
        {"WSCargas", "TipoEmbarcacao", 50, "LançamentoDeLinhas"},
        {"WSMDFe", "StatusMDFe", 0, "Todos"},
        {"WSCargas", "TipoIntegracao", 0, "NaoInformada"},
        {"WSCargas", "TipoIntegracao", 1, "NaoPossuiIntegracao"},
    };
    for (const Row &r : rows) {
        const TypeDesc &e = typeOf(r.module, r.enumeration);
        // Identifiers are decoded as UTF-8 because some are not plain ASCII. Read as Latin-1, the
        // "ç" of "Poupança" would become two characters and no longer match.
        EXPECT_EQ(enumIdentifierOf(e, r.ordinal), QString::fromUtf8(r.identifier))
            << r.module << "." << r.enumeration;
        EXPECT_EQ(enumOrdinalOf(e, QString::fromUtf8(r.identifier)), r.ordinal);
    }
    EXPECT_EQ(typeOf("WSCargas", "TipoIntegracao").identifierCount, 117);
    // The declared name has a numeric suffix that does not go on the wire; the XML name is the one
    // without it.
    EXPECT_STREQ(typeOf("WSCargas", "UnidadeMedida2").xmlName, "UnidadeMedida");

    // A new record's enumeration reads as the first identifier and is not sent until written.
    auto banco = TRemotable::create(typeOf("WSMDFe", "DadosBancarios2"));
    // The property is located by its enumeration type, so its position and name are not fixed
    // here. The value -1 means not found, and the assertion after the loop stops the test before
    // it is used as an index.
    int tipo = -1;
    for (int i = 0; i < banco->propertyCount(); ++i)
        if (banco->property(i).kind == ValueKind::Enumeration &&
            QLatin1StringView(banco->property(i).type->name) == QLatin1StringView("TipoContaBanco"))
            tipo = i;
    ASSERT_GE(tipo, 0);
    EXPECT_EQ(banco->enumIdentifier(tipo), QStringLiteral("Nenhum"));
    const QString name = QString::fromUtf8(banco->property(tipo).name);
    EXPECT_FALSE(probe(recordToXml(*banco), name).present);
    banco->setEnumIdentifier(tipo, QStringLiteral("Poupança"));
    EXPECT_EQ(probe(recordToXml(*banco), name).text, QStringLiteral("Poupança"));
}

// Fills each class, writes it, reads it back and writes it again. The two documents are compared
// instead of the fields, so any value lost or altered in reading appears as a text difference.
TEST(ContractRecords, EveryRecordOfEveryModuleSurvivesARoundTrip)
{
    int records = 0;
    for (const soap::ContractModule *m : soap::contractModules()) {
        for (std::uint32_t i = 0; i < m->typeCount; ++i) {
            const TypeDesc &t = m->types[i];
            if (t.kind != TypeKind::Class)
                continue;
            auto rec = TRemotable::create(t);
            fillRecord(*rec, 1);
            const QByteArray xml = recordToXml(*rec);
            std::unique_ptr<TRemotable> back;
            try {
                back = recordFromXml(xml, t);
            } catch (const std::exception &e) {
                ADD_FAILURE() << m->name << "." << t.name << ": " << e.what();
                // A record that cannot be read back is skipped before the counter, so it also
                // lowers the total checked at the end. One that reads back with different content
                // is still counted.
                continue;
            }
            EXPECT_EQ(recordToXml(*back).toStdString(), xml.toStdString()) << m->name << "." << t.name;
            ++records;
        }
    }
    // Pins the number of classes over all modules, so that types dropped from the tables are
    // noticed. It has to be updated when a class is added or removed.
    EXPECT_EQ(records, 1013);
}

// Expects the record itself first, then the items of its arrays, then its single records and
// decimals together in property order. With 4 arrays and 11 references, the hook must have been
// called 1 + 4 + 11 = 16 times, in exactly that order.
TEST(ContractRecords, VeiculoReleasesArraysThenReferencesInDeclarationOrder)
{
    const ReleaseHook previous = setReleaseHook(recordRelease);
    g_released.clear();
    std::vector<const void *> expected;
    {
        auto veiculo = TRemotable::create(typeOf("WSCargas", "Veiculo4"));
        const int count = veiculo->propertyCount();
        std::vector<std::pair<int, std::unique_ptr<TRemotable>>> records;
        std::vector<std::pair<int, std::unique_ptr<TXSDecimal>>> decimals;
        std::vector<const void *> arrays, references;
        for (int i = 0; i < count; ++i) {
            const PropertyDesc &p = veiculo->property(i);
            if (p.kind == ValueKind::RecordArray) {
                TRemotable::RecordList items;
                items.push_back(TRemotable::create(*p.type));
                // The null item must release nothing: only the address of the first item is
                // expected for each array.
                items.push_back(nullptr);
                // The address is taken before the list is moved into the record, which owns the
                // items from then on. The same order is kept for the records and decimals below.
                arrays.push_back(items[0].get());
                veiculo->setRecords(i, std::move(items));
            } else if (p.kind == ValueKind::Record) {
                auto r = TRemotable::create(*p.type);
                references.push_back(r.get());
                veiculo->setRecord(i, std::move(r));
            } else if (p.kind == ValueKind::Decimal) {
                // Decimals go into the same list as records because the two kinds are released in
                // one pass by property position, not kind by kind.
                auto d = std::make_unique<TXSDecimal>(QStringLiteral("1"));
                references.push_back(d.get());
                veiculo->setDecimal(i, std::move(d));
            }
        }
        EXPECT_EQ(arrays.size(), 4u);      // Anexos, Equipamentos, Motoristas, Reboques
        EXPECT_EQ(references.size(), 11u); // CapacidadeMaximaTanque ... ValorContainerAverbacao
        // The expected list is completed while the record still exists, as its address is needed.
        expected.push_back(veiculo.get());
        expected.insert(expected.end(), arrays.begin(), arrays.end());
        expected.insert(expected.end(), references.begin(), references.end());
    }
    // The earlier hook is put back before the comparison, so releases in later tests do not end up
    // in this list.
    setReleaseHook(previous);
    EXPECT_EQ(g_released, expected);
}

// Totals over the four transport modules, which catch a changed flag or a lost property in records
// that no other test names. A type declared in several modules counts once per module in the
// class, property and array totals, but once in the two sets.
TEST(ContractRecords, TransportModulesHoldTheirClassesPropertiesAndFlags)
{
    int classes = 0, properties = 0, arrays = 0;
    std::map<ValueKind, int> nillableScalars;
    std::set<QString> xmlTypes, namespaces;
    for (const char *module : {"WSCargas", "WSNFe", "WSCTe", "WSMDFe"}) {
        const soap::ContractModule *m = soap::findContractModule(QString::fromLatin1(module));
        for (std::uint32_t i = 0; i < m->typeCount; ++i) {
            const TypeDesc &t = m->types[i];
            if (t.kind != TypeKind::Class)
                continue;
            // Counted before the base check, so the 974 includes classes with a base, whereas the
            // property and array totals leave them out.
            ++classes;
            if (t.base)
                continue; // element classes add no property
            // The namespace is part of the key, so types that share a name in different namespaces
            // stay separate.
            xmlTypes.insert(QString::fromUtf8(t.ns) + QLatin1Char(' ') + QString::fromUtf8(t.xmlName));
            namespaces.insert(QString::fromUtf8(t.ns));
            properties += t.propertyCount;
            for (int p = 0; p < t.propertyCount; ++p) {
                const PropertyDesc &d = t.properties[p];
                arrays += d.arrayType != nullptr;
                const bool scalar = d.kind == ValueKind::Int || d.kind == ValueKind::Long ||
                                    d.kind == ValueKind::Double || d.kind == ValueKind::Boolean ||
                                    d.kind == ValueKind::Decimal || d.kind == ValueKind::DateTime ||
                                    d.kind == ValueKind::Enumeration;
                // Strings and records with the same flags are deliberately outside this tally; it
                // covers value kinds only, grouped by kind.
                if (scalar && d.flags == 5)
                    ++nillableScalars[d.kind];
            }
        }
    }
    EXPECT_EQ(classes, 974);
    EXPECT_EQ(properties, 4618);
    EXPECT_EQ(arrays, 223);
    EXPECT_EQ(xmlTypes.size(), 295u);
    EXPECT_EQ(namespaces.size(), 37u);
    EXPECT_EQ(nillableScalars[ValueKind::Enumeration], 58);
    EXPECT_EQ(nillableScalars[ValueKind::Boolean], 35);
    EXPECT_EQ(nillableScalars[ValueKind::Int], 18);
    EXPECT_EQ(nillableScalars[ValueKind::DateTime], 18);
    EXPECT_EQ(nillableScalars[ValueKind::Decimal], 11);
    EXPECT_EQ(nillableScalars[ValueKind::Long], 4);
}

TEST(ContractRecords, SameXmlTypeSameShapeInEveryModule)
{
    // A type declared by several modules carries the same properties, flags and nested XML types in each.
    std::map<QString, QString> shapeOf;
    int compared = 0;
    for (const char *module : {"WSCargas", "WSNFe", "WSCTe", "WSMDFe"}) {
        const soap::ContractModule *m = soap::findContractModule(QString::fromLatin1(module));
        for (std::uint32_t i = 0; i < m->typeCount; ++i) {
            const TypeDesc &t = m->types[i];
            if (t.kind != TypeKind::Class || t.base)
                continue;
            // Flattens the properties into one text in declaration order, so a single comparison
            // covers everything, order included. An Int without a type and with flags 1 ends in
            // ":1::;", both type parts being empty. Nested types are given by namespace and XML
            // name, because declared names may differ between modules: the same XML name is
            // UnidadeMedida2 in WSCargas and UnidadeMedida in WSNFe.
            QString shape;
            for (int p = 0; p < t.propertyCount; ++p) {
                const PropertyDesc &d = t.properties[p];
                shape += QStringLiteral("%1:%2:%3:%4:%5;")
                             .arg(QString::fromUtf8(d.name))
                             .arg(int(d.kind))
                             .arg(d.flags)
                             .arg(d.type ? QString::fromUtf8(d.type->ns) + QString::fromUtf8(d.type->xmlName)
                                         : QString())
                             .arg(d.arrayType ? QString::fromUtf8(d.arrayType->ns) +
                                                    QString::fromUtf8(d.arrayType->xmlName)
                                              : QString());
            }
            const QString key = QString::fromUtf8(t.ns) + QLatin1Char(' ') + QString::fromUtf8(t.xmlName);
            // The first declaration met is stored and becomes the reference; emplace leaves it in
            // place when the key returns, and each later declaration is compared with it. The key
            // does not contain the module, so a repeat within one module is compared as well.
            auto [it, inserted] = shapeOf.emplace(key, shape);
            if (!inserted) {
                ++compared;
                EXPECT_EQ(it->second, shape) << module << " " << key.toStdString();
            }
        }
    }
    // Guards against a pass in which hardly any type was found twice and so little was compared.
    EXPECT_GT(compared, 100);
}
