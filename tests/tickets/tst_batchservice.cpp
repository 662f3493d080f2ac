/*
 * Checks the ticket batch list and its totals against the standard ticket fixture on SQLite and
 * PostgreSQL. listAndTotals takes a where text and a stock choice from each data row. It compares
 * batchListSQL's batch numbers with the expected list and with an older joined query. It then
 * compares readBatchTotals with the expected figures and with totals added up batch by batch,
 * using two count statements per batch. batchCounts checks the sale and use counts of single
 * batches, the list's column names and the item query, and statements compares generated SQL text
 * exactly without touching the data.
 */
#include "base/appcontext.h"
#include "fixture.h"
#include "platform/dbconnection.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "ticketfixture.h"
#include "tickets/batchservice.h"
#include "tickets/queryconditions.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Returns column col of every row as text, in the order the database gives them. A failed select
// returns the single entry "<failed>", so any comparison with an expected list, even an empty one,
// fails.
QStringList column(const QString &sql, int col = 0)
{
    QStringList out;
    QSqlQuery q;
    if (!app().MainConnection->select(sql, q))
        return {QStringLiteral("<failed>")};
    while (q.next())
        out << q.value(col).toString();
    return out;
}

// The list as the suite first wrote it: a join to every single ticket,
// grouped back to one row per batch.
QString joinedListSQL(const QString &where, bool hasStock)
{
    // The left join gives one row per ticket, and grouping by all thirteen batch columns folds
    // them back to one row per batch. With hasStock, Having keeps a batch only while its counted
    // tickets are fewer than TKCount, so 99 of 100 stays and 100 of 100 drops. The join is on csno
    // alone, so tickets of another type under the same csno are counted too. where is pasted in as
    // it stands, so it must be empty or begin with " Where".
    return QStringLiteral("Select tk_c.rno, tk_c.csno , tk_c.storeid, tk_c.TKType, tk_c.TKDscp, ") +
           QStringLiteral(" tk_c.TKNoB, tk_c.TKNoE, tk_c.TKDate, tk_c.TKValiddate, ") +
           QStringLiteral(" tk_c.tkcount , tk_c.Remark , tk_c.FileDate, tk_c.UpdDate ") +
           QStringLiteral(" From TK_C left join TK_I i") +
           QStringLiteral("   on tk_c.csno = i.csno") + where +
           QStringLiteral("  Group by tk_c.rno, tk_c.csno , tk_c.storeid, tk_c.TKType, "
                          "tk_c.TKDscp,") +
           QStringLiteral("           tk_c.TKNoB, tk_c.TKNoE, tk_c.TKDate, tk_c.TKValiddate,  "
                          "tk_c.tkcount ,") +
           QStringLiteral("           tk_c.Remark , tk_c.FileDate, tk_c.UpdDate") +
           (hasStock ? QStringLiteral(" Having Count(i.TKNo) < tk_c.TKCount") : QString()) +
           QStringLiteral(" Order By tk_c.csno");
}

// Totals the way the screen once added them up: two counts per listed batch.
BatchTotals perBatchTotals(const QString &listSQL)
{
    BatchTotals totals;
    QSqlQuery q;
    // Any failed statement returns -1 in every field, which never matches the totals it is
    // compared with.
    if (!app().MainConnection->select(listSQL, q))
        return {-1, -1, -1, -1};
    // Reads list columns 1, 3, 5, 6 and 9: csno, TKType, TKNoB, TKNoE and TKCount, in the list's
    // column order.
    struct Row
    {
        QString csno, type, first, last;
        qint64 count;
    };
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(1).toString(), q.value(3).toString(), q.value(5).toString(),
                     q.value(6).toString(), q.value(9).toLongLong()});
    // Drops the list's result before the count statements run on the same connection, so all rows
    // are read first.
    q = QSqlQuery();
    for (const Row &r : rows) {
        qint64 sold = -1;
        qint64 returned = -1;
        if (!readCount(*app().MainConnection, saleCountSQL(r.csno, r.first, r.last, r.type), sold,
                       nullptr) ||
            !readCount(*app().MainConnection, useCountSQL(r.csno, r.first, r.last, r.type),
                       returned, nullptr))
            return {-1, -1, -1, -1};
        // issued adds each batch's TKCount, and sold and returned add that batch's two counts.
        // batches counts the listed batches.
        totals.issued += r.count;
        totals.sold += sold;
        totals.returned += returned;
        ++totals.batches;
    }
    return totals;
}

} // namespace

