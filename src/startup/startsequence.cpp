// Main: the start sequence.
#include "startsequence.h"

#include "base/appcontext.h"
#include "base/catalog.h"
#include "base/errlog.h"
#include "base/settings.h"
#include "db/connection.h"
#include "dialogs/dialogutil.h"
#include "fields/fieldbehaviour.h"
#include "mainconnection.h"
#include "platform/platform.h"
#include "platform/singleinstance.h"
#include "rights.h"
#include "storeparams.h"
#include "issue/issuescreen.h"

#include <QDir>
#include <QScreen>

using platform::current;

bool Main()
{
    AppContext &c = app();

    qint64 holder = 0;
    // On failure, holder receives the process id of the instance already running.
    if (!platform::acquireSingleInstance(current().executablePath(), &holder)) {
        // Nothing is shown, but the log says why the program did not come up.
        SetFilePaths();
        WriteLog(QStringLiteral("程式已在執行中 (PID ") + QString::number(holder) +
                 QStringLiteral("), 本次啟動取消"));
        current().endProcess(0);
        return false;
    }

    // The font is set before any window is made.
    dialogs::setProgramFont();

    if (!QDir::setCurrent(platform::programFolder())) {
        WriteErrLog(QStringLiteral("sub_Main"),
                    {76, QStringLiteral("找不到程式資料夾: ") + platform::programFolder()});
        current().endProcess(1);
        return false;
    }

    InitGlobal(QStringLiteral("ZAROVUZ.INI"));
    InitMsgDB();
    if (!InitGCNT())
        return false;
    fdMZ7_InitMZ7();

    // The screen exists before SetRight so that its ungranted commands can be hidden.
    auto *form = new fmQV310;
    c.MainForm = form;

    // On refusal, the reason from SetRight is followed by the ProgStopRun message, shown, and the
    // process ends.
    if (!SetRight(platform::programCode(), c.LastMsg, form)) {
        c.LastMsg = c.LastMsg + QStringLiteral("\r\n") + LocalMsg(QStringLiteral("ProgStopRun"));
        platform::messageBox(c.LastMsg, platform::MsgIcon::Critical);
        current().endProcess(1);
        return false;
    }

    PlaceFormBottomRight(form);
    // The screen opens maximised; it also fills the screen where no window
    // manager maximises windows.
    if (QScreen *screen = form->screen())
        form->setGeometry(screen->availableGeometry());
    form->showMaximized();
    form->raise();
    return true;
}

// The screen goes first, then the process-wide record. The single-instance lock is released last,
// once both are gone.
void EndMain()
{
    AppContext &c = app();
    delete c.MainForm;
    c.MainForm = nullptr;
    releaseAppContext();
    platform::releaseSingleInstance();
}
