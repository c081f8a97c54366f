// libFuzzer target over the layers a host and the library meet in: the session rows a host hands
// over, the database's settings file, and grouped subqueries reused across statements. The first
// input byte picks the part; each part checks what must hold whatever the input:
//  - handoff rows: the host writes its rows, the library reads them; either every pair comes back
//    as the same name=value line (the first of a name is what the library looks up), or the hand-over
//    is refused and every row is left for the host;
//  - settings file, raw: any file is either read or refused with ORA-20001 naming it;
//  - settings file, written as the database writes it: every value reads back unchanged;
//  - subquery reuse: a statement run with reuse gives the rows that the same statement gives on a
//    session whose reused results were just dropped, through changing binds, format settings,
//    company, clock and data.

#include "host/HostSession.h"
#include "platform/db/Database.h"
#include "platform/db/Strings.h"
#include "platform/db_suitedb/SuiteDbDriver.h"
#include "session/SharedRoutines.h"
#include "suitedb/Database.h"
#include "suitedb/Error.h"
#include "suitedb/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", what.toUtf8().constData());
    std::abort();
}

/// Reads the input front to back.
struct Input
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;

    bool done() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    /// Up to the next NUL (or the end), as UTF-8.
    QString field()
    {
        const size_t start = at;
        while (at < size && data[at] != 0)
            ++at;
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char *>(data + start), qsizetype(at - start));
        if (at < size)
            ++at;
        return text;
    }
    QByteArray rest()
    {
        const QByteArray bytes(reinterpret_cast<const char *>(data + at), qsizetype(size - at));
        at = size;
        return bytes;
    }
};

// ---- handoff rows ---------------------------------------------------------------------------

struct Handoff
{
    std::shared_ptr<suitedb::Database> database = suitedb::Database::createInMemory();
    std::unique_ptr<host::HostSession> host;
    db::Database library; // the library's connection, under the alias its shared routines use

    Handoff()
    {
        database->addUser(QStringLiteral("HOST"), QStringLiteral("Fuzz-host-1"), true);
        host = std::make_unique<host::HostSession>(database, QStringLiteral("HOST"),
                                                   QStringLiteral("Fuzz-host-1"));
        db::setDefaultDriver(std::make_shared<db::SuiteDbDriver>());
        library.setDatabaseName(QStringLiteral("Data_Base"));
        library.setHandle(host->handle());
    }

    qint64 rowsLeft()
    {
        return host->session()
            .execute(QStringLiteral("select count(*) from zelto.zelto_session where name like '*BDE*%'"))
            .rows.value(0)
            .value(0)
            .toLongLong();
    }

    void run(Input &in)
    {
        host->session().execute(QStringLiteral("delete zelto.zelto_session"));
        host::SessionParameters pairs;
        while (!in.done() && pairs.size() < 24) {
            const QString name = in.field();
            pairs.append({name, in.field()});
        }
        try {
            host->writeSessionRows(pairs);
        } catch (const suitedb::Error &) {
            return; // the table refused a row (too long): the host's run stops there
        }
        QString text;
        try {
            text = LeParametrosSessao();
        } catch (const std::runtime_error &e) {
            if (rowsLeft() != pairs.size())
                fail(
                    QStringLiteral("a refused hand-over consumed rows: %1").arg(QString::fromUtf8(e.what())));
            return;
        }
        if (rowsLeft() != 0)
            fail(QStringLiteral("rows left after a hand-over"));
        db::Strings params;
        params.setText(text);
        if (params.Count() != pairs.size())
            fail(QStringLiteral("%1 pairs handed over, %2 lines read:\n%3")
                     .arg(pairs.size())
                     .arg(params.Count())
                     .arg(text));
        // The library drops every "*BDE*" marker from a row's name, not only the leading one.
        for (auto &pair : pairs)
            pair.first.remove(QStringLiteral("*BDE*"));
        for (int i = 0; i < pairs.size(); ++i) {
            const QString &name = pairs[i].first, &value = pairs[i].second;
            if (params[i] != name + QLatin1Char('=') + value)
                fail(QStringLiteral("pair %1 handed over as \"%2\"=\"%3\", read as \"%4\"")
                         .arg(i)
                         .arg(name, value, params[i]));
            const bool first = std::none_of(pairs.begin(), pairs.begin() + i, [&](const auto &earlier) {
                return earlier.first.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (first && params.Values(name) != value)
                fail(QStringLiteral("parameter \"%1\" handed over as \"%2\", looked up as \"%3\"")
                         .arg(name, value, params.Values(name)));
        }
    }
};

// ---- settings file --------------------------------------------------------------------------

struct SettingsFile
{
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("db"));
    QString file = folder + QStringLiteral("/suitedb.ini");
    qint64 stamp = 1000000000;

    SettingsFile() { suitedb::Database::create(folder); }

    // A fresh modification time each time, so that no cached reading of the file outlives it.
    void touch()
    {
        const timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ++stamp;
        utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
    }

    void write(const QByteArray &bytes)
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot write %1").arg(file));
        f.write(bytes);
        f.close();
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        touch();
    }

