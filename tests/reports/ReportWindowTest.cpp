// The report window driven as a user does, offscreen: its defaults, its controls' rules, the
// checks before the report runs, and what a run shows or prints.

#include "ModalScript.h"
#include "ReadXlsx.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/SearchWindow.h"
#include "platform/db/Database.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/lang/Dispatcher.h"
#include "platform/lang/Translator.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui_db/DBGrid.h"
#include "platform/ui_db/DBLookupComboBox.h"
#include "reports/ReportStatements.h"
#include "reports/U_RFluxoCaixaDiarioRealizado.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Erro.h"
#include "suitedb/Database.h"
#include "suitedb/DemoData.h"
#include "suitedb/Session.h"
#include "suitedb/StatementWatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// Drives the real report window through clicks, keys and property changes against an in-memory
// demo database that is loaded once for the suite. Before a test runs, the fixture logs a session
// on, builds the shared windows and hooks message boxes, the print dialog and uncaught exceptions.
// Whatever a run brings up ends in `seen`, which the tests compare along with the window's own
// state and the scratch list in the database. Modal windows block the clicking code, so timers
// inside their loops answer them. Tests that loop over cases reset `seen` themselves, and start
// and stop have to be paired.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Returns 16 characters, a capital P and 15 lower-case letters. The role password is pasted
// unquoted into a SET ROLE statement in start(), so the word must begin with a letter and hold no
// blanks or signs.
QString randomWord()
{
    QString w = QStringLiteral("P");
    for (int i = 0; i < 15; ++i)
        w += QChar(QLatin1Char('a' + char(QRandomGenerator::global()->bounded(26))));
    return w;
}

/// What a run brought up: boxes (through the dialog seam), the error window, previews, print dialogs.
struct Seen
{
    // Texts of the message boxes in the order they came. The responder installed by start() adds
    // them, so no box has to be clicked.
    QStringList boxes;
    // Full memo text of the error window, one entry per showing that closer() ended.
    QStringList errors;
    // Counted when closer() first meets the preview, before its report is generated, so a run that
    // fails halfway still counts here.
    int previews = 0;
    // Page count of the last preview that finished drawing; stays 0 when none did.
    int previewPages = 0;
    int printDialogs = 0;
    // Goes up only when closeOnceDrawn() closes a finished preview. A preview that the failed run
    // takes down itself leaves it at 0, which is how the database fault test tells the two apart.
    int previewsClosedByUser = 0;
};

// Keeps the database and the passwords for the whole suite, while the session, the data module and
// the windows are built anew for a test and torn down after it.
class ReportWindowTest : public ::testing::Test
{
protected:
    // Runs once before the first test. The two users differ in what they may see: RESTRITO is
    // granted company 2 alone, which the test about hidden companies relies on when it enters
    // company 1.
    static void SetUpTestSuite()
    {
        suite = suitedb::Database::createInMemory();
        // The fixed end date keeps the data independent of the day the tests run. Periods in 2026
        // find movements, while those in January 2030 lie past the end and give the no-data
        // message.
        suitedb::loadDemoData(*suite, QStringLiteral("small"), 1, QDate(2026, 12, 31));
        hostPassword = randomWord();
        restrictedPassword = randomWord();
        rolePassword = randomWord();
        suite->addUser(QStringLiteral("HOST"), hostPassword, true);
        suite->addUser(QStringLiteral("RESTRITO"), restrictedPassword, false);
        suite->grantCompany(QStringLiteral("RESTRITO"), 2);
        suite->setRolePassword(QStringLiteral("ZELTO_USER"), rolePassword);
    }
    static void TearDownTestSuite() { suite.reset(); }

    // Tests run as HOST unless they call stop() and then start() with another user.
    void SetUp() override { start(QStringLiteral("HOST"), hostPassword); }

    /// A host session set up as a suite host does, shared with the library's connection, the
    /// shared windows, and the report window shown and active.
    void start(const QString &user, const QString &password)
    {
        // The session comes first because the library's connection borrows its handle further
        // down. stop() releases the two in the opposite order.
        host = suitedb::Session::login(suite, user, password);
        host->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY ") + rolePassword);
        host->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
        host->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(1); END;"));
        db::setDefaultDriver(std::make_shared<db::SuiteDbDriver>(suite));
        module = std::make_unique<TDataModule_Library>();
        DataModule_Library = module.get();
        // The window's statements and the test's own queries now run in one database session, so
        // scratchRows() can read what a run has just written.
        module->Database1->setHandle(host->handle());
        ui::Application *app = ui::Application::instance();
        // F_Erro has to exist before the exception handler is installed, since the handler uses
        // the global pointer without a check.
        F_Erro = app->CreateForm<TF_Erro>();
        F_PesquisaGlobal5 = app->CreateForm<TF_PesquisaGlobal5>();
        app->setOnException([](QObject *sender, const std::exception &e) { F_Erro->Translate(sender, e); });
        // Answers OK to a request whatever it asks. The former responder is kept so that stop()
        // can put it back; a second start() without a stop() between would save this lambda
        // instead.
        previousResponder = ui::DialogService::setResponder([this](const ui::DialogRequest &r) {
            seen.boxes << r.text;
            return int(ui::mrOk);
        });
        // Stands in for the print dialog. The count shows that a run got as far as printing.
        report::TppReport::setPrintDialogHook([this](QPrinter &, int, bool, int &, int &) {
            ++seen.printDialogs;
            return false; // the user cancels: nothing goes to a printer
        });
        window = app->CreateForm<TF_RFluxoCaixaDiarioRealizado>();
        window->Show();
        window->activateWindow();
        // Several tests compare QApplication::focusWidget(), which is null while no window of the
        // program is active, so the window must really be active before a test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 2000));
    }

