/*
 * Puts TNumEdit through typed keys, text that enters by other ways, conversion between text and
 * value, focus changes with a range check, and painting. NumEditFixture shows the edit above a
 * second line edit, so that tests can move the focus in and out, and counts beeps through the
 * class-wide handler. The table tests bring the edit into a row's state, act, and compare the
 * outcome; the order of that set-up matters, since gaining the focus and changing the decimals
 * both rewrite the text. Expected texts use the Brazilian decimal comma unless a row switches the
 * locale through LocaleScope. The painting tests render the edit into an image and compare its ink
 * with text drawn by QPainter.
 */
#include "forms/NumEdit.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Comma for decimals and point for thousands here, the reverse in kUs: rows with both show that
// the edit follows the locale and not a fixed character.
const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// Sets the default locale for one test and restores the users' locale afterwards.
struct LocaleScope
{
    explicit LocaleScope(const QLocale &l) { QLocale::setDefault(l); }
    // Goes to kBrazil whatever was set before, so the end of an inner scope would end an outer one
    // too.
    ~LocaleScope() { QLocale::setDefault(kBrazil); }
};

// A shown, active window with the edit and a second field to move the focus to.
class NumEditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousBeep = TNumEdit::SetBeepHandler([this] { ++beeps; });
        // The window is a member and becomes the parent of layout, edit and second field, so they
        // are deleted with the fixture, after TearDown.
        auto *layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName("NumEdit1");
        // The edit refuses characters that no longer fit its width, so it has to be wide enough
        // for the texts of the tables.
        edit->setFixedWidth(200);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The handler outlives the fixture, so the lambda that holds this fixture must not stay
    // installed.
    void TearDown() override { TNumEdit::SetBeepHandler(previousBeep); }

    // Entering the edit rewrites its text and selects all of it, so tests that need a certain text
    // and caret call this first and set them afterwards.
    void focusEdit()
    {
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
    }

    // Presses a key given as one character or as a key sequence ("Backspace", "Ctrl+V").
    void press(const QString &key)
    {
        if (key.size() == 1)
            QTest::keyClick(edit, key.at(0).toLatin1());
        else
            QTest::keySequence(edit, QKeySequence(key));
    }

    QWidget window;
    TNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    int beeps = 0;
    std::function<void()> previousBeep;
};

struct KeyCase
{
    const char *name;
    QLocale locale;
    int decimals;
    QString text;
    // Ignored when selStart is 0 or more, because setSelection places the cursor itself.
    int caret;
    int selStart; // -1: no selection
    int selLength;
    QString key;
    QString expectText;
    // When a sign comes or goes, the caret keeps its place among the digits: 1 in "12" becomes 2
    // in "-12", and 3 in "-12,5" becomes 2 in "12,5". At the front of "-12" it stays at 0.
    int expectCaret;
    // True for a refused key. A key that is admitted but changes nothing stays silent, such as a
    // minus on "0" or a separator that only moves the caret.
    bool expectBeep;
};

