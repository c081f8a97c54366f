/*
 * Checks how line-based text, numbers and dates are turned into values and back. The Strings tests
 * load a whole text with setText, then read it as lines, as one text and as name=value pairs. The
 * format tests parse with parseFloat and parseDateTime, which take their conventions from the
 * global formatSettings. That object is shared state, so a test that changes it has to put the old
 * value back.
 */
#include "FakeDriver.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Strings.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

TEST(Strings, TextEndsEveryLineAndSplitsOnAnyLineBreak)
{
    struct Case
    {
        QString text;
        QStringList lines;
        QString back;
    } cases[] = {
        {QString(), {}, QString()},
        {QStringLiteral("LANGUAGE=2"), {QStringLiteral("LANGUAGE=2")}, QStringLiteral("LANGUAGE=2\r\n")},
        {QStringLiteral("A=1\r\nB=2\r\n"),
         {QStringLiteral("A=1"), QStringLiteral("B=2")},
         QStringLiteral("A=1\r\nB=2\r\n")},
        {QStringLiteral("A=1\nB=2\rC=3"),
         {QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=3")},
         QStringLiteral("A=1\r\nB=2\r\nC=3\r\n")},
        {QStringLiteral("A=1\r\n\r\nB=2"),
         {QStringLiteral("A=1"), QString(), QStringLiteral("B=2")},
         QStringLiteral("A=1\r\n\r\nB=2\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Strings s;
        // One setText must report one change however many lines it loads, even for the null text
        // that gives no lines.
        int changes = 0;
        s.OnChange = [&] { ++changes; };
        s.setText(c.text);
        EXPECT_EQ(s.lines(), c.lines);
        EXPECT_EQ(s.Text(), c.back);
        EXPECT_EQ(changes, 1);
    }
}

TEST(Strings, ValuesByNameIgnoreCase)
{
    Strings s;
    // The name ends at the first equals sign, so X=a=b gives a=b for x. A name must match whole:
    // SERVER does not find SERVER NAME.
    s.setText(QStringLiteral("SERVER NAME=suite\r\nDefault Company=7\r\nEMPTY=\r\nODD LINE\r\nX=a=b"));
    EXPECT_EQ(s.Values(QStringLiteral("default company")), QStringLiteral("7"));
    EXPECT_EQ(s.Values(QStringLiteral("x")), QStringLiteral("a=b"));
    EXPECT_EQ(s.Values(QStringLiteral("EMPTY")), QString());
    EXPECT_EQ(s.Values(QStringLiteral("ODD LINE")), QString());
    EXPECT_EQ(s.Values(QStringLiteral("SERVER")), QString());
    EXPECT_EQ(s.IndexOfName(QStringLiteral("LANGUAGE")), -1);
    s.setValue(QStringLiteral("server name"), QStringLiteral("other"));
    s.setValue(QStringLiteral("LANGUAGE"), QStringLiteral("3"));
    // The line keeps its place but takes the name as the caller spelled it, so the capitals are
    // gone. A name not yet present is added at the end.
    EXPECT_EQ(s[0], QStringLiteral("server name=other"));
    EXPECT_EQ(s[s.Count() - 1], QStringLiteral("LANGUAGE=3"));
}

TEST(FormatSettings, NumbersAndDatesReadBackWithTheSettings)
{
    // The separator is process-wide. The checks below are EXPECTs, which do not leave the test on
    // failure, so the restoring line after the loop is still reached.
    const QChar saved = formatSettings().decimalSeparator;
    formatSettings().decimalSeparator = QLatin1Char(',');
    struct NumberCase
    {
        const char *text;
        std::optional<double> value;
    } numbers[] = {
        {"12,5", 12.5},         {" -3 ", -3.0},     {",5", 0.5},           {"1e3", 1000.0},
        {"12.5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt},
    };
    for (const NumberCase &c : numbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseFloat(QString::fromUtf8(c.text)), c.value);
    }
    formatSettings().decimalSeparator = saved;

    struct DateCase
    {
        const char *text;
        // An invalid QDateTime marks a text that must be refused, such as 31/02/2024.
        QDateTime value;
    } dates[] = {
        {"16/03/2024", QDateTime(QDate(2024, 3, 16), QTime(0, 0))},
        {"16/03/2024 14:05:09", QDateTime(QDate(2024, 3, 16), QTime(14, 5, 9))},
        {"16/03/2024 9:30", QDateTime(QDate(2024, 3, 16), QTime(9, 30))},
        {"31/02/2024", QDateTime()},
        {"2024-03-16", QDateTime()},
        {"16/03/2024 25:00", QDateTime()},
    };
    for (const DateCase &c : dates) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseDateTime(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.has_value(), c.value.isValid());
        if (parsed && c.value.isValid()) {
            EXPECT_EQ(*parsed, c.value);
            // Seconds are written even if the input had none, so 9:30 returns as 09:30:00, while
            // midnight returns as the date alone.
            EXPECT_EQ(formatDateTime(*parsed),
                      QString::fromUtf8(c.text).replace(QLatin1String(" 9:30"), QLatin1String(" 09:30:00")));
        }
    }
}

} // namespace
