#pragma once
// Reads a workbook back through tests/support/read_xlsx.py (openpyxl under Debian's python3).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <QVector>
#include <ostream>
#include <stdexcept>

/// Shows a QVariant in test failures by its type and text.
inline void PrintTo(const QVariant &value, std::ostream *os)
{
    *os << value.typeName() << "(" << value.toString().toStdString() << ")";
}

namespace testsupport {

/// One cell as openpyxl reads it: type "n" number, "s" text, "d" date (value as ISO text). A
/// formula cell has the type and value stored with it and its formula ("=SUM(B2:B9)").
struct XlsxCell
{
    QString type;
    QVariant value;
    QString format;
    QString formula;
    bool bold = false;
};

struct XlsxSheet
{
    QString name;
    QMap<QPair<int, int>, XlsxCell> cells; // by (row, column), 0-based
    QMap<int, double> widths;
    /// Top-left cell of the part that scrolls ("B9"); empty when nothing is frozen.
    QString freeze;

    const XlsxCell *cell(int row, int column) const
    {
        auto it = cells.constFind({row, column});
        return it == cells.cend() ? nullptr : &it.value();
    }
    int rowCount() const
    {
        int rows = 0;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            rows = std::max(rows, it.key().first + 1);
        return rows;
    }
};

inline void PrintTo(const XlsxCell &cell, std::ostream *os)
{
    *os << cell.type.toStdString() << ":" << cell.value.toString().toStdString() << ":"
        << cell.format.toStdString();
}

/// The sheets of the workbook at `path`, in order. Throws when the workbook does not load.
inline QVector<XlsxSheet> readXlsx(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(RFC_READ_XLSX_SCRIPT), path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        throw std::runtime_error(("read_xlsx.py failed: " + python.readAllStandardError()).toStdString());
    const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    QVector<XlsxSheet> sheets;
    for (const QJsonValue &s : root.value(QStringLiteral("sheets")).toArray()) {
        XlsxSheet sheet;
        sheet.name = s[QStringLiteral("name")].toString();
        sheet.freeze = s[QStringLiteral("freeze")].toString();
        for (const QJsonValue &c : s[QStringLiteral("cells")].toArray()) {
            const QJsonArray a = c.toArray();
            sheet.cells.insert(
                {a[0].toInt(), a[1].toInt()},
                XlsxCell{a[2].toString(), a[3].toVariant(), a[4].toString(), a[5].toString(), a[6].toBool()});
        }
        const QJsonObject widths = s[QStringLiteral("widths")].toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it)
            sheet.widths.insert(it.key().toInt(), it.value().toDouble());
        sheets.append(sheet);
    }
    return sheets;
}

} // namespace testsupport
