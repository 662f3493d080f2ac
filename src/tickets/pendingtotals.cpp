// PendingTotals: the constructor starts the worker, run opens its connection
// and reads, start hands it the statement, wait takes its answer,
// setWorkerEnabled.
#include "pendingtotals.h"

namespace {

bool g_workerEnabled = true;

} // namespace

PendingTotals::PendingTotals(db::Connection *connection) : m_connection(connection)
{
    if (m_connection && g_workerEnabled)
        m_worker = std::thread(&PendingTotals::run, this, m_connection->parameters());
}

PendingTotals::~PendingTotals()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void PendingTotals::setWorkerEnabled(bool enabled)
{
    g_workerEnabled = enabled;
}

void PendingTotals::start(const QString &where, bool hasStock)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            return;
        m_sql = batchTotalsSQL(where, hasStock);
        m_started = true;
    }
    m_changed.notify_all();
}

void PendingTotals::run(db::Connection::Parameters parameters)
{
    Answer answer;
    ErrInfo err;
    std::unique_ptr<db::Connection> own = db::Connection::open(parameters, &err);
    QString sql;
    {
        std::unique_lock lock(m_mutex);
        if (own)
            m_changed.wait(lock, [this] { return m_started || m_stopping; });
        sql = m_sql;
    }
    if (own && !sql.isEmpty()) {
        answer.opened = true;
        answer.read = readBatchTotals(*own, sql, answer.totals, &answer.error);
        // The connection may have been idle for as long as the person took
        // over the conditions, and a server may drop idle sessions: once more
        // on a fresh one before the failure counts.
        if (!answer.read) {
            own.reset();
            own = db::Connection::open(parameters, &err);
            if (own) {
                answer.error = ErrInfo();
                answer.read = readBatchTotals(*own, sql, answer.totals, &answer.error);
            }
        }
    }
    own.reset(); // closed in the thread that opened it
    {
        std::lock_guard lock(m_mutex);
        m_answer = answer;
    }
    m_changed.notify_all();
}

bool PendingTotals::wait(BatchTotals &totals, ErrInfo &err)
{
    if (!m_connection) {
        err = db::notConnected();
        return false;
    }
    if (!m_started) {
        err = ErrInfo{-1, QStringLiteral("no statement for the totals")};
        return false;
    }
    Answer answer;
    if (m_worker.joinable()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_answer.has_value(); });
        answer = *m_answer;
    }
    if (!answer.opened)
        return readBatchTotals(*m_connection, m_sql, totals, &err);
    if (!answer.read) {
        err = answer.error;
        return false;
    }
    totals = answer.totals;
    return true;
}
