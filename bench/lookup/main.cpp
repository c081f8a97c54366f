// Lookup dialogs on 100,000 rows against a plain baseline measured in the same run: the same
// statements through db::Query, each result copied into a QStandardItemModel shown in a QTableView.
//   first_rows <ratio>  TF_PesquisaGlobal5::Open to the first painted rows, against the baseline's
//                       statement to its first painted rows (goal <= 2)
//   marks <ms>          select all, then invert, in TF_PesquisaGlobal5Report (information)
//   ratio <value>       open, a typed "Contendo" search with Enter, a title click and OK in
//                       TF_PesquisaGlobal5, against the baseline's three statements (goal <= 2)
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/LookupSearch.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui_db/DBGrid.h"
#include "platform/ui_db/PackGrid.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// One table of 100,000 rows serves three measurements, each repeated and reduced to its median.
// The dialogs block inside Open, so each run first queues its user actions with whenShown, and
// these execute in the dialog's own event loop until they set a result or press OK. FirstPaint
// supplies the end time for the opening test, while the other two tests force their painting with
// repaint. The plain side goes through showPlain, which replaces the view's model on each call.
// The same dialog, report and view objects are reused by all their runs.
constexpr int kRows = 100000;
constexpr int kRuns = 3;

// The quoted aliases are part of the test: the search condition and the sort order name the
// columns as "Nome" and "Valor".
const QString statement =
    QStringLiteral("select codigo \"Código\", nome \"Nome\", valor \"Valor\" from zelto_fin.lk_big");

// Runs `fn` once the modal window is shown.
void whenShown(QWidget *window, std::function<void()> fn)
{
    // A zero timer fires when an event loop next runs, which is the one inside Open, so this must
    // be called before Open. The window is the timer's context, so the action is dropped if the
    // window is destroyed first. Callers capture locals by reference, which works because Open
    // returns before those locals go out of scope.
    QTimer::singleShot(0, window, [window, fn] {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        fn();
    });
}

// Records the time of the first paint of `viewport` while its model has rows.
class FirstPaint : public QObject
{
public:
    // The view and the clock are borrowed and must outlive this object, since the destructor still
    // reaches the view's viewport.
    FirstPaint(QAbstractItemView *view, QElapsedTimer *clock) : m_view(view), m_clock(clock)
    {
        view->viewport()->installEventFilter(this);
    }
    ~FirstPaint() override { m_view->viewport()->removeEventFilter(this); }
    qint64 at = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Paints of a view with no model or no rows are let through without being timed, so an
        // empty grid cannot end the measurement early.
        if (event->type() == QEvent::Paint && at < 0 && m_view->model() && m_view->model()->rowCount() > 0) {
            // Measured after the paint: the rows are drawn.
            m_view->viewport()->removeEventFilter(this);
            // Sending the event again makes the viewport draw now. With the filter still installed
            // this call would come back here without end, as the time is not yet set. Returning
            // true afterwards stops a second drawing of the same event.
            QCoreApplication::sendEvent(m_view->viewport(), event);
            at = m_clock->nsecsElapsed();
            m_view->viewport()->installEventFilter(this);
            return true;
        }
        return false;
    }

private:
    QAbstractItemView *m_view;
    QElapsedTimer *m_clock;
};

// The statement becomes a subquery, so a condition or an order added outside it can use the column
// aliases. The two anchor lines give the rewrite functions their places.
QStringList wrapped(const QString &sql)
{
    return {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), lookup::WhereAnchor,
            lookup::OrderAnchor};
}

// The baseline: one statement through db::Query, its rows copied into a QStandardItemModel.
void showPlain(QTableView &view, const QStringList &lines, const QString &value)
{
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Assign(lines);
    // A null value means that the statement has no parameter. An empty but non-null string would
    // still be bound.
    if (!value.isNull())
        q.ParamByName(lookup::ValueParam).setAsString(value);
    q.Open();
    auto *model = new QStandardItemModel(q.RecordCount(), q.FieldCount(), &view);
    for (int c = 0; c < q.FieldCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, q.Fields(c).FieldName());
    for (int r = 0; r < q.RecordCount(); ++r)
        for (int c = 0; c < q.FieldCount(); ++c)
            model->setItem(r, c, new QStandardItem(q.Fields(c).displayTextOf(q.cell(r, c))));
    QAbstractItemModel *old = view.model();
    // The view gets its new model before the old one is deleted, so it is not left pointing at a
    // dead model. The parent set above cleans up just the last one, when the view goes.
    view.setModel(model);
    delete old;
}

