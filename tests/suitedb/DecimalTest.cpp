// Conversions between doubles and decimals: the quick paths for short decimals must give exactly
// what the text route gives (the shortest text of the double, read as a decimal).

#include "suitedb/Decimal.h"

#include "suitedb/Error.h"

#include <QRandomGenerator>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using suitedb::Decimal;

// The decimal a double was written as, through its shortest text.
Decimal viaText(double v)
{
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = 0;
    const auto d = Decimal::parse(QString::fromLatin1(buf));
    EXPECT_TRUE(d.has_value()) << buf;
    return d.value_or(Decimal());
}

void expectSameAsText(double v)
{
    SCOPED_TRACE(testing::Message() << "value " << v);
    const auto d = Decimal::fromDouble(v);
    ASSERT_TRUE(d.has_value());
    const Decimal ref = viaText(v);
    EXPECT_TRUE(*d == ref) << d->toText().toStdString() << " vs " << ref.toText().toStdString();
    EXPECT_EQ(d->toText(), ref.toText());
    // Back to a double: the nearest one, which is the value itself.
    EXPECT_EQ(d->toDouble(), v);
    EXPECT_TRUE(d->fitsDouble());
    const double text = std::strtod(d->toText().toLatin1().constData(), nullptr);
    EXPECT_EQ(text, v);
}

TEST(Decimal, DoublesReadAsTheirShortestText)
{
    const double cases[] = {0.1,
                            0.2,
                            0.3,
                            1234.56,
                            1234.55,
                            -0.01,
                            0.5,
                            1e-7,
                            1.5e-7,
                            9.99999999999999,
                            999999999999.99,
                            123456789012345.0,
                            0.125,
                            1e-300,
                            2.0 / 3.0,
                            1.0 / 3.0,
                            0.1 + 0.2,
                            12345678901234.56,
                            1e22,
                            1e23,
                            -99999.995,
                            5e-324,
                            1.7976931348623157e308};
    for (double v : cases)
        expectSameAsText(v);

    // Random money values and random doubles of every magnitude.
    QRandomGenerator rng(11);
    for (int i = 0; i < 20000; ++i) {
        const double cents = double(qint64(rng.bounded(2000000000)) - 1000000000);
        expectSameAsText(cents / 100.0);
        const int places = int(rng.bounded(12));
        expectSameAsText(double(rng.bounded(1000000)) / std::pow(10.0, places));
        quint64 bits = rng.generate64();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            expectSameAsText(any);
    }
}

TEST(Decimal, WholeNumbersAndWideValuesConvertExactly)
{
    struct Case
    {
        const char *text;
        std::optional<qint64> whole;
        bool fitsDouble;
    };
    const Case cases[] = {
        {"0", 0, true},
        {"0.00", 0, true},
        {"-5", -5, true},
        {"1E3", 1000, true},
        {"12.50", std::nullopt, true},
        {"100.00", 100, true},
        {"9223372036854775807", Q_INT64_C(9223372036854775807), false},
        {"-9223372036854775808", std::numeric_limits<qint64>::min(), true}, // -2^63 is a double
        {"9223372036854775808", std::nullopt, true},
        {"12345678901234.56", std::nullopt, true}, // 16 digits, still the shortest text of its double
        {"1234567890123456.7", std::nullopt, false},
        {"0.1234567890123456789", std::nullopt, false},
        {"123456789012345", Q_INT64_C(123456789012345), true},
        {"1E20", std::nullopt, true},
        // Coefficients wider than 64 bits: the last digit decides before the general test.
        {"9223372036854775807.00", Q_INT64_C(9223372036854775807), false},
        {"1234567890123456789.0", Q_INT64_C(1234567890123456789), false},
        {"123456789012345678901.0", std::nullopt, false},
        {"0.3333333333333333333333333333333333", std::nullopt, false},
        {"12345678901234567890.12345", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = Decimal::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->toInt64(), c.whole);
        EXPECT_EQ(d->fitsDouble(), c.fitsDouble);
        EXPECT_EQ(d->toDouble(), std::strtod(c.text, nullptr));
    }
    // NUMBER's range: below 1E126 a value is kept, beyond it is ORA-01426, below 1E-130 it is 0.
    const struct
    {
        const char *text;
        int error; // 0: kept as it is, -1: becomes 0
    } range[] = {{"0.1234567890123456789012345678901234", 0},
                 {"1234567890123456789012345678901234E60", 0},
                 {"1234567890123456789012345678901234E91", 0},
                 {"-9.999999999999999999999999999999999E125", 0},
                 {"1E126", 1426},
                 {"-1234567890123456789012345678901234E92", 0},
                 {"-1234567890123456789012345678901234E93", 1426},
                 {"1234567890123456789012345678901234E-100", 0},
                 {"1E-130", 0},
                 {"1234567890123456789012345678901234E-164", -1}};
    for (const auto &r : range) {
        SCOPED_TRACE(r.text);
        const Decimal d = *Decimal::parse(QString::fromLatin1(r.text));
        if (r.error > 0) {
            try {
                d.checked();
                ADD_FAILURE() << "kept";
            } catch (const suitedb::Error &e) {
                EXPECT_EQ(e.oraCode(), r.error);
            }
        } else {
            EXPECT_EQ(d.checked().toText(), r.error == -1 ? QStringLiteral("0") : d.toText());
        }
    }

    // Rounding to places uses powers of ten of every sign.
    const auto v = *Decimal::parse(QStringLiteral("1234.5678"));
    EXPECT_EQ(v.rounded(2).toText(), QStringLiteral("1234.57"));
    EXPECT_EQ(v.rounded(-2).toText(), QStringLiteral("1200"));
    EXPECT_EQ(v.truncated(3).toText(), QStringLiteral("1234.567"));
    EXPECT_EQ((-v).rounded(0).toText(), QStringLiteral("-1235"));
}

} // namespace
