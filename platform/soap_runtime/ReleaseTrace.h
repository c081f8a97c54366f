#pragma once
// A hook told about every record and value object the run-time releases (for diagnostics and tests).

namespace soaprt {

using ReleaseHook = void (*)(const void *object);

// Installs the hook (nullptr removes it) and returns the previous one.
ReleaseHook setReleaseHook(ReleaseHook hook);

namespace detail {
void notifyRelease(const void *object);
}

} // namespace soaprt
