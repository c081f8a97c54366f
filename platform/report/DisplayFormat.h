#pragma once
// Exact amounts and the display formats of report elements ("#,0.00;(#,0.00)", "dd/mm/yyyy").
#include <QChar>
#include <QString>
#include <QVariant>
#include <optional>

namespace report {

/// A decimal amount held as a whole number of millionths, so that sums are exact to the cent.
struct Amount
{
    static constexpr qint64 Scale = 1000000;
    qint64 micros = 0;

    /// Converts a database value (number or numeric text); nullopt for NULL, empty or non-numeric values.
    static std::optional<Amount> fromVariant(const QVariant &v);
    double toDouble() const { return double(micros) / double(Scale); }
    Amount &operator+=(Amount o)
    {
        micros += o.micros;
        return *this;
    }
    bool operator==(const Amount &) const = default;
};

/// Separators used when formatting numbers; Brazilian Portuguese by default.
struct FormatSettings
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
};

/// The settings every element formats with.
FormatSettings &formatSettings();

/// Formats a number with a sectioned mask: "positive;negative;zero" (e.g. "#,0.00;(#,0.00)").
/// Without a negative section a minus sign is written before the positive form.
QString formatAmount(Amount value, const QString &mask, const FormatSettings &fs = formatSettings());

/// Converts a date mask of the original tools (d, m, y, h, n, s; "mm" after "hh" is minutes) to Qt's.
QString toQtDateMask(const QString &mask);

/// Display text of a field value: numbers through `mask` (or plain), dates through a date mask
/// (or the short date format, plus the time when it has one). Blank for NULL; blank for a zero
/// number when `blankWhenZero`.
QString formatValue(const QVariant &value, const QString &mask, bool blankWhenZero,
                    const FormatSettings &fs = formatSettings());

} // namespace report
