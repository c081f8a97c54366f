#pragma once
// Checks made before a file is written: its folder, and whether another program holds it.

#include <QString>

namespace ui {

/// Throws std::runtime_error naming the cause when `path` cannot be written as a new or replaced
/// file: it is a folder, its folder is missing or runs through a file, or the office program has
/// it open (its lock file ".~lock.NAME#" lies beside it).
void checkSaveTarget(const QString &path);

/// Moves the complete file `temporary` over `target` in one step; removes `temporary` and
/// throws std::runtime_error naming the cause when that fails.
void replaceFile(const QString &temporary, const QString &target);

/// A name for a temporary file beside `target`, in the same folder (so the move is one step).
QString temporaryPathBeside(const QString &target);

} // namespace ui
