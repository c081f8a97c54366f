// Drill-down from the report's amounts, on the small demo data: every amount found through the
// viewer's hit test has a movement list whose total is the amount to the cent (at two zoom levels);
// the preview opens the list from a double click, from Enter on the keyboard cursor and from its
// pop-up menu, driven by real events offscreen.

#include "ReadXlsx.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/lang/Dispatcher.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui_db/DBGrid.h"
#include "reports/RFluxoCaixaDrillDown.h"
#include "reports/RFluxoCaixaReport.h"
#include "reports/U_MovimentosValor.h"
#include "session/U_Datamodule_Library.h"
#include "suitedb/Database.h"
#include "suitedb/DemoData.h"
#include "suitedb/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

// Compares the amounts printed by the cash-flow report with the movements selected for them, on an
// in-memory demo database. For each test the fixture logs in, binds a data module to that session
// and lays out a report. Tests then generate pages into a viewer or the preview, turn a drawn
// item's key into a CashFlowCell and ask the statement functions or the list window for its total.
// Amounts are mostly compared as formatted text. Steps that need a modal window run from timers,
// since the call that opened the window returns only after it closes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using reports::CashFlowCell;

// Gives a computed amount the look of a printed one, so a comparison with a page's text covers the
// sign as well as the digits: the part after the semicolon puts negative amounts in parentheses.
QString money(report::Amount a)
{
    return report::formatAmount(a, QStringLiteral("#,0.00;(#,0.00)"));
}

