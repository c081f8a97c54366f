// A minimal demo database: a few companies, an administrator who sees them all and a user who
// sees only some.

#include "suitedb/DemoData.h"

#include "suitedb/Database.h"
#include "suitedb/Error.h"

namespace suitedb {

void loadDemoData(Database& db, const QString& scale, quint32 seed)
{
    if (scale != QLatin1String("small") && scale != QLatin1String("medium") && scale != QLatin1String("large"))
        throw Error(20002, QStringLiteral("unknown demo scale '%1' (small, medium or large)").arg(scale));
    (void)seed;
    db.executeRaw(QStringLiteral(
        "INSERT INTO zelto_fis.empresa (codigo_empresa, razao_social, nome_fantasia, uf) VALUES "
        "(1, 'Norvanta Comércio Ltda', 'Norvanta', 'SP'),"
        "(2, 'Norvanta Indústria S.A.', 'Norvanta Indústria', 'MG'),"
        "(3, 'Ação Distribuidora Ltda', 'Ação', 'PR');"));
    db.addUser(QStringLiteral("CONSULTA"), db.setting(QStringLiteral("admin_password")), false);
    db.grantCompany(QStringLiteral("CONSULTA"), 1);
    db.grantCompany(QStringLiteral("CONSULTA"), 3);
}

} // namespace suitedb
