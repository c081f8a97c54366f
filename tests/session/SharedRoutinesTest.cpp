/*
 * Calls the shared routines as plain functions; they work through the connection of the session
 * module that the fixture creates and attaches to the host's session. The tests prepare or read
 * rows through `host` directly, so a routine's result is checked independently of the routine.
 * Taking the handle away and leaving a login that fails shows which routines need a query and how
 * they behave when it breaks. Parameterised tables cover logos, lookups, IN-list values and clock
 * offsets.
 */
#include "session/SharedRoutines.h"

#include "SessionFixture.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"

namespace {

class Routines : public SessionFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: it creates the module whose connection attachHost() then sets.
        SessionFixture::SetUp();
        attachHost();
        db::formatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    }

    // Selects the columns in the order that MemberCase::column counts them: NUMERO, DATA,
    // CARACTER.
    QList<QVariantList> listRows(int key)
    {
        return host
            ->execute(QStringLiteral("select numero, data, caracter from zelto.clausula_in where chave = :k"),
                      {{QStringLiteral("k"), key}})
            .rows;
    }
};

TEST_F(Routines, NomeEmpresaOfAllCompaniesRunsNoQuery)
{
    // A connection that can neither use a handle nor log in: any query would fail.
    module->Database1->setHandle(nullptr);
    module->Database1->Params().Assign({QStringLiteral("USER NAME=NOBODY"), QStringLiteral("PASSWORD=x")});
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-1), QStringLiteral("<Todas>"));
    // A real company does need the query and fails, which proves that the two calls above ran
    // none.
    EXPECT_THROW(NomeEmpresa(1), db::EDatabaseError);
}

TEST_F(Routines, NomeEmpresaUpperCasesOnlyAtoZ)
{
    addCompany(1, QStringLiteral("Ação & cia ltda."));
    addCompany(2, QStringLiteral("ÉPICO são paulo"));
    // Letters outside a to z keep their case: in 'Ação' only the final 'o' changes, giving 'AçãO'.
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("AçãO & CIA LTDA."));
    EXPECT_EQ(NomeEmpresa(2), QStringLiteral("ÉPICO SãO PAULO"));
    // An unknown company gives an empty name, not an error.
    EXPECT_EQ(NomeEmpresa(99), QString());
}

struct LogoCase
{
    const char *name;
    int kind; // 0 no row for the company, 1 null logo, 2 not a bitmap, 3 a 4x3 bitmap
    bool expectImage;
};

const LogoCase logoCases[] = {
    {"NoCompanyRow", 0, false},
    {"NullLogo", 1, false},
    {"NotABitmap", 2, false},
    {"Bitmap", 3, true},
};

class Logo : public Routines, public ::testing::WithParamInterface<LogoCase>
{
};

