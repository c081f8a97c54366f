// Grouped subqueries reused across statements must not freeze what changes without a write.

#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <gtest/gtest.h>

namespace {

TEST(SubqueryReuse, ClockAndCurrentCompanyAreNotFrozen)
{
    auto db = suitedb::Database::createInMemory();
    db->addUser(QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"), true);
    auto s = suitedb::Session::login(db, QStringLiteral("ANALISTA"), QStringLiteral("pw-reuse"));

    const QString clock = QStringLiteral("select * from (select distinct sysdate d from dual) x");
    const QDateTime before = s->execute(clock).rows.at(0).at(0).toDateTime();
    db->setClockOffsetSeconds(db->clockOffsetSeconds() + 7200);
    const QDateTime after = s->execute(clock).rows.at(0).at(0).toDateTime();
    EXPECT_GE(before.secsTo(after), 7000);

    const QString company =
        QStringLiteral("select * from (select distinct zelto.pkg_zelto.get_empresa e from dual) x");
    s->setCurrentCompany(1);
    EXPECT_EQ(s->execute(company).rows.at(0).at(0).toLongLong(), 1);
    s->setCurrentCompany(2);
    EXPECT_EQ(s->execute(company).rows.at(0).at(0).toLongLong(), 2);
}

} // namespace
