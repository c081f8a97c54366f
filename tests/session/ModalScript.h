#pragma once
// Acts on modal windows from inside their loops, the way a user does while the caller is blocked.

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

/// Makes `w` the active window, so that keys and short-cuts reach it as a user's do. Activation is
/// asynchronous off screen and a window that was just clicked, closed or destroyed may take it back
/// while its own events are still being delivered: ask until `w` keeps it.
inline void makeActive(QWidget *w)
{
    QElapsedTimer clock;
    clock.start();
    int kept = 0;
    while (kept < 3 && clock.elapsed() < 3000) {
        if (QApplication::activeWindow() == w) {
            ++kept;
        } else {
            kept = 0;
            w->activateWindow();
        }
        QTest::qWait(10);
    }
}

/// Runs `action` once for every showing of a modal window, from inside that window's loop. A
/// window still modal ten seconds after the action ran is closed, so a broken test fails instead
/// of hanging; timedOut() then says so.
class ModalResponder
{
public:
    explicit ModalResponder(std::function<void(QWidget *)> action)
        : m_action(std::move(action)), m_timer(std::make_unique<QTimer>())
    {
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { poll(); });
        m_timer->start();
    }

    /// Number of modal showings acted on.
    int count() const { return m_count; }
    bool timedOut() const { return m_timedOut; }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            m_current = nullptr;
            return;
        }
        // Still answering this showing (its action waits in a nested loop).
        if (m_acting.contains(w)) {
            m_current = w;
            return;
        }
        if (w != m_current) {
            m_current = w;
            m_clock.start();
            ++m_count;
            // Run outside the timer's own slot: Qt does not fire a timer again while its slot runs,
            // and the action may bring up a further modal window that needs answering too. Keys go
            // to the active window, as they do for a user looking at it.
            QMetaObject::invokeMethod(
                m_timer.get(),
                [this, target = QPointer<QWidget>(w)] {
                    if (!target)
                        return;
                    m_acting << target.data();
                    makeActive(target);
                    m_action(target);
                    m_acting.removeAll(target.data());
                },
                Qt::QueuedConnection);
            return;
        }
        if (m_clock.elapsed() > 10000) {
            if (auto *form = qobject_cast<ui::Form *>(w)) {
                m_timedOut = true;
                form->setModalResult(ui::mrAbort);
            }
        }
    }

    std::function<void(QWidget *)> m_action;
    std::unique_ptr<QTimer> m_timer;
    QPointer<QWidget> m_current;
    QList<QWidget *> m_acting;
    QElapsedTimer m_clock;
    int m_count = 0;
    bool m_timedOut = false;
};
