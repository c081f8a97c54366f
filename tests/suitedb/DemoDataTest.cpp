// The demo data tells the story the report needs, and the same seed gives the same data.

#include "suitedb/DemoData.h"

#include "suitedb/Database.h"
#include "suitedb/Error.h"
#include "suitedb/Session.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Gives the first column of the first row, read through the raw SQLite handle. The statement is
// therefore in SQLite's own dialect and runs without a login, so no user's rights narrow what it
// sees. The result is an invalid QVariant for SQL NULL, for no row and for a statement that does
// not compile; the last also records a test failure.
QVariant scalar(const std::shared_ptr<suitedb::Database> &db, const char *sql)
{
    auto *h = reinterpret_cast<::sqlite3 *>(db->rawHandle());
    sqlite3_stmt *st = nullptr;
    // When this fails SQLite leaves the statement null, so the early return has nothing to
    // finalize.
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(h) << " in " << sql;
        return {};
    }
    QVariant v;
    if (sqlite3_step(st) == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER:
            v = qint64(sqlite3_column_int64(st, 0));
            break;
        case SQLITE_FLOAT:
            v = sqlite3_column_double(st, 0);
            break;
        case SQLITE_NULL:
            break;
        default:
            // Text and blobs both arrive here, as bytes. QByteArray makes its own copy, which is
            // needed because SQLite's buffer is gone after sqlite3_finalize.
            v = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)),
                           sqlite3_column_bytes(st, 0));
        }
    }
    sqlite3_finalize(st);
    return v;
}

// A digest of everything the report reads, to compare two loads.
QList<QVariant> fingerprint(const std::shared_ptr<suitedb::Database> &db)
{
    // Plain sums would miss values that change places between rows, so many amounts are multiplied
    // by a key or a date. Amounts 10 and 20 on keys 1 and 2 give 50, and swapped they give 40,
    // while the sum is 30 both times. The coalesce keeps its sum a number even if every commitment
    // is NULL, because one NULL operand of || would make the whole text NULL.
    return {
        scalar(
            db,
            "SELECT count(*) || ':' || sum(valor) || ':' || sum(sequencial_conta_corrente * data) || ':' ||"
            " sum(length(complemento)) || ':' || sum(coalesce(codigo_empenho, 0)) FROM "
            "zelto_fin.movimento_bancario"),
        scalar(db, "SELECT count(*) || ':' || sum(valor_liquido * sequencial_movimento_bancario) FROM "
                   "zelto_fin.pagamento_titulo"),
        scalar(db, "SELECT count(*) || ':' || sum(valor * codigo_empenho) FROM zelto_fin.custo_titulo_pagar"),
        scalar(db, "SELECT count(*) || ':' || sum(valor_liquido) FROM zelto_fin.recebimento_titulo"),
        scalar(db,
               "SELECT count(*) || ':' || sum(saldo_inicial * codigo_empresa) FROM zelto_fin.conta_corrente"),
        scalar(db, "SELECT sum(valor * data) FROM zelto_fin.cotacao_indice"),
    };
}

// Each call builds a new database in memory, so two loads share no rows. The fixed default end day
// keeps the result independent of the day the tests run.
std::shared_ptr<suitedb::Database> demo(quint32 seed, const QDate &until = QDate(2026, 12, 31))
{
    auto db = suitedb::Database::createInMemory();
    suitedb::loadDemoData(*db, QStringLiteral("small"), seed, until);
    return db;
}

TEST(DemoData, SameSeedSameData)
{
    // Equal seeds must agree in every entry of the list. For another seed, or the same seed with
    // another end day, one differing entry is enough.
    const auto a = fingerprint(demo(7));
    EXPECT_EQ(a, fingerprint(demo(7)));
    EXPECT_NE(a, fingerprint(demo(8)));
    EXPECT_NE(a, fingerprint(demo(7, QDate(2026, 6, 30))));
}