    void refusedNamingTheFile(const suitedb::Error &e)
    {
        if (e.oraCode() != 20001 || !e.message().contains(file))
            fail(QStringLiteral("settings refused without naming the file: %1").arg(e.text()));
    }

    // Any bytes: read or refused naming the file, never anything else.
    void runRaw(Input &in)
    {
        write(in.rest());
        try {
            auto database = suitedb::Database::open(folder);
            try {
                const QString admin = database->setting(QStringLiteral("admin_user"));
                if (admin.isEmpty() || database->userPassword(admin).isEmpty())
                    fail(QStringLiteral("settings without an administrator were accepted"));
                database->userPassword(QStringLiteral("CONTROLADORIA"));
                database->setting(QStringLiteral("role_password"));
            } catch (const suitedb::Error &e) {
                refusedNamingTheFile(e);
            }
        } catch (const suitedb::Error &e) {
            fail(QStringLiteral("a settings file stopped the database from opening: %1").arg(e.text()));
        }
    }

    // Values written the way the database writes its settings read back unchanged.
    void runWritten(Input &in)
    {
        const QString adminUser = in.field(), adminPassword = in.field(), rolePassword = in.field();
        QString user = in.field();
        const QString userPassword = in.field();
        // User names are identifiers.
        user.removeIf(
            [](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'); });
        user = user.toUpper();
        QFile::remove(file);
        {
            const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
                fail(QStringLiteral("cannot create %1").arg(file));
            ::close(fd);
            QSettings ini(file, QSettings::IniFormat);
            ini.setValue(QStringLiteral("admin_user"), adminUser);
            ini.setValue(QStringLiteral("admin_password"), adminPassword);
            ini.setValue(QStringLiteral("role_password"), rolePassword);
            if (!user.isEmpty())
                ini.setValue(QStringLiteral("passwords/") + user, userPassword);
            ini.sync();
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        touch();
        auto database = suitedb::Database::open(folder);
        try {
            const auto same = [](const QString &key, const QString &read, const QString &written) {
                if (read != written)
                    fail(QStringLiteral("setting %1 written as \"%2\" reads back as \"%3\"")
                             .arg(key, written, read));
            };
            same(QStringLiteral("admin_user"), database->setting(QStringLiteral("admin_user")), adminUser);
            same(QStringLiteral("admin_password"), database->setting(QStringLiteral("admin_password")),
                 adminPassword);
            same(QStringLiteral("role_password"), database->setting(QStringLiteral("role_password")),
                 rolePassword);
            if (!user.isEmpty() && user.compare(adminUser, Qt::CaseInsensitive) != 0)
                same(QStringLiteral("passwords/") + user, database->userPassword(user), userPassword);
        } catch (const suitedb::Error &e) {
            refusedNamingTheFile(e);
            if (!adminUser.isEmpty() && !adminPassword.isEmpty())
                fail(QStringLiteral("settings written by the database refused: %1").arg(e.text()));
        }
    }
};

// ---- subquery reuse -------------------------------------------------------------------------

// Each has a grouped subquery, and reads binds or session state that the reuse must not freeze.
const char *const kStatements[] = {
    "select x.k, x.s from (select codigo_indice k, sum(valor) s from zelto_fin.cotacao_indice "
    "where data >= :d group by codigo_indice) x",
    "select * from (select distinct to_char(valor) t from zelto_fin.cotacao_indice where valor > :n) x",
    "select * from (select distinct to_char(data) t, user u from zelto_fin.cotacao_indice "
    "where codigo_indice = :k) x",
    "select * from (select codigo_indice, count(*) c from zelto_fin.cotacao_indice "
    "where to_char(data, 'yyyy') = :t group by codigo_indice) x",
    "select * from (select distinct to_number(:t) n from dual) x",
    "select * from (select distinct to_date(:t) d from dual) x",
    "select count(*) from zelto_fin.cotacao_indice where valor in (select max(valor) "
    "from zelto_fin.cotacao_indice group by codigo_indice having max(valor) > :n)",
    "select * from (select distinct zelto.pkg_zelto.get_empresa e, :k k from dual) x",
    "select a.k, b.k from (select distinct codigo_indice k from zelto_fin.cotacao_indice) a, "
    "(select distinct codigo_indice k from zelto_fin.cotacao_indice where valor > :n) b where a.k = b.k",
};

struct Reuse
{
    std::shared_ptr<suitedb::Database> database = suitedb::Database::createInMemory();
    std::unique_ptr<suitedb::Session> reusing, fresh;

    Reuse()
    {
        database->addUser(QStringLiteral("ANALISTA"), QStringLiteral("Fuzz-reuse-1"), true);
        reusing =
            suitedb::Session::login(database, QStringLiteral("ANALISTA"), QStringLiteral("Fuzz-reuse-1"));
        fresh = suitedb::Session::login(database, QStringLiteral("ANALISTA"), QStringLiteral("Fuzz-reuse-1"));
        for (int k = 1; k <= 3; ++k)
            reusing->execute(QStringLiteral("insert into zelto_fin.indice (codigo_indice, sigla, descricao) "
                                            "values (:k, 'I' || :k, 'Indice ' || :k)"),
                             {{QStringLiteral("k"), k}});
    }

    void reset()
    {
        reusing->execute(QStringLiteral("delete zelto_fin.cotacao_indice"));
        for (auto *s : {reusing.get(), fresh.get()}) {
            s->setNls({});
            s->setCurrentCompany(1);
        }
        database->setClockOffsetSeconds(0);
        const char *rows[] = {"1, date '2024-01-31', 10.5", "1, date '2024-02-29', 11.25",
                              "2, date '2023-12-31', 3", "3, date '2024-03-01', -0.01"};
        for (const char *row : rows)
            reusing->execute(
                QStringLiteral("insert into zelto_fin.cotacao_indice (codigo_indice, data, valor) "
                               "values (%1)")
                    .arg(QLatin1String(row)));
    }

    // The rows in a comparable form, order aside (no statement here asks for one).
    static QStringList rowsOf(const suitedb::Result &r)
    {
        QStringList rows;
        for (const auto &row : r.rows) {
            QStringList cells;
            for (const auto &v : row)
                cells << QString::fromLatin1(v.typeName()) + QLatin1Char(':') +
                             (v.metaType().id() == QMetaType::QDateTime
                                  ? v.toDateTime().toString(Qt::ISODateWithMs)
                                  : v.toString());
            rows << cells.join(QChar(0x1F));
        }
        rows.sort();
        return rows;
    }

    static QString outcome(suitedb::Session &s, const QString &sql, const suitedb::Params &params)
    {
        try {
            return rowsOf(s.execute(sql, params)).join(QLatin1Char('\n'));
        } catch (const suitedb::Error &e) {
            return QStringLiteral("ORA-%1").arg(e.oraCode());
        }
    }

    // The same statement where no result computed earlier can be reused: a write on the session's
    // own temporary table makes it drop them.
    QString withoutReuse(const QString &sql, const suitedb::Params &params)
    {
        fresh->execute(QStringLiteral("insert into zelto.clausula_in (chave, numero) values (-1, 0)"));
        fresh->execute(QStringLiteral("delete zelto.clausula_in where chave = -1"));
        return outcome(*fresh, sql, params);
    }

    void check(const QString &sql, const suitedb::Params &params)
    {
        const QString reused = outcome(*reusing, sql, params);
        const QString expected = withoutReuse(sql, params);
        if (reused == expected)
            return;
        // A statement whose result changes from run to run (a clock, a random number) proves nothing.
        if (withoutReuse(sql, params) != expected)
            return;
        QString binds;
        for (const auto &[name, value] : params)
            binds += QStringLiteral(" :%1=%2").arg(name, value.toString());
        fail(QStringLiteral("reuse changed a result\nstatement: %1\nbinds:%2\nwith reuse:\n%3\nwithout:\n%4")
                 .arg(sql, binds, reused, expected));
    }

    void run(Input &in)
    {
        reset();
        for (int step = 0; step < 32 && !in.done(); ++step) {
            switch (in.byte() % 7) {
            case 0: { // a statement of the list, with binds from the input
                const QString sql = QLatin1String(kStatements[in.byte() % std::size(kStatements)]);
                const suitedb::Params params = {
                    {QStringLiteral("d"), QDate(2023, 12, 1).addDays(in.byte())},
                    {QStringLiteral("n"), (int(in.byte()) - 128) / 4.0},
                    {QStringLiteral("k"), in.byte() % 4},
                    {QStringLiteral("t"), in.field().left(40)},
                };
                suitedb::Params used;
                for (const auto &p : params)
                    if (sql.contains(QLatin1Char(':') + p.first))
                        used << p;
                check(sql, used);
                break;
            }
            case 1: { // format settings, on both sessions
                const uint8_t b = in.byte();
                suitedb::NlsSettings nls;
                if (b & 1)
                    std::swap(nls.decimalSeparator, nls.groupSeparator);
                const QString formats[] = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy"),
                                           QStringLiteral("MM/dd/yyyy")};
                nls.dateFormat = formats[(b >> 1) % 3];
                reusing->setNls(nls);
                fresh->setNls(nls);
                break;
            }
            case 2: { // current company
                const qint64 company = in.byte() % 3;
                reusing->setCurrentCompany(company);
                fresh->setCurrentCompany(company);
                break;
            }
            case 3: // the server clock
                database->setClockOffsetSeconds((int(in.byte()) - 128) * 3600);
                break;
            case 4: { // data written through either session
                suitedb::Session &writer = in.byte() & 1 ? *reusing : *fresh;
                try {
                    writer.execute(
                        QStringLiteral("update zelto_fin.cotacao_indice set valor = valor + :v "
                                       "where codigo_indice = :k"),
                        {{QStringLiteral("v"), int(in.byte()) - 128}, {QStringLiteral("k"), in.byte() % 4}});
                } catch (const suitedb::Error &) {
                }
                break;
            }
            case 5: { // a query of the input's own
                const QString sql = in.field();
                try {
                    if (!reusing->isQuery(sql))
                        break;
                } catch (const suitedb::Error &) {
                    break;
                }
                check(sql, {{QStringLiteral("n"), 1}});
                break;
            }
            default: // the same statement again, binds unchanged: the reuse's own case
                check(QLatin1String(kStatements[in.byte() % std::size(kStatements)]),
                      {{QStringLiteral("n"), 0}});
                break;
            }
        }
    }
};

struct Fixture
{
    int argc = 1;
    char name[16] = "fuzz_session";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    Handoff handoff;
    SettingsFile settings;
    Reuse reuse;
};

Fixture &fixture()
{
    static Fixture *f = new Fixture; // lives to the end of the process: nothing to tear down in between
    return *f;
}

} // namespace

// The fixture (databases, log-ins with their password hashing) is built before the first input,
// so that its cost never counts against the time limit of one input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fixture &f = fixture();
    Input in{data, size};
    switch (in.byte() % 4) {
    case 0:
        f.handoff.run(in);
        break;
    case 1:
        f.settings.runRaw(in);
        break;
    case 2:
        f.settings.runWritten(in);
        break;
    default:
        f.reuse.run(in);
        break;
    }
    return 0;
}
