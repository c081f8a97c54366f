/*
 * Builds a statement tree from SQL text by recursive descent. The text is tokenised once, then a
 * single cursor moves over the tokens while one method per grammar rule tests the next token,
 * consumes it and returns the node it built. Statements call select for queries and expr for
 * expressions, and those two call each other for subqueries. Errors are thrown as Error at the
 * current token, so no partial tree is ever returned. Nodes keep offsets into the source, from
 * which expressionLabel later derives a column heading.
 */
#include "suitedb/sql/Parser.h"

#include "suitedb/Error.h"
#include "suitedb/sql/Lexer.h"

#include <QSet>

namespace suitedb::sql {

namespace {

// Words that end an expression or a list where an alias could otherwise stand.
const QSet<QString> &reservedWords()
{
    // A word in this set is not taken as a bare alias or as the first part of a name. Without
    // WHERE here, "FROM t WHERE a = 1" would read WHERE as the alias of t. Words such as INSERT,
    // FIRST or ROWS are absent and so may serve as names.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),    QStringLiteral("FROM"),      QStringLiteral("WHERE"),
        QStringLiteral("GROUP"),     QStringLiteral("HAVING"),    QStringLiteral("ORDER"),
        QStringLiteral("UNION"),     QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),
        QStringLiteral("CONNECT"),   QStringLiteral("START"),     QStringLiteral("ON"),
        QStringLiteral("JOIN"),      QStringLiteral("INNER"),     QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("AND"),       QStringLiteral("OR"),        QStringLiteral("NOT"),
        QStringLiteral("AS"),        QStringLiteral("BY"),        QStringLiteral("WITH"),
        QStringLiteral("USING"),     QStringLiteral("SET"),       QStringLiteral("VALUES"),
        QStringLiteral("INTO"),      QStringLiteral("IS"),        QStringLiteral("IN"),
        QStringLiteral("LIKE"),      QStringLiteral("BETWEEN"),   QStringLiteral("WHEN"),
        QStringLiteral("THEN"),      QStringLiteral("ELSE"),      QStringLiteral("END"),
        QStringLiteral("CASE"),      QStringLiteral("DISTINCT"),  QStringLiteral("NULL"),
        QStringLiteral("OUTER"),     QStringLiteral("EXISTS"),    QStringLiteral("PRIOR"),
        QStringLiteral("NOCYCLE"),   QStringLiteral("ESCAPE"),    QStringLiteral("NULLS"),
        QStringLiteral("ASC"),       QStringLiteral("DESC"),      QStringLiteral("OVER"),
        QStringLiteral("PARTITION"), QStringLiteral("ALL"),       QStringLiteral("ANY"),
        QStringLiteral("UNIQUE"),
    };
    return words;
}

// Serves for one statement: the cursor only moves forward, apart from one rewind in trimOrExtract,
// and an error leaves the object unfit for further use. Methods called accept consume a token if
// it matches, expect methods throw if it does not, and is methods only look.
class Parser
{
public:
    explicit Parser(const QString &sql) : m_sql(sql), m_tokens(tokenize(sql)) {}

    // Takes exactly one statement with at most one closing semicolon. The test for End is what
    // rejects leftovers, for instance a second WHERE clause that selectTerm did not consume.
    StatementPtr statement()
    {
        StatementPtr st;
        if (isWord("BEGIN")) {
            st = block();
            accept(";");
        } else {
            st = simpleStatement(false);
            accept(";");
        }
        if (peek().kind != Token::End)
            fail(933, QStringLiteral("SQL command not properly ended"));
        return st;
    }

private:
    // A reference, so the string passed to the constructor must outlive the parser. Error texts
    // and unquoted passwords are cut from it.
    const QString &m_sql;
    // Not changed after construction, which keeps the references handed out by peek and next valid
    // while the cursor moves on.
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    // Once set, it stays set for the rest of the statement, and fail then leaves the offending
    // token out of its message.
    bool m_hideText = false;

    const Token &peek(size_t ahead = 0) const
    {
        // Looking past the end gives the End token again, so callers can test any distance ahead
        // without a bounds check. This needs at least one token, which tokenize guarantees.
        const size_t i = std::min(m_at + ahead, m_tokens.size() - 1);
        return m_tokens[i];
    }
    const Token &next()
    {
        const Token &t = m_tokens[m_at];
        // The cursor never passes End. Calling next there returns End again without moving.
        if (m_at + 1 < m_tokens.size())
            ++m_at;
        return t;
    }

    // Reports the token at the cursor, so a caller that wants to blame a token must fail before
    // consuming it. The near text is cut from the source and thus shows the user's own spelling
    // rather than the upper-cased token text.
    [[noreturn]] void fail(int code, const QString &what) const
    {
        const Token &t = peek();
        if (m_hideText)
            throw Error(code, QStringLiteral("%1 at %2").arg(what, describePosition(m_sql, t.pos)));
        const QString near = t.kind == Token::End
                                 ? QStringLiteral("end of statement")
                                 : QStringLiteral("'%1'").arg(m_sql.mid(t.pos, t.endPos - t.pos));
        throw Error(code,
                    QStringLiteral("%1 at %2 (near %3)").arg(what, describePosition(m_sql, t.pos), near));
    }

