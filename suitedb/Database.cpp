/*
 * Creates, opens and checks a suite database: one SQLite file per schema in a folder, or the same
 * schemas held in memory. Creating goes through the private connection, the schema scripts and the
 * first secrets; a folder database is built aside, renamed into place and then reopened through
 * the same checks as an existing one. The settings must be loaded and the connection stored before
 * users or roles are added, since both are read from the shared private state. Passwords are kept
 * in the schema as salted, iterated hashes, while the settings keep the plain ones for later
 * logons.
 */
#include "suitedb/Database.h"

#include "suitedb/Error.h"
#include "suitedb/FinanceHistories_p.h"
#include "suitedb/Raw.h"
#include "suitedb/Session_p.h"
#include "suitedb/StatementPool_p.h"
#include "suitedb/TableCache_p.h"
#include "suitedb/Values_p.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace suitedb {

namespace {

// Used for new hashes and for the dummy work on unknown names. Each stored row carries its own
// count, so changing this value leaves existing hashes verifiable.
constexpr int kHashIterations = 20000;
const char *kSettingsFile = "suitedb.ini";

// Process-wide running total over all databases; atomic because hashing may happen on several
// threads.
std::atomic<quint64> g_hashIterations{0};

// Each round feeds the previous HMAC back in and XORs the result into the output. The first HMAC
// is done before the loop, so 20000 iterations mean one plus 19999 loop passes, and a count of 0
// or less still costs one, which is why the counter adds at least 1.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    g_hashIterations += quint64(std::max(iterations, 1));
    // PBKDF2-HMAC-SHA256, one block (32 bytes).
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // The block number 1 as four big-endian bytes. The explicit length is needed because the text
    // begins with a zero byte and would otherwise be taken as empty.
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        // reset() drops the message but keeps the key, so the password is not set again for every
        // round.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

// Returns 20 characters from the system generator. The alphabet has 24 capitals, 25 small letters
// and 8 digits; bounded(48) yields 0 to 47, which stays within the 49 letters, while later
// positions draw from all 57. The -1 there leaves out the terminating zero.
QString randomSecret()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // Starts with a letter so that it can stand unquoted after IDENTIFIED BY.
    QString s{QLatin1Char(alphabet[QRandomGenerator::system()->bounded(48)])};
    for (int i = 1; i < 20; ++i)
        s += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return s;
}

QByteArray randomSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    for (auto &b : salt)
        b = char(QRandomGenerator::system()->bounded(256));
    return salt;
}

// Gathers the differences of every byte before answering, so the time taken does not show where
// the first mismatch lies. Only a length difference returns early; a stored hash that does not
// decode to 32 bytes is therefore simply a mismatch.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Only these three keys can be overridden. For any other key, such as a user's kept password, the
// lookup yields a null pointer and setting() goes on to the stored values.
const QHash<QString, const char *> &envOverrides()
{
    static const QHash<QString, const char *> env = {
        {QStringLiteral("admin_user"), "SUITEDB_ADMIN_USER"},
        {QStringLiteral("admin_password"), "SUITEDB_ADMIN_PASSWORD"},
        {QStringLiteral("role_password"), "SUITEDB_ROLE_PASSWORD"},
    };
    return env;
}

} // namespace

// State behind one Database. Either folder or memoryId is filled, and a non-empty memoryId is what
// marks the database as in memory. The caches are mutable because const accessors hand out
// writable references to them.
struct Database::Private
{
    QString folder;
    QString memoryId;
    sqlite3 *db = nullptr;
    QHash<QString, QString> settings;
    // Why the settings file cannot be used ("settings file X is missing"); empty when it can.
    QString settingsProblem;
    qint64 clockOffset = 0;
    mutable TableCache tables;
    mutable StatementPool statements;
    mutable FinanceHistories finance;
};

namespace {

// Prefix of the settings entries that keep the passwords of users other than the administrator.
const QString kUserPasswords = QStringLiteral("passwords/");

QString osError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A new file that must not exist yet: never follows a link, never replaces anything.
void createOwnerOnlyFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error(20001, QStringLiteral("cannot create %1: %2").arg(path, osError(errno)));
    ::close(fd);
}

