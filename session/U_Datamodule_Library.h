#pragma once
// The session data module: the shared connection Database1 (alias Data_Base), the language
// dispatcher, the grid pack's localizer and the grid styles.

#include "session/Localizer.h"
#include "session/StyleRepository.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}
namespace lang {
class Dispatcher;
}

/// The library's single container of shared session objects. One instance, DataModule_Library,
/// lives from the library's load steps until LibExit.
class TDataModule_Library : public QObject
{
    Q_OBJECT
    /// Database1's parameter lines as the last DBSync left them, PASSWORD values masked; read by
    /// hosts and tests through the meta-object.
    Q_PROPERTY(QStringList sessionParameters READ sessionParameters)
    /// The interface language the dispatcher runs in (1 Portuguese, 2 Spanish, 3 English).
    Q_PROPERTY(int activeLanguage READ activeLanguage)
public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    /// Runs the creation handler (called once by the application object's form creation).
    void AfterConstruction();

    lang::Dispatcher *siLangDispatcher_Main = nullptr;
    db::Database *Database1 = nullptr;
    session::TcxLocalizer cxLocalizer;
    session::TcxStyleRepository *Main_StyleRepository = nullptr;

    /// After-connect handler of Database1: enables the role ZELTO_USER, sets the session's national
    /// language parameters and makes the parameter list's DEFAULT COMPANY the session's company.
    void Database1AfterConnect(QObject *Sender);
    /// Creation handler: loads the grid pack's translation file beside the host program when present.
    void DataModuleCreate(QObject *Sender);
    /// Makes codigo_empresa the database session's current company.
    void SetEmpresa(double codigo_empresa);

    /// The design-time parameter list of Database1 (deployment settings filled in).
    static QStringList designTimeParams();
    /// Loads the localizer from `path` and selects its language at index 1; no file, no change.
    void loadLocalizer(const QString &path);
    /// The translation file of the grid pack: "traducaodevexpress.ini" in the host program's folder.
    static QString localizerFilePath();

    QStringList sessionParameters() const;
    int activeLanguage() const;
};

extern TDataModule_Library *DataModule_Library;
