// PendingTotals: the list's totals read in a worker thread while the list loads.
#pragma once

#include "tickets/batchservice.h"

#include <QFuture>
#include <QString>

namespace db {
class Connection;
}

// The totals statement needs nothing from the list, so it runs in a worker
// thread on a connection of its own (opened from the ticket connection's
// parameters, used and closed in that thread) while this thread reads the
// list. The worker touches nothing but its connection and its answer; no
// session state is shared with the ticket connection.
class PendingTotals
{
public:
    // Starts the worker; connection is the ticket connection, or null.
    PendingTotals(db::Connection *connection, const QString &where, bool hasStock);
    // Waits for a worker still running, so its connection closes first.
    ~PendingTotals();
    PendingTotals(const PendingTotals &) = delete;
    PendingTotals &operator=(const PendingTotals &) = delete;

    // Blocks until the totals are read, handling no events (nothing may
    // happen on the screen in between). When the worker could not open a
    // connection of its own, the totals are read here on the ticket
    // connection instead, as they were before the list. False with err when
    // the statement failed.
    bool wait(BatchTotals &totals, ErrInfo &err);

    // With the worker off, wait() reads the totals on the ticket connection
    // after the list, one statement after the other; for measuring the gain
    // and the path taken when no second connection opens.
    static void setWorkerEnabled(bool enabled);

    struct Answer
    {
        bool opened = false; // the worker had a connection of its own
        bool read = false;
        BatchTotals totals;
        ErrInfo error;
    };

private:
    db::Connection *m_connection = nullptr;
    QString m_sql;
    QFuture<Answer> m_future;
};
