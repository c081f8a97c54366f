// The two registries: order, lookups, what each call stores, duplicates reported.

#include "RuntimeFixture.h"
#include "platform/soap_runtime/RegistrationJournal.h"
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/SoapRuntime.h"
#include "platform/soap_runtime/TInvokableClassRegistry.h"
#include "platform/soap_runtime/TRemotableTypeRegistry.h"

#include <gtest/gtest.h>

using namespace soaprt;
using fixture::kTypes;

namespace {

const ParamDesc kParams[] = {{"entrada", "Pai", ParamDirection::In},
                             {"contador", "int", ParamDirection::Var}};
// Enviar has two parameters and a result, Ping has neither, so the journal text below covers both
// forms, ending in a plain "Ping()".
const OperationDesc kOps[] = {{"Enviar", kParams, 2, "Pai"}, {"Ping", nullptr, 0, ""}};
const InterfaceDesc kIface = {"Teste", "IServico", "{11111111-2222-3333-4444-555555555555}", kOps, 2};
// Shares only the interface name with kIface; module and GUID differ. A refusal therefore shows
// that the name alone must be unique.
const InterfaceDesc kSameName = {"Outro", "IServico", "{99999999-2222-3333-4444-555555555555}", kOps, 2};

// The registries are shared by the whole process. Without the shutdown, the next test would
// register the same interface again and be refused.
class Registries : public ::testing::Test
{
protected:
    void TearDown() override { shutdownSoapRuntime(); }
};

} // namespace

TEST_F(Registries, StoreEveryItemInCallOrder)
{
    auto &inv = InvRegistry();
    auto &rem = RemClassRegistry();
    // The interface goes first because the calls that follow attach to its entry; an action for an
    // interface that was not registered is refused.
    inv.registerInterface(kIface, QStringLiteral("urn:teste"), QStringLiteral("utf-8"));
    // The placeholder is filled in when an action is looked up: asking for Enviar gives
    // "urn:teste#Enviar".
    inv.registerDefaultSoapAction(kIface, QStringLiteral("urn:teste#%operationName%"));
    inv.registerInvokeOptions(kIface, InvokeOption::ioDocument);
    inv.registerMethodInfo(kIface, QStringLiteral("Enviar"), QString(),
                           QStringLiteral("[ReturnName=\"EnviarResult\"]"), 5);
    inv.registerParamInfo(kIface, QStringLiteral("Enviar"), QStringLiteral("entrada"), QString(),
                          QStringLiteral("[Namespace=\"urn:x\"]"), 4);
    rem.registerType(kTypes[fixture::Cor], QString::fromLatin1(fixture::kNs), QStringLiteral("Cor"),
                     QString());
    // The native name is Filho2 and the XML name Filho. The element class registered next is
    // natively Filho and passes no XML name, so its own name serves. It must come second, since
    // its base has to be there already.
    rem.registerClass(kTypes[fixture::Filho], QString::fromLatin1(fixture::kNs), QStringLiteral("Filho2"),
                      QStringLiteral("Filho"));
    rem.registerClass(kTypes[fixture::FilhoElemento], QString::fromLatin1(fixture::kNs),
                      QStringLiteral("Filho"), QString());
    rem.registerClass(kTypes[fixture::Pai], QString::fromLatin1(fixture::kNs), QStringLiteral("Pai"),
                      QString());
    rem.registerExternalPropName(kTypes[fixture::Pai], QStringLiteral("Filhos"),
                                 QStringLiteral("[ArrayItemName=\"Filho\"]"));

    const auto &j = registrationJournal().entries();
    // Five interface calls and five type calls each leave one entry. The ASSERT protects the
    // indexing below.
    ASSERT_EQ(j.size(), 10u);
    const QStringList kinds = {"interface", "action", "options", "method", "parameter",
                               "type",      "class",  "class",   "class",  "property"};
    for (std::size_t i = 0; i < j.size(); ++i)
        EXPECT_EQ(j[i].kind, kinds[int(i)]);
    // The third field is the signature text built from the descriptors: a Var parameter gets the
    // prefix "var", an In parameter none, and an operation without a result has nothing after its
    // brackets.
    EXPECT_EQ(j[0].fields, (QStringList{"IServico", "{11111111-2222-3333-4444-555555555555}",
                                        "Enviar(entrada: Pai, var contador: int): Pai; Ping()", "urn:teste",
                                        "utf-8", "", ""}));
    EXPECT_EQ(j[4].fields, (QStringList{"IServico", "Enviar", "entrada", "", "[Namespace=\"urn:x\"]", "4"}));
    // The last two fields hold defaults, as the call itself passes neither.
    EXPECT_EQ(j[6].fields,
              (QStringList{"Teste.Filho2", fixture::kNs, "Filho2", "Filho", "false", "ocDefault"}));

    const InterfaceEntry *e = inv.find(QStringLiteral("IServico"));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->document);
    EXPECT_EQ(e->soapActionFor(QStringLiteral("Enviar")), QStringLiteral("urn:teste#Enviar"));
    // Name and GUID must lead to the same entry object, hence the comparison of pointers.
    EXPECT_EQ(inv.findByGuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}")), e);
    EXPECT_EQ(e->methodInfo(QStringLiteral("Enviar"))->flags, 5);
    // An operation without parameter information gives an empty list, not an error.
    EXPECT_EQ(e->paramInfos(QStringLiteral("Ping")).size(), 0u);

    // Both classes of the pair answer to the XML name, base class first; the data class is the base.
    const auto byXml = rem.findByXml(QString::fromLatin1(fixture::kNs), QStringLiteral("Filho"));
    ASSERT_EQ(byXml.size(), 2u);
    EXPECT_EQ(byXml[0]->type, &kTypes[fixture::Filho]);
    EXPECT_EQ(byXml[1]->type, &kTypes[fixture::FilhoElemento]);
    EXPECT_EQ(
        rem.findDataClass(QStringLiteral("Teste"), QString::fromLatin1(fixture::kNs), QStringLiteral("Filho"))
            ->type,
        &kTypes[fixture::Filho]);
    // The native name Filho belongs to the element class, whereas the XML lookup just above gives
    // the data class for the same word. Mixing up the two names would yield the wrong descriptor.
    EXPECT_EQ(rem.find(QStringLiteral("Teste"), QStringLiteral("Filho"))->type,
              &kTypes[fixture::FilhoElemento]);
    EXPECT_EQ(rem.find(kTypes[fixture::Pai])->arrayItemName(QStringLiteral("Filhos")),
              QStringLiteral("Filho"));
    // The three classes are counted apart from Cor, which was stored through registerType.
    EXPECT_EQ(rem.classCount(), 3);
    EXPECT_EQ(rem.typeCount(), 1);
}

