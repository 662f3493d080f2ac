#include "messagewindow.h"

#include "platform/platform.h"

// Until the message window has its own screen, the text goes through the
// platform's message box with the same buttons.
bool SHOWMSG(const QString &pvMsg, const QString &pvTitle, const QString &pvReturn,
             QSqlQuery *pRST, const QString &pvButtonOKTitle, const QString &pvButtonCancelTitle,
             bool pbShortSize, const QString &pvButtonOptionTitle)
{
    Q_UNUSED(pRST);
    Q_UNUSED(pvButtonOKTitle);
    Q_UNUSED(pvButtonCancelTitle);
    Q_UNUSED(pbShortSize);
    Q_UNUSED(pvButtonOptionTitle);
    const bool notice = pvReturn.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
    const auto answer = platform::current().messageBox(
        pvMsg, platform::MsgIcon::None,
        notice ? platform::MsgButtons::OK : platform::MsgButtons::OKCancel, pvTitle);
    return answer == platform::MsgAnswer::OK;
}
