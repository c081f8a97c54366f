/*
 * Drives a top-level window through showing, closing and release. ShowModal waits in a local event
 * loop whose address sits in m_modalLoop; a result other than mrNone, a call to Close() or the
 * window's close button then leads to DoClose, whose action decides whether the loop ends. Show,
 * close and key handlers raised by Qt events run through dispatch. Key preview is an event filter
 * on the whole application, so it must first narrow events down to this window.
 */
#include "platform/ui/Form.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <stdexcept>

namespace ui {

Form::Form(QWidget *parent) : QWidget(parent, Qt::Window) {}

Form::~Form()
{
    if (m_keyPreview && qApp)
        qApp->removeEventFilter(this);
    // Destroyed while ShowModal still waits: ending the loop lets that call return mrCancel.
    if (m_modalLoop)
        m_modalLoop->exit();
}

QObject *Form::FindComponent(const QString &name) const
{
    // Unnamed children have an empty objectName, so an empty search would match one of them.
    if (name.isEmpty())
        return nullptr;
    const QList<QObject *> all = findChildren<QObject *>();
    for (QObject *o : all) {
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    }
    return nullptr;
}

void Form::AfterConstruction()
{
    if (m_created)
        return;
    // Set before the handler runs, so a DoCreate that throws is not run a second time.
    m_created = true;
    DoCreate();
}

void Form::Show()
{
    show();
    raise();
}

int Form::ShowModal()
{
    // The running loop is tested, not visibility: a nested call would overwrite the pointer to the
    // outer loop.
    if (m_modalLoop)
        throw std::runtime_error("Cannot make a visible window modal");
    m_modalResult = mrNone;
    m_releaseAfterModal = false;
    // Qt applies modality when a window is shown, so it is set before show() and reset after
    // hide().
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    // A handler may delete the window during the loop; this guard tells whether members can still
    // be touched afterwards.
    QPointer<Form> self(this);
    show();
    // The show handler may already have settled the result.
    if (m_modalResult == mrNone && isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!self)
        return mrCancel;
    m_modalLoop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    if (m_releaseAfterModal)
        Release();
    return m_modalResult;
}

void Form::finishModal()
{
    CloseAction action = CloseAction::caHide;
    DoClose(action);
    if (action == CloseAction::caNone) {
        // Clearing the refused result keeps the loop waiting and lets a later result close the
        // window.
        m_modalResult = mrNone;
        return;
    }
    m_releaseAfterModal = action == CloseAction::caFree;
    // Called from the show handler, exit() comes before exec() and has no lasting effect;
    // ShowModal then skips the loop because the result is set.
    if (m_modalLoop)
        m_modalLoop->exit();
}

void Form::setModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        finishModal();
}

void Form::Close()
{
    if (m_modalLoop) {
        if (m_modalResult == mrNone)
            m_modalResult = mrCancel;
        finishModal();
        return;
    }
    CloseAction action = CloseAction::caHide;
    DoClose(action);
    switch (action) {
    case CloseAction::caNone:
        break;
    case CloseAction::caHide:
        hide();
        break;
    case CloseAction::caFree:
        Release();
        break;
    case CloseAction::caMinimize:
        showMinimized();
        break;
    }
}

void Form::Release()
{
    hide();
    deleteLater();
}

void Form::setKeyPreview(bool on)
{
    if (on == m_keyPreview || !qApp)
        return;
    m_keyPreview = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restore from minimized, and do not
    // run DoShow.
    if (!event->spontaneous())
        dispatch(this, [this] { DoShow(); });
}

void Form::closeEvent(QCloseEvent *event)
{
    // The window decides itself whether it hides, goes away or stays.
    event->ignore();
    dispatch(this, [this] { Close(); });
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_keyPreview || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    // Key events travel up to the parents when ignored; look at each one once, where it starts.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (widget != target)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    QString text = keyEvent->text();
    // Both Enter keys reach the handler as character 13 and Escape as 27.
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (keyEvent->key() == Qt::Key_Escape)
        text = QString(QChar(27));
    if (text.isEmpty())
        return false;
    QChar key = text.at(0);
    const QChar original = key;
    dispatch(this, [&] { DoKeyPress(key); });
    if (key.isNull())
        return true;
    if (key != original) {
        // The handler replaced the character: deliver the replacement instead.
        QKeyEvent replacement(QEvent::KeyPress, 0, keyEvent->modifiers(), QString(key));
        // With preview off, the filter lets the replacement through instead of offering it to
        // DoKeyPress again. If "," became ".", the control receives only ".", since returning true
        // drops the original event.
        const bool was = m_keyPreview;
        m_keyPreview = false;
        QApplication::sendEvent(widget, &replacement);
        m_keyPreview = was;
        return true;
    }
    return false;
}

} // namespace ui