class TestBatchService : public QObject
{
    Q_OBJECT

private slots:
    void listAndTotals_data();
    void listAndTotals();
    void batchCounts_data() { addDatabaseKindRows(); }
    void batchCounts();
    void statements();
};

void TestBatchService::listAndTotals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("hasStock");
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QList<qint64>>("figures"); // issued, sold, returned, in stock

    // " Where  1 = 1 " matches every batch and lets later cases append " And ..." conditions.
    const QString all = QStringLiteral(" Where  1 = 1 ");
    const QStringList every{QStringLiteral("20260101-001"), QStringLiteral("20260101-002"),
                            QStringLiteral("20260102-001"), QStringLiteral("20260103-001"),
                            QStringLiteral("20260103-002"), QStringLiteral("20260104-001"),
                            QStringLiteral("20260105-001")};
    // Each case is added once per database kind, named "kind: case", with the kind as the first
    // column.
    for (const char *kind : {"sqlite", "postgresql"}) {
        const auto row = [kind](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", kind, name) << QString::fromLatin1(kind);
        };
        // In every row the fourth figure is issued minus sold, here 1400 − 381 = 1019; returned is
        // not taken off.
        row("no condition") << all << false << every << QList<qint64>{1400, 381, 54, 1019};
        // The full batch drops out; the one with 99 of 100 tickets stays, and so
        // does 20260101-002, whose five foreign tickets are counted against it.
        QStringList inStock = every;
        inStock.removeOne(QStringLiteral("20260103-001"));
        // Dropping the full batch takes 100 off both issued and sold, giving 1300 and 281.
        // Returned stays 54 and stock stays 1019.
        row("only in stock") << all << true << inStock << QList<qint64>{1300, 281, 54, 1019};
        row("type and numbers")
            << all + QStringLiteral(" And tk_c.TKType = 'GT' And tk_c.TKNoE >= 'GT00150'") << false
            << QStringList{QStringLiteral("20260101-002"), QStringLiteral("20260105-001")}
            << QList<qint64>{700, 120, 30, 580};
        row("store and dates")
            << all + QStringLiteral(" And tk_c.StoreID = 'B01' And tk_c.TKDate >= '2026-01-02' "
                                    "And tk_c.TKDate <= '2026-01-03'")
            << false << QStringList{QStringLiteral("20260102-001"), QStringLiteral("20260103-001")}
            << QList<qint64>{400, 150, 20, 250};
        // The only matching batch is full, so the stock choice leaves nothing: an empty list and
        // all totals zero.
        row("every matching batch sold out")
            << all + QStringLiteral(" And tk_c.CSNO = '20260103-001'") << true << QStringList()
            << QList<qint64>{0, 0, 0, 0};
        // What a close request of the query screen hands back.
        row("no where text, in stock")
            << QString() << true << inStock << QList<qint64>{1300, 281, 54, 1019};
    }
}

void TestBatchService::listAndTotals()
{
    QFETCH(QString, kind);
    QFETCH(QString, where);
    QFETCH(bool, hasStock);
    QFETCH(QStringList, batches);
    QFETCH(QList<qint64>, figures);

    DatabaseFixture f(kind, {QStringLiteral("system"), QStringLiteral("tickets")});
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QString error;
    QVERIFY2(ticketfixture::fillStandard(&error), qPrintable(error));

    // The same statement is checked against the expected numbers and against the joined query.
    // Both order by csno, so they must agree on both the rows and their order.
    const QString list = batchListSQL(*app().MainConnection, where, hasStock);
    QCOMPARE(column(list, 1), batches);
    QCOMPARE(column(list, 1), column(joinedListSQL(where, hasStock), 1));

    BatchTotals totals;
    QVERIFY(readBatchTotals(*app().MainConnection, where, hasStock, totals, nullptr));
    // The fourth figure comes from stock() rather than from a stored field.
    QCOMPARE((QList<qint64>{totals.issued, totals.sold, totals.returned, totals.stock()}), figures);
    QCOMPARE(totals.batches, qint64(batches.size()));

    // Totals counted with two statements per listed batch must equal readBatchTotals in issued,
    // sold and returned.
    const BatchTotals counted = perBatchTotals(list);
    QCOMPARE((QList<qint64>{counted.issued, counted.sold, counted.returned}),
             (QList<qint64>{totals.issued, totals.sold, totals.returned}));
    QVERIFY(f.errors().isEmpty());
}

