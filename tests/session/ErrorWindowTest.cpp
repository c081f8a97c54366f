// The error window: the suite's message for a failure, the technical text, closing and copying.

#include "ErrorWindowFixture.h"
#include "forms/C_Form5.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

using ErrorWindow = ErrorWindowFixture;

// Each test makes a failure inside ui::dispatch, which stays blocked while a modal window is up. A
// ModalResponder created beforehand polls by timer, reads that window from inside its loop and
// closes it, leaving what it read in variables captured by reference. The checks run once dispatch
// has returned. The table-driven test goes through reader() and this record; the other tests write
// their own responders for clicks, the pop-up menu, a second window and a nested failure.
struct Seen
{
    int errorWindowShown = 0;
    QString memo, technical, clipboard;
    bool scrolls = false;
    int listedRows = -1;
};

/// Reads whichever window the failure brought up and closes it as a user does.
ModalResponder reader(Seen &seen)
{
    // Returned as a temporary, so it is built directly in the caller's variable; the responder's
    // timer holds its address, and a move would leave that address stale. `seen` is held by
    // reference and has to outlive the responder.
    return ModalResponder([&seen](QWidget *w) {
        if (w == F_Erro) {
            ++seen.errorWindowShown;
            seen.memo = F_Erro->Memo1->toPlainText();
            seen.technical = F_Erro->MensagemTecnica();
            // A scroll bar's maximum rises above 0 only when the text is taller than the view, so
            // this has to be read while the window is laid out and showing.
            seen.scrolls = F_Erro->Memo1->verticalScrollBar()->maximum() > 0;
            if (seen.memo == QStringLiteral("Registro já cadastrado."))
                ErrorWindowFixture::keepForReview(w, QStringLiteral("erro.png"));
            // Fires the menu's action directly; the route through a right click on the memo has
            // its own test below.
            F_Erro->Copiarinformaestcnicas1->trigger();
            seen.clipboard = QGuiApplication::clipboard()->text();
            QTest::keyClick(w, Qt::Key_Return);
        } else if (auto *list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w)) {
            // Read before Escape, because the list window does not outlive its closing. A count of
            // 0 would mean an empty list, while the initial -1 means that no list appeared.
            seen.listedRows = list->Q_Inconsistencia->RecordCount();
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
}

TEST_F(ErrorWindow, TranslateShowsTheSuitesMessageOrListsTheAccountingErrors)
{
    // 15 + 102400 + 4 = 102419 characters, which puts this case alone above the 100000 limit that
    // switches on the scrolling check at the end of the loop.
    const QString big =
        QStringLiteral("Falha no lote: ") + QString(100 * 1024, QLatin1Char('x')) + QStringLiteral(" fim");
    // The inner lambda copies the text: it runs long after the argument of this call is gone.
    auto throwText = [](const QString &text) {
        return [text] { throw std::runtime_error(text.toStdString()); };
    };
    // Wraps a statement as an anonymous block, so the failure comes from the database, with its
    // ORA- prefix, and not from C++ code.
    auto runBlock = [](const QString &body) {
        return [body] { runOnLibraryConnection(QStringLiteral("BEGIN ") + body + QStringLiteral(" END;")); };
    };
    struct Case
    {
        const char *name;
        std::function<void()> fault;
        QString memo;   // what the window shows; empty: the failure's own text
        int listedRows; // -1: the accounting list is not shown
        // When set, the technical text has to hold the original failure, a line break and then the
        // error that stopped the translation.
        bool translationFails = false;
        // Runs after the host's session is attached, so a case can add a translation or take the
        // connection away again.
        std::function<void()> prepare = {};
    };
    // The marker counts anywhere in the text but only in capitals: 'ctb_online lote 7' goes to the
    // error window, without its ORA-20001 prefix, and leaves the accounting rows alone.
    const QList<Case> cases = {
        {"marker at the start", throwText(QStringLiteral("CTB_ONLINE: lote 7 sem conta contábil")), {}, 2},
        {"marker in the middle, raised by the database",
         runBlock(QStringLiteral("raise_application_error(-20001, 'Contabilização CTB_ONLINE lote 7');")),
         {},
         2},
        {"marker in lower case",
         runBlock(QStringLiteral("raise_application_error(-20001, 'ctb_online lote 7');")),
         QStringLiteral("ctb_online lote 7"), -1},
        {"unique key violated",
         [] {
             // Both inserts use code 41 with different names, so it is the repeated code that
             // makes the second one fail.
             runOnLibraryConnection(QStringLiteral(
                 "insert into zelto_fis.empresa (codigo_empresa, razao_social) values (41, 'A')"));
             runOnLibraryConnection(QStringLiteral(
                 "insert into zelto_fis.empresa (codigo_empresa, razao_social) values (41, 'B')"));
         },
         QStringLiteral("Registro já cadastrado."), -1},
        {"application error",
         runBlock(QStringLiteral("raise_application_error(-20015, 'Saldo insuficiente na conta 12');")),
         QStringLiteral("Saldo insuficiente na conta 12"), -1},
        {"unknown text", throwText(QStringLiteral("Arquivo de remessa não encontrado")), {}, -1},
        {"100 KB text", throwText(big), {}, -1},
        {"blank translation",
         [] { throw db::EDatabaseError(QStringLiteral("ORA-04099: falha simulada"), 4099); },
         {},
         -1,
         false,
         [this] {
             // A translation of blanks only counts as none: the memo has to fall back to the
             // failure's own text.
             host->execute(QStringLiteral(
                 "insert into zelto.mensagem_erro (codigo_erro, mensagem) values (4099, '   ')"));
         }},
        {"translation fails: the library's connection is gone",
         throwText(QStringLiteral("Falha ao ler o lote")),
         {},
         -1,
         true,
         [this] {
             // With no handle and a wrong password, looking up a translation cannot log in. The
             // fault itself is a plain C++ exception that needs no connection, so the only
             // database error is the one met while translating.
             module->Database1->setHandle(nullptr);
             module->Database1->Params().Assign(
                 {QStringLiteral("USER NAME=HOST"), QStringLiteral("PASSWORD=errada")});
         }},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one database. Emptying the table before adding two rows makes the expected 2
        // hold for each case, whether the one before cleared its rows or left them.
        host->execute(QStringLiteral("delete zelto_fis.erro_contabilizacao"));
        addAccountingErrors(QStringLiteral("HOST"), 2);
        attachHost();
        if (c.prepare)
            c.prepare();
        QString raised;
        // Notes the text exactly as it was raised before passing the failure on, so the memo and
        // the technical text can be compared with it. It is set again for each case because
        // `raised` belongs to one round of the loop.
        ui::Application::instance()->setOnException([&raised](QObject *sender, const std::exception &e) {
            raised = QString::fromUtf8(e.what());
            F_Erro->Translate(sender, e);
        });
        Seen seen;
        {
            // The inner block ends the responder, and with it the polling, before the results are
            // checked.
            ModalResponder user = reader(seen);
            ui::dispatch(nullptr, c.fault);
            ASSERT_FALSE(user.timedOut());
        }
        ASSERT_FALSE(raised.isEmpty());
        EXPECT_TRUE(defaultBoxes.isEmpty()) << defaultBoxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(seen.listedRows, c.listedRows);
        if (c.listedRows >= 0) {
            // The accounting path shows the list only, and clears the user's errors.
            EXPECT_EQ(seen.errorWindowShown, 0);
            EXPECT_EQ(count(QStringLiteral("zelto_fis.erro_contabilizacao")), 0);
            continue;
        }
        // A failure without the marker must not touch the recorded accounting errors.
        EXPECT_EQ(count(QStringLiteral("zelto_fis.erro_contabilizacao")), 2);
        ASSERT_EQ(seen.errorWindowShown, 1);
        EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);
        // An empty expectation stands for the unchanged text. For an application error the two
        // differ: the memo drops the ORA- prefix that the technical text keeps.
        EXPECT_EQ(seen.memo, c.memo.isEmpty() ? raised : c.memo);
        if (c.translationFails) {
            EXPECT_TRUE(seen.technical.startsWith(raised + QStringLiteral("\r\n")))
                << seen.technical.toStdString();
            // The original text, 'Falha ao ler o lote', holds no ORA-, so a match can only come
            // from the second failure.
            EXPECT_TRUE(seen.technical.contains(QStringLiteral("ORA-"))) << seen.technical.toStdString();
        } else {
            EXPECT_EQ(seen.technical, raised);
        }
        EXPECT_EQ(seen.clipboard, copied(seen.memo, seen.technical));
        if (raised.size() > 100000)
            EXPECT_TRUE(seen.scrolls);
    }
}

TEST_F(ErrorWindow, EnterAndOkCloseTheWindow)
{
    for (const bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "click on &OK" : "Enter");
        ModalResponder user([byMouse](QWidget *w) {
            // The click goes to the native window, so Qt finds the button by position as it does
            // for a real mouse. geometry() is relative to the button's parent, which fits as long
            // as the button sits directly on the window.
            if (byMouse)
                QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {},
                                  F_Erro->SpeedButton1->geometry().center());
            else
                QTest::keyClick(w, Qt::Key_Return);
        });
        ui::dispatch(nullptr, [] { throw std::runtime_error("Falha qualquer"); });
        EXPECT_FALSE(user.timedOut());
        EXPECT_EQ(user.count(), 1);
        EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);
        // Closing only hides the window; the same object serves the next round and the property
        // checks after the loop.
        EXPECT_FALSE(F_Erro->isVisible());
    }
    EXPECT_EQ(F_Erro->SpeedButton1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(F_Erro->size(), QSize(479, 208));
    EXPECT_TRUE(F_Erro->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(F_Erro->Caption(), QStringLiteral("Mensagem"));
}

TEST_F(ErrorWindow, CopyFromTheMemosMenuGivesFiveLines)
{
    // Before any failure the memo and the technical text are empty: still five lines.
    F_Erro->Copiarinformaestcnicas1Click(F_Erro);
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        QStringLiteral("****** Mensagem Exibida ******\r\n\r\n\r\n****** Mensagem Técnica ******\r\n\r\n"));

    QString clipboard;
    ModalResponder user([&clipboard](QWidget *w) {
        const QPoint inMemo = F_Erro->Memo1->geometry().center();
        QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, inMemo);
        QMenu *menu = F_Erro->PopupMenu1;
        // Return is pressed on this path too: dispatch stays blocked until the window closes, and
        // leaving without it would wait for the responder's ten-second limit.
        if (!menu->isVisible()) {
            ADD_FAILURE() << "no pop-up menu on the memo";
            QTest::keyClick(w, Qt::Key_Return);
            return;
        }
        // The menu is a window of its own and actionGeometry() is in its coordinates, so the click
        // is sent to the menu's handle and not to the error window's.
        const QRect item = menu->actionGeometry(F_Erro->Copiarinformaestcnicas1);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, item.center());
        clipboard = QGuiApplication::clipboard()->text();
        QTest::keyClick(w, Qt::Key_Return);
    });
    ui::dispatch(nullptr, [] {
        runOnLibraryConnection(QStringLiteral("BEGIN raise_application_error(-20002, 'Lote fechado'); END;"));
    });
    EXPECT_FALSE(user.timedOut());
    EXPECT_EQ(clipboard, QStringLiteral("****** Mensagem Exibida ******\r\nLote fechado\r\n\r\n"
                                        "****** Mensagem Técnica ******\r\nORA-20002: Lote fechado\r\n"));
}

