// Tests of adding, rewriting and deleting issue batches with their action-log rows.
#include "tickets/batchsaving.h"

#include "db/sqlvalues.h"
#include "ticketdb.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <QThread>

#include <future>
#include <thread>

namespace {

// Builds an unsaved batch with a fixed description, issue date, valid date and store A01; the
// type, first and last number and remark come from the caller. CSNO, RNo and TKCount are not set
// here, so each test reads what addBatch writes back into the record.
TKCRecord batch(const QString &type, const QString &first, const QString &last,
                const QString &remark = QStringLiteral("年終禮券"))
{
    TKCRecord r;
    r.TKType = type;
    r.TKDscp = QStringLiteral("折價券");
    r.TKNoB = first;
    r.TKNoE = last;
    // The issue date gives the day part of the batch number: 2024/03/05 becomes 20240305, so the
    // first batch drawn on an empty counter is 20240305-001.
    r.TKDate = QStringLiteral("2024/03/05");
    r.TKValidDate = QStringLiteral("2024/06/04");
    r.StoreID = QStringLiteral("A01");
    r.Remark = remark;
    return r;
}

using DB = TicketDatabases;

// Each action-log row comes back as one '|'-joined string, ordered by RNo so that the newest row
// is last.
QStringList logRows()
{
    return DB::rows(QStringLiteral(
        "SELECT UserID, LoginWS, ProgID, ActionID, LogMsg, Remark FROM xxAPLOG ORDER BY RNo"));
}

// Formats a date column as yyyy-MM-dd so that the checks do not depend on how each database
// returns its dates.
QString day(const QVariant &value)
{
    return DBDateDisp(value, QStringLiteral("yyyy-MM-dd"));
}

// A second workstation's connection that does not wait for locks.
QSqlDatabase openOther(const QString &connectionString, const QString &name)
{
    // The connection string is split into driver, database, host, port and credentials. The
    // connection is registered under the given name, so callers must close it, drop every handle
    // and then call removeDatabase with that name.
    const db::ConnectionTarget target = db::resolveConnectionString(connectionString);
    QSqlDatabase other = QSqlDatabase::addDatabase(target.driver, name);
    other.setDatabaseName(target.databaseName);
    other.setHostName(target.host);
    other.setPort(target.port);
    other.setUserName(target.user);
    other.setPassword(target.password);
    // Its PostgreSQL statements do not wait for locks (NOWAIT, try locks), so
    // no setting rides on the session a pooler would share.
    if (target.driver == QLatin1String("QSQLITE"))
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
    // The result of open is not checked here; each caller checks isOpen itself.
    other.open();
    return other;
}

// Whether the other workstation could write batches of type CG now.
bool othersCanWrite(QSqlDatabase &other)
{
    // The probe takes the same kind of lock an add would need and always rolls back, so it leaves
    // no lock of its own behind.
    QSqlQuery q(other);
    if (other.driverName() == QLatin1String("QSQLITE")) {
        // BEGIN IMMEDIATE takes SQLite's write lock. With the 1 ms busy timeout set in openOther,
        // it fails almost at once while another connection holds that lock.
        const bool free = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        q.exec(QStringLiteral("ROLLBACK"));
        return free;
    }
    // Transaction-scoped, as the program's own lock: a session lock could
    // stay behind on a pooled server session.
    const bool free =
        q.exec(QStringLiteral("BEGIN")) &&
        q.exec(QStringLiteral("SELECT pg_try_advisory_xact_lock(310, hashtext('CG'))")) &&
        q.next() && q.value(0).toBool() &&
        q.exec(QStringLiteral("SELECT RNo FROM TK_C FOR UPDATE NOWAIT"));
    // The chain stops at the first false step. A false try lock means another transaction holds
    // the lock for type CG, and NOWAIT makes the row lock fail at once if any TK_C row is locked.
    // The ROLLBACK runs in every case and releases whatever the probe did take.
    q.exec(QStringLiteral("ROLLBACK"));
    return free;
}

} // namespace

// Every slot that has a _data function runs once per database kind added by addDatabaseKindRows.
// noNumber runs only on PostgreSQL and waitsOutALock only on SQLite, because they rely on one
// engine's behaviour.
class TestBatchSaving : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void texts();
    void columnWidths_data() { addDatabaseKindRows(); }
    void columnWidths();
    void firstBatchOfDay_data() { addDatabaseKindRows(); }
    void firstBatchOfDay();
    void handMadeNumberSkipped_data() { addDatabaseKindRows(); }
    void handMadeNumberSkipped();
    void thousandthNumber_data() { addDatabaseKindRows(); }
    void thousandthNumber();
    void numberStoredMeanwhile_data() { addDatabaseKindRows(); }
    void numberStoredMeanwhile();
    void noNumber();
    void waitsOutALock();
    void rewrite_data() { addDatabaseKindRows(); }
    void rewrite();
    void remove_data() { addDatabaseKindRows(); }
    void remove();
    void failedChangesLeaveNoLogRow_data() { addDatabaseKindRows(); }
    void failedChangesLeaveNoLogRow();
    void badInput_data();
    void badInput();

