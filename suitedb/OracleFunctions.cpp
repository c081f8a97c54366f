// Oracle's built-in functions, registered on every session connection as ORA_* SQL functions.

#include "suitedb/Session_p.h"
#include "suitedb/Values_p.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace suitedb {

namespace {

SessionContext* context(sqlite3_context* c) { return static_cast<SessionContext*>(sqlite3_user_data(c)); }

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool isNumeric(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

QString text(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return oracleNumberText(sqlite3_value_double(v));
    case SQLITE_NULL: return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

// A number converted to text implicitly (UPPER, LOWER, LIKE, ||, TO_CHAR without a format) is
// written with the session's decimal separator, as Oracle writes it.
QString sessionText(sqlite3_context* c, sqlite3_value* v)
{
    QString t = text(v);
    if (isNumeric(v))
        t.replace(QLatin1Char('.'), context(c)->nls.decimalSeparator);
    return t;
}

void resultText(sqlite3_context* c, const QString& s)
{
    if (s.isEmpty()) { // Oracle's empty string is NULL
        sqlite3_result_null(c);
        return;
    }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* c, double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 9e15)
        sqlite3_result_int64(c, sqlite3_int64(v));
    else
        sqlite3_result_double(c, v);
}

// The number a value stands for; text is read with the session's decimal separator.
// Throws ORA-01722 for text that is no number.
std::optional<double> number(sqlite3_context* c, sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_BLOB: throw Error(932, QStringLiteral("inconsistent datatypes: expected NUMBER got BLOB"));
    default: {
        const auto n = parseNumber(text(v), context(c)->nls.decimalSeparator);
        if (!n)
            throw Error(1722, QStringLiteral("invalid number"));
        return n;
    }
    }
}

// A whole number from a double, clamped so that huge or non-finite arguments stay defined.
qint64 whole(double v)
{
    if (std::isnan(v))
        return 0;
    return qint64(std::clamp(std::trunc(v), -1e15, 1e15));
}

template <typename F>
void guarded(sqlite3_context* c, F&& f)
{
    try {
        f();
    } catch (const Error& e) {
        resultError(c, e);
    }
}

#define ORA_FN(name) void name(sqlite3_context* c, int argc, sqlite3_value** argv)

ORA_FN(fnToNumber)
{
    guarded(c, [&] {
        const auto n = number(c, argv[0]);
        if (!n) sqlite3_result_null(c); else resultNumber(c, *n);
    });
}

QString sessionDateFormat(SessionContext* ctx)
{
    return ctx->nls.dateFormat == QLatin1String("dd/MM/yyyy") ? QStringLiteral("DD/MM/YYYY") : QStringLiteral("YYYY-MM-DD");
}

ORA_FN(fnToDate)
{
    guarded(c, [&] {
        if (isNull(argv[0])) { sqlite3_result_null(c); return; }
        if (isNumeric(argv[0]) && argc == 1) { sqlite3_result_value(c, argv[0]); return; }
        const QString fmt = argc > 1 && !isNull(argv[1]) ? text(argv[1]) : sessionDateFormat(context(c));
        const auto d = parseDate(text(argv[0]), fmt);
        if (!d)
            throw Error(1861, QStringLiteral("literal does not match format string"));
        sqlite3_result_double(c, *d);
    });
}

ORA_FN(fnDateText)
{
    if (isNull(argv[0])) { sqlite3_result_null(c); return; }
    if (!isNumeric(argv[0])) { sqlite3_result_value(c, argv[0]); return; }
    resultText(c, formatDate(sqlite3_value_double(argv[0]), sessionDateFormat(context(c))));
}

ORA_FN(fnToCharDate)
{
    if (isNull(argv[0])) { sqlite3_result_null(c); return; }
    const QString fmt = argc > 1 ? text(argv[1]) : sessionDateFormat(context(c));
    resultText(c, formatDate(sqlite3_value_double(argv[0]), fmt));
}

ORA_FN(fnToChar)
{
    guarded(c, [&] {
        if (isNull(argv[0])) { sqlite3_result_null(c); return; }
        if (argc == 1 || isNull(argv[1])) {
            resultText(c, sessionText(c, argv[0]));
            return;
        }
        const auto n = number(c, argv[0]);
        resultText(c, formatNumber(*n, text(argv[1]), context(c)->nls));
    });
}

ORA_FN(fnConcat)
{
    resultText(c, sessionText(c, argv[0]) + sessionText(c, argv[1]));
}

// Oracle's equality for DECODE: NULL matches NULL; numbers compare by value.
bool decodeEquals(sqlite3_value* a, sqlite3_value* b)
{
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an && bn;
    if (isNumeric(a) && isNumeric(b))
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    if (isNumeric(a) != isNumeric(b)) {
        sqlite3_value* num = isNumeric(a) ? a : b;
        const auto other = parseNumber(text(isNumeric(a) ? b : a), QLatin1Char('.'));
        return other && *other == sqlite3_value_double(num);
    }
    return text(a) == text(b);
}

ORA_FN(fnDecode)
{
    // The first argument is evaluated once, by SQLite, before this call.
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeEquals(argv[0], argv[i])) {
            sqlite3_result_value(c, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(c, argv[i]);
    else
        sqlite3_result_null(c);
}

ORA_FN(fnDiv)
{
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(c); return; }
        const double b = *number(c, argv[1]);
        if (b == 0)
            throw Error(1476, QStringLiteral("divisor is equal to zero"));
        const double a = *number(c, argv[0]);
        resultNumber(c, a / b);
    });
}

