// The parameter controls: date edit, radio group, lookup combo box, driven as a user and a host do.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui_db/DBLookupComboBox.h"
#include "suitedb/Database.h"

#include <QCalendarWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One text put into the box, with the text and the date it should give. The two are separate
// because a text can stay in the box without being a date.
struct DateCase
{
    const char *typed;
    const char *text; // what the box reads back
    QDate date;       // invalid: no date
};

// The rows share one box, so each also has to replace what the previous one left: "abc" follows a
// half-filled date and must leave nothing of it.
TEST(DateEdit, TextAndDateFromWhatIsSet)
{
    // Three outcomes: a real date gives text and date, an impossible or incomplete one such as
    // 31/02/2026 keeps its text without a date, and letters do not fit the mask and leave the box
    // empty. 2028 is a leap year, so its 29 February counts.
    const DateCase cases[] = {
        {"", "", QDate()},
        {"15/12/2026", "15/12/2026", QDate(2026, 12, 15)},
        {"31/02/2026", "31/02/2026", QDate()},
        {"29/02/2028", "29/02/2028", QDate(2028, 2, 29)},
        {"15/12/____", "15/12/____", QDate()},
        {"abc", "", QDate()},
    };
    ui::TDateEdit edit;
    for (const DateCase &c : cases) {
        // Set by property name, the way a host without access to the class would do it.
        edit.setProperty("text", QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.property("text").toString(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(edit.Date(), c.date) << c.typed;
        // Emptiness follows the text and not the date: 31/02/2026 has no date but is not empty.
        EXPECT_EQ(edit.IsEmpty(), QByteArray(c.text).isEmpty()) << c.typed;
    }
}

TEST(DateEdit, TypedDigitsFillTheMaskAndAnInvalidDateEmpties)
{
    ui::TDateEdit edit;
    edit.show();
    edit.setFocus();
    // The digits fill the mask from the cursor, so it has to stand at the start. Eight digits then
    // become ten characters, with the slashes supplied by the mask.
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QStringLiteral("01032026"));
    EXPECT_EQ(edit.Text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(edit.Date(), QDate(2026, 3, 1));
    edit.setDate(QDate());
    EXPECT_TRUE(edit.IsEmpty());
}

TEST(DateEdit, CalendarPopupPicksADay)
{
    ui::TDateEdit edit;
    edit.show();
    edit.setDate(QDate(2026, 4, 10));
    // Created after setDate, so it counts only what the popup causes.
    QSignalSpy finished(&edit, &QLineEdit::editingFinished);
    edit.PopupCalendar();
    QCalendarWidget *calendar = edit.Calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 4, 10));
    // Selecting moves the mark; the Return key sent to the calendar's inner table is what confirms
    // the day.
    calendar->setSelectedDate(QDate(2026, 4, 22));
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Return);
    EXPECT_EQ(edit.Date(), QDate(2026, 4, 22));
    EXPECT_EQ(finished.count(), 1);
    // Gives pending events a chance to run. The popup may then be gone or just hidden, and both
    // are accepted.
    QTest::qWait(0);
    EXPECT_TRUE(!edit.Calendar() || !edit.Calendar()->isVisible());
}

