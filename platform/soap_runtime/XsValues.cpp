/*
 * Checks XML Schema decimal and dateTime text and keeps the trimmed text beside any native value,
 * so digits the native type cannot hold are not lost. Constructors go through the class's setter,
 * which finishes its checks before it assigns a member; a SoapError therefore leaves an existing
 * object unchanged. Both destructors report the object's address to one hook shared by the whole
 * process.
 */
#include "platform/soap_runtime/ReleaseTrace.h"
#include "platform/soap_runtime/SoapError.h"
#include "platform/soap_runtime/TXSDateTime.h"
#include "platform/soap_runtime/TXSDecimal.h"

#include <QRegularExpression>

namespace soaprt {

namespace {
ReleaseHook g_releaseHook = nullptr;
}

ReleaseHook setReleaseHook(ReleaseHook hook)
{
    ReleaseHook previous = g_releaseHook;
    g_releaseHook = hook;
    return previous;
}

void detail::notifyRelease(const void *object)
{
    if (g_releaseHook)
        g_releaseHook(object);
}

TXSDecimal::TXSDecimal(const QString &lexical)
{
    setDecimalString(lexical);
}

TXSDecimal::~TXSDecimal()
{
    detail::notifyRelease(this);
}

bool TXSDecimal::isValidLexical(const QString &text)
{
    // The two alternatives admit "5." and ".5", while ".", "1e3" and an empty text fail.
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return re.match(text).hasMatch();
}

void TXSDecimal::setDecimalString(const QString &lexical)
{
    const QString text = lexical.trimmed();
    if (!isValidLexical(text))
        throw SoapError(QStringLiteral("\"%1\" is not a valid decimal value").arg(lexical));
    m_lexical = text;
}

double TXSDecimal::toDouble() const
{
    // The result is rounded to binary floating point; m_lexical remains the exact form.
    return m_lexical.toDouble();
}

TXSDateTime::TXSDateTime(const QString &lexical)
{
    XSToNative(lexical);
}

TXSDateTime::~TXSDateTime()
{
    detail::notifyRelease(this);
}

void TXSDateTime::XSToNative(const QString &lexical)
{
    // xsd:dateTime: date, 'T', time with optional fraction, optional zone.
    static const QRegularExpression re(QStringLiteral(
        "^-?[0-9]{4,}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})?$"));
    const QString text = lexical.trimmed();
    QDateTime value;
    if (re.match(text).hasMatch()) {
        // Qt reads at most milliseconds; a longer fraction is cut for the native value only.
        QString forQt = text;
        const int dot = forQt.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            // Exactly three digits are handed on: ".5" becomes ".500", and ".1234567+02:00"
            // becomes ".123+02:00" with its zone kept.
            int end = dot + 1;
            while (end < forQt.size() && forQt.at(end).isDigit())
                ++end;
            QString fraction = forQt.mid(dot + 1, end - dot - 1).left(3);
            while (fraction.size() < 3)
                fraction += QLatin1Char('0');
            forQt = forQt.left(dot + 1) + fraction + forQt.mid(end);
        }
        value = QDateTime::fromString(forQt, Qt::ISODateWithMs);
    }
    // The pattern accepts 2024-02-30T00:00:00; QDateTime rejects it, and that failure ends here
    // together with a pattern mismatch.
    if (!value.isValid())
        throw SoapError(QStringLiteral("\"%1\" is not a valid dateTime value").arg(lexical));
    m_lexical = text;
    m_value = value;
}

} // namespace soaprt
