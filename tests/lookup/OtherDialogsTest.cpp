// The second single-choice dialog and the older dialog with its title ordering.
#include "LookupFixture.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/DBGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Drives two lookup dialogs and the statement splitter: searching, ordering by title, choosing a
// row and cancelling. A dialog test creates the form, queues a script with whenShown and then
// calls Open, whose modal loop runs the script; the result is checked once Open returns.
// Exceptions that reach the application meanwhile are gathered in errors.
class OtherDialogs : public LookupFixture
{
public:
    void SetUp() override
    {
        LookupFixture::SetUp();
        ui::Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { errors << QString::fromUtf8(e.what()); });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is removed before the fixture goes away.
        ui::Application::instance()->setOnException({});
        LookupFixture::TearDown();
    }
    // Reads the displayed text from the grid's model in its current row order, so it shows the
    // effect of both filter and order.
    static QStringList column(ui::TDBGrid *grid, int c)
    {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->model()->index(r, c).data().toString();
        return values;
    }
    QStringList errors;
};

TEST_F(OtherDialogs, SecondVariantShowsRowidAndStaysOpen)
{
    std::unique_ptr<TF_PesquisaGlobal2> dialog(ui::Application::instance()->CreateForm<TF_PesquisaGlobal2>());
    const QString sql =
        QStringLiteral("select rowid, codigo, nome from zelto_fin.lk_cliente order by codigo");
    // Queued before Open is called, because Open does not return until the dialog closes.
    whenShown(dialog.get(), [&] {
        EXPECT_EQ(QApplication::focusWidget(), dialog->Word_Search);
        EXPECT_EQ(dialog->ComboBox1->count(), 3);
        EXPECT_EQ(dialog->ComboBox1->itemText(0), "ROWID");
        EXPECT_TRUE(dialog->DBGrid1->ColumnVisible(0));
        EXPECT_EQ(dialog->ComboBox2->itemText(0), "Contendo");
        EXPECT_EQ(dialog->ComboBox2->currentText(), "Contendo");
        // Three lines wrap the caller's statement and two are the anchors; the checks below
        // therefore start at index 3.
        EXPECT_EQ(dialog->Query->SQL().lines().size(), 5) << "no order line at opening";
        // Enter in the comparison list searches; one hit does not close; the grid gets the focus.
        dialog->ComboBox1->setCurrentText(QStringLiteral("NOME"));
        // Column and typed text are both raised to upper case, so the small omega finds the row
        // that starts with a capital one.
        dialog->Word_Search->setText(QStringLiteral("ωmega"));
        dialog->ComboBox2->setFocus();
        QTest::keyClick(dialog->ComboBox2, Qt::Key_Return);
        EXPECT_EQ(dialog->Query->SQL().lines().mid(3),
                  (QStringList{"/* Clausula WHERE */", "WHERE UPPER(\"NOME\") LIKE :VALOR",
                               "/* Clausula ORDER BY */"}));
        EXPECT_EQ(dialog->DBGrid1->model()->rowCount(), 1);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialog->DBGrid1);
        // A title click keeps the condition; a later search keeps the order.
        dialog->DBGrid1TitleClick(2);
        dialog->Word_Search->setText(QStringLiteral("a"));
        QTest::mouseClick(dialog->B_Pesquisa, Qt::LeftButton);
        EXPECT_EQ(dialog->Query->SQL().lines().mid(3),
                  (QStringList{"/* Clausula WHERE */", "WHERE UPPER(\"NOME\") LIKE :VALOR",
                               "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
        // The pattern is %A%. It leaves out joão pequeno, whose ã is a different letter, and the
        // row without a name. The order follows character codes, which puts Ω last.
        EXPECT_EQ(column(dialog->DBGrid1, 2), (QStringList{"Ana 100%_total", "JOÃO DA SILVA",
                                                           "Maria \"Aspas\" d'Ávila", "Ωmega Inativa"}));
        dialog->DBGrid1->setFocus();
        dialog->DBGrid1->setCurrentIndex(dialog->DBGrid1->model()->index(0, 1));
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
    });
    // Row 0 was Ana 100%_total when Enter was pressed, so the codigo returned is 6.
    EXPECT_EQ(dialog->Open(sql, 2, 3, 1, C_PesquisaGlobal2::pgWordSearch).toInt(), 6);
    EXPECT_FALSE(dialog->Query->Active());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Both units declare their own style names.
    static_assert(int(C_PesquisaGlobal2::pgSingle) == 0 && int(C_PesquisaGlobal2::pgWordSearch) == 1);
}

TEST(OrderSplit, OnlyTopLevelWholeKeywordsOutsideLiteralsAndComments)
{
    struct Case
    {
        const char *sql;
        int where;
        int orderBy;
    };
    // Positions count from 0, and -1 means not found. In the first case "select a from t " takes
    // 16 characters, so where starts at 16 and order by at 28. In the second, the order by inside
    // the parentheses is skipped. The last shows that a line break may separate ORDER and BY.
    const Case cases[] = {
        {"select a from t where a > 1 order by a", 16, 28},
        {"select * from (select a from t order by a) where a > 1", 43, -1},
        {"select 'where' w, \"order by\" o from t -- where\n/* order by */", -1, -1},
        {"select nowhere, orderly_by from t", -1, -1},
        {"select a from t\nORDER\n  BY a", -1, 16},
    };
    for (const Case &c : cases) {
        const lookup::StatementSplit s = lookup::splitTopLevel(QString::fromUtf8(c.sql));
        EXPECT_EQ(s.where, c.where) << c.sql;
        EXPECT_EQ(s.orderBy, c.orderBy) << c.sql;
    }
}

TEST_F(OtherDialogs, OlderVariantSearchesAndAlternatesTheOrder)
{
    std::unique_ptr<TF_PesquisaGlobal> dialog(ui::Application::instance()->CreateForm<TF_PesquisaGlobal>());
    // The inner order and the outer condition must both survive a title click.
    const QString sql =
        QStringLiteral("select * from (select codigo, nome from zelto_fin.lk_cliente order by codigo) "
                       "where codigo > 1 and upper(nome) like :WordSearch");
    // This dialog takes its statement and options from its members instead of from arguments of
    // Open, so they are set beforehand.
    dialog->Query->SQL().Assign({sql});
    dialog->WordSearch = true;
    dialog->ResultField = 2;
    whenShown(dialog.get(), [&] {
        // Row 1 fails codigo > 1, and row 5 has no name, which LIKE never matches.
        EXPECT_EQ(column(dialog->DBGrid1, 0), (QStringList{"2", "3", "4", "6"}));
        dialog->Word_Search->setText(QStringLiteral("joão"));
        dialog->Word_Search->setFocus();
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
        EXPECT_EQ(dialog->Query->ParamByName(QStringLiteral("WordSearch")).AsString(), "%JOÃO%");
        // Both João rows match the text, but the caller's own condition still leaves out row 1.
        EXPECT_EQ(column(dialog->DBGrid1, 0), QStringList{"2"});
        EXPECT_EQ(QApplication::focusWidget(), dialog->DBGrid1);
        dialog->Word_Search->clear();
        QTest::mouseClick(dialog->RadioIniciado, Qt::LeftButton);
        QTest::mouseClick(dialog->B_Pesquisa, Qt::LeftButton);
        // With "starts with" chosen and nothing typed, just the closing wildcard remains.
        EXPECT_EQ(dialog->Query->ParamByName(QStringLiteral("WordSearch")).AsString(), "%");
        // Ascending, descending, ascending; the caller's condition and parameter kept.
        const QStringList byName[] = {{"6", "3", "2", "4"}, {"4", "2", "3", "6"}, {"6", "3", "2", "4"}};
        for (const QStringList &expected : byName) {
            dialog->OrdenaColuna(dialog->DBGrid1, 1);
            EXPECT_EQ(column(dialog->DBGrid1, 0), expected) << dialog->Query->SQL().joined().toStdString();
        }
        EXPECT_EQ(dialog->Query->ParamByName(QStringLiteral("WordSearch")).AsString(), "%");
        // Another title: that column ascending.
        dialog->OrdenaColuna(dialog->DBGrid1, 0);
        EXPECT_EQ(column(dialog->DBGrid1, 0), (QStringList{"2", "3", "4", "6"}));
        dialog->DBGrid1->setFocus();
        // Row 1 of 2, 3, 4, 6 is codigo 3, the record that the results below come from.
        dialog->DBGrid1->setCurrentIndex(dialog->DBGrid1->model()->index(1, 0));
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
    });
    // ResultField is 2 and counts from 1, so Open returns nome. GetResults counts in the same way,
    // and column 3 throws because the statement has two.
    EXPECT_EQ(dialog->Open().toString(), "Maria \"Aspas\" d'Ávila");
    EXPECT_EQ(dialog->GetResults(1).toInt(), 3);
    EXPECT_ANY_THROW(dialog->GetResults(3));
    EXPECT_FALSE(dialog->Query->Active());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Cancel keeps the last results.
    dialog->Query->SQL().Assign({sql});
    whenShown(dialog.get(), [&] {
        EXPECT_TRUE(dialog->Word_Search->text().isEmpty()) << "emptied at every showing";
        dialog->DBGrid1->setFocus();
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog->Open().isNull());
    // Still the codigo chosen in the first showing, so a caller must look at Open's null result to
    // notice a cancel.
    EXPECT_EQ(dialog->GetResults(1).toInt(), 3);
}

TEST_F(OtherDialogs, OlderVariantPutsARejectedOrderBack)
{
    std::unique_ptr<TF_PesquisaGlobal> dialog(ui::Application::instance()->CreateForm<TF_PesquisaGlobal>());
    const QString sql = QStringLiteral("select codigo, nome from zelto_fin.lk_cliente");
    dialog->Query->SQL().Assign({sql});
    dialog->WordSearch = false;
    QList<ui::DialogRequest> boxes;
    // Declared after boxes, so it is removed before the list that it fills.
    ui::ScopedDialogResponder responder([&](const ui::DialogRequest &r) {
        boxes << r;
        return int(ui::mrOk);
    });
    whenShown(dialog.get(), [&] {
        // With WordSearch off, the search panel is hidden and its action disabled.
        EXPECT_FALSE(dialog->Panel1->isVisible());
        EXPECT_FALSE(dialog->Pesquisar1->isEnabled());
        // The table goes away under the open dialog: the ordered statement fails.
        suite->executeRaw(QStringLiteral("DROP TABLE zelto_fin.lk_cliente;"));
        // Run through dispatch so that an exception leaving OrdenaColuna goes to OnException, and
        // so into errors, as it would after a real click.
        ui::dispatch(dialog->DBGrid1, [&] { dialog->OrdenaColuna(dialog->DBGrid1, 1); });
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, "Erro no filtro!");
        EXPECT_EQ(boxes[0].type, ui::mtError);
        EXPECT_EQ(dialog->Query->SQL().lines(), QStringList{sql}) << "the previous statement is back";
        // Reopening the previous statement fails too: that error goes to the error window.
        EXPECT_EQ(errors.size(), 1);
        // The failure path must also undo any wait cursor, or the pointer would stay busy.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    // The script chooses nothing, so whenShown closes the dialog and Open returns null, as for a
    // cancel.
    EXPECT_TRUE(dialog->Open().isNull());
}

} // namespace