// With two decimals, a digit inside a full decimal part pushes the last one out: 7 at caret 2 of
// "5,12" would make "5,712" and is cut to "5,71". At caret 4 the new digit would itself be the one
// cut, so it is refused with a beep. A new separator cuts in the same way: at caret 1 of "12345"
// it gives "1,23", while at caret 3 just two digits follow and "123,45" loses nothing. A minus
// toggles the sign from any caret position, but over a fully selected text it is typed in its
// place.
TEST_F(NumEditFixture, KeyRules)
{
    const QList<KeyCase> cases = {
        {"digit right after the separator in a full decimal part", kBrazil, 2, "5,12", 2, -1, 0, "7", "5,71",
         3, false},
        {"digit inside a full decimal part", kBrazil, 2, "5,12", 3, -1, 0, "7", "5,17", 4, false},
        {"digit at the end of a full decimal part", kBrazil, 2, "5,12", 4, -1, 0, "7", "5,12", 4, true},
        {"backspace after the separator", kBrazil, 2, "5,12", 2, -1, 0, "Backspace", "512", 1, false},
        {"backspace inside the decimals", kBrazil, 2, "5,12", 3, -1, 0, "Backspace", "5,2", 2, false},
        {"backspace at the end", kBrazil, 2, "5,12", 4, -1, 0, "Backspace", "5,1", 3, false},
        {"separator when one exists jumps behind it", kBrazil, 2, "12,50", 1, -1, 0, ",", "12,50", 3, false},
        {"point is the separator key too", kBrazil, 2, "12,50", 0, -1, 0, ".", "12,50", 3, false},
        {"point types the locale's comma", kBrazil, 2, "12", 2, -1, 0, ".", "12,", 3, false},
        {"separator cuts the text to the decimals", kBrazil, 2, "12345", 1, -1, 0, ",", "1,23", 2, false},
        {"separator near the end cuts nothing", kBrazil, 2, "12345", 3, -1, 0, ",", "123,45", 4, false},
        {"separator over the whole text", kBrazil, 2, "12,5", 0, 0, 4, ",", ",", 1, false},
        {"separator refused without decimals", kBrazil, 0, "12", 2, -1, 0, ",", "12", 2, true},
        {"letter refused", kBrazil, 2, "12", 2, -1, 0, "a", "12", 2, true},
        {"blank refused", kBrazil, 2, "12", 1, -1, 0, " ", "12", 1, true},
        {"plus refused", kBrazil, 2, "12", 0, -1, 0, "+", "12", 0, true},
        {"enter refused", kBrazil, 2, "12", 2, -1, 0, "Return", "12", 2, true},
        {"escape refused", kBrazil, 2, "12", 2, -1, 0, "Esc", "12", 2, true},
        {"ctrl+a is no admitted key", kBrazil, 2, "12", 2, -1, 0, "Ctrl+A", "12", 2, true},
        {"ctrl+backspace deletes no word", kBrazil, 2, "123,45", 6, -1, 0, "Ctrl+Backspace", "123,45", 6,
         true},
        {"digit in front of the minus sign", kBrazil, 2, "-12", 0, -1, 0, "5", "-12", 0, true},
        {"minus at the front of a negative value", kBrazil, 2, "-12", 0, -1, 0, "-", "12", 0, false},
        {"minus makes a positive value negative", kBrazil, 2, "12", 1, -1, 0, "-", "-12", 2, false},
        {"minus inside a negative value", kBrazil, 2, "-12,5", 3, -1, 0, "-", "12,5", 2, false},
        {"minus leaves zero alone", kBrazil, 2, "0", 1, -1, 0, "-", "0", 1, false},
        {"minus over the whole text is typed", kBrazil, 2, "12", 0, 0, 2, "-", "-", 1, false},
        {"digit replacing the minus sign", kBrazil, 2, "-12", 0, 0, 1, "5", "512", 1, false},
        {"digit over a selected decimal part", kBrazil, 2, "5,12", 2, 2, 2, "7", "5,7", 3, false},
        {"ctrl+c keeps a full decimal part", kBrazil, 2, "5,12", 3, -1, 0, "Ctrl+C", "5,12", 3, false},
        {"digits in an integer-only edit", kBrazil, 0, "12", 2, -1, 0, "3", "123", 3, false},
        {"comma is the separator key in a point locale", kUs, 2, "1.5", 3, -1, 0, ",", "1.5", 2, false},
        {"point separator typed", kUs, 2, "12", 2, -1, 0, ".", "12.", 3, false},
    };
    focusEdit();
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be in force before the decimals and the text are set, since the separator comes
        // from the default locale.
        LocaleScope scope(c.locale);
        // Comes before setText because SetDecimals rewrites the text that is there; the other way
        // round, a row's text would be reformatted before its key is pressed.
        edit->SetDecimals(c.decimals);
        edit->setText(c.text);
        if (c.selStart >= 0)
            edit->setSelection(c.selStart, c.selLength);
        else
            edit->setCursorPosition(c.caret);
        // Cleared after the set-up so that only the key counts.
        beeps = 0;
        press(c.key);
        EXPECT_EQ(edit->text(), c.expectText);
        EXPECT_EQ(edit->cursorPosition(), c.expectCaret);
        EXPECT_EQ(beeps > 0, c.expectBeep);
    }
}

