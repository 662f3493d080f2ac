// Tests of workstations adding issue batches at the same time, as real processes.
#include "base/appcontext.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "ticketfixture.h"
#include "tickets/batchsaving.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

namespace {

// The SQLite file goes to a memory folder where the machine has one: what is
// tested is the locking, and a disk's flushes would only make it slow.
QString memoryFolder()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                              : QDir::tempPath();
}

struct Fixture
{
    ScriptedPlatform platform;
    QByteArray savedTemp = qgetenv("TMPDIR");
    bool tempSet = qputenv("TMPDIR", memoryFolder().toLocal8Bit());
    TestDatabase database;

    explicit Fixture(const QString &kind)
        : database(kind, {QStringLiteral("system"), QStringLiteral("tickets")})
    {
        if (savedTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemp);
    }

    static int count(const QString &sql)
    {
        QSqlQuery q;
        if (!app().MainConnection->select(sql, q) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
};

struct Adder
{
    QString type;
    int firstRange;
    int count;
    int pauseMs = 0;
};

// Starts one process per adder, lets them all go at once when every one is
// connected, and answers the lines they printed; empty on any failure.
QStringList runAdders(const QString &connectionString, const QList<Adder> &adders, QString *failure)
{
    QList<QProcess *> processes;
    const auto cleanup = qScopeGuard([&] { qDeleteAll(processes); });
    for (const Adder &a : adders) {
        auto *p = new QProcess;
        p->start(QStringLiteral(QV310_BATCHADDER),
                 {connectionString, a.type, QString::number(a.firstRange), QString::number(a.count),
                  QStringLiteral("wait"), QString::number(a.pauseMs)});
        processes << p;
    }
    for (QProcess *p : std::as_const(processes)) {
        while (!p->canReadLine()) {
            if (!p->waitForReadyRead(60000)) {
                *failure = QStringLiteral("not ready: ") +
                           QString::fromLocal8Bit(p->readAllStandardError());
                return {};
            }
        }
        p->readLine();
    }
    // Without an event loop a write leaves only when asked to.
    for (QProcess *p : std::as_const(processes))
        p->write("go\n");
    for (QProcess *p : std::as_const(processes))
        p->waitForBytesWritten(10000);
    QStringList lines;
    for (QProcess *p : std::as_const(processes)) {
        if (!p->waitForFinished(120000) || p->exitCode() != 0) {
            *failure = QString::fromLocal8Bit(p->readAllStandardError());
            return {};
        }
        lines += QString::fromLatin1(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    return lines;
}

} // namespace

class TestBatchConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void manyAdds_data() { addDatabaseKindRows(); }
    void manyAdds();
    void sameRangeAtOnce_data() { addDatabaseKindRows(); }
    void sameRangeAtOnce();
    void busyLongerThanTheLockWait();
};

void TestBatchConcurrency::manyAdds()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    QVERIFY2(f.database.isValid(), qPrintable(f.database.error()));
    QVERIFY(f.database.connectMain());
    QVERIFY(ticketfixture::insertCodes());

    // Two types with the same ranges: the processes of one type never meet
    // in a range, those of the other type use the same numbers.
    const int processes = 8;
    const int adds = 50;
    QList<Adder> adders;
    for (int p = 0; p < processes; ++p)
        adders << Adder{p % 2 ? QStringLiteral("GT") : QStringLiteral("CG"), (p / 2) * adds, adds};
    QString failure;
    const QStringList lines = runAdders(f.database.connectionString(), adders, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QMap<QString, QString> printed; // CSNO -> RNo
    for (const QString &line : lines) {
        const QStringList parts = line.split(u' ');
        QCOMPARE(parts.value(0), QStringLiteral("saved"));
        printed.insert(parts.value(1), parts.value(2));
    }
    QCOMPARE(lines.size(), processes * adds);
    QCOMPARE(printed.size(), processes * adds);
    // No number is skipped: every drawn number was used.
    QSet<QString> expected;
    for (int n = 1; n <= processes * adds; ++n)
        expected.insert(QStringLiteral("20240305-%1").arg(n, 3, 10, QLatin1Char('0')));
    QCOMPARE(QSet<QString>(printed.keyBegin(), printed.keyEnd()), expected);

    QSqlQuery q;
    QVERIFY(app().MainConnection->select(QStringLiteral("SELECT CSNO, RNo FROM TK_C"), q));
    QMap<QString, QString> stored;
    while (q.next())
        stored.insert(q.value(0).toString(), q.value(1).toString());
    QCOMPARE(stored, printed);

    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM TK_C a, TK_C b WHERE a.RNo < b.RNo "
                                    "AND a.TKType = b.TKType AND a.TKNoB <= b.TKNoE AND "
                                    "a.TKNoE >= b.TKNoB")),
             0);
    // Each batch carries its type's name from the code list.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM TK_C WHERE TKType IS NULL OR TKDscp "
                                    "<> CASE TKType WHEN 'GT' THEN '禮券' ELSE '折價券' END OR "
                                    "TKNoB IS NULL OR TKNoE IS NULL OR TKDate IS "
                                    "NULL OR TKValidDate IS NULL OR TKCount <> 10 OR TKCountU <> "
                                    "0 OR TKCountD <> 0 OR TKPrice <> 0 OR StoreID <> 'A01' OR "
                                    "Remark NOT LIKE 'WS-%' OR FileDate IS NULL OR UpdDate IS "
                                    "NOT NULL")),
             0);
    // Every batch has exactly its one action-log row.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), processes * adds);
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT count(*) FROM TK_C c WHERE (SELECT count(*) FROM xxAPLOG l WHERE "
                 "l.ActionID = '新增發行記錄' AND l.ProgID = 'QV310' AND l.LoginWS = c.Remark "
                 "AND l.LogMsg = '批號:' || c.CSNO || ' 券別:' || c.TKType AND l.Remark = '起號:' "
                 "|| c.TKNoB || ' 迄號:' || c.TKNoE AND l.FileDate IS NOT NULL) = 1")),
             processes * adds);
}

