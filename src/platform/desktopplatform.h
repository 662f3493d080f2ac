// DesktopPlatform: the platform of a real run.
#pragma once

#include "platform.h"
#include "settingsstore.h"

// The platform of a real run: Qt widgets for the boxes, the system clock, the
// file-backed settings store.
class DesktopPlatform : public platform::Platform
{
public:
    DesktopPlatform();

    QString executablePath() const override;
    QString computerName() const override;
    QDateTime now() const override;
    bool isDevelopmentRun() const override;
    bool isNetworkAlive() const override;

    void beep() override;
    void sleepMs(int milliseconds) override;
    void processEvents() override;
    void setMousePointer(platform::MousePointer pointer) override;
    platform::MsgAnswer messageBox(const QString &text, platform::MsgIcon icon,
                                   platform::MsgButtons buttons, const QString &title) override;

    int execDialog(QDialog &dialog) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &proposedName) override;

    SettingsStore &settings() override { return m_settings; }
    QString portDevice(const QString &portName) const override;

    void endProcess(int exitCode) override;

private:
    FileSettingsStore m_settings;
    bool m_overrideCursor = false;
};
