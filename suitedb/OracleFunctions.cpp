// Oracle's built-in functions, registered on every session connection as ORA_* SQL functions.

#include "suitedb/Session_p.h"
#include "suitedb/Values_p.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace suitedb {

namespace {

SessionContext *context(sqlite3_context *c)
{
    return static_cast<SessionContext *>(sqlite3_user_data(c));
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}
bool isNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

QString text(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return oracleNumberText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB:
        if (const auto w = decodeWideNumber(sqlite3_value_blob(v), sqlite3_value_bytes(v)))
            return w->toText();
        [[fallthrough]];
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    }
}

// A number converted to text implicitly (UPPER, LOWER, LIKE, ||, TO_CHAR without a format) is
// written with the session's decimal separator, as Oracle writes it.
QString sessionText(sqlite3_context *c, sqlite3_value *v)
{
    QString t = text(v);
    if (isNumeric(v))
        t.replace(QLatin1Char('.'), context(c)->nls.decimalSeparator);
    return t;
}

void resultText(sqlite3_context *c, const QString &s)
{
    if (s.isEmpty()) { // Oracle's empty string is NULL
        sqlite3_result_null(c);
        return;
    }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// A NUMBER result: a whole number as an integer, a value the double holds exactly as a double,
// anything wider as a tagged blob. Throws ORA-01426 beyond NUMBER's range.
void resultDecimal(sqlite3_context *c, const Decimal &value)
{
    const Decimal v = value.checked();
    if (const auto i = v.toInt64()) {
        sqlite3_result_int64(c, *i);
        return;
    }
    if (v.fitsDouble()) {
        sqlite3_result_double(c, v.toDouble());
        return;
    }
    unsigned char b[kWideNumberBytes];
    encodeWideNumber(v, b);
    sqlite3_result_blob(c, b, int(sizeof b), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *c, double v)
{
    const auto d = Decimal::fromDouble(v);
    if (!d)
        throw Error(1426, QStringLiteral("numeric overflow"));
    resultDecimal(c, *d);
}

// The exact number a value stands for; text is read with the session's decimal separator.
// Throws ORA-01722 for text that is no number, ORA-01426 for a non-finite double.
std::optional<Decimal> decimal(sqlite3_context *c, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return Decimal::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const auto d = Decimal::fromDouble(sqlite3_value_double(v));
        if (!d)
            throw Error(1426, QStringLiteral("numeric overflow"));
        return d;
    }
    case SQLITE_BLOB:
        if (const auto w = decodeWideNumber(sqlite3_value_blob(v), sqlite3_value_bytes(v)))
            return w;
        throw Error(932, QStringLiteral("inconsistent datatypes: expected NUMBER got BLOB"));
    default: {
        const auto n = Decimal::parse(text(v), context(c)->nls.decimalSeparator);
        if (!n)
            throw Error(1722, QStringLiteral("invalid number"));
        return n->checked();
    }
    }
}

// The number as a double, for whole-number arguments (positions, lengths, counts).
std::optional<double> number(sqlite3_context *c, sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return double(sqlite3_value_int64(v));
    const auto d = decimal(c, v);
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

// A whole number from a double, clamped so that huge or non-finite arguments stay defined.
qint64 whole(double v)
{
    if (std::isnan(v))
        return 0;
    return qint64(std::clamp(std::trunc(v), -1e15, 1e15));
}

template <typename F> void guarded(sqlite3_context *c, F &&f)
{
    try {
        f();
    } catch (const Error &e) {
        resultError(c, e);
    }
}

#define ORA_FN(name) void name(sqlite3_context *c, int argc, sqlite3_value **argv)

ORA_FN(fnToNumber)
{
    guarded(c, [&] {
        const auto n = decimal(c, argv[0]);
        if (!n)
            sqlite3_result_null(c);
        else
            resultDecimal(c, *n);
    });
}

QString sessionDateFormat(SessionContext *ctx)
{
    return ctx->nls.dateFormat == QLatin1String("dd/MM/yyyy") ? QStringLiteral("DD/MM/YYYY")
                                                              : QStringLiteral("YYYY-MM-DD");
}

ORA_FN(fnToDate)
{
    guarded(c, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(c);
            return;
        }
        if (isNumeric(argv[0]) && argc == 1) {
            sqlite3_result_value(c, argv[0]);
            return;
        }
        if (argc > 1 && !isNull(argv[1])) {
            // An explicit format reads as Oracle reads it, with Oracle's error for each fault.
            const QDate today = dateTimeFromDays(context(c)->statementNow()).date();
            sqlite3_result_double(
                c, readDate(text(argv[0]), text(argv[1]), today.isValid() ? today : QDate::currentDate()));
            return;
        }
        // Text converted implicitly reads with the session's format, and also when a time of day
        // follows the date (the library sends dates with their time).
        const auto d = parseDate(text(argv[0]), sessionDateFormat(context(c)));
        if (!d)
            throw Error(1861, QStringLiteral("literal does not match format string"));
        sqlite3_result_double(c, *d);
    });
}

ORA_FN(fnDateText)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    if (!isNumeric(argv[0])) {
        sqlite3_result_value(c, argv[0]);
        return;
    }
    resultText(c, formatDate(sqlite3_value_double(argv[0]), sessionDateFormat(context(c))));
}

// The value of one setting in an NLS parameter text ("NLS_DATE_LANGUAGE = PORTUGUESE");
// ORA-12702 for any other text.
QString nlsParameter(const QString &text, const QString &name)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0 || text.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0)
        throw Error(12702, QStringLiteral("invalid NLS parameter string used in SQL function"));
    QString v = text.mid(eq + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
        v = v.mid(1, v.size() - 2);
    return v;
}

ORA_FN(fnToCharDate)
{
    guarded(c, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(c);
            return;
        }
        const QString fmt = argc > 1 ? text(argv[1]) : sessionDateFormat(context(c));
        const QString language =
            argc > 2 ? nlsParameter(text(argv[2]), QStringLiteral("NLS_DATE_LANGUAGE")) : QString();
        resultText(c, formatDate(checkedDay(sqlite3_value_double(argv[0])), fmt, language));
    });
}

ORA_FN(fnToChar)
{
    guarded(c, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(c);
            return;
        }
        if (argc == 1 || isNull(argv[1])) {
            resultText(c, sessionText(c, argv[0]));
            return;
        }
        NlsSettings nls = context(c)->nls;
        if (argc > 2) {
            // NLS_NUMERIC_CHARACTERS = ',.': the decimal character, then the group separator.
            const QString chars = nlsParameter(text(argv[2]), QStringLiteral("NLS_NUMERIC_CHARACTERS"));
            if (chars.size() != 2 || chars[0] == chars[1])
                throw Error(12702, QStringLiteral("invalid NLS parameter string used in SQL function"));
            nls.decimalSeparator = chars[0];
            nls.groupSeparator = chars[1];
        }
        const auto n = decimal(c, argv[0]);
        resultText(c, formatNumber(*n, text(argv[1]), nls));
    });
}

