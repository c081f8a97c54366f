#pragma once
// Value types shared by the suite database's public classes.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace suitedb {

/// The declared kind of a result column.
enum class ColumnType { Number, Text, Date, Blob, Unknown };

/// One result column: its name as the database names it, and its kind.
struct Column
{
    QString name;
    ColumnType type = ColumnType::Unknown;
};

/// The outcome of one statement: columns and rows for a query, rowsAffected for DML.
/// Values are null QVariants for NULL, qint64 or double for numbers, QString for text,
/// QDateTime for DATE columns and QByteArray for BLOBs.
struct Result
{
    QList<Column> columns;
    QList<QVariantList> rows;
    qint64 rowsAffected = 0;
};

/// Bound parameters by name (without the colon). Dates as QDate/QDateTime; QString, qint64/int,
/// double, QByteArray, or a null QVariant. An empty string binds as NULL, as in Oracle.
using Params = QList<QPair<QString, QVariant>>;

} // namespace suitedb