// Flattens a key into one line of text that serves both as the cache key in walk() and as the name
// of the amount in failure messages.
QString keyText(const report::DrawKey &k)
{
    QStringList parts{k.element};
    for (auto it = k.row.begin(); it != k.row.end(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().toString();
    // The prefix keeps a field of firstRow apart from a field of the same name in row; without it
    // two different keys could give the same text and share one cached total.
    for (auto it = k.firstRow.begin(); it != k.firstRow.end(); ++it)
        parts << QStringLiteral("first.") + it.key() + QLatin1Char('=') + it.value().toString();
    return parts.join(QLatin1Char(' '));
}

// The database lives as long as the suite, while session, module and report are made anew for each
// test. A test that changed rows would therefore change what later tests see.
class DrillDownTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        suite = suitedb::Database::createInMemory();
        // The date equals the DataBase that SetUp gives the report, and the report's period ends
        // before it.
        suitedb::loadDemoData(*suite, QStringLiteral("small"), 1, QDate(2026, 12, 31));
        suite->addUser(QStringLiteral("HOST"), QStringLiteral("host-drill"), true);
        // Both passwords set here must match what SetUp uses: the user's in login, the role's in
        // SET ROLE.
        suite->setRolePassword(QStringLiteral("ZELTO_USER"), QStringLiteral("role-drill"));
    }
    static void TearDownTestSuite() { suite.reset(); }

    void SetUp() override
    {
        host = suitedb::Session::login(suite, QStringLiteral("HOST"), QStringLiteral("host-drill"));
        // Role, number settings and company belong to the session, so these three calls are
        // repeated after each login.
        host->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY role-drill"));
        host->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"));
        host->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(1); END;"));
        db::setDefaultDriver(std::make_shared<db::SuiteDbDriver>(suite));
        module = std::make_unique<TDataModule_Library>();
        DataModule_Library = module.get();
        // The module works on the session prepared above, so its queries run with that role and
        // company. TearDown resets the module before the session.
        module->Database1->setHandle(host->handle());
        // Exceptions that reach the application's handler are collected here and fail the test in
        // TearDown. The handler captures this, so TearDown has to remove it before the fixture
        // goes away.
        ui::Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { failures << QString::fromUtf8(e.what()); });

        // 31 days of October and 14 of November make 45 days, which fill three blocks of 15 day
        // columns.
        values.DataInicial = QDateTime(QDate(2026, 10, 1), QTime(0, 0));
        values.DataFinal = QDateTime(QDate(2026, 11, 14), QTime(0, 0));
        values.DataBase = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
        // The report receives the address of values, so that member must outlive rep; TearDown
        // resets rep first.
        rep = std::make_unique<reports::RFluxoCaixaReport>(&values);
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, so
        // its steps must cope with a half-finished set-up.
        ASSERT_TRUE(rep->openRelatorio());
        rep->applyLayout(1, true);
        rep->ppReport()->DeviceType = QStringLiteral("Screen");
    }

    void TearDown() override
    {
        // Goes back through SetUp in reverse: the report before the module, the global pointer
        // cleared before its object is deleted, the session last. The failures are checked after
        // all that, so a failing test still cleans up.
        rep.reset();
        ui::Application::instance()->setOnException({});
        DataModule_Library = nullptr;
        module.reset();
        db::setDefaultDriver(nullptr);
        host.reset();
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    }

    /// The total of the rows behind a cell, as the list window computes it; for "Saldo Final" the
    /// sum of its make-up.
    report::Amount behind(const CashFlowCell &cell) const
    {
        // Built from the same values as the report, so the movements are selected with the
        // parameters the page was printed from.
        const reports::ReportParameters p = reports::statementParameters(values);
        if (cell.level == CashFlowCell::ClosingBalance)
            return reports::explainClosing(cell, p).total;
        return reports::statementTotal(reports::movementStatement(cell, p));
    }

    struct Checked
    {
        // Amounts met per level. Levels with neither movements nor a make-up are counted here too,
        // though their amounts are not compared.
        QMap<CashFlowCell::Level, int> cells;
        QStringList mismatches;
    };

    /// Walks every page of `viewer`: each non-empty keyed text is found through the hit test at
    /// the centre of where it is drawn, and its movements (or make-up) must add up to its text.
    /// `statement` builds the movement list (a faulty one in the seeded-fault case); totals are
    /// kept by key in `cache` so a second walk checks its hits against the same numbers.
    Checked walk(report::TppViewer &viewer, QMap<QString, QString> &cache)
    {
        Checked out;
        for (int page = 1; page <= viewer.PageCount(); ++page) {
            viewer.GotoPage(page);
            for (int item : viewer.keyedItems()) {
                const QString text = viewer.itemText(item);
                if (text.isEmpty())
                    continue;
                viewer.setCursorItem(item); // scrolls it into view
                // Taken after the cursor has moved, because the rectangle is in viewport
                // coordinates and scrolling changes it.
                const QPoint centre = viewer.itemRect(item).center().toPoint();
                EXPECT_TRUE(viewer.viewport()->rect().contains(centre))
                    << "page " << page << " item " << item;
                const int hit = viewer.itemAt(centre);
                EXPECT_EQ(hit, item) << "page " << page << " text " << text.toStdString();
                // The key comes from the item that was hit, not from the one looked for, so a
                // wrong hit also leads to the wrong amount, as it would for a user.
                const report::DrawKey *key = viewer.itemKey(hit);
                if (!key)
                    continue;
                const std::optional<CashFlowCell> cell = reports::cashFlowCell(*key);
                if (!cell) {
                    ADD_FAILURE() << "a keyed text that is no amount: " << keyText(*key).toStdString();
                    continue;
                }
                if (!cell->isMovement() && cell->level != CashFlowCell::ClosingBalance) {
                    ++out.cells[cell->level];
                    continue;
                }
                const QString id = keyText(*key);
                // The total is computed only the first time a key turns up. The walk at the second
                // zoom finds it in the cache, provided the caller passes the same map.
                if (!cache.contains(id))
                    cache.insert(id, money(behind(*cell)));
                ++out.cells[cell->level];
                if (cache.value(id) != text)
                    out.mismatches << QStringLiteral("page %1 %2: printed %3, behind it %4")
                                          .arg(page)
                                          .arg(id, text, cache.value(id));
            }
        }
        return out;
    }

    static inline std::shared_ptr<suitedb::Database> suite;
    std::shared_ptr<suitedb::Session> host;
    std::unique_ptr<TDataModule_Library> module;
    reports::RFluxoCaixaFixedValues values;
    std::unique_ptr<reports::RFluxoCaixaReport> rep;
    QStringList failures;
};

