/*
 * Tests the TK_C statements, both as built text and as run on SQLite and PostgreSQL, using one
 * sample record whose description and remark contain apostrophes. statements() fixes app().NowSQL
 * and app().DateQuote and compares the exact INSERT and UPDATE texts. insertAndRewrite() inserts
 * two records, reads a row back through row(), then has columns changed elsewhere and rewrites the
 * row. failedInsertIsReported() checks that a refused insert leaves the record's RNo at 0 and
 * shows no message box, and that rewriting a row that does not exist succeeds but changes nothing.
 */
#include "base/appcontext.h"
#include "db/sqlvalues.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "tickets/tkctable.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// The apostrophes in TKDscp and Remark test that quotes are doubled in SQL. The dates are given as
// yyyy/MM/dd and appear as yyyy-MM-dd in the built statements.
TKCRecord sampleRecord()
{
    TKCRecord r;
    r.CSNO = QStringLiteral("20240305-001");
    r.TKType = QStringLiteral("GT");
    r.TKDscp = QStringLiteral("禮券 'VIP'");
    r.TKNoB = QStringLiteral("A00001");
    r.TKNoE = QStringLiteral("A00500");
    r.TKDate = QStringLiteral("2024/03/05");
    r.TKValidDate = QStringLiteral("2025/03/04");
    r.TKCount = 500;
    r.StoreID = QStringLiteral("A01");
    r.Remark = QStringLiteral("O'Neil 的年終禮券");
    return r;
}

// Returns the row's 11 columns in the order selected, or an empty list when no row has that RNo.
// Index 4 is TKCount, 5 to 7 are TKCountU, TKCountD and TKPrice, 9 is FileDate and 10 is UpdDate.
QVariantList row(qint64 rno)
{
    QSqlQuery q;
    app().MainConnection->select(
        QStringLiteral("SELECT CSNO, TKDscp, TKDate, TKValidDate, TKCount, TKCountU, "
                       "TKCountD, TKPrice, Remark, FileDate, UpdDate FROM TK_C WHERE RNo = ") +
            QString::number(rno),
        q);
    QVariantList values;
    if (q.next()) {
        for (int i = 0; i < 11; ++i)
            values << q.value(i);
    }
    return values;
}

} // namespace

class TestTKC : public QObject
{
    Q_OBJECT

private slots:
    void statements();
    void insertAndRewrite_data() { addDatabaseKindRows(); }
    void insertAndRewrite();
    void failedInsertIsReported();
};

// The INSERT always writes 0 to TKCountU, TKCountD and TKPrice and sets FileDate from NowSQL. The
// UPDATE also resets those three to 0, keeps FileDate as it was, stamps UpdDate and addresses the
// row by RNo (42 here).
void TestTKC::statements()
{
    ScriptedPlatform platform;
    app().NowSQL = QStringLiteral("now()");
    app().DateQuote = QStringLiteral("'");
    TKCRecord r = sampleRecord();
    r.RNo = 42;
    QCOMPARE(
        buildAddTKCSQL(r),
        QStringLiteral(
            "INSERT INTO TK_C (  CSNO,  TKType,  TKDscp,  TKNoB,  TKNoE,  TKDate,  TKValidDate, "
            " TKCount,  TKCountU,  TKCountD,  TKPrice,  StoreID,  Remark,  FileDate  ) VALUES ( "
            "'20240305-001', 'GT', '禮券 ''VIP''', 'A00001', 'A00500', '2024-03-05', '2025-03-04', "
            "500, 0, 0, 0, 'A01', 'O''Neil 的年終禮券', now()) "));
    QCOMPARE(
        buildUpdTKCSQL(r),
        QStringLiteral(
            "UPDATE TK_C SET  CSNO = '20240305-001',  TKType = 'GT',  TKDscp = '禮券 ''VIP''', "
            " TKNoB = 'A00001',  TKNoE = 'A00500',  TKDate = '2024-03-05',  TKValidDate = "
            "'2025-03-04', "
            " TKCount = 500,  TKCountU = 0,  TKCountD = 0,  TKPrice = 0,  StoreID = 'A01', "
            " Remark = 'O''Neil 的年終禮券',  FileDate =  FileDate ,  UpdDate =  now() WHERE RNo = "
            "42"));
}

