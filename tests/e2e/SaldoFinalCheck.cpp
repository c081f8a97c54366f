// Compares the "Saldo Final" lines of an "Analítico" report written by the demo host with what
// Q_SaldoFinal returns for each block on the same database, cell by cell, to the cent.
//
// Usage: e2e_saldo_final_check DB PDF FROM TO BASE [COMPANY]   (dates dd/mm/yyyy)
// Logs in as the host does (the database's administrative user, the role, the language settings,
// COMPANY as the current company, default 1), all companies, every kind. Prints one line per block;
// exits 0 only when every block has its line, equal in all sixteen cells, and no line is left over.

#include "PdfWords.h"
#include "ReportGrid.h"
#include "host/HostSession.h"
#include "reports/ReportStatements.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <exception>

namespace {

QDate day(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: e2e_saldo_final_check DB PDF FROM TO BASE [COMPANY]\n");
        return 2;
    }
    reports::ReportParameters p;
    p.dataInicial = day(args[3]);
    p.dataFinal = day(args[4]);
    p.dataBase = day(args[5]);
    p.codigoEmpresa = 0;
    p.empresaLocal = 0;
    p.especie = QStringLiteral("0");
    if (!p.dataInicial.isValid() || !p.dataFinal.isValid() || !p.dataBase.isValid()) {
        std::fprintf(stderr, "dates are dd/mm/yyyy\n");
        return 2;
    }
    try {
        host::HostSession host(suitedb::Database::open(args[1]), QString(), QString());
        host.prepareForSuite(args.size() > 6 ? args[6].toLongLong() : 1);

        QList<pdfwords::Line> printed;
        for (const pdfwords::Page &page : pdfwords::read(args[2]))
            for (const pdfwords::Line &line : page.lines())
                if (line.text().startsWith(QStringLiteral("Saldo Final")))
                    printed << line;

        int failures = 0, blocks = 0;
        for (int q = 0; q < reports::blockCount(p.dataInicial, p.dataFinal); ++q) {
            const suitedb::Result r =
                host.session().execute(reports::qSaldoFinalSql(), reports::saldoFinalParams(p, q));
            if (r.rows.isEmpty())
                continue; // no movements in the block: the report has no block for it
            auto at = [&r](const QString &name) {
                for (int c = 0; c < r.columns.size(); ++c)
                    if (r.columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
                        return r.rows[0].value(c).toDouble();
                throw std::runtime_error(("Q_SaldoFinal has no column " + name).toStdString());
            };
            QStringList expected;
            for (int k = 1; k <= 15; ++k)
                expected << reportgrid::money(at(QStringLiteral("DATA_%1").arg(k)));
            expected << reportgrid::money(at(QStringLiteral("TOTAL")));
            const QStringList seen =
                blocks < printed.size() ? reportgrid::cellsOf(printed[blocks]) : QStringList();
            const bool same = seen == expected;
            std::printf("block %d: %s\n  Q_SaldoFinal %s\n  printed      %s\n", q,
                        same ? "equal" : "DIFFERENT", qPrintable(expected.join(QLatin1Char('|'))),
                        blocks < printed.size() ? qPrintable(seen.join(QLatin1Char('|'))) : "(no line)");
            failures += same ? 0 : 1;
            ++blocks;
        }
        if (printed.size() != blocks) {
            std::printf("%lld \"Saldo Final\" lines for %d blocks\n", static_cast<long long>(printed.size()),
                        blocks);
            ++failures;
        }
        if (blocks == 0) {
            std::printf("no block has a closing balance\n");
            ++failures;
        }
        return failures == 0 ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "e2e_saldo_final_check: %s\n", e.what());
        return 2;
    }
}
