/*
 * Gives query models a handler that passes a refused edit's sender and exception on to the
 * application object.
 */
#include "platform/ui_db/EditFailures.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Application.h"

namespace ui {

void routeEditFailuresToApplication()
{
    db::QueryModel::setEditFailureHandler([](QObject *sender, const std::exception &e) {
        Application::instance()->HandleException(sender, e);
    });
}

} // namespace ui
