/*
 * Drives shown windows of the entry-form family with synthetic keys and clicks, then checks where
 * the focus went, what text resulted and how often each button's handler ran. TF_Entry puts the
 * controls that Enter treats differently into one window and counts clicks in plain members that
 * the tests read. Form5Fixture creates, shows and activates such a window before a test and
 * deletes it afterwards; the activation matters because focusWidget() is null while the
 * application has no active window. Tests that need a fresh window per row, or a plain base
 * window, create their own through CreateForm.
 */
#include "QtPrinters.h"
#include "forms/C_Form5.h"
#include "forms/NumEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui_db/DBGrid.h"
#include "platform/ui_db/PackGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A data-entry window of the family with one control of each kind the Enter rule tells apart.
class TF_Entry : public TF_Single_Form5
{
public:
    // Qt's default Tab order follows the creation of the widgets, so the order of the add calls is
    // also the order the focus tests expect: edFirst, edNumber, DBGrid1, mmNotes, cxGrid1, edLast,
    // then edFirst again. Moving a call changes their results.
    explicit TF_Entry(QWidget *parent = nullptr) : TF_Single_Form5(parent)
    {
        auto *layout = new QVBoxLayout(ClientArea());
        edFirst = add<QLineEdit>(layout, "edFirst");
        edNumber = add<TNumEdit>(layout, "edNumber");
        DBGrid1 = add<ui::TDBGrid>(layout, "DBGrid1");
        mmNotes = add<QPlainTextEdit>(layout, "mmNotes");
        cxGrid1 = add<ui::TcxGrid>(layout, "cxGrid1");
        edLast = add<QLineEdit>(layout, "edLast");
        // Three columns give the Enter test a plain step and a wrap, and two rows let it show that
        // the row stays. The cells are left empty, which the Esc test relies on when it looks for
        // a cancelled edit.
        model.setRowCount(2);
        model.setColumnCount(3);
        DBGrid1->setModel(&model);
        cxGrid1->setModel(&model);
        resize(500, 600);
        // A descendant's own work on B_Sair, which Esc must run as well.
        connect(B_Sair, &QToolButton::clicked, this, [this] { ++sairClicks; });
        // Tool-bar buttons of a descendant: one of its own, one made by the tool bar for an action.
        B_Novo = new QToolButton(ToolBar1);
        B_Novo->setObjectName("B_Novo");
        B_Novo->setText("&Novo");
        ToolBar1->addWidget(B_Novo);
        connect(B_Novo, &QToolButton::clicked, this, [this] { ++novoClicks; });
        Grava1 = new QAction("&Grava", this);
        Grava1->setObjectName("Grava1");
        // The short-cut triggers the same action as the button that the tool bar makes for it, so
        // gravaClicks counts both ways in.
        Grava1->setShortcut(QKeySequence("Ctrl+G"));
        ToolBar1->addAction(Grava1);
        connect(Grava1, &QAction::triggered, this, [this] { ++gravaClicks; });
    }

    // ClientArea() becomes the parent and thus the owner of the control. The object name is what
    // the tables of the tests hand to FindComponent.
    template <class T> T *add(QVBoxLayout *layout, const char *name)
    {
        auto *w = new T(ClientArea());
        w->setObjectName(QString::fromLatin1(name));
        layout->addWidget(w);
        return w;
    }

    QLineEdit *edFirst, *edLast;
    TNumEdit *edNumber;
    ui::TDBGrid *DBGrid1;
    QPlainTextEdit *mmNotes;
    ui::TcxGrid *cxGrid1;
    // As a value member it is destroyed before the QWidget base deletes the child grids; Qt's item
    // views let go of a model that dies first.
    QStandardItemModel model;
    QToolButton *B_Novo;
    QAction *Grava1;
    // Compared as exact counts, so a handler that runs twice for one key fails a test just as one
    // that does not run.
    int sairClicks = 0, novoClicks = 0, gravaClicks = 0;
};