// The list is taken by value, so sorting leaves the caller's order alone. Three runs give index 1,
// the middle one; an even count would give the upper of the two middle values, and the list must
// not be empty.
qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto suite = suitedb::Database::createInMemory();
    // Row 7 becomes 'Cliente 7' with valor 8.75 and ativo 0, as each seventh row is inactive.
    suite->executeRaw(
        QStringLiteral("CREATE TABLE zelto_fin.lk_big (codigo NUMBER(9), nome VARCHAR2(60), valor "
                       "NUMBER(15,2), ativo NUMBER(1));"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO zelto_fin.lk_big SELECT i, 'Cliente ' || i, i * 1.25, CASE WHEN i % 7 = "
                       "0 THEN 0 ELSE 1 END FROM n;")
            .arg(kRows));
    suite->addUser(QStringLiteral("BENCH"), QStringLiteral("pw-bench"), true);
    auto session = suitedb::Session::login(suite, QStringLiteral("BENCH"), QStringLiteral("pw-bench"));
    db::Database connection;
    connection.setDriver(std::make_shared<db::SuiteDbDriver>(suite));
    connection.setDatabaseName(QStringLiteral("Data_Base"));
    connection.setHandle(session->handle());

    auto *dialog = ui::Application::instance()->CreateForm<TF_PesquisaGlobal5>();
    QTableView plain;
    plain.resize(540, 438);
    plain.show();

    // first_rows
    QList<qint64> ours, base;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        FirstPaint paint(dialog->DBGrid1, &clock);
        // The action waits inside Open by pumping events until the rows are painted, then sets a
        // modal result so that Open can return.
        whenShown(dialog, [&] {
            while (paint.at < 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            dialog->setModalResult(2);
        });
        clock.start();
        dialog->Open(statement, 1, 2, 3, C_PesquisaGlobal5::pgWordSearch, QString());
        ours << paint.at;

        QElapsedTimer plainClock;
        FirstPaint plainPaint(&plain, &plainClock);
        // The view is already shown and sized, so this clock covers the statement, the copy into
        // the model and the first paint, but not the window's creation.
        plainClock.start();
        showPlain(plain, wrapped(statement), QString());
        while (plainPaint.at < 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        base << plainPaint.at;
    }
    std::printf("first_rows_ms %.1f (baseline %.1f)\n", median(ours) / 1e6, median(base) / 1e6);
    std::printf("first_rows %.3f\n", double(median(ours)) / double(median(base)));

    // marks
    auto *report = ui::Application::instance()->CreateForm<TF_PesquisaGlobal5Report>();
    QList<qint64> marks;
    for (int run = 0; run < kRuns; ++run) {
        report->parametrosPesquisa.Sql =
            QStringLiteral("select 0 SEL, codigo, nome, ativo from zelto_fin.lk_big");
        report->parametrosPesquisa.utilizaMultiplasSelecao = true;
        whenShown(report, [&] {
            // Starting the clock inside the action leaves the report's opening and its statement
            // out of the figure.
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(report->b_SelecionarTodos, Qt::LeftButton);
            QTest::mouseClick(report->b_InverterSelecao, Qt::LeftButton);
            report->cxGrid1->viewport()->repaint();
            marks << clock.nsecsElapsed();
            report->setModalResult(2);
        });
        report->Open();
    }
    std::printf("marks %.1f\n", median(marks) / 1e6);

    // ratio
    QList<qint64> flow, baseFlow, rows;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        // Removes the text typed by the previous run before the clock starts.
        dialog->Word_Search->clear();
        whenShown(dialog, [&] {
            // The whole action runs without going back to the event loop, so each step repaints at
            // once to have its drawing counted.
            dialog->DBGrid1->viewport()->repaint();
            dialog->ComboBox1->setCurrentIndex(1);
            dialog->ComboBox2->setCurrentIndex(2); // "Contendo"
            dialog->Word_Search->setFocus();
            QTest::keyClicks(dialog->Word_Search, "99");
            QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
            dialog->DBGrid1->viewport()->repaint();
            rows << dialog->DBGrid1->model()->rowCount();
            // Index 2 is the "Valor" column. The click comes after the search, so the order
            // applies to the filtered rows.
            dialog->DBGrid1TitleClick(2);
            dialog->DBGrid1->viewport()->repaint();
            QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        });
        clock.start();
        const QVariant chosen = dialog->Open(statement, 1, 2, 3, C_PesquisaGlobal5::pgWordSearch, QString());
        flow << clock.nsecsElapsed();
        // The run counts only if the search and the order really ran and OK chose a row.
        const QStringList ran = dialog->Query->SQL().lines();
        // A run in which the dialog skipped a statement would look fast, so it ends the program
        // with an error and prints no ratio.
        if (chosen.isNull() || !ran.contains(QStringLiteral("ORDER BY \"Valor\"")) ||
            !ran.contains(QStringLiteral("WHERE UPPER(\"Nome\") LIKE :VALOR"))) {
            std::fprintf(stderr, "bench_lookup: the dialog did not run the search and order\n");
            return 1;
        }

        QElapsedTimer plainClock;
        plainClock.start();
        QStringList lines = wrapped(statement);
        showPlain(plain, lines, QString());
        plain.viewport()->repaint();
        db::Strings sql(lines);
        // The edits add up in the same list: the second statement has the condition, and the third
        // has both the condition and the order.
        lookup::rewriteCondition(sql, QStringLiteral("WHERE UPPER(\"Nome\") LIKE :VALOR"));
        // Of the numbers 1 to 100,000, 3,691 contain 99, so this search keeps that many names.
        showPlain(plain, sql.lines(), QStringLiteral("%99%"));
        plain.viewport()->repaint();
        lookup::rewriteOrder(sql, QStringLiteral("Valor"));
        showPlain(plain, sql.lines(), QStringLiteral("%99%"));
        plain.viewport()->repaint();
        baseFlow << plainClock.nsecsElapsed();
    }
    std::printf("flow_ms %.1f (baseline %.1f), %lld rows found\n", median(flow) / 1e6, median(baseFlow) / 1e6,
                rows.value(0));
    std::printf("ratio %.3f\n", double(median(flow)) / double(median(baseFlow)));
    delete report;
    delete dialog;
    // The handle came from the session, so the connection lets go of it while the session still
    // exists.
    connection.setHandle(nullptr);
    return 0;
}