// TO_NUMBER(text, model[, 'NLS_NUMERIC_CHARACTERS = ...']): group separators where the model
// has G or ',', the decimal character where it has D or '.'; ORA-01722 when the text does not
// fit the model.
ORA_FN(fnToNumberFormat)
{
    guarded(c, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(c);
            return;
        }
        if (argc < 2 || isNull(argv[1])) {
            const auto n = decimal(c, argv[0]);
            if (!n)
                sqlite3_result_null(c);
            else
                resultDecimal(c, *n);
            return;
        }
        NlsSettings nls = context(c)->nls;
        if (argc > 2) {
            const QString chars = nlsParameter(text(argv[2]), QStringLiteral("NLS_NUMERIC_CHARACTERS"));
            if (chars.size() != 2 || chars[0] == chars[1])
                throw Error(12702, QStringLiteral("invalid NLS parameter string used in SQL function"));
            nls.decimalSeparator = chars[0];
            nls.groupSeparator = chars[1];
        }
        QString model = text(argv[1]).toUpper();
        if (model.startsWith(QLatin1String("FM")))
            model.remove(0, 2);
        const QChar group = model.contains(QLatin1Char('G')) ? nls.groupSeparator : QLatin1Char(',');
        const QChar point = model.contains(QLatin1Char('D')) ? nls.decimalSeparator : QLatin1Char('.');
        QString t = text(argv[0]).trimmed();
        if (model.contains(QLatin1Char('$')))
            t.remove(QLatin1Char('$'));
        if (model.contains(QLatin1Char('G')) || model.contains(QLatin1Char(',')))
            t.remove(group);
        const auto n = Decimal::parse(t, point);
        if (!n)
            throw Error(1722, QStringLiteral("invalid number"));
        int digitPlaces = 0;
        for (QChar m : model) {
            if (m == QLatin1Char('D') || m == QLatin1Char('.') || m == QLatin1Char('V') ||
                m == QLatin1Char('E'))
                break;
            if (m == QLatin1Char('9') || m == QLatin1Char('0'))
                ++digitPlaces;
        }
        if (n->integerDigits() > digitPlaces)
            throw Error(1722, QStringLiteral("invalid number"));
        resultDecimal(c, n->checked());
    });
}

// a || b || ...: a chain of any length is one call.
ORA_FN(fnConcat)
{
    // Texts and whole numbers (an account's agency code beside its check digit) are joined as
    // bytes: a whole number's text is its digits under any decimal separator. NULL counts as
    // empty, and empty is NULL. Anything else goes through the session's number formatting.
    QVarLengthArray<char, 256> joined;
    bool plain = true;
    for (int i = 0; i < argc && plain; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            break;
        case SQLITE_TEXT:
            joined.append(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])),
                          sqlite3_value_bytes(argv[i]));
            break;
        case SQLITE_INTEGER: {
            char digits[24];
            const auto r = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(argv[i]));
            joined.append(digits, r.ptr - digits);
            break;
        }
        default:
            plain = false;
        }
    }
    if (plain) {
        if (joined.isEmpty())
            sqlite3_result_null(c);
        else
            sqlite3_result_text(c, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
        return;
    }
    QString text;
    for (int i = 0; i < argc; ++i)
        text += sessionText(c, argv[i]);
    resultText(c, text);
}

// Oracle's equality for DECODE: NULL matches NULL; numbers compare by value.
bool decodeEquals(sqlite3_context *c, sqlite3_value *a, sqlite3_value *b)
{
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an && bn;
    if (isNumeric(a) && isNumeric(b)) {
        if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER)
            return sqlite3_value_int64(a) == sqlite3_value_int64(b);
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    }
    const bool aw = sqlite3_value_type(a) == SQLITE_BLOB &&
                    decodeWideNumber(sqlite3_value_blob(a), sqlite3_value_bytes(a));
    const bool bw = sqlite3_value_type(b) == SQLITE_BLOB &&
                    decodeWideNumber(sqlite3_value_blob(b), sqlite3_value_bytes(b));
    if ((isNumeric(a) || aw) && (isNumeric(b) || bw))
        return *decimal(c, a) == *decimal(c, b);
    if ((isNumeric(a) || aw) != (isNumeric(b) || bw)) {
        sqlite3_value *num = (isNumeric(a) || aw) ? a : b;
        const auto other = Decimal::parse(text(num == a ? b : a));
        return other && *other == *decimal(c, num);
    }
    return text(a) == text(b);
}

ORA_FN(fnDecode)
{
    // The first argument is evaluated once, by SQLite, before this call.
    guarded(c, [&] {
        int i = 1;
        for (; i + 1 < argc; i += 2) {
            if (decodeEquals(c, argv[0], argv[i])) {
                sqlite3_result_value(c, argv[i + 1]);
                return;
            }
        }
        if (i < argc)
            sqlite3_result_value(c, argv[i]);
        else
            sqlite3_result_null(c);
    });
}

// Short decimals (money, rates, counts) as a 64-bit count of units of 10^-scale: a value SQLite
// holds as a double reads as one when it has at most kMaxFixedScale decimals and fifteen digits.
constexpr int kMaxFixedScale = 6;
constexpr qint64 kFixedPowers[] = {1,           10,           100,          1000,      10000,
                                   100000,      1000000,      10000000,     100000000, 1000000000,
                                   10000000000, 100000000000, 1000000000000};
constexpr double kFixedDoublePowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
// Below this many units a total is read back exactly from the double nearest to it.
constexpr qint64 kFixedExactLimit = 1000000000000000LL;

// v as units of 10^-scale for the fewest decimals (at most kMaxFixedScale) that give it exactly.
bool fixedPoint(double v, qint64 *units, int *scale)
{
    const double a = std::fabs(v);
    for (int k = 0; k <= kMaxFixedScale; ++k) {
        const double scaled = a * kFixedDoublePowers[k];
        if (!(scaled < double(kFixedExactLimit))) // also NaN and infinities
            return false;
        const double m = std::nearbyint(scaled);
        if (m / kFixedDoublePowers[k] == a) {
            *units = v < 0 ? -qint64(m) : qint64(m);
            *scale = k;
            return true;
        }
    }
    return false;
}

// A NUMBER value as a short decimal; false for anything else (text, blobs, long fractions).
bool fixedArg(sqlite3_value *v, qint64 *units, int *scale)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        *units = sqlite3_value_int64(v);
        *scale = 0;
        return true;
    case SQLITE_FLOAT:
        return fixedPoint(sqlite3_value_double(v), units, scale);
    default:
        return false;
    }
}

// A short decimal as a NUMBER result, as resultDecimal would give it: an integer when whole, else
// the double nearest to it, which below 10^15 units reads back as exactly this decimal; false
// when it is wider than that.
bool resultFixed(sqlite3_context *c, qint64 units, int scale)
{
    const qint64 unit = kFixedPowers[scale];
    if (units % unit == 0) {
        sqlite3_result_int64(c, units / unit);
        return true;
    }
    if (units <= -kFixedExactLimit || units >= kFixedExactLimit)
        return false;
    sqlite3_result_double(c, double(units) / kFixedDoublePowers[scale]);
    return true;
}

// a ± b of two short decimals at the finer of their scales; false when it does not fit.
bool fixedSum(qint64 a, int sa, qint64 b, int sb, bool subtract, qint64 *r, int *s)
{
    *s = std::max(sa, sb);
    if (__builtin_mul_overflow(a, kFixedPowers[*s - sa], &a) ||
        __builtin_mul_overflow(b, kFixedPowers[*s - sb], &b))
        return false;
    return !(subtract ? __builtin_sub_overflow(a, b, r) : __builtin_add_overflow(a, b, r));
}

enum class FixedOp { Add, Subtract, Multiply };

