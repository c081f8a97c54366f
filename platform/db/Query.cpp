/*
 * Runs a statement with named parameters and keeps its whole result in memory as rows to walk and
 * edit. A change of the SQL closes the query and rebuilds the parameters; Open() then executes,
 * builds the fields, converts the cells and stays registered with the database until Close(). The
 * cursor, m_row with the m_eof and m_bof flags, selects the row that Field objects read. Changes
 * go through Edit(), setCurrentValue() and Post(), or through setCell(), and reach only m_rows;
 * m_fetched keeps the rows as read, for CancelUpdates().
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

#include <algorithm>

namespace db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

FieldType inferType(ColumnKind kind, const QList<QVariantList> &rows, int column)
{
    switch (kind) {
    // A numeric column becomes Float even when it holds whole numbers; Integer, Currency, Boolean
    // and Date come only from declareField().
    case ColumnKind::Number:
        return FieldType::Float;
    case ColumnKind::Text:
        return FieldType::String;
    case ColumnKind::Date:
        return FieldType::DateTime;
    case ColumnKind::Blob:
        return FieldType::Blob;
    case ColumnKind::Unknown:
        break;
    }
    // An engine that cannot tell the column's type: go by the first value present.
    for (const QVariantList &row : rows) {
        if (column >= row.size() || row.at(column).isNull())
            continue;
        switch (row.at(column).typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return FieldType::Float;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return FieldType::DateTime;
        case QMetaType::QByteArray:
            return FieldType::Blob;
        default:
            return FieldType::String;
        }
    }
    // With no rows, or only nulls in the column, text is the fallback.
    return FieldType::String;
}

} // namespace

// Scans the statement once, skipping quoted text and comments. "select ':a' from t where x = :b or
// y = :B" yields just "b": the first colon is inside a literal, and names are compared without
// regard to case, the first spelling being kept.
QStringList parseParamNames(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literal or quoted identifier; a doubled quote stays inside.
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps past the closing quote. If the quote is never closed, i becomes n + 1, which
            // still ends the outer loop.
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest of the statement.
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':')) {
            // Neither ":=" nor "::" starts a parameter; both characters are skipped so the second
            // colon is not examined again.
            if (i + 1 < n && (sql.at(i + 1) == QLatin1Char('=') || sql.at(i + 1) == QLatin1Char(':'))) {
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                bool seen = false;
                for (const QString &existing : std::as_const(names))
                    seen = seen || existing.compare(name, Qt::CaseInsensitive) == 0;
                if (!seen)
                    names.append(name);
            }
            // j is at least i + 1, so the scan also advances past a colon with no name after it.
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

Query::Query(QObject *parent) : QObject(parent)
{
    m_sql.OnChange = [this] { sqlChanged(); };
}

Query::~Query()
{
    // The callback captures this, so it is removed before the members are destroyed.
    m_sql.OnChange = nullptr;
    // Unregisters directly instead of calling Close(), which would emit closed() during
    // destruction.
    if (m_openOn)
        m_openOn->unregisterDataSet(this);
}

QString Query::describe() const
{
    return objectName().isEmpty() ? QStringLiteral("Query") : objectName();
}

void Query::setDatabaseName(const QString &alias)
{
    Close();
    m_databaseName = alias;
}

Database &Query::database() const
{
    if (m_databaseName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Missing database name").arg(describe()));
    Database *d = Database::findByAlias(m_databaseName);
    if (!d)
        throw EDatabaseError(
            QStringLiteral("%1: Unknown database alias '%2'").arg(describe(), m_databaseName));
    return *d;
}

void Query::sqlChanged()
{
    Close();
    const QStringList names = parseParamNames(m_sql.joined());
    std::vector<std::unique_ptr<Param>> params;
    params.reserve(names.size());
    for (const QString &name : names) {
        std::unique_ptr<Param> kept;
        // Parameters whose name survives move to the new list with their values, and references to
        // them stay good. Those no longer named are destroyed. Slots already moved from are null,
        // hence the test of old.
        for (auto &old : m_params) {
            if (old && old->Name().compare(name, Qt::CaseInsensitive) == 0) {
                kept = std::move(old);
                break;
            }
        }
        params.push_back(kept ? std::move(kept) : std::make_unique<Param>(name));
    }
    m_params = std::move(params);
}

Param &Query::Params(int index)
{
    if (index < 0 || index >= ParamCount())
        throw EDatabaseError(
            QStringLiteral("%1: Parameter index %2 out of range").arg(describe()).arg(index));
    return *m_params[size_t(index)];
}

Param *Query::FindParam(const QString &name)
{
    for (auto &p : m_params) {
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

Param &Query::ParamByName(const QString &name)
{
    if (Param *p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("%1: Parameter '%2' not found").arg(describe(), name));
}

DriverParams Query::boundParams() const
{
    DriverParams list;
    for (const auto &p : m_params) {
        // Stops before anything reaches the database. A parameter given NULL through Clear() is
        // bound and passes.
        if (!p->Bound())
            throw EDatabaseError(
                QStringLiteral("%1: No value for parameter '%2'").arg(describe(), p->Name()));
        list.append({p->Name(), p->Value()});
    }
    return list;
}

void Query::Open()
{
    // Opening an open query does nothing; to read the data again, it must be closed first.
    if (m_active)
        return;
    Database &d = database();
    const DriverParams params = boundParams();
    DriverResult result = d.execute(m_sql.joined(), params);
    // A statement without result columns belongs in ExecSQL(). This throws before m_fields is
    // touched, so earlier field objects survive.
    if (result.columns.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: The statement returned no result set").arg(describe()));

    // Field objects are kept by name across reopenings, so references held by a report stay good.
    std::vector<std::unique_ptr<Field>> previous = std::move(m_fields);
    m_fields.clear();
    QStringList taken;
    for (int c = 0; c < result.columns.size(); ++c) {
        QString name = result.columns.at(c).name;
        // Repeated column names are numbered: ID, ID, ID become ID, ID_1, ID_2. Declarations and
        // lookups use these final names.
        if (taken.contains(name, Qt::CaseInsensitive)) {
            int k = 1;
            while (taken.contains(name + QLatin1Char('_') + QString::number(k), Qt::CaseInsensitive))
                ++k;
            name += QLatin1Char('_') + QString::number(k);
        }
        taken.append(name);

        FieldType type = inferType(result.columns.at(c).kind, result.rows, c);
        QString label;
        for (const DeclaredField &decl : std::as_const(m_declared)) {
            if (decl.name.compare(name, Qt::CaseInsensitive) == 0) {
                type = decl.type;
                label = decl.displayLabel;
            }
        }
        std::unique_ptr<Field> field;
        for (auto &old : previous) {
            if (old && old->m_name.compare(name, Qt::CaseInsensitive) == 0) {
                field = std::move(old);
                break;
            }
        }
        // A reused field takes the new type and position but keeps its visibility and, unless a
        // label is declared, its display label. Fields that find no match are destroyed when this
        // function ends.
        if (field) {
            field->m_name = name;
            field->m_type = type;
            field->m_index = c;
        } else {
            field = std::make_unique<Field>(this, name, type, c);
        }
        if (!label.isEmpty())
            field->m_displayLabel = label;
        m_fields.push_back(std::move(field));
    }
    // A declared field must occur in the result. The query is not yet active here, so it stays
    // closed after the throw.
    for (const DeclaredField &decl : std::as_const(m_declared)) {
        if (!taken.contains(decl.name, Qt::CaseInsensitive)) {
            m_fields.clear();
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(describe(), decl.name));
        }
    }

    // Rows are built in a local list because convert() can throw; the query becomes active only
    // after each cell has been converted.
    QList<QVariantList> rows;
    rows.reserve(result.rows.size());
    for (const QVariantList &raw : std::as_const(result.rows)) {
        QVariantList row;
        row.reserve(int(m_fields.size()));
        // A row shorter than the column list is filled up with NULL.
        for (size_t c = 0; c < m_fields.size(); ++c)
            row.append(m_fields[c]->convert(c < size_t(raw.size()) ? raw.at(int(c)) : QVariant()));
        rows.append(std::move(row));
    }
    // The two lists share their data until an edit detaches m_rows, so keeping the fetched state
    // costs little at first.
    m_rows = rows;
    m_fetched = std::move(rows);
    m_active = true;
    m_editing = false;
    m_updatesPending = false;
    // Close() unregisters from this same database without looking up the alias again.
    m_openOn = &d;
    d.registerDataSet(this);
    // An empty result has m_row at -1 and both end flags set; otherwise the cursor starts on the
    // first row with Bof set.
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit opened();
}

void Query::ExecSQL()
{
    Database &d = database();
    const DriverParams params = boundParams();
    // Any rows returned are ignored, and a result that is already open stays as it is.
    const DriverResult result = d.execute(m_sql.joined(), params);
    m_rowsAffected = result.rowsAffected;
}

void Query::Close()
{
    // Keeps closed() to one signal per opening.
    if (!m_active)
        return;
    // An unposted edit and changes not yet sent anywhere are dropped. m_fields is kept, because
    // the next Open() reuses the objects.
    m_active = false;
    m_editing = false;
    m_updatesPending = false;
    m_rows.clear();
    m_fetched.clear();
    m_editBuffer.clear();
    m_row = -1;
    m_bof = m_eof = true;
    if (m_openOn) {
        m_openOn->unregisterDataSet(this);
        m_openOn = nullptr;
    }
    emit closed();
}

void Query::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void Query::checkActive() const
{
    if (!m_active)
        throw EDatabaseError(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(describe()));
}

void Query::moveTo(int row, bool eof, bool bof)
{
    // Has to run before m_row changes, since Post() writes the buffer to the row m_row names.
    if (m_editing)
        Post();
    m_row = row;
    m_eof = eof;
    m_bof = bof;
    emit scrolled();
}

void Query::First()
{
    checkActive();
    moveTo(m_rows.isEmpty() ? -1 : 0, m_rows.isEmpty(), true);
}

void Query::Next()
{
    checkActive();
    if (m_rows.isEmpty() || m_eof) {
        m_eof = true;
        return;
    }
    // On the last row only Eof changes. With three rows m_row goes 0, 1, 2, and the third call
    // leaves it at 2 with Eof set, so a loop until Eof visits each row once.
    if (m_row >= m_rows.size() - 1)
        moveTo(m_row, true, false);
    else
        moveTo(m_row + 1, false, false);
}

void Query::Prior()
{
    checkActive();
    if (m_rows.isEmpty() || m_bof) {
        m_bof = true;
        return;
    }
    // The mirror of Next(): on the first row the cursor stays and Bof is set.
    if (m_row <= 0)
        moveTo(0, false, true);
    else
        moveTo(m_row - 1, false, false);
}

void Query::Last()
{
    checkActive();
    // Eof is set at once, although the cursor stands on a valid row.
    moveTo(m_rows.isEmpty() ? -1 : int(m_rows.size()) - 1, true, m_rows.isEmpty());
}

void Query::MoveBy(int distance)
{
    // Stops early at either end. On a closed query both ends are reported, so nothing moves and
    // nothing throws.
    for (; distance > 0 && !Eof(); --distance)
        Next();
    for (; distance < 0 && !Bof(); ++distance)
        Prior();
}

bool Query::Eof() const
{
    return !m_active || m_eof;
}

bool Query::Bof() const
{
    return !m_active || m_bof;
}

bool Query::IsEmpty() const
{
    return !m_active || m_rows.isEmpty();
}

int Query::RecordCount() const
{
    checkActive();
    return int(m_rows.size());
}

int Query::RecNo() const
{
    checkActive();
    // Counts from 1; an empty result gives 0.
    return m_row + 1;
}

void Query::setRecNo(int recNo)
{
    checkActive();
    if (m_rows.isEmpty())
        return;
    // Out-of-range numbers go to the nearest row: of five rows, 0 selects the first and 9 the
    // last. std::clamp needs a bound of at least 1, which the empty check guarantees.
    const int row = std::clamp(recNo, 1, int(m_rows.size())) - 1;
    moveTo(row, false, false);
}

Field &Query::Fields(int index)
{
    checkActive();
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("%1: Field index %2 out of range").arg(describe()).arg(index));
    return *m_fields[size_t(index)];
}

Field *Query::FindField(const QString &name)
{
    // Field objects outlive Close(), but they are not handed out while the query is closed.
    if (!m_active)
        return nullptr;
    for (auto &f : m_fields) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field &Query::FieldByName(const QString &name)
{
    checkActive();
    if (Field *f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(describe(), name));
}

void Query::declareField(const QString &name, FieldType type, const QString &displayLabel)
{
    // Declaring a name again replaces its type and label. Declarations take effect at the next
    // Open().
    for (DeclaredField &decl : m_declared) {
        if (decl.name.compare(name, Qt::CaseInsensitive) == 0) {
            decl.type = type;
            decl.displayLabel = displayLabel;
            return;
        }
    }
    m_declared.append({name, type, displayLabel});
}

void Query::clearDeclaredFields()
{
    m_declared.clear();
}

QVariant Query::cell(int row, int column) const
{
    checkActive();
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= FieldCount())
        return {};
    // While a row is being edited, reads of it show the buffer, so fields see their own unposted
    // changes.
    if (m_editing && row == m_row)
        return m_editBuffer.at(column);
    return m_rows.at(row).at(column);
}

QVariant Query::currentValue(int column) const
{
    checkActive();
    if (m_row < 0)
        return {};
    return cell(m_row, column);
}

DataSetState Query::State() const
{
    if (!m_active)
        return DataSetState::Inactive;
    return m_editing ? DataSetState::Edit : DataSetState::Browse;
}

void Query::Edit()
{
    checkActive();
    if (m_editing)
        return;
    if (!m_cachedUpdates)
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(describe()));
    if (m_row < 0)
        throw EDatabaseError(QStringLiteral("%1: Cannot edit an empty dataset").arg(describe()));
    // Changes go to a copy of the row, so Cancel() only has to discard it.
    m_editBuffer = m_rows.at(m_row);
    m_editing = true;
}

void Query::setCurrentValue(int column, const QVariant &value)
{
    checkActive();
    if (!m_editing)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit mode").arg(describe()));
    // The value is stored as given; Field::setAsVariant() converts it beforehand.
    m_editBuffer[column] = value;
}

void Query::Post()
{
    if (!m_editing)
        return;
    m_rows[m_row] = m_editBuffer;
    // Cleared before the signal, so a slot that moves the cursor does not post a second time.
    m_editing = false;
    m_updatesPending = true;
    emit rowChanged(m_row);
}

void Query::Cancel()
{
    m_editing = false;
    m_editBuffer.clear();
}

void Query::setCell(int row, int column, const QVariant &value)
{
    checkActive();
    if (!m_cachedUpdates)
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(describe()));
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= FieldCount())
        throw EDatabaseError(QStringLiteral("%1: Row or field out of range").arg(describe()));
    // Conversion comes first, so a value that cannot be converted throws without changing a row or
    // ending an edit.
    const QVariant converted = m_fields[size_t(column)]->convert(value);
    if (m_editing) {
        // For the row being edited, the value joins the buffer and the whole edit is posted. An
        // edit on a different row is posted first, before the cell is written.
        if (row == m_row) {
            m_editBuffer[column] = converted;
            Post();
            return;
        }
        Post();
    }
    m_rows[row][column] = converted;
    m_updatesPending = true;
    emit rowChanged(row);
}

void Query::CancelUpdates()
{
    if (!m_active)
        return;
    m_editing = false;
    // Edits never add or remove rows, so the cursor remains valid after the fetched rows are
    // restored.
    m_rows = m_fetched;
    m_updatesPending = false;
    // Minus one names no single row, since any of them may have changed.
    emit rowChanged(-1);
}

} // namespace db
