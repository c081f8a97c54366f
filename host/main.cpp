// rfc-host: a small program that plays the suite's host for the report library. It opens a suite
// database (creating it with demo data on first run), logs in, leaves the session rows for the
// library, loads librfluxocaixa.so, hands its session over and offers the report from its menu.

#include "host/HostSession.h"
#include "host/PasswordPrompt.h"
#include "host/PluginLibrary.h"
#include "host/ReportBatch.h"
#include "suitedb/Session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTextStream>
#include <cstdlib>
#include <limits>
#include <memory>

#ifndef RFC_LIBRARY_FROM_BINDIR
// A build may name another folder, as a string literal relative to the program's own:
// defaultLibraryPath joins it with its neighbours at compile time, which gives
// "/../lib/librfluxocaixa.so" by default.
#define RFC_LIBRARY_FROM_BINDIR "../lib"
#endif

namespace {

QTextStream out(stdout);

// Filled by parseOptions before the database is opened, and only read by main. parseOptions
// assigns each field, so the defaults a user meets are those of the command-line options, not the
// ones written here.
struct Options
{
    QString database;
    QString user;
    int language = 1;
    int company = 1;
    QString library;
    bool batch = false;
    QString locale;
    host::BatchRequest report;
};

// Has to be asked before main sets QT_QPA_PLATFORM, since the answer would be false afterwards. A
// variable set to nothing counts as missing. One filled variable is enough: DISPLAY=:0 alone gives
// false, and so does a platform the user chose, even offscreen.
bool headless()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString defaultLibraryPath()
{
    // Beside the program, in the installed library folder, or in the build tree's library folder;
    // all relative to the program, so an installed host never reaches into a build tree.
    const QString dir = QCoreApplication::applicationDirPath();
    // For a program in /opt/demo/bin the default order is /opt/demo/bin itself, then
    // /opt/demo/bin/../lib, then /opt/demo/bin/../library. The first file that exists wins, so a
    // copy beside the program hides an installed one.
    const QString candidates[] = {dir + QStringLiteral("/librfluxocaixa.so"),
                                  dir + QStringLiteral("/" RFC_LIBRARY_FROM_BINDIR "/librfluxocaixa.so"),
                                  dir + QStringLiteral("/../library/librfluxocaixa.so")};
    for (const QString &candidate : candidates)
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    // Nothing was found: the installed path is still returned, so loading is attempted under a
    // definite name.
    return candidates[1];
}

// Returns only with options that passed the checks: help, an unknown option, a number out of range
// or bad report options end the process here, before a database is opened or created. The
// application object must already exist, for the parser and for defaultLibraryPath.
Options parseOptions(const QApplication &app, bool forcedBatch)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Demo host of the daily realized cash-flow report library."));
    parser.addHelpOption();
    const QCommandLineOption db(
        {QStringLiteral("d"), QStringLiteral("db")},
        QStringLiteral("Suite database folder (created with demo data when missing)."),
        QStringLiteral("folder"), QStringLiteral("demo-db"));
    const QCommandLineOption user({QStringLiteral("u"), QStringLiteral("user")},
                                  QStringLiteral("Database user (default: the database's administrative "
                                                 "user; the password comes from RFC_HOST_PASSWORD, else "
                                                 "the database's settings, else it is asked for at the "
                                                 "terminal)."),
                                  QStringLiteral("name"));
    const QCommandLineOption language(
        {QStringLiteral("l"), QStringLiteral("language")},
        QStringLiteral("Interface language: 1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("n"),
        QStringLiteral("1"));
    const QCommandLineOption company({QStringLiteral("c"), QStringLiteral("company")},
                                     QStringLiteral("Default company code."), QStringLiteral("code"),
                                     QStringLiteral("1"));
    const QCommandLineOption library(QStringLiteral("library"), QStringLiteral("Path of librfluxocaixa.so."),
                                     QStringLiteral("path"));
    const QCommandLineOption batch(QStringLiteral("batch"),
                                   QStringLiteral("No window: hand the session over, report what happened, "
                                                  "release and exit (the default without a display)."));
    const QCommandLineOption locale(QStringLiteral("locale"),
                                    QStringLiteral("Workstation format settings (numbers, dates) the "
                                                   "library runs with; the suite's are pt_BR."),
                                    QStringLiteral("name"), QStringLiteral("pt_BR"));
    parser.addOptions({db, user, language, company, library, batch, locale});
    // The report options must be registered before process runs, or the parser would refuse them
    // as unknown.
    host::addBatchOptions(parser);
    parser.process(app);

    // A value that is no whole number in range is refused, naming the option, as the parser
    // refuses an unknown option.
    auto wholeNumber = [&](const QCommandLineOption &option, int low, int high, const QString &expected) {
        const QString text = parser.value(option);
        bool ok = false;
        // toInt clears ok for empty text, for text such as 2x and for a number too big for an int,
        // so 99999999999 is refused even for the company, whose limits are the full int range.
        // Blanks around the number are accepted.
        const int value = text.trimmed().toInt(&ok);
        if (!ok || value < low || value > high) {
            QTextStream(stderr) << QStringLiteral("rfc-host: --%1 must be %2, not '%3'")
                                       .arg(option.names().constLast(), expected, text)
                                << Qt::endl;
            ::exit(EXIT_FAILURE);
        }
        return value;
    };
    Options o;
    o.database = QDir(parser.value(db)).absolutePath();
    o.user = parser.value(user);
    o.language = wholeNumber(language, 1, 3, QStringLiteral("1 (Portuguese), 2 (Spanish) or 3 (English)"));
    o.company = wholeNumber(company, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                            QStringLiteral("a whole number (a company code; 0 for all companies)"));
    o.library = parser.isSet(library) ? parser.value(library) : defaultLibraryPath();
    o.batch = forcedBatch || parser.isSet(batch);
    o.locale = parser.value(locale);
    QString problem;
    // Checked in window mode too, so a wrong report option stops the host even when no batch would
    // run. The exit status is then 2, against EXIT_FAILURE for a wrong number.
    const auto report = host::readBatchOptions(parser, &problem);
    if (!report) {
        QTextStream(stderr) << QStringLiteral("rfc-host: ") << problem << Qt::endl;
        std::exit(2);
    }
    o.report = *report;
    return o;
}

/// Runs one call into the library; a failure is reported (box or console) instead of ending the host.
template <class Fn> bool guarded(const QString &what, Fn &&fn, QWidget *parent, bool batch)
{
    // Only exceptions derived from std::exception become a message, which matches what the
    // library's exports promise to throw. The report actions in the menu rely on this, since an
    // exception must not travel through Qt's event loop.
    try {
        fn();
        out << what << QStringLiteral(": done") << Qt::endl;
        return true;
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        out << what << QStringLiteral(": failed: ") << message << Qt::endl;
        // A message box waits for a click, so a batch run gets the console line alone.
        if (!batch)
            QMessageBox::critical(parent, what, message);
        return false;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so both the display test and
    // the offscreen setting must come before it.
    const bool forcedBatch = headless();
    if (forcedBatch)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rfc-host"));
    const Options options = parseOptions(app, forcedBatch);
    // The suite's workstations use Brazilian settings (decimal comma, dd/mm/yyyy): numbers and dates
    // the library writes as text must read back under the session's settings.
    QLocale::setDefault(QLocale(options.locale));

    try {
        bool created = false;
        auto database = host::HostSession::openOrCreate(options.database, &created);
        out << (created ? QStringLiteral("database created with demo data: ")
                        : QStringLiteral("database opened: "))
            << options.database << Qt::endl;
        // A user whose password is neither in the environment nor kept in the settings is asked for
        // it at the terminal; the answer is never shown, logged or kept.
        host::HostSession session(database, options.user, qEnvironmentVariable("RFC_HOST_PASSWORD"),
                                  [](const QString &user) {
                                      return host::readPasswordFromTerminal(
                                          QStringLiteral("Password for database user %1: ").arg(user));
                                  });
        out << QStringLiteral("logged in as ") << session.user() << Qt::endl;
        // A suite host sets its session up before handing it over: role, language settings, company.
        session.prepareForSuite(options.company);
        out << QStringLiteral("session set up: role ZELTO_USER, national-language settings, company ")
            << options.company << Qt::endl;

        auto parameters = host::defaultSessionParameters(options.language, options.company, options.database,
                                                         session.user());
        // Goes before each DBSync, the first one and the menu's, because the library takes its
        // language and other parameters from these rows during that call.
        auto handOver = [&] {
            session.writeSessionRows(parameters);
            out << QStringLiteral("session rows written:");
            for (const auto &[name, value] : parameters)
                out << QStringLiteral(" ") << name << QStringLiteral("=") << value << QStringLiteral(";");
            out << Qt::endl;
        };

        // Declared after the session, so that an early return or an exception destroys the library
        // before the session whose handle it was given. The pointer lets the normal path do the
        // same sooner, through reset.
        auto library = std::make_unique<host::PluginLibrary>(options.library);
        out << QStringLiteral("library loaded: ") << library->path() << Qt::endl;
        handOver();
        // Without a successful first DBSync no report is offered: the host ends with status 1, and
        // the library and then the session are destroyed on the way out.
        if (!guarded(
                QStringLiteral("DBSync"), [&] { library->DBSync(session.handle()); }, nullptr, options.batch))
            return 1;
        // Only % is a wildcard in this LIKE pattern; the asterisks are literal characters, so
        // names starting with *BDE* are counted.
        const auto left = session.session().execute(
            QStringLiteral("select count(*) from zelto.zelto_session where name like '*BDE*%'"));
        out << QStringLiteral("session rows left after DBSync: ") << left.rows.value(0).value(0).toString()
            << Qt::endl;

        int status = 0;
        if (options.batch) {
            status = host::runReportBatch(*library, options.report);
        } else {
            // The window lives only in this branch: it is destroyed before LibExit and the
            // unloading below, while everything its actions capture by reference still exists.
            QMainWindow window;
            window.setWindowTitle(QStringLiteral("rfc-host — %1").arg(session.user()));
            QMenu *reports = window.menuBar()->addMenu(QStringLiteral("&Relatórios"));
            reports->addAction(QStringLiteral("Fluxo de Caixa Realizado (&modal)"), [&] {
                guarded(
                    QStringLiteral("Ex_RFluxoCaixaDiarioRealizado (modal)"),
                    [&] { library->Ex_RFluxoCaixaDiarioRealizado(true); }, &window, false);
            });
            // This call returns with the report still open, so the "done" line means shown,
            // whereas the modal entry prints it after the window closes.
            reports->addAction(QStringLiteral("Fluxo de Caixa Realizado (&não modal)"), [&] {
                guarded(
                    QStringLiteral("Ex_RFluxoCaixaDiarioRealizado (modeless)"),
                    [&] { library->Ex_RFluxoCaixaDiarioRealizado(false); }, &window, false);
            });
            QMenu *sessionMenu = window.menuBar()->addMenu(QStringLiteral("&Sessão"));
            sessionMenu->addAction(QStringLiteral("&Sincronizar novamente"), [&] {
                handOver();
                guarded(
                    QStringLiteral("DBSync"), [&] { library->DBSync(session.handle()); }, &window, false);
            });
            sessionMenu->addSeparator();
            sessionMenu->addAction(QStringLiteral("Sai&r"), &window, &QWidget::close);
            window.statusBar()->showMessage(QStringLiteral("%1 — %2").arg(options.database, session.user()));
            window.resize(640, 360);
            window.show();
            status = app.exec();
        }

        // Runs in both modes and passes true for batch, because no window is left to own a box. A
        // failure is only printed: the status found above is still returned.
        guarded(
            QStringLiteral("LibExit"), [&] { library->LibExit(); }, nullptr, true);
        library.reset();
        out << QStringLiteral("library unloaded") << Qt::endl;
        // The host's session outlives the library.
        const auto check = session.session().execute(QStringLiteral("select user from dual"));
        out << QStringLiteral("host session still open as ") << check.rows.value(0).value(0).toString()
            << Qt::endl;
        return status;
    } catch (const std::exception &e) {
        // Reached by failures outside guarded, such as opening the database, logging in or loading
        // the library. The locals of the try block are already destroyed here, in reverse order of
        // their creation.
        out << QStringLiteral("rfc-host: ") << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
