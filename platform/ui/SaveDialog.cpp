/*
 * Obtains a target file name from an installed responder or, without one, from Qt's save dialog.
 * Both routes share the empty-name check and the extension rule, and FileName changes only on
 * success.
 */
#include "platform/ui/SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ui {

namespace {

// Created on first use and shared by all dialogs.
TSaveDialog::Responder &responderSlot()
{
    static TSaveDialog::Responder responder;
    return responder;
}

} // namespace

TSaveDialog::Responder TSaveDialog::setResponder(Responder responder)
{
    Responder previous = std::move(responderSlot());
    responderSlot() = std::move(responder);
    return previous;
}

bool TSaveDialog::Execute(QWidget *parent)
{
    QString chosen;
    bool confirmed = false;
    if (responderSlot()) {
        confirmed = responderSlot()(*this, chosen);
    } else {
        QFileDialog dialog(parent, Title, FileName, Filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (confirmed)
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!confirmed || chosen.isEmpty())
        return false;
    // With DefaultExt "xlsx", "report" becomes "report.xlsx", while "report.v2" already has a
    // suffix and stays as it is.
    if (!DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + DefaultExt;
    FileName = chosen;
    return true;
}

} // namespace ui
