// ScriptedPlatform, PermissiveUmask: the platform of the tests.
#pragma once

#include "platform/platform.h"
#include "platform/settingsstore.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Files created while it lives get every right the program asks for: shows
// which files and folders the program itself makes private.
class PermissiveUmask
{
public:
    PermissiveUmask();
    ~PermissiveUmask();
    PermissiveUmask(const PermissiveUmask &) = delete;
    PermissiveUmask &operator=(const PermissiveUmask &) = delete;

private:
    unsigned m_saved;
};

// The platform of the tests: a fixed clock, a settings store in a temporary
// folder, and message boxes that are recorded and answered from a script
// instead of waiting for a person. Installs itself and starts a fresh
// AppContext; uninstalls on destruction.
class ScriptedPlatform : public platform::Platform
{
public:
    struct Box
    {
        QString text;
        platform::MsgIcon icon;
        platform::MsgButtons buttons;
        QString title;
    };
    struct Dialog
    {
        QString objectName, title;
        QStringList texts;             // what its labels, text areas and buttons showed
        QMap<QString, QString> byName; // the same texts by the widgets' object names

        QString text(const QString &name) const { return byName.value(name); }
    };
    struct SaveDialog
    {
        QString title, folder, filter, proposedName;
    };

    ScriptedPlatform();
    ~ScriptedPlatform() override;

    // What the tests set.
    QString exePath;
    QString hostName = QStringLiteral("WS-TEST");
    QDateTime clock = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    bool developmentRun = false;
    bool networkAlive = true;
    QList<platform::MsgAnswer> answers; // taken in order; OK when empty
    QList<QString> saveAnswers;         // taken in order; cancelled when empty
    // Our own dialogs are recorded and return at once, unanswered, unless a
    // test drives them for real (with Qt Test) or answers them here.
    bool execDialogs = false;
    std::function<void(QDialog &)> onDialog;
    std::function<void(const Box &)> onBox; // e.g. to check state while a box is up
    QMap<QString, QString> portDevices;     // port name ("COM3") -> device file
    QList<bool> printerSetupAnswers;        // taken in order; cancelled when empty
    bool printerFails = false;
    bool printCancelled = false;           // the person cancels the print dialog
    std::function<void()> onProcessEvents; // e.g. to press a progress window's cancel
    // The user's private folder; another value plays another user.
    QString privatePath;

    // What the tests read.
    QList<Box> boxes;
    QList<Dialog> dialogs;
    QList<SaveDialog> saveDialogs;
    QList<platform::MousePointer> pointers;
    QList<int> sleeps;
    // Each print job as a PDF file in the temporary folder, with its range.
    struct Printout
    {
        QString pdf;
        int from = 1, to = -1, pages = 0;
    };
    QList<Printout> printouts;
    int printerSetups = 0;
    int beeps = 0;
    int processEventsCalls = 0;
    bool ended = false;
    int exitCode = -1;

    // The suite folder (EXE, DAT, LOG) that lives as long as the platform;
    // IniFile, ErrFile and LogFile of the AppContext point into it.
    QString tempPath() const { return m_temp.path(); }
    FileSettingsStore &store() { return m_store; }

    // A text file as the program wrote it (system code page); empty when missing.
    static QString readTextFile(const QString &path);
    // The permission bits of a file or folder (0600, 0700, ...); -1 when missing.
    static int fileMode(const QString &path);
    // What the error log and the action log hold now.
    QString errorLog() const;
    QString actionLog() const;

    QString executablePath() const override { return exePath; }
    QString computerName() const override { return hostName; }
    QDateTime now() const override { return clock; }
    bool isDevelopmentRun() const override { return developmentRun; }
    bool isNetworkAlive() const override { return networkAlive; }
    void beep() override { ++beeps; }
    void sleepMs(int milliseconds) override { sleeps.append(milliseconds); }
    void processEvents() override
    {
        ++processEventsCalls;
        if (onProcessEvents)
            onProcessEvents();
    }
    void setMousePointer(platform::MousePointer pointer) override { pointers.append(pointer); }
    platform::MsgAnswer messageBox(const QString &text, platform::MsgIcon icon,
                                   platform::MsgButtons buttons, const QString &title) override;
    int execDialog(QDialog &dialog) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &proposedName) override;
    bool printerSetup() override;
    bool printDocument(const platform::PagedDocument &document, int from, int to, QString *error) override;
    SettingsStore &settings() override { return m_store; }
    QString privateFolder() const override { return privatePath; }
    QString portDevice(const QString &portName) const override
    {
        return portDevices.value(portName);
    }
    void endProcess(int code) override;

private:
    QTemporaryDir m_temp;
    FileSettingsStore m_store;
};
