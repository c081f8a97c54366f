#pragma once
// Routines shared by every window of the library: session facts read from the database, a one-value
// lookup, the IN-list scratch table and the session-parameter handoff. Each runs its own query on the
// alias Data_Base and keeps no state.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>

/// The company's name in upper case (letters a to z only); "<Todas>" for codes of 0 or less (no query
/// runs); empty when no company has the code.
QString NomeEmpresa(double empresa);

/// The logo of the session's current company, or null when it has none, it is not a bitmap, or
/// anything on the way fails.
std::unique_ptr<QImage> LogotipoEmpresa();

/// The name under which the database session is logged in.
QString UsuarioBanco();

/// The first column of the first row of "SELECT campo FROM tabela WHERE chave = :1 [AND (condicao)]",
/// with the key bound as text; a null QVariant when no row matches. The three names are inserted
/// unchanged: they come from the calling code, never from the user.
QVariant BuscaCampo(const QString &tabela, const QString &campo, const QString &chave,
                    const QString &condicao, const QVariant &valor);

/// The session's current company (ZELTO.PKG_ZELTO.GET_EMPRESA) as a whole number.
QVariant EmpresaAtual();

/// The database server's current date and time.
QDateTime DataServidor();

/// Empties the IN-list of that key in ZELTO.CLAUSULA_IN.
void ApagaClausulaIn(int chave);

/// Adds one member to the IN-list of that key: numbers go to NUMERO, dates to DATA, strings to
/// CARACTER, each sent as text in the library's format settings. Any other value type raises
/// "Tipo de dado inválido!" before the database is touched.
void GravaClausulaIn(int chave, const QVariant &valor);

/// Reads and deletes the session-parameter rows that the host left in zelto.zelto_session (names
/// starting with "*BDE*", in n_value order) and returns them as "name=value" lines, each ended by
/// CR LF, with every "*BDE*" removed from the names. Does not commit.
QString LeParametrosSessao();
