#pragma once
// A small in-memory suite database for the stand-in's tests.

#include "suitedb/Session.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

namespace suitedb::test {

/// Renders rows as "v1|v2;v1|v2" with <null> for NULL, numbers as %.15g and dates as
/// yyyy-MM-dd (plus " HH:mm:ss" when they carry a time), so expectations read as plain text.
inline QString render(const Result &r)
{
    QStringList rows;
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const auto &v : row) {
            if (!v.isValid() || v.isNull()) {
                cells << QStringLiteral("<null>");
            } else if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = v.toDateTime();
                cells << (dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                                   : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            } else if (v.typeId() == QMetaType::Double) {
                cells << QString::number(v.toDouble(), 'g', 15);
            } else {
                cells << v.toString();
            }
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

inline QString columnNames(const Result &r)
{
    QStringList n;
    for (const auto &c : r.columns)
        n << c.name;
    return n.join(QLatin1Char(','));
}

/// Companies 1-3, an administrator who sees all and user RESTRITO who sees 1 and 3, and the
/// fixture tables zelto_fin.t_a / t_b / t_m.
inline std::shared_ptr<Database> makeFixtureDatabase()
{
    auto db = Database::createInMemory();
    db->executeRaw(QStringLiteral(R"SQL(
        INSERT INTO zelto_fis.empresa (codigo_empresa, razao_social, uf, logotipo) VALUES
          (1, 'Alfa Comércio', 'SP', x'424d00'), (2, 'beta indústria', 'MG', NULL), (3, 'Ação Ltda', 'PR', NULL);
        CREATE TABLE zelto_fin.t_a (id NUMBER(5) PRIMARY KEY, nome VARCHAR2(20), valor NUMBER(15,2), dia DATE);
        CREATE TABLE zelto_fin.t_b (a_id NUMBER(5), kind VARCHAR2(1), v NUMBER(15,2));
        CREATE TABLE zelto_fin.t_m (grupo NUMBER(5), dia DATE, valor NUMBER(15,2));
        INSERT INTO zelto_fin.t_a VALUES (1, 'Abc', 10.5, 45000), (2, 'abd', NULL, 45001.5), (3, NULL, 7, NULL), (4, 'ação', 0.1, 45002);
        INSERT INTO zelto_fin.t_b VALUES (1, 'X', 100), (1, 'Y', 200), (2, 'Y', 300), (9, 'X', 900);
        INSERT INTO zelto_fin.t_m VALUES (1, 45000, 0.1), (1, 45000, 0.1), (1, 45000, 0.1), (1, 45000, 0.1), (1, 45000, 0.1),
          (1, 45001, 0.1), (1, 45001, 0.1), (1, 45001, 0.1), (1, 45001, 0.1), (1, 45001, 0.1),
          (2, 45000, 0.1), (2, 45000, 0.2), (2, 45001, -0.3), (3, 45003, NULL);
    )SQL"));
    db->addUser(QStringLiteral("restrito"), QStringLiteral("senha-restrito"), false);
    db->grantCompany(QStringLiteral("RESTRITO"), 1);
    db->grantCompany(QStringLiteral("RESTRITO"), 3);
    return db;
}

inline std::unique_ptr<Session> adminSession(const std::shared_ptr<Database> &db)
{
    return Session::login(db, db->setting(QStringLiteral("admin_user")),
                          db->setting(QStringLiteral("admin_password")));
}

} // namespace suitedb::test
