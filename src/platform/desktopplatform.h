// DesktopPlatform, qtFileFilter: the platform of a real run.
#pragma once

#include "platform.h"
#include "settingsstore.h"

#include <memory>

class QPrinter;
class QSocketNotifier;

namespace platform {
// A save dialog's filter as the suite writes it, "name|pattern|name|pattern|"
// (patterns separated by ";", "*.*" for every file), in Qt's form
// "name (pattern pattern);;name (pattern)".
QString qtFileFilter(const QString &filter);
} // namespace platform

// The platform of a real run: Qt widgets for the boxes, the system clock, the
// file-backed settings store.
//
// Ending the process leaves the event loops instead of exiting on the spot, so
// main() can close the connections and free everything in order while the
// application object still lives. Once the end is asked for, boxes and dialogs
// no longer wait for a person: they answer at once with the choice that
// confirms nothing.
class DesktopPlatform : public platform::Platform
{
public:
    DesktopPlatform();
    ~DesktopPlatform() override;

    // SIGTERM, SIGINT and SIGHUP end the run as endProcess(0) does, without
    // asking: the session or the terminal is going away. Needs the
    // application object.
    void watchTermination();

    bool endRequested() const { return m_endRequested; }
    // The code given to the latest endProcess.
    int exitCode() const { return m_exitCode; }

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

    bool printerSetup() override;
    bool printDocument(const platform::PagedDocument &document, int from, int to, QString *error) override;

    SettingsStore &settings() override { return m_settings; }
    QString privateFolder() const override;
    QString portDevice(const QString &portName) const override;

    void endProcess(int exitCode) override;

private:
    FileSettingsStore m_settings;
    bool m_overrideCursor = false;
    bool m_endRequested = false;
    int m_exitCode = 0;
    std::unique_ptr<QSocketNotifier> m_termination;
    std::unique_ptr<QPrinter> m_printer; // the printer chosen last, kept for the run
};
