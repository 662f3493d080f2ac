// main: installs the desktop platform and runs Main.
#include "platform/desktopplatform.h"
#include "startup/startsequence.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    DesktopPlatform desktop;
    platform::install(&desktop);
    if (!Main())
        return 1;
    return application.exec();
}
