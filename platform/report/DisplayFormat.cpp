/*
 * Turns field values into display text. formatValue branches on the type: dates go through
 * toQtDateMask, while numbers and numeric text become an Amount in whole millionths. formatAmount
 * then picks a section of the mask, parseSection breaks it down and renderNumber writes the digits
 * in integer arithmetic. The separators and the short date format come from one shared settings
 * object, so a change to it affects later calls that use the default argument.
 */
#include "platform/report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <cmath>

namespace report {

FormatSettings &formatSettings()
{
    static FormatSettings fs;
    return fs;
}

namespace {

// Reads an optional sign, digits and one decimal separator, either point or comma, without going
// through a double. "-12,5" gives whole 12 and frac 500000, hence -12500000 millionths. A second
// separator rejects the text, so "1.234,50" is not a number here.
std::optional<Amount> parseDecimalText(QString s)
{
    s = s.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool neg = false;
    int i = 0;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        neg = s[0] == QLatin1Char('-');
        i = 1;
    }
    qint64 whole = 0, frac = 0, fracScale = Amount::Scale;
    bool digits = false, dot = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit()) {
            digits = true;
            if (!dot) {
                whole = whole * 10 + c.digitValue();
            } else if (fracScale > 1) {
                // The first decimal is worth 100000 millionths and the sixth 1; later digits are
                // accepted but dropped, not rounded.
                fracScale /= 10;
                frac += c.digitValue() * fracScale;
            }
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !dot) {
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or separator gets this far without a digit and is not an amount.
    if (!digits)
        return std::nullopt;
    Amount a{whole * Amount::Scale + frac};
    if (neg)
        a.micros = -a.micros;
    return a;
}

// One section of a number mask, broken down for renderNumber. A minInt of -1 marks a section with
// no digit places, whose prefix is the whole output.
struct Section
{
    QString prefix, suffix;
    bool thousands = false;
    int minInt = 0;
    int minDec = 0, maxDec = 0;
};

// The number part runs from the first to the last '#' or '0', and what surrounds it becomes prefix
// and suffix without quotes. "(#,0.00)" gives "(" and ")", thousands on, minInt 1, and minDec and
// maxDec 2.
Section parseSection(const QString &s)
{
    Section sec;
    int start = -1, end = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
            if (start < 0)
                start = i;
            end = i;
        }
    }
    if (start < 0) {
        sec.prefix = s;
        sec.prefix.remove(QLatin1Char('"'));
        sec.minInt = -1; // literal section: no number
        return sec;
    }
    // Separators directly attached to the digit run belong to it.
    while (start > 0 && (s[start - 1] == QLatin1Char(',') || s[start - 1] == QLatin1Char('.')))
        --start;
    while (end + 1 < s.size() && (s[end + 1] == QLatin1Char(',') || s[end + 1] == QLatin1Char('.')))
        ++end;
    sec.prefix = s.left(start);
    sec.suffix = s.mid(end + 1);
    sec.prefix.remove(QLatin1Char('"'));
    sec.suffix.remove(QLatin1Char('"'));
    const QString num = s.mid(start, end - start + 1);
    const int dot = num.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? num : num.left(dot);
    const QString decPart = dot < 0 ? QString() : num.mid(dot + 1);
    sec.thousands = intPart.contains(QLatin1Char(','));
    sec.minInt = int(intPart.count(QLatin1Char('0')));
    sec.minDec = int(decPart.count(QLatin1Char('0')));
    sec.maxDec = sec.minDec + int(decPart.count(QLatin1Char('#')));
    return sec;
}

QString renderNumber(qint64 absMicros, const Section &sec, const FormatSettings &fs)
{
    // An Amount holds six decimals, so a longer mask cannot show more.
    const int maxDec = std::min(sec.maxDec, 6);
    qint64 div = 1;
    for (int i = 0; i < 6 - maxDec; ++i)
        div *= 10;
    // With two decimals div is 10000, so 1005000 millionths (1.005) become 1010000 / 10000 = 101,
    // shown as 1,01.
    qint64 scaled = (absMicros + div / 2) / div; // half away from zero (value is non-negative)
    qint64 decScale = 1;
    for (int i = 0; i < maxDec; ++i)
        decScale *= 10;
    const qint64 whole = scaled / decScale;
    qint64 frac = scaled % decScale;

    // Without a '0' before the point a zero whole part is left out: "#.00" shows a half as ",50".
    QString intText = whole == 0 && sec.minInt == 0 ? QString() : QString::number(whole);
    while (intText.size() < sec.minInt)
        intText.prepend(QLatin1Char('0'));
    if (sec.thousands) {
        // Working from the right keeps the remaining positions valid: "1234567" takes separators
        // at 4 and then at 1.
        for (int pos = int(intText.size()) - 3; pos > 0; pos -= 3)
            intText.insert(pos, fs.thousandSeparator);
    }
    QString decText;
    if (maxDec > 0) {
        decText = QString::number(frac).rightJustified(maxDec, QLatin1Char('0'));
        // Optional '#' decimals lose their trailing zeros down to minDec. "0.0##" turns 1.5 from
        // "500" into "5"; if nothing is left, the separator is omitted too.
        while (decText.size() > sec.minDec && decText.endsWith(QLatin1Char('0')))
            decText.chop(1);
    }
    QString out = sec.prefix + intText;
    if (!decText.isEmpty())
        out += fs.decimalSeparator + decText;
    return out + sec.suffix;
}

