/*
 * Converts between an error's code and message and the single "ORA-nnnnn: message" text, so an
 * error passed on as plain text can be rebuilt.
 */
#include "suitedb/Error.h"

#include <QRegularExpression>

namespace suitedb {

static std::string formatError(int code, const QString &message)
{
    // Padding to five digits is what fromText matches: 942 gives "ORA-00942".
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message).toStdString();
}

Error::Error(int oraCode, const QString &message)
    : std::runtime_error(formatError(oraCode, message)), m_code(oraCode), m_message(message)
{
}

Error Error::fromText(const QString &text)
{
    // The dot must match newlines too, or a message with several lines would lose its code and
    // become ORA-20000.
    static const QRegularExpression re(QStringLiteral("^ORA-(\\d{5}): (.*)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(text);
    if (m.hasMatch())
        return Error(m.captured(1).toInt(), m.captured(2));
    return Error(20000, text);
}

} // namespace suitedb
