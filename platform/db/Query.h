#pragma once
// A statement with named parameters on a connection found by alias, and its result rows.

#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Strings.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

class Database;

/// State of a query's current row.
enum class DataSetState { Inactive, Browse, Edit };

/// A query on the connection named by DatabaseName. SQL holds the statement as lines (sent joined by
/// line breaks, so "--" comments and anchor lines keep their meaning); changing it closes the query
/// and rebuilds the parameter list (values of parameters that keep their name are kept).
/// Open() fetches every row of the result; ExecSQL() runs a statement that returns none.
/// With CachedUpdates on, rows can be edited and posted locally; nothing is written to the database.
class Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    QString DatabaseName() const { return m_databaseName; }
    /// Names the connection's alias (case-insensitive); closes the query.
    void setDatabaseName(const QString &alias);
    /// The connection with this query's alias. Throws EDatabaseError when there is none.
    Database &database() const;

    Strings &SQL() { return m_sql; }
    const Strings &SQL() const { return m_sql; }

    // Parameters, in order of first appearance in the statement.
    int ParamCount() const { return int(m_params.size()); }
    Param &Params(int index);
    /// The parameter of that name (case-insensitive). Throws EDatabaseError when there is none.
    Param &ParamByName(const QString &name);
    Param *FindParam(const QString &name);

    /// Runs the statement and keeps its rows; the cursor goes to the first row.
    void Open();
    /// Runs a statement that returns no rows (DML, anonymous blocks, SET ROLE ...).
    void ExecSQL();
    /// Drops the rows, the fields and any cached changes.
    void Close();
    bool Active() const { return m_active; }
    void setActive(bool active);
    /// Rows touched by the last ExecSQL.
    qint64 RowsAffected() const { return m_rowsAffected; }

    // Navigation. RecNo counts from 1 (0 when there are no rows).
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;
    void setRecNo(int recNo);

    // Fields of the open result.
    int FieldCount() const { return m_active ? int(m_fields.size()) : 0; }
    Field &Fields(int index);
    /// The field of that name (case-insensitive). Throws EDatabaseError when there is none.
    Field &FieldByName(const QString &name);
    Field *FindField(const QString &name);

    /// Declares the type (and caption) of a field ahead of opening, as design-time fields do; it
    /// overrides the type inferred from the result. Opening fails when a declared field is missing
    /// from the result.
    void declareField(const QString &name, FieldType type, const QString &displayLabel = {});
    void clearDeclaredFields();

    /// Value of a cell without moving the cursor (the current edit buffer for the current row).
    QVariant cell(int row, int column) const;

    // Cached updates.
    bool CachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on) { m_cachedUpdates = on; }
    DataSetState State() const;
    /// Starts editing the current row. Requires CachedUpdates and an open query with a current row.
    void Edit();
    /// Keeps the edited values in the local cache.
    void Post();
    /// Drops the edits of the current row.
    void Cancel();
    /// Writes one cell into the local cache (Edit + set + Post on that row, cursor unchanged).
    void setCell(int row, int column, const QVariant &value);
    /// Restores every row to the values fetched from the database.
    void CancelUpdates();
    bool UpdatesPending() const { return m_updatesPending; }

signals:
    void opened();
    void closed();
    /// The current row changed.
    void scrolled();
    /// A row's values changed in the cache (-1: every row).
    void rowChanged(int row);

private:
    friend class Field;
    void sqlChanged();
    DriverParams boundParams() const;
    void checkActive() const;
    QVariant currentValue(int column) const;
    void setCurrentValue(int column, const QVariant &value);
    void moveTo(int row, bool eof, bool bof);
    QString describe() const;

    QString m_databaseName;
    Strings m_sql;
    std::vector<std::unique_ptr<Param>> m_params;
    struct DeclaredField
    {
        QString name;
        FieldType type;
        QString displayLabel;
    };
    QList<DeclaredField> m_declared;
    std::vector<std::unique_ptr<Field>> m_fields;
    QList<QVariantList> m_rows;
    QList<QVariantList> m_fetched;
    QVariantList m_editBuffer;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_active = false;
    bool m_editing = false;
    bool m_cachedUpdates = false;
    bool m_updatesPending = false;
    qint64 m_rowsAffected = 0;
    Database *m_openOn = nullptr;
};

/// Parameter names of a statement in order of first appearance (case-insensitive duplicates
/// dropped), skipping string literals, quoted identifiers, comments and ":=".
QStringList parseParamNames(const QString &sql);

} // namespace db
