#pragma once
// A contract module as generated from the catalogue: its descriptors and its registration steps in order.

#include "platform/soap_runtime/SoapTypes.h"

#include <cstdint>

namespace soap {

enum class StepKind : std::uint8_t { Interface, Action, Options, Method, Parameter, Class, Type, Property };

// One registration call. subject is an InterfaceDesc (Interface to Parameter) or a TypeDesc (Class to
// Property).
//   Interface: a namespace, b WSDL encoding          Action: a SOAP action       Options: ioDocument
//   Method: a operation, b attributes, flags         Parameter: a operation, b parameter, c attributes, flags
//   Class, Type: a namespace, b registered name, c external name
//   Property: a property, b external text
struct RegistrationStep
{
    StepKind kind;
    const void *subject;
    const char *a;
    const char *b;
    const char *c;
    int flags;
};

struct ContractModule
{
    const char *name;
    const RegistrationStep *steps;
    std::uint32_t stepCount;
    const soaprt::InterfaceDesc *interfaces;
    std::uint32_t interfaceCount;
    const soaprt::TypeDesc *types;
    std::uint32_t typeCount;
    int *runCounter;
};

} // namespace soap
