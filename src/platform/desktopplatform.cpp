// DesktopPlatform, qtFileFilter: the platform of a real run.
#include "desktopplatform.h"

#include "privatefile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// The signal handler only writes a byte; the notifier acts on it in the event
// loop, where Qt may be called.
int g_terminationPipe[2] = {-1, -1};

// Runs in signal context, so it calls only write. errno is saved and restored because the
// interrupted code may still read it. The byte goes into one end of the socket pair, and the
// notifier reads it from the other.
void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // watchTermination made this end nonblocking, so a full buffer drops the byte instead of
    // stalling the handler. One pending byte is enough to wake the notifier.
    [[maybe_unused]] const ssize_t written = ::write(g_terminationPipe[0], &byte, 1);
    errno = savedErrno;
}

// The answer that confirms nothing, for boxes shown after the end was asked for.
MsgAnswer declined(MsgButtons buttons)
{
    // Each button set maps to the answer that agrees to nothing. OK alone gives OK, the yes/no
    // sets give No, abort/retry/ignore gives Abort, and every other set gives Cancel.
    switch (buttons) {
    case MsgButtons::OK:
        return MsgAnswer::OK;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
        return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    default:
        return MsgAnswer::Cancel;
    }
}

} // namespace

// Turns a Windows-style filter, with names and patterns alternating between "|", into Qt's form
// joined by ";;". For example, "Text (*.txt)|*.txt;*.log|All|*.*|" gives "Text (*.txt *.log);;All
// (*)". The trailing "|" leaves an empty last part, which is dropped.
QString platform::qtFileFilter(const QString &filter)
{
    // Matches the parenthesised group at the end of a name and captures the blanks before it, so
    // those blanks survive when the group is replaced.
    static const QRegularExpression listed(QStringLiteral("(\\s*)\\([^()]*\\)\\s*$"));
    QStringList parts = filter.split(u'|');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString name = parts[i];
        // A name with no pattern after it is kept as it is and ends the list.
        if (i + 1 >= parts.size()) {
            out << name;
            break;
        }
        // Qt filters by the patterns in the name's parentheses; Windows by the
        // pattern beside it, where "*.*" also means names without a dot.
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        const QString qtPatterns = u'(' + patterns.join(u' ') + u')';
        const QRegularExpressionMatch m = listed.match(name);
        // "Text (*.txt)" keeps "Text " and gets "(*.txt *.log)". A name without a final group is
        // trimmed and gets one blank and the group.
        if (m.hasMatch())
            name = name.left(m.capturedStart()) + m.captured(1) + qtPatterns;
        else
            name = name.trimmed() + u' ' + qtPatterns;
        out << name;
    }
    return out.join(QStringLiteral(";;"));
}

DesktopPlatform::DesktopPlatform() : m_settings(FileSettingsStore::defaultRootFolder()) {}

// Nothing was installed if the notifier was never made. Otherwise the default handlers return
// before the socket is closed, so a late signal cannot write to a closed or reused descriptor.
DesktopPlatform::~DesktopPlatform()
{
    if (!m_termination)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    // The notifier goes before the descriptor it watches.
    m_termination.reset();
    ::close(g_terminationPipe[0]);
    ::close(g_terminationPipe[1]);
    g_terminationPipe[0] = g_terminationPipe[1] = -1;
}

