#pragma once
// Demo data for a suite database.

#include <QString>
#include <QtGlobal>

namespace suitedb {

class Database;

/// Fills a freshly created database with demo data. scale is "small", "medium" or "large";
/// the same seed gives the same data. Throws Error for an unknown scale.
void loadDemoData(Database& db, const QString& scale, quint32 seed);
/// Throws the Error loadDemoData gives for a scale it does not know; nothing else.
void checkDemoScale(const QString& scale);

} // namespace suitedb
