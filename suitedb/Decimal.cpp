#include "suitedb/Decimal.h"

#include "suitedb/Error.h"

// Arguments by value, the rounding mode and the status flags per call (libbidgcc000).
#define DECIMAL_CALL_BY_REFERENCE 0
#define DECIMAL_GLOBAL_ROUNDING 0
#define DECIMAL_GLOBAL_EXCEPTION_FLAGS 0
extern "C" {
#include <bid_conf.h>
#include <bid_functions.h>
}

#include <charconv>
#include <cmath>
#include <cstring>

namespace suitedb {

namespace {

constexpr _IDEC_round kHalfAway = BID_ROUNDING_TIES_AWAY;

BID_UINT128 raw(const std::uint64_t *w)
{
    BID_UINT128 v;
    v.w[0] = w[0];
    v.w[1] = w[1];
    return v;
}

Decimal make(const BID_UINT128 &v);

BID_UINT128 fromAscii(const char *text)
{
    _IDEC_flags f = 0;
    return bid128_from_string(const_cast<char *>(text), kHalfAway, &f);
}

// The BID encoding of a decimal128 whose coefficient fits in 64 bits: sign, biased exponent
// and coefficient side by side (the exponent's range is checked by the callers).
constexpr int kExponentBias = 6176;
BID_UINT128 encodeSmall(bool negative, std::uint64_t coefficient, int exponent)
{
    BID_UINT128 v;
    v.w[0] = coefficient;
    v.w[1] = (negative ? 0x8000000000000000ull : 0) | (std::uint64_t(exponent + kExponentBias) << 49);
    return v;
}

// The coefficient and exponent of a finite value whose coefficient fits in 64 bits; false for
// wider coefficients, infinities and NaN (the callers then take the general path).
bool decodeSmall(const BID_UINT128 &v, bool *negative, std::uint64_t *coefficient, int *exponent)
{
    const std::uint64_t hi = v.w[1];
    if ((hi & 0x6000000000000000ull) == 0x6000000000000000ull) // large-coefficient form, Inf, NaN
        return false;
    if ((hi & 0x0001FFFFFFFFFFFFull) != 0)
        return false;
    *negative = (hi >> 63) != 0;
    *coefficient = v.w[0];
    *exponent = int((hi >> 49) & 0x3FFF) - kExponentBias;
    return true;
}

// The coefficient and exponent of any finite value in the form every result here takes (a
// coefficient below 10^34 beside the exponent); false for infinities, NaN and the other forms.
bool decodeWide(const BID_UINT128 &v, unsigned __int128 *coefficient, int *exponent)
{
    const std::uint64_t hi = v.w[1];
    if ((hi & 0x6000000000000000ull) == 0x6000000000000000ull)
        return false;
    const unsigned __int128 c = (static_cast<unsigned __int128>(hi & 0x0001FFFFFFFFFFFFull) << 64) | v.w[0];
    static constexpr unsigned __int128 kLimit =
        static_cast<unsigned __int128>(10000000000000000ull) * 1000000000000000000ull; // 10^34
    if (c >= kLimit)
        return false;
    *coefficient = c;
    *exponent = int((hi >> 49) & 0x3FFF) - kExponentBias;
    return true;
}

// The last decimal digit of a coefficient, without a 128-bit division (2^64 ends in 6).
unsigned lastDigit(unsigned __int128 c)
{
    const auto high = std::uint64_t(c >> 64), low = std::uint64_t(c);
    return unsigned((high % 10 * 6 + low % 10) % 10);
}

constexpr double kDoublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Below this a coefficient has at most 15 digits: as a double it reads back as exactly itself.
constexpr std::uint64_t kShortCoefficient = 1000000000000000ull;

BID_UINT128 powerOfTen(int exp)
{
    return encodeSmall(false, 1, exp);
}

// "+ddddE-xx" as the library writes it: sign, digits without trailing zeros, exponent.
bool split(const BID_UINT128 &v, bool *negative, QByteArray *digits, int *exponent)
{
    char buf[64];
    _IDEC_flags f = 0;
    bid128_to_string(buf, v, &f);
    const char *p = buf;
    *negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (!(*p >= '0' && *p <= '9'))
        return false; // Inf or NaN
    QByteArray d;
    while (*p >= '0' && *p <= '9')
        d += *p++;
    int e = 0;
    if (*p == 'E' || *p == 'e')
        e = std::atoi(p + 1);
    int lead = 0;
    while (lead + 1 < d.size() && d[lead] == '0')
        ++lead;
    d.remove(0, lead);
    if (d == "0") {
        *negative = false;
        *digits = d;
        *exponent = 0;
        return true;
    }
    while (d.size() > 1 && d.endsWith('0')) {
        d.chop(1);
        ++e;
    }
    *digits = d;
    *exponent = e;
    return true;
}

} // namespace

Decimal::Decimal()
{
    const BID_UINT128 z = encodeSmall(false, 0, 0);
    m_w[0] = z.w[0];
    m_w[1] = z.w[1];
}

namespace {
Decimal make(const BID_UINT128 &v)
{
    Decimal d;
    unsigned char b[16];
    std::memcpy(b, &v, 16);
    return Decimal::fromBytes(b);
}
} // namespace

Decimal Decimal::fromBytes(const unsigned char *bytes16)
{
    Decimal d;
    std::memcpy(d.m_w, bytes16, 16);
    return d;
}

void Decimal::toBytes(unsigned char *bytes16) const
{
    // The usual case, a finite value in the small-coefficient form: trailing zeros of the
    // coefficient move into the exponent.
    BID_UINT128 in = raw(m_w);
    if ((in.w[1] & 0x6000000000000000ull) != 0x6000000000000000ull) {
        unsigned __int128 coefficient =
            (static_cast<unsigned __int128>(in.w[1] & 0x0001FFFFFFFFFFFFull) << 64) | in.w[0];
        int exponent = int((in.w[1] >> 49) & 0x3FFF) - kExponentBias;
        const bool negative = (in.w[1] >> 63) != 0;
        if (coefficient == 0) {
            in = encodeSmall(false, 0, 0);
            std::memcpy(bytes16, &in, 16);
            return;
        }
        while (coefficient % 10 == 0 && exponent < 6111) {
            coefficient /= 10;
            ++exponent;
        }
        BID_UINT128 out;
        out.w[0] = std::uint64_t(coefficient);
        out.w[1] = (negative ? 0x8000000000000000ull : 0) | (std::uint64_t(exponent + kExponentBias) << 49) |
                   std::uint64_t(coefficient >> 64);
        std::memcpy(bytes16, &out, 16);
        return;
    }
    bool neg = false;
    QByteArray digits;
    int exp = 0;
    BID_UINT128 v = raw(m_w);
    if (split(v, &neg, &digits, &exp)) {
        const QByteArray canonical = (neg ? "-" : "") + digits + 'E' + QByteArray::number(exp);
        v = fromAscii(canonical.constData());
    }
    std::memcpy(bytes16, &v, 16);
}

Decimal Decimal::fromInt(qint64 v)
{
    return make(bid128_from_int64(v));
}

std::optional<Decimal> Decimal::fromDouble(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    if (v == std::trunc(v) && std::fabs(v) < 9e15)
        return fromInt(qint64(v));
    // Most values are short decimals (money): the fewest decimals k for which the nearest whole
    // number m to v * 10^k reads back as v give the decimal m * 10^-k. Below 10^15 the product
    // is within a quarter of m, and no other decimal of that length reads back as v, so this is
    // the shortest text below as well.
    const double a = std::fabs(v);
    if (a >= 1e-7) {
        for (int k = 1; k <= 22; ++k) {
            const double scaled = a * kDoublePowers[k];
            if (scaled >= double(kShortCoefficient))
                break;
            const double m = std::nearbyint(scaled);
            if (m / kDoublePowers[k] == a && m != 0)
                return make(encodeSmall(v < 0, std::uint64_t(m), -k));
        }
    }
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = 0;
    return make(fromAscii(buf));
}

std::optional<Decimal> Decimal::parse(QStringView text, QChar decimalSeparator)
{
    QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 200)
        return std::nullopt;
    QByteArray ascii;
    ascii.reserve(t.size());
    bool digits = false, point = false, exp = false, expDigits = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            (exp ? expDigits : digits) = true;
            ascii += char(c);
        } else if ((c == u'+' || c == u'-') && (i == 0 || (exp && (t[i - 1] == u'e' || t[i - 1] == u'E')))) {
            ascii += char(c);
        } else if (t[i] == decimalSeparator && !point && !exp) {
            point = true;
            ascii += '.';
        } else if ((c == u'e' || c == u'E') && digits && !exp) {
            exp = true;
            ascii += 'E';
        } else {
            return std::nullopt;
        }
    }
    if (!digits || (exp && !expDigits))
        return std::nullopt;
    // An exponent far outside any NUMBER is an overflow (or zero), whatever the digits.
    if (exp) {
        const qsizetype e = ascii.indexOf('E');
        const QByteArray ed = ascii.mid(e + 1);
        bool ok = false;
        const long long ev = ed.toLongLong(&ok);
        if (!ok || ev > 100000 || ev < -100000) {
            if (!ok || ev > 0)
                return std::nullopt;
            return Decimal();
        }
    }
    const BID_UINT128 v = fromAscii(ascii.constData());
    if (!bid128_isFinite(v))
        return std::nullopt;
    return make(v);
}

