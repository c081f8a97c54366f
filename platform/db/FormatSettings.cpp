/*
 * Writes numbers and dates as text and reads them back, using one process-wide settings object.
 * Both directions consult it on each call, so a changed separator or date pattern takes effect at
 * once. Unreadable text yields nullopt, which leaves the choice of error to the caller.
 */
#include "platform/db/FormatSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace db {

FormatSettings &formatSettings()
{
    // The initializer runs once, on the first call; changing the default QLocale later has no
    // effect on the separator, but callers can set it through the returned reference.
    static FormatSettings settings = [] {
        FormatSettings s;
        // The program's default locale: the system's unless the host program chose another.
        const QString point = QLocale().decimalPoint();
        s.decimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.at(0);
        return s;
    }();
    return settings;
}

QString formatFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen significant digits, as a double holds them reliably; no trailing zeros.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Keep plain notation for the magnitudes money and counts reach.
        if (std::fabs(value) < 1e15 && std::fabs(value) >= 1e-5) {
            // For example, 0.00002 arrives as "2e-05", becomes "0.000020000000000" and is trimmed
            // to "0.00002". Larger or smaller magnitudes keep the exponent, as in "1E+20".
            text = QString::number(value, 'f', 15);
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        } else {
            text = text.toUpper();
        }
    }
    // The separator is swapped last, because the trimming above looks for a point.
    const QChar sep = formatSettings().decimalSeparator;
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

QString formatDate(const QDate &value)
{
    if (!value.isValid())
        return {};
    return value.toString(formatSettings().shortDateFormat);
}

QString formatDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    QString text = formatDate(value.date());
    const QTime t = value.time();
    if (t.isValid() && t != QTime(0, 0))
        text += QLatin1Char(' ') + t.toString(formatSettings().longTimeFormat);
    return text;
}

std::optional<double> parseFloat(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QChar sep = formatSettings().decimalSeparator;
    if (sep != QLatin1Char('.')) {
        // A point is refused before the separator is turned into one; afterwards the two could not
        // be told apart.
        if (t.contains(QLatin1Char('.')))
            return std::nullopt;
        t.replace(sep, QLatin1Char('.'));
    }
    // Admits "5.", ".5" and "1e3", but keeps out "inf", "nan" and digit grouping before the locale
    // parser sees them.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QString datePattern = formatSettings().shortDateFormat;
    // The first blank separates date from time, so the short date pattern must not contain one.
    const int blank = t.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QDate date = QDate::fromString(datePart, datePattern);
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (blank >= 0) {
        const QString timePart = t.mid(blank + 1).trimmed();
        // These time patterns are fixed and do not follow longTimeFormat; without seconds, "8:30"
        // means 8:30:00.
        time = QTime::fromString(timePart, QStringLiteral("h:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(timePart, QStringLiteral("h:mm"));
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

} // namespace db
