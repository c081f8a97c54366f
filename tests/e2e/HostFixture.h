#pragma once
// A host as the suite writes one: its own database session, the session rows, and the library loaded
// with dlopen and driven only through its three exports.

#include "HostDatabase.h"
#include "host/HostSession.h"
#include "host/PluginLibrary.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class HostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::HostDatabase made;
        database = made.database;
        session = std::move(made.host);
    }

    std::unique_ptr<host::PluginLibrary> load()
    {
        return std::make_unique<host::PluginLibrary>(QStringLiteral(RFC_LIBRARY_PATH));
    }

    void writeRow(const QString &name, const QString &value, int order)
    {
        session->session().execute(
            QStringLiteral("insert into zelto.zelto_session (name, c_value, n_value) values (:n, :c, :o)"),
            {{QStringLiteral("n"), name}, {QStringLiteral("c"), value}, {QStringLiteral("o"), order}});
    }

    QStringList sessionRows()
    {
        QStringList names;
        const auto result = session->session().execute(
            QStringLiteral("select name from zelto.zelto_session order by n_value"));
        for (const auto &row : result.rows)
            names << row.value(0).toString();
        return names;
    }

    /// An object of the loaded library found by name below the process's top-level widgets (the
    /// library's shared objects live under its hidden application window).
    static QObject *libraryObject(const QString &name)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (QObject *found = top->findChild<QObject *>(name))
                return found;
        return nullptr;
    }

    std::shared_ptr<suitedb::Database> database;
    std::unique_ptr<host::HostSession> session;
};
