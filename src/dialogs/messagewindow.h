#pragma once

#include <QString>

class QSqlQuery;

// Shows a notice or a question in the message window and waits for a button.
// True for OK (or the optional third button), false for Cancel.
bool SHOWMSG(const QString &pvMsg, const QString &pvTitle = {},
             const QString &pvReturn = QStringLiteral("N"), QSqlQuery *pRST = nullptr,
             const QString &pvButtonOKTitle = QStringLiteral("確定"),
             const QString &pvButtonCancelTitle = QStringLiteral("取消"), bool pbShortSize = false,
             const QString &pvButtonOptionTitle = {});
