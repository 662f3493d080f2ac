// ScriptedPlatform, PermissiveUmask: the platform of the tests.
#include "scriptedplatform.h"

#include "base/appcontext.h"
#include "platform/textfile.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <sys/stat.h>

// umask(0) returns the old mask, which is kept and put back by the destructor. While the mask is
// 0, each file gets exactly the mode the program asks for.
PermissiveUmask::PermissiveUmask() : m_saved(::umask(0)) {}

PermissiveUmask::~PermissiveUmask()
{
    ::umask(mode_t(m_saved));
}

// m_temp is declared before m_store, so its path exists by the time the store is built.
ScriptedPlatform::ScriptedPlatform() : m_store(m_temp.path() + QStringLiteral("/settings"))
{
    // A suite folder of its own: the program in EXE, its files where start-up
    // would put them.
    const QDir root(m_temp.path());
    for (const char *folder : {"EXE", "DAT", "LOG"})
        root.mkpath(QString::fromLatin1(folder));
    exePath = root.filePath(QStringLiteral("EXE/QV310"));
    privatePath = root.filePath(QStringLiteral("private"));
    // The private folder is 0700, owner only.
    QDir().mkdir(privatePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The context is reset before the file paths are set, so they land in the fresh context. The
    // platform is installed last, once that context is ready.
    resetAppContext();
    app().IniFile = root.filePath(QStringLiteral("DAT/ZAROVUZ.INI"));
    app().ErrFile = root.filePath(QStringLiteral("LOG/QV310.ERR"));
    app().LogFile = root.filePath(QStringLiteral("LOG/QV310.LOG"));
    platform::install(this);
}

ScriptedPlatform::~ScriptedPlatform()
{
    // The context is cleared while this platform is still installed.
    resetAppContext();
    platform::install(nullptr);
}

platform::MsgAnswer ScriptedPlatform::messageBox(const QString &text, platform::MsgIcon icon,
                                                 platform::MsgButtons buttons, const QString &title)
{
    // The box is recorded before onBox runs, so onBox already finds it in boxes.
    const Box box{text, icon, buttons, title};
    boxes.append(box);
    if (onBox)
        onBox(box);
    // One answer is used per box: with answers {Yes, No}, three boxes get Yes, No and then OK.
    return answers.isEmpty() ? platform::MsgAnswer::OK : answers.takeFirst();
}

QString ScriptedPlatform::readTextFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? platform::decodeSystemText(f.readAll()) : QString();
}

int ScriptedPlatform::fileMode(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type: a
    // regular file with st_mode 0100600 gives 0600.
    return int(st.st_mode & 07777);
}

QString ScriptedPlatform::errorLog() const
{
    // This reads whatever path the AppContext holds now, so a test that changes ErrFile reads the
    // new file.
    return readTextFile(app().ErrFile);
}

QString ScriptedPlatform::actionLog() const
{
    return readTextFile(app().LogFile);
}

int ScriptedPlatform::execDialog(QDialog &dialog)
{
    // The snapshot is taken before the dialog runs, so it holds what the dialog showed as it
    // opened.
    Dialog shown{dialog.objectName(), dialog.windowTitle(), {}, {}};
    const QList<QWidget *> children = dialog.findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (w->isHidden())
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            text = plain->toPlainText();
        else if (auto *rich = qobject_cast<QTextEdit *>(w))
            text = rich->toPlainText();
        else if (auto *line = qobject_cast<QLineEdit *>(w))
            text = line->text();
        else
            continue;
        shown.texts << text;
        // Unnamed widgets appear only in texts. For a repeated name, byName keeps the last text
        // found.
        if (!w->objectName().isEmpty())
            shown.byName.insert(w->objectName(), text);
    }
    // The dialog is recorded whether it then runs for real, goes to onDialog or returns at once.
    dialogs.append(shown);
    if (execDialogs)
        return dialog.exec();
    if (onDialog)
        onDialog(dialog);
    // onDialog may have closed the dialog, e.g. with cmdOK_Click, and set its result. A dialog
    // nobody closed returns the result it started with.
    return dialog.result();
}

QString ScriptedPlatform::saveFileName(const QString &title, const QString &folder,
                                       const QString &filter, const QString &proposedName)
{
    saveDialogs.append({title, folder, filter, proposedName});
    // An empty name means the person cancelled.
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

bool ScriptedPlatform::printerSetup()
{
    ++printerSetups;
    // Every call is counted; with no scripted answers left it reports a cancel.
    return !printerSetupAnswers.isEmpty() && printerSetupAnswers.takeFirst();
}

// No printers on the test machines: every job becomes a PDF.
bool ScriptedPlatform::printDocument(const platform::PagedDocument &document, int from, int to,
                                     QString *error)
{
    // A cancel returns false with an empty error, which tells it apart from a printer failure.
    if (printCancelled) {
        if (error)
            error->clear();
        return false;
    }
    if (printerFails) {
        if (error)
            *error = QStringLiteral("printer refused");
        return false;
    }
    // Names follow the number of jobs kept: the first job is printout1.pdf. A failed job is not
    // kept, so the next one reuses its name.
    const QString pdf = m_temp.filePath(QStringLiteral("printout%1.pdf").arg(printouts.size() + 1));
    QPdfWriter writer(pdf);
    if (!document.print(writer, from, to)) {
        if (error)
            *error = document.errorString();
        return false;
    }
    // to < 0 means through the last page: from 2 with to -1 on a 5-page document counts 4 pages.
    const int last = to < 0 ? document.pageCount() : to;
    printouts.append({pdf, from, to, last - from + 1});
    return true;
}

void ScriptedPlatform::endProcess(int code)
{
    // Nothing exits; the caller goes on after the call, and the test reads ended and exitCode.
    ended = true;
    exitCode = code;
}
