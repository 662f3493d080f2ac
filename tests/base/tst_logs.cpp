/*
 * Tests the error log, the text log and the xxAPLOG action log under a ScriptedPlatform, whose
 * clock is fixed so that timestamps can be predicted and which records beeps, message boxes and
 * pointer changes instead of showing them. WriteErrLogQuiet only appends a record to
 * app().ErrFile, while WriteErrLog and WriteErrLogResult also show a box. WriteLog appends
 * timestamped lines to app().LogFile or to a file it is given. LimitErrFileSize and
 * LimitLogFileSize deal with logs past a size, and WriteAPLog inserts rows through
 * app().MainConnection, moving the statement into the error log when the insert fails.
 */
#include "base/appcontext.h"
#include "base/errlog.h"
#include "db/actionlog.h"
#include "db/sqlvalues.h"
#include "scriptedplatform.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

// resize gives the file exactly size bytes without writing any content, which is enough for the
// size checks.
void makeFile(const QString &path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size));
}

} // namespace

class TestLogs : public QObject
{
    Q_OBJECT

private slots:
    void errorRecordLines();
    void writeErrLogShowsAndBeeps();
    void quietRecordOnly();
    void missingLogFolderLosesRecord();
    void writeLogLine();
    void sizeLimits_data();
    void sizeLimits();
    void apLogStatement();
    void apLogRows_data();
    void apLogRows();
    void apLogFailureIsQuiet();
};

// Records are appended one after another, each ending in a blank line, with CRLF line ends and a
// YY/MM/DD time. A positive code gets a leading blank where a negative code has its minus sign: "
// 5" against " -2147467259" after the colon.
void TestLogs::errorRecordLines()
{
    ScriptedPlatform platform;
    WriteErrLogQuiet(QStringLiteral("InitGlobal"), {5, QStringLiteral("Invalid procedure call")});
    WriteErrLogQuiet(QStringLiteral("X"), {-2147467259, QStringLiteral("負數")});
    const QString expected = QStringLiteral("**記錄時間 - 24/03/05, 14:07:09 \r\n"
                                            "處理程序: (InitGlobal)\r\n"
                                            "執行錯誤, 代碼:  5\r\n"
                                            "訊息: \r\n"
                                            "     Invalid procedure call\r\n"
                                            "\r\n"
                                            "**記錄時間 - 24/03/05, 14:07:09 \r\n"
                                            "處理程序: (X)\r\n"
                                            "執行錯誤, 代碼: -2147467259\r\n"
                                            "訊息: \r\n"
                                            "     負數\r\n"
                                            "\r\n");
    QCOMPARE(ScriptedPlatform::readTextFile(app().ErrFile), expected);
}

// WriteErrLogResult returns 1 here. It beeps once, shows the record without its time line in an
// Exclamation box under the program title, sets the pointer back to Default once, and still writes
// the record.
void TestLogs::writeErrLogShowsAndBeeps()
{
    ScriptedPlatform platform;
    QCOMPARE(WriteErrLogResult(QStringLiteral("sub_Main"), {76, QStringLiteral("找不到路徑")}), 1);
    QCOMPARE(platform.beeps, 1);
    QCOMPARE(platform.boxes.size(), 1);
    const auto &box = platform.boxes.first();
    QCOMPARE(
        box.text,
        QStringLiteral(
            "處理程序: (sub_Main)\r\n執行錯誤, 代碼:  76\r\n訊息: \r\n     找不到路徑\r\n\r\n"));
    QCOMPARE(box.icon, platform::MsgIcon::Exclamation);
    QCOMPARE(box.title, QStringLiteral("票券發行作業"));
    QCOMPARE(platform.pointers, QList<platform::MousePointer>{platform::MousePointer::Default});
    QVERIFY(ScriptedPlatform::readTextFile(app().ErrFile).contains(QStringLiteral("(sub_Main)")));
}

// The quiet form only writes: no beep, no box and no pointer change.
void TestLogs::quietRecordOnly()
{
    ScriptedPlatform platform;
    WriteErrLogQuiet(QStringLiteral("LocalMsg"), {1, QStringLiteral("x")});
    QCOMPARE(platform.beeps, 0);
    QVERIFY(platform.boxes.isEmpty());
    QVERIFY(platform.pointers.isEmpty());
    QVERIFY(ScriptedPlatform::readTextFile(app().ErrFile).contains(QStringLiteral("(LocalMsg)")));
}

// When the log folder is missing, the box still shows, but neither log is written and the folder
// is not created.
void TestLogs::missingLogFolderLosesRecord()
{
    ScriptedPlatform platform;
    app().ErrFile = platform.tempPath() + QStringLiteral("/NOLOG/QV310.ERR");
    app().LogFile = platform.tempPath() + QStringLiteral("/NOLOG/QV310.LOG");
    WriteErrLog(QStringLiteral("InitGlobal"), {5, QStringLiteral("x")});
    WriteLog(QStringLiteral("text"));
    QCOMPARE(platform.boxes.size(), 1);
    QVERIFY(!QFile::exists(app().ErrFile));
    QVERIFY(!QDir(platform.tempPath() + QStringLiteral("/NOLOG")).exists());
}

// Lines read "yyyy-MM-dd HH:mm:ss => text" with CRLF. Adding ten hours to 14:07:09 on 2024-03-05
// gives 00:07:09 on 2024-03-06. The call with its own path writes only to that file, so LogFile
// keeps a single line.
void TestLogs::writeLogLine()
{
    ScriptedPlatform platform;
    WriteLog(QStringLiteral("無法連線到總部票券資料庫;10.0.0.1"));
    platform.clock = platform.clock.addSecs(3600 * 10);
    const QString other = platform.tempPath() + QStringLiteral("/LOG/other.log");
    WriteLog(QStringLiteral("second"), other);
    QCOMPARE(ScriptedPlatform::readTextFile(app().LogFile),
             QStringLiteral("2024-03-05 14:07:09 => 無法連線到總部票券資料庫;10.0.0.1\r\n"));
    QCOMPARE(ScriptedPlatform::readTextFile(other),
             QStringLiteral("2024-03-06 00:07:09 => second\r\n"));
}