// Reads the settings file of a folder database. Returns the reason it cannot be used, or an empty
// string with *values filled.
QString readSettingsFile(const QString &file, QHash<QString, QString> *values)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("settings file %1 is missing").arg(file);
    if (!info.isFile())
        return QStringLiteral("settings file %1 is not a regular file").arg(file);
    // Checked before the content is read, so nothing from an exposed file reaches the settings.
    if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                              QFileDevice::WriteOther)) {
        // It holds passwords: one that other users may read is not trusted with them.
        qWarning("suitedb: ignoring the settings file %s: it must be readable by its owner only (chmod 600)",
                 qPrintable(file));
        return QStringLiteral("settings file %1 is open to other users; make it owner-only (chmod 600)")
            .arg(file);
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read settings file %1: %2").arg(file, f.errorString());
    const QByteArray text = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read settings file %1: %2").arg(file, f.errorString());
    // QSettings reads almost anything without complaint; check the shape of every line first.
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        // A setting needs at least one character before the equals sign: "admin_user=ADMIN" has it
        // at position 10 and passes, "=ADMIN" has it at 0 and fails, and a bare word gives -1 and
        // fails too. trimmed() also removes the carriage return of files with Windows line ends.
        const bool fine = line.isEmpty() || line.startsWith(';') || line.startsWith('#') ||
                          (line.startsWith('[') && line.endsWith(']')) || (line.indexOf('=') > 0);
        if (!fine || line.contains('\0'))
            return QStringLiteral("settings file %1 is garbled at line %2").arg(file).arg(i + 1);
    }
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("settings file %1 is garbled").arg(file);
    for (const auto &k : ini.allKeys())
        values->insert(k, ini.value(k).toString());
    // The role password is not required here; when absent it reads as empty. If this check fails,
    // *values is already filled, but setting() reports the returned problem before it looks at
    // them.
    for (const char *required : {"admin_user", "admin_password"})
        if (values->value(QLatin1String(required)).isEmpty())
            return QStringLiteral("settings file %1 holds no %2").arg(file, QLatin1String(required));
    return {};
}

} // namespace

const QStringList &Database::schemaNames()
{
    static const QStringList names = {QStringLiteral("zelto"), QStringLiteral("zelto_fis"),
                                      QStringLiteral("zelto_fin"), QStringLiteral("zelto_ger"),
                                      QStringLiteral("zelto_mat")};
    return names;
}

// The offset is 0 when the variable is unset or not a number; a negative number sets the clock
// back.
Database::Database() : d(std::make_unique<Private>())
{
    d->clockOffset = qEnvironmentVariableIntValue("SUITEDB_CLOCK_OFFSET_SECONDS");
}

Database::~Database()
{
    // The handle is null when construction stopped before a connection was made. The _v2 close
    // also accepts a connection with unfinalized statements and completes once the last of them is
    // gone, where sqlite3_close would refuse.
    if (d->db)
        sqlite3_close_v2(d->db);
}

QString Database::schemaUri(const QString &schema) const
{
    if (!d->memoryId.isEmpty())
        return QStringLiteral("file:/suitedb-%1-%2?vfs=memdb").arg(d->memoryId, schema);
    return QUrl::fromLocalFile(QDir(d->folder).filePath(schema + QStringLiteral(".db"))).toString();
}

// Returns a connection with every schema attached under its own name, owned by the caller. The
// Database needs its folder or memoryId set beforehand, because the attached URIs are built from
// them.
static sqlite3 *openConnection(const Database &db)
{
    sqlite3 *h = openConnectionRaw();
    if (!h)
        throw Error(12154, QStringLiteral("cannot open the database connection"));
    // Waits up to ten seconds for a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(h, 10000);
    sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, 12);
    for (const auto &schema : Database::schemaNames()) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "ATTACH DATABASE ? AS ?", -1, &st, nullptr);
        const QByteArray uri = db.schemaUri(schema).toUtf8();
        const QByteArray name = schema.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on the
        // lifetime of the local byte arrays.
        sqlite3_bind_text(st, 1, uri.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        const int arc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (arc != SQLITE_DONE) {
            // The error is taken from the handle, so it has to be built before the handle is
            // closed.
            const Error e = errorFromSqlite(h, arc);
            sqlite3_close_v2(h);
            if (db.isInMemory())
                throw e;
            throw Error(e.oraCode(),
                        QStringLiteral("%1 (%2)").arg(
                            e.message(), QDir(db.folder()).filePath(schema + QStringLiteral(".db"))));
        }
    }
    return h;
}

