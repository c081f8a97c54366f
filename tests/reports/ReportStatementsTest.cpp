// The report statements run on the suite database stand-in and are checked against an
// independent model of the report (CashFlowModel.cpp) and against values worked out by hand.

#include "reports/ReportStatements.h"

#include "CashFlowFixture.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using namespace cashflow_test;

namespace {

// Day zero for the fixture and for each period tested here. Block q holds the days S+15q to
// S+15q+14, and column k of a block is day 15q+k-1, so S+16 is column 2 of block 1. Moving S moves
// data and expectations together.
const QDate S(2026, 3, 2);
// Gives the day as the number the fixture stores. It is a double so that a fraction can be added
// for a time of day: d(10) + 0.5 is noon of day 10 and equals no whole day.
double d(int offset)
{
    return dayNumber(S) + offset;
}

// Groups, commitments, kinds, histories, accounts, and movements of every origin.
Fixture buildFixture()
{
    // Movements, bills and cheques refer to the other tables by the number in their first field,
    // so a changed key must be changed wherever it is used. The hand-worked cells and balances
    // below depend on these amounts and days too.
    Fixture f;
    f.groups = {{10, QStringLiteral("Receitas de vendas"), QStringLiteral("R")},
                {20, QStringLiteral("Despesas operacionais"), QStringLiteral("D")},
                {30, QStringLiteral("Aplicações"), QStringLiteral("I")},
                {40, QStringLiteral("Outros"), QStringLiteral("X")}};
    // Commitment 1000000 is the one under which the report shows movements that have none; its
    // group, 20, is why those rows appear in group 20. Commitment 1000001, used by movement 13, is
    // deliberately absent here and is reported with its own code as the group.
    f.commitments = {
        {101, 10, QStringLiteral("Vendas à vista")}, {201, 20, QStringLiteral("Fornecedores")},
        {202, 20, QStringLiteral("Impostos")},       {301, 30, QStringLiteral("Resgates")},
        {401, 40, QStringLiteral("Diversos")},       {501, 20, QStringLiteral("Fora do fluxo"), 0},
        {1000000, 20, QStringLiteral("Sem empenho")}};
    f.kinds = {{QStringLiteral("1"), QStringLiteral("C")},
               {QStringLiteral("2"), QStringLiteral("D")},
               {QStringLiteral("3"), QStringLiteral("C")}};
    // After the number and the commitment come the flags for transfer, automatic transfer and
    // counterpart generation, in that order: history 3 sets the first, 6 the second and 5 the
    // third. Histories 1, 2 and 4 leave them at their defaults.
    f.histories = {{1, 101}, {2, 201}, {3, 201, 1, 0, 0}, {4, 501}, {5, 202, 0, 0, 1}, {6, 202, 0, 1, 0}};
    f.agencies = {{1, QStringLiteral("0001"), QStringLiteral("9")}, {2, QStringLiteral("3300"), QString()}};
    f.indexes = {{1, true}, {2, false}};
    // A value holds from its day until the next one. The first lies before S so that day 0 already
    // has a rate: 5.0 applies through day 9 and 5.5 from day 10.
    f.indexValues = {{2, d(-5), 5.0}, {2, d(10), 5.5}};
    // Accounts 1 and 6 share number, digit and name across two companies, so their balances must
    // merge into one row. Accounts 3, 4 and 5 each fail a different condition (the 'N' mark, the
    // final 0, company 3) and must add nothing for a user limited to companies 1 and 2.
    f.accounts = {
        {1, 1, 1, QStringLiteral("12345"), QStringLiteral("6"), QStringLiteral("Conta Movimento"), 1, 1000.0},
        {2, 2, 2, QStringLiteral("777"), QString(), QStringLiteral("Conta Dólar"), 2, 100.0},
        {3, 1, 1, QStringLiteral("555"), QString(), QStringLiteral("Conta Inativa"), std::nullopt, 50.0,
         QStringLiteral("N")},
        {4, 1, 1, QStringLiteral("556"), QString(), QStringLiteral("Conta Fora do Fluxo"), std::nullopt, 60.0,
         QStringLiteral("S"), 0},
        {5, 2, 3, QStringLiteral("900"), QString(), QStringLiteral("Conta Não Permitida"), std::nullopt,
         70.0},
        {6, 2, 2, QStringLiteral("12345"), QStringLiteral("6"), QStringLiteral("Conta Movimento"),
         std::nullopt, 500.0},
    };
    // Kinds "1" and "3" are both marked 'C' in the kinds table, so the sign of an amount follows
    // the mark and not the code: movement 11, of kind "3", counts as +8.00.
    const QString C = QStringLiteral("1"), D = QStringLiteral("2"), C3 = QStringLiteral("3");
    // The fields run number, account, company, history, kind, commitment, day and value, then the
    // optional origin letter and counterpart. Numbers from 20 up are the bank side of the
    // payments, receipts and settlements below, which name them in their third field.
    f.lines = {
        {1, 1, 1, 1, C, 101, d(0), 100.00},
        {2, 1, 1, 2, D, 201, d(3), 40.00},
        {3, 1, 1, 3, D, 201, d(3), 25.00},          // transfer
        {4, 2, 2, 1, C, std::nullopt, d(1), 50.00}, // without commitment
        {5, 2, 2, 1, D, std::nullopt, d(4), 20.00},
        {6, 1, 1, 1, C, std::nullopt, d(20), 10.00},
        {7, 1, 1, 4, C, 101, d(2), 999.00}, // history outside the cash flow
        {8, 1, 1, 1, C, 101, d(25), 33.00},
        {9, 5, 3, 1, C, 101, d(2), 77.00},      // company not permitted
        {10, 1, 1, 1, C, 9000101, d(6), 12.00}, // forecast copy
        {11, 1, 1, 1, C3, 401, d(7), 8.00},     // group of another type
        {12, 1, 1, 1, C, 101, d(8), 0.00},      // nothing to count
        {13, 1, 1, 1, C, 1000001, d(9), 5.00},
        {14, 1, 1, 1, D, 101, d(10) + 0.5, 7.00},                    // carries a time of day
        {15, 1, 1, 1, C, 202, d(22), 70.00, QStringLiteral("B"), 3}, // has a counterpart line
        {16, 1, 1, 5, D, 202, d(22), 30.00},                         // counterpart-generating history
        {17, 6, 2, 6, C, 202, d(23), 15.00},                         // automatic transfer
        // bank side of payments, receipts and cheque settlements
        {20, 1, 1, 2, D, std::nullopt, d(11), 1000.00, QStringLiteral("P")},
        {21, 2, 2, 2, D, std::nullopt, d(12), 150.00, QStringLiteral("P")},
        {22, 1, 1, 2, D, std::nullopt, d(13), 60.00, QStringLiteral("P")},
        {23, 1, 1, 2, D, std::nullopt, d(14), 45.50, QStringLiteral("P")},
        {30, 1, 1, 1, C, std::nullopt, d(16), 250.00, QStringLiteral("R")},
        {31, 2, 2, 1, C, std::nullopt, d(17), 80.00, QStringLiteral("R")},
        {33, 1, 1, 1, C, std::nullopt, d(21), 60.00, QStringLiteral("R")},
        {40, 1, 1, 1, C, std::nullopt, d(19), 90.00, QStringLiteral("Q")},
        {41, 5, 3, 1, C, std::nullopt, d(19), 40.00, QStringLiteral("Q")},
    };
    // The last letter decides the origin a payment is reported under: bill 2 with 'B' appears as
    // "Manual", while bill 1 with 'P' and bill 4 with 'Z' appear as "Pagamentos".
    f.billsPayable = {{1, 1, 1, 7, 201, 1000.00, QStringLiteral("P")},
                      {2, 2, 2, 7, 201, 200.00, QStringLiteral("B")},
                      {3, 1, 2, 8, 501, 60.00, QStringLiteral("P")},
                      {4, 1, 1, std::nullopt, 202, 45.50, QStringLiteral("Z")}};
    // The fields are number, bill, commitment and value. Bill 1 is split 300.00 and 700.00 over
    // two commitments; bill 4 has an allocation without a value, which takes the whole 45.50. Bill
    // 2 has none, so its payment counts as having no commitment even though the bill itself names
    // 201.
    f.allocations = {{1, 1, 201, 300.00}, {2, 1, 202, 700.00}, {3, 4, 202, std::nullopt}};
    f.payments = {{1, 1, 20, 1000.00}, {2, 2, 21, 150.00}, {3, 3, 22, 60.00}, {4, 4, 23, 45.50}};
    // Here too the letter picks the origin: 'R' gives "Recebimentos", 'C' gives "Extrato Bancário"
    // and 'O' gives "Contrapartida".
    f.billsReceivable = {{1, 1, 1, 9, 101, 250.00, QStringLiteral("R")},
                         {2, 2, 2, 9, 101, 80.00, QStringLiteral("C")},
                         {4, 1, 1, std::nullopt, 101, 60.00, QStringLiteral("O")}};
    f.receipts = {{1, 1, 30, 250.00}, {2, 2, 31, 80.00}, {4, 4, 33, 60.00}};
    // A settled cheque brings its own commitment to the report: settlement 1 puts the 90.00 of
    // movement 40 under 301, although that movement has no commitment. Settlement 2 points to
    // movement 41 of company 3, which the limited user may not see.
    f.cheques = {{1, 1, 2, 9, 301, 90.00}, {2, 3, 1, 9, 301, 40.00}};
    f.settlements = {{1, 1, 40, 90.00}, {2, 2, 41, 40.00}};
    return f;
}

const char kUser[] = "ANALISTA";
const char kPassword[] = "fixture-password";

// Holds the in-memory database shared by the tests of a suite and gives each test its own session.
// Tests read the shared data and change only the scratch list; a test that adds movements needs
// its own database, as FollowTheData has.
class ReportStatements : public ::testing::Test
{
protected:
    // The database is built once; a failure is reported by every test rather than lost in the
    // suite set-up.
    static void SetUpTestSuite()
    {
        fixture = std::make_unique<Fixture>(buildFixture());
        try {
            db = suitedb::Database::createInMemory();
            db->executeRaw(QStringLiteral("INSERT INTO zelto_fis.empresa (codigo_empresa, razao_social) "
                                          "VALUES (1, 'Alfa'), (2, 'Beta'), (3, 'Gama')"));
            // The user is granted companies 1 and 2 but not 3, and the model is given the same
            // pair as `permitted`. The two must agree, or the comparison would differ on accounts
            // and movements of company 3.
            db->addUser(QLatin1String(kUser), QLatin1String(kPassword), false);
            db->grantCompany(QLatin1String(kUser), 1);
            db->grantCompany(QLatin1String(kUser), 2);
            fixture->insertInto(reinterpret_cast<::sqlite3 *>(db->rawHandle()));
        } catch (const std::exception &e) {
            setUpError = e.what();
        }
    }
    static void TearDownTestSuite()
    {
        db.reset();
        fixture.reset();
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // database that was not fully built.
        ASSERT_EQ(setUpError, std::string());
        session = suitedb::Session::login(db, QLatin1String(kUser), QLatin1String(kPassword));
    }

