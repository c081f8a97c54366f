// The writer's function calls: Oracle's built-ins as a table of rewrites by name, then stored
// functions.

#include "suitedb/Raw.h"
#include "suitedb/sql/SqliteWriter_p.h"

#include <QRegularExpression>
#include <functional>
#include <optional>

namespace suitedb::sql::writer {

// A built-in written for SQLite. Its arguments arrive translated; the rewrite may convert them
// in place. No result means the call is not this built-in after all (EXTRACT without a field,
// SYSDATE with parentheses) and goes on to the stored functions.
struct SqliteWriter::FunctionRewrite
{
    enum class Over {
        Never,    // an analytic call (OVER) of it is not reproduced
        Optional, // an aggregate, also analytic
        Required  // analytic only: without OVER the name is no built-in
    };
    // An entry left at this default rejects OVER: function() fails such a call before its rewrite
    // ever runs.
    Over over = Over::Never;
    // The writer is passed in on each call because the table is shared by every SqliteWriter. A
    // rewrite that declines the call must do so before it changes the arguments, since function()
    // then hands the same vector to the stored function.
    std::function<std::optional<Typed>(SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &scope)>
        write;
};

namespace {

// Joins the arguments' SQL as it stands and converts nothing, so any conversion has to be done
// before. The result carries just the SQL and the type; a caller whose value is computed sets that
// flag on it afterwards.
Typed call(const QString &fn, const std::vector<Typed> &args, ColumnType t)
{
    QStringList s;
    for (const auto &x : args)
        s << x.sql;
    return Typed{fn + QLatin1Char('(') + s.join(QStringLiteral(", ")) + QLatin1Char(')'), t};
}

// A built-in that maps onto one SQL function of the same arguments.
struct Simple
{
    const char *name;
    const char *sql;
    // Fewest and most arguments accepted, both inclusive.
    size_t lo, hi;
    ColumnType type;  // Unknown: the type of the first argument
    bool numericArgs; // every argument read as a number; the result is computed
    bool textFirst;   // the first argument read as text (a date in its text form)
    bool firstsType;  // the other arguments compared in the type of the first (GREATEST, LEAST)
};

// The rewrites keep references to these elements, so the array must live as long as the function
// table. GREATEST and LEAST need their minimum of two: SQLite's MAX and MIN are scalar functions
// only from two arguments on, and with one they would aggregate the rows.
const Simple kSimple[] = {
    {"CEIL", "ORA_CEIL", 1, 1, ColumnType::Number, true, false, false},
    {"FLOOR", "ORA_FLOOR", 1, 1, ColumnType::Number, true, false, false},
    {"ABS", "ORA_ABS", 1, 1, ColumnType::Number, true, false, false},
    {"SIGN", "ORA_SIGN", 1, 1, ColumnType::Number, true, false, false},
    {"MOD", "ORA_MOD", 2, 2, ColumnType::Number, true, false, false},
    {"POWER", "ORA_POWER", 2, 2, ColumnType::Number, true, false, false},
    {"SQRT", "ORA_SQRT", 1, 1, ColumnType::Number, true, false, false},
    {"UPPER", "ORA_UPPER", 1, 1, ColumnType::Text, false, true, false},
    {"LOWER", "ORA_LOWER", 1, 1, ColumnType::Text, false, true, false},
    {"INITCAP", "ORA_INITCAP", 1, 1, ColumnType::Text, false, false, false},
    {"SUBSTR", "ORA_SUBSTR", 2, 3, ColumnType::Text, false, true, false},
    {"INSTR", "ORA_INSTR", 2, 4, ColumnType::Number, false, true, false},
    {"LENGTH", "ORA_LENGTH", 1, 1, ColumnType::Number, false, true, false},
    {"REPLACE", "ORA_REPLACE", 2, 3, ColumnType::Text, false, true, false},
    {"TRIM", "ORA_TRIM", 1, 1, ColumnType::Text, false, true, false},
    {"LTRIM", "ORA_LTRIM", 1, 2, ColumnType::Text, false, true, false},
    {"RTRIM", "ORA_RTRIM", 1, 2, ColumnType::Text, false, true, false},
    {"LPAD", "ORA_LPAD", 2, 3, ColumnType::Text, false, true, false},
    {"RPAD", "ORA_RPAD", 2, 3, ColumnType::Text, false, true, false},
    {"TO_NUMBER", "ORA_TO_NUMBER", 1, 3, ColumnType::Number, false, false, false},
    {"TO_DATE", "ORA_TO_DATE", 1, 2, ColumnType::Date, false, false, false},
    {"ADD_MONTHS", "ORA_ADD_MONTHS", 2, 2, ColumnType::Date, false, false, false},
    {"LAST_DAY", "ORA_LAST_DAY", 1, 1, ColumnType::Date, false, false, false},
    {"NEXT_DAY", "ORA_NEXT_DAY", 2, 2, ColumnType::Date, false, false, false},
    {"MONTHS_BETWEEN", "ORA_MONTHS_BETWEEN", 2, 2, ColumnType::Number, false, false, false},
    {"CHR", "ORA_CHR", 1, 1, ColumnType::Text, true, false, false},
    {"ASCII", "ORA_ASCII", 1, 1, ColumnType::Number, false, false, false},
    {"GREATEST", "MAX", 2, 64, ColumnType::Unknown, false, false, true},
    {"LEAST", "MIN", 2, 64, ColumnType::Unknown, false, false, true},
    {"TRANSLATE", "ORA_TRANSLATE", 3, 3, ColumnType::Text, false, false, false},
};

} // namespace

// Whether an expression has the same value on every row of a statement: literals and binds, and
// operators and plain functions of them (no column, subquery, aggregate or analytic call).
bool SqliteWriter::sameOnEveryRow(const Expr &e)
{
    switch (e.kind) {
    case Expr::Number:
    case Expr::String:
    case Expr::Null:
    case Expr::Bind:
    case Expr::DateLiteral:
        return true;
    case Expr::Function:
        if (e.over || e.distinct || isAggregateName(e.name.dotted()))
            return false;
        break;
    // PRIOR reads from the parent row of a hierarchical query, so its value changes with the row
    // even though it is written as an operator.
    case Expr::Unary:
        if (e.text == QLatin1String("PRIOR"))
            return false;
        break;
    case Expr::Binary:
    case Expr::Case:
    case Expr::Between:
    case Expr::Like:
    case Expr::IsNull:
        break;
    default: // columns, subqueries, IN and EXISTS
        return false;
    }
    // A kind let through above may still carry a subquery, which could depend on the current row.
    if (e.sub)
        return false;
    // One varying operand is enough to make the whole expression vary. Empty argument slots are
    // skipped, and a node without arguments, such as a call with none, passes.
    for (const auto &a : e.args)
        if (a && !sameOnEveryRow(*a))
            return false;
    return true;
}

const QHash<QString, SqliteWriter::FunctionRewrite> &SqliteWriter::functionRewrites()
{
    // Built once, on first use, and never changed afterwards, so the pointers function() takes
    // into it stay valid. The order of the inserts matters: a later insert replaces an earlier one
    // of the same name, as happens with TRIM.
    static const QHash<QString, FunctionRewrite> table = [] {
        using Over = FunctionRewrite::Over;
        QHash<QString, FunctionRewrite> t;

        // The closure holds a reference to the Simple it is given, so it must be handed an element
        // of kSimple itself. A loop variable that is a copy would leave the reference dangling
        // once the loop has moved on.
        const auto simple = [](const Simple &s) {
            return
                [&s](SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &) -> std::optional<Typed> {
                    // Comes first because the steps below read the first argument without looking
                    // at the size.
                    w.arity(e, s.lo, s.hi);
                    // The conversions work on a copy, so that the first argument's original type
                    // is still there for the comparison type and the result type below.
                    std::vector<Typed> args = a;
                    if (s.numericArgs)
                        for (auto &x : args)
                            x = numeric(x);
                    // For GREATEST(n, '5') with a numeric n, the text is converted to a number and
                    // the call becomes MAX over two numbers; otherwise SQLite would rank any text
                    // above any number.
                    if (s.firstsType)
                        for (size_t i = 1; i < args.size(); ++i)
                            args[i] = convert(args[i], a[0].type);
                    // Only the SQL is replaced and the type recorded in the copy goes stale, which
                    // does not matter because call() reads nothing but the SQL.
                    if (s.textFirst)
                        args[0].sql = asText(args[0]);
                    ColumnType type = s.type;
                    if (type == ColumnType::Unknown)
                        type = a[0].type;
                    Typed r = call(QLatin1String(s.sql), args, type);
                    r.computed = s.numericArgs;
                    return r;
                };
        };
        // Iterates by reference, as the closures need. The lookup later is by exact name, so the
        // keys are in the same upper-case spelling as the table.
        for (const Simple &s : kSimple)
            t.insert(QLatin1String(s.name), {Over::Never, simple(s)});

        // Shared by the five aggregates, which it tells apart by the name in the call. The order
        // is: split off a one-branch condition, convert what is left to a number, then assemble
        // the SQL.
        const auto aggregate = [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a,
                                  Scope &scope) -> std::optional<Typed> {
            const QString name = e.name.dotted();
            w.arity(e, 1, 1);
            // COUNT, MIN and MAX keep their names and run as SQLite's own aggregates; SUM and AVG
            // go to functions of the ORA_ family.
            QString fn = name == QLatin1String("SUM")   ? QStringLiteral("ORA_SUM")
                         : name == QLatin1String("AVG") ? QStringLiteral("ORA_AVG")
                                                        : name;
            // MIN and MAX return one of their inputs, so a MAX over a date column stays a date.
            // The others yield a number whatever they are given.
            ColumnType type = (name == QLatin1String("MIN") || name == QLatin1String("MAX"))
                                  ? a[0].type
                                  : ColumnType::Number;
            const bool numbers = name != QLatin1String("COUNT") && name != QLatin1String("MIN") &&
                                 name != QLatin1String("MAX");
            // The aggregate of a one-branch CASE (a pivot's column) takes the branch's value on the
            // rows where its condition holds: the same result, since the other rows add NULL,
            // which every one of these aggregates skips, without a call for each of those rows.
            QString filter;
            // SUM(CASE WHEN c THEN v END) becomes ORA_SUM(v) FILTER (WHERE c). The condition must
            // be read before the argument is replaced by the branch's value, and the replacement
            // must come before the numeric conversion, so that the conversion wraps v and not the
            // whole CASE. DISTINCT and analytic calls keep the CASE.
            if (!e.distinct && !e.over && a[0].oneBranch()) {
                filter = QStringLiteral(" FILTER (WHERE ") + a[0].onlyWhen + QLatin1Char(')');
                a[0] = Typed{a[0].onlyValue, a[0].type, a[0].computed};
            }
            if (numbers)
                a[0] = numeric(a[0]);
            // SQLite's grammar wants FILTER right after the closing parenthesis. It never meets
            // the window clause added below, since a filter is built only for calls without OVER.
            QString sql = fn + QLatin1Char('(') + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                          a[0].sql + QLatin1Char(')') + filter;
            if (e.over)
                sql += w.windowSql(*e.over, scope);
            return Typed{sql, type, name == QLatin1String("SUM") || name == QLatin1String("AVG")};
        };
        for (const char *name : {"SUM", "COUNT", "MIN", "MAX", "AVG"})
            t.insert(QLatin1String(name), {Over::Optional, aggregate});

        // The window is dereferenced without a test. That holds because these names are registered
        // as Required, and function() does not run such a rewrite for a call without OVER.
        const auto ranking = [](SqliteWriter &w, const Expr &e, std::vector<Typed> &,
                                Scope &scope) -> std::optional<Typed> {
            return Typed{e.name.dotted() + QStringLiteral("()") + w.windowSql(*e.over, scope),
                         ColumnType::Number};
        };
        for (const char *name : {"ROW_NUMBER", "RANK", "DENSE_RANK"})
            t.insert(QLatin1String(name), {Over::Required, ranking});

        // LAG and LEAD take a value, an offset and a default. The offset is read as a number and
        // the default is brought to the type of the value, because either of the two can end up as
        // the result.
        const auto offset = [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a,
                               Scope &scope) -> std::optional<Typed> {
            w.arity(e, 1, 3);
            std::vector<Typed> args = a;
            if (args.size() > 1)
                args[1] = numeric(args[1]);
            if (args.size() > 2)
                args[2] = convert(args[2], a[0].type);
            Typed r = call(e.name.dotted(), args, a[0].type);
            r.sql += w.windowSql(*e.over, scope);
            // A numeric result counts as computed even when the value is a plain column.
            r.computed = a[0].computed || a[0].type == ColumnType::Number;
            return r;
        };
        for (const char *name : {"LAG", "LEAD"})
            t.insert(QLatin1String(name), {Over::Required, offset});

        t.insert(QStringLiteral("NVL"),
                 {Over::Never,
                  [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &) -> std::optional<Typed> {
                      w.arity(e, 2, 2);
                      // When the first argument has no known type, as may happen with a bare NULL,
                      // the second one decides. If both are unknown the result stays unknown.
                      const ColumnType type = a[0].type != ColumnType::Unknown ? a[0].type : a[1].type;
                      // Nested NVLs are one COALESCE list, so that their nesting is no nesting for SQLite.
                      const auto spliced = [&](const Expr &arg, const Typed &v) {
                          // NVL(NVL(a, b), c) has COALESCE(a, b) as its first argument; cutting
                          // the 9 characters of the prefix and the final parenthesis leaves a, b
                          // and the result is COALESCE(a, b, c). The test on the node is needed as
                          // well as the one on the text: an expression that merely starts with one
                          // COALESCE call and ends with another would be cut in the wrong places.
                          const QString prefix = QStringLiteral("COALESCE(");
                          if (arg.kind == Expr::Function && !arg.over &&
                              arg.name.dotted() == QLatin1String("NVL") && v.sql.startsWith(prefix) &&
                              v.sql.endsWith(QLatin1Char(')')))
                              return v.sql.mid(prefix.size(), v.sql.size() - prefix.size() - 1);
                          return v.sql;
                      };
                      const Typed second = convert(a[1], type);
                      // The second argument is spliced only if the conversion left its SQL
                      // unchanged. Splicing works on the unconverted text, so doing it in the
                      // other case would drop the conversion.
                      return Typed{QStringLiteral("COALESCE(") + spliced(*e.args[0], a[0]) +
                                       QStringLiteral(", ") +
                                       (second.sql == a[1].sql ? spliced(*e.args[1], a[1]) : second.sql) +
                                       QLatin1Char(')'),
                                   type, a[0].computed || a[1].computed};
                  }});

        t.insert(QStringLiteral("EXTRACT"),
                 {Over::Never,
                  [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &) -> std::optional<Typed> {
                      // Without a field in the call's text this is an ordinary call by that name,
                      // and function() looks for a stored function instead.
                      if (e.text.isEmpty())
                          return std::nullopt;
                      w.arity(e, 1, 1);
                      // A date value gives only its year, month and day here; EXTRACT(HOUR FROM d)
                      // on a date fails.
                      if (a[0].type == ColumnType::Date && e.text != QLatin1String("YEAR") &&
                          e.text != QLatin1String("MONTH") && e.text != QLatin1String("DAY"))
                          w.fail(30076, QStringLiteral("invalid extract field for extract source"), e.pos);
                      // An argument of unknown type is let through, and its field is then passed
                      // on unchecked.
                      if (a[0].type != ColumnType::Date && a[0].type != ColumnType::Unknown)
                          w.fail(30076, QStringLiteral("invalid extract field for extract source"), e.pos);
                      return Typed{QStringLiteral("ORA_EXTRACT(") + quoteLiteral(e.text) +
                                       QStringLiteral(", ") + a[0].sql + QLatin1Char(')'),
                                   ColumnType::Number};
                  }});

        // TRIM(LEADING|TRAILING|BOTH c FROM x) carries its form in the call's text; plain TRIM(x)
        // is a simple one.
        const auto plainTrim = t.value(QStringLiteral("TRIM")).write;
        // Replaces the entry made from kSimple. The old rewrite was copied out just before and is
        // captured by value, so the simple entries must already be in the table at this point.
        t.insert(QStringLiteral("TRIM"),
                 {Over::Never,
                  [plainTrim](SqliteWriter &w, const Expr &e, std::vector<Typed> &a,
                              Scope &scope) -> std::optional<Typed> {
                      if (e.text.isEmpty())
                          return plainTrim(w, e, a, scope);
                      w.arity(e, 1, 2);
                      // The first argument is the text to trim and the second the characters to
                      // remove, a blank when none are given. TRIM(LEADING FROM x) thus passes the
                      // form LEADING, then x, then ' '.
                      return Typed{QStringLiteral("ORA_TRIM_SET(") + quoteLiteral(e.text) +
                                       QStringLiteral(", ") + asText(a[0]) + QStringLiteral(", ") +
                                       (a.size() > 1 ? asText(a[1]) : QStringLiteral("' '")) +
                                       QLatin1Char(')'),
                                   ColumnType::Text};
                  }});

        t.insert(QStringLiteral("NULLIF"),
                 {Over::Never,
                  [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &) -> std::optional<Typed> {
                      w.arity(e, 2, 2);
                      // unify() may rewrite either side, so it gets copies. The comparison check
                      // has to follow it, so that a pair is judged in the form in which it will
                      // really be compared.
                      Typed x = a[0], y = a[1];
                      unify(x, y);
                      w.mustCompare(x, y, e.pos);
                      return Typed{QStringLiteral("NULLIF(") + x.sql + QStringLiteral(", ") + y.sql +
                                       QLatin1Char(')'),
                                   a[0].type, a[0].computed};
                  }});

        t.insert(QStringLiteral("CONCAT"),
                 {Over::Never,
                  [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &) -> std::optional<Typed> {
                      w.arity(e, 2, 2);
                      // SQLite's || would give NULL as soon as one side is NULL, whereas in Oracle
                      // CONCAT treats a NULL side as empty, so this must not be shortened to the
                      // operator.
                      return Typed{QStringLiteral("ORA_CONCAT(") + asText(a[0]) + QStringLiteral(", ") +
                                       asText(a[1]) + QLatin1Char(')'),
                                   ColumnType::Text};
                  }});

        t.insert(QStringLiteral("NVL2"),
                 {Over::Never,
                  [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &) -> std::optional<Typed> {
                      w.arity(e, 3, 3);
                      // The second argument sets the type and the third is converted to it, so
                      // both branches yield the same kind of value. The first is only tested for
                      // NULL and needs no conversion.
                      return Typed{QStringLiteral("(CASE WHEN ") + a[0].sql +
                                       QStringLiteral(" IS NOT NULL THEN ") + a[1].sql +
                                       QStringLiteral(" ELSE ") + convert(a[2], a[1].type).sql +
                                       QStringLiteral(" END)"),
                                   a[1].type};
                  }});

        t.insert(QStringLiteral("COALESCE"),
                 {Over::Never,
                  [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &) -> std::optional<Typed> {
                      if (a.empty())
                          w.fail(938, QStringLiteral("not enough arguments for function"), e.pos);
                      // SQLite's COALESCE refuses a single argument, so COALESCE(x) is written as
                      // COALESCE(x, NULL), which has the same value.
                      return call(QStringLiteral("COALESCE"),
                                  a.size() == 1 ? std::vector<Typed>{a[0], {QStringLiteral("NULL")}} : a,
                                  a[0].type);
                  }});

        t.insert(QStringLiteral("DECODE"),
                 {Over::Never,
                  [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &) -> std::optional<Typed> {
                      if (a.size() < 3)
                          w.fail(938, QStringLiteral("not enough arguments for function"), e.pos);
                      // The operand and every search value compare in the type of the first search
                      // value when that is a number or a text.
                      const ColumnType st = a[1].type;
                      const bool searchType = st == ColumnType::Number || st == ColumnType::Text;
                      // out mirrors the argument list position by position: the operand at 0, then
                      // search values and results in turn, then perhaps a default. The tests and
                      // loops below rely on these positions.
                      std::vector<Typed> out{searchType ? convert(a[0], st) : a[0]};
                      const ColumnType rt = a[2].type;
                      for (size_t i = 1; i < a.size(); ++i) {
                          // A search value sits at an odd index and has a result after it. In
                          // DECODE(x, 1, 'a', 2, 'b', 'z') there are six arguments: 1 and 3 are
                          // searches, 2 and 4 results, and 5, odd but last, is the default.
                          const bool isSearch = (i % 2 == 1) && i + 1 < a.size();
                          if (isSearch) {
                              // A fresh copy of the operand for each search value, so that one
                              // pairing cannot influence the next. Only the search value's side of
                              // the result is kept.
                              Typed probe = a[0];
                              Typed s = a[i];
                              if (searchType)
                                  s = convert(s, st);
                              else
                                  unify(probe, s);
                              out.push_back(s);
                          } else {
                              // Results and the default all take the type of the first result, so
                              // that every branch returns one kind of value.
                              out.push_back(rt == ColumnType::Unknown ? a[i] : convert(a[i], rt));
                          }
                      }
                      // A column, or a value that is the same on every row (binds, literals and
                      // functions of them, which SQLite computes once per statement), against
                      // values of its own kind: SQLite's IS matches as DECODE does (NULL matches
                      // NULL, numbers and day numbers by value, texts byte for byte; equal wide
                      // numbers have equal encodings), without a call per row. Blank-padded CHAR
                      // columns keep the call.
                      static const QRegularExpression columnRef(
                          QStringLiteral("^(\"[^\"]+\"\\.)?\"[^\"]+\"$"));
                      const ColumnType kind = out[0].type;
                      // The CASE form repeats the operand's SQL in every branch, so it is used
                      // only for an operand that costs next to nothing to repeat: a bare column
                      // reference, or a value fixed for the statement. The pattern is matched
                      // against the converted operand, so a column that needed a conversion to
                      // another type does not qualify.
                      bool same = (kind == ColumnType::Date || kind == ColumnType::Number ||
                                   (kind == ColumnType::Text && a[0].blankPadded == 0)) &&
                                  (columnRef.match(out[0].sql).hasMatch() || w.sameOnEveryRow(*e.args[0]));
                      // Visits the search values only; the bound leaves out a trailing default. A
                      // literal NULL passes whatever its type, because IS matches it against a
                      // NULL operand. The first mismatch ends the loop and sends the whole DECODE
                      // to the call.
                      for (size_t i = 1; same && i + 1 < out.size(); i += 2)
                          same = out[i].type == kind || out[i].sql == QLatin1String("NULL");
                      const QString is = QStringLiteral(" IS ");
                      // Three entries mean one search, one result and no default. DECODE(m, 1, v)
                      // becomes a single branch on m IS 1, the shape that lets an enclosing
                      // aggregate use FILTER.
                      if (same && out.size() == 3)
                          return oneBranchCase(out[0].sql + is + out[1].sql, out[2].sql, rt);
                      if (same) {
                          QString sql = QStringLiteral("CASE");
                          size_t i = 1;
                          for (; i + 1 < out.size(); i += 2)
                              sql += QStringLiteral(" WHEN ") + out[0].sql + QStringLiteral(" IS ") +
                                     out[i].sql + QStringLiteral(" THEN ") + out[i + 1].sql;
                          // The loop stops at the default if there is one: with six entries i ends
                          // at 5, which is still inside the list. With five it also ends at 5,
                          // past the end, so no ELSE is written and an unmatched operand gives
                          // NULL.
                          if (i < out.size())
                              sql += QStringLiteral(" ELSE ") + out[i].sql;
                          return Typed{sql + QStringLiteral(" END"), rt};
                      }
                      return call(QStringLiteral("ORA_DECODE"), out, rt);
                  }});

        const auto rounding = [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a,
                                 Scope &) -> std::optional<Typed> {
            const QString name = e.name.dotted();
            w.arity(e, 1, 2);
            // Dates must leave before the numeric conversion below, which would treat the date as
            // a number. The second argument, if present, is then a date format and not a count of
            // digits.
            if (a[0].type == ColumnType::Date)
                return call(QStringLiteral("ORA_") + name + QStringLiteral("_DATE"), a, ColumnType::Date);
            a[0] = numeric(a[0]);
            // TRUNC(x / y) in one call: whole numbers divide in 64 bits, and no quotient wider
            // than a double is written out only to be cut.
            if (name == QLatin1String("TRUNC") && a.size() == 1 && e.args[0]->kind == Expr::Binary &&
                e.args[0]->text == QLatin1String("/") && a[0].sql.startsWith(QLatin1String("ORA_DIV("))) {
                // The 8 characters of ORA_DIV( are cut and the rest, with its closing parenthesis,
                // is kept: ORA_DIV(a, b) becomes ORA_TRUNC_DIV(a, b). The node is known to be a
                // division, so the call found at the start of the text spans all of it. ROUND and
                // a TRUNC with a digit count take the general path.
                Typed r{QStringLiteral("ORA_TRUNC_DIV(") + a[0].sql.mid(8), ColumnType::Number};
                r.computed = true;
                return r;
            }
            Typed r = call(QStringLiteral("ORA_") + name, a, ColumnType::Number);
            r.computed = true;
            return r;
        };
        for (const char *name : {"TRUNC", "ROUND"})
            t.insert(QLatin1String(name), {Over::Never, rounding});

        t.insert(QStringLiteral("TO_CHAR"),
                 {Over::Never,
                  [](SqliteWriter &w, const Expr &e, std::vector<Typed> &a, Scope &) -> std::optional<Typed> {
                      w.arity(e, 1, 3);
                      if (a[0].type == ColumnType::Date)
                          return call(QStringLiteral("ORA_TO_CHAR_DATE"), a, ColumnType::Text);
                      // A text without a format is already its own result and is handed back
                      // whole, with everything its Typed records. With a format it goes through
                      // ORA_TO_CHAR, as do numbers and values of unknown type.
                      if (a[0].type == ColumnType::Text && a.size() == 1)
                          return a[0];
                      return call(QStringLiteral("ORA_TO_CHAR"), a, ColumnType::Text);
                  }});

        t.insert(QStringLiteral("SYSDATE"),
                 {Over::Never,
                  [](SqliteWriter &w, const Expr &e, std::vector<Typed> &, Scope &) -> std::optional<Typed> {
                      if (e.calledWithParens)
                          return std::nullopt;
                      // Counted only once the name is certain to be the built-in; a stored
                      // function called SYSDATE() leaves the counter alone here.
                      ++w.m_volatileReads;
                      return Typed{QStringLiteral("ORA_SYSDATE()"), ColumnType::Date};
                  }});
        return t;
    }();
    return table;
}

// The rewrites index their arguments straight after this call, so they depend on fail() not
// returning. The count is taken from the call itself, which matches the translated vector because
// function() adds exactly one entry per argument.
void SqliteWriter::arity(const Expr &e, size_t lo, size_t hi)
{
    if (e.args.size() < lo || e.args.size() > hi)
        fail(909, QStringLiteral("invalid number of arguments"), e.pos);
}

// Resolves a call in a fixed order: the built-in's rewrite, then a stored function of the catalog,
// then an error. A built-in therefore hides a stored function of the same name unless its rewrite
// declines or it is analytic only and called without OVER.
Typed SqliteWriter::function(const Expr &e, Scope &scope)
{
    const QString name = e.name.dotted();
    std::vector<Typed> a;
    // Arguments are translated before the name is looked up, so an error inside an argument is
    // reported ahead of one about the function itself.
    for (const auto &arg : e.args)
        a.push_back(expr(*arg, scope));
    const auto &rewrites = functionRewrites();
    const auto it = rewrites.constFind(name);
    const FunctionRewrite *rewrite = it == rewrites.constEnd() ? nullptr : &*it;
    // Past this point a call with OVER has a rewrite that accepts it. Stored functions are never
    // reached with a window, and so theirs is never silently dropped.
    if (e.over && (!rewrite || rewrite->over == FunctionRewrite::Over::Never))
        fail(3001, QStringLiteral("unimplemented feature: analytic %1").arg(name), e.pos);
    // RANK(x) without OVER skips the rewrite and is looked up as a stored function, which keeps
    // the rewrites that dereference the window from seeing a call without one.
    if (rewrite && (e.over || rewrite->over != FunctionRewrite::Over::Required))
        if (const auto written = rewrite->write(*this, e, a, scope))
            return *written;
    FunctionInfo fi;
    if (m_cat.function(name, &fi)) {
        // The arguments go to the stored function as translated, with no check of their number or
        // types at this place; the result's type comes from the catalog.
        noteStoredCall(fi);
        return call(fi.sqlName, a, fi.type);
    }
    fail(904, QStringLiteral("\"%1\": invalid identifier").arg(name), e.pos);
}

} // namespace suitedb::sql::writer
