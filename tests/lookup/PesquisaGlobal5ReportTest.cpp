// The multi-select report lookup driven offscreen: statements, marks, the active-flag filter,
// the red inactive rows and the faults it mends.
#include "LookupFixture.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui_db/PackGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The constant 0 AS SEL gives each row an unmarked starting value and occupies field 0. With SEL
// in front, ResultField 1 means codigo, the key the multi-selection tests expect back.
const QString marked =
    QStringLiteral("select 0 SEL, codigo, nome, ativo from zelto_fin.lk_cliente order by codigo");

// Each test gets a fresh dialog, but the open calls inside one test share it, so text left in
// Word_Search carries over to the next opening. The steps are handed to whenShown before open is
// called, because Open returns only once the dialog has its result.
class PesquisaGlobal5Report : public LookupFixture
{
public:
    void SetUp() override
    {
        LookupFixture::SetUp();
        dialog = ui::Application::instance()->CreateForm<TF_PesquisaGlobal5Report>();
        // Exceptions raised inside event handlers land in errors, while those thrown by Open
        // itself reach the caller. The handler captures this, so TearDown has to remove it before
        // the fixture goes away.
        ui::Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { errors << QString::fromUtf8(e.what()); });
    }
    void TearDown() override
    {
        ui::Application::instance()->setOnException({});
        delete dialog;
        LookupFixture::TearDown();
    }

    // All four parameters are written on each call because Open puts them back at their defaults.
    // The result has three shapes: no value after Cancel or Esc, an empty list after OK with
    // nothing to return, and otherwise the chosen keys as text.
    std::optional<QStringList> open(const QString &sql, bool multi, int result = 1, QString flag = {})
    {
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        dialog->parametrosPesquisa.ResultField = result;
        dialog->parametrosPesquisa.nomeCampoAtivo = flag;
        return dialog->Open();
    }

    int rows() const { return dialog->cxGrid1->model()->rowCount(); }
    // Rows count in the grid's displayed order here, unlike sel(), which walks the query's own
    // order. After a header sort the same row number can therefore mean different records in the
    // two helpers.
    QString shown(int row, int column) const
    {
        return dialog->cxGrid1->model()->index(row, column).data().toString();
    }
    // Reads the mark field straight from the query's cache, so the result shows what has been
    // stored, not what the grid paints.
    QStringList sel() const
    {
        QStringList values;
        for (int r = 0; r < dialog->Query->RecordCount(); ++r)
            values << dialog->Query->cell(r, 0).toString();
        return values;
    }
    QStringList lines() const { return dialog->Query->SQL().lines(); }
    // The box is cleared first because the dialog keeps its text between openings. Return then
    // runs the search.
    void typeAndEnter(const QString &text)
    {
        dialog->Word_Search->setFocus();
        dialog->Word_Search->clear();
        typeText(dialog->Word_Search, text);
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
    }
    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // grid widget.
    void clickCheck(int row)
    {
        auto *g = dialog->cxGrid1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(row, 0)).center());
    }
    void ok() { QTest::mouseClick(dialog->B_OK, Qt::LeftButton); }

    TF_PesquisaGlobal5Report *dialog = nullptr;
    QStringList errors;
};