// Runs the scripts in file name order, so a script that needs objects of another must sort after
// it. Finding none is an error, as the result would be a database without tables. Relies on the
// caller's transaction to undo a partial run.
static void runSchemaScripts(sqlite3 *h)
{
    QDir dir(QStringLiteral(":/suitedb/schema"));
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw Error(20000, QStringLiteral("no schema scripts are embedded"));
    for (const auto &f : files) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            throw Error(20000, QStringLiteral("cannot read schema script %1").arg(f));
        try {
            execRaw(h, QString::fromUtf8(file.readAll()));
        } catch (const Error &e) {
            throw Error(e.oraCode(), QStringLiteral("%1 (in schema script %2)").arg(e.message(), f));
        }
    }
}

// Creates all schema objects in one transaction, then stores the administrator and the role. The
// latter two go through db's own connection and settings, so both must be in place before this is
// called. A failure after the commit is not rolled back here; the callers discard the whole new
// database instead.
static void initialise(Database &db, sqlite3 *h)
{
    execRaw(h, QStringLiteral("BEGIN"));
    try {
        runSchemaScripts(h);
        execRaw(h, QStringLiteral("COMMIT"));
    } catch (...) {
        // Called directly with its result ignored, so that a failing rollback cannot replace the
        // original error.
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    const QString admin = db.setting(QStringLiteral("admin_user"));
    db.addUser(admin, db.setting(QStringLiteral("admin_password")), true);
    db.setRolePassword(QStringLiteral("ZELTO_USER"), db.setting(QStringLiteral("role_password")));
}

std::shared_ptr<Database> Database::create(const QString &folder,
                                           const std::function<void(Database &)> &populate)
{
    if (folder.isEmpty())
        throw Error(20001, QStringLiteral("no database folder given"));
    // cleanPath also drops a trailing slash, with which lstat would follow a link at the target.
    // As it is, a link counts as "not a folder" even if it points to one.
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    bool replaceEmptyFolder = false;
    struct stat st;
    if (::lstat(QFile::encodeName(target).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            throw Error(20001,
                        QStringLiteral("cannot create the database in %1: it exists and is not a folder")
                            .arg(target));
        const QDir dir(target);
        // Looked for before the general emptiness test so that an existing database gets its own
        // error code, 1543. exists() is false for a dangling link, hence the separate isSymLink()
        // test.
        for (const auto &s : schemaNames())
            if (QFileInfo(dir.filePath(s + QStringLiteral(".db"))).exists() ||
                QFileInfo(dir.filePath(s + QStringLiteral(".db"))).isSymLink())
                throw Error(1543, QStringLiteral("a database already exists in %1").arg(target));
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!entries.isEmpty())
            throw Error(20001, QStringLiteral(
                                   "cannot create the database in %1: the folder is not empty (it holds %2)")
                                   .arg(target, entries.first()));
        replaceEmptyFolder = true;
    }
    const QString parent = QFileInfo(target).path();
    if (!QDir().mkpath(parent))
        throw Error(20001, QStringLiteral("cannot create the database folder %1").arg(parent));

    // Build in a private folder (mode 0700, made by us) beside the target: nothing in it can have
    // been planted, and the rename below puts the finished database in place in one step.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/.suitedb-new-XXXXXX"));
    // mkdtemp writes the chosen name into pattern, which from here on holds the real path. Being
    // in the target's parent keeps the final rename within one directory.
    if (!::mkdtemp(pattern.data()))
        throw Error(
            20001, QStringLiteral("cannot create the database folder in %1: %2").arg(parent, osError(errno)));
    const QString building = QFile::decodeName(pattern);
    try {
        {
            // The constructor is private, so make_shared cannot be used.
            std::shared_ptr<Database> db(new Database);
            db->d->folder = building;
            const QDir dir(building);

            // Deployment settings: the environment wins; otherwise fresh random secrets.
            const QString file = dir.filePath(QLatin1String(kSettingsFile));
            createOwnerOnlyFile(file);
            {
                QSettings ini(file, QSettings::IniFormat);
                ini.setValue(QStringLiteral("admin_user"),
                             qEnvironmentVariable("SUITEDB_ADMIN_USER", QStringLiteral("ADMIN")).toUpper());
                ini.setValue(QStringLiteral("admin_password"),
                             qEnvironmentVariable("SUITEDB_ADMIN_PASSWORD", randomSecret()));
                ini.setValue(QStringLiteral("role_password"),
                             qEnvironmentVariable("SUITEDB_ROLE_PASSWORD", randomSecret()));
                ini.sync();
                if (ini.status() != QSettings::NoError)
                    throw Error(20001, QStringLiteral("cannot write %1").arg(file));
                // initialise() and populate read the passwords through setting(), which looks in
                // this map.
                for (const auto &k : ini.allKeys())
                    db->d->settings.insert(k, ini.value(k).toString());
            }
            // Set again after the sync, since saving may put a new file in place of the one
            // created above.
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // SQLite gives a database's journal the permissions of its file.
            for (const auto &s : schemaNames())
                createOwnerOnlyFile(dir.filePath(s + QStringLiteral(".db")));

            db->d->db = openConnection(*db);
            initialise(*db, db->d->db);
            if (populate)
                populate(*db);
        } // every connection to the files is closed here
        // The no-replace rename below refuses even an empty folder, so it has to go first. rmdir
        // fails if something has been put into it since the check, and that content stays
        // untouched.
        if (replaceEmptyFolder && ::rmdir(QFile::encodeName(target).constData()) != 0)
            throw Error(20001,
                        QStringLiteral("cannot create the database in %1: %2").arg(target, osError(errno)));
        const QByteArray to = QFile::encodeName(target);
        int moved = ::renameat2(AT_FDCWD, pattern.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename: rename() still refuses a folder that
            // holds anything, and the check just before narrows the rest.
            struct stat existing;
            // moved is still -1 here, so setting errno is enough to end in the "already exists"
            // error below.
            if (::lstat(to.constData(), &existing) == 0)
                errno = EEXIST;
            else
                moved = ::rename(pattern.constData(), to.constData());
        }
        if (moved != 0)
            throw Error(
                errno == EEXIST ? 1543 : 20001,
                QStringLiteral("cannot put the database in place at %1: %2").arg(target, osError(errno)));
    } catch (const Error &e) {
        QDir(building).removeRecursively();
        // The private build folder is gone: a failure names the database the user asked for, with
        // its files under their final names, and keeps its cause.
        QString message = e.message();
        // For example, /srv/.suitedb-new-Ab12Cd/zelto.db in a message becomes /srv/suite/zelto.db.
        message.replace(building, target);
        if (!message.contains(target))
            message = QStringLiteral("cannot create the database in %1: %2").arg(target, message);
        throw Error(e.oraCode(), message);
    } catch (...) {
        QDir(building).removeRecursively();
        throw;
    }
    // Reopening gives the returned object a connection to the files at their final path and runs
    // the checks of open() on the finished database.
    return open(target);
}

// The files are examined before SQLite touches them, because SQLite accepts a zero-byte file as a
// valid empty database. A settings problem is only remembered, so a database can still be opened
// when no value from that file is needed.
std::shared_ptr<Database> Database::open(const QString &folder)
{
    QDir dir(folder);
    for (const auto &s : schemaNames()) {
        const QFileInfo file(dir.filePath(s + QStringLiteral(".db")));
        if (!file.exists())
            throw Error(12154, QStringLiteral("no suite database in %1 (missing %2.db)").arg(folder, s));
        if (!file.isFile())
            throw Error(
                20001,
                QStringLiteral("incomplete suite database: %1 is not a regular file").arg(file.filePath()));
        if (file.size() == 0)
            throw Error(
                20001,
                QStringLiteral("incomplete suite database: %1 is empty (0 bytes)").arg(file.filePath()));
    }
    std::shared_ptr<Database> db(new Database);
    db->d->folder = dir.absolutePath();
    db->d->settingsProblem = readSettingsFile(dir.filePath(QLatin1String(kSettingsFile)), &db->d->settings);
    db->d->db = openConnection(*db);
    // Every schema's file must be a database that holds its schema.
    for (const auto &s : schemaNames()) {
        const QString file = dir.filePath(s + QStringLiteral(".db"));
        QList<QVariantList> tables;
        try {
            // Reading sqlite_master makes SQLite parse the file's header and schema, so a corrupt
            // file is reported here under its name rather than at some later query.
            tables =
                queryRaw(db->d->db,
                         QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table'").arg(s));
        } catch (const Error &e) {
            throw Error(e.oraCode(), QStringLiteral("%1 (%2)").arg(e.message(), file));
        }
        if (tables.value(0).value(0).toLongLong() == 0)
            throw Error(20001, QStringLiteral("incomplete suite database: %1 holds no tables").arg(file));
    }
    return db;
}

std::shared_ptr<Database> Database::createInMemory()
{
    static QAtomicInteger<quint64> counter;
    std::shared_ptr<Database> db(new Database);
    // Process id plus a counter, so two in-memory databases of one process never share their
    // memory by name.
    db->d->memoryId = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    db->d->settings.insert(QStringLiteral("admin_user"),
                           qEnvironmentVariable("SUITEDB_ADMIN_USER", QStringLiteral("ADMIN")).toUpper());
    db->d->settings.insert(QStringLiteral("admin_password"),
                           qEnvironmentVariable("SUITEDB_ADMIN_PASSWORD", randomSecret()));
    db->d->settings.insert(QStringLiteral("role_password"),
                           qEnvironmentVariable("SUITEDB_ROLE_PASSWORD", randomSecret()));
    db->d->db = openConnection(*db);
    initialise(*db, db->d->db);
    return db;
}

QString Database::folder() const
{
    return d->folder;
}
bool Database::isInMemory() const
{
    return !d->memoryId.isEmpty();
}

// The environment is asked first, so an overridden key works even when the settings file cannot be
// used. A variable that is set but empty still wins and returns an empty string.
QString Database::setting(const QString &key) const
{
    const auto env = envOverrides().value(key);
    if (env && qEnvironmentVariableIsSet(env))
        return qEnvironmentVariable(env);
    if (!d->settingsProblem.isEmpty())
        throw Error(20001, d->settingsProblem);
    return d->settings.value(key);
}

// User "maria" is looked up as "passwords/MARIA". Finding out who the administrator is already
// needs a setting, so an unusable settings file can raise its error here for any user.
QString Database::userPassword(const QString &user) const
{
    if (user.compare(setting(QStringLiteral("admin_user")), Qt::CaseInsensitive) == 0)
        return setting(QStringLiteral("admin_password"));
    return setting(kUserPasswords + user.toUpper());
}

// The password is kept first and the user stored last: if the file cannot be written, no user is
// added or changed. When called from populate during create(), the file written is the one in the
// build folder, which moves into place with the rest.
void Database::addUserWithKeptPassword(const QString &name, bool allCompanies)
{
    const QString password = randomSecret();
    const QString key = kUserPasswords + name.toUpper();
    if (!d->memoryId.isEmpty()) {
        d->settings.insert(key, password);
    } else {
        const QString file = QDir(d->folder).filePath(QLatin1String(kSettingsFile));
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(key, password);
        ini.sync();
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (ini.status() != QSettings::NoError)
            throw Error(20001, QStringLiteral("cannot write %1").arg(file));
        d->settings.insert(key, password);
    }
    addUser(name, password, allCompanies);
}

// Stores a name in capitals with a fresh salt, the hash and its iteration count. table and
// extraCols become part of the SQL text, so they must be fixed names from this code; everything
// else is bound. extraCols starts with a comma and must name as many columns as extraValues has
// entries: addUser passes one, giving five placeholders.
static void storeSecret(sqlite3 *h, const QString &table, const QString &name, const QString &password,
                        const QString &extraCols, const QVariantList &extraValues)
{
    const QByteArray salt = randomSalt();
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kHashIterations);
    QVariantList values{name.toUpper(), QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()),
                        kHashIterations};
    values += extraValues;
    QString placeholders = QStringLiteral("?, ?, ?, ?");
    for (int i = 0; i < extraValues.size(); ++i)
        placeholders += QStringLiteral(", ?");
    queryRaw(
        h,
        QStringLiteral("INSERT OR REPLACE INTO zelto.%1 (nome, salt, senha_hash, iteracoes%2) VALUES (%3)")
            .arg(table, extraCols, placeholders),
        values);
}

