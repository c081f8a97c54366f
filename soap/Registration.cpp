/*
 * Feeds the SOAP run-time's registries from constant step tables and answers lookups over the same
 * tables. registerAll hands the modules in load order to runRegistrationStep; releaseAll walks
 * them backwards and then shuts the run-time down. g_loadCounter pairs the calls of those two,
 * while each module's run counter keeps its own steps from running twice. The lookups read the
 * tables directly, so they do not depend on registerAll.
 */
#include "soap/Registration.h"

#include "platform/soap_runtime/SoapRuntime.h"
#include "platform/soap_runtime/TInvokableClassRegistry.h"
#include "platform/soap_runtime/TRemotableTypeRegistry.h"
#include "soap/services/UDeDadosParaJSON.h"

namespace soap {

namespace generated {
extern const ContractModule *const kContractModules[];
extern const int kContractModuleCount;
} // namespace generated

namespace {

int g_loadCounter = 0;

// Operands that a step leaves null become an empty string.
QString text(const char *s)
{
    return QString::fromUtf8(s ? s : "");
}

// The cast is unchecked: the step's kind alone tells whether subject is an interface or a type, so
// the switch must pick the matching helper.
const soaprt::InterfaceDesc &iface(const RegistrationStep &s)
{
    return *static_cast<const soaprt::InterfaceDesc *>(s.subject);
}
const soaprt::TypeDesc &type(const RegistrationStep &s)
{
    return *static_cast<const soaprt::TypeDesc *>(s.subject);
}

} // namespace

std::span<const ContractModule *const> contractModules()
{
    return {generated::kContractModules, std::size_t(generated::kContractModuleCount)};
}

const ContractModule *findContractModule(const QString &name)
{
    for (const ContractModule *m : contractModules())
        if (name == QLatin1StringView(m->name))
            return m;
    return nullptr;
}

void runRegistrationStep(const ContractModule &module)
{
    // The counter rises even when the steps are skipped. After two calls it stands at 2, and
    // finalizeModule must run twice before the steps can run again.
    if ((*module.runCounter)++ != 0)
        return;
    auto &inv = soaprt::InvRegistry();
    auto &rem = soaprt::RemClassRegistry();
    for (std::uint32_t i = 0; i < module.stepCount; ++i) {
        const RegistrationStep &s = module.steps[i];
        switch (s.kind) {
        case StepKind::Interface:
            inv.registerInterface(iface(s), text(s.a), text(s.b), QString(), QString());
            break;
        case StepKind::Action:
            inv.registerDefaultSoapAction(iface(s), text(s.a));
            break;
        case StepKind::Options:
            inv.registerInvokeOptions(iface(s), soaprt::InvokeOption::ioDocument);
            break;
        case StepKind::Method:
            inv.registerMethodInfo(iface(s), text(s.a), QString(), text(s.b), s.flags);
            break;
        case StepKind::Parameter:
            inv.registerParamInfo(iface(s), text(s.a), text(s.b), QString(), text(s.c), s.flags);
            break;
        case StepKind::Class:
            rem.registerClass(type(s), text(s.a), text(s.b), text(s.c));
            break;
        case StepKind::Type:
            rem.registerType(type(s), text(s.a), text(s.b), text(s.c));
            break;
        case StepKind::Property:
            rem.registerExternalPropName(type(s), text(s.a), text(s.b));
            break;
        }
    }
}

void finalizeModule(const ContractModule &module)
{
    if (*module.runCounter > 0)
        --*module.runCounter;
}

void registerAll()
{
    // Calls nest: after two calls, the first releaseAll just lowers the counter to 1 and the
    // second one releases.
    if (g_loadCounter++ != 0)
        return;
    const auto modules = contractModules();
    for (const ContractModule *m : modules) {
        // The boleto field maps are built between the freight-payment and the insurance modules.
        if (QLatin1StringView(m->name) == QLatin1StringView("U_AverbacaoSeguroATM"))
            UDeDadosParaJSON::initialization();
        runRegistrationStep(*m);
    }
}

void releaseAll()
{
    // Without this check a surplus call would leave the counter at -1, and the next registerAll
    // would register nothing.
    if (g_loadCounter == 0)
        return;
    if (--g_loadCounter != 0)
        return;
    const auto modules = contractModules();
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
        finalizeModule(**it);
        if (QLatin1StringView((*it)->name) == QLatin1StringView("U_AverbacaoSeguroATM"))
            UDeDadosParaJSON::finalization();
    }
    // Comes after the run counters are stepped back; a module whose counter stayed above 0 would
    // be skipped by the next registerAll.
    soaprt::shutdownSoapRuntime();
}

const soaprt::TypeDesc *findType(const QString &module, const QString &name)
{
    const ContractModule *m = findContractModule(module);
    if (!m)
        return nullptr;
    for (std::uint32_t i = 0; i < m->typeCount; ++i)
        if (name == QString::fromUtf8(m->types[i].name))
            return &m->types[i];
    return nullptr;
}

// Searches the modules in load order, so the first one wins if two declare the same name.
const soaprt::InterfaceDesc *findInterface(const QString &name)
{
    for (const ContractModule *m : contractModules())
        for (std::uint32_t i = 0; i < m->interfaceCount; ++i)
            if (name == QLatin1StringView(m->interfaces[i].name))
                return &m->interfaces[i];
    return nullptr;
}

} // namespace soap