TEST_F(NumEditFixture, ReadOnlyTextIsNeverRewritten)
{
    focusEdit();
    edit->setReadOnly(true);
    // The four keys stand for four ways to act on a text: toggle the sign, jump or insert at the
    // separator, push out a decimal, and delete. On an editable "5,12" with the caret at 3, the 7
    // would give "5,17" and Backspace "5,2".
    for (const QString key : {"-", ",", "7", "Backspace"}) {
        SCOPED_TRACE(key.toStdString());
        edit->setText("5,12");
        edit->setCursorPosition(3);
        press(key);
        EXPECT_EQ(edit->text(), "5,12");
    }
    edit->setReadOnly(false);
}

// Ctrl+V is let through to the edit, unlike Ctrl+A, and inserts at the caret: "12" with the caret
// at 1 takes the 3 and becomes "132".
TEST_F(NumEditFixture, PasteIsAdmitted)
{
    focusEdit();
    QGuiApplication::clipboard()->setText("3");
    edit->setText("12");
    edit->setCursorPosition(1);
    press("Ctrl+V");
    EXPECT_EQ(edit->text(), "132");
    EXPECT_EQ(beeps, 0);
}

// Text that enters without a typed key, one way per row.
enum class Way { CtrlV, ShiftInsert, MenuPaste, Drop, InputMethod };

struct InsertCase
{
    const char *name;
    Way way;
    QString text; // edit's text before; the caret stands at its end unless caret >= 0
    int caret;
    QString incoming; // pasted, dropped or committed
    QString expectText;
    bool expectBeep;
};

