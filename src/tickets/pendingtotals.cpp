// PendingTotals: the constructor starts the worker, wait takes its answer,
// setWorkerEnabled.
#include "pendingtotals.h"

#include "platform/dbconnection.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

bool g_workerEnabled = true;

PendingTotals::Answer readOnOwnConnection(const db::Connection::Parameters &parameters,
                                          const QString &sql)
{
    PendingTotals::Answer answer;
    ErrInfo err;
    std::unique_ptr<db::Connection> own = db::Connection::open(parameters, &err);
    if (!own)
        return answer;
    answer.opened = true;
    answer.read = readBatchTotals(*own, sql, answer.totals, &answer.error);
    return answer;
}

} // namespace

PendingTotals::PendingTotals(db::Connection *connection, const QString &where, bool hasStock)
    : m_connection(connection), m_sql(batchTotalsSQL(where, hasStock))
{
    if (m_connection && g_workerEnabled)
        m_future = QtConcurrent::run(readOnOwnConnection, m_connection->parameters(), m_sql);
}

void PendingTotals::setWorkerEnabled(bool enabled)
{
    g_workerEnabled = enabled;
}

PendingTotals::~PendingTotals()
{
    m_future.waitForFinished();
}

bool PendingTotals::wait(BatchTotals &totals, ErrInfo &err)
{
    if (!m_connection) {
        err = db::notConnected();
        return false;
    }
    const Answer answer = m_future.isValid() ? m_future.result() : Answer();
    if (!answer.opened)
        return readBatchTotals(*m_connection, m_sql, totals, &err);
    if (!answer.read) {
        err = answer.error;
        return false;
    }
    totals = answer.totals;
    return true;
}
