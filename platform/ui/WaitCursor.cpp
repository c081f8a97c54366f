/*
 * Pairs one push on Qt's stack of override cursors with one pop, so nested scopes bring back the
 * previous cursor.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace ui {

ScopedWaitCursor::ScopedWaitCursor(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(QCursor(shape));
}

ScopedWaitCursor::~ScopedWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace ui
