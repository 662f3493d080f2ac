// acquireSingleInstance, instanceLockPath: one running instance per executable.
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace platform {

QString instanceLockPath(const QString &executablePath)
{
    const QByteArray key = QFileInfo(executablePath).absoluteFilePath().toUtf8();
    const QByteArray hash =
        QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    return QDir::temp().filePath(QStringLiteral("qv310-instance-") + QString::fromLatin1(hash) +
                                 QStringLiteral(".lock"));
}

bool acquireSingleInstance(const QString &executablePath)
{
    // Intentionally leaked: the lock must live as long as the process.
    static QLockFile *lock = nullptr;
    if (lock)
        return true;
    auto *candidate = new QLockFile(instanceLockPath(executablePath));
    candidate->setStaleLockTime(0);
    if (!candidate->tryLock(0)) {
        delete candidate;
        return false;
    }
    lock = candidate;
    return true;
}

} // namespace platform
