/*
 * Checks what becomes of an exception thrown by an event handler, which must not travel into Qt's
 * event loop. dispatch() runs a handler and sorts its failure: an abort stays silent, an error
 * goes to the application's exception hook, and without a hook it is shown in an error box. bind()
 * connects a signal so that its handler gets the same treatment. The hook belongs to the single
 * application object, so the fixture clears it after each test.
 */
#include "platform/ui/Dispatch.h"

#include "Recorder.h"
#include "platform/ui/Application.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct HookCall
{
    QObject *sender;
    QString message;
};

class DispatchTest : public ::testing::Test
{
protected:
    // The hook captures this fixture, so it has to be gone before the fixture is; otherwise a
    // later failure would call into a destroyed object.
    void TearDown() override { ui::Application::instance()->setOnException({}); }
    void installHook()
    {
        // Copies the message at once, as the exception does not outlive the call.
        ui::Application::instance()->setOnException([this](QObject *sender, const std::exception &e) {
            hookCalls.append({sender, QString::fromUtf8(e.what())});
        });
    }
    QList<HookCall> hookCalls;
    QObject sender;
};

TEST_F(DispatchTest, RoutesEachKindOfFailure)
{
    // One handler, whether a hook is installed, and where its failure should end up: a number of
    // hook calls or the text of a dialog.
    struct Case
    {
        const char *name;
        bool hook;
        std::function<void()> handler;
        int hookCalls;
        QString shownText; // empty: no dialog
    };
    // The thrown 42 is not a std::exception and has no message of its own, so a fixed text is
    // expected in the box.
    const Case cases[] = {
        {"silent abort, hook", true, [] { ui::Abort(); }, 0, {}},
        {"silent abort, no hook", false, [] { ui::Abort(); }, 0, {}},
        {"error, hook",
         true,
         [] { throw std::runtime_error("ORA-00942: table or view does not exist"); },
         1,
         {}},
        {"error, no hook", false, [] { throw std::runtime_error("Falhou"); }, 0, QStringLiteral("Falhou")},
        {"foreign exception, no hook", false, [] { throw 42; }, 0, QStringLiteral("Unknown exception")},
        {"no failure", true, [] {}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hookCalls.clear();
        // Removes the hook of the previous row; it is installed again only where the row asks for
        // one.
        ui::Application::instance()->setOnException({});
        if (c.hook)
            installHook();
        DialogRecorder dialogs;
        ui::dispatch(&sender, c.handler);
        // Has to stop on a mismatch, because first() is used on the list right after.
        ASSERT_EQ(hookCalls.size(), c.hookCalls);
        if (c.hookCalls) {
            EXPECT_EQ(hookCalls.first().sender, &sender);
            EXPECT_EQ(hookCalls.first().message, QStringLiteral("ORA-00942: table or view does not exist"));
        }
        if (c.shownText.isEmpty()) {
            EXPECT_TRUE(dialogs.shown.isEmpty());
        } else {
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.shown.first().text, c.shownText);
            EXPECT_EQ(dialogs.shown.first().type, ui::mtError);
            EXPECT_EQ(dialogs.shown.first().buttons, ui::MsgDlgButtons(ui::mbOK));
        }
    }
}

// If the hook itself throws, the box shows the hook's failure, "hook failed", and not the "first"
// that led to it.
TEST_F(DispatchTest, FailingHookFallsBackToTheDefaultBox)
{
    ui::Application::instance()->setOnException(
        [](QObject *, const std::exception &) { throw std::runtime_error("hook failed"); });
    DialogRecorder dialogs;
    ui::dispatch(&sender, [] { throw std::runtime_error("first"); });
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().text, QStringLiteral("hook failed"));
}

// Records its sender before it throws, so the test can tell that the handler ran even though it
// did not finish.
class Window : public QObject
{
public:
    QList<QObject *> senders;
    void B_VisualizaClick(QObject *sender)
    {
        senders << sender;
        throw std::runtime_error("from the handler");
    }
};

TEST_F(DispatchTest, BoundHandlerGetsTheSenderAndItsFailureReachesTheHook)
{
    installHook();
    Window window;
    QPushButton button;
    ui::bind(&button, &QPushButton::clicked, &window, &Window::B_VisualizaClick);
    int lambdaRuns = 0;
    // A second handler on the same click. Qt calls slots in the order of connection, so it runs
    // after the first has failed.
    ui::bind(&button, &QPushButton::clicked, &window, std::function<void()>([&] {
        ++lambdaRuns;
        ui::Abort();
    }));
    button.click(); // nothing may escape into Qt here
    ASSERT_EQ(window.senders.size(), 1);
    EXPECT_EQ(window.senders.first(), &button);
    // One call for two failing handlers: the abort of the second is silent.
    ASSERT_EQ(hookCalls.size(), 1);
    EXPECT_EQ(hookCalls.first().sender, &button);
    EXPECT_EQ(hookCalls.first().message, QStringLiteral("from the handler"));
    EXPECT_EQ(lambdaRuns, 1);
}

} // namespace
