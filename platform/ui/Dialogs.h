#pragma once
// Message dialogs of the platform, all shown through one service with a test seam.

#include <QFlags>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ui {

enum class MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum MsgDlgType;

enum MsgDlgBtn {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
};
Q_DECLARE_FLAGS(MsgDlgButtons, MsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgDlgButtons)

/// Results of modal windows and dialogs.
enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

/// Symbols of MessageBox (the flags of the Windows call it stands for).
enum MessageBoxFlag {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
/// Results of MessageBox.
enum MessageBoxResult { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

/// The captions the dialogs show: one per dialog kind (title) and one per button.
struct DialogCaptions
{
    QString warning = QStringLiteral("Warning");
    QString error = QStringLiteral("Error");
    QString information = QStringLiteral("Information");
    QString confirmation = QStringLiteral("Confirm");
    QString yes = QStringLiteral("&Yes");
    QString no = QStringLiteral("&No");
    QString ok = QStringLiteral("OK");
    QString cancel = QStringLiteral("Cancel");
    QString abort = QStringLiteral("&Abort");
    QString retry = QStringLiteral("&Retry");
    QString ignore = QStringLiteral("&Ignore");
    QString all = QStringLiteral("&All");
    QString noToAll = QStringLiteral("N&o to All");
    QString yesToAll = QStringLiteral("Yes to &All");
    QString help = QStringLiteral("&Help");
};

/// Everything about one dialog about to be shown.
struct DialogRequest
{
    QString title;
    QString text;
    MsgDlgType type = mtInformation;
    MsgDlgButtons buttons;
    /// Captions of the buttons, in the order shown.
    QStringList buttonCaptions;
};

/// Shows a dialog and returns its ModalResult. Tests install one to record and answer dialogs.
using DialogResponder = std::function<int(const DialogRequest &)>;

/// The dialog service: captions in use and who answers the dialogs.
class DialogService
{
public:
    static DialogCaptions &captions();
    /// Replaces the responder; an empty one restores the real message boxes. Returns the old one.
    static DialogResponder setResponder(DialogResponder responder);
    /// Shows the request (through the responder when one is installed).
    static int show(const DialogRequest &request);
};

/// Installs a responder for a scope and restores the previous one at its end.
class ScopedDialogResponder
{
public:
    explicit ScopedDialogResponder(DialogResponder responder);
    ~ScopedDialogResponder();
    ScopedDialogResponder(const ScopedDialogResponder &) = delete;
    ScopedDialogResponder &operator=(const ScopedDialogResponder &) = delete;

private:
    DialogResponder m_previous;
};

/// A message dialog titled after its kind, with the given buttons; returns the ModalResult.
int MessageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons, int helpContext = 0);
/// A message box with its own title; `flags` combine the buttons and the symbol (MB_*); returns
/// IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(const QString &text, const QString &title, int flags);
/// An information box with the application's title and one OK button.
void ShowMessage(const QString &text);

} // namespace ui
