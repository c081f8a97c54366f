#include "suitedb/Session.h"

#include "suitedb/FinanceFunctions.h"
#include "suitedb/Session_p.h"
#include "suitedb/StatementPool_p.h"
#include "suitedb/StatementWatch.h"
#include "suitedb/SubqueryCache.h"
#include "suitedb/TableCache_p.h"
#include "suitedb/Values_p.h"
#include "suitedb/sql/Lexer.h"
#include "suitedb/sql/Parser.h"
#include "suitedb/sql/SqliteWriter.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <sqlite3.h>

namespace suitedb {

namespace {

QMutex g_registryMutex;
QSet<const void *> &liveSessions()
{
    static QSet<const void *> set;
    return set;
}

// The schemas' tables as the translator sees them. Global temporary tables and the
// permitted-companies view live in each session's temp schema.
class SessionCatalogue : public sql::Catalogue
{
public:
    sqlite3 *db = nullptr;
    QSet<QString> temporary; // "SCHEMA.TABLE" served from temp
    mutable QHash<QString, sql::TableInfo> cache;
    TableCache *shared = nullptr; // the database's, for the schemas' own tables
    QString schemaState;          // the schemas' versions the session last saw
    QString temporarySignature;   // the temp objects above, sorted (sessions that share it
                                  // translate alike)

    bool table(const QStringList &parts, sql::TableInfo *out) const override
    {
        if (parts.size() > 2)
            return false;
        if (parts.size() == 1) {
            // Unqualified: the session's temporary objects first, then the schemas in order.
            for (const auto &key : temporary)
                if (key.section(QLatin1Char('.'), 1) == parts[0])
                    return lookup(QStringLiteral("temp"), parts[0], out);
            for (const auto &s : Database::schemaNames())
                if (lookup(s.toUpper(), parts[0], out))
                    return true;
            return false;
        }
        const QString schema = parts[0].toUpper();
        if (temporary.contains(schema + QLatin1Char('.') + parts[1]))
            return lookup(QStringLiteral("temp"), parts[1], out);
        if (!Database::schemaNames().contains(schema.toLower()))
            return false;
        return lookup(schema, parts[1], out);
    }

    bool lookup(const QString &schema, const QString &name, sql::TableInfo *out) const
    {
        const QString key = schema + QLatin1Char('.') + name;
        auto it = cache.constFind(key);
        if (it != cache.constEnd()) {
            *out = *it;
            return true;
        }
        // Shared only under a known state of the schemas (a translation outside execute() has
        // none) and never for the session's own temp objects.
        const bool sharable = shared && !schemaState.isEmpty() && schema != QLatin1String("temp");
        if (sharable) {
            if (auto known = shared->find(schemaState, key)) {
                *out = *known;
                cache.insert(key, *known);
                return true;
            }
        }
        const auto exists = queryRaw(
            db,
            QStringLiteral(
                "SELECT name FROM %1.sqlite_master WHERE type IN ('table','view') AND upper(name) = ?")
                .arg(quoteIdentifier(schema)),
            {name.toUpper()});
        if (exists.isEmpty())
            return false;
        const QString actual = exists[0][0].toString();
        const auto cols = queryRaw(
            db,
            QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdentifier(schema), quoteIdentifier(actual)));
        sql::TableInfo info;
        info.sqlRef = quoteIdentifier(schema) + QLatin1Char('.') + quoteIdentifier(actual.toUpper());
        for (const auto &c : cols) {
            info.columns.append(
                Column{c[1].toString().toUpper(), sql::columnTypeFromDeclared(c[2].toString())});
            info.declared.append(c[2].toString().toUpper());
        }
        cache.insert(key, info);
        if (sharable)
            shared->insert(schemaState, key, info);
        *out = info;
        return true;
    }

    bool function(const QString &dottedName, sql::FunctionInfo *out) const override
    {
        const auto &fns = storedFunctions();
        QString name = dottedName.toUpper();
        auto it = fns.constFind(name);
        if (it == fns.constEnd() && !name.contains(QLatin1Char('.'))) {
            name = QStringLiteral("ZELTO.") + name;
            it = fns.constFind(name);
        }
        if (it == fns.constEnd())
            return false;
        out->sqlName = sql::sqlFunctionName(name);
        out->type = *it;
        return true;
    }
};

ColumnType bindType(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return ColumnType::Unknown;
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ColumnType::Date;
    case QMetaType::QString:
        return v.toString().isEmpty() ? ColumnType::Unknown : ColumnType::Text;
    case QMetaType::QByteArray:
        return ColumnType::Blob;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return ColumnType::Number;
    default:
        return ColumnType::Text;
    }
}

} // namespace

