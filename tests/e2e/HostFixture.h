#pragma once
// A host as the suite writes one: its own database session, the session rows, and the library loaded
// with dlopen and driven only through its three exports.

#include "HostDatabase.h"
#include "host/HostSession.h"
#include "host/PluginLibrary.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <gtest/gtest.h>
#include <memory>

class HostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rfc::test::HostDatabase made;
        database = made.database;
        session = std::move(made.host);
    }

    std::unique_ptr<rfc::host::PluginLibrary> load()
    {
        return std::make_unique<rfc::host::PluginLibrary>(QStringLiteral(RFC_LIBRARY_PATH));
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

    std::shared_ptr<suitedb::Database> database;
    std::unique_ptr<rfc::host::HostSession> session;
};
