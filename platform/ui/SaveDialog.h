#pragma once
// The save-file dialog, shown through a service with a test seam.

#include <QString>
#include <functional>

class QWidget;

namespace ui {

/// Asks for the name of a file to write. A name chosen without an extension gets DefaultExt.
class TSaveDialog
{
public:
    /// Answers the dialog in tests: sets `chosen` to the name as the user typed it and returns
    /// whether the user confirmed.
    using Responder = std::function<bool(const TSaveDialog &dialog, QString &chosen)>;

    QString Title;
    /// Filter in the file dialog's form, for instance "Planilha (*.xlsx)".
    QString Filter;
    /// Extension (without the dot) added to a name chosen without one.
    QString DefaultExt;
    /// The chosen file name after Execute() returned true; the proposed one before.
    QString FileName;

    /// Shows the dialog; true when the user chose a name (then in FileName).
    bool Execute(QWidget *parent = nullptr);

    /// Replaces the responder; an empty one restores the real dialog. Returns the old one.
    static Responder setResponder(Responder responder);
};

} // namespace ui