struct Session::Private
{
    std::shared_ptr<Database> database;
    SessionContext ctx;
    SessionCatalogue catalogue;
    QHash<QString, QVariant> params; // upper-cased names of the running statement
    QHash<QString, ColumnType> bindTypes;
    QString sourceText;
    int savepointDepth = 0;

    // Statements parsed and translated once per connection, keyed by their text and the kinds
    // of the bound values (the translation depends on both), and SQLite statements prepared
    // once per final SQLite text. Both are bounded (least recently used go first) and dropped
    // when a schema changes.
    struct CachedTranslation : ParsedStatement
    {
        quint64 used = 0;
    };
    struct CachedPrepared
    {
        sqlite3_stmt *statement = nullptr;
        quint64 used = 0;
        bool busy = false;
    };
    static constexpr int kMaxTranslations = 128;
    static constexpr int kMaxPrepared = 64;
    bool cacheEnabled = true;
    quint64 useClock = 0;
    qint64 translationCount = 0;
    // A final SQLite text.
    struct PreparedKey
    {
        QByteArray text;
        bool operator==(const PreparedKey &o) const { return text == o.text; }
    };
    friend size_t qHash(const PreparedKey &k, size_t seed)
    {
        return sampledHash(k.text.constData(), k.text.size(), seed);
    }
    QHash<StatementKey, CachedTranslation> translations; // context: the bound kinds
    QHash<PreparedKey, CachedPrepared> prepared;
    std::vector<sqlite3_stmt *> schemaProbes;
    // Grouped subqueries computed once and read again by later statements.
    std::unique_ptr<SubqueryCache> subqueries;

    ~Private() { dropStatementCache(); }

    void dropStatementCache()
    {
        translations.clear();
        for (auto it = prepared.begin(); it != prepared.end();) {
            if (it->busy) {
                ++it;
                continue;
            }
            sqlite3_finalize(it->statement);
            it = prepared.erase(it);
        }
    }

    // The schema versions of every schema; a change drops what was translated or prepared.
    void checkSchema()
    {
        if (schemaProbes.empty()) {
            for (const auto &schema : Database::schemaNames()) {
                sqlite3_stmt *probe = nullptr;
                const QByteArray sql = QStringLiteral("PRAGMA %1.schema_version").arg(schema).toUtf8();
                if (sqlite3_prepare_v2(ctx.connection, sql.constData(), -1, &probe, nullptr) == SQLITE_OK)
                    schemaProbes.push_back(probe);
                else
                    sqlite3_finalize(probe);
            }
        }
        QString state;
        for (sqlite3_stmt *probe : schemaProbes) {
            if (sqlite3_step(probe) == SQLITE_ROW)
                state += QString::number(sqlite3_column_int64(probe, 0)) + QLatin1Char(':');
            sqlite3_reset(probe);
        }
        if (state != catalogue.schemaState) {
            catalogue.schemaState = state;
            dropStatementCache();
            catalogue.cache.clear();
        }
    }

    std::shared_ptr<const sql::Translation> translated(const sql::Statement &st)
    {
        ++translationCount;
        return std::make_shared<const sql::Translation>(sql::translate(st, sourceText, catalogue, bindTypes));
    }

    // The statement of a text, parsed (and translated) once while the cache holds it.
    CachedTranslation lookup(const QString &text)
    {
        if (!cacheEnabled) {
            CachedTranslation c;
            c.parsed = sql::parseStatement(text);
            return c;
        }
        QStringList kinds;
        for (auto it = bindTypes.constBegin(); it != bindTypes.constEnd(); ++it)
            kinds << it.key() + QLatin1Char('=') + QString::number(int(it.value()));
        kinds.sort();
        const StatementKey key{text, kinds.join(QLatin1Char(','))};
        auto it = translations.find(key);
        if (it == translations.end()) {
            CachedTranslation c;
            // Another session of the database may have parsed and translated it already, under
            // the same schemas and with the same temp objects.
            StatementPool &pool = database->statementPool();
            const bool sharable = !catalogue.schemaState.isEmpty();
            const StatementKey shared{text, key.context + QLatin1Char('\n') + catalogue.temporarySignature};
            if (const auto known = sharable ? pool.find(catalogue.schemaState, shared) : std::nullopt) {
                static_cast<ParsedStatement &>(c) = *known;
            } else {
                c.parsed = sql::parseStatement(text);
                const auto kind = c.parsed->kind;
                if (kind == sql::Statement::Query || kind == sql::Statement::Insert ||
                    kind == sql::Statement::Update || kind == sql::Statement::Delete)
                    c.translation = translated(*c.parsed);
                if (sharable)
                    pool.insert(catalogue.schemaState, shared, c);
            }
            if (translations.size() >= kMaxTranslations)
                translations.erase(
                    leastRecentlyUsed(translations, [](const CachedTranslation &) { return true; }));
            it = translations.insert(key, c);
        }
        it->used = ++useClock;
        return *it;
    }