// x op y on two short decimals without decimal arithmetic; false when either is none or the
// result does not fit.
bool fixedArithmetic(sqlite3_context *c, sqlite3_value *x, sqlite3_value *y, FixedOp op)
{
    qint64 a = 0, b = 0, r = 0;
    int sa = 0, sb = 0;
    if (!fixedArg(x, &a, &sa) || !fixedArg(y, &b, &sb))
        return false;
    if (op == FixedOp::Multiply)
        return !__builtin_mul_overflow(a, b, &r) && resultFixed(c, r, sa + sb);
    int s = 0;
    return fixedSum(a, sa, b, sb, op == FixedOp::Subtract, &r, &s) && resultFixed(c, r, s);
}

// ROUND (half away from zero) or TRUNC of argv[0], a short decimal, to argv[1] (a whole number
// from 0 to 12; 0 when absent) decimals; false when that does not apply.
bool fixedRounding(sqlite3_context *c, int argc, sqlite3_value **argv, bool round)
{
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_INTEGER)
        return false;
    const qint64 places = argc > 1 ? sqlite3_value_int64(argv[1]) : 0;
    qint64 m = 0;
    int s = 0;
    if (places < 0 || places > 12 || !fixedArg(argv[0], &m, &s))
        return false;
    if (s <= places)
        return resultFixed(c, m, s);
    const qint64 d = kFixedPowers[s - places];
    qint64 q = m / d;
    const qint64 r = m % d;
    if (round && (r < 0 ? -r : r) * 2 >= d)
        q += m < 0 ? -1 : 1;
    return resultFixed(c, q, int(places));
}

// Arithmetic on NUMBER: whole numbers stay in 64 bits while they fit, everything else is
// computed in decimal; short decimals (money) added, subtracted and multiplied as 64-bit counts
// of their smallest unit (fixed, when given).
template <typename IntOp, typename DecOp>
void arithmetic(sqlite3_context *c, sqlite3_value **argv, IntOp intOp, DecOp decOp,
                std::optional<FixedOp> fixed = std::nullopt)
{
    guarded(c, [&] {
        const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
        if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
            sqlite3_result_null(c);
            return;
        }
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            long long r = 0;
            if (intOp(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r)) {
                sqlite3_result_int64(c, r);
                return;
            }
        }
        if (fixed && fixedArithmetic(c, argv[0], argv[1], *fixed))
            return;
        resultDecimal(c, decOp(*decimal(c, argv[0]), *decimal(c, argv[1])));
    });
}

ORA_FN(fnAdd)
{
    arithmetic(
        c, argv, [](long long a, long long b, long long *r) { return !__builtin_add_overflow(a, b, r); },
        [](const Decimal &a, const Decimal &b) { return a + b; }, FixedOp::Add);
}

ORA_FN(fnSub)
{
    arithmetic(
        c, argv, [](long long a, long long b, long long *r) { return !__builtin_sub_overflow(a, b, r); },
        [](const Decimal &a, const Decimal &b) { return a - b; }, FixedOp::Subtract);
}

ORA_FN(fnMul)
{
    arithmetic(
        c, argv, [](long long a, long long b, long long *r) { return !__builtin_mul_overflow(a, b, r); },
        [](const Decimal &a, const Decimal &b) { return a * b; }, FixedOp::Multiply);
}

ORA_FN(fnDiv)
{
    arithmetic(
        c, argv,
        [](long long a, long long b, long long *r) {
            if (b == 0 || (a == LLONG_MIN && b == -1) || a % b != 0)
                return false;
            *r = a / b;
            return true;
        },
        [](const Decimal &a, const Decimal &b) { return a / b; });
}

// ORA_ADDN('+-', a, b, c): a + b - c; NULL when any term is NULL. Short decimals (money) add as
// counts of their smallest unit; anything wider, or an overflow, adds in decimal.
ORA_FN(fnAddN)
{
    guarded(c, [&] {
        const char *signs = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        if (!signs || sqlite3_value_bytes(argv[0]) != argc - 2)
            throw Error(909, QStringLiteral("invalid number of arguments"));
        for (int i = 1; i < argc; ++i)
            if (isNull(argv[i])) {
                sqlite3_result_null(c);
                return;
            }
        qint64 total = 0;
        int scale = 0;
        bool fixed = true;
        for (int i = 1; i < argc && fixed; ++i) {
            qint64 units = 0;
            int unitsScale = 0;
            const bool minus = i > 1 && signs[i - 2] == '-';
            fixed = fixedArg(argv[i], &units, &unitsScale) &&
                    fixedSum(total, scale, units, unitsScale, minus, &total, &scale);
        }
        if (fixed && resultFixed(c, total, scale))
            return;
        // Start again in decimal from the first term (the short sum may have overflowed).
        Decimal sum = *decimal(c, argv[1]);
        for (int k = 2; k < argc; ++k) {
            const Decimal x = *decimal(c, argv[k]);
            sum = signs[k - 2] == '-' ? sum - x : sum + x;
        }
        resultDecimal(c, sum);
    });
}

ORA_FN(fnNeg)
{
    guarded(c, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) != LLONG_MIN) {
            sqlite3_result_int64(c, -sqlite3_value_int64(argv[0]));
            return;
        }
        // A stored double with a fraction stands for the decimal it reads as, and its negation for
        // the negated one (whole values become integers below, as every whole NUMBER result does).
        if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
            const double v = sqlite3_value_double(argv[0]);
            if (std::isfinite(v) && v != std::trunc(v)) {
                sqlite3_result_double(c, -v);
                return;
            }
        }
        const auto n = decimal(c, argv[0]);
        if (!n)
            sqlite3_result_null(c);
        else
            resultDecimal(c, -*n);
    });
}

// Three-way comparison of two numbers: -1, 0 or 1; NULL when either is NULL.
ORA_FN(fnCompare)
{
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(c);
            return;
        }
        if (isNumeric(argv[0]) && isNumeric(argv[1])) {
            // Every double here holds an exact decimal: doubles order as their decimals do.
            const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
            if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
                sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
                const auto x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
                sqlite3_result_int(c, x < y ? -1 : (x > y ? 1 : 0));
            } else {
                sqlite3_result_int(c, a < b ? -1 : (a > b ? 1 : 0));
            }
            return;
        }
        sqlite3_result_int(c, decimal(c, argv[0])->compare(*decimal(c, argv[1])));
    });
}

// A number literal written with more digits than a double keeps, read exactly.
ORA_FN(fnNumberLiteral)
{
    guarded(c, [&] {
        const auto n = Decimal::parse(text(argv[0]));
        if (!n)
            throw Error(1426, QStringLiteral("numeric overflow"));
        resultDecimal(c, *n);
    });
}

// ROUND and TRUNC take their second argument as a whole number of places.
int places(sqlite3_context *c, sqlite3_value *v)
{
    return int(std::clamp<qint64>(whole(*number(c, v)), -200, 200));
}

ORA_FN(fnTrunc)
{
    guarded(c, [&] {
        if (fixedRounding(c, argc, argv, false))
            return;
        const auto n = decimal(c, argv[0]);
        if (!n || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(c);
            return;
        }
        resultDecimal(c, n->truncated(argc > 1 ? places(c, argv[1]) : 0));
    });
}

// TRUNC(a / b): for whole numbers the 64-bit quotient, which is the truncated decimal quotient
// (a remainder leaves a fraction of at least 1/|b|, far above the last of 34 digits); otherwise
// the decimal quotient, truncated.
ORA_FN(fnTruncDiv)
{
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(c);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const long long a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
            if (b != 0 && !(a == LLONG_MIN && b == -1)) {
                sqlite3_result_int64(c, a / b);
                return;
            }
        }
        resultDecimal(c, (*decimal(c, argv[0]) / *decimal(c, argv[1])).truncated(0));
    });
}

