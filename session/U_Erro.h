#pragma once
// The error window: shows the suite's message for a failure and keeps the raw text for support.

#include "platform/ui/Form.h"

#include <QString>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

/// The library's one error window, installed as the application object's exception hook. An
/// ordinary failure is shown as the database's translation of its text; a failure of the online
/// accounting ("CTB_ONLINE" in its text) lists the recorded inconsistencies instead.
class TF_Erro : public ui::Form
{
    Q_OBJECT

public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    QLabel *Image1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

    /// The exception hook: shows `E` to the user (see the class comment).
    void Translate(QObject *Sender, const std::exception &E);
    /// Closes the window with the result OK.
    void SpeedButton1Click(QObject *Sender);
    /// Puts the shown message and the technical text on the clipboard as five CR LF lines.
    void Copiarinformaestcnicas1Click(QObject *Sender);

    /// The technical text of the last failure shown.
    QString MensagemTecnica() const { return sMensagemTecnica; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showOrdinary(const QString &text, const QString &technical);
    void showAccounting(const QString &text);
    QString translation(const QString &text);

    QString sMensagemTecnica;
};

extern TF_Erro *F_Erro;
