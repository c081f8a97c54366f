/*
 * Routes event handlers through one invoker, either the installed replacement or ui::dispatch.
 * Report events also record a failure, so that the run can be stopped once the dispatcher has
 * dealt with it.
 */
#include "platform/report/Dispatch.h"

#include "platform/ui/Dispatch.h"

#include <exception>

namespace report {

namespace {
HandlerInvoker &installedInvoker()
{
    static HandlerInvoker invoker;
    return invoker;
}

void run(const std::function<void()> &handler, QObject *sender)
{
    if (const HandlerInvoker &inv = installedInvoker())
        inv(handler);
    else
        ui::dispatch(sender, handler);
}
} // namespace

void invokeHandler(const std::function<void()> &handler, QObject *sender)
{
    if (handler)
        run(handler, sender);
}

void invokeReportEvent(const std::function<void()> &handler, QObject *sender)
{
    if (!handler)
        return;
    bool failed = false;
    run(
        [&] {
            try {
                handler();
            } catch (...) {
                // The dispatcher keeps the exception to itself, so this flag carries the failure
                // past the call to run.
                failed = true;
                throw;
            }
        },
        sender);
    // The dispatcher has shown the failure; carrying on would print pages built on it.
    if (failed)
        ui::Abort();
}

void setHandlerInvoker(HandlerInvoker invoker)
{
    installedInvoker() = std::move(invoker);
}

} // namespace report
