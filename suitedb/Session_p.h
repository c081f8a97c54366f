#pragma once
// Session state shared by the session, its SQL functions and its packages.

#include "suitedb/Raw.h"
#include "suitedb/Session.h"

#include <QHash>
#include <QVariant>
#include <functional>

struct sqlite3;
struct sqlite3_context;

namespace suitedb {

class FinanceHistories;

/// What the SQL functions of a session read and change. One per session; SQL functions get it
/// as their user data.
struct SessionContext
{
    Session *session = nullptr;
    Database *database = nullptr;
    sqlite3 *connection = nullptr;
    QString user;
    qint64 company = 0;
    bool roleEnabled = false;
    NlsSettings nls;
    // The account and index histories the database's sessions share (none in a bare context).
    FinanceHistories *finance = nullptr;
    // Counts the statements begun; what SQL functions load from the data is checked against
    // the data's version once per statement, not on every call.
    quint64 statementSerial = 0;

    /// Reads the server's clock, in days (set by the session; none in a bare context, whose
    /// clock stands at day 0).
    double (*readClock)(const SessionContext &) = nullptr;

    /// SYSDATE of the running statement, in days. The clock is read on the first use in a
    /// statement (most statements never ask, and reading the local time costs a time-zone
    /// lookup); later uses in the same statement get the same value.
    double statementNow()
    {
        if (nowSerial != statementSerial) {
            nowDays = readClock ? readClock(*this) : 0;
            nowSerial = statementSerial;
        }
        return nowDays;
    }

private:
    double nowDays = 0;
    quint64 nowSerial = 0; // the statement nowDays belongs to
};

/// A stored procedure: called from anonymous blocks with its evaluated arguments.
using Procedure = std::function<void(SessionContext &, const QVariantList &)>;

/// Registers the Oracle built-in functions (ORA_*) and Oracle's LIKE on a connection.
void registerOracleFunctions(sqlite3 *db, SessionContext *ctx);
/// Registers the suite's packages' SQL functions on a connection.
void registerPackageFunctions(sqlite3 *db, SessionContext *ctx);
/// The suite's stored procedures by dotted upper-case name.
const QHash<QString, Procedure> &packageProcedures();
/// Stored functions callable from SQL: dotted upper-case name -> result kind.
const QHash<QString, ColumnType> &storedFunctions();

/// Password-hash iterations run in this process so far (log-ins spend them whether or not the
/// user exists).
quint64 passwordHashIterations();
/// Account and index histories read from the data by sessions of this process so far (histories
/// taken from another session or from an earlier statement are not counted).
quint64 financeHistoryLoads();
/// Sets a SQL function's error from an Error.
void resultError(sqlite3_context *ctx, const Error &e);

} // namespace suitedb
