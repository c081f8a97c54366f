/*
 * Checks how report values become text and how amounts are added without rounding drift. The table
 * of cases sends a value, a mask and a zero rule through formatValue. The Amount tests build
 * amounts from variants, add them up and format the sum with the same money mask.
 */
#include "platform/report/DisplayFormat.h"

#include "QtPrinters.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace report;

namespace {

// The part after the semicolon serves negative values, so -1234.56 gives (1.234,56). In the mask
// the comma asks for grouping and the dot marks the decimals; the output uses the opposite signs.
const QString kMoney = QStringLiteral("#,0.00;(#,0.00)");

struct FormatCase
{
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char *name;
    QVariant value;
    QString mask;
    // Applies to zero alone: a null value gives an empty text even when this is false.
    bool blankWhenZero;
    QString expected;
    friend void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.name; }
};

class FormatValueTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatValueTest, Formats)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatValue(c.value, c.mask, c.blankWhenZero), c.expected) << c.name;
}

// The double 2.675 lies slightly below its written value, yet must round to 2,68. A text that is a
// number takes the mask, while Saídas passes through unchanged. In the date mask mm is the month
// after dd but the minutes after hh: 02/03/2024 14:05.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FormatValueTest,
    ::testing::Values(FormatCase{"thousands", 1234.56, kMoney, true, "1.234,56"},
                      FormatCase{"negative_in_brackets", -1234.56, kMoney, true, "(1.234,56)"},
                      FormatCase{"millions", 1234567.891, kMoney, true, "1.234.567,89"},
                      FormatCase{"blank_zero", 0.0, kMoney, true, ""},
                      FormatCase{"zero_shown", 0.0, kMoney, false, "0,00"},
                      FormatCase{"null_blank", QVariant(), kMoney, false, ""},
                      FormatCase{"rounds_half_up", 2.675, kMoney, true, "2,68"},
                      FormatCase{"small_negative", -0.5, kMoney, true, "(0,50)"},
                      FormatCase{"integer_value", 1000, kMoney, true, "1.000,00"},
                      FormatCase{"numeric_text", QStringLiteral("-98765.4"), kMoney, true, "(98.765,40)"},
                      FormatCase{"no_negative_section", -3.5, QStringLiteral("#,0.00"), false, "-3,50"},
                      FormatCase{"zero_section", 0.0, QStringLiteral("#,0.00;(#,0.00);\"-\""), false, "-"},
                      FormatCase{"optional_decimals", 3.1, QStringLiteral("0.##"), false, "3,1"},
                      FormatCase{"no_mask_double", 2.5, QString(), false, "2,5"},
                      FormatCase{"date_mask", QDateTime(QDate(2024, 3, 2), QTime(14, 5)),
                                 QStringLiteral("dd/mm/yyyy hh:mm"), false, "02/03/2024 14:05"},
                      FormatCase{"date_default", QDateTime(QDate(2024, 3, 16), QTime(0, 0)), QString(), false,
                                 "16/03/2024"},
                      FormatCase{"date_with_time", QDateTime(QDate(2024, 3, 16), QTime(8, 30, 1)), QString(),
                                 false, "16/03/2024 08:30:01"},
                      FormatCase{"text_untouched", QStringLiteral("Saídas"), kMoney, true, "Saídas"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AmountTest, SumsDecimalsExactly)
{
    // 0.1 added ten times is not 1.0 in binary floating point; the amount sum must be.
    Amount sum;
    for (int i = 0; i < 10; ++i)
        sum += *Amount::fromVariant(0.1);
    EXPECT_EQ(sum.micros, Amount::Scale);
    EXPECT_EQ(formatAmount(sum, kMoney), QStringLiteral("1,00"));

    // A large sum must keep its cents: 1000 times 1234567.01 is exactly 1234567010.00.
    Amount big;
    for (int i = 0; i < 1000; ++i)
        big += *Amount::fromVariant(QStringLiteral("1234567.01"));
    EXPECT_EQ(formatAmount(big, kMoney), QStringLiteral("1.234.567.010,00"));
}

// Such values give an empty optional instead of zero, so a caller can tell no number from a real
// 0. Text is refused as a whole, so 12a does not count as 12.
TEST(AmountTest, RejectsWhatIsNoNumber)
{
    EXPECT_FALSE(Amount::fromVariant(QVariant()).has_value());
    EXPECT_FALSE(Amount::fromVariant(QStringLiteral("12a")).has_value());
    EXPECT_FALSE(Amount::fromVariant(QStringLiteral("")).has_value());
    EXPECT_FALSE(Amount::fromVariant(QDate(2024, 1, 1)).has_value());
}

} // namespace