// Zooming moves and resizes the drawn texts but must not change which amounts are found or what
// they add up to.
TEST_F(DrillDownTest, EveryAmountFoundByTheHitTestAddsUpToItsMovementsAtTwoZoomLevels)
{
    report::TppViewer viewer;
    viewer.resize(1000, 700);
    viewer.show();
    // The viewer is attached before the report is generated, and the page count is read only after
    // that.
    viewer.setReport(rep->ppReport());
    rep->ppReport()->PrintToDevices();
    ASSERT_GT(viewer.PageCount(), 1);

    QMap<QString, QString> totals;
    viewer.setZoomSetting(report::zsPageWidth);
    const Checked wide = walk(viewer, totals);
    viewer.setZoomPercentage(150);
    const Checked close = walk(viewer, totals);

    // An empty mismatch list proves little alone, since a walk that finds no amounts has one too.
    // The equal counts and the minimum of one per listed level further down close that gap.
    EXPECT_TRUE(wide.mismatches.isEmpty()) << wide.mismatches.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(close.mismatches.isEmpty()) << close.mismatches.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(wide.cells, close.cells);
    QStringList counts;
    for (auto it = wide.cells.begin(); it != wide.cells.end(); ++it)
        counts << QStringLiteral("level %1: %2").arg(int(it.key())).arg(it.value());
    std::cout << "amounts checked per zoom: " << counts.join(QStringLiteral(", ")).toStdString() << std::endl;
    // Every kind of amount was reached: lines, the three levels of sums, banks and closing balances.
    for (CashFlowCell::Level level :
         {CashFlowCell::Line, CashFlowCell::CommitmentGroup, CashFlowCell::Origin, CashFlowCell::Type,
          CashFlowCell::BankLine, CashFlowCell::BankSummary, CashFlowCell::ClosingBalance})
        EXPECT_GT(wide.cells.value(level), 0) << "level " << int(level);
}

TEST_F(DrillDownTest, AFilterWithoutTheOriginGivesTotalsThatDoNotMatch)
{
    // The check above has teeth: drop the origin from a line's filter and some line's movements
    // no longer add up to what it printed.
    report::TppViewer viewer;
    viewer.resize(1000, 700);
    viewer.show();
    viewer.setReport(rep->ppReport());
    rep->ppReport()->PrintToDevices();
    const reports::ReportParameters p = reports::statementParameters(values);
    int checked = 0, wrong = 0;
    for (int page = 1; page <= viewer.PageCount(); ++page) {
        viewer.GotoPage(page);
        for (int item : viewer.keyedItems()) {
            // The key is dereferenced without a test, which relies on keyedItems() returning only
            // items that have one.
            const std::optional<CashFlowCell> cell = reports::cashFlowCell(*viewer.itemKey(item));
            if (!cell || cell->level != CashFlowCell::Line || viewer.itemText(item).isEmpty())
                continue;
            reports::BoundStatement s = reports::movementStatement(*cell, p);
            QStringList lines = s.sql.split(QLatin1Char('\n'));
            // The condition on the origin must stand on a line of its own in the SQL. If the
            // statement is laid out differently, this count is no longer 1 and the test stops
            // instead of comparing an unchanged filter.
            ASSERT_EQ(lines.removeIf([](const QString &l) { return l.contains(QLatin1String("= :origem")); }),
                      1);
            // The bound value goes with its condition, so that no parameter is left without a
            // place in the SQL.
            s.params.removeIf([](const auto &param) { return param.first == QLatin1String("origem"); });
            s.sql = lines.join(QLatin1Char('\n'));
            ++checked;
            if (money(reports::statementTotal(s)) != viewer.itemText(item))
                ++wrong;
        }
    }
    ASSERT_GT(checked, 0);
    // One wrong total is enough: a line whose other conditions already select a single origin
    // keeps its amount without this one.
    EXPECT_GT(wrong, 0) << "of " << checked << " line amounts";
}