ORA_FN(fnRound)
{
    guarded(c, [&] {
        if (fixedRounding(c, argc, argv, true))
            return;
        const auto n = decimal(c, argv[0]);
        if (!n || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(c);
            return;
        }
        resultDecimal(c, n->rounded(argc > 1 ? places(c, argv[1]) : 0));
    });
}

// The unit a TRUNC or ROUND of a date works to, from its format model.
enum class DateUnit { Year, Quarter, Month, YearWeek, IsoWeek, MonthWeek, Day, WeekStart, Hour, Minute };

DateUnit dateUnit(const QString &fmt)
{
    const QString f = fmt.trimmed().toUpper();
    static const QHash<QString, DateUnit> units = {
        {QStringLiteral("SYYYY"), DateUnit::Year},   {QStringLiteral("YYYY"), DateUnit::Year},
        {QStringLiteral("YEAR"), DateUnit::Year},    {QStringLiteral("SYEAR"), DateUnit::Year},
        {QStringLiteral("YYY"), DateUnit::Year},     {QStringLiteral("YY"), DateUnit::Year},
        {QStringLiteral("Y"), DateUnit::Year},       {QStringLiteral("RRRR"), DateUnit::Year},
        {QStringLiteral("RR"), DateUnit::Year},      {QStringLiteral("IYYY"), DateUnit::Year},
        {QStringLiteral("Q"), DateUnit::Quarter},    {QStringLiteral("MONTH"), DateUnit::Month},
        {QStringLiteral("MON"), DateUnit::Month},    {QStringLiteral("MM"), DateUnit::Month},
        {QStringLiteral("RM"), DateUnit::Month},     {QStringLiteral("WW"), DateUnit::YearWeek},
        {QStringLiteral("IW"), DateUnit::IsoWeek},   {QStringLiteral("W"), DateUnit::MonthWeek},
        {QStringLiteral("DDD"), DateUnit::Day},      {QStringLiteral("DD"), DateUnit::Day},
        {QStringLiteral("J"), DateUnit::Day},        {QStringLiteral("DAY"), DateUnit::WeekStart},
        {QStringLiteral("DY"), DateUnit::WeekStart}, {QStringLiteral("D"), DateUnit::WeekStart},
        {QStringLiteral("HH"), DateUnit::Hour},      {QStringLiteral("HH12"), DateUnit::Hour},
        {QStringLiteral("HH24"), DateUnit::Hour},    {QStringLiteral("MI"), DateUnit::Minute},
    };
    const auto it = units.constFind(f);
    if (it == units.constEnd())
        throw Error(1821, QStringLiteral("date format not recognized"));
    return *it;
}

// The start of the unit the date lies in. Weeks of DAY/DY/D start on Sunday (the default
// territory's first day), WW weeks on the weekday of 1 January, W weeks on that of the 1st.
double truncDate(double d, DateUnit unit)
{
    const QDateTime dt = dateTimeFromDays(checkedDay(d));
    const QDate day = dt.date();
    const double start = std::floor(d);
    switch (unit) {
    case DateUnit::Year:
        return daysFromDate(QDate(day.year(), 1, 1));
    case DateUnit::Quarter:
        return daysFromDate(QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1));
    case DateUnit::Month:
        return daysFromDate(QDate(day.year(), day.month(), 1));
    case DateUnit::YearWeek:
        return start - double((day.dayOfYear() - 1) % 7);
    case DateUnit::IsoWeek:
        return start - double(day.dayOfWeek() - 1);
    case DateUnit::MonthWeek:
        return start - double((day.day() - 1) % 7);
    case DateUnit::Day:
        return start;
    case DateUnit::WeekStart:
        return start - double(day.dayOfWeek() % 7);
    case DateUnit::Hour:
        return start + dt.time().hour() / 24.0;
    case DateUnit::Minute:
        return start + (dt.time().hour() * 60 + dt.time().minute()) / 1440.0;
    }
    return start;
}

// Rounds to the nearest unit start: years from 1 July, quarters from the 16th day of their
// second month, months from the 16th, days from noon, weeks from their middle.
double roundDate(double d, DateUnit unit)
{
    const QDate day = dateTimeFromDays(checkedDay(d)).date();
    switch (unit) {
    case DateUnit::Year:
        return day.month() >= 7 ? daysFromDate(QDate(day.year() + 1, 1, 1)) : truncDate(d, unit);
    case DateUnit::Quarter: {
        const int inQuarter = (day.month() - 1) % 3;
        const bool up = inQuarter == 2 || (inQuarter == 1 && day.day() >= 16);
        const QDate first(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
        return daysFromDate(up ? first.addMonths(3) : first);
    }
    case DateUnit::Month:
        return day.day() >= 16 ? daysFromDate(QDate(day.year(), day.month(), 1).addMonths(1))
                               : truncDate(d, unit);
    case DateUnit::YearWeek:
    case DateUnit::IsoWeek:
    case DateUnit::MonthWeek:
    case DateUnit::WeekStart:
        return truncDate(d + 3.5, unit);
    case DateUnit::Day:
        return truncDate(d + 0.5, unit);
    case DateUnit::Hour:
        return truncDate(d + 1.0 / 48.0, unit);
    case DateUnit::Minute:
        return truncDate(d + 1.0 / 2880.0, unit);
    }
    return d;
}

void dateToUnit(sqlite3_context *c, int argc, sqlite3_value **argv, bool round)
{
    guarded(c, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(c);
            return;
        }
        const DateUnit unit = argc > 1 ? dateUnit(text(argv[1])) : DateUnit::Day;
        const double d = sqlite3_value_double(argv[0]);
        const double r = checkedDay(round ? roundDate(d, unit) : truncDate(d, unit));
        if (r == std::floor(r))
            sqlite3_result_int64(c, qint64(r));
        else
            sqlite3_result_double(c, r);
    });
}

ORA_FN(fnTruncDate)
{
    dateToUnit(c, argc, argv, false);
}
ORA_FN(fnRoundDate)
{
    dateToUnit(c, argc, argv, true);
}

template <typename F> void unaryNumber(sqlite3_context *c, sqlite3_value *v, F f)
{
    guarded(c, [&] {
        const auto n = decimal(c, v);
        if (!n)
            sqlite3_result_null(c);
        else
            resultDecimal(c, f(*n));
    });
}

ORA_FN(fnCeil)
{
    unaryNumber(c, argv[0], [](const Decimal &n) { return n.ceil(); });
}
ORA_FN(fnFloor)
{
    unaryNumber(c, argv[0], [](const Decimal &n) { return n.floor(); });
}
ORA_FN(fnAbs)
{
    unaryNumber(c, argv[0], [](const Decimal &n) { return n.abs(); });
}
ORA_FN(fnSign)
{
    unaryNumber(c, argv[0], [](const Decimal &n) {
        return Decimal::fromInt(n.isZero() ? 0 : (n.isNegative() ? -1 : 1));
    });
}

ORA_FN(fnMod)
{
    guarded(c, [&] {
        const auto a = decimal(c, argv[0]), b = decimal(c, argv[1]);
        if (!a || !b) {
            sqlite3_result_null(c);
            return;
        }
        resultDecimal(c, a->mod(*b));
    });
}

