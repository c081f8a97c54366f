#pragma once
// Base of the tests that run the library's report code in process: a fresh in-memory suite database
// with a HOST user, the role password the library reads, no deployment settings file, the database
// layer's default driver on that database, and the library's data module on HOST's session. Errors
// the application object reports are collected in `messages`.

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/ui/Application.h"
#include "session/U_Datamodule_Library.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class LibrarySessionTest : public ::testing::Test
{
protected:
    /// A password made for one test's database.
    static QString freshPassword()
    {
        QString word = QStringLiteral("P");
        for (int i = 0; i < 15; ++i)
            word += QChar(QLatin1Char(char('a' + QRandomGenerator::global()->bounded(26))));
        return word;
    }

    /// Creates the database and the session; call first in SetUp.
    void openLibrarySession()
    {
        database = suitedb::Database::createInMemory();
        const QString password = freshPassword(), rolePassword = freshPassword();
        database->addUser(QStringLiteral("HOST"), password, true);
        database->setRolePassword(QStringLiteral("ZELTO_USER"), rolePassword);
        qputenv("RFLUXOCAIXA_ROLE_PASSWORD", rolePassword.toUtf8());
        qputenv("RFLUXOCAIXA_SETTINGS", "/nonexistent/deployment.ini");
        host = suitedb::Session::login(database, QStringLiteral("HOST"), password);
        db::setDefaultDriver(std::make_shared<db::SuiteDbDriver>(database));
        module = std::make_unique<TDataModule_Library>();
        DataModule_Library = module.get();
        module->Database1->setHandle(host->handle());
        ui::Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { messages << QString::fromUtf8(e.what()); });
    }

    /// Undoes openLibrarySession; call last in TearDown.
    void closeLibrarySession()
    {
        ui::Application::instance()->setOnException({});
        DataModule_Library = nullptr;
        module.reset();
        db::setDefaultDriver(nullptr);
        qunsetenv("RFLUXOCAIXA_ROLE_PASSWORD");
    }

    std::shared_ptr<suitedb::Database> database;
    std::unique_ptr<suitedb::Session> host;
    std::unique_ptr<TDataModule_Library> module;
    QStringList messages;
};

} // namespace testsupport
