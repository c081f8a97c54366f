#pragma once
// An xsd:dateTime value that keeps its lexical form exactly as given or received.

#include <QDateTime>
#include <QString>

namespace soaprt {

class TXSDateTime
{
public:
    TXSDateTime() = default;
    // Throws SoapError when the text is not an xsd:dateTime.
    explicit TXSDateTime(const QString &lexical);
    ~TXSDateTime();
    TXSDateTime(const TXSDateTime &) = delete;
    TXSDateTime &operator=(const TXSDateTime &) = delete;

    const QString &NativeToXS() const { return m_lexical; }
    void XSToNative(const QString &lexical);
    // The value as a date-time (time zone kept when the text gives one).
    QDateTime AsDateTime() const { return m_value; }

private:
    QString m_lexical = QStringLiteral("0001-01-01T00:00:00");
    QDateTime m_value;
};

} // namespace soaprt
