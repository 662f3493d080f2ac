// PendingTotals: the list's totals read in a worker thread while the list loads.
#pragma once

#include "platform/dbconnection.h"
#include "tickets/batchservice.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The totals statement needs nothing from the list, so it runs in a worker
// thread on a connection of its own (opened from the ticket connection's
// parameters, used and closed in that thread) while this thread reads the
// list. The connection is opened as soon as the worker is made, so a screen
// can make it before asking for the conditions and the opening costs the
// person nothing. The worker touches nothing but its connection and its
// answer; no session state is shared with the ticket connection.
class PendingTotals
{
public:
    // Starts the worker and its connection; connection is the ticket
    // connection, or null.
    explicit PendingTotals(db::Connection *connection);
    // Stops a worker not yet given a statement, or waits for the one running,
    // so its connection closes first.
    ~PendingTotals();
    PendingTotals(const PendingTotals &) = delete;
    PendingTotals &operator=(const PendingTotals &) = delete;

    // Gives the worker the statement of these conditions; once only.
    void start(const QString &where, bool hasStock);

    // Blocks until the totals of the statement started are read, handling no events (nothing may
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
    void run(db::Connection::Parameters parameters);

    db::Connection *m_connection = nullptr;
    QString m_sql;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false; // the statement is given
    bool m_stopping = false;
    std::optional<Answer> m_answer;
    std::thread m_worker; // last: it starts once the rest is set up
};
