#include "library/LibraryMain.h"

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/Database.h"
#include "platform/db/FormatSettings.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/lang/Dispatcher.h"
#include "platform/ui/Application.h"
#include "reports/U_RFluxoCaixaDiarioRealizado.h"
#include "session/SharedRoutines.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Erro.h"
#include "soap/Registration.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QThread>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

extern "C" int __cxa_atexit(void (*func)(void *), void *arg, void *dso);
extern "C" void *__dso_handle;

namespace library {

namespace {

// ---------------------------------------------------------------------------------------------
// The shared objects, created at load in this order and destroyed by LibExit in the same order.
// Adding one is one line here.

template <class T> struct SharedObject
{
    T *&reference;
    // Owned by the library's hidden application window, so that a host finds them by name among its
    // top-level widgets' children (windows are owned by it anyway).
    void create()
    {
        ui::Application *app = ui::Application::instance();
        reference = app->CreateForm<T>(app->MainWindow());
    }
    void destroy()
    {
        // The library-wide reference is cleared before the object goes, so nothing reaches a
        // half-destroyed object through it.
        std::unique_ptr<T> object(std::exchange(reference, nullptr));
    }
};

template <class Fn> void forEachSharedObject(Fn &&fn)
{
    // The order is F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report,
    // F_Erro, DataModule_Library.
    fn(SharedObject<TF_PesquisaGlobal>{F_PesquisaGlobal});
    fn(SharedObject<TF_PesquisaGlobal2>{F_PesquisaGlobal2});
    fn(SharedObject<TF_PesquisaGlobal5>{F_PesquisaGlobal5});
    fn(SharedObject<TF_PesquisaGlobal5Report>{F_PesquisaGlobal5Report});
    fn(SharedObject<TF_Erro>{F_Erro});
    fn(SharedObject<TDataModule_Library>{DataModule_Library});
}

// ---------------------------------------------------------------------------------------------
// Load state. One per load of the library: a fresh load starts with fresh statics.

struct LoadState
{
    bool loaded = false;
    bool released = false;
    // The Qt application object, when the library had to make one because the host has none.
    QApplication *ownApplication = nullptr;
};

LoadState state;

// Two first calls at once must not both run the load step (two Qt application objects).
std::mutex loadMutex;

// The host's contract: every call comes from its user-interface thread, the thread of the Qt
// application object (the host's, or the one the library made on the thread of the first call).
void requireHostThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        throw std::runtime_error(
            "librfluxocaixa: called from a thread other than the host's user-interface thread (the "
            "thread of the Qt application object); call DBSync, Ex_RFluxoCaixaDiarioRealizado and "
            "LibExit from that thread only");
}

// Arguments of a Qt application the library makes: the host program's path, so that the
// application's folder is the host's folder.

void ensureQtApplication()
{
    QCoreApplication *existing = QCoreApplication::instance();
    if (existing) {
        if (!qobject_cast<QApplication *>(existing))
            throw std::runtime_error(
                "librfluxocaixa: the host's Qt application object is not a QApplication; "
                "the library's windows need one");
        return;
    }
    // The application object outlives this library (see unload), and Qt keeps the argument count and
    // vector it was given for its whole life: both live on the heap, never in the library's data, and the
    // vector holds the program name itself, so the application reaches all three.
    const QByteArray path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    auto *qtArgc = new int(1);
    auto **qtArgv =
        new char *[2] { qstrdup(path.isEmpty() ? "rfluxocaixa-host" : path.constData()), nullptr };
    // Without any display Qt would end the host's process; the windows are then drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    state.ownApplication = new QApplication(*qtArgc, qtArgv);
}

/// The session data module, or a clear error when the library has none (after LibExit, or when the
/// load steps failed).
TDataModule_Library &dataModule()
{
    if (!DataModule_Library)
        throw std::runtime_error(
            state.released ? "librfluxocaixa: the library was released by LibExit; load it again to use it"
                           : "librfluxocaixa: the library's load steps did not complete");
    return *DataModule_Library;
}

/// Makes the error window the application object's exception hook. The hook looks the window up
/// each time, so a failure after the window is gone still reaches the default box.
void installErrorWindow()
{
    ui::Application::instance()->setOnException([](QObject *sender, const std::exception &e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
        else
            ui::Application::instance()->ShowException(e);
    });
}

/// Back to the default box: the hook must not outlive the error window.
void removeErrorWindow()
{
    ui::Application::instance()->setOnException({});
}

void teardownAtExit(void *)
{
    unload();
}

// Teardown must run before any static object of the library that it touches is destroyed. Static
// objects are destroyed in the reverse order of their registration, and function-local ones register
// when first used, so the teardown is registered again after each call into the library: the latest
// registration runs first, and the others find nothing left to do.
void armTeardown()
{
    __cxa_atexit(teardownAtExit, nullptr, &__dso_handle);
}

} // namespace

