// rfc-host --batch with the report's options: --conferencia adds the check line and its list,
// --grafico the chart page, in the language the host hands over; without them nothing changes.

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One finished run of the host program: how it ended and what it printed. The output goes into the
// failure messages, so a failed run explains itself.
struct HostRun
{
    // -1 stands for a run that crashed, so it can't be mistaken for an exit code of 0.
    int exitCode = -1;
    QString out, err;
};

// Runs the host as a separate process and blocks until it ends; both output streams are read only
// after that.
HostRun host(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password set in the developer's or build machine's shell would otherwise reach the host
    // and change how it logs in.
    env.remove(QStringLiteral("RFC_HOST_PASSWORD"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With the display variables gone and this platform plugin chosen, Qt draws in memory and the
    // test runs on a machine without a screen.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RFC_HOST_PATH), args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The text of every page of a PDF (pdftotext), one entry per page.
QStringList pagesOf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // pdftotext ends each page with a form feed, the last one too: "A\fB\f" splits into "A", "B"
    // and an empty piece, which is dropped below so that the count is 2.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

TEST(HostBatchOptions, ConferenciaAndGraficoAddTheirPagesInTheHostsLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("db"));
    // Two months of the demo data, which ends today.
    const QDate today = QDate::currentDate();
    const QStringList period{
        QStringLiteral("--from"),   today.addDays(-75).toString(QStringLiteral("dd/MM/yyyy")),
        QStringLiteral("--to"),     today.addDays(-15).toString(QStringLiteral("dd/MM/yyyy")),
        QStringLiteral("--layout"), QStringLiteral("analitico")};
    struct Case
    {
        const char *name;
        QStringList options;
        QStringList present, absent;
        // 0 marks the run that sets the baseline, a positive number is the exact count of pages
        // added to it, and -1 asks only for more pages than the baseline.
        int extraPages; // -1: some
    };
    const QString check = QStringLiteral("Diferença não classificada");
    const QString list = QStringLiteral("Conferência de saldos: diferenças não classificadas");
    const QString chart = QStringLiteral("Saldo diário");
    // The case without options has to come first: the later ones compare their page counts with
    // the one it stores.
    const Case cases[] = {
        {"no option", {}, {}, {check, list, chart}, 0},
        {"--conferencia", {QStringLiteral("--conferencia")}, {check, list}, {chart}, -1},
        {"--grafico", {QStringLiteral("--grafico")}, {chart}, {check, list}, 1},
        {"both, in English",
         {QStringLiteral("--conferencia"), QStringLiteral("--grafico"), QStringLiteral("--language"),
          QStringLiteral("3")},
         {QStringLiteral("Unclassified difference"),
          QStringLiteral("Balance check: unclassified differences"), QStringLiteral("Daily balance")},
         {check, list, chart},
         -1},
    };
    int plainPages = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        // The cases share one file name, so a run that wrote nothing could otherwise pass on the
        // PDF of the case before it.
        QFile::remove(pdf);
        const HostRun r = host(
            QStringList{QStringLiteral("--batch"), QStringLiteral("--db"), db, QStringLiteral("--pdf"), pdf} +
            period + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String("report written: ") + pdf)) << r.out.toStdString();
        const QStringList pages = pagesOf(pdf);
        // If pdftotext gave no text, the list is empty and the test stops here, before
        // pages.last() is reached.
        ASSERT_FALSE(pages.isEmpty());
        const QString all = pages.join(QLatin1Char('\n'));
        for (const QString &t : c.present)
            EXPECT_TRUE(all.contains(t)) << t.toStdString();
        for (const QString &t : c.absent)
            EXPECT_FALSE(all.contains(t)) << t.toStdString();
        if (c.extraPages == 0)
            plainPages = int(pages.size());
        else if (c.extraPages > 0)
            EXPECT_EQ(pages.size(), plainPages + c.extraPages);
        else
            EXPECT_GT(pages.size(), plainPages);
        // The chart is the last page.
        if (c.options.contains(QStringLiteral("--grafico")))
            EXPECT_TRUE(pages.last().contains(
                c.options.contains(QStringLiteral("3")) ? QStringLiteral("Daily balance") : chart));
    }
}

} // namespace
