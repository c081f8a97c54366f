/*
 * Checks the report window's tool bar: click dispatch with its Sender, refusal of clicks during a
 * running handler, error reporting, language texts and the preview's lifetime. A small descendant,
 * TF_Report, logs each handler and edit exit that runs, and the tests compare that log with the
 * expected order. Its during callback lets a test act in the middle of a handler, either to click
 * again or to throw. The fixture counts exceptions that reach the application's hook, and tests
 * clear the log before the action they measure.
 */
#include "forms/C_Print_Form5.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"
#include "platform/lang/Dispatcher.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A report window as descendants write one: its own caption, an edit with an exit check, and
// B_Imprime bound to B_VisualizaClick, which tells the buttons apart by Sender.
class TF_Report : public TF_Print_Form5
{
public:
    explicit TF_Report(QWidget *parent = nullptr) : TF_Print_Form5(parent)
    {
        setCaption(QStringLiteral("Relatório de teste"));
        auto *layout = new QVBoxLayout(ClientArea());
        edValor = new TNumEdit(ClientArea());
        edValor->setObjectName(QStringLiteral("edValor"));
        layout->addWidget(edValor);
        edValor->OnExit = [this](QObject *) { log << QStringLiteral("exit %1").arg(edValor->text()); };
        // Sends both buttons through one virtual handler, so only Sender tells them apart.
        setOnClick(B_Imprime, &TF_Report::B_VisualizaClick);
    }

    // The base runs first, so an exception from it leaves no log entry. The callback runs last, so
    // the entry is already there when a test clicks again or throws.
    void B_VisualizaClick(QObject *Sender) override
    {
        TF_Print_Form5::B_VisualizaClick(Sender);
        log << (Sender == B_Imprime ? QStringLiteral("imprime") : QStringLiteral("visualiza"));
        if (during)
            during();
    }

    TNumEdit *edValor = nullptr;
    QStringList log;
    std::function<void()> during;
};

// Lets the message loop run inside a handler, as a report does while it generates, and lets
// `inside` act meanwhile.
void runMessageLoop(std::function<void()> inside)
{
    // The zero timer fires only once the loop is running, so inside acts while the caller's
    // handler is still on the stack; quit then lets that handler continue.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        inside();
        loop.quit();
    });
    loop.exec();
}

// Alt+letter clicks its button after a short animation.
void altKey(QWidget *window, Qt::Key key)
{
    QTest::keyClick(window, key, Qt::AltModifier);
    // Outlasts the click animation, so the handler has run before the caller looks at the log.
    QTest::qWait(300);
}

class PrintForm5Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        failures = 0;
        // Exceptions from handlers end up here, where a test can count them and read the last
        // message.
        ui::Application::instance()->setOnException([this](QObject *, const std::exception &e) {
            ++failures;
            lastFailure = QString::fromUtf8(e.what());
        });
        window = ui::Application::instance()->CreateForm<TF_Report>();
        window->Show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The edit took the focus on show; a test gives it back when it wants the exit to run.
        window->edValor->clearFocus();
        // Losing the focus has just logged an exit; dropping it lets each test start with an empty
        // log.
        window->log.clear();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the fixture goes away.
        ui::Application::instance()->setOnException(nullptr);
        delete window.data();
    }

    void click(QToolButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    QPointer<TF_Report> window;
    int failures = 0;
    QString lastFailure;
};