TEST_F(PesquisaGlobal5Report, StatementsOfTheActiveFilter)
{
    // The whole caller's statement is a single entry because it contains no line break. The flag
    // condition follows the ORDER BY marker, which is just an SQL comment, so it still extends the
    // WHERE clause. The LIKE condition is there even with an empty box, and it drops code 5, whose
    // name is null.
    const QStringList head{
        "SELECT * FROM (",        marked, ") T", "/* Clausula WHERE */", "WHERE UPPER(\"NOME\") LIKE :VALOR",
        "/* Clausula ORDER BY */"};
    struct Case
    {
        const char *name;
        bool ativos, inativos;
        QString flagLine;
        QStringList codes;
    };
    const Case cases[] = {
        {"active only", true, false, "AND \"ATIVO\" = 1", {"1", "2", "3", "6"}},
        {"inactive only", false, true, "AND \"ATIVO\" = 0", {"4"}},
        {"both", true, true, "", {"1", "2", "3", "4", "6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        whenShown(dialog, [&] {
            // At showing: "Ativos" on, "Inativos" off, the search already run.
            EXPECT_TRUE(dialog->pnlAtivo->isVisible());
            EXPECT_EQ(lines(), head + QStringList{"AND \"ATIVO\" = 1"});
            // Inativos is switched before Ativos so that one box is on at all times. For "inactive
            // only" the state goes from active to both to inactive; the reverse order would pass
            // through neither box and trigger the refusal message.
            if (dialog->chkInativos->isChecked() != c.inativos)
                QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
            if (dialog->chkAtivos->isChecked() != c.ativos)
                QTest::mouseClick(dialog->chkAtivos, Qt::LeftButton);
            if (QString(c.name) != "inactive only") { // a single row closes the dialog
                // With both boxes on, the flag line stays in the statement as an empty string, so
                // the line count does not change.
                EXPECT_EQ(lines(), head + QStringList{c.flagLine});
                QStringList codes;
                for (int r = 0; r < rows(); ++r)
                    codes << shown(r, 1);
                EXPECT_EQ(codes, c.codes);
                ok();
            }
        });
        const auto keys = open(marked, true);
        ASSERT_TRUE(keys.has_value()) << errors.join('\n').toStdString();
        // Code 4 comes back although its row was never marked: a listing of one row closes the
        // dialog with that row's key.
        if (QString(c.name) == "inactive only")
            EXPECT_EQ(*keys, QStringList{"4"});
        EXPECT_EQ(dialog->parametrosPesquisa.Sql, QString()) << "parameters back at their defaults";
    }
    // Neither box: refused with the message, the listing stays.
    QList<ui::DialogRequest> shownDialogs;
    // Answers the message box in place of a user and records it, so the test can check its text
    // and type without blocking.
    ui::ScopedDialogResponder responder([&](const ui::DialogRequest &r) {
        shownDialogs << r;
        return int(ui::mrOk);
    });
    whenShown(dialog, [&] {
        // Ativos alone is on at showing, so this one click would leave neither box checked. The
        // row count taken beforehand shows that the refusal did not rerun the search.
        const int before = rows();
        QTest::mouseClick(dialog->chkAtivos, Qt::LeftButton);
        ASSERT_EQ(shownDialogs.size(), 1);
        EXPECT_EQ(shownDialogs[0].text, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        EXPECT_EQ(shownDialogs[0].type, ui::mtInformation);
        EXPECT_EQ(rows(), before);
        QTest::keyClick(dialog->cxGrid1, Qt::Key_Escape);
    });
    EXPECT_FALSE(open(marked, true).has_value());
}

TEST_F(PesquisaGlobal5Report, MarksStayInTheCacheAndSurviveASortNotASearch)
{
    // The table's content is captured first and compared after OK, which shows that marks never
    // reach the database.
    const QString before = tableText();
    whenShown(dialog, [&] {
        EXPECT_TRUE(dialog->pnlMultiplasSelecao->isVisible());
        // The statement has four fields; leaving out SEL and ATIVO gives CODIGO and NOME.
        EXPECT_EQ(dialog->ComboBox1->count(), 2) << "no SEL and no flag entry";
        EXPECT_EQ(dialog->ComboBox1->currentText(), "NOME");
        EXPECT_EQ(dialog->cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), "");
        clickCheck(1); // mouse on row 2 ("joão pequeno")
        dialog->cxGrid1->setFocus();
        dialog->cxGrid1->setCurrentIndex(dialog->cxGrid1->model()->index(3, 0));
        QTest::keyClick(dialog->cxGrid1->viewport(), Qt::Key_Space); // Space on code 6
        // The active rows are codes 1, 2, 3 and 6, so grid rows 1 and 3 are codes 2 and 6.
        EXPECT_EQ(sel(), (QStringList{"0", "1", "0", "1"}));
        EXPECT_TRUE(dialog->Query->UpdatesPending());
        // Header click on "NOME": marks stay with their rows.
        QHeaderView *h = dialog->cxGrid1->horizontalHeader();
        // Section 2 is NOME. The offset of five pixels puts the click inside that header, clear of
        // its left border.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
        EXPECT_EQ(shown(0, 2), "Ana 100%_total");
        // "Ana 100%_total" is code 6, marked with Space before the sort, so its check must have
        // moved with it to the top row.
        EXPECT_EQ(dialog->cxGrid1->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        // The values are unchanged because the sort reorders the view and not the query's rows.
        EXPECT_EQ(sel(), (QStringList{"0", "1", "0", "1"}));
        // Invert marks exactly the others; select all then invert leaves none.
        QTest::mouseClick(dialog->b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(sel(), (QStringList{"1", "0", "1", "0"}));
        QTest::mouseClick(dialog->b_SelecionarTodos, Qt::LeftButton);
        EXPECT_EQ(sel(), (QStringList{"1", "1", "1", "1"}));
        QTest::mouseClick(dialog->b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(sel(), (QStringList{"0", "0", "0", "0"}));
        // At this point no row is marked. Setting one mark gives the following search something to
        // discard; without it the zeros expected below would prove nothing.
        clickCheck(0);
        // A new search brings the statement's own values back ("A": codes 1, 3 and 6).
        typeAndEnter(QStringLiteral("a"));
        EXPECT_EQ(sel(), (QStringList{"0", "0", "0"}));
        QTest::mouseClick(dialog->b_SelecionarTodos, Qt::LeftButton);
        QTest::mouseClick(dialog->b_DesmarcarTodos, Qt::LeftButton);
        EXPECT_EQ(sel(), (QStringList{"0", "0", "0"}));
        clickCheck(0);
        clickCheck(2);
        ok();
    });
    const auto keys = open(marked, true);
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(*keys, (QStringList{"1", "6"})); // in the statement's row order
    EXPECT_EQ(tableText(), before);
    EXPECT_FALSE(dialog->Query->Active());

    // OK with nothing marked: an empty list; Cancel: no list.
    whenShown(dialog, [&] { ok(); });
    // The comparison is with an optional holding an empty list, so a missing value would fail
    // here. That is how OK without marks is told apart from Cancel.
    EXPECT_EQ(open(marked, true), QStringList());
    whenShown(dialog, [&] { QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton); });
    EXPECT_FALSE(open(marked, true).has_value());
    // Double-click marks the row and gives OK.
    whenShown(dialog, [&] {
        auto *g = dialog->cxGrid1;
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {},
                           g->visualRect(g->model()->index(2, 2)).center());
    });
    // The box kept "a" from the last use: codes 1, 3 and 6 are listed, the third is 6.
    EXPECT_EQ(open(marked, true), QStringList{"6"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5Report, InactiveRowsAreRed)
{
    whenShown(dialog, [&] {
        // Adding the inactive rows gives codes 1, 2, 3, 4 and 6, which puts code 4 at row 3.
        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        ASSERT_EQ(rows(), 5);
        auto *g = dialog->cxGrid1;
        // Row 0 is made current so that the selection colours cover neither the red row 3 nor the
        // plain row 1.
        g->setCurrentIndex(g->model()->index(0, 2));
        const QImage image = g->viewport()->grab().toImage();
        // Counts clearly red pixels in the name cell. The thresholds accept softened glyph edges
        // but reject black text and a white background: (255, 0, 0) counts, (0, 0, 0) and (255,
        // 255, 255) do not.
        auto redPixels = [&](int row) {
            const QRect cell = g->visualRect(g->model()->index(row, 2));
            int count = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.red() > 150 && c.green() < 90 && c.blue() < 90;
                }
            return count;
        };
        EXPECT_GT(redPixels(3), 10) << "code 4 is inactive";
        EXPECT_EQ(redPixels(1), 0);
        EXPECT_EQ(redPixels(0), 0) << "selected row";
        const QRect selected = g->visualRect(g->model()->index(0, 2));
        // The sample sits one pixel inside the left edge to hit the selection background and not a
        // letter.
        EXPECT_EQ(image.pixelColor(selected.left() + 1, selected.center().y()), QColor(10, 36, 106));
        clickCheck(1);
        clickCheck(4);
        keepPicture(dialog, QStringLiteral("F_PesquisaGlobal5Report_marks"));
        ok();
    });
    open(marked, true);
}

TEST_F(PesquisaGlobal5Report, SingleChoiceAndTheMendedFaults)
{
    // The condition compares two different constants, so it is true for each row and serves just
    // to put the word INATIVO into the statement text.
    const QString plain = QStringLiteral(
        "select codigo, nome from zelto_fin.lk_cliente where 'INATIVO' <> 'x' order by codigo");
    // "INATIVO" in the text but no such column: no flag filter, the searches work.
    whenShown(dialog, [&] {
        EXPECT_FALSE(dialog->pnlAtivo->isVisible());
        EXPECT_FALSE(dialog->pnlMultiplasSelecao->isVisible());
        EXPECT_FALSE(dialog->cxGrid1->isColumnHidden(1));
        // In single-choice mode the mark column 0 is hidden and the statement's fields start at
        // grid column 1. Two fields fill columns 1 and 2, so column 3 is hidden as well.
        EXPECT_TRUE(dialog->cxGrid1->isColumnHidden(0));
        EXPECT_TRUE(dialog->cxGrid1->isColumnHidden(3));
        EXPECT_EQ(rows(), 5);
        typeAndEnter(QStringLiteral("JOÃO"));
        EXPECT_EQ(rows(), 2);
        dialog->cxGrid1->setCurrentIndex(dialog->cxGrid1->model()->index(1, 1));
        ok();
    });
    // ResultField 2 is the second field, nome. The chosen grid row 1 is the second of the two
    // hits, code 2.
    EXPECT_EQ(open(plain, false, 2), QStringList{"joão pequeno"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The kept text finds one row at showing: the dialog stays open and shows it.
    whenShown(dialog, [&] {
        EXPECT_EQ(dialog->Word_Search->text(), "JOÃO");
        // The text is set without pressing Return, so no search runs now. Cancelling still keeps
        // it, and the next opening searches with it.
        dialog->Word_Search->setText(QStringLiteral("ωmega"));
        QTest::keyClick(dialog->B_Cancela, Qt::Key_Space);
        QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
    });
    EXPECT_FALSE(open(plain, false).has_value());
    // The flag proves that the steps ran. Had the dialog closed by itself before showing, the
    // checks inside would have been skipped unnoticed.
    bool stayed = false;
    whenShown(dialog, [&] {
        stayed = true;
        EXPECT_EQ(rows(), 1);
        QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
    });
    EXPECT_FALSE(open(plain, false).has_value());
    EXPECT_TRUE(stayed);
    // With an empty box a single row closes the dialog at showing.
    dialog->Word_Search->clear();
    EXPECT_EQ(open(QStringLiteral("select codigo, nome from zelto_fin.lk_cliente where codigo = 3"), false),
              QStringList{"3"});

    // OK on an empty listing: an empty list, not one empty key.
    whenShown(dialog, [&] {
        typeAndEnter(QStringLiteral("zzz"));
        EXPECT_EQ(rows(), 0);
        QTest::mouseClick(dialog->b_SelecionarTodos, Qt::LeftButton); // nothing to do
        ok();
    });
    EXPECT_EQ(open(plain, false), QStringList());
}

TEST_F(PesquisaGlobal5Report, BadInputResetsTheParameters)
{
    // Eleven fields in single-choice mode: beyond grid column 10.
    const QString wide =
        QStringLiteral("select 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k from dual");
    // A try block is used because the message is checked too: it must name the allowed range.
    // Eleven fields shifted by the mark column would need grid columns 1 to 11.
    try {
        open(wide, false);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("0 a 10"), -1) << e.what();
    }
    // Open must clean up on the error path as well: parameters reset, query closed and the wait
    // cursor removed, or the next call would start from leftovers.
    EXPECT_EQ(dialog->parametrosPesquisa.Sql, QString());
    EXPECT_FALSE(dialog->Query->Active());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_ANY_THROW(open(QStringLiteral("select x from nao_existe"), true));
    EXPECT_EQ(dialog->parametrosPesquisa.Sql, QString());
    // The next call works; ten fields in multi-selection mode fit.
    const QString ten =
        QStringLiteral("select 0 SEL, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j from dual");
    whenShown(dialog, [&] { ok(); });
    // In this mode SEL itself takes column 0, so ten fields fill columns 0 to 9. ResultField 1 is
    // field b, which holds 2.
    EXPECT_EQ(open(ten, true, 1), QStringList{"2"}); // one row: its key, marked or not
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