// Splits at semicolons outside quotes and leaves the quotes for parseSection to remove. The result
// has at least one part, even for an empty mask, which formatAmount relies on when it takes
// parts[0].
QStringList splitSections(const QString &mask)
{
    QStringList parts;
    QString cur;
    bool quoted = false;
    for (QChar c : mask) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

QString plainNumber(const QVariant &v, const FormatSettings &fs)
{
    QString t;
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as 0,3.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        t = QString::number(v.toDouble(), 'g', 15);
    else
        t = v.toString();
    t.replace(QLatin1Char('.'), fs.decimalSeparator);
    return t;
}

// Bool is absent, so formatValue shows it as plain text although Amount::fromVariant can convert
// it.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<Amount> Amount::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // Rounding to the nearest millionth keeps a product that lands just under a whole number
        // from losing one unit.
        return Amount{qint64(std::llround(d * double(Scale)))};
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return Amount{v.toLongLong() * Scale};
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return Amount{qint64(v.toULongLong()) * Scale};
    case QMetaType::Bool:
        return Amount{v.toBool() ? Scale : 0};
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parseDecimalText(v.toString());
    default:
        return std::nullopt;
    }
}

QString formatAmount(Amount value, const QString &mask, const FormatSettings &fs)
{
    const QStringList parts = splitSections(mask);
    // The zero section applies to an exact zero, before rounding; 0.001 still uses the positive
    // section.
    if (value.micros == 0 && parts.size() >= 3) {
        const Section z = parseSection(parts[2]);
        return z.minInt < 0 ? z.prefix : renderNumber(0, z, fs);
    }
    // The section's own marks stand for the sign, so the magnitude is passed on: -1234.5 with
    // "#,0.00;(#,0.00)" gives "(1.234,50)". An empty negative section falls through to the
    // positive form with a minus.
    if (value.micros < 0 && parts.size() >= 2 && !parts[1].isEmpty()) {
        const Section n = parseSection(parts[1]);
        return n.minInt < 0 ? n.prefix : renderNumber(-value.micros, n, fs);
    }
    const Section p = parseSection(parts[0]);
    if (p.minInt < 0)
        return p.prefix;
    const QString body = renderNumber(value.micros < 0 ? -value.micros : value.micros, p, fs);
    // A negative that rounds to zero is shown without a sign.
    if (value.micros < 0 && body != renderNumber(0, p, fs))
        return QLatin1Char('-') + body;
    return body;
}

// Works on runs of the same letter, since 'm' means month or minutes depending on its neighbours:
// "dd/mm/yyyy" becomes "dd/MM/yyyy", while "hh:mm" keeps its lower case.
QString toQtDateMask(const QString &mask)
{
    QString out;
    bool afterHour = false;
    for (int i = 0; i < mask.size();) {
        const QChar c = mask[i].toLower();
        int n = 1;
        while (i + n < mask.size() && mask[i + n].toLower() == c)
            ++n;
        const QString run = mask.mid(i, n);
        if (c == QLatin1Char('m')) {
            bool minutes = afterHour;
            // "mm" followed by ":ss" is also minutes.
            int j = i + n;
            while (j < mask.size() && !mask[j].isLetter())
                ++j;
            if (j < mask.size() && mask[j].toLower() == QLatin1Char('s'))
                minutes = true;
            out += minutes ? QString(n, QLatin1Char('m')) : QString(n, QLatin1Char('M'));
            // One hour claims one run of 'm', so in "hh:mm dd/mm" the second run is the month.
            afterHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(std::min(n, 2), QLatin1Char('m'));
        } else if (c == QLatin1Char('h')) {
            out += QString(n, QLatin1Char('h'));
            afterHour = true;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('s')) {
            out += QString(n, c);
        } else if (c.isLetter()) {
            // Other letters are quoted so that Qt prints them as they stand instead of reading
            // them as format codes.
            out += QLatin1Char('\'') + run + QLatin1Char('\'');
        } else {
            out += run;
        }
        i += n;
    }
    return out;
}

QString formatValue(const QVariant &value, const QString &mask, bool blankWhenZero, const FormatSettings &fs)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int t = value.typeId();
    if (t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::QTime) {
        // A bare time is joined to a fixed date and a date to the start of its day, so that one
        // QDateTime path serves all three types.
        const QDateTime dt = t == QMetaType::QDate   ? value.toDate().startOfDay()
                             : t == QMetaType::QTime ? QDateTime(QDate(1899, 12, 30), value.toTime())
                                                     : value.toDateTime();
        if (!dt.isValid())
            return {};
        if (!mask.isEmpty())
            return dt.toString(toQtDateMask(mask));
        QString s = dt.date().toString(toQtDateMask(fs.shortDateFormat));
        // A midnight time is left out, so values that carry just a date show no clock.
        if (dt.time() != QTime(0, 0))
            s += QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
        return s;
    }
    if (isNumeric(value)) {
        const auto a = Amount::fromVariant(value);
        // The test is on the rounded amount, so a double of 0.0000001 counts as zero as well.
        if (blankWhenZero && a && a->micros == 0)
            return {};
        // NaN and infinity have no Amount and are shown as plain text even with a mask.
        if (mask.isEmpty() || !a)
            return plainNumber(value, fs);
        return formatAmount(*a, mask, fs);
    }
    if (t == QMetaType::QString && !mask.isEmpty()) {
        // Numeric text with a number mask (amounts that travel as text).
        if (const auto a = Amount::fromVariant(value)) {
            if (blankWhenZero && a->micros == 0)
                return {};
            return formatAmount(*a, mask, fs);
        }
    }
    return value.toString();
}

} // namespace report
