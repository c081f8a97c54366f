#pragma once
// The invokable-interface registry: interfaces with their namespaces, SOAP actions, options, method and
// parameter infos.

#include "platform/soap_runtime/SoapTypes.h"

#include <QHash>
#include <QString>
#include <vector>

namespace soaprt {

class RegistrationJournal;

enum class InvokeOption { ioDocument };

struct MethodInfo
{
    QString name;
    QString externalName;
    QString attributes; // e.g. [ReturnName="XResult"]
    int flags = 0;
};

struct ParamInfo
{
    QString method;
    QString name;
    QString externalName;
    QString attributes; // e.g. [Namespace="..."]
    int flags = 0;
};

struct InterfaceEntry
{
    const InterfaceDesc *type = nullptr;
    QString name;
    QString guid;
    QString ns;
    QString wsdlEncoding;
    QString documentation;
    QString externalName;
    QString soapAction;
    bool hasSoapAction = false;
    bool document = false; // ioDocument registered
    std::vector<MethodInfo> methods;
    std::vector<ParamInfo> params;

    const MethodInfo *methodInfo(const QString &method) const;
    std::vector<const ParamInfo *> paramInfos(const QString &method) const;
    const OperationDesc *operation(const QString &name) const;
    // The SOAP action of one call: the placeholder replaced by the operation's name.
    QString soapActionFor(const QString &operation) const;
};

class TInvokableClassRegistry
{
public:
    explicit TInvokableClassRegistry(RegistrationJournal &journal);

    // Each call throws SoapError when it repeats a registration or names an unregistered interface.
    void registerInterface(const InterfaceDesc &type, const QString &ns, const QString &wsdlEncoding,
                           const QString &documentation = {}, const QString &externalName = {});
    void registerDefaultSoapAction(const InterfaceDesc &type, const QString &action);
    void registerInvokeOptions(const InterfaceDesc &type, InvokeOption option);
    void registerMethodInfo(const InterfaceDesc &type, const QString &method, const QString &externalName,
                            const QString &attributes, int flags);
    void registerParamInfo(const InterfaceDesc &type, const QString &method, const QString &param,
                           const QString &externalName, const QString &attributes, int flags);

    const std::vector<InterfaceEntry> &interfaces() const { return m_entries; }
    const InterfaceEntry *find(const QString &name) const;
    const InterfaceEntry *findByGuid(const QString &guid) const;

private:
    InterfaceEntry &entryFor(const InterfaceDesc &type);

    RegistrationJournal &m_journal;
    std::vector<InterfaceEntry> m_entries;
    QHash<QString, int> m_byName;
    QHash<QString, int> m_byGuid;
};

} // namespace soaprt
