/*
 * Sets up the session objects that the library shares and prepares each new database connection.
 * The constructor creates the language dispatcher, the connection and the styles as children; the
 * translation file is loaded later, by the creation handler. When Database1 connects, its callback
 * enables the role, applies the language settings and sets the company, in that order on one
 * query, and a failing step ends the sequence with an exception. Deployment settings are read for
 * the parameter list and again at connect time.
 */
#include "session/U_Datamodule_Library.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/lang/Dispatcher.h"
#include "session/DeploymentSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

// Neither the constructor nor the destructor writes this pointer, so whoever creates or destroys
// the module must keep it up to date.
TDataModule_Library *DataModule_Library = nullptr;

namespace {

const QString alias = QStringLiteral("Data_Base");
const QString setEmpresaBlock = QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;");

// A role password goes into the statement text (SET ROLE cannot bind it), so it must be a plain
// password word that cannot end the statement or add to it.
void checkRolePassword(const QString &password)
{
    // The first character must be a letter, so an empty setting is refused as well.
    static const QRegularExpression plainWord(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    if (!plainWord.match(password).hasMatch())
        throw db::EDatabaseError(QStringLiteral(
            "The role password setting (RFLUXOCAIXA_ROLE_PASSWORD) is missing or holds characters "
            "other than letters, digits, _, $ and #."));
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule_Library"));

    siLangDispatcher_Main = new lang::Dispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->setActiveLanguage(1);
    lang::Dispatcher::setMain(siLangDispatcher_Main);

    Database1 = new db::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setDatabaseName(alias);
    Database1->DriverName = QStringLiteral("ORACLE");
    Database1->LoginPrompt = false;
    Database1->SessionName = QStringLiteral("Default");
    Database1->Params().Assign(designTimeParams());
    // The constructor does not open the connection, so the handler is in place before the first
    // connect.
    Database1->AfterConnect = [this](QObject *sender) { Database1AfterConnect(sender); };

    Main_StyleRepository = new session::TcxStyleRepository(this);
}

TDataModule_Library::~TDataModule_Library()
{
    // Another dispatcher may have become the main one meanwhile; only this module's own is
    // withdrawn, before it is destroyed as a child.
    if (lang::Dispatcher::main() == siLangDispatcher_Main)
        lang::Dispatcher::setMain(nullptr);
    // Destroying an attached connection drops the handle; the host's session stays open.
    delete Database1;
    Database1 = nullptr;
}

void TDataModule_Library::AfterConstruction()
{
    DataModuleCreate(this);
}

QStringList TDataModule_Library::designTimeParams()
{
    const session::DeploymentSettings s = session::DeploymentSettings::load();
    return {
        QStringLiteral("SERVER NAME=") + s.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + s.userName,
        QStringLiteral("PASSWORD=") + s.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::localizerFilePath()
{
    // The folder of the program that loaded the library, not the library's own folder.
    QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // Without an application object the folder comes from the link /proc/self/exe, which Linux
    // points at the running program.
    if (folder.isEmpty())
        folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return QDir(folder).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate(QObject * /*Sender*/)
{
    loadLocalizer(localizerFilePath());
}

void TDataModule_Library::loadLocalizer(const QString &path)
{
    // Without the file the grid pack keeps its built-in texts.
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer.LoadFromFile(path);
    // Must follow the load, because the index is clamped to the languages present: on an empty
    // list 1 would become 0. A file with a single language ends at index 0 too.
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(QObject *Sender)
{
    auto *connection = qobject_cast<db::Database *>(Sender);
    db::Query q;
    q.setDatabaseName(alias);

    const QString rolePassword = session::DeploymentSettings::load().rolePassword;
    checkRolePassword(rolePassword);
    q.SQL().Assign({QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY ") + rolePassword});
    try {
        q.ExecSQL();
    } catch (const db::EDatabaseError &e) {
        // The error may quote the statement; the password never leaves in an error text.
        QString message = e.message();
        // The check above guarantees a non-empty password; replacing an empty string would scatter
        // asterisks between all the characters. The error code is passed on unchanged.
        message.replace(rolePassword, QStringLiteral("********"));
        throw db::EDatabaseError(message, e.errorCode());
    }

    q.SQL().Assign({QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;")});
    q.ExecSQL();

    q.SQL().Assign({setEmpresaBlock});
    const QString company =
        connection ? connection->Params().Values(QStringLiteral("DEFAULT COMPANY")) : QString();
    // A sender that is not a db::Database, or text that parseFloat gives no number for, ends as
    // company 1.
    q.ParamByName(QStringLiteral("empresa")).setAsFloat(db::parseFloat(company).value_or(1.0));
    q.ExecSQL();
}

// Runs the same block as the connect handler, so a company set here replaces the default chosen at
// connect time; a new connect applies the default again.
void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query q;
    q.setDatabaseName(alias);
    q.SQL().Assign({setEmpresaBlock});
    q.ParamByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.ExecSQL();
}

QStringList TDataModule_Library::sessionParameters() const
{
    QStringList lines = Database1->Params().lines();
    // Masks a copy, not the connection's own list. The name is compared without regard to case or
    // surrounding blanks, so "Password =abc" becomes "Password =****".
    for (QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            line = line.left(eq + 1) + QStringLiteral("****");
    }
    return lines;
}

int TDataModule_Library::activeLanguage() const
{
    return siLangDispatcher_Main->ActiveLanguage();
}