TEST_P(Logo, LogotipoEmpresaGivesTheBitmapOrNothing)
{
    const LogoCase &c = GetParam();
    host->setCurrentCompany(2);
    if (c.kind == 1)
        addCompany(2, QStringLiteral("Sem logo"));
    if (c.kind == 2)
        addCompany(2, QStringLiteral("PNG"), QByteArray("\x89PNG\r\n\x1a\n not a bitmap"));
    if (c.kind == 3)
        addCompany(2, QStringLiteral("Bitmap"), bitmapBytes(4, 3));
    // A decoy: a routine that ignored the current company, 2, could return this 9x9 image, which
    // the size check would catch, as would the cases that expect no image.
    addCompany(1, QStringLiteral("Outra"), bitmapBytes(9, 9));
    const std::unique_ptr<QImage> logo = LogotipoEmpresa();
    ASSERT_EQ(logo != nullptr, c.expectImage);
    if (logo) {
        EXPECT_EQ(logo->size(), QSize(4, 3));
        EXPECT_EQ(QColor(logo->pixel(0, 0)), QColor(Qt::red));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Logo, ::testing::ValuesIn(logoCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The same dead connection makes NomeEmpresa throw; here the caller just gets no logo.
TEST_F(Routines, LogotipoEmpresaSwallowsAFailingStatement)
{
    module->Database1->setHandle(nullptr);
    module->Database1->Params().Assign({QStringLiteral("USER NAME=NOBODY"), QStringLiteral("PASSWORD=x")});
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
}

TEST_F(Routines, SessionFacts)
{
    EXPECT_EQ(UsuarioBanco(), QStringLiteral("HOST"));
    host->setCurrentCompany(12);
    const QVariant company = EmpresaAtual();
    // The type is checked as well as the value, since a number held as text would also pass
    // toInt().
    EXPECT_EQ(company.metaType().id(), QMetaType::Int);
    EXPECT_EQ(company.toInt(), 12);
}

struct LookupCase
{
    const char *name;
    QVariant key;
    const char *condition;
    QVariant expected;
};

class Lookup : public Routines, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(Lookup, BuscaCampo)
{
    addCompany(1, QStringLiteral("Primeira"));
    addCompany(2, QStringLiteral("Segunda"));
    const LookupCase &c = GetParam();
    // The arguments are the table, the column wanted, the key column, an extra condition that may
    // be empty, and the key's value.
    const QVariant v = BuscaCampo(QStringLiteral("ZELTO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                  QStringLiteral("codigo_empresa"), QString::fromLatin1(c.condition), c.key);
    EXPECT_EQ(v, c.expected);
}

// In 'ConditionAddedWithAnd', plain joining would give `codigo_empresa = 2 and 1 = 0 or 1 = 1`.
// AND binds tighter than OR, so that holds for both companies; getting 'Segunda' means the
// condition must not widen the match beyond the key.
const LookupCase lookupCases[] = {
    {"NumberKey", QVariant(2), "", QVariant(QStringLiteral("Segunda"))},
    {"TypedTextKey", QVariant(QStringLiteral("1")), "", QVariant(QStringLiteral("Primeira"))},
    {"NoRowIsNull", QVariant(3), "", QVariant()},
    {"ConditionHolds", QVariant(2), "razao_social like 'S%'", QVariant(QStringLiteral("Segunda"))},
    {"ConditionAddedWithAnd", QVariant(2), "1 = 0 or 1 = 1", QVariant(QStringLiteral("Segunda"))},
    {"ConditionFails", QVariant(1), "razao_social like 'S%'", QVariant()},
};

INSTANTIATE_TEST_SUITE_P(Cases, Lookup, ::testing::ValuesIn(lookupCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Routines, BuscaCampoGivesTheColumnsType)
{
    addCompany(3, QStringLiteral("Terceira"));
    const QVariant code = BuscaCampo(QStringLiteral("ZELTO_FIS.EMPRESA"), QStringLiteral("codigo_empresa"),
                                     QStringLiteral("razao_social"), QString(), QStringLiteral("Terceira"));
    EXPECT_EQ(code.toInt(), 3);
    // The value keeps a non-text type from its column, even though the key used to find it was
    // text.
    EXPECT_NE(code.metaType().id(), QMetaType::QString);
}

// --- IN-list scratch table ------------------------------------------------------------------------

struct MemberCase
{
    const char *name;
    QVariant value;
    int column; // 0 NUMERO, 1 DATA, 2 CARACTER, -1 refused
    QVariant stored;
};

class InList : public Routines, public ::testing::WithParamInterface<MemberCase>
{
};

TEST_P(InList, GravaClausulaInFillsTheColumnOfTheValuesType)
{
    const MemberCase &c = GetParam();
    // Run before the separator is read, because it may change the session's settings. Client and
    // session then agree on how a fraction such as 1234.5 is written.
    host->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
    db::formatSettings().decimalSeparator = host->nls().decimalSeparator;
    // A refused type has to raise exactly this message and leave the list empty, so the check
    // comes before anything is stored.
    if (c.column < 0) {
        try {
            GravaClausulaIn(1, c.value);
            FAIL() << "accepted";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
        EXPECT_TRUE(listRows(1).isEmpty());
        return;
    }
    GravaClausulaIn(1, c.value);
    const auto rows = listRows(1);
    ASSERT_EQ(rows.size(), 1);
    // The value may land in one column only; the other two have to stay null.
    for (int col = 0; col < 3; ++col) {
        if (col == c.column)
            EXPECT_EQ(rows[0][col], c.stored) << "column " << col;
        else
            EXPECT_TRUE(rows[0][col].isNull()) << "column " << col;
    }
}

// Types are matched narrowly: int, short and unsigned byte are accepted, but 64-bit, unsigned 16-
// and 32-bit and signed byte values are refused even for a small 5. A date without a time is
// stored as midnight.
const MemberCase memberCases[] = {
    {"Int", QVariant(42), 0, QVariant(42)},
    {"Short", QVariant::fromValue<short>(-7), 0, QVariant(-7)},
    {"Byte", QVariant::fromValue<uchar>(200), 0, QVariant(200)},
    {"Double", QVariant(1234.5), 0, QVariant(1234.5)},
    {"Float", QVariant(0.25f), 0, QVariant(0.25)},
    {"Date", QVariant(QDate(2024, 2, 29)), 1, QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)))},
    {"DateTime", QVariant(QDateTime(QDate(2024, 3, 1), QTime(13, 45, 10))), 1,
     QVariant(QDateTime(QDate(2024, 3, 1), QTime(13, 45, 10)))},
    {"String", QVariant(QStringLiteral("ação")), 2, QVariant(QStringLiteral("ação"))},
    {"Bytes", QVariant(QByteArray("abc")), 2, QVariant(QStringLiteral("abc"))},
    {"Bool", QVariant(true), -1, {}},
    {"Empty", QVariant(), -1, {}},
    {"Int64", QVariant(qlonglong(5)), -1, {}},
    {"Word", QVariant::fromValue<ushort>(5), -1, {}},
    {"LongWord", QVariant(5u), -1, {}},
    {"SignedByte", QVariant::fromValue<signed char>(5), -1, {}},
    {"List", QVariant(QVariantList{1, 2}), -1, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, InList, ::testing::ValuesIn(memberCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Routines, ApagaClausulaInEmptiesOneListOnly)
{
    // Clearing a list that has no rows yet is allowed.
    ApagaClausulaIn(1);
    for (int v : {10, 20, 30})
        GravaClausulaIn(1, v);
    GravaClausulaIn(2, 99);
    EXPECT_EQ(listRows(1).size(), 3);
    ApagaClausulaIn(1);
    EXPECT_TRUE(listRows(1).isEmpty());
    // List 2 keeps its 99: only rows with the given key are removed.
    EXPECT_EQ(listRows(2).size(), 1);
}

// --- Server clock ---------------------------------------------------------------------------------

struct ClockCase
{
    const char *name;
    qint64 offsetSeconds;
};

class Clock : public Routines, public ::testing::WithParamInterface<ClockCase>
{
};

TEST_P(Clock, DataServidorIsTheServersClock)
{
    database->setClockOffsetSeconds(GetParam().offsetSeconds);
    const QDateTime before = database->serverNow();
    const QDateTime server = DataServidor();
    const QDateTime after = database->serverNow();
    // The routine's answer must lie between the two readings, with a second to spare on each side
    // for a result that carries no fractions.
    EXPECT_GE(server, before.addSecs(-1));
    EXPECT_LE(server, after.addSecs(1));
    // Far from the workstation's clock when the server's is offset.
    const qint64 apart = QDateTime::currentDateTime().secsTo(server);
    // For 'ThreeHoursAhead' the gap to the workstation's clock has to be 10801 seconds, give or
    // take 5, so returning the local time would fail.
    EXPECT_NEAR(double(apart), double(GetParam().offsetSeconds), 5.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Clock,
                         ::testing::Values(ClockCase{"Same", 0}, ClockCase{"ThreeHoursAhead", 3 * 3600 + 1},
                                           ClockCase{"ADayBehind", -86400}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