TEST_F(Registries, RefuseRepeatedOrDanglingRegistrations)
{
    auto &inv = InvRegistry();
    auto &rem = RemClassRegistry();
    const QString ns = QString::fromLatin1(fixture::kNs);
    inv.registerInterface(kIface, QStringLiteral("urn:teste"), QStringLiteral("utf-8"));
    inv.registerMethodInfo(kIface, QStringLiteral("Ping"), QString(), QString(), 5);
    rem.registerClass(kTypes[fixture::Filho], ns, QStringLiteral("Filho2"), QStringLiteral("Filho"));
    rem.registerClass(kTypes[fixture::Pai], ns, QStringLiteral("Pai"), QString());
    rem.registerExternalPropName(kTypes[fixture::Pai], QStringLiteral("Filhos"),
                                 QStringLiteral("[ArrayItemName=\"Filho\"]"));
    // The five accepted calls above are in the journal by now; this number must still hold after
    // all the refusals.
    const std::size_t before = registrationJournal().entries().size();

    EXPECT_THROW(inv.registerInterface(kIface, QStringLiteral("urn:teste"), QStringLiteral("utf-8")),
                 SoapError);
    // A new GUID does not help, as the name is already taken.
    EXPECT_THROW(inv.registerInterface(kSameName, QStringLiteral("urn:outro"), QString()), SoapError);
    EXPECT_THROW(inv.registerDefaultSoapAction(kSameName, QString()), SoapError); // never registered
    EXPECT_THROW(inv.registerMethodInfo(kIface, QStringLiteral("Ping"), QString(), QString(), 5), SoapError);
    // The interface is known but has no operation of that name, so the information would have
    // nothing to attach to.
    EXPECT_THROW(inv.registerMethodInfo(kIface, QStringLiteral("Inexistente"), QString(), QString(), 5),
                 SoapError);
    EXPECT_THROW(
        rem.registerClass(kTypes[fixture::Filho], ns, QStringLiteral("Filho2"), QStringLiteral("Filho")),
        SoapError);
    // Enumerations and classes each have their own call: Cor is refused as a class, and Pai as a
    // type on the next line.
    EXPECT_THROW(rem.registerClass(kTypes[fixture::Cor], ns, QStringLiteral("Cor"), QString()), SoapError);
    EXPECT_THROW(rem.registerType(kTypes[fixture::Pai], ns, QStringLiteral("Pai"), QString()), SoapError);
    // Pai already has information for Filhos, and a second call must not replace it, even with
    // other text.
    EXPECT_THROW(rem.registerExternalPropName(kTypes[fixture::Pai], QStringLiteral("Filhos"), QString()),
                 SoapError);
    EXPECT_THROW(rem.registerExternalPropName(kTypes[fixture::Pai], QStringLiteral("Inexistente"), QString()),
                 SoapError);
    // The property key does exist in Nota, but Nota itself was not registered in this test.
    EXPECT_THROW(rem.registerExternalPropName(kTypes[fixture::Nota], QStringLiteral("key"), QString()),
                 SoapError);
    EXPECT_EQ(registrationJournal().entries().size(), before) << "a refused call stores nothing";
}

TEST_F(Registries, ElementClassNeedsItsBaseFirst)
{
    // The registries are empty here, so Filho, the base named in the descriptor, is not yet known.
    EXPECT_THROW(RemClassRegistry().registerClass(kTypes[fixture::FilhoElemento],
                                                  QString::fromLatin1(fixture::kNs), QStringLiteral("Filho"),
                                                  QString()),
                 SoapError);
}

TEST_F(Registries, ShutdownStartsFromEmptyRegistries)
{
    InvRegistry().registerInterface(kIface, QStringLiteral("urn:teste"), QStringLiteral("utf-8"));
    shutdownSoapRuntime();
    // Asked before InvRegistry() is called again below.
    EXPECT_FALSE(soapRuntimeActive());
    EXPECT_EQ(InvRegistry().interfaces().size(), 0u);
    EXPECT_EQ(registrationJournal().entries().size(), 0u);
    // Had the first registration survived the shutdown, this identical call would throw as a
    // repeat.
    EXPECT_NO_THROW(
        InvRegistry().registerInterface(kIface, QStringLiteral("urn:teste"), QStringLiteral("utf-8")));
}
