// WriteAPLog, buildAPLogSQL: rows of the action log table xxAPLOG.
#pragma once

#include <QString>

namespace db {
class Connection;
}

// One row of the suite's action log table xxAPLOG, on MainConnection.
void WriteAPLog(const QString &progID, const QString &actionID, const QString &logMsg);
void WriteAPLog(const QString &progID, const QString &actionID, const QString &logMsg,
                const QString &remark);

// Its statement, by user and workstation of the app context, with literals
// and the server's time as the connection's dialect writes them.
QString buildAPLogSQL(const db::Connection &connection, const QString &progID,
                      const QString &actionID, const QString &logMsg, const QString *remark);
// The same for MainConnection's database kind (QuotText and NowSQL).
QString buildAPLogSQL(const QString &progID, const QString &actionID, const QString &logMsg,
                      const QString *remark);