    // A token's text against an ASCII word, without measuring the word first: the parser asks
    // this several times for every token.
    static bool spells(const QString &text, const char *w)
    {
        const QChar *p = text.constData();
        const qsizetype n = text.size();
        // The test for 0 comes first so that w is not read past its end when the token is longer.
        // A token shorter than w leaves the loop and fails the last test: FRO against FROM finds M
        // there, not 0.
        for (qsizetype i = 0; i < n; ++i)
            if (w[i] == 0 || p[i].unicode() != static_cast<unsigned char>(w[i]))
                return false;
        return w[n] == 0;
    }
    bool isWord(const char *w, size_t ahead = 0) const
    {
        const Token &t = peek(ahead);
        // Only unquoted identifiers can be keywords. They are stored upper-cased, so w has to be
        // given in capitals; a quoted "FROM" does not match.
        return t.kind == Token::Identifier && spells(t.text, w);
    }
    bool isSymbol(const char *s, size_t ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Token::Symbol && spells(t.text, s);
    }
    bool acceptWord(const char *w)
    {
        if (isWord(w)) {
            next();
            return true;
        }
        return false;
    }
    bool accept(const char *s)
    {
        if (isSymbol(s)) {
            next();
            return true;
        }
        return false;
    }
    // A missing FROM has an error number of its own; other keywords share the general one and are
    // named in the message.
    void expectWord(const char *w)
    {
        if (!acceptWord(w))
            fail(w == QLatin1String("FROM") ? 923 : 900,
                 w == QLatin1String("FROM") ? QStringLiteral("FROM keyword not found where expected")
                                            : QStringLiteral("missing keyword %1").arg(QLatin1String(w)));
    }
    // As with expectWord, the closing parenthesis gets its own error number and other symbols
    // share one.
    void expect(const char *s)
    {
        if (!accept(s))
            fail(QLatin1String(s) == QLatin1String(")") ? 907 : 900,
                 QLatin1String(s) == QLatin1String(")")
                     ? QStringLiteral("missing right parenthesis")
                     : QStringLiteral("expected '%1'").arg(QLatin1String(s)));
    }

    // True for a token that may start a name or stand as a bare alias. A quoted identifier
    // qualifies whatever it spells.
    bool isNameToken(size_t ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Token::QuotedIdentifier ||
               (t.kind == Token::Identifier && !reservedWords().contains(t.text));
    }
    // Accepts reserved words too, since its callers use it where the grammar leaves room for
    // nothing but a name. Where a keyword could follow instead, test isNameToken first.
    QString namePart()
    {
        if (peek().kind == Token::QuotedIdentifier || peek().kind == Token::Identifier)
            return next().text;
        fail(904, QStringLiteral("invalid identifier"));
    }
    Name dottedName()
    {
        Name n;
        if (!isNameToken())
            fail(903, QStringLiteral("invalid table name"));
        n.parts << namePart();
        // The point is consumed only when a name follows it. Later parts may be reserved words,
        // because after a point they cannot be mistaken for a clause.
        while (isSymbol(".") &&
               (peek(1).kind == Token::Identifier || peek(1).kind == Token::QuotedIdentifier)) {
            next();
            n.parts << namePart();
        }
        return n;
    }
    // After AS any identifier will do, but a bare alias must not be reserved, or the next clause
    // would be swallowed. Returns a null string and consumes nothing if there is no alias.
    QString optionalAlias(bool allowAs)
    {
        if (allowAs && acceptWord("AS"))
            return namePart();
        if (isNameToken())
            return next().text;
        return {};
    }

    // ---- statements -------------------------------------------------------------------------