double scaleRound(double v, int places, bool truncate)
{
    const double f = std::pow(10.0, places);
    const double scaled = normalizeNumber(v * f);
    const double r = truncate ? std::trunc(scaled) : std::round(scaled);
    return normalizeNumber(r / f);
}

ORA_FN(fnTrunc)
{
    guarded(c, [&] {
        const auto n = number(c, argv[0]);
        if (!n || (argc > 1 && isNull(argv[1]))) { sqlite3_result_null(c); return; }
        resultNumber(c, scaleRound(*n, argc > 1 ? int(std::clamp<qint64>(whole(*number(c, argv[1])), -300, 300)) : 0, true));
    });
}

ORA_FN(fnRound)
{
    guarded(c, [&] {
        const auto n = number(c, argv[0]);
        if (!n || (argc > 1 && isNull(argv[1]))) { sqlite3_result_null(c); return; }
        resultNumber(c, scaleRound(*n, argc > 1 ? int(std::clamp<qint64>(whole(*number(c, argv[1])), -300, 300)) : 0, false));
    });
}

double truncDate(double d, const QString& fmt)
{
    const QString f = fmt.toUpper();
    const QDate day = dateTimeFromDays(d).date();
    if (f == QLatin1String("MM") || f == QLatin1String("MONTH") || f == QLatin1String("MON"))
        return daysFromDate(QDate(day.year(), day.month(), 1));
    if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YY"))
        return daysFromDate(QDate(day.year(), 1, 1));
    return std::floor(d);
}

ORA_FN(fnTruncDate)
{
    if (isNull(argv[0])) { sqlite3_result_null(c); return; }
    sqlite3_result_double(c, truncDate(sqlite3_value_double(argv[0]), argc > 1 ? text(argv[1]) : QString()));
}

ORA_FN(fnRoundDate)
{
    if (isNull(argv[0])) { sqlite3_result_null(c); return; }
    sqlite3_result_double(c, std::floor(sqlite3_value_double(argv[0]) + 0.5));
}

ORA_FN(fnCeil)
{
    guarded(c, [&] {
        const auto n = number(c, argv[0]);
        if (!n) sqlite3_result_null(c); else resultNumber(c, std::ceil(normalizeNumber(*n)));
    });
}

ORA_FN(fnFloor)
{
    guarded(c, [&] {
        const auto n = number(c, argv[0]);
        if (!n) sqlite3_result_null(c); else resultNumber(c, std::floor(normalizeNumber(*n)));
    });
}

ORA_FN(fnMod)
{
    guarded(c, [&] {
        const auto a = number(c, argv[0]), b = number(c, argv[1]);
        if (!a || !b) { sqlite3_result_null(c); return; }
        if (*b == 0) { resultNumber(c, *a); return; }
        resultNumber(c, normalizeNumber(*a - *b * std::trunc(*a / *b)));
    });
}

ORA_FN(fnPower)
{
    guarded(c, [&] {
        const auto a = number(c, argv[0]), b = number(c, argv[1]);
        if (!a || !b) sqlite3_result_null(c); else resultNumber(c, normalizeNumber(std::pow(*a, *b)));
    });
}

ORA_FN(fnSqrt)
{
    guarded(c, [&] {
        const auto a = number(c, argv[0]);
        if (!a) { sqlite3_result_null(c); return; }
        if (*a < 0) throw Error(1428, QStringLiteral("argument '%1' is out of range").arg(oracleNumberText(*a)));
        resultNumber(c, normalizeNumber(std::sqrt(*a)));
    });
}