// Incoming text is judged by the rules for typed characters and is taken whole or not at all.
// "1.25" behind "7" gives "71,25" because the point works as the separator key; "34x" behind "12"
// leaves "12" and not "1234". A refusal beeps once for the whole text, not once per character.
TEST_F(NumEditFixture, TextEnteringWithoutKeysPassesTheKeyRules)
{
    const QList<InsertCase> cases = {
        {"paste of digits", Way::CtrlV, "12", 1, "3", "132", false},
        {"paste of a number with a separator", Way::CtrlV, "12", -1, "3,5", "123,5", false},
        {"paste of a point types the separator", Way::CtrlV, "7", -1, "1.25", "71,25", false},
        {"paste of letters", Way::CtrlV, "12", -1, "x", "12", true},
        {"paste with a letter at the end", Way::CtrlV, "12", -1, "34x", "12", true},
        {"paste of a second decimal part", Way::CtrlV, "1,50", -1, "7", "1,50", true},
        {"paste of a line break", Way::CtrlV, "12", -1, "3\n4", "12", true},
        {"shift+insert of letters", Way::ShiftInsert, "12", -1, "abc", "12", true},
        {"shift+insert of digits", Way::ShiftInsert, "12", 0, "9", "912", false},
        {"menu paste of letters", Way::MenuPaste, "12", -1, "x", "12", true},
        {"menu paste of digits", Way::MenuPaste, "12", -1, "45", "1245", false},
        {"drop of letters", Way::Drop, "12", -1, "x", "12", true},
        {"drop of text with a letter", Way::Drop, "12", -1, "9x", "12", true},
        {"drop of digits at the drop point", Way::Drop, "12", -1, "5", "125", false},
        {"composed letter", Way::InputMethod, "12", -1, QString::fromUtf8("é"), "12", true},
        {"composed full-width digit", Way::InputMethod, "12", -1, QString::fromUtf8("３"), "12", true},
        {"composed digit", Way::InputMethod, "12", -1, "3", "123", false},
        {"composed minus toggles the sign", Way::InputMethod, "12", 1, "-", "-12", false},
    };
    focusEdit();
    for (const InsertCase &c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetDecimals(2);
        edit->setText(c.text);
        edit->setCursorPosition(c.caret >= 0 ? c.caret : int(c.text.size()));
        // Kept to show that a refused text leaves the value alone as well as the characters.
        const long double before = edit->Value();
        int changes = 0;
        // Connected after setText, so it counts only what the insertion causes. One signal per
        // accepted text means that listeners see no intermediate state: a paste of "1.25" goes
        // from "7" to "71,25" in one step.
        const auto counting = QObject::connect(edit, &QLineEdit::textChanged, edit, [&] { ++changes; });
        beeps = 0;
        switch (c.way) {
        case Way::CtrlV:
        case Way::ShiftInsert:
        case Way::MenuPaste:
            QGuiApplication::clipboard()->setText(c.incoming);
            if (c.way == Way::CtrlV) {
                press("Ctrl+V");
            } else if (c.way == Way::ShiftInsert) {
                QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
            } else {
                bool pasted = false;
                // The timer finds the menu once it is open, whether sendEvent returns at once or
                // only after the menu closes. A failed ASSERT inside the lambda leaves just the
                // lambda; pasted then stays false and the check after the loop reports it.
                QTimer::singleShot(0, edit, [&] {
                    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                    ASSERT_TRUE(menu);
                    QAction *paste = nullptr;
                    // Qt can append the short-cut to a menu text behind a tab, so only its
                    // beginning is compared.
                    for (QAction *a : menu->actions())
                        if (a->text().startsWith("&Paste"))
                            paste = a;
                    ASSERT_TRUE(paste);
                    paste->trigger();
                    menu->close();
                    pasted = true;
                });
                QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                            edit->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(edit, &menuEvent);
                // Waits up to about a second, 100 rounds of 10 ms, and stops as soon as the timer
                // has done its work.
                for (int i = 0; i < 100 && !pasted; ++i)
                    QTest::qWait(10);
                EXPECT_TRUE(pasted);
            }
            break;
        case Way::Drop: {
            QMimeData data;
            data.setText(c.incoming);
            const QPoint at(edit->width() - 4, edit->height() / 2); // behind the last character
            // A drag is announced by an enter event before it is dropped. It has to be accepted
            // even for letters, since the refusal comes with the drop itself.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(edit, &enter);
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(edit, &drop);
            EXPECT_EQ(drop.isAccepted(), !c.expectBeep);
            break;
        }
        case Way::InputMethod: {
            // A dead key or an input method composes first, then commits the character.
            QInputMethodEvent composing(QStringLiteral("´"), {});
            // Text still being composed is not part of text(), so this event must change neither
            // the text nor the counters; only the commit below counts.
            QApplication::sendEvent(edit, &composing);
            QInputMethodEvent commit;
            // The committed text meets the same rules: a full-width digit is a digit in Unicode
            // but not one of the plain 0 to 9, and it is refused. A minus toggles the sign here
            // too.
            commit.setCommitString(c.incoming);
            QApplication::sendEvent(edit, &commit);
            break;
        }
        }
        // The lambda refers to this row's own counter, so the connection must end before the row
        // does.
        QObject::disconnect(counting);
        EXPECT_EQ(edit->text(), c.expectText);
        EXPECT_EQ(beeps, c.expectBeep ? 1 : 0);
        // A refused text must cause no signal at all, not one change and a second one that takes
        // it back.
        EXPECT_EQ(changes, c.expectText == c.text ? 0 : 1);
        if (c.expectBeep) {
            EXPECT_EQ(edit->Value(), before); // the value never comes from refused text
        }
    }
}

// The edit stops taking digits, with a beep, once the text would no longer fit. The bounds are
// loose because the number of nines that fit depends on the font.
TEST_F(NumEditFixture, TypingDoesNotScrollBeyondTheVisibleWidth)
{
    focusEdit();
    edit->setFixedWidth(60);
    // Lets the layout apply the new width before the first key is judged by it.
    QCoreApplication::processEvents();
    // Zero decimals leave the width as the only limit on the digits. This call rewrites the text,
    // so the edit is emptied afterwards.
    edit->SetDecimals(0);
    edit->setText("");
    for (int i = 0; i < 40; ++i)
        press("9");
    const QString typed = edit->text();
    EXPECT_GT(typed.size(), 0);
    EXPECT_LT(typed.size(), 40);
    EXPECT_GT(beeps, 0);
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(typed), edit->width());
}

