/*
 * Tests drawing running numbers from the xxNO counter, keyed by a NoCode and a NoBy, in two ways.
 * getNoMDB reads and advances the table itself. getXXNo calls a server routine, a stored procedure
 * on SQLite and a function on PostgreSQL. Concurrency tests start the QV310_NUMBERDRAWER helper as
 * separate processes, which draw in parallel, load the disk or hold the database lock. The tests
 * then check that the numbers are consecutive with none repeated, and that each failure is
 * recorded in xxAPLOG or in the error log.
 */
#include "base/appcontext.h"
#include "db/runningnumbers.h"
#include "db/sqlvalues.h"
#include "fixture.h"
#include "platform/dbconnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

namespace {

// Action-log rows carry the user.
struct Fixture : DatabaseFixture
{
    explicit Fixture(const QString &kind) : DatabaseFixture(kind)
    {
        app().UserID = QStringLiteral("ADMIN");
    }
};

} // namespace

class TestRunningNumbers : public QObject
{
    Q_OBJECT

private slots:
    void tableMethod_data() { addDatabaseKindRows(); }
    void tableMethod();
    void serverMethod_data() { addDatabaseKindRows(); }
    void serverMethod();
    void postgresFunctionWithoutRow();
    void storedProcedureFailing();
    void concurrentDraws_data();
    void concurrentDraws();
    void lockHeldByAnotherWorkstation_data();
    void lockHeldByAnotherWorkstation();
};

void TestRunningNumbers::tableMethod()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    qint64 number = 0;
    QString text;
    // The first draw for a new code and key yields 1, creates the xxNO row and leaves NoNext at 2;
    // the text is the key, a dash and the number padded to three digits.
    QVERIFY(getNoMDB(QStringLiteral("TK_C"), QStringLiteral("20240305"), number, &text));
    QCOMPARE(number, qint64(1));
    QCOMPARE(text, QStringLiteral("20240305-001"));
    QCOMPARE(f.value(QStringLiteral(
                         "SELECT NoNext FROM xxNO WHERE NoCode = 'TK_C' AND NoBy = '20240305'"))
                 .toInt(),
             2);
    // The new row's FileDate must hold a readable date.
    QVERIFY(readDateValue(f.value(QStringLiteral("SELECT FileDate FROM xxNO"))).has_value());

    QVERIFY(getNoMDB(QStringLiteral("TK_C"), QStringLiteral("20240305"), number, &text));
    QCOMPARE(text, QStringLiteral("20240305-002"));

    // Another key has a counter of its own.
    QVERIFY(getNoMDB(QStringLiteral("TK_C"), QStringLiteral("20240306"), number));
    QCOMPARE(number, qint64(1));

    // Setting NoNext to 999 tests the text width: 999 still gives key-999, but 1000 no longer fits
    // three digits and is joined straight to the key as 202403051000.
    QVERIFY(app().MainConnection->execute(
        QStringLiteral("UPDATE xxNO SET NoNext = 999 WHERE NoBy = '20240305'")));
    QVERIFY(getNoMDB(QStringLiteral("TK_C"), QStringLiteral("20240305"), number, &text));
    QCOMPARE(text, QStringLiteral("20240305-999"));
    QVERIFY(getNoMDB(QStringLiteral("TK_C"), QStringLiteral("20240305"), number, &text));
    QCOMPARE(number, qint64(1000));
    QCOMPARE(text, QStringLiteral("202403051000"));
    // NoNext ends one past the number just drawn, here 1001.
    QCOMPARE(f.value(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoBy = '20240305'")).toInt(),
             1001);
}

