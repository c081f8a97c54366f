// The suite's packages and stored procedures, as the library calls them.
//
// ZELTO.PKG_ZELTO.SET_EMPRESA(n)   sets the session's current company (a whole number).
// ZELTO.PKG_ZELTO.GET_EMPRESA      returns it (0 until set).
// ZELTO.SET_NLS_PARAMETERS         switches the session to the suite's national-language
//                                  settings: decimal comma, dot for thousands, dates dd/mm/yyyy;
//                                  text bound into numeric or date columns is read that way.
// ZELTO.PERMISSAO_EMPRESA(n)       1 when the connected user may see company n, else 0
//                                  (users marked todas_empresas see every company, the others
//                                  those listed in zelto.usuario_empresa).
// ZELTO.PKG_ERRO.MENSAGEM_ERRO(t)  the suite's message for an error text: the message of the
//                                  first ORA-nnnnn code in the text found in zelto.mensagem_erro;
//                                  for an application error (ORA-20000..20999) its own message
//                                  up to the end of that line; otherwise the text unchanged.
// ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA
//                                  copies the connected user's errors of the failed accounting
//                                  run (zelto_fis.erro_contabilizacao) into the session's list
//                                  zelto_fis.inconsistencia_contabilizacao.
// ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA
//                                  clears the connected user's errors of that run.
// RAISE_APPLICATION_ERROR(n, t)    fails the statement with "ORA-<-n>: t" for n in -20999..-20000
//                                  (ORA-21000 for any other number), as PL/SQL's built-in does.
// Functions called from queries only read; the procedures are the ones that write.

#include "suitedb/Session_p.h"
#include "suitedb/Values_p.h"
#include "suitedb/sql/SqliteWriter.h"

#include <QRegularExpression>
#include <cmath>
#include <sqlite3.h>

namespace suitedb {

namespace {

SessionContext *context(sqlite3_context *c)
{
    return static_cast<SessionContext *>(sqlite3_user_data(c));
}

void getEmpresa(sqlite3_context *c, int, sqlite3_value **)
{
    sqlite3_result_int64(c, context(c)->company);
}

void permissaoEmpresa(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(c, 0);
        return;
    }
    try {
        const auto rows =
            queryRaw(context(c)->connection,
                     QStringLiteral("SELECT 1 FROM temp.\"EMPRESAS_PERMITIDAS\" WHERE codigo_empresa = ?"),
                     {double(sqlite3_value_double(argv[0]))});
        sqlite3_result_int(c, rows.isEmpty() ? 0 : 1);
    } catch (const Error &e) {
        resultError(c, e);
    }
}

QString mensagemErro(sqlite3 *db, const QString &text)
{
    static const QRegularExpression code(QStringLiteral("ORA-(\\d{5}):? ?([^\\n]*)"));
    auto it = code.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const int n = m.captured(1).toInt();
        if (n >= 20000 && n <= 20999)
            return m.captured(2).trimmed();
        const auto rows = queryRaw(
            db, QStringLiteral("SELECT mensagem FROM zelto.mensagem_erro WHERE codigo_erro = ?"), {n});
        if (!rows.isEmpty())
            return rows[0][0].toString();
    }
    return text;
}

void mensagemErroFn(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    try {
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
        const QByteArray out = mensagemErro(context(c)->connection, t).toUtf8();
        sqlite3_result_text(c, out.constData(), int(out.size()), SQLITE_TRANSIENT);
    } catch (const Error &e) {
        resultError(c, e);
    }
}

void expectArgs(const QVariantList &args, int n, const char *name)
{
    if (args.size() != n)
        throw Error(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'")
                              .arg(QLatin1String(name)));
}

} // namespace

void registerPackageFunctions(sqlite3 *db, SessionContext *ctx)
{
    const auto name = [](const char *dotted) { return sql::sqlFunctionName(QLatin1String(dotted)).toUtf8(); };
    // Not deterministic: they read session state or tables that change.
    sqlite3_create_function_v2(db, name("ZELTO.PKG_ZELTO.GET_EMPRESA").constData(), 0, SQLITE_UTF8, ctx,
                               getEmpresa, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, name("ZELTO.PERMISSAO_EMPRESA").constData(), 1, SQLITE_UTF8, ctx,
                               permissaoEmpresa, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, name("ZELTO.PKG_ERRO.MENSAGEM_ERRO").constData(), 1, SQLITE_UTF8, ctx,
                               mensagemErroFn, nullptr, nullptr, nullptr);
}

