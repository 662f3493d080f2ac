// acquireSingleInstance, instanceLockPath: one running instance per executable.
#pragma once

#include <QString>

namespace platform {

// Takes the lock that marks a running instance of the executable at this path
// for the current user. False when another live process holds it; its process
// id goes to holder when known. The lock is kept until releaseSingleInstance;
// a lock left by a crashed process is taken over. A user without a private
// runtime folder gets no lock and may start.
bool acquireSingleInstance(const QString &executablePath, qint64 *holder = nullptr);

// Gives the lock up and removes its file; a no-op when this process holds none.
void releaseSingleInstance();

// The lock file that marks a running instance of that executable, in the
// user's runtime folder; empty when the user has none.
QString instanceLockPath(const QString &executablePath);

} // namespace platform
