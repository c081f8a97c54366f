/*
 * Keeps a process-wide list of live watches and, for a statement text given to notify, counts it
 * on the watches it matches and throws the error of one that is due. A watch joins the list when
 * built and leaves it when destroyed; one mutex guards the list and the counters.
 */
#include "suitedb/StatementWatch.h"

#include <QList>
#include <QMutex>
#include <optional>

namespace suitedb {

struct StatementWatch::Private
{
    QString text;
    int failAt = 0;
    int count = 0;
    Error error;
    Private(const QString &t, int n, const Error &e) : text(t), failAt(n), error(e) {}
};

namespace {

QMutex g_watchMutex;

} // namespace

QList<std::shared_ptr<StatementWatch::Private>> &StatementWatch::registry()
{
    static QList<std::shared_ptr<Private>> list;
    return list;
}

StatementWatch::StatementWatch(const QString &text, int failAt, const Error &error)
    : d(std::make_shared<Private>(text, failAt, error))
{
    QMutexLocker lock(&g_watchMutex);
    registry().append(d);
}

StatementWatch::~StatementWatch()
{
    QMutexLocker lock(&g_watchMutex);
    registry().removeOne(d);
}

int StatementWatch::count() const
{
    QMutexLocker lock(&g_watchMutex);
    return d->count;
}

void StatementWatch::failAt(int n)
{
    QMutexLocker lock(&g_watchMutex);
    d->failAt = n;
}

void StatementWatch::notify(const QString &statementText)
{
    std::optional<Error> due;
    {
        QMutexLocker lock(&g_watchMutex);
        for (const auto &w : std::as_const(registry())) {
            if (w->text.isEmpty() || !statementText.contains(w->text))
                continue;
            ++w->count;
            // Counting goes on after a watch is due, so overlapping watches stay right; the
            // earliest registered one supplies the error.
            if (w->failAt > 0 && w->count == w->failAt && !due)
                due = w->error;
        }
    }
    if (due)
        throw *due;
}

} // namespace suitedb
