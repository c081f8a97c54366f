/*
 * Copies the lists of a test dataset into an open SQLite database, one prepared INSERT per row.
 * The small converters turn absent codes, absent amounts and empty text into null variants, and
 * the shared statement runner binds those as SQL NULL. Rows that others refer to go in first, for
 * instance agencies before accounts, and bills and bank lines before the payments that join them.
 * Suppliers and clients have no list of their own, so their rows are made when a bill or cheque
 * first mentions them. The first failure throws, and since no transaction is opened here, rows
 * already written stay unless the caller rolls them back.
 */
#include "CashFlowFixture.h"

#include <QVariant>
#include <sqlite3.h>
#include <stdexcept>

namespace cashflow_test {

namespace {

// An absent code becomes an invalid variant, which binds as NULL; code 0 is a real value and stays
// 0.
QVariant opt(const Code &c)
{
    return c ? QVariant(*c) : QVariant();
}
QVariant opt(const std::optional<double> &c)
{
    return c ? QVariant(*c) : QVariant();
}
// Tests for emptiness here because a variant holding an empty string is not null in Qt 6 and would
// be stored as ''.
QVariant text(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Runs one statement that returns no rows. The values must match the question marks in number and
// order.
void run(sqlite3 *db, const char *sql, const QVariantList &values)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("fixture: ") + sqlite3_errmsg(db) + " in " + sql);
    // SQLite numbers parameters from 1, so values.at(0) fills the first question mark.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // The null test comes first, as an invalid variant would otherwise fall through to the
        // text branch and be stored as ''. That branch needs SQLITE_TRANSIENT because the UTF-8
        // buffer is a temporary that dies with the call.
        if (v.isNull())
            sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else
            sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(st);
    // Finalized before the check so that the statement is released on the throwing path too; after
    // a failed step the connection still holds the error text.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("fixture: ") + sqlite3_errmsg(db) + " in " + sql);
}

} // namespace