// Drives the group by property, by setter and by mouse, and counts the signals on the way: one for
// each real change and none for setting the same index again.
TEST(RadioGroup, ChoiceByCodeAndByClickEmitsOneChangeEach)
{
    ui::TRadioGroup group;
    group.setColumns(2);
    // Captions and values are parallel lists: item 1 shows "Analítico" and has the value "1".
    group.setItems({QStringLiteral("Sintético"), QStringLiteral("Analítico")},
                   {QStringLiteral("0"), QStringLiteral("1")});
    group.show();
    QSignalSpy changes(&group, &ui::TRadioGroup::changed);
    EXPECT_EQ(group.ItemIndex(), -1);

    group.setProperty("itemIndex", 0);
    EXPECT_EQ(changes.count(), 1);
    group.setItemIndex(0); // no change, no event
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(group.Value(), QStringLiteral("0"));

    const QList<QRadioButton *> buttons = group.findChildren<QRadioButton *>();
    ASSERT_EQ(buttons.size(), 2);
    // Two columns: the items stand side by side.
    EXPECT_EQ(buttons[0]->geometry().top(), buttons[1]->geometry().top());
    EXPECT_LT(buttons[0]->geometry().left(), buttons[1]->geometry().left());
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_EQ(group.Value(), QStringLiteral("1"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[0]->isChecked());

    // Losing the choice is a change too, so the count goes from 2 to 3.
    group.setItemIndex(7); // out of range: nothing chosen
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_FALSE(buttons[1]->isChecked());
    EXPECT_EQ(changes.count(), 3);
}

// Provides an in-memory database and a query of three rows. Members are destroyed in reverse
// order, so the query goes before the connection it uses.
class LookupComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        suite = suitedb::Database::createInMemory();
        suite->addUser(QStringLiteral("TESTE"), QStringLiteral("pw-teste"), true);
        connection.setDriver(std::make_shared<db::SuiteDbDriver>(suite));
        connection.setDatabaseName(QStringLiteral("Base_Combo"));
        connection.Params().Assign({QStringLiteral("USER NAME=TESTE"), QStringLiteral("PASSWORD=pw-teste")});
        // The query is given no pointer to the connection; the shared database name is what links
        // them.
        list.setDatabaseName(QStringLiteral("Base_Combo"));
        // In byte order "(" sorts before "<", which gives the keys 1, 2, 0. A key taken for a row
        // number would therefore show the wrong text.
        list.SQL().Add(QStringLiteral(
            "select * from (select 0 codigo, '<Todas>' nome from dual union all "
            "select 2, '( 02) Beta' from dual union all select 1, '( 01) Alfa' from dual) order by nome"));
    }
    std::shared_ptr<suitedb::Database> suite;
    db::Database connection;
    db::Query list;
};

TEST_F(LookupComboTest, KeyShowsItsRowAndFollowsTheQuery)
{
    ui::TDBLookupComboBox combo;
    combo.setListSource(&list);
    // One of the two field names is upper case and the other lower case, so the lookup must not
    // depend on case.
    combo.setKeyField(QStringLiteral("CODIGO"));
    combo.setListField(QStringLiteral("nome"));
    // Set while the query is closed. The combo has to remember the key and show its row once the
    // list opens.
    combo.setKeyValue(0);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.Text(), QString());

    list.Open(); // the list follows the query
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.property("text").toString(), QStringLiteral("<Todas>"));

    // The key comes as a 64-bit number, as text and as an int, so rows are found by value and not
    // by type. The key read back still has to equal the one set, even where no row matches.
    struct
    {
        QVariant key;
        const char *text;
    } cases[] = {
        {QVariant(qint64(2)), "( 02) Beta"},
        {QVariant(QStringLiteral("1")), "( 01) Alfa"},
        {QVariant(9), ""}, // no such row: no text, the key stays
        {QVariant(), ""},
    };
    for (const auto &c : cases) {
        combo.setProperty("keyValue", c.key);
        EXPECT_EQ(combo.Text(), QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(combo.KeyValue(), c.key) << c.text;
    }

    QSignalSpy changes(&combo, &ui::TDBLookupComboBox::keyValueChanged);
    const int beta = combo.findText(QStringLiteral("( 02) Beta"));
    ASSERT_GE(beta, 0);
    // Sends the signal that Qt gives when a user picks an entry, which spares opening the
    // drop-down.
    emit combo.activated(beta); // the user picks a row
    EXPECT_EQ(combo.KeyValue().toInt(), 2);
    EXPECT_EQ(changes.count(), 1);

    // Closing takes the rows away but not the key, so reopening brings back the text without a new
    // choice.
    list.Close();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.KeyValue().toInt(), 2);
    list.Open();
    EXPECT_EQ(combo.Text(), QStringLiteral("( 02) Beta"));
}

} // namespace
