#pragma once
// Reads a saved workbook back whole: every part inflates with its checksum, every sheet is complete.

#include <QString>
#include <vector>

namespace xlsx {

/// What a sheet part must hold: its rows with cells and its cells, and its closing tag.
struct PartExpectation
{
    QString name;
    qint64 rows = 0;
    qint64 cells = 0;
};

/// Throws XlsxError naming the part when `path` is not a readable package, a part does not
/// inflate whole, or a sheet part lacks rows, cells or its end.
void checkPackage(const QString &path, const std::vector<PartExpectation> &sheets);

} // namespace xlsx