private:
    // Created once in initTestCase and shared by all slots; each test picks its database kind
    // through USE_DATABASE.
    std::unique_ptr<DB> m_dbs;
};

void TestBatchSaving::initTestCase()
{
    m_dbs = std::make_unique<DB>();
}

// Checks the pure text helpers, which need no database.
void TestBatchSaving::texts()
{
    QCOMPARE(batchLogMessage(QStringLiteral("20240305-001"), QStringLiteral("CG")),
             QStringLiteral("批號:20240305-001 券別:CG"));
    QCOMPARE(batchLogRemark(QStringLiteral("A00001"), QStringLiteral("A00500")),
             QStringLiteral("起號:A00001 迄號:A00500"));
    // The apostrophe in the number is doubled inside the SQL literal, so the look-up text cannot
    // end the string early.
    QCOMPARE(batchLookupSQL(QStringLiteral("2024'0305")),
             QStringLiteral("Select CSNO From TK_C  WHERE CSNO = '2024''0305'"));
    QCOMPARE(batchDayPart(QStringLiteral("2024/03/05")), QStringLiteral("20240305"));
    QCOMPARE(batchDayPart(QStringLiteral("2024-12-31")), QStringLiteral("20241231"));
    // An impossible calendar day gives an empty day part, as does an empty date.
    QCOMPARE(batchDayPart(QStringLiteral("2024/02/30")), QString());
    QCOMPARE(batchDayPart(QString()), QString());
}

// Compares tkcColumnWidth with the width each engine's schema declares for the same column, so the
// length checks in badInput match the real table.
void TestBatchSaving::columnWidths()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    for (const char *name : {"CSNO", "TKType", "TKDscp", "TKNoB", "TKNoE", "StoreID", "Remark"}) {
        const QString column = QString::fromLatin1(name);
        int declared = 0;
        // PostgreSQL folds unquoted names to lower case, so the catalogue is searched with the
        // table and column names in lower case.
        if (kind == QLatin1String("postgresql")) {
            declared = DB::count(QStringLiteral("SELECT character_maximum_length FROM "
                                                "information_schema.columns WHERE table_name = "
                                                "'tk_c' AND column_name = '%1'")
                                     .arg(column.toLower()));
        } else {
            QSqlQuery q;
            QVERIFY(app().MainConnection->select(QStringLiteral("PRAGMA table_info(TK_C)"), q));
            while (q.next()) {
                if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
                    declared = q.value(2).toString().section(u'(', 1).section(u')', 0, 0).toInt();
            }
        }
        QCOMPARE(tkcColumnWidth(column), declared);
    }
}

void TestBatchSaving::firstBatchOfDay()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    TKCRecord r = batch(QStringLiteral("CG"), QStringLiteral("A00001"), QStringLiteral("A00500"));
    // addBatch fills in the number, count and RNo of the record it is given, and returns the
    // outcome together with the range check.
    const SaveResult result = addBatch(*app().MainConnection, r, 5);
    QVERIFY(result.saved());
    QCOMPARE(r.CSNO, QStringLiteral("20240305-001"));
    // The count is derived from the range: A00500 − A00001 + 1 = 500.
    QCOMPARE(r.TKCount, qint64(500));
    QCOMPARE(result.check.count, qint64(500));
    // The RNo written back into the record is the key of the stored row.
    QCOMPARE(r.RNo, DB::value(QStringLiteral("SELECT RNo FROM TK_C")).toLongLong());

    // A new batch starts with both used counts at 0, and UpdDate stays null on an add; the rewrite
    // test shows that updateBatch sets it.
    QCOMPARE(DB::rows(QStringLiteral("SELECT CSNO, TKType, TKDscp, TKNoB, TKNoE, TKCount, "
                                     "TKCountU, TKCountD, StoreID, Remark, UpdDate FROM TK_C")),
             QStringList{QStringLiteral(
                 "20240305-001|CG|折價券|A00001|A00500|500|0|0|A01|年終禮券|<null>")});
    QCOMPARE(DB::value(QStringLiteral("SELECT TKPrice FROM TK_C")).toDouble(), 0.0);
    QCOMPARE(day(DB::value(QStringLiteral("SELECT TKDate FROM TK_C"))),
             QStringLiteral("2024-03-05"));
    QCOMPARE(day(DB::value(QStringLiteral("SELECT TKValidDate FROM TK_C"))),
             QStringLiteral("2024-06-04"));
    // FileDate must hold a date that readDateValue can read.
    QVERIFY(readDateValue(DB::value(QStringLiteral("SELECT FileDate FROM TK_C"))));
    // The log row carries the user, the workstation, program QV310, the add action, and the texts
    // of batchLogMessage and batchLogRemark.
    QCOMPARE(logRows(),
             QStringList{QStringLiteral("ADMIN|WS-TEST|QV310|新增發行記錄|批號:20240305-001 "
                                        "券別:CG|起號:A00001 迄號:A00500")});
    QVERIFY(readDateValue(DB::value(QStringLiteral("SELECT FileDate FROM xxAPLOG"))));

    // The series restarts for every issue date.
    TKCRecord other =
        batch(QStringLiteral("CG"), QStringLiteral("A00501"), QStringLiteral("A00600"));
    // Another issue date starts its own series, so this batch is -001 again.
    other.TKDate = QStringLiteral("2024/03/06");
    QVERIFY(addBatch(*app().MainConnection, other, 5).saved());
    QCOMPARE(other.CSNO, QStringLiteral("20240306-001"));
    TKCRecord third =
        batch(QStringLiteral("GT"), QStringLiteral("A00001"), QStringLiteral("A00500"));
    // Same date and same range as the first batch, but type GT: the number series runs per day
    // rather than per type, giving -002, and the range check does not hold against a batch of
    // another type.
    QVERIFY(addBatch(*app().MainConnection, third, 5).saved());
    QCOMPARE(third.CSNO, QStringLiteral("20240305-002"));
    // RNo grows by one for each stored row, whatever the issue date.
    QCOMPARE(third.RNo, other.RNo + 1);
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), 3);
    // No message box was shown for any of the three adds.
    QVERIFY(m_dbs->platform.boxes.isEmpty());
}

