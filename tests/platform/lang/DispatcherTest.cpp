/*
 * Checks that one language switch reaches window texts and message dialogs alike. A Window builds
 * a few widgets and a translator holding their texts by language, and the translator takes its
 * language from a Dispatcher. Setting the active language on the dispatcher changes the widgets of
 * the windows registered with it. A window given no dispatcher uses the one set as main, which is
 * static state a test must clear again. The dialog test catches the requests through a responder
 * and compares their titles and button captions.
 */
#include "platform/lang/Dispatcher.h"

#include "platform/lang/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

// gtest finds this by argument-dependent lookup, so it has to stand in the global namespace beside
// QString and not in the unnamed one below.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A window with the toolbar buttons of the report parameter window and its translation table.
struct Window
{
    // A null dispatcher makes the translator use the main one, which must then be set beforehand.
    // The texts are already in the active language when the constructor ends.
    explicit Window(lang::Dispatcher *dispatcher)
    {
        widget.setObjectName(QStringLiteral("F_Print_Form5"));
        visualiza = new QPushButton(QStringLiteral("&Visualiza"), &widget);
        visualiza->setObjectName(QStringLiteral("B_Visualiza"));
        // The button sits one level deeper than the others, so the translator has to search beyond
        // the window's direct children.
        auto *panel = new QWidget(&widget);
        sair = new QPushButton(QStringLiteral("&Sair"), panel);
        sair->setObjectName(QStringLiteral("B_Sair"));
        label = new QLabel(&widget);
        label->setObjectName(QStringLiteral("Label1"));
        translator = new lang::Translator(&widget, dispatcher);
        // The empty name addresses the window itself, and its caption is the window title.
        translator->addCaption(
            {}, {QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")});
        // Written in lower case although the button is B_Visualiza: names must match without
        // regard to case.
        translator->addCaption(
            QStringLiteral("b_visualiza"),
            {QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View")});
        translator->addHint(QStringLiteral("B_Visualiza"), {QStringLiteral("Exibir o relatório em vídeo"),
                                                            QStringLiteral("Vea el informe en video"),
                                                            QStringLiteral("View the report on video")});
        translator->addCaption(QStringLiteral("B_Sair"),
                               {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
        translator->addCaption(QStringLiteral("Label1"), {QStringLiteral("Período")}); // one language only
        // No widget has this name. The entry must be passed over without disturbing the others.
        translator->addCaption(QStringLiteral("Missing"),
                               {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    }
    QWidget widget;
    // The buttons and the label belong to the widget through Qt's parent chain, so these pointers
    // are valid only as long as it lives.
    QPushButton *visualiza;
    QPushButton *sair;
    QLabel *label;
    lang::Translator *translator;
};

TEST(LanguageDispatcher, SwitchingTranslatesEveryRegisteredWindow)
{
    lang::Dispatcher dispatcher;
    EXPECT_EQ(dispatcher.LangNames(), QStringList({QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                                   QStringLiteral("English")}));
    // Languages count from 1, so a new dispatcher starts with Portuguese, the first name in the
    // list.
    EXPECT_EQ(dispatcher.ActiveLanguage(), 1);
    Window first(&dispatcher);
    Window second(&dispatcher);

    struct Case
    {
        // The number asked for, followed by the number expected to be active. 7 and 0 lie outside
        // the three languages; they arrive while 1 is active and must leave 1 active.
        int set;
        int active;
        const char *title;
        const char *visualiza;
        const char *hint;
        const char *sair;
    } cases[] = {
        {3, 3, "Report", "&View", "View the report on video", "E&xit"},
        {2, 2, "Reporte", "&Ver", "Vea el informe en video", "&Salir"},
        {1, 1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Sair"},
        {7, 1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Sair"},
        {0, 1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Sair"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        dispatcher.setActiveLanguage(c.set);
        EXPECT_EQ(dispatcher.ActiveLanguage(), c.active);
        // Both windows hang on the same dispatcher, so a single switch has to change the two of
        // them.
        for (Window *w : {&first, &second}) {
            EXPECT_EQ(w->widget.windowTitle(), QString::fromUtf8(c.title));
            EXPECT_EQ(w->visualiza->text(), QString::fromUtf8(c.visualiza));
            EXPECT_EQ(w->visualiza->toolTip(), QString::fromUtf8(c.hint));
            EXPECT_EQ(w->sair->text(), QString::fromUtf8(c.sair));
            EXPECT_EQ(w->label->text(), QStringLiteral("Período")); // untouched where no text is given
        }
    }
}

TEST(LanguageDispatcher, WindowCreatedLaterStartsInTheActiveLanguageAndGoneWindowsAreForgotten)
{
    lang::Dispatcher dispatcher;
    // The main dispatcher is a plain pointer to this local object. It is cleared at the end of the
    // test so that later tests do not find a dead object.
    lang::Dispatcher::setMain(&dispatcher);
    dispatcher.setActiveLanguage(3);
    {
        Window early(nullptr); // picks the main dispatcher
        EXPECT_EQ(early.translator->dispatcher(), &dispatcher);
        EXPECT_EQ(early.visualiza->text(), QStringLiteral("&View"));
    }
    // Created after the switch to 3, so it must pick up the current language without a new switch.
    Window late(nullptr);
    EXPECT_EQ(late.widget.windowTitle(), QStringLiteral("Report"));
    dispatcher.setActiveLanguage(2); // the destroyed window's translator is not touched
    EXPECT_EQ(late.sair->text(), QStringLiteral("&Salir"));
    lang::Dispatcher::setMain(nullptr);
}

// No window and no main dispatcher are involved: setting the language is enough to change the
// dialog captions. Language 1 expects the English captions, and as it follows 2 it also shows that
// the Spanish ones are replaced again.
TEST(LanguageDispatcher, MessageDialogCaptionsFollowTheLanguage)
{
    lang::Dispatcher dispatcher;
    struct Case
    {
        int language;
        QString warning, error, information, confirmation;
        QStringList buttons; // Yes No OK Cancel Abort Retry Ignore All NoToAll YesToAll Help
    } cases[] = {
        {2,
         QStringLiteral("Advertencia"),
         QStringLiteral("Error"),
         QStringLiteral("Información"),
         QStringLiteral("Confirmar"),
         {"&Sí", "&No", "OK", "Cancelar", "&Abortar", "&Reintente", "&Pasar por alto", "&Todo", "N&o a todo",
          "Sí &a todo", "&Ayudar"}},
        {1,
         QStringLiteral("Warning"),
         QStringLiteral("Error"),
         QStringLiteral("Information"),
         QStringLiteral("Confirm"),
         {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "N&o to All", "Yes to &All",
          "&Help"}},
        {3,
         QStringLiteral("Warning"),
         QStringLiteral("Error"),
         QStringLiteral("Information"),
         QStringLiteral("Confirm"),
         {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "N&o to All", "Yes to &All",
          "&Help"}},
    };
    const ui::MsgDlgButtons all = ui::MsgDlgButtons(ui::mbYes) | ui::mbNo | ui::mbOK | ui::mbCancel |
                                  ui::mbAbort | ui::mbRetry | ui::mbIgnore | ui::mbAll | ui::mbNoToAll |
                                  ui::mbYesToAll | ui::mbHelp;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher.setActiveLanguage(c.language);
        // Declared before the responder, which fills it by reference, so it outlives the
        // responder. The responder answers each dialog with mrOk, so none waits for a user.
        QList<ui::DialogRequest> shown;
        ui::ScopedDialogResponder responder([&](const ui::DialogRequest &r) {
            shown << r;
            return int(ui::mrOk);
        });
        ui::MessageDlg(QStringLiteral("x"), ui::mtWarning, all);
        ui::MessageDlg(QStringLiteral("x"), ui::mtError, ui::mbOK);
        ui::MessageDlg(QStringLiteral("x"), ui::mtInformation, ui::mbOK);
        ui::MessageDlg(QStringLiteral("x"), ui::mtConfirmation, ui::mbOK);
        // Stops the test here if a dialog is missing, as the indexes below would otherwise run
        // past the list.
        ASSERT_EQ(shown.size(), 4);
        EXPECT_EQ(shown[0].title, c.warning);
        EXPECT_EQ(shown[1].title, c.error);
        EXPECT_EQ(shown[2].title, c.information);
        EXPECT_EQ(shown[3].title, c.confirmation);
        EXPECT_EQ(shown[0].buttonCaptions, c.buttons);
    }
}

} // namespace
