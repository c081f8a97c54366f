#pragma once
// Demo data for a suite database.

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace suitedb {

class Database;

/// Fills a freshly created database with demo data covering the two years that end on `until`
/// (today when invalid): no movement is dated after it. scale is "small", "medium" or "large";
/// the same seed and day give the same data. Throws Error for an unknown scale.
void loadDemoData(Database &db, const QString &scale, quint32 seed, const QDate &until = QDate());
/// Throws the Error loadDemoData gives for a scale it does not know; nothing else.
void checkDemoScale(const QString &scale);

} // namespace suitedb
