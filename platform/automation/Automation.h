#pragma once
// Objects reached by a registered name: the spreadsheet program and the office suite.

#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace automation {

/// A failure of an automation object; the text says what was looked for or refused.
class AutomationError : public std::runtime_error
{
public:
    explicit AutomationError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

/// An object reached by its registered name.
class Object
{
public:
    virtual ~Object();
    /// The name it was created under.
    QString Name() const { return m_name; }

protected:
    explicit Object(const QString &name);

private:
    QString m_name;
};

/// A new object of the registered `name` ("Excel.Application", "com.sun.star.ServiceManager",
/// "com.sun.star.frame.Desktop"). Throws AutomationError for a name nobody registered.
std::shared_ptr<Object> createObject(const QString &name);

/// The running object of `name` that this process holds (the last one created and still alive).
/// Throws AutomationError when there is none.
std::shared_ptr<Object> activeObject(const QString &name);

/// `object` as the class its name stands for; throws AutomationError when it is another.
template <class T> std::shared_ptr<T> as(const std::shared_ptr<Object> &object)
{
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        throw AutomationError(QStringLiteral("O objeto %1 não oferece esta interface")
                                  .arg(object ? object->Name() : QStringLiteral("(nenhum)")));
    return typed;
}

} // namespace automation
