// main: adds issue batches through the program's save routine in a process of its own, for
// the concurrency tests:
//   batchadder CONNECTION-STRING TYPE FIRST-RANGE COUNT [wait [PAUSE-MS]]
// Range i covers the ticket numbers i*10+1 to i*10+10 (five digits). With
// "wait" it prints "ready" once connected and starts when a line arrives on
// its standard input. PAUSE-MS holds each add between its check and its
// insert, to widen the window in which another add could slip in. Prints
// "saved CSNO RNO" or "refused RULE" per batch.
//   batchadder hold CONNECTION-STRING
// takes the database's write lock, prints "locked" and keeps it until a line
// arrives on its standard input.

#include "base/appcontext.h"
#include "db/connection.h"
#include "scriptedplatform.h"
#include "tickets/batchsaving.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5 && args.value(1) != QLatin1String("hold"))
        return 2;
    ScriptedPlatform platform;
    if (args[1] == QLatin1String("hold")) {
        if (!ConnectADO(args[2], app().MainConnection) ||
            !app().MainConnection->beginWriteTransaction())
            return 3;
        std::printf("locked\n");
        std::fflush(stdout);
        char line[16];
        std::fgets(line, sizeof line, stdin);
        return app().MainConnection->rollback() ? 0 : 4;
    }
    if (!ConnectADO(args[1], app().MainConnection))
        return 3;
    SetDBType();
    app().UserID = QStringLiteral("ADMIN");
    app().LoginWS = QStringLiteral("WS-%1").arg(QCoreApplication::applicationPid());
    const QString type = args[2];
    const int firstRange = args[3].toInt();
    const int count = args[4].toInt();
    const unsigned long pause = args.value(6).toULong();
    if (args.size() > 5 && args[5] == QLatin1String("wait")) {
        std::printf("ready\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
    }
    for (int i = firstRange; i < firstRange + count; ++i) {
        TKCRecord r;
        r.TKType = type;
        r.TKDscp = QStringLiteral("折價券");
        r.TKNoB = QStringLiteral("%1").arg(i * 10 + 1, 5, 10, QLatin1Char('0'));
        r.TKNoE = QStringLiteral("%1").arg(i * 10 + 10, 5, 10, QLatin1Char('0'));
        r.TKDate = QStringLiteral("2024/03/05");
        r.TKValidDate = QStringLiteral("2024/06/04");
        r.StoreID = QStringLiteral("A01");
        r.Remark = app().LoginWS;
        const SaveResult result = addBatch(*app().MainConnection, r, 5, [pause](const QString &) {
            if (pause)
                QThread::msleep(pause);
        });
        if (result.outcome == SaveOutcome::Saved) {
            std::printf("saved %s %lld\n", qPrintable(r.CSNO), static_cast<long long>(r.RNo));
        } else if (result.outcome == SaveOutcome::Refused) {
            std::printf("refused %d\n", result.check.rule);
        } else {
            std::fprintf(stderr, "add %d failed (%d): %s\n%s\n", i, int(result.outcome),
                         qPrintable(app().LastMsg), qPrintable(platform.errorLog()));
            return 4;
        }
        std::fflush(stdout);
    }
    return 0;
}
