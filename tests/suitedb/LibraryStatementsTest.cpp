// The library's own statements, sent unchanged, on the stand-in.

#include "Fixture.h"
#include "reports/ReportStatements.h"

#include <cmath>

using namespace suitedb;
using namespace suitedb::test;

namespace {

// A small story in the report's tables: one account, a bank credit, a payment split over two
// commitments and a receipt in the second block.
void addReportData(Database &db)
{
    // 45352 = 2024-03-01.
    db.executeRaw(QStringLiteral(R"SQL(
INSERT INTO zelto_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) VALUES ('CR', 'Crédito', 'C'), ('DB', 'Débito', 'D');
INSERT INTO zelto_fin.especie_titulo (codigo_especie, descricao) VALUES ('1', 'Duplicata'), ('2', 'Boleto');
INSERT INTO zelto_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES (10, 'Receitas', 'R'), (20, 'Despesas', 'D');
INSERT INTO zelto_ger.empenho (codigo_empenho, codigo_grupo_empenho, descricao, tipo_empenho_financeiro, fluxo_caixa) VALUES
  (100, 10, 'Vendas', 1, 1), (200, 20, 'Fornecedores', 1, 1), (300, 20, 'Impostos', 1, 1);
INSERT INTO zelto_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_empenho, transferencia, transferencia_automatica,
  gera_movimento_contrapartida) VALUES (1, 'Depósito', 100, 0, 0, 0);
INSERT INTO zelto_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia, digito) VALUES (1, 1, '0001', '9');
INSERT INTO zelto_fin.indice (codigo_indice, sigla, descricao, moeda_corrente) VALUES (1, 'R$', 'Real', 1);
INSERT INTO zelto_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, codigo_empresa, numero_conta, digito, nome, codigo_indice,
  saldo_inicial, ativa, incide_fluxo) VALUES (1, 1, 1, '12345', '6', 'Conta Principal', 1, 1000, 'S', 1);
INSERT INTO zelto_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente, codigo_empresa, codigo_historico,
  codigo_especie_movimento, codigo_empenho, data, valor, origem) VALUES
  (1, 1, 1, 1, 'CR', 100, 45352, 100, 'B'), (2, 1, 1, 1, 'DB', NULL, 45353, 1000, 'P'), (3, 1, 1, 1, 'CR', NULL, 45368, 50, 'R');
INSERT INTO zelto_mat.fornecedor (codigo_fornecedor, razao_social) VALUES (1, 'Fornecedor Um');
INSERT INTO zelto_fin.cliente (codigo_cliente, razao_social) VALUES (1, 'Cliente Um');
INSERT INTO zelto_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor, codigo_empenho, valor,
  origem, observacao) VALUES (1, 1, 1, 1, 200, 1000, 'P', 'NF 1');
INSERT INTO zelto_fin.custo_titulo_pagar (sequencial_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho, valor) VALUES
  (1, 1, 200, 300), (2, 1, 300, 700);
INSERT INTO zelto_fin.pagamento_titulo (sequencial_pagamento, sequencial_titulo_pagar, sequencial_movimento_bancario, valor_liquido) VALUES (1, 1, 2, 1000);
INSERT INTO zelto_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, codigo_cliente, codigo_empenho, valor, origem)
  VALUES (1, 1, 1, 1, 100, 50, 'R');
INSERT INTO zelto_fin.recebimento_titulo (sequencial_recebimento, sequencial_titulo_receber, sequencial_movimento_bancario, valor_liquido) VALUES (1, 1, 3, 50);
)SQL"));
}