// POWER with a whole exponent multiplies exactly; any other exponent goes through doubles.
ORA_FN(fnPower)
{
    guarded(c, [&] {
        const auto a = decimal(c, argv[0]), b = decimal(c, argv[1]);
        if (!a || !b) {
            sqlite3_result_null(c);
            return;
        }
        const auto e = b->toInt64();
        if (e && *e >= -1000 && *e <= 1000) {
            Decimal r = Decimal::fromInt(1), base = *a;
            for (qint64 k = *e < 0 ? -*e : *e; k > 0; k >>= 1) {
                if (k & 1)
                    r = (r * base).checked();
                if (k > 1)
                    base = (base * base).checked();
            }
            resultDecimal(c, *e < 0 ? Decimal::fromInt(1) / r : r);
            return;
        }
        if (a->isNegative())
            throw Error(1428, QStringLiteral("argument '%1' is out of range").arg(a->toText()));
        resultNumber(c, std::pow(a->toDouble(), b->toDouble()));
    });
}

ORA_FN(fnSqrt)
{
    guarded(c, [&] {
        const auto a = decimal(c, argv[0]);
        if (!a) {
            sqlite3_result_null(c);
            return;
        }
        if (a->isNegative())
            throw Error(1428, QStringLiteral("argument '%1' is out of range").arg(a->toText()));
        const double r = std::sqrt(a->toDouble());
        // An exact square stays exact.
        const auto root = Decimal::fromDouble(r);
        if (root && *root * *root == *a) {
            resultDecimal(c, *root);
            return;
        }
        resultNumber(c, r);
    });
}

ORA_FN(fnUpper)
{
    if (isNull(argv[0]))
        sqlite3_result_null(c);
    else
        resultText(c, sessionText(c, argv[0]).toUpper());
}
ORA_FN(fnLower)
{
    if (isNull(argv[0]))
        sqlite3_result_null(c);
    else
        resultText(c, sessionText(c, argv[0]).toLower());
}
ORA_FN(fnInitcap)
{
    QString s = text(argv[0]).toLower();
    bool start = true;
    for (auto &ch : s) {
        if (ch.isLetterOrNumber()) {
            if (start)
                ch = ch.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(c, s);
}

ORA_FN(fnSubstr)
{
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
            sqlite3_result_null(c);
            return;
        }
        const QString s = text(argv[0]);
        qint64 pos = whole(*number(c, argv[1]));
        if (pos == 0)
            pos = 1;
        if (pos < 0)
            pos = s.size() + pos + 1;
        if (pos < 1 || pos > s.size()) {
            sqlite3_result_null(c);
            return;
        }
        qint64 len = argc > 2 ? whole(*number(c, argv[2])) : s.size();
        if (len < 1) {
            sqlite3_result_null(c);
            return;
        }
        resultText(c, s.mid(pos - 1, len));
    });
}

ORA_FN(fnInstr)
{
    guarded(c, [&] {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i])) {
                sqlite3_result_null(c);
                return;
            }
        const QString s = text(argv[0]), sub = text(argv[1]);
        qint64 pos = argc > 2 ? whole(*number(c, argv[2])) : 1;
        qint64 occ = argc > 3 ? whole(*number(c, argv[3])) : 1;
        if (pos == 0 || occ < 1) {
            sqlite3_result_int64(c, 0);
            return;
        }
        qint64 found = 0;
        if (pos > 0) {
            qint64 from = pos - 1;
            for (qint64 k = 0; k < occ; ++k) {
                found = s.indexOf(sub, from);
                if (found < 0)
                    break;
                from = found + 1;
            }
        } else {
            qint64 from = s.size() + pos;
            for (qint64 k = 0; k < occ; ++k) {
                found = from < 0 ? -1 : s.lastIndexOf(sub, from);
                if (found < 0)
                    break;
                from = found - 1;
            }
        }
        sqlite3_result_int64(c, found < 0 ? 0 : found + 1);
    });
}

ORA_FN(fnLength)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(c, text(argv[0]).size());
}

ORA_FN(fnReplace)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    QString s = text(argv[0]);
    const QString from = text(argv[1]);
    if (!from.isEmpty())
        s.replace(from, argc > 2 ? text(argv[2]) : QString());
    resultText(c, s);
}

QString trimSet(const QString &s, const QString &set, bool left, bool right)
{
    int b = 0, e = int(s.size());
    if (left)
        while (b < e && set.contains(s[b]))
            ++b;
    if (right)
        while (e > b && set.contains(s[e - 1]))
            --e;
    return s.mid(b, e - b);
}

std::optional<double> dayArg(sqlite3_value *v);

// TRIM(LEADING|TRAILING|BOTH c FROM s): c must be one character (ORA-30001).
ORA_FN(fnTrimSet)
{
    guarded(c, [&] {
        if (isNull(argv[1]) || isNull(argv[2])) {
            sqlite3_result_null(c);
            return;
        }
        const QString mode = text(argv[0]), set = text(argv[2]);
        if (set.size() != 1)
            throw Error(30001, QStringLiteral("trim set should have only one character"));
        resultText(c, trimSet(text(argv[1]), set, mode != QLatin1String("TRAILING"),
                              mode != QLatin1String("LEADING")));
    });
}

ORA_FN(fnExtract)
{
    guarded(c, [&] {
        const auto d = dayArg(argv[1]);
        if (!d) {
            sqlite3_result_null(c);
            return;
        }
        const QDate day = dateTimeFromDays(*d).date();
        const QString field = text(argv[0]);
        sqlite3_result_int64(c, field == QLatin1String("YEAR")    ? day.year()
                                : field == QLatin1String("MONTH") ? day.month()
                                                                  : day.day());
    });
}

ORA_FN(fnTrim)
{
    resultText(c, trimSet(text(argv[0]), QStringLiteral(" "), true, true));
}
ORA_FN(fnLtrim)
{
    resultText(c, trimSet(text(argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral(" "), true, false));
}
ORA_FN(fnRtrim)
{
    resultText(c, trimSet(text(argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral(" "), false, true));
}

void pad(sqlite3_context *c, int argc, sqlite3_value **argv, bool left)
{
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(c);
            return;
        }
        const QString s = text(argv[0]);
        const qint64 n = whole(*number(c, argv[1]));
        if (n > 32767)
            throw Error(6502,
                        QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
        const QString fill = argc > 2 ? text(argv[2]) : QStringLiteral(" ");
        if (n <= 0 || fill.isEmpty()) {
            sqlite3_result_null(c);
            return;
        }
        if (s.size() >= n) {
            resultText(c, s.left(n));
            return;
        }
        QString padding;
        while (padding.size() < n - s.size())
            padding += fill;
        padding.truncate(n - s.size());
        resultText(c, left ? padding + s : s + padding);
    });
}
ORA_FN(fnLpad)
{
    pad(c, argc, argv, true);
}
ORA_FN(fnRpad)
{
    pad(c, argc, argv, false);
}

// A DATE argument as its day number; throws ORA-01841 outside the years 1 to 9999.
std::optional<double> dayArg(sqlite3_value *v)
{
    if (isNull(v))
        return std::nullopt;
    if (!isNumeric(v))
        throw Error(932, QStringLiteral("inconsistent datatypes: expected DATE got %1")
                             .arg(sqlite3_value_type(v) == SQLITE_BLOB ? QStringLiteral("BLOB")
                                                                       : QStringLiteral("CHAR")));
    return checkedDay(sqlite3_value_double(v));
}

// The last day of the year 9999, as a whole day number.
constexpr qint64 kLastWholeDay = 2958465;
constexpr qint64 kFirstSecond = qint64(kFirstDay) * 86400;
constexpr qint64 kLastSecond = (kLastWholeDay + 1) * 86400 - 1;
// A shift of whole days below this many days moves a date in 64-bit seconds without overflow.
constexpr qint64 kWholeDaysLimit = 10000000;