void Database::addUser(const QString &name, const QString &password, bool allCompanies)
{
    storeSecret(d->db, QStringLiteral("usuario"), name, password, QStringLiteral(", todas_empresas"),
                {allCompanies ? 1 : 0});
}

// The name is put in capitals to match the form storeSecret() writes.
void Database::grantCompany(const QString &user, qint64 companyCode)
{
    queryRaw(d->db,
             QStringLiteral(
                 "INSERT OR IGNORE INTO zelto.usuario_empresa (nome_usuario, codigo_empresa) VALUES (?, ?)"),
             {user.toUpper(), companyCode});
}

void Database::setRolePassword(const QString &role, const QString &password)
{
    storeSecret(d->db, QStringLiteral("papel"), role, password, QString(), {});
}

// Hashes the given password with the row's own salt and iteration count and compares the result
// with the stored hash.
static bool checkSecret(sqlite3 *h, const QString &table, const QString &name, const QString &password,
                        bool *exists)
{
    const auto rows = queryRaw(
        h, QStringLiteral("SELECT salt, senha_hash, iteracoes FROM zelto.%1 WHERE nome = ?").arg(table),
        {name.toUpper()});
    *exists = !rows.isEmpty();
    if (rows.isEmpty()) {
        // The same work as for a known name, so that the answer's timing does not tell which
        // names exist.
        static const QByteArray dummySalt = randomSalt();
        pbkdf2(password.toUtf8(), dummySalt, kHashIterations);
        return false;
    }
    const QByteArray salt = QByteArray::fromHex(rows[0][0].toString().toLatin1());
    const QByteArray stored = QByteArray::fromHex(rows[0][1].toString().toLatin1());
    return constantTimeEquals(pbkdf2(password.toUtf8(), salt, rows[0][2].toInt()), stored);
}