TEST(DemoData, MovementsEndOnTheDayOfMaking)
{
    // Whole days since 30/12/1899, as the stand-in stores dates.
    auto serial = [](const QDate &d) { return QDate(1899, 12, 30).daysTo(d); };
    // A year's end, the day after a February of 28 days, and the last day of such a February,
    // where month and year arithmetic is most likely to slip by a day.
    for (const QDate until : {QDate(2026, 12, 31), QDate(2027, 3, 1), QDate(2025, 2, 28)}) {
        const auto db = demo(1, until);
        // Dates are stored as day numbers whose fraction is the time of day. The cast drops the
        // fraction, so a movement at noon still counts for its own day.
        const auto last = scalar(db, "SELECT max(cast(data AS INTEGER)) FROM zelto_fin.movimento_bancario");
        const auto first = scalar(db, "SELECT min(cast(data AS INTEGER)) FROM zelto_fin.movimento_bancario");
        EXPECT_EQ(last.toLongLong(), serial(until)) << until.toString().toStdString();
        // The two years move with the day (opening entries may stand a few days ahead of them).
        EXPECT_GE(first.toLongLong(), serial(until.addYears(-2).addDays(-7)))
            << until.toString().toStdString();
        // For 31/12/2026 the first movement must lie between 24/12/2024 and 31/01/2025, both
        // included.
        EXPECT_LE(first.toLongLong(), serial(until.addYears(-2).addDays(31)))
            << until.toString().toStdString();
    }
}

// The scale is a free string, so a wrong name shows only at run time. It must end in the library's
// own error and not in a default size.
TEST(DemoData, UnknownScaleIsAnError)
{
    auto db = suitedb::Database::createInMemory();
    EXPECT_THROW(suitedb::loadDemoData(*db, QStringLiteral("huge"), 1), suitedb::Error);
}

// A fact the data must show, and the query that proves it. The query must yield exactly 1 when the
// fact holds.
struct StoryCheck
{
    const char *what;
    const char *sql;
};