class Form5Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousBeep = TNumEdit::SetBeepHandler([this] { ++beeps; });
        window = ui::Application::instance()->CreateForm<TF_Entry>();
        window->Show();
        window->activateWindow();
        // A failed ASSERT here keeps the test body from running; TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        // The handler belongs to the class, not to one edit, and the installed lambda holds this
        // fixture, so the earlier one has to be back before the fixture goes.
        TNumEdit::SetBeepHandler(previousBeep);
        delete window.data();
    }

    // Events are processed before the check so that the focus has settled. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    void focus(QWidget *w)
    {
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    QPointer<TF_Entry> window;
    int beeps = 0;
    std::function<void()> previousBeep;
};

TEST_F(Form5Fixture, EnterMovesToTheNextControlAndTypesNothing)
{
    struct Case
    {
        const char *from;
        const char *to;
    };
    const QList<Case> cases = {
        {"edFirst", "edNumber"},
        {"edNumber", "DBGrid1"},
        {"cxGrid1", "edLast"}, // the pack's grid is no classic data grid
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        auto *from = window->FindComponent<QWidget>(c.from);
        ASSERT_TRUE(from);
        focus(from);
        // TNumEdit is a QLineEdit as well, so the first two rows also check text and signal, while
        // the grid row checks focus and beeps only.
        auto *line = qobject_cast<QLineEdit *>(from);
        if (line)
            line->setText("12");
        std::unique_ptr<QSignalSpy> returned(line ? new QSignalSpy(line, &QLineEdit::returnPressed)
                                                  : nullptr);
        beeps = 0;
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), window->FindComponent<QWidget>(c.to));
        if (line) {
            EXPECT_EQ(line->text(), "12");
            EXPECT_EQ(returned->count(), 0); // the edit never saw the key
        }
        // TNumEdit beeps at a Return that reaches it, so silence on the edNumber row shows that
        // the window took the key first.
        EXPECT_EQ(beeps, 0);
    }
}

TEST_F(Form5Fixture, EnterStepsThroughTheColumnsOfAClassicDataGrid)
{
    struct Case
    {
        int column;
        int expected;
    };
    // The wrap from column 2 to column 0 comes first. It starts in the last row, so it would show
    // up if the step went down a row or left the grid.
    const QList<Case> cases = {{2, 0}, {0, 1}, {1, 2}};
    ui::TDBGrid *grid = window->DBGrid1;
    focus(grid);
    QSignalSpy reached(grid, &QAbstractItemView::activated);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        grid->setCurrentIndex(window->model.index(1, c.column));
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->SelectedIndex(), c.expected);
        EXPECT_EQ(grid->currentIndex().row(), 1);
        EXPECT_EQ(QApplication::focusWidget(), grid);
    }
    EXPECT_EQ(reached.count(), cases.size()); // the key went on to the grid each time
}

TEST_F(Form5Fixture, EnterInAMultiLineTextStartsANewLine)
{
    focus(window->mmNotes);
    window->mmNotes->setPlainText("ab");
    // textCursor() returns a copy; moving it does nothing to the editor until setTextCursor hands
    // it back. With the caret between the letters, the break has to split the text.
    QTextCursor cursor = window->mmNotes->textCursor();
    cursor.setPosition(1);
    window->mmNotes->setTextCursor(cursor);
    QTest::keyClick(window->mmNotes, Qt::Key_Return);
    EXPECT_EQ(window->mmNotes->toPlainText(), "a\nb");
    EXPECT_EQ(QApplication::focusWidget(), window->mmNotes);
}

TEST_F(Form5Fixture, OtherKeysPassUnchanged)
{
    focus(window->edFirst);
    window->edFirst->clear();
    QTest::keyClicks(window->edFirst, "x1");
    EXPECT_EQ(window->edFirst->text(), "x1");
    EXPECT_EQ(QApplication::focusWidget(), window->edFirst);
}

