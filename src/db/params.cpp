// getParamValue, SetParamValue, DelByRNo, paramReadSQL, paramUpdateSQL, paramInsertSQL,
// delByRNoSQL: parameters and deletion by record number.
#include "params.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "sqlvalues.h"

QString paramReadSQL(const QString &paramID)
{
    QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM");
    if (app().DatabaseKind != QLatin1String("PG_SQL"))
        sql += QStringLiteral(" WHERE ParamID = ") + QuotText(paramID);
    else
        sql += QStringLiteral(" WHERE upper(ParamID) = ") + QuotText(paramID.toUpper());
    return sql;
}

QString paramUpdateSQL(const db::Connection &connection, const QString &paramID,
                       const QString &value)
{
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

QString delByRNoSQL(const QString &tableName, qint64 rno)
{
    return QStringLiteral("DELETE FROM ") + tableName + QStringLiteral(" WHERE RNo = ") +
           QString::number(rno);
}

bool getParamValue(const QString &paramID, QString &value)
{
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
    if (!q.next())
        return false;
    value = q.value(QStringLiteral("ParamValue")).toString();
    return !value.isEmpty();
}

bool SetParamValue(const QString &paramID, const QString &value)
{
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
    if (DelByRNo(tableName, rno, err))
        return true;
    if (err.isSet())
        WriteErrLog(QStringLiteral("DelByRNo"), err);
    return false;
}

bool DelByRNo(const QString &tableName, qint64 rno, ErrInfo &err)
{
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
    return rows == 1;
}
