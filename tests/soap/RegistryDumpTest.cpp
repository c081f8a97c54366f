// The dump tool prints the calls of a load, one a line, and its summary the totals.

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Runs the tool whose path the build supplies as the macro SOAP_REGISTRY_DUMP. It returns
// everything from standard output as raw bytes and writes the exit code through the pointer, which
// must not be null.
QByteArray runDump(const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral(SOAP_REGISTRY_DUMP), args);
    p.waitForFinished(60000);
    *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

} // namespace

TEST(RegistryDump, SummaryShowsTheTotalsOfALoad)
{
    int code = -1;
    const QByteArray out = runDump({QStringLiteral("--summary")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, QByteArray("interface\t14\naction\t14\noptions\t9\nmethod\t189\nparameter\t409\n"
                              "class\t1013\ntype\t441\nproperty\t230\ntotal\t2319\n"));
}

TEST(RegistryDump, OneCallALineInLoadOrder)
{
    int code = -1;
    const QString out = QString::fromUtf8(runDump({}, &code));
    EXPECT_EQ(code, 0);
    QStringList lines = out.split(QLatin1Char('\n'));
    // The last call also ends with a newline, so the split leaves one empty string at the end.
    // Taking it off leaves one entry per call.
    ASSERT_EQ(lines.takeLast(), QString());
    // The same total as in the summary: 14 + 14 + 9 + 189 + 409 + 1013 + 441 + 230 = 2319.
    ASSERT_EQ(lines.size(), 2319);
    const QStringList kinds = {"interface", "action", "options", "method",
                               "parameter", "class",  "type",    "property"};
    // Runs parallel to kinds and counts the fields after the kind word. A method line has five,
    // and an empty field counts too, as between the two tabs after AdicionarCarga.
    const QList<int> fieldCounts = {7, 2, 2, 5, 6, 6, 4, 3};
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        const int k = kinds.indexOf(f[0]);
        // An unknown kind gives -1, and the test must stop here before that indexes fieldCounts.
        ASSERT_GE(k, 0) << line.toStdString();
        EXPECT_EQ(f.size() - 1, fieldCounts[k]) << line.toStdString();
    }
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("interface\tIXKTCep\t{FBC15975-7967-BAC4-3087-4AD43087F34B}\tAS_ApplyUpdates(")));
    EXPECT_EQ(lines[1], QStringLiteral("action\tIXKTCep\turn:U_XKT-IXKTCep#%operationName%"));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("method\tICargas\tAdicionarCarga\t\t[ReturnName=\"AdicionarCargaResult\"]\t5")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("action\tATMWebSvrPortType\t")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("type\tWSCargas.UnidadeMedida2\thttp://schemas.datacontract.org/2004/"
                                      "07/Dominio.Enumeradores\tUnidadeMedida2\tUnidadeMedida")));
}