ORA_FN(fnUpper) { if (isNull(argv[0])) sqlite3_result_null(c); else resultText(c, sessionText(c, argv[0]).toUpper()); }
ORA_FN(fnLower) { if (isNull(argv[0])) sqlite3_result_null(c); else resultText(c, sessionText(c, argv[0]).toLower()); }
ORA_FN(fnInitcap)
{
    QString s = text(argv[0]).toLower();
    bool start = true;
    for (auto& ch : s) {
        if (ch.isLetterOrNumber()) {
            if (start) ch = ch.toUpper();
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
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) { sqlite3_result_null(c); return; }
        const QString s = text(argv[0]);
        qint64 pos = whole(*number(c, argv[1]));
        if (pos == 0) pos = 1;
        if (pos < 0) pos = s.size() + pos + 1;
        if (pos < 1 || pos > s.size()) { sqlite3_result_null(c); return; }
        qint64 len = argc > 2 ? whole(*number(c, argv[2])) : s.size();
        if (len < 1) { sqlite3_result_null(c); return; }
        resultText(c, s.mid(pos - 1, len));
    });
}

ORA_FN(fnInstr)
{
    guarded(c, [&] {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i])) { sqlite3_result_null(c); return; }
        const QString s = text(argv[0]), sub = text(argv[1]);
        qint64 pos = argc > 2 ? whole(*number(c, argv[2])) : 1;
        qint64 occ = argc > 3 ? whole(*number(c, argv[3])) : 1;
        if (pos == 0 || occ < 1) { sqlite3_result_int64(c, 0); return; }
        qint64 found = 0;
        if (pos > 0) {
            qint64 from = pos - 1;
            for (qint64 k = 0; k < occ; ++k) {
                found = s.indexOf(sub, from);
                if (found < 0) break;
                from = found + 1;
            }
        } else {
            qint64 from = s.size() + pos;
            for (qint64 k = 0; k < occ; ++k) {
                found = from < 0 ? -1 : s.lastIndexOf(sub, from);
                if (found < 0) break;
                from = found - 1;
            }
        }
        sqlite3_result_int64(c, found < 0 ? 0 : found + 1);
    });
}

ORA_FN(fnLength)
{
    if (isNull(argv[0])) { sqlite3_result_null(c); return; }
    sqlite3_result_int64(c, text(argv[0]).size());
}

ORA_FN(fnReplace)
{
    if (isNull(argv[0])) { sqlite3_result_null(c); return; }
    QString s = text(argv[0]);
    const QString from = text(argv[1]);
    if (!from.isEmpty())
        s.replace(from, argc > 2 ? text(argv[2]) : QString());
    resultText(c, s);
}

QString trimSet(const QString& s, const QString& set, bool left, bool right)
{
    int b = 0, e = int(s.size());
    if (left) while (b < e && set.contains(s[b])) ++b;
    if (right) while (e > b && set.contains(s[e - 1])) --e;
    return s.mid(b, e - b);
}

ORA_FN(fnTrim) { resultText(c, trimSet(text(argv[0]), QStringLiteral(" "), true, true)); }
ORA_FN(fnLtrim) { resultText(c, trimSet(text(argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral(" "), true, false)); }
ORA_FN(fnRtrim) { resultText(c, trimSet(text(argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral(" "), false, true)); }

void pad(sqlite3_context* c, int argc, sqlite3_value** argv, bool left)
{
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(c); return; }
        const QString s = text(argv[0]);
        const qint64 n = whole(*number(c, argv[1]));
        if (n > 32767)
            throw Error(6502, QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
        const QString fill = argc > 2 ? text(argv[2]) : QStringLiteral(" ");
        if (n <= 0 || fill.isEmpty()) { sqlite3_result_null(c); return; }
        if (s.size() >= n) { resultText(c, s.left(n)); return; }
        QString padding;
        while (padding.size() < n - s.size()) padding += fill;
        padding.truncate(n - s.size());
        resultText(c, left ? padding + s : s + padding);
    });
}
ORA_FN(fnLpad) { pad(c, argc, argv, true); }
ORA_FN(fnRpad) { pad(c, argc, argv, false); }

