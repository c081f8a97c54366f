#pragma once
// A suite database in memory with a small customer table, the shared connection Data_Base on it,
// and helpers to drive a modal dialog from inside its own event loop.

#include "platform/db/Database.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "platform/ui/Form.h"
#include "suitedb/Database.h"
#include "suitedb/Session.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class LookupFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        suite = suitedb::Database::createInMemory();
        // Accented and non-Latin names, nulls, a quote in a name, an amount with decimals, dates
        // and the active flag (row 4 inactive).
        suite->executeRaw(QStringLiteral(R"SQL(
            CREATE TABLE zelto_fin.lk_cliente (codigo NUMBER(5), nome VARCHAR2(60),
                                               valor NUMBER(15,2), dia DATE, ativo NUMBER(1));
            INSERT INTO zelto_fin.lk_cliente VALUES
              (1, 'JOÃO DA SILVA', 1234.5, 45000, 1),
              (2, 'joão pequeno', NULL, 45001, 1),
              (3, 'Maria "Aspas" d''Ávila', 10, NULL, 1),
              (4, 'Ωmega Inativa', 99.99, 45002, 0),
              (5, NULL, 0.5, 45003, 1),
              (6, 'Ana 100%_total', 2000, 45004, 1);
        )SQL"));
        suite->addUser(QStringLiteral("LOOKUP"), QStringLiteral("pw-lookup"), true);
        session = suitedb::Session::login(suite, QStringLiteral("LOOKUP"), QStringLiteral("pw-lookup"));
        connection.setDriver(std::make_shared<db::SuiteDbDriver>(suite));
        connection.setDatabaseName(QStringLiteral("Data_Base"));
        connection.setHandle(session->handle());
    }

    void TearDown() override { connection.setHandle(nullptr); }

    /// The suite's national-language settings (decimal comma, dd/mm/yyyy).
    void brazilianSettings() { session->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;")); }

    QString tableText() const
    {
        const auto r = session->execute(
            QStringLiteral("select codigo || '|' || nome t from zelto_fin.lk_cliente order by codigo"));
        QStringList rows;
        for (const auto &row : r.rows)
            rows << row.value(0).toString();
        return rows.join(QLatin1Char(';'));
    }

    std::shared_ptr<suitedb::Database> suite;
    std::unique_ptr<suitedb::Session> session;
    db::Database connection;
};

/// Types `text` into `w` key by key; letters outside ASCII arrive as key events with their text.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x7f && c.unicode() >= 0x20)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

/// Saves a picture of `window` as `name`.png when RFC_SCREENSHOT_DIR names a folder (for people
/// who want to look at the dialogs; the tests check the pixels themselves).
inline void keepPicture(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("RFC_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

/// Runs `script` once `window` is shown and active (inside its modal loop). A script that leaves
/// the window open is followed by a close (Cancel), so that a failing test cannot hang.
inline void whenShown(QWidget *window, std::function<void()> script)
{
    QTimer::singleShot(0, window, [window, script] {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
            ADD_FAILURE() << "window did not become active";
        script();
        auto *form = qobject_cast<ui::Form *>(window);
        if (form && form->IsModal() && form->ModalResult() == 0)
            form->Close();
    });
}
