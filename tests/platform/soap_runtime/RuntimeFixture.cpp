/*
 * Constant tables describe an enumeration, two array types and four classes for the runtime tests.
 * The property tables and kTypes point at each other: a record property names its type by an
 * address in kTypes, and a class entry points back to its property table. Those links let Filho
 * contain itself. Positions carry the meaning, so the rows must stay in step with the enums that
 * index them.
 */
#include "RuntimeFixture.h"

namespace fixture {

// The position is the ordinal, so "Nenhum" is 0 and is what an unset enumeration reads as. The
// length 4 is repeated in the entry for Cor.
const char *const kCores[] = {"Nenhum", "Poupança", "A_Pagar", "LançamentoDeLinhas"};

// Shared by Filho and FilhoElemento. Tests write Neto by its bare index 2, so a row inserted
// before it would break them.
const PropertyDesc kFilhoProps[] = {
    {"Nome", ValueKind::String, 5, nullptr, nullptr, nullptr},
    {"Valor", ValueKind::Decimal, 1, nullptr, nullptr, nullptr},
    {"Neto", ValueKind::Record, 5, nullptr, &kTypes[Filho], nullptr},
};

const PropertyDesc kNotaProps[] = {
    {"key", ValueKind::String, 9, nullptr, nullptr, nullptr},
    {"value", ValueKind::String, 9, nullptr, nullptr, nullptr},
};

// Row order must follow PaiProp, for example row 6 is FilhoProp, and it also sets the order in
// which references are released. A new row needs a new enumerator and a higher count than 19 in
// the entry for Pai.
const PropertyDesc kPaiProps[] = {
    {"Texto", ValueKind::String, 5, nullptr, nullptr, nullptr},
    {"Numero", ValueKind::Int, 1, nullptr, nullptr, nullptr},
    {"Obrigatorio", ValueKind::String, 0, nullptr, nullptr, nullptr},
    {"Nulavel", ValueKind::Decimal, 4, nullptr, nullptr, nullptr},
    {"Quando", ValueKind::DateTime, 1, nullptr, nullptr, nullptr},
    {"Valor", ValueKind::Decimal, 5, nullptr, nullptr, nullptr},
    {"Filho", ValueKind::Record, 5, nullptr, &kTypes[Filho], nullptr},
    {"Filhos", ValueKind::RecordArray, 5, "Filho", &kTypes[Filho], &kTypes[ArrayOfFilho]},
    {"TipoCor", ValueKind::Enumeration, 1, nullptr, &kTypes[Cor], nullptr},
    {"Lista", ValueKind::StringArray, 5, "string", nullptr, &kTypes[ArrayOfString]},
    {"SemQualificacao", ValueKind::String, 9, nullptr, nullptr, nullptr},
    {"Ativo", ValueKind::Boolean, 1, nullptr, nullptr, nullptr},
    {"Repetidos", ValueKind::RecordArray, 15, "item", &kTypes[Nota], nullptr},
    {"Grande", ValueKind::Long, 1, nullptr, nullptr, nullptr},
    {"Razao", ValueKind::Double, 1, nullptr, nullptr, nullptr},
    {"Pequeno", ValueKind::Short, 1, nullptr, nullptr, nullptr},
    {"Byte", ValueKind::UnsignedByte, 1, nullptr, nullptr, nullptr},
    {"Dados", ValueKind::ByteArray, 5, nullptr, nullptr, nullptr},
    {"schema", ValueKind::XmlDocument, 128, nullptr, nullptr, nullptr},
};

// Indexed by Type, so the order must match that enum. Slot Filho holds the class named Filho2, and
// slot FilhoElemento the class named Filho, whose base is the former.
extern const TypeDesc kTypes[] = {
    {TypeKind::Enumeration, "Teste", "Cor", "Cor", kNs, nullptr, nullptr, 0, kCores, 4, ValueKind::String,
     nullptr, nullptr},
    {TypeKind::Class, "Teste", "Filho2", "Filho", kNs, nullptr, kFilhoProps, 3, nullptr, 0, ValueKind::String,
     nullptr, nullptr},
    {TypeKind::Class, "Teste", "Filho", "Filho", kNs, &kTypes[Filho], kFilhoProps, 3, nullptr, 0,
     ValueKind::String, nullptr, nullptr},
    {TypeKind::Class, "Teste", "Pai", "Pai", kNs, nullptr, kPaiProps, 19, nullptr, 0, ValueKind::String,
     nullptr, nullptr},
    {TypeKind::Array, "Teste", "ArrayOfFilho", "ArrayOfFilho", kNs, nullptr, nullptr, 0, nullptr, 0,
     ValueKind::RecordArray, &kTypes[Filho], "Filho"},
    {TypeKind::Array, "Teste", "ArrayOfstring", "ArrayOfstring", kArraysNs, nullptr, nullptr, 0, nullptr, 0,
     ValueKind::StringArray, nullptr, "string"},
    {TypeKind::Class, "Teste", "Nota", "Nota", kNs, nullptr, kNotaProps, 2, nullptr, 0, ValueKind::String,
     nullptr, nullptr},
};

} // namespace fixture
