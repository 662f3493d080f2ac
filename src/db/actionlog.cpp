// WriteAPLog, buildAPLogSQL: rows of the action log table xxAPLOG.
#include "actionlog.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "sqlvalues.h"

QString buildAPLogSQL(const QString &progID, const QString &actionID, const QString &logMsg,
                      const QString *remark)
{
    const AppContext &c = app();
    QString sql = QStringLiteral("INSERT INTO xxAPLOG ( ") + QStringLiteral(" UserID, ") +
                  QStringLiteral(" LoginWS, ") + QStringLiteral(" ProgID, ") +
                  QStringLiteral(" ActionID, ") + QStringLiteral(" LogMsg, ");
    if (remark)
        sql += QStringLiteral(" Remark, ");
    sql += QStringLiteral(" FileDate ") + QStringLiteral(" ) VALUES ( ") + QuotText(c.UserID) +
           QStringLiteral(", ") + QuotText(c.LoginWS) + QStringLiteral(", ") + QuotText(progID) +
           QStringLiteral(", ") + QuotText(actionID) + QStringLiteral(", ") + QuotText(logMsg) +
           QStringLiteral(", ");
    if (remark)
        sql += QuotText(*remark) + QStringLiteral(", ");
    sql += c.NowSQL + QStringLiteral(") ");
    return sql;
}

namespace {

void runAPLog(const QString &sql)
{
    AppContext &c = app();
    ErrInfo err;
    if (!c.MainConnection)
        err = {91, QStringLiteral("資料庫尚未連線")};
    // The connection has already waited out other workstations' locks; a
    // row it still cannot write is kept in the error record, not lost.
    if (!c.MainConnection || !c.MainConnection->execute(sql, nullptr, &err)) {
        err.description += QStringLiteral("\r\n     ") + sql.trimmed();
        WriteErrLogQuiet(QStringLiteral("WriteAPLog"), err);
    }
}

} // namespace

void WriteAPLog(const QString &progID, const QString &actionID, const QString &logMsg)
{
    runAPLog(buildAPLogSQL(progID, actionID, logMsg, nullptr));
}

void WriteAPLog(const QString &progID, const QString &actionID, const QString &logMsg,
                const QString &remark)
{
    runAPLog(buildAPLogSQL(progID, actionID, logMsg, &remark));
}