// Rows 001 and 003 are stored directly, without the counter. The first add draws 001, finds it
// taken and takes 002; the second draws 003, finds it taken and takes 004. That leaves the counter
// at 5.
void TestBatchSaving::handMadeNumberSkipped()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    DB::insertBatch(QStringLiteral("20240305-001"), QStringLiteral("ZZ"), QStringLiteral("1"),
                    QStringLiteral("1"));
    DB::insertBatch(QStringLiteral("20240305-003"), QStringLiteral("ZZ"), QStringLiteral("3"),
                    QStringLiteral("3"));
    TKCRecord r = batch(QStringLiteral("CG"), QStringLiteral("00001"), QStringLiteral("00010"));
    QVERIFY(addBatch(*app().MainConnection, r, 5).saved());
    QCOMPARE(r.CSNO, QStringLiteral("20240305-002"));
    r = batch(QStringLiteral("CG"), QStringLiteral("00011"), QStringLiteral("00020"));
    QVERIFY(addBatch(*app().MainConnection, r, 5).saved());
    QCOMPARE(r.CSNO, QStringLiteral("20240305-004"));
    // NoNext is the next number to hand out for the day: after 004 it is 5.
    QCOMPARE(DB::count(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'TK_C' AND NoBy = "
                                      "'20240305'")),
             5);
    // Two hand-made rows plus two added ones; only the adds wrote log rows.
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM TK_C")), 4);
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), 2);
}

void TestBatchSaving::thousandthNumber()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    // Presetting the counter to 999 reaches the last three-digit number in one step.
    QVERIFY(DB::exec(QStringLiteral("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('TK_C', "
                                    "'20240305', 999)")));
    TKCRecord r = batch(QStringLiteral("CG"), QStringLiteral("00001"), QStringLiteral("00010"));
    QVERIFY(addBatch(*app().MainConnection, r, 5).saved());
    QCOMPARE(r.CSNO, QStringLiteral("20240305-999"));
    r = batch(QStringLiteral("CG"), QStringLiteral("00011"), QStringLiteral("00020"));
    QVERIFY(addBatch(*app().MainConnection, r, 5).saved());
    // 1000 has four digits and takes the dash's place: the 8-character day part plus "1000" gives
    // 12 characters, the same length as 20240305-001.
    QCOMPARE(r.CSNO, QStringLiteral("202403051000"));
    QCOMPARE(r.CSNO.size(), 12);
}

void TestBatchSaving::numberStoredMeanwhile()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    // Another workstation stores the drawn number right after the look-up.
    const QString name = QStringLiteral("other-workstation");
    bool otherStored = false;
    {
        QSqlDatabase other = openOther(m_dbs->database(kind).connectionString(), name);
        QVERIFY2(other.isOpen(), qPrintable(other.lastError().text()));
        TKCRecord r = batch(QStringLiteral("CG"), QStringLiteral("00001"), QStringLiteral("00010"));
        int calls = 0;
        // The callback gets each number that is drawn, after it has been looked up and before it
        // is stored. Only the first call inserts that same number through the other connection.
        const SaveResult result = addBatch(*app().MainConnection, r, 5, [&](const QString &csno) {
            if (++calls > 1)
                return;
            QSqlQuery q(other);
            otherStored = q.exec(QStringLiteral("INSERT INTO TK_C (CSNO, TKType, TKNoB, TKNoE) "
                                                "VALUES ('%1', 'ZZ', '9', '9')")
                                     .arg(csno));
        });
        QVERIFY(result.saved());
        if (kind == QLatin1String("sqlite")) {
            // The add holds the database's write lock from before the look-up.
            QVERIFY(!otherStored);
            QCOMPARE(calls, 1);
            QCOMPARE(r.CSNO, QStringLiteral("20240305-001"));
        } else {
            // The insert meets the other's row and the next number is drawn.
            QVERIFY(otherStored);
            QCOMPARE(calls, 2);
            QCOMPARE(r.CSNO, QStringLiteral("20240305-002"));
        }
        other.close();
    }
    // The QSqlDatabase copy lives in the inner block, so no handle is left by the time the name is
    // removed.
    QSqlDatabase::removeDatabase(name);
    // Only one CG row: on PostgreSQL the other workstation's row has type ZZ and is not counted.
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM TK_C WHERE TKType = 'CG'")), 1);
    QCOMPARE(logRows().size(), 1);
    // The log row names the number that was actually stored on each engine.
    QVERIFY(
        logRows()[0].contains(QStringLiteral("批號:") + (kind == QLatin1String("sqlite")
                                                             ? QStringLiteral("20240305-001")
                                                             : QStringLiteral("20240305-002"))));
    QVERIFY(m_dbs->platform.boxes.isEmpty());
    // A number taken in the meantime is drawn again rather than reported, so nothing reaches the
    // error log.
    QCOMPARE(m_dbs->platform.errorLog(), QString());
}