    StatementPtr simpleStatement(bool inBlock)
    {
        auto st = std::make_unique<Statement>();
        st->pos = peek().pos;
        if (isWord("SELECT") || isWord("WITH") || isSymbol("(")) {
            st->kind = Statement::Query;
            st->select = select();
        } else if (acceptWord("INSERT")) {
            st->kind = Statement::Insert;
            expectWord("INTO");
            st->table = dottedName();
            if (isNameToken() && !isWord("VALUES"))
                st->alias = next().text;
            // A parenthesis after the table opens either a column list or a query. Looking one
            // token further tells "INSERT INTO t (a, b)" from "INSERT INTO t (SELECT ...)"; the
            // second is left whole for select.
            if (isSymbol("(") && !isWord("SELECT", 1) && !isWord("WITH", 1)) {
                next();
                do
                    st->columns << namePart();
                while (accept(","));
                expect(")");
            }
            if (acceptWord("VALUES")) {
                expect("(");
                do
                    st->values.push_back(expr());
                while (accept(","));
                expect(")");
            } else {
                st->select = select();
            }
        } else if (acceptWord("UPDATE")) {
            st->kind = Statement::Update;
            st->table = dottedName();
            if (!isWord("SET") && isNameToken())
                st->alias = next().text;
            expectWord("SET");
            do {
                Assignment a;
                Name col = dottedName();
                // The target may be qualified, as in "SET t.a = 1", but only the last part, here
                // A, is stored.
                a.column = col.parts.last();
                expect("=");
                a.value = expr();
                st->set.push_back(std::move(a));
            } while (accept(","));
            if (acceptWord("WHERE"))
                st->where = expr();
        } else if (acceptWord("DELETE")) {
            st->kind = Statement::Delete;
            // FROM is optional in a DELETE, so the result is ignored.
            acceptWord("FROM");
            st->table = dottedName();
            if (!isWord("WHERE") && isNameToken())
                st->alias = next().text;
            if (acceptWord("WHERE"))
                st->where = expr();
        } else if (!inBlock && isWord("SET") && isWord("ROLE", 1)) {
            next();
            next();
            st->kind = Statement::SetRole;
            st->role = namePart();
            m_hideText = true; // never echo a password in an error message
            if (acceptWord("IDENTIFIED")) {
                expectWord("BY");
                const Token &t = peek();
                if (t.kind == Token::QuotedIdentifier) {
                    st->password = next().text;
                } else if (t.kind == Token::End ||
                           (t.kind == Token::Symbol && t.text == QLatin1String(";"))) {
                    fail(988, QStringLiteral("missing or invalid password(s)"));
                } else {
                    // An unquoted password runs to the next blank or ';', as written.
                    int end = t.pos;
                    // The scan runs over the source, because the tokeniser has already upper-cased
                    // the word and may have split it: Ab-9 became AB, - and 9.
                    while (end < m_sql.size() && !m_sql[end].isSpace() && m_sql[end] != QLatin1Char(';'))
                        ++end;
                    st->password = m_sql.mid(t.pos, end - t.pos);
                    // Brings the cursor level with the scan by dropping the tokens that start
                    // inside the password. For Ab-9 that is three tokens.
                    while (peek().kind != Token::End && peek().pos < end)
                        next();
                }
            }
        } else if (acceptWord("COMMIT")) {
            st->kind = Statement::Commit;
            acceptWord("WORK");
        } else if (acceptWord("ROLLBACK")) {
            st->kind = Statement::Rollback;
            acceptWord("WORK");
        } else if (inBlock && acceptWord("NULL")) {
            st->kind = Statement::NullStatement;
        } else if (inBlock && isWord("BEGIN")) {
            // Hands back the inner block in place of st. Its closing semicolon is left for the
            // loop of the outer block.
            return block();
        } else if (inBlock && isNameToken()) {
            // This branch must stay behind the other statements. INSERT, UPDATE, DELETE, COMMIT
            // and ROLLBACK are not reserved words, so an earlier test for a name would turn them
            // into procedure calls.
            st->kind = Statement::Call;
            st->procedure = dottedName();
            if (accept("(")) {
                // Arguments are optional in both senses: "p;" and "p();" each give a call with an
                // empty list.
                if (!accept(")")) {
                    do
                        st->args.push_back(expr());
                    while (accept(","));
                    expect(")");
                }
            }
        } else {
            fail(900, QStringLiteral("invalid SQL statement"));
        }
        return st;
    }

    // Reads from BEGIN through END and stops there; a semicolon after END belongs to the caller.
    // Each inner statement must have its own semicolon, the last one included. An empty body is
    // accepted.
    StatementPtr block()
    {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Block;
        st->pos = peek().pos;
        expectWord("BEGIN");
        while (!isWord("END")) {
            if (peek().kind == Token::End)
                fail(6550, QStringLiteral("PLS-00103: encountered the end of input where END was expected"));
            // Has to come before simpleStatement, which would take either word for the name of a
            // procedure, as neither is reserved.
            if (isWord("EXCEPTION") || isWord("DECLARE"))
                fail(3001, QStringLiteral("unimplemented feature"));
            st->body.push_back(simpleStatement(true));
            if (!accept(";"))
                fail(6550, QStringLiteral("PLS-00103: expected ';'"));
        }
        next();
        return st;
    }

    // ---- queries ----------------------------------------------------------------------------

