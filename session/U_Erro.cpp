/*
 * Shows an exception to the user as a translated message in a frameless modal window. Translate
 * receives the failure and sorts it by its text: accounting failures are recorded in the database
 * and listed in a window of their own, while others go to showOrdinary, which asks the database
 * for the message and opens this window. The accounting path falls back to showOrdinary when
 * recording fails, the list window fails or the list is empty. The technical text is kept beside
 * the displayed message so that the popup menu can copy both.
 */
#include "session/U_Erro.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "session/U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <memory>
#include <stdexcept>

TF_Erro *F_Erro = nullptr;

namespace {

const QString alias = QStringLiteral("Data_Base");
const QString accountingMarker = QStringLiteral("CTB_ONLINE");
const QString crlf = QStringLiteral("\r\n");
const QColor navy(0, 0, 128);

// The blanks at the start of a piece are needed: the pieces are joined without separators, and
// BEGIN would otherwise run into the package name.
const QString recordBlock = QStringLiteral("BEGIN") +
                            QStringLiteral("  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
                            QStringLiteral("END;");
const QString clearBlock =
    QStringLiteral("BEGIN") + QStringLiteral("  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
    QStringLiteral("  DELETE ZELTO_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;");

/// The window's background: white, a navy frame, and a band down the left side that fades from
/// navy to a light steel blue.
QPixmap backgroundPicture()
{
    QPixmap picture(479, 209);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, 209);
    band.setColorAt(0, navy);
    band.setColorAt(1, QColor(176, 196, 222));
    QPainterPath left;
    left.moveTo(0, 0);
    left.lineTo(140, 0);
    left.cubicTo(105, 70, 150, 140, 118, 209);
    left.lineTo(0, 209);
    left.closeSubpath();
    p.fillPath(left, band);
    p.setPen(QPen(QColor(176, 196, 222), 1));
    // The line sits between the symbol, which ends at y = 63 (14 + 49), and the memo, which starts
    // at y = 71; its ends match the memo's, 159 and 159 + 305 = 464.
    p.drawLine(159, 66, 464, 66);
    p.setPen(QPen(navy, 2));
    p.setBrush(Qt::NoBrush);
    // A pen 2 wide is centred on the outline, so an inset of 1 keeps the whole frame inside the
    // picture.
    p.drawRect(QRectF(1, 1, 477, 207));
    return picture;
}

/// The symbol beside the message: a red disc with a white exclamation mark.
QPixmap symbolPicture()
{
    QPixmap picture(48, 49);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 0, 0), 2));
    p.setBrush(QColor(204, 32, 32));
    p.drawEllipse(QRectF(2, 2.5, 44, 44));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Bar, dot and disc share the centre x = 24: 21 + 3, 20.5 + 3.5 and 2 + 22.
    p.drawRoundedRect(QRectF(21, 10, 6, 20), 3, 3);
    p.drawEllipse(QRectF(20.5, 33, 7, 7));
    return picture;
}

void runBlock(const QString &statement)
{
    db::Query query;
    query.setDatabaseName(alias);
    query.SQL().Add(statement);
    query.ExecSQL();
}

