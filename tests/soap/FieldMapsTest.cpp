// The boleto field maps built at load and released at unload.

#include "SoapTestSupport.h"
#include "soap/services/UDeDadosParaJSON.h"

using namespace soap;
using namespace soap::UDeDadosParaJSON;

namespace {

using FieldMaps = LoadedLibrary;

// Shared by failEveryThird and the release test. It keeps its value between tests, so it is set
// back to 0 before a counted release.
int g_releasedEntries = 0;
// Takes each entry by unique_ptr, so the entry is destroyed even on a call that throws. The count
// goes up before the check, so failing calls are counted too: calls 3, 6, 9 and so on throw.
void failEveryThird(std::unique_ptr<TDeDadosParaJSON>)
{
    if (++g_releasedEntries % 3 == 0)
        throw std::runtime_error("release failed");
}

} // namespace

TEST_F(FieldMaps, FiveListsInOrderWithTheirEntries)
{
    // Indexed by the FieldMap value, so the order here must follow the enum. The five sizes add up
    // to 95, the number of entries the release test expects to see.
    const int counts[] = {58, 1, 11, 10, 15};
    for (int i = 0; i < FieldMapCount; ++i) {
        // Must be an ASSERT, as the next line dereferences the list.
        ASSERT_NE(fieldMap(FieldMap(i)), nullptr);
        EXPECT_EQ(fieldMap(FieldMap(i))->count(), counts[i]) << i;
    }
    const FieldMapList &titulo = *fieldMap(CamposTitulo);
    EXPECT_EQ(titulo.key(0), QStringLiteral("LOCAL_PAGAMENTO"));
    EXPECT_EQ(titulo.object(0)->NomeColunaAPI(), QStringLiteral("TituloLocalPagamento"));
    // Index 57 is the last of the 58 entries, so both ends of the list are pinned.
    EXPECT_EQ(titulo.object(57)->NomeColunaAPI(), QStringLiteral("TituloTipoCobranca"));
    // Entries without a column share the empty key; a lookup finds the first.
    const int empty = titulo.indexOf(QString());
    // The result is used as an index below, so a failed lookup has to end the test here.
    ASSERT_GE(empty, 0);
    EXPECT_EQ(titulo.object(empty)->NomeColunaAPI(), QStringLiteral("TituloCodDesconto"));
    EXPECT_TRUE(titulo.object(empty)->NomeColunaDataSet().isEmpty());
    const int valor = titulo.indexOf(QStringLiteral("VALOR"));
    EXPECT_EQ(titulo.object(valor)->NomeColunaDataSet(), QStringLiteral("VALOR"));

    const FieldMapList &impressao = *fieldMap(TipoImpressao);
    EXPECT_EQ(impressao.key(0), QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"));
    EXPECT_EQ(impressao.object(0)->NomeColunaAPI(), QStringLiteral("TipoImpressao"));

    const FieldMapList &cedente = *fieldMap(CamposCedente);
    // The last of the 11 entries has a key but neither an API field nor a column, which shows that
    // a key can be the only name a field has.
    EXPECT_EQ(cedente.key(10), QStringLiteral("CedenteEmail"));
    EXPECT_TRUE(cedente.object(10)->NomeColunaAPI().isEmpty());
    EXPECT_TRUE(cedente.object(10)->NomeColunaDataSet().isEmpty());
    EXPECT_EQ(fieldMap(CamposConvenio)
                  ->object(fieldMap(CamposConvenio)->indexOf(QStringLiteral("ConvenioDensidaDeRemessa")))
                  ->TipoDoCampoJSON(),
              TJSONTipoCampo::tpInteger);
}

TEST_F(FieldMaps, TypesOfTheFields)
{
    struct Where
    {
        int list;
        QString key;
    };
    std::vector<Where> money, integers;
    for (int l = 0; l < FieldMapCount; ++l) {
        const FieldMapList &list = *fieldMap(FieldMap(l));
        for (int i = 0; i < list.count(); ++i) {
            const TJSONTipoCampo t = list.object(i)->TipoDoCampoJSON();
            // Entries without an API field are reported under their key, so a failure still names
            // the field.
            const QString name =
                list.object(i)->NomeColunaAPI().isEmpty() ? list.key(i) : list.object(i)->NomeColunaAPI();
            if (t == TJSONTipoCampo::tpMoney)
                money.push_back({l, name});
            // CamposConvenio has integer fields of its own, such as ConvenioDensidaDeRemessa, and
            // is left out so that exactly one integer field is expected from the other lists.
            if (t == TJSONTipoCampo::tpInteger && l != CamposConvenio)
                integers.push_back({l, name});
        }
    }
    ASSERT_EQ(money.size(), 1u);
    EXPECT_EQ(money[0].key, QStringLiteral("TituloValor"));
    ASSERT_EQ(integers.size(), 1u);
    EXPECT_EQ(integers[0].key, QStringLiteral("TipoImpressao"));
    const FieldMapList &conta = *fieldMap(CamposConta);
    EXPECT_EQ(conta.object(conta.indexOf(QStringLiteral("ContaValidacaoAtiva")))->TipoDoCampoJSON(),
              TJSONTipoCampo::tpBoolean);
}

// Runs without the fixture because it does its own load and release: the failing releaser has to
// be in place before releaseAll runs.
TEST(FieldMapRelease, AFailingEntryDoesNotStopTheOthers)
{
    soap::registerAll();
    const EntryReleaser previous = setEntryReleaser(failEveryThird);
    g_releasedEntries = 0;
    soap::releaseAll();
    // Put back before the checks, so the second release below and later tests do not run with the
    // failing releaser.
    setEntryReleaser(previous);
    // With 95 entries the releaser throws 31 times, the last time on entry 93. Reaching 95 proves
    // that the release went on after each failure, across list borders as well.
    EXPECT_EQ(g_releasedEntries, 58 + 1 + 11 + 10 + 15);
    for (int i = 0; i < FieldMapCount; ++i)
        EXPECT_EQ(fieldMap(FieldMap(i)), nullptr);
    // A new load builds them again.
    soap::registerAll();
    EXPECT_EQ(fieldMap(CamposTitulo)->count(), 58);
    soap::releaseAll();
}

TEST(FieldMapObject, ConstructorTakesColumnTypeAndApiField)
{
    TDeDadosParaJSON d(QStringLiteral("VALOR"), TJSONTipoCampo::tpMoney, QStringLiteral("TituloValor"));
    EXPECT_EQ(d.NomeColunaDataSet(), QStringLiteral("VALOR"));
    EXPECT_EQ(d.TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
    EXPECT_EQ(d.NomeColunaAPI(), QStringLiteral("TituloValor"));
    d.setTipoDoCampoJSON(TJSONTipoCampo::tpDate);
    EXPECT_EQ(d.TipoDoCampoJSON(), TJSONTipoCampo::tpDate);
}