TEST_F(ErrorWindow, OtherWindowsTakeNoInputWhileItIsShown)
{
    std::unique_ptr<TF_Single_Form5> other(ui::Application::instance()->CreateForm<TF_Single_Form5>());
    other->Show();
    // Worked out once, in the window's own coordinates, so that both clicks below hit the same
    // point.
    const QPoint sair = other->B_Sair->mapTo(other.get(), other->B_Sair->rect().center());
    bool otherVisibleAfterClick = false;
    ModalResponder user([&](QWidget *w) {
        QTest::mouseClick(other->windowHandle(), Qt::LeftButton, {}, sair);
        otherVisibleAfterClick = other->isVisible();
        QTest::keyClick(w, Qt::Key_Return);
    });
    ui::dispatch(nullptr, [] { throw std::runtime_error("Falha qualquer"); });
    EXPECT_EQ(user.count(), 1);
    EXPECT_TRUE(otherVisibleAfterClick);
    // The same click, with the error window gone, reaches the window and closes it.
    QTest::mouseClick(other->windowHandle(), Qt::LeftButton, {}, sair);
    // Shows that the point really is on the button; without it, the check above would also pass
    // for a click that missed.
    EXPECT_FALSE(other->isVisible());
}

TEST_F(ErrorWindow, AFailureWhileItIsShownGoesToTheDefaultBoxTranslated)
{
    ModalResponder user([](QWidget *w) {
        // A handler of the error window's own loop fails.
        ui::dispatch(nullptr, [] {
            runOnLibraryConnection(QStringLiteral(
                "insert into zelto_fis.empresa (codigo_empresa, razao_social) values (7, 'A')"));
            runOnLibraryConnection(QStringLiteral(
                "insert into zelto_fis.empresa (codigo_empresa, razao_social) values (7, 'A')"));
        });
        QTest::keyClick(w, Qt::Key_Return);
    });
    ui::dispatch(nullptr, [] { throw std::runtime_error("Primeira falha"); });
    EXPECT_EQ(user.count(), 1);
    EXPECT_EQ(defaultBoxes, QStringList{QStringLiteral("Registro já cadastrado.")});
    // The window kept the first failure.
    EXPECT_EQ(F_Erro->Memo1->toPlainText(), QStringLiteral("Primeira falha"));
    EXPECT_EQ(F_Erro->MensagemTecnica(), QStringLiteral("Primeira falha"));
}

} // namespace
