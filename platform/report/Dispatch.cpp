#include "platform/report/Dispatch.h"

namespace report {

namespace {
HandlerInvoker &installedInvoker()
{
    static HandlerInvoker invoker;
    return invoker;
}
} // namespace

void invokeHandler(const std::function<void()> &handler)
{
    if (!handler)
        return;
    if (const HandlerInvoker &inv = installedInvoker())
        inv(handler);
    else
        handler();
}

void setHandlerInvoker(HandlerInvoker invoker)
{
    installedInvoker() = std::move(invoker);
}

} // namespace report