void TestTKC::insertAndRewrite()
{
    QFETCH(QString, kind);
    ScriptedPlatform platform;
    // The database is built from the "system" and "tickets" sets, which provide TK_C.
    TestDatabase database(kind, {QStringLiteral("system"), QStringLiteral("tickets")});
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    QVERIFY(database.connectMain());
    db::Connection &conn = *app().MainConnection;

    ErrInfo err;
    TKCRecord first = sampleRecord();
    // ADD_TK_C writes the new row's key back into the record's RNo. That is why the second insert
    // is expected to get first.RNo + 1.
    QVERIFY(ADD_TK_C(first, conn, err));
    TKCRecord second = sampleRecord();
    second.CSNO = QStringLiteral("20240305-002");
    QVERIFY(ADD_TK_C(second, conn, err));
    QVERIFY(first.RNo > 0);
    QCOMPARE(second.RNo, first.RNo + 1);

    QVariantList v = row(first.RNo);
    QCOMPARE(v.size(), 11);
    QCOMPARE(v[1].toString(), QStringLiteral("禮券 'VIP'"));
    QCOMPARE(DBDateDisp(v[2], QStringLiteral("yyyy-MM-dd")), QStringLiteral("2024-03-05"));
    QCOMPARE(v[4].toInt(), 500);
    QCOMPARE(v[8].toString(), QStringLiteral("O'Neil 的年終禮券"));
    // After an insert, FileDate holds a date and UpdDate is still NULL.
    QVERIFY(readDateValue(v[9]).has_value());
    QVERIFY(v[10].isNull());

    // Values written elsewhere into the three zero columns are overwritten.
    QVERIFY(conn.execute(QStringLiteral("UPDATE TK_C SET TKCountU = 5, TKCountD = 6, TKPrice = 7, "
                                        "FileDate = '2020-01-02 03:04:05' WHERE RNo = %1")
                             .arg(first.RNo)));
    first.TKNoE = QStringLiteral("A00600");
    first.TKCount = 600;
    first.Remark = QStringLiteral("改為六百張");
    int changed = 0;
    // changed receives the number of rows the UPDATE touched, which is 1 here because the WHERE
    // clause is on RNo.
    QVERIFY(UPD_TK_C(first, conn, err, &changed));
    QCOMPARE(changed, 1);
    v = row(first.RNo);
    QCOMPARE(v[4].toInt(), 600);
    // The 5, 6 and 7 written above are back to zero, because the rewrite always writes zeros to
    // these columns.
    QCOMPARE(v[5].toInt(), 0);
    QCOMPARE(v[6].toInt(), 0);
    QCOMPARE(v[7].toDouble(), 0.0);
    QCOMPARE(v[8].toString(), QStringLiteral("改為六百張"));
    // FileDate keeps the value written from outside, because the UPDATE sets FileDate to itself.
    QCOMPARE(DBDateDisp(v[9], QStringLiteral("yyyy-MM-dd")), QStringLiteral("2020-01-02"));
    QVERIFY(readDateValue(v[10]).has_value());
    // The second record, which has a different RNo, still shows its original count of 500.
    QCOMPARE(row(second.RNo)[4].toInt(), 500);
    QVERIFY(platform.boxes.isEmpty());
}

// A failure comes back to the caller, which traps it once its transaction
// has ended; nothing is shown here. A rewrite of a row that is gone changes
// nothing.
void TestTKC::failedInsertIsReported()
{
    ScriptedPlatform platform;
    TestDatabase database(QStringLiteral("sqlite"),
                          {QStringLiteral("system"), QStringLiteral("tickets")});
    QVERIFY(database.connectMain());
    ErrInfo err;
    TKCRecord r = sampleRecord();
    QVERIFY(ADD_TK_C(r, *app().MainConnection, err));
    TKCRecord duplicate = sampleRecord();
    QVERIFY(!ADD_TK_C(duplicate, *app().MainConnection, err));
    QVERIFY(err.isSet());
    QCOMPARE(duplicate.RNo, qint64(0));
    QVERIFY(platform.boxes.isEmpty());

    // Moves the key past both rows. changed starts at -1, so reading 0 afterwards shows UPD_TK_C
    // did report the count.
    r.RNo += 100;
    int changed = -1;
    QVERIFY(UPD_TK_C(r, *app().MainConnection, err, &changed));
    QCOMPARE(changed, 0);
}

QTEST_GUILESS_MAIN(TestTKC)
#include "tst_tkc.moc"