bool Database::checkUserPassword(const QString &user, const QString &password) const
{
    bool exists = false;
    return checkSecret(d->db, QStringLiteral("usuario"), user, password, &exists);
}

bool Database::checkRolePassword(const QString &role, const QString &password) const
{
    bool exists = false;
    return checkSecret(d->db, QStringLiteral("papel"), role, password, &exists);
}

qint64 Database::clockOffsetSeconds() const
{
    return d->clockOffset;
}
void Database::setClockOffsetSeconds(qint64 seconds)
{
    d->clockOffset = seconds;
}

// The reference stays valid only as long as this Database, as with the two accessors after it.
TableCache &Database::tableCache() const
{
    return d->tables;
}

StatementPool &Database::statementPool() const
{
    return d->statements;
}

FinanceHistories &Database::financeHistories() const
{
    return d->finance;
}

// Cuts the milliseconds: an offset of 3600 turns 14:05:09.730 into 15:05:09. The clock is read
// once, so date and time belong together even around midnight.
QDateTime Database::serverNow() const
{
    QDateTime now = QDateTime::currentDateTime().addSecs(d->clockOffset);
    const QTime t = now.time();
    return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

// Schemas come in attach order, with tables sorted by name inside each, as in "zelto.usuario".
// Each count is its own query, so writes by other connections in between can show in some counts
// and not in others.
QList<QPair<QString, qint64>> Database::tableRowCounts() const
{
    QList<QPair<QString, qint64>> out;
    for (const auto &schema : schemaNames()) {
        const auto tables = queryRaw(
            d->db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name")
                       .arg(schema));
        for (const auto &row : tables) {
            const QString t = row[0].toString();
            const auto n = queryRaw(d->db, QStringLiteral("SELECT count(*) FROM %1.\"%2\"").arg(schema, t));
            out.append({schema + QLatin1Char('.') + t, n[0][0].toLongLong()});
        }
    }
    return out;
}

// Shares the connection with addUser() and the other methods here, so a transaction left open by
// the given SQL would also take in their changes.
void Database::executeRaw(const QString &sqliteSql)
{
    execRaw(d->db, sqliteSql);
}

// The handle stays owned by this object and is closed by its destructor; callers must not close
// it.
sqlite3 *Database::rawHandle() const
{
    return d->db;
}

// ---- helpers shared by the stand-in --------------------------------------------------------

quint64 passwordHashIterations()
{
    return g_hashIterations;
}

} // namespace suitedb
