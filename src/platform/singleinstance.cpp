// acquireSingleInstance, releaseSingleInstance, instanceLockPath: the
// per-user lock that keeps one instance of the program running.

#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace platform {

namespace {
std::unique_ptr<QLockFile> g_lock;
}

QString instanceLockPath(const QString &executablePath)
{
    // The runtime folder is the user's own (mode 0700): nobody else can make
    // or hold the lock, and it is emptied when the user's session ends.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    const QByteArray key = QFileInfo(executablePath).absoluteFilePath().toUtf8();
    const QByteArray hash =
        QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("qv310-instance-") + QString::fromLatin1(hash) +
                                 QStringLiteral(".lock"));
}

bool acquireSingleInstance(const QString &executablePath, qint64 *holder)
{
    if (g_lock)
        return true;
    const QString path = instanceLockPath(executablePath);
    if (path.isEmpty())
        return true;
    auto candidate = std::make_unique<QLockFile>(path);
    candidate->setStaleLockTime(0);
    if (candidate->tryLock(0)) {
        g_lock = std::move(candidate);
        return true;
    }
    if (candidate->error() != QLockFile::LockFailedError)
        return true;
    if (holder) {
        qint64 pid = 0;
        QString host, application;
        *holder = candidate->getLockInfo(&pid, &host, &application) ? pid : 0;
    }
    return false;
}

void releaseSingleInstance()
{
    g_lock.reset();
}

} // namespace platform