/// Acts on every list window that comes up (from inside its modal loop) and closes it.
class ListWatcher
{
public:
    explicit ListWatcher(std::function<void(TF_MovimentosValor *)> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *w = qobject_cast<TF_MovimentosValor *>(QApplication::activeModalWidget());
            // The timer can fire again while the action or the closing of the same window
            // processes events; m_current, set before the action runs, keeps a window from being
            // handled twice.
            if (!w || !w->isVisible() || w == m_current)
                return;
            m_current = w;
            m_action(w);
            // Ends the list's modal loop, so the click or key press that opened it can return to
            // the test's script.
            w->Close();
        });
        m_timer.start(5);
    }

private:
    std::function<void(TF_MovimentosValor *)> m_action;
    QTimer m_timer;
    // Becomes null when the window is destroyed, so a later list created at the same address is
    // not taken for the one already handled.
    QPointer<TF_MovimentosValor> m_current;
};

// The script opens three lists, from a double click, Enter and the menu; the watcher records each
// one and closes it. Expected texts are noted on the way and compared once Execute has returned.
TEST_F(DrillDownTest, PreviewOpensTheListFromDoubleClickEnterAndPopUpMenu)
{
    struct Opened
    {
        QString header, total;
        report::Amount sum;
        int rows = 0;
    };
    QList<Opened> opened;
    QString clickedText, enterText, menuText;
    // Both start as the opposite of what is expected, so a script that never reaches the menu
    // steps fails the test.
    bool menuEnabledOnAmount = false, menuEnabledOffAmount = true;
    TF_Preview *preview = ui::Application::instance()->CreateForm<TF_Preview>();
    std::unique_ptr<TF_Preview> owned(preview);
    const QByteArray shots = qgetenv("RFC_DRILL_SHOTS");
    int bestShot = 0;

    // The texts, total and row count are copied out here, because the window is closed as soon as
    // this action ends.
    ListWatcher lists([&](TF_MovimentosValor *list) {
        opened << Opened{list->lblDescricao->text(), list->lblTotal->text(), list->Total(),
                         list->Q_Movimentos->RecordCount()};
        if (!shots.isEmpty() && list->Q_Movimentos->RecordCount() > bestShot) {
            // The list over the preview, as a user sees it (the fullest list of the run).
            bestShot = list->Q_Movimentos->RecordCount();
            const QPixmap under = preview->grab();
            const QPixmap over = list->grab();
            const QPoint at(60, 110);
            // Large enough for the preview and for the shifted list with a margin of 20. Over a
            // preview of 1100 x 800, a list of 800 x 700 needs 880 x 830, so the picture becomes
            // 1100 x 830.
            QPixmap screen(under.size().expandedTo(QSize(at.x() + over.width(), at.y() + over.height()) +
                                                   QSize(20, 20)));
            screen.fill(Qt::darkGray);
            QPainter painter(&screen);
            painter.drawPixmap(0, 0, under);
            painter.drawPixmap(at, over);
            painter.end();
            screen.save(QString::fromLocal8Bit(shots) + QStringLiteral("/drill-list-over-preview.png"));
        }
    });

    QTimer script;
    QObject::connect(&script, &QTimer::timeout, [&] {
        // Waits until Execute has shown the preview and made it the active modal window; earlier
        // ticks do nothing.
        if (!preview->Executed || !preview->isVisible() || QApplication::activeModalWidget() != preview)
            return;
        // Stopped before the first step, because the lists opened below run their own event loops,
        // in which another tick could start the script again.
        script.stop();
        report::TppViewer *viewer = preview->ppViewer1;
        QWidget *area = viewer->viewport();
        // The non-empty day amounts of commitments' lines on the first page, and the period total
        // of the first type's sums for the pop-up menu.
        QList<int> line;
        int typeTotal = -1;
        for (int item : viewer->keyedItems()) {
            const auto cell = reports::cashFlowCell(*viewer->itemKey(item));
            // Column 0 is the period total and higher columns are days, so only day amounts are
            // collected here.
            if (cell && cell->level == CashFlowCell::Line && cell->column > 0 &&
                !viewer->itemText(item).isEmpty())
                line << item;
            if (cell && cell->level == CashFlowCell::Type && cell->column == 0 && typeTotal < 0)
                typeTotal = item;
        }
        if (line.size() < 2 || typeTotal < 0) {
            ADD_FAILURE() << "no line amounts on the first page";
            // Without this Execute would not return and the test would hang instead of failing.
            preview->Close();
            return;
        }
        // Double click.
        viewer->setCursorItem(line[0]);
        clickedText = viewer->itemText(line[0]);
        // Returns only after the list has opened and the watcher has closed it, so the next step
        // finds the preview active again.
        QTest::mouseDClick(area, Qt::LeftButton, {}, viewer->itemRect(line[0]).center().toPoint());
        // A click puts the keyboard cursor on an amount; Right moves it to the next amount of the
        // same line; Enter opens that one.
        QTest::mouseClick(area, Qt::LeftButton, {}, viewer->itemRect(line[0]).center().toPoint());
        viewer->setFocus();
        QTest::keyClick(viewer, Qt::Key_Right);
        // The text to expect is read from wherever the cursor landed, not from line[1]; the checks
        // below make sure that this is a different amount, at the same height and further right.
        const int moved = viewer->cursorItem();
        enterText = viewer->itemText(moved);
        EXPECT_NE(moved, line[0]);
        EXPECT_NEAR(viewer->itemRect(moved).center().y(), viewer->itemRect(line[0]).center().y(), 1.0);
        EXPECT_GT(viewer->itemRect(moved).center().x(), viewer->itemRect(line[0]).center().x());
        QTest::keyClick(viewer, Qt::Key_Return);
        // The pop-up menu away from any amount: its item is there but disabled.
        const QPoint empty(2, 2);
        QContextMenuEvent off(QContextMenuEvent::Mouse, empty, area->mapToGlobal(empty));
        QApplication::sendEvent(area, &off);
        // Read while the menu is open, as the item's state depends on the place the menu was asked
        // for. The menu is then closed so the second request starts afresh.
        menuEnabledOffAmount = preview->Movimentosdestevalor1->isEnabled();
        EXPECT_EQ(preview->PopupMenu1->actions().last(), preview->Movimentosdestevalor1);
        preview->PopupMenu1->close();
        // On the amount: the item opens its list.
        viewer->setCursorItem(typeTotal); // scrolled into view
        const QPoint on = viewer->itemRect(typeTotal).center().toPoint();
        menuText = viewer->itemText(typeTotal);
        QContextMenuEvent at(QContextMenuEvent::Mouse, on, area->mapToGlobal(on));
        QApplication::sendEvent(area, &at);
        menuEnabledOnAmount =
            preview->Movimentosdestevalor1->isEnabled() && preview->Movimentosdestevalor1->isVisible();
        // The click below aims at the item's place inside the menu, so the menu has to be on
        // screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview->PopupMenu1, 1000));
        QTest::mouseClick(preview->PopupMenu1, Qt::LeftButton, {},
                          preview->PopupMenu1->actionGeometry(preview->Movimentosdestevalor1).center());
        preview->Close();
    });
    // Started before Execute, which blocks; the ticks are delivered by the preview's own event
    // loop.
    script.start(10);
    preview->resize(1100, 800);
    preview->Execute(rep->ppReport());

    // Catches a step that opened no list or more than one, and guards the indexing below.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_FALSE(menuEnabledOffAmount);
    EXPECT_TRUE(menuEnabledOnAmount);
    // In the order in which the script opened the lists, so that index i pairs each text with its
    // window.
    const QStringList expected{clickedText, enterText, menuText};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(money(opened[i].sum), expected[i]) << opened[i].header.toStdString();
        EXPECT_TRUE(opened[i].total.startsWith(QStringLiteral("Total dos movimentos: ") + expected[i]))
            << opened[i].total.toStdString();
        EXPECT_TRUE(opened[i].header.contains(QStringLiteral("Valor no relatório: ") + expected[i]));
        EXPECT_GT(opened[i].rows, 0);
    }
}

