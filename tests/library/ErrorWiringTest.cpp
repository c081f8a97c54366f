// Failures of the library's windows reach the error window once DBSync has run: each kind of
// window with a real fault, the default box before DBSync and after LibExit.

#include "../session/ModalScript.h"
#include "forms/C_Form5.h"
#include "forms/NumEdit.h"
#include "library/LibraryMain.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/DBGrid.h"
#include "platform/ui_db/PackGrid.h"
#include "session/U_Erro.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Makes handlers, grids and a report throw, and checks whether the failure reaches F_Erro or the
// platform's default dialog box. The fixture loads the library over an in-memory database and
// replaces the dialog responder, so default boxes land in defaultBoxes, while errorWindowReader
// collects the F_Erro texts in shown. Database faults run through the Data_Base alias, so they
// need a prior dbSync, which hands over the session and also installs the exception hook; libExit
// takes the hook away again.
void run(const QString &statement)
{
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(statement);
    q.ExecSQL();
}

// Error numbers from -20000 to -20999 are the range left to raise_application_error. The message
// is pasted between single quotes, so it must not contain an apostrophe. The cases below expect
// F_Erro to show just this text, without the number.
void raiseFromDatabase(const QString &message)
{
    run(QStringLiteral("BEGIN raise_application_error(-20010, '%1'); END;").arg(message));
}

/// A library window: a button whose handler does `work`, a numeric edit, a plain edit and a grid.
class Window : public TF_Single_Form5
{
public:
    explicit Window(QWidget *parent = nullptr) : TF_Single_Form5(parent)
    {
        setObjectName(QStringLiteral("F_Teste"));
        resize(500, 300);
        B_Grava = new QToolButton(ToolBar1);
        B_Grava->setObjectName(QStringLiteral("B_Grava"));
        B_Grava->setText(QStringLiteral("&Grava"));
        ToolBar1->addWidget(B_Grava);
        // An exception that leaves B_GravaClick has to reach the application's OnException; the
        // click cases rest on this binding.
        ui::bind(B_Grava, &QToolButton::clicked, this, &Window::B_GravaClick);
        // Constructing the layout with ClientArea() as parent installs it there, so the grid cases
        // can fetch it again through ClientArea()->layout().
        auto *layout = new QVBoxLayout(ClientArea());
        edValor = new TNumEdit(ClientArea());
        edValor->setObjectName(QStringLiteral("edValor"));
        edNome = new QLineEdit(ClientArea());
        edNome->setObjectName(QStringLiteral("edNome"));
        layout->addWidget(edValor);
        layout->addWidget(edNome);
    }

    void B_GravaClick(QObject *)
    {
        // Counted before work runs, so a click whose work throws still counts.
        ++clicks;
        // Calling an empty std::function would throw bad_function_call, and the tests clear work
        // to get a click that does nothing but count.
        if (work)
            work();
    }

    QToolButton *B_Grava;
    TNumEdit *edValor;
    QLineEdit *edNome;
    std::function<void()> work;
    int clicks = 0;
};

/// A click on the window's B_Grava, delivered through the window as the platform delivers it.
void clickGrava(Window &w)
{
    // The event goes to the native window, so the button's centre is translated into window
    // coordinates. windowHandle() is null until the window has been created, so w must be shown
    // first.
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.B_Grava->mapTo(&w, w.B_Grava->rect().center()));
}

