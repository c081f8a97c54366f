#pragma once
// A small cash-flow dataset built in a test, written into a suite database and evaluated by an
// independent model of what the report statements must return.

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <optional>

struct sqlite3;

namespace cashflow_test {

using Code = std::optional<qint64>;

/// Days since 1899-12-30, the database's DATE unit.
double dayNumber(const QDate &d);

struct Group
{
    qint64 code;
    QString descricao;
    QString tipo;
};
struct Commitment
{
    qint64 code;
    qint64 group;
    QString descricao;
    int fluxoCaixa = 1;
};
struct Kind
{
    QString code;
    QString tipo;
};
struct History
{
    qint64 code;
    Code empenho;
    int transferencia = 0, automatica = 0, contrapartida = 0;
};
struct Agency
{
    qint64 seq;
    QString codigo;
    QString digito;
};
struct Account
{
    qint64 seq;
    qint64 agencia;
    qint64 empresa;
    QString numero;
    QString digito;
    QString nome;
    Code indice;
    double saldoInicial = 0;
    QString ativa = QStringLiteral("S");
    int incideFluxo = 1;
};
struct Index
{
    qint64 code;
    bool homeCurrency;
};
struct IndexValue
{
    qint64 indice;
    double data;
    double valor;
};
struct BankLine
{
    qint64 seq;
    qint64 conta;
    qint64 empresa;
    qint64 historico;
    QString especie;
    Code empenho;
    double data;
    double valor;
    QString origem = QStringLiteral("B");
    Code contrapartida = std::nullopt;
};
struct BillPayable
{
    qint64 seq;
    qint64 empresa;
    qint64 local;
    Code fornecedor;
    Code empenho;
    double valor;
    QString origem;
};
struct Allocation
{
    qint64 seq;
    qint64 titulo;
    Code empenho;
    std::optional<double> valor;
};
struct Payment
{
    qint64 seq;
    qint64 titulo;
    qint64 movimento;
    double liquido;
};
struct BillReceivable
{
    qint64 seq;
    qint64 empresa;
    qint64 local;
    Code cliente;
    Code empenho;
    double valor;
    QString origem;
};
struct Receipt
{
    qint64 seq;
    qint64 titulo;
    qint64 movimento;
    double liquido;
};
struct Cheque
{
    qint64 seq;
    qint64 empresa;
    qint64 local;
    Code cliente;
    Code empenho;
    double valor;
};
struct ChequeSettlement
{
    qint64 seq;
    qint64 cheque;
    qint64 movimento;
    double liquido;
};

struct Fixture
{
    QList<Group> groups;
    QList<Commitment> commitments;
    QList<Kind> kinds;
    QList<History> histories;
    QList<Agency> agencies;
    QList<Account> accounts;
    QList<Index> indexes;
    QList<IndexValue> indexValues;
    QList<BankLine> lines;
    QList<BillPayable> billsPayable;
    QList<Allocation> allocations;
    QList<Payment> payments;
    QList<BillReceivable> billsReceivable;
    QList<Receipt> receipts;
    QList<Cheque> cheques;
    QList<ChequeSettlement> settlements;

    /// Writes every row into the financial, commitment and supplier tables (suppliers and
    /// clients named after their codes).
    void insertInto(sqlite3 *db) const;
};

struct Params
{
    QDate inicial, final_, base;
    int codigoEmpresa = 0;
    qint64 empresaLocal = 0;
    QString especie = QStringLiteral("0");
    QSet<qint64> scratch;   // codes under key 1 of the IN-list scratch table
    QSet<qint64> permitted; // companies the user may see
};

using Cells = std::array<std::optional<double>, 15>;

struct ReportRow
{
    int quinzena;
    std::optional<int> ordem;
    QString descricaoTipo, origem;
    qint64 grupo;
    QString descricaoGrupo;
    qint64 empenho;
    QString descricao;
    Cells data;
    double total;
};

struct BalanceRow
{
    QString numeroConta, descricao;
    int quinzena;
    Cells data;
    double total;
};

struct ClosingRow
{
    int quinzena;
    std::array<double, 15> data;
    double total;
};

/// Rows of the report statement, in the report's order.
QList<ReportRow> expectedReport(const Fixture &f, const Params &p);
/// Rows of the balance statement for one block, ordered by account name.
QList<BalanceRow> expectedBalances(const Fixture &f, const Params &p, int quinzena);
/// The closing balance row of one block, if the block has one.
std::optional<ClosingRow> expectedClosing(const Fixture &f, const Params &p, int quinzena);
/// saldo_anterior of one account at the start of a day.
double expectedBalance(const Fixture &f, qint64 account, double day);
/// valor_indice of an index code on a day; nullopt when no value is known.
std::optional<double> expectedIndexValue(const Fixture &f, Code index, double day);

} // namespace cashflow_test