TEST_F(DrillDownTest, ClosingBalanceShowsItsMakeUpAndBankLinesTheirDay)
{
    report::TppViewer viewer;
    viewer.resize(1000, 700);
    viewer.show();
    viewer.setReport(rep->ppReport());
    rep->ppReport()->PrintToDevices();
    viewer.GotoPage(viewer.PageCount());
    // The closing balance found last on the page wins, while the bank line kept is the first one;
    // both come from column 1, the first day of the block.
    int closing = -1, bank = -1;
    for (int item : viewer.keyedItems()) {
        const auto cell = reports::cashFlowCell(*viewer.itemKey(item));
        if (!cell || cell->column != 1 || viewer.itemText(item).isEmpty())
            continue;
        if (cell->level == CashFlowCell::ClosingBalance)
            closing = item;
        if (cell->level == CashFlowCell::BankLine && bank < 0)
            bank = item;
    }
    ASSERT_GE(closing, 0);
    ASSERT_GE(bank, 0);
    const reports::ReportParameters p = reports::statementParameters(values);

    TF_MovimentosValor *list = ui::Application::instance()->CreateForm<TF_MovimentosValor>();
    std::unique_ptr<TF_MovimentosValor> owned(list);
    list->Abre(*reports::cashFlowCell(*viewer.itemKey(closing)), p, viewer.itemText(closing));
    // The window has not been shown, so isVisible() would be false for its children in any case.
    // isHidden() tells whether the grid itself was hidden.
    EXPECT_TRUE(list->DBGrid1->isHidden());
    const QString makeUp = list->lblComposicao->text();
    EXPECT_TRUE(makeUp.startsWith(QStringLiteral("Saldo dos bancos"))) << makeUp.toStdString();
    EXPECT_TRUE(makeUp.contains(QStringLiteral("= Soma"))) << makeUp.toStdString();
    EXPECT_TRUE(makeUp.trimmed().endsWith(viewer.itemText(closing))) << makeUp.toStdString();
    EXPECT_EQ(money(list->Total()), viewer.itemText(closing));
    const QByteArray shots = qgetenv("RFC_DRILL_SHOTS");
    if (!shots.isEmpty()) {
        list->show();
        list->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/drill-saldo-final.png"));
    }

    // A bank line's day: the lines of that account and day; with them the balance at the start of
    // the day becomes the next day's.
    TF_MovimentosValor *lines = ui::Application::instance()->CreateForm<TF_MovimentosValor>();
    std::unique_ptr<TF_MovimentosValor> ownedLines(lines);
    // Copied out because its row is needed again below, to find the same account's amount in
    // column 2, the following day.
    const CashFlowCell day1 = *reports::cashFlowCell(*viewer.itemKey(bank));
    lines->Abre(day1, p, viewer.itemText(bank));
    EXPECT_FALSE(lines->DBGrid1->isHidden());
    int next = -1;
    for (int item : viewer.keyedItems()) {
        const auto cell = reports::cashFlowCell(*viewer.itemKey(item));
        if (cell && cell->level == CashFlowCell::BankLine && cell->column == 2 && cell->row == day1.row)
            next = item;
    }
    ASSERT_GE(next, 0);
    if (!shots.isEmpty()) {
        lines->show();
        lines->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/drill-banco.png"));
    }
    EXPECT_TRUE(lines->lblDescricao->text().contains(viewer.itemText(next)))
        << lines->lblDescricao->text().toStdString();
}

