#pragma once
// Financial functions of the zelto_fin schema, callable from SQL.

struct sqlite3;

namespace suitedb {

class Session;

/// Registers ZELTO_FIN.SALDO_ANTERIOR(account, day) and ZELTO_FIN.VALOR_INDICE(index, day)
/// on a session's connection.
void registerFinanceFunctions(sqlite3* db, Session* session);

} // namespace suitedb
