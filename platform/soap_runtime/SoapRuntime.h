#pragma once
// Access to the run-time's two registries: created on first use, released by shutdownSoapRuntime().

namespace soaprt {

class TInvokableClassRegistry;
class TRemotableTypeRegistry;
class RegistrationJournal;

TInvokableClassRegistry &InvRegistry();
TRemotableTypeRegistry &RemClassRegistry();
RegistrationJournal &registrationJournal();
// True while the registries exist.
bool soapRuntimeActive();
// Releases both registries and the journal; the next use starts from empty registries.
void shutdownSoapRuntime();

} // namespace soaprt