    void TearDown() override { stop(); }

    // Undoes start() and leaves the globals null, so that a new start() can follow in the same
    // test. The restricted user's test does this, and TearDown then calls it a second time for the
    // second session.
    void stop()
    {
        // The window goes first, while the session, the data module and the shared windows it may
        // use still exist. The QPointer yields null if it is already gone, and deleting null does
        // nothing.
        delete window.data();
        // This hook and the dialog responder capture the fixture, so they must be gone before the
        // fixture is destroyed.
        report::TppReport::setPrintDialogHook({});
        ui::DialogService::setResponder(previousResponder);
        ui::Application::instance()->setOnException({});
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        delete F_Erro;
        F_Erro = nullptr;
        // Cleared before the module is destroyed, so the global does not point at a dead object
        // meanwhile.
        DataModule_Library = nullptr;
        module.reset();
        db::setDefaultDriver(nullptr);
        // Released after the module, whose Database1 was given this session's handle.
        host.reset();
        // Lets events still queued by the closed windows run now and not in the next test.
        ui::Application::instance()->ProcessMessages();
    }

    /// Acts once on every modal window, from inside its loop, without waiting there: a preview
    /// generates its report while it becomes active, and an error window may come up meanwhile.
    class ModalWatcher
    {
    public:
        // The timer's lambda holds this object's address, so a watcher must stay where it was
        // built. closer() returns it directly, which constructs it in the caller's variable with
        // no move. Destroying the watcher destroys the timer and ends the watching.
        explicit ModalWatcher(std::function<void(QWidget *)> action)
            : m_action(std::move(action)), m_timer(std::make_unique<QTimer>())
        {
            QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
                QWidget *w = QApplication::activeModalWidget();
                // Forgetting the window once no modal one is visible lets the same object be
                // handled again at its next showing. F_Erro is one such window, reused for every
                // error.
                if (!w || !w->isVisible()) {
                    m_current = nullptr;
                    return;
                }
                if (w == m_current)
                    return;
                // Set before the action runs, because the action may process events and let the
                // timer fire again. The next tick then finds the window already noted and returns.
                m_current = w;
                m_action(w);
            });
            m_timer->start(5);
        }

    private:
        std::function<void(QWidget *)> m_action;
        std::unique_ptr<QTimer> m_timer;
        // Becomes null when the window is destroyed, so a new window that happens to get the same
        // address is not taken for the old one.
        QPointer<QWidget> m_current;
    };

    /// Closes previews and error windows as a user does, noting what they showed.
    ModalWatcher closer()
    {
        // Modal windows other than previews and F_Erro are left alone; a test that opens one needs
        // its own watcher or responder.
        return ModalWatcher([this](QWidget *w) {
            if (auto *preview = qobject_cast<TF_Preview *>(w)) {
                ++seen.previews;
                closeOnceDrawn(preview);
            } else if (w == F_Erro) {
                // The text is read before the modal result ends the window's loop.
                seen.errors << F_Erro->Memo1->toPlainText();
                F_Erro->setModalResult(ui::mrOk);
            }
        });
    }

    /// The preview generates the report once its page box has the focus; it is closed after that
    /// from its own timer, so that the responder stays free for an error window meanwhile.
    void closeOnceDrawn(TF_Preview *preview)
    {
        // Being a child of the preview, the timer dies with it. If the run closes and frees the
        // preview first, nothing fires afterwards.
        auto *timer = new QTimer(preview);
        QObject::connect(timer, &QTimer::timeout, preview, [this, preview] {
            // Until the report is generated the timer just tries again 10 ms later. The visibility
            // test also stops a second count after Close().
            if (!preview->Executed || !preview->isVisible())
                return;
            // Read from the report while the preview is still open, before Close() lets the run
            // finish and clean up.
            seen.previewPages = window->Relatorio->ppReport()->PageCount();
            ++seen.previewsClosedByUser;
            preview->Close();
        });
        timer->start(10);
    }

    // Goes through the text property, so a test can enter what a date value cannot express, such
    // as an empty text or 31/02/2026. Dates are written day/month/year. The third date edit,
    // TavrinDateTimeEdit2, keeps its value.
    void setPeriod(const QString &from, const QString &to)
    {
        window->TavrinDateTimeEdit1->setProperty("text", from);
        window->TavrinDateTimeEdit3->setProperty("text", to);
    }

    // The mouse click returns only when the run and its modal windows are done, so the watcher has
    // to be alive beforehand. It also outlives ProcessMessages(), in case a window comes up from a
    // queued event.
    void click(QToolButton *button)
    {
        auto responder = closer();
        QTest::mouseClick(button, Qt::LeftButton);
        ui::Application::instance()->ProcessMessages();
    }

    // Reads the company codes of the last run's list under key 1. They come sorted by number, so
    // the expected lists are ascending even where the memo had another order.
    QList<qint64> scratchRows()
    {
        QList<qint64> codes;
        for (const auto &row :
             host->execute(
                     QStringLiteral("select numero from zelto.clausula_in where chave = 1 order by numero"))
                 .rows)
            codes << row.value(0).toLongLong();
        return codes;
    }

    // Builds the header text expected for a single company, its formatted code in parentheses
    // followed by its name, from the database itself and not from the window.
    QString displayName(int code)
    {
        return host
            ->execute(QStringLiteral("select '('||to_char(codigo_empresa,'09')||') '||razao_social from "
                                     "zelto_fis.empresa where codigo_empresa = :c"),
                      {{QStringLiteral("c"), code}})
            .rows.value(0)
            .value(0)
            .toString();
    }

    static inline std::shared_ptr<suitedb::Database> suite;
    static inline QString hostPassword, restrictedPassword, rolePassword;
    std::unique_ptr<suitedb::Session> host;
    std::unique_ptr<TDataModule_Library> module;
    ui::DialogResponder previousResponder;
    QPointer<TF_RFluxoCaixaDiarioRealizado> window;
    // The test framework makes a new fixture object for each test, so this starts out empty;
    // within a test it gathers until it is reset.
    Seen seen;
};

