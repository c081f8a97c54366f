/*
 * Prepares the surroundings for checking how database errors reach the user, and offers helpers to
 * provoke, count and compare them. SetUp attaches the library to the host session, publishes the
 * window through F_Erro and routes application exceptions to its Translate method. Dialog requests
 * are answered with OK and their texts gathered in defaultBoxes. TearDown detaches the responder
 * and the hook before the window goes, and leaves the session until last.
 */
#pragma once
// A host session shared by the library's connection, the error window installed as the hook, and
// the default box recorded instead of shown.

#include "ModalScript.h"
#include "SessionFixture.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "session/U_Erro.h"
#include "session/U_ProcessarContabilizacaoInconsistencia.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

class ErrorWindowFixture : public SessionFixture
{
public:
    void SetUp() override
    {
        SessionFixture::SetUp();
        attachHost();
        window.reset(ui::Application::instance()->CreateForm<TF_Erro>());
        // F_Erro only borrows the window; the unique_ptr owns it.
        F_Erro = window.get();
        // The hook reads F_Erro when an exception arrives, so it must be removed before that
        // pointer is cleared.
        ui::Application::instance()->setOnException(
            [](QObject *sender, const std::exception &e) { F_Erro->Translate(sender, e); });
        // The responder captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        previousResponder = ui::DialogService::setResponder([this](const ui::DialogRequest &r) {
            defaultBoxes << r.text;
            return int(ui::mrOk);
        });
        // The clipboard outlives a single test, so text copied earlier could otherwise satisfy a
        // later check.
        QGuiApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        ui::DialogService::setResponder(previousResponder);
        ui::Application::instance()->setOnException({});
        F_Erro = nullptr;
        window.reset();
        // Lets events still queued after the window's removal run while the session exists.
        ui::Application::instance()->ProcessMessages();
        SessionFixture::TearDown();
    }

    /// Runs a statement on the library's connection, as a window's handler does.
    static void runOnLibraryConnection(const QString &statement)
    {
        db::Query q;
        // The query finds its connection by this name, whereas the other helpers call the host
        // session directly.
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(statement);
        q.ExecSQL();
    }

    // Each row is numbered from 1 and can be told apart by every column but the user: i = 1 gives
    // company 1, 11 March 2024, key 1001, "DOC-1" and "Conta sem saldo 1". A count of zero inserts
    // nothing.
    void addAccountingErrors(const QString &user, int count,
                             const QString &description = QStringLiteral("Conta sem saldo"))
    {
        for (int i = 1; i <= count; ++i)
            host->execute(
                QStringLiteral("insert into zelto_fis.erro_contabilizacao "
                               "(usuario, codigo_empresa, data, chave, especie, documento, descricao_erro) "
                               "values (:u, :e, :d, :c, :s, :doc, :t)"),
                {{QStringLiteral("u"), user},
                 {QStringLiteral("e"), i},
                 {QStringLiteral("d"), QDate(2024, 3, 10).addDays(i)},
                 {QStringLiteral("c"), QString::number(1000 + i)},
                 {QStringLiteral("s"), QStringLiteral("NF-e %1").arg(i)},
                 {QStringLiteral("doc"), QStringLiteral("DOC-%1").arg(i)},
                 {QStringLiteral("t"), QStringLiteral("%1 %2").arg(description).arg(i)}});
    }

    int count(const QString &table, const QString &where = QStringLiteral("1 = 1"))
    {
        // Table and condition are pasted in as text, not bound, so they must be valid SQL. If no
        // row came back, value(0) would supply an empty default and the result would be 0.
        return host->execute(QStringLiteral("select count(*) from %1 where %2").arg(table, where))
            .rows.value(0)
            .value(0)
            .toInt();
    }

    /// Keeps a picture of a window (or a copy of a file) when RFC_SCREENSHOT_DIR names a folder, so
    /// that a person can look at what the test saw.
    static void keepForReview(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("RFC_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name);
    }
    static void keepForReview(const QString &file, const QString &name)
    {
        const QString dir = qEnvironmentVariable("RFC_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
            QFile::remove(dir + QLatin1Char('/') + name);
            QFile::copy(file, dir + QLatin1Char('/') + name);
        }
    }

    /// The five lines the copy command puts on the clipboard.
    static QString copied(const QString &shown, const QString &technical)
    {
        // Line ends are CR LF, including the last one, and a blank line parts the two sections; a
        // comparison with the clipboard must match them exactly.
        return QStringLiteral("****** Mensagem Exibida ******\r\n") + shown +
               QStringLiteral("\r\n\r\n****** Mensagem Técnica ******\r\n") + technical +
               QStringLiteral("\r\n");
    }

    std::unique_ptr<TF_Erro> window;
    ui::DialogResponder previousResponder;
    QStringList defaultBoxes;
};