// Gives a test its own database, filled with the report data, and an administrator session on it.
// Statements go through admin, while db serves to load rows beside the session and to read
// settings such as the role password. Results are compared as text, through render for whole rows
// or pick for named columns. SetUp runs again for each test, so rows, scratch lists and session
// settings left by one test do not reach the next.
class Statements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = makeFixtureDatabase();
        // Adds accounts, movements and titles, but no companies: the three companies that the
        // lookups list come from the fixture database.
        addReportData(*db);
        admin = adminSession(db);
    }
    // Binds for the report and balance statements, with a fixed period from 1 to 20 March 2024
    // that reaches into both half-month blocks. The block selects the half month in the balance
    // statements; the report statement returns both blocks even when 0 is passed. The company
    // value is a flag rather than a company code: 0 applies no company filter, and 1 limits the
    // rows to the companies in the scratch list.
    Params reportParams(int block, int companyFlag = 0) const
    {
        return {{"data_inicial", QDate(2024, 3, 1)},
                {"data_final", QDate(2024, 3, 20)},
                {"data_base", QDate(2024, 3, 20)},
                {"codigo_empresa", companyFlag},
                {"empresa_local", 0},
                {"especie", QStringLiteral("0")},
                {"quinzena", block}};
    }
    std::shared_ptr<Database> db;
    // Declared after db, so it is destroyed first and the session goes before the fixture's hold
    // on the database.
    std::unique_ptr<Session> admin;
};

// Picks columns by name from a result: "A|B;A|B".
QString pick(const Result &r, const QStringList &names)
{
    // Only the rows are filled in; the column list of this copy stays empty.
    Result p;
    QList<int> idx;
    for (const auto &n : names) {
        int found = -1;
        // Names must match exactly, including case. The loop runs to the end, so if two columns
        // share a name the last one is taken.
        for (int i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].name == n)
                found = i;
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns a QString. The test is marked as failed and goes on.
        EXPECT_GE(found, 0) << n.toStdString();
        // A missing column is kept as -1 and later gives an empty value, so the other columns stay
        // in their places in the text.
        idx << found;
    }
    for (const auto &row : r.rows) {
        QVariantList out;
        for (int i : idx)
            out << (i >= 0 ? row[i] : QVariant());
        p.rows << out;
    }
    return render(p);
}

// Walks through a login handoff in order: session rows are written, read back and deleted, then
// the role, the number format and the current company are set. The later steps check the state
// kept in the Session object as well as the absence of errors.
TEST_F(Statements, SessionHandoffAndSetUp)
{
    // The row with n_value 2 goes in before the one with 1, so the ordered read below cannot pass
    // on insertion order alone.
    admin->execute(
        QStringLiteral("insert into zelto.zelto_session (name, c_value, n_value) values (:n, :c, :v)"),
        {{"n", QStringLiteral("*BDE*LANGUAGE")}, {"c", QStringLiteral("3")}, {"v", 2}});
    admin->execute(
        QStringLiteral("insert into zelto.zelto_session (name, c_value, n_value) values (:n, :c, :v)"),
        {{"n", QStringLiteral("*BDE*SERVER NAME")}, {"c", QStringLiteral("suite")}, {"v", 1}});
    // A row that must stay out of the match. The pattern '*BDE*%' has no leading percent sign and
    // its asterisks are ordinary characters, so a name that starts with X does not fit. Its
    // n_value of 0 would put it first if it did.
    admin->execute(
        QStringLiteral("insert into zelto.zelto_session (name, c_value, n_value) values (:n, :c, :v)"),
        {{"n", QStringLiteral("X*BDE*OTHER")}, {"c", QStringLiteral("x")}, {"v", 0}});
    const Result r = admin->execute(
        QStringLiteral("select * from zelto.zelto_session where name like '*BDE*%' order by n_value"));
    EXPECT_EQ(columnNames(r).toStdString(), "NAME,C_VALUE,N_VALUE");
    EXPECT_EQ(render(r).toStdString(), "*BDE*SERVER NAME|suite|1;*BDE*LANGUAGE|3|2");
    // The delete is written without FROM, and has to report the two matching rows and leave the
    // third.
    EXPECT_EQ(
        admin->execute(QStringLiteral("delete zelto.zelto_session where name like '*BDE*%'")).rowsAffected,
        2);
    EXPECT_EQ(render(admin->execute(QStringLiteral("select name from zelto.zelto_session"))).toStdString(),
              "X*BDE*OTHER");

    // The password is joined into the text, as SET ROLE is sent without binds here; it comes from
    // the database's own settings.
    admin->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY ") +
                   db->setting(QStringLiteral("role_password")));
    EXPECT_TRUE(admin->roleEnabled());
    admin->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(admin->nls().decimalSeparator, QLatin1Char(','));
    // The company is bound as a double and has to come back as the whole number 7.
    admin->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"), {{"empresa", 7.0}});
    EXPECT_EQ(admin->currentCompany(), 7);
}

