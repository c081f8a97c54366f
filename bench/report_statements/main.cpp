// Cost of the report's statements against one plain SQLite pass over the same movements.
//
// For each demo scale and period the program times the statement work of one report run
// (Q_Relatorio once, Q_Saldo and Q_SaldoFinal for every block) and a baseline measured in the
// same run: one plain SQLite query that reads the five movement sources of the period and sums
// them per day. Both are run three times: the baseline keeps its fastest run, the report
// statements their median one. Each report run logs in afresh; with --sessions shared each round
// logs in once and runs the periods in order (1, 3, 6, 12 months), so that a period finds the
// statements that the shorter ones prepared. It prints one line per case and, last,
// "ratio <value>" for one year on the large scale. It also prints the cost of one saldo_anterior call per
// scale, which stays flat when a call is a search rather than a scan of the account's history.
//
// Usage: bench_report_statements [--scales small,medium,large] [--months 1,3,6,12] [--seed N]
//                                [--repeats N] [--sessions fresh|shared]
//        bench_report_statements --statement Q_Relatorio|Q_Saldo|Q_SaldoFinal
//        (prints the statement's text, e.g. for "suitedb query")

#include "reports/ReportStatements.h"
#include "suitedb/Database.h"
#include "suitedb/DemoData.h"
#include "suitedb/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Runs per case unless --repeats says otherwise; the baseline keeps its fastest run, the report
// its median one.
constexpr int kRepeats = 3;

const char kBaseline[] = R"SQL(
SELECT data, SUM(v) FROM (
  SELECT m.data, CASE WHEN e.tipo = 'C' THEN m.valor ELSE -m.valor END AS v
    FROM zelto_fin.movimento_bancario m
    JOIN zelto_fin.especie_movimento e ON e.codigo_especie_movimento = m.codigo_especie_movimento
   WHERE m.data BETWEEN ?1 AND ?2
     AND NOT EXISTS (SELECT 1 FROM zelto_fin.pagamento_titulo p WHERE p.sequencial_movimento_bancario = m.sequencial_movimento_bancario)
     AND NOT EXISTS (SELECT 1 FROM zelto_fin.recebimento_titulo r WHERE r.sequencial_movimento_bancario = m.sequencial_movimento_bancario)
     AND NOT EXISTS (SELECT 1 FROM zelto_fin.movimento_cheque_pre c WHERE c.sequencial_movimento_bancario = m.sequencial_movimento_bancario)
  UNION ALL
  SELECT m.data, CASE WHEN e.tipo = 'C' THEN 1 ELSE -1 END
                 * ROUND(p.valor_liquido * COALESCE(c.valor / t.valor, 1), 2)
    FROM zelto_fin.pagamento_titulo p
    JOIN zelto_fin.movimento_bancario m ON m.sequencial_movimento_bancario = p.sequencial_movimento_bancario
    JOIN zelto_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
    LEFT JOIN zelto_fin.custo_titulo_pagar c ON c.sequencial_titulo_pagar = t.sequencial_titulo_pagar
    JOIN zelto_fin.especie_movimento e ON e.codigo_especie_movimento = m.codigo_especie_movimento
   WHERE m.data BETWEEN ?1 AND ?2
  UNION ALL
  SELECT m.data, CASE WHEN e.tipo = 'C' THEN r.valor_liquido ELSE -r.valor_liquido END
    FROM zelto_fin.recebimento_titulo r
    JOIN zelto_fin.movimento_bancario m ON m.sequencial_movimento_bancario = r.sequencial_movimento_bancario
    JOIN zelto_fin.titulo_receber t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber
    JOIN zelto_fin.especie_movimento e ON e.codigo_especie_movimento = m.codigo_especie_movimento
   WHERE m.data BETWEEN ?1 AND ?2
  UNION ALL
  SELECT m.data, CASE WHEN e.tipo = 'C' THEN r.valor_liquido ELSE -r.valor_liquido END
    FROM zelto_fin.movimento_cheque_pre r
    JOIN zelto_fin.movimento_bancario m ON m.sequencial_movimento_bancario = r.sequencial_movimento_bancario
    JOIN zelto_fin.cheque_pre c ON c.sequencial_cheque_pre = r.sequencial_cheque_pre
    JOIN zelto_fin.especie_movimento e ON e.codigo_especie_movimento = m.codigo_especie_movimento
   WHERE m.data BETWEEN ?1 AND ?2
) GROUP BY data
)SQL";