void ensureLoaded()
{
    std::lock_guard lock(loadMutex);
    requireHostThread();
    if (state.loaded)
        return;
    ensureQtApplication();
    state.loaded = true;
    armTeardown();

    // Initialisation of the modules: the SOAP contract registrations, then the database driver.
    soap::registerAll();
    db::setDefaultDriver(std::make_shared<db::SuiteDbDriver>());

    // The main block.
    forEachSharedObject([](auto object) { object.create(); });
    db::formatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    armTeardown();
}

void dbSync(void *handle)
{
    ensureLoaded();
    if (!handle)
        throw std::runtime_error("librfluxocaixa: DBSync was given a null database handle; pass the handle "
                                 "of the host's open database session");
    ui::Application *app = ui::Application::instance();
    app->MainWindow();
    installErrorWindow();

    db::Database *database = dataModule().Database1;
    database->CloseDataSets();
    database->Close();
    database->setHandle(handle);

    const QString params = LeParametrosSessao();

    database->setHandle(nullptr);
    database->Params().setText(params);
    database->setHandle(handle);

    bool isNumber = false;
    const int language = database->Params().Values(QStringLiteral("LANGUAGE")).toInt(&isNumber);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(isNumber ? language : 1);
    armTeardown();
}

void showReport(bool modal)
{
    ensureLoaded();
    dataModule();
    // The application object owns the window: a modeless one goes with it at unload at the latest.
    F_RFluxoCaixaDiarioRealizado = ui::Application::instance()->CreateForm<TF_RFluxoCaixaDiarioRealizado>();
    F_RFluxoCaixaDiarioRealizado->Exibe(modal);
    armTeardown();
}

void libExit()
{
    std::lock_guard lock(loadMutex);
    // Nothing was made when the load step never ran or refused the host (its application object is
    // not a QApplication): there is nothing to release.
    if (!state.loaded)
        return;
    requireHostThread();
    if (state.released)
        return;
    // Modeless windows stay until the library is unloaded; their failures get the default box.
    removeErrorWindow();
    forEachSharedObject([](auto object) { object.destroy(); });
    state.released = true;
    armTeardown();
}

void unload()
{
    if (!state.loaded)
        return;
    state.loaded = false;
    // Widgets can only be destroyed while a Qt application object exists; when the host already
    // destroyed its own, what is left can no longer be torn down safely and is left alone.
    if (QCoreApplication::instance()) {
        removeErrorWindow();
        if (!state.released)
            forEachSharedObject([](auto object) { object.destroy(); });
        // The application object goes with everything it owns (modeless windows among them).
        delete ui::Application::instance();
    }
    state.released = false;
    db::setDefaultDriver(nullptr);
    soap::releaseAll();
    // An application object the library made stays for the rest of the process, and a later load uses
    // it as it would a host's: Qt's widgets do not work under a second application object in one
    // process (its gesture manager keeps a type description of the first one, and the first item view
    // made under the second crashes inside Qt).
    state.ownApplication = nullptr;
}

} // namespace library
