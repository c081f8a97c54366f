#pragma once
// A suite database in memory with a host's own session on it, opened the way the demo host opens its
// session, for tests that hand a session to the library or run statements as a host user.

#include "host/HostSession.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QRandomGenerator>
#include <QString>
#include <memory>

namespace testsupport {

/// A throwaway password for a database made for one test.
inline QString throwawayPassword()
{
    QString word = QStringLiteral("T");
    for (int i = 0; i < 15; ++i)
        word += QChar(QLatin1Char(char('a' + QRandomGenerator::global()->bounded(26))));
    return word;
}

/// An in-memory suite database, one user and the host's session logged in as that user.
struct HostDatabase
{
    explicit HostDatabase(const QString &user = QStringLiteral("HOST"), bool administrator = true)
        : database(suitedb::Database::createInMemory()), user(user), password(throwawayPassword())
    {
        database->addUser(user, password, administrator);
        host = std::make_unique<host::HostSession>(database, user, password);
    }

    /// The host's suite session (statements, handle, current company).
    suitedb::Session &session() const { return host->session(); }

    std::shared_ptr<suitedb::Database> database;
    QString user;
    QString password;
    std::unique_ptr<host::HostSession> host;
};

} // namespace testsupport
