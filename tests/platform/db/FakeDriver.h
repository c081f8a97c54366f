#pragma once
// A scripted driver for the database-access layer's tests: canned results, a log of what ran.

#include "platform/db/Driver.h"

#include <QHash>
#include <QSet>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace fake {

struct Executed
{
    QString sql;
    db::DriverParams params;
    QString session; // which session ran it
};

class Engine;

class Session : public db::DriverSession
{
public:
    Session(Engine *engine, const QString &name) : m_engine(engine), m_name(name) {}
    ~Session() override;
    db::DriverResult execute(const QString &sql, const db::DriverParams &params) override;
    void *handle() const override { return const_cast<Session *>(this); }
    QString user() const override { return m_name; }

private:
    Engine *m_engine;
    QString m_name;
};

/// Shared state of all sessions: results by statement text, the log, the live sessions.
class Engine
{
public:
    QHash<QString, db::DriverResult> results;
    QList<Executed> log;
    QSet<const void *> live;
    QList<QStringList> logins;
    QString password = QStringLiteral("secret");
    int sessionsCreated = 0;

    /// Statements run, in order, optionally only those of one session.
    QStringList statements(const QString &session = {}) const;
};

class Driver : public db::Driver
{
public:
    explicit Driver(Engine *engine) : m_engine(engine) {}
    std::unique_ptr<db::DriverSession> login(const QStringList &params) override;
    std::unique_ptr<db::DriverSession> attach(void *handle) override;
    /// A session of "another module", for attaching.
    std::unique_ptr<Session> hostSession(const QString &name);

private:
    Engine *m_engine;
};

db::DriverResult table(const QList<db::DriverColumn> &columns, const QList<QVariantList> &rows);

} // namespace fake