// Covers texts that keys could not produce. Thousands separators are skipped, and so is a second
// decimal separator: "1,2,3" reads as 1.23. A minus counts only as the very first character, so
// "12-3" is 123 and " -5" is 5. Without any digit the value is 0.
TEST(NumEditValue, ReadFromText)
{
    struct Case
    {
        QString text;
        QLocale locale;
        long double expect;
    };
    const QList<Case> cases = {
        {"", kBrazil, 0},
        {"-", kBrazil, 0},
        {"abc", kBrazil, 0},
        {"12-3", kBrazil, 123},
        {"1,2,3", kBrazil, 1.23L},
        {"1.234,5", kBrazil, 1234.5L},
        {"-1.234,5", kBrazil, -1234.5L},
        {" -5", kBrazil, 5},
        {"1,234.5", kUs, 1234.5L},
        {"0,05", kBrazil, 0.05L},
        {"-0", kBrazil, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        LocaleScope scope(c.locale);
        // Created inside the scope and not shown, so no focus change rewrites the row's text
        // before it is read.
        TNumEdit edit;
        edit.setText(c.text);
        // Compared with a tolerance because decimals such as 0.05 have no exact binary form.
        EXPECT_NEAR(double(edit.Value()), double(c.expect), 1e-12);
    }
}

// The rows fix the rounding: 0.125 with two decimals becomes 0,13, 0.5 with none becomes 1, and
// 99.999 carries over to 100,00. A value that rounds to zero loses its sign, as -0.001 does. With
// 25 decimals, 0.1 must end in zeros, although its binary form differs from 0.1 within that many
// places.
TEST(NumEditValue, PlainAndSeparatedForms)
{
    struct Case
    {
        long double value;
        int decimals;
        QString plain;
        QString separated;
    };
    const QList<Case> cases = {
        {1234.5L, 2, "1234,50", "1.234,50"},
        {0, 2, "0,00", "0,00"},
        {5, 0, "5", "5"},
        {1000000, 0, "1000000", "1.000.000"},
        {-1234567.891L, 2, "-1234567,89", "-1.234.567,89"},
        {0.125L, 2, "0,13", "0,13"},
        {99.999L, 2, "100,00", "100,00"},
        {0.5L, 0, "1", "1"},
        {-0.001L, 2, "0,00", "0,00"},
        {123.456L, 4, "123,4560", "123,4560"},
        {999, 0, "999", "999"},
        {0.1L, 25, "0,1000000000000000000000000", "0,1000000000000000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        // Without a fourth argument the digits are not grouped. With it, a separator stands before
        // each full group of three, so 999 stays as it is and 1000000 becomes 1.000.000.
        EXPECT_EQ(TNumEdit::FormatValue(c.value, c.decimals, u','), c.plain);
        EXPECT_EQ(TNumEdit::FormatValue(c.value, c.decimals, u',', u'.'), c.separated);
    }
}

TEST(NumEditValue, SettersRewriteTheText)
{
    TNumEdit edit;
    edit.SetValue(1234.5L);
    EXPECT_EQ(edit.text(), "1234,50");
    // Rounding to no decimals is final: 1234,50 turns into 1235, and three decimals then give
    // 1235,000. The lost half does not come back, so a change of decimals starts from the rounded
    // value.
    edit.SetDecimals(0);
    EXPECT_EQ(edit.text(), "1235");
    edit.SetDecimals(3);
    EXPECT_EQ(edit.text(), "1235,000");
    edit.SetValue(-2);
    EXPECT_EQ(edit.text(), "-2,000");
    EXPECT_EQ(double(edit.Value()), -2.0);
}

TEST_F(NumEditFixture, FocusRewritesPlainAndSelectsAll)
{
    // The focus has to be elsewhere first; only then is the later focusEdit() a real entry that
    // triggers the rewrite.
    other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // Set without the focus, the text keeps its thousands point and single decimal. On entry it
    // becomes "1234,50", plain and with two decimals.
    edit->setText("1.234,5");
    int enters = 0;
    edit->OnEnter = [&](QObject *sender) {
        EXPECT_EQ(sender, edit);
        EXPECT_EQ(edit->text(), "1234,50"); // already rewritten when OnEnter runs
        ++enters;
    };
    focusEdit();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(edit->text(), "1234,50");
    EXPECT_EQ(edit->selectedText(), "1234,50");
}

struct RangeCase
{
    const char *name;
    long double min, max;
    QString text;
    bool mayLeave;
};

// Two zero bounds mean no check, so -5 may leave. As soon as one bound is not zero both apply:
// with 1 and 0 no number fits, and 5 is held back as above the maximum; with 0 and -1, -0,5 lies
// below one and above the other. The bounds themselves are allowed values.
TEST_F(NumEditFixture, RangeCheckOnLeaving)
{
    const QList<RangeCase> cases = {
        {"no range", 0, 0, "-5", true},
        {"inside", 1, 10, "5", true},
        {"on the lower bound", 1, 10, "1", true},
        {"on the upper bound", 1, 10, "10", true},
        {"below", 1, 10, "0,99", false},
        {"above", 1, 10, "10,01", false},
        {"only a minimum set rejects everything", 1, 0, "5", false},
        {"only a negative maximum set", 0, -1, "-0,5", false},
    };
    for (const RangeCase &c : cases) {
        // Each row runs with and without a handler, because OnOutOfRange takes the place of the
        // beep: a refused exit gives one or the other, not both.
        for (bool withHandler : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withHandler ? " (handler)" : " (beep)"));
            other->setFocus(Qt::TabFocusReason);
            // After a refused row the edit still holds the focus. Clearing the bounds lets the
            // next pass begin without the old range.
            edit->SetMinValue(0);
            edit->SetMaxValue(0);
            focusEdit();
            edit->SetMinValue(c.min);
            edit->SetMaxValue(c.max);
            // Set after the focus has arrived, since entering would rewrite it. setText also drops
            // the selection, so a full selection at the end must come from the refused exit.
            edit->setText(c.text);
            int outOfRange = 0, exits = 0;
            beeps = 0;
            edit->OnOutOfRange = withHandler ? TNumEdit::TNotifyEvent([&](QObject *) { ++outOfRange; })
                                             : TNumEdit::TNotifyEvent();
            edit->OnExit = [&](QObject *) { ++exits; };
            other->setFocus(Qt::TabFocusReason);
            // Lets queued events run so that the focus is read where it finally settles.
            QCoreApplication::processEvents();
            EXPECT_EQ(edit->hasFocus(), !c.mayLeave);
            EXPECT_EQ(exits, c.mayLeave ? 1 : 0);
            EXPECT_EQ(outOfRange, !c.mayLeave && withHandler ? 1 : 0);
            EXPECT_EQ(beeps, !c.mayLeave && !withHandler ? 1 : 0);
            if (!c.mayLeave) {
                EXPECT_EQ(edit->selectedText(), edit->text());
            }
            // Both handlers refer to counters of this pass and must be gone before those are.
            edit->OnExit = nullptr;
            edit->OnOutOfRange = nullptr;
        }
    }
    edit->SetMinValue(0);
    edit->SetMaxValue(0);
}

