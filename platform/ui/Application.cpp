/*
 * Keeps the single application object, its hidden parent window and the route by which a handler's
 * exception reaches the user. dispatch() passes failures to HandleException(), which tries the
 * installed hook first and otherwise lets ShowException() send a request to DialogService.
 * Components hang on the object or on the hidden window, and DestroyComponents() deletes both
 * groups.
 */
#include "platform/ui/Application.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

namespace ui {

Application *Application::instance()
{
    static QPointer<Application> app;
    // QPointer turns null when the object is deleted, so a later call creates a new one instead of
    // returning a dangling pointer.
    if (!app)
        app = new Application();
    return app;
}

Application::Application()
{
    setObjectName(QStringLiteral("Application"));
}

Application::~Application()
{
    DestroyComponents();
}

QWidget *Application::MainWindow()
{
    if (!m_mainWindow) {
        m_mainWindow = new QWidget(nullptr);
        m_mainWindow->setObjectName(QStringLiteral("ApplicationWindow"));
        m_mainWindow->setAttribute(Qt::WA_DontShowOnScreen, true);
    }
    return m_mainWindow;
}

QWidget *Application::parentWidgetFor(QObject *parent)
{
    if (auto *w = qobject_cast<QWidget *>(parent))
        return w;
    // A parent that is no widget counts as none, because a QWidget can only have a widget as
    // parent.
    return MainWindow();
}

void Application::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Released windows go now, as a released window does when its message is processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Application::HandleException(QObject *sender, const std::exception &e)
{
    // Covers direct callers too; dispatch() drops EAbort before it gets here.
    if (dynamic_cast<const EAbort *>(&e))
        return;
    if (m_onException) {
        try {
            m_onException(sender, e);
            return;
        } catch (const EAbort &) {
            return;
        } catch (const std::exception &hookFailure) {
            // The hook itself failed: nothing else is left to show the failure but the default box.
            ShowException(hookFailure);
            return;
        } catch (...) {
            ShowException(std::runtime_error("Unknown exception"));
            return;
        }
    }
    ShowException(e);
}

void Application::ShowException(const std::exception &e)
{
    DialogRequest request;
    request.title = Title.isEmpty() ? DialogService::captions().error : Title;
    request.text = QString::fromUtf8(e.what());
    request.type = mtError;
    request.buttons = mbOK;
    request.buttonCaptions = {DialogService::captions().ok};
    DialogService::show(request);
}

void Application::DestroyComponents()
{
    const QObjectList owned = children();
    for (QObject *child : owned)
        delete child;
    // The window has no parent, so it is not among the children deleted above. Its own child
    // windows go with it.
    delete m_mainWindow.data();
}

} // namespace ui
