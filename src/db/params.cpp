// getParamValue, SetParamValue, ParamPrefetch, DelByRNo, paramReadSQL, paramPrefetchSQL,
// paramUpdateSQL, paramInsertSQL, delByRNoSQL: parameters and deletion by record number.
#include "params.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "sqlvalues.h"

#include <QSqlQuery>

namespace {

// This is the innermost live ParamPrefetch on this thread. Each one keeps the one it replaced in
// m_outer, so the instances form a stack that destructors unwind in reverse order.
thread_local ParamPrefetch *t_prefetch = nullptr;

// Other kinds compare the id as given. PG_SQL upper-cases both sides, so 'Tax' matches a stored
// 'TAX' or 'tax'.
QString paramWhere(const QString &paramID)
{
    if (app().DatabaseKind != QLatin1String("PG_SQL"))
        return QStringLiteral(" WHERE ParamID = ") + QuotText(paramID);
    return QStringLiteral(" WHERE upper(ParamID) = ") + QuotText(paramID.toUpper());
}

} // namespace

QString paramReadSQL(const QString &paramID)
{
    return QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM") + paramWhere(paramID);
}

// Each SELECT labels its rows with the id as asked, not as stored, so the constructor can match
// rows back to the listed ids.
QString paramPrefetchSQL(const QStringList &paramIDs)
{
    QStringList parts;
    parts.reserve(paramIDs.size());
    for (const QString &id : paramIDs) {
        parts << QStringLiteral("SELECT ") + QuotText(id) +
                     QStringLiteral(" AS ParamKey, ParamValue FROM xxPARAM") + paramWhere(id);
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

QString paramUpdateSQL(const db::Connection &connection, const QString &paramID,
                       const QString &value)
{
    // Literals and the time expression come from the given connection's dialect, not from the
    // app's DatabaseKind.
    return QStringLiteral("Update xxPARAM ") + QStringLiteral(" Set ParamValue = ") +
           QuotText(value, connection) + QStringLiteral(" , UpdDate = ") +
           connection.dialect().now() + QStringLiteral(" WHERE ParamID = ") +
           QuotText(paramID, connection);
}

QString paramInsertSQL(const db::Connection &connection, const QString &paramID,
                       const QString &value)
{
    return QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) ") +
           QStringLiteral(" VALUES ( ") + QuotText(paramID, connection) + QStringLiteral(" , ") +
           QuotText(value, connection) + QStringLiteral(" , ") + connection.dialect().now() +
           QStringLiteral(")");
}

// rno is written as a decimal integer, so table T with 42 gives "DELETE FROM T WHERE RNo = 42".
QString delByRNoSQL(const QString &tableName, qint64 rno)
{
    return QStringLiteral("DELETE FROM ") + tableName + QStringLiteral(" WHERE RNo = ") +
           QString::number(rno);
}

// The object becomes the innermost prefetch before anything can fail, so the destructor's restore
// always matches. With no connection, no ids or a failed statement, m_values stays empty, and
// every lookup falls through to outer prefetches or the server.
ParamPrefetch::ParamPrefetch(const QStringList &paramIDs) : m_outer(t_prefetch)
{
    t_prefetch = this;
    db::Connection *conn = app().MainConnection.get();
    if (!conn || paramIDs.isEmpty())
        return;
    QSqlQuery q;
    ErrInfo err;
    if (!conn->select(paramPrefetchSQL(paramIDs), q, &err)) {
        WriteErrLogQuiet(QStringLiteral("getParamValue"), err);
        return;
    }
    // Ids are entered only after the statement succeeded. Each is marked as having no row until a
    // row for it is found.
    for (const QString &id : paramIDs)
        m_values.insert(id, std::nullopt);
    // The first row of an id is its answer, as getParamValue takes the first.
    while (q.next()) {
        const auto it = m_values.find(q.value(0).toString());
        // Rows whose key is not listed are ignored, and later rows for an id that already has its
        // answer are skipped.
        if (it != m_values.end() && !it->has_value())
            *it = q.value(1).toString();
    }
}

ParamPrefetch::~ParamPrefetch()
{
    t_prefetch = m_outer;
}

const std::optional<QString> *ParamPrefetch::answer(const QString &paramID) const
{
    const auto it = m_values.constFind(paramID);
    if (it != m_values.cend())
        return &*it;
    // A miss here asks each outer prefetch in turn.
    return m_outer ? m_outer->answer(paramID) : nullptr;
}

// The id is removed at every level; otherwise an outer prefetch would still answer the old value.
void ParamPrefetch::forget(const QString &paramID)
{
    m_values.remove(paramID);
    if (m_outer)
        m_outer->forget(paramID);
}

bool getParamValue(const QString &paramID, QString &value)
{
    // A prefetched answer never touches the connection. A missing row gives false and leaves value
    // unchanged; an empty value gives false after value has been overwritten.
    if (const std::optional<QString> *answer = t_prefetch ? t_prefetch->answer(paramID) : nullptr) {
        if (!*answer)
            return false;
        value = **answer;
        return !value.isEmpty();
    }
    const QString sql = paramReadSQL(paramID);
    db::Connection *conn = app().MainConnection.get();
    if (!conn) {
        WriteErrLogQuiet(QStringLiteral("getParamValue"), db::notConnected());
        return false;
    }
    QSqlQuery q;
    ErrInfo err;
    if (!conn->select(sql, q, &err)) {
        WriteErrLogQuiet(QStringLiteral("getParamValue"), err);
        return false;
    }
    // Only the first row counts, the same row the prefetch keeps.
    if (!q.next())
        return false;
    value = q.value(QStringLiteral("ParamValue")).toString();
    return !value.isEmpty();
}

bool SetParamValue(const QString &paramID, const QString &value)
{
    // Whatever the write does, the parameter is read from the server again.
    if (t_prefetch)
        t_prefetch->forget(paramID);
    db::Connection *conn = app().MainConnection.get();
    if (!conn) {
        WriteErrLog(QStringLiteral("SetParamValue"), db::notConnected());
        return false;
    }
    int rows = 0;
    ErrInfo err;
    if (!conn->execute(paramUpdateSQL(*conn, paramID, value), &rows, &err)) {
        WriteErrLog(QStringLiteral("SetParamValue"), err);
        return false;
    }
    // An update that changed no row means the parameter does not exist yet, so it is inserted. A
    // failed update returns before the insert.
    if (rows > 0)
        return true;

    if (!conn->execute(paramInsertSQL(*conn, paramID, value), &rows, &err)) {
        WriteErrLog(QStringLiteral("SetParamValue"), err);
        return false;
    }
    return rows > 0;
}

bool DelByRNo(const QString &tableName, qint64 rno)
{
    ErrInfo err;
    // A rno below 1, or a count other than one row, fails with err clear, so no box is shown.
    if (DelByRNo(tableName, rno, err))
        return true;
    if (err.isSet())
        WriteErrLog(QStringLiteral("DelByRNo"), err);
    return false;
}

bool DelByRNo(const QString &tableName, qint64 rno, ErrInfo &err)
{
    // err is cleared first, so a stale error can never be trapped by the caller.
    err = {};
    if (rno < 1)
        return false;
    db::Connection *conn = app().MainConnection.get();
    if (!conn) {
        err = db::notConnected();
        return false;
    }
    return DelByRNo(*conn, tableName, rno, err);
}

bool DelByRNo(db::Connection &connection, const QString &tableName, qint64 rno, ErrInfo &err)
{
    err = {};
    if (rno < 1)
        return false;
    int rows = 0;
    if (!connection.execute(delByRNoSQL(tableName, rno), &rows, &err))
        return false;
    // Zero rows, or more than one, return false with err clear.
    return rows == 1;
}