// One lookup with its binds and the rendered text it must give. There is no form for an expected
// error: an Error thrown by a case is a failure. An empty expected text stands for a query that
// finds nothing, as when 'Boleto' is tested against 'D%'.
struct StatementCase
{
    const char *name;
    const char *sql;
    Params params;
    const char *expected;
};

TEST_F(Statements, SharedRoutinesAndLookups)
{
    // Needed before the table runs, since the logo and current company cases read the company from
    // the session.
    admin->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"), {{"empresa", 1.0}});
    // Several expected texts depend on sort order. In the local companies list, '(' sorts before
    // '<', which puts "<Todas>" last although its code is 0. In the descending list, "beta"
    // precedes the names in A because lower case follows upper case, and "Ação" precedes "Alfa"
    // because ç follows l by character code. The format '09' leaves a blank for the sign, hence "(
    // 01)".
    const StatementCase cases[] = {
        {"company name",
         "select RAZAO_SOCIAL NOME from ZELTO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
         {{"empresa", 2.0}},
         "beta indústria"},
        {"company logo",
         "SELECT LOGOTIPO FROM ZELTO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = ZELTO.PKG_ZELTO.GET_EMPRESA",
         {},
         "424d00"},
        {"database user", "select user \"USER\" from dual", {}, "ADMIN"},
        {"current company", "select ZELTO.PKG_ZELTO.Get_Empresa EMPRESA from dual", {}, "1"},
        {"field lookup with text key",
         "SELECT Descricao FROM ZELTO_FIN.Especie_Titulo WHERE codigo_especie = :1",
         {{"1", QStringLiteral("2")}},
         "Boleto"},
        {"field lookup with extra condition",
         "SELECT Descricao FROM ZELTO_FIN.Especie_Titulo WHERE codigo_especie = :1\nAND (descricao like "
         "'D%')",
         {{"1", QStringLiteral("2")}},
         ""},
        {"local companies",
         "select /*PRG #6237 */ * from(\nselect codigo_empresa,\n       "
         "'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social\n"
         "from zelto_fis.empresa\nwhere empresa.codigo_empresa IN (select codigo_empresa from "
         "zelto.empresas_permitidas)\nunion all\n"
         "select 0, '<Todas>' from dual\n)order by razao_social",
         {},
         "1|( 01) Alfa Comércio;2|( 02) beta indústria;3|( 03) Ação Ltda;0|<Todas>"},
        {"typed company check",
         "select /*PROG# 8588*/ * from(\nselect codigo_empresa,\n       "
         "'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social,\n"
         "       uf\nfrom zelto_fis.empresa\nwhere empresa.codigo_empresa in (select codigo_empresa from "
         "zelto.empresas_permitidas)\n"
         "     and codigo_empresa = :codigo_empresa)\norder by razao_social",
         {{"codigo_empresa", QStringLiteral("3")}},
         "3|( 03) Ação Ltda|PR"},
        {"company lookup searched by name",
         "select * from (\nselect * from( select e.codigo_empresa \"Código\", "
         "to_char(e.codigo_empresa,'09')||' - '||e.razao_social \"Empresa\" "
         "from zelto_fis.empresa e where zelto.permissao_empresa(e.codigo_empresa) = 1 )order by "
         "\"Empresa\"\n)\n/* Clausula WHERE */\n"
         "WHERE UPPER(\"Empresa\") LIKE :Valor\n/* Clausula ORDER BY */",
         {{"Valor", QStringLiteral("%AÇÃO%")}},
         "3| 03 - Ação Ltda"},
        {"company lookup compared by code",
         "select * from (\nselect * from( select e.codigo_empresa \"Código\", "
         "to_char(e.codigo_empresa,'09')||' - '||e.razao_social \"Empresa\" "
         "from zelto_fis.empresa e where zelto.permissao_empresa(e.codigo_empresa) = 1 )order by "
         "\"Empresa\"\n)\n/* Clausula WHERE */\n"
         "WHERE \"Código\" >= :Valor\n/* Clausula ORDER BY */\nORDER BY \"Código\"",
         {{"Valor", QStringLiteral("2")}},
         "2| 02 - beta indústria;3| 03 - Ação Ltda"},
        {"kind lookup ordered by its description",
         "select * from (\nSELECT descricao \"Descrição\", codigo_especie \"Código\" FROM "
         "ZELTO_FIN.especie_titulo\n)\n/* Clausula WHERE */\n"
         "/* Clausula ORDER BY */\nORDER BY \"Descrição\"",
         {},
         "Boleto|2;Duplicata|1"},
        {"report lookup with an aliased inline view",
         "select * from (\nSELECT 0 SEL, descricao, codigo_especie FROM ZELTO_FIN.especie_titulo\n) T\n/* "
         "Clausula WHERE */\n"
         "WHERE DESCRICAO LIKE :Valor\n/* Clausula ORDER BY */\nORDER BY \"CODIGO_ESPECIE\"",
         {{"Valor", QStringLiteral("%a%")}},
         "0|Duplicata|1"},
        {"title click order with direction marker",
         "select codigo_empresa, razao_social from zelto_fis.empresa where codigo_empresa > :p order by "
         "\"RAZAO_SOCIAL\" DESC /* ORDER DESC */",
         {{"p", 0}},
         "2|beta indústria;3|Ação Ltda;1|Alfa Comércio"},
        {"error message translation",
         "select zelto.pkg_erro.mensagem_erro(:1) mensagem from dual",
         {{"1", QStringLiteral("Erro: ORA-01476: divisor is equal to zero")}},
         "Divisão por zero."},
        {"application error message",
         "select zelto.pkg_erro.mensagem_erro(:1) mensagem from dual",
         {{"1", QStringLiteral("ORA-20100: Conta bloqueada\nORA-06512: at line 3")}},
         "Conta bloqueada"},
        {"unknown error text comes back unchanged",
         "select zelto.pkg_erro.mensagem_erro(:1) mensagem from dual",
         {{"1", QStringLiteral("Access violation")}},
         "Access violation"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The try block is inside the loop, so a case that throws is reported and the following
        // ones still run.
        try {
            const Result r = admin->execute(QString::fromUtf8(c.sql), c.params);
            QString got = render(r);
            // The logo is binary, so its bytes are compared as hexadecimal digits. The value(0)
            // calls return an empty value when there is no row, and the comparison then fails
            // instead of reading out of range.
            if (c.name == QLatin1String("company logo"))
                got = QString::fromLatin1(r.rows.value(0).value(0).toByteArray().toHex());
            EXPECT_EQ(got.toStdString(), c.expected);
        } catch (const Error &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Covers two work tables: a scratch list that holds numbers or texts under a key, and the
// accounting inconsistencies that a procedure collects for the session's user.
TEST_F(Statements, ScratchListAndInconsistencies)
{
    admin->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
    // Clears the key before it is filled, so that earlier entries cannot mix with the new ones.
    admin->execute(QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = :Chave"), {{"Chave", 1}});
    // The number is bound as the text "3" and must be stored in the numeric column as 3.
    admin->execute(
        QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
        {{"CHAVE", 1}, {"DADOS", QStringLiteral("3")}});
    admin->execute(
        QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )"),
        {{"CHAVE", 1}, {"DADOS", QStringLiteral("abc")}});
    // The entry without a number comes last, as an ascending sort in Oracle places NULL after the
    // values.
    EXPECT_EQ(render(admin->execute(QStringLiteral(
                         "select numero, caracter from zelto.clausula_in where chave = 1 order by 1")))
                  .toStdString(),
              "3|<null>;<null>|abc");

    // One error belongs to ADMIN, the session's user, and one to OUTRO, so the steps below can
    // show that the second is left alone.
    db->executeRaw(QStringLiteral(
        "INSERT INTO zelto_fis.erro_contabilizacao (usuario, codigo_empresa, data, chave, especie, "
        "documento, "
        "descricao_erro) VALUES ('ADMIN', 1, 45352, 'K1', 'NF', '123', 'Conta contábil inexistente'), "
        "('OUTRO', 2, 45352, 'K2', 'NF', '9', 'x')"));
    admin->execute(QStringLiteral("BEGIN  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    const Result r = admin->execute(QStringLiteral(
        "select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
        "  from zelto_fis.inconsistencia_contabilizacao i\norder by i.data,\n         i.especie"));
    // Columns are picked by name because the query returns the whole table row plus the shortened
    // description. Day number 45352 comes back as the date 2024-03-01.
    EXPECT_EQ(pick(r, {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA"), QStringLiteral("CHAVE"),
                       QStringLiteral("DESCRICAO")})
                  .toStdString(),
              "1|2024-03-01|K1|Conta contábil inexistente");
    // One block holds both a procedure call and a plain DELETE. Afterwards the inconsistency list
    // is empty and ADMIN's error is gone, while OUTRO's remains.
    admin->execute(QStringLiteral("BEGIN  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                                  "ZELTO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(
        render(admin->execute(QStringLiteral("select count(*) from zelto_fis.inconsistencia_contabilizacao")))
            .toStdString(),
        "0");
    EXPECT_EQ(render(admin->execute(QStringLiteral("select usuario from zelto_fis.erro_contabilizacao")))
                  .toStdString(),
              "OUTRO");
}

TEST_F(Statements, ReportStatementSpreadsMovementsOverDayColumns)
{
    const Result r = admin->execute(reports::qRelatorioSql(), reportParams(0));
    // The payment of 1000 on 2 March is split by its cost rows into 300 for commitment 200 and 700
    // for commitment 300, both negative and in DATA_2. The receipt on 17 March falls in the second
    // block, which starts on the 16th, so it is in DATA_2 there; its commitment 100 comes from the
    // title, as the movement has none.
    EXPECT_EQ(pick(r, {"QUINZENA", "ORDEM", "DESCRICAO_TIPO", "ORIGEM", "CODIGO_EMPENHO", "DATA_1", "DATA_2",
                       "DATA_3", "TOTAL"})
                  .toStdString(),
              "0|1|Entradas|Extrato Bancário|100|100|<null>|<null>|100;"
              "0|2|Saídas|Pagamentos|200|<null>|-300|<null>|-300;"
              "0|2|Saídas|Pagamentos|300|<null>|-700|<null>|-700;"
              "1|1|Entradas|Recebimentos|100|<null>|50|<null>|50");
    ASSERT_FALSE(r.rows.isEmpty());
    // The statement returns its period as columns too; section keeps the first row's pair.
    EXPECT_EQ(pick(r, {"P_DATA_INICIAL", "P_DATA_FINAL"}).section(QLatin1Char(';'), 0, 0).toStdString(),
              "2024-03-01|2024-03-20");

    // Company flag 1 with a scratch list that names another company: nothing.
    admin->execute(QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2)"));
    // The movements all belong to company 1 and the list names company 2, so the filter leaves
    // nothing.
    EXPECT_TRUE(admin->execute(reports::qRelatorioSql(), reportParams(0, 1)).rows.isEmpty());
}

TEST_F(Statements, ReportTotalIsExactlyZeroWhenDaysCancel)
{
    // 0.10 + 0.20 - 0.30 in binary floating point is 5.55e-17: the layout would print "0,00"
    // where the cell must be blank. 45383 = 2024-04-01.
    db->executeRaw(QStringLiteral(
        "INSERT INTO zelto_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente, "
        "codigo_empresa, codigo_historico, codigo_especie_movimento, codigo_empenho, data, valor, origem) "
        "VALUES "
        "(11, 1, 1, 1, 'CR', 100, 45383, 0.1, 'B'), (12, 1, 1, 1, 'CR', 100, 45384, 0.2, 'B'), "
        "(13, 1, 1, 1, 'DB', 100, 45385, 0.3, 'B')"));
    // No block is bound, as the report statement runs without it.
    const Params p{{"data_inicial", QDate(2024, 4, 1)},
                   {"data_final", QDate(2024, 4, 10)},
                   {"data_base", QDate(2024, 4, 10)},
                   {"codigo_empresa", 0},
                   {"empresa_local", 0},
                   {"especie", QStringLiteral("0")}};
    const Result r = admin->execute(reports::qRelatorioSql(), p);
    EXPECT_EQ(pick(r, {"CODIGO_EMPENHO", "DATA_1", "DATA_2", "DATA_3", "TOTAL"}).toStdString(),
              "100|0.1|0.2|-0.3|0");
    // The total is also looked up as a value, because pick returns text.
    int total = -1;
    for (int i = 0; i < r.columns.size(); ++i)
        if (r.columns[i].name == QLatin1String("TOTAL"))
            total = i;
    ASSERT_GE(total, 0);
    ASSERT_EQ(r.rows.size(), 1);
    // An exact comparison is intended: a remainder of 5.55e-17 must fail.
    EXPECT_EQ(r.rows[0][total].toDouble(), 0.0);
    // Negative zero equals 0.0, so the line above would accept it; the sign bit tells the two
    // apart.
    EXPECT_FALSE(std::signbit(r.rows[0][total].toDouble()));
}

TEST_F(Statements, BalanceStatementsGiveStartOfDayBalances)
{
    const Result s0 = admin->execute(reports::qSaldoSql(), reportParams(0));
    // The account opens with 1000. The credit of 100 on 1 March shows from the 2nd (1100), and the
    // payment of 1000 on the 2nd shows from the 3rd (100). The total adds the fifteen columns:
    // 1000 + 1100 + 13 × 100 = 3400.
    EXPECT_EQ(
        pick(s0, {"NUMERO_CONTA", "DESCRICAO", "QUINZENA", "DATA_1", "DATA_2", "DATA_3", "DATA_15", "TOTAL"})
            .toStdString(),
        "12345-6|Conta Principal|0|1000|1100|100|100|3400");
    const Result s1 = admin->execute(reports::qSaldoSql(), reportParams(1));
    // The second block carries on from 100. The receipt of 50 on the 17th counts from the 18th, so
    // the total is 2 × 100 + 13 × 150 = 2150. DATA_15 is filled although it lies after the
    // period's last day.
    EXPECT_EQ(pick(s1, {"QUINZENA", "DATA_1", "DATA_2", "DATA_3", "DATA_15", "TOTAL"}).toStdString(),
              "1|100|100|150|150|2150");

    const Result f0 = admin->execute(reports::qSaldoFinalSql(), reportParams(0));
    // The final balances include the day's own movements, so the values move one column earlier:
    // 1100 on the 1st, then 14 × 100, which makes 2500.
    EXPECT_EQ(pick(f0, {"QUINZENA", "DATA_1", "DATA_2", "DATA_3", "DATA_15", "TOTAL"}).toStdString(),
              "0|1100|100|100|100|2500");
}

} // namespace
