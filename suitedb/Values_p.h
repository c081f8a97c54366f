#pragma once
// Conversions between Oracle-style values and what SQLite stores.

#include <QDateTime>
#include <QString>
#include <optional>

namespace suitedb {

struct NlsSettings;

/// Days since 1899-12-30, with the time of day as a fraction.
double daysFromDateTime(const QDateTime& dt);
double daysFromDate(const QDate& d);
/// The date and time of a day number, to the second.
QDateTime dateTimeFromDays(double days);

/// A number as Oracle turns it into text: "5", ".3", "-1.25", at most 15 significant digits.
QString oracleNumberText(double v);
/// Rounds away binary residue: the double nearest to v's 15-significant-digit decimal form.
double normalizeNumber(double v);

/// Reads a number written with the session's decimal separator; nullopt when it is no number.
std::optional<double> parseNumber(const QString& text, QChar decimalSeparator);
/// Reads a date with an Oracle format model ("DD/MM/YYYY HH24:MI:SS"); nullopt when it does not match.
std::optional<double> parseDate(const QString& text, const QString& oracleFormat);
/// Writes a day number with an Oracle format model.
QString formatDate(double days, const QString& oracleFormat);
/// Writes a number with an Oracle number format model ("09", "FM999G990D00").
QString formatNumber(double v, const QString& model, const NlsSettings& nls);

} // namespace suitedb
