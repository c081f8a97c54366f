// A host loads librfluxocaixa.so with dlopen, hands its set-up session over and asks for the report
// window: the clock check of the modal show, the window's life, and the report it writes through
// its invokable, checked against the test's own sums of the statements' rows.

#include "PdfWords.h"
#include "ReportGrid.h"
#include "host/HostSession.h"
#include "host/PluginLibrary.h"
#include "reports/ReportStatements.h"
#include "suitedb/Database.h"
#include "suitedb/DemoData.h"
#include "suitedb/Session.h"
#include "suitedb/StatementWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace beside QString, not in the unnamed one below. With it, a failed comparison prints
// readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using reportgrid::cellsOf;
using reportgrid::money;

const QString kWindow = QStringLiteral("F_RFluxoCaixaDiarioRealizado");
// Compared whole with the text of the box the library shows, so a change of wording there, down to
// the full stop, has to be made here too.
const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// Hidden windows are found as well, because topLevelWidgets() lists them; the clock test relies on
// this to see that a closed modeless window is still there. Null means no such window exists.
QWidget *reportWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == kWindow)
            return w;
    return nullptr;
}

/// Acts once on every modal window the library shows, from inside its loop.
class ModalWatcher
{
public:
    // A modal call blocks the test until its window closes, so the answer has to come from a timer
    // that fires inside that window's own event loop. The lambda holds this, which is sound
    // because the timer is a member and its connection ends with the watcher.
    explicit ModalWatcher(std::function<void(QWidget *)> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || w == m_current)
                return;
            // Noted before the action runs, so that the following ticks, 5 ms apart, leave the
            // same window alone while it is still closing.
            m_current = w;
            m_action(w);
        });
        m_timer.start(5);
    }

private:
    std::function<void(QWidget *)> m_action;
    QTimer m_timer;
    // Becomes null when the window is destroyed, so a later window allocated at the same address
    // still counts as a new one.
    QPointer<QWidget> m_current;
};

/// Boxes and error windows, read and answered as a user does.
struct Answers
{
    QStringList boxes;
    QStringList errors;
    int windowsShown = 0;

    // The watcher keeps a pointer to this object, so the Answers must outlive it; the tests
    // declare Answers first and hold the watcher in an inner block. The watcher cannot be copied
    // or moved, as it holds a QTimer; it is built directly in the caller's variable.
    ModalWatcher watch()
    {
        return ModalWatcher([this](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                // The text is read before the click, because the click ends the box.
                boxes << box->text();
                box->buttons().value(0)->click();
            } else if (w->objectName() == QLatin1String("F_Erro")) {
                QString text;
                // Joins the text of every memo in the error window, so one window gives one entry
                // in errors and the size of the list is the number of error windows.
                for (auto *memo : w->findChildren<QPlainTextEdit *>())
                    text += memo->toPlainText();
                errors << text;
                w->close();
            } else if (w->objectName() == kWindow) {
                ++windowsShown;
                w->close();
            }
        });
    }
};

using Sums = std::array<double, 16>; // 15 days and the total