    // A prepared statement for the text: from the cache when one is free, else a new one.
    // release() gives it back (reset) or finalizes it.
    sqlite3_stmt *acquire(const QByteArray &text, bool *cached)
    {
        *cached = false;
        if (cacheEnabled) {
            auto it = prepared.find(PreparedKey{text});
            if (it != prepared.end() && !it->busy) {
                it->busy = true;
                it->used = ++useClock;
                *cached = true;
                return it->statement;
            }
        }
        sqlite3_stmt *st = nullptr;
        const int rc = sqlite3_prepare_v2(ctx.connection, text.constData(), int(text.size()), &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            throw errorFromSqlite(ctx.connection, rc);
        }
        if (cacheEnabled && !prepared.contains(PreparedKey{text})) {
            if (prepared.size() >= kMaxPrepared) {
                const auto oldest =
                    leastRecentlyUsed(prepared, [](const CachedPrepared &p) { return !p.busy; });
                if (oldest != prepared.end()) {
                    sqlite3_finalize(oldest->statement);
                    prepared.erase(oldest);
                }
            }
            prepared.insert(PreparedKey{text}, CachedPrepared{st, ++useClock, true});
            *cached = true;
        }
        return st;
    }

    void release(const QByteArray &text, sqlite3_stmt *st, bool cached)
    {
        if (!cached) {
            sqlite3_finalize(st);
            return;
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        auto it = prepared.find(PreparedKey{text});
        if (it != prepared.end())
            it->busy = false;
    }

    void bindAll(sqlite3_stmt *st, const QStringList &names)
    {
        for (int i = 0; i < names.size(); ++i)
            bindValue(st, i + 1, params.value(names[i]), EmptyText::AsNull); // Oracle binds '' as NULL
    }

    Result run(const sql::Translation &t)
    {
        sqlite3 *db = ctx.connection;
        sqlite3_stmt *st = nullptr;
        const QByteArray text =
            subqueries->rewrite(t, params, subqueryState(), [&](sqlite3_stmt *s) { bindAll(s, t.bindNames); })
                .toUtf8();
        bool cached = false;
        st = acquire(text, &cached);
        struct Release
        {
            Private *p;
            const QByteArray &text;
            sqlite3_stmt *st;
            bool cached;
            ~Release() { p->release(text, st, cached); }
        } guard{this, text, st, cached};
        int rc = SQLITE_OK;
        bindAll(st, t.bindNames);
        Result r;
        const int n = sqlite3_column_count(st);
        if (n == t.columns.size()) {
            r.columns = t.columns;
        } else {
            for (int c = 0; c < n; ++c)
                r.columns.append(
                    Column{QString::fromUtf8(sqlite3_column_name(st, c)).toUpper(),
                           sql::columnTypeFromDeclared(QString::fromUtf8(sqlite3_column_decltype(st, c)))});
        }
        // A date column often repeats its value from row to row (the report's period on every
        // line): the last conversion of each column is kept, as building a local date and time
        // costs a time-zone lookup.
        std::vector<std::pair<double, QVariant>> lastDate(n, {std::nan(""), QVariant()});
        const auto date = [&](int c, double days) {
            auto &last = lastDate[size_t(c)];
            if (last.first != days)
                last = {days, QVariant(dateTimeFromDays(days))};
            return last.second;
        };
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int c = 0; c < n; ++c) {
                const ColumnType type = r.columns[c].type;
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                case SQLITE_INTEGER:
                    if (type == ColumnType::Date)
                        row << date(c, double(sqlite3_column_int64(st, c)));
                    else
                        row << QVariant(qint64(sqlite3_column_int64(st, c)));
                    break;
                case SQLITE_FLOAT:
                    if (type == ColumnType::Date)
                        row << date(c, sqlite3_column_double(st, c));
                    else
                        row << QVariant(sqlite3_column_double(st, c));
                    break;
                case SQLITE_BLOB: {
                    const void *b = sqlite3_column_blob(st, c);
                    const int size = sqlite3_column_bytes(st, c);
                    // A number wider than a double is handed out as the nearest double.
                    const auto wide = type != ColumnType::Blob ? decodeWideNumber(b, size) : std::nullopt;
                    if (wide)
                        row << QVariant(wide->toDouble());
                    else
                        row << QVariant(QByteArray(static_cast<const char *>(b), size));
                    break;
                }
                default:
                    row << QVariant(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                          sqlite3_column_bytes(st, c)));
                }
            }
            r.rows.append(row);
        }
        if (rc != SQLITE_DONE)
            throw errorFromSqlite(db, rc);
        if (n == 0)
            r.rowsAffected = sqlite3_changes64(db);
        return r;
    }

    void checkBound(const QStringList &names)
    {
        for (const auto &n : names)
            if (!params.contains(n))
                throw Error(1008, QStringLiteral("not all variables bound (:%1)").arg(n));
    }

    // The read transaction of one query. A query changes nothing but the session's reused
    // subquery tables, so it ends in COMMIT even when the query failed; should SQLite have
    // rolled it back on its own (a full disk, an I/O error), the reused tables it created are
    // gone and the cache forgets them all.
    class ReadTransaction
    {
    public:
        explicit ReadTransaction(Private &p) : m_p(p)
        {
            if (m_p.savepointDepth != 0 || !sqlite3_get_autocommit(m_p.ctx.connection))
                return;
            m_open = sqlite3_exec(m_p.ctx.connection, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
            m_p.subqueries->setStatementTransaction(m_open);
        }
        ~ReadTransaction() { end(); }
        ReadTransaction(const ReadTransaction &) = delete;
        ReadTransaction &operator=(const ReadTransaction &) = delete;

        void end()
        {
            if (!m_open)
                return;
            m_open = false;
            m_p.subqueries->setStatementTransaction(false);
            sqlite3 *db = m_p.ctx.connection;
            if (sqlite3_get_autocommit(db) ||
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                m_p.subqueries->forget();
            }
        }

    private:
        Private &m_p;
        bool m_open = false;
    };

    // Runs one statement under a savepoint, so that a failure leaves no partial change.
    template <typename F> Result atomically(F &&f)
    {
        const QString sp = QStringLiteral("suitedb_%1").arg(++savepointDepth);
        execRaw(ctx.connection, QStringLiteral("SAVEPOINT ") + sp);
        try {
            Result r = f();
            execRaw(ctx.connection, QStringLiteral("RELEASE ") + sp);
            --savepointDepth;
            return r;
        } catch (...) {
            sqlite3_exec(ctx.connection, ("ROLLBACK TO " + sp.toStdString()).c_str(), nullptr, nullptr,
                         nullptr);
            sqlite3_exec(ctx.connection, ("RELEASE " + sp.toStdString()).c_str(), nullptr, nullptr, nullptr);
            --savepointDepth;
            throw;
        }
    }

    // Everything session-held that SQL functions read: reused subquery results depend on it.
    QString subqueryState() const
    {
        return QStringList{ctx.nls.decimalSeparator,     ctx.nls.groupSeparator,
                           ctx.nls.dateFormat,           ctx.user,
                           QString::number(ctx.company), QString::number(database->clockOffsetSeconds())}
            .join(QChar(0x1F));
    }

    Result statement(const sql::Statement &st, std::shared_ptr<const sql::Translation> pre = {})
    {
        ++ctx.statementSerial;
        switch (st.kind) {
        case sql::Statement::Query: {
            const auto t = pre ? pre : translated(st);
            checkBound(t->bindNames);
            return run(*t);
        }
        case sql::Statement::Insert:
        case sql::Statement::Update:
        case sql::Statement::Delete: {
            const auto t = pre ? pre : translated(st);
            checkBound(t->bindNames);
            return atomically([&] { return run(*t); });
        }
        case sql::Statement::Block:
            return atomically([&] {
                Result total;
                for (const auto &s : st.body)
                    total.rowsAffected += statement(*s).rowsAffected;
                return total;
            });
        case sql::Statement::Call: {
            const QString name = st.procedure.dotted().toUpper();
            const auto &procs = packageProcedures();
            auto it = procs.constFind(name);
            if (it == procs.constEnd())
                throw Error(6550, QStringLiteral("%1: PLS-00201: identifier '%2' must be declared")
                                      .arg(sql::describePosition(sourceText, st.pos), name));
            QVariantList args;
            if (!st.args.empty()) {
                const auto t = sql::translateArguments(st.args, sourceText, catalogue, bindTypes);
                checkBound(t.bindNames);
                const Result r = run(t);
                args = r.rows.value(0);
            }
            return atomically([&] {
                (*it)(ctx, args);
                return Result{};
            });
        }
        case sql::Statement::SetRole: {
            const QString role = st.role.toUpper();
            const auto rows =
                queryRaw(ctx.connection, QStringLiteral("SELECT 1 FROM zelto.papel WHERE nome = ?"), {role});
            if (rows.isEmpty())
                throw Error(1919, QStringLiteral("role '%1' does not exist").arg(role));
            if (!database->checkRolePassword(role, st.password))
                throw Error(1979, QStringLiteral("missing or invalid password for role '%1'").arg(role));
            ctx.roleEnabled = true;
            return {};
        }
        case sql::Statement::Commit:
        case sql::Statement::Rollback:
        case sql::Statement::NullStatement:
            // Every statement commits on its own (the host's connection runs in auto-commit).
            return {};
        }
        return {};
    }
};

