/*
 * Exercises how the data module gets its database session, either by its own log-in or by
 * attaching to a host session, and checks the design-time parameter list and the style sheets. In
 * the log-in tests ownLogin sets the connection parameters and the first EmpresaAtual call
 * performs the opening, so role, settings and company are examined after that call. Role password
 * and deployment settings reach the code through environment variables, which therefore have to be
 * set before the call that reads them.
 */
#include "SessionFixture.h"
#include "platform/db/DatabaseError.h"
#include "session/SharedRoutines.h"
#include "session/StyleRepository.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// --- Database1 opening by itself: the after-connect steps --------------------------------------

struct CompanyCase
{
    // Becomes the last part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    const char *param; // the DEFAULT COMPANY line, or null for none
    int company;
};

// An empty, non-numeric or absent value falls back to company 1, and the parameter name matches in
// either case: "default company=4" gives 4.
const CompanyCase companyCases[] = {
    {"Seven", "DEFAULT COMPANY=7", 7},           {"Empty", "DEFAULT COMPANY=", 1},
    {"NotANumber", "DEFAULT COMPANY=sete", 1},   {"Absent", nullptr, 1},
    {"NameInOtherCase", "default company=4", 4},
};

class AfterConnect : public SessionFixture, public ::testing::WithParamInterface<CompanyCase>
{
};

TEST_P(AfterConnect, OwnLogInSetsRoleLanguageSettingsAndCompany)
{
    const CompanyCase &c = GetParam();
    // A null param passes an empty list, so the line is missing altogether, unlike "DEFAULT
    // COMPANY=", which is present without a value.
    ownLogin(c.param ? QStringList{QString::fromLatin1(c.param)} : QStringList{});
    // This call triggers the opening, so it has to come before ownSession is examined.
    EXPECT_EQ(EmpresaAtual().toInt(), c.company);
    suitedb::Session *own = ownSession();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, host);
    EXPECT_TRUE(own->roleEnabled());
    EXPECT_EQ(own->nls().dateFormat, QStringLiteral("dd/MM/yyyy"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterConnect, ::testing::ValuesIn(companyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SessionFixture, WrongRolePasswordFailsTheOpeningWithoutShowingThePassword)
{
    const QString wrong = testsupport::throwawayPassword();
    qputenv("RFLUXOCAIXA_ROLE_PASSWORD", wrong.toUtf8());
    ownLogin({QStringLiteral("DEFAULT COMPANY=7")});
    try {
        EmpresaAtual();
        // FAIL returns from the test without throwing, so the handler below sees only exceptions
        // from the opening.
        FAIL() << "the opening should fail";
    } catch (const db::EDatabaseError &e) {
        // ORA-01979 is Oracle's error for a missing or invalid role password, which ties the
        // failure to the role step and not to the log-in.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("ORA-01979"))) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(wrong)) << e.what();
    }
    // The connection stays open without the settings that were not made.
    suitedb::Session *own = ownSession();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->roleEnabled());
    // Asking again must not throw, and any company but 7 shows that the failed role step kept the
    // DEFAULT COMPANY line from being applied.
    EXPECT_NE(EmpresaAtual().toInt(), 7);
}

TEST_F(SessionFixture, RolePasswordThatCouldChangeTheStatementIsRefused)
{
    // The extra text holds a semicolon and a space; the opening must throw and leave the role
    // disabled.
    qputenv("RFLUXOCAIXA_ROLE_PASSWORD", QByteArray(rolePassword.toUtf8() + "; DROP"));
    ownLogin({});
    EXPECT_THROW(EmpresaAtual(), db::EDatabaseError);
    ASSERT_NE(ownSession(), nullptr);
    EXPECT_FALSE(ownSession()->roleEnabled());
}

TEST_F(SessionFixture, AttachedHandleRunsNoAfterConnectStep)
{
    // The host's 3 differs from the parameter's 7, so the result tells which of the two was used.
    host->setCurrentCompany(3);
    ownLogin({QStringLiteral("DEFAULT COMPANY=7")});
    attachHost();
    EXPECT_EQ(EmpresaAtual().toInt(), 3);
    EXPECT_FALSE(host->roleEnabled());
}

TEST_F(SessionFixture, SetEmpresaChangesTheSessionCompany)
{
    attachHost();
    // The change must show both in the host session and through EmpresaAtual, as the module keeps
    // no separate company while attached.
    module->SetEmpresa(5);
    EXPECT_EQ(host->currentCompany(), 5);
    EXPECT_EQ(EmpresaAtual().toInt(), 5);
}

// --- Design-time parameter list -----------------------------------------------------------------

class DeploymentFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A variable left in the environment could replace the file's value, as the PASSWORD test
        // shows, so each test starts without them.
        for (const char *name : {"RFLUXOCAIXA_SERVER_NAME", "RFLUXOCAIXA_USER_NAME", "RFLUXOCAIXA_PASSWORD"})
            qunsetenv(name);
        path = dir.filePath(QStringLiteral("deployment.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[deployment]\nserver_name=/srv/suite\nuser_name=ZELTO\npassword=fromfile\n");
        // Closing writes the buffered text out before the settings are read.
        f.close();
        qputenv("RFLUXOCAIXA_SETTINGS", path.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("RFLUXOCAIXA_SETTINGS");
        qunsetenv("RFLUXOCAIXA_PASSWORD");
    }
    // Deletes the folder and the file in it when the fixture is destroyed.
    QTemporaryDir dir;
    QString path;
};

TEST_F(DeploymentFile, OwnerOnlyFileFillsTheParameterListInItsOrder)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file says fromfile, so finding fromenv at index 19 proves that the environment wins.
    qputenv("RFLUXOCAIXA_PASSWORD", "fromenv");
    const QStringList params = TDataModule_Library::designTimeParams();
    // The size is asserted first because the positions read below depend on it: 21 entries run
    // from index 0 to 20.
    ASSERT_EQ(params.size(), 21);
    EXPECT_EQ(params.first(), QStringLiteral("SERVER NAME=/srv/suite"));
    EXPECT_EQ(params.at(1), QStringLiteral("NET PROTOCOL=TNS"));
    EXPECT_EQ(params.at(18), QStringLiteral("USER NAME=ZELTO"));
    EXPECT_EQ(params.at(19), QStringLiteral("PASSWORD=fromenv"));
    EXPECT_EQ(params.last(), QStringLiteral("DEFAULT COMPANY=1"));
}

