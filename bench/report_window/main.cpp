// The report window on the large demo data: one year, all companies, "Analítico", previewed from a
// click on "&Visualiza", against the report's own statements run alone in the same process.
//   first_page_ms   the click to the first page drawn in the preview
//   whole_ms        the click to the last page drawn in the preview (the report complete)
//   baseline_ms     the statements alone as the report runs them: the scratch list, Q_Relatorio,
//                   then Q_Saldo and Q_SaldoFinal for every block, every row fetched
//   pages           pages of the report; blocks whose statements had run at the first page
//   cached_pages_mb display lists of the generated pages, plus the drawn pages the viewer keeps
//   peak_mb         peak resident memory of the runs (the demo data load excluded)
//   ratio           whole_ms / baseline_ms (goal <= 1.5)
// Every run starts cold: a new log-in, so no statement, subquery or balance cache of an earlier
// run is reused. Each figure is the median of three runs.
//
// Usage: bench_report_window [--runs N] [--scale large|medium|small]

#include "forms/U_Preview.h"
#include "host/HostSession.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RadioGroup.h"
#include "reports/RFluxoCaixaReport.h"
#include "reports/ReportStatements.h"
#include "reports/U_RFluxoCaixaDiarioRealizado.h"
#include "session/U_Datamodule_Library.h"
#include "suitedb/Database.h"
#include "suitedb/DemoData.h"
#include "suitedb/Session.h"
#include "suitedb/StatementWatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

const QDate kFrom(2026, 1, 1);
const QDate kTo(2026, 12, 31);

qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(qint64 ns)
{
    return ns / 1e6;
}

// CPU time of the process so far: on a busy machine the wall-clock figures also hold the time
// spent waiting for a processor.
qint64 cpuNs()
{
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A value of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak of resident memory afresh from the current size (Linux: clear_refs value 5).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

/// Notes when the preview's viewer has drawn a page: the first time one is drawn at all, and the
/// first time the page asked for is drawn. Times are taken after the paint, so the page is on screen.
class PaintClock : public QObject
{
public:
    explicit PaintClock(const QElapsedTimer *clock) : m_clock(clock) { qApp->installEventFilter(this); }
    ~PaintClock() override { qApp->removeEventFilter(this); }

    qint64 firstPage = -1;
    int saldoAtFirstPage = -1;
    int lastPageIndex = -1; ///< the page whose drawing ends the run (set once the report is complete)
    qint64 lastPage = -1;
    const suitedb::StatementWatch *saldoWatch = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        auto *viewer = watched->parent() ? qobject_cast<report::TppViewer *>(watched->parent()) : nullptr;
        if (!viewer || watched != viewer->viewport() || viewer->PageCount() == 0)
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        const qint64 now = m_clock->nsecsElapsed();
        if (firstPage < 0) {
            firstPage = now;
            saldoAtFirstPage = saldoWatch ? saldoWatch->count() : -1;
        }
        if (lastPage < 0 && lastPageIndex >= 0 && viewer->AbsolutePageNo() - 1 == lastPageIndex)
            lastPage = now;
        return true;
    }

private:
    const QElapsedTimer *m_clock;
    bool m_inside = false;
};

struct WindowRun
{
    qint64 firstPage = -1, whole = -1, wholeCpu = -1;
    int pages = 0, blocksAtFirstPage = -1, blocks = 0;
    qint64 displayListBytes = 0, drawnPageBytes = 0;
};

/// The library's side of a host: the shared connection on the host's session, the report window.
class Library
{
public:
    explicit Library(std::shared_ptr<suitedb::Database> suite) : m_suite(std::move(suite))
    {
        db::setDefaultDriver(std::make_shared<db::SuiteDbDriver>(m_suite));
        m_module = std::make_unique<TDataModule_Library>();
        DataModule_Library = m_module.get();
        ui::Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { m_failures << QString::fromUtf8(e.what()); });
        ui::DialogService::setResponder([this](const ui::DialogRequest &r) {
            m_failures << r.text;
            return int(ui::mrOk);
        });
    }
    ~Library()
    {
        ui::DialogService::setResponder({});
        ui::Application::instance()->setOnException({});
        DataModule_Library = nullptr;
        m_module.reset();
        db::setDefaultDriver(nullptr);
    }

    /// One cold run: a new log-in handed over, the window shown with one year, all companies and
    /// "Analítico", the click, the first page, the last page, the preview closed.
    WindowRun run()
    {
        host::HostSession host(m_suite, QString(), QString());
        host.prepareForSuite(1);
        m_module->Database1->setHandle(host.handle());

        auto *window = ui::Application::instance()->CreateForm<TF_RFluxoCaixaDiarioRealizado>();
        std::unique_ptr<TF_RFluxoCaixaDiarioRealizado> owned(window);
        window->Show();
        window->TavrinDateTimeEdit1->setProperty("text", kFrom.toString(QStringLiteral("dd/MM/yyyy")));
        window->TavrinDateTimeEdit3->setProperty("text", kTo.toString(QStringLiteral("dd/MM/yyyy")));
        window->TavrinDateTimeEdit2->setProperty("text", kTo.toString(QStringLiteral("dd/MM/yyyy")));
        window->TavrinRadioGroup1->setProperty("itemIndex", 1);
        QApplication::processEvents();

        WindowRun r;
        QElapsedTimer clock;
        PaintClock paints(&clock);
        suitedb::StatementWatch saldo(reports::qSaldoSql());
        paints.saldoWatch = &saldo;
        report::TppReport *ppReport = window->Relatorio->ppReport();

        // Inside the preview's loop: once the report is complete, go to the last page and draw it,
        // then close the window as a user does.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TF_Preview *preview = F_Preview;
            if (!preview || !preview->Executed || !preview->isVisible())
                return;
            if (paints.lastPageIndex < 0) {
                r.pages = ppReport->PageCount();
                paints.lastPageIndex = r.pages - 1;
                preview->ppViewer1->LastPage();
                preview->ppViewer1->viewport()->repaint();
                return;
            }
            if (paints.lastPage < 0)
                return;
            r.displayListBytes = ppReport->Pages().memoryBytes();
            // The viewer keeps the pages it drew as pixmaps of the page's size at the current zoom.
            const QImage page = preview->ppViewer1->renderCurrentPage();
            r.drawnPageBytes = qint64(page.sizeInBytes()) * 3;
            preview->Close();
        });
        poll.start(1);

        m_failures.clear();
        const qint64 cpuStart = cpuNs();
        clock.start();
        QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
        poll.stop();
        r.wholeCpu = cpuNs() - cpuStart;
        if (!m_failures.isEmpty() || paints.lastPage < 0) {
            std::fprintf(stderr, "bench_report_window: the run did not complete: %s\n",
                         qPrintable(m_failures.join(QStringLiteral(" | "))));
            std::exit(1);
        }
        r.firstPage = paints.firstPage;
        r.whole = paints.lastPage;
        r.blocksAtFirstPage = paints.saldoAtFirstPage;
        r.blocks = saldo.count();
        owned.reset();
        m_module->Database1->setHandle(nullptr);
        QApplication::processEvents();
        return r;
    }

