#pragma once
// Base of the library's windows: components found by name, modal and modeless showing, release.

#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

/// What happens when a window closes.
enum class CloseAction { caNone, caHide, caFree, caMinimize };

/// A window whose components are QObjects named by objectName. Its event hooks (DoCreate, DoShow,
/// DoClose) run through the dispatcher, except DoCreate, whose failure fails the creation.
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    /// The component of that name among the window's descendants (case-insensitive), or null.
    QObject *FindComponent(const QString &name) const;
    template <class T> T *FindComponent(const QString &name) const
    {
        return qobject_cast<T *>(FindComponent(name));
    }

    /// Called once by Application::CreateForm after construction; runs DoCreate.
    void AfterConstruction();

    /// Shows the window modally and returns its ModalResult once it closes.
    int ShowModal();
    /// Shows the window without waiting.
    void Show();
    /// Closes the window: DoClose decides the action (hide by default; a modal window ends its
    /// loop with ModalResult mrCancel unless one was set).
    void Close();
    /// Destroys the window once control is back in the event loop (safe inside its own handlers).
    void Release();

    int ModalResult() const { return m_modalResult; }
    /// Setting a non-zero result while the window is shown modally closes it.
    void setModalResult(int result);
    bool IsModal() const { return m_modalLoop != nullptr; }

    /// Key preview: the window sees key presses before its controls (KeyPress).
    bool KeyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);

protected:
    /// Creation handler (FormCreate); exceptions propagate out of the creation.
    virtual void DoCreate() {}
    /// Show handler (FormShow), run when the window becomes visible.
    virtual void DoShow() {}
    /// Close handler (FormClose); may change the action.
    virtual void DoClose(CloseAction &action) { Q_UNUSED(action); }
    /// Character typed while key preview is on; set key to 0 to swallow it (FormKeyPress).
    virtual void DoKeyPress(QChar &key) { Q_UNUSED(key); }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishModal();
    int m_modalResult = 0;
    QEventLoop *m_modalLoop = nullptr;
    bool m_keyPreview = false;
    bool m_created = false;
    bool m_releaseAfterModal = false;
};

} // namespace ui