void DesktopPlatform::watchTermination()
{
    // If already watching, or if the socket pair cannot be made, nothing is installed and signals
    // keep their previous handling. SOCK_CLOEXEC keeps the descriptors out of programs this
    // process starts.
    if (m_termination ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_terminationPipe) != 0)
        return;
    ::fcntl(g_terminationPipe[0], F_SETFL, O_NONBLOCK);
    // The notifier belongs to the calling thread, so its reaction runs in that thread's event
    // loop, where Qt may be called.
    m_termination = std::make_unique<QSocketNotifier>(g_terminationPipe[1], QSocketNotifier::Read);
    QObject::connect(m_termination.get(), &QSocketNotifier::activated, m_termination.get(), [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_terminationPipe[1], &byte, 1);
        // Later signals after an end request only drain their byte.
        if (!m_endRequested)
            endProcess(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by a signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

QString DesktopPlatform::executablePath() const
{
    return QCoreApplication::applicationFilePath();
}

QString DesktopPlatform::computerName() const
{
    // The host name is capped at 255 characters.
    return QSysInfo::machineHostName().left(255);
}

QDateTime DesktopPlatform::now() const
{
    return QDateTime::currentDateTime();
}

bool DesktopPlatform::isDevelopmentRun() const
{
#ifdef QV310_DEVELOPMENT_RUN
    return true;
#else
    return false;
#endif
}

bool DesktopPlatform::isNetworkAlive() const
{
    // Any interface besides loopback that is up (virtual ones report "unknown").
    const QDir net(QStringLiteral("/sys/class/net"));
    // Without /sys/class/net the state cannot be read, so the network counts as alive.
    if (!net.exists())
        return true;
    const QStringList interfaces = net.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : interfaces) {
        if (name == QLatin1String("lo"))
            continue;
        QFile state(net.filePath(name + QStringLiteral("/operstate")));
        // Interfaces whose state cannot be read are skipped. The result is false only when every
        // readable interface other than lo reports another state, such as "down".
        if (!state.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = state.readAll().trimmed();
        if (s == "up" || s == "unknown")
            return true;
    }
    return false;
}

void DesktopPlatform::beep()
{
    QApplication::beep();
}

void DesktopPlatform::sleepMs(int milliseconds)
{
    // Zero or negative returns at once.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void DesktopPlatform::processEvents()
{
    QCoreApplication::processEvents();
}

void DesktopPlatform::setMousePointer(platform::MousePointer pointer)
{
    // Qt keeps override cursors on a stack. The flag keeps at most one of this object's cursors
    // there, removed before any change, so repeated Hourglass calls do not pile up. Any pointer
    // other than Hourglass only removes it.
    if (m_overrideCursor) {
        QApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    if (pointer == platform::MousePointer::Hourglass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_overrideCursor = true;
    }
}

MsgAnswer DesktopPlatform::messageBox(const QString &text, MsgIcon icon, MsgButtons buttons,
                                      const QString &title)
{
    // After an end request no box is shown at all.
    if (m_endRequested)
        return declined(buttons);
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MsgButtons::OK:
        set = QMessageBox::Ok;
        break;
    case MsgButtons::OKCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MsgButtons::AbortRetryIgnore:
        set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        break;
    case MsgButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case MsgButtons::RetryCancel:
        set = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(set);
    // The buttons are the same as for YesNo; only the default differs, so Enter answers No.
    if (buttons == MsgButtons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    const int clicked = box.exec();
    // endProcess may run while the box's loop is open, from a termination signal for instance.
    // Whatever closed the box, the answer then declines.
    if (m_endRequested)
        return declined(buttons);
    switch (clicked) {
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    // Any other result, Ok included, reads as OK.
    default:
        return MsgAnswer::OK;
    }
}

int DesktopPlatform::execDialog(QDialog &dialog)
{
    if (m_endRequested)
        return QDialog::Rejected;
    const int result = dialog.exec();
    // Checked again after exec, because an end request closes the dialog's loop with whatever
    // result it had.
    return m_endRequested ? int(QDialog::Rejected) : result;
}

QString DesktopPlatform::saveFileName(const QString &title, const QString &folder,
                                      const QString &filter, const QString &proposedName)
{
    if (m_endRequested)
        return {};
    // With an empty folder, the proposed name alone starts the dialog; otherwise the name is
    // joined onto the folder.
    const QString start = folder.isEmpty() ? proposedName : QDir(folder).filePath(proposedName);
    return QFileDialog::getSaveFileName(nullptr, title, start, platform::qtFileFilter(filter));
}

bool DesktopPlatform::printerSetup()
{
    if (m_endRequested)
        return false;
    // The printer is made once at high resolution and kept, so choices made here carry into
    // printDocument.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get());
    return dialog.exec() == QDialog::Accepted;
}

bool DesktopPlatform::printDocument(const platform::PagedDocument &document, int from, int to,
                                    QString *error)
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // A machine without a printer still gets the print dialog, whose
    // "print to file" keeps the pages as a PDF.
    // (Qt then sets the printer to a PDF with no file, which cannot start.)
    const bool noPrinter =
        QPrinterInfo::availablePrinters().isEmpty() && m_printer->outputFileName().isEmpty();
    // noPrinter needs an empty output file name. After a print-to-file choice, later calls print
    // straight to that file without showing the dialog.
    if (noPrinter) {
        // A cancel is the person's choice, not a failure: no message.
        if (error)
            error->clear();
        if (m_endRequested)
            return false;
        QPrintDialog dialog(m_printer.get());
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    // A printer chosen in the dialog, or named by the system, may still be unusable; that is
    // reported here before anything is printed.
    if (!m_printer->isValid()) {
        if (error)
            *error = QStringLiteral("沒有可用的印表機");
        return false;
    }
    m_printer->setDocName(QStringLiteral("QV310"));
    if (document.print(*m_printer, from, to))
        return true;
    // A printer the system names but cannot open: let the person choose
    // another one, or a file, once.
    if (!noPrinter && !m_endRequested) {
        // The retry dialog is offered only when the first dialog was not shown. A second failure
        // ends with the document's own error.
        QPrintDialog dialog(m_printer.get());
        if (dialog.exec() == QDialog::Accepted && document.print(*m_printer, from, to))
            return true;
    }
    if (error) {
        *error = document.errorString();
        // A fixed message is used when the document gives none.
        if (error->isEmpty())
            *error = QStringLiteral("列印失敗");
    }
    return false;
}

QString DesktopPlatform::privateFolder() const
{
    // The runtime folder is the user's own (0700) and goes with the session;
    // without one, a folder in the user's cache.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder, the user's generic cache folder is used instead.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty())
        return {};
    folder += QStringLiteral("/ZAROVUZ");
    // Empty when makePrivateFolder reports failure, so callers get no folder at all.
    return platform::makePrivateFolder(folder) ? folder : QString();
}

QString DesktopPlatform::portDevice(const QString &portName) const
{
    // COM1 is the first serial line, as Linux numbers them from 0.
    static const QRegularExpression re(QStringLiteral("^(COM|LPT)([1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch m = re.match(portName);
    if (!m.hasMatch())
        return {};
    // Only upper-case COM or LPT followed by 1 to 999, with no leading zero, matches. LPT2 gives
    // /dev/lp1, while "com1" or "COM0" give an empty text.
    const int index = m.captured(2).toInt() - 1;
    return (m.captured(1) == QLatin1String("COM") ? QStringLiteral("/dev/ttyS")
                                                  : QStringLiteral("/dev/lp")) +
           QString::number(index);
}

void DesktopPlatform::endProcess(int exitCode)
{
    // Leaves every running event loop, modal ones included; main() then
    // releases the program in order. Before the main loop runs, main() sees
    // the request when start-up returns.
    m_endRequested = true;
    // Both fields are set before QCoreApplication::exit, so messageBox, execDialog and the
    // notifier see the request as soon as their loops return.
    m_exitCode = exitCode;
    QCoreApplication::exit(exitCode);
}