// Checks facts and minimum counts instead of exact rows, so the generator may change its amounts
// as long as each situation still occurs.
TEST(DemoData, TellsTheReportsStory)
{
    const auto db = demo(3);
    // SQLite gives 1 or 0 for a comparison, so each query is a complete yes or no. Those ending in
    // = 0 count counterexamples and would also pass on empty tables, so others ask for rows: the
    // split payments prove that there are allocations to add up. The cast of 'BM' is needed
    // because in SQLite a text never equals a blob. Allocations may miss their bill by 0.001,
    // since sums of floating-point amounts are not exact. The numbering check compares only lines
    // whose numbers are one apart, so it passes over gaps.
    const StoryCheck checks[] = {
        {"several companies", "SELECT count(*) >= 4 FROM zelto_fis.empresa"},
        {"bitmap logos",
         "SELECT count(*) >= 2 FROM zelto_fis.empresa WHERE substr(logotipo, 1, 2) = CAST('BM' AS BLOB)"},
        {"a company without logo", "SELECT count(*) = 1 FROM zelto_fis.empresa WHERE logotipo IS NULL"},
        {"a logo that is no bitmap", "SELECT count(*) = 1 FROM zelto_fis.empresa WHERE logotipo IS NOT NULL "
                                     "AND substr(logotipo, 1, 2) <> CAST('BM' AS BLOB)"},
        {"an inactive account", "SELECT count(*) >= 1 FROM zelto_fin.conta_corrente WHERE ativa = 'N'"},
        {"an account outside the cash flow",
         "SELECT count(*) >= 1 FROM zelto_fin.conta_corrente WHERE incide_fluxo = 0"},
        {"a foreign-currency account",
         "SELECT count(*) >= 1 FROM zelto_fin.conta_corrente c JOIN zelto_fin.indice i ON i.codigo_indice = "
         "c.codigo_indice WHERE i.moeda_corrente = 0"},
        {"groups of every type", "SELECT count(DISTINCT CASE WHEN tipo IN ('R', 'D', 'I') THEN tipo ELSE "
                                 "'outro' END) = 4 FROM zelto_ger.grupo_empenho"},
        {"a commitment outside the cash flow",
         "SELECT count(*) >= 1 FROM zelto_ger.empenho WHERE fluxo_caixa = 0"},
        {"payments split over allocations", "SELECT count(*) >= 1 FROM (SELECT sequencial_titulo_pagar FROM "
                                            "zelto_fin.custo_titulo_pagar GROUP BY 1 HAVING count(*) > 1)"},
        {"allocations add up to their bill",
         "SELECT count(*) = 0 FROM zelto_fin.titulo_pagar t WHERE EXISTS (SELECT 1 FROM "
         "zelto_fin.custo_titulo_pagar c WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar) AND "
         "abs((SELECT sum(valor) FROM zelto_fin.custo_titulo_pagar c WHERE c.sequencial_titulo_pagar = "
         "t.sequencial_titulo_pagar) - t.valor) > 0.001"},
        {"bills without allocation",
         "SELECT count(*) >= 1 FROM zelto_fin.titulo_pagar t WHERE NOT EXISTS (SELECT 1 FROM "
         "zelto_fin.custo_titulo_pagar c WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar)"},
        {"receipts", "SELECT count(*) >= 100 FROM zelto_fin.recebimento_titulo"},
        {"cheque settlements", "SELECT count(*) >= 20 FROM zelto_fin.movimento_cheque_pre"},
        {"transfers with their counterpart",
         "SELECT count(*) >= 10 FROM zelto_fin.movimento_bancario m JOIN zelto_fin.movimento_bancario o ON "
         "o.sequencial_movimento_bancario = m.id_movimento_contrapartida"},
        {"movements without commitment", "SELECT count(*) >= 1 FROM zelto_fin.movimento_bancario WHERE "
                                         "codigo_empenho IS NULL AND origem IN ('B', 'C')"},
        {"every settlement has its bank line",
         "SELECT count(*) = 0 FROM zelto_fin.pagamento_titulo p WHERE NOT EXISTS (SELECT 1 FROM "
         "zelto_fin.movimento_bancario m WHERE m.sequencial_movimento_bancario = "
         "p.sequencial_movimento_bancario AND m.valor = p.valor_liquido)"},
        {"two years of movements", "SELECT max(data) - min(data) >= 700 FROM zelto_fin.movimento_bancario"},
        {"bank lines numbered in date order",
         "SELECT count(*) = 0 FROM zelto_fin.movimento_bancario a JOIN zelto_fin.movimento_bancario b ON "
         "b.sequencial_movimento_bancario = a.sequencial_movimento_bancario + 1 WHERE b.data < a.data"},
        {"a user who sees only some companies",
         "SELECT count(*) BETWEEN 1 AND (SELECT count(*) - 1 FROM zelto_fis.empresa) FROM "
         "zelto.usuario_empresa WHERE nome_usuario = 'CONTROLADORIA'"},
    };
    // A NULL result or a statement that does not compile turns into 0 here, so it fails the check
    // too.
    for (const StoryCheck &c : checks)
        EXPECT_EQ(scalar(db, c.sql).toLongLong(), 1) << c.what;

    // The restricted user sees exactly the companies granted to it.
    auto s = suitedb::Session::login(db, QStringLiteral("CONTROLADORIA"),
                                     db->userPassword(QStringLiteral("CONTROLADORIA")));
    // The left count runs in the session of the restricted user, whose name the query does not
    // mention, so the result depends on who is logged in. The right one reads the grants directly
    // and names the user. Both use the same database object, and count(*) gives one row even when
    // nothing matches, so at(0) is in range.
    EXPECT_EQ(s->execute(QStringLiteral("select count(*) n from zelto.empresas_permitidas"))
                  .rows.at(0)
                  .at(0)
                  .toLongLong(),
              scalar(db, "SELECT count(*) FROM zelto.usuario_empresa WHERE nome_usuario = 'CONTROLADORIA'")
                  .toLongLong());
}

} // namespace
