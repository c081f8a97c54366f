/*
 * Creates automation objects by registered name and finds them again later. Both lookups
 * lower-case the name and check it against factories(); createObject then notes the new object in
 * running(), which activeObject reads. running() holds weak references, so only the callers'
 * shared pointers keep an object alive.
 */
#include "platform/automation/Automation.h"

#include "platform/automation/Excel.h"
#include "platform/automation/Office.h"

#include <QHash>
#include <functional>

namespace automation {

AutomationError::AutomationError(const QString &message) : std::runtime_error(message.toStdString()) {}

Object::Object(const QString &name) : m_name(name) {}

Object::~Object() = default;

namespace {

using Factory = std::function<std::shared_ptr<Object>()>;

// Registered names, compared without regard to case as the system's registry does.
const QHash<QString, Factory> &factories()
{
    // Keys must be in lower case, because the lookups lower-case the name first:
    // "Excel.Application" is found as "excel.application".
    static const QHash<QString, Factory> table{
        {QStringLiteral("excel.application"), [] { return std::make_shared<ExcelApplication>(); }},
        {QStringLiteral("com.sun.star.servicemanager"),
         [] { return std::make_shared<OfficeServiceManager>(); }},
        {QStringLiteral("com.sun.star.frame.desktop"), [] { return std::make_shared<OfficeDesktop>(); }},
    };
    return table;
}

// The objects this process holds, by name: the last one made of each.
QHash<QString, std::weak_ptr<Object>> &running()
{
    static QHash<QString, std::weak_ptr<Object>> objects;
    return objects;
}

} // namespace

std::shared_ptr<Object> createObject(const QString &name)
{
    const QString key = name.toLower();
    const auto it = factories().constFind(key);
    if (it == factories().cend())
        throw AutomationError(QStringLiteral("Objeto de automação não registrado: %1").arg(name));
    std::shared_ptr<Object> object = it.value()();
    // A second object of the same name replaces the first here, so activeObject no longer finds
    // the first even while it lives.
    running().insert(key, object);
    return object;
}

std::shared_ptr<Object> activeObject(const QString &name)
{
    const QString key = name.toLower();
    if (!factories().contains(key))
        throw AutomationError(QStringLiteral("Objeto de automação não registrado: %1").arg(name));
    // lock() gives null both for a name never created and for an object already destroyed; either
    // way the throw below follows.
    if (std::shared_ptr<Object> object = running().value(key).lock())
        return object;
    throw AutomationError(QStringLiteral("Nenhum objeto %1 em execução").arg(name));
}

} // namespace automation
