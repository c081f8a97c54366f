#pragma once
// librfluxocaixa: the daily realized cash-flow report library, as a host program calls it.
//
// A host loads the library (dlopen), writes its session rows into zelto.zelto_session, and calls:
//   DBSync(0, handle, 0)                   hand over the host's open database session (its handle);
//                                           again later to hand over a new one
//   Ex_RFluxoCaixaDiarioRealizado(0, modal) show the report window (modal != 0: wait until it closes)
//   LibExit()                              release what the library holds; then unload it
//
// Threads: every call must come from the host's user-interface thread: the thread of the host's
// QApplication, or, when the host has no Qt application object, the thread of the first call (the
// library then makes a QApplication there). A call from any other thread is refused with an
// exception; the library starts no threads and takes no other locks.
//
// Failures: a call that fails throws a C++ exception derived from std::exception whose what() is
// the message (UTF-8). A host must catch std::exception around each call. The functions have C
// names but are not C functions: a host written in C cannot use this library.
//
// LibExit may be called whatever happened before (also when DBSync failed or the host's Qt
// application object is not a QApplication); no other call is accepted after it.

#include <cstdint>

extern "C" {

/// Hands the host's open database session over; the first and third arguments are ignored.
/// Throws when handle is null or names no open session, or when the session rows are refused.
void DBSync(std::int32_t unused1, void *handle, std::int32_t unused3);

/// Creates the report window and shows it, modally when modal is non-zero; the first argument is
/// ignored.
void Ex_RFluxoCaixaDiarioRealizado(std::int32_t unused, std::uint8_t modal);

/// Releases the library's shared objects; the host's database session stays open.
void LibExit();
}