// The first click brings the focus and must leave everything selected, although a click in a line
// edit normally sets the caret and clears the selection. The second finds the edit focused and
// does just that.
TEST_F(NumEditFixture, MouseClickSelectsAllOnlyWhenItBringsTheFocus)
{
    edit->setText("1234,50");
    other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QPoint inside(edit->width() / 2, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "1234,50");
    QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
    EXPECT_FALSE(edit->hasSelectedText());
}

// The bounding box of everything drawn in `area` that differs from the colour at its corner.
QRect inkBox(const QImage &img, const QRect &area)
{
    // The corner pixel sets the background, so the area has to begin clear of frame and text. If
    // nothing differs from it, the box stays null, which the painting tests catch with isValid().
    const QRgb background = img.pixel(area.topLeft());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Draws the edit in whatever state it is in and does not move the focus; the caller sees to that
// beforehand. The white fill gives defined pixels wherever the widget paints nothing.
QImage renderUnfocused(TNumEdit &edit)
{
    QImage img(edit.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    edit.render(&img);
    return img;
}

// The text as a line edit draws it, cut to its ink: the reference for the self-painted text.
QImage referenceText(const QString &text, const QFont &font, const QColor &color, const QColor &base)
{
    const QFontMetrics fm(font);
    // Leaves a margin of 10 pixels on each side, so that parts of a glyph reaching past its
    // advance width are not cut off; inkBox trims the rest away.
    QImage img(fm.horizontalAdvance(text) + 20, fm.height() + 20, QImage::Format_RGB32);
    // Smoothed glyph edges blend with what lies behind them, so the reference matches pixel for
    // pixel only on the same base colour as the edit.
    img.fill(base);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(color);
    // drawText takes the baseline, not the top, hence the ascent on top of the margin.
    p.drawText(10, 10 + fm.ascent(), text);
    p.end();
    return img.copy(inkBox(img, img.rect()));
}

TEST_F(NumEditFixture, PaintsTheSeparatedValueWhenUnfocused)
{
    struct Case
    {
        Qt::Alignment alignment;
        bool showSeparator;
        QString drawn;
    };
    const QList<Case> cases = {
        {Qt::AlignRight, true, "1.234,50"},
        {Qt::AlignLeft, true, "1.234,50"},
        {Qt::AlignHCenter, true, "1.234,50"},
        {Qt::AlignRight, false, "1234,50"},
    };
    // With the focus the edit shows its plain text, so the focus must be elsewhere for the
    // separated form to be painted.
    other->setFocus(Qt::TabFocusReason);
    edit->setFixedWidth(200);
    QCoreApplication::processEvents();
    edit->SetValue(1234.5L);
    // Inner area, clear of the frame.
    const QRect inner = edit->rect().adjusted(3, 3, -3, -3);
    const QColor text = edit->palette().color(QPalette::Text);
    const QColor base = edit->palette().color(QPalette::Base);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drawn.toStdString() + " align " + std::to_string(int(c.alignment)));
        edit->SetAlignment(c.alignment);
        edit->SetShowSeparator(c.showSeparator);
        EXPECT_EQ(edit->text(), "1234,50"); // painting never touches the text
        const QImage img = renderUnfocused(*edit);
        const QRect ink = inkBox(img, inner);
        ASSERT_TRUE(ink.isValid());
        const QImage expected = referenceText(c.drawn, edit->font(), text, base);
        // Both images are cut to their ink, so this compares the glyphs alone. Where the text
        // stands is judged by the gaps below.
        EXPECT_EQ(img.copy(ink), expected);
        // The inner area is 194 pixels wide, 200 less 3 on each side. A gap under 8 means that the
        // text sits at that edge; more than 60 on the other side rules out a text that fills or is
        // centred in the area.
        const int leftGap = ink.left() - inner.left();
        const int rightGap = inner.right() - ink.right();
        if (c.alignment == Qt::AlignRight) {
            EXPECT_LT(rightGap, 8);
            EXPECT_GT(leftGap, 60);
        } else if (c.alignment == Qt::AlignLeft) {
            EXPECT_LT(leftGap, 8);
            EXPECT_GT(rightGap, 60);
        } else {
            // Centring may be off by a few pixels through rounding and the side bearings of the
            // glyphs.
            EXPECT_NEAR(leftGap, rightGap, 3);
        }
    }
    edit->SetAlignment(Qt::AlignRight);
    edit->SetShowSeparator(true);
}