    SelectPtr select()
    {
        Nest nest(*this);
        // Oracle nests up to 255 subqueries in a statement (the statement itself is level 1).
        struct Level
        {
            int &depth;
            explicit Level(int &d) : depth(d) { ++depth; }
            ~Level() { --depth; }
        } level(m_selectDepth);
        // The outermost query makes the count 1, so 255 subqueries inside one another bring it to
        // 256, which still passes. The destructor of level lowers the count again on return and on
        // a throw.
        if (m_selectDepth > kMaxSubqueries + 1)
            fail(1778, QStringLiteral("maximum subquery nesting level exceeded"));
        auto s = std::make_unique<Select>();
        if (acceptWord("WITH")) {
            do {
                CommonTable ct;
                ct.name = namePart();
                if (accept("(")) {
                    do
                        ct.columns << namePart();
                    while (accept(","));
                    expect(")");
                }
                expectWord("AS");
                expect("(");
                ct.select = select();
                expect(")");
                s->with.push_back(std::move(ct));
            } while (accept(","));
        }
        // Terms and operators form two flat lists, with setOps[i] standing between cores[i] and
        // cores[i + 1]. For "a UNION b MINUS c" there are three cores and the operators UNION and
        // EXCEPT. No operator binds tighter than another here; parentheses group through a nested
        // query.
        s->cores.push_back(selectTerm());
        for (;;) {
            QString op;
            if (acceptWord("UNION"))
                op = acceptWord("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
            else if (acceptWord("INTERSECT"))
                op = QStringLiteral("INTERSECT");
            else if (acceptWord("MINUS"))
                op = QStringLiteral("EXCEPT");
            else
                break;
            s->setOps << op;
            s->cores.push_back(selectTerm());
        }
        // Read after the last term, so the order applies to the combined result. A single term can
        // have its own order only inside parentheses.
        if (isWord("ORDER") && isWord("BY", 1)) {
            next();
            next();
            s->orderBy = orderList();
        }
        return s;
    }

    // Serves both the ORDER BY of a query and that of a window. Each item sets nulls to 1 for
    // NULLS FIRST and 2 for NULLS LAST, and leaves the default if neither is written.
    std::vector<OrderItem> orderList()
    {
        std::vector<OrderItem> items;
        do {
            OrderItem o;
            o.expr = expr();
            if (acceptWord("DESC"))
                o.descending = true;
            else
                acceptWord("ASC");
            if (acceptWord("NULLS")) {
                if (acceptWord("FIRST"))
                    o.nulls = 1;
                else if (acceptWord("LAST"))
                    o.nulls = 2;
                else
                    fail(900, QStringLiteral("expected FIRST or LAST"));
            }
            items.push_back(std::move(o));
        } while (accept(","));
        return items;
    }

    SelectCore selectTerm()
    {
        SelectCore c;
        // A parenthesised term is a full query of its own, held in nested; the other fields of the
        // core keep their defaults.
        if (accept("(")) {
            c.nested = select();
            expect(")");
            return c;
        }
        if (!acceptWord("SELECT"))
            fail(928, QStringLiteral("missing SELECT keyword"));
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
            c.distinct = true;
        else
            acceptWord("ALL");
        do
            c.items.push_back(selectItem());
        while (accept(","));
        expectWord("FROM");
        fromList(c.from);
        // The clauses may come in any order, which lets START WITH stand before or after CONNECT
        // BY. Each is taken once: a repeated one no longer matches its empty field, ends the loop
        // and is left for the caller to reject.
        for (;;) {
            if (!c.where && acceptWord("WHERE")) {
                c.where = expr();
            } else if (!c.startWith && isWord("START") && isWord("WITH", 1)) {
                next();
                next();
                c.startWith = expr();
            } else if (!c.connectBy && isWord("CONNECT") && isWord("BY", 1)) {
                next();
                next();
                acceptWord("NOCYCLE");
                c.connectBy = expr();
            } else if (c.groupBy.empty() && isWord("GROUP") && isWord("BY", 1)) {
                next();
                next();
                do
                    c.groupBy.push_back(expr());
                while (accept(","));
            } else if (!c.having && acceptWord("HAVING")) {
                c.having = expr();
            } else {
                break;
            }
        }
        return c;
    }

    SelectItem selectItem()
    {
        SelectItem item;
        if (accept("*")) {
            item.star = true;
            return item;
        }
        // qualifier.* or schema.table.*
        size_t k = 0;
        // Only looks ahead, stepping over pairs of name and point. For "s.t.*" k ends at 4, where
        // the star is. For "t.a" it ends at 2 on a name, so nothing has been consumed and expr
        // reads the item from its start.
        while ((peek(k).kind == Token::Identifier || peek(k).kind == Token::QuotedIdentifier) &&
               isSymbol(".", k + 1))
            k += 2;
        if (k > 0 && isSymbol("*", k)) {
            for (size_t i = 0; i < k; i += 2) {
                item.starQualifier.parts << next().text;
                next();
            }
            next();
            item.star = true;
            return item;
        }
        item.expr = expr();
        item.alias = optionalAlias(true);
        return item;
    }

    // Appends the sources as a flat list in written order. Each entry says how it joins what
    // stands before it, and an ON condition is kept with the right-hand table. The join words are
    // reserved, which stops them being read as the alias of the table before them.
    void fromList(std::vector<FromItem> &from)
    {
        from.push_back(tableRef(FromItem::First));
        for (;;) {
            if (accept(",")) {
                from.push_back(tableRef(FromItem::Comma));
                continue;
            }
            FromItem::JoinKind kind;
            // JOIN itself is not consumed here, because the expectWord after this chain takes it
            // for every kind of join.
            if (isWord("JOIN"))
                kind = FromItem::Inner;
            else if (isWord("INNER")) {
                next();
                kind = FromItem::Inner;
            } else if (isWord("LEFT")) {
                next();
                acceptWord("OUTER");
                kind = FromItem::Left;
            } else if (isWord("RIGHT")) {
                next();
                acceptWord("OUTER");
                kind = FromItem::Right;
            } else if (isWord("FULL")) {
                next();
                acceptWord("OUTER");
                kind = FromItem::Full;
            } else if (isWord("CROSS")) {
                next();
                kind = FromItem::Cross;
            } else
                break;
            expectWord("JOIN");
            FromItem item = tableRef(kind);
            // A cross join has no condition; every other kind must have one.
            if (kind != FromItem::Cross) {
                expectWord("ON");
                item.on = expr();
            }
            from.push_back(std::move(item));
        }
    }

    FromItem tableRef(FromItem::JoinKind kind)
    {
        FromItem item;
        item.join = kind;
        item.pos = peek().pos;
        // A parenthesis here can only open a query, so a join in parentheses is not accepted.
        if (accept("(")) {
            item.sub = select();
            expect(")");
        } else {
            item.table = dottedName();
        }
        // Oracle does not allow AS before a table alias. The word stays unread and fails in
        // whatever comes next.
        item.alias = optionalAlias(false);
        return item;
    }

    // ---- expressions ------------------------------------------------------------------------

    ExprPtr make(Expr::Kind kind, int pos)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }
    // Operators whose left-deep chains (a + b + c, x OR y OR z) are lists, not nesting.
    static int chainFamily(const Expr &e)
    {
        if (e.kind != Expr::Binary)
            return 0;
        if (e.text == QLatin1String("+") || e.text == QLatin1String("-"))
            return 1;
        if (e.text == QLatin1String("AND"))
            return 2;
        if (e.text == QLatin1String("OR"))
            return 3;
        if (e.text == QLatin1String("||"))
            return 4;
        return 0;
    }