// The database lives as long as the test suite, while the session, the library and the directory
// are made anew for each test. Each suite derived from this fixture runs SetUpTestSuite itself and
// so gets a freshly loaded database.
class ReportHost : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        database = suitedb::Database::createInMemory();
        suitedb::loadDemoData(*database, QStringLiteral("small"), 1, QDate(2026, 12, 31));
        // Drawn afresh for each suite and kept in a static member, since SetUp logs every test in
        // with it.
        password = QStringLiteral("P%1").arg(QRandomGenerator::global()->generate());
        database->addUser(QStringLiteral("HOST"), password, true);
    }
    static void TearDownTestSuite() { database.reset(); }

    void SetUp() override
    {
        // The database is shared between tests, so an offset left by an earlier one would shift
        // this test's clock; TearDown clears it too.
        database->setClockOffsetSeconds(0);
        session = std::make_unique<host::HostSession>(database, QStringLiteral("HOST"), password);
        session->prepareForSuite(1);
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        database->setClockOffsetSeconds(0);
        // The library goes before the session, because DBSync gave it a handle to that session.
        library.reset();
        session.reset();
    }

    // The session rows are in place before DBSync hands the handle over. Language 1 is the
    // default; the tool bar test passes 3 and gets English button captions.
    void loadAndSync(int language = 1)
    {
        library = std::make_unique<host::PluginLibrary>(QStringLiteral(RFC_LIBRARY_PATH));
        session->writeSessionRows(
            host::defaultSessionParameters(language, 1, QStringLiteral("mem"), session->user()));
        library->DBSync(session->handle());
    }

    /// The modeless window, with its controls set by name.
    QWidget *openWindow(const QString &from, const QString &to, const QString &base, int layout, bool byDate)
    {
        library->Ex_RFluxoCaixaDiarioRealizado(false);
        QWidget *w = reportWindow();
        if (!w)
            return nullptr;
        set(w, "TavrinDateTimeEdit1", "text", from);
        set(w, "TavrinDateTimeEdit3", "text", to);
        set(w, "TavrinDateTimeEdit2", "text", base);
        set(w, "TavrinRadioGroup1", "itemIndex", layout);
        // The check box is set for layout 0 alone. With layout 1, the day-column report, byDate
        // has no effect, whatever the caller passes.
        if (layout == 0)
            set(w, "cbVisualizaValoresPorData", "checked", byDate);
        return w;
    }

    // setProperty() returns false for a property the control does not declare, so a wrong property
    // name fails here instead of silently adding a dynamic one. A failed ASSERT leaves this helper
    // only; the calling test runs on, marked as failed.
    static void set(QWidget *w, const char *name, const char *property, const QVariant &value)
    {
        QObject *control = w->findChild<QObject *>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(control->setProperty(property, value)) << name;
    }

    static int runToPdf(QWidget *w, const QString &file)
    {
        // Starts at -1 so that a call that never reached the window differs from a run that
        // failed, which returns 0. The method is invoked by name, so the test needs no declaration
        // of the window's class.
        int pages = -1;
        EXPECT_TRUE(QMetaObject::invokeMethod(w, "runToPdf", Qt::DirectConnection, Q_RETURN_ARG(int, pages),
                                              Q_ARG(QString, file)));
        return pages;
    }

    // Counts the pages with a separate program, as a check on the number the library reports. It
    // gives -1 when the tool is absent or prints no page count, which then fails the comparison in
    // the caller.
    static int pdfinfoPages(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        p.waitForFinished(30000);
        const auto m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAll()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // Runs a statement on the host's session. The column names come back in upper case and in
    // result order, so callers look a cell up by the index of its upper-case name.
    QList<QVariantList> rows(const QString &sql, const reports::StatementParams &params, QStringList *columns)
    {
        const auto result = session->session().execute(sql, params);
        columns->clear();
        for (const auto &c : result.columns)
            columns->append(c.name.toUpper());
        return result.rows;
    }

    static inline std::shared_ptr<suitedb::Database> database;
    static inline QString password;
    std::unique_ptr<host::HostSession> session;
    // Declared after the session and therefore destroyed before it, the same order TearDown keeps.
    std::unique_ptr<host::PluginLibrary> library;
    QTemporaryDir dir;
};

struct ClockCase
{
    const char *name;
    // Seconds the server's clock is ahead of the workstation's; negative means behind.
    qint64 offset;
    bool modal;
    bool shown;
};

// 10800 seconds either way still shows the window and 10802 warns. 10801 has a test of its own
// below, because a second may tick by during the call. A modeless call shows the window even 86400
// seconds apart.
const ClockCase clockCases[] = {
    {"ThreeHoursAheadShows", 3 * 3600, true, true},
    {"ThreeHoursBehindShows", -3 * 3600, true, true},
    {"ThreeHoursTwoSecondsAheadWarns", 3 * 3600 + 2, true, false},
    {"ThreeHoursTwoSecondsBehindWarns", -3 * 3600 - 2, true, false},
    {"ModelessADayApartShows", 24 * 3600, false, true},
};

class ExibeClock : public ReportHost, public ::testing::WithParamInterface<ClockCase>
{
};

