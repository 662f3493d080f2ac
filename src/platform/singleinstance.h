// acquireSingleInstance, instanceLockPath: one running instance per executable.
#pragma once

#include <QString>

namespace platform {

// Takes the lock that marks a running instance of the executable at this path.
// False when another live process holds it. The lock is kept until the process
// ends; a lock left by a crashed process is taken over.
bool acquireSingleInstance(const QString &executablePath);

// The lock file that marks a running instance of that executable.
QString instanceLockPath(const QString &executablePath);

} // namespace platform
