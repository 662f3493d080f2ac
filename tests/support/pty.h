#pragma once

#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal standing in for a serial port: the machines have none,
// and a pty takes and reports line settings as a serial line does.
class Pty
{
public:
    Pty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_path = QString::fromLocal8Bit(ptsname(m_master));
        m_line = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    }
    ~Pty()
    {
        if (m_line >= 0)
            ::close(m_line);
        if (m_master >= 0)
            ::close(m_master);
    }
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool isValid() const { return m_line >= 0; }
    QString path() const { return m_path; }

    // Puts the line in a state that every reset must change: 38400 baud and
    // 2 stop bits. (A pty always keeps 8 data bits and no parity, so those
    // two cannot show a change here.)
    bool scramble()
    {
        termios t{};
        if (tcgetattr(m_line, &t) != 0)
            return false;
        cfsetispeed(&t, B38400);
        cfsetospeed(&t, B38400);
        t.c_cflag |= CSTOPB;
        return tcsetattr(m_line, TCSANOW, &t) == 0;
    }

    // The line's settings as "baud,parity,data bits,stop bits", e.g. "2400,n,8,1".
    QString mode() const
    {
        termios t{};
        if (tcgetattr(m_line, &t) != 0)
            return {};
        int baud = 0;
        switch (cfgetospeed(&t)) {
        case B2400:
            baud = 2400;
            break;
        case B9600:
            baud = 9600;
            break;
        case B19200:
            baud = 19200;
            break;
        case B38400:
            baud = 38400;
            break;
        default:
            baud = -1;
            break;
        }
        const int bits = (t.c_cflag & CSIZE) == CS8 ? 8 : (t.c_cflag & CSIZE) == CS7 ? 7 : 0;
        return QStringLiteral("%1,%2,%3,%4")
            .arg(baud)
            .arg(QLatin1Char((t.c_cflag & PARENB) ? 'e' : 'n'))
            .arg(bits)
            .arg((t.c_cflag & CSTOPB) ? 2 : 1);
    }

private:
    int m_master = -1;
    int m_line = -1;
    QString m_path;
};
