#pragma once
// The remotable-type registry: record classes, enumerations, arrays and named simple types with their XML
// names.

#include "platform/soap_runtime/SoapTypes.h"

#include <QHash>
#include <QMultiHash>
#include <QString>
#include <vector>

namespace soaprt {

class RegistrationJournal;

enum class ObjectMultiRef { ocDefault };

struct ExternalPropName
{
    QString property;
    QString externalText; // [ArrayItemName="X"]
};

struct TypeEntry
{
    const TypeDesc *type = nullptr;
    QString ns;
    QString registeredName;
    QString externalName; // empty when it equals the registered name
    bool isClass = false;
    bool isScalar = false;
    ObjectMultiRef multiRef = ObjectMultiRef::ocDefault;
    std::vector<ExternalPropName> externalPropNames;

    QString xmlName() const { return externalName.isEmpty() ? registeredName : externalName; }
    // The item element name registered for an array property, or empty.
    QString arrayItemName(const QString &property) const;
};

class TRemotableTypeRegistry
{
public:
    explicit TRemotableTypeRegistry(RegistrationJournal &journal);

    // Each call throws SoapError when the same type is registered twice, or, for an external property name,
    // when the class is not registered, has no such property or already has a name for it.
    void registerClass(const TypeDesc &type, const QString &ns, const QString &registeredName,
                       const QString &externalName, bool isScalar = false,
                       ObjectMultiRef multiRef = ObjectMultiRef::ocDefault);
    void registerType(const TypeDesc &type, const QString &ns, const QString &registeredName,
                      const QString &externalName);
    void registerExternalPropName(const TypeDesc &type, const QString &property, const QString &externalText);

    // Classes and types together, in registration order.
    const std::vector<TypeEntry> &entries() const { return m_entries; }
    int classCount() const;
    int typeCount() const;
    int externalPropNameCount() const;

    const TypeEntry *find(const TypeDesc &type) const;
    // Module-qualified lookup ("WSCargas", "Veiculo4").
    const TypeEntry *find(const QString &module, const QString &registeredName) const;
    // Every entry registered under a namespace and XML name, in registration order.
    std::vector<const TypeEntry *> findByXml(const QString &ns, const QString &xmlName) const;
    // The entry of a module registered under a namespace and XML name that carries the properties:
    // the base class of a class pair, or the only class.
    const TypeEntry *findDataClass(const QString &module, const QString &ns, const QString &xmlName) const;

private:
    TypeEntry &add(const TypeDesc &type, const QString &ns, const QString &registeredName,
                   const QString &externalName, bool isClass);

    RegistrationJournal &m_journal;
    std::vector<TypeEntry> m_entries;
    QHash<const TypeDesc *, int> m_byType;
    QHash<QString, int> m_byModuleName;
    QMultiHash<QString, int> m_byXml;
};

} // namespace soaprt
