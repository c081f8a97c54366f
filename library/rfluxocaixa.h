/* The host interface of librfluxocaixa.so, the daily realized cash-flow report plug-in.
 *
 * A host program of the suite loads the library (dlopen), looks these three functions up by name
 * and calls them from its GUI thread:
 *   1. DBSync with the handle of its open suite database session, after writing the session rows;
 *      again whenever its session changes;
 *   2. Ex_RFluxoCaixaDiarioRealizado to show the report window, modal (non-zero) or modeless (0);
 *   3. LibExit once before unloading the library.
 *
 * Threads: every call must come from the host's GUI thread: the thread of the host's QApplication,
 * or, when the host has no Qt application object, the thread of the first call (the library then
 * makes a QApplication there). A call from any other thread is refused with an exception; two first
 * calls at once load the library once. The library starts no threads.
 *
 * Failures leave these functions as C++ exceptions derived from std::exception whose what() is the
 * message: a host must catch std::exception around each call. A host written in C cannot use this
 * library. The first two arguments named "unused" are kept for the suite's calling convention and
 * are ignored. DBSync refuses a null handle, and session rows whose name or value holds a line
 * break. LibExit returns whatever happened before (also when DBSync failed because the host's Qt
 * application object is not a QApplication).
 */
#ifndef RFLUXOCAIXA_H
#define RFLUXOCAIXA_H

#include <cstdint>

#if defined(__GNUC__)
#define RFLUXOCAIXA_API __attribute__((visibility("default")))
#else
#define RFLUXOCAIXA_API
#endif

extern "C" {

/** Hands the host's open database session (its handle) to the library. */
RFLUXOCAIXA_API void DBSync(std::int32_t unused, void *sessionHandle, std::int32_t unused2);

/** Shows the report window: modal when `modal` is non-zero, otherwise modeless. */
RFLUXOCAIXA_API void Ex_RFluxoCaixaDiarioRealizado(std::int32_t unused, std::uint8_t modal);

/** Releases what the library holds; the host's session stays open. */
RFLUXOCAIXA_API void LibExit();

/** Signatures for a host that looks the functions up with dlsym. */
typedef void (*DBSyncFunction)(std::int32_t, void *, std::int32_t);
typedef void (*ExRFluxoCaixaDiarioRealizadoFunction)(std::int32_t, std::uint8_t);
typedef void (*LibExitFunction)();
}

#endif
