// TestGenerator: qv310-generate fills a demo suite's main database on SQLite
// and PostgreSQL with ticket data that holds together.

#include "platform/dbconnection.h"
#include "scriptedplatform.h"
#include "suitesetup.h"
#include "testdb.h"
#include "tickets/ticketnumbers.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void fillsSuite_data() { addDatabaseKindRows(); }
    void fillsSuite();

private:
    // Returns the first column of the first row as a number, or -1 after a warning. A failed count
    // therefore never equals an expected count and never passes a "> 0" check.
    qint64 scalar(db::Connection &conn, const QString &sql);
};

qint64 TestGenerator::scalar(db::Connection &conn, const QString &sql)
{
    QSqlQuery q;
    ErrInfo err;
    if (!conn.select(sql, q, &err) || !q.next()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(err.description));
        return -1;
    }
    return q.value(0).toLongLong();
}

void TestGenerator::fillsSuite()
{
    QFETCH(QString, kind);
    const bool pg = kind == QLatin1String("postgresql");
    ScriptedPlatform platform;
    // No schema sets are given: suite::create builds the tables itself in the folder or on the
    // server.
    TestDatabase database(kind, {});
    QVERIFY2(database.isValid(), qPrintable(database.error()));

    // The parsed keys (server, port, uid, pwd, database) are reused below to build connection
    // texts for the suite and for the generator.
    const auto server = db::parseConnectionString(database.connectionString());
    suite::Options options;
    if (pg) {
        // A PostgreSQL suite is pointed at the test server, password included. A SQLite suite gets
        // its main file at DAT/MAIN.DB under the folder.
        options.postgres =
            QStringLiteral("Server=%1;Port=%2;Uid=%3;Pwd=%4;Database=%5")
                .arg(server.value(QStringLiteral("server")), server.value(QStringLiteral("port")),
                     server.value(QStringLiteral("uid")), server.value(QStringLiteral("pwd")),
                     server.value(QStringLiteral("database")));
    }
    QString error;
    const QString folder = platform.tempPath();
    QVERIFY2(suite::create(folder, options, &error), qPrintable(error));
    const QString mainFile = QDir(folder).absoluteFilePath(QStringLiteral("DAT/MAIN.DB"));
    const QString cs = pg ? database.connectionString()
                          : QStringLiteral("Driver={SQLite3};Database=") + mainFile + u';';
    // The same value is written to xxPARAM before the generator runs and is used by the range
    // checks at the end.
    const int seqLens = pg ? 7 : 5;
    {
        // The block closes this connection before the generator process starts.
        ConnectionPtr conn = db::Connection::open(cs, 9, 0, nullptr);
        QVERIFY(conn);
        QVERIFY(conn->execute(QStringLiteral("UPDATE xxPARAM SET ParamValue = '%1' "
                                             "WHERE ParamID = 'TKSeqLens'")
                                  .arg(seqLens)));
    }

    // The password never goes on the command line: PGPASSWORD, or stdin.
    QStringList target{QStringLiteral("--sqlite"), mainFile};
    // The PostgreSQL target carries no Pwd key. The password reaches the tool either through the
    // environment or through standard input.
    if (pg) {
        target = {QStringLiteral("--postgres"),
                  QStringLiteral("Server=%1;Port=%2;Uid=%3;Database=%4")
                      .arg(server.value(QStringLiteral("server")),
                           server.value(QStringLiteral("port")),
                           server.value(QStringLiteral("uid")),
                           server.value(QStringLiteral("database")))};
    }
    // 60 batches, 300 sales batches, 3000 single tickets and seed 11. The counts checked below
    // follow from these.
    const QStringList scale{QStringLiteral("--batches"), QStringLiteral("60"),
                            QStringLiteral("--sales"),   QStringLiteral("300"),
                            QStringLiteral("--tickets"), QStringLiteral("3000"),
                            QStringLiteral("--seed"),    QStringLiteral("11")};
    // Each run starts from the system environment with PGPASSWORD removed, so only the chosen
    // route carries the password. It waits up to 300000 ms. The process is a child of the test
    // object and is not deleted before then.
    auto run = [&](const QStringList &extra, bool viaStdin) {
        auto *process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PGPASSWORD"));
        if (pg && !viaStdin)
            env.insert(QStringLiteral("PGPASSWORD"), server.value(QStringLiteral("pwd")));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(QV310_GENERATE), target + scale + extra);
        if (pg && viaStdin)
            process->write(server.value(QStringLiteral("pwd")).toUtf8() + '\n');
        process->closeWriteChannel();
        process->waitForFinished(300000);
        return process;
    };

    // The demo batches are there: refused without --replace.
    QProcess *refused = run({}, false);
    QCOMPARE(refused->exitCode(), 1);
    QVERIFY2(refused->readAllStandardError().contains("--replace"), "refusal names --replace");

    QProcess *done = run({QStringLiteral("--replace"), QStringLiteral("--password-stdin")}, true);
    const QByteArray log = done->readAllStandardError();
    QVERIFY2(done->exitCode() == 0, log.constData());
    // The 900 taken back reported here must match the count of tickets with a taking-back store,
    // checked below.
    QVERIFY(done->readAllStandardOutput().contains("3000 single tickets of which 900 taken back"));

    ConnectionPtr conn = db::Connection::open(cs, 9, 0, nullptr);
    QVERIFY(conn);
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) FROM TK_C")), 60);
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) FROM TK_H")), 300);
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) FROM TK_I")), 3000);
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) FROM TK_I WHERE UStoreID <> ''")), 900);
    // Every ticket with a taking-back store must also have a TKDateU.
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) FROM TK_I WHERE UStoreID <> '' AND "
                                          "TKDateU IS NULL")),
             0);
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) FROM store")), 40);
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) FROM xxCODE WHERE CodeType = 'TKType'")),
             3);

    // Every sales batch and single ticket lies inside its issue batch
    // (number, type and range as texts), every ticket inside its sales batch.
    QCOMPARE(scalar(*conn, QStringLiteral(
                               "SELECT count(*) FROM TK_H h WHERE NOT EXISTS (SELECT 1 FROM TK_C c "
                               "WHERE c.CSNO = h.CSNO AND c.TKType = h.TKType AND h.TKNoB >= "
                               "c.TKNoB AND h.TKNoE <= c.TKNoE AND h.TKNoB <= h.TKNoE)")),
             0);
    QCOMPARE(scalar(*conn, QStringLiteral(
                               "SELECT count(*) FROM TK_I i WHERE NOT EXISTS (SELECT 1 FROM TK_C c "
                               "WHERE c.CSNO = i.CSNO AND c.TKType = i.TKType AND i.TKNo >= "
                               "c.TKNoB AND i.TKNo <= c.TKNoE)")),
             0);
    QCOMPARE(scalar(*conn, QStringLiteral(
                               "SELECT count(*) FROM TK_I i WHERE NOT EXISTS (SELECT 1 FROM TK_H h "
                               "WHERE h.CSNO = i.CSNO AND h.TKBatch = i.TKBatch AND i.TKNo >= "
                               "h.TKNoB AND i.TKNo <= h.TKNoE)")),
             0);
    // Each TK_H row's TKCount must equal the number of its TK_I rows.
    QCOMPARE(scalar(*conn, QStringLiteral(
                               "SELECT count(*) FROM TK_H h WHERE h.TKCount <> (SELECT count(*) "
                               "FROM TK_I i WHERE i.CSNO = h.CSNO AND i.TKBatch = h.TKBatch)")),
             0);
    // Zero only when no TKType || TKNo pair repeats: for example, 3000 rows with 3000 distinct
    // pairs.
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) - count(DISTINCT TKType || TKNo) "
                                          "FROM TK_I")),
             0);
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) FROM (SELECT CSNO, TKBatch FROM TK_H "
                                          "GROUP BY CSNO, TKBatch HAVING count(*) > 1) x")),
             0);
    // Sold within the batch's validity, taken back after the sale.
    QCOMPARE(scalar(*conn, QStringLiteral(
                               "SELECT count(*) FROM TK_H h JOIN TK_C c ON c.CSNO = h.CSNO WHERE "
                               "h.TKDateS IS NULL OR h.TKDateS < c.TKDate OR h.TKDateS > "
                               "c.TKValidDate")),
             0);
    // A NULL TKDateU makes the last comparison unknown rather than true, so tickets not taken back
    // are not counted.
    QCOMPARE(scalar(*conn,
                    QStringLiteral("SELECT count(*) FROM TK_I i JOIN TK_H h ON h.CSNO = i.CSNO AND "
                                   "h.TKBatch = i.TKBatch WHERE i.TKDateS IS NULL OR i.TKDateS <> "
                                   "h.TKDateS OR i.TKDateU <= i.TKDateS")),
             0);
    // No two batches of one type share a number; each count fits its range.
    QCOMPARE(scalar(*conn, QStringLiteral(
                               "SELECT count(*) FROM TK_C a JOIN TK_C b ON a.TKType = b.TKType "
                               "AND a.RNo < b.RNo AND a.TKNoB <= b.TKNoE AND a.TKNoE >= b.TKNoB")),
             0);
    QSqlQuery q;
    QVERIFY(conn->select(QStringLiteral("SELECT TKNoB, TKNoE, TKCount, TKType FROM TK_C"), q));
    // For every batch: both ends have the same length, start with the type, and are longer than
    // seqLens with a digit opening the sequence part. ticketCount must also give TKCount; for
    // example, "GT00001" with 5 has the part "00001".
    while (q.next()) {
        const QString first = q.value(0).toString(), last = q.value(1).toString();
        QCOMPARE(first.size(), last.size());
        QVERIFY(first.startsWith(q.value(3).toString()));
        QVERIFY(first.size() > seqLens && first.right(seqLens).front().isDigit());
        QCOMPARE(ticketCount(first, last, seqLens), q.value(2).toLongLong());
    }
    q = QSqlQuery();

    // Stock left over all, some batches sold out, some untouched.
    const QString soldPerBatch = QStringLiteral(
        "SELECT c.TKCount AS issued, (SELECT count(*) FROM TK_I i WHERE i.CSNO = c.CSNO AND "
        "i.TKType = c.TKType AND i.TKNo >= c.TKNoB AND i.TKNo <= c.TKNoE) AS sold FROM TK_C c");
    // Between them the four checks need some stock left and at least one batch each sold out,
    // untouched and partly sold.
    QVERIFY(scalar(*conn, QStringLiteral("SELECT sum(issued) - sum(sold) FROM (") + soldPerBatch +
                              QStringLiteral(") x")) > 0);
    QVERIFY(scalar(*conn, QStringLiteral("SELECT count(*) FROM (") + soldPerBatch +
                              QStringLiteral(") x WHERE sold = issued")) > 0);
    QVERIFY(scalar(*conn, QStringLiteral("SELECT count(*) FROM (") + soldPerBatch +
                              QStringLiteral(") x WHERE sold = 0")) > 0);
    QVERIFY(scalar(*conn, QStringLiteral("SELECT count(*) FROM (") + soldPerBatch +
                              QStringLiteral(") x WHERE sold > 0 AND sold < issued")) > 0);

    // The day counters hand out the next free batch number.
    QCOMPARE(
        scalar(*conn,
               QStringLiteral("SELECT count(*) FROM (SELECT substr(CSNO, 1, 8) AS d, count(*) AS n "
                              "FROM TK_C GROUP BY substr(CSNO, 1, 8)) x LEFT JOIN xxNO o ON "
                              "o.NoCode = 'TK_C' AND o.NoBy = x.d WHERE o.NoNext IS NULL OR "
                              "o.NoNext <> x.n + 1")),
        0);
    // There are exactly as many TK_C counters as days with batches, so no counter has been left
    // without a batch.
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT count(*) FROM xxNO WHERE NoCode = 'TK_C'")),
             scalar(*conn, QStringLiteral("SELECT count(DISTINCT substr(CSNO, 1, 8)) FROM TK_C")));
}

QTEST_MAIN(TestGenerator)
#include "tst_generator.moc"