Session::Session() : d(std::make_unique<Private>()) {}

Session::~Session()
{
    {
        QMutexLocker lock(&g_registryMutex);
        liveSessions().remove(this);
    }
    d->dropStatementCache();
    d->subqueries.reset();
    for (sqlite3_stmt *probe : d->schemaProbes)
        sqlite3_finalize(probe);
    d->schemaProbes.clear();
    if (d->ctx.connection) {
        releaseFinanceFunctions(d->ctx.connection);
        sqlite3_close_v2(d->ctx.connection);
    }
}

std::unique_ptr<Session> Session::login(std::shared_ptr<Database> db, const QString &user,
                                        const QString &password)
{
    if (!db)
        throw Error(12154, QStringLiteral("no database"));
    if (user.isEmpty() || !db->checkUserPassword(user, password))
        throw Error(1017, QStringLiteral("invalid username/password; logon denied"));
    std::unique_ptr<Session> s(new Session);
    Private &d = *s->d;
    d.database = db;
    d.ctx.session = s.get();
    d.ctx.database = db.get();
    d.ctx.finance = &db->financeHistories();
    d.ctx.readClock = [](const SessionContext &ctx) { return daysFromDateTime(ctx.database->serverNow()); };
    d.ctx.user = user.toUpper();

    sqlite3 *h = openConnectionRaw();
    if (!h)
        throw Error(12154, QStringLiteral("cannot open a connection"));
    d.ctx.connection = h;
    d.catalogue.db = h;
    d.catalogue.shared = &db->tableCache();
    d.subqueries = std::make_unique<SubqueryCache>(h);
    sqlite3_busy_timeout(h, 10000);
    // Sorts, materialized views, automatic indexes, the session's temporary tables and its
    // reused subquery tables live in memory, not in temporary files.
    execRaw(h, QStringLiteral("PRAGMA temp_store = MEMORY"));
    for (const auto &schema : Database::schemaNames())
        queryRaw(h, QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), {db->schemaUri(schema)});
    // Up to 16 MiB of each schema's pages stay in the session's page cache (SQLite keeps 2 MiB
    // by default): a year of movements is then read from the file once per report, not once
    // per statement.
    for (const auto &schema : Database::schemaNames())
        execRaw(h, QStringLiteral("PRAGMA %1.cache_size = -16384").arg(quoteIdentifier(schema)));
    registerOracleFunctions(h, &d.ctx);
    registerPackageFunctions(h, &d.ctx);
    registerFinanceFunctions(h, &d.ctx);

    // Global temporary tables: a private copy per session, with the declared columns.
    const auto gtts =
        queryRaw(h, QStringLiteral("SELECT upper(esquema), upper(tabela) FROM zelto.tabela_temporaria"));
    for (const auto &g : gtts) {
        const QString schema = g[0].toString(), table = g[1].toString();
        const auto ddl = queryRaw(
            h,
            QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND upper(name) = ?")
                .arg(quoteIdentifier(schema.toLower())),
            {table});
        if (ddl.isEmpty())
            continue;
        const QString text = ddl[0][0].toString();
        const int open = int(text.indexOf(QLatin1Char('(')));
        execRaw(h, QStringLiteral("CREATE TEMP TABLE %1 %2").arg(quoteIdentifier(table), text.mid(open)));
        d.catalogue.temporary.insert(schema + QLatin1Char('.') + table);
    }
    // The companies this user may see.
    execRaw(h,
            QStringLiteral(
                "CREATE TEMP VIEW \"EMPRESAS_PERMITIDAS\" AS SELECT e.codigo_empresa AS codigo_empresa "
                "FROM zelto_fis.empresa e WHERE EXISTS (SELECT 1 FROM zelto.usuario u WHERE u.nome = %1 AND "
                "(u.todas_empresas = 1 OR EXISTS (SELECT 1 FROM zelto.usuario_empresa p WHERE p.nome_usuario "
                "= u.nome "
                "AND p.codigo_empresa = e.codigo_empresa)))")
                .arg(quoteLiteral(d.ctx.user)));
    d.catalogue.temporary.insert(QStringLiteral("ZELTO.EMPRESAS_PERMITIDAS"));
    QStringList temporary(d.catalogue.temporary.cbegin(), d.catalogue.temporary.cend());
    temporary.sort();
    d.catalogue.temporarySignature = temporary.join(QLatin1Char(','));

    QMutexLocker lock(&g_registryMutex);
    liveSessions().insert(s.get());
    return s;
}

