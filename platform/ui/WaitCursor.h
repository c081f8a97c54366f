#pragma once
// A cursor shown while a long action runs, restored when the scope ends (also on failure).

#include <Qt>

namespace ui {

/// Shows `shape` (the hourglass by default; Qt::BusyCursor stands for the database wait) over
/// the whole application until the object goes out of scope.
class ScopedWaitCursor
{
public:
    explicit ScopedWaitCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~ScopedWaitCursor();
    ScopedWaitCursor(const ScopedWaitCursor &) = delete;
    ScopedWaitCursor &operator=(const ScopedWaitCursor &) = delete;
};

} // namespace ui