TEST_F(NumEditFixture, FocusedEditShowsThePlainText)
{
    edit->SetValue(1234.5L);
    focusEdit();
    // Entering selected the whole text, and its highlight would count as ink.
    edit->deselect();
    const QImage img = renderUnfocused(*edit);
    const QRect ink = inkBox(img, edit->rect().adjusted(3, 3, -3, -3));
    ASSERT_TRUE(ink.isValid());
    // Wider ink would mean the separated form; the plain form lacks the thousands point.
    const QImage plain = referenceText("1234,50", edit->font(), edit->palette().color(QPalette::Text),
                                       edit->palette().color(QPalette::Base));
    EXPECT_NEAR(ink.width(), plain.width(), 3); // the caret may add a column
}

TEST_F(NumEditFixture, DisabledEditPaintsInGrey)
{
    other->setFocus(Qt::TabFocusReason);
    edit->SetValue(5);
    edit->setEnabled(false);
    const QImage img = renderUnfocused(*edit);
    const QRect ink = inkBox(img, edit->rect().adjusted(3, 3, -3, -3));
    ASSERT_TRUE(ink.isValid());
    // Text and base both come from the disabled colour group, so an edit that paints with its
    // active text colour fails the pixel comparison wherever the two groups differ.
    const QColor grey = edit->palette().color(QPalette::Disabled, QPalette::Text);
    const QImage expected =
        referenceText("5,00", edit->font(), grey, edit->palette().color(QPalette::Disabled, QPalette::Base));
    EXPECT_EQ(img.copy(ink), expected);
    edit->setEnabled(true);
}

} // namespace
