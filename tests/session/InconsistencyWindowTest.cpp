// The accounting path of the error window: recording, listing, printing and clearing the
// inconsistencies of a failed online accounting run, and what happens when a step fails.

#include "ErrorWindowFixture.h"
#include "platform/report/Report.h"
#include "platform/ui_db/PackGrid.h"
#include "suitedb/Database.h"

#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using InconsistencyWindow = ErrorWindowFixture;

// These tests raise an application error carrying the CTB_ONLINE marker on the library's
// connection and follow what becomes of the rows that addAccountingErrors stored beforehand.
// Normally the rows appear in a modal list, which a ModalResponder reads, prints from or closes,
// and the user's rows are gone afterwards. When there is nothing to list or a step breaks, the
// error window has to appear instead. The responder must exist before failAccounting() is called,
// since that call returns only after the modal window has closed.
const QString accountingFailure = QStringLiteral(
    "BEGIN raise_application_error(-20001, 'CTB_ONLINE: lançamentos do lote 12 rejeitados'); END;");

// The exception does not reach the caller: ui::dispatch hands it to the application's handler,
// which opens the window.
void failAccounting()
{
    ui::dispatch(nullptr, [] { ErrorWindowFixture::runOnLibraryConnection(accountingFailure); });
}

// Runs pdftotext with "-" as its output, so the text arrives on standard output. -layout keeps the
// columns side by side, which the check of the heading row relies on. If the program cannot be
// started the result is empty, and the caller has to test for that.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(InconsistencyWindow, ListsTheRecordedErrorsThenClearsThem)
{
    addAccountingErrors(QStringLiteral("HOST"), 3);
    // Another user's rows: they must neither be listed nor be cleared.
    addAccountingErrors(QStringLiteral("OUTRO"), 2);
    // Turns null by itself when the window is destroyed, which is how its release is checked
    // below.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> shown;
    QStringList headers, firstRow;
    QString footer, caption;
    QSize size;
    ModalResponder user([&](QWidget *w) {
        shown = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        // If the error window came up instead, Return closes it, so the test fails on its checks
        // and does not hang.
        if (!shown) {
            QTest::keyClick(w, Qt::Key_Return);
            return;
        }
        ui::TcxGrid *grid = shown->cxGrid1;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            headers << grid->model()->headerData(c, Qt::Horizontal).toString();
            firstRow << grid->model()->index(0, c).data().toString();
        }
        footer = grid->FooterText(0);
        caption = shown->Caption();
        size = shown->size();
        keepForReview(shown, QStringLiteral("inconsistencias.png"));
        // mapTo turns the button's centre into window coordinates, however deeply the button is
        // nested.
        QTest::mouseClick(shown->windowHandle(), Qt::LeftButton, {},
                          shown->B_Sair->mapTo(shown.data(), shown->B_Sair->rect().center()));
    });
    failAccounting();
    ASSERT_FALSE(user.timedOut());
    EXPECT_EQ(user.count(), 1) << "only the list, no error window";
    EXPECT_EQ(caption, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(size, QSize(885, 560));
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"),
                                    QStringLiteral("Chave"), QStringLiteral("Espécie"),
                                    QStringLiteral("Documento"), QStringLiteral("Descrição")}));
    EXPECT_EQ(firstRow.value(0), QStringLiteral("1"));
    EXPECT_EQ(firstRow.value(2), QStringLiteral("1001"));
    EXPECT_EQ(firstRow.value(5), QStringLiteral("Conta sem saldo 1"));
    // Three of the five stored rows: the two of OUTRO are left out.
    EXPECT_EQ(footer, QStringLiteral("Total:3"));

    // Gives pending events, a deferred deletion among them, the chance to run before the window is
    // expected to be gone.
    ui::Application::instance()->ProcessMessages();
    EXPECT_TRUE(shown.isNull()) << "the window is released";
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    // This table has to be empty altogether, while in the next one only HOST's rows disappear.
    EXPECT_EQ(count(QStringLiteral("zelto_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(count(QStringLiteral("zelto_fis.erro_contabilizacao"), QStringLiteral("usuario = 'HOST'")), 0);
    EXPECT_EQ(count(QStringLiteral("zelto_fis.erro_contabilizacao"), QStringLiteral("usuario = 'OUTRO'")), 2);
    EXPECT_TRUE(defaultBoxes.isEmpty());
}

TEST_F(InconsistencyWindow, WhenAStepFailsTheUserStillSeesAMessage)
{
    // The full text with its ORA-20001 prefix. The technical text holds it in each case; the memo
    // shows it without the prefix, or shows a later failure in its place.
    const QString original = QStringLiteral("ORA-20001: CTB_ONLINE: lançamentos do lote 12 rejeitados");
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QString memo;              // what the error window shows
        QString technicalStart;    // the technical text begins with this
        QString technicalContains; // and holds this
        // -1 leaves the count out, for the case in which the table has been renamed and can no
        // longer be queried by its name.
        int hostErrorsLeft;
    };
    const QList<Case> cases = {
        {"nothing recorded", [] {}, QStringLiteral("CTB_ONLINE: lançamentos do lote 12 rejeitados"), original,
         original, 0},
        {"recording fails",
         [this] {
             addAccountingErrors(QStringLiteral("HOST"), 2);
             // With the table gone under its old name, the recording step fails. The memo keeps
             // the accounting message, and the technical text adds the ORA- error after the
             // original.
             database->executeRaw(
                 QStringLiteral("ALTER TABLE zelto_fis.erro_contabilizacao RENAME TO erro_contabilizacao_x"));
         },
         QStringLiteral("CTB_ONLINE: lançamentos do lote 12 rejeitados"), original + QStringLiteral("\r\n"),
         QStringLiteral("ORA-"), -1},
        {"the list window fails",
         [this] {
             addAccountingErrors(QStringLiteral("HOST"), 2);
             host->setCurrentCompany(1);
             // Here the order turns round: the list's own failure, ORA-00942, is translated in the
             // memo and opens the technical text, with the accounting error after it. HOST's rows
             // are already cleared by then, hence the 0.
             database->executeRaw(QStringLiteral("ALTER TABLE zelto_fis.empresa RENAME TO empresa_x"));
         },
         QStringLiteral("Tabela ou visão inexistente."), QStringLiteral("ORA-00942"),
         QStringLiteral("\r\n") + original, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, since the renamed tables would spoil the following ones.
        // The calls pair up with the framework's own SetUp before the body and TearDown after it.
        // The prepare lambdas capture `this`, so they use the new session and database.
        TearDown();
        SetUp();
        c.prepare();
        int listShown = 0;
        QString memo, technical;
        ModalResponder user([&](QWidget *w) {
            if (w == F_Erro) {
                memo = F_Erro->Memo1->toPlainText();
                technical = F_Erro->MensagemTecnica();
            } else {
                ++listShown;
            }
            QTest::keyClick(w, w == F_Erro ? Qt::Key_Return : Qt::Key_Escape);
        });
        failAccounting();
        ASSERT_FALSE(user.timedOut());
        EXPECT_EQ(listShown, 0);
        // Exactly one modal window, and not the list: the failing list must not show up even
        // briefly.
        EXPECT_EQ(user.count(), 1);
        EXPECT_TRUE(defaultBoxes.isEmpty()) << defaultBoxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(memo, c.memo);
        EXPECT_TRUE(technical.startsWith(c.technicalStart)) << technical.toStdString();
        EXPECT_TRUE(technical.contains(c.technicalContains)) << technical.toStdString();
        ui::Application::instance()->ProcessMessages();
        EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
        // Looks through every live widget, so a half-built list window is found even when the
        // global pointer has been reset.
        for (QWidget *w : QApplication::allWidgets())
            EXPECT_EQ(qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w), nullptr);
        if (c.hostErrorsLeft >= 0) {
            EXPECT_EQ(
                count(QStringLiteral("zelto_fis.erro_contabilizacao"), QStringLiteral("usuario = 'HOST'")),
                c.hostErrorsLeft);
        }
    }
}

TEST_F(InconsistencyWindow, PrintsTheListThroughThePrintDialog)
{
    // Enough rows for several pages, one with a description far longer than the grid's column.
    addAccountingErrors(QStringLiteral("HOST"), 90);
    QString longText;
    // Each piece, such as 'parte007 ', is 9 characters long. 44 pieces give 396, still under 400,
    // so a 45th is added: 405, or 404 once trimmed. The running numbers would reveal a piece lost
    // in the middle.
    for (int i = 0; longText.size() < 400; ++i)
        longText += QStringLiteral("parte%1 ").arg(i, 3, 10, QLatin1Char('0'));
    longText = longText.trimmed();
    host->execute(
        QStringLiteral("update zelto_fis.erro_contabilizacao set descricao_erro = :t where chave = '1001'"),
        {{QStringLiteral("t"), longText}});
    // Puts the server one day ahead of the workstation, so the period printed in the heading shows
    // which of the two clocks was used.
    database->setClockOffsetSeconds(86400);
    const QString tomorrow = database->serverNow().date().toString(QStringLiteral("dd/MM/yyyy"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("inconsistencias.pdf"));
    int dialogs = 0;
    // Stands in for the print dialog: it sends the output to a PDF file and returns true so that
    // printing goes ahead.
    report::TppReport::setPrintDialogHook([&](QPrinter &printer, int, bool, int &, int &) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    ModalResponder user([](QWidget *w) {
        auto *list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        if (!list) {
            QTest::keyClick(w, Qt::Key_Return);
            return;
        }
        QTest::mouseClick(list->windowHandle(), Qt::LeftButton, {},
                          list->B_Imprime->mapTo(list, list->B_Imprime->rect().center()));
        // Escape closes the list after the print click; without it failAccounting() would not
        // return.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    failAccounting();
    // The hook is static and refers to this test's local variables, so it is removed before the
    // first ASSERT that could leave the test.
    report::TppReport::setPrintDialogHook({});
    ASSERT_FALSE(user.timedOut());
    EXPECT_EQ(dialogs, 1);

    keepForReview(pdf, QStringLiteral("inconsistencias.pdf"));
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    // pdftotext ends each page with a form feed; skipping empty parts drops the blank piece after
    // the last one.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QString &page = pages[i];
        EXPECT_TRUE(page.contains(QStringLiteral("Relação Inconsistências Contabilização")));
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Empresa:\\s+<Todas>"))));
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Período:\\s+") + tomorrow +
                                                     QStringLiteral(" a ") + tomorrow)));
        EXPECT_TRUE(page.contains(QRegularExpression(
            QStringLiteral("Empresa\\s+Data\\s+Chave\\s+Espécie\\s+Documento\\s+Descrição"))));
        EXPECT_TRUE(page.contains(QStringLiteral("Zelto - Sistemas Corporativos - RB")));
        // With the multiline option `$` matches at the end of a line, so the number has to close
        // its line: on page 1, 'Pag.: 10' would not do.
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Pag\\.:\\s+%1\\s*$").arg(i + 1),
                                                     QRegularExpression::MultilineOption)));
    }
    // The full description, however the memo wrapped it.
    QString words = pages[0];
    // All white space goes, here and in the expected text, so that line breaks put in by wrapping
    // do not matter. Key 1001 is the first row, which is why page one is searched.
    words.remove(QRegularExpression(QStringLiteral("\\s+")));
    QString expected = longText;
    expected.remove(QLatin1Char(' '));
    EXPECT_TRUE(words.contains(expected)) << "description cut";
    // The last of the 90 rows, so the list was printed to its end.
    EXPECT_TRUE(text.contains(QStringLiteral("Conta sem saldo 90")));
}

} // namespace