bool Decimal::isZero() const
{
    return bid128_isZero(raw(m_w));
}
bool Decimal::isNegative() const
{
    return !isZero() && bid128_isSigned(raw(m_w));
}

bool Decimal::isInteger() const
{
    _IDEC_flags f = 0;
    const BID_UINT128 v = raw(m_w);
    return bid128_quiet_equal(bid128_round_integral_zero(v, &f), v, &f);
}

std::optional<qint64> Decimal::toInt64() const
{
    bool negative = false;
    std::uint64_t coefficient = 0;
    int exponent = 0;
    if (decodeSmall(raw(m_w), &negative, &coefficient, &exponent) && coefficient < kShortCoefficient) {
        if (exponent >= 0 && exponent <= 18 && double(coefficient) * kDoublePowers[exponent] < 9e15) {
            const qint64 value = qint64(coefficient) * qint64(kDoublePowers[exponent]);
            return negative ? -value : value;
        }
        if (exponent < 0 && exponent >= -18) {
            const auto unit = std::uint64_t(kDoublePowers[-exponent]);
            if (coefficient % unit != 0)
                return std::nullopt;
            const qint64 value = qint64(coefficient / unit);
            return negative ? -value : value;
        }
    }
    // A fraction whose last digit is not 0 (a long quotient) is no whole number.
    unsigned __int128 c = 0;
    int e = 0;
    if (decodeWide(raw(m_w), &c, &e) && e < 0 && lastDigit(c) != 0)
        return std::nullopt;
    if (!isInteger())
        return std::nullopt;
    _IDEC_flags f = 0;
    const BID_UINT128 v = raw(m_w);
    static const BID_UINT128 lo = fromAscii("-9223372036854775808"), hi = fromAscii("9223372036854775807");
    if (bid128_quiet_less(v, lo, &f) || bid128_quiet_greater(v, hi, &f))
        return std::nullopt;
    return qint64(bid128_to_int64_int(v, &f));
}

