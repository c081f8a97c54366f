// The single-choice lookup dialog driven by real keys and mouse clicks offscreen.
#include "LookupFixture.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui_db/DBGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using C_PesquisaGlobal5::pgSingle;
using C_PesquisaGlobal5::pgWordSearch;

namespace {

// The quoted aliases keep their case and accents, so the column box and the generated SQL must
// both use exactly "Nome" or "Código". Field numbers passed to Open count from 1: Código, Nome,
// Valor, Data. There is no ORDER BY, so the tests using this statement don't depend on a row order
// of the caller's.
const QString clientes = QStringLiteral(
    "select codigo \"Código\", nome \"Nome\", valor \"Valor\", dia \"Data\" from zelto_fin.lk_cliente");

// One dialog object serves all openings within a test, and errors is never emptied in between. A
// test that provokes an error must therefore expect it to be still in the list at its end.
class PesquisaGlobal5 : public LookupFixture
{
public:
    void SetUp() override
    {
        LookupFixture::SetUp();
        dialog = ui::Application::instance()->CreateForm<TF_PesquisaGlobal5>();
        // Collects what event handlers throw, such as a search rejected by the database, while
        // errors thrown by Open go to its caller. The lambda captures this and is removed in
        // TearDown before the dialog is deleted.
        ui::Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { errors << QString::fromUtf8(e.what()); });
    }
    void TearDown() override
    {
        ui::Application::instance()->setOnException({});
        delete dialog;
        LookupFixture::TearDown();
    }

    QStringList lines() const { return dialog->Query->SQL().lines(); }
    // The marker text separates a statement without the VALOR parameter from one whose value is
    // empty, which would otherwise look alike in a failure message.
    QString bound() const
    {
        const db::Param *p = dialog->Query->FindParam(QStringLiteral("VALOR"));
        return p ? p->AsString() : QStringLiteral("<no parameter>");
    }
    int rows() const { return dialog->DBGrid1->model()->rowCount(); }

    // Old text is removed with real key presses, selecting everything and then pressing Backspace.
    // An empty argument thus leaves the box empty and still runs a search with Return.
    void typeAndEnter(const QString &text)
    {
        dialog->Word_Search->setFocus();
        dialog->Word_Search->selectAll();
        QTest::keyClick(dialog->Word_Search, Qt::Key_Backspace);
        typeText(dialog->Word_Search, text);
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
    }

    // The defaults return Código, search in Nome and preselect the operator "Contendo". A test
    // names just the arguments it varies.
    QVariant open(const QString &sql = clientes, int result = 1, int field = 2, int op = 3,
                  C_PesquisaGlobal5::pgStyle style = pgWordSearch, const QString &order = {})
    {
        return dialog->Open(sql, result, field, op, style, order);
    }

    TF_PesquisaGlobal5 *dialog = nullptr;
    QStringList errors;
};

// These four lines begin each statement the dialog builds, so the part that changes starts at
// index 4.
QStringList head(const QString &sql)
{
    return {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"),
            QStringLiteral("/* Clausula WHERE */")};
}

