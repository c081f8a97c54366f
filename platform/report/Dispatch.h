#pragma once
// One way in for the engine's event handlers (before-print of reports and bands, viewer events).
#include <functional>

namespace report {

using HandlerInvoker = std::function<void(const std::function<void()> &)>;

/// Runs an event handler through the installed invoker (by default: a plain call).
/// An exception that leaves the invoker stops the report being generated.
void invokeHandler(const std::function<void()> &handler);

/// Installs the invoker that runs every handler (the application's dispatcher); empty restores the plain call.
void setHandlerInvoker(HandlerInvoker invoker);

} // namespace report