TEST_P(ExibeClock, ModalShowComparesTheClocks)
{
    const ClockCase &c = GetParam();
    loadAndSync();
    database->setClockOffsetSeconds(c.offset);
    // Created after loadAndSync(), so that statements run while the session was being set up are
    // not counted.
    suitedb::StatementWatch sysdate(QStringLiteral("SYSDATE"));
    Answers answers;
    {
        auto watcher = answers.watch();
        library->Ex_RFluxoCaixaDiarioRealizado(c.modal);
    }
    EXPECT_EQ(sysdate.count(), 1) << "the server's clock is read once in either mode";
    if (c.modal) {
        EXPECT_EQ(answers.windowsShown, c.shown ? 1 : 0);
        EXPECT_EQ(answers.boxes, c.shown ? QStringList() : QStringList{kClockWarning});
        // Lets events posted during the call, such as a deferred delete, run before the window is
        // looked for.
        QApplication::processEvents();
        EXPECT_EQ(reportWindow(), nullptr) << "a modal window does not outlive the call";
    } else {
        QWidget *w = reportWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        w->close(); // closing only hides it
        EXPECT_EQ(reportWindow(), w);
        EXPECT_FALSE(w->isVisible());
    }
    // LibExit comes before the library is unloaded: a window still alive after that would have no
    // code behind it. The query that follows shows that the host's session outlives the library
    // that borrowed it.
    library->LibExit();
    library.reset();
    EXPECT_EQ(reportWindow(), nullptr) << "no window outlives the library's code";
    EXPECT_EQ(
        session->session().execute(QStringLiteral("select user from dual")).rows.value(0).value(0).toString(),
        QStringLiteral("HOST"));
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, ExibeClock, ::testing::ValuesIn(clockCases),
                         [](const auto &info) { return std::string(info.param.name); });

// 3 h 1 s is more than three hours, so it warns either way. The clocks are compared at whole
// seconds and a second may tick by during the server query; the window then judges by the
// workstation reading that favours it (so that exactly three hours always passes), and 3 h 1 s
// cannot be told from a fraction over three hours. The rule is checked on calls that stay within
// one second of the workstation clock, where the readings leave no doubt.
class ExibeClockOneSecondOver : public ReportHost, public ::testing::WithParamInterface<qint64>
{
};

TEST_P(ExibeClockOneSecondOver, ModalShowWarns)
{
    loadAndSync();
    database->setClockOffsetSeconds(GetParam());
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Start just after a second begins, so that the whole call ends within it.
        QThread::msleep(1002 - QDateTime::currentMSecsSinceEpoch() % 1000);
        // The second is noted before the call and compared after it. If it has changed, the
        // attempt is dropped unjudged and a new one starts with empty answers, five at most.
        const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
        Answers answers;
        {
            auto watcher = answers.watch();
            library->Ex_RFluxoCaixaDiarioRealizado(true);
        }
        QApplication::processEvents();
        if (QDateTime::currentMSecsSinceEpoch() / 1000 != second)
            continue;
        EXPECT_EQ(answers.windowsShown, 0);
        EXPECT_EQ(answers.boxes, QStringList{kClockWarning});
        EXPECT_EQ(reportWindow(), nullptr) << "the refused window is gone";
        library->LibExit();
        return;
    }
    // Skipped rather than failed: a machine too slow to finish within a second says nothing about
    // the rule.
    GTEST_SKIP() << "no call to Ex_RFluxoCaixaDiarioRealizado stayed within one second";
}

INSTANTIATE_TEST_SUITE_P(Cases, ExibeClockOneSecondOver, ::testing::Values(3 * 3600 + 1, -3 * 3600 - 1),
                         [](const auto &info) { return std::string(info.param > 0 ? "Ahead" : "Behind"); });

TEST_F(ReportHost, FailedOwnLogInBeforeDBSyncReachesTheHostAndLeavesNoWindow)
{
    // Without DBSync the library has to log in by itself, and a settings file that does not exist
    // makes that fail. The variable stays set for the rest of the process; the other tests hand a
    // session over through loadAndSync().
    qputenv("RFLUXOCAIXA_SETTINGS", "/nonexistent/deployment.ini");
    library = std::make_unique<host::PluginLibrary>(QStringLiteral(RFC_LIBRARY_PATH));
    EXPECT_ANY_THROW(library->Ex_RFluxoCaixaDiarioRealizado(true));
    EXPECT_EQ(reportWindow(), nullptr);
    // The modeless call is tried after the failed modal one, to show that the first failure left
    // nothing behind that would let a second call through.
    EXPECT_ANY_THROW(library->Ex_RFluxoCaixaDiarioRealizado(false));
    EXPECT_EQ(reportWindow(), nullptr);
    library->LibExit();
}

