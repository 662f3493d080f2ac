// main: the application object, the desktop platform, start-up, the event
// loop, and the release of everything in order on every way out.

#include "platform/desktopplatform.h"
#include "startup/startsequence.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    DesktopPlatform desktop;
    platform::install(&desktop);
    desktop.watchTermination();

    int exitCode = 1;
    const bool started = Main();
    if (desktop.endRequested())
        exitCode = desktop.exitCode();
    else if (started)
        exitCode = application.exec();

    // Connections and the screen go while the application and Qt's database
    // registry still exist.
    EndMain();
    platform::install(nullptr);
    return exitCode;
}
