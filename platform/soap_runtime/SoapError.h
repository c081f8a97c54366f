#pragma once
// The exception every failure of the SOAP run-time raises.

#include <QString>
#include <stdexcept>

namespace soaprt {

class SoapError : public std::runtime_error
{
public:
    explicit SoapError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace soaprt
