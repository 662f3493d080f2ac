// getParamValue, SetParamValue, DelByRNo: parameters and deletion by record number.
#include "params.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "sqlvalues.h"

namespace {

const ErrInfo notConnected{91, QStringLiteral("資料庫尚未連線")};

} // namespace

bool getParamValue(const QString &paramID, QString &value)
{
    AppContext &c = app();
    c.CurSQL = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM");
    if (c.DatabaseKind != QLatin1String("PG_SQL"))
        c.CurSQL += QStringLiteral(" WHERE ParamID = ") + QuotText(paramID);
    else
        c.CurSQL += QStringLiteral(" WHERE upper(ParamID) = ") + QuotText(paramID.toUpper());

    if (!c.MainConnection) {
        WriteErrLogQuiet(QStringLiteral("getParamValue"), notConnected);
        return false;
    }
    QSqlQuery q;
    ErrInfo err;
    if (!c.MainConnection->select(c.CurSQL, q, &err)) {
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
    AppContext &c = app();
    if (!c.MainConnection) {
        WriteErrLog(QStringLiteral("SetParamValue"), notConnected);
        return false;
    }
    c.CurSQL = QStringLiteral("Update xxPARAM ") + QStringLiteral(" Set ParamValue = ") +
               QuotText(value) + QStringLiteral(" , UpdDate = ") + c.NowSQL +
               QStringLiteral(" WHERE ParamID = ") + QuotText(paramID);
    int rows = 0;
    ErrInfo err;
    if (!c.MainConnection->execute(c.CurSQL, &rows, &err)) {
        WriteErrLog(QStringLiteral("SetParamValue"), err);
        return false;
    }
    if (rows > 0)
        return true;

    c.CurSQL = QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) ") +
               QStringLiteral(" VALUES ( ") + QuotText(paramID) + QStringLiteral(" , ") +
               QuotText(value) + QStringLiteral(" , ") + c.NowSQL + QStringLiteral(")");
    if (!c.MainConnection->execute(c.CurSQL, &rows, &err)) {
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
    AppContext &c = app();
    if (!c.MainConnection) {
        err = notConnected;
        return false;
    }
    c.CurSQL = QStringLiteral("DELETE FROM ") + tableName + QStringLiteral(" WHERE RNo = ") +
               QString::number(rno);
    int rows = 0;
    if (!c.MainConnection->execute(c.CurSQL, &rows, &err))
        return false;
    return rows == 1;
}