TEST_F(PrintForm5Fixture, ClicksReachTheWindowsHandlersWithTheirSender)
{
    struct Case
    {
        const char *name;
        std::function<void(TF_Report &)> act;
        QStringList expected;
    };
    const Case cases[] = {
        {"mouse on Visualiza", [this](TF_Report &w) { click(w.B_Visualiza); }, {"visualiza"}},
        {"mouse on Imprime", [this](TF_Report &w) { click(w.B_Imprime); }, {"imprime"}},
        {"Alt+V", [](TF_Report &w) { altKey(&w, Qt::Key_V); }, {"visualiza"}},
        {"Alt+I", [](TF_Report &w) { altKey(&w, Qt::Key_I); }, {"imprime"}},
    };
    for (const Case &c : cases) {
        window->log.clear();
        c.act(*window);
        EXPECT_EQ(window->log, c.expected) << c.name;
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(PrintForm5Fixture, AClickWhileTheFirstHandlerRunsTheMessageLoopDoesNothing)
{
    // Tries both buttons as the second click, since a running Visualiza has to block Imprime as
    // well as itself.
    for (QToolButton *second : {window->B_Visualiza, window->B_Imprime}) {
        window->log.clear();
        window->during = [&] {
            window->during = nullptr; // the second click, if it ran, would end here
            runMessageLoop([&] {
                click(second);
                altKey(window, Qt::Key_I);
            });
        };
        click(window->B_Visualiza);
        EXPECT_EQ(window->log, QStringList{"visualiza"}) << second->objectName().toStdString();
    }
    // The silent abort of the refused clicks reaches no one.
    EXPECT_EQ(failures, 0);
    // Once the first handler is done, the next click runs again.
    window->log.clear();
    click(window->B_Imprime);
    EXPECT_EQ(window->log, QStringList{"imprime"});
}

TEST_F(PrintForm5Fixture, AFailureReachesTheHookOnceAndTheGuardReopens)
{
    // Thrown after the base handler and the log entry, so the failure comes from the descendant's
    // own part of the click.
    window->during = [] { throw std::runtime_error("ORA-00942: table or view does not exist"); };
    click(window->B_Imprime);
    // Exactly one: the error is neither lost nor reported again on its way out.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(lastFailure, "ORA-00942: table or view does not exist");

    window->during = nullptr;
    window->log.clear();
    // The handler above ended by an exception, so this click runs only if the guard was released
    // on that path too. The count stays at 1.
    click(window->B_Visualiza);
    EXPECT_EQ(window->log, QStringList{"visualiza"});
    EXPECT_EQ(failures, 1);
}

TEST_F(PrintForm5Fixture, TheFocusedEditsExitHandlerRunsBeforeTheReport)
{
    window->edValor->setFocus();
    ASSERT_TRUE(window->edValor->hasFocus());
    QTest::keyClicks(window->edValor, "12");
    // Cleared after typing, so the log holds only what the shortcut sets off.
    window->log.clear();
    altKey(window, Qt::Key_I);
    // The order is the point: the edit's exit check must see the typed 12 before the report
    // starts. A key shortcut, unlike tabbing away, does not itself ask the edit to give up the
    // focus.
    EXPECT_EQ(window->log, (QStringList{"exit 12", "imprime"}));
    EXPECT_FALSE(window->edValor->hasFocus());
}

TEST_F(PrintForm5Fixture, TheToolBarFollowsTheLanguageAndTheDescendantKeepsItsCaption)
{
    lang::Dispatcher dispatcher;
    lang::Dispatcher *previous = lang::Dispatcher::main();
    // Made the main dispatcher before the two windows are created, and the previous one is kept so
    // it can be put back.
    lang::Dispatcher::setMain(&dispatcher);
    QPointer<TF_Print_Form5> base = ui::Application::instance()->CreateForm<TF_Print_Form5>();
    QPointer<TF_Report> derived = ui::Application::instance()->CreateForm<TF_Report>();

    struct Case
    {
        int language;
        QString caption, visualiza, visualizaHint, imprime, sair, sairHint;
    };
    const Case cases[] = {
        {2, "Reporte", "&Ver", "Vea el informe en video", "&Imprime", "&Salir", "Cierre la ventana"},
        {3, "Report", "&View", "View the report on video", "&Print", "E&xit", "Close the window"},
        {1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Imprime", "&Sair", "Fechar a janela"},
    };
    for (const Case &c : cases) {
        dispatcher.setActiveLanguage(c.language);
        // Both windows must show the same button texts and hints; they differ only in the caption
        // checked after this loop.
        for (TF_Print_Form5 *w : {base.data(), static_cast<TF_Print_Form5 *>(derived.data())}) {
            EXPECT_EQ(w->B_Visualiza->text(), c.visualiza) << c.language;
            EXPECT_EQ(w->B_Visualiza->toolTip(), c.visualizaHint) << c.language;
            EXPECT_EQ(w->B_Imprime->text(), c.imprime) << c.language;
            EXPECT_EQ(w->B_Sair->text(), c.sair) << c.language;
            EXPECT_EQ(w->B_Sair->toolTip(), c.sairHint) << c.language;
        }
        EXPECT_EQ(base->Caption(), c.caption) << c.language;
        // The descendant set its own caption in its constructor, and a language change must not
        // overwrite it.
        EXPECT_EQ(derived->Caption(), "Relatório de teste") << c.language;
    }
    // The windows go while the local dispatcher still exists, and the previous one is restored
    // before this one leaves scope.
    delete base.data();
    delete derived.data();
    lang::Dispatcher::setMain(previous);
}

TEST_F(PrintForm5Fixture, TheToolBarShowsVisualizaImprimeSair)
{
    QStringList shown;
    // Walks the actions in tool bar order and keeps visible buttons only, so hidden ones do not
    // count.
    for (QAction *a : window->ToolBar1->actions())
        if (auto *b = qobject_cast<QToolButton *>(window->ToolBar1->widgetForAction(a)); b && b->isVisible())
            shown << b->objectName();
    EXPECT_EQ(shown, (QStringList{"B_Visualiza", "B_Imprime", "B_Sair"}));
    // Positions are checked too, as the order of actions alone does not show where the buttons
    // were drawn.
    EXPECT_LT(window->B_Visualiza->x(), window->B_Imprime->x());
    EXPECT_LT(window->B_Imprime->x(), window->B_Sair->x());
    click(window->B_Sair);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PrintForm5Fixture, PreviewReleasesItsWindowAlsoWhenTheReportFails)
{
    report::TppReport failing;
    failing.BeforePrint = [] { throw std::runtime_error("ORA-01722: invalid number"); };
    QPointer<TF_Preview> shown;
    // Queued first because Preview blocks until its window closes; this code runs inside that wait
    // and closes it.
    QTimer::singleShot(0, window, [&] {
        // Keeps a guarded pointer to the window, so its destruction can be seen after Preview
        // returns.
        shown = F_Preview;
        ASSERT_TRUE(shown);
        QTest::qWait(50); // the report generates on show and fails
        shown->Close();
    });
    window->Preview(window, &failing);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(lastFailure, "ORA-01722: invalid number");
    // Both must hold after a failed report: the global is reset and the window itself is
    // destroyed.
    EXPECT_EQ(F_Preview, nullptr);
    EXPECT_TRUE(shown.isNull());
}

} // namespace