const QHash<QString, ColumnType> &storedFunctions()
{
    static const QHash<QString, ColumnType> fns = {
        {QStringLiteral("ZELTO.PKG_ZELTO.GET_EMPRESA"), ColumnType::Number},
        {QStringLiteral("ZELTO.PERMISSAO_EMPRESA"), ColumnType::Number},
        {QStringLiteral("ZELTO.PKG_ERRO.MENSAGEM_ERRO"), ColumnType::Text},
        {QStringLiteral("ZELTO_FIN.SALDO_ANTERIOR"), ColumnType::Number},
        {QStringLiteral("ZELTO_FIN.VALOR_INDICE"), ColumnType::Number},
    };
    return fns;
}

const QHash<QString, Procedure> &packageProcedures()
{
    static const QHash<QString, Procedure> procs = {
        {QStringLiteral("ZELTO.PKG_ZELTO.SET_EMPRESA"),
         [](SessionContext &ctx, const QVariantList &args) {
             expectArgs(args, 1, "SET_EMPRESA");
             if (args[0].isNull()) {
                 ctx.company = 0;
                 return;
             }
             bool ok = false;
             double v = args[0].toDouble(&ok);
             if (!ok) {
                 const auto n = parseNumber(args[0].toString(), ctx.nls.decimalSeparator);
                 if (!n)
                     throw Error(6502,
                                 QStringLiteral(
                                     "PL/SQL: numeric or value error: character to number conversion error"));
                 v = *n;
             }
             if (!std::isfinite(v) || std::fabs(v) > 9e15)
                 throw Error(6502, QStringLiteral("PL/SQL: numeric or value error"));
             ctx.company = qint64(std::llround(v));
         }},
        {QStringLiteral("ZELTO.SET_NLS_PARAMETERS"),
         [](SessionContext &ctx, const QVariantList &args) {
             expectArgs(args, 0, "SET_NLS_PARAMETERS");
             ctx.nls.decimalSeparator = QLatin1Char(',');
             ctx.nls.groupSeparator = QLatin1Char('.');
             ctx.nls.dateFormat = QStringLiteral("dd/MM/yyyy");
         }},
        {QStringLiteral("ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"),
         [](SessionContext &ctx, const QVariantList &args) {
             expectArgs(args, 0, "GRAVA_INCONSISTENCIA");
             queryRaw(ctx.connection,
                      QStringLiteral("INSERT INTO temp.\"INCONSISTENCIA_CONTABILIZACAO\" "
                                     "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                     "SELECT codigo_empresa, data, chave, especie, documento, descricao_erro "
                                     "FROM zelto_fis.erro_contabilizacao WHERE usuario = ?"),
                      {ctx.user});
         }},
        {QStringLiteral("ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"),
         [](SessionContext &ctx, const QVariantList &args) {
             expectArgs(args, 0, "ZERA_INCONSISTENCIA");
             queryRaw(ctx.connection,
                      QStringLiteral("DELETE FROM zelto_fis.erro_contabilizacao WHERE usuario = ?"),
                      {ctx.user});
         }},
        {QStringLiteral("RAISE_APPLICATION_ERROR"),
         [](SessionContext &, const QVariantList &args) {
             // The optional third argument (keep the error stack) changes nothing here.
             if (args.size() != 2 && args.size() != 3)
                 expectArgs(args, 2, "RAISE_APPLICATION_ERROR");
             bool ok = false;
             const double number = args[0].toDouble(&ok);
             if (!ok || args[0].isNull() || number != std::trunc(number) || number < -20999 ||
                 number > -20000)
                 throw Error(
                     21000,
                     QStringLiteral("error number argument to raise_application_error of %1 is out of range")
                         .arg(args[0].toString()));
             throw Error(int(-number), args[1].toString());
         }},
    };
    return procs;
}

} // namespace suitedb
