// The writer's expressions: literals, bound values, operators, CASE, IN, EXISTS, subqueries, and the
// conversions that give every operand Oracle's type.

#include "suitedb/Decimal.h"
#include "suitedb/Error.h"
#include "suitedb/Raw.h"
#include "suitedb/sql/SqliteWriter_p.h"

namespace suitedb::sql::writer {

QString SqliteWriter::condition(const Expr &e, Scope &scope)
{
    return expr(e, scope).sql;
}

Typed SqliteWriter::convert(const Typed &v, ColumnType to)
{
    if (to == ColumnType::Number && v.type == ColumnType::Text)
        return {QStringLiteral("ORA_TO_NUMBER(") + v.sql + QLatin1Char(')'), ColumnType::Number};
    if (to == ColumnType::Date && v.type == ColumnType::Text)
        return {QStringLiteral("ORA_TO_DATE(") + v.sql + QLatin1Char(')'), ColumnType::Date};
    if (to == ColumnType::Text && v.type == ColumnType::Number)
        return {QStringLiteral("ORA_TO_CHAR(") + v.sql + QLatin1Char(')'), ColumnType::Text};
    if (to == ColumnType::Text && v.type == ColumnType::Date)
        return {QStringLiteral("ORA_DATE_TEXT(") + v.sql + QLatin1Char(')'), ColumnType::Text};
    return v;
}

// Brings two operands of a comparison to one type the way Oracle does: text meets a number
// or a date by being converted to it.
void SqliteWriter::unify(Typed &a, Typed &b)
{
    if ((a.type == ColumnType::Number || a.type == ColumnType::Date) && b.type == ColumnType::Text)
        b = convert(b, a.type);
    else if ((b.type == ColumnType::Number || b.type == ColumnType::Date) && a.type == ColumnType::Text)
        a = convert(a, b.type);
}

// A CHAR column against a text literal: the literal padded to the column's length, so that the
// stored (padded) values compare as they are and keep their indexes; other pairs of CHAR
// operands compare without their trailing blanks.
void SqliteWriter::blankPaddedComparison(Typed &a, Typed &b)
{
    if (a.blankPadded == 0 || b.blankPadded == 0 || a.type != ColumnType::Text || b.type != ColumnType::Text)
        return;
    Typed &column = a.blankPadded > 0 ? a : b;
    Typed &literal = a.blankPadded > 0 ? b : a;
    if (column.blankPadded > 0 && literal.blankPadded < 0) {
        QString value = literal.literal;
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        bool ascii = true;
        for (QChar ch : std::as_const(value))
            ascii = ascii && ch.unicode() < 0x80;
        if (ascii && !value.isEmpty() && value.size() <= column.blankPadded) {
            literal.sql = quoteLiteral(value.leftJustified(column.blankPadded, QLatin1Char(' ')));
            return;
        }
    }
    a.sql = QStringLiteral("RTRIM(") + a.sql + QStringLiteral(", ' ')");
    b.sql = QStringLiteral("RTRIM(") + b.sql + QStringLiteral(", ' ')");
}

QString SqliteWriter::asText(const Typed &t)
{
    if (t.type == ColumnType::Date)
        return QStringLiteral("ORA_DATE_TEXT(") + t.sql + QLatin1Char(')');
    return t.sql;
}

Typed SqliteWriter::numeric(const Typed &t)
{
    return t.type == ColumnType::Text ? convert(t, ColumnType::Number) : t;
}

Typed SqliteWriter::bind(const Expr &e)
{
    int idx = int(m_bindOrder.indexOf(e.text));
    if (idx < 0) {
        m_bindOrder << e.text;
        idx = int(m_bindOrder.size()) - 1;
    }
    return {QStringLiteral("?%1").arg(idx + 1), m_bindTypes.value(e.text, ColumnType::Unknown)};
}

// Whole numbers as SQLite reads them; anything else read exactly by ORA_NUM.
Typed SqliteWriter::numberLiteral(const Expr &e)
{
    const auto d = Decimal::parse(e.text);
    if (!d)
        fail(1426, QStringLiteral("numeric overflow"), e.pos);
    Decimal v;
    try {
        v = d->checked();
    } catch (const Error &) {
        fail(1426, QStringLiteral("numeric overflow"), e.pos);
    }
    if (const auto i = v.toInt64())
        return {QString::number(*i), ColumnType::Number};
    return {QStringLiteral("ORA_NUM('") + v.toText() + QStringLiteral("')"), ColumnType::Number};
}

// Whether EXISTS over a query could be a membership test (see existsProbe): one table, nothing
// that makes rows or removes them but a single equality of two columns.
bool SqliteWriter::membershipCandidate(const SelectCore &c)
{
    if (c.nested || c.distinct || c.connectBy || c.startWith || !c.groupBy.empty() || c.having ||
        c.from.size() != 1 || c.from[0].sub || c.from[0].on || !c.where)
        return false;
    for (const auto &it : c.items)
        if (it.expr && findAggregate(*it.expr))
            return false; // one row whatever the table holds
    const Expr &w = *c.where;
    if (w.kind != Expr::Binary || w.text != QLatin1String("=") || w.args.size() != 2)
        return false;
    return isPlainColumn(*w.args[0]) && isPlainColumn(*w.args[1]);
}

// EXISTS over one SELECT of an EXISTS test. When that SELECT only asks whether its table has a
// row whose column equals a column of the outer query ("exists (select 1 from t where t.c =
// m.x)"), and that equality is a plain SQLite comparison, the test is written as membership:
// COALESCE(m.x IN (SELECT t.c FROM t), 0). SQLite then probes t's index on c through one cursor
// for the whole statement instead of starting a subquery for every outer row. The answer is the
// same: both are false for a NULL m.x and ignore NULLs in t.c (IN gives NULL there, which the
// COALESCE turns into false, as NOT EXISTS needs).
QString SqliteWriter::existsProbe(const SelectCore &c, Scope &scope)
{
    QList<Column> cols;
    Scope coreScope;
    m_rownumAllowed = false;
    m_limitOrder = nullptr;
    const int reads = m_volatileReads;
    const QString body = core(c, &scope, &cols, &coreScope);
    const QString exists = QStringLiteral("EXISTS ") + marked(body, reuseOf(c, reads));
    if (!membershipCandidate(c))
        return exists;
    const Expr &l = *c.where->args[0], &r = *c.where->args[1];
    const bool leftInner = sourceOf(coreScope, l.name) >= 0;
    if (leftInner == (sourceOf(coreScope, r.name) >= 0))
        return exists; // not a correlation: both columns are the table's, or neither
    const QString a = expr(l, coreScope).sql, b = expr(r, coreScope).sql;
    const QString compared = condition(*c.where, coreScope);
    if (compared != a + QStringLiteral(" = ") + b &&
        compared != QLatin1Char('(') + a + QStringLiteral(" = ") + b + QLatin1Char(')'))
        return exists; // converted or compared in a way of the stand-in's own
    Source src;
    const QString table = fromItemSql(c.from[0], &scope, &src) + aliasSql(c, coreScope, 0);
    return QStringLiteral("COALESCE(") + expr(leftInner ? r : l, scope).sql + QStringLiteral(" IN (SELECT ") +
           (leftInner ? a : b) + QStringLiteral(" FROM ") + table + QStringLiteral("), 0)");
}

Typed SqliteWriter::expr(const Expr &e, Scope &scope)
{
    switch (e.kind) {
    case Expr::Number:
        return numberLiteral(e);
    case Expr::String:
        // Oracle's empty string is NULL.
        if (e.text.isEmpty())
            return {QStringLiteral("NULL"), ColumnType::Text};
        return {quoteLiteral(e.text), ColumnType::Text, false, -1, e.text};
    case Expr::Null:
        return {QStringLiteral("NULL"), ColumnType::Unknown};
    case Expr::DateLiteral:
        return {QStringLiteral("ORA_TO_DATE(") + quoteLiteral(e.text) + QStringLiteral(", 'YYYY-MM-DD')"),
                ColumnType::Date};
    case Expr::Bind:
        return bind(e);
    case Expr::Column:
        return columnRef(e, scope);
    case Expr::Star:
        return {QStringLiteral("*"), ColumnType::Unknown};
    case Expr::Unary: {
        if (e.text == QLatin1String("PRIOR"))
            fail(3001, QStringLiteral("unimplemented feature: PRIOR"), e.pos);
        Typed a = expr(*e.args[0], scope);
        if (e.text == QLatin1String("NOT"))
            return {QStringLiteral("(NOT ") + a.sql + QLatin1Char(')'), ColumnType::Number};
        if (a.type == ColumnType::Date)
            fail(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"), e.pos);
        a = numeric(a);
        if (e.text == QLatin1String("-"))
            return {QStringLiteral("ORA_NEG(") + a.sql + QLatin1Char(')'), ColumnType::Number, true};
        return a;
    }
    case Expr::Binary:
        return binary(e, scope);
    case Expr::Function:
        return function(e, scope);
    case Expr::Case: {
        QString sql = QStringLiteral("CASE");
        size_t i = 0;
        Typed operand;
        if (e.hasOperand) {
            operand = expr(*e.args[0], scope);
            sql += QLatin1Char(' ') + operand.sql;
            i = 1;
        }
        const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
        ColumnType rt = ColumnType::Unknown;
        for (; i + 1 < pairsEnd + 1 && i < pairsEnd; i += 2) {
            Typed w = expr(*e.args[i], scope);
            if (e.hasOperand) {
                Typed o = operand;
                unify(o, w);
            }
            Typed t = expr(*e.args[i + 1], scope);
            if (rt == ColumnType::Unknown)
                rt = t.type;
            else if (t.type != ColumnType::Unknown && t.type != rt)
                fail(932,
                     QStringLiteral("inconsistent datatypes: expected %1 got %2")
                         .arg(typeName(rt), typeName(t.type)),
                     e.args[i + 1]->pos);
            if (!e.hasOperand && !e.hasElse && e.args.size() == 2)
                return oneBranchCase(w.sql, t.sql, rt);
            sql += QStringLiteral(" WHEN ") + w.sql + QStringLiteral(" THEN ") + t.sql;
        }
        if (e.hasElse) {
            Typed el = expr(*e.args.back(), scope);
            if (rt == ColumnType::Unknown)
                rt = el.type;
            else if (el.type != ColumnType::Unknown && el.type != rt)
                fail(932,
                     QStringLiteral("inconsistent datatypes: expected %1 got %2")
                         .arg(typeName(rt), typeName(el.type)),
                     e.args.back()->pos);
            sql += QStringLiteral(" ELSE ") + el.sql;
        }
        return {sql + QStringLiteral(" END"), rt};
    }
    case Expr::In: {
        Typed l = expr(*e.args[0], scope);
        QString sql;
        if (e.sub) {
            QList<Column> cols;
            struct Depth
            {
                int &d;
                explicit Depth(int &depth) : d(depth) { ++d; }
                ~Depth() { --d; }
            } depth(m_inDepth);
            // Deeply nested IN subqueries that stand alone become common tables of the statement:
            // SQLite's parser then sees them side by side instead of nested.
            const QString hoisted = m_hoisting && m_inDepth > 4 ? hoist(*e.sub, &cols) : QString();
            const int reads = m_volatileReads;
            const QString body = hoisted.isEmpty() ? select(*e.sub, &scope, &cols) : QString();
            if (!cols.isEmpty()) {
                Typed probe{QString(), cols[0].type};
                unify(l, probe);
            }
            if (!hoisted.isEmpty())
                sql = l.sql + (e.negated ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN ")) + hoisted;
            else
                sql = l.sql + (e.negated ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN ")) +
                      marked(body, reuseOf(*e.sub, reads));
        } else {
            QStringList items;
            Typed left = l;
            for (size_t i = 1; i < e.args.size(); ++i) {
                Typed v = expr(*e.args[i], scope);
                Typed ll = l;
                unify(ll, v);
                blankPaddedComparison(ll, v);
                // A CHAR column stays as it is against padded literals; should one item need
                // the blanks trimmed, the column is trimmed for every item.
                if (left.sql == l.sql || ll.sql != l.sql)
                    left = ll;
                items << v.sql;
            }
            sql = left.sql + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                  items.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return {QLatin1Char('(') + sql + QLatin1Char(')'), ColumnType::Number};
    }
    case Expr::Exists: {
        // EXISTS over branches joined by UNION [ALL] that select constants of the same kinds:
        // one EXISTS per branch, OR-ed. SQLite runs each as a plain correlated probe instead of
        // a compound subquery per outer row (the same answer: a row exists when any branch has one).
        if (const auto *sub = e.sub.get();
            sub->cores.size() > 1 && sub->with.empty() && sub->orderBy.empty()) {
            bool split = true;
            for (const QString &op : sub->setOps)
                split = split && (op == QLatin1String("UNION ALL") || op == QLatin1String("UNION"));
            const auto constantKinds = [](const SelectCore &c, QList<int> *kinds) {
                if (c.nested || c.items.empty())
                    return false;
                for (const auto &it : c.items) {
                    if (it.star || !(it.expr->kind == Expr::Number || it.expr->kind == Expr::String ||
                                     it.expr->kind == Expr::Null))
                        return false;
                    kinds->append(int(it.expr->kind));
                }
                return true;
            };
            QList<int> first;
            split = split && constantKinds(sub->cores[0], &first);
            for (size_t i = 1; split && i < sub->cores.size(); ++i) {
                QList<int> kinds;
                split = constantKinds(sub->cores[i], &kinds) && kinds == first;
            }
            if (split) {
                QStringList probes;
                for (const SelectCore &c : sub->cores)
                    probes << existsProbe(c, scope);
                return {QLatin1Char('(') + probes.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                        ColumnType::Number};
            }
        }
        if (const Select &sub = *e.sub; sub.cores.size() == 1 && sub.with.empty() && sub.orderBy.empty() &&
                                        membershipCandidate(sub.cores[0]))
            return {existsProbe(sub.cores[0], scope), ColumnType::Number};
        QList<Column> cols;
        const int reads = m_volatileReads;
        const QString body = select(*e.sub, &scope, &cols);
        return {QStringLiteral("EXISTS ") + marked(body, reuseOf(*e.sub, reads)), ColumnType::Number};
    }
    case Expr::Between: {
        Typed v = expr(*e.args[0], scope);
        Typed lo = expr(*e.args[1], scope);
        Typed hi = expr(*e.args[2], scope);
        Typed v2 = v;
        unify(v, lo);
        unify(v2, hi);
        if (v2.sql != v.sql && v.type == ColumnType::Text)
            v = v2;
        if (ordersInDecimal(v, lo) || ordersInDecimal(v, hi))
            return {QStringLiteral("(") + (e.negated ? QStringLiteral("NOT ") : QString()) +
                        QStringLiteral("(ORA_CMP(") + v.sql + QStringLiteral(", ") + lo.sql +
                        QStringLiteral(") >= 0 AND ORA_CMP(") + v.sql + QStringLiteral(", ") + hi.sql +
                        QStringLiteral(") <= 0))"),
                    ColumnType::Number};
        return {QLatin1Char('(') + v.sql +
                    (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + lo.sql +
                    QStringLiteral(" AND ") + hi.sql + QLatin1Char(')'),
                ColumnType::Number};
    }
    case Expr::Like: {
        Typed v = expr(*e.args[0], scope);
        Typed p = expr(*e.args[1], scope);
        QString sql = QLatin1Char('(') + asText(v) +
                      (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + asText(p);
        if (e.args.size() > 2)
            sql += QStringLiteral(" ESCAPE ") + expr(*e.args[2], scope).sql;
        return {sql + QLatin1Char(')'), ColumnType::Number};
    }
    case Expr::IsNull: {
        Typed v = expr(*e.args[0], scope);
        return {QLatin1Char('(') + v.sql +
                    (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
                ColumnType::Number};
    }
    case Expr::Subquery: {
        QList<Column> cols;
        const int reads = m_volatileReads;
        const QString body = select(*e.sub, &scope, &cols);
        if (cols.size() > 1)
            fail(913, QStringLiteral("too many values"), e.pos);
        // A scalar subquery that returns two rows is an error (ORA-01427), not its first row.
        const QString q = quoteIdentifier(QStringLiteral("__S%1").arg(++m_counter));
        return {
            marked(
                QStringLiteral("WITH ") + q + QStringLiteral("(\"V\") AS ") +
                    marked(body, reuseOf(*e.sub, reads)) + QStringLiteral(" SELECT ORA_SCALAR(\"V\") FROM ") +
                    marked(QStringLiteral("SELECT \"V\" FROM ") + q + QStringLiteral(" LIMIT 2"), Reuse::No),
                Reuse::No),
            cols.isEmpty() ? ColumnType::Unknown : cols[0].type,
            cols.isEmpty() || cols[0].type != ColumnType::Text};
    }
    }
    fail(936, QStringLiteral("missing expression"), e.pos);
}

// The terms of a left-deep chain of one operator family, first to last, and the operator
// in front of each term after the first.
void SqliteWriter::chainTerms(const Expr &e, bool additive, std::vector<const Expr *> &terms,
                              QStringList &ops)
{
    const Expr *cur = &e;
    std::vector<const Expr *> right;
    QStringList rightOps;
    while (cur->kind == Expr::Binary &&
           (additive ? (cur->text == QLatin1String("+") || cur->text == QLatin1String("-"))
                     : cur->text == e.text)) {
        right.push_back(cur->args[1].get());
        rightOps.prepend(cur->text);
        cur = cur->args[0].get();
    }
    terms.push_back(cur);
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        terms.push_back(*it);
    ops = rightOps;
}

Typed SqliteWriter::binary(const Expr &e, Scope &scope)
{
    const QString &op = e.text;
    // Chains are written flat, so that a long list of conditions or terms is no nesting
    // for SQLite's parser either.
    if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
        std::vector<const Expr *> terms;
        QStringList ops;
        chainTerms(e, false, terms, ops);
        QStringList parts;
        for (const Expr *t : terms)
            parts << expr(*t, scope).sql;
        return {QLatin1Char('(') + parts.join(QLatin1Char(' ') + op + QLatin1Char(' ')) + QLatin1Char(')'),
                ColumnType::Number};
    }
    // a || b || c is one call with every term (calls of at most kConcatArguments, nested when
    // longer), not a call nested per operator.
    if (op == QLatin1String("||")) {
        std::vector<const Expr *> terms;
        QStringList ops;
        chainTerms(e, false, terms, ops);
        QStringList parts;
        for (const Expr *t : terms)
            parts << asText(expr(*t, scope));
        constexpr int kConcatArguments = 64;
        while (parts.size() > kConcatArguments) {
            QStringList calls;
            for (int i = 0; i < parts.size(); i += kConcatArguments)
                calls << QStringLiteral("ORA_CONCAT(") +
                             parts.mid(i, kConcatArguments).join(QStringLiteral(", ")) + QLatin1Char(')');
            parts = calls;
        }
        return {QStringLiteral("ORA_CONCAT(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')'),
                ColumnType::Text};
    }
    if ((op == QLatin1String("+") || op == QLatin1String("-")) && e.args[0]->kind == Expr::Binary &&
        (e.args[0]->text == QLatin1String("+") || e.args[0]->text == QLatin1String("-"))) {
        std::vector<const Expr *> terms;
        QStringList ops;
        chainTerms(e, true, terms, ops);
        std::vector<Typed> typed;
        bool dates = false;
        for (const Expr *t : terms) {
            typed.push_back(expr(*t, scope));
            dates = dates || typed.back().type == ColumnType::Date;
        }
        if (!dates)
            return sumOfTerms(typed, ops);
    }
    Typed a = expr(*e.args[0], scope);
    Typed b = expr(*e.args[1], scope);
    if (op == QLatin1String("AND") || op == QLatin1String("OR"))
        return {QLatin1Char('(') + a.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + b.sql +
                    QLatin1Char(')'),
                ColumnType::Number};
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
        op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
        unify(a, b);
        mustCompare(a, b, e.pos);
        blankPaddedComparison(a, b);
        // A number wider than a double is a tagged blob, which SQLite orders after every number:
        // such operands are ordered in decimal. Equal values have equal encodings, so = and <>
        // stay SQLite's (and keep its indexes).
        if (op != QLatin1String("=") && op != QLatin1String("<>") && ordersInDecimal(a, b))
            return {QStringLiteral("(ORA_CMP(") + a.sql + QStringLiteral(", ") + b.sql +
                        QStringLiteral(") ") + op + QStringLiteral(" 0)"),
                    ColumnType::Number};
        return {QLatin1Char('(') + a.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + b.sql +
                    QLatin1Char(')'),
                ColumnType::Number};
    }
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        const bool plus = op == QLatin1String("+");
        if (a.type == ColumnType::Date && b.type == ColumnType::Date) {
            if (plus)
                fail(975, QStringLiteral("date + date not allowed"), e.pos);
            return {QStringLiteral("ORA_DATE_DIFF(") + a.sql + QStringLiteral(", ") + b.sql +
                        QLatin1Char(')'),
                    ColumnType::Number, true};
        }
        // Date arithmetic: ORA_DATE_ADD(d, a, b, ...) moves d by a, then by b, and so on, each
        // step as Oracle takes it (to the second, in range), so "d + a + b" is one call.
        constexpr int kDateAddArguments = 16;
        if (a.type == ColumnType::Date && plus && a.dateAddArguments > 0 &&
            a.dateAddArguments < kDateAddArguments) {
            Typed out{a.sql.left(a.sql.size() - 1) + QStringLiteral(", ") + numeric(b).sql + QLatin1Char(')'),
                      ColumnType::Date};
            out.dateAddArguments = a.dateAddArguments + 1;
            return out;
        }
        if (a.type == ColumnType::Date) {
            Typed out{(plus ? QStringLiteral("ORA_DATE_ADD(") : QStringLiteral("ORA_DATE_SUB(")) + a.sql +
                          QStringLiteral(", ") + numeric(b).sql + QLatin1Char(')'),
                      ColumnType::Date};
            out.dateAddArguments = plus ? 2 : 0;
            return out;
        }
        if (b.type == ColumnType::Date) {
            if (!plus)
                fail(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"), e.pos);
            Typed out{QStringLiteral("ORA_DATE_ADD(") + b.sql + QStringLiteral(", ") + numeric(a).sql +
                          QLatin1Char(')'),
                      ColumnType::Date};
            out.dateAddArguments = 2;
            return out;
        }
        return arithmetic(plus ? "ORA_ADD" : "ORA_SUB", a, b);
    }
    if (op == QLatin1String("*"))
        return arithmetic("ORA_MUL", a, b);
    if (op == QLatin1String("/"))
        return arithmetic("ORA_DIV", a, b);
    fail(936, QStringLiteral("missing expression"), e.pos);
}

// Oracle compares a date only with a date (or text it converts), a number with a number.
void SqliteWriter::mustCompare(const Typed &a, const Typed &b, int pos) const
{
    const auto name = [](ColumnType t) {
        return t == ColumnType::Date ? QStringLiteral("DATE") : QStringLiteral("NUMBER");
    };
    if ((a.type == ColumnType::Date && b.type == ColumnType::Number) ||
        (a.type == ColumnType::Number && b.type == ColumnType::Date))
        fail(932,
             QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(name(a.type), name(b.type)),
             pos);
}

// The branches of CASE, and the columns of a set operation, share one type family.
QString SqliteWriter::typeName(ColumnType t)
{
    switch (t) {
    case ColumnType::Number:
        return QStringLiteral("NUMBER");
    case ColumnType::Text:
        return QStringLiteral("CHAR");
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::Blob:
        return QStringLiteral("BLOB");
    default:
        return QString();
    }
}

// ORA_ADDN('+-', a, b, c) is a + b - c, in groups of at most 100 arguments.
Typed SqliteWriter::sumOfTerms(const std::vector<Typed> &terms, const QStringList &ops)
{
    constexpr size_t kGroup = 100;
    if (terms.size() > kGroup) {
        std::vector<Typed> groups;
        QStringList groupOps;
        for (size_t start = 0; start < terms.size(); start += kGroup) {
            const size_t end = std::min(terms.size(), start + kGroup);
            std::vector<Typed> part(terms.begin() + qsizetype(start), terms.begin() + qsizetype(end));
            QStringList partOps = ops.mid(qsizetype(start), qsizetype(end - start - 1));
            if (start > 0) {
                // The operator in front of this group's first term moves in front of the group.
                groupOps << ops[qsizetype(start - 1)];
                if (ops[qsizetype(start - 1)] == QLatin1String("-"))
                    for (auto &o : partOps)
                        o = o == QLatin1String("-") ? QStringLiteral("+") : QStringLiteral("-");
            }
            groups.push_back(sumOfTerms(part, partOps));
        }
        return sumOfTerms(groups, groupOps);
    }
    QString signs;
    for (const auto &o : ops)
        signs += o;
    QStringList args{quoteLiteral(signs)};
    for (const auto &t : terms)
        args << numeric(t).sql;
    return {QStringLiteral("ORA_ADDN(") + args.join(QStringLiteral(", ")) + QLatin1Char(')'),
            ColumnType::Number, true};
}

bool SqliteWriter::ordersInDecimal(const Typed &a, const Typed &b)
{
    const auto numeric = [](const Typed &t) {
        return t.type == ColumnType::Number || t.type == ColumnType::Unknown;
    };
    return (a.computed || b.computed) && numeric(a) && numeric(b);
}

Typed SqliteWriter::arithmetic(const char *fn, const Typed &a, const Typed &b)
{
    if (a.type == ColumnType::Date || b.type == ColumnType::Date)
        fail(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"), 0);
    return {QLatin1String(fn) + QLatin1Char('(') + numeric(a).sql + QStringLiteral(", ") + numeric(b).sql +
                QLatin1Char(')'),
            ColumnType::Number, true};
}

QString SqliteWriter::windowSql(const WindowSpec &w, Scope &scope)
{
    QStringList parts;
    if (!w.partitionBy.empty()) {
        QStringList p;
        for (const auto &e : w.partitionBy)
            p << expr(*e, scope).sql;
        parts << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
    }
    if (!w.orderBy.empty()) {
        QStringList o;
        for (const auto &item : w.orderBy)
            o << orderSuffix(expr(*item.expr, scope).sql, item);
        parts << QStringLiteral("ORDER BY ") + o.join(QStringLiteral(", "));
    }
    if (!w.frame.isEmpty())
        parts << w.frame;
    return QStringLiteral(" OVER (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace suitedb::sql::writer