    // Replaces the list under key 1, the one a run with the company flag at 1 takes its companies
    // from. Deleting first makes the list exactly `codes`, so nothing from an earlier call remains
    // and an empty set leaves no rows.
    void setScratch(const QSet<qint64> &codes)
    {
        session->execute(QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = 1"));
        for (qint64 c : codes)
            session->execute(QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :n)"),
                             {{QStringLiteral("n"), c}});
    }

    suitedb::Result run(const QString &sql, const reports::StatementParams &params)
    {
        return session->execute(sql, params);
    }

    static inline std::unique_ptr<Fixture> fixture;
    static inline std::string setUpError;
    static inline std::shared_ptr<suitedb::Database> db;
    std::unique_ptr<suitedb::Session> session;
};

// Finds a column by name whatever its case, so the checks don't depend on the order of the select
// list. A missing name is recorded as a test failure before -1 is returned.
int col(const suitedb::Result &r, const char *name)
{
    for (int i = 0; i < r.columns.size(); ++i)
        if (r.columns.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    ADD_FAILURE() << "no column " << name;
    return -1;
}

std::optional<double> num(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

::testing::AssertionResult sameCell(const std::optional<double> &actual,
                                    const std::optional<double> &expected)
{
    if (actual.has_value() != expected.has_value())
        return ::testing::AssertionFailure()
               << (actual ? "a value" : "empty") << " where "
               << (expected ? QString::number(*expected).toStdString() : "empty") << " was expected";
    // Half a cent absorbs floating-point noise and still catches a difference of one cent. Two
    // empty cells reach the end and count as equal, while an empty cell against 0.00 has already
    // failed above.
    if (actual && std::fabs(*actual - *expected) > 0.005)
        return ::testing::AssertionFailure() << *actual << " instead of " << *expected;
    return ::testing::AssertionSuccess();
}

void expectCells(const suitedb::Result &r, const QVariantList &row, const Cells &expected,
                 const std::string &where)
{
    for (int k = 0; k < 15; ++k)
        EXPECT_TRUE(sameCell(num(row.at(col(r, QStringLiteral("DATA_%1").arg(k + 1).toLatin1().constData()))),
                             expected[k]))
            << where << " DATA_" << (k + 1);
}

// One parameter set for the comparison with the model. `flag` at 1 restricts the run to the
// companies in `scratch`, `local` to a single company when not 0, and `especie` to one kind code,
// with "0" letting both credits and debits through.
struct Case
{
    const char *name;
    int lastDay; // end date = S + lastDay
    int baseDay; // base date = S + baseDay
    int flag;
    QSet<qint64> scratch;
    qint64 local;
    QString especie;
};

// The periods sit on the edges of a block: 0 and 14 days after S still fit in one, 15 needs a
// second, and 40 runs past the last movement, on day 25. Each case name becomes part of a test
// name, so it must be unique and use only letters, digits and underscores.
const Case kCases[] = {
    {"all_companies_month", 29, 29, 0, {}, 0, QStringLiteral("0")},
    {"scratch_list_second_company", 29, 29, 1, {2}, 0, QStringLiteral("0")},
    {"scratch_list_with_unpermitted_company", 29, 29, 1, {1, 3}, 0, QStringLiteral("0")},
    {"local_company_1", 29, 29, 0, {}, 1, QStringLiteral("0")},
    {"local_company_2", 29, 29, 0, {}, 2, QStringLiteral("0")},
    {"kind_debit", 29, 29, 0, {}, 0, QStringLiteral("2")},
    {"kind_empty", 29, 29, 0, {}, 0, QString()},
    {"kind_nobody_has", 29, 29, 0, {}, 0, QStringLiteral("9")},
    {"base_date_inside_period", 29, 20, 0, {}, 0, QStringLiteral("0")},
    {"base_date_before_period", 29, -1, 0, {}, 0, QStringLiteral("0")},
    {"one_day", 0, 0, 0, {}, 0, QStringLiteral("0")},
    {"fifteen_days", 14, 14, 0, {}, 0, QStringLiteral("0")},
    {"sixteen_days", 15, 15, 0, {}, 0, QStringLiteral("0")},
    {"period_past_the_data", 40, 40, 0, {}, 0, QStringLiteral("0")},
};

// GoogleTest finds this overload through the namespace of Case and uses it to show the parameter
// by name instead of as a dump of its bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// Adds the parameter to the fixture in a separate class, because ReportStatements itself also
// serves plain TEST_F tests, which have no parameter.
class ReportStatementsCases : public ReportStatements, public ::testing::WithParamInterface<Case>
{
};

TEST_P(ReportStatementsCases, MatchTheModel)
{
    const Case &c = GetParam();
    Params p;
    p.inicial = S;
    p.final_ = S.addDays(c.lastDay);
    p.base = S.addDays(c.baseDay);
    p.codigoEmpresa = c.flag;
    p.empresaLocal = c.local;
    p.especie = c.especie;
    p.scratch = c.scratch;
    p.permitted = {1, 2};
    setScratch(c.scratch);

    // Only dates, flag, local company and kind are passed to the statements. The scratch list and
    // the permitted companies reach them through the database and the logged-in user, whereas the
    // model receives both directly in `p`; this is how the filtering itself gets tested.
    reports::ReportParameters rp{p.inicial, p.final_, p.base, c.flag, c.local, c.especie};

    const QList<ReportRow> expected = expectedReport(*fixture, p);
    const suitedb::Result r = run(reports::qRelatorioSql(), reports::relatorioParams(rp));
    // Rows are compared by position, so the order of the result is checked along with its
    // contents. The sizes must match first because the loop indexes both lists.
    ASSERT_EQ(r.rows.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QVariantList &row = r.rows.at(i);
        const ReportRow &e = expected.at(i);
        const std::string where = "row " + std::to_string(i);
        EXPECT_EQ(row.at(col(r, "QUEBRA")).toString(), QStringLiteral("1 - Relatório")) << where;
        EXPECT_EQ(row.at(col(r, "QUINZENA")).toInt(), e.quinzena) << where;
        // Compared as an optional because a group of a type without an order, such as group 40
        // with 'X', has to give null; a plain conversion would accept 0 as well.
        EXPECT_EQ(num(row.at(col(r, "ORDEM"))), e.ordem ? std::optional<double>(*e.ordem) : std::nullopt)
            << where;
        EXPECT_EQ(row.at(col(r, "DESCRICAO_TIPO")).toString(), e.descricaoTipo) << where;
        EXPECT_EQ(row.at(col(r, "ORIGEM")).toString(), e.origem) << where;
        EXPECT_EQ(row.at(col(r, "CODIGO_GRUPO_EMPENHO")).toLongLong(), e.grupo) << where;
        EXPECT_EQ(row.at(col(r, "DESCRICAO_GRUPO")).toString(), e.descricaoGrupo) << where;
        EXPECT_EQ(row.at(col(r, "CODIGO_EMPENHO")).toLongLong(), e.empenho) << where;
        EXPECT_EQ(row.at(col(r, "DESCRICAO")).toString(), e.descricao) << where;
        expectCells(r, row, e.data, where);
        EXPECT_TRUE(sameCell(num(row.at(col(r, "TOTAL"))), e.total)) << where << " TOTAL";
        EXPECT_EQ(row.at(col(r, "P_DATA_INICIAL")).toDate(), p.inicial) << where;
        EXPECT_EQ(row.at(col(r, "P_DATA_FINAL")).toDate(), p.final_) << where;
    }

    const int blocks = reports::blockCount(p.inicial, p.final_);
    // Blocks count from 0, so `q == blocks` is the first one beyond the period. For the one-day
    // case this runs blocks 0 and 1.
    for (int q = 0; q <= blocks; ++q) { // one past the last block: nothing there
        const std::string where = "block " + std::to_string(q);
        const QList<BalanceRow> balances = expectedBalances(*fixture, p, q);
        const suitedb::Result s = run(reports::qSaldoSql(), reports::saldoParams(rp, q));
        ASSERT_EQ(s.rows.size(), balances.size()) << where;
        for (int i = 0; i < balances.size(); ++i) {
            const QVariantList &row = s.rows.at(i);
            EXPECT_EQ(row.at(col(s, "NUMERO_CONTA")).toString(), balances.at(i).numeroConta) << where;
            EXPECT_EQ(row.at(col(s, "DESCRICAO")).toString(), balances.at(i).descricao) << where;
            EXPECT_EQ(row.at(col(s, "QUINZENA")).toInt(), q) << where;
            expectCells(s, row, balances.at(i).data, where + " balance " + std::to_string(i));
            EXPECT_TRUE(sameCell(num(row.at(col(s, "TOTAL"))), balances.at(i).total)) << where;
        }

        const std::optional<ClosingRow> closing = expectedClosing(*fixture, p, q);
        const suitedb::Result z = run(reports::qSaldoFinalSql(), reports::saldoFinalParams(rp, q));
        // The closing statement gives one row for a block or none at all, and the model's nullopt
        // stands for none.
        ASSERT_EQ(z.rows.size(), closing ? 1 : 0) << where;
        if (closing) {
            Cells cells;
            // The model's closing amounts are plain numbers, so copying them into optional cells
            // requires all fifteen days to be filled: an empty cell in the result fails even where
            // the balance is 0.
            for (int k = 0; k < 15; ++k)
                cells[k] = closing->data[k];
            expectCells(z, z.rows.at(0), cells, where + " closing");
            EXPECT_TRUE(sameCell(num(z.rows.at(0).at(col(z, "TOTAL"))), closing->total)) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixture, ReportStatementsCases, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Cells worked out by hand from the fixture for the month S .. S+29 with every company.
struct HandCell
{
    int quinzena;
    const char *origem;
    qint64 grupo;
    qint64 empenho;
    int column;
    double value;
};

const HandCell kHandCells[] = {
    {0, "Extrato Bancário", 10, 101, 1, 100.00},   // the line with a time of day counts in no column
    {0, "Extrato Bancário", 20, 201, 4, -65.00},   // plain debit 40.00 plus transfer 25.00
    {0, "Extrato Bancário", 20, 1000000, 2, 0.00}, // first line without commitment: running total 0
    {0, "Extrato Bancário", 20, 1000000, 5, 50.00},
    {0, "Manual", 20, 1000000, 13, 30.00},   // bill without allocation: no commitment either
    {0, "Pagamentos", 20, 201, 12, -300.00}, // 1000.00 paid, allocated 300.00 ...
    {0, "Pagamentos", 20, 202, 12, -700.00}, // ... and 700.00
    {0, "Pagamentos", 20, 202, 15, -45.50},  // allocation without value takes the whole payment
    {0, "Extrato Bancário", 1000001, 1000001, 10, 5.00},
    {0, "Extrato Bancário", 9000010, 9000101, 7, 12.00}, // forecast copy of commitment 101
    {0, "Extrato Bancário", 40, 401, 8, 8.00},
    {1, "Recebimentos", 10, 101, 2, 250.00},
    {1, "Extrato Bancário", 10, 101, 3, 80.00}, // receipt of a bill whose origin is 'C'
    {1, "Extrato Bancário", 10, 101, 11, 33.00},
    {1, "Contrapartida", 10, 101, 7, 60.00},
    {1, "Recebimentos", 30, 301, 5, 90.00},     // cheque settlement
    {1, "Extrato Bancário", 20, 202, 8, 40.00}, // counterpart line 70.00 less counterpart history 30.00
    {1, "Extrato Bancário", 20, 202, 9, 15.00}, // automatic transfer
    {1, "Extrato Bancário", 20, 1000000, 6, -120.00},
};

TEST_F(ReportStatements, HandWorkedMonth)
{
    setScratch({});
    const reports::ReportParameters rp{S, S.addDays(29), S.addDays(29), 0, 0, QStringLiteral("0")};
    const suitedb::Result r = run(reports::qRelatorioSql(), reports::relatorioParams(rp));
    EXPECT_EQ(r.rows.size(), 15);
    for (const HandCell &c : kHandCells) {
        int found = 0;
        for (const QVariantList &row : r.rows) {
            if (row.at(col(r, "QUINZENA")).toInt() != c.quinzena ||
                row.at(col(r, "ORIGEM")).toString() != QString::fromUtf8(c.origem) ||
                row.at(col(r, "CODIGO_GRUPO_EMPENHO")).toLongLong() != c.grupo ||
                row.at(col(r, "CODIGO_EMPENHO")).toLongLong() != c.empenho)
                continue;
            ++found;
            EXPECT_TRUE(sameCell(
                num(row.at(col(r, QStringLiteral("DATA_%1").arg(c.column).toLatin1().constData()))), c.value))
                << c.origem << " " << c.empenho << " block " << c.quinzena << " column " << c.column;
        }
        // Block, origin, group and commitment together must identify exactly one row. Without this
        // count, a row absent from the result would pass unnoticed, since the cell check runs only
        // on a match.
        EXPECT_EQ(found, 1) << c.origem << " " << c.empenho << " block " << c.quinzena;
    }

    // Order of the first block: type order, origin, group, commitment; no type order comes last.
    QList<qint64> firstBlock;
    for (const QVariantList &row : r.rows)
        if (row.at(col(r, "QUINZENA")).toInt() == 0)
            firstBlock.append(row.at(col(r, "CODIGO_EMPENHO")).toLongLong());
    // Codes 201 and 1000000 appear twice because the origin is part of a row's key: 201 comes once
    // from the bank statement and once from payments. The last is 401, whose group type has no
    // order.
    EXPECT_EQ(firstBlock, (QList<qint64>{101, 201, 1000000, 1000001, 1000000, 201, 202, 9000101, 401}));

    // Balances of block 0: the dollar account converted at 5.00 then 5.50; the two accounts
    // sharing number and name summed into one row.
    const suitedb::Result s = run(reports::qSaldoSql(), reports::saldoParams(rp, 0));
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows.at(0).at(col(s, "DESCRICAO")).toString(), QStringLiteral("Conta Dólar"));
    EXPECT_EQ(s.rows.at(0).at(col(s, "NUMERO_CONTA")).toString(), QStringLiteral("777"));
    EXPECT_EQ(s.rows.at(1).at(col(s, "NUMERO_CONTA")).toString(), QStringLiteral("12345-6"));
    // A day's balance is the opening amount plus movements of earlier days, times that day's rate.
    // Row 0: 100 x 5 = 500, then (100+50) x 5 = 750, 130 x 5 = 650, 130 x 5.5 = 715 and (130-150)
    // x 5.5 = -110. Row 1 starts at 1000+500; its 2599 on day 3 includes the 999.00 whose history
    // is outside the cash flow, so balances count movements the report omits.
    const struct
    {
        int row;
        int column;
        double value;
    } balances[] = {
        {0, 1, 500.00},  {0, 3, 750.00},  {0, 6, 650.00},  {0, 11, 715.00}, {0, 14, -110.00},
        {1, 1, 1500.00}, {1, 2, 1600.00}, {1, 4, 2599.00}, {1, 5, 2534.00},
    };
    for (const auto &b : balances)
        EXPECT_TRUE(sameCell(
            num(s.rows.at(b.row).at(col(s, QStringLiteral("DATA_%1").arg(b.column).toLatin1().constData()))),
            b.value))
            << "balance row " << b.row << " column " << b.column;
}

// Day k of the closing balance equals the accounts' balances of day k plus the movements of
// day k, each taken from its own statement; days after the end date keep their balances.
TEST_F(ReportStatements, ClosingBalanceIdentity)
{
    setScratch({1, 2});
    // Twenty-one days make two blocks, and the end date falls on column 6 of block 1. Columns 7 to
    // 15 therefore test the days after the end.
    const reports::ReportParameters rp{S, S.addDays(20), S.addDays(20), 1, 0, QStringLiteral("0")};
    const suitedb::Result r = run(reports::qRelatorioSql(), reports::relatorioParams(rp));
    ASSERT_GT(r.rows.size(), 0);
    for (int q = 0; q < reports::blockCount(rp.dataInicial, rp.dataFinal); ++q) {
        const suitedb::Result s = run(reports::qSaldoSql(), reports::saldoParams(rp, q));
        const suitedb::Result z = run(reports::qSaldoFinalSql(), reports::saldoFinalParams(rp, q));
        ASSERT_EQ(z.rows.size(), 1) << "block " << q;
        double total = 0;
        for (int k = 1; k <= 15; ++k) {
            const QByteArray name = QStringLiteral("DATA_%1").arg(k).toLatin1();
            double expected = 0;
            bool balanceFilled = true;
            for (const QVariantList &row : s.rows) {
                expected += row.at(col(s, name.constData())).toDouble();
                balanceFilled = balanceFilled && !row.at(col(s, name.constData())).isNull();
            }
            EXPECT_TRUE(balanceFilled) << "block " << q << " column " << k;
            for (const QVariantList &row : r.rows)
                if (row.at(col(r, "QUINZENA")).toInt() == q)
                    expected += row.at(col(r, name.constData())).toDouble();
            EXPECT_NEAR(z.rows.at(0).at(col(z, name.constData())).toDouble(), expected, 0.005)
                << "block " << q << " column " << k;
            total += expected;
        }
        // The closing TOTAL is the sum of the fifteen daily closings, not the balance of the last
        // day. The tolerance is wider than for a single day because the rounding of fifteen values
        // adds up.
        EXPECT_NEAR(z.rows.at(0).at(col(z, "TOTAL")).toDouble(), total, 0.01) << "block " << q;
    }
}

// Every parameter a statement names is bound, and nothing else.
TEST(ReportStatementTexts, BindExactlyTheNamedParameters)
{
    const reports::ReportParameters rp{S, S.addDays(29), S.addDays(29), 0, 0, QStringLiteral("0")};
    const struct
    {
        const char *name;
        QString sql;
        reports::StatementParams params;
    } statements[] = {
        {"Q_Relatorio", reports::qRelatorioSql(), reports::relatorioParams(rp)},
        {"Q_Saldo", reports::qSaldoSql(), reports::saldoParams(rp, 1)},
        {"Q_SaldoFinal", reports::qSaldoFinalSql(), reports::saldoFinalParams(rp, 1)},
    };
    // A parameter is a colon followed by a letter or underscore, so a colon before a digit is not
    // taken for one. Names from the text are lowered and the bound ones are not, so bindings have
    // to use lower-case keys. Sets make a name used several times count once.
    static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z_0-9]*)"));
    for (const auto &st : statements) {
        QSet<QString> named, bound;
        for (auto it = param.globalMatch(st.sql); it.hasNext();)
            named.insert(it.next().captured(1).toLower());
        for (const auto &p : st.params)
            bound.insert(p.first);
        EXPECT_EQ(named, bound) << st.name;
    }
    // The closing balance carries the report's movement source unchanged.
    const QString report = reports::qRelatorioSql();
    // Cuts the movement source out of the report, from its opening marker through the end of its
    // last join condition, and looks for it character by character in the closing statement. Even
    // a change of spacing in one of the two breaks the match; the final check makes sure no
    // placeholder was left in its place.
    const qsizetype from = report.indexOf(QStringLiteral("from( -- MOVIMENTO --"));
    const QString end = QStringLiteral("and g.codigo_grupo_empenho = e.codigo_grupo_empenho");
    const qsizetype to = report.indexOf(end) + end.size();
    ASSERT_GT(from, 0);
    EXPECT_TRUE(reports::qSaldoFinalSql().contains(report.mid(from, to - from)));
    EXPECT_FALSE(reports::qSaldoFinalSql().contains(QStringLiteral("[MOVEMENT SOURCE")));
}

struct BlockCase
{
    int lastDay;
    int blocks;
};
TEST(ReportStatementTexts, BlockCount)
{
    // Both ends count, so the number of days is `lastDay` + 1, divided by 15 and rounded up: 14
    // gives 15 days and 1 block, 15 gives 16 days and 2, 364 gives 365 days and 25. An end before
    // the start gives 0.
    const BlockCase cases[] = {{0, 1}, {14, 1}, {15, 2}, {29, 2}, {30, 3}, {364, 25}, {-1, 0}};
    for (const BlockCase &c : cases)
        EXPECT_EQ(reports::blockCount(S, S.addDays(c.lastDay)), c.blocks) << c.lastDay;
}

// Statements that repeat within a run reuse what they computed; a write in between, through the
// session or committed by another connection, must show in the next run.
TEST(ReportStatementsAfterWrites, FollowTheData)
{
    // A private copy of the fixture and a private database, since this test writes. Each write to
    // the database is repeated in `f`, so the model always computes from the same movements as the
    // statements.
    Fixture f = buildFixture();
    auto db = suitedb::Database::createInMemory();
    db->executeRaw(QStringLiteral("INSERT INTO zelto_fis.empresa (codigo_empresa, razao_social) VALUES (1, "
                                  "'Alfa'), (2, 'Beta'), (3, 'Gama')"));
    // This user is created with true and gets no company grants, and the model is told that all
    // three companies are permitted.
    db->addUser(QLatin1String(kUser), QLatin1String(kPassword), true);
    f.insertInto(reinterpret_cast<::sqlite3 *>(db->rawHandle()));
    auto session = suitedb::Session::login(db, QLatin1String(kUser), QLatin1String(kPassword));

    Params p;
    p.inicial = S;
    p.final_ = S.addDays(29);
    p.base = p.final_;
    p.permitted = {1, 2, 3};
    const reports::ReportParameters rp{p.inicial, p.final_, p.base, 0, 0, QStringLiteral("0")};
    // Returns nullopt both for a missing row and for an empty cell. `k` counts from 1 like the
    // DATA_ columns, so the model's array below is read at k - 1.
    auto closingDay = [&](int q, int k) {
        const suitedb::Result z =
            session->execute(reports::qSaldoFinalSql(), reports::saldoFinalParams(rp, q));
        return z.rows.isEmpty()
                   ? std::nullopt
                   : num(z.rows.at(0).at(col(z, QStringLiteral("DATA_%1").arg(k).toLatin1().constData())));
    };
    auto expectedDay = [&](int q, int k) {
        const auto row = expectedClosing(f, p, q);
        return row ? std::optional<double>(row->data[k - 1]) : std::nullopt;
    };

    // Running both blocks before any write gives the session earlier results it could reuse.
    // Without this pass, the checks after the writes could not reveal a stale one.
    for (int q = 0; q < 2; ++q)
        EXPECT_TRUE(sameCell(closingDay(q, 3), expectedDay(q, 3))) << "block " << q;

    // A credit of 500.00 on day 1 through the session: movements of day 1, balances from day 2.
    session->execute(
        QStringLiteral("insert into zelto_fin.movimento_bancario (sequencial_movimento_bancario, "
                       "sequencial_conta_corrente, codigo_empresa,"
                       " codigo_historico, codigo_especie_movimento, codigo_empenho, data, valor) values "
                       "(500, 1, 1, 1, '1', 101, :d, 500)"),
        {{QStringLiteral("d"), S.addDays(1)}});
    f.lines.append({500, 1, 1, 1, QStringLiteral("1"), 101, d(1), 500.00});
    // Day 1 is column 2, where the credit enters as a movement; column 3 and the first column of
    // block 1 (day 15) must carry it in their balances.
    EXPECT_TRUE(sameCell(closingDay(0, 2), expectedDay(0, 2)));
    EXPECT_TRUE(sameCell(closingDay(0, 3), expectedDay(0, 3)));
    EXPECT_TRUE(sameCell(closingDay(1, 1), expectedDay(1, 1)));

    // A debit committed by another connection on day 16.
    db->executeRaw(QStringLiteral("INSERT INTO zelto_fin.movimento_bancario (sequencial_movimento_bancario, "
                                  "sequencial_conta_corrente, codigo_empresa,"
                                  " codigo_historico, codigo_especie_movimento, codigo_empenho, data, valor) "
                                  "VALUES (501, 1, 1, 2, '2', 201, %1, 80)")
                       .arg(d(16)));
    f.lines.append({501, 1, 1, 2, QStringLiteral("2"), 201, d(16), 80.00});
    // Day 16 is column 2 of block 1, where the debit is a movement; by column 3 it has become part
    // of the balance.
    EXPECT_TRUE(sameCell(closingDay(1, 2), expectedDay(1, 2)));
    EXPECT_TRUE(sameCell(closingDay(1, 3), expectedDay(1, 3)));
    const suitedb::Result r = session->execute(reports::qRelatorioSql(), reports::relatorioParams(rp));
    // The debit is the first bank-statement movement of commitment 201 in block 1, so it adds a
    // row to the report, and a result reused from before the write would be one row short.
    EXPECT_EQ(r.rows.size(), expectedReport(f, p).size());
}

} // namespace