TEST_F(Form5Fixture, FocusOrderLeavesOutTheToolBarButtons)
{
    struct Case
    {
        const char *from;
        QKeySequence keys;
        const char *to;
    };
    const QList<Case> cases = {
        {"edLast", QKeySequence(Qt::Key_Return), "edFirst"}, // Enter on the last field wraps to the first
        {"edLast", QKeySequence(Qt::Key_Tab), "edFirst"},
        {"edFirst", QKeySequence(Qt::SHIFT | Qt::Key_Backtab), "edLast"},
        {"edNumber", QKeySequence(Qt::SHIFT | Qt::Key_Backtab), "edFirst"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.keys.toString().toStdString());
        focus(window->FindComponent<QWidget>(c.from));
        QTest::keySequence(QApplication::focusWidget(), c.keys);
        EXPECT_EQ(QApplication::focusWidget(), window->FindComponent<QWidget>(c.to));
    }
    // A Space after Enter on the last field types in the first field; it clicks no button.
    focus(window->edLast);
    // Emptied so that the single blank can be compared exactly. Visibility is checked along with
    // the counters because a click on B_Sair closes the window.
    window->edFirst->clear();
    QTest::keyClick(window->edLast, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->edFirst->text(), " ");
    EXPECT_EQ(window->sairClicks + window->novoClicks + window->gravaClicks, 0);

    // All the way round in both directions: no tool-bar button ever takes the focus. (The grids and the
    // memo pass Tab on here, so that it walks the whole window.)
    window->DBGrid1->setTabKeyNavigation(false);
    window->cxGrid1->setTabKeyNavigation(false);
    window->mmNotes->setTabChangesFocus(true);
    for (const QKeySequence keys : {QKeySequence(Qt::Key_Tab), QKeySequence(Qt::SHIFT | Qt::Key_Backtab)}) {
        focus(window->edFirst);
        QSet<QWidget *> reached;
        // Twelve steps make two full rounds of six fields. A set of exactly 6 then shows that no
        // field was skipped and that nothing else joined the ring.
        for (int i = 0; i < 12; ++i) {
            QWidget *w = QApplication::focusWidget();
            reached.insert(w);
            EXPECT_FALSE(window->ToolBar1->isAncestorOf(w)) << w->objectName().toStdString();
            QTest::keySequence(w, keys);
        }
        EXPECT_EQ(reached.size(), 6) << keys.toString().toStdString(); // the six fields, each reached
    }

    // Out of the focus order, but clicked and reached by short-cut as before.
    focus(window->edFirst);
    // One click on each button plus Ctrl+G gives 1 for B_Novo and 2 for Grava1. The focus still on
    // edFirst afterwards shows that a click does not take it either.
    QTest::mouseClick(window->B_Novo, Qt::LeftButton);
    QTest::mouseClick(window->ToolBar1->widgetForAction(window->Grava1), Qt::LeftButton);
    QTest::keyClick(window->edFirst, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(window->novoClicks, 1);
    EXPECT_EQ(window->gravaClicks, 2);
    EXPECT_EQ(QApplication::focusWidget(), window->edFirst);
    EXPECT_TRUE(window->isVisible());
}

// A row is a control's name, a grid's name followed by " editor", or an empty string for a click
// on B_Sair itself. Each row must end with a hidden window and one run of the descendant's
// handler, so key and button prove equivalent.
TEST(Form5, EscClosesLikeTheSairButtonFromAnyControl)
{
    for (const char *name :
         {"edFirst", "edNumber", "DBGrid1", "mmNotes", "cxGrid1", "DBGrid1 editor", "cxGrid1 editor", ""}) {
        SCOPED_TRACE(name);
        // Owned here beyond the close, so visibility and counter can still be read afterwards;
        // each row needs a new window because the last one was closed.
        std::unique_ptr<TF_Entry> window(ui::Application::instance()->CreateForm<TF_Entry>());
        window->Show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        const QString target = QString::fromLatin1(name);
        if (target.endsWith(" editor")) {
            // An open cell editor: Esc closes the window, not just the editor.
            auto *grid = window->FindComponent<QAbstractItemView>(target.section(' ', 0, 0));
            grid->setFocus(Qt::TabFocusReason);
            grid->setCurrentIndex(window->model.index(0, 1));
            // F2 is the view's edit key. The ASSERT below makes sure that the focus really moved
            // into a widget inside the grid before anything is typed.
            QTest::keyClick(grid, Qt::Key_F2);
            QWidget *editor = QApplication::focusWidget();
            ASSERT_TRUE(editor && editor != grid && grid->isAncestorOf(editor));
            // Without this digit the editor would hold the same empty text as the cell, and a
            // commit could not be told from a cancel.
            QTest::keyClicks(editor, "7");
            QTest::keyClick(editor, Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_EQ(window->model.index(0, 1).data().toString(), QString()); // the edit is cancelled
        } else if (*name) {
            auto *w = window->FindComponent<QWidget>(name);
            w->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), w);
            QTest::keyClick(w, Qt::Key_Escape);
        } else {
            window->B_Sair->click(); // the button itself, for comparison
        }
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->sairClicks, 1);
    }
}

