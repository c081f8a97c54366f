// translate() and translateArguments(): the writer's statements (queries, DML, call arguments),
// the column rules of written values, and the marks that record where its subqueries lie.

#include "suitedb/sql/SqliteWriter.h"

#include "suitedb/Error.h"
#include "suitedb/Raw.h"
#include "suitedb/sql/Lexer.h"
#include "suitedb/sql/SqliteWriter_p.h"

#include <QRegularExpression>
#include <algorithm>

namespace suitedb::sql {

// Turns one parsed statement into SQLite text in two stages. The writer first builds the text
// piece by piece, wrapping subqueries in private marks whose numbers index m_marks; finish() then
// strips the marks and turns them into offsets, so it has to run last, on the assembled text.
// Values written by INSERT and UPDATE pass through fitted(), which wraps them according to the
// declared column type. Bind names, marks, hoisted tables and the count of volatile reads
// accumulate in the writer, so translate() and translateArguments() each build a fresh one for
// every call.
ColumnType columnTypeFromDeclared(const QString &declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return ColumnType::Unknown;
    if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return ColumnType::Date;
    // Matched anywhere in the name, not just at its start, so that VARCHAR2, NVARCHAR2 and NCLOB
    // are caught as well as CHAR and CLOB.
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return ColumnType::Text;
    if (t.startsWith(QLatin1String("BLOB")) || t.startsWith(QLatin1String("RAW")) ||
        t.startsWith(QLatin1String("LONG RAW")))
        return ColumnType::Blob;
    if (t.startsWith(QLatin1String("NUMBER")) || t.contains(QLatin1String("INT")) ||
        t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL")) ||
        t.startsWith(QLatin1String("FLOAT")) || t.startsWith(QLatin1String("REAL")) ||
        t.startsWith(QLatin1String("DOUBLE")))
        return ColumnType::Number;
    return ColumnType::Unknown;
}

// Gives "ZELTO.PERMISSAO_EMPRESA" as "ZELTO__PERMISSAO_EMPRESA". noteStoredCall() looks for
// "__PKG_" in registered names, so a change of separator here must be matched there.
QString sqlFunctionName(const QString &dottedName)
{
    QString n = dottedName.toUpper();
    n.replace(QLatin1Char('.'), QLatin1String("__"));
    return n;
}

Translation translate(const Statement &st, const QString &sourceText, const Catalogue &catalogue,
                      const QHash<QString, ColumnType> &bindTypes)
{
    writer::SqliteWriter t(sourceText, catalogue, bindTypes);
    return t.run(st);
}

Translation translateArguments(const std::vector<ExprPtr> &args, const QString &sourceText,
                               const Catalogue &catalogue, const QHash<QString, ColumnType> &bindTypes)
{
    writer::SqliteWriter t(sourceText, catalogue, bindTypes);
    return t.arguments(args);
}

} // namespace suitedb::sql

