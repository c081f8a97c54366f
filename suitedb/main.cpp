// suitedb: creates suite databases, loads demo data and runs Oracle-dialect statements.

#include "suitedb/DemoData.h"
#include "suitedb/Session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace suitedb;

namespace {

// Gives the commands one shared, buffered text stream on standard output, built on the first call.
// A command that prints must flush it before it returns, as summary, query and exec do. Errors go
// through fail to standard error, so they never mix with the CSV.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Reports one line and flushes it at once, but does not end the program: the caller must still
// return the exit status itself.
void fail(const QString &msg)
{
    QTextStream err(stderr);
    err << "suitedb: " << msg << Qt::endl;
}

// Turns one value into a CSV field, for result cells and column names alike. A null becomes an
// empty field, so in the output it looks the same as an empty string.
QString csvField(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    QString s;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A value at exactly midnight is written as a plain date: 2024-03-05 00:00:00 gives
        // 2024-03-05, while 2024-03-05 08:30:00 keeps its time. One column can therefore show both
        // forms.
        s = dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                     : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    }
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, not
        // 0.30000000000000004. From 1e15 upwards the 'g' format switches to an exponent, as in
        // 1e+15.
        s = QString::number(v.toDouble(), 'g', 15);
        break;
    case QMetaType::QByteArray:
        s = QString::fromLatin1(v.toByteArray().toHex());
        break;
    default:
        s = v.toString();
    }
    // A separator, quote or line break inside the value would break the row apart, so such a field
    // is put in quotes.
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
        s.contains(QLatin1Char('\r'))) {
        // Inner quotes must be doubled before the outer pair is added, or the outer pair would be
        // doubled too. The value a"b,c becomes "a""b,c".
        s.replace(QLatin1Char('"'), QLatin1String("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

// name=value:type with type string, int, float, date (YYYY-MM-DD) or datetime.
QPair<QString, QVariant> parseParam(const QString &argument)
{
    // The first '=' ends the name, so the value may hold more of them: x=a=b gives x the value
    // a=b. A missing '=' (-1) and an empty name (0) are both rejected.
    const int eq = int(argument.indexOf(QLatin1Char('=')));
    if (eq <= 0)
        throw Error(20003, QStringLiteral("bad --param '%1' (expected name=value:type)").arg(argument));
    const QString name = argument.left(eq);
    QString rest = argument.mid(eq + 1);
    // The last colon is the one that may start the type, since times hold colons themselves:
    // t=2024-01-02 10:30:00:datetime splits before datetime.
    const int colon = int(rest.lastIndexOf(QLatin1Char(':')));
    QString type = QStringLiteral("string");
    static const QStringList types = {QStringLiteral("string"), QStringLiteral("int"),
                                      QStringLiteral("float"), QStringLiteral("date"),
                                      QStringLiteral("datetime")};
    // A suffix counts as a type only when it is one of the known words. In t=10:30 the 30 is not,
    // so the whole 10:30 stays a string. A string that itself ends in :int needs an explicit
    // :string after it.
    if (colon >= 0 && types.contains(rest.mid(colon + 1))) {
        type = rest.mid(colon + 1);
        rest = rest.left(colon);
    }
    // Stays true for a string, which cannot fail; the other branches set it, and the single check
    // after them reports a bad value with its type.
    bool ok = true;
    QVariant v;
    if (type == QLatin1String("string")) {
        v = rest;
    } else if (type == QLatin1String("int")) {
        v = rest.toLongLong(&ok);
    } else if (type == QLatin1String("float")) {
        v = rest.toDouble(&ok);
    } else if (type == QLatin1String("date")) {
        const QDate d = QDate::fromString(rest, QStringLiteral("yyyy-MM-dd"));
        ok = d.isValid();
        v = d;
    } else {
        // Accepts a space between date and time first, then the ISO form with a T. Seconds are
        // required in both.
        QDateTime dt = QDateTime::fromString(rest, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(rest, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        ok = dt.isValid();
        v = dt;
    }
    if (!ok)
        throw Error(20003, QStringLiteral("bad %1 value in --param '%2'").arg(type, argument));
    return {name, v};
}

} // namespace

// Exit status: 0 on success, 1 when an Error was thrown, 2 when the command line or the input
// cannot be used. Options are checked first, then the command picks its branch.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("suitedb"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The suite database stand-in.\n\n"
        "Commands:\n"
        "  create   --db DIR                       create an empty database\n"
        "  demo     --db DIR [--scale S] [--seed N] [--until dd/mm/yyyy]\n"
        "                                          create a database with demo data ending on\n"
        "                                          that day (default: today)\n"
        "  summary  --db DIR                       row counts per table\n"
        "  query    --db DIR [--user U] [--param name=value:type]... [FILE]\n"
        "                                          run a query, print CSV\n"
        "  exec     --db DIR [--user U] [--param ...] [FILE]\n"
        "                                          run DML or a BEGIN ... END; block\n\n"
        "Without --user, query and exec log in as the database's administrative user; passwords\n"
        "come from SUITEDB_PASSWORD (for --user) or the database's settings file (each user's own)."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("create, demo, summary, query or exec"));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("statement file (default: standard input)"),
                                 QStringLiteral("[FILE]"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("database folder"),
                                   QStringLiteral("DIR"));
    const QCommandLineOption scaleOpt(QStringLiteral("scale"),
                                      QStringLiteral("demo size: small, medium or large"),
                                      QStringLiteral("S"), QStringLiteral("small"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("demo random seed"),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption userOpt(QStringLiteral("user"),
                                     QStringLiteral("database user (password from SUITEDB_PASSWORD)"),
                                     QStringLiteral("U"));
    const QCommandLineOption paramOpt(QStringLiteral("param"),
                                      QStringLiteral("bound value name=value:type (string, int, float, "
                                                     "date YYYY-MM-DD, datetime)"),
                                      QStringLiteral("P"));
    const QCommandLineOption untilOpt(
        QStringLiteral("until"), QStringLiteral("last day of the demo data, dd/mm/yyyy (default: today)"),
        QStringLiteral("D"));
    parser.addOptions({dbOpt, scaleOpt, seedOpt, userOpt, paramOpt, untilOpt});
    // Handles --help and unknown options by ending the process itself, so the code below runs only
    // after a successful parse.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        fail(QStringLiteral("no command given (see --help)"));
        return 2;
    }
    const QString command = args[0];
    if (!parser.isSet(dbOpt)) {
        fail(QStringLiteral("--db DIR is required"));
        return 2;
    }
    const QString folder = parser.value(dbOpt);
    try {
        if (command == QLatin1String("create")) {
            Database::create(folder);
            return 0;
        }
        if (command == QLatin1String("demo")) {
            bool ok = false;
            // The conversion fails for text, negative numbers and values above 4294967295, so
            // these are refused rather than wrapped.
            const quint32 seed = parser.value(seedOpt).toUInt(&ok);
            if (!ok) {
                fail(QStringLiteral("--seed must be a whole number"));
                return 2;
            }
            QDate until = QDate::currentDate();
            if (parser.isSet(untilOpt)) {
                until = QDate::fromString(parser.value(untilOpt), QStringLiteral("dd/MM/yyyy"));
                // An impossible day such as 31/02/2024 gives an invalid date and is caught here
                // too.
                if (!until.isValid()) {
                    fail(QStringLiteral("--until must be a date dd/mm/yyyy"));
                    return 2;
                }
            }
            const QString scale = parser.value(scaleOpt);
            checkDemoScale(scale); // before anything is created
            // The loader runs as a callback on the database being created. It captures scale, seed
            // and until by reference, so it must not outlive this block.
            Database::create(folder, [&](Database &db) { loadDemoData(db, scale, seed, until); });
            return 0;
        }
        if (command == QLatin1String("summary")) {
            auto db = Database::open(folder);
            for (const auto &[table, rows] : db->tableRowCounts())
                out() << table << ',' << rows << '\n';
            out().flush();
            return 0;
        }
        if (command == QLatin1String("query") || command == QLatin1String("exec")) {
            QString text;
            if (args.size() > 1) {
                QFile f(args[1]);
                if (!f.open(QIODevice::ReadOnly)) {
                    fail(QStringLiteral("cannot read %1").arg(args[1]));
                    return 2;
                }
                text = QString::fromUtf8(f.readAll());
            } else {
                QFile in;
                // Standard input is read through a QFile as well, so both sources deliver raw
                // bytes that are decoded as UTF-8, whatever the locale.
                if (!in.open(stdin, QIODevice::ReadOnly)) {
                    fail(QStringLiteral("cannot read standard input"));
                    return 2;
                }
                text = QString::fromUtf8(in.readAll());
            }
            // Parameters are parsed before the database is opened, so a malformed one ends the
            // command with status 1 before any login.
            Params params;
            for (const auto &p : parser.values(paramOpt))
                params.append(parseParam(p));
            auto db = Database::open(folder);
            QString user = parser.value(userOpt);
            QString password;
            if (user.isEmpty()) {
                user = db->setting(QStringLiteral("admin_user"));
                password = db->setting(QStringLiteral("admin_password"));
            } else {
                // A variable that is set wins even when it is empty; the stored password is used
                // only when it is not set at all.
                password = qEnvironmentVariableIsSet("SUITEDB_PASSWORD")
                               ? qEnvironmentVariable("SUITEDB_PASSWORD")
                               : db->userPassword(user);
            }
            auto session = Session::login(db, user, password);
            QString statement = text.trimmed();
            // A file may end a lone query with ';' or '/', as SQL*Plus scripts do. Only a '/' alone
            // on the last line ends it: one that closes a comment belongs to the statement.
            const int lastBreak = int(statement.lastIndexOf(QLatin1Char('\n')));
            // With no line break lastBreak is -1, so the whole statement is compared. For "SELECT
            // 1 FROM dual" followed by a line "/", the break is at 18: the text from 19 on is "/",
            // and the first 19 characters are kept and trimmed. A trailing ';' is left in place
            // here.
            if (statement.mid(lastBreak + 1).trimmed() == QLatin1String("/"))
                statement = statement.left(lastBreak + 1).trimmed();
            // Each command runs only its own kind, so that a query can never change data.
            const bool isQuery = session->isQuery(statement);
            // Both kind checks come before execute, so a refused statement has had no effect.
            if (command == QLatin1String("query") && !isQuery) {
                fail(QStringLiteral(
                    "query runs only queries; this statement changes data or runs a command (use exec)"));
                return 2;
            }
            if (command == QLatin1String("exec") && isQuery) {
                fail(QStringLiteral("exec does not run queries (use query to see their rows)"));
                return 2;
            }
            // Runs before anything is printed: if it throws, standard output stays empty, without
            // even a header.
            const Result r = session->execute(statement, params);
            if (command == QLatin1String("query")) {
                QStringList header;
                for (const auto &c : r.columns)
                    header << csvField(c.name);
                out() << header.join(QLatin1Char(',')) << '\n';
                for (const auto &row : r.rows) {
                    QStringList fields;
                    for (const auto &v : row)
                        fields << csvField(v);
                    out() << fields.join(QLatin1Char(',')) << '\n';
                }
            } else {
                out() << r.rowsAffected << " row(s) affected\n";
            }
            out().flush();
            return 0;
        }
        // Reached only when --db was given; without it, an unknown command gets the message about
        // the missing option instead.
        fail(QStringLiteral("unknown command '%1' (see --help)").arg(command));
        return 2;
    } catch (const Error &e) {
        // Errors from parameters, database, login and statement all end here as one line on
        // standard error.
        fail(QString::fromUtf8(e.what()));
        return 1;
    }
}