QString textOf(const std::exception &e)
{
    // Exception texts built with toStdString are UTF-8, so accents survive the way back.
    return QString::fromUtf8(e.what());
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setCaption(QStringLiteral("Mensagem"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    setFixedSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // Created first so that it lies beneath the other children, which Qt stacks in order of
    // creation.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundPicture());
    // The picture is one row taller than the label (209 against 208); top alignment keeps picture
    // and window coordinates equal and cuts the spare row at the bottom.
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette buttonPalette = SpeedButton1->palette();
    buttonPalette.setColor(QPalette::ButtonText, navy);
    SpeedButton1->setPalette(buttonPalette);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 48, 49);
    Image2->setPixmap(symbolPicture());
    Image2->setAttribute(Qt::WA_TranslucentBackground);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, navy);
    memoPalette.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPalette);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = new QAction(QStringLiteral("Copiar informações técnicas"), this);
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu1->addAction(Copiarinformaestcnicas1);
    PopupMenu1->addAction(Fechar1);
    addAction(Fechar1); // Enter closes the window wherever the focus is

    // For a scroll area the position arrives in viewport coordinates, hence the mapping through
    // the viewport rather than through Memo1 itself.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(pos)); });
    ui::bind(SpeedButton1, &QToolButton::clicked, this, &TF_Erro::SpeedButton1Click);
    ui::bind(Copiarinformaestcnicas1, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
    ui::bind(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; the window is centred only when the program shows it.
    if (!event->spontaneous()) {
        if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    ui::Form::showEvent(event);
}

void TF_Erro::Translate(QObject * /*Sender*/, const std::exception &E)
{
    const QString text = textOf(E);
    // A second accounting failure while the list of the first is on screen is shown as it is.
    if (text.contains(accountingMarker, Qt::CaseSensitive) && !F_ProcessarContabilizacaoInconsistencia) {
        showAccounting(text);
        return;
    }
    showOrdinary(text, text);
}

QString TF_Erro::translation(const QString &text)
{
    // Owned by the window, and freed also when the statement fails.
    std::unique_ptr<db::Query> query(new db::Query(this));
    query->setDatabaseName(alias);
    query->SQL().Add(QStringLiteral("select zelto.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    query->ParamByName(QStringLiteral("1")).setAsString(text);
    query->Open();
    return query->FieldByName(QStringLiteral("mensagem")).AsString();
}

void TF_Erro::showOrdinary(const QString &text, const QString &technical)
{
    QString message;
    QString technicalText = technical;
    try {
        message = translation(text);
    } catch (const std::exception &failure) {
        // Most likely the database itself is what failed: the failure's own text is all there is.
        message = text;
        technicalText += crlf + textOf(failure);
    }
    // An empty window tells the user nothing.
    if (message.trimmed().isEmpty())
        message = text;

    // Tested before the fields below are written, so the message on screen and its technical text
    // stay a matching pair.
    if (IsModal() || isVisible()) {
        // A failure inside this window's own loop: the window is busy with the first one.
        ui::Application::instance()->ShowException(std::runtime_error(message.toStdString()));
        return;
    }
    sMensagemTecnica = technicalText;
    Memo1->setPlainText(message);
    ShowModal();
}

// Runs in the order record, list, clear, report. Once recording has succeeded, the clear step runs
// whether the list was shown, was empty or failed, and a final message comes only after it.
void TF_Erro::showAccounting(const QString &text)
{
    try {
        runBlock(recordBlock);
    } catch (const std::exception &failure) {
        // Nothing was recorded, so there is nothing to list or clear: the original failure is shown.
        showOrdinary(text, text + crlf + textOf(failure));
        return;
    }

    bool listed = false;
    QString windowFailure;
    bool windowFailed = false;
    try {
        F_ProcessarContabilizacaoInconsistencia =
            ui::Application::instance()->CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
        // Closing first makes Open run the query again if creating the window had already opened
        // it, so the rows just recorded are found.
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->Close();
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->Open();
        if (!F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->IsEmpty()) {
            F_ProcessarContabilizacaoInconsistencia->ShowModal();
            listed = true;
        }
    } catch (const ui::EAbort &) {
        // EAbort counts as handled, so no further message follows. Its handler stands before the
        // general one, which reports a window failure.
        listed = true;
    } catch (const std::exception &failure) {
        windowFailed = true;
        windowFailure = textOf(failure);
    }

    if (TF_ProcessarContabilizacaoInconsistencia *window = F_ProcessarContabilizacaoInconsistencia) {
        // Reset before the clear step, which can throw: Translate tests this pointer, and a stale
        // one would send later accounting failures down the ordinary path. It is still null here
        // when CreateForm failed.
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        window->Release();
    }
    runBlock(clearBlock);

    // The window's own failure becomes the message, and the original text follows it in the
    // technical part.
    if (windowFailed)
        showOrdinary(windowFailure, windowFailure + crlf + text);
    else if (!listed)
        // Nothing recorded: the failed action must not look done.
        showOrdinary(text, text);
}

// Shared by the OK button and the Fechar1 action, so a click and the Enter key give the same modal
// result.
void TF_Erro::SpeedButton1Click(QObject * /*Sender*/)
{
    setModalResult(ui::mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject * /*Sender*/)
{
    // Each entry, the empty separator included, gets a CR LF, so the copied text is two headings,
    // each followed by its own text, with a blank line between the parts.
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString &line : lines)
        text += line + crlf;
    QGuiApplication::clipboard()->setText(text);
}