private:
    std::shared_ptr<suitedb::Database> m_suite;
    std::unique_ptr<TDataModule_Library> m_module;
    QStringList m_failures;
};

/// The statements alone, on a new log-in, as the report runs them for the same parameters.
qint64 baselineRun(const std::shared_ptr<suitedb::Database> &suite, int *rows, qint64 *cpu)
{
    host::HostSession host(suite, QString(), QString());
    host.prepareForSuite(1);
    suitedb::Session &s = host.session();
    reports::ReportParameters p;
    p.dataInicial = kFrom;
    p.dataFinal = kTo;
    p.dataBase = kTo;
    p.codigoEmpresa = 0;
    p.empresaLocal = 0;
    p.especie = QStringLiteral("0");

    const qint64 cpuStart = cpuNs();
    QElapsedTimer clock;
    clock.start();
    s.execute(QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = :Chave"),
              {{QStringLiteral("Chave"), 1}});
    const suitedb::Result movement = s.execute(reports::qRelatorioSql(), reports::relatorioParams(p));
    int n = int(movement.rows.size());
    int quinzena = -1;
    for (int c = 0; c < movement.columns.size(); ++c)
        if (movement.columns[c].name.compare(QLatin1String("QUINZENA"), Qt::CaseInsensitive) == 0)
            quinzena = c;
    QList<int> blocks;
    for (const QVariantList &row : movement.rows) {
        const int q = row.value(quinzena).toInt();
        if (blocks.isEmpty() || blocks.last() != q)
            blocks << q;
    }
    for (int q : blocks) {
        n += int(s.execute(reports::qSaldoSql(), reports::saldoParams(p, q)).rows.size());
        n += int(s.execute(reports::qSaldoFinalSql(), reports::saldoFinalParams(p, q)).rows.size());
    }
    const qint64 elapsed = clock.nsecsElapsed();
    *cpu = cpuNs() - cpuStart;
    *rows = n;
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 3;
    QString scale = QStringLiteral("large");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--scale"))
            scale = args[i + 1];
    }

    QTemporaryDir dir;
    QElapsedTimer load;
    load.start();
    auto suite = suitedb::Database::create(dir.path() + QStringLiteral("/db"), [&](suitedb::Database &db) {
        suitedb::loadDemoData(db, scale, 42, kTo);
    });
    std::printf("load scale=%s seconds=%.1f period=%s..%s layout=Analítico companies=all\n",
                qPrintable(scale), load.elapsed() / 1000.0, qPrintable(kFrom.toString(Qt::ISODate)),
                qPrintable(kTo.toString(Qt::ISODate)));
    std::fflush(stdout);

    Library library(suite);
    resetPeak();
    QList<qint64> first, whole, base, wholeCpu, baseCpu;
    WindowRun last;
    int baselineRows = 0;
    for (int i = 0; i < runs; ++i) {
        last = library.run();
        first << last.firstPage;
        whole << last.whole;
        wholeCpu << last.wholeCpu;
        qint64 cpu = 0;
        base << baselineRun(suite, &baselineRows, &cpu);
        baseCpu << cpu;
    }
    const qint64 peakKb = statusKb("VmHWM");

    std::printf("first_page_ms %.1f (statements of %d of %d blocks had run)\n", ms(median(first)),
                last.blocksAtFirstPage, last.blocks);
    std::printf("whole_ms %.1f (cpu %.1f)\n", ms(median(whole)), ms(median(wholeCpu)));
    std::printf("baseline_ms %.1f (cpu %.1f; %d rows)\n", ms(median(base)), ms(median(baseCpu)),
                baselineRows);
    std::printf("pages %d\n", last.pages);
    std::printf("cached_pages_mb %.1f (display lists %.1f, drawn pages kept by the viewer %.1f)\n",
                (last.displayListBytes + last.drawnPageBytes) / 1048576.0, last.displayListBytes / 1048576.0,
                last.drawnPageBytes / 1048576.0);
    std::printf("peak_mb %.1f\n", peakKb / 1024.0);
    std::printf("ratio %.3f\n", double(median(whole)) / double(median(base)));
    return 0;
}
