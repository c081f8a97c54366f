#pragma once
// Financial functions of the zelto_fin schema, callable from SQL.

struct sqlite3;

namespace suitedb {

struct SessionContext;

/// Registers ZELTO_FIN.SALDO_ANTERIOR(account, day) and ZELTO_FIN.VALOR_INDICE(index, day)
/// on a session's connection (SQLite names ZELTO_FIN__SALDO_ANTERIOR, ZELTO_FIN__VALOR_INDICE).
/// ctx is the session's context (see Session_p.h); it outlives the connection.
void registerFinanceFunctions(sqlite3 *db, SessionContext *ctx);

/// Removes both functions from the connection, and with them their cache and its prepared statements.
/// Called before the connection is closed: SQLite closes a connection only once every statement on it
/// is finalized, so the cache's own statements would otherwise keep it (and its memory) open for good.
void releaseFinanceFunctions(sqlite3 *db);

} // namespace suitedb