Result Session::execute(const QString &oracleSql, const Params &params)
{
    StatementWatch::notify(oracleSql);
    d->params.clear();
    d->bindTypes.clear();
    for (const auto &p : params) {
        const QString name =
            p.first.startsWith(QLatin1Char(':')) ? p.first.mid(1).toUpper() : p.first.toUpper();
        d->params.insert(name, p.second);
        d->bindTypes.insert(name, bindType(p.second));
    }
    d->sourceText = oracleSql;
    // A query run outside any transaction reads in one transaction of its own, so that the
    // probes of the schemas' and data's versions and the query itself lock each database file
    // once, instead of once per probe: on a file database most of a short query's time went to
    // taking and dropping those locks.
    Private::ReadTransaction read(*d);
    d->checkSchema();
    const auto cached = d->lookup(oracleSql);
    if (cached.parsed->kind != sql::Statement::Query)
        read.end(); // writes, blocks and calls keep their own savepoints in auto-commit
    Result r = d->statement(*cached.parsed, cached.translation);
    read.end();
    return r;
}

bool Session::isQuery(const QString &oracleSql) const
{
    return sql::parseStatement(oracleSql)->kind == sql::Statement::Query;
}

void Session::setStatementCache(bool enabled)
{
    d->cacheEnabled = enabled;
    if (!enabled)
        d->dropStatementCache();
}

