/*
 * Turns the arguments of the dialog functions into a DialogRequest and sends it through
 * DialogService::show(), which asks the installed responder or, without one, runs a QMessageBox.
 * One button table drives both the caption list and the real buttons, so the two match by
 * position. The captions in use and the responder are static objects shared by all callers.
 * MessageBox() works with a caption set of its own and translates the modal result into an ID*
 * code.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// A static inside the function is built at first use, so the order in which files initialise their
// globals does not matter. The reference lets setResponder() replace the stored function.
DialogResponder &responderSlot()
{
    static DialogResponder responder;
    return responder;
}

struct ButtonInfo
{
    MsgDlgBtn button;
    int result;
    // A pointer to member names the caption field but not the object, so one row serves both the
    // shared captions and MessageBox()'s own set.
    QString DialogCaptions::*caption;
    QMessageBox::ButtonRole role;
};

// Row order is the order of captions in a request, and showBox() relies on it when it takes them
// by position. The role is separate: Qt uses it to place the buttons as the platform expects.
const ButtonInfo kButtons[] = {
    {mbYes, mrYes, &DialogCaptions::yes, QMessageBox::YesRole},
    {mbNo, mrNo, &DialogCaptions::no, QMessageBox::NoRole},
    {mbOK, mrOk, &DialogCaptions::ok, QMessageBox::AcceptRole},
    {mbCancel, mrCancel, &DialogCaptions::cancel, QMessageBox::RejectRole},
    {mbAbort, mrAbort, &DialogCaptions::abort, QMessageBox::RejectRole},
    {mbRetry, mrRetry, &DialogCaptions::retry, QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, &DialogCaptions::ignore, QMessageBox::AcceptRole},
    {mbAll, mrAll, &DialogCaptions::all, QMessageBox::AcceptRole},
    {mbNoToAll, mrNoToAll, &DialogCaptions::noToAll, QMessageBox::NoRole},
    {mbYesToAll, mrYesToAll, &DialogCaptions::yesToAll, QMessageBox::YesRole},
    {mbHelp, mrNone, &DialogCaptions::help, QMessageBox::HelpRole},
};

// Captions follow the table, not the order in which flags are combined: mbOK | mbYes gives "&Yes",
// "OK" with the default captions.
QStringList captionsFor(MsgDlgButtons buttons, const DialogCaptions &captions)
{
    QStringList list;
    for (const ButtonInfo &b : kButtons) {
        if (buttons.testFlag(b.button))
            list << captions.*(b.caption);
    }
    return list;
}

int showBox(const DialogRequest &request)
{
    // With no active window the parent is null and the box stands alone as a top-level window.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title);
    box.setText(request.text);
    switch (request.type) {
    case mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case mtCustom:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // Pairs each button with its modal result, since the return value of exec() does not identify
    // custom buttons in these terms.
    QList<QPair<QAbstractButton *, int>> results;
    int index = 0;
    for (const ButtonInfo &b : kButtons) {
        if (!request.buttons.testFlag(b.button))
            continue;
        // The index counts requested buttons only. With Yes and Cancel requested but one caption
        // supplied, Yes takes it at index 0 and Cancel, at index 1, falls back to the shared
        // captions.
        const QString caption = index < request.buttonCaptions.size()
                                    ? request.buttonCaptions.at(index)
                                    : DialogService::captions().*(b.caption);
        ++index;
        results.append({box.addButton(caption, b.role), b.result});
    }
    // A request without any known button still gets an OK button, so that the user can close the
    // box.
    if (results.isEmpty())
        results.append({box.addButton(DialogService::captions().ok, QMessageBox::AcceptRole), mrOk});
    box.exec();
    for (const auto &[button, result] : results) {
        if (box.clickedButton() == button)
            return result;
    }
    // Reached when the clicked button is none of those added, for example null; a request that
    // offers Cancel then counts as cancelled.
    return request.buttons.testFlag(mbCancel) ? mrCancel : mrNone;
}

} // namespace

DialogCaptions &DialogService::captions()
{
    static DialogCaptions captions;
    return captions;
}

DialogResponder DialogService::setResponder(DialogResponder responder)
{
    // A moved-from std::function has an unspecified state, so the slot must be assigned again
    // before anyone reads it.
    DialogResponder previous = std::move(responderSlot());
    responderSlot() = std::move(responder);
    return previous;
}

int DialogService::show(const DialogRequest &request)
{
    // The responder's number is passed on as it is, without comparing it with the requested
    // buttons.
    if (responderSlot())
        return responderSlot()(request);
    return showBox(request);
}

ScopedDialogResponder::ScopedDialogResponder(DialogResponder responder)
    : m_previous(DialogService::setResponder(std::move(responder)))
{
}

ScopedDialogResponder::~ScopedDialogResponder()
{
    // Each scope puts back what it found, so nested scopes must end in the reverse order of their
    // creation.
    DialogService::setResponder(std::move(m_previous));
}

int MessageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons, int helpContext)
{
    Q_UNUSED(helpContext);
    const DialogCaptions &captions = DialogService::captions();
    DialogRequest request;
    switch (type) {
    case mtWarning:
        request.title = captions.warning;
        break;
    case mtError:
        request.title = captions.error;
        break;
    case mtInformation:
        request.title = captions.information;
        break;
    case mtConfirmation:
        request.title = captions.confirmation;
        break;
    case mtCustom:
        // A custom dialog has no caption for its kind, so the application's title stands in.
        request.title = Application::instance()->Title;
        break;
    }
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.buttonCaptions = captionsFor(buttons, captions);
    return DialogService::show(request);
}

int MessageBox(const QString &text, const QString &title, int flags)
{
    // The system's own box: its button captions are not those of the translated dialogs.
    static const DialogCaptions system;
    DialogRequest request;
    request.title = title;
    request.text = text;
    // The symbol sits in bits 4 to 7 and the buttons in bits 0 to 3: 0x24 splits into 0x20, a
    // question, and 0x04, Yes and No. The whole group is compared because 0x30 contains the bits
    // of both 0x10 and 0x20.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        request.type = mtError;
        break;
    case MB_ICONQUESTION:
        request.type = mtConfirmation;
        break;
    case MB_ICONWARNING:
        request.type = mtWarning;
        break;
    case MB_ICONINFORMATION:
        request.type = mtInformation;
        break;
    default:
        request.type = mtCustom;
        break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        request.buttons = MsgDlgButtons(mbOK) | mbCancel;
        break;
    case MB_YESNOCANCEL:
        request.buttons = MsgDlgButtons(mbYes) | mbNo | mbCancel;
        break;
    case MB_YESNO:
        request.buttons = MsgDlgButtons(mbYes) | mbNo;
        break;
    // MB_OK is zero and lands here, as does any button code not listed above.
    default:
        request.buttons = mbOK;
        break;
    }
    request.buttonCaptions = captionsFor(request.buttons, system);
    switch (DialogService::show(request)) {
    case mrOk:
        return IDOK;
    case mrYes:
        return IDYES;
    case mrNo:
        return IDNO;
    // Cancel and mrNone both end here, so a Yes/No box closed without an answer gives IDCANCEL,
    // not IDNO.
    default:
        return IDCANCEL;
    }
}

void ShowMessage(const QString &text)
{
    DialogRequest request;
    request.title = Application::instance()->Title;
    request.text = text;
    // In the real box this kind shows no icon.
    request.type = mtCustom;
    request.buttons = mbOK;
    request.buttonCaptions = {DialogService::captions().ok};
    DialogService::show(request);
}

} // namespace ui