void TestRunningNumbers::serverMethod()
{
    // SQLite takes the stored-procedure path, PostgreSQL its function.
    QFETCH(QString, kind);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    qint64 number = 0;
    QString text;
    // Consecutive draws must return 1, 2 and 3, leaving the counter at 4.
    for (qint64 expected = 1; expected <= 3; ++expected) {
        QVERIFY(getXXNo(QStringLiteral("TK_C"), QStringLiteral("20240305"), number, text));
        QCOMPARE(number, expected);
    }
    QCOMPARE(text, QStringLiteral("20240305-003"));
    QCOMPARE(f.value(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoBy = '20240305'")).toInt(), 4);
    // Successful server draws write nothing to xxAPLOG.
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM xxAPLOG")).toInt(), 0);
}

void TestRunningNumbers::postgresFunctionWithoutRow()
{
    Fixture f(QStringLiteral("postgresql"));
    QVERIFY2(f.open(), qPrintable(f.openError()));
    // Replaces the server function with one that returns no rows, so the call itself succeeds but
    // yields no number.
    QVERIFY(app().MainConnection->execute(
        QStringLiteral("CREATE OR REPLACE FUNCTION getnonext(p_series VARCHAR, p_key VARCHAR) "
                       "RETURNS TABLE (pnonext INTEGER, pnonextstr VARCHAR) AS $$ BEGIN RETURN; "
                       "END; $$ LANGUAGE plpgsql")));
    qint64 number = -1;
    QString text;
    // failure starts filled, so the check below proves getXXNo resets it.
    ErrInfo failure{1, QStringLiteral("before")};
    QVERIFY(!getXXNo(QStringLiteral("TK_C"), QStringLiteral("20240305"), number, text, &failure));
    // The function ran and gave no number: no failure of its own.
    QVERIFY(!failure.isSet());
    // LastMsg names the code and key, and the same text is logged as a single xxAPLOG row under
    // getNo_PGSQL, with program QV310 and a NULL Remark.
    QCOMPARE(app().LastMsg, QStringLiteral("編號程序錯誤-NoCode:TK_C/NoBy:20240305"));
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM xxAPLOG")).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT ActionID FROM xxAPLOG")).toString(),
             QStringLiteral("getNo_PGSQL"));
    QCOMPARE(f.value(QStringLiteral("SELECT LogMsg FROM xxAPLOG")).toString(), app().LastMsg);
    QCOMPARE(f.value(QStringLiteral("SELECT ProgID FROM xxAPLOG")).toString(),
             QStringLiteral("QV310"));
    QVERIFY(f.value(QStringLiteral("SELECT Remark FROM xxAPLOG")).isNull());
}

void TestRunningNumbers::storedProcedureFailing()
{
    Fixture f(QStringLiteral("sqlite"));
    QVERIFY2(f.open(), qPrintable(f.openError()));
    // Without xxNO the SQLite procedure path fails inside the server call.
    QVERIFY(app().MainConnection->execute(QStringLiteral("DROP TABLE xxNO")));
    qint64 number = -1;
    QString text;
    ErrInfo failure;
    QVERIFY(!getXXNo(QStringLiteral("TK_C"), QStringLiteral("20240305"), number, text, &failure));
    // This time failure is set, and the lock-conflict flag stays clear because no lock was
    // involved.
    QVERIFY(failure.isSet());
    QVERIFY(!failure.lockConflict);
    // The message differs from the PostgreSQL no-row case by its leading SQL, and the log row is
    // filed under getNoNext.
    QCOMPARE(app().LastMsg, QStringLiteral("SQL編號程序錯誤-NoCode:TK_C/NoBy:20240305"));
    QCOMPARE(f.value(QStringLiteral("SELECT ActionID FROM xxAPLOG")).toString(),
             QStringLiteral("getNoNext"));
    // The error reaches the error log but no message box.
    QVERIFY(f.platform.errorLog().contains(QStringLiteral("處理程序: (getNoNext)")));
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestRunningNumbers::concurrentDraws_data()
{
    // Each row pairs a kind with a draw method, server or table, and the number of draws each
    // process makes.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("draws"); // per process
    // SQLite under a busy disk: every commit waits for the disk, so the
    // write lock is held long and contended by every process.
    QTest::newRow("sqlite procedure, busy disk") << "sqlite"
                                                 << "server" << 25;
    QTest::newRow("sqlite table, busy disk") << "sqlite"
                                             << "table" << 25;
    QTest::newRow("postgresql function") << "postgresql"
                                         << "server" << 40;
    QTest::newRow("postgresql table") << "postgresql"
                                      << "table" << 40;
}

void TestRunningNumbers::concurrentDraws()
{
    QFETCH(QString, kind);
    QFETCH(QString, method);
    QFETCH(int, draws);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    // The expected total is processes times draws, for example 8 × 25 = 200 on SQLite, so the
    // numbers must be 1 to 200 and NoNext must end at 201.
    const int processes = 8;

    // Another process writing and syncing a large file beside the database.
    QProcess busyDisk;
    // The disk load runs only for SQLite, writing a file named after the database file taken from
    // the connection string.
    if (kind == QLatin1String("sqlite")) {
        const QString file = db::parseConnectionString(f.database.connectionString())
                                 .value(QStringLiteral("database"));
        busyDisk.start(QStringLiteral(QV310_NUMBERDRAWER),
                       {QStringLiteral("busydisk"), file + QStringLiteral(".busy")});
        QVERIFY(busyDisk.waitForStarted());
    }
    QList<QProcess *> drawers;
    for (int i = 0; i < processes; ++i) {
        auto *p = new QProcess(this);
        // Each drawer gets the connection string, method, code, key and count, and prints one
        // number per line.
        p->start(QStringLiteral(QV310_NUMBERDRAWER),
                 {f.database.connectionString(), method, QStringLiteral("TK_C"),
                  QStringLiteral("20240305"), QString::number(draws)});
        drawers << p;
    }
    QList<qint64> all;
    QString errors;
    // Drawers are awaited in turn with a two-minute cap; stderr accumulates so a failing exit
    // shows every message gathered so far.
    for (QProcess *p : std::as_const(drawers)) {
        QVERIFY(p->waitForFinished(120000));
        errors += QString::fromLocal8Bit(p->readAllStandardError());
        QVERIFY2(p->exitCode() == 0, qPrintable(errors));
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.isEmpty())
                all << line.toLongLong();
        }
        // Deleted once read, instead of lingering as children of the test object.
        delete p;
    }
    // The disk loader may still run; killing and waiting keeps it from outliving the test.
    if (busyDisk.state() != QProcess::NotRunning) {
        busyDisk.kill();
        busyDisk.waitForFinished();
    }

    // Every number exactly once.
    std::sort(all.begin(), all.end());
    // After sorting, any duplicate or gap shifts some number off its index and fails the
    // comparison.
    QCOMPARE(all.size(), processes * draws);
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all[i], qint64(i + 1));
    QCOMPARE(f.value(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoBy = '20240305'")).toInt(),
             processes * draws + 1);

    // And the action-log row of every draw, none left in an error file.
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    // Each draw's log row holds its number in LogMsg; sorted, the logged numbers must equal the
    // drawn ones one for one.
    QSqlQuery q;
    QVERIFY(app().MainConnection->select(
        QStringLiteral("SELECT LogMsg FROM xxAPLOG WHERE ActionID = 'draw'"), q));
    QList<qint64> logged;
    while (q.next())
        logged << q.value(0).toLongLong();
    std::sort(logged.begin(), logged.end());
    QCOMPARE(logged, all);
}

