// The three functions a host program calls. They catch nothing: a failure inside them reaches the
// host as a C++ exception derived from std::exception whose what() is the message.
#include "library/LibraryMain.h"
#include "library/rfluxocaixa.h"

#include <cstdint>

#define RFC_EXPORT extern "C" RFLUXOCAIXA_API

RFC_EXPORT void DBSync(std::int32_t /*unused*/, void *handle, std::int32_t /*unused*/)
{
    library::dbSync(handle);
}

RFC_EXPORT void Ex_RFluxoCaixaDiarioRealizado(std::int32_t /*unused*/, std::uint8_t modal)
{
    library::showReport(modal != 0);
}

RFC_EXPORT void LibExit()
{
    library::libExit();
}
