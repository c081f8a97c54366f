/*
 * Checks the life of a form: creation by the application, lookup of its components, modal and
 * modeless showing, closing and release, and the preview of keys. TF_Teste overrides the form's
 * handlers, counts their calls and lets a test choose how they behave. Work inside a modal show is
 * started by a timer, since ShowModal returns only after the form has closed. Forms released by
 * their own code go later, so those tests process messages before they look whether the form is
 * gone.
 */
#include "platform/ui/Form.h"

#include "Recorder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The form used throughout. Its public fields steer the handlers, so they have to be set before
// the call that triggers them.
class TF_Teste : public ui::Form
{
public:
    explicit TF_Teste(QWidget *parent = nullptr) : ui::Form(parent)
    {
        // The button sits on a panel and not on the form itself, which makes FindComponent search
        // below the first level.
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Panel_ToolBar"));
        auto *button = new QPushButton(panel);
        button->setObjectName(QStringLiteral("B_Visualiza"));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edData"));
    }
    // Counts across all instances and tests, so a test has to compare with the number it read
    // beforehand.
    ~TF_Teste() override { ++destroyed; }

    QLineEdit *edit;
    int creates = 0, shows = 0, closes = 0;
    ui::CloseAction closeAction = ui::CloseAction::caHide;
    std::function<void()> onShow;
    bool failCreate = false;
    QString keys;
    static inline int destroyed = 0;

protected:
    void DoCreate() override
    {
        ++creates;
        if (failCreate)
            throw std::runtime_error("creation failed");
    }
    void DoShow() override
    {
        ++shows;
        if (onShow)
            onShow();
    }
    // Hands the chosen action back through the reference; by default the form just hides.
    void DoClose(ui::CloseAction &action) override
    {
        ++closes;
        action = closeAction;
    }
    // Changes the key through the reference: a null character swallows it, and "a" becomes "b", so
    // the edit shows whether the handler's result was used.
    void DoKeyPress(QChar &key) override
    {
        keys += key;
        if (key == QLatin1Char('\r'))
            key = QChar(); // swallowed
        else if (key == QLatin1Char('a'))
            key = QLatin1Char('b');
    }
};

TEST(Application, CreateFormOwnsTopLevelWindowsAndRunsTheCreationHandler)
{
    auto *app = ui::Application::instance();
    TF_Teste *form = app->CreateForm<TF_Teste>();
    EXPECT_EQ(form->creates, 1);
    EXPECT_EQ(form->parentWidget(), app->MainWindow());
    EXPECT_TRUE(form->isWindow());
    // An object that is no window is owned by the application itself, while the form above hangs
    // on the main window.
    QObject *module = app->CreateForm<QObject>();
    EXPECT_EQ(module->parent(), app);

    // These pointers turn null when their object is destroyed, so they can be checked where the
    // plain ones would dangle.
    QPointer<TF_Teste> alive(form);
    QPointer<QObject> moduleAlive(module);
    app->DestroyComponents();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(moduleAlive.isNull());
}

// Sets the flag in its constructor, because CreateForm runs the creation handler before it returns
// and a test would come too late.
class FailingForm : public TF_Teste
{
public:
    explicit FailingForm(QWidget *parent) : TF_Teste(parent) { failCreate = true; }
};

TEST(Application, FailingCreationHandlerDestroysTheWindowAndPropagates)
{
    const int before = TF_Teste::destroyed;
    EXPECT_THROW(ui::Application::instance()->CreateForm<FailingForm>(), std::runtime_error);
    // The exception alone would not show that the half-created window was removed; the count does.
    EXPECT_EQ(TF_Teste::destroyed, before + 1);
}

TEST(Form, FindComponentIgnoresCaseAndSearchesNestedComponents)
{
    TF_Teste form;
    EXPECT_EQ(form.FindComponent(QStringLiteral("b_visualiza"))->objectName(), QStringLiteral("B_Visualiza"));
    EXPECT_EQ(form.FindComponent<QLineEdit>(QStringLiteral("EDDATA")), form.edit);
    // The name exists but belongs to a button, so asking for a line edit gives null and not a
    // wrong cast.
    EXPECT_EQ(form.FindComponent<QLineEdit>(QStringLiteral("B_Visualiza")), nullptr);
    EXPECT_EQ(form.FindComponent(QStringLiteral("nothing")), nullptr);
}