namespace suitedb::sql::writer {

namespace {

// Private-use characters delimit a subquery as kOpen, number, kOpenEnd, body, kClose. The scanners
// below skip quoted runs, so the same characters inside a literal or a quoted identifier are not
// taken for marks.
const QChar kOpen(0xE000), kOpenEnd(0xE001), kClose(0xE002);

// Position after a quoted run starting at i (quote char s[i]), doubled quotes included.
qsizetype skipQuoted(QStringView s, qsizetype i)
{
    const QChar q = s[i];
    for (++i; i < s.size(); ++i) {
        if (s[i] == q) {
            // A doubled quote stands for one quote inside the run, so the scan goes on: for 'a''b'
            // starting at 0 the result is 6, not 3.
            if (i + 1 < s.size() && s[i + 1] == q) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    // An unclosed run extends to the end of the text, which also ends the caller's loop.
    return i;
}

// The text of a subquery with its numbered parameters named, and the names it reads.
QString shapeOf(QStringView inner, const QStringList &bindNames, QStringList *names)
{
    QString text;
    text.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size();) {
        const QChar c = inner[i];
        // Quoted text is copied whole, so a question mark inside a literal stays as it is.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype j = skipQuoted(inner, i);
            text += inner.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype j = i + 1;
            while (j < inner.size() && inner[j].isDigit())
                ++j;
            // A question mark without digits converts to 0 and, like a number beyond bindNames,
            // falls back to the name "?" rather than indexing out of range.
            const int n = inner.mid(i + 1, j - i - 1).toInt();
            const QString name = n >= 1 && n <= bindNames.size() ? bindNames[n - 1] : QStringLiteral("?");
            text += QLatin1Char(':') + name;
            names->append(name);
            i = j;
            continue;
        }
        text += c;
        ++i;
    }
    // Sorted and without repeats, the list does not depend on the order or number of times the
    // values are read.
    names->removeDuplicates();
    names->sort();
    return text;
}

} // namespace

Translation SqliteWriter::run(const Statement &st)
{
    Translation t;
    switch (st.kind) {
    case Statement::Query: {
        QList<Column> cols;
        // Set for queries only, since this is the one case that writes the m_hoisted tables into
        // the statement.
        m_hoisting = true;
        t.sql = select(*st.select, nullptr, &cols);
        t.columns = cols;
        // A statement takes a single WITH clause, so hoisted tables are merged into one the query
        // already has: "WITH RECURSIVE a AS ..." becomes "WITH RECURSIVE h AS ..., a AS ...".
        // Parameters are numbered, so putting text in front does not change which value each one
        // receives.
        if (!m_hoisted.isEmpty()) {
            const QString with = QStringLiteral("WITH RECURSIVE ");
            if (t.sql.startsWith(with))
                t.sql = with + m_hoisted.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                        t.sql.mid(with.size());
            else
                t.sql = with + m_hoisted.join(QStringLiteral(", ")) + QLatin1Char(' ') + t.sql;
        }
        break;
    }
    case Statement::Insert:
        t.sql = insert(st);
        break;
    case Statement::Update:
        t.sql = update(st);
        break;
    case Statement::Delete:
        t.sql = remove(st);
        break;
    default:
        throw Error(900, QStringLiteral("invalid SQL statement"));
    }
    // Must be set before finish(), which uses the names to build the shapes.
    t.bindNames = m_bindOrder;
    t.query = st.kind == Statement::Query;
    finish(t);
    return t;
}

Translation SqliteWriter::arguments(const std::vector<ExprPtr> &args)
{
    // The scope stays empty: call arguments have no table whose columns they could name.
    Scope scope;
    QStringList parts;
    for (const auto &a : args)
        parts << expr(*a, scope).sql;
    Translation t;
    // A call without arguments still needs a valid query, hence SELECT NULL.
    t.sql = QStringLiteral("SELECT ") +
            (parts.isEmpty() ? QStringLiteral("NULL") : parts.join(QStringLiteral(", ")));
    t.bindNames = m_bindOrder;
    t.query = true;
    finish(t);
    return t;
}

// "(body)", marked as a subquery of the statement.
QString SqliteWriter::marked(const QString &body, Reuse reuse)
{
    const int id = int(m_marks.size());
    m_marks.push_back(reuse);
    return QLatin1Char('(') + kOpen + QString::number(id) + kOpenEnd + body + kClose + QLatin1Char(')');
}

// Whether a query's own level (not its inline views or subqueries) does work over its rows that
// is worth keeping for a later statement: it groups them (GROUP BY or SELECT DISTINCT), or it
// computes analytic functions over them, whose table is then read apart.
SqliteWriter::Reuse SqliteWriter::ownLevelReuse(const SelectCore &c)
{
    if (c.nested)
        return Reuse::No;
    // Tested before the analytic functions, so a level that both groups and computes them yields
    // Yes, not Apart.
    if (c.distinct || !c.groupBy.empty())
        return Reuse::Yes;
    for (const auto &it : c.items)
        if (it.expr && findAnalytic(*it.expr))
            return Reuse::Apart;
    return Reuse::No;
}

// The same for a query of several SELECTs: reused when any of them is, apart when any is.
SqliteWriter::Reuse SqliteWriter::ownLevelReuse(const Select &s)
{
    Reuse out = Reuse::No;
    // Taking the maximum relies on Reuse being ordered No, Yes, Apart; reordering the enumerators
    // would change the result.
    for (const auto &c : s.cores)
        out = std::max(out, ownLevelReuse(c));
    return out;
}

// A package function reads session state that changes without any write (the current company).
void SqliteWriter::noteStoredCall(const FunctionInfo &fi)
{
    if (fi.sqlName.contains(QLatin1String("__PKG_"), Qt::CaseInsensitive))
        ++m_volatileReads;
}

// Takes the subquery marks out of the statement's text and records where each subquery lies,
// with the shape of each reusable one: its text with the bound values named, as the same
// subquery is numbered differently in different statements.
void SqliteWriter::finish(Translation &t) const
{
    if (m_marks.empty())
        return;
    const QString &in = t.sql;
    QString out;
    out.reserve(in.size());
    std::vector<int> open;
    // Start of the input not yet copied. Ordinary and quoted text is only stepped over and goes
    // out in one piece at the next mark.
    qsizetype copied = 0;
    const auto copy = [&](qsizetype to) {
        out += QStringView(in).mid(copied, to - copied);
        copied = to;
    };
    for (qsizetype i = 0; i < in.size();) {
        const QChar c = in[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(in, i);
            continue;
        }
        if (c == kOpen) {
            // The pending text has to be written first, or begin would fall short of the
            // subquery's real start.
            copy(i);
            const qsizetype idEnd = in.indexOf(kOpenEnd, i);
            SubqueryRange r;
            r.begin = out.size();
            const Reuse reuse = m_marks[size_t(QStringView(in).mid(i + 1, idEnd - i - 1).toInt())];
            r.reusable = reuse != Reuse::No;
            r.apart = reuse == Reuse::Apart;
            // The innermost subquery still open is the parent; -1 means it lies directly in the
            // statement.
            r.parent = open.empty() ? -1 : open.back();
            // Links are kept as indexes because the push_back below may move the elements of the
            // vector.
            const int index = int(t.subqueries.size());
            if (r.parent >= 0)
                t.subqueries[size_t(r.parent)].children.push_back(index);
            t.subqueries.push_back(std::move(r));
            open.push_back(index);
            // Steps over the number and its end mark, so neither reaches the output.
            i = copied = idEnd + 1;
            continue;
        }
        if (c == kClose) {
            copy(i);
            t.subqueries[size_t(open.back())].end = out.size();
            open.pop_back();
            i = copied = i + 1;
            continue;
        }
        ++i;
    }
    copy(in.size());
    // `in` refers to t.sql, so the text can be replaced only after the last copy. From here on the
    // recorded offsets are valid in t.sql.
    t.sql = std::move(out);
    // Shapes are cut from the finished text, so marks of nested subqueries cannot leak their
    // numbers into them.
    for (SubqueryRange &r : t.subqueries)
        if (r.reusable)
            r.shape = shapeOf(QStringView(t.sql).mid(r.begin, r.end - r.begin), t.bindNames, &r.names);
}

// A piece of the statement without its subquery marks: two pieces that differ only in the
// numbers of their subqueries are the same SQL.
QString SqliteWriter::withoutMarks(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    qsizetype copied = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(sql, i);
            continue;
        }
        if (c == kOpen || c == kClose) {
            out += QStringView(sql).mid(copied, i - copied);
            // An opening mark is dropped along with its number, a closing one is a single
            // character. Pieces holding subqueries 0 and 3 with the same body thus compare equal.
            i = copied = c == kOpen ? sql.indexOf(kOpenEnd, i) + 1 : i + 1;
            continue;
        }
        ++i;
    }
    out += QStringView(sql).mid(copied);
    return out;
}

