// makePrivateFolder, makePrivateFile, writePrivateFile: files that only their owner may read.
#pragma once

#include <QByteArray>
#include <QString>

// For files that hold a password, a scrambled password or a connection
// string: mode 0600 in folders of mode 0700, whatever the umask.
namespace platform {

// Creates the folder and any missing parents (those created get 0700) and
// sets the folder itself to 0700. False when it cannot be made so.
bool makePrivateFolder(const QString &path);

// Sets an existing file to 0600; true when the file is missing.
bool makePrivateFile(const QString &path);

// Replaces the file with content as a whole: written to a temporary file
// created 0600 beside it, then renamed into place, so the file is never seen
// half-written or readable by others. The folder must exist.
bool writePrivateFile(const QString &path, const QByteArray &content, QString *error = nullptr);

} // namespace platform
