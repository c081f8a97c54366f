/*
 * Keeps the SOAP run-time's two registries, one for invokable interfaces and one for remotable
 * types, and answers lookups in them. Each registration call checks its input first and throws
 * SoapError before storing anything; when it succeeds it fills an entry and appends a line to the
 * journal both registries share. Order matters: an interface must be registered before its action,
 * options, method or parameter infos, and a base class before the classes derived from it. Entries
 * sit in a list, and hash tables map names, guids, descriptor addresses and XML names to positions
 * in it. The accessors at the end create everything together on first use.
 */
#include "platform/soap_runtime/RegistrationJournal.h"
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/SoapRuntime.h"
#include "platform/soap_runtime/TInvokableClassRegistry.h"
#include "platform/soap_runtime/TRemotableTypeRegistry.h"

#include <algorithm>
#include <memory>

namespace soaprt {

namespace {

// A null pointer yields an empty string, so optional descriptor texts can be passed without a
// check.
QString u8(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

QString qualifiedName(const char *module, const char *name)
{
    return u8(module) + QLatin1Char('.') + u8(name);
}

// Renders the operations as one line for the journal. An operation Add with a Var parameter x and
// an In parameter y, all of type Integer, becomes "Add(var x: Integer, y: Integer): Integer";
// further operations follow after "; ".
QString operationsText(const InterfaceDesc &type)
{
    QStringList ops;
    for (int i = 0; i < type.operationCount; ++i) {
        const OperationDesc &op = type.operations[i];
        QStringList params;
        for (int p = 0; p < op.paramCount; ++p) {
            const ParamDesc &pd = op.params[p];
            // In parameters get no prefix, so only the other two directions show up in the text.
            const QString dir = pd.direction == ParamDirection::Var   ? QStringLiteral("var ")
                                : pd.direction == ParamDirection::Out ? QStringLiteral("out ")
                                                                      : QString();
            params << dir + u8(pd.name) + QStringLiteral(": ") + u8(pd.type);
        }
        QString text = u8(op.name) + QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')');
        // Both a null and an empty result type mean that the operation returns nothing, and then
        // no ": type" suffix is written.
        if (op.resultType && *op.resultType)
            text += QStringLiteral(": ") + u8(op.resultType);
        ops << text;
    }
    return ops.join(QStringLiteral("; "));
}

} // namespace

int RegistrationJournal::count(const QString &kind) const
{
    int n = 0;
    // The comparison yields 0 or 1, so the sum is the number of matching entries.
    for (const auto &e : m_entries)
        n += e.kind == kind;
    return n;
}

// ---- invokable interfaces

const MethodInfo *InterfaceEntry::methodInfo(const QString &method) const
{
    for (const auto &m : methods)
        if (m.name == method)
            return &m;
    return nullptr;
}

// Returns pointers into params, in registration order; they hold only until another parameter info
// is added to this entry. An operation without infos gives an empty vector.
std::vector<const ParamInfo *> InterfaceEntry::paramInfos(const QString &method) const
{
    std::vector<const ParamInfo *> out;
    for (const auto &p : params)
        if (p.method == method)
            out.push_back(&p);
    return out;
}

// Searches the generated descriptor rather than the registered infos, so it tells whether the
// interface really declares the operation. The name must match exactly, including case.
const OperationDesc *InterfaceEntry::operation(const QString &name) const
{
    for (int i = 0; i < type->operationCount; ++i)
        if (name == u8(type->operations[i].name))
            return &type->operations[i];
    return nullptr;
}

QString InterfaceEntry::soapActionFor(const QString &operation) const
{
    // replace() edits the string in place, so it works on a copy and the registered template stays
    // intact for the next call. With "urn:x#%operationName%" and "Ping" the result is
    // "urn:x#Ping"; an action without the placeholder comes back unchanged.
    QString action = soapAction;
    return action.replace(QStringLiteral("%operationName%"), operation);
}

TInvokableClassRegistry::TInvokableClassRegistry(RegistrationJournal &journal) : m_journal(journal) {}

void TInvokableClassRegistry::registerInterface(const InterfaceDesc &type, const QString &ns,
                                                const QString &wsdlEncoding, const QString &documentation,
                                                const QString &externalName)
{
    const QString name = u8(type.name), guid = u8(type.guid);
    // Name and guid must both be new, because each one alone is a lookup key and a second insert
    // would redirect it to the later entry.
    if (m_byName.contains(name) || m_byGuid.contains(guid))
        throw SoapError(QStringLiteral("interface %1 %2 is already registered").arg(name, guid));
    InterfaceEntry e;
    e.type = &type;
    e.name = name;
    e.guid = guid;
    e.ns = ns;
    e.wsdlEncoding = wsdlEncoding;
    e.documentation = documentation;
    e.externalName = externalName;
    // The size before push_back is the position the new entry is about to take, so both inserts
    // have to come before it.
    m_byName.insert(name, int(m_entries.size()));
    m_byGuid.insert(guid, int(m_entries.size()));
    m_entries.push_back(std::move(e));
    m_journal.append(QStringLiteral("interface"),
                     {name, guid, operationsText(type), ns, wsdlEncoding, documentation, externalName});
}

// Finds the entry the other registration calls add to. The name alone is not enough: the
// descriptor must also be the same object that was registered, so another descriptor with an equal
// name is rejected. The reference holds until the next registerInterface(), which may reallocate
// the vector.
InterfaceEntry &TInvokableClassRegistry::entryFor(const InterfaceDesc &type)
{
    const auto it = m_byName.constFind(u8(type.name));
    if (it == m_byName.constEnd() || m_entries[*it].type != &type)
        throw SoapError(QStringLiteral("interface %1 is not registered").arg(u8(type.name)));
    return m_entries[*it];
}

void TInvokableClassRegistry::registerDefaultSoapAction(const InterfaceDesc &type, const QString &action)
{
    InterfaceEntry &e = entryFor(type);
    // A separate flag records the registration, since an empty action is a legal value and could
    // not be told from a missing one.
    if (e.hasSoapAction)
        throw SoapError(QStringLiteral("interface %1 already has a SOAP action").arg(e.name));
    e.soapAction = action;
    e.hasSoapAction = true;
    m_journal.append(QStringLiteral("action"), {e.name, action});
}

void TInvokableClassRegistry::registerInvokeOptions(const InterfaceDesc &type, InvokeOption option)
{
    InterfaceEntry &e = entryFor(type);
    // The document flag doubles as the mark that options were registered; this works because
    // InvokeOption has a single value.
    if (e.document)
        throw SoapError(QStringLiteral("interface %1 already has its invoke options").arg(e.name));
    e.document = option == InvokeOption::ioDocument;
    m_journal.append(QStringLiteral("options"), {e.name, QStringLiteral("ioDocument")});
}

void TInvokableClassRegistry::registerMethodInfo(const InterfaceDesc &type, const QString &method,
                                                 const QString &externalName, const QString &attributes,
                                                 int flags)
{
    InterfaceEntry &e = entryFor(type);
    // The operation must exist in the descriptor, so a misspelt method name fails at registration
    // instead of leaving an info no call would ever look up.
    if (!e.operation(method))
        throw SoapError(QStringLiteral("interface %1 has no operation %2").arg(e.name, method));
    if (e.methodInfo(method))
        throw SoapError(QStringLiteral("method %1.%2 already has its info").arg(e.name, method));
    e.methods.push_back({method, externalName, attributes, flags});
    m_journal.append(QStringLiteral("method"),
                     {e.name, method, externalName, attributes, QString::number(flags)});
}

void TInvokableClassRegistry::registerParamInfo(const InterfaceDesc &type, const QString &method,
                                                const QString &param, const QString &externalName,
                                                const QString &attributes, int flags)
{
    InterfaceEntry &e = entryFor(type);
    if (!e.operation(method))
        throw SoapError(QStringLiteral("interface %1 has no operation %2").arg(e.name, method));
    // A parameter is identified by method and name together, so two methods may each have an info
    // for a parameter of the same name.
    for (const ParamInfo *p : e.paramInfos(method))
        if (p->name == param)
            throw SoapError(
                QStringLiteral("parameter %1.%2.%3 already has its info").arg(e.name, method, param));
    e.params.push_back({method, param, externalName, attributes, flags});
    m_journal.append(QStringLiteral("parameter"),
                     {e.name, method, param, externalName, attributes, QString::number(flags)});
}

// The returned pointer refers into the entry vector, so a later registerInterface() may invalidate
// it. An unknown name gives nullptr.
const InterfaceEntry *TInvokableClassRegistry::find(const QString &name) const
{
    const auto it = m_byName.constFind(name);
    return it == m_byName.constEnd() ? nullptr : &m_entries[*it];
}

const InterfaceEntry *TInvokableClassRegistry::findByGuid(const QString &guid) const
{
    // Only the searched guid is converted to upper case; the keys are stored as registered, so
    // they have to be in upper case to be found.
    const auto it = m_byGuid.constFind(guid.toUpper());
    return it == m_byGuid.constEnd() ? nullptr : &m_entries[*it];
}

// ---- remotable types

QString TypeEntry::arrayItemName(const QString &property) const
{
    // The prefix is 16 characters long and the closing quote and bracket take 2 more. For
    // [ArrayItemName="Row"], 21 characters in all, mid(16, 3) returns Row. Texts of another form
    // are passed over, and without a match the result is a null string.
    static const QString prefix = QStringLiteral("[ArrayItemName=\"");
    for (const auto &p : externalPropNames)
        if (p.property == property && p.externalText.startsWith(prefix) &&
            p.externalText.endsWith(QStringLiteral("\"]")))
            return p.externalText.mid(prefix.size(), p.externalText.size() - prefix.size() - 2);
    return QString();
}

TRemotableTypeRegistry::TRemotableTypeRegistry(RegistrationJournal &journal) : m_journal(journal) {}

// Shared by registerClass() and registerType(), which check the type's kind first and write the
// journal line afterwards. A type is refused if either its descriptor or its module and name are
// already known.
TypeEntry &TRemotableTypeRegistry::add(const TypeDesc &type, const QString &ns, const QString &registeredName,
                                       const QString &externalName, bool isClass)
{
    const QString key = qualifiedName(type.module, type.name);
    if (m_byType.contains(&type) || m_byModuleName.contains(key))
        throw SoapError(QStringLiteral("%1 is already registered").arg(key));
    TypeEntry e;
    e.type = &type;
    e.ns = ns;
    e.registeredName = registeredName;
    e.externalName = externalName;
    e.isClass = isClass;
    // The position is taken before push_back, and all three tables store it, so they lead to the
    // same entry.
    const int index = int(m_entries.size());
    m_entries.push_back(std::move(e));
    m_byType.insert(&type, index);
    m_byModuleName.insert(key, index);
    // The line break keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would
    // give the same key. Duplicates are not refused here, since several types may share one XML
    // name.
    m_byXml.insert(ns + QLatin1Char('\n') + m_entries.back().xmlName(), index);
    return m_entries.back();
}

void TRemotableTypeRegistry::registerClass(const TypeDesc &type, const QString &ns,
                                           const QString &registeredName, const QString &externalName,
                                           bool isScalar, ObjectMultiRef multiRef)
{
    if (type.kind != TypeKind::Class)
        throw SoapError(QStringLiteral("%1 is not a record class").arg(u8(type.name)));
    // The base is looked up by descriptor address. A derived class can therefore rely on its base
    // having an entry, at a lower position than its own.
    if (type.base && !m_byType.contains(type.base))
        throw SoapError(QStringLiteral("%1 is registered before its base class %2")
                            .arg(u8(type.name), u8(type.base->name)));
    TypeEntry &e = add(type, ns, registeredName, externalName, true);
    e.isScalar = isScalar;
    e.multiRef = multiRef;
    m_journal.append(QStringLiteral("class"),
                     {qualifiedName(type.module, type.name), ns, registeredName, externalName,
                      isScalar ? QStringLiteral("true") : QStringLiteral("false"),
                      QStringLiteral("ocDefault")});
}

void TRemotableTypeRegistry::registerType(const TypeDesc &type, const QString &ns,
                                          const QString &registeredName, const QString &externalName)
{
    // Together with the opposite check in registerClass() this keeps isClass in step with the
    // descriptor's kind, which the counts and findDataClass() depend on.
    if (type.kind == TypeKind::Class)
        throw SoapError(QStringLiteral("%1 is a record class").arg(u8(type.name)));
    add(type, ns, registeredName, externalName, false);
    m_journal.append(QStringLiteral("type"),
                     {qualifiedName(type.module, type.name), ns, registeredName, externalName});
}

void TRemotableTypeRegistry::registerExternalPropName(const TypeDesc &type, const QString &property,
                                                      const QString &externalText)
{
    const auto it = m_byType.constFind(&type);
    if (it == m_byType.constEnd() || !m_entries[*it].isClass)
        throw SoapError(QStringLiteral("class %1 is not registered").arg(u8(type.name)));
    TypeEntry &e = m_entries[*it];
    // A class with a base declares its properties there, so the name is checked against the base's
    // list while the external name is stored on the derived class's own entry.
    const TypeDesc &data = type.base ? *type.base : type;
    bool found = false;
    for (int i = 0; i < data.propertyCount && !found; ++i)
        found = property == u8(data.properties[i].name);
    if (!found)
        throw SoapError(QStringLiteral("class %1 has no property %2").arg(u8(type.name), property));
    // Duplicates are looked for in this class's entry only, so a base and its derived class can
    // give the same property different external texts.
    for (const auto &p : e.externalPropNames)
        if (p.property == property)
            throw SoapError(
                QStringLiteral("%1.%2 already has an external name").arg(u8(type.name), property));
    e.externalPropNames.push_back({property, externalText});
    m_journal.append(QStringLiteral("property"),
                     {qualifiedName(type.module, type.name), property, externalText});
}

int TRemotableTypeRegistry::classCount() const
{
    int n = 0;
    for (const auto &e : m_entries)
        n += e.isClass;
    return n;
}

int TRemotableTypeRegistry::typeCount() const
{
    // Whatever is not a class came in through registerType(), so the two counts add up to the
    // number of entries.
    return int(m_entries.size()) - classCount();
}

int TRemotableTypeRegistry::externalPropNameCount() const
{
    int n = 0;
    for (const auto &e : m_entries)
        n += int(e.externalPropNames.size());
    return n;
}

const TypeEntry *TRemotableTypeRegistry::find(const TypeDesc &type) const
{
    const auto it = m_byType.constFind(&type);
    return it == m_byType.constEnd() ? nullptr : &m_entries[*it];
}

const TypeEntry *TRemotableTypeRegistry::find(const QString &module, const QString &registeredName) const
{
    // The key is built in the same way as in add(), from module and name joined by a dot.
    const auto it = m_byModuleName.constFind(module + QLatin1Char('.') + registeredName);
    return it == m_byModuleName.constEnd() ? nullptr : &m_entries[*it];
}

std::vector<const TypeEntry *> TRemotableTypeRegistry::findByXml(const QString &ns,
                                                                 const QString &xmlName) const
{
    QList<int> hits = m_byXml.values(ns + QLatin1Char('\n') + xmlName);
    // The hash gives no useful order for values under one key. Positions grow with each
    // registration, so sorting them puts the types in the order they were registered.
    std::sort(hits.begin(), hits.end());
    std::vector<const TypeEntry *> out;
    for (int i : hits)
        out.push_back(&m_entries[i]);
    return out;
}

// Picks, among the types sharing an XML name, the class that has no base and belongs to the
// module. Derived element classes can carry the same XML name and are skipped; if several remain,
// the first registered wins.
const TypeEntry *TRemotableTypeRegistry::findDataClass(const QString &module, const QString &ns,
                                                       const QString &xmlName) const
{
    for (const TypeEntry *e : findByXml(ns, xmlName))
        if (e->isClass && !e->type->base && module == u8(e->type->module))
            return e;
    return nullptr;
}

// ---- the run-time's registries

namespace {
struct Runtime
{
    // The journal must stay the first member: both registries keep a reference to it, and members
    // are built in declaration order and destroyed in reverse, so it outlives them.
    RegistrationJournal journal;
    TInvokableClassRegistry invokable{journal};
    TRemotableTypeRegistry remotable{journal};
};
std::unique_ptr<Runtime> g_runtime;

// Creates the run-time on demand, so registrations made during static initialisation of other
// modules also find it ready once g_runtime itself is initialised.
Runtime &runtime()
{
    if (!g_runtime)
        g_runtime = std::make_unique<Runtime>();
    return *g_runtime;
}
} // namespace

TInvokableClassRegistry &InvRegistry()
{
    return runtime().invokable;
}
TRemotableTypeRegistry &RemClassRegistry()
{
    return runtime().remotable;
}
RegistrationJournal &registrationJournal()
{
    return runtime().journal;
}
bool soapRuntimeActive()
{
    // Looks at the pointer directly instead of calling runtime(), which would create the
    // registries just by asking.
    return bool(g_runtime);
}
void shutdownSoapRuntime()
{
    // Any reference or entry pointer obtained earlier dangles after this; callers must fetch the
    // registries anew.
    g_runtime.reset();
}

} // namespace soaprt