void TestBatchService::batchCounts()
{
    QFETCH(QString, kind);
    DatabaseFixture f(kind, {QStringLiteral("system"), QStringLiteral("tickets")});
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QString error;
    QVERIFY2(ticketfixture::fillStandard(&error), qPrintable(error));

    struct Case
    {
        const char *csno, *type, *first, *last;
        qint64 sold, returned;
    };
    // Tickets of another type or beyond the range do not count; "001" lies
    // between "0001" and "0100" as a text; a ticket without a taking-back
    // store (NULL or empty) is sold, not returned.
    const Case cases[] = {{"20260101-001", "GT", "GT00001", "GT00100", 10, 4},
                          {"20260101-002", "GT", "GT00101", "GT00300", 0, 0},
                          {"20260104-001", "XX", "0001", "0100", 2, 0},
                          {"20260105-001", "GT", "GT01001", "GT01500", 120, 30}};
    for (const Case &c : cases) {
        const QString csno = QString::fromLatin1(c.csno);
        const QString type = QString::fromLatin1(c.type);
        const QString first = QString::fromLatin1(c.first);
        const QString last = QString::fromLatin1(c.last);
        qint64 sold = -1;
        qint64 returned = -1;
        QVERIFY(
            readCount(*app().MainConnection, saleCountSQL(csno, first, last, type), sold, nullptr));
        QVERIFY(readCount(*app().MainConnection, useCountSQL(csno, first, last, type), returned,
                          nullptr));
        QCOMPARE(sold, c.sold);
        QCOMPARE(returned, c.returned);
    }

    // The list keeps the audit stamps' names, whatever case the database
    // gives unquoted names.
    QSqlQuery q;
    // With no where text and no stock choice the list has 13 columns, and the names at 11 and 12
    // are compared case-sensitively.
    QVERIFY(app().MainConnection->select(batchListSQL(*app().MainConnection, QString(), false), q));
    QCOMPARE(q.record().count(), 13);
    QCOMPARE(q.record().fieldName(11), QStringLiteral("FileDate"));
    QCOMPARE(q.record().fieldName(12), QStringLiteral("UpdDate"));

    // Sales batches wholly inside the range only.
    QCOMPARE(column(itemQuerySQL(QStringLiteral("20260101-001"), QStringLiteral("GT00001"),
                                 QStringLiteral("GT00100"), QStringLiteral("GT")),
                    2),
             QStringList{QStringLiteral("S1")});
}

void TestBatchService::statements()
{
    ScriptedPlatform platform;
    // Each value is pasted into a quoted literal with its single quotes doubled, so O'K becomes
    // 'O''K'.
    QCOMPARE(saleCountSQL(QStringLiteral("20260101-001"), QStringLiteral("A1"),
                          QStringLiteral("A9"), QStringLiteral("O'K")),
             QStringLiteral("Select count(*) as TRec from TK_I  Where CSNO = '20260101-001'   "
                            "and TKNO >= 'A1'   and TKNO <= 'A9'   and TKType = 'O''K'"));
    // The use count is the sale count plus "UStoreID <> ''". In SQL a NULL UStoreID fails that
    // test as well as an empty one, so either way the ticket counts as sold but not returned.
    QCOMPARE(useCountSQL(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4")),
             saleCountSQL(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4")) +
                 QStringLiteral("   and UStoreID <> '' "));
    QCOMPARE(baseSQL(), QStringLiteral("SELECT rno ,CSNO , StoreID , TKType,TKDscp, TKNoB ,TKNoE,"
                                       "TKDate,TKValiddate, TKCount,Remark ,FileDate,UpdDate "
                                       "FROM TK_C "));
    // rowRefreshSQL appends " Where RNo = " and the number to the statement it is given.
    QCOMPARE(rowRefreshSQL(baseSQL(), 42), baseSQL() + QStringLiteral(" Where RNo = 42"));
}

QTEST_MAIN(TestBatchService)
#include "tst_batchservice.moc"
