#pragma once
// How the layer turns numbers and dates into text and back (the library's format settings).

#include <QChar>
#include <QDateTime>
#include <QString>
#include <optional>

namespace db {

/// Process-wide format settings used by fields and by callers that convert values to text.
struct FormatSettings
{
    /// Qt date pattern of the short date format; the library sets "dd/MM/yyyy".
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
    /// Decimal separator; starts as the workstation locale's (the program's default QLocale).
    QChar decimalSeparator;
};

FormatSettings &formatSettings();

/// A number as text with up to 15 significant digits and the decimal separator, no grouping
/// ("1234.5" -> "1234,5" with a comma separator; 5.0 -> "5").
QString formatFloat(double value);
/// The short date, followed by a blank and the time when the time of day is not midnight.
QString formatDateTime(const QDateTime &value);
QString formatDate(const QDate &value);

/// Reads a number written with the decimal separator (surrounding blanks allowed).
std::optional<double> parseFloat(const QString &text);
/// Reads a date in the short date format, optionally followed by a time "hh:mm[:ss]".
std::optional<QDateTime> parseDateTime(const QString &text);

} // namespace db
