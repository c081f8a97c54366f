#pragma once
// An xsd:decimal value that keeps its lexical form exactly as given or received.

#include <QString>

namespace soaprt {

class TXSDecimal
{
public:
    TXSDecimal() = default;
    // Throws SoapError when the text is not an xsd:decimal.
    explicit TXSDecimal(const QString &lexical);
    ~TXSDecimal();
    TXSDecimal(const TXSDecimal &) = delete;
    TXSDecimal &operator=(const TXSDecimal &) = delete;

    // The lexical form, e.g. "0012.50".
    const QString &DecimalString() const { return m_lexical; }
    void setDecimalString(const QString &lexical);
    double toDouble() const;

    static bool isValidLexical(const QString &text);

private:
    QString m_lexical = QStringLiteral("0");
};

} // namespace soaprt