qint64 Session::translationCount() const
{
    return d->translationCount;
}

qint64 Session::subqueryTablesComputed() const
{
    return d->subqueries->tablesComputed();
}

QString Session::translate(const QString &oracleSql) const
{
    auto st = sql::parseStatement(oracleSql);
    if (st->kind != sql::Statement::Query && st->kind != sql::Statement::Insert &&
        st->kind != sql::Statement::Update && st->kind != sql::Statement::Delete)
        throw Error(900, QStringLiteral("only queries and DML have a SQLite translation"));
    return sql::translate(*st, oracleSql, d->catalogue, d->bindTypes).sql;
}

void *Session::handle() const
{
    return const_cast<Session *>(this);
}

Session *Session::fromHandle(const void *h)
{
    QMutexLocker lock(&g_registryMutex);
    if (!h || !liveSessions().contains(h))
        return nullptr;
    return static_cast<Session *>(const_cast<void *>(h));
}

std::shared_ptr<Database> Session::database() const
{
    return d->database;
}
QString Session::user() const
{
    return d->ctx.user;
}
qint64 Session::currentCompany() const
{
    return d->ctx.company;
}
void Session::setCurrentCompany(qint64 company)
{
    d->ctx.company = company;
}
bool Session::roleEnabled() const
{
    return d->ctx.roleEnabled;
}
const NlsSettings &Session::nls() const
{
    return d->ctx.nls;
}
void Session::setNls(const NlsSettings &nls)
{
    d->ctx.nls = nls;
}

bool Session::mayAccessCompany(qint64 company)
{
    const auto rows = queryRaw(
        d->ctx.connection,
        QStringLiteral("SELECT 1 FROM temp.\"EMPRESAS_PERMITIDAS\" WHERE codigo_empresa = ?"), {company});
    return !rows.isEmpty();
}

} // namespace suitedb
