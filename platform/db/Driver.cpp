/*
 * Holds the process-wide default driver, which Database::driver() falls back on when a connection
 * has none itself.
 */
#include "platform/db/Driver.h"

namespace db {

namespace {
std::shared_ptr<Driver> &defaultDriverSlot()
{
    static std::shared_ptr<Driver> driver;
    return driver;
}
} // namespace

std::shared_ptr<Driver> defaultDriver()
{
    return defaultDriverSlot();
}

void setDefaultDriver(std::shared_ptr<Driver> driver)
{
    defaultDriverSlot() = std::move(driver);
}

} // namespace db
