#pragma once
// The report library as a host sees it: loaded with dlopen and driven through its three exports.

#include <QString>
#include <cstdint>

namespace host {

/// librfluxocaixa.so loaded into the process. Loading runs nothing of the library's until the first
/// export is called; destroying the object unloads it.
class PluginLibrary
{
public:
    /// Loads the library at `path`. Throws std::runtime_error with dlerror()'s text when it cannot.
    explicit PluginLibrary(const QString &path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    /// Hands the host's open database session over (its handle).
    void DBSync(void *handle) const { m_dbSync(0, handle, 0); }
    /// Asks for the report window, modal or modeless.
    void Ex_RFluxoCaixaDiarioRealizado(bool modal) const { m_showReport(0, modal ? 1 : 0); }
    /// Releases what the library holds; call once before unloading.
    void LibExit() const { m_libExit(); }

    QString path() const { return m_path; }

private:
    QString m_path;
    void *m_module = nullptr;
    void (*m_dbSync)(std::int32_t, void *, std::int32_t) = nullptr;
    void (*m_showReport)(std::int32_t, std::uint8_t) = nullptr;
    void (*m_libExit)() = nullptr;
};

} // namespace host