void TestRunningNumbers::lockHeldByAnotherWorkstation_data()
{
    QTest::addColumn<int>("lockWait"); // seconds
    QTest::addColumn<int>("hold");     // milliseconds
    QTest::addColumn<bool>("drawn");
    // Longer than SQLite waits by itself, shorter than the lock wait.
    QTest::newRow("waited out") << 60 << 2500 << true;
    // A four-second hold outlasts a one-second lock wait, so this draw must fail.
    QTest::newRow("past the lock wait") << 1 << 4000 << false;
}

void TestRunningNumbers::lockHeldByAnotherWorkstation()
{
    QFETCH(int, lockWait);
    QFETCH(int, hold);
    QFETCH(bool, drawn);
    Fixture f(QStringLiteral("sqlite"));
    // DBLockWait is set before open, and the opened connection must report it as its lockWait.
    app().DBLockWait = lockWait;
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QCOMPARE(app().MainConnection->lockWait(), lockWait);

    QProcess holder;
    // The helper takes the lock, prints locked, holds it for hold milliseconds and exits with 0;
    // the draw starts only after that line.
    holder.start(QStringLiteral(QV310_NUMBERDRAWER),
                 {QStringLiteral("hold"), f.database.connectionString(), QString::number(hold)});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

    qint64 number = 0;
    QString text;
    ErrInfo failure;
    // getXXNo returns true only if the lock is released within lockWait.
    QCOMPARE(getXXNo(QStringLiteral("TK_C"), QStringLiteral("20240305"), number, text, &failure),
             drawn);
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
    // A waited-out draw is the key's first number, with no error logged and failure unset.
    if (drawn) {
        QCOMPARE(number, qint64(1));
        QVERIFY(f.platform.errorLog().isEmpty());
        QVERIFY(!failure.isSet());
        return;
    }
    // The caller learns that the lock was in the way, so it can say to try again.
    QVERIFY2(failure.lockConflict, qPrintable(failure.description));
    // The failed draw's action-log row met the lock too: it is in the error
    // file instead, whole.
    QCOMPARE(app().LastMsg, QStringLiteral("SQL編號程序錯誤-NoCode:TK_C/NoBy:20240305"));
    // The error log must name both getNoNext and WriteAPLog, carry SQLite's lock text, and hold
    // the full INSERT with getNoNext and LastMsg, while xxAPLOG stays empty.
    const QString errors = f.platform.errorLog();
    QVERIFY2(errors.contains(QStringLiteral("處理程序: (getNoNext)")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("處理程序: (WriteAPLog)")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("database is locked")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("INSERT INTO xxAPLOG")) &&
                 errors.contains(QStringLiteral("'getNoNext', '") + app().LastMsg + u'\''),
             qPrintable(errors));
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM xxAPLOG")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestRunningNumbers)
#include "tst_runningnumbers.moc"
