// canOpenDevice, setSerialMode, runAndWait: serial devices and outside commands.
#include "serialport.h"

#include "platform.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Non-blocking, so a line without carrier does not hold the open.
int openLine(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Maps a numeric rate to its termios constant. Any rate not listed gives B0, which setSerialMode
// treats as unsupported, so 14400 fails before the device is even opened.
speed_t speedOf(int baudRate)
{
    switch (baudRate) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

// Reads errno, so it has to be called right after the failing call, before close or any other
// system call can change errno.
QString systemError(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// Opening is the whole test: nothing is configured, read or written, and the non-blocking open
// does not wait for carrier.
bool canOpenDevice(const QString &path)
{
    if (path.isEmpty())
        return false;
    const int fd = openLine(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool setSerialMode(const QString &device, int baudRate, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const speed_t speed = speedOf(baudRate);
    if (speed == B0)
        return fail(QStringLiteral("不支援的傳輸速率: %1").arg(baudRate));
    const int fd = openLine(device);
    if (fd < 0)
        return fail(systemError(device));

    termios tio{};
    bool ok = ::tcgetattr(fd, &tio) == 0;
    if (ok) {
        ok = ::cfsetispeed(&tio, speed) == 0 && ::cfsetospeed(&tio, speed) == 0;
        // Clearing parity, two-stop-bit and size bits and then setting CS8 gives 8 data bits, no
        // parity, 1 stop bit. CREAD turns the receiver on, and CLOCAL ignores the modem control
        // lines.
        tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE);
        tio.c_cflag |= CS8 | CREAD | CLOCAL;
        ok = ok && ::tcsetattr(fd, TCSANOW, &tio) == 0;
    }
    // tcsetattr succeeds when any one change took, so read the line back.
    termios check{};
    // Only the output speed and the parity, stop and size bits are compared, so a line that took
    // just part of the change counts as a failure.
    ok = ok && ::tcgetattr(fd, &check) == 0 && ::cfgetospeed(&check) == speed &&
         (check.c_cflag & (PARENB | CSTOPB | CSIZE)) == CS8;
    // The reason is taken before close, which could otherwise replace errno.
    const QString reason = ok ? QString() : systemError(device);
    ::close(fd);
    return ok ? true : fail(reason);
}

int runAndWait(const QString &program, const QStringList &arguments, int pollMs)
{
    if (program.isEmpty())
        return -1;
    QProcess process;
    // The command has no window to write to.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    // waitForFinished also answers false when the process has already ended, so the state check
    // stops the loop instead of spinning. Between waits the platform's processEvents keeps the
    // screen alive.
    while (!process.waitForFinished(pollMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        current().processEvents();
    }
    // A crash counts as -1 whatever exit code is left in the process.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace platform
