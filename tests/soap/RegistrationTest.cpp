// What a load registers: the totals, each module's share, order, a second entry, a new load, the interfaces.

#include "SoapTestSupport.h"
#include "platform/soap_runtime/RegistrationJournal.h"
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/TInvokableClassRegistry.h"
#include "platform/soap_runtime/TRemotableTypeRegistry.h"

#include <map>
#include <set>

using namespace soaprt;

namespace {

// Ends in a slash, so the action templates below append the interface or operation name directly.
const QString kTempuri = QStringLiteral("http://tempuri.org/");

// Returns a reference so that tests can chain on it. An unknown name throws instead of giving
// null, which fails the test with the name in the message.
const InterfaceEntry &iface(const char *name)
{
    const InterfaceEntry *e = InvRegistry().find(QString::fromLatin1(name));
    if (!e)
        throw std::runtime_error(std::string("interface not registered: ") + name);
    return *e;
}

// Flattens the journal into one string per entry, the kind followed by its fields with tabs
// between. Two snapshots can then be compared with ==, which covers content, number and order at
// once. The strings are the caller's own, so a snapshot can be kept across a release.
QStringList journalLines()
{
    QStringList lines;
    for (const auto &e : registrationJournal().entries())
        lines << e.kind + QLatin1Char('\t') + e.fields.join(QLatin1Char('\t'));
    return lines;
}

using Registration = LoadedLibrary;

} // namespace

TEST_F(Registration, TotalsAfterLoad)
{
    const auto &inv = InvRegistry();
    const auto &rem = RemClassRegistry();
    int operations = 0, methods = 0, params = 0;
    for (const auto &e : inv.interfaces()) {
        // Taken from the type description, not from the registered method infos, so interfaces
        // that register no infos count here as well. That is why 269 operations stand against 189
        // methods.
        operations += e.type->operationCount;
        methods += int(e.methods.size());
        params += int(e.params.size());
    }
    EXPECT_EQ(inv.interfaces().size(), 14u);
    EXPECT_EQ(operations, 269);
    EXPECT_EQ(methods, 189);
    EXPECT_EQ(params, 409);
    // The class, type and property name totals are the column sums of the table in the next test,
    // so a changed module share has to be updated in both places.
    EXPECT_EQ(rem.classCount(), 1013);
    EXPECT_EQ(rem.typeCount(), 441);
    EXPECT_EQ(rem.externalPropNameCount(), 230);
    EXPECT_EQ(registrationJournal().entries().size(), 2319u);
}