void TestBatchConcurrency::sameRangeAtOnce()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    QVERIFY2(f.database.isValid(), qPrintable(f.database.error()));
    QVERIFY(f.database.connectMain());
    QVERIFY(ticketfixture::insertCodes());

    const int processes = 8;
    for (int round = 0; round < 3; ++round) {
        // Each add dwells between its check and its insert: without the lock
        // every one of them would pass the check.
        const QList<Adder> adders(processes, Adder{QStringLiteral("CG"), 100 + round, 1, 300});
        QString failure;
        const QStringList lines = runAdders(f.database.connectionString(), adders, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(lines.size(), processes);
        QCOMPARE(lines.filter(QStringLiteral("saved ")).size(), 1);
        QCOMPARE(lines.count(QStringLiteral("refused 9")), processes - 1);
    }
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM TK_C")), 3);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), 3);
}

void TestBatchConcurrency::busyLongerThanTheLockWait()
{
    Fixture f(QStringLiteral("sqlite"));
    QVERIFY2(f.database.isValid(), qPrintable(f.database.error()));
    app().DBLockWait = 1;
    QVERIFY(f.database.connectMain());
    QVERIFY(ticketfixture::insertCodes());
    app().UserID = QStringLiteral("ADMIN");

    QProcess holder;
    holder.start(QStringLiteral(QV310_BATCHADDER),
                 {QStringLiteral("hold"), f.database.connectionString()});
    const auto release = qScopeGuard([&] {
        holder.write("done\n");
        holder.waitForBytesWritten(10000);
        holder.waitForFinished(30000);
    });
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

    TKCRecord r;
    r.TKType = QStringLiteral("CG");
    r.TKDscp = QStringLiteral("折價券");
    r.TKNoB = QStringLiteral("00001");
    r.TKNoE = QStringLiteral("00010");
    r.TKDate = QStringLiteral("2024/03/05");
    r.TKValidDate = QStringLiteral("2024/06/04");
    r.StoreID = QStringLiteral("A01");
    const TKCRecord typed = r;
    // The number cannot be drawn while the other workstation writes: the
    // screen says the batch number failed, and the error file why.
    QCOMPARE(addBatch(*app().MainConnection, r, 5).outcome, SaveOutcome::NoNumber);
    QVERIFY(f.platform.boxes.isEmpty());
    QVERIFY2(f.platform.errorLog().contains(QStringLiteral("資料庫正被其他工作站使用中")),
             qPrintable(f.platform.errorLog()));
    QCOMPARE(r.TKNoB, typed.TKNoB);
    QCOMPARE(r.RNo, qint64(0));

    holder.write("done\n");
    QVERIFY(holder.waitForBytesWritten(10000));
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM TK_C")), 0);

    // The same add once the lock is gone, under the first number of the day.
    QVERIFY(addBatch(*app().MainConnection, r, 5).saved());
    QCOMPARE(r.CSNO, QStringLiteral("20240305-001"));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM TK_C")), 1);
    QCOMPARE(
        f.count(QStringLiteral("SELECT count(*) FROM xxAPLOG WHERE ActionID = '新增發行記錄'")), 1);
}

QTEST_GUILESS_MAIN(TestBatchConcurrency)
#include "tst_batchconcurrency.moc"
