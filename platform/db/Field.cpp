/*
 * Converts values between the variants a database delivers, the type a field carries and the C++
 * types callers ask for. A Field holds no value itself: its readers fetch the current row's value
 * through Query::currentValue(), and its setters send theirs through convert() to
 * Query::setCurrentValue(), which needs a query in edit state. Query::Open() runs convert() on
 * each fetched cell too, so the readers normally meet values already in the field's type. Null
 * stays null through conversion, and a value that cannot be converted raises EDatabaseError with
 * the field's name.
 */
#include "platform/db/Field.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace db {

namespace {

// Date-time values of the original platform count days from this moment.
const QDateTime &dayZero()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

// The whole part counts days and the fraction is the time of day, so 1.5 gives 31 December 1899,
// 12:00. Rounding to whole milliseconds keeps binary error in the fraction from costing a
// millisecond.
QDateTime fromDays(double days)
{
    return dayZero().addMSecs(qint64(std::llround(days * 86400000.0)));
}

double toDays(const QDateTime &value)
{
    return double(dayZero().msecsTo(value)) / 86400000.0;
}

// Bool does not count as numeric, so AsInteger() and the Boolean case of convert() test for it
// separately, while the Integer and Float cases reject it.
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
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isDateLike(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

QDateTime toDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

// Always throws; the attribute lets functions that return a value end on this call without a
// return statement.
[[noreturn]] void conversionError(const QString &fieldName, const QString &what)
{
    throw EDatabaseError(QStringLiteral("%1: %2").arg(fieldName, what));
}

int roundToInt(double v, const QString &fieldName)
{
    const double r = std::nearbyint(v); // half to even under the default rounding mode
    // The range test uses the rounded value: 2147483647.4 passes as 2147483647, but 2147483647.5
    // rounds up to 2147483648 and throws. It has to precede the cast, because casting an
    // out-of-range double to int is undefined behaviour.
    if (!std::isfinite(r) || r < double(std::numeric_limits<int>::min()) ||
        r > double(std::numeric_limits<int>::max()))
        conversionError(fieldName, QStringLiteral("'%1' is not a valid integer value").arg(formatFloat(v)));
    return int(r);
}

} // namespace

Field::Field(Query *query, const QString &name, FieldType type, int index)
    : m_query(query), m_name(name), m_type(type), m_index(index)
{
}

// Each case returns a converted value or, when it has no rule for the incoming type, breaks out of
// the switch to the common error at the end.
QVariant Field::convert(const QVariant &raw) const
{
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    switch (m_type) {
    case FieldType::String:
        // Dates and floating-point numbers use the format functions, so their text follows the
        // format settings; QVariant's own toString() would ignore them.
        if (isDateLike(raw))
            return formatDateTime(toDateTime(raw));
        if (raw.typeId() == QMetaType::Double || raw.typeId() == QMetaType::Float)
            return formatFloat(raw.toDouble());
        if (raw.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(raw.toByteArray());
        return raw.toString();
    case FieldType::Integer:
        // The result is stored as qint64 but limited to the range of int. Numbers are rounded, so
        // 2.5 gives 2 and 3.5 gives 4, whereas the text "2.5" is refused below.
        if (isNumeric(raw))
            return qint64(roundToInt(raw.toDouble(), m_name));
        if (raw.typeId() == QMetaType::QString) {
            bool ok = false;
            const int v = raw.toString().trimmed().toInt(&ok);
            if (!ok)
                conversionError(m_name,
                                QStringLiteral("'%1' is not a valid integer value").arg(raw.toString()));
            return qint64(v);
        }
        break;
    case FieldType::Float:
    case FieldType::Currency:
        if (isNumeric(raw))
            return raw.toDouble();
        if (raw.typeId() == QMetaType::QString) {
            // Text from the database uses a decimal point; text from a user the library's separator.
            bool ok = false;
            // The C locale goes first, so "1.5" reads as 1.5 whatever the separator; parseFloat()
            // sees only what this attempt refused.
            const double v = QLocale::c().toDouble(raw.toString().trimmed(), &ok);
            if (ok)
                return v;
            if (const auto parsed = parseFloat(raw.toString()))
                return *parsed;
            conversionError(m_name,
                            QStringLiteral("'%1' is not a valid floating point value").arg(raw.toString()));
        }
        if (isDateLike(raw))
            return toDays(toDateTime(raw));
        break;
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime dt;
        if (isDateLike(raw)) {
            dt = toDateTime(raw);
        } else if (isNumeric(raw)) {
            dt = fromDays(raw.toDouble());
        } else if (raw.typeId() == QMetaType::QString) {
            // Text has to follow the short date format of the settings, with an optional time.
            const auto parsed = parseDateTime(raw.toString());
            if (!parsed)
                conversionError(m_name,
                                QStringLiteral("'%1' is not a valid date and time").arg(raw.toString()));
            dt = *parsed;
        } else {
            break;
        }
        // A Date field also stores a QDateTime, cut to midnight: 2.75 days is 1 January 1900,
        // 18:00, and is kept as 00:00 of that day.
        if (m_type == FieldType::Date)
            dt = QDateTime(dt.date(), QTime(0, 0));
        return dt;
    }
    case FieldType::Blob:
        if (raw.typeId() == QMetaType::QByteArray)
            return raw;
        // UTF-8 here matches the decoding in textOf(), so text written to a blob reads back
        // unchanged.
        if (raw.typeId() == QMetaType::QString)
            return raw.toString().toUtf8();
        break;
    case FieldType::Boolean:
        if (raw.typeId() == QMetaType::Bool || isNumeric(raw))
            return raw.toBool();
        if (raw.typeId() == QMetaType::QString) {
            const QString t = raw.toString().trimmed();
            // Text is matched strictly: a word such as "yes" ends in the error below, where
            // QVariant's own toBool() would take it as true.
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
                return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
                return false;
        }
        break;
    case FieldType::Unknown:
        return raw;
    }
    conversionError(m_name, QStringLiteral("Invalid value for a field of this type"));
}

bool Field::IsNull() const
{
    return m_query->currentValue(m_index).isNull();
}

QVariant Field::AsVariant() const
{
    return m_query->currentValue(m_index);
}

QString Field::AsString() const
{
    return textOf(AsVariant());
}

// Works on the value passed in, not on the current row, so it can format a cell of any row.
QString Field::textOf(const QVariant &v) const
{
    if (v.isNull())
        return {};
    switch (m_type) {
    case FieldType::Float:
    case FieldType::Currency:
        return formatFloat(v.toDouble());
    case FieldType::Date:
        return formatDate(v.toDateTime().date());
    case FieldType::DateTime:
        return formatDateTime(v.toDateTime());
    case FieldType::Blob:
        return QString::fromUtf8(v.toByteArray());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        if (isDateLike(v))
            return formatDateTime(toDateTime(v));
        if (v.typeId() == QMetaType::Double)
            return formatFloat(v.toDouble());
        return v.toString();
    }
}

int Field::AsInteger() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return 0;
    if (isNumeric(v))
        return roundToInt(v.toDouble(), m_name);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int i = v.toString().trimmed().toInt(&ok);
        if (ok)
            return i;
        conversionError(m_name, QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    }
    conversionError(m_name, QStringLiteral("Invalid type conversion to an integer"));
}