TEST_F(PesquisaGlobal5, StatementRewrites)
{
    struct Case
    {
        // Each case runs its steps in a newly opened dialog and then compares the complete
        // statement text. A null value means that no parameter is checked, as in "open", where no
        // search has run.
        const char *name;
        std::function<void(PesquisaGlobal5 &)> steps;
        QStringList tail; // lines after the WHERE anchor
        QString value;
    };
    // Builds the steps of one search. The mode is a pointer to member because the table is written
    // without naming a dialog instance. Everything is captured by value, since the returned lambda
    // outlives this call.
    auto search = [](const char *column, const char *op, QRadioButton *TF_PesquisaGlobal5::*mode,
                     const QString &text) {
        return [=](PesquisaGlobal5 &t) {
            t.dialog->ComboBox1->setCurrentText(QString::fromUtf8(column));
            t.dialog->ComboBox2->setCurrentText(QString::fromUtf8(op));
            QTest::mouseClick(t.dialog->*mode, Qt::LeftButton);
            t.typeAndEnter(text);
        };
    };
    const QString order = QStringLiteral("/* Clausula ORDER BY */");
    const QString upperLike = QStringLiteral("WHERE UPPER(\"Nome\") LIKE :VALOR");
    // The expected values show three transformations in turn: outer spaces are trimmed, the case
    // mode is applied, and the operator adds its wildcards. So "joão " becomes "%JOÃO%", "ÁN" in
    // lower case with "Iniciado" becomes "án%", and " 3 " with a comparison becomes plain "3".
    const Case cases[] = {
        {"open", [](PesquisaGlobal5 &) {}, {order}, QString()},
        {"upper contains",
         search("Nome", "Contendo", &TF_PesquisaGlobal5::RadioMaiuscula, "joão "),
         {upperLike, order},
         "%JOÃO%"},
        {"lower starts",
         search("Nome", "Iniciado", &TF_PesquisaGlobal5::RadioMinuscula, "ÁN"),
         {"WHERE LOWER(\"Nome\") LIKE :VALOR", order},
         "án%"},
        {"identical ends",
         search("Nome", "Finalizado", &TF_PesquisaGlobal5::RadioIdentico, "Silva"),
         {"WHERE \"Nome\" LIKE :VALOR", order},
         "%Silva"},
        {"identical comparison",
         search("Código", ">=", &TF_PesquisaGlobal5::RadioIdentico, " 3 "),
         {"WHERE \"Código\" >= :VALOR", order},
         "3"},
        {"two searches keep one condition",
         [&](PesquisaGlobal5 &t) {
             // The second search must replace the first condition, not add to it. The first one
             // uses "a" because it matches several rows; a single hit would close the dialog
             // before the second search.
             search("Nome", "Contendo", &TF_PesquisaGlobal5::RadioMaiuscula, "a")(t);
             search("Nome", "<>", &TF_PesquisaGlobal5::RadioMaiuscula, "x")(t);
         },
         {"WHERE UPPER(\"Nome\") <> :VALOR", order},
         "X"},
        {"search then title click",
         [&](PesquisaGlobal5 &t) {
             search("Nome", "Contendo", &TF_PesquisaGlobal5::RadioMaiuscula, "a")(t);
             // Title clicks count columns from 0, so 2 is "Valor". The order goes after its own
             // marker and leaves the search condition untouched.
             t.dialog->DBGrid1TitleClick(2);
         },
         {upperLike, order, "ORDER BY \"Valor\""},
         "%A%"},
        {"title click then search",
         [&](PesquisaGlobal5 &t) {
             // The second click replaces the first order, and the search that follows must keep
             // it, so just "Nome" remains.
             t.dialog->DBGrid1TitleClick(0);
             t.dialog->DBGrid1TitleClick(1);
             search("Nome", "Contendo", &TF_PesquisaGlobal5::RadioMaiuscula, "a")(t);
         },
         {upperLike, order, "ORDER BY \"Nome\""},
         "%A%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        whenShown(dialog, [&] {
            c.steps(*this);
            EXPECT_EQ(lines(), head(clientes) + c.tail) << errors.join('\n').toStdString();
            // Tests for null and not for empty, so a case could still demand an empty bound value.
            if (!c.value.isNull())
                EXPECT_EQ(bound(), c.value);
            // A single hit would have closed the dialog, so being visible confirms that the steps
            // ended without choosing a row.
            EXPECT_TRUE(dialog->isVisible());
        });
        // No row was chosen, so the result is an invalid QVariant. The query and the wait cursor
        // must be released too, because the next case reuses the dialog.
        EXPECT_FALSE(open().isValid());
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_FALSE(dialog->Query->Active());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(PesquisaGlobal5, OddColumnNamesAndOrderFieldAreQuoted)
{
    // The aliases contain a semicolon and comment signs, which SQL would act on outside quotes.
    // They work as column names only while each generated reference is quoted.
    const QString sql =
        QStringLiteral("select codigo \"Cód; -- x\", nome \"Descrição /* y */\" from zelto_fin.lk_cliente");
    whenShown(dialog, [&] {
        // The order name was passed with a space at each end; it is trimmed before being quoted,
        // otherwise it would not match the alias.
        EXPECT_EQ(lines().last(), "ORDER BY \"Descrição /* y */\"");
        EXPECT_EQ(dialog->DBGrid1->model()->index(0, 1).data().toString(), "Ana 100%_total");
        dialog->ComboBox1->setCurrentIndex(0);
        // Reorders by code. The first row changes from "Ana 100%_total" to code 1, which shows
        // that the quoted name really sorts.
        dialog->DBGrid1TitleClick(0);
        EXPECT_EQ(dialog->DBGrid1->model()->index(0, 0).data().toString(), "1");
        typeAndEnter(QStringLiteral("6"));
    });
    // Codes containing "6": only 6, which the single hit returns.
    EXPECT_EQ(open(sql, 2, 2, 3, pgWordSearch, QStringLiteral(" Descrição /* y */ ")).toString(),
              "Ana 100%_total");
    // The SQL text can still be read after the dialog has closed. Skipping the four fixed lines
    // leaves the condition, the marker and the order.
    EXPECT_EQ(lines().mid(4), (QStringList{"WHERE UPPER(\"Cód; -- x\") LIKE :VALOR",
                                           "/* Clausula ORDER BY */", "ORDER BY \"Cód; -- x\""}));
    // A quote inside an order name is doubled: the name stays one identifier, which the
    // database rejects, and the statement is not extended.
    EXPECT_ANY_THROW(open(sql, 1, 1, 3, pgWordSearch, QStringLiteral("x\" desc, \"y")));
    EXPECT_EQ(lines().last(), "ORDER BY \"x\"\" desc, \"\"y\"");
    EXPECT_EQ(lookup::quotedName(QStringLiteral("a\"b")), "\"a\"\"b\"");
}

TEST_F(PesquisaGlobal5, ChoosingRows)
{
    struct Case
    {
        const char *name;
        std::function<void(PesquisaGlobal5 &)> steps;
        QVariant expected;
    };
    // Moves focus and the current row together: keys act on the focused grid, and the current row
    // decides what is returned.
    auto onGrid = [](PesquisaGlobal5 &t, int row) {
        t.dialog->DBGrid1->setFocus();
        t.dialog->DBGrid1->setCurrentIndex(t.dialog->DBGrid1->model()->index(row, 1));
    };
    // The statement is ordered by codigo and no search has run, so row n holds code n + 1: Enter
    // on row 2 gives 3, and the double-click on row 3 gives 4. The cancelling cases first select a
    // row, where they use the grid, to show that having a current row is not enough to return it.
    const Case cases[] = {
        {"Enter on the grid",
         [&](PesquisaGlobal5 &t) {
             onGrid(t, 2);
             QTest::keyClick(t.dialog->DBGrid1, Qt::Key_Return);
         },
         3},
        {"OK button",
         [&](PesquisaGlobal5 &t) {
             onGrid(t, 1);
             QTest::mouseClick(t.dialog->B_OK, Qt::LeftButton);
         },
         2},
        {"double-click",
         [&](PesquisaGlobal5 &t) {
             auto *g = t.dialog->DBGrid1;
             QTest::mouseDClick(g->viewport(), Qt::LeftButton, {},
                                g->visualRect(g->model()->index(3, 1)).center());
         },
         4},
        {"Esc",
         [&](PesquisaGlobal5 &t) {
             onGrid(t, 1);
             QTest::keyClick(t.dialog->DBGrid1, Qt::Key_Escape);
         },
         QVariant()},
        {"Esc in the search box",
         [&](PesquisaGlobal5 &t) {
             onGrid(t, 1);
             t.dialog->Word_Search->setFocus();
             QTest::keyClick(t.dialog->Word_Search, Qt::Key_Escape);
         },
         QVariant()},
        {"Cancel button", [&](PesquisaGlobal5 &t) { QTest::mouseClick(t.dialog->B_Cancela, Qt::LeftButton); },
         QVariant()},
        {"close box",
         [&](PesquisaGlobal5 &t) {
             onGrid(t, 1);
             t.dialog->close();
         },
         QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        whenShown(dialog, [&] {
            c.steps(*this);
            // Checked inside the steps, while it is still the action under test that must have set
            // the result.
            EXPECT_NE(dialog->ModalResult(), 0) << "the action itself closes the dialog";
        });
        const QVariant v =
            open(QStringLiteral("select codigo, nome from zelto_fin.lk_cliente order by codigo"));
        EXPECT_EQ(v, c.expected);
        // Rules out text but leaves the exact numeric type open, since that depends on the
        // database layer.
        if (c.expected.isValid())
            EXPECT_NE(v.typeId(), QMetaType::QString) << "the number keeps its type";
    }
    // A null value and an empty listing both give Null.
    auto okOnGrid = [&] {
        dialog->DBGrid1->setFocus();
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
        EXPECT_NE(dialog->ModalResult(), 0);
    };
    whenShown(dialog, okOnGrid);
    EXPECT_TRUE(open(QStringLiteral("select nome from zelto_fin.lk_cliente where codigo = 5"), 1).isNull());
    whenShown(dialog, [&] {
        EXPECT_EQ(rows(), 0);
        okOnGrid();
    });
    EXPECT_TRUE(open(QStringLiteral("select nome from zelto_fin.lk_cliente where 1 = 0"), 1).isNull());
    // A date keeps its type.
    whenShown(dialog, okOnGrid);
    EXPECT_EQ(open(QStringLiteral("select dia from zelto_fin.lk_cliente where codigo = 1"), 1).typeId(),
              QMetaType::QDateTime);
}

TEST_F(PesquisaGlobal5, SingleHitRuleAndFocus)
{
    // Two rows: the dialog stays, the first row is current, the focus stays in the box.
    whenShown(dialog, [&] {
        EXPECT_EQ(QApplication::focusWidget(), dialog->Word_Search);
        // The search button follows the text in the box: disabled while it is empty, enabled once
        // something is typed.
        EXPECT_FALSE(dialog->B_Localiza->isEnabled());
        typeAndEnter(QStringLiteral("joão"));
        EXPECT_TRUE(dialog->B_Localiza->isEnabled());
        EXPECT_EQ(rows(), 2); // the Unicode upper case finds both
        keepPicture(dialog, QStringLiteral("F_PesquisaGlobal5_search"));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->DBGrid1->currentIndex().row(), 0);
        EXPECT_EQ(QApplication::focusWidget(), dialog->Word_Search);
        // No row: empty grid, the focus goes to the grid.
        typeAndEnter(QStringLiteral("zzz"));
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(QApplication::focusWidget(), dialog->DBGrid1);
        // F3 with an empty box: "Contendo" lists every row whose column is not null.
        dialog->Word_Search->clear();
        EXPECT_FALSE(dialog->B_Localiza->isEnabled());
        QTest::keyClick(dialog->DBGrid1, Qt::Key_F3);
        // The table has six rows. Code 5 has a null name, and null never satisfies LIKE, not even
        // with bare wildcards, so five remain.
        EXPECT_EQ(rows(), 5);
        // One row: closes with it.
        typeAndEnter(QStringLiteral("ωMEGA"));
    });
    EXPECT_EQ(open().toInt(), 4);

    // "=" with an empty value lists nothing (the empty string is NULL).
    whenShown(dialog, [&] {
        dialog->ComboBox2->setCurrentText(QStringLiteral("="));
        typeAndEnter(QString());
        // No rows is not a single hit, so the dialog stays open here and the later result is null.
        EXPECT_EQ(rows(), 0);
    });
    EXPECT_TRUE(open().isNull());

    // The list-only style hides the panel, disables F3 and puts the focus on the grid.
    whenShown(dialog, [&] {
        EXPECT_EQ(dialog->Tag, 0);
        EXPECT_FALSE(dialog->Panel1->isVisible());
        EXPECT_FALSE(dialog->B_Localiza->isVisible());
        EXPECT_FALSE(dialog->Pesquisar1->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), dialog->DBGrid1);
        QTest::keyClick(dialog->DBGrid1, Qt::Key_F3);
        // Five lines are the four fixed ones and the ORDER BY marker. F3 has added no condition,
        // so no search ran in this style.
        EXPECT_EQ(lines().size(), 5);
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(open(clientes, 1, 2, 3, pgSingle).isNull());
}

TEST_F(PesquisaGlobal5, RowidIsHiddenYetCounted)
{
    // Since rowid is the first field, the result field 1 refers to it and the search field 2 to
    // nome. Hiding the column must not shift these numbers.
    const QString sql =
        QStringLiteral("select rowid, nome, codigo from zelto_fin.lk_cliente order by codigo");
    QVariant expectedRowid;
    whenShown(dialog, [&] {
        EXPECT_FALSE(dialog->DBGrid1->ColumnVisible(0));
        // The box offers NOME and CODIGO but not the hidden rowid, so its entries sit one place
        // before the field numbers.
        EXPECT_EQ(dialog->ComboBox1->count(), 2);
        EXPECT_EQ(dialog->ComboBox1->currentText(), "NOME");
        // Still hidden after the query reopens.
        dialog->DBGrid1TitleClick(2);
        EXPECT_FALSE(dialog->DBGrid1->ColumnVisible(0));
        // A rowid is assigned by the database and can't be written into the test. It is read from
        // the first row after the sort and before Return, because the query is closed once the
        // dialog ends.
        expectedRowid = dialog->Query->cell(0, 0);
        dialog->DBGrid1->setFocus();
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
        EXPECT_NE(dialog->ModalResult(), 0);
    });
    const QVariant rowid = open(sql, 1, 2, 3);
    // Two null values would compare equal, so this check is needed for the next one to mean
    // anything.
    EXPECT_FALSE(rowid.isNull());
    EXPECT_EQ(rowid, expectedRowid);
}

TEST_F(PesquisaGlobal5, BadInput)
{
    // A rejected statement: the error reaches the caller before the window shows.
    bool shown = false;
    // A timer with interval 0 fires whenever events are processed, so it would notice the window
    // even if it appeared briefly. It is declared after shown, which its handler refers to, and is
    // therefore destroyed first.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { shown = shown || dialog->isVisible(); });
    probe.start(0);
    EXPECT_ANY_THROW(open(QStringLiteral("select nada from tabela_inexistente")));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dialog->Query->Active());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // ResultField outside the columns: a clear error naming the limit, before showing.
    try {
        // The statement has four columns, so 5 is just past the end and the message must give the
        // range 1 to 4.
        open(clientes, 5);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("1 a 4"), -1) << e.what();
    }
    EXPECT_FALSE(dialog->Query->Active());
    // The next call works.
    whenShown(dialog, [&] { typeAndEnter(QStringLiteral("pequeno")); });
    EXPECT_EQ(open().toInt(), 2);

    // A rejected search goes to the error window; the dialog stays open, the cursor comes back.
    whenShown(dialog, [&] {
        // With no column selected the search can't succeed. It starts from a key press, so the
        // exception goes to the application handler and adds one entry to errors; Open does not
        // throw.
        dialog->ComboBox1->setCurrentIndex(-1);
        typeAndEnter(QStringLiteral("x"));
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(rows(), 0);
    });
    EXPECT_TRUE(open().isNull());

    // Odd typed text is bound: exact lines, no row matches, the table is unchanged.
    const QString before = tableText();
    // The texts would end a string, a quoted name or a comment if they were pasted into the SQL.
    // Two equal the dialog's own markers, which could mislead a rewrite that looks them up in the
    // statement. The 4000 letters grow to 4002 characters with the wildcards.
    const QString odd[] = {QStringLiteral("'; delete from zelto_fin.lk_cliente; --"),
                           QStringLiteral("\" or 1=1 --"),
                           QStringLiteral("/* x"),
                           QStringLiteral("/* Clausula WHERE */"),
                           QStringLiteral("/* Clausula ORDER BY */"),
                           QString(4000, QLatin1Char('q')),
                           QStringLiteral("Ж日本")};
    for (const QString &text : odd) {
        // Shortens the label so that the entry of 4000 characters does not flood a failure report.
        SCOPED_TRACE(text.left(40).toStdString());
        whenShown(dialog, [&] {
            typeAndEnter(text);
            EXPECT_EQ(lines(), (head(clientes) +
                                QStringList{"WHERE UPPER(\"Nome\") LIKE :VALOR", "/* Clausula ORDER BY */"}));
            // None of the texts has outer spaces, so the expected value needs just the upper case
            // and the two wildcards.
            EXPECT_EQ(bound(), QLatin1Char('%') + text.toUpper() + QLatin1Char('%'));
            EXPECT_EQ(rows(), 0);
        });
        EXPECT_TRUE(open().isNull());
    }
    EXPECT_EQ(tableText(), before);
    // The one entry is left from the search without a column; none of the odd texts may have added
    // another.
    EXPECT_TRUE(errors.size() == 1) << errors.join('\n').toStdString();

    // "%" and "_" keep their pattern meaning.
    whenShown(dialog, [&] { typeAndEnter(QStringLiteral("0%_T")); });
    EXPECT_EQ(open().toInt(), 6);
}