[[noreturn]] void yearOutOfRange()
{
    throw Error(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
}

void checkSeconds(qint64 s)
{
    if (s < kFirstSecond || s > kLastSecond)
        yearOutOfRange();
}

// A DATE result from whole seconds since the epoch; ORA-01841 outside the years 1 to 9999.
void resultSeconds(sqlite3_context *c, qint64 s)
{
    checkSeconds(s);
    if (s % 86400 == 0)
        sqlite3_result_int64(c, s / 86400);
    else
        sqlite3_result_double(c, double(s) / 86400.0);
}

// date + n (or - n) for each n of argv[1..argc-1] in turn, each step as Oracle takes it: to the
// nearest second, and in the years 1 to 9999. NULL when the date or any n is NULL.
void dateShift(sqlite3_context *c, int argc, sqlite3_value **argv, bool subtract)
{
    // A date without a time of day moved by whole days (the report's day columns, fifteen per
    // row) stays a day number: no seconds to round. A step out of range takes the full path,
    // which raises the error.
    qint64 day = 0;
    bool whole = false;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        day = sqlite3_value_int64(argv[0]);
        whole = day >= qint64(kFirstDay) && day <= kLastWholeDay;
        break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(argv[0]);
        if (d >= kFirstDay && d <= double(kLastWholeDay)) {
            day = qint64(d);
            whole = double(day) == d;
        }
        break;
    }
    default:
        break;
    }
    for (int i = 1; i < argc && whole; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_INTEGER) {
            whole = false;
            break;
        }
        const qint64 days = sqlite3_value_int64(argv[i]);
        if (days <= -kWholeDaysLimit || days >= kWholeDaysLimit) {
            whole = false;
            break;
        }
        day += subtract ? -days : days;
        whole = day >= qint64(kFirstDay) && day <= kLastWholeDay;
    }
    if (whole) {
        sqlite3_result_int64(c, day);
        return;
    }
    guarded(c, [&] {
        const auto d = dayArg(argv[0]);
        std::optional<qint64> secs;
        if (d)
            secs = std::llround(*d * 86400.0);
        for (int i = 1; i < argc; ++i) {
            if (secs && sqlite3_value_type(argv[i]) == SQLITE_INTEGER) {
                // Whole days, the common case: no rounding to do.
                const qint64 days = sqlite3_value_int64(argv[i]);
                if (days > -kWholeDaysLimit && days < kWholeDaysLimit) {
                    *secs += (subtract ? -days : days) * 86400;
                    checkSeconds(*secs);
                    continue;
                }
            }
            const auto n = decimal(c, argv[i]);
            if (!secs || !n) {
                secs.reset();
                continue;
            }
            // A date keeps whole seconds: the number of days is taken to the nearest second.
            const Decimal shift = (*n * Decimal::fromInt(86400)).rounded(0);
            const Decimal moved =
                subtract ? Decimal::fromInt(*secs) - shift : Decimal::fromInt(*secs) + shift;
            static const Decimal first = Decimal::fromInt(kFirstSecond), last = Decimal::fromInt(kLastSecond);
            if (moved < first || last < moved)
                yearOutOfRange();
            secs = *moved.toInt64();
        }
        if (!secs) {
            sqlite3_result_null(c);
            return;
        }
        resultSeconds(c, *secs);
    });
}

ORA_FN(fnDateAdd)
{
    dateShift(c, argc, argv, false);
}
ORA_FN(fnDateSub)
{
    dateShift(c, argc, argv, true);
}

ORA_FN(fnDateDiff)
{
    guarded(c, [&] {
        const auto a = dayArg(argv[0]), b = dayArg(argv[1]);
        if (!a || !b) {
            sqlite3_result_null(c);
            return;
        }
        const qint64 seconds = std::llround(*a * 86400.0) - std::llround(*b * 86400.0);
        if (seconds % 86400 == 0) { // whole days
            sqlite3_result_int64(c, seconds / 86400);
            return;
        }
        resultDecimal(c, Decimal::fromInt(seconds) / Decimal::fromInt(86400));
    });
}

// A value stored into NUMBER(p,s): rounded to s decimals, refused beyond p digits (ORA-01438).
ORA_FN(fnFitNumber)
{
    guarded(c, [&] {
        const auto n = decimal(c, argv[0]);
        if (!n) {
            sqlite3_result_null(c);
            return;
        }
        Decimal v = *n;
        const bool hasScale = !isNull(argv[2]);
        const int scale = hasScale ? int(sqlite3_value_int64(argv[2])) : 0;
        if (hasScale)
            v = v.rounded(scale);
        if (!isNull(argv[1])) {
            const int precision = int(sqlite3_value_int64(argv[1]));
            if (v.integerDigits() > precision - scale)
                throw Error(1438,
                            QStringLiteral("value larger than specified precision allowed for this column"));
        }
        resultDecimal(c, v);
    });
}

// A text stored into VARCHAR2(n) / CHAR(n): refused when longer than n bytes (n characters
// when the column counts characters) with ORA-12899 naming the column.
ORA_FN(fnFitText)
{
    guarded(c, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(c);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
            sqlite3_result_value(c, argv[0]);
            return;
        }
        // argv[2]: 1 when the length counts characters (else bytes), plus 2 when the column
        // pads its values with blanks to its length (CHAR, NCHAR).
        const QString t = text(argv[0]);
        const qint64 max = sqlite3_value_int64(argv[1]);
        const int mode = sqlite3_value_int(argv[2]);
        const qint64 actual = (mode & 1) ? t.size() : t.toUtf8().size();
        if (actual > max)
            throw Error(12899, QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)")
                                   .arg(text(argv[3]))
                                   .arg(actual)
                                   .arg(max));
        if ((mode & 2) && actual < max && !t.isEmpty())
            resultText(c, t + QString(qsizetype(max - actual), QLatin1Char(' ')));
        else if (isNumeric(argv[0]))
            resultText(c, t);
        else
            sqlite3_result_value(c, argv[0]);
    });
}

ORA_FN(fnAddMonths)
{
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(c);
            return;
        }
        const double d = *dayArg(argv[0]);
        const QDateTime dt = dateTimeFromDays(d);
        const QDate day = dt.date();
        QDate target = day.addMonths(int(std::clamp<qint64>(whole(*number(c, argv[1])), -120000, 120000)));
        if (day.day() == day.daysInMonth())
            target = QDate(target.year(), target.month(), target.daysInMonth());
        if (!target.isValid() || target.year() < 1 || target.year() > 9999)
            throw Error(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
        sqlite3_result_double(c, daysFromDate(target) + (d - std::floor(d)));
    });
}

ORA_FN(fnLastDay)
{
    guarded(c, [&] {
        const auto d = dayArg(argv[0]);
        if (!d) {
            sqlite3_result_null(c);
            return;
        }
        const QDate day = dateTimeFromDays(*d).date();
        sqlite3_result_double(c, daysFromDate(QDate(day.year(), day.month(), day.daysInMonth())) +
                                     (*d - std::floor(*d)));
    });
}

