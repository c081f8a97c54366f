#pragma once
// Small hand-written descriptors that exercise every kind of property the run-time handles.

#include "platform/soap_runtime/SoapTypes.h"

namespace fixture {

using namespace soaprt;

inline constexpr const char kNs[] = "http://example.test/Contrato";
inline constexpr const char kArraysNs[] = "http://example.test/Arrays";

extern const TypeDesc kTypes[]; // indexed by Type

enum Type { Cor, Filho, FilhoElemento, Pai, ArrayOfFilho, ArrayOfString, Nota, TypeCount };

// Properties of Pai, by position.
enum PaiProp {
    Texto,
    Numero,
    Obrigatorio,
    Nulavel,
    Quando,
    Valor,
    FilhoProp,
    Filhos,
    TipoCor,
    Lista,
    SemQualificacao,
    Ativo,
    Repetidos,
    Grande,
    Razao,
    Pequeno,
    Byte,
    Dados,
    Schema
};

} // namespace fixture
