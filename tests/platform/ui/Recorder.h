#pragma once
// Records the dialogs shown through the dialog service and answers them.

#include "platform/ui/Dialogs.h"

#include <QList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

struct DialogRecorder
{
    explicit DialogRecorder(int answer = ui::mrOk)
        : scope([this, answer](const ui::DialogRequest &r) {
              shown.append(r);
              return answer;
          })
    {
    }
    QList<ui::DialogRequest> shown;
    ui::ScopedDialogResponder scope;
};
