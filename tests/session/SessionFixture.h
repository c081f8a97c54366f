#pragma once
// A suite database in memory, a host session on it and the session data module on top.

#include "HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "session/U_Datamodule_Library.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <memory>

inline QByteArray bitmapBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hostDatabase = std::make_unique<testsupport::HostDatabase>();
        database = hostDatabase->database;
        password = hostDatabase->password;
        host = &hostDatabase->session();
        rolePassword = testsupport::throwawayPassword();
        database->setRolePassword(QStringLiteral("ZELTO_USER"), rolePassword);
        qputenv("RFLUXOCAIXA_ROLE_PASSWORD", rolePassword.toUtf8());
        qputenv("RFLUXOCAIXA_SETTINGS", "/nonexistent/deployment.ini");
        db::setDefaultDriver(std::make_shared<db::SuiteDbDriver>(database));
        module = std::make_unique<TDataModule_Library>();
        DataModule_Library = module.get();
    }

    void TearDown() override
    {
        DataModule_Library = nullptr;
        module.reset();
        db::setDefaultDriver(nullptr);
        qunsetenv("RFLUXOCAIXA_ROLE_PASSWORD");
    }

    /// Shares the host's session, as DBSync does.
    void attachHost() { module->Database1->setHandle(host->handle()); }

    /// Lets Database1 log in by itself as the host's user with these extra parameters.
    void ownLogin(const QStringList &extra)
    {
        QStringList params{QStringLiteral("USER NAME=HOST"), QStringLiteral("PASSWORD=") + password};
        module->Database1->Params().Assign(params + extra);
    }

    /// The library's own session when Database1 logged in by itself.
    suitedb::Session *ownSession() const { return suitedb::Session::fromHandle(module->Database1->Handle()); }

    void addCompany(int code, const QString &name, const QVariant &logo = QVariant())
    {
        host->execute(
            QStringLiteral("insert into zelto_fis.empresa (codigo_empresa, razao_social, logotipo) "
                           "values (:c, :r, :l)"),
            {{QStringLiteral("c"), code}, {QStringLiteral("r"), name}, {QStringLiteral("l"), logo}});
    }

    std::shared_ptr<suitedb::Database> database;
    QString password;
    QString rolePassword;
    std::unique_ptr<testsupport::HostDatabase> hostDatabase;
    /// The host's session (owned by hostDatabase).
    suitedb::Session *host = nullptr;
    std::unique_ptr<TDataModule_Library> module;
};
