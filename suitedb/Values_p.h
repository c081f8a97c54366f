#pragma once
// Conversions between Oracle-style values and what SQLite stores.

#include "suitedb/Decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace suitedb {

struct NlsSettings;

/// Days since 1899-12-30, with the time of day as a fraction.
double daysFromDateTime(const QDateTime &dt);
double daysFromDate(const QDate &d);
/// The date and time of a day number, to the second.
QDateTime dateTimeFromDays(double days);

/// First and last day numbers a DATE may hold: 0001-01-01 and 9999-12-31 (its last second).
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465 + 86399.0 / 86400.0;
/// Throws ORA-01841 when a day number lies outside the years 1 to 9999.
double checkedDay(double days);

/// A number as Oracle turns it into text: "5", ".3", "-1.25".
QString oracleNumberText(double v);

/// Reads a number written with the session's decimal separator; nullopt when it is no number.
std::optional<double> parseNumber(const QString &text, QChar decimalSeparator);

/// A number wider than a double holds exactly travels through SQLite as a tagged blob of this
/// many bytes.
constexpr int kWideNumberBytes = 20;
/// Writes d's tagged blob (kWideNumberBytes bytes) to out.
void encodeWideNumber(const Decimal &d, unsigned char *out);
/// The number of a tagged blob, or nullopt for any other blob.
std::optional<Decimal> decodeWideNumber(const void *data, int size);
/// Reads a date with an Oracle format model ("DD/MM/YYYY HH24:MI:SS"); nullopt when it does not match.
std::optional<double> parseDate(const QString &text, const QString &oracleFormat);
/// Reads a date with an Oracle format model as TO_DATE does: one-digit days and months, YY in
/// the current century, RR in Oracle's window, an input shorter than the format; throws Oracle's
/// error for each fault (ORA-01830, 01839, 01841, 01843, 01847, 01849-01852, 01858, 01861).
double readDate(const QString &text, const QString &oracleFormat, const QDate &today);
/// Writes a day number with an Oracle format model, month and day names in the language named
/// as NLS_DATE_LANGUAGE names it (English when empty). Throws ORA-01821 for an unknown element.
QString formatDate(double days, const QString &oracleFormat, const QString &language = QString());
/// Writes a number with an Oracle number format model ("09", "FM999G990D00").
QString formatNumber(const Decimal &v, const QString &model, const NlsSettings &nls);

} // namespace suitedb