double dayNumber(const QDate &d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

// One plain pass over the period: milliseconds, and the number of days it returned.
double baselineMs(sqlite3 *db, const QDate &from, const QDate &to, int *days)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, kBaseline, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    sqlite3_bind_double(st, 1, dayNumber(from));
    sqlite3_bind_double(st, 2, dayNumber(to));
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++n;
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_finalize(st);
    *days = n;
    return ms;
}

struct Run
{
    double ms, relatorioMs, saldoMs, saldoFinalMs;
    int rows;
};

Run reportRunMs(suitedb::Session &s, const reports::ReportParameters &p)
{
    Run run{0, 0, 0, 0, 0};
    QElapsedTimer t;
    auto timed = [&](const QString &sql, const reports::StatementParams &params, double *ms) {
        t.start();
        run.rows += int(s.execute(sql, params).rows.size());
        *ms += t.nsecsElapsed() / 1e6;
    };
    timed(reports::qRelatorioSql(), reports::relatorioParams(p), &run.relatorioMs);
    const int blocks = reports::blockCount(p.dataInicial, p.dataFinal);
    for (int q = 0; q < blocks; ++q) {
        timed(reports::qSaldoSql(), reports::saldoParams(p, q), &run.saldoMs);
        timed(reports::qSaldoFinalSql(), reports::saldoFinalParams(p, q), &run.saldoFinalMs);
    }
    run.ms = run.relatorioMs + run.saldoMs + run.saldoFinalMs;
    return run;
}

