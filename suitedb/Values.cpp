/*
 * Converts values between the form SQL holds and Qt types. A date is a double that counts days
 * from a fixed epoch, with the time of day as its fraction; a number goes through Decimal to reach
 * text, a double or a tagged blob. Dates are read in two ways: parseDate translates the format for
 * Qt's parser and returns nothing on failure, while readDate walks the format itself and throws
 * Oracle error codes. formatDate and formatNumber walk a model to write text. Reading and writing
 * dates share one set of month names per language.
 */
#include "suitedb/Error.h"
#include "suitedb/Session.h"
#include "suitedb/Values_p.h"

#include <cmath>
#include <cstring>

namespace suitedb {

// Day 0 of the scale: 1 January 1900 is day 2, and earlier dates than the epoch are negative.
static const QDate kEpoch(1899, 12, 30);

double daysFromDate(const QDate &d)
{
    return double(kEpoch.daysTo(d));
}

double daysFromDateTime(const QDateTime &dt)
{
    // The integer division drops milliseconds, since an Oracle DATE holds whole seconds:
    // 12:00:00.900 gives 43200 / 86400, exactly 0.5.
    const QTime t = dt.time();
    return daysFromDate(dt.date()) + (t.msecsSinceStartOfDay() / 1000) / 86400.0;
}

QDateTime dateTimeFromDays(double days)
{
    // A value outside the calendar (or not a number) has no date; clamping keeps the
    // conversion defined whatever SQL handed over.
    if (!(days >= kFirstDay && days <= kLastDay))
        return QDateTime();
    // Taking the floor, not truncating, keeps the time of day positive before the epoch: -1.25
    // splits into day -2 and 0.75, which is 28 December 1899 at 18:00.
    const double whole = std::floor(days);
    qint64 secs = qint64(std::llround((days - whole) * 86400.0));
    QDate d = kEpoch.addDays(qint64(whole));
    // Rounding to the nearest second can reach 86400, which is no time of day. Day 1.999999 has
    // 86399.9 seconds, rounds up, and must become midnight of day 2.
    if (secs >= 86400) {
        d = d.addDays(1);
        secs -= 86400;
    }
    return QDateTime(d, QTime(0, 0).addSecs(int(secs)));
}

// Returns the value unchanged or throws. The range test is negated so that NaN, which fails both
// comparisons, throws as well. The upper bound admits less than half a second past kLastDay, a
// little more than dateTimeFromDays accepts.
double checkedDay(double days)
{
    if (!(days >= kFirstDay && days < kLastDay + 0.5 / 86400.0))
        throw Error(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    return days;
}

// A double that has no Decimal form is shown as a single tilde.
QString oracleNumberText(double v)
{
    const auto d = Decimal::fromDouble(v);
    return d ? d->toText() : QStringLiteral("~");
}

namespace {
// Tells an encoded number from another blob of the same length. The first byte is zero, so the tag
// has to be compared with memcmp and not as a C string.
const char kWideTag[4] = {'\0', 'N', 'U', 'M'};
}

// The caller provides kWideNumberBytes bytes at out: four for the tag, then the Decimal's own
// bytes. decodeWideNumber accepts exactly that size.
void encodeWideNumber(const Decimal &d, unsigned char *out)
{
    std::memcpy(out, kWideTag, 4);
    d.toBytes(out + 4);
}

// A blob of another size or without the tag is not an error but simply no wide number. Size and
// pointer are tested before memcmp reads the data.
std::optional<Decimal> decodeWideNumber(const void *data, int size)
{
    if (size != kWideNumberBytes || !data || std::memcmp(data, kWideTag, 4) != 0)
        return std::nullopt;
    return Decimal::fromBytes(static_cast<const unsigned char *>(data) + 4);
}

std::optional<double> parseNumber(const QString &text, QChar decimalSeparator)
{
    // The text is read as a Decimal and narrowed to a double at the end, so digits beyond a
    // double's precision are lost here.
    const auto d = Decimal::parse(text, decimalSeparator);
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

namespace {

// Oracle date format elements, longest first.
struct Element
{
    const char *oracle;
    const char *qt;
};
// qtFormat takes the first entry that matches, so an element must stand before its own prefixes:
// with MON ahead of MONTH, the letters TH would be left over as literals. Case matters on the Qt
// side, where MM is the month and mm the minute.
const Element kElements[] = {
    {"YYYY", "yyyy"}, {"HH24", "HH"}, {"HH12", "hh"}, {"MONTH", "MMMM"}, {"MON", "MMM"}, {"YY", "yy"},
    {"MM", "MM"},     {"DD", "dd"},   {"HH", "hh"},   {"MI", "mm"},      {"SS", "ss"},   {"DY", "ddd"},
};

// Matches on an upper-case copy but takes unmatched characters from the original, so literals keep
// their case. DD/MM/YYYY HH24:MI becomes dd/MM/yyyy HH:mm.
QString qtFormat(const QString &oracle)
{
    QString out;
    const QString up = oracle.toUpper();
    int i = 0;
    while (i < up.size()) {
        bool matched = false;
        for (const auto &e : kElements) {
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
        // A letter that belongs to no element is quoted, because Qt would otherwise read letters
        // such as d or m as fields.
        if (c.isLetter())
            out += QLatin1Char('\'') + c + QLatin1Char('\'');
        else
            out += c;
    }
    return out;
}

} // namespace

// Tries the format as given, then with seconds and with minutes appended, and last as a plain
// date. With DD/MM/YYYY, the text 05/03/2024 14:30 fails twice and is read by the third attempt,
// the time adding 52200 / 86400 of a day. Text that fits none of them gives an empty result.
std::optional<double> parseDate(const QString &text, const QString &oracleFormat)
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

namespace {

struct DateNames
{
    // Months are indexed by month - 1. Days are indexed by Qt's dayOfWeek() % 7, which turns
    // Sunday from 7 into 0 and leaves Monday at 1.
    QStringList months, monthAbbrev, days, dayAbbrev; // days from Sunday
};

// Month and day names of the languages the suite runs in (Oracle's NLS_DATE_LANGUAGE).
const DateNames *dateNames(const QString &language)
{
    // The tables are built on first use and stay until the program exits, so callers may hold the
    // returned pointer. Names are kept in upper case because inCaseOf only lowers letters.
    static const DateNames english{
        {QStringLiteral("JANUARY"), QStringLiteral("FEBRUARY"), QStringLiteral("MARCH"),
         QStringLiteral("APRIL"), QStringLiteral("MAY"), QStringLiteral("JUNE"), QStringLiteral("JULY"),
         QStringLiteral("AUGUST"), QStringLiteral("SEPTEMBER"), QStringLiteral("OCTOBER"),
         QStringLiteral("NOVEMBER"), QStringLiteral("DECEMBER")},
        {QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
         QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
         QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")},
        {QStringLiteral("SUNDAY"), QStringLiteral("MONDAY"), QStringLiteral("TUESDAY"),
         QStringLiteral("WEDNESDAY"), QStringLiteral("THURSDAY"), QStringLiteral("FRIDAY"),
         QStringLiteral("SATURDAY")},
        {QStringLiteral("SUN"), QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"),
         QStringLiteral("THU"), QStringLiteral("FRI"), QStringLiteral("SAT")}};
    static const DateNames portuguese{
        {QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
         QStringLiteral("ABRIL"), QStringLiteral("MAIO"), QStringLiteral("JUNHO"), QStringLiteral("JULHO"),
         QStringLiteral("AGOSTO"), QStringLiteral("SETEMBRO"), QStringLiteral("OUTUBRO"),
         QStringLiteral("NOVEMBRO"), QStringLiteral("DEZEMBRO")},
        {QStringLiteral("JAN"), QStringLiteral("FEV"), QStringLiteral("MAR"), QStringLiteral("ABR"),
         QStringLiteral("MAI"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AGO"),
         QStringLiteral("SET"), QStringLiteral("OUT"), QStringLiteral("NOV"), QStringLiteral("DEZ")},
        {QStringLiteral("DOMINGO"), QStringLiteral("SEGUNDA-FEIRA"), QStringLiteral("TERÇA-FEIRA"),
         QStringLiteral("QUARTA-FEIRA"), QStringLiteral("QUINTA-FEIRA"), QStringLiteral("SEXTA-FEIRA"),
         QStringLiteral("SÁBADO")},
        {QStringLiteral("DOM"), QStringLiteral("SEG"), QStringLiteral("TER"), QStringLiteral("QUA"),
         QStringLiteral("QUI"), QStringLiteral("SEX"), QStringLiteral("SÁB")}};
    static const DateNames spanish{
        {QStringLiteral("ENERO"), QStringLiteral("FEBRERO"), QStringLiteral("MARZO"), QStringLiteral("ABRIL"),
         QStringLiteral("MAYO"), QStringLiteral("JUNIO"), QStringLiteral("JULIO"), QStringLiteral("AGOSTO"),
         QStringLiteral("SEPTIEMBRE"), QStringLiteral("OCTUBRE"), QStringLiteral("NOVIEMBRE"),
         QStringLiteral("DICIEMBRE")},
        {QStringLiteral("ENE"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("ABR"),
         QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AGO"),
         QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DIC")},
        {QStringLiteral("DOMINGO"), QStringLiteral("LUNES"), QStringLiteral("MARTES"),
         QStringLiteral("MIÉRCOLES"), QStringLiteral("JUEVES"), QStringLiteral("VIERNES"),
         QStringLiteral("SÁBADO")},
        {QStringLiteral("DOM"), QStringLiteral("LUN"), QStringLiteral("MAR"), QStringLiteral("MIÉ"),
         QStringLiteral("JUE"), QStringLiteral("VIE"), QStringLiteral("SÁB")}};
    const QString l = language.trimmed().toUpper();
    if (l.isEmpty() || l == QLatin1String("AMERICAN") || l == QLatin1String("ENGLISH"))
        return &english;
    if (l == QLatin1String("BRAZILIAN PORTUGUESE") || l == QLatin1String("PORTUGUESE"))
        return &portuguese;
    if (l == QLatin1String("SPANISH") || l == QLatin1String("LATIN AMERICAN SPANISH") ||
        l == QLatin1String("MEXICAN SPANISH"))
        return &spanish;
    // Callers must expect null for an unknown language: formatDate turns it into error 12702,
    // while readDate asks just for languages listed above.
    return nullptr;
}

// A name in the case of the element that asked for it: "MON" JAN, "Mon" Jan, "mon" jan.
QString inCaseOf(const QString &element, const QString &name)
{
    // The element must not be empty. Its first two letters decide the case, so MOnth gives JANUARY
    // and mONTH gives january.
    if (element.at(0).isLower())
        return name.toLower();
    if (element.size() > 1 && element.at(1).isLower())
        return name.left(1) + name.mid(1).toLower();
    return name;
}

// The width to which the names of one list are padded, so that columns line up: 9 for the English
// months (SEPTEMBER), 10 for the Spanish ones (SEPTIEMBRE).
int longest(const QStringList &names)
{
    int n = 0;
    for (const auto &s : names)
        n = std::max(n, int(s.size()));
    return n;
}

} // namespace

QString formatDate(double days, const QString &oracleFormat, const QString &language)
{
    const QDateTime dt = dateTimeFromDays(days);
    if (!dt.isValid())
        return QString();
    const DateNames *names = dateNames(language);
    if (!names)
        throw Error(12702, QStringLiteral("invalid NLS parameter string used in SQL function"));
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Searched in order, first match wins, so longer elements stand before their prefixes: DDD,
    // then DD, then D. In another order DDD would be taken for DD followed by D.
    static const char *const elements[] = {"SYYYY", "YYYY", "IYYY", "RRRR", "Y,YYY", "SSSSS", "MONTH", "A.M.",
                                           "P.M.",  "HH24", "HH12", "YYY",  "MON",   "DDD",   "DAY",   "SCC",
                                           "YY",    "RR",   "SS",   "MM",   "MI",    "HH",    "DD",    "DY",
                                           "AM",    "PM",   "AD",   "BC",   "CC",    "WW",    "IW",    "RM",
                                           "FM",    "Y",    "D",    "Q",    "W",     "J"};
    bool fill = true; // FM toggles the padding of names and the leading zeros of numbers
    QString out;
    const auto number = [&](qint64 v, int width) {
        // The width is a minimum: longer numbers are not cut.
        const QString s = QString::number(v);
        return fill ? s.rightJustified(width, QLatin1Char('0')) : s;
    };
    // Used for the full names of MONTH and DAY; abbreviations are written without padding.
    const auto name = [&](const QString &element, const QString &n, const QStringList &all) {
        const QString s = inCaseOf(element, n);
        return fill ? s.leftJustified(longest(all), QLatin1Char(' ')) : s;
    };
    qsizetype i = 0;
    while (i < oracleFormat.size()) {
        const QChar ch = oracleFormat[i];
        if (ch == QLatin1Char('"')) {
            const qsizetype end = oracleFormat.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                throw Error(1821, QStringLiteral("date format not recognized"));
            out += oracleFormat.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (!ch.isLetter()) {
            out += ch;
            ++i;
            continue;
        }
        QString element;
        for (const char *e : elements) {
            const QLatin1String el(e);
            if (oracleFormat.mid(i, el.size()).compare(el, Qt::CaseInsensitive) == 0) {
                // The element is cut from the format and not copied from the table, because its
                // upper and lower case decides the case of the name written for it.
                element = oracleFormat.mid(i, el.size());
                break;
            }
        }
        if (element.isEmpty())
            throw Error(1821, QStringLiteral("date format not recognized"));
        i += element.size();
        // From here the case no longer matters except to inCaseOf. In the branches below, (year +
        // 99) / 100 puts 2000 in century 20 and 2001 in century 21; W and WW count blocks of seven
        // days from the 1st of the month and from 1 January, unlike the ISO week of IW; D numbers
        // Sunday as 1.
        const QString up = element.toUpper();
        // Midnight and noon both show as 12, since 0 % 12 and 12 % 12 are 0; 15 shows as 3.
        const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        // A second FM turns the padding on again: on 5 March, FMDD/FMMM gives 5/03.
        if (up == QLatin1String("FM"))
            fill = !fill;
        else if (up == QLatin1String("YYYY") || up == QLatin1String("SYYYY") || up == QLatin1String("RRRR"))
            out += number(d.year(), 4);
        else if (up == QLatin1String("IYYY")) {
            // The year an ISO week belongs to can differ from the calendar year: 1 January 2021
            // lies in week 53 of 2020, so IYYY gives 2020. weekNumber stores that year in y.
            int y = 0;
            d.weekNumber(&y);
            out += number(y, 4);
        } else if (up == QLatin1String("Y,YYY"))
            out += QStringLiteral("%1,%2").arg(d.year() / 1000).arg(d.year() % 1000, 3, 10, QLatin1Char('0'));
        else if (up == QLatin1String("YYY"))
            out += number(d.year() % 1000, 3);
        else if (up == QLatin1String("YY") || up == QLatin1String("RR"))
            out += number(d.year() % 100, 2);
        else if (up == QLatin1String("Y"))
            out += number(d.year() % 10, 1);
        else if (up == QLatin1String("CC") || up == QLatin1String("SCC"))
            out += number((d.year() + 99) / 100, 2);
        else if (up == QLatin1String("Q"))
            out += QString::number((d.month() - 1) / 3 + 1);
        else if (up == QLatin1String("MM"))
            out += number(d.month(), 2);
        else if (up == QLatin1String("MONTH"))
            out += name(element, names->months[d.month() - 1], names->months);
        else if (up == QLatin1String("MON"))
            out += inCaseOf(element, names->monthAbbrev[d.month() - 1]);
        else if (up == QLatin1String("RM")) {
            static const char *const roman[] = {"I",   "II",   "III", "IV", "V",  "VI",
                                                "VII", "VIII", "IX",  "X",  "XI", "XII"};
            // Padded to four characters, the length of VIII, the longest numeral here.
            const QString r = QLatin1String(roman[d.month() - 1]);
            out += fill ? r.leftJustified(4) : r;
        } else if (up == QLatin1String("WW"))
            out += number((d.dayOfYear() - 1) / 7 + 1, 2);
        else if (up == QLatin1String("IW"))
            out += number(d.weekNumber(), 2);
        else if (up == QLatin1String("W"))
            out += QString::number((d.day() - 1) / 7 + 1);
        else if (up == QLatin1String("DDD"))
            out += number(d.dayOfYear(), 3);
        else if (up == QLatin1String("DD"))
            out += number(d.day(), 2);
        else if (up == QLatin1String("D"))
            out += QString::number(d.dayOfWeek() % 7 + 1);
        else if (up == QLatin1String("DAY"))
            out += name(element, names->days[d.dayOfWeek() % 7], names->days);
        else if (up == QLatin1String("DY"))
            out += inCaseOf(element, names->dayAbbrev[d.dayOfWeek() % 7]);
        else if (up == QLatin1String("J"))
            out += QString::number(d.toJulianDay());
        else if (up == QLatin1String("HH") || up == QLatin1String("HH12"))
            out += number(hour12, 2);
        else if (up == QLatin1String("HH24"))
            out += number(t.hour(), 2);
        else if (up == QLatin1String("MI"))
            out += number(t.minute(), 2);
        else if (up == QLatin1String("SS"))
            out += number(t.second(), 2);
        else if (up == QLatin1String("SSSSS"))
            out += number(t.msecsSinceStartOfDay() / 1000, 5);
        else if (up == QLatin1String("AM") || up == QLatin1String("PM"))
            out += inCaseOf(element, t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        else if (up == QLatin1String("A.M.") || up == QLatin1String("P.M."))
            out += inCaseOf(element, t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."));
        else if (up == QLatin1String("AD") || up == QLatin1String("BC"))
            out += inCaseOf(element, QStringLiteral("AD"));
    }
    return out;
}

namespace {
// RR: a two-digit year near the current one (0-49 and 50-99 halves of the century).
int rrYear(int yy, int currentYear)
{
    // Example: in 2024, 30 means 2030 and 85 means 1985; in 2060, 30 means 2130 and 85 means 2085.
    const int century = currentYear / 100 * 100;
    const int current = currentYear % 100;
    if (yy < 50)
        return current < 50 ? century + yy : century + 100 + yy;
    return current < 50 ? century - 100 + yy : century + yy;
}
} // namespace

// Moves through format and text with separate positions, f and in, and throws on the first
// mismatch. What the format or the text leaves out keeps its default: the year and month of today,
// day 1, midnight. So 03/2024 under MM/YYYY is 1 March 2024, day 45352.
double readDate(const QString &text, const QString &oracleFormat, const QDate &today)
{
    const auto fail = [](int code, const char *message) -> Error {
        return Error(code, QString::fromLatin1(message));
    };
    // Ordered like the list in formatDate, longer elements before their prefixes, but shorter: Q,
    // WW or DAY can be written and not read, and raise 1821 when the walk reaches them.
    static const char *const elements[] = {"SYYYY", "YYYY", "RRRR", "MONTH", "HH24", "HH12", "A.M.", "P.M.",
                                           "YYY",   "MON",  "DDD",  "SSSSS", "YY",   "RR",   "MM",   "DD",
                                           "HH",    "MI",   "SS",   "AM",    "PM",   "FM",   "FX",   "Y"};
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    // The AM/PM marker may stand before or after the hour, so pm and twelve are just noted here
    // and combined after the loop. fx cancels the early end of the walk, so elements without input
    // fail instead of keeping defaults.
    bool pm = false, twelve = false, fx = false;
    qsizetype in = 0, f = 0;
    const auto skipBlanks = [&] {
        while (in < text.size() && text[in].isSpace())
            ++in;
    };
    // Up to width digits (fewer when the input has fewer, as Oracle reads them).
    const auto digits = [&](int width, const char *what) -> qint64 {
        skipBlanks();
        bool negative = false;
        // A sign is taken in reads of four digits or more, so a negative year is read as a number
        // and refused later with 1841; in a two-digit field a sign raises 1858.
        if (width >= 4 && in < text.size() &&
            (text[in] == QLatin1Char('-') || text[in] == QLatin1Char('+'))) {
            negative = text[in] == QLatin1Char('-');
            ++in;
        }
        qsizetype start = in;
        // The width limit is what splits text without separators: YYYYMMDD reads 20240305 as 2024,
        // 03 and 05. Fewer digits are enough, so 5/3/2024 also fits DD/MM/YYYY.
        while (in < text.size() && in - start < width && text[in].unicode() >= '0' &&
               text[in].unicode() <= '9')
            ++in;
        if (in == start)
            throw fail(1858, "a non-numeric character was found where a numeric was expected");
        Q_UNUSED(what);
        const qint64 v = text.mid(start, in - start).toLongLong();
        return negative ? -v : v;
    };
    const auto monthName = [&](bool full) -> int {
        skipBlanks();
        // The empty name stands for English. The session's language plays no part: the three
        // languages are tried in turn, and a name two of them share means the same month in both,
        // such as ABR for April.
        for (const QString &lang : {QString(), QStringLiteral("PORTUGUESE"), QStringLiteral("SPANISH")}) {
            const DateNames *n = dateNames(lang);
            const QStringList &list = full ? n->months : n->monthAbbrev;
            for (int m = 0; m < 12; ++m) {
                // Near the end of the text mid returns a shorter string, which just fails to
                // match, so no bounds check is needed.
                if (text.mid(in, list[m].size()).compare(list[m], Qt::CaseInsensitive) == 0) {
                    in += list[m].size();
                    return m + 1;
                }
            }
            // MONTH also reads an abbreviation, MON a full name.
            const QStringList &other = full ? n->monthAbbrev : n->months;
            for (int m = 0; m < 12; ++m) {
                if (text.mid(in, other[m].size()).compare(other[m], Qt::CaseInsensitive) == 0) {
                    in += other[m].size();
                    return m + 1;
                }
            }
        }
        throw fail(1843, "not a valid month");
    };
    while (f < oracleFormat.size()) {
        // For example, 05/03/2024 under DD/MM/YYYY HH24:MI stops after the year and means
        // midnight.
        if (in >= text.size() && !fx) {
            // The input may end before the format does: the rest keeps its defaults.
            break;
        }
        const QChar ch = oracleFormat[f];
        if (ch == QLatin1Char('"')) {
            const qsizetype end = oracleFormat.indexOf(QLatin1Char('"'), f + 1);
            // A quote that is not closed takes the rest of the format as its literal, whereas
            // formatDate rejects it. The literal must match in case too.
            const QString lit = oracleFormat.mid(f + 1, end < 0 ? -1 : end - f - 1);
            if (text.mid(in, lit.size()) != lit)
                throw fail(1861, "literal does not match format string");
            in += lit.size();
            f = end < 0 ? oracleFormat.size() : end + 1;
            continue;
        }
        if (!ch.isLetter()) {
            // Punctuation in the format matches any punctuation (or none) in the input.
            ++f;
            // One format character takes at most one input character, so DD/MM/YYYY reads
            // 05-03-2024 and 05032024 alike.
            if (in < text.size() && !text[in].isLetterOrNumber())
                ++in;
            continue;
        }
        QString element;
        for (const char *e : elements) {
            const QLatin1String el(e);
            if (oracleFormat.mid(f, el.size()).compare(el, Qt::CaseInsensitive) == 0) {
                // The table's upper-case spelling is kept, so the comparisons below need not fold
                // case.
                element = QString(el);
                break;
            }
        }
        if (element.isEmpty())
            throw fail(1821, "date format not recognized");
        f += element.size();
        // FM changes nothing when reading, since unpadded numbers are accepted anyway.
        if (element == QLatin1String("FM"))
            continue;
        if (element == QLatin1String("FX")) {
            fx = true;
            continue;
        }
        if (element == QLatin1String("YYYY") || element == QLatin1String("SYYYY") ||
            element == QLatin1String("RRRR")) {
            // Remembered to count the characters read. In 2024, RRRR turns 85 into 1985 but leaves
            // 0085, four characters long, as the year 85.
            const qsizetype before = in;
            year = int(digits(4, "year"));
            // RRRR given two digits reads them as RR does.
            if (element == QLatin1String("RRRR") && in - before <= 2 && year >= 0 && year < 100)
                year = rrYear(year, today.year());
        } else if (element == QLatin1String("YYY")) {
            // Short years take their missing leading digits from today, without the
            // nearest-century rule of RR. In 2024, YYY reads 985 as 2985, YY reads 85 as 2085 and
            // Y reads 5 as 2025.
            year = today.year() / 1000 * 1000 + int(digits(3, "year"));
        } else if (element == QLatin1String("YY")) {
            year = today.year() / 100 * 100 + int(digits(2, "year"));
        } else if (element == QLatin1String("Y")) {
            year = today.year() / 10 * 10 + int(digits(1, "year"));
        } else if (element == QLatin1String("RR")) {
            year = rrYear(int(digits(2, "year")), today.year());
        } else if (element == QLatin1String("MM")) {
            month = int(digits(2, "month"));
            if (month < 1 || month > 12)
                throw fail(1843, "not a valid month");
        } else if (element == QLatin1String("MON") || element == QLatin1String("MONTH")) {
            month = monthName(element == QLatin1String("MONTH"));
        } else if (element == QLatin1String("DD")) {
            day = int(digits(2, "day"));
            // A coarse check, because month and year may still follow in the format; the true
            // length of the month is tested after the loop.
            if (day < 1 || day > 31)
                throw fail(1847, "day of month must be between 1 and last day of month");
        } else if (element == QLatin1String("DDD")) {
            const int ddd = int(digits(3, "day"));
            if (ddd < 1 || ddd > 366)
                throw fail(1848, "day of year must be between 1 and 365 (366 for leap year)");
            // Counted from 1 January of the year as known at this point: day 60 is 29 February in
            // 2024 and 1 March in 2023.
            const QDate d = QDate(year, 1, 1).addDays(ddd - 1);
            month = d.month();
            day = d.day();
        } else if (element == QLatin1String("HH24")) {
            hour = int(digits(2, "hour"));
            if (hour > 23)
                throw fail(1850, "hour must be between 0 and 23");
        } else if (element == QLatin1String("HH") || element == QLatin1String("HH12")) {
            hour = int(digits(2, "hour"));
            twelve = true;
            if (hour < 1 || hour > 12)
                throw fail(1849, "hour must be between 1 and 12");
        } else if (element == QLatin1String("MI")) {
            minute = int(digits(2, "minute"));
            if (minute > 59)
                throw fail(1851, "minutes must be between 0 and 59");
        } else if (element == QLatin1String("SS")) {
            second = int(digits(2, "second"));
            if (second > 59)
                throw fail(1852, "seconds must be between 0 and 59");
        } else if (element == QLatin1String("SSSSS")) {
            const int s = int(digits(5, "seconds"));
            if (s > 86399)
                throw fail(1853, "seconds in day must be between 0 and 86399");
            // Replaces hour, minute and second together: 45296 gives 12, 34 and 56.
            hour = s / 3600;
            minute = s / 60 % 60;
            second = s % 60;
        } else if (element == QLatin1String("AM") || element == QLatin1String("PM") ||
                   element == QLatin1String("A.M.") || element == QLatin1String("P.M.")) {
            skipBlanks();
            // The input, not the format, decides how the marker is spelled: a dot among the next
            // four characters means four are consumed, as in P.M., otherwise two.
            const bool dotted = text.mid(in, 4).contains(QLatin1Char('.'));
            const QString m = text.mid(in, dotted ? 4 : 2).toUpper();
            if (m.startsWith(QLatin1Char('P')))
                pm = true;
            else if (!m.startsWith(QLatin1Char('A')))
                throw fail(1855, "AM/A.M. or PM/P.M. required");
            in += dotted ? 4 : 2;
        }
    }
    skipBlanks();
    // Trailing blanks are accepted, other leftovers are not. Here 05/03/2024 10:00 under
    // DD/MM/YYYY is an error, while parseDate reads the time as well.
    if (in < text.size())
        throw fail(1830, "date format picture ends before converting entire input string");
    // The remainder makes 12 AM hour 0 and keeps 12 PM at 12; 3 PM becomes 15. Without HH or HH12
    // in play, the marker leaves the hour as it was read.
    if (twelve)
        hour = hour % 12 + (pm ? 12 : 0);
    if (year == 0 || year < -4712 || year > 9999)
        throw fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
    if (year < 1)
        throw fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
    // The year must be checked before this, as QDate has no year 0. The 1st exists in every month,
    // so this date can tell the month's length: 30 February 2024 is refused because it reports 29
    // days.
    const QDate date(year, month, 1);
    if (day > date.daysInMonth())
        throw fail(1839, "date not valid for month specified");
    // 5 March 2024 at 18:00 gives 45356 + 64800 / 86400 = 45356.75.
    return daysFromDate(QDate(year, month, day)) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// Rounds to the decimals of the model, fills its integer places from the right and then sets the
// sign. With a dot as group and a comma as decimal separator, -1234.5 under 9G990D00 gives
// -1.234,50. Without FM the result is one character longer than the model, for the sign, and so is
// the row of # that stands for a value that does not fit.
QString formatNumber(const Decimal &v, const QString &modelIn, const NlsSettings &nls)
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
    // An element such as $ or S before the decimal point turns the whole result into # instead of
    // raising an error.
    for (QChar c : intModel)
        if (c != QLatin1Char('9') && c != QLatin1Char('0') && c != QLatin1Char(',') && c != QLatin1Char('G'))
            return QString(model.size() + 1, QLatin1Char('#')); // unsupported element
    const bool negative = v.isNegative();
    const Decimal rounded = v.abs().rounded(fracDigits);
    QString digits;
    int exponent = 0;
    rounded.digits(&digits, &exponent);
    // Scales the digits to units of the last decimal: 12 with exponent 2 and two decimals becomes
    // 120000, read below as 1200.00. Zero is left alone, or it would grow into several integer
    // digits.
    if (digits != QLatin1String("0"))
        digits += QString(std::max(0, exponent + fracDigits), QLatin1Char('0'));
    // Leaves at least one digit before the decimals, so the split below works for small values:
    // 0.05 with two decimals arrives as 5 and becomes 005, that is 0 and 05.
    while (digits.size() <= fracDigits)
        digits.prepend(QLatin1Char('0'));
    QString intDigits = digits.left(digits.size() - fracDigits);
    const QString fracDigitsText = digits.right(fracDigits);
    // The zero before the point is dropped and comes back only through a 0 in the model: 0.5 gives
    // .5 under 9.9 but 0.5 under 0.9.
    if (intDigits == QLatin1String("0") && fracDigits > 0)
        intDigits.clear();
    int digitSlots = 0;
    for (QChar c : intModel)
        if (c == QLatin1Char('9') || c == QLatin1Char('0'))
            ++digitSlots;
    // Tested after rounding, which can add a digit: 999.96 under 999.9 becomes 1000.0, needs four
    // places where there are three, and gives six #.
    if (intDigits.size() > digitSlots)
        return QString(model.size() + 1, QLatin1Char('#'));
    // From the leftmost 0 onwards, empty places show zeros even where the model has a 9: 5 under
    // 0999 gives 0005.
    const int firstZero = int(intModel.indexOf(QLatin1Char('0')));
    QString intOut;
    // Index of the next digit to place, from the last one backwards; below zero, the digits are
    // used up.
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
            // Filling runs from right to left, so the place to the left is still empty and must be
            // foreseen: it gets a digit if some remain or if it lies at or after the first 0. Thus
            // 50 under 9,999 shows a blank for the comma, and 5 under 0,999 gives 0,005.
            for (int k = i - 1; k >= 0; --k) {
                if (intModel[k] == QLatin1Char('9') || intModel[k] == QLatin1Char('0')) {
                    if (di >= 0 || (firstZero >= 0 && k >= firstZero))
                        digitLeft = true;
                    break;
                }
            }
            intOut.prepend(digitLeft ? (m == QLatin1Char('G') ? nls.groupSeparator : QLatin1Char(','))
                                     : QLatin1Char(' '));
        }
    }
    if (intDigits.isEmpty() && fracDigits == 0 && !intOut.isEmpty())
        intOut[intOut.size() - 1] = QLatin1Char('0');
    QString out = intOut;
    // D takes the session's decimal separator and a point in the model stays a point, just as G
    // and the comma differ above.
    if (dec >= 0)
        out += (model[dec] == QLatin1Char('D') ? nls.decimalSeparator : QLatin1Char('.')) + fracDigitsText;
    // The sign takes the place in front of the digits; a blank when positive.
    int firstNonBlank = 0;
    while (firstNonBlank < out.size() && out[firstNonBlank] == QLatin1Char(' '))
        ++firstNonBlank;
    // The rounded value decides the sign, so -0.4 under 9 shows 0 without a minus.
    out.insert(firstNonBlank, negative && !rounded.isZero() ? QLatin1Char('-') : QLatin1Char(' '));
    if (fm) {
        // Removes the blank in the sign's place along with the padding; zeros after the point
        // stay, so 5 under FM990.00 gives 5.00.
        out = out.trimmed();
    }
    return out;
}

} // namespace suitedb
