/*
 * Checks what message dialogs show and return, without a person to answer them. A DialogRecorder
 * built with an answer takes the user's place while it is in scope: it gives that answer to the
 * call and keeps the title, text, kind and buttons in its shown list. The tests call MessageDlg or
 * MessageBox and then compare the list. Recorders can be nested, and the last test relies on the
 * outer one taking over again.
 */
#include "Recorder.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

namespace {

TEST(Dialogs, MessageDlgIsTitledByKindAndListsItsButtonsInOrder)
{
    // The last row names Cancel first but expects it last, so the captions follow a fixed order
    // and not the order of the flags.
    struct Case
    {
        ui::MsgDlgType type;
        ui::MsgDlgButtons buttons;
        QString title;
        QStringList captions;
    } cases[] = {
        {ui::mtWarning, ui::mbOK, QStringLiteral("Warning"), {QStringLiteral("OK")}},
        {ui::mtError, ui::mbOK, QStringLiteral("Error"), {QStringLiteral("OK")}},
        {ui::mtInformation, ui::mbOK, QStringLiteral("Information"), {QStringLiteral("OK")}},
        {ui::mtConfirmation,
         ui::MsgDlgButtons(ui::mbYes) | ui::mbNo,
         QStringLiteral("Confirm"),
         {QStringLiteral("&Yes"), QStringLiteral("&No")}},
        {ui::mtConfirmation,
         ui::MsgDlgButtons(ui::mbCancel) | ui::mbYes | ui::mbNo,
         QStringLiteral("Confirm"),
         {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Answers Yes even where OK is the only button, so the result below shows that the answer
        // is passed on as it is.
        DialogRecorder dialogs(ui::mrYes);
        EXPECT_EQ(ui::MessageDlg(QStringLiteral("texto"), c.type, c.buttons), ui::mrYes);
        // Stops this test if nothing was recorded, since first() needs an entry.
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown.first().title, c.title);
        EXPECT_EQ(dialogs.shown.first().text, QStringLiteral("texto"));
        EXPECT_EQ(dialogs.shown.first().type, c.type);
        EXPECT_EQ(dialogs.shown.first().buttonCaptions, c.captions);
    }
}

// Each row pairs a flag combination with the dialog kind and buttons it should give, and the
// recorder's answer with the ID constant returned: mrNo, for example, has to come back as IDNO.
TEST(Dialogs, MessageBoxMapsItsFlagsAndAnswers)
{
    struct Case
    {
        int flags;
        int answer;
        ui::MsgDlgType type;
        ui::MsgDlgButtons buttons;
        int result;
    } cases[] = {
        {ui::MB_YESNO | ui::MB_ICONQUESTION, ui::mrYes, ui::mtConfirmation,
         ui::MsgDlgButtons(ui::mbYes) | ui::mbNo, ui::IDYES},
        {ui::MB_YESNO | ui::MB_ICONQUESTION, ui::mrNo, ui::mtConfirmation,
         ui::MsgDlgButtons(ui::mbYes) | ui::mbNo, ui::IDNO},
        {ui::MB_OK | ui::MB_ICONWARNING, ui::mrOk, ui::mtWarning, ui::mbOK, ui::IDOK},
        {ui::MB_OKCANCEL | ui::MB_ICONINFORMATION, ui::mrCancel, ui::mtInformation,
         ui::MsgDlgButtons(ui::mbOK) | ui::mbCancel, ui::IDCANCEL},
    };
    for (const Case &c : cases) {
        DialogRecorder dialogs(c.answer);
        EXPECT_EQ(ui::MessageBox(QStringLiteral("Exportação concluída!"),
                                 QStringLiteral(".:: Processo Concluído ::."), c.flags),
                  c.result);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown.first().title, QStringLiteral(".:: Processo Concluído ::."));
        EXPECT_EQ(dialogs.shown.first().type, c.type);
        EXPECT_EQ(dialogs.shown.first().buttons, c.buttons);
    }
}

TEST(Dialogs, ScopedResponderRestoresThePreviousOne)
{
    DialogRecorder outer(ui::mrOk);
    {
        // Takes over until the end of the block, so the first question is answered No and not OK.
        DialogRecorder inner(ui::mrNo);
        EXPECT_EQ(
            ui::MessageDlg(QStringLiteral("a"), ui::mtConfirmation, ui::MsgDlgButtons(ui::mbYes) | ui::mbNo),
            ui::mrNo);
    }
    EXPECT_EQ(ui::MessageDlg(QStringLiteral("b"), ui::mtInformation, ui::mbOK), ui::mrOk);
    // One entry proves two things: the question in the block did not reach the outer recorder, and
    // the one after it did.
    ASSERT_EQ(outer.shown.size(), 1);
    EXPECT_EQ(outer.shown.first().text, QStringLiteral("b"));
}

} // namespace
