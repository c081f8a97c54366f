#pragma once
// Database errors carrying Oracle-style texts ("ORA-nnnnn: ...").

#include <QString>
#include <stdexcept>

namespace suitedb {

/// An error raised by the suite database; what() reads "ORA-nnnnn: message".
class Error : public std::runtime_error
{
public:
    /// Builds "ORA-<code, five digits>: <message>".
    Error(int oraCode, const QString &message);
    /// The Oracle error number (942 for "table or view does not exist").
    int oraCode() const { return m_code; }
    /// The message without the "ORA-nnnnn: " prefix.
    QString message() const { return m_message; }
    /// The full text, as what() gives it.
    QString text() const { return QString::fromUtf8(what()); }

    /// Turns a text that starts with "ORA-nnnnn: " back into an Error; other texts become ORA-20000.
    static Error fromText(const QString &text);

private:
    int m_code;
    QString m_message;
};

} // namespace suitedb