TEST_F(Registration, EachModuleRegistersItsShareInLoadOrder)
{
    // One row per module, and the position of a row is its expected place in the load order. A
    // module that registers no types still needs its row, because the list is compared with
    // contractModules() at the end.
    struct Row
    {
        const char *module;
        QStringList interfaces;
        int classes, types, propNames;
    };
    const Row rows[] = {
        {"WS_CEP", {"IXKTCep"}, 1, 1, 0},
        {"WSIntegracaoRavex",
         {"SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"},
         35,
         16,
         6},
        {"WSIntegracaoSafeTrace", {"LeitorCarnesWS"}, 0, 0, 0},
        {"WSCargas", {"ICargas"}, 468, 180, 117},
        {"WSNFe", {"INFe"}, 174, 80, 32},
        {"WSCTe", {"ICTe"}, 238, 111, 53},
        {"WSMDFe", {"IMDFe"}, 94, 49, 21},
        {"InvoiceCareServices1", {"InvoiceCareServicesSoap"}, 0, 2, 0},
        {"WS_MDE", {"IXKT"}, 1, 1, 0},
        {"U_RoterizacaoVisilogWS", {"VisiLog_Rotas_PRO_WSSoap"}, 0, 0, 0},
        {"WS_PamCard", {"WSTransacional"}, 2, 1, 1},
        {"U_AverbacaoSeguroATM", {"ATMWebSvrPortType"}, 0, 0, 0},
    };
    // Turns a module name into its row index, for example WS_CEP into 0 and WSCargas into 3, so
    // that load order can be compared as numbers.
    std::map<QString, int> position;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        position[QString::fromLatin1(rows[i].module)] = int(i);
    // Names are appended in registration order and compared as lists, so the three interfaces of
    // WSIntegracaoRavex must also come in the order given in the row.
    std::map<QString, QStringList> interfaces;
    for (const auto &e : InvRegistry().interfaces())
        interfaces[QString::fromUtf8(e.type->module)] << e.name;
    // Slot 0 counts classes, slot 1 other types and slot 2 external property names. operator[]
    // creates a missing array with zeros, which also gives modules without entries, such as
    // LeitorCarnesWS's, their expected 0, 0, 0.
    std::map<QString, std::array<int, 3>> counts;
    for (const auto &e : RemClassRegistry().entries()) {
        auto &c = counts[QString::fromUtf8(e.type->module)];
        ++c[e.isClass ? 0 : 1];
        c[2] += int(e.externalPropNames.size());
    }
    for (const Row &row : rows) {
        const QString m = QString::fromLatin1(row.module);
        EXPECT_EQ(interfaces[m], row.interfaces) << row.module;
        EXPECT_EQ(counts[m][0], row.classes) << row.module;
        EXPECT_EQ(counts[m][1], row.types) << row.module;
        EXPECT_EQ(counts[m][2], row.propNames) << row.module;
    }
    // Module after module: no registration of a module comes after one of a later module.
    int last = -1;
    for (const auto &e : RemClassRegistry().entries()) {
        // at() throws for a module that has no row, so an unexpected module fails the test instead
        // of passing as position 0.
        const int p = position.at(QString::fromUtf8(e.type->module));
        // Equal positions are fine, as a module registers many entries in a row. A sequence such
        // as 3, 3, 4 passes, while 3, 4, 3 fails at the last step.
        EXPECT_GE(p, last) << e.registeredName.toStdString();
        last = p;
    }
    // Has to stop the test on a difference, because the loop indexes contractModules() with the
    // row count.
    ASSERT_EQ(soap::contractModules().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_STREQ(soap::contractModules()[i]->name, rows[i].module);
}

// Entering a step again must succeed quietly and leave the journal as it was. Each extra entry is
// paired with its own finalizeModule or releaseAll, so that the fixture's load is the only one
// left at the end.
TEST_F(Registration, SecondEntryOfAStepAndOfTheLoadRegistersNothing)
{
    const QStringList before = journalLines();
    for (const auto *m : soap::contractModules())
        EXPECT_NO_THROW(soap::runRegistrationStep(*m)) << m->name;
    EXPECT_EQ(journalLines(), before);
    for (const auto *m : soap::contractModules())
        soap::finalizeModule(*m); // balances the second entries
    soap::registerAll();
    EXPECT_EQ(journalLines(), before);
    soap::releaseAll(); // balances the second registerAll; the registries stay
    // One release has undone only the second registerAll. The first load still holds the runtime,
    // so it must be active with its journal unchanged.
    EXPECT_TRUE(soapRuntimeActive());
    EXPECT_EQ(journalLines(), before);
}

// Here a single releaseAll takes back the only load, so the runtime must go inactive. Equal
// journals afterwards show that nothing is carried over: leftover entries would make the second
// journal longer. The closing registerAll leaves the library loaded again, as it was when the test
// began.
TEST_F(Registration, ALaterLoadStartsFromNewRegistries)
{
    const QStringList first = journalLines();
    soap::releaseAll();
    EXPECT_FALSE(soapRuntimeActive());
    soap::registerAll();
    EXPECT_EQ(journalLines(), first);
}

TEST_F(Registration, InterfaceStyleAndActions)
{
    // The two counts have different sources: operations comes from the type description,
    // methodInfos from what was registered. In each row methodInfos is either equal to operations
    // or 0, so an interface describes all of its operations or none.
    struct Row
    {
        const char *name;
        QString ns, encoding, action;
        bool document;
        int operations, methodInfos;
    };
    const QString ravex = QStringLiteral("http://monitoramento-ravex.example/SiviraFullWebService");
    const Row rows[] = {
        {"IXKTCep", "urn:U_XKT-IXKTCep", "utf-8", "urn:U_XKT-IXKTCep#%operationName%", false, 9, 0},
        {"SiviraFullWebServiceSoap", ravex, "utf-8", ravex + "/%operationName%", true, 27, 0},
        {"SiviraFullWebServiceHttpGet", ravex, "utf-8", "", false, 11, 0},
        {"SiviraFullWebServiceHttpPost", ravex, "utf-8", "", false, 11, 0},
        {"LeitorCarnesWS", "http://rastreabilidade-safetrace.example/LeitorCarnesWS/", "UTF-8", "", true, 1,
         0},
        {"ICargas", kTempuri, "utf-8", kTempuri + "ICargas/%operationName%", true, 101, 101},
        {"INFe", kTempuri, "utf-8", kTempuri + "INFe/%operationName%", true, 34, 34},
        {"ICTe", kTempuri, "utf-8", kTempuri + "ICTe/%operationName%", true, 42, 42},
        {"IMDFe", kTempuri, "utf-8", kTempuri + "IMDFe/%operationName%", true, 11, 11},
        {"InvoiceCareServicesSoap", kTempuri, "utf-8", kTempuri + "%operationName%", true, 2, 0},
        {"IXKT", "urn:U_XKT-IXKT", "utf-8", "urn:U_XKT-IXKT#%operationName%", false, 9, 0},
        {"VisiLog_Rotas_PRO_WSSoap", kTempuri, "utf-8", kTempuri + "%operationName%", true, 3, 0},
        {"WSTransacional", "http://pagamento-frete-pamcard.example/webservice", "", "", true, 1, 1},
        {"ATMWebSvrPortType", "urn:ATMWebSvr", "ISO-8859-1", "urn:ATMWebSvr#%operationName%", false, 7, 0},
    };
    for (const Row &r : rows) {
        const InterfaceEntry &e = iface(r.name);
        EXPECT_EQ(e.ns, r.ns) << r.name;
        EXPECT_EQ(e.wsdlEncoding, r.encoding) << r.name;
        // Checked for the rows with an empty action too: an action registered as empty is still a
        // registered action.
        EXPECT_TRUE(e.hasSoapAction) << r.name;
        EXPECT_EQ(e.soapAction, r.action) << r.name;
        EXPECT_EQ(e.document, r.document) << r.name;
        EXPECT_EQ(e.type->operationCount, r.operations) << r.name;
        EXPECT_EQ(int(e.methods.size()), r.methodInfos) << r.name;
        EXPECT_TRUE(e.documentation.isEmpty() && e.externalName.isEmpty()) << r.name;
    }
    // Shows the template being filled in: %operationName% is replaced by the operation, so the
    // ICargas template ends in ICargas/AdicionarCarga.
    EXPECT_EQ(iface("ICargas").soapActionFor(QStringLiteral("AdicionarCarga")),
              kTempuri + "ICargas/AdicionarCarga");
    EXPECT_EQ(iface("ICargas").guid, QStringLiteral("{84AE44A1-D31A-3469-0250-07F89224BC94}"));
}

TEST_F(Registration, MethodAndParameterInfosOfTheCargoOperations)
{
    // Expected name, flags and attribute text of one parameter. Flags are compared as plain
    // numbers, and the attribute text must match character for character, including the comma and
    // space between two attributes.
    struct Info
    {
        QString name;
        int flags;
        QString attributes;
    };
    const QString carga = contractNs("Dominio.ObjetosDeValor.WebService.Carga");
    // Attribute text shared by the result parameter of the cargo operations, built once because
    // nearly every case below ends with it.
    const QString sgt = QStringLiteral("[Namespace=\"%1\"]").arg(contractNs("SGT.WebService"));
    const QString arrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
    // The result counts as a parameter and stands last in params, so an operation without inputs,
    // such as InformarSeparacaoMercadoria, still has one entry.
    struct Case
    {
        const char *iface, *op;
        std::vector<Info> params;
    };
    // The cases cover the different shapes: no inputs, plain inputs with empty attributes, inputs
    // with a namespace, and arrays with both a namespace and an item name. The inputs with flags 0
    // are forma, arquivo and statusMDFe. WSTransacional is the one case with other flags and a
    // result that has no namespace.
    const Case cases[] = {
        {"ICargas",
         "AdicionarCarga",
         {{"cargaIntegracao", 4, QStringLiteral("[Namespace=\"%1\"]").arg(carga)},
          {"AdicionarCargaResult", 4, sgt}}},
        {"ICargas", "InformarSeparacaoMercadoria", {{"InformarSeparacaoMercadoriaResult", 4, sgt}}},
        {"ICargas",
         "AverbarCarga",
         {{"numeroBooking", 4, ""},
          {"numeroOrgemServico", 4, ""},
          {"forma", 0, QStringLiteral("[Namespace=\"%1\"]").arg(contractNs("Dominio.Enumeradores"))},
          {"AverbarCargaResult", 4, sgt}}},
        {"ICargas",
         "AgruparCargas",
         {{"ProtocoloCargas", 4, QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"int\"]").arg(arrays)},
          {"AgruparCargasResult", 4, sgt}}},
        {"ICargas",
         "CriarFaixaTemperatura",
         {{"codigoIntegracao", 4, ""}, {"descricao", 4, ""}, {"CriarFaixaTemperaturaResult", 4, sgt}}},
        {"ICargas",
         "AtualizarFaixaTemperatura",
         {{"codigoIntegracao", 4, ""},
          {"descricao", 4, ""},
          {"faixaInicial", 4, ""},
          {"faixaFinal", 4, ""},
          {"AtualizarFaixaTemperaturaResult", 4, sgt}}},
        {"ICargas", "BuscarCargasPorTransportador", {{"BuscarCargasPorTransportadorResult", 4, sgt}}},
        {"INFe",
         "EnviarArquivoXMLNFe",
         {{"arquivo", 0, "[Namespace=\"http://schemas.microsoft.com/Message\"]"},
          {"EnviarArquivoXMLNFeResult", 4, sgt}}},
        {"INFe",
         "VincularNotaFiscal",
         {{"protocolo", 4, QStringLiteral("[Namespace=\"%1\"]").arg(carga)},
          {"listaNotasFiscaisChaves", 4,
           QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"NotaFiscalChave\"]")
               .arg(contractNs("Dominio.ObjetosDeValor.Embarcador.NFe"))},
          {"VincularNotaFiscalResult", 4, sgt}}},
        {"ICTe",
         "IntegrarDadosCTesAnteriores",
         {{"protocolo", 4, QStringLiteral("[Namespace=\"%1\"]").arg(carga)},
          {"Ctes", 4,
           QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"CTe\"]")
               .arg(contractNs("Dominio.ObjetosDeValor.Embarcador.CTe"))},
          {"IntegrarDadosCTesAnterioresResult", 4, sgt}}},
        {"IMDFe",
         "AtualizarSituacaoMDFeAquaviario",
         {{"chaveMDFe", 4, ""},
          {"statusMDFe", 0, QStringLiteral("[Namespace=\"%1\"]").arg(contractNs("Dominio.Enumeradores"))},
          {"protocolo", 4, ""},
          {"mensagemRetornoSefaz", 4, ""},
          {"motivo", 4, ""},
          {"AtualizarSituacaoMDFeAquaviarioResult", 4, sgt}}},
        {"WSTransacional", "execute", {{"arg0", 8, ""}, {"return", 8, "[ArrayItemName=\"fields\"]"}}},
    };
    for (const Case &c : cases) {
        const InterfaceEntry &e = iface(c.iface);
        const MethodInfo *m = e.methodInfo(QString::fromLatin1(c.op));
        // Ends the test on a missing operation, as m is dereferenced right after.
        ASSERT_NE(m, nullptr) << c.op;
        // Compares the text, not the pointers. It selects the expectations for WSTransacional,
        // whose return name is the fixed word return, while the other cases derive it from the
        // operation: AdicionarCarga gives AdicionarCargaResult.
        const bool pamcard = QLatin1StringView(c.iface) == QLatin1StringView("WSTransacional");
        EXPECT_EQ(m->flags, pamcard ? 9 : 5) << c.op;
        EXPECT_EQ(m->attributes,
                  pamcard ? QStringLiteral("[ReturnName=\"return\"]")
                          : QStringLiteral("[ReturnName=\"%1Result\"]").arg(QLatin1StringView(c.op)));
        const auto infos = e.paramInfos(QString::fromLatin1(c.op));
        // Guards the loop, which uses one index for both lists; with different sizes it could read
        // past the end of c.params.
        ASSERT_EQ(infos.size(), c.params.size()) << c.op;
        for (std::size_t i = 0; i < infos.size(); ++i) {
            EXPECT_EQ(infos[i]->name, c.params[i].name) << c.op;
            EXPECT_EQ(infos[i]->flags, c.params[i].flags) << c.op << " " << c.params[i].name.toStdString();
            EXPECT_EQ(infos[i]->attributes, c.params[i].attributes)
                << c.op << " " << c.params[i].name.toStdString();
            EXPECT_TRUE(infos[i]->externalName.isEmpty());
        }
    }
    // Nineteen array parameters carry an item name; all are of the four cargo interfaces.
    int arrayParams = 0;
    // contains() gives a bool that is added as 0 or 1, so a parameter counts once however long its
    // attribute text is.
    for (const char *name : {"ICargas", "INFe", "ICTe", "IMDFe"})
        for (const auto &p : iface(name).params)
            arrayParams += p.attributes.contains(QStringLiteral("ArrayItemName"));
    EXPECT_EQ(arrayParams, 19);
}