// A limit of 1000 is taken as 1000 × 1024 = 1024000 bytes. A file of exactly that size is kept,
// and one byte more is not.
void TestLogs::sizeLimits_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("kept");
    QTest::newRow("at the limit") << qint64(1024000) << true;
    QTest::newRow("one byte over") << qint64(1024001) << false;
}

// The .Bak file is made only for the text log. An oversized error file is removed without any
// backup.
void TestLogs::sizeLimits()
{
    QFETCH(qint64, size);
    QFETCH(bool, kept);
    ScriptedPlatform platform;
    makeFile(app().ErrFile, size);
    makeFile(app().LogFile, size);
    makeFile(app().LogFile + QStringLiteral(".Bak"), 10);
    LimitErrFileSize(1000);
    LimitLogFileSize(1000);
    QCOMPARE(QFile::exists(app().ErrFile), kept);
    QCOMPARE(QFile::exists(app().LogFile), kept);
    // An older backup is replaced by the oversized log.
    QCOMPARE(QFileInfo(app().LogFile + QStringLiteral(".Bak")).size(), kept ? 10 : size);
    QVERIFY(!QFile::exists(app().ErrFile + QStringLiteral(".Bak")));
}

// Values are put in single quotes, and FileDate takes app().NowSQL as written. The Remark column
// and its value appear only when the remark pointer is not null. The spacing is compared exactly.
void TestLogs::apLogStatement()
{
    ScriptedPlatform platform;
    app().UserID = QStringLiteral("ADMIN");
    app().LoginWS = QStringLiteral("WS-TEST");
    app().NowSQL = QStringLiteral("now()");
    const QString remark = QStringLiteral("r");
    QCOMPARE(
        buildAPLogSQL(QStringLiteral("QV310"), QStringLiteral("ADD"), QStringLiteral("m"), &remark),
        QStringLiteral("INSERT INTO xxAPLOG (  UserID,  LoginWS,  ProgID,  ActionID,  LogMsg,  "
                       "Remark,  FileDate  ) VALUES ( "
                       "'ADMIN', 'WS-TEST', 'QV310', 'ADD', 'm', 'r', now()) "));
    QCOMPARE(
        buildAPLogSQL(QStringLiteral("QV310"), QStringLiteral("ADD"), QStringLiteral("m"), nullptr),
        QStringLiteral("INSERT INTO xxAPLOG (  UserID,  LoginWS,  ProgID,  ActionID,  LogMsg,  "
                       "FileDate  ) VALUES ( "
                       "'ADMIN', 'WS-TEST', 'QV310', 'ADD', 'm', now()) "));
}

// One run for each database kind that addDatabaseKindRows adds.
void TestLogs::apLogRows_data()
{
    addDatabaseKindRows();
}

// Values with single quotes must be stored as given. Remark is NULL when it is not passed, and
// FileDate must read back as a date. Ordering by RNo gives insertion order, and a successful
// insert writes no error record.
void TestLogs::apLogRows()
{
    QFETCH(QString, kind);
    ScriptedPlatform platform;
    TestDatabase database(kind);
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    QVERIFY(database.connectMain());
    app().UserID = QStringLiteral("ADMIN");
    app().LoginWS = QStringLiteral("WS-01");

    WriteAPLog(QStringLiteral("QV310"), QStringLiteral("getNoNext"),
               QStringLiteral("O'Neil 的批次"));
    WriteAPLog(QStringLiteral("QV310"), QStringLiteral("DEL"), QStringLiteral("m"),
               QStringLiteral("備註 'x'"));

    QSqlQuery q;
    QVERIFY(app().MainConnection->select(
        QStringLiteral("SELECT UserID, LoginWS, ProgID, ActionID, LogMsg, Remark, FileDate FROM "
                       "xxAPLOG ORDER BY RNo"),
        q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ADMIN"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("WS-01"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("getNoNext"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("O'Neil 的批次"));
    QVERIFY(q.value(5).isNull());
    QVERIFY(readDateValue(q.value(6)).has_value());
    QVERIFY(q.next());
    QCOMPARE(q.value(5).toString(), QStringLiteral("備註 'x'"));
    QVERIFY(!q.next());
    QVERIFY(!QFile::exists(app().ErrFile));
}

// The database here makes the insert fail. No box is shown, and the error record names WriteAPLog
// and holds the full statement with its values.
void TestLogs::apLogFailureIsQuiet()
{
    ScriptedPlatform platform;
    TestDatabase database(QStringLiteral("sqlite"), {});
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    QVERIFY(database.connectMain());
    WriteAPLog(QStringLiteral("QV310"), QStringLiteral("ADD"), QStringLiteral("批號:X"));
    QVERIFY(platform.boxes.isEmpty());
    const QString errors = ScriptedPlatform::readTextFile(app().ErrFile);
    QVERIFY(errors.contains(QStringLiteral("處理程序: (WriteAPLog)")));
    // The row is not lost: the record holds it.
    QVERIFY2(errors.contains(QStringLiteral("INSERT INTO xxAPLOG")) &&
                 errors.contains(QStringLiteral("'QV310', 'ADD', '批號:X'")),
             qPrintable(errors));
}

// Runs without a GUI application, with all user-facing effects recorded by ScriptedPlatform.
QTEST_GUILESS_MAIN(TestLogs)
#include "tst_logs.moc"
