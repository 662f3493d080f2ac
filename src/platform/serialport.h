// canOpenDevice, setSerialMode, runAndWait: serial devices and outside commands.
#pragma once

#include <QString>
#include <QStringList>

// Serial devices through the terminal interface, and outside commands run
// without a shell.
namespace platform {

// True when the device file opens for reading and writing; closed at once.
bool canOpenDevice(const QString &path);

// Sets the line to the baud rate, no parity, 8 data bits and 1 stop bit,
// leaving every other setting as it was. On failure fills error.
bool setSerialMode(const QString &device, int baudRate, QString *error = nullptr);

// Starts the program with its arguments and waits for it, letting screen
// events run every pollMs milliseconds. The exit code, or -1 when the program
// cannot be started or does not end normally.
int runAndWait(const QString &program, const QStringList &arguments, int pollMs = 100);

} // namespace platform