// The name of a common table holding the subquery, or "" when it refers to outer columns.
QString SqliteWriter::hoist(const Select &sub, QList<Column> *cols)
{
    const int reads = m_volatileReads;
    QString body;
    try {
        body = select(sub, nullptr, cols);
    } catch (const Error &e) {
        // 904 is Oracle's invalid identifier and 942 its missing table; both mean "do not hoist"
        // here, and the caller gets an empty name. Other errors are real and go on to the caller.
        if (e.oraCode() == 904 || e.oraCode() == 942)
            return QString();
        throw;
    }
    const QString name = quoteIdentifier(QStringLiteral("__IN%1").arg(++m_counter));
    m_hoisted << name + QStringLiteral(" AS ") + marked(body, reuseOf(sub, reads));
    return name;
}

// pos refers to the original source in m_src, not to the SQLite text being written.
[[noreturn]] void SqliteWriter::fail(int code, const QString &what, int pos) const
{
    throw Error(code, QStringLiteral("%1 at %2").arg(what, describePosition(m_src, pos)));
}

// Returns only for a table the catalogue knows; otherwise error 942 is thrown at pos. The name
// needs at least one part, and its last part serves as alias when none is given.
Source SqliteWriter::tableSource(const Name &name, const QString &alias, QString *sqlRef, int pos)
{
    TableInfo info;
    Source s;
    s.tableName = name.parts.last();
    s.alias = alias.isEmpty() ? s.tableName : alias;
    if (m_cat.table(name.parts, &info)) {
        *sqlRef = info.sqlRef;
        s.columns = info.columns;
        s.declared = info.declared;
        s.qualifiedName = info.sqlRef;
    } else {
        QStringList q;
        for (const auto &p : name.parts)
            q << quoteIdentifier(p);
        *sqlRef = q.join(QLatin1Char('.'));
        s.columnsKnown = false;
        fail(942, QStringLiteral("table or view does not exist"), pos);
    }
    return s;
}