// Several classes of a module can share one namespace and XML name. Looking up by class must give
// exactly that class, while looking up by XML name must settle on one of those that share it. The
// table fixes which one.
TEST_F(Registration, ClassPairsResolveByClassAndByXmlName)
{
    const auto &rem = RemClassRegistry();
    const QString frota = contractNs("Dominio.ObjetosDeValor.Embarcador.Frota");
    const QString rest = contractNs("Dominio.ObjetosDeValor.WebService.Rest");
    struct Row
    {
        const char *module, *cls;
        QString ns, external;
        const char *dataClass; // what a namespace plus XML name lookup gives in that module
    };
    // In WSCargas, Veiculo2 and Veiculo4 share a namespace and the external name Veiculo, and the
    // XML lookup gives Veiculo4 for both. The module is part of the key: in WSNFe the same
    // namespace and name give Veiculo2. The number in a class name does not decide the result
    // either, since Retorno2 resolves to itself but ReturnDataset2 to ReturnDataset.
    const Row rows[] = {
        {"WSCargas", "Veiculo4", frota, "Veiculo", "Veiculo4"},
        {"WSCargas", "Veiculo2", frota, "Veiculo", "Veiculo4"},
        {"WSCargas", "Veiculo3", rest, "Veiculo", "Veiculo3"},
        {"WSCargas", "Veiculo", rest, "", "Veiculo3"},
        {"WSNFe", "Veiculo2", frota, "Veiculo", "Veiculo2"},
        {"WSNFe", "Veiculo", frota, "", "Veiculo2"},
        {"WSMDFe", "Veiculo2", frota, "Veiculo", "Veiculo2"},
        {"WSIntegracaoRavex", "Retorno2", "http://monitoramento-ravex.example/SiviraFullWebService",
         "Retorno", "Retorno2"},
        {"WSIntegracaoRavex", "ReturnDataset2", "http://monitoramento-ravex.example/SiviraFullWebService",
         "ReturnDataset", "ReturnDataset"},
    };
    for (const Row &r : rows) {
        const TypeEntry *e = rem.find(QString::fromLatin1(r.module), QString::fromLatin1(r.cls));
        ASSERT_NE(e, nullptr) << r.module << "." << r.cls;
        EXPECT_EQ(e->ns, r.ns) << r.cls;
        EXPECT_EQ(e->externalName, r.external) << r.module << "." << r.cls;
        // Compares addresses: a lookup by type description must reach the very same entry as one
        // by module and class name, not an equal copy.
        EXPECT_EQ(e, rem.find(*e->type)) << r.cls;
        // Uses xmlName() and not the external name, because the latter is empty for classes such
        // as Veiculo, which are still found under their XML name.
        const TypeEntry *data = rem.findDataClass(QString::fromLatin1(r.module), e->ns, e->xmlName());
        ASSERT_NE(data, nullptr) << r.cls;
        EXPECT_EQ(data->registeredName, QString::fromLatin1(r.dataClass)) << r.module << "." << r.cls;
    }
    // Base class before its element class, each base's property names right after it.
    const auto &entries = rem.entries();
    // Holds the descriptions of the entries already passed. A description is inserted only after
    // its own check, so a base has to come strictly earlier. Types without a base are not checked.
    std::set<const TypeDesc *> seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].type->base) {
            EXPECT_TRUE(seen.count(entries[i].type->base)) << entries[i].registeredName.toStdString();
        }
        seen.insert(entries[i].type);
    }
}