// Gives each test a freshly loaded library and a logged-in host session, but does not call dbSync;
// a test chooses when the handoff happens.
class ErrorWindowWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = suitedb::Database::createInMemory();
        const QString password = QStringLiteral("P%1").arg(QRandomGenerator::global()->generate());
        database->addUser(QStringLiteral("HOST"), password, true);
        host = suitedb::Session::login(database, QStringLiteral("HOST"), password);
        library::ensureLoaded();
        // Answers each default box at once with OK and keeps its text, so no test waits for a
        // user.
        previousResponder = ui::DialogService::setResponder([this](const ui::DialogRequest &r) {
            defaultBoxes << r.text;
            return int(ui::mrOk);
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it has to be replaced before the fixture is
        // destroyed.
        ui::DialogService::setResponder(previousResponder);
        library::unload();
    }

    /// Records what the error window shows and closes it with Enter; other modal windows are left
    /// to otherModal (closed with Esc when there is none).
    ModalResponder errorWindowReader()
    {
        return ModalResponder([this](QWidget *w) {
            // F_Erro is compared when a window appears, not when the reader is made. It is null
            // after libExit, so no window can match it then.
            if (w == F_Erro) {
                shown << F_Erro->Memo1->toPlainText();
                QTest::keyClick(w, Qt::Key_Return);
            } else if (otherModal) {
                otherModal(w);
            } else {
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
    }

    // Members are destroyed in reverse order, so the session goes before this reference to its
    // database is dropped.
    std::shared_ptr<suitedb::Database> database;
    std::unique_ptr<suitedb::Session> host;
    ui::DialogResponder previousResponder;
    QStringList defaultBoxes, shown;
    std::function<void(QWidget *)> otherModal;
};

// Runs every fault through the same loop: meet it on a new window, expect one F_Erro and no
// default box, then check that the window still works.
TEST_F(ErrorWindowWiring, EveryKindOfWindowFailureShowsTheSuitesMessage)
{
    library::dbSync(host->handle());
    ASSERT_NE(F_Erro, nullptr);
    EXPECT_FALSE(F_Erro->isVisible());

    struct Case
    {
        const char *name;
        // Sets the fault up on the window, and acts as the user does to meet it.
        std::function<void(Window &)> meetFault;
        // Left empty when the platform words the error itself; the loop then expects the text of
        // the exception that was caught.
        QString message;
    };
    const QList<Case> cases = {
        {"a base window descendant's click handler",
         [](Window &w) {
             w.work = [] {
                 // Key 5 is inserted twice: the first insert succeeds, the second collides with
                 // it, and F_Erro shows the suite's wording instead of the database's.
                 run(QStringLiteral(
                     "insert into zelto_fis.empresa (codigo_empresa, razao_social) values (5, 'A')"));
                 run(QStringLiteral(
                     "insert into zelto_fis.empresa (codigo_empresa, razao_social) values (5, 'A')"));
             };
             clickGrava(w);
         },
         QStringLiteral("Registro já cadastrado.")},
        {"a numeric edit's exit handler",
         [](Window &w) {
             // Runs when the focus leaves the edit, which the Tab key below brings about after 12
             // has been typed.
             w.edValor->OnExit = [](QObject *) {
                 raiseFromDatabase(QStringLiteral("Valor acima do limite"));
             };
             w.edValor->setFocus(Qt::TabFocusReason);
             QTest::keyClicks(w.edValor, QStringLiteral("12"));
             QTest::keyClick(w.edValor, Qt::Key_Tab);
         },
         QStringLiteral("Valor acima do limite")},
        {"a numeric edit's key handler",
         [](Window &w) {
             // The handler throws for each character, so a single key is sent; a second one would
             // open the error window again.
             w.edValor->OnKeyPress = [](QObject *, QChar &) {
                 raiseFromDatabase(QStringLiteral("Campo bloqueado"));
             };
             w.edValor->setFocus(Qt::TabFocusReason);
             QTest::keyClick(w.edValor, Qt::Key_7);
         },
         QStringLiteral("Campo bloqueado")},
        {"a refused cell of the classic grid",
         [](Window &w) {
             // Parented to the window because the grid goes on using the query after this lambda
             // returns.
             auto *q = new db::Query(&w);
             q->setDatabaseName(QStringLiteral("Data_Base"));
             // Unquoted column names come back in upper case, hence CODIGO in the field
             // declaration, which is made before Open.
             q->SQL().Add(QStringLiteral("select 1 codigo, 'a' nome from dual"));
             // A whole-number field: its editor takes any text, which the field then refuses.
             q->declareField(QStringLiteral("CODIGO"), db::FieldType::Integer);
             q->setCachedUpdates(true);
             q->Open();
             auto *grid = new ui::TDBGrid(w.ClientArea());
             w.ClientArea()->layout()->addWidget(grid);
             grid->SetDataSet(q);
             grid->setFocus();
             grid->setCurrentIndex(grid->model()->index(0, 0));
             grid->edit(grid->currentIndex());
             auto *editor = grid->findChild<QLineEdit *>();
             // A failed ASSERT leaves just this lambda, not the whole test; the checks in the loop
             // below still run.
             ASSERT_NE(editor, nullptr);
             editor->setText(QStringLiteral("doze"));
             QTest::keyClick(editor, Qt::Key_Return);
             // Qt's item delegates queue the commit that Return starts, so the messages are
             // processed here to let the refusal happen before the cell is read.
             ui::Application::instance()->ProcessMessages();
             EXPECT_EQ(q->cell(0, 0).toInt(), 1) << "the cell keeps its value";
         },
         {}},
        {"a refused cell of the pack grid",
         [](Window &w) {
             auto *q = new db::Query(&w);
             q->setDatabaseName(QStringLiteral("Data_Base"));
             q->SQL().Add(QStringLiteral("select 1 codigo, 'a' nome from dual"));
             // A whole-number field: its editor takes any text, which the field then refuses.
             q->declareField(QStringLiteral("CODIGO"), db::FieldType::Integer);
             q->setCachedUpdates(true);
             q->Open();
             auto *grid = new ui::TcxGrid(w.ClientArea());
             w.ClientArea()->layout()->addWidget(grid);
             // This grid takes the query through SetDataSource; the other steps match the classic
             // grid, so both must report a refused edit in the same way.
             grid->SetDataSource(q);
             grid->setFocus();
             grid->setCurrentIndex(grid->model()->index(0, 0));
             grid->edit(grid->currentIndex());
             auto *editor = grid->findChild<QLineEdit *>();
             ASSERT_NE(editor, nullptr);
             editor->setText(QStringLiteral("doze"));
             QTest::keyClick(editor, Qt::Key_Return);
             ui::Application::instance()->ProcessMessages();
             EXPECT_EQ(q->cell(0, 0).toInt(), 1) << "the cell keeps its value";
         },
         {}},
        {"a report's before-print event",
         [](Window &w) {
             // The folder is removed when this lambda returns. The click is handled before that,
             // so the path captured below is valid for the whole print.
             QTemporaryDir dir;
             w.work = [&w, file = dir.filePath(QStringLiteral("r.pdf"))] {
                 report::TppReport r(QStringLiteral("ppReport"), &w);
                 // Throws from inside Print, so the exception unwinds through the report and then
                 // through the click handler.
                 r.BeforePrint = [] { raiseFromDatabase(QStringLiteral("Período sem movimento")); };
                 r.DeviceType = QStringLiteral("PDFFile");
                 r.TextFileName = file;
                 r.Print();
             };
             clickGrava(w);
         },
         QStringLiteral("Período sem movimento")},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString raised;
        const ui::ExceptionEvent installed = ui::Application::instance()->OnException();
        // The wrapper below calls this handler, so an empty one has to stop the test here.
        ASSERT_TRUE(installed);
        // Wraps the library's handler to note the original text in raised, then passes the
        // exception on so that F_Erro still opens.
        ui::Application::instance()->setOnException(
            [&raised, installed](QObject *sender, const std::exception &e) {
                raised = QString::fromUtf8(e.what());
                installed(sender, e);
            });
        shown.clear();
        std::unique_ptr<Window> w(ui::Application::instance()->CreateForm<Window>());
        w->Show();
        makeActive(w.get());
        // Key presses and focus changes depend on the window being active.
        ASSERT_EQ(QApplication::activeWindow(), w.get());
        {
            // The reader has to exist before the fault, because F_Erro runs its own modal loop
            // inside meetFault and somebody must close it from there.
            ModalResponder user = errorWindowReader();
            c.meetFault(*w);
            ui::Application::instance()->ProcessMessages();
            EXPECT_FALSE(user.timedOut());
        }
        // The wrapper refers to raised, which ends with this pass, so the library's own handler
        // goes back in before the next case reads it.
        ui::Application::instance()->setOnException(installed);
        EXPECT_TRUE(defaultBoxes.isEmpty()) << defaultBoxes.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(shown.size(), 1) << "the error window, once";
        EXPECT_EQ(shown[0], c.message.isEmpty() ? raised : c.message);
        // The window is still there and still answers.
        EXPECT_TRUE(w->isVisible());
        // Without this, the cases that set work would fail again on the next click. The count then
        // goes from 1 to 2 for those cases and from 0 to 1 for the others.
        w->work = {};
        const int clicks = w->clicks;
        clickGrava(*w);
        EXPECT_EQ(w->clicks, clicks + 1);
    }
}

// One window lives through all three phases, so the place where its failure shows depends on the
// hook installed at that moment and not on when the window was created.
TEST_F(ErrorWindowWiring, TheDefaultBoxBeforeDBSyncAndAfterLibExit)
{
    std::unique_ptr<Window> modeless(ui::Application::instance()->CreateForm<Window>());
    modeless->work = [] { throw std::runtime_error("Falha sem sessão"); };
    modeless->Show();
    {
        ModalResponder user = errorWindowReader();
        clickGrava(*modeless);
        // The default box goes to the responder and opens no modal widget, so the reader must have
        // seen nothing.
        EXPECT_EQ(user.count(), 0);
    }
    EXPECT_EQ(defaultBoxes, QStringList{QStringLiteral("Falha sem sessão")});

    library::dbSync(host->handle());
    EXPECT_TRUE(ui::Application::instance()->OnException());

    library::libExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_FALSE(ui::Application::instance()->OnException());
    // A modeless window outlives LibExit; its failure gets the default box.
    defaultBoxes.clear();
    {
        ModalResponder user = errorWindowReader();
        clickGrava(*modeless);
        EXPECT_EQ(user.count(), 0);
    }
    // One click before dbSync and one after libExit, both counted although both threw.
    EXPECT_EQ(modeless->clicks, 2);
    EXPECT_EQ(defaultBoxes, QStringList{QStringLiteral("Falha sem sessão")});
}

TEST_F(ErrorWindowWiring, EachDBSyncInstallsTheHookAgain)
{
    library::dbSync(host->handle());
    // Stands for a host that has dropped the hook between two handoffs; the second dbSync must put
    // it back even though the handle is the same.
    ui::Application::instance()->setOnException({});
    library::dbSync(host->handle());
    ASSERT_TRUE(ui::Application::instance()->OnException());
    ModalResponder user = errorWindowReader();
    // dispatch catches what the function throws and hands it to OnException, here without a
    // sender, so the hook is tested without any window of its own.
    ui::dispatch(nullptr, [] { throw std::runtime_error("Falha qualquer"); });
    EXPECT_EQ(shown, QStringList{QStringLiteral("Falha qualquer")});
}

} // namespace