// Compared as a whole with the box text, so the full stop and exclamation mark at its end count
// too.
const QString kNoData =
    QStringLiteral("Não existem dados para serem impressos com os parâmetros informados.!");

TEST_F(ReportWindowTest, OpensWithItsDefaults)
{
    const QDate today = QDate::currentDate();
    EXPECT_EQ(window->objectName(), QStringLiteral("F_RFluxoCaixaDiarioRealizado"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Relatório Fluxo de Caixa Realizado"));
    EXPECT_EQ(window->mmEmpresa->toPlainText(), QString());
    EXPECT_EQ(window->lblEmpresa->text(), QStringLiteral("<Todas>"));
    // Key 0 is the entry for all companies. The count check below shows that real companies were
    // loaded beside it.
    EXPECT_EQ(window->DBLookupComboBox2->KeyValue().toInt(), 0);
    EXPECT_EQ(window->DBLookupComboBox2->Text(), QStringLiteral("<Todas>"));
    EXPECT_GT(window->DBLookupComboBox2->count(), 1);
    EXPECT_EQ(window->edEspecie->text(), QStringLiteral("0"));
    EXPECT_EQ(window->Label9->text(), QStringLiteral("< Todas >"));
    EXPECT_EQ(window->TavrinDateTimeEdit1->Date(), today);
    EXPECT_EQ(window->TavrinDateTimeEdit2->Date(), today);
    EXPECT_EQ(window->TavrinDateTimeEdit3->Date(), today.addDays(30));
    EXPECT_EQ(window->TavrinRadioGroup1->ItemIndex(), 0);
    EXPECT_FALSE(window->cbVisualizaValoresPorData->isChecked());
    EXPECT_TRUE(window->cbVisualizaValoresPorData->isEnabled());
    EXPECT_EQ(window->B_Visualiza->text(), QStringLiteral("&Visualiza"));
    EXPECT_EQ(window->B_Imprime->text(), QStringLiteral("&Imprime"));
    // Tab order: local company, memo, kind, the three dates, the check box, the layout.
    QList<QWidget *> order;
    QWidget *w = window->DBLookupComboBox2;
    // Each round moves one widget past the stop just noted, and the inner loop then skips widgets
    // that Tab cannot reach or that are not visible in the window.
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window))
            w = w->nextInFocusChain();
        order << w;
    }
    const QList<QWidget *> expected{window->DBLookupComboBox2,
                                    window->mmEmpresa,
                                    window->edEspecie,
                                    window->TavrinDateTimeEdit1,
                                    window->TavrinDateTimeEdit3,
                                    window->TavrinDateTimeEdit2,
                                    window->cbVisualizaValoresPorData,
                                    nullptr};
    // Eight stops are gathered but seven compared. The last one belongs to the layout choice, and
    // the nullptr in the expected list only holds its place.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(order[i], expected[i]) << i << " " << order[i]->objectName().toStdString();
}

// Layout 1 disables the box but keeps its tick; going back to layout 0 enables it again and clears
// the tick. The box therefore has to be ticked first, or the clearing would not show.
TEST_F(ReportWindowTest, LayoutChoiceRulesTheDayColumnsBox)
{
    window->cbVisualizaValoresPorData->setChecked(true); // the user's own choice
    window->TavrinRadioGroup1->setProperty("itemIndex", 1);
    EXPECT_TRUE(window->cbVisualizaValoresPorData->isChecked());
    EXPECT_FALSE(window->cbVisualizaValoresPorData->isEnabled());
    window->TavrinRadioGroup1->setProperty("itemIndex", 0);
    EXPECT_FALSE(window->cbVisualizaValoresPorData->isChecked());
    EXPECT_TRUE(window->cbVisualizaValoresPorData->isEnabled());
}

// The memo takes one company per line, so Return must stay in it. In the kind edit Return acts
// like Tab and leads to the start date, the next stop in the tab order.
TEST_F(ReportWindowTest, EnterStartsALineInTheMemoAndMovesOnElsewhere)
{
    window->mmEmpresa->setFocus();
    QTest::keyClicks(window->mmEmpresa, QStringLiteral("1"));
    QTest::keyClick(window->mmEmpresa, Qt::Key_Return);
    QTest::keyClicks(window->mmEmpresa, QStringLiteral("3"));
    EXPECT_EQ(window->mmEmpresa->toPlainText(), QStringLiteral("1\n3"));
    EXPECT_EQ(QApplication::focusWidget(), window->mmEmpresa);

    window->edEspecie->setFocus();
    QTest::keyClick(window->edEspecie, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->TavrinDateTimeEdit1);
}

