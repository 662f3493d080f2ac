// platform::Platform, PagedDocument, current, install, messageBox, programTitle, programFolder, programCode: the
// seam to the person and the machine.
#pragma once

#include <QDateTime>
#include <QString>

class QDialog;
class QPagedPaintDevice;

class SettingsStore;

// Everything the program asks of the person or the machine goes through this
// one seam, so tests can answer the dialogs and read what was shown.
namespace platform {

// Pages that draw themselves on a printer or a PDF writer; the report
// document is one.
class PagedDocument
{
public:
    virtual ~PagedDocument() = default;
    virtual int pageCount() const = 0;
    // Pages from..to (to -1: the last); false with errorString() on a failure.
    virtual bool print(QPagedPaintDevice &device, int from = 1, int to = -1) const = 0;
    virtual QString errorString() const = 0;
};

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
// YesNoDefaultNo: Yes and No with No as the default button.
enum class MsgButtons {
    OK,
    OKCancel,
    AbortRetryIgnore,
    YesNoCancel,
    YesNo,
    RetryCancel,
    YesNoDefaultNo
};
// The answer codes keep the classic numbering, which callers compare with.
enum class MsgAnswer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
enum class MousePointer { Default, Hourglass };

// The title of message boxes that give none of their own.
QString programTitle();

class Platform
{
public:
    virtual ~Platform() = default;

    // Full path of the running executable.
    virtual QString executablePath() const = 0;
    virtual QString computerName() const = 0;
    virtual QDateTime now() const = 0;
    virtual bool isDevelopmentRun() const = 0;
    virtual bool isNetworkAlive() const = 0;

    virtual void beep() = 0;
    virtual void sleepMs(int milliseconds) = 0;
    virtual void processEvents() = 0;
    virtual void setMousePointer(MousePointer pointer) = 0;
    virtual MsgAnswer messageBox(const QString &text, MsgIcon icon, MsgButtons buttons,
                                 const QString &title) = 0;

    // Runs one of the program's own modal dialogs and answers its result.
    virtual int execDialog(QDialog &dialog) = 0;

    // The save-file dialog: the chosen path, or the empty text when cancelled.
    virtual QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                                 const QString &proposedName) = 0;

    // Printers: the set-up dialog (true when the person confirmed it), and
    // pages from..to (to -1: the last) of a document on the chosen printer;
    // false with an empty *error when the person cancelled a print dialog.
    virtual bool printerSetup() = 0;
    virtual bool printDocument(const PagedDocument &document, int from, int to,
                               QString *error) = 0;

    // The per-user settings store that the suite's menu program writes.
    virtual SettingsStore &settings() = 0;

    // A folder of the current user's own, which nobody else can read, for
    // the program's working files; the program folder is shared by every user
    // and may be read-only. Empty when there is none.
    virtual QString privateFolder() const = 0;

    // The device file behind a port name of the suite ("COM3", "LPT1",
    // upper-cased), or the empty text when the name is not one.
    virtual QString portDevice(const QString &portName) const = 0;

    // Ends the process. A scripted platform records the request and returns,
    // so callers must return right after calling it.
    virtual void endProcess(int exitCode) = 0;
};

Platform &current();
// Installs the platform for the process; the caller keeps ownership.
void install(Platform *platform);

// Folder of the executable (no trailing separator) and its file name without
// extension, the program code.
QString programFolder();
QString programCode();

inline MsgAnswer messageBox(const QString &text, MsgIcon icon = MsgIcon::None,
                            MsgButtons buttons = MsgButtons::OK, const QString &title = {})
{
    return current().messageBox(text, icon, buttons, title.isEmpty() ? programTitle() : title);
}

} // namespace platform