TEST_F(Form5Fixture, EscEndsAModalRunWithCancel)
{
    window->hide();
    bool pressed = false;
    // ShowModal returns only when the modal run ends, so the key has to come from a timer that
    // fires inside its event loop.
    QTimer::singleShot(0, window, [&] {
        pressed = true;
        // The focus may not be set yet when the timer fires; the window itself then receives the
        // key.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(target, Qt::Key_Escape);
    });
    EXPECT_EQ(window->ShowModal(), ui::mrCancel);
    // Rules out a run that ended with mrCancel before the key was sent.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(window->sairClicks, 1);
}

TEST(Form5, CreationProcessesWaitingMessages)
{
    // The queued call runs only when events are processed, and the test processes none itself, so
    // a true flag means that CreateForm did.
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    std::unique_ptr<TF_Single_Form5> w(ui::Application::instance()->CreateForm<TF_Single_Form5>());
    EXPECT_TRUE(ran);
}

TEST(Form5, ToolBarStripAndSairButton)
{
    std::unique_ptr<TF_Global_Form5> global(ui::Application::instance()->CreateForm<TF_Global_Form5>());
    EXPECT_EQ(global->Caption(), "<Inserir um Título>");
    EXPECT_EQ(global->size(), QSize(398, 210));

    std::unique_ptr<TF_Single_Form5> w(ui::Application::instance()->CreateForm<TF_Single_Form5>());
    w->resize(400, 200);
    w->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Panel_ToolBar->geometry(), QRect(0, 0, w->width(), 37));
    EXPECT_EQ(w->ToolBar1->geometry(), QRect(0, 5, w->width(), 30));
    // B_Sair is the first control of the tool bar.
    QWidget *first = w->ToolBar1->widgetForAction(w->ToolBar1->actions().value(0));
    EXPECT_EQ(first, w->B_Sair);
    EXPECT_EQ(w->B_Sair->text(), "&Sair");
    EXPECT_EQ(w->B_Sair->toolTip(), "Fechar a tela");
    EXPECT_EQ(w->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(w->FindComponent("popupmenu3"));

    QImage img(w->size(), QImage::Format_RGB32);
    w->render(&img);
    // White strip above a line that closes it; the window's face below.
    const int x = w->width() - 5;
    // The samples lie near the right edge, away from B_Sair on the left: rows 2 and 20 in the
    // strip, row 35 on its closing line, row 60 below the 37-pixel panel.
    EXPECT_EQ(QColor(img.pixel(x, 2)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(x, 20)), QColor(Qt::white));
    EXPECT_NE(QColor(img.pixel(x, 35)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(x, 60)), w->palette().color(QPalette::Button));
}

} // namespace