TEST_F(ReportHost, EnglishToolBarPortugueseWindow)
{
    loadAndSync(3);
    library->Ex_RFluxoCaixaDiarioRealizado(false);
    QWidget *w = reportWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza"))->text(),
              QStringLiteral("&View"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Relatório Fluxo de Caixa Realizado"));
    QStringList labels;
    for (QLabel *l : w->findChildren<QLabel *>())
        labels << l->text();
    for (const char *caption : {"Empresa Local", "Empresa", "Espécie", "Período", "Data Base", "Formato"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    library->LibExit();
}

// Amounts are compared as printed text, so rounding, separators and blank zeros are checked
// together: -1234.5 becomes (1.234,50) and 0 an empty cell.
QStringList texts(const Sums &s)
{
    QStringList out;
    for (double v : s)
        out << money(v);
    return out;
}

TEST_F(ReportHost, AnaliticoToPdfEqualsTheStatementsSums)
{
    loadAndSync();
    // 61 days make blocks 0 to 4 of fifteen days. The last starts at day 60, 30/04/2026, and holds
    // a single day of the period.
    const QDate S(2026, 3, 1), E(2026, 4, 30);
    QWidget *w =
        openWindow(S.toString(QStringLiteral("dd/MM/yyyy")), E.toString(QStringLiteral("dd/MM/yyyy")),
                   E.toString(QStringLiteral("dd/MM/yyyy")), 1, true);
    ASSERT_NE(w, nullptr);
    const QString file = dir.filePath(QStringLiteral("analitico.pdf"));
    Answers answers;
    int pages = 0;
    // The block header is printed again on each page of its block; the balances are read once.
    suitedb::StatementWatch saldoRuns(reports::qSaldoSql());
    suitedb::StatementWatch saldoFinalRuns(reports::qSaldoFinalSql());
    {
        auto watcher = answers.watch();
        pages = runToPdf(w, file);
    }
    ASSERT_GT(pages, 0) << answers.boxes.join(QLatin1Char('|')).toStdString()
                        << answers.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pdfinfoPages(file), pages);
    // Taken now, because the test runs the same two statements itself further down and those runs
    // must not enter the counts.
    const int balanceRuns = saldoRuns.count();
    const int closingRuns = saldoFinalRuns.count();

    // The test's own sums of the statements' rows, on the host's session.
    reports::ReportParameters p;
    p.dataInicial = S;
    p.dataFinal = E;
    p.dataBase = E;
    // The test leaves the window's company and species controls alone, so these values must match
    // what the window sends by default, or the sums would cover other rows.
    p.codigoEmpresa = 0;
    p.empresaLocal = 0;
    p.especie = QStringLiteral("0");
    QStringList cols;
    const QList<QVariantList> movement = rows(reports::qRelatorioSql(), reports::relatorioParams(p), &cols);
    // A name that is not in the result gives index -1 and so an empty variant, which reads as 0 or
    // as empty text.
    auto at = [&cols](const QVariantList &row, const QString &name) { return row.value(cols.indexOf(name)); };
    auto sumsOf = [&](const QVariantList &row) {
        Sums s{};
        for (int k = 0; k < 15; ++k)
            s[k] = at(row, QStringLiteral("DATA_%1").arg(k + 1)).toDouble();
        // The total is the statement's own column, not a sum of the fifteen days.
        s[15] = at(row, QStringLiteral("TOTAL")).toDouble();
        return s;
    };
    auto add = [](Sums &a, const Sums &b) {
        for (int i = 0; i < 16; ++i)
            a[i] += b[i];
    };

    struct Line
    {
        QStringList cells;
        // Used in the failure message only; lines are matched by their cells.
        QString what;
    };
    QList<Line> expected;
    QList<int> blocks;
    // The inner loop moves i on, one block per turn. This needs the rows of a block to be
    // adjacent; a block number that came back later would be entered twice.
    for (int i = 0; i < movement.size();) {
        const int q = at(movement[i], QStringLiteral("QUINZENA")).toInt();
        blocks << q;
        Sums typeSums{}, originSums{}, groupSums{}, movementsOfBlock{};
        for (; i < movement.size() && at(movement[i], QStringLiteral("QUINZENA")).toInt() == q; ++i) {
            const QVariantList &r = movement[i];
            const Sums line = sumsOf(r);
            expected.append({texts(line), at(r, QStringLiteral("DESCRICAO")).toString()});
            add(groupSums, line);
            add(originSums, line);
            add(typeSums, line);
            add(movementsOfBlock, line);
            // The last row of a block closes every level, even when the next block opens with the
            // same type, origin and group. The test of last comes first in differs(), which also
            // keeps it from reading past the final row.
            const bool last =
                i + 1 == movement.size() || at(movement[i + 1], QStringLiteral("QUINZENA")).toInt() != q;
            auto differs = [&](const char *name) {
                return last ||
                       at(movement[i + 1], QString::fromLatin1(name)) != at(r, QString::fromLatin1(name));
            };
            // An outer change forces the inner ones, so a group name that continues under a new
            // origin still gets its footer. A row that ends its type adds four lines in print
            // order: itself, then the group, origin and type footers.
            const bool typeEnds = differs("DESCRICAO_TIPO");
            const bool originEnds = typeEnds || differs("ORIGEM");
            const bool groupEnds = originEnds || differs("DESCRICAO_GRUPO");
            if (groupEnds) {
                expected.append({texts(groupSums), QStringLiteral("group footer ") +
                                                       at(r, QStringLiteral("DESCRICAO_GRUPO")).toString()});
                groupSums = {};
            }
            if (originEnds) {
                expected.append({texts(originSums), QStringLiteral("origin footer ") +
                                                        at(r, QStringLiteral("ORIGEM")).toString()});
                originSums = {};
            }
            if (typeEnds) {
                expected.append({texts(typeSums), QStringLiteral("type footer ") +
                                                      at(r, QStringLiteral("DESCRICAO_TIPO")).toString()});
                typeSums = {};
            }
        }
        QStringList bcols;
        const auto balances = rows(reports::qSaldoSql(), reports::saldoParams(p, q), &bcols);
        Sums bank{};
        for (const QVariantList &b : balances) {
            Sums s{};
            for (int k = 0; k < 15; ++k)
                s[k] = b.value(bcols.indexOf(QStringLiteral("DATA_%1").arg(k + 1))).toDouble();
            s[15] = b.value(bcols.indexOf(QStringLiteral("TOTAL"))).toDouble();
            expected.append({texts(s), QStringLiteral("account ") +
                                           b.value(bcols.indexOf(QStringLiteral("DESCRICAO"))).toString()});
            add(bank, s);
        }
        // A block without accounts prints no bank summary, so none is expected.
        if (!balances.isEmpty())
            expected.append({texts(bank), QStringLiteral("bank summary of block %1").arg(q)});
        QStringList fcols;
        const auto closing = rows(reports::qSaldoFinalSql(), reports::saldoFinalParams(p, q), &fcols);
        ASSERT_EQ(closing.size(), 1) << "block " << q;
        Sums fin{};
        for (int k = 0; k < 15; ++k)
            fin[k] = closing[0].value(fcols.indexOf(QStringLiteral("DATA_%1").arg(k + 1))).toDouble();
        fin[15] = closing[0].value(fcols.indexOf(QStringLiteral("TOTAL"))).toDouble();
        expected.append({texts(fin), QStringLiteral("Saldo Final of block %1").arg(q)});
        // Closing balance of each day = the accounts' balance at its start + that day's movements.
        for (int k = 0; k < 15; ++k)
            EXPECT_NEAR(fin[k], bank[k] + movementsOfBlock[k], 0.005) << "block " << q << " day " << k + 1;
    }
    ASSERT_FALSE(expected.isEmpty());
    // The reprinted header is what could run the balance statements again, so the counts below
    // prove something only if some block spans several pages.
    ASSERT_GT(pages, blocks.size()) << "a block runs on over more than one page";
    EXPECT_EQ(balanceRuns, blocks.size()) << "Q_Saldo once per block";
    EXPECT_EQ(closingRuns, blocks.size()) << "Q_SaldoFinal once per block";

    // Read the pages back: every expected line, in order, with all 16 cells.
    const QList<pdfwords::Page> read = pdfwords::read(file);
    ASSERT_EQ(read.size(), pages);
    QList<pdfwords::Line> lines;
    for (const auto &page : read)
        lines += page.lines();
    EXPECT_TRUE(read[0].findLine(QStringLiteral("Página 1 de %1").arg(pages)) >= 0);
    EXPECT_TRUE(read[0].findLine(QStringLiteral("Fluxo de Caixa Realizado Analítico")) >= 0);
    // The search only goes forward, and each match moves the start past itself. A group with one
    // row has a footer with the same sixteen cells as that row, so two printed lines are needed to
    // satisfy both.
    int from = 0;
    for (const Line &e : expected) {
        int found = -1;
        for (int i = from; i < lines.size() && found < 0; ++i)
            if (cellsOf(lines[i]) == e.cells)
                found = i;
        ASSERT_GE(found, 0) << "not found after line " << from << ": " << e.what.toStdString() << " "
                            << e.cells.join(QLatin1Char('|')).toStdString();
        from = found + 1;
    }
    // Each block's header carries its fifteen dates S + 15q ... S + 15q + 14 (a block that runs
    // on to the next page repeats its own header there); "Saldo Final" once per block.
    QStringList headers;
    int finals = 0;
    for (const auto &l : lines) {
        const QString t = l.text();
        // Equal headers that follow each other count once, which absorbs the repeats on continued
        // pages.
        if (t.contains(QStringLiteral("Total Período")) && (headers.isEmpty() || headers.last() != t))
            headers << t;
        if (t.startsWith(QStringLiteral("Saldo Final")))
            ++finals;
    }
    QStringList expectedHeaders;
    for (int q : blocks) {
        QStringList dates;
        // Block 1 runs from 16/03/2026 to 30/03/2026. Block 4 also shows fifteen dates, up to
        // 14/05/2026, although the period ends on 30/04/2026.
        for (int k = 0; k < 15; ++k)
            dates << S.addDays(15 * q + k).toString(QStringLiteral("dd/MM/yyyy"));
        expectedHeaders << dates.join(QLatin1Char(' ')) + QStringLiteral(" Total Período");
    }
    EXPECT_EQ(headers, expectedHeaders);
    EXPECT_EQ(finals, blocks.size());
    library->LibExit();
}

// The pages are written to a private temporary file first; the report itself gets the mode a new
// file gets under the process's umask, or keeps the mode of the file it replaces. Mode bits, not
// access, are checked: the tests may run as root.
TEST_F(ReportHost, WrittenPdfHasTheModeOfANewFileOrOfTheFileItReplaces)
{
    struct Case
    {
        const char *name;
        mode_t umask;
        int existingMode; // -1: no file there before
        mode_t expected;
    };
    // A new file gets 0666 less the mask: 022 gives 0644 and 027 gives 0640. The replaced files
    // have modes the mask would not produce, since a new file would get 0644 under 022 and 0600
    // under 077.
    const Case cases[] = {
        {"new file, umask 022", 022, -1, 0644},    {"new file, umask 002", 002, -1, 0664},
        {"new file, umask 027", 027, -1, 0640},    {"replaces a 0604 file", 022, 0604, 0604},
        {"replaces a 0660 file", 077, 0660, 0660},
    };
    loadAndSync();
    QWidget *w = openWindow(QStringLiteral("01/03/2026"), QStringLiteral("15/03/2026"),
                            QStringLiteral("15/03/2026"), 1, true);
    ASSERT_NE(w, nullptr);
    const mode_t previous = ::umask(022);
    int n = 0;
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("mode-%1.pdf").arg(++n));
        if (c.existingMode >= 0) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older report");
            old.close();
            // Set explicitly, because the mode given at creation depends on the mask in force.
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.existingMode)), 0);
        }
        ::umask(c.umask);
        // The case's mask holds for this call alone; the older file and the checks work under 022.
        const int pages = runToPdf(w, file);
        ::umask(022);
        EXPECT_GT(pages, 0) << c.name;
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << c.name;
        // The mask 07777 drops the file type bits and keeps the permission and special bits.
        EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name << ": mode " << std::oct << (st.st_mode & 07777);
    }
    ::umask(previous);
    library->LibExit();
}