// Each row closes the form in another way from inside the modal loop and expects the matching
// result. Closing without a result, by Close() or by the window system, counts as mrCancel.
TEST(Form, ShowModalReturnsTheResultThatClosedIt)
{
    struct Case
    {
        const char *name;
        std::function<void(TF_Teste &)> whileShown;
        int result;
    } cases[] = {
        {"result set", [](TF_Teste &f) { f.setModalResult(ui::mrOk); }, ui::mrOk},
        {"closed", [](TF_Teste &f) { f.Close(); }, ui::mrCancel},
        {"closed by the window system", [](TF_Teste &f) { f.close(); }, ui::mrCancel},
        {"refused once",
         [](TF_Teste &f) {
             // With caNone the close is refused: the result falls back to mrNone and the form
             // stays open. Only the second attempt, with caHide, ends the loop, so ShowModal
             // returns mrNo and not mrYes.
             f.closeAction = ui::CloseAction::caNone;
             f.setModalResult(ui::mrYes);
             EXPECT_EQ(f.ModalResult(), ui::mrNone);
             EXPECT_TRUE(f.isVisible());
             f.closeAction = ui::CloseAction::caHide;
             f.setModalResult(ui::mrNo);
         },
         ui::mrNo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TF_Teste form;
        bool wasModal = false;
        // Queued before ShowModal and run by its event loop. Without it the call would wait for a
        // user.
        QTimer::singleShot(0, &form, [&] {
            wasModal = form.IsModal() && form.isVisible() && QApplication::activeModalWidget() == &form;
            c.whileShown(form);
        });
        EXPECT_EQ(form.ShowModal(), c.result);
        EXPECT_TRUE(wasModal);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.IsModal());
        EXPECT_EQ(form.shows, 1);
    }
}

TEST(Form, ShowHandlerThatSettlesTheResultEndsTheModalShowAtOnce)
{
    TF_Teste form;
    // The result is set before the modal loop has anything to wait for, so the call has to return
    // by itself; no timer is there to end it.
    form.onShow = [&] { form.setModalResult(ui::mrAbort); };
    EXPECT_EQ(form.ShowModal(), ui::mrAbort);
    EXPECT_FALSE(form.isVisible());
}

TEST(Form, ShowHandlerFailureGoesToTheHook)
{
    QStringList messages;
    // Captures a local list by reference, so the hook is removed again at the end of the test.
    ui::Application::instance()->setOnException(
        [&](QObject *, const std::exception &e) { messages << QString::fromUtf8(e.what()); });
    TF_Teste form;
    form.onShow = [] { throw std::runtime_error("show failed"); };
    form.Show();
    EXPECT_EQ(messages, QStringList{QStringLiteral("show failed")});
    ui::Application::instance()->setOnException({});
}

TEST(Form, ModelessShowReturnsAtOnceAndClosingHidesByDefault)
{
    // Created on the heap because the form deletes itself under caFree.
    QPointer<TF_Teste> form = new TF_Teste();
    form->Show();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->IsModal());
    form->Close();
    EXPECT_FALSE(form->isVisible());
    // A delayed deletion would take place here, so the check after it shows that hiding did not
    // schedule one.
    ui::Application::instance()->ProcessMessages();
    ASSERT_FALSE(form.isNull()); // hidden, not destroyed

    form->closeAction = ui::CloseAction::caFree;
    form->Show();
    form->Close();
    EXPECT_FALSE(form.isNull()); // released, goes once messages are processed
    ui::Application::instance()->ProcessMessages();
    EXPECT_TRUE(form.isNull());
}

// A handler may release the form whose button is being clicked. The form and its children have to
// last until messages are processed, because the click is still running on them.
TEST(Form, ReleaseInsideItsOwnHandlerIsDelayed)
{
    QPointer<TF_Teste> form = new TF_Teste();
    auto *button = form->FindComponent<QPushButton>(QStringLiteral("B_Visualiza"));
    bool aliveAfterRelease = false;
    ui::bind(button, &QPushButton::clicked, form.data(), std::function<void()>([&] {
                 form->Release();
                 // Reads a child after the release, while the handler is still on the stack.
                 aliveAfterRelease = !form.isNull() && form->edit->objectName() == QStringLiteral("edData");
             }));
    button->click();
    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_FALSE(form.isNull());
    ui::Application::instance()->ProcessMessages();
    EXPECT_TRUE(form.isNull());
}

TEST(Form, KeyPreviewSeesKeysBeforeTheFocusedControl)
{
    TF_Teste form;
    form.setKeyPreview(true);
    form.show();
    // Focus needs an active window; without one the check below would stop the test.
    QApplication::setActiveWindow(&form);
    form.edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form.edit);

    // Return reaches the handler as "\r" and is swallowed there, so it is recorded in keys but
    // leaves the edit unchanged.
    QTest::keyClick(form.edit, Qt::Key_Return);
    QTest::keyClicks(form.edit, QStringLiteral("xa"));
    EXPECT_EQ(form.keys, QStringLiteral("\rxa"));
    EXPECT_EQ(form.edit->text(), QStringLiteral("xb")); // 'a' was replaced by the handler

    // With the preview off the key goes straight to the edit, so keys stays as it was while the
    // text grows.
    form.setKeyPreview(false);
    QTest::keyClicks(form.edit, QStringLiteral("c"));
    EXPECT_EQ(form.keys, QStringLiteral("\rxa"));
    EXPECT_EQ(form.edit->text(), QStringLiteral("xbc"));
}

} // namespace