void TestBatchSaving::noNumber()
{
    // Renaming the counter table makes every draw fail.
    USE_DATABASE(*m_dbs, QStringLiteral("postgresql"));
    // A counter table that refuses every draw.
    QVERIFY(DB::exec(QStringLiteral("ALTER TABLE xxNO RENAME TO xxNO_away")));
    // The guard renames the table back even when a check fails, so later tests find xxNO.
    const auto restore =
        qScopeGuard([] { DB::exec(QStringLiteral("ALTER TABLE xxNO_away RENAME TO xxNO")); });
    TKCRecord r = batch(QStringLiteral("CG"), QStringLiteral("00001"), QStringLiteral("00010"));
    // Without a number, neither a batch row nor a log row is written, and the outcome is NoNumber.
    QCOMPARE(addBatch(*app().MainConnection, r, 5).outcome, SaveOutcome::NoNumber);
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM TK_C")), 0);
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), 0);
    // The error log names the routine that draws numbers.
    QVERIFY(m_dbs->platform.errorLog().contains(QStringLiteral("basADODB_getXXNo")));
}

void TestBatchSaving::waitsOutALock()
{
    USE_DATABASE(*m_dbs, QStringLiteral("sqlite"));
    // Another workstation starts reading while the add is under way and goes
    // on for longer than SQLite waits on its own, so the add cannot commit;
    // it starts again until it gets through.
    const QString connectionString = m_dbs->database(QStringLiteral("sqlite")).connectionString();
    // go releases the reader once the add sits between its look-up and its commit; reading reports
    // whether the reader's transaction really started.
    std::promise<void> go;
    std::promise<bool> reading;
    std::thread other([&] {
        const QString name = QStringLiteral("reader");
        {
            QSqlDatabase db = openOther(connectionString, name);
            // The reader opens its connection first and then waits, so opening adds no delay once
            // go is set.
            go.get_future().wait();
            QSqlQuery q(db);
            reading.set_value(q.exec(QStringLiteral("BEGIN")) &&
                              q.exec(QStringLiteral("SELECT count(*) FROM TK_C")) && q.next());
            // The read transaction is held for 2.5 s.
            QThread::msleep(2500);
            q.exec(QStringLiteral("ROLLBACK"));
            // The query is dropped before close so the connection has no active statement, and
            // removeDatabase runs after the block, once db is destroyed.
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    bool read = false;
    int calls = 0;
    TKCRecord r = batch(QStringLiteral("CG"), QStringLiteral("00001"), QStringLiteral("00010"));
    // On the first call the callback starts the reader and blocks until the reader holds its read
    // transaction, so the add's commit is certain to meet it.
    const SaveResult result = addBatch(*app().MainConnection, r, 5, [&](const QString &) {
        if (++calls > 1)
            return;
        go.set_value();
        read = reading.get_future().get();
    });
    // The thread is joined before the checks, so the reader's connection is gone by then.
    other.join();
    QVERIFY(read);
    // More than one call proves the add started over after failing to commit.
    QVERIFY(calls > 1);
    QVERIFY(result.saved());
    // Still -001: the attempt that failed left no number used up.
    QCOMPARE(r.CSNO, QStringLiteral("20240305-001"));
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM TK_C")), 1);
    QCOMPARE(logRows().size(), 1);
    QVERIFY(m_dbs->platform.boxes.isEmpty());
}

void TestBatchSaving::rewrite()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    TKCRecord r = batch(QStringLiteral("CG"), QStringLiteral("A00001"), QStringLiteral("A00500"));
    QVERIFY(addBatch(*app().MainConnection, r, 5).saved());
    TKCRecord neighbour =
        batch(QStringLiteral("CG"), QStringLiteral("A00601"), QStringLiteral("A00700"));
    QVERIFY(addBatch(*app().MainConnection, neighbour, 5).saved());
    // Setting the counts, the price and FileDate directly shows which of them updateBatch resets
    // and which it keeps.
    QVERIFY(DB::exec(QStringLiteral("UPDATE TK_C SET TKCountU = 5, TKCountD = 6, TKPrice = 7, "
                                    "FileDate = '2020-01-02 03:04:05'")));

    // Its own range is no overlap.
    r.Remark = QStringLiteral("改為六百張");
    r.TKNoE = QStringLiteral("A00600");
    // Zeroing TKCount shows that updateBatch recounts from the range: A00001 to A00600 gives 600.
    r.TKCount = 0;
    SaveResult result = updateBatch(*app().MainConnection, r, 5);
    QVERIFY(result.saved());
    QCOMPARE(r.TKCount, qint64(600));
    const QString own = QStringLiteral(" FROM TK_C WHERE RNo = ") + QString::number(r.RNo);
    QCOMPARE(
        DB::rows(QStringLiteral("SELECT CSNO, TKNoE, TKCount, TKCountU, TKCountD, Remark") + own),
        QStringList{QStringLiteral("20240305-001|A00600|600|0|0|改為六百張")});
    QCOMPARE(DB::value(QStringLiteral("SELECT TKPrice") + own).toDouble(), 0.0);
    QCOMPARE(
        readDateValue(DB::value(QStringLiteral("SELECT FileDate") + own))->toString(Qt::ISODate),
        QStringLiteral("2020-01-02T03:04:05"));
    QVERIFY(readDateValue(DB::value(QStringLiteral("SELECT UpdDate") + own)));
    // The other batch is not touched; a rewrite writes no action-log row.
    QCOMPARE(DB::count(QStringLiteral("SELECT TKCountU FROM TK_C WHERE RNo = ") +
                       QString::number(neighbour.RNo)),
             5);
    // The two log rows are those of the two adds.
    QCOMPARE(logRows().size(), 2);

    // Into the neighbour's range: refused, nothing changes.
    TKCRecord into = r;
    // A00601 is the neighbour's first number, so the ranges overlap by exactly one ticket.
    into.TKNoE = QStringLiteral("A00601");
    result = updateBatch(*app().MainConnection, into, 5);
    QCOMPARE(result.outcome, SaveOutcome::Refused);
    QCOMPARE(result.check.rule, 9);
    QCOMPARE(result.check.message, QStringLiteral("票券重複發行"));
    // After the refusal the row still ends at A00600.
    QCOMPARE(DB::value(QStringLiteral("SELECT TKNoE") + own).toString(), QStringLiteral("A00600"));

    // Two workstations rewrite the same batch: the later one wins.
    TKCRecord first = r;
    TKCRecord second = r;
    first.Remark = QStringLiteral("第一台");
    second.Remark = QStringLiteral("第二台");
    QVERIFY(updateBatch(*app().MainConnection, first, 5).saved());
    QVERIFY(updateBatch(*app().MainConnection, second, 5).saved());
    QCOMPARE(DB::value(QStringLiteral("SELECT Remark") + own).toString(), QStringLiteral("第二台"));
    QVERIFY(m_dbs->platform.boxes.isEmpty());
}

void TestBatchSaving::remove()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    QList<TKCRecord> batches;
    for (const char *range : {"A00001-A00100", "A00101-A00200", "A00201-A00300"}) {
        const QStringList ends = QString::fromLatin1(range).split(u'-');
        TKCRecord r = batch(QStringLiteral("CG"), ends[0], ends[1]);
        QVERIFY(addBatch(*app().MainConnection, r, 5).saved());
        batches << r;
    }
    const TKCRecord &middle = batches[1];
    // A sales batch and a single ticket that refer to the middle batch's number, to show that
    // deleting the batch leaves them alone.
    QVERIFY(DB::exec(QStringLiteral("INSERT INTO TK_H (CSNO, TKBatch, TKType, TKNoB, TKNoE) "
                                    "VALUES ('%1', 'S1', 'CG', 'A00101', 'A00110')")
                         .arg(middle.CSNO)));
    QVERIFY(DB::exec(QStringLiteral("INSERT INTO TK_I (TKNo, CSNO, TKBatch, TKType) VALUES "
                                    "('A00101', '%1', 'S1', 'CG')")
                         .arg(middle.CSNO)));

    // Only a record number is taken.
    for (const char *text : {"", "  ", "abc", "0", "1 or 1=1", "-1", "2; DELETE FROM TK_C"})
        QVERIFY2(!deleteBatch(*app().MainConnection, QString::fromLatin1(text)).deleted, text);
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM TK_C")), 3);

    const DeleteResult result =
        deleteBatch(*app().MainConnection, QStringLiteral(" %1 ").arg(middle.RNo));
    QVERIFY(result.deleted);
    // kept holds the values of the deleted row, which its log row uses.
    const TKCRecord &deleted = result.kept;
    QCOMPARE(deleted.CSNO, middle.CSNO);
    QCOMPARE(deleted.TKType, QStringLiteral("CG"));
    QCOMPARE(DB::rows(QStringLiteral("SELECT CSNO FROM TK_C ORDER BY RNo")),
             (QStringList{batches[0].CSNO, batches[2].CSNO}));
    // Its sales batch and single ticket stay.
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM TK_H")), 1);
    QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM TK_I")), 1);
    QCOMPARE(logRows().size(), 4);
    // The delete's log row uses the delete action and the deleted batch's own range.
    QCOMPARE(logRows().last(), QStringLiteral("ADMIN|WS-TEST|QV310|刪除發行記錄|批號:%1 "
                                              "券別:CG|起號:A00101 迄號:A00200")
                                   .arg(middle.CSNO));
    QVERIFY(
        readDateValue(DB::value(QStringLiteral("SELECT FileDate FROM xxAPLOG ORDER BY RNo DESC"))));

    // A batch that is gone already.
    const DeleteResult gone = deleteBatch(*app().MainConnection, QString::number(middle.RNo));
    QVERIFY(!gone.deleted);
    QVERIFY(gone.label.isEmpty());
    QCOMPARE(logRows().size(), 4);
    QVERIFY(m_dbs->platform.boxes.isEmpty());
    QCOMPARE(m_dbs->platform.errorLog(), QString());
}

void TestBatchSaving::failedChangesLeaveNoLogRow()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    const bool pg = kind == QLatin1String("postgresql");
    // A failure comes back to be boxed by the caller, after the roll-back:
    // other workstations can write by then. (PostgreSQL lets go of the locks
    // as soon as a statement fails; SQLite keeps its write lock until the
    // roll-back.)
    const QString name = QStringLiteral("watcher");
    // The watcher connection checks, after each failure, that the failed change left no lock
    // behind.
    QSqlDatabase other = openOther(m_dbs->database(kind).connectionString(), name);
    QVERIFY2(other.isOpen(), qPrintable(other.lastError().text()));
    // The handle is reset before removeDatabase so no copy of the connection is still alive when
    // its name is dropped.
    const auto stopWatching = qScopeGuard([&] {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    });
    TKCRecord kept =
        batch(QStringLiteral("CG"), QStringLiteral("A00001"), QStringLiteral("A00100"));
    QVERIFY(addBatch(*app().MainConnection, kept, 5).saved());
    // Snapshots of the whole batch table and of the log, which every failure below must leave
    // exactly as they are.
    const QStringList before = DB::rows(QStringLiteral("SELECT * FROM TK_C"));
    const QStringList logBefore = logRows();
    auto unchanged = [&] {
        return DB::rows(QStringLiteral("SELECT * FROM TK_C")) == before && logRows() == logBefore;
    };

    // An overlapping range is refused.
    TKCRecord r = batch(QStringLiteral("CG"), QStringLiteral("A00100"), QStringLiteral("A00200"));
    // A00100 is the kept batch's last number, so the range overlaps it and rule 9 refuses the add.
    SaveResult result = addBatch(*app().MainConnection, r, 5);
    QCOMPARE(result.outcome, SaveOutcome::Refused);
    QCOMPARE(result.check.rule, 9);
    QVERIFY(unchanged());

    // The database refuses the insert.
    QVERIFY(DB::exec(pg ? QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                         "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql")
                        : QStringLiteral("SELECT 1")));
    QVERIFY(DB::exec(pg ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TK_C FOR EACH "
                                         "ROW EXECUTE FUNCTION refuse()")
                        : QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TK_C BEGIN "
                                         "SELECT RAISE(ABORT, 'refused'); END")));
    {
        // The guard drops the trigger, and on PostgreSQL its function too, when the block ends.
        const auto dropTrigger = qScopeGuard([pg] {
            DB::exec(pg ? QStringLiteral("DROP TRIGGER refuse ON TK_C")
                        : QStringLiteral("DROP TRIGGER refuse"));
            if (pg)
                DB::exec(QStringLiteral("DROP FUNCTION refuse()"));
        });
        r = batch(QStringLiteral("CG"), QStringLiteral("A00101"), QStringLiteral("A00200"));
        result = addBatch(*app().MainConnection, r, 5);
        QCOMPARE(result.outcome, SaveOutcome::Failed);
        // The label names the step that failed, and the description carries the database's own
        // message.
        QCOMPARE(result.label, QStringLiteral("ADD_TK_C"));
        QVERIFY(result.error.description.contains(QStringLiteral("refused")));
        // By the time addBatch returns, the roll-back has released the locks.
        QVERIFY(othersCanWrite(other));
        // A failed add leaves RNo at 0 in the record.
        QCOMPARE(r.RNo, qint64(0));
        QVERIFY(unchanged());
    }

    // The action log refuses its row: the add and the delete are undone.
    QVERIFY(DB::exec(QStringLiteral("ALTER TABLE xxAPLOG RENAME TO xxAPLOG_away")));
    {
        const auto restore = qScopeGuard(
            [] { DB::exec(QStringLiteral("ALTER TABLE xxAPLOG_away RENAME TO xxAPLOG")); });
        r = batch(QStringLiteral("CG"), QStringLiteral("A00101"), QStringLiteral("A00200"));
        result = addBatch(*app().MainConnection, r, 5);
        QCOMPARE(result.outcome, SaveOutcome::Failed);
        // The label names the log step, which fails after the batch row was written.
        QCOMPARE(result.label, QStringLiteral("ExecAddNew"));
        QVERIFY(othersCanWrite(other));
        // The delete of the kept batch fails at its log step too, and the batch row stays.
        const DeleteResult deleted = deleteBatch(*app().MainConnection, QString::number(kept.RNo));
        QVERIFY(!deleted.deleted);
        QCOMPARE(deleted.label, QStringLiteral("ExecDelete"));
        QVERIFY(deleted.error.isSet());
        QVERIFY(othersCanWrite(other));
    }
    // Neither the add nor the delete left anything behind.
    QVERIFY(unchanged());
    // Nothing was shown or logged here: that is the caller's.
    QVERIFY(m_dbs->platform.boxes.isEmpty());

    // With the log back, both go through.
    QVERIFY(addBatch(*app().MainConnection, r, 5).saved());
    QVERIFY(deleteBatch(*app().MainConnection, QString::number(kept.RNo)).deleted);
    // Three log rows: the first add, this add and this delete.
    QCOMPARE(logRows().size(), 3);
}

