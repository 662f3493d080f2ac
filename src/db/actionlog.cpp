// WriteAPLog, buildAPLogSQL: rows of the action log table xxAPLOG.
#include "actionlog.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "sqlvalues.h"

#include <functional>

namespace {

// Only quot and now differ between the two builders. The column list and the VALUES list must stay
// in step: Remark appears in both only when remark is non-null, and FileDate always comes last,
// taking the time expression unquoted.
QString apLogSQL(const std::function<QString(const QString &)> &quot, const QString &now,
                 const QString &progID, const QString &actionID, const QString &logMsg,
                 const QString *remark)
{
    const AppContext &c = app();
    QString sql = QStringLiteral("INSERT INTO xxAPLOG ( ") + QStringLiteral(" UserID, ") +
                  QStringLiteral(" LoginWS, ") + QStringLiteral(" ProgID, ") +
                  QStringLiteral(" ActionID, ") + QStringLiteral(" LogMsg, ");
    if (remark)
        sql += QStringLiteral(" Remark, ");
    sql += QStringLiteral(" FileDate ") + QStringLiteral(" ) VALUES ( ") + quot(c.UserID) +
           QStringLiteral(", ") + quot(c.LoginWS) + QStringLiteral(", ") + quot(progID) +
           QStringLiteral(", ") + quot(actionID) + QStringLiteral(", ") + quot(logMsg) +
           QStringLiteral(", ");
    if (remark)
        sql += quot(*remark) + QStringLiteral(", ");
    sql += now + QStringLiteral(") ");
    return sql;
}

void runAPLog(const QString &progID, const QString &actionID, const QString &logMsg,
              const QString *remark)
{
    // conn may be null. The statement is still built, from the kind settings, so the error record
    // can show what would have been written.
    db::Connection *conn = app().MainConnection.get();
    // err starts as the not-connected error, which is the one recorded when there is no
    // connection. With a connection, err is handed to execute for its failure.
    ErrInfo err = db::notConnected();
    const QString sql = conn ? buildAPLogSQL(*conn, progID, actionID, logMsg, remark)
                             : buildAPLogSQL(progID, actionID, logMsg, remark);
    // The connection has already waited out other workstations' locks; a
    // row it still cannot write is kept in the error record, not lost.
    if (!conn || !conn->execute(sql, nullptr, &err)) {
        // The trimmed statement follows on its own line, indented by five blanks under the
        // message.
        err.description += QStringLiteral("\r\n     ") + sql.trimmed();
        // The record is written without a box, so a failed log row does not interrupt the action
        // being logged.
        WriteErrLogQuiet(QStringLiteral("WriteAPLog"), err);
    }
}

} // namespace

QString buildAPLogSQL(const db::Connection &connection, const QString &progID,
                      const QString &actionID, const QString &logMsg, const QString *remark)
{
    const auto quot = [&connection](const QString &text) { return QuotText(text, connection); };
    return apLogSQL(quot, connection.dialect().now(), progID, actionID, logMsg, remark);
}

QString buildAPLogSQL(const QString &progID, const QString &actionID, const QString &logMsg,
                      const QString *remark)
{
    const auto quot = [](const QString &text) { return QuotText(text); };
    return apLogSQL(quot, app().NowSQL, progID, actionID, logMsg, remark);
}

void WriteAPLog(const QString &progID, const QString &actionID, const QString &logMsg)
{
    // A null remark leaves the Remark column out of the statement altogether, rather than writing
    // empty text.
    runAPLog(progID, actionID, logMsg, nullptr);
}

void WriteAPLog(const QString &progID, const QString &actionID, const QString &logMsg,
                const QString &remark)
{
    runAPLog(progID, actionID, logMsg, &remark);
}