ORA_FN(fnAddMonths)
{
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(c); return; }
        const double d = sqlite3_value_double(argv[0]);
        const QDateTime dt = dateTimeFromDays(d);
        const QDate day = dt.date();
        QDate target = day.addMonths(int(std::clamp<qint64>(whole(*number(c, argv[1])), -120000, 120000)));
        if (day.day() == day.daysInMonth())
            target = QDate(target.year(), target.month(), target.daysInMonth());
        sqlite3_result_double(c, daysFromDate(target) + (d - std::floor(d)));
    });
}

ORA_FN(fnLastDay)
{
    if (isNull(argv[0])) { sqlite3_result_null(c); return; }
    const double d = sqlite3_value_double(argv[0]);
    const QDate day = dateTimeFromDays(d).date();
    sqlite3_result_double(c, daysFromDate(QDate(day.year(), day.month(), day.daysInMonth())) + (d - std::floor(d)));
}

ORA_FN(fnSysdate) { sqlite3_result_double(c, context(c)->statementNow); }
ORA_FN(fnUser) { resultText(c, context(c)->user); }

ORA_FN(fnLevelGuard)
{
    if (sqlite3_value_int64(argv[0]) >= 1000000) {
        resultError(c, Error(30009, QStringLiteral("Not enough memory for CONNECT BY operation")));
        return;
    }
    sqlite3_result_int(c, 1);
}

// Oracle's LIKE: case-sensitive, on characters, with an optional escape character.
bool likeMatch(const QString& s, int si, const QString& p, int pi, QChar esc, bool hasEsc)
{
    while (pi < p.size()) {
        QChar pc = p[pi];
        if (hasEsc && pc == esc) {
            if (pi + 1 >= p.size())
                throw Error(1424, QStringLiteral("missing or illegal character following the escape character"));
            pc = p[pi + 1];
            if (si >= s.size() || s[si] != pc) return false;
            pi += 2;
            ++si;
            continue;
        }
        if (pc == QLatin1Char('%')) {
            while (pi < p.size() && p[pi] == QLatin1Char('%')) ++pi;
            if (pi == p.size()) return true;
            for (int k = si; k <= s.size(); ++k)
                if (likeMatch(s, k, p, pi, esc, hasEsc)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        if (pc != QLatin1Char('_') && pc != s[si]) return false;
        ++pi;
        ++si;
    }
    return si == s.size();
}

ORA_FN(fnLike)
{
    // SQLite calls like(pattern, value[, escape]).
    guarded(c, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) { sqlite3_result_null(c); return; }
        QChar esc;
        if (argc > 2) {
            const QString e = text(argv[2]);
            if (e.size() != 1)
                throw Error(1425, QStringLiteral("escape character must be character string of length 1"));
            esc = e[0];
        }
        sqlite3_result_int(c, likeMatch(sessionText(c, argv[1]), 0, sessionText(c, argv[0]), 0, esc, argc > 2) ? 1 : 0);
    });
}

// SUM over exact decimals: every value is taken at 15 significant digits and added as an integer
// count of 10^-18, so that ten times 0.10 is exactly 1 and a sum that cancels is exactly 0.
// SQLite's aggregate memory is only 8-byte aligned: the 128-bit total is kept as bytes.
struct DecimalSum
{
    unsigned char totalBytes[16];
    __int128 total() const { __int128 v; std::memcpy(&v, totalBytes, sizeof v); return v; }
    void add(__int128 d) { const __int128 v = total() + d; std::memcpy(totalBytes, &v, sizeof v); }
    qint64 count;
    bool anyReal;
    bool inexact;   // a value outside the exact range: fall back to a plain double sum
    double approx;
};

constexpr int kScale = 18;

bool toScaled(double v, __int128* out)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.15e", v); // d.ddddddddddddddde±x
    const char* p = buf;
    bool neg = false;
    if (*p == '-') { neg = true; ++p; }
    __int128 digits = 0;
    int fracCount = 0;
    bool afterPoint = false;
    for (; *p && *p != 'e'; ++p) {
        if (*p == '.') { afterPoint = true; continue; }
        digits = digits * 10 + (*p - '0');
        if (afterPoint) ++fracCount;
    }
    const int exp = *p == 'e' ? std::atoi(p + 1) : 0;
    int shift = exp - fracCount + kScale;
    if (shift > 0) {
        for (int i = 0; i < shift; ++i) {
            if (digits > (__int128(1) << 120)) return false;
            digits *= 10;
        }
    } else if (shift < 0) {
        if (shift < -36) { digits = 0; }
        else {
            __int128 div = 1;
            for (int i = 0; i < -shift; ++i) div *= 10;
            digits = (digits + div / 2) / div;
        }
    }
    *out = neg ? -digits : digits;
    return true;
}

