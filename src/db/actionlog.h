// WriteAPLog, buildAPLogSQL: rows of the action log table xxAPLOG.
#pragma once

#include <QString>

// One row of the suite's action log table xxAPLOG, on MainConnection.
QString buildAPLogSQL(const QString &progID, const QString &actionID, const QString &logMsg,
                      const QString *remark);
void WriteAPLog(const QString &progID, const QString &actionID, const QString &logMsg);
void WriteAPLog(const QString &progID, const QString &actionID, const QString &logMsg,
                const QString &remark);
