#include "platform/ui/Dispatch.h"

#include "platform/ui/Application.h"

#include <stdexcept>

namespace ui {

void Abort()
{
    throw EAbort();
}

void dispatch(QObject *sender, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const EAbort &) {
        // The silent abort: the handler has told the user already, or there is nothing to tell.
    } catch (const std::exception &e) {
        Application::instance()->HandleException(sender, e);
    } catch (...) {
        const std::runtime_error unknown("Unknown exception");
        Application::instance()->HandleException(sender, unknown);
    }
}

} // namespace ui
