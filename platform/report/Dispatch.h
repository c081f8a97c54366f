#pragma once
// One way in for the engine's event handlers (before-print of reports and bands, viewer events).
#include <functional>

class QObject;

namespace report {

using HandlerInvoker = std::function<void(const std::function<void()> &)>;

/// Runs a handler through the application's dispatcher (ui::dispatch): a failure goes to the
/// exception hook and nothing escapes. Used for the viewer's events.
void invokeHandler(const std::function<void()> &handler, QObject *sender = nullptr);

/// Runs a report or band event through the dispatcher. When the handler fails, the failure is
/// reported there once and the report stops: this throws ui::EAbort, which callers drop silently.
void invokeReportEvent(const std::function<void()> &handler, QObject *sender = nullptr);

/// Replaces the dispatcher (tests); empty restores it. An exception that leaves the installed
/// invoker propagates unchanged out of invokeReportEvent.
void setHandlerInvoker(HandlerInvoker invoker);

} // namespace report