QList<int> intList(const QString &text)
{
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(part.toInt());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList scales{QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
    QList<int> months{1, 3, 6, 12};
    quint32 seed = 42;
    int repeats = kRepeats;
    bool sharedSessions = false;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--statement")) {
            const QString name = args[i + 1];
            const QString text = name == QLatin1String("Q_Relatorio")    ? reports::qRelatorioSql()
                                 : name == QLatin1String("Q_Saldo")      ? reports::qSaldoSql()
                                 : name == QLatin1String("Q_SaldoFinal") ? reports::qSaldoFinalSql()
                                                                         : QString();
            if (text.isEmpty()) {
                std::fprintf(stderr, "unknown statement %s\n", qPrintable(name));
                return 2;
            }
            std::printf("%s\n", text.toUtf8().constData());
            return 0;
        }
        if (args[i] == QLatin1String("--scales"))
            scales = args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (args[i] == QLatin1String("--months"))
            months = intList(args[i + 1]);
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toUInt();
        else if (args[i] == QLatin1String("--repeats"))
            repeats = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--sessions"))
            sharedSessions = args[i + 1] == QLatin1String("shared");
    }

    const QDate start(2025, 7, 1);
    double finalRatio = -1;
    for (const QString &scale : scales) {
        QTemporaryDir dir;
        QElapsedTimer load;
        load.start();
        auto db = suitedb::Database::create(dir.path() + QStringLiteral("/db"));
        suitedb::loadDemoData(*db, scale, seed);
        std::printf("load scale=%s seconds=%.1f\n", qPrintable(scale), load.elapsed() / 1000.0);
        std::fflush(stdout);
        auto session = suitedb::Session::login(db, db->setting(QStringLiteral("admin_user")),
                                               db->setting(QStringLiteral("admin_password")));
        auto *raw = reinterpret_cast<::sqlite3 *>(db->rawHandle());

        const auto parameters = [&](int m) {
            const QDate end = start.addMonths(m).addDays(-1);
            return reports::ReportParameters{start, end, end, 0, 0, QStringLiteral("0")};
        };
        const auto login = [&] {
            return suitedb::Session::login(db, db->setting(QStringLiteral("admin_user")),
                                           db->setting(QStringLiteral("admin_password")));
        };
        // runs[i]: the runs of months[i]. With fresh sessions every run logs in afresh, so that
        // no prepared statement or reused subquery of an earlier run helps; translations and
        // account histories come from the database, as for any session but the first. With
        // shared sessions each round logs in once and runs the periods in order, as a user who
        // asks for several periods: a period finds the statements prepared by those before it,
        // but no subquery computed for its own period.
        std::vector<std::vector<Run>> runs(size_t(months.size()));
        for (int k = 0; k < repeats; ++k) {
            std::unique_ptr<suitedb::Session> shared = sharedSessions ? login() : nullptr;
            for (qsizetype i = 0; i < months.size(); ++i) {
                if (sharedSessions) {
                    runs[size_t(i)].push_back(reportRunMs(*shared, parameters(months[i])));
                } else {
                    auto fresh = login();
                    runs[size_t(i)].push_back(reportRunMs(*fresh, parameters(months[i])));
                }
            }
        }

        for (qsizetype i = 0; i < months.size(); ++i) {
            const int m = months[i];
            const QDate end = parameters(m).dataFinal;
            int days = 0;
            double base = baselineMs(raw, start, end, &days);
            for (int k = 1; k < repeats; ++k)
                base = std::min(base, baselineMs(raw, start, end, &days));
            std::vector<Run> &caseRuns = runs[size_t(i)];
            std::sort(caseRuns.begin(), caseRuns.end(),
                      [](const Run &a, const Run &b) { return a.ms < b.ms; });
            const Run run = caseRuns[caseRuns.size() / 2];
            const double ratio = run.ms / std::max(base, 0.001);
            std::printf("case scale=%s sessions=%s months=%d blocks=%d rows=%d statements_ms=%.1f (relatorio "
                        "%.1f, saldo "
                        "%.1f, saldo_final %.1f)"
                        " baseline_ms=%.1f baseline_days=%d ratio=%.2f\n",
                        qPrintable(scale), sharedSessions ? "shared" : "fresh", m,
                        reports::blockCount(start, end), run.rows, run.ms, run.relatorioMs, run.saldoMs,
                        run.saldoFinalMs, base, days, ratio);
            std::fflush(stdout);
            if (scale == QLatin1String("large") && m == 12)
                finalRatio = ratio;
        }

        // Cost of one balance call once the account's history is loaded: one statement asks for
        // every account's balance on each day of a year.
        const QString sql = QStringLiteral(
            "select sum(zelto_fin.saldo_anterior(c.sequencial_conta_corrente, :d + x.n)) s"
            "  from zelto_fin.conta_corrente c, (select level n from dual connect by level <= 365) x");
        const suitedb::Params at{{QStringLiteral("d"), start}};
        session->execute(sql, at);
        const qint64 accounts =
            session->execute(QStringLiteral("select count(*) n from zelto_fin.conta_corrente"))
                .rows.at(0)
                .at(0)
                .toLongLong();
        const qint64 lines =
            session->execute(QStringLiteral("select count(*) n from zelto_fin.movimento_bancario"))
                .rows.at(0)
                .at(0)
                .toLongLong();
        QElapsedTimer t;
        t.start();
        session->execute(sql, at);
        const double perCall = t.nsecsElapsed() / double(365 * std::max<qint64>(accounts, 1));
        std::printf("saldo_anterior scale=%s accounts=%lld movements_per_account=%lld ns_per_call=%.0f\n",
                    qPrintable(scale), static_cast<long long>(accounts),
                    static_cast<long long>(lines / std::max<qint64>(accounts, 1)), perCall);
        std::fflush(stdout);
    }
    if (finalRatio >= 0)
        std::printf("ratio %.2f\n", finalRatio);
    return 0;
}