TEST_F(ReportWindowTest, TwoLookupsAppendTwoLinesACancelledOneNone)
{
    // The user picks the row at `row` (OK), or cancels (-1).
    QList<int> picks{0, 2, -1};
    QStringList offered;
    ModalResponder responder([&](QWidget *w) {
        // By the time the kind lookup opens further down, picks is empty. This responder is still
        // alive then and leaves that dialog to the other one.
        if (w != F_PesquisaGlobal5 || picks.isEmpty())
            return;
        const int row = picks.takeFirst();
        auto *grid = F_PesquisaGlobal5->DBGrid1;
        if (row < 0) {
            QTest::mouseClick(F_PesquisaGlobal5->B_Cancela, Qt::LeftButton);
            return;
        }
        grid->setFocus();
        // The cursor is put in column 1 while the expected text is taken from column 0. This shows
        // that the lookup returns the code of the current row, whichever column is selected.
        grid->setCurrentIndex(grid->model()->index(row, 1));
        offered << grid->model()->index(row, 0).data().toString();
        QTest::mouseClick(F_PesquisaGlobal5->B_OK, Qt::LeftButton);
    });
    // Between two showings the responder has to see the dialog gone.
    QTest::mouseClick(window->btnEmpresa, Qt::LeftButton);
    QTest::qWait(30);
    // The text for all companies disappears as soon as the memo names one.
    EXPECT_EQ(window->lblEmpresa->text(), QString());
    window->mmEmpresa->setFocus();
    QTest::keyClick(window->mmEmpresa, Qt::Key_F3); // F3 in the memo clicks the button
    QTest::qWait(30);
    QTest::mouseClick(window->btnEmpresa, Qt::LeftButton);
    QTest::qWait(30);
    ui::Application::instance()->ProcessMessages();
    // The cancelled lookup is counted too, so three dialogs stand against two offered codes.
    EXPECT_EQ(responder.count(), 3);
    ASSERT_EQ(offered.size(), 2);
    // Rows 0 and 2 give two lines in the order they were picked. A cancelled lookup adds neither
    // text nor an empty line.
    EXPECT_EQ(window->mmEmpresa->toPlainText(), offered.join(QLatin1Char('\n')));
    EXPECT_EQ(window->focusWidget(), window->mmEmpresa);

    // The kind lookup puts the code into the edit and checks it.
    ModalResponder kind([&](QWidget *w) {
        if (w != F_PesquisaGlobal5)
            return;
        auto *grid = F_PesquisaGlobal5->DBGrid1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::mouseClick(F_PesquisaGlobal5->B_OK, Qt::LeftButton);
    });
    window->edEspecie->setFocus();
    QTest::keyClick(window->edEspecie, Qt::Key_F3);
    ui::Application::instance()->ProcessMessages();
    EXPECT_EQ(kind.count(), 1);
    // A picked kind replaces the default 0, and the label changes with it to a text of its own.
    // The kind's actual code is not fixed here, as it depends on the first row of the data.
    EXPECT_NE(window->edEspecie->text(), QStringLiteral("0"));
    EXPECT_NE(window->Label9->text(), QStringLiteral("< Todas >"));
    EXPECT_FALSE(window->Label9->text().isEmpty());
}

struct KindCase
{
    const char *typed;
    const char *label; // Label9 after leaving the edit
    bool refused;      // "Espécie inválida !" in the error window, focus kept
};

// Zero, an empty text and a text that is no number all count as every kind, while a known number
// shows its name. Number 99 is unknown: the label is emptied and the focus goes back. The error
// count must be exactly one, although the error window itself moves the focus as well.
TEST_F(ReportWindowTest, KindIsCheckedOnceWhenTheFocusLeaves)
{
    const KindCase cases[] = {
        {"0", "< Todas >", false},       {"", "< Todas >", false}, {"abc", "< Todas >", false},
        {"3", "DÉBITO EM CONTA", false}, {"99", "", true},
    };
    for (const KindCase &c : cases) {
        // Without this reset, errors of an earlier case would be counted again.
        seen = {};
        auto responder = closer();
        window->edEspecie->setFocus();
        window->edEspecie->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(window->edEspecie, Qt::Key_Tab);
        ui::Application::instance()->ProcessMessages();
        EXPECT_EQ(window->Label9->text(), QString::fromUtf8(c.label)) << c.typed;
        EXPECT_EQ(seen.errors.size(), c.refused ? 1 : 0) << c.typed;
        if (c.refused) {
            EXPECT_TRUE(seen.errors.value(0).contains(QStringLiteral("Espécie inválida !")))
                << seen.errors.value(0).toStdString();
            // Asks for the focus inside the report window, which holds even if the window has not
            // become active again after the error window closed.
            EXPECT_EQ(window->focusWidget(), window->edEspecie) << c.typed;
        } else {
            EXPECT_EQ(QApplication::focusWidget(), window->TavrinDateTimeEdit1) << c.typed;
        }
    }
}