// The comparison is exact, so col must be in the upper case the catalogue uses; a name not found
// gives Unknown.
ColumnType SqliteWriter::columnType(const Source &s, const QString &col) const
{
    for (const auto &c : s.columns)
        if (c.name == col)
            return c.type;
    return ColumnType::Unknown;
}

// A value as the column stores it: NUMBER(p,s) rounds to its scale and refuses values beyond
// its precision, VARCHAR2(n) and CHAR(n) refuse longer texts, any NUMBER refuses an overflow.
Typed SqliteWriter::fitted(const Typed &value, const Source &s, const QString &col,
                           const QStringList &tableParts)
{
    int idx = -1;
    for (int i = 0; i < s.columns.size(); ++i)
        if (s.columns[i].name == col)
            idx = i;
    // A column the source does not list has no rule to apply, so the value passes unchanged.
    if (idx < 0)
        return value;
    const Typed v = convert(value, s.columns[idx].type);
    // Declared types may be absent; the value is then only converted to the column's kind.
    if (idx >= s.declared.size())
        return v;
    const QString decl = s.declared[idx];
    // NUMBER(15,2) captures 15 and 2, NUMBER(5) only the 5, plain NUMBER neither. The scale may be
    // negative, and only upper-case declarations match.
    static const QRegularExpression number(
        QStringLiteral("^(NUMBER|NUMERIC|DECIMAL)\\s*(\\(\\s*(\\d+)\\s*(,\\s*(-?\\d+)\\s*)?\\))?\\s*$"));
    static const QRegularExpression text(QStringLiteral(
        "^(VARCHAR2|VARCHAR|CHAR|NVARCHAR2|NCHAR)\\s*\\(\\s*(\\d+)\\s*(BYTE|CHAR)?\\s*\\)\\s*$"));
    if (s.columns[idx].type == ColumnType::Number) {
        QString precision = QStringLiteral("NULL"), scale = QStringLiteral("NULL");
        const auto m = number.match(decl);
        if (m.hasMatch() && !m.captured(3).isEmpty()) {
            precision = m.captured(3);
            // A precision without a scale means whole numbers: NUMBER(5) is fitted as 5, 0.
            scale = m.captured(5).isEmpty() ? QStringLiteral("0") : m.captured(5);
        } else if (decl == QLatin1String("INTEGER") || decl == QLatin1String("INT") ||
                   decl == QLatin1String("SMALLINT")) {
            precision = QStringLiteral("38");
            scale = QStringLiteral("0");
        }
        // Plain NUMBER and FLOAT are wrapped too, with NULL for both limits, because the overflow
        // check applies to them as well.
        return {QStringLiteral("ORA_FIT_NUMBER(") + v.sql + QStringLiteral(", ") + precision +
                    QStringLiteral(", ") + scale + QStringLiteral(", NULL)"),
                ColumnType::Number};
    }
    const auto m = text.match(decl);
    // Text types without a length, such as CLOB, do not match and keep just the conversion.
    if (s.columns[idx].type == ColumnType::Text && m.hasMatch()) {
        QStringList names;
        for (const auto &p : tableParts)
            names << quoteIdentifier(p);
        names << quoteIdentifier(col);
        const bool chars =
            m.captured(1).startsWith(QLatin1Char('N')) || m.captured(3) == QLatin1String("CHAR");
        // CHAR and NCHAR values are stored padded with blanks to the column's length.
        const bool padded = m.captured(1) == QLatin1String("CHAR") || m.captured(1) == QLatin1String("NCHAR");
        // The third argument adds 1 for a length counted in characters and 2 for blank padding:
        // VARCHAR2(40) gives 0, VARCHAR2(40 CHAR) 1, CHAR(1) 2 and NCHAR(10) 3.
        return {QStringLiteral("ORA_FIT_TEXT(") + asText(v) + QStringLiteral(", ") + m.captured(2) +
                    QStringLiteral(", %1, ").arg((chars ? 1 : 0) + (padded ? 2 : 0)) +
                    quoteLiteral(names.join(QLatin1Char('.'))) + QLatin1Char(')'),
                ColumnType::Text};
    }
    return v;
}

