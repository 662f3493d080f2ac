/*
 * Starts the fmQV310 screen. The single-instance lock is taken on the executable path, the process
 * moves to the program folder, and settings from ZAROVUZ.INI and the message catalog are loaded.
 * The main connection is then opened and the screen is shown maximised. A running instance, a
 * missing folder or a failed connection ends start-up.
 */
#include "bmqv310.h"

#include "appcontext.h"
#include "catalog.h"
#include "db/connection.h"
#include "errlog.h"
#include "platform/platform.h"
#include "platform/singleinstance.h"
#include "settings.h"
#include "tickets/fmqv310.h"

#include <QDir>

using platform::current;

bool Main()
{
    AppContext &c = app();

    if (!platform::acquireSingleInstance(current().executablePath())) {
        current().endProcess(0);
        return false;
    }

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

    auto *form = new fmQV310;
    c.MainForm = form;
    form->showMaximized();
    form->raise();
    return true;
}
