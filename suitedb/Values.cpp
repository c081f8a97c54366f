#include "suitedb/Values_p.h"

#include "suitedb/Session.h"

#include <cmath>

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
    const double whole = std::floor(days);
    qint64 secs = qint64(std::llround((days - whole) * 86400.0));
    QDate d = kEpoch.addDays(qint64(whole));
    if (secs >= 86400) {
        d = d.addDays(1);
        secs -= 86400;
    }
    return QDateTime(d, QTime(0, 0).addSecs(int(secs)));
}

double normalizeNumber(double v)
{
    if (!std::isfinite(v) || v == std::trunc(v))
        return v;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::strtod(buf, nullptr);
}

QString oracleNumberText(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    QString s = QString::fromLatin1(buf);
    if (s.contains(QLatin1Char('e'))) {
        const double n = std::strtod(buf, nullptr);
        const int exp10 = int(std::floor(std::log10(std::fabs(n))));
        if (exp10 < -30 || exp10 > 30)
            return s.toUpper();
        const int decimals = std::max(0, 14 - exp10);
        s = QString::number(n, 'f', decimals);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

std::optional<double> parseNumber(const QString& text, QChar decimalSeparator)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QByteArray ascii;
    bool digits = false, point = false, exp = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            ascii += char(c.unicode());
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) &&
                   (i == 0 || t[i - 1] == QLatin1Char('e') || t[i - 1] == QLatin1Char('E'))) {
            ascii += char(c.unicode());
        } else if (c == decimalSeparator && !point && !exp) {
            point = true;
            ascii += '.';
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits && !exp && i + 1 < t.size()) {
            exp = true;
            ascii += 'e';
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(ascii.constData(), &end);
    if (end != ascii.constData() + ascii.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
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

QString formatNumber(double v, const QString& modelIn, const NlsSettings& nls)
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
    const bool negative = v < 0;
    const double scaled = normalizeNumber(std::fabs(v) * std::pow(10.0, fracDigits));
    const double rounded = std::round(scaled);
    QString digits = QString::number(rounded, 'f', 0);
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
    out.insert(firstNonBlank, negative && rounded != 0 ? QLatin1Char('-') : QLatin1Char(' '));
    if (fm) {
        out = out.trimmed();
    }
    return out;
}

} // namespace suitedb