TEST_F(DrillDownTest, CaptionsFollowTheInterfaceLanguage)
{
    lang::Dispatcher *d = module->siLangDispatcher_Main;
    const QStringList list{QStringLiteral("Movimentos deste valor"),
                           QStringLiteral("Movimientos de este valor"),
                           QStringLiteral("Movements behind this amount")};
    const QStringList amount{QStringLiteral("Valor no relatório: 1,00"),
                             QStringLiteral("Valor en el informe: 1,00"),
                             QStringLiteral("Amount in the report: 1,00")};
    for (int language = 1; language <= 3; ++language) {
        d->setActiveLanguage(language);
        // Both forms are created after the language is set, so the test covers the captions they
        // come up with, not a switch on an open window.
        std::unique_ptr<TF_Preview> preview(ui::Application::instance()->CreateForm<TF_Preview>());
        EXPECT_EQ(preview->Movimentosdestevalor1->text(), list[language - 1]);
        std::unique_ptr<TF_MovimentosValor> window(
            ui::Application::instance()->CreateForm<TF_MovimentosValor>());
        EXPECT_EQ(window->windowTitle(), list[language - 1]);
        // Put together by hand without a printed page: the level and the type's description are
        // enough for Abre to build its list.
        CashFlowCell cell;
        cell.level = CashFlowCell::Type;
        cell.row.insert(QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Entradas"));
        // The window shows this text as the report's amount whatever the movements add up to, so a
        // fixed 1,00 will do for checking the caption.
        window->Abre(cell, reports::statementParameters(values), QStringLiteral("1,00"));
        EXPECT_TRUE(window->lblDescricao->text().contains(amount[language - 1]))
            << window->lblDescricao->text().toStdString();
    }
    d->setActiveLanguage(1);
}

TEST_F(DrillDownTest, ExportarWritesTheListIntoAWorkbook)
{
    // The inflows of the first block, through "&Exportar" and its dialog, into a workbook read back.
    CashFlowCell cell;
    cell.level = CashFlowCell::Type;
    cell.row.insert(QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Entradas"));
    TF_MovimentosValor *list = ui::Application::instance()->CreateForm<TF_MovimentosValor>();
    std::unique_ptr<TF_MovimentosValor> owned(list);
    list->Abre(cell, reports::statementParameters(values), QString());
    const int rows = list->Q_Movimentos->RecordCount();
    // With a single row, a workbook holding only the first movement would pass as well.
    ASSERT_GT(rows, 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("movimentos.xlsx"));
    QStringList boxes;
    // Answers the message boxes so that none waits for a user, and keeps their texts for the
    // failure message below. It captures the local boxes, so the previous responder is put back
    // before this test can end.
    const ui::DialogResponder previous = ui::DialogService::setResponder([&](const ui::DialogRequest &r) {
        boxes << r.text;
        return int(ui::mrNo); // do not open the workbook
    });
    // The click on B_Exportar runs the export dialog modally, so the dialog is filled in from this
    // timer.
    QTimer dialog;
    QObject::connect(&dialog, &QTimer::timeout, [&] {
        auto *w = qobject_cast<TF_RelatorioExportar *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        // Stopped first, since the export started below may process events and a second tick would
        // start it again.
        dialog.stop();
        w->caminho->setText(path);
        w->cxComboFormaExportar->setCurrentIndex(0);
        QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
        w->Close();
    });
    dialog.start(5);
    list->show();
    QTest::mouseClick(list->B_Exportar, Qt::LeftButton);
    ui::DialogService::setResponder(previous);

    ASSERT_TRUE(QFile::exists(path)) << boxes.join(QLatin1Char('|')).toStdString();
    const QVector<testsupport::XlsxSheet> sheets = testsupport::readXlsx(path);
    ASSERT_FALSE(sheets.isEmpty());
    const testsupport::XlsxSheet &sheet = sheets.first();
    // One heading row and one row for each movement.
    EXPECT_EQ(sheet.rowCount(), rows + 1);
    int valor = -1;
    // The column is found by its heading, so the test does not depend on the order of the columns
    // as long as it is among the first twelve.
    for (int c = 0; c < 12; ++c)
        if (const auto *title = sheet.cell(0, c); title && title->value.toString() == QStringLiteral("Valor"))
            valor = c;
    ASSERT_GE(valor, 0);
    report::Amount sum;
    // The workbook yields doubles, so each is written out with two decimals before it becomes an
    // Amount: a value read as 1234.5599999999999 counts as 1234.56 and the sum stays exact to the
    // cent.
    for (int r = 1; r <= rows; ++r)
        sum += *report::Amount::fromVariant(QString::number(sheet.cell(r, valor)->value.toDouble(), 'f', 2));
    EXPECT_EQ(money(sum), money(list->Total()));
}

} // namespace
