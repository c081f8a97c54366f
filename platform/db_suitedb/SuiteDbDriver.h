#pragma once
// The database driver over the suite database stand-in.

#include "platform/db/Driver.h"

namespace suitedb {
class Database;
}

namespace db {

/// Logs in to a suite database folder (SERVER NAME = the folder, USER NAME, PASSWORD) or shares a
/// live suite session by its handle. Database errors become EDatabaseError with the same text.
class SuiteDbDriver : public Driver
{
public:
    /// With a database given, every log-in goes to it and SERVER NAME is not read (tests use an
    /// in-memory database this way); otherwise SERVER NAME names the database folder.
    explicit SuiteDbDriver(std::shared_ptr<suitedb::Database> database = nullptr);
    ~SuiteDbDriver() override;
    std::unique_ptr<DriverSession> login(const QStringList &params) override;
    std::unique_ptr<DriverSession> attach(void *handle) override;

private:
    std::shared_ptr<suitedb::Database> m_database;
};

} // namespace db