double Decimal::toDouble() const
{
    bool negative = false;
    std::uint64_t coefficient = 0;
    int exponent = 0;
    // Coefficient and power of ten are both exact doubles: one correctly rounded operation.
    if (decodeSmall(raw(m_w), &negative, &coefficient, &exponent) && coefficient < (1ull << 53) &&
        exponent >= -22 && exponent <= 22) {
        const double c = double(coefficient);
        const double d = exponent < 0 ? c / kDoublePowers[-exponent] : c * kDoublePowers[exponent];
        return negative ? -d : d;
    }
    _IDEC_flags f = 0;
    return bid128_to_binary64(raw(m_w), BID_ROUNDING_TO_NEAREST, &f);
}

bool Decimal::fitsDouble() const
{
    bool negative = false;
    std::uint64_t coefficient = 0;
    int exponent = 0;
    if (decodeSmall(raw(m_w), &negative, &coefficient, &exponent) && coefficient < kShortCoefficient &&
        exponent >= -22 && exponent <= 22)
        return true;
    // A double with a fraction is written with at most 17 significant digits: a value with a
    // fraction and a longer coefficient never reads back. (Whole doubles are written with all
    // their digits.)
    unsigned __int128 c = 0;
    int e = 0;
    if (decodeWide(raw(m_w), &c, &e)) {
        while (c != 0 && lastDigit(c) == 0) {
            c /= 10;
            ++e;
        }
        if (e < 0 && c >= 100000000000000000ull)
            return false;
    }
    const auto back = fromDouble(toDouble());
    return back && *back == *this;
}

void Decimal::digits(QString *digitsOut, int *exponent) const
{
    bool neg = false;
    QByteArray d;
    int e = 0;
    if (!split(raw(m_w), &neg, &d, &e)) {
        d = "0";
        e = 0;
    }
    *digitsOut = QString::fromLatin1(d);
    *exponent = e;
}