// NEXT_DAY(d, 'TUESDAY'): the first such weekday later than d, at d's time of day. The day is
// named in English, in full or abbreviated, in any case; ORA-01846 for any other text.
ORA_FN(fnNextDay)
{
    guarded(c, [&] {
        const auto d = dayArg(argv[0]);
        if (!d || isNull(argv[1])) {
            sqlite3_result_null(c);
            return;
        }
        static const char *const names[] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                            "FRIDAY", "SATURDAY", "SUNDAY"};
        const QString wanted = text(argv[1]).trimmed().toUpper();
        int weekday = 0; // 1 = Monday, as QDate counts
        for (int i = 0; i < 7 && !weekday; ++i) {
            const QString full = QString::fromLatin1(names[i]);
            if (wanted.size() >= 3 && full.startsWith(wanted))
                weekday = i + 1;
        }
        if (!weekday)
            throw Error(1846, QStringLiteral("not a valid day of the week"));
        const double whole = std::floor(*d);
        const QDate day = dateTimeFromDays(whole).date();
        int ahead = (weekday - day.dayOfWeek() + 7) % 7;
        if (ahead == 0)
            ahead = 7;
        const double next = whole + ahead + (*d - whole);
        sqlite3_result_double(c, checkedDay(next));
    });
}

// Whole months when both days are the same day of the month or both are last days; otherwise
// the difference in days counts in months of 31 days, time of day included.
ORA_FN(fnMonthsBetween)
{
    guarded(c, [&] {
        const auto a = dayArg(argv[0]), b = dayArg(argv[1]);
        if (!a || !b) {
            sqlite3_result_null(c);
            return;
        }
        const QDate da = dateTimeFromDays(*a).date(), db = dateTimeFromDays(*b).date();
        const qint64 months = qint64(da.year() - db.year()) * 12 + (da.month() - db.month());
        if (da.day() == db.day() || (da.day() == da.daysInMonth() && db.day() == db.daysInMonth())) {
            resultDecimal(c, Decimal::fromInt(months));
            return;
        }
        const Decimal secondsA =
            Decimal::fromInt(std::llround((*a - std::floor(*a)) * 86400.0) + qint64(da.day()) * 86400);
        const Decimal secondsB =
            Decimal::fromInt(std::llround((*b - std::floor(*b)) * 86400.0) + qint64(db.day()) * 86400);
        resultDecimal(c, Decimal::fromInt(months) + (secondsA - secondsB) / Decimal::fromInt(31 * 86400));
    });
}

ORA_FN(fnChr)
{
    guarded(c, [&] {
        const auto n = decimal(c, argv[0]);
        if (!n) {
            sqlite3_result_null(c);
            return;
        }
        const auto code = n->truncated(0).toInt64();
        if (!code || *code < 0 || *code > 0x10FFFF)
            throw Error(1428, QStringLiteral("argument '%1' is out of range").arg(n->toText()));
        if (*code == 0) {
            sqlite3_result_text(c, "", 1, SQLITE_TRANSIENT); // the NUL character itself
            return;
        }
        const char32_t ch = char32_t(*code);
        resultText(c, QString::fromUcs4(&ch, 1));
    });
}

ORA_FN(fnAscii)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QString t = text(argv[0]);
    if (t.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    const uint code = t.at(0).isHighSurrogate() && t.size() > 1 ? QChar::surrogateToUcs4(t.at(0), t.at(1))
                                                                : t.at(0).unicode();
    sqlite3_result_int64(c, code);
}

// TRANSLATE(s, from, to): each character of from becomes the one at its place in to, or
// disappears when to is shorter.
ORA_FN(fnTranslate)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = text(argv[0]), from = text(argv[1]), to = text(argv[2]);
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        const qsizetype i = from.indexOf(ch);
        if (i < 0)
            out += ch;
        else if (i < to.size())
            out += to[i];
    }
    resultText(c, out);
}

ORA_FN(fnSysdate)
{
    sqlite3_result_double(c, context(c)->statementNow());
}
ORA_FN(fnUser)
{
    resultText(c, context(c)->user);
}

ORA_FN(fnLevelGuard)
{
    if (sqlite3_value_int64(argv[0]) >= 1000000) {
        resultError(c, Error(30009, QStringLiteral("Not enough memory for CONNECT BY operation")));
        return;
    }
    sqlite3_result_int(c, 1);
}

// Oracle's LIKE: case-sensitive, on characters, with an optional escape character.
bool likeMatch(const QString &s, int si, const QString &p, int pi, QChar esc, bool hasEsc)
{
    while (pi < p.size()) {
        QChar pc = p[pi];
        if (hasEsc && pc == esc) {
            if (pi + 1 >= p.size())
                throw Error(1424,
                            QStringLiteral("missing or illegal character following the escape character"));
            pc = p[pi + 1];
            if (si >= s.size() || s[si] != pc)
                return false;
            pi += 2;
            ++si;
            continue;
        }
        if (pc == QLatin1Char('%')) {
            while (pi < p.size() && p[pi] == QLatin1Char('%'))
                ++pi;
            if (pi == p.size())
                return true;
            for (int k = si; k <= s.size(); ++k)
                if (likeMatch(s, k, p, pi, esc, hasEsc))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        if (pc != QLatin1Char('_') && pc != s[si])
            return false;
        ++pi;
        ++si;
    }
    return si == s.size();
}

ORA_FN(fnLike)
{
    // SQLite calls like(pattern, value[, escape]).
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
            sqlite3_result_null(c);
            return;
        }
        QChar esc;
        if (argc > 2) {
            const QString e = text(argv[2]);
            if (e.size() != 1)
                throw Error(1425, QStringLiteral("escape character must be character string of length 1"));
            esc = e[0];
        }
        sqlite3_result_int(
            c, likeMatch(sessionText(c, argv[1]), 0, sessionText(c, argv[0]), 0, esc, argc > 2) ? 1 : 0);
    });
}

// SUM and AVG over exact decimals: ten times 0.10 is exactly 1 and a sum that cancels is exactly
// 0. SQLite's aggregate memory is only 8-byte aligned: the running total is kept as bytes.
// While every value is a whole number or a short decimal (money), the total is a 64-bit count
// of units of 10^-scale and no decimal arithmetic runs; the first value that is neither, or a
// total that would overflow, moves it to a decimal.
struct DecimalSum
{
    unsigned char totalBytes[16];
    qint64 count;
    qint64 fixedTotal; // units of 10^-fixedScale, while fixed
    int fixedScale;
    bool fixed; // false once a value is no short decimal or the total overflowed
    bool started;

    Decimal total() const
    {
        if (!fixed)
            return Decimal::fromBytes(totalBytes);
        const Decimal t = Decimal::fromInt(fixedTotal);
        return fixedScale == 0 ? t : t / Decimal::fromInt(kFixedPowers[fixedScale]);
    }
    void setTotal(const Decimal &d)
    {
        const Decimal v = d;
        std::memcpy(totalBytes, &v, sizeof totalBytes);
    }
    // Adds units of 10^-scale to the fixed total; false (the total unchanged) when it no longer fits.
    bool addFixed(qint64 units, int scale, bool inverse)
    {
        qint64 total = 0;
        int totalScale = 0;
        if (!fixedSum(fixedTotal, fixedScale, units, scale, inverse, &total, &totalScale))
            return false;
        fixedTotal = total;
        fixedScale = totalScale;
        return true;
    }
};
static_assert(sizeof(Decimal) == 16);

// A NULL adds nothing and allocates nothing: a group whose values are all NULL (most day
// columns of a pivot) keeps no running total, and its result is NULL.
void sumAdd(sqlite3_context *c, sqlite3_value *v, bool inverse)
{
    if (isNull(v))
        return;
    auto *acc = static_cast<DecimalSum *>(sqlite3_aggregate_context(c, sizeof(DecimalSum)));
    if (!acc) {
        sqlite3_result_error_nomem(c);
        return;
    }
    if (!acc->started) {
        acc->started = true;
        acc->fixed = true;
    }
    acc->count += inverse ? -1 : 1;
    if (acc->fixed) {
        qint64 units = 0;
        int scale = 0;
        if (fixedArg(v, &units, &scale) && acc->addFixed(units, scale, inverse))
            return;
    }
    try {
        const Decimal x = *decimal(c, v);
        const Decimal t = acc->total();
        acc->fixed = false;
        acc->setTotal(inverse ? t - x : t + x);
    } catch (const Error &e) {
        resultError(c, e);
    }
}