void TestBatchSaving::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("remark");
    // The outcome is kept as an int, because that is the column type the row data uses.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("detail"); // refusing rule or too long column

    const QString cg = QStringLiteral("CG");
    const QString a01 = QStringLiteral("A01");
    const QString d = QStringLiteral("2024/03/05");
    struct Case
    {
        const char *name;
        QString type, store, first, last, date, remark;
        SaveOutcome outcome;
        QString detail;
    };
    // A character outside the Basic Multilingual Plane, which takes two UTF-16 units in a QString.
    const QString extB = QStringLiteral("𠀀");
    // Each case sets only the fields it varies. Lengths are counted in characters: 255 Extension B
    // characters are saved although they fill 510 UTF-16 units, while 256 ordinary characters are
    // too long. 31-character numbers are reported on TKNoB. A date that cannot exist fails, but a
    // missing date is refused by a rule.
    const Case cases[] = {
        {"apostrophes",
         QStringLiteral("C'G"),
         QStringLiteral("A'1"),
         QStringLiteral("A'0001"),
         QStringLiteral("A'0009"),
         d,
         QStringLiteral("O'Neil's 'gift' ''"),
         SaveOutcome::Saved,
         {}},
        {"backslashes",
         QStringLiteral("C\\G"),
         QStringLiteral("\\A01"),
         QStringLiteral("\\0001"),
         QStringLiteral("\\0009"),
         d,
         QStringLiteral("C:\\票券\\ \\' \\\\n"),
         SaveOutcome::Saved,
         {}},
        {"percent signs",
         cg,
         QStringLiteral("%"),
         QStringLiteral("%0001"),
         QStringLiteral("%0009"),
         d,
         QStringLiteral("100% off %s %d %% _"),
         SaveOutcome::Saved,
         {}},
        {"SQL keywords and comments",
         QStringLiteral("CG--"),
         a01,
         QStringLiteral("0001/*"),
         QStringLiteral("0009*/"),
         d,
         QStringLiteral("'); DROP TABLE TK_C; -- /* */ # DELETE"),
         SaveOutcome::Saved,
         {}},
        {"statement in the remark",
         cg,
         a01,
         QStringLiteral("00001"),
         QStringLiteral("00009"),
         d,
         QStringLiteral("x', 0); DELETE FROM TK_C WHERE (1=1 OR '1'='1"),
         SaveOutcome::Saved,
         {}},
        {"emoji and CJK Extension B",
         QStringLiteral("🎫"),
         a01,
         extB + QStringLiteral("0001"),
         extB + QStringLiteral("0009"),
         d,
         QStringLiteral("🎫") + extB + QStringLiteral("𪚥票券😀"),
         SaveOutcome::Saved,
         {}},
        {"full-width digits",
         cg,
         QStringLiteral("Ａ０１"),
         QStringLiteral("０００１"),
         QStringLiteral("０１００"),
         d,
         QStringLiteral("１２３"),
         SaveOutcome::Saved,
         {}},
        {"remark at its length",
         cg,
         a01,
         QStringLiteral("00001"),
         QStringLiteral("00009"),
         d,
         QString(255, QChar(u'券')),
         SaveOutcome::Saved,
         {}},
        {"remark of Extension B at its length",
         cg,
         a01,
         QStringLiteral("00001"),
         QStringLiteral("00009"),
         d,
         extB.repeated(255),
         SaveOutcome::Saved,
         {}},
        {"remark past its length", cg, a01, QStringLiteral("00001"), QStringLiteral("00009"), d,
         QString(256, QChar(u'券')), SaveOutcome::TooLong, QStringLiteral("Remark")},
        {"blanks around the remark",
         cg,
         a01,
         QStringLiteral("00001"),
         QStringLiteral("00009"),
         d,
         QStringLiteral("  備註  "),
         SaveOutcome::Saved,
         {}},
        {"30-character numbers",
         cg,
         a01,
         QStringLiteral("A") + QString(28, u'0') + u'1',
         QStringLiteral("A") + QString(27, u'0') + QStringLiteral("99"),
         d,
         {},
         SaveOutcome::Saved,
         {}},
        {"31-character numbers",
         cg,
         a01,
         QStringLiteral("A") + QString(29, u'0') + u'1',
         QStringLiteral("A") + QString(28, u'0') + QStringLiteral("99"),
         d,
         {},
         SaveOutcome::TooLong,
         QStringLiteral("TKNoB")},
        {"leading zeros",
         cg,
         a01,
         QStringLiteral("000000001"),
         QStringLiteral("000000100"),
         d,
         {},
         SaveOutcome::Saved,
         {}},
        {"letters only",
         cg,
         a01,
         QStringLiteral("ABCDE"),
         QStringLiteral("ABCDZ"),
         d,
         {},
         SaveOutcome::Saved,
         {}},
        {"numbers of different lengths",
         cg,
         a01,
         QStringLiteral("0001"),
         QStringLiteral("00100"),
         d,
         {},
         SaveOutcome::Refused,
         QStringLiteral("4")},
        {"store past its length",
         cg,
         QStringLiteral("A0123456789"),
         QStringLiteral("00001"),
         QStringLiteral("00009"),
         d,
         {},
         SaveOutcome::TooLong,
         QStringLiteral("StoreID")},
        {"type past its length",
         QString(21, u'T'),
         a01,
         QStringLiteral("00001"),
         QStringLiteral("00009"),
         d,
         {},
         SaveOutcome::TooLong,
         QStringLiteral("TKType")},
        {"no issue date",
         cg,
         a01,
         QStringLiteral("00001"),
         QStringLiteral("00009"),
         QString(),
         {},
         SaveOutcome::Refused,
         QStringLiteral("6")},
        {"an issue date that is none",
         cg,
         a01,
         QStringLiteral("00001"),
         QStringLiteral("00009"),
         QStringLiteral("2024/02/30"),
         {},
         SaveOutcome::Failed,
         {}},
    };
    // Every case runs on both engines, and each row is named "kind: case".
    for (const char *kind : {"sqlite", "postgresql"}) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", kind, c.name)
                << QString::fromLatin1(kind) << c.type << c.store << c.first << c.last << c.date
                << c.remark << int(c.outcome) << c.detail;
        }
    }
}

