// platform::Platform, current, install, messageBox, programTitle, programFolder, programCode: the
// seam to the person and the machine.
#include "platform.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
Platform *g_platform = nullptr;
}

QString programTitle()
{
    return QStringLiteral("票券發行作業");
}

Platform &current()
{
    Q_ASSERT_X(g_platform, "platform::current", "no platform installed");
    return *g_platform;
}

void install(Platform *platform)
{
    g_platform = platform;
}

QString programFolder()
{
    return QDir::toNativeSeparators(QFileInfo(current().executablePath()).absolutePath());
}

QString programCode()
{
    return QFileInfo(current().executablePath()).completeBaseName();
}

} // namespace platform