TEST_F(PesquisaGlobal5, AmountsAndDatesWithTheSuiteSettings)
{
    // Set before either opening, because both the amount with its comma and the short date rely on
    // these formats.
    brazilianSettings();
    // An amount typed with the decimal comma finds its row.
    whenShown(dialog, [&] {
        dialog->ComboBox1->setCurrentText(QStringLiteral("Valor"));
        typeAndEnter(QStringLiteral("1234,5"));
    });
    EXPECT_EQ(open().toInt(), 1);
    // A date column compared as text in the short date format.
    whenShown(dialog, [&] {
        dialog->ComboBox1->setCurrentText(QStringLiteral("Data"));
        // "Iniciado" puts the wildcard at the end alone, so the pattern is "15/03/2023%" and the
        // date's text may continue after the day.
        dialog->ComboBox2->setCurrentText(QStringLiteral("Iniciado"));
        typeAndEnter(QStringLiteral("15/03/2023"));
    });
    EXPECT_EQ(open().toInt(), 1);
}

TEST_F(PesquisaGlobal5, OrderOfTheCallersStatementOrdersTheListing)
{
    // No order name is passed, so the dialog adds no ORDER BY of its own and the one inside the
    // wrapped statement decides. All six codes appear, including 5, because no search condition
    // has been applied.
    whenShown(dialog, [&] {
        QStringList names;
        for (int r = 0; r < rows(); ++r)
            names << dialog->DBGrid1->model()->index(r, 0).data().toString();
        EXPECT_EQ(names.join(','), "6,5,4,3,2,1");
    });
    // The statement has one column, so the result and search fields are both 1; the default search
    // field 2 would not exist here.
    open(QStringLiteral("select codigo from zelto_fin.lk_cliente order by codigo desc"), 1, 1, 3);
}

} // namespace
