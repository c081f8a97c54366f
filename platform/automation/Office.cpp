/*
 * Opens documents by file URL in the office program. The service manager makes the desktop through
 * createObject, so activeObject can find that desktop too. The desktop checks the request, starts
 * the program and returns an object that only remembers the URL.
 */
#include "platform/automation/Office.h"

#include "platform/automation/OfficeProgram.h"

#include <QUrl>

namespace automation {

OfficeDocument::OfficeDocument(const QString &url)
    : Object(QStringLiteral("com.sun.star.lang.XComponent")), m_url(url)
{
}

OfficeDesktop::OfficeDesktop() : Object(QStringLiteral("com.sun.star.frame.Desktop")) {}

std::shared_ptr<OfficeDocument> OfficeDesktop::LoadComponentFromURL(const QString &url,
                                                                    const QString &targetFrame,
                                                                    int searchFlags,
                                                                    const QList<QVariant> &properties)
{
    // Other arguments are refused rather than ignored, so a caller never gets a different opening
    // from the one it asked for.
    if (targetFrame != QLatin1String("_blank") || searchFlags != 0 || !properties.isEmpty())
        throw AutomationError(QStringLiteral("Só a abertura numa janela nova é suportada"));
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        throw AutomationError(QStringLiteral("Endereço de documento inválido: %1").arg(url));
    startOffice({parsed.toString(QUrl::FullyEncoded)});
    // Returned as soon as the program has started, without waiting for the document to load.
    return std::make_shared<OfficeDocument>(url);
}

OfficeServiceManager::OfficeServiceManager() : Object(QStringLiteral("com.sun.star.ServiceManager")) {}

std::shared_ptr<Object> OfficeServiceManager::createInstance(const QString &service)
{
    // Without this test createObject would also accept its other registered names, such as
    // "Excel.Application".
    if (service.compare(QLatin1String("com.sun.star.frame.Desktop"), Qt::CaseInsensitive) != 0)
        throw AutomationError(QStringLiteral("Serviço desconhecido: %1").arg(service));
    return createObject(service);
}

} // namespace automation
