/*
 * Loads the report library at run time and looks up its three exports by name, so that a
 * constructed object has every function pointer set.
 */
#include "host/PluginLibrary.h"

#include <dlfcn.h>
#include <stdexcept>

namespace host {

namespace {

template <class Fn> Fn resolve(void *module, const char *name, const QString &path)
{
    void *symbol = dlsym(module, name);
    if (!symbol)
        throw std::runtime_error(
            QStringLiteral("%1 does not export %2").arg(path, QString::fromLatin1(name)).toStdString());
    return reinterpret_cast<Fn>(symbol);
}

} // namespace

PluginLibrary::PluginLibrary(const QString &path) : m_path(path)
{
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a report.
    m_module = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        throw std::runtime_error(
            QStringLiteral("Cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror())).toStdString());
    try {
        m_dbSync = resolve<decltype(m_dbSync)>(m_module, "DBSync", path);
        m_showReport = resolve<decltype(m_showReport)>(m_module, "Ex_RFluxoCaixaDiarioRealizado", path);
        m_libExit = resolve<decltype(m_libExit)>(m_module, "LibExit", path);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the module is closed here.
        dlclose(m_module);
        throw;
    }
}

PluginLibrary::~PluginLibrary()
{
    // LibExit is not called here; that stays with the owner.
    dlclose(m_module);
}

} // namespace host
