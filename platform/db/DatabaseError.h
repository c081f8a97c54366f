#pragma once
// The exception raised by the database-access layer.

#include <QString>
#include <stdexcept>

namespace db {

/// A failure of the database-access layer or of the database behind it. what() is the text a person
/// reads (for database errors the server's own text, e.g. "ORA-00942: table or view does not exist").
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &message, int errorCode = 0);
    /// The server's error number (the nnnnn of "ORA-nnnnn"), 0 for errors of the layer itself.
    int errorCode() const { return m_errorCode; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_errorCode;
};

} // namespace db