void sumStep(sqlite3_context *c, int, sqlite3_value **argv)
{
    sumAdd(c, argv[0], false);
}
void sumInverse(sqlite3_context *c, int, sqlite3_value **argv)
{
    sumAdd(c, argv[0], true);
}

void sumResult(sqlite3_context *c)
{
    auto *acc = static_cast<DecimalSum *>(sqlite3_aggregate_context(c, 0));
    if (!acc || acc->count == 0) {
        sqlite3_result_null(c);
        return;
    }
    if (acc->fixed && resultFixed(c, acc->fixedTotal, acc->fixedScale))
        return;
    guarded(c, [&] { resultDecimal(c, acc->total()); });
}

void avgResult(sqlite3_context *c)
{
    auto *acc = static_cast<DecimalSum *>(sqlite3_aggregate_context(c, 0));
    if (!acc || acc->count == 0) {
        sqlite3_result_null(c);
        return;
    }
    guarded(c, [&] { resultDecimal(c, acc->total() / Decimal::fromInt(acc->count)); });
}

// The value of a scalar subquery: its one row's value, NULL without rows, ORA-01427 with more.
struct ScalarValue
{
    sqlite3_value *value;
    qint64 rows;
};

void scalarStep(sqlite3_context *c, int, sqlite3_value **argv)
{
    auto *acc = static_cast<ScalarValue *>(sqlite3_aggregate_context(c, sizeof(ScalarValue)));
    if (!acc) {
        sqlite3_result_error_nomem(c);
        return;
    }
    if (++acc->rows == 1)
        acc->value = sqlite3_value_dup(argv[0]);
}

void scalarFinal(sqlite3_context *c)
{
    auto *acc = static_cast<ScalarValue *>(sqlite3_aggregate_context(c, 0));
    if (!acc || acc->rows == 0) {
        sqlite3_result_null(c);
        return;
    }
    if (acc->rows > 1)
        resultError(c, Error(1427, QStringLiteral("single-row subquery returns more than one row")));
    else if (acc->value)
        sqlite3_result_value(c, acc->value);
    else
        sqlite3_result_null(c);
    sqlite3_value_free(acc->value);
    acc->value = nullptr;
}

} // namespace

void registerOracleFunctions(sqlite3 *db, SessionContext *ctx)
{
    struct Fn
    {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
        bool deterministic;
    };
    static const Fn fns[] = {
        {"ORA_TO_NUMBER", 1, fnToNumber, false}, // reads the session's separators
        {"ORA_TO_DATE", -1, fnToDate, false},
        {"ORA_DATE_TEXT", 1, fnDateText, false},
        {"ORA_TO_CHAR_DATE", -1, fnToCharDate, true},
        {"ORA_TO_CHAR", -1, fnToChar, false},
        {"ORA_CONCAT", -1, fnConcat, true},
        {"ORA_DECODE", -1, fnDecode, true},
        {"ORA_ADD", 2, fnAdd, true},
        {"ORA_SUB", 2, fnSub, true},
        {"ORA_MUL", 2, fnMul, true},
        {"ORA_DIV", 2, fnDiv, true},
        {"ORA_TRUNC_DIV", 2, fnTruncDiv, true},
        {"ORA_NEG", 1, fnNeg, true},
        {"ORA_ADDN", -1, fnAddN, true},
        {"ORA_CMP", 2, fnCompare, true},
        {"ORA_NUM", 1, fnNumberLiteral, true},
        {"ORA_ABS", 1, fnAbs, true},
        {"ORA_SIGN", 1, fnSign, true},
        {"ORA_DATE_ADD", -1, fnDateAdd, true}, // the date, then one or more numbers of days
        {"ORA_DATE_SUB", 2, fnDateSub, true},
        {"ORA_DATE_DIFF", 2, fnDateDiff, true},
        {"ORA_FIT_NUMBER", 4, fnFitNumber, true},
        {"ORA_FIT_TEXT", 4, fnFitText, true},
        {"ORA_TRUNC", -1, fnTrunc, true},
        {"ORA_ROUND", -1, fnRound, true},
        {"ORA_TRUNC_DATE", -1, fnTruncDate, true},
        {"ORA_ROUND_DATE", -1, fnRoundDate, true},
        {"ORA_CEIL", 1, fnCeil, true},
        {"ORA_FLOOR", 1, fnFloor, true},
        {"ORA_MOD", 2, fnMod, true},
        {"ORA_POWER", 2, fnPower, true},
        {"ORA_SQRT", 1, fnSqrt, true},
        {"ORA_UPPER", 1, fnUpper, true},
        {"ORA_LOWER", 1, fnLower, true},
        {"ORA_INITCAP", 1, fnInitcap, true},
        {"ORA_SUBSTR", -1, fnSubstr, true},
        {"ORA_INSTR", -1, fnInstr, true},
        {"ORA_LENGTH", 1, fnLength, true},
        {"ORA_REPLACE", -1, fnReplace, true},
        {"ORA_TRIM", 1, fnTrim, true},
        {"ORA_LTRIM", -1, fnLtrim, true},
        {"ORA_RTRIM", -1, fnRtrim, true},
        {"ORA_LPAD", -1, fnLpad, true},
        {"ORA_RPAD", -1, fnRpad, true},
        {"ORA_ADD_MONTHS", 2, fnAddMonths, true},
        {"ORA_LAST_DAY", 1, fnLastDay, true},
        {"ORA_NEXT_DAY", 2, fnNextDay, true},
        {"ORA_MONTHS_BETWEEN", 2, fnMonthsBetween, true},
        {"ORA_CHR", 1, fnChr, true},
        {"ORA_TRANSLATE", 3, fnTranslate, true},
        {"ORA_TO_NUMBER", 2, fnToNumberFormat, false},
        {"ORA_TO_NUMBER", 3, fnToNumberFormat, false},
        {"ORA_TRIM_SET", 3, fnTrimSet, true},
        {"ORA_EXTRACT", 2, fnExtract, true},
        {"ORA_ASCII", 1, fnAscii, true},
        {"ORA_SYSDATE", 0, fnSysdate, false},
        {"ORA_USER", 0, fnUser, false},
        {"ORA_LEVEL_GUARD", 1, fnLevelGuard, true},
        {"like", 2, fnLike, true},
        {"like", 3, fnLike, true},
    };
    for (const auto &f : fns) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, ctx, f.fn, nullptr, nullptr, nullptr);
    }
    sqlite3_create_window_function(db, "ORA_SUM", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, ctx, sumStep,
                                   sumResult, sumResult, sumInverse, nullptr);
    sqlite3_create_function_v2(db, "ORA_SCALAR", 1, SQLITE_UTF8, ctx, nullptr, scalarStep, scalarFinal,
                               nullptr);
    sqlite3_create_window_function(db, "ORA_AVG", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, ctx, sumStep,
                                   avgResult, avgResult, sumInverse, nullptr);
}

void resultError(sqlite3_context *ctx, const Error &e)
{
    const QByteArray t = QString::fromUtf8(e.what()).toUtf8();
    sqlite3_result_error(ctx, t.constData(), int(t.size()));
}

} // namespace suitedb