// INSERTs without a column list depend on the table's column count and order, so a schema change
// must be followed here.
void Fixture::insertInto(sqlite3 *db) const
{
    for (const Group &g : groups)
        run(db, "INSERT INTO zelto_ger.grupo_empenho VALUES (?,?,?)", {g.code, g.descricao, text(g.tipo)});
    // The fourth column is fixed at 1, so fluxoCaixa, the fourth value, lands in the fifth column.
    for (const Commitment &c : commitments)
        run(db, "INSERT INTO zelto_ger.empenho VALUES (?,?,?,1,?)",
            {c.code, c.group, c.descricao, c.fluxoCaixa});
    // One kind fills two tables under the same code; only the movement table receives tipo.
    for (const Kind &k : kinds) {
        run(db, "INSERT INTO zelto_fin.especie_movimento VALUES (?,?,?)",
            {k.code, QStringLiteral("Espécie ") + k.code, k.tipo});
        run(db, "INSERT INTO zelto_fin.especie_titulo VALUES (?,?)",
            {k.code, QStringLiteral("Espécie ") + k.code});
    }
    for (const History &h : histories)
        run(db, "INSERT INTO zelto_fin.historico_bancario VALUES (?,?,?,?,?,?)",
            {h.code, QStringLiteral("Histórico %1").arg(h.code), opt(h.empenho), h.transferencia,
             h.automatica, h.contrapartida});
    for (const Agency &a : agencies)
        run(db,
            "INSERT INTO zelto_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia, digito) VALUES "
            "(?,1,?,?)",
            {a.seq, a.codigo, text(a.digito)});
    // The flag is passed as an int because a bool variant matches none of the numeric branches and
    // would be stored as the text 'true' or 'false'.
    for (const Index &i : indexes)
        run(db, "INSERT INTO zelto_fin.indice VALUES (?,?,?,?)",
            {i.code, QStringLiteral("IX%1").arg(i.code), QStringLiteral("Índice %1").arg(i.code),
             i.homeCurrency ? 1 : 0});
    for (const IndexValue &v : indexValues)
        run(db, "INSERT INTO zelto_fin.cotacao_indice VALUES (?,?,?)", {v.indice, v.data, v.valor});
    for (const Account &a : accounts)
        run(db, "INSERT INTO zelto_fin.conta_corrente VALUES (?,?,?,?,?,?,?,?,?,?)",
            {a.seq, a.agencia, a.empresa, a.numero, text(a.digito), a.nome, opt(a.indice), a.saldoInicial,
             a.ativa, a.incideFluxo});
    for (const BankLine &m : lines)
        run(db,
            "INSERT INTO zelto_fin.movimento_bancario (sequencial_movimento_bancario, "
            "sequencial_conta_corrente,"
            " codigo_empresa, codigo_historico, codigo_especie_movimento, codigo_empenho, data, valor,"
            " documento, complemento, origem, id_movimento_contrapartida) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
            {m.seq, m.conta, m.empresa, m.historico, m.especie, opt(m.empenho), m.data, m.valor,
             QStringLiteral("DOC%1").arg(m.seq), QStringLiteral("Compl %1").arg(m.seq), text(m.origem),
             opt(m.contrapartida)});
    // Codes already written during this call, so that a repeated one gets a single row.
    QSet<qint64> suppliers, clients;
    for (const BillPayable &t : billsPayable) {
        // Two bills with supplier 7 produce one row, 'Fornecedor 7'; a bill without a supplier
        // adds none and stores NULL.
        if (t.fornecedor && !suppliers.contains(*t.fornecedor)) {
            suppliers.insert(*t.fornecedor);
            run(db, "INSERT INTO zelto_mat.fornecedor (codigo_fornecedor, razao_social) VALUES (?,?)",
                {*t.fornecedor, QStringLiteral("Fornecedor %1").arg(*t.fornecedor)});
        }
        run(db,
            "INSERT INTO zelto_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
            "codigo_empresa_local,"
            " codigo_fornecedor, codigo_empenho, valor, origem, observacao) VALUES (?,?,?,?,?,?,?,?)",
            {t.seq, t.empresa, t.local, opt(t.fornecedor), opt(t.empenho), t.valor, text(t.origem),
             QStringLiteral("Obs %1").arg(t.seq)});
    }
    // An allocation without a valor is stored as NULL, distinct from one of 0.
    for (const Allocation &c : allocations)
        run(db, "INSERT INTO zelto_fin.custo_titulo_pagar VALUES (?,?,?,NULL,?)",
            {c.seq, c.titulo, opt(c.empenho), opt(c.valor)});
    for (const Payment &x : payments)
        run(db,
            "INSERT INTO zelto_fin.pagamento_titulo (sequencial_pagamento, sequencial_titulo_pagar,"
            " sequencial_movimento_bancario, valor_liquido) VALUES (?,?,?,?)",
            {x.seq, x.titulo, x.movimento, x.liquido});
    // Shared by the bill and cheque loops through the same set: a client named by a bill and later
    // by a cheque is inserted once. Call it before inserting the row that refers to the client.
    auto client = [&](const Code &c) {
        if (c && !clients.contains(*c)) {
            clients.insert(*c);
            run(db, "INSERT INTO zelto_fin.cliente (codigo_cliente, razao_social) VALUES (?,?)",
                {*c, QStringLiteral("Cliente %1").arg(*c)});
        }
    };
    for (const BillReceivable &t : billsReceivable) {
        client(t.cliente);
        run(db,
            "INSERT INTO zelto_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
            "codigo_empresa_local,"
            " codigo_cliente, codigo_empenho, valor, origem) VALUES (?,?,?,?,?,?,?)",
            {t.seq, t.empresa, t.local, opt(t.cliente), opt(t.empenho), t.valor, text(t.origem)});
    }
    for (const Receipt &x : receipts)
        run(db,
            "INSERT INTO zelto_fin.recebimento_titulo (sequencial_recebimento, sequencial_titulo_receber,"
            " sequencial_movimento_bancario, valor_liquido) VALUES (?,?,?,?)",
            {x.seq, x.titulo, x.movimento, x.liquido});
    for (const Cheque &c : cheques) {
        client(c.cliente);
        run(db,
            "INSERT INTO zelto_fin.cheque_pre (sequencial_cheque_pre, codigo_empresa, codigo_empresa_local,"
            " codigo_cliente, codigo_empenho, valor) VALUES (?,?,?,?,?,?)",
            {c.seq, c.empresa, c.local, opt(c.cliente), opt(c.empenho), c.valor});
    }
    // Written last, since a settlement refers to both a cheque and a bank line.
    for (const ChequeSettlement &x : settlements)
        run(db,
            "INSERT INTO zelto_fin.movimento_cheque_pre (sequencial_movimento_cheque_pre, "
            "sequencial_cheque_pre,"
            " sequencial_movimento_bancario, valor_liquido) VALUES (?,?,?,?)",
            {x.seq, x.cheque, x.movimento, x.liquido});
}

} // namespace cashflow_test
