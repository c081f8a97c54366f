#pragma once
// The library's application object: owns the shared windows, shows them, hooks exceptions.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace ui {

/// Exception hook: receives the object whose handler failed and the exception.
using ExceptionEvent = std::function<void(QObject *Sender, const std::exception &E)>;

/// The application object. Windows it creates are top-level windows owned by its hidden
/// application window; other components are owned by the object itself. Needs a QApplication.
class Application : public QObject
{
    Q_OBJECT
public:
    /// The one application object of the module; created on first use.
    static Application *instance();
    ~Application() override;

    /// The hidden top-level window that owns the created windows (created on first use).
    QWidget *MainWindow();
    bool HasMainWindow() const { return !m_mainWindow.isNull(); }

    /// Creates a component of type T owned by `parent` (the application object when null): windows
    /// become top-level windows of their parent. Runs T's AfterConstruction() when it has one; when
    /// that throws, the component is destroyed and the exception propagates.
    template <class T> T *CreateForm(QObject *parent = nullptr);

    /// Processes the waiting events (posted events, deferred deletions and timers due now).
    void ProcessMessages();

    /// Exception hook; empty means the default error box.
    void setOnException(ExceptionEvent handler) { m_onException = std::move(handler); }
    const ExceptionEvent &OnException() const { return m_onException; }

    /// What dispatch() does with a failure: the hook, or the default error box.
    void HandleException(QObject *sender, const std::exception &e);
    /// The default error box: the exception's text as an error dialog with one OK button.
    void ShowException(const std::exception &e);

    /// Title of the application, used by ShowMessage.
    QString Title;

    /// Destroys every component owned by the application object and its application window.
    void DestroyComponents();

private:
    Application();
    QWidget *parentWidgetFor(QObject *parent);
    QPointer<QWidget> m_mainWindow;
    ExceptionEvent m_onException;
};

namespace detail {
template <class T>
concept HasAfterConstruction = requires(T *t)
{
    t->AfterConstruction();
};
} // namespace detail

template <class T> T *Application::CreateForm(QObject *parent)
{
    T *object = nullptr;
    if constexpr (std::is_base_of_v<QWidget, T>) {
        object = new T(parentWidgetFor(parent));
        object->setWindowFlag(Qt::Window, true);
    } else {
        object = new T(parent ? parent : this);
    }
    if constexpr (detail::HasAfterConstruction<T>) {
        // A creation handler that fails takes the half-made object with it.
        std::unique_ptr<T> made(object);
        made->AfterConstruction();
        return made.release();
    }
    return object;
}

} // namespace ui
