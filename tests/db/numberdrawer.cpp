// Helper processes for the concurrency tests: a drawer of running numbers, a
// holder of the database's write lock, and a writer that keeps the disk busy.
//   numberdrawer CONNECTION-STRING table|server SERIES KEY COUNT
//       draws COUNT numbers, each followed by its action-log row ("draw",
//       the number), and prints one drawn number per line;
//   numberdrawer hold CONNECTION-STRING MILLISECONDS
//       takes the write lock, prints "locked", keeps it that long;
//   numberdrawer busydisk FILE
//       writes and syncs FILE over and over until it is killed.

#include "base/appcontext.h"
#include "db/connection.h"
#include "db/runningnumbers.h"
#include "platform/platform.h"
#include "scriptedplatform.h"
#include "base/errlog.h"
#include "db/actionlog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

#include <unistd.h>

namespace {

int hold(const QString &connectionString, int milliseconds)
{
    ScriptedPlatform platform;
    if (!ConnectADO(connectionString, app().MainConnection))
        return 3;
    if (!app().MainConnection->beginWriteTransaction())
        return 4;
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::msleep(milliseconds);
    return app().MainConnection->commit() ? 0 : 5;
}

int busyDisk(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return 3;
    const QByteArray block(1 << 20, 'x');
    // A safety stop, should the test not get to kill it.
    const QDeadlineTimer stop(120000);
    qint64 written = 0;
    while (!stop.hasExpired()) {
        if (written >= 48 << 20) {
            file.seek(0);
            written = 0;
        }
        if (file.write(block) != block.size() || !file.flush())
            return 4;
        ::fsync(file.handle());
        written += block.size();
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("hold"))
        return hold(args[2], args[3].toInt());
    if (args.size() == 3 && args[1] == QLatin1String("busydisk"))
        return busyDisk(args[2]);
    if (args.size() != 6)
        return 2;
    ScriptedPlatform platform;
    if (!ConnectADO(args[1], app().MainConnection))
        return 3;
    SetDBType();
    const bool table = args[2] == QLatin1String("table");
    const int count = args[5].toInt();
    for (int i = 0; i < count; ++i) {
        qint64 number = 0;
        QString text;
        const bool ok = table ? getNoMDB(args[3], args[4], number, &text)
                              : getXXNo(args[3], args[4], number, text);
        if (!ok) {
            std::fprintf(stderr, "draw %d failed: %s\n%s\n", i, qPrintable(app().LastMsg),
                         qPrintable(platform.errorLog()));
            return 4;
        }
        std::printf("%lld\n", static_cast<long long>(number));
        WriteAPLog(platform::programCode(), QStringLiteral("draw"), QString::number(number));
    }
    // What went to the error file instead of the action log.
    std::fputs(qPrintable(platform.errorLog()), stderr);
    return 0;
}