double Field::AsFloat() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return 0.0;
    if (isNumeric(v))
        return v.toDouble();
    if (isDateLike(v))
        return toDays(toDateTime(v));
    if (v.typeId() == QMetaType::QString) {
        // Only the separator from the settings is accepted here, without the C-locale attempt that
        // convert() makes.
        if (const auto parsed = parseFloat(v.toString()))
            return *parsed;
        conversionError(m_name, QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    }
    conversionError(m_name, QStringLiteral("Invalid type conversion to a number"));
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return {};
    if (isDateLike(v))
        return toDateTime(v);
    if (isNumeric(v))
        return fromDays(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        if (const auto parsed = parseDateTime(v.toString()))
            return *parsed;
        conversionError(m_name, QStringLiteral("'%1' is not a valid date and time").arg(v.toString()));
    }
    conversionError(m_name, QStringLiteral("Invalid type conversion to a date"));
}

bool Field::AsBoolean() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return false;
    // A temporary Boolean field over the same column borrows the rules of convert(), so text that
    // is no boolean throws under this field's name.
    return Field(m_query, m_name, FieldType::Boolean, m_index).convert(v).toBool();
}

QByteArray Field::AsBytes() const
{
    const QVariant v = AsVariant();
    // Bytes are returned directly, since a detour through text could alter data that is not valid
    // UTF-8.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return AsString().toUtf8();
}

QString Field::DisplayText() const
{
    return displayTextOf(AsVariant());
}

QString Field::displayTextOf(const QVariant &v) const
{
    switch (m_type) {
    case FieldType::Blob:
        // The letter case shows whether there is content: lower case for null, upper case for a
        // stored value.
        return v.isNull() ? QStringLiteral("(blob)") : QStringLiteral("(BLOB)");
    case FieldType::Currency: {
        if (v.isNull())
            return {};
        // Currency shows two decimals here but not in textOf(): with a comma separator 1234.5
        // gives "1234,50" here and "1234,5" there.
        QString text = QString::number(v.toDouble(), 'f', 2);
        const QChar sep = formatSettings().decimalSeparator;
        if (sep != QLatin1Char('.'))
            text.replace(QLatin1Char('.'), sep);
        return text;
    }
    default:
        return textOf(v);
    }
}

void Field::setAsVariant(const QVariant &value)
{
    // The setters all end here. Conversion happens before the call, so a bad value throws and
    // leaves the edit buffer unchanged.
    m_query->setCurrentValue(m_index, convert(value));
}

void Field::setAsString(const QString &value)
{
    // Empty text stands for NULL in every type but text.
    if (value.isEmpty() && m_type != FieldType::String) {
        setAsVariant(QVariant());
        return;
    }
    if (m_type == FieldType::Float || m_type == FieldType::Currency) {
        // Typed text follows the library's decimal separator.
        const auto parsed = parseFloat(value);
        // Parsing here instead of in convert() makes "1.5" an error under a comma separator.
        // Blanks alone are not empty text, so they throw too.
        if (!parsed)
            conversionError(m_name, QStringLiteral("'%1' is not a valid floating point value").arg(value));
        setAsVariant(*parsed);
        return;
    }
    setAsVariant(value);
}

void Field::setAsInteger(int value)
{
    setAsVariant(qint64(value));
}

void Field::setAsFloat(double value)
{
    // An Integer field rounds the number in convert(), so 2.5 is stored as 2.
    setAsVariant(value);
}

void Field::setAsDateTime(const QDateTime &value)
{
    // An invalid date-time is stored as NULL, mirroring AsDateTime(), so copying a null date
    // between fields keeps it null.
    setAsVariant(value.isValid() ? QVariant(value) : QVariant());
}

} // namespace db
