#pragma once
// A test seam of the stand-in: counts the statements that hold a given text and can make one of
// them fail as the database would.

#include "suitedb/Error.h"

#include <QList>
#include <QString>
#include <memory>

namespace suitedb {

/// While it lives, every statement a session of this process runs whose text contains `text`
/// (case-sensitive) is counted; the `failAt`-th of them (1-based; 0 for none) raises `error`
/// instead of running. Watches may overlap; each counts on its own.
class StatementWatch
{
public:
    explicit StatementWatch(
        const QString &text, int failAt = 0,
        const Error &error = Error(3113, QStringLiteral("end-of-file on communication channel")));
    ~StatementWatch();
    StatementWatch(const StatementWatch &) = delete;
    StatementWatch &operator=(const StatementWatch &) = delete;

    /// Statements counted so far, the failed one included.
    int count() const;
    /// Makes the `n`-th counted statement fail (0: none); counting goes on from where it is.
    void failAt(int n);

    /// Called by sessions before a statement runs; throws the watch's error when it is due.
    static void notify(const QString &statementText);

private:
    struct Private;
    static QList<std::shared_ptr<Private>> &registry();
    std::shared_ptr<Private> d;
};

} // namespace suitedb
