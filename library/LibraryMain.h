#pragma once
// The library's life cycle behind its three exports: the load steps, the session handoff (DBSync),
// the report request, LibExit, and the teardown when the library is unloaded.

namespace library {

/// Runs the load steps once per load of the library: makes sure a Qt application object exists
/// (creating one when the host has none), runs the module registrations, creates the shared objects
/// and sets the library's short date format. Every export calls it first. Guarded so that two first
/// calls at once load once; throws when called from a thread other than the Qt application object's.
void ensureLoaded();

/// Hands the host's open database session over to the library (the DBSync export).
void dbSync(void *handle);

/// Creates and shows the report window (the Ex_RFluxoCaixaDiarioRealizado export).
void showReport(bool modal);

/// Releases the shared objects; the host's database session stays open (the LibExit export).
/// Returns at once when the load steps never ran or were refused: nothing was made.
void libExit();

/// Destroys everything the library still holds. Runs when the library is unloaded or the process
/// ends; after it the library is back to its freshly loaded state.
void unload();

} // namespace library
