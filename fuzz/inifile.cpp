// LLVMFuzzerTestOneInput: IniGetString on any settings file.
#include "platform/inifile.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The file is named by process id, so parallel jobs don't collide, and each input truncates
    // and rewrites it.
    static const QString file = QDir::temp().filePath(
        QStringLiteral("qv310-fuzz-%1.ini").arg(QString::number(::getpid())));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // Besides ordinary keys, the queries try an empty section and key, a bracketed section name, a
    // key containing '=', and a lowercase section name.
    static const char *const queries[][2] = {
        {"PARAM", "GCNT"}, {"param", "calendar"}, {"PARAM", "DBLockWait"}, {"", ""},
        {"PARAM", ""},     {"[PARAM]", "x"},      {"A", "B=C"},
    };
    for (const auto &q : queries) {
        const QString value =
            IniGetString(file, QString::fromLatin1(q[0]), QString::fromLatin1(q[1]));
        // Any returned value longer than 255 characters counts as a failure.
        if (value.size() > 255)
            std::abort();
    }
    return 0;
}
