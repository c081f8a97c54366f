// rfc-export: runs the statement on standard input against a suite database and writes its rows
// into a workbook with the report window's exportar_excel2, as the "Exportar" dialog does.

#include "forms/C_Print_Form5.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "suitedb/Database.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>
#include <memory>

namespace {

// The exit statuses; the help text in main states the same numbers, so both must change together.
constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
constexpr int kBadInput = 2;

QTextStream &out()
{
    // One stream for the whole run, created on first use, so that all output shares a buffer and
    // keeps its order.
    static QTextStream stream(stdout);
    return stream;
}

int failInput(const QString &message)
{
    // Returns the status so that main can report and leave in one statement.
    QTextStream(stderr) << "rfc-export: " << message << Qt::endl;
    return kBadInput;
}

// A message box as one line: its title, a tab, its text with the line breaks as blanks.
void printDialog(const ui::DialogRequest &request)
{
    QString text = request.text;
    // The pair is replaced first: "a\r\nb" becomes "a b" with one blank, whereas replacing '\n'
    // first would leave the '\r' behind.
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out() << request.title << '\t' << text << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    // No window is ever shown; the tool runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable must be set
    // before it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rfc-export"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the rows of the statement read from standard input into an Excel 2007 workbook.\n"
        "Exit status: 0 written, 1 not written, 2 bad arguments or a failing statement."));
    parser.addHelpOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Suite database folder."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption xlsxOpt(QStringLiteral("xlsx"), QStringLiteral("Workbook to write."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption answerOpt(QStringLiteral("answer"),
                                       QStringLiteral("Answer to the questions asked: yes or no (default)."),
                                       QStringLiteral("yes|no"), QStringLiteral("no"));
    parser.addOptions({dbOpt, xlsxOpt, answerOpt});
    // parse() leaves errors to this code. process() would end the program itself with status 1,
    // which here means "not written".
    if (!parser.parse(QCoreApplication::arguments()))
        return failInput(parser.errorText());
    // Tested before the required options, so --help works on its own.
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        return kWritten;
    }
    if (!parser.positionalArguments().isEmpty())
        return failInput(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    const QString folder = parser.value(dbOpt);
    const QString target = parser.value(xlsxOpt);
    // Lower case lets "YES" and "No" through the comparison below.
    const QString answer = parser.value(answerOpt).toLower();
    if (folder.isEmpty() || target.isEmpty())
        return failInput(QStringLiteral("--db DIR and --xlsx FILE are required"));
    if (answer != QLatin1String("yes") && answer != QLatin1String("no"))
        return failInput(QStringLiteral("--answer takes yes or no, not '%1'").arg(answer));

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return failInput(QStringLiteral("cannot read standard input"));
    QString statement = QString::fromUtf8(in.readAll()).trimmed();
    // A script may end a lone statement with ';' or '/', as SQL*Plus scripts do.
    if (statement.endsWith(QLatin1Char(';')) || statement.endsWith(QLatin1Char('/')))
        statement.chop(1);
    // Tested after the terminator is removed, so that an input of just ";" is refused too.
    if (statement.trimmed().isEmpty())
        return failInput(QStringLiteral("no statement on standard input"));

    // Both outlive the try block because the export reads the open query later. The query is
    // declared second and is therefore destroyed before its connection.
    db::Database connection;
    db::Query query;
    try {
        auto database = suitedb::Database::open(folder);
        connection.setDatabaseName(QStringLiteral("Data_Base"));
        connection.setDriver(std::make_shared<db::SuiteDbDriver>(database));
        // The login comes from the settings stored in the database folder, so the command line
        // takes none.
        connection.Params().setValue(QStringLiteral("USER NAME"),
                                     database->setting(QStringLiteral("admin_user")));
        connection.Params().setValue(QStringLiteral("PASSWORD"),
                                     database->setting(QStringLiteral("admin_password")));
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.SQL().setText(statement);
        // Opening inside the try block makes a failing statement end with status 2, before any
        // window is created.
        query.Open();
    } catch (const std::exception &e) {
        return failInput(QString::fromUtf8(e.what()));
    }

    // Stands in for the user: each message box is printed, and one with a Yes button gets the
    // --answer choice, others get OK. It is set up before the window and, being destroyed after
    // it, covers the window's whole life.
    ui::ScopedDialogResponder responder([&](const ui::DialogRequest &request) {
        printDialog(request);
        if (request.buttons & ui::mbYes)
            return answer == QLatin1String("yes") ? int(ui::mrYes) : int(ui::mrNo);
        return int(ui::mrOk);
    });
    std::unique_ptr<TF_Print_Form5> window(ui::Application::instance()->CreateForm<TF_Print_Form5>());
    const bool written = window->exportar_excel2(&query, target);
    // A false result, for example after a question answered with no, gives status 1.
    return written ? kWritten : kNotWritten;
}
