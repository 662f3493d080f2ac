// Draws running numbers in a process of its own, for the concurrency test:
//   numberdrawer CONNECTION-STRING table|server SERIES KEY COUNT
// prints one drawn number per line.

#include "base/appcontext.h"
#include "db/connection.h"
#include "db/runningnumbers.h"
#include "scriptedplatform.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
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
            std::fprintf(stderr, "draw %d failed: %s\n", i, qPrintable(app().LastMsg));
            return 4;
        }
        std::printf("%lld\n", static_cast<long long>(number));
    }
    return 0;
}
