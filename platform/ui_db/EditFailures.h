#pragma once
// Where a grid cell's refused edit goes: the application object's exception handling.

namespace ui {

/// Routes the edits that a query-bound model refuses (db::QueryModel::reportEditFailure) to
/// Application::HandleException, as any failure of a window's event is handled. The data-aware grids
/// call it when they are made; calling it again changes nothing.
void routeEditFailuresToApplication();

} // namespace ui
