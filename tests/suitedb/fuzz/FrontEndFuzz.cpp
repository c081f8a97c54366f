// libFuzzer target over the Oracle-dialect front end: whatever the input, parsing and
// translation either succeed or raise an Error, and every translation that succeeds is SQL that
// SQLite can parse (it may still refer to objects the fixture lacks) whose recorded subqueries
// each lie between a pair of its parentheses, nested as recorded. What prepares is also run, for
// a bounded number of steps, so that the Oracle functions meet odd values under the sanitizers.

#include "suitedb/Error.h"
#include "suitedb/Session_p.h"
#include "suitedb/sql/Parser.h"
#include "suitedb/sql/SqliteWriter.h"

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

using namespace suitedb;

namespace {

class FixtureCatalogue : public sql::Catalogue
{
public:
    sqlite3 *db = nullptr;

    bool table(const QStringList &parts, sql::TableInfo *out) const override
    {
        const QString schema = parts.size() == 2 ? parts[0] : QStringLiteral("ZELTO_FIN");
        const QString name = parts.last();
        if (parts.size() > 2)
            return false;
        sqlite3_stmt *st = nullptr;
        const QByteArray q = QStringLiteral("SELECT name, type FROM pragma_table_info(?1, ?2)").toUtf8();
        if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        const QByteArray n = name.toLower().toUtf8(), s = schema.toLower().toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, s.constData(), -1, SQLITE_TRANSIENT);
        out->columns.clear();
        while (sqlite3_step(st) == SQLITE_ROW)
            out->columns.append(Column{
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).toUpper(),
                sql::columnTypeFromDeclared(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))))});
        sqlite3_finalize(st);
        out->sqlRef = QLatin1Char('"') + schema + QStringLiteral("\".\"") + name + QLatin1Char('"');
        return !out->columns.isEmpty();
    }

    bool function(const QString &dottedName, sql::FunctionInfo *out) const override
    {
        if (dottedName != QLatin1String("ZELTO.PERMISSAO_EMPRESA") &&
            dottedName != QLatin1String("ZELTO.PKG_ZELTO.GET_EMPRESA"))
            return false;
        out->sqlName = sql::sqlFunctionName(dottedName);
        out->type = ColumnType::Number;
        return true;
    }
};

struct Fixture
{
    sqlite3 *db = nullptr;
    SessionContext ctx;
    FixtureCatalogue catalogue;

    Fixture()
    {
        sqlite3_open(":memory:", &db);
        const char *ddl =
            "ATTACH ':memory:' AS zelto_fin; ATTACH ':memory:' AS zelto;"
            "CREATE TABLE zelto_fin.t_a (id NUMBER(5), nome VARCHAR2(20), valor NUMBER(15,2), dia DATE);"
            "CREATE TABLE zelto_fin.t_b (a_id NUMBER(5), kind VARCHAR2(1), v NUMBER(15,2));"
            "CREATE TABLE zelto.clausula_in (chave NUMBER, numero NUMBER, data DATE, caracter "
            "VARCHAR2(4000));"
            "INSERT INTO zelto_fin.t_a VALUES (1, 'Abc', 10.5, 45000.25), (2, NULL, -0.1, NULL), (3, 'ação', "
            "1e300, 2958465);"
            "INSERT INTO zelto_fin.t_b VALUES (1, 'X', 100), (NULL, NULL, NULL);";
        if (sqlite3_exec(db, ddl, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        ctx.connection = db;
        ctx.user = QStringLiteral("FUZZ");
        registerOracleFunctions(db, &ctx);
        catalogue.db = db;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Each recorded subquery is the text between a '(' and a ')' of the statement, starts as a
// query, and lies inside the one recorded as its parent, after its earlier siblings.
bool subqueriesLieWhereRecorded(const sql::Translation &t)
{
    for (size_t i = 0; i < t.subqueries.size(); ++i) {
        const auto &r = t.subqueries[i];
        if (r.begin <= 0 || r.end < r.begin || r.end >= t.sql.size() ||
            t.sql[r.begin - 1] != QLatin1Char('(') || t.sql[r.end] != QLatin1Char(')'))
            return false;
        const QStringView text = QStringView(t.sql).mid(r.begin, r.end - r.begin);
        if (!text.startsWith(QLatin1String("SELECT ")) && !text.startsWith(QLatin1String("WITH ")))
            return false;
        qsizetype after = r.begin;
        for (int c : r.children) {
            if (c <= int(i) || size_t(c) >= t.subqueries.size())
                return false;
            const auto &inner = t.subqueries[size_t(c)];
            if (inner.parent != int(i) || inner.begin <= after || inner.end >= r.end)
                return false;
            after = inner.end;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fixture &f = fixture();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString translated;
    try {
        auto st = sql::parseStatement(text);
        if (st->kind != sql::Statement::Query && st->kind != sql::Statement::Insert &&
            st->kind != sql::Statement::Update && st->kind != sql::Statement::Delete)
            return 0;
        const QHash<QString, ColumnType> binds;
        const sql::Translation t = sql::translate(*st, text, f.catalogue, binds);
        if (!subqueriesLieWhereRecorded(t)) {
            std::fprintf(stderr, "input: %s\ntranslation: %s\nsubqueries not where recorded\n",
                         text.toUtf8().constData(), t.sql.toUtf8().constData());
            std::abort();
        }
        translated = t.sql;
    } catch (const Error &) {
        return 0; // refused with an Oracle-style error: fine
    }
    sqlite3_stmt *prepared = nullptr;
    const QByteArray utf8 = translated.toUtf8();
    const int rc = sqlite3_prepare_v2(f.db, utf8.constData(), int(utf8.size()), &prepared, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(f.db));
        // Semantic refusals (missing objects, misuse of aggregates, ...) are the input's fault;
        // a syntax error means the translator wrote SQL that is not SQL.
        if (msg.contains(QLatin1String("syntax error")) ||
            msg.contains(QLatin1String("unrecognized token")) ||
            msg.contains(QLatin1String("incomplete input"))) {
            std::fprintf(stderr, "input: %s\ntranslation: %s\nsqlite: %s\n", text.toUtf8().constData(),
                         utf8.constData(), msg.toUtf8().constData());
            std::abort();
        }
    }
    if (prepared) {
        // Run what was prepared, bounded, so that the SQL functions meet the values too.
        int budget = 200000;
        sqlite3_progress_handler(
            f.db, 1000, [](void *b) { return --*static_cast<int *>(b) < 0 ? 1 : 0; }, &budget);
        for (int rows = 0; rows < 100 && sqlite3_step(prepared) == SQLITE_ROW; ++rows) {
        }
        sqlite3_progress_handler(f.db, 0, nullptr, nullptr);
    }
    sqlite3_finalize(prepared);
    return 0;
}
