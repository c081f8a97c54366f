#include "suitedb/Values_p.h"

#include "suitedb/Error.h"
#include "suitedb/Session.h"

#include <cmath>
#include <cstring>

namespace suitedb {

static const QDate kEpoch(1899, 12, 30);

double daysFromDate(const QDate& d) { return double(kEpoch.daysTo(d)); }

double daysFromDateTime(const QDateTime& dt)
{
    const QTime t = dt.time();
    return daysFromDate(dt.date()) + (t.msecsSinceStartOfDay() / 1000) / 86400.0;
}

QDateTime dateTimeFromDays(double days)
{
    // A value outside the calendar (or not a number) has no date; clamping keeps the
    // conversion defined whatever SQL handed over.
    if (!(days >= kFirstDay && days <= kLastDay))
        return QDateTime();
    const double whole = std::floor(days);
    qint64 secs = qint64(std::llround((days - whole) * 86400.0));
    QDate d = kEpoch.addDays(qint64(whole));
    if (secs >= 86400) {
        d = d.addDays(1);
        secs -= 86400;
    }
    return QDateTime(d, QTime(0, 0).addSecs(int(secs)));
}

double checkedDay(double days)
{
    if (!(days >= kFirstDay && days < kLastDay + 0.5 / 86400.0))
        throw Error(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    return days;
}

QString oracleNumberText(double v)
{
    const auto d = Decimal::fromDouble(v);
    return d ? d->toText() : QStringLiteral("~");
}

namespace {
const char kWideTag[4] = {'\0', 'N', 'U', 'M'};
}

QByteArray encodeWideNumber(const Decimal& d)
{
    QByteArray b(kWideTag, 4);
    b.resize(20);
    d.toBytes(reinterpret_cast<unsigned char*>(b.data()) + 4);
    return b;
}

std::optional<Decimal> decodeWideNumber(const void* data, int size)
{
    if (size != 20 || !data || std::memcmp(data, kWideTag, 4) != 0)
        return std::nullopt;
    return Decimal::fromBytes(static_cast<const unsigned char*>(data) + 4);
}

std::optional<double> parseNumber(const QString& text, QChar decimalSeparator)
{
    const auto d = Decimal::parse(text, decimalSeparator);
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

namespace {

// Oracle date format elements, longest first.
struct Element { const char* oracle; const char* qt; };
const Element kElements[] = {
    {"YYYY", "yyyy"}, {"HH24", "HH"}, {"HH12", "hh"}, {"MONTH", "MMMM"}, {"MON", "MMM"},
    {"YY", "yy"}, {"MM", "MM"}, {"DD", "dd"}, {"HH", "hh"}, {"MI", "mm"}, {"SS", "ss"}, {"DY", "ddd"},
};

QString qtFormat(const QString& oracle)
{
    QString out;
    const QString up = oracle.toUpper();
    int i = 0;
    while (i < up.size()) {
        bool matched = false;
        for (const auto& e : kElements) {
            const QLatin1String el(e.oracle);
            if (up.mid(i, el.size()) == el) {
                out += QLatin1String(e.qt);
                i += int(el.size());
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QChar c = oracle[i++];
        if (c.isLetter())
            out += QLatin1Char('\'') + c + QLatin1Char('\'');
        else
            out += c;
    }
    return out;
}

} // namespace

std::optional<double> parseDate(const QString& text, const QString& oracleFormat)
{
    const QString t = text.trimmed();
    const QString fmt = qtFormat(oracleFormat);
    QDateTime dt = QDateTime::fromString(t, fmt);
    if (!dt.isValid()) {
        // A date-only model also reads a value that carries a time of day after a blank.
        dt = QDateTime::fromString(t, fmt + QStringLiteral(" HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(t, fmt + QStringLiteral(" HH:mm"));
    }
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, fmt);
        if (!d.isValid())
            return std::nullopt;
        return daysFromDate(d);
    }
    return daysFromDateTime(dt);
}

QString formatDate(double days, const QString& oracleFormat)
{
    return dateTimeFromDays(days).toString(qtFormat(oracleFormat));
}

QString formatNumber(const Decimal& v, const QString& modelIn, const NlsSettings& nls)
{
    QString model = modelIn.toUpper();
    bool fm = false;
    if (model.startsWith(QLatin1String("FM"))) {
        fm = true;
        model.remove(0, 2);
    }
    int dec = int(model.indexOf(QLatin1Char('.')));
    if (dec < 0)
        dec = int(model.indexOf(QLatin1Char('D')));
    const QString intModel = dec < 0 ? model : model.left(dec);
    const QString fracModel = dec < 0 ? QString() : model.mid(dec + 1);
    int fracDigits = 0;
    for (QChar c : fracModel)
        if (c == QLatin1Char('9') || c == QLatin1Char('0'))
            ++fracDigits;
    for (QChar c : intModel)
        if (c != QLatin1Char('9') && c != QLatin1Char('0') && c != QLatin1Char(',') && c != QLatin1Char('G'))
            return QString(model.size() + 1, QLatin1Char('#')); // unsupported element
    const bool negative = v.isNegative();
    const Decimal rounded = v.abs().rounded(fracDigits);
    QString digits;
    int exponent = 0;
    rounded.digits(&digits, &exponent);
    if (digits != QLatin1String("0"))
        digits += QString(std::max(0, exponent + fracDigits), QLatin1Char('0'));
    while (digits.size() <= fracDigits)
        digits.prepend(QLatin1Char('0'));
    QString intDigits = digits.left(digits.size() - fracDigits);
    const QString fracDigitsText = digits.right(fracDigits);
    if (intDigits == QLatin1String("0") && fracDigits > 0)
        intDigits.clear();
    int digitSlots = 0;
    for (QChar c : intModel)
        if (c == QLatin1Char('9') || c == QLatin1Char('0'))
            ++digitSlots;
    if (intDigits.size() > digitSlots)
        return QString(model.size() + 1, QLatin1Char('#'));
    const int firstZero = int(intModel.indexOf(QLatin1Char('0')));
    QString intOut;
    int di = int(intDigits.size()) - 1;
    bool digitLeft = false;
    for (int i = int(intModel.size()) - 1; i >= 0; --i) {
        const QChar m = intModel[i];
        if (m == QLatin1Char('9') || m == QLatin1Char('0')) {
            if (di >= 0) {
                intOut.prepend(intDigits[di--]);
            } else if (firstZero >= 0 && i >= firstZero) {
                intOut.prepend(QLatin1Char('0'));
            } else {
                intOut.prepend(QLatin1Char(' '));
            }
        } else {
            // A group separator shows only between digits.
            digitLeft = false;
            for (int k = i - 1; k >= 0; --k) {
                if (intModel[k] == QLatin1Char('9') || intModel[k] == QLatin1Char('0')) {
                    if (di >= 0 || (firstZero >= 0 && k >= firstZero))
                        digitLeft = true;
                    break;
                }
            }
            intOut.prepend(digitLeft ? (m == QLatin1Char('G') ? nls.groupSeparator : QLatin1Char(',')) : QLatin1Char(' '));
        }
    }
    if (intDigits.isEmpty() && fracDigits == 0 && !intOut.isEmpty())
        intOut[intOut.size() - 1] = QLatin1Char('0');
    QString out = intOut;
    if (dec >= 0)
        out += (model[dec] == QLatin1Char('D') ? nls.decimalSeparator : QLatin1Char('.')) + fracDigitsText;
    // The sign takes the place in front of the digits; a blank when positive.
    int firstNonBlank = 0;
    while (firstNonBlank < out.size() && out[firstNonBlank] == QLatin1Char(' '))
        ++firstNonBlank;
    out.insert(firstNonBlank, negative && !rounded.isZero() ? QLatin1Char('-') : QLatin1Char(' '));
    if (fm) {
        out = out.trimmed();
    }
    return out;
}

} // namespace suitedb
