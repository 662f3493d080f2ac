// fdMZ7_InitMZ7, ChkPortOpen, ResetComPort, ShellWait: store parameters at start-up.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Loads the store parameters of xxPARAM, the per-user settings store and the
// code tables into app().store, repairs the operation date, warns about
// settings it cannot accept, resets the customer display's port and brings
// two shared tables up to date. Reports its own failures; start-up goes on.
void fdMZ7_InitMZ7();

// True when the name is no COM or LPT port, or when the port's device can be
// opened; it is closed again at once.
bool ChkPortOpen(const QString &portName);

// Sets a COM port, or a serial device given by its path under /dev, to the
// baud rate (9600 when missing or not numeric), no parity, 8 data bits and 1
// stop bit. Any other name gets a warning box; a port that cannot be set is
// written to the action log.
bool ResetComPort(const QString &portName, const QVariant &baudRate = {});

// Runs the command line and waits for it, letting screen events run every
// 100 milliseconds; its exit code, non-zero when it cannot be started. The
// line is split into program and arguments and never goes through a shell;
// the window style has no meaning for a command without a window.
int ShellWait(const QString &commandLine, std::optional<int> windowStyle = std::nullopt);
