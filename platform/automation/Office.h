#pragma once
// The office suite's service manager and desktop: documents opened by URL in LibreOffice.

#include "platform/automation/Automation.h"

#include <QList>
#include <QVariant>

namespace automation {

/// A document the desktop opened.
class OfficeDocument : public Object
{
public:
    explicit OfficeDocument(const QString &url);
    QString URL() const { return m_url; }

private:
    QString m_url;
};

/// "com.sun.star.frame.Desktop": loads documents into frames of the office program.
class OfficeDesktop : public Object
{
public:
    OfficeDesktop();
    /// Opens the document at `url` (a file URL) in the office program. Only a new frame
    /// ("_blank"), search flags 0 and no properties are supported.
    std::shared_ptr<OfficeDocument> LoadComponentFromURL(const QString &url, const QString &targetFrame,
                                                         int searchFlags, const QList<QVariant> &properties);
};

/// "com.sun.star.ServiceManager": makes the suite's services by name.
class OfficeServiceManager : public Object
{
public:
    OfficeServiceManager();
    /// A service of the suite; "com.sun.star.frame.Desktop" is the one known here.
    std::shared_ptr<Object> createInstance(const QString &service);
};

} // namespace automation