void TestBatchSaving::badInput()
{
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QFETCH(QString, store);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, date);
    QFETCH(QString, remark);
    QFETCH(int, outcome);
    QFETCH(QString, detail);
    USE_DATABASE(*m_dbs, kind);
    // The witness batch exists before the bad add, so the test can prove that no input changes
    // another row.
    TKCRecord witness =
        batch(QStringLiteral("CG"), QStringLiteral("W00001"), QStringLiteral("W00100"));
    QVERIFY(addBatch(*app().MainConnection, witness, 5).saved());
    const QString columns = QStringLiteral("CSNO, TKType, StoreID, TKNoB, TKNoE, Remark");
    const QStringList before = DB::rows(QStringLiteral("SELECT * FROM TK_C"));

    // The type and store are codes of their lists, so the texts reach every statement.
    if (outcome != int(SaveOutcome::TooLong)) {
        const QString code = type.trimmed();
        const QString shop = store.trimmed();
        QVERIFY(ticketfixture::insertCodes(
            ticketfixture::standardTypes.contains(code) ? QStringList() : QStringList{code},
            shop.isEmpty() || ticketfixture::standardStores.contains(shop) ? QStringList()
                                                                           : QStringList{shop}));
    }
    TKCRecord r = batch(type, first, last, remark);
    r.StoreID = store;
    r.TKDate = date;
    const SaveResult result = addBatch(*app().MainConnection, r, 5);
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY(m_dbs->platform.boxes.isEmpty());
    // An error is set exactly when the outcome is Failed.
    QCOMPARE(result.error.isSet(), result.outcome == SaveOutcome::Failed);
    if (result.outcome == SaveOutcome::Refused)
        QCOMPARE(QString::number(result.check.rule), detail);
    if (result.outcome == SaveOutcome::TooLong)
        QCOMPARE(result.column, detail);

    const QStringList after =
        DB::rows(QStringLiteral("SELECT * FROM TK_C WHERE RNo = ") + QString::number(witness.RNo));
    // The witness row reads the same before and after.
    QCOMPARE(after, QStringList{before[0]});
    // Whatever the reason for not saving, only the witness and its one log row remain.
    if (!result.saved()) {
        QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM TK_C")), 1);
        QCOMPARE(DB::count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), 1);
        return;
    }
    // Stored as typed, blanks around the texts aside.
    const QStringList stored =
        DB::rows(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM TK_C WHERE RNo = ") +
                 QString::number(r.RNo));
    // The stored texts are the typed ones with the blanks around them trimmed, as the "blanks
    // around the remark" case shows.
    const QString expected = QStringList{r.CSNO,          type.trimmed(), store.trimmed(),
                                         first.trimmed(), last.trimmed(), remark.trimmed()}
                                 .join(u'|');
    QCOMPARE(stored, QStringList{expected});
    // The newest add log row is built from the trimmed type and the trimmed numbers.
    QCOMPARE(DB::rows(QStringLiteral("SELECT LogMsg, Remark FROM xxAPLOG WHERE ActionID = "
                                     "'新增發行記錄' ORDER BY RNo DESC"))
                 .first(),
             batchLogMessage(r.CSNO, type.trimmed()) + u'|' +
                 batchLogRemark(first.trimmed(), last.trimmed()));
}

// The test needs no GUI. The moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TestBatchSaving)
#include "tst_batchsaving.moc"
