// The writer's function calls: Oracle's built-ins as a table of rewrites by name, then stored
// functions.

#include "suitedb/Raw.h"
#include "suitedb/sql/SqliteWriter_p.h"

namespace suitedb::sql::writer {

void SqliteWriter::arity(const Expr &e, size_t lo, size_t hi)
{
    if (e.args.size() < lo || e.args.size() > hi)
        fail(909, QStringLiteral("invalid number of arguments"), e.pos);
}

Typed SqliteWriter::function(const Expr &e, Scope &scope)
{
    const QString name = e.name.dotted();
    std::vector<Typed> a;
    for (const auto &arg : e.args)
        a.push_back(expr(*arg, scope));
    auto call = [&](const QString &fn, const std::vector<Typed> &args, ColumnType t) {
        QStringList s;
        for (const auto &x : args)
            s << x.sql;
        return Typed{fn + QLatin1Char('(') + s.join(QStringLiteral(", ")) + QLatin1Char(')'), t};
    };
    const bool isAggregate = name == QLatin1String("SUM") || name == QLatin1String("COUNT") ||
                             name == QLatin1String("MIN") || name == QLatin1String("MAX") ||
                             name == QLatin1String("AVG");
    if (isAggregate) {
        arity(e, 1, 1);
        QString fn = name == QLatin1String("SUM")   ? QStringLiteral("ORA_SUM")
                     : name == QLatin1String("AVG") ? QStringLiteral("ORA_AVG")
                                                    : name;
        ColumnType t =
            (name == QLatin1String("MIN") || name == QLatin1String("MAX")) ? a[0].type : ColumnType::Number;
        if (name != QLatin1String("COUNT") && name != QLatin1String("MIN") && name != QLatin1String("MAX"))
            a[0] = numeric(a[0]);
        QString sql = fn + QLatin1Char('(') + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                      a[0].sql + QLatin1Char(')');
        if (e.over)
            sql += windowSql(*e.over, scope);
        return {sql, t, name == QLatin1String("SUM") || name == QLatin1String("AVG")};
    }
    if (e.over) {
        if (name == QLatin1String("ROW_NUMBER") || name == QLatin1String("RANK") ||
            name == QLatin1String("DENSE_RANK"))
            return {name + QStringLiteral("()") + windowSql(*e.over, scope), ColumnType::Number};
        if (name == QLatin1String("LAG") || name == QLatin1String("LEAD")) {
            arity(e, 1, 3);
            std::vector<Typed> args = a;
            if (args.size() > 1)
                args[1] = numeric(args[1]);
            if (args.size() > 2)
                args[2] = convert(args[2], a[0].type);
            Typed r = call(name, args, a[0].type);
            r.sql += windowSql(*e.over, scope);
            r.computed = a[0].computed || a[0].type == ColumnType::Number;
            return r;
        }
        fail(3001, QStringLiteral("unimplemented feature: analytic %1").arg(name), e.pos);
    }
    if (name == QLatin1String("NVL")) {
        arity(e, 2, 2);
        const ColumnType t = a[0].type != ColumnType::Unknown ? a[0].type : a[1].type;
        // Nested NVLs are one COALESCE list, so that their nesting is no nesting for SQLite.
        const auto spliced = [&](const Expr &arg, const Typed &v) {
            const QString prefix = QStringLiteral("COALESCE(");
            if (arg.kind == Expr::Function && !arg.over && arg.name.dotted() == QLatin1String("NVL") &&
                v.sql.startsWith(prefix) && v.sql.endsWith(QLatin1Char(')')))
                return v.sql.mid(prefix.size(), v.sql.size() - prefix.size() - 1);
            return v.sql;
        };
        const Typed second = convert(a[1], t);
        return {QStringLiteral("COALESCE(") + spliced(*e.args[0], a[0]) + QStringLiteral(", ") +
                    (second.sql == a[1].sql ? spliced(*e.args[1], a[1]) : second.sql) + QLatin1Char(')'),
                t, a[0].computed || a[1].computed};
    }
    if (name == QLatin1String("EXTRACT") && !e.text.isEmpty()) {
        arity(e, 1, 1);
        if (a[0].type == ColumnType::Date && e.text != QLatin1String("YEAR") &&
            e.text != QLatin1String("MONTH") && e.text != QLatin1String("DAY"))
            fail(30076, QStringLiteral("invalid extract field for extract source"), e.pos);
        if (a[0].type != ColumnType::Date && a[0].type != ColumnType::Unknown)
            fail(30076, QStringLiteral("invalid extract field for extract source"), e.pos);
        return {QStringLiteral("ORA_EXTRACT(") + quoteLiteral(e.text) + QStringLiteral(", ") + a[0].sql +
                    QLatin1Char(')'),
                ColumnType::Number};
    }
    if (name == QLatin1String("TRIM") && !e.text.isEmpty()) {
        arity(e, 1, 2);
        return {QStringLiteral("ORA_TRIM_SET(") + quoteLiteral(e.text) + QStringLiteral(", ") + asText(a[0]) +
                    QStringLiteral(", ") + (a.size() > 1 ? asText(a[1]) : QStringLiteral("' '")) +
                    QLatin1Char(')'),
                ColumnType::Text};
    }
    if (name == QLatin1String("NULLIF")) {
        arity(e, 2, 2);
        Typed x = a[0], y = a[1];
        unify(x, y);
        mustCompare(x, y, e.pos);
        return {QStringLiteral("NULLIF(") + x.sql + QStringLiteral(", ") + y.sql + QLatin1Char(')'),
                a[0].type, a[0].computed};
    }
    if (name == QLatin1String("CONCAT")) {
        arity(e, 2, 2);
        return {QStringLiteral("ORA_CONCAT(") + asText(a[0]) + QStringLiteral(", ") + asText(a[1]) +
                    QLatin1Char(')'),
                ColumnType::Text};
    }
    if (name == QLatin1String("NVL2")) {
        arity(e, 3, 3);
        return {QStringLiteral("(CASE WHEN ") + a[0].sql + QStringLiteral(" IS NOT NULL THEN ") + a[1].sql +
                    QStringLiteral(" ELSE ") + convert(a[2], a[1].type).sql + QStringLiteral(" END)"),
                a[1].type};
    }
    if (name == QLatin1String("COALESCE")) {
        if (a.empty())
            fail(938, QStringLiteral("not enough arguments for function"), e.pos);
        return call(QStringLiteral("COALESCE"),
                    a.size() == 1 ? std::vector<Typed>{a[0], {QStringLiteral("NULL")}} : a, a[0].type);
    }
    if (name == QLatin1String("DECODE")) {
        if (a.size() < 3)
            fail(938, QStringLiteral("not enough arguments for function"), e.pos);
        // The operand and every search value compare in the type of the first search value
        // when that is a number or a text.
        const ColumnType st = a[1].type;
        const bool searchType = st == ColumnType::Number || st == ColumnType::Text;
        std::vector<Typed> out{searchType ? convert(a[0], st) : a[0]};
        const ColumnType rt = a[2].type;
        for (size_t i = 1; i < a.size(); ++i) {
            const bool isSearch = (i % 2 == 1) && i + 1 < a.size();
            if (isSearch) {
                Typed probe = a[0];
                Typed s = a[i];
                if (searchType)
                    s = convert(s, st);
                else
                    unify(probe, s);
                out.push_back(s);
            } else {
                out.push_back(rt == ColumnType::Unknown ? a[i] : convert(a[i], rt));
            }
        }
        return call(QStringLiteral("ORA_DECODE"), out, rt);
    }
    if (name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")) {
        arity(e, 1, 2);
        if (a[0].type == ColumnType::Date)
            return call(QStringLiteral("ORA_") + name + QStringLiteral("_DATE"), a, ColumnType::Date);
        a[0] = numeric(a[0]);
        Typed r = call(QStringLiteral("ORA_") + name, a, ColumnType::Number);
        r.computed = true;
        return r;
    }
    struct Simple
    {
        const char *name;
        const char *sql;
        size_t lo, hi;
        ColumnType type;
        bool numericArgs;
    };
    static const Simple simple[] = {
        {"CEIL", "ORA_CEIL", 1, 1, ColumnType::Number, true},
        {"FLOOR", "ORA_FLOOR", 1, 1, ColumnType::Number, true},
        {"ABS", "ORA_ABS", 1, 1, ColumnType::Number, true},
        {"SIGN", "ORA_SIGN", 1, 1, ColumnType::Number, true},
        {"MOD", "ORA_MOD", 2, 2, ColumnType::Number, true},
        {"POWER", "ORA_POWER", 2, 2, ColumnType::Number, true},
        {"SQRT", "ORA_SQRT", 1, 1, ColumnType::Number, true},
        {"UPPER", "ORA_UPPER", 1, 1, ColumnType::Text, false},
        {"LOWER", "ORA_LOWER", 1, 1, ColumnType::Text, false},
        {"INITCAP", "ORA_INITCAP", 1, 1, ColumnType::Text, false},
        {"SUBSTR", "ORA_SUBSTR", 2, 3, ColumnType::Text, false},
        {"INSTR", "ORA_INSTR", 2, 4, ColumnType::Number, false},
        {"LENGTH", "ORA_LENGTH", 1, 1, ColumnType::Number, false},
        {"REPLACE", "ORA_REPLACE", 2, 3, ColumnType::Text, false},
        {"TRIM", "ORA_TRIM", 1, 1, ColumnType::Text, false},
        {"LTRIM", "ORA_LTRIM", 1, 2, ColumnType::Text, false},
        {"RTRIM", "ORA_RTRIM", 1, 2, ColumnType::Text, false},
        {"LPAD", "ORA_LPAD", 2, 3, ColumnType::Text, false},
        {"RPAD", "ORA_RPAD", 2, 3, ColumnType::Text, false},
        {"TO_NUMBER", "ORA_TO_NUMBER", 1, 3, ColumnType::Number, false},
        {"TO_DATE", "ORA_TO_DATE", 1, 2, ColumnType::Date, false},
        {"ADD_MONTHS", "ORA_ADD_MONTHS", 2, 2, ColumnType::Date, false},
        {"LAST_DAY", "ORA_LAST_DAY", 1, 1, ColumnType::Date, false},
        {"NEXT_DAY", "ORA_NEXT_DAY", 2, 2, ColumnType::Date, false},
        {"MONTHS_BETWEEN", "ORA_MONTHS_BETWEEN", 2, 2, ColumnType::Number, false},
        {"CHR", "ORA_CHR", 1, 1, ColumnType::Text, true},
        {"ASCII", "ORA_ASCII", 1, 1, ColumnType::Number, false},
        {"GREATEST", "MAX", 2, 64, ColumnType::Unknown, false},
        {"LEAST", "MIN", 2, 64, ColumnType::Unknown, false},
        {"TRANSLATE", "ORA_TRANSLATE", 3, 3, ColumnType::Text, false},
    };
    for (const auto &s : simple) {
        if (name != QLatin1String(s.name))
            continue;
        arity(e, s.lo, s.hi);
        std::vector<Typed> args = a;
        if (s.numericArgs)
            for (auto &x : args)
                x = numeric(x);
        // GREATEST and LEAST compare in the type of their first argument.
        if (name == QLatin1String("GREATEST") || name == QLatin1String("LEAST"))
            for (size_t i = 1; i < args.size(); ++i)
                args[i] = convert(args[i], a[0].type);
        if (name == QLatin1String("UPPER") || name == QLatin1String("LOWER") ||
            name == QLatin1String("SUBSTR") || name == QLatin1String("LENGTH") ||
            name == QLatin1String("INSTR") || name == QLatin1String("TRIM") ||
            name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM") ||
            name == QLatin1String("LPAD") || name == QLatin1String("RPAD") ||
            name == QLatin1String("REPLACE"))
            args[0].sql = asText(args[0]);
        ColumnType t = s.type;
        if (t == ColumnType::Unknown)
            t = a[0].type;
        Typed r = call(QLatin1String(s.sql), args, t);
        r.computed = s.numericArgs;
        return r;
    }
    if (name == QLatin1String("TO_CHAR")) {
        arity(e, 1, 3);
        if (a[0].type == ColumnType::Date)
            return call(QStringLiteral("ORA_TO_CHAR_DATE"), a, ColumnType::Text);
        if (a[0].type == ColumnType::Text && a.size() == 1)
            return a[0];
        return call(QStringLiteral("ORA_TO_CHAR"), a, ColumnType::Text);
    }
    if (name == QLatin1String("SYSDATE") && !e.calledWithParens)
        return {QStringLiteral("ORA_SYSDATE()"), ColumnType::Date};
    FunctionInfo fi;
    if (m_cat.function(name, &fi))
        return call(fi.sqlName, a, fi.type);
    fail(904, QStringLiteral("\"%1\": invalid identifier").arg(name), e.pos);
}

} // namespace suitedb::sql::writer