double fromScaled(__int128 v)
{
    const bool neg = v < 0;
    unsigned __int128 u = neg ? (unsigned __int128)(-v) : (unsigned __int128)v;
    char buf[64];
    int i = 63;
    buf[i] = 0;
    int n = 0;
    do {
        buf[--i] = char('0' + int(u % 10));
        u /= 10;
        ++n;
        if (n == kScale) buf[--i] = '.';
    } while (u != 0 || n < kScale);
    if (buf[i] == '.') buf[--i] = '0';
    if (neg) buf[--i] = '-';
    return normalizeNumber(std::strtod(buf + i, nullptr));
}

void sumStep(sqlite3_context* c, int, sqlite3_value** argv)
{
    auto* acc = static_cast<DecimalSum*>(sqlite3_aggregate_context(c, sizeof(DecimalSum)));
    if (!acc) { sqlite3_result_error_nomem(c); return; }
    sqlite3_value* v = argv[0];
    if (isNull(v)) return;
    double d;
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        d = double(sqlite3_value_int64(v));
    } else {
        try {
            d = *number(c, v);
        } catch (const Error& e) {
            resultError(c, e);
            return;
        }
        acc->anyReal = acc->anyReal || d != std::trunc(d) || sqlite3_value_type(v) != SQLITE_INTEGER;
    }
    ++acc->count;
    acc->approx += d;
    __int128 s;
    if (!toScaled(d, &s)) acc->inexact = true;
    else acc->add(s);
}

void sumInverse(sqlite3_context* c, int, sqlite3_value** argv)
{
    auto* acc = static_cast<DecimalSum*>(sqlite3_aggregate_context(c, sizeof(DecimalSum)));
    if (!acc || isNull(argv[0])) return;
    double d = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? double(sqlite3_value_int64(argv[0])) : 0;
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
        try { d = *number(c, argv[0]); } catch (const Error& e) { resultError(c, e); return; }
    }
    --acc->count;
    acc->approx -= d;
    __int128 s;
    if (!toScaled(d, &s)) acc->inexact = true;
    else acc->add(-s);
}

void sumResult(sqlite3_context* c, bool final)
{
    auto* acc = static_cast<DecimalSum*>(sqlite3_aggregate_context(c, 0));
    if (!acc || acc->count == 0) { sqlite3_result_null(c); return; }
    if (acc->inexact) { sqlite3_result_double(c, normalizeNumber(acc->approx)); return; }
    const double v = fromScaled(acc->total());
    if (!acc->anyReal && std::fabs(v) < 9e15) sqlite3_result_int64(c, sqlite3_int64(v));
    else if (v == 0) sqlite3_result_double(c, 0.0);
    else sqlite3_result_double(c, v);
    (void)final;
}

void sumValue(sqlite3_context* c) { sumResult(c, false); }
void sumFinal(sqlite3_context* c) { sumResult(c, true); }

} // namespace

void registerOracleFunctions(sqlite3* db, SessionContext* ctx)
{
    struct Fn { const char* name; int args; void (*fn)(sqlite3_context*, int, sqlite3_value**); bool deterministic; };
    static const Fn fns[] = {
        {"ORA_TO_NUMBER", 1, fnToNumber, false}, // reads the session's separators
        {"ORA_TO_DATE", -1, fnToDate, false},
        {"ORA_DATE_TEXT", 1, fnDateText, false},
        {"ORA_TO_CHAR_DATE", -1, fnToCharDate, true},
        {"ORA_TO_CHAR", -1, fnToChar, false},
        {"ORA_CONCAT", 2, fnConcat, true},
        {"ORA_DECODE", -1, fnDecode, true},
        {"ORA_DIV", 2, fnDiv, true},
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
        {"ORA_SYSDATE", 0, fnSysdate, false},
        {"ORA_USER", 0, fnUser, false},
        {"ORA_LEVEL_GUARD", 1, fnLevelGuard, true},
        {"like", 2, fnLike, true},
        {"like", 3, fnLike, true},
    };
    for (const auto& f : fns) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, ctx, f.fn, nullptr, nullptr, nullptr);
    }
    sqlite3_create_window_function(db, "ORA_SUM", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, ctx, sumStep, sumFinal, sumValue,
                                   sumInverse, nullptr);
}

void resultError(sqlite3_context* ctx, const Error& e)
{
    const QByteArray t = QString::fromUtf8(e.what()).toUtf8();
    sqlite3_result_error(ctx, t.constData(), int(t.size()));
}

} // namespace suitedb
