// makePrivateFolder, makePrivateFile, writePrivateFile: files that only their owner may read.
#include "privatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError(const QString &what, const QString &path)
{
    return what + u' ' + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// Creates the folder and its missing parents 0700 (the umask can only take
// rights away); folders that exist are left as they are.
bool createMissing(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !createMissing(parent))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

bool makePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!createMissing(absolute))
        return false;
    return ::chmod(QFile::encodeName(absolute).constData(), 0700) == 0;
}

bool makePrivateFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
}

bool writePrivateFile(const QString &path, const QByteArray &content, QString *error)
{
    // A link stays a link: its file is the one replaced.
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink() && depth < 32; ++depth)
        info.setFile(info.symLinkTarget());
    const QByteArray target = QFile::encodeName(info.filePath());
    QByteArray name = target + ".XXXXXX";
    // mkstemp creates the file 0600 and only for us; fchmod makes it exactly
    // that under any umask.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemError(QStringLiteral("cannot create"), QFile::decodeName(name));
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(name.constData(), target.constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(name.constData());
        errno = failure;
        if (error)
            *error = systemError(QStringLiteral("cannot write"), path);
        return false;
    }
    return true;
}

} // namespace platform