QString SqliteWriter::insert(const Statement &st)
{
    QString ref;
    Scope scope;
    scope.sources.push_back(tableSource(st.table, st.alias, &ref, st.pos));
    const Source &s = scope.sources.back();
    QStringList cols = st.columns;
    // Without a column list the values go to all columns, in the catalogue's order.
    if (cols.isEmpty())
        for (const auto &c : s.columns)
            cols << c.name;
    QString sql = QStringLiteral("INSERT INTO ") + ref;
    if (!st.alias.isEmpty())
        sql += QStringLiteral(" AS ") + quoteIdentifier(st.alias);
    QStringList qc;
    for (const auto &c : cols)
        qc << quoteIdentifier(c);
    sql += QStringLiteral(" (") + qc.join(QStringLiteral(", ")) + QStringLiteral(") ");
    if (st.select) {
        QList<Column> out;
        // Taken before the query is translated, so that reuseOf() can tell its package reads from
        // earlier ones.
        const int reads = m_volatileReads;
        const QString body = select(*st.select, nullptr, &out);
        // Checked before the loop below, which indexes out by the position in cols. Two columns
        // and three values raise 913, two columns and one value 947.
        if (out.size() != cols.size())
            fail(out.size() < cols.size() ? 947 : 913,
                 out.size() < cols.size() ? QStringLiteral("not enough values")
                                          : QStringLiteral("too many values"),
                 st.pos);
        // The query's rows pass through the columns' rules by position.
        QStringList names, fits;
        for (int i = 0; i < cols.size(); ++i) {
            const QString n = QStringLiteral("__C%1").arg(i + 1);
            names << quoteIdentifier(n);
            fits << fitted(Typed{quoteIdentifier(n), out[i].type}, s, cols[i], st.table.parts).sql;
        }
        // Yields WITH "__INS"("__C1", "__C2") AS (query) INSERT INTO t (a, b) SELECT, with each
        // "__C" column fitted, FROM "__INS". Naming the columns by position lets each be wrapped
        // without touching the query, even when its own column names repeat or are missing.
        return QStringLiteral("WITH \"__INS\"(") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") AS ") + marked(body, reuseOf(*st.select, reads)) + QLatin1Char(' ') + sql +
               QStringLiteral("SELECT ") + fits.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM \"__INS\"");
    }
    if (st.values.size() != size_t(cols.size()))
        fail(st.values.size() < size_t(cols.size()) ? 947 : 913,
             st.values.size() < size_t(cols.size()) ? QStringLiteral("not enough values")
                                                    : QStringLiteral("too many values"),
             st.pos);
    QStringList vals;
    Scope valueScope; // VALUES cannot see the target's columns
    for (size_t i = 0; i < st.values.size(); ++i) {
        Typed v = expr(*st.values[i], valueScope);
        vals << fitted(v, s, cols[int(i)], st.table.parts).sql;
    }
    return sql + QStringLiteral("VALUES (") + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString SqliteWriter::update(const Statement &st)
{
    QString ref;
    Scope scope;
    scope.sources.push_back(tableSource(st.table, st.alias, &ref, st.pos));
    QString sql = QStringLiteral("UPDATE ") + ref;
    if (!st.alias.isEmpty())
        sql += QStringLiteral(" AS ") + quoteIdentifier(st.alias);
    QStringList sets;
    // Values are translated in the target's scope, so SET A = A + 1 can read the row's current A.
    // Each is then fitted to the column it is assigned to.
    for (const auto &a : st.set) {
        Typed v = expr(*a.value, scope);
        sets << quoteIdentifier(a.column) + QStringLiteral(" = ") +
                    fitted(v, scope.sources[0], a.column, st.table.parts).sql;
    }
    sql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    // Without a WHERE the statement applies to every row, as in Oracle.
    if (st.where)
        sql += QStringLiteral(" WHERE ") + condition(*st.where, scope);
    return sql;
}

// The target is the only source in scope, so the condition can name its columns directly or
// through the alias.
QString SqliteWriter::remove(const Statement &st)
{
    QString ref;
    Scope scope;
    scope.sources.push_back(tableSource(st.table, st.alias, &ref, st.pos));
    QString sql = QStringLiteral("DELETE FROM ") + ref;
    if (!st.alias.isEmpty())
        sql += QStringLiteral(" AS ") + quoteIdentifier(st.alias);
    if (st.where)
        sql += QStringLiteral(" WHERE ") + condition(*st.where, scope);
    return sql;
}

} // namespace suitedb::sql::writer