    // Closes a node: call it after the last token has been consumed and the arguments are in
    // place, since both the end offset and the depth are worked out from them. The end is that of
    // the token just before the cursor.
    ExprPtr finish(ExprPtr e)
    {
        e->endPos = m_tokens[m_at > 0 ? m_at - 1 : 0].endPos;
        const int family = chainFamily(*e);
        for (size_t i = 0; i < e->args.size(); ++i) {
            const Expr &a = *e->args[i];
            // Only the left operand can continue a chain. "a + b + c + d" stays one level above
            // its operands however long it grows, whereas "a - (b - c)" gains a level through its
            // right side.
            const bool chain = i == 0 && family != 0 && chainFamily(a) == family;
            e->depth = std::max(e->depth, chain ? a.depth : a.depth + 1);
        }
        if (e->depth > kMaxDepth)
            fail(3095, QStringLiteral("expression level is too deep, maximum %1").arg(kMaxDepth));
        return e;
    }

    // Bounds the recursion of the parser, the translator and SQLite's own expression depth.
    static constexpr int kMaxDepth = 200;
    // Parentheses create no node, so the depth of the tree does not show them and the calls are
    // counted separately. One pair costs three counts, through expr, notExpr and unary.
    static constexpr int kMaxNesting = 1600;
    static constexpr int kMaxSubqueries = 255;
    // The number of Nest objects alive now, which is raised and lowered by Nest alone.
    int m_nesting = 0;
    // The number of select calls now running, raised and lowered by Level.
    int m_selectDepth = 0;
    // Counts one level of recursion for as long as it lives, so leaving a method by return or by
    // exception restores the count. Declare it first in each method that can recurse without
    // passing another counted one.
    struct Nest
    {
        Parser &p;
        explicit Nest(Parser &parser) : p(parser)
        {
            if (++p.m_nesting > kMaxNesting)
                p.fail(3095, QStringLiteral("expression level is too deep, maximum %1").arg(kMaxNesting));
        }
        ~Nest() { --p.m_nesting; }
    };
    ExprPtr binary(const QString &op, ExprPtr l, ExprPtr r)
    {
        // The start offset has to be read from l before l is moved away.
        auto e = make(Expr::Binary, l->pos);
        e->text = op;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return finish(std::move(e));
    }

public:
    // Entry point for a full expression. Each level of precedence is a method that calls the next
    // tighter one: OR, AND, NOT, comparison, additive, multiplicative, sign and operand. "a OR b
    // AND c" therefore becomes OR over a and the AND node.
    ExprPtr expr()
    {
        Nest nest(*this);
        return orExpr();
    }

private:
    ExprPtr orExpr()
    {
        auto l = andExpr();
        // The loop makes the tree lean to the left, so "a OR b OR c" is OR of (a OR b) and c. That
        // is the shape chainFamily treats as a list.
        while (acceptWord("OR"))
            l = binary(QStringLiteral("OR"), std::move(l), andExpr());
        return l;
    }
    ExprPtr andExpr()
    {
        auto l = notExpr();
        while (acceptWord("AND"))
            l = binary(QStringLiteral("AND"), std::move(l), notExpr());
        return l;
    }
    ExprPtr notExpr()
    {
        // NOT calls itself directly without going through expr, so a run of NOTs must be counted
        // here.
        Nest nest(*this);
        if (isWord("NOT")) {
            const int pos = next().pos;
            auto e = make(Expr::Unary, pos);
            e->text = QStringLiteral("NOT");
            e->args.push_back(notExpr());
            return finish(std::move(e));
        }
        // The operand is a whole comparison, so "NOT a = b" negates the result of the comparison.
        return comparison();
    }
    ExprPtr comparison()
    {
        auto l = additive();
        for (;;) {
            static const char *ops[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
            bool done = false;
            for (const char *op : ops) {
                // The order of the table does not matter: whole tokens are compared, so < cannot
                // match the token <=.
                if (isSymbol(op)) {
                    next();
                    QString o = QLatin1String(op);
                    // The three spellings of not equal become one, leaving a single operator for
                    // later stages to handle.
                    if (o == QLatin1String("!=") || o == QLatin1String("^="))
                        o = QStringLiteral("<>");
                    // Checked before the operand is read, because SOME is not reserved and would
                    // pass for a function call.
                    if (isWord("ANY") || isWord("SOME") || isWord("ALL"))
                        fail(3001, QStringLiteral("unimplemented feature"));
                    l = binary(o, std::move(l), additive());
                    done = true;
                    break;
                }
            }
            if (done)
                continue;
            bool negated = false;
            // NOT is consumed only when a test that can be negated follows, so any other NOT stays
            // unread for the caller.
            if (isWord("NOT") && (isWord("IN", 1) || isWord("LIKE", 1) || isWord("BETWEEN", 1))) {
                next();
                negated = true;
            }
            if (acceptWord("IS")) {
                auto e = make(Expr::IsNull, l->pos);
                e->negated = acceptWord("NOT");
                expectWord("NULL");
                e->args.push_back(std::move(l));
                l = finish(std::move(e));
            } else if (acceptWord("IN")) {
                auto e = make(Expr::In, l->pos);
                e->negated = negated;
                // The first argument is the tested value and the list follows it, so "x IN (1, 2)"
                // has three arguments. With a subquery the value stands alone and the query goes
                // into sub.
                e->args.push_back(std::move(l));
                expect("(");
                if (isWord("SELECT") || isWord("WITH")) {
                    e->sub = select();
                } else {
                    do
                        e->args.push_back(expr());
                    while (accept(","));
                }
                expect(")");
                l = finish(std::move(e));
            } else if (acceptWord("LIKE")) {
                auto e = make(Expr::Like, l->pos);
                e->negated = negated;
                // The arguments are value, pattern and, only if ESCAPE is written, the escape
                // character; their number tells the two forms apart.
                e->args.push_back(std::move(l));
                e->args.push_back(additive());
                if (acceptWord("ESCAPE"))
                    e->args.push_back(additive());
                l = finish(std::move(e));
            } else if (acceptWord("BETWEEN")) {
                auto e = make(Expr::Between, l->pos);
                e->negated = negated;
                e->args.push_back(std::move(l));
                // The bounds are read below the level of AND. In "x BETWEEN 1 AND 2 AND y" a full
                // expr would swallow the first AND as a logical one; this way it separates the
                // bounds and the second one joins y.
                e->args.push_back(additive());
                expectWord("AND");
                e->args.push_back(additive());
                l = finish(std::move(e));
            } else {
                if (negated)
                    fail(900, QStringLiteral("unexpected NOT"));
                break;
            }
        }
        return l;
    }
    ExprPtr additive()
    {
        auto l = multiplicative();
        for (;;) {
            // Concatenation ranks with plus and minus, as in Oracle, and goes from left to right:
            // "a || b + c" is (a || b) + c.
            if (isSymbol("+") || isSymbol("-") || isSymbol("||")) {
                const QString op = next().text;
                l = binary(op, std::move(l), multiplicative());
            } else {
                return l;
            }
        }
    }
    ExprPtr multiplicative()
    {
        auto l = unary();
        while (isSymbol("*") || isSymbol("/")) {
            const QString op = next().text;
            l = binary(op, std::move(l), unary());
        }
        return l;
    }
    ExprPtr unary()
    {
        // Signs and PRIOR recurse without passing through expr, so they need a count of their own.
        Nest nest(*this);
        // PRIOR binds as tightly as a sign: "PRIOR id = parent" compares PRIOR id with parent. A
        // negative number is a Unary node over a Number.
        if (isSymbol("-") || isSymbol("+") || isWord("PRIOR")) {
            const Token &t = next();
            auto e = make(Expr::Unary, t.pos);
            e->text = t.text;
            e->args.push_back(unary());
            return finish(std::move(e));
        }
        return primary();
    }

    // Reads one operand: a literal, a bind, something in parentheses, CASE, EXISTS, a function
    // call or a column. The first token decides the case, and t keeps it at hand, mainly for its
    // start offset, after the cursor has moved on.
    ExprPtr primary()
    {
        const Token t = peek();
        switch (t.kind) {
        case Token::Number: {
            next();
            auto e = make(Expr::Number, t.pos);
            e->text = t.text;
            return finish(std::move(e));
        }
        case Token::String: {
            next();
            auto e = make(Expr::String, t.pos);
            e->text = t.text;
            return finish(std::move(e));
        }
        case Token::Bind: {
            next();
            auto e = make(Expr::Bind, t.pos);
            e->text = t.text;
            return finish(std::move(e));
        }
        case Token::Symbol:
            if (t.text == QLatin1String("(")) {
                next();
                if (isWord("SELECT") || isWord("WITH")) {
                    auto e = make(Expr::Subquery, t.pos);
                    e->sub = select();
                    expect(")");
                    return finish(std::move(e));
                }
                // The parentheses leave no node behind; the grouping survives in the shape of the
                // tree.
                auto inner = expr();
                expect(")");
                return inner;
            }
            fail(936, QStringLiteral("missing expression"));
        case Token::End:
            fail(936, QStringLiteral("missing expression"));
        case Token::Identifier:
            // NULL, CASE and EXISTS are reserved words that can start an operand, so they must be
            // handled before the general test for reserved words below.
            if (t.text == QLatin1String("NULL")) {
                next();
                return finish(make(Expr::Null, t.pos));
            }
            if (t.text == QLatin1String("CASE"))
                return caseExpr();
            if (t.text == QLatin1String("EXISTS")) {
                next();
                auto e = make(Expr::Exists, t.pos);
                expect("(");
                e->sub = select();
                expect(")");
                return finish(std::move(e));
            }
            // DATE is a literal only directly before a string. Elsewhere it goes on as an ordinary
            // name.
            if (t.text == QLatin1String("DATE") && peek(1).kind == Token::String) {
                next();
                auto e = make(Expr::DateLiteral, t.pos);
                e->text = next().text;
                return finish(std::move(e));
            }
            if (reservedWords().contains(t.text))
                fail(936, QStringLiteral("missing expression"));
            break;
        case Token::QuotedIdentifier:
            break;
        }
        // A name: column reference, or function call with or without parentheses.
        Name n;
        n.parts << next().text;
        // After a point any identifier is accepted, even a reserved word, as in dottedName.
        while (isSymbol(".") &&
               (peek(1).kind == Token::Identifier || peek(1).kind == Token::QuotedIdentifier)) {
            next();
            n.parts << next().text;
        }
        // Only the unqualified names have the special syntax. A null result means the cursor is
        // back on the parenthesis, and the general call below reads the arguments.
        if (isSymbol("(") && n.parts.size() == 1 &&
            (n.parts[0] == QLatin1String("TRIM") || n.parts[0] == QLatin1String("EXTRACT"))) {
            if (auto special = trimOrExtract(n, t.pos))
                return special;
        }
        if (isSymbol("(")) {
            next();
            auto e = make(Expr::Function, t.pos);
            e->name = n;
            e->calledWithParens = true;
            if (!isSymbol(")")) {
                if (acceptWord("DISTINCT"))
                    e->distinct = true;
                else
                    acceptWord("ALL");
                do {
                    // An argument cannot begin with a multiplication, so a star here is the one of
                    // COUNT(*).
                    if (isSymbol("*")) {
                        auto star = make(Expr::Star, peek().pos);
                        next();
                        e->args.push_back(finish(std::move(star)));
                    } else {
                        e->args.push_back(expr());
                    }
                } while (accept(","));
            }
            expect(")");
            // The window is read before finish, so the end offset of the call covers it.
            if (acceptWord("OVER"))
                e->over = windowSpec();
            return finish(std::move(e));
        }
        // A bare name becomes a Column even where it is a function written without parentheses,
        // such as SYSDATE, as the syntax does not tell them apart.
        auto e = make(Expr::Column, t.pos);
        e->name = n;
        // The tokeniser delivers the marker as one symbol. For that reason "a (+)" did not match
        // the test for a call above.
        if (accept("(+)"))
            e->outerJoin = true;
        return finish(std::move(e));
    }

    // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) and EXTRACT(field FROM d): the mode or field goes
    // into text. Null for a plain TRIM(s), which parses as any call.
    ExprPtr trimOrExtract(const Name &n, int pos)
    {
        // The cursor is on the opening parenthesis here, which is the point to return to.
        const size_t start = m_at;
        next(); // (
        auto e = make(Expr::Function, pos);
        e->name = n;
        e->calledWithParens = true;
        // EXTRACT has no plain form, so this branch either returns a node or throws. "EXTRACT(YEAR
        // FROM d)" gives the text YEAR and the single argument d.
        if (n.parts[0] == QLatin1String("EXTRACT")) {
            static const char *fields[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
            for (const char *f : fields) {
                if (isWord(f)) {
                    e->text = QLatin1String(f);
                    next();
                    break;
                }
            }
            if (e->text.isEmpty())
                fail(907, QStringLiteral("missing right parenthesis"));
            expectWord("FROM");
            e->args.push_back(expr());
            expect(")");
            return finish(std::move(e));
        }
        QString mode;
        for (const char *m : {"LEADING", "TRAILING", "BOTH"}) {
            if (isWord(m)) {
                mode = QLatin1String(m);
                next();
                break;
            }
        }
        ExprPtr set;
        if (!acceptWord("FROM")) {
            auto first = expr();
            // Without FROM, what was read is the string itself and not the characters to trim.
            // After a mode word that is an error; otherwise the parsed argument is dropped and the
            // call is read again as a plain one.
            if (!acceptWord("FROM")) {
                if (!mode.isEmpty())
                    fail(907, QStringLiteral("missing right parenthesis"));
                m_at = start; // a plain TRIM(s)
                return nullptr;
            }
            set = std::move(first);
        }
        e->text = mode.isEmpty() ? QStringLiteral("BOTH") : mode;
        // The string goes first and the trim characters second, the reverse of the written order:
        // "TRIM(LEADING '0' FROM x)" has the arguments x and '0' and the text LEADING.
        e->args.push_back(expr());
        if (set)
            e->args.push_back(std::move(set));
        expect(")");
        return finish(std::move(e));
    }

    // Expects the cursor just behind OVER. Each part is optional, so "OVER ()" gives an empty
    // specification.
    std::unique_ptr<WindowSpec> windowSpec()
    {
        auto w = std::make_unique<WindowSpec>();
        expect("(");
        if (isWord("PARTITION") && isWord("BY", 1)) {
            next();
            next();
            do
                w->partitionBy.push_back(expr());
            while (accept(","));
        }
        if (isWord("ORDER") && isWord("BY", 1)) {
            next();
            next();
            w->orderBy = orderList();
        }
        if (isWord("ROWS") || isWord("RANGE")) {
            // The frame is put together again from known words and numbers, giving one spelling
            // with single blanks, such as ROWS BETWEEN 2 PRECEDING AND CURRENT ROW.
            QStringList words;
            words << next().text;
            auto bound = [&]() {
                if (acceptWord("UNBOUNDED")) {
                    words << QStringLiteral("UNBOUNDED");
                } else if (acceptWord("CURRENT")) {
                    // CURRENT ROW is complete in itself, so it returns before a direction is asked
                    // for; the other two forms need PRECEDING or FOLLOWING.
                    expectWord("ROW");
                    words << QStringLiteral("CURRENT ROW");
                    return;
                } else if (peek().kind == Token::Number) {
                    words << QString::number(next().text.toLongLong());
                } else {
                    fail(900, QStringLiteral("invalid window frame"));
                }
                if (acceptWord("PRECEDING"))
                    words << QStringLiteral("PRECEDING");
                else if (acceptWord("FOLLOWING"))
                    words << QStringLiteral("FOLLOWING");
                else
                    fail(900, QStringLiteral("invalid window frame"));
            };
            if (acceptWord("BETWEEN")) {
                words << QStringLiteral("BETWEEN");
                bound();
                expectWord("AND");
                words << QStringLiteral("AND");
                bound();
            } else {
                // Without BETWEEN there is a single bound, as in ROWS UNBOUNDED PRECEDING.
                bound();
            }
            w->frame = words.join(QLatin1Char(' '));
        }
        expect(")");
        return w;
    }

    // Stores the parts in one flat list: the operand if hasOperand is set, then pairs of WHEN and
    // THEN, then the ELSE value if hasElse is set. "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives x,
    // 1, 'a', 'b'. The flags are needed because an operand alone and an ELSE alone both make the
    // count odd.
    ExprPtr caseExpr()
    {
        auto e = make(Expr::Case, next().pos);
        if (!isWord("WHEN")) {
            e->hasOperand = true;
            e->args.push_back(expr());
        }
        // At least one WHEN is required, also after an operand.
        if (!isWord("WHEN"))
            fail(905, QStringLiteral("missing keyword"));
        while (acceptWord("WHEN")) {
            e->args.push_back(expr());
            expectWord("THEN");
            e->args.push_back(expr());
        }
        if (acceptWord("ELSE")) {
            e->hasElse = true;
            e->args.push_back(expr());
        }
        expectWord("END");
        return finish(std::move(e));
    }
};

} // namespace

// Tokenising happens in the constructor, so lexical errors anywhere in the text come before syntax
// errors. The caller owns the tree, whose offsets refer to this sql.
StatementPtr parseStatement(const QString &sql)
{
    Parser p(sql);
    return p.statement();
}

// Needs the same text that e was parsed from. Outside quotes blanks go and letters are
// upper-cased; string literals stay as written with their quotes, and quoted names keep their case
// but lose the quotes: sal * "Rate" + 'a b' becomes SAL*Rate+'a b'.
QString expressionLabel(const QString &sql, const Expr &e)
{
    const QString src = sql.mid(e.pos, e.endPos - e.pos);
    QString out;
    bool inString = false, inQuoted = false;
    for (QChar c : src) {
        // A doubled quote inside a string flips the flag twice and so leaves the state as it was.
        // Each kind of quote is plain text inside the other.
        if (c == QLatin1Char('\'') && !inQuoted)
            inString = !inString;
        else if (c == QLatin1Char('"') && !inString) {
            inQuoted = !inQuoted;
            continue;
        }
        if (!inString && !inQuoted && c.isSpace())
            continue;
        out += (inString || inQuoted) ? c : c.toUpper();
    }
    return out;
}

} // namespace suitedb::sql