TEST_F(Registration, ExternalPropertyNamesFollowTheirClass)
{
    const auto &j = registrationJournal().entries();
    // Name from the latest class record. Records of other kinds leave it alone, so a property must
    // belong to the class registered last before it; one that follows a later class fails the
    // comparison below.
    QString lastClass;
    for (const auto &e : j) {
        if (e.kind == u"class")
            lastClass = e.fields[0];
        if (e.kind == u"property") {
            EXPECT_EQ(e.fields[0], lastClass) << e.fields.join(u' ').toStdString();
            EXPECT_TRUE(e.fields[2].startsWith(QStringLiteral("[ArrayItemName=\"")))
                << e.fields[2].toStdString();
        }
    }
    const TypeEntry *veiculo =
        RemClassRegistry().find(QStringLiteral("WSCargas"), QStringLiteral("Veiculo4"));
    QStringList names;
    // Joins each property with the item name that arrayItemName() finds for it, so both the stored
    // order and the lookup are tested. Reboques=Veiculo shows that the item name cannot be derived
    // from the property name.
    for (const auto &p : veiculo->externalPropNames)
        names << p.property + QLatin1Char('=') + veiculo->arrayItemName(p.property);
    EXPECT_EQ(names, (QStringList{"Anexos=Anexo", "Equipamentos=Equipamento", "Motoristas=Motorista",
                                  "Reboques=Veiculo"}));
    // The three arrays of the monitoring service without an item name have no entry.
    const TypeEntry *viagem =
        RemClassRegistry().find(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("Viagem"));
    EXPECT_TRUE(viagem->externalPropNames.empty());
}

// Reads the journal rather than the registries, because only the journal shows types, classes and
// property names together in one sequence.
TEST_F(Registration, PamCardRecordsInTheirOrder)
{
    QStringList seen;
    for (const auto &e : registrationJournal().entries())
        if ((e.kind == u"class" || e.kind == u"type" || e.kind == u"property") &&
            e.fields[0].startsWith(QStringLiteral("WS_PamCard.")))
            seen << e.kind + QLatin1Char(' ') + e.fields[0] +
                        (e.kind == u"property" ? QLatin1Char(' ') + e.fields[2] : QString());
    // The property record stands between requestTO and fieldTO, so it is registered right after
    // its class and before the next class.
    EXPECT_EQ(seen, (QStringList{"type WS_PamCard.responseTO", "class WS_PamCard.requestTO",
                                 "property WS_PamCard.requestTO [ArrayItemName=\"fields\"]",
                                 "class WS_PamCard.fieldTO"}));
}