// The unknown kind must be reported once and end the run. The edit still has the focus when the
// button is clicked, so no earlier Tab has checked it.
TEST_F(ReportWindowTest, UnknownKindInTheFocusedEditStopsTheRun)
{
    setPeriod(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    window->edEspecie->setFocus();
    window->edEspecie->setText(QStringLiteral("99"));
    // Counts the statements that mention the scratch table while it is in scope. Zero means the
    // run stopped before it touched the company list.
    suitedb::StatementWatch scratch(QStringLiteral("CLAUSULA_IN"));
    click(window->B_Visualiza);
    EXPECT_EQ(seen.errors.size(), 1);
    EXPECT_EQ(seen.previews, 0);
    EXPECT_EQ(scratch.count(), 0);
}

struct PeriodCase
{
    const char *from, *to;
    const char *message; // nullptr: the check passes
    int focus;           // 1: start date, 3: end date
};

// A day that does not exist, such as 31/02/2026, is treated like a missing date. An end before the
// start puts the focus on the start date. Equal dates are a valid period of one day and lead to a
// preview.
TEST_F(ReportWindowTest, PeriodCheckComesFirst)
{
    const PeriodCase cases[] = {
        {"", "30/04/2026", "ATENÇÃO: É necessário informar a data inicial", 1},
        {"01/03/2026", "", "ATENÇÃO: É necessário informar a data final", 3},
        {"01/03/2026", "28/02/2026", "ATENÇÃO: A data final deve ser maior ou igual a data inicial", 1},
        {"31/02/2026", "30/04/2026", "ATENÇÃO: É necessário informar a data inicial", 1},
        {"01/03/2026", "31/04/2026", "ATENÇÃO: É necessário informar a data final", 3},
        {"02/03/2026", "02/03/2026", nullptr, 0},
    };
    for (const PeriodCase &c : cases) {
        seen = {};
        setPeriod(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        // Made anew for a case and after the dates are set, so it counts only what the click
        // causes.
        suitedb::StatementWatch scratch(QStringLiteral("CLAUSULA_IN"));
        click(window->B_Visualiza);
        // The passing case proves that the check lets a run through to a finished preview; the
        // checks below apply to refused periods only.
        if (!c.message) {
            EXPECT_TRUE(seen.boxes.isEmpty()) << seen.boxes.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(seen.previews, 1) << c.from;
            EXPECT_GE(seen.previewPages, 1);
            continue;
        }
        EXPECT_EQ(seen.boxes, QStringList{QString::fromUtf8(c.message)}) << c.from << " " << c.to;
        QWidget *focus =
            c.focus == 1 ? static_cast<QWidget *>(window->TavrinDateTimeEdit1) : window->TavrinDateTimeEdit3;
        EXPECT_EQ(window->focusWidget(), focus) << c.from << " " << c.to;
        EXPECT_EQ(scratch.count(), 0) << "no statement may run";
        EXPECT_EQ(seen.previews, 0);
    }
}

// Blank lines are skipped. One company puts its full name in the header, several put their codes
// there in memo order. "3\n\n   \n1\n" gives the header "3 - 1", yet the list reads {1, 3} because
// scratchRows() sorts it.
TEST_F(ReportWindowTest, CompanyMemoGivesHeaderFlagAndScratchList)
{
    struct Case
    {
        QString memo;
        QString header;
        // 0 when the memo names no company, 1 when a list of companies applies, however many it
        // holds.
        int empresa;
        QList<qint64> rows;
    } cases[] = {
        {QString(), QStringLiteral("<Todas>"), 0, {}},
        {QStringLiteral("  \n"), QStringLiteral("<Todas>"), 0, {}},
        {QStringLiteral("2"), displayName(2), 1, {2}},
        {QStringLiteral("1\n3"), QStringLiteral("1 - 3"), 1, {1, 3}},
        {QStringLiteral("3\n\n   \n1\n"), QStringLiteral("3 - 1"), 1, {1, 3}},
    };
    // A period after the data ends: every run stops with the no-data message after the memo step.
    setPeriod(QStringLiteral("01/01/2030"), QStringLiteral("05/01/2030"));
    // The order of the cases matters: the one with company 2 runs before those with 1 and 3, so a
    // run that failed to clear the earlier list would show an extra 2.
    for (const Case &c : cases) {
        seen = {};
        window->mmEmpresa->setPlainText(c.memo);
        click(window->B_Visualiza);
        EXPECT_EQ(seen.boxes, QStringList{kNoData})
            << c.memo.toStdString() << seen.errors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(window->EmpresasCabecalho, c.header) << c.memo.toStdString();
        EXPECT_EQ(window->Empresa, c.empresa) << c.memo.toStdString();
        EXPECT_EQ(scratchRows(), c.rows) << c.memo.toStdString();
        // The query must be closed again even when it found nothing.
        EXPECT_FALSE(window->Relatorio->Q_Relatorio()->Active());
    }
}

TEST_F(ReportWindowTest, CompanyNobodyMaySeeOrNoNumberStopsTheRun)
{
    setPeriod(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    // The first line is valid, so the run gets past it and the message has to name the second
    // line's code.
    window->mmEmpresa->setPlainText(QStringLiteral("1\n999"));
    click(window->B_Visualiza);
    EXPECT_EQ(seen.boxes, QStringList{QStringLiteral("Empresa (999) não cadastrada!")});
    EXPECT_EQ(window->focusWidget(), window->mmEmpresa);
    EXPECT_EQ(seen.previews, 0);

    // A line that is no number: the database's message in the error window.
    seen = {};
    window->mmEmpresa->setPlainText(QStringLiteral("abc"));
    click(window->B_Visualiza);
    EXPECT_TRUE(seen.boxes.isEmpty());
    // An ASSERT, because the next line indexes the list.
    ASSERT_EQ(seen.errors.size(), 1);
    EXPECT_TRUE(seen.errors[0].contains(QStringLiteral("Número inválido."))) << seen.errors[0].toStdString();
    EXPECT_EQ(seen.previews, 0);
    EXPECT_FALSE(window->Relatorio->Q_Relatorio()->Active());
}

TEST_F(ReportWindowTest, CompanyHiddenFromTheUserIsNotAccepted)
{
    // The HOST session has to be taken down first. start() overwrites the session, the globals and
    // the saved responder, and stop() needs the old ones to clean up.
    stop();
    start(QStringLiteral("RESTRITO"), restrictedPassword);
    setPeriod(QStringLiteral("01/01/2030"), QStringLiteral("05/01/2030"));
    // The granted company stands first, so its row is already written when company 1 is refused.
    window->mmEmpresa->setPlainText(QStringLiteral("2\n1"));
    click(window->B_Visualiza);
    EXPECT_EQ(seen.boxes, QStringList{QStringLiteral("Empresa (1) não cadastrada!")});
    EXPECT_EQ(scratchRows(), QList<qint64>{2}); // the earlier line's row stays until the next run
    seen = {};
    window->mmEmpresa->setPlainText(QStringLiteral("2"));
    click(window->B_Visualiza);
    // With the refused line gone the same user gets through the company step, and the run ends
    // only for want of data in 2030.
    EXPECT_EQ(seen.boxes, QStringList{kNoData});
    EXPECT_EQ(window->EmpresasCabecalho, displayName(2));
}

// The same period with kind 0 gives a preview in the next test, so the empty result here comes
// from the kind alone.
TEST_F(ReportWindowTest, NoDataForAKindNoMovementHas)
{
    setPeriod(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    window->edEspecie->setText(QStringLiteral("abc")); // passes the check, matches no movement
    click(window->B_Visualiza);
    EXPECT_EQ(seen.boxes, QStringList{kNoData});
    EXPECT_EQ(seen.previews, 0);
}

TEST_F(ReportWindowTest, VisualizaPreviewsImprimePrintsAndADoubleClickRunsOnce)
{
    setPeriod(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    click(window->B_Visualiza);
    EXPECT_EQ(seen.previews, 1);
    EXPECT_EQ(seen.printDialogs, 0);
    EXPECT_GE(seen.previewPages, 1);
    EXPECT_FALSE(window->Relatorio->Q_Relatorio()->Active());

    seen = {};
    click(window->B_Imprime);
    EXPECT_EQ(seen.previews, 0);
    // The print run reaches the dialog once, and the hook cancels it there. No preview may appear
    // on the way.
    EXPECT_EQ(seen.printDialogs, 1);

    // A second click while the preview is up is refused by the guard.
    seen = {};
    int inner = 0;
    {
        // Uses its own watcher in place of closer(), because the second click has to happen while
        // the first preview is still up.
        ModalWatcher responder([&](QWidget *w) {
            if (auto *preview = qobject_cast<TF_Preview *>(w)) {
                ++inner;
                // Calls the button's slot directly, since a modal preview keeps mouse input away
                // from the report window. The call runs the handler at once, so the guard is
                // tested before the next line closes the preview.
                QMetaObject::invokeMethod(window->B_Visualiza, "click");
                preview->Close();
            }
        });
        QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
        ui::Application::instance()->ProcessMessages();
    }
    // A click let through would open a second preview, and the watcher would count that one as
    // well.
    EXPECT_EQ(inner, 1);
}

// March and April are 61 days, which layout 1 splits into blocks of 15 days, five in all. The
// fault hits the third, when two blocks are already done, and neither button may deliver that
// partial report.
TEST_F(ReportWindowTest, DatabaseFaultInTheThirdBlockLeavesNothingShownOrPrinted)
{
    setPeriod(QStringLiteral("01/03/2026"), QStringLiteral("30/04/2026"));
    window->TavrinRadioGroup1->setItemIndex(1);
    // The first 60 characters are enough to recognise the balance statement among the others, and
    // taking them from the report's own SQL keeps the test in step with it.
    const QString saldo = reports::qSaldoSql().left(60);
    for (QToolButton *button : {window->B_Visualiza, window->B_Imprime}) {
        seen = {};
        {
            // Makes the third matching statement fail. A count of exactly 3 below shows that the
            // run did not go on to the remaining blocks.
            suitedb::StatementWatch watch(saldo, 3);
            auto responder = closer();
            QTest::mouseClick(button, Qt::LeftButton);
            ui::Application::instance()->ProcessMessages();
            EXPECT_EQ(watch.count(), 3) << button->objectName().toStdString();
        }
        const bool visualiza = button == window->B_Visualiza;
        EXPECT_EQ(seen.errors.size(), 1) << button->objectName().toStdString();
        // The failed run closed its preview itself; none is left.
        EXPECT_EQ(seen.previews, visualiza ? 1 : 0);
        EXPECT_EQ(seen.previewsClosedByUser, 0);
        for (QWidget *top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TF_Preview *>(top) && top->isVisible());
        EXPECT_EQ(seen.printDialogs, 0) << "nothing goes to the printer";
        EXPECT_FALSE(window->Relatorio->Q_Relatorio()->Active());
    }
    // The guard is free and the next run gives the whole report.
    seen = {};
    // The watch went out of scope with the loop, so the same statements now succeed. More than
    // three pages means the report went past the block where the fault struck.
    click(window->B_Visualiza);
    EXPECT_EQ(seen.previews, 1);
    EXPECT_TRUE(seen.errors.isEmpty());
    EXPECT_GT(seen.previewPages, 3);
}

// The balance check and the balance chart: off after show, their help states the check's rule,
// their captions follow the interface language, and a preview with both shows the check line in
// its blocks and the chart on its last page.
TEST_F(ReportWindowTest, BalanceOptionsStartOffStateTheirRuleFollowTheLanguageAndPreview)
{
    EXPECT_FALSE(window->cbConferenciaSaldos->isChecked());
    EXPECT_FALSE(window->cbGraficoSaldo->isChecked());
    const QString help = window->cbConferenciaSaldos->toolTip();
    EXPECT_TRUE(help.contains(QStringLiteral("o saldo bancário de abertura do dia seguinte")) &&
                help.contains(QStringLiteral("menos o \"Saldo Final\" do dia")) &&
                help.contains(QStringLiteral("Dias depois da data final ou da data base não são conferidos")))
        << help.toStdString();

    struct Case
    {
        int language;
        const char *check, *chart, *line, *reason;
    };
    // Language 1 comes last on purpose: the window is then back in Portuguese, and the page texts
    // searched further down are in that language.
    const Case cases[] = {
        {2, "Conciliación de saldos", "Gráfico del saldo", "Diferencia no clasificada", "Sin compromiso"},
        {3, "Balance check", "Balance chart", "Unclassified difference", "No commitment"},
        {1, "Conferência de saldos", "Gráfico do saldo", "Diferença não classificada", "Sem empenho"},
    };
    lang::Dispatcher *languages = window->siLang_F_Print_Form5->dispatcher();
    ASSERT_NE(languages, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        languages->setActiveLanguage(c.language);
        EXPECT_EQ(window->cbConferenciaSaldos->text(), QString::fromUtf8(c.check));
        EXPECT_EQ(window->cbGraficoSaldo->text(), QString::fromUtf8(c.chart));
        EXPECT_EQ(window->reportText(QStringLiteral("ppLabelDiferenca"), QStringLiteral("?")),
                  QString::fromUtf8(c.line));
        EXPECT_EQ(window->reportText(QStringLiteral("MotivoSemEmpenho"), QStringLiteral("?")),
                  QString::fromUtf8(c.reason));
    }

    // November has 30 days, so layout 1 gives two blocks of 15 days, and the check line is
    // expected twice.
    window->TavrinRadioGroup1->setItemIndex(1);
    setPeriod(QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"));
    // This date starts out as today. Fixing it at the end of the period keeps the balance check
    // from depending on the day the test runs, as days after the base date are left unchecked.
    window->TavrinDateTimeEdit2->setProperty("text", QStringLiteral("30/11/2026"));
    // To look at the window: RFC_SCREENSHOT_DIR receives a picture of it.
    if (const QString shots = qEnvironmentVariable("RFC_SCREENSHOT_DIR"); !shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("report-window-options.png")));
    const report::TppReport *ppReport = window->Relatorio->ppReport();
    seen = {};
    click(window->B_Visualiza);
    // The page count without the two options is the measure for the run with both.
    const int plain = seen.previewPages;
    ASSERT_GT(plain, 0);
    window->cbConferenciaSaldos->setChecked(true);
    window->cbGraficoSaldo->setChecked(true);
    seen = {};
    // With the variable set, a watcher that takes pictures replaces closer(). It must record the
    // page count as well, because the checks after the branch use it either way.
    if (const QString shots = qEnvironmentVariable("RFC_SCREENSHOT_DIR"); !shots.isEmpty()) {
        // To look at the preview: its first page (a block with its check line) and its last (the chart).
        ModalWatcher grabber([this, shots](QWidget *w) {
            auto *preview = qobject_cast<TF_Preview *>(w);
            if (!preview)
                return;
            auto *timer = new QTimer(preview);
            QObject::connect(timer, &QTimer::timeout, preview, [this, preview, shots, timer] {
                if (!preview->Executed || !preview->isVisible())
                    return;
                // Stopped first, because ProcessMessages() below would otherwise let the timer
                // fire again in the middle of the pictures.
                timer->stop();
                preview->resize(1400, 1000);
                preview->ppViewer1->setZoomSetting(report::zsWholePage);
                ui::Application::instance()->ProcessMessages();
                preview->grab().save(QDir(shots).filePath(QStringLiteral("preview-block.png")));
                preview->ppViewer1->LastPage();
                ui::Application::instance()->ProcessMessages();
                preview->grab().save(QDir(shots).filePath(QStringLiteral("preview-chart.png")));
                seen.previewPages = window->Relatorio->ppReport()->PageCount();
                preview->Close();
            });
            timer->start(10);
        });
        QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
        ui::Application::instance()->ProcessMessages();
    } else {
        click(window->B_Visualiza);
    }
    EXPECT_TRUE(seen.errors.isEmpty()) << seen.errors.join(QLatin1Char('\n')).toStdString();
    // The options must add at least two pages. Being an ASSERT, it also guards the page indexes
    // counted back from the end.
    ASSERT_GT(seen.previewPages, plain + 1);
    const report::PageSet &pages = ppReport->Pages();
    int checkLines = 0;
    for (int i = 0; i < pages.pageCount(); ++i)
        checkLines += int(pages.pageTexts(i).count(QStringLiteral("Diferença não classificada")));
    EXPECT_EQ(checkLines, 2) << "one line in each of the two blocks of November";
    // The chart's title must be on the last page and missing from the one before, so the chart
    // neither shares a block's page nor spreads over two.
    EXPECT_TRUE(pages.pageTexts(pages.pageCount() - 1).contains(QStringLiteral("Saldo diário")));
    EXPECT_FALSE(pages.pageTexts(pages.pageCount() - 2).contains(QStringLiteral("Saldo diário")));
}

// "E&xportar" on the report window opens "Exportar" with the report's own grid as a third
// format; it writes one sheet per block or, ticked, one sheet for the period, in the window's
// language; the two other formats are there as before.
TEST_F(ReportWindowTest, ExportarOffersTheReportsGridAsAWorkbook)
{
    // Receives both workbooks and is removed with its contents when the test ends.
    QTemporaryDir dir;
    setPeriod(QStringLiteral("01/03/2026"), QStringLiteral("30/04/2026"));
    window->TavrinRadioGroup1->setItemIndex(1);
    ASSERT_TRUE(window->B_Exportar->isVisible());
    EXPECT_EQ(window->B_Exportar->text(), "E&xportar");
    if (const QString folder = qEnvironmentVariable("RFC_SCREENSHOT_DIR"); !folder.isEmpty())
        window->grab().save(QDir(folder).filePath(QStringLiteral("RFluxoCaixa_Exportar.png")));

    QStringList items, englishItems;
    bool boxHiddenAtFirst = false;
    QString englishBox;
    int runs = 0;
    // The whole export is played inside one action while the dialog is open. The watcher has
    // already noted the dialog, so timer ticks during the exports do not start it over, and runs
    // stays 1.
    ModalWatcher watcher([&](QWidget *w) {
        auto *d = qobject_cast<TF_RelatorioExportar *>(w);
        if (!d)
            return;
        ++runs;
        for (int i = 0; i < d->cxComboFormaExportar->count(); ++i)
            items << d->cxComboFormaExportar->itemText(i);
        // Read before the format is changed, since the check box appears only once the report's
        // own grid is chosen.
        boxHiddenAtFirst = !d->cbUmaPlanilha->isVisible();
        d->cxComboFormaExportar->setCurrentIndex(TF_RelatorioExportar::kPlanilhaRelatorio);
        EXPECT_TRUE(d->cbUmaPlanilha->isVisible());
        if (const QString folder = qEnvironmentVariable("RFC_SCREENSHOT_DIR"); !folder.isEmpty())
            d->grab().save(QDir(folder).filePath(QStringLiteral("Exportar_Planilha.png")));
        // The path is written straight into the edit, so the click that follows exports without a
        // file having to be chosen.
        d->caminho->setText(dir.filePath(QStringLiteral("blocos.xlsx")));
        QTest::mouseClick(d->B_Localiza, Qt::LeftButton);
        // The second export differs only in this tick and the file name, so the difference between
        // the workbooks comes from the check box.
        d->cbUmaPlanilha->setChecked(true);
        d->caminho->setText(dir.filePath(QStringLiteral("periodo.xlsx")));
        QTest::mouseClick(d->B_Localiza, Qt::LeftButton);
        // The window's language reaches the new captions at once.
        lang::Dispatcher::main()->setActiveLanguage(3);
        for (int i = 0; i < d->cxComboFormaExportar->count(); ++i)
            englishItems << d->cxComboFormaExportar->itemText(i);
        englishBox = d->cbUmaPlanilha->text();
        if (const QString folder = qEnvironmentVariable("RFC_SCREENSHOT_DIR"); !folder.isEmpty())
            d->grab().save(QDir(folder).filePath(QStringLiteral("Exportar_Planilha_en.png")));
        // The main dispatcher is shared by the whole program, so the language has to be put back
        // or later tests would find English texts.
        lang::Dispatcher::main()->setActiveLanguage(1);
        d->Close();
    });
    QTest::mouseClick(window->B_Exportar, Qt::LeftButton);
    ui::Application::instance()->ProcessMessages();

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(items, (QStringList{"Excel", "PDF", "Planilha do relatório"}));
    EXPECT_TRUE(boxHiddenAtFirst);
    EXPECT_EQ(englishItems, (QStringList{"Excel", "PDF", "Report spreadsheet"}));
    EXPECT_EQ(englishBox, "One sheet for the whole period");
    EXPECT_TRUE(seen.errors.isEmpty()) << seen.errors.join(QLatin1Char('\n')).toStdString();
    // One message per export, so both files were written before they are read below.
    EXPECT_EQ(seen.boxes.count(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?")), 2);
    EXPECT_FALSE(window->Relatorio->Q_Relatorio()->Active());

    const auto blocks = testsupport::readXlsx(dir.filePath(QStringLiteral("blocos.xlsx")));
    // The blocks are 1 to 15 March, 16 to 30 March, 31 March to 14 April, 15 to 29 April and 30
    // April to 14 May. The last one keeps its full 15 days although the period ends on its first.
    ASSERT_EQ(blocks.size(), 5);
    EXPECT_EQ(blocks[0].name, "01-03-2026 a 15-03-2026");
    EXPECT_EQ(blocks[4].name, "30-04-2026 a 14-05-2026");
    EXPECT_EQ(blocks[0].cell(0, 0)->value, "Fluxo de Caixa Realizado Analítico");
    const auto period = testsupport::readXlsx(dir.filePath(QStringLiteral("periodo.xlsx")));
    ASSERT_EQ(period.size(), 1);
    // The single sheet is named after the period as entered, ending on 30 April, and not after the
    // end of the last block.
    EXPECT_EQ(period[0].name, "01-03-2026 a 30-04-2026");
    // Counted from 0, column 0 comes before the days, columns 1 to 61 hold the 31 days of March
    // and the 30 of April, and the period total follows in column 62.
    EXPECT_EQ(period[0].cell(7, 62)->value, "Total Período"); // after 61 days
}

} // namespace