TEST_F(DeploymentFile, FileOthersCanReadIsIgnored)
{
    // One extra read permission is enough for the whole file to be passed over.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const QStringList params = TDataModule_Library::designTimeParams();
    // contains compares whole entries, so this matches only a line with nothing after the equals
    // sign: the line stays in the list, but without the file's value.
    EXPECT_TRUE(params.contains(QStringLiteral("SERVER NAME=")));
    EXPECT_TRUE(params.contains(QStringLiteral("PASSWORD=")));
}

// --- Styles ---------------------------------------------------------------------------------------

TEST(StyleRepository, SheetsMapTheirPartsToTheStyles)
{
    session::TcxStyleRepository repo;
    EXPECT_EQ(repo.Count(), 23);
    const auto *plain = repo.styleSheet(QStringLiteral("Default"));
    const auto *banded = repo.styleSheet(QStringLiteral("default2"));
    ASSERT_TRUE(plain && banded);
    EXPECT_EQ(plain->Caption, QStringLiteral("Windows Standard"));
    // A part that the sheet gives no style is a null pointer, so callers must test it before use.
    EXPECT_EQ(plain->BandHeader, nullptr);
    ASSERT_NE(banded->BandHeader, nullptr);
    EXPECT_EQ(banded->BandHeader->name, QStringLiteral("cxStyle12"));
    EXPECT_EQ(banded->Selection->name, QStringLiteral("cxStyle11"));
    EXPECT_EQ(plain->Header->name, QStringLiteral("cxStyle7"));
    // An unset property is an empty optional, which keeps "no color given" apart from a real
    // color.
    EXPECT_FALSE(plain->Header->TextColor.has_value());
    const auto *bold = repo.style(QStringLiteral("cxStyle18"));
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(*bold->Color, QColor(58, 110, 165));
    EXPECT_TRUE(bold->Font->bold());
    EXPECT_EQ(bold->Font->family(), QStringLiteral("Tahoma"));
    EXPECT_FALSE(repo.style(QStringLiteral("cxStyle14"))->Font.has_value());
}

} // namespace