TEST_F(ReportHost, SinteticoIsPortraitWithOneLinePerGroup)
{
    loadAndSync();
    QWidget *w = openWindow(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"),
                            QStringLiteral("31/03/2026"), 0, false);
    ASSERT_NE(w, nullptr);
    const QString file = dir.filePath(QStringLiteral("sintetico.pdf"));
    const int pages = runToPdf(w, file);
    ASSERT_GT(pages, 0);
    const QList<pdfwords::Page> read = pdfwords::read(file);
    ASSERT_FALSE(read.isEmpty());
    EXPECT_LT(read[0].width, read[0].height) << "portrait";
    QString all;
    for (const auto &page : read)
        for (const auto &l : page.lines())
            all += l.text() + QLatin1Char('\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Fluxo de Caixa Realizado Sintético")));
    // Two consecutive days side by side point to column captions; the first date alone could also
    // be printed as the start of the period.
    EXPECT_FALSE(all.contains(QStringLiteral("01/03/2026 02/03/2026"))) << "no day captions";
    // Commitment lines (the statement's DESCRICAO) are not printed, the groups are.
    reports::ReportParameters p;
    p.dataInicial = QDate(2026, 3, 1);
    p.dataFinal = p.dataBase = QDate(2026, 3, 31);
    p.especie = QStringLiteral("0");
    QStringList cols;
    const auto movement = rows(reports::qRelatorioSql(), reports::relatorioParams(p), &cols);
    ASSERT_FALSE(movement.isEmpty());
    QSet<QString> groups;
    for (const auto &r : movement)
        groups << r.value(cols.indexOf(QStringLiteral("DESCRICAO_GRUPO"))).toString();
    // Only the first 20 characters are sought, so a long name cut to fit its column still matches.
    for (const QString &g : groups)
        EXPECT_TRUE(all.contains(g.left(20))) << g.toStdString();
    library->LibExit();
}

TEST_F(ReportHost, DatabaseFaultInTheThirdBlockLeavesNothingThenACleanRun)
{
    loadAndSync();
    QWidget *w = openWindow(QStringLiteral("01/03/2026"), QStringLiteral("30/04/2026"),
                            QStringLiteral("30/04/2026"), 1, true);
    ASSERT_NE(w, nullptr);
    const QString file = dir.filePath(QStringLiteral("fault.pdf"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report");
    old.close();
    // The balance statement runs once per block; the third one fails as a lost connection does.
    const QString saldoLine = reports::qSaldoSql().split(QLatin1Char('\n')).value(1).trimmed();
    Answers answers;
    {
        // The watch is told to fail the third statement that matches, and the text's first 60
        // characters identify it. It ends with this block, so the run further down meets no fault.
        suitedb::StatementWatch watch(reports::qSaldoSql().left(60), 3);
        auto watcher = answers.watch();
        EXPECT_EQ(runToPdf(w, file), 0);
        EXPECT_EQ(watch.count(), 3);
    }
    EXPECT_EQ(answers.errors.size(), 1);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an older report"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // counted. The one file expected is the older report.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";

    // The same window is used again, which shows that the fault left it and its session able to
    // print.
    const int pages = runToPdf(w, file);
    EXPECT_GT(pages, 0);
    EXPECT_EQ(pdfinfoPages(file), pages);
    Q_UNUSED(saldoLine);
    library->LibExit();
}

TEST_F(ReportHost, DBSyncWhileAModelessWindowIsOpenThenAFullReport)
{
    loadAndSync();
    QWidget *w = openWindow(QStringLiteral("01/03/2026"), QStringLiteral("30/04/2026"),
                            QStringLiteral("30/04/2026"), 1, true);
    ASSERT_NE(w, nullptr);
    const int before = runToPdf(w, dir.filePath(QStringLiteral("before.pdf")));
    ASSERT_GT(before, 0);
    session->writeSessionRows(host::defaultSessionParameters(1, 1, QStringLiteral("mem"), session->user()));
    // The second DBSync comes while the window is open, and the same window then prints again. It
    // must survive the call and give the same number of pages as before.
    library->DBSync(session->handle());
    const QString after = dir.filePath(QStringLiteral("after.pdf"));
    EXPECT_EQ(runToPdf(w, after), before);
    QString text;
    for (const auto &page : pdfwords::read(after))
        for (const auto &l : page.lines())
            text += l.text() + QLatin1Char('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("<Todas>"))) << "the local company still reads <Todas>";
    library->LibExit();
}

} // namespace
