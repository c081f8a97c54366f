/*
 * Stores the message as UTF-8, which message() decodes again.
 */
#include "platform/db/DatabaseError.h"

namespace db {

EDatabaseError::EDatabaseError(const QString &message, int errorCode)
    : std::runtime_error(message.toStdString()), m_errorCode(errorCode)
{
}

} // namespace db
