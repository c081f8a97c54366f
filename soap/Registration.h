#pragma once
// The contract modules' registration steps, run at library load, and their finalisation at unload.

#include "soap/ContractModule.h"

#include <QString>
#include <span>

namespace soap {

// Runs every module's registration step in load order (the field maps are built between the freight-payment
// and the insurance modules). A second call before releaseAll() does nothing.
void registerAll();
// Finalises the modules in reverse order (run counters back, field maps released) and shuts the SOAP
// run-time's registries down, so that a later registerAll() starts from empty registries.
void releaseAll();

// The twelve contract modules, in load order.
std::span<const ContractModule *const> contractModules();
const ContractModule *findContractModule(const QString &name);

// One module's registration step: registers everything once; a second entry is a no-op.
void runRegistrationStep(const ContractModule &module);
// One module's finalisation: steps its run counter back.
void finalizeModule(const ContractModule &module);

// Looks a descriptor up by module and declared name (nullptr when absent).
const soaprt::TypeDesc *findType(const QString &module, const QString &name);
const soaprt::InterfaceDesc *findInterface(const QString &name);

} // namespace soap
