#pragma once
// NUMBER values as exact decimals: IEEE 754 decimal128 (34 significant digits), on Intel's
// decimal floating-point library.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace suitedb {

/// A decimal number. Sums, differences and products are exact up to 34 significant digits;
/// quotients and functions are rounded half away from zero at the 34th digit.
class Decimal
{
public:
    /// Zero.
    Decimal();
    static Decimal fromInt(qint64 v);
    /// The decimal a double was written as: its shortest text that reads back as the same double.
    /// nullopt for infinities and NaN.
    static std::optional<Decimal> fromDouble(double v);
    /// Reads number text ("12", "-1.5", ".5", "1E3", "1,5" when the separator is ','), ASCII
    /// digits only, blanks around allowed; nullopt when the text is no number or is infinite.
    static std::optional<Decimal> parse(QStringView text, QChar decimalSeparator = QLatin1Char('.'));
    /// The value encoded by toBytes().
    static Decimal fromBytes(const unsigned char *bytes16);
    /// 16 bytes, the same for equal values (trailing zeros of the coefficient removed).
    void toBytes(unsigned char *bytes16) const;

    bool isZero() const;
    bool isNegative() const;
    bool isInteger() const;
    /// The value when it is whole and fits in 64 bits.
    std::optional<qint64> toInt64() const;
    /// The nearest double.
    double toDouble() const;
    /// True when the nearest double reads back as exactly this value.
    bool fitsDouble() const;

    /// Oracle's text of a number: "5", ".3", "-1.25"; scientific beyond 40 characters.
    QString toText() const;
    /// Significant digits without trailing zeros ("0" for zero) and the power of ten of the last
    /// one: value = digits * 10^exponent.
    void digits(QString *digits, int *exponent) const;

    Decimal operator-() const;
    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    Decimal operator*(const Decimal &o) const;
    /// Throws ORA-01476 for a zero divisor.
    Decimal operator/(const Decimal &o) const;
    bool operator==(const Decimal &o) const;
    bool operator!=(const Decimal &o) const { return !(*this == o); }
    bool operator<(const Decimal &o) const;
    int compare(const Decimal &o) const { return *this < o ? -1 : (o < *this ? 1 : 0); }

    /// Rounded half away from zero to places decimals (negative: to tens, hundreds, ...).
    Decimal rounded(int places) const;
    /// Cut to places decimals.
    Decimal truncated(int places) const;
    Decimal ceil() const;
    Decimal floor() const;
    Decimal abs() const;
    /// this - d * TRUNC(this / d); this when d is 0.
    Decimal mod(const Decimal &d) const;

    /// Oracle's NUMBER range: throws ORA-01426 (numeric overflow) when |v| >= 1E126 and gives 0
    /// for |v| < 1E-130.
    Decimal checked() const;
    /// Digits before the decimal point (0 for |v| < 1).
    int integerDigits() const;

private:
    alignas(16) std::uint64_t m_w[2];
};

} // namespace suitedb