QString Decimal::toText() const
{
    QString d;
    int e = 0;
    digits(&d, &e);
    if (d == QLatin1String("0"))
        return QStringLiteral("0");
    const QString sign = isNegative() ? QStringLiteral("-") : QString();
    const int n = int(d.size());
    QString fixed;
    if (e >= 0)
        fixed = d + QString(e, QLatin1Char('0'));
    else if (-e < n)
        fixed = d.left(n + e) + QLatin1Char('.') + d.mid(n + e);
    else
        fixed = QLatin1Char('.') + QString(-e - n, QLatin1Char('0')) + d;
    if (fixed.size() + sign.size() <= 40)
        return sign + fixed;
    const int adjusted = e + n - 1;
    QString mant = d.left(1);
    if (n > 1)
        mant += QLatin1Char('.') + d.mid(1);
    return sign + mant +
           QStringLiteral("E%1%2")
               .arg(adjusted < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(std::abs(adjusted), 2, 10, QLatin1Char('0'));
}

Decimal Decimal::operator-() const
{
    return make(bid128_negate(raw(m_w)));
}

Decimal Decimal::operator+(const Decimal &o) const
{
    _IDEC_flags f = 0;
    return make(bid128_add(raw(m_w), raw(o.m_w), kHalfAway, &f));
}

Decimal Decimal::operator-(const Decimal &o) const
{
    _IDEC_flags f = 0;
    return make(bid128_sub(raw(m_w), raw(o.m_w), kHalfAway, &f));
}

Decimal Decimal::operator*(const Decimal &o) const
{
    _IDEC_flags f = 0;
    return make(bid128_mul(raw(m_w), raw(o.m_w), kHalfAway, &f));
}

Decimal Decimal::operator/(const Decimal &o) const
{
    if (o.isZero())
        throw Error(1476, QStringLiteral("divisor is equal to zero"));
    _IDEC_flags f = 0;
    return make(bid128_div(raw(m_w), raw(o.m_w), kHalfAway, &f));
}

bool Decimal::operator==(const Decimal &o) const
{
    _IDEC_flags f = 0;
    return bid128_quiet_equal(raw(m_w), raw(o.m_w), &f);
}

bool Decimal::operator<(const Decimal &o) const
{
    _IDEC_flags f = 0;
    return bid128_quiet_less(raw(m_w), raw(o.m_w), &f);
}

namespace {
Decimal quantized(const Decimal &d, const std::uint64_t *w, int places, _IDEC_round mode)
{
    if (places > 6000 || places < -6000)
        return places > 0 ? d : Decimal();
    _IDEC_flags f = 0;
    const BID_UINT128 r = bid128_quantize(raw(w), powerOfTen(-places), mode, &f);
    // No room for that many decimals in 34 digits: the value has none beyond them already.
    if (!bid128_isFinite(r))
        return d;
    return make(r);
}
} // namespace

Decimal Decimal::rounded(int places) const
{
    return quantized(*this, m_w, places, kHalfAway);
}
Decimal Decimal::truncated(int places) const
{
    return quantized(*this, m_w, places, BID_ROUNDING_TO_ZERO);
}

Decimal Decimal::ceil() const
{
    _IDEC_flags f = 0;
    return make(bid128_round_integral_positive(raw(m_w), &f));
}

Decimal Decimal::floor() const
{
    _IDEC_flags f = 0;
    return make(bid128_round_integral_negative(raw(m_w), &f));
}

Decimal Decimal::abs() const
{
    return make(bid128_abs(raw(m_w)));
}

Decimal Decimal::mod(const Decimal &d) const
{
    if (d.isZero())
        return *this;
    _IDEC_flags f = 0;
    const BID_UINT128 r = bid128_fmod(raw(m_w), raw(d.m_w), &f);
    if (!bid128_isFinite(r))
        return *this - d * (*this / d).truncated(0);
    return make(r);
}

Decimal Decimal::checked() const
{
    // Up to 15 digits times at most 10^100, or up to 34 digits times at most 10^60, stays below
    // 10^126; from 10^-100 up nothing is tiny.
    unsigned __int128 c = 0;
    int e = 0;
    if (decodeWide(raw(m_w), &c, &e) && e >= -100 && (e <= 60 || (c < kShortCoefficient && e <= 100)))
        return *this;
    static const Decimal limit = make(fromAscii("1E126"));
    static const Decimal tiny = make(fromAscii("1E-130"));
    const BID_UINT128 v = raw(m_w);
    if (!bid128_isFinite(v))
        throw Error(1426, QStringLiteral("numeric overflow"));
    const Decimal a = abs();
    if (!(a < limit))
        throw Error(1426, QStringLiteral("numeric overflow"));
    if (!a.isZero() && a < tiny)
        return Decimal();
    return *this;
}

int Decimal::integerDigits() const
{
    QString d;
    int e = 0;
    digits(&d, &e);
    if (d == QLatin1String("0"))
        return 0;
    return std::max(0, int(d.size()) + e);
}

} // namespace suitedb
