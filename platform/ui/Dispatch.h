#pragma once
// The one way in for events: every published handler of a window runs through dispatch().

#include <QObject>
#include <exception>
#include <functional>

namespace ui {

/// The silent abort: ends a handler without any message. The dispatcher drops it.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

/// Throws EAbort.
[[noreturn]] void Abort();

/// Runs `handler` for an event fired by `sender`. EAbort is dropped; any other exception goes to
/// the application object's exception hook, or to the default error box while none is installed.
/// Nothing escapes, so no exception unwinds through Qt's event loop.
void dispatch(QObject *sender, const std::function<void()> &handler);

/// Connects `signal` of `sender` to a handler member `Handler(QObject* Sender)` of `receiver`,
/// called through dispatch() with `sender` as Sender. Extra signal arguments are ignored.
template <class SenderT, class Signal, class ReceiverT>
QMetaObject::Connection bind(SenderT *sender, Signal signal, ReceiverT *receiver,
                             void (ReceiverT::*handler)(QObject *))
{
    return QObject::connect(sender, signal, receiver, [sender, receiver, handler] {
        dispatch(sender, [&] { (receiver->*handler)(sender); });
    });
}

/// Connects `signal` of `sender` to a callable run through dispatch(); `context` bounds the
/// connection's life.
template <class SenderT, class Signal>
QMetaObject::Connection bind(SenderT *sender, Signal signal, QObject *context, std::function<void()> handler)
{
    return QObject::connect(sender, signal, context,
                            [sender, handler = std::move(handler)] { dispatch(sender, handler); });
}

} // namespace ui
