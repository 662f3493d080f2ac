// platform::saveFailure, commitSaveFile: files written beside their target and
// renamed over it only when whole.
#include "savefile.h"

#include <QSaveFile>

QString platform::saveFailure(QSaveFile &file)
{
    // A write cut short (the disk filled up) leaves no reason. Writing the
    // rest of the buffer, or one byte more, fails at once with the system's;
    // the file is thrown away after this anyway.
    if (file.isOpen() && file.flush() && file.error() == QFileDevice::NoError) {
        const char probe = 0;
        file.write(&probe, 1);
        file.flush();
    }
    if (file.error() == QFileDevice::NoError)
        return QStringLiteral("the file was not written whole");
    return file.errorString();
}

bool platform::commitSaveFile(QSaveFile &file, QString *error)
{
    // Closing the file forgets the reason of a failed write, so it is asked
    // for before the commit closes it.
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        const QString reason = saveFailure(file);
        if (error)
            *error = reason;
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
