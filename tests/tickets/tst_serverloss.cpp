// Tests of the ticket routines when the PostgreSQL server goes away and comes back while the
// program stays open: listing, counting, adding, deleting and the stock report's statements.
#include "base/appcontext.h"
#include "base/errlog.h"
#include "db/connection.h"
#include "privateserver.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "ticketfixture.h"
#include "tickets/batchsaving.h"
#include "tickets/batchservice.h"
#include "tickets/stockreport.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

enum class Action { List, Totals, Add, Delete, StockReport };

int count(const QString &sql)
{
    QSqlQuery q;
    if (!app().MainConnection->select(sql, q) || !q.next())
        return -1;
    return q.value(0).toInt();
}

TKCRecord newBatch(int n)
{
    TKCRecord r;
    r.TKType = QStringLiteral("GT");
    r.TKDscp = QStringLiteral("禮券");
    r.TKNoB = QStringLiteral("GT%1").arg(n * 100 + 1, 5, 10, QLatin1Char('0'));
    r.TKNoE = QStringLiteral("GT%1").arg(n * 100 + 100, 5, 10, QLatin1Char('0'));
    r.TKDate = QStringLiteral("2026/02/01");
    r.TKValidDate = QStringLiteral("2026/12/31");
    r.StoreID = QStringLiteral("A01");
    return r;
}

// Runs one action as the screen's routines do; false when it failed. A delete
// removes the batch rno.
bool act(Action action, int round, int rno = 0)
{
    switch (action) {
    case Action::List: {
        QSqlQuery q;
        if (!app().MainConnection->select(batchListSQL(*app().MainConnection, QString(), false), q))
            return false;
        int rows = 0;
        while (q.next())
            ++rows;
        return rows > 0;
    }
    case Action::Totals: {
        BatchTotals totals;
        ErrInfo err;
        return readBatchTotals(*app().MainConnection, QString(), false, totals, &err) &&
               totals.issued > 0;
    }
    case Action::Add: {
        // The screen traps a failure once the transaction has ended.
        TKCRecord r = newBatch(50 + round);
        const SaveResult result = addBatch(*app().MainConnection, r, 5);
        if (result.outcome == SaveOutcome::Failed)
            WriteErrLog(result.label, result.error);
        return result.saved();
    }
    case Action::Delete: {
        if (rno < 1)
            return false;
        const DeleteResult result = deleteBatch(*app().MainConnection, QString::number(rno));
        if (!result.label.isEmpty())
            WriteErrLog(result.label, result.error);
        return result.deleted;
    }
    case Action::StockReport: {
        stockreport::StockBatch batch;
        batch.csno = QStringLiteral("20260102-001");
        batch.tkType = QStringLiteral("CG");
        batch.tkNoB = QStringLiteral("CG00001");
        batch.tkNoE = QStringLiteral("CG00300");
        qint64 sold = 0;
        ErrInfo err;
        if (!readCount(*app().MainConnection, stockreport::soldCountSql(batch), sold, &err))
            return false;
        QSqlQuery q;
        if (!app().MainConnection->select(stockreport::soldNumbersSql(batch), q, &err))
            return false;
        stockreport::StockRangeWalk walk(batch.tkNoB, batch.tkNoE, 5);
        while (q.next())
            walk.add(q.value(0).toString());
        return walk.finish() && walk.seen() == sold && sold == 50;
    }
    }
    return false;
}

// Batches and their action-log rows.
struct Tally
{
    int batches = 0;
    int adds = 0;
    int deletes = 0;

    static Tally now()
    {
        return {
            count(QStringLiteral("SELECT count(*) FROM TK_C")),
            count(QStringLiteral("SELECT count(*) FROM xxAPLOG WHERE ActionID = '新增發行記錄'")),
            count(QStringLiteral("SELECT count(*) FROM xxAPLOG WHERE ActionID = '刪除發行記錄'"))};
    }
    bool operator==(const Tally &) const = default;
};

char *toString(const Tally &t)
{
    return qstrdup(QByteArray::number(t.batches) + " batches, " + QByteArray::number(t.adds) +
                   " adds, " + QByteArray::number(t.deletes) + " deletes");
}

// What a successful action changes.
Tally after(Tally t, Action action)
{
    if (action == Action::Add) {
        ++t.batches;
        ++t.adds;
    } else if (action == Action::Delete) {
        --t.batches;
        ++t.deletes;
    }
    return t;
}

void addActionRows()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("list") << Action::List;
    QTest::newRow("totals") << Action::Totals;
    QTest::newRow("add") << Action::Add;
    QTest::newRow("delete") << Action::Delete;
    QTest::newRow("stock report") << Action::StockReport;
}

} // namespace

class TestServerLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stoppedAndStarted_data() { addActionRows(); }
    void stoppedAndStarted();
    void lostInsideTransaction_data();
    void lostInsideTransaction();

private:
    std::unique_ptr<PrivateServer> m_server;
    std::unique_ptr<ScriptedPlatform> m_platform;
    std::unique_ptr<TestDatabase> m_database;
};

void TestServerLoss::initTestCase()
{
    m_server = std::make_unique<PrivateServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
}

void TestServerLoss::init()
{
    m_platform = std::make_unique<ScriptedPlatform>();
    app().UserID = QStringLiteral("ADMIN");
    app().LoginWS = QStringLiteral("WS-TEST");
    // Short, so that a test that hangs on a silent server fails soon.
    app().DBTimeout = 5;
    m_database = std::make_unique<TestDatabase>(
        QStringLiteral("postgresql"),
        QStringList{QStringLiteral("system"), QStringLiteral("tickets")}, m_server->serverPart());
    QVERIFY2(m_database->isValid(), qPrintable(m_database->error()));
    QVERIFY(m_database->connectMain());
    QString error;
    QVERIFY2(ticketfixture::fillStandard(&error), qPrintable(error));
    QVERIFY2(ticketfixture::insertCodes(ticketfixture::standardTypes, ticketfixture::standardStores,
                                        &error),
             qPrintable(error));
}

void TestServerLoss::cleanup()
{
    m_server->start();
    m_database.reset();
    m_platform.reset();
}

void TestServerLoss::stoppedAndStarted()
{
    QFETCH(Action, action);
    QVERIFY(act(Action::List, 0));
    const Tally before = Tally::now();

    // Both ways a server goes: sessions told to end, and sessions dropped.
    for (const QString &mode : {QStringLiteral("fast"), QStringLiteral("immediate")}) {
        const int round = mode == QLatin1String("fast") ? 1 : 2;
        const int rno = count(QStringLiteral("SELECT min(RNo) FROM TK_C"));
        QVERIFY(m_server->stop(mode));
        m_platform->boxes.clear();
        qsizetype logged = m_platform->errorLog().size();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!act(action, round, rno));
        // Not a measure of speed: an action must not wait on a server that is gone.
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        // A delete shows the trap's box; an add fails at drawing its number,
        // which the screen reports in its message window; the routines
        // below the screen that only read leave the box to the screen.
        QCOMPARE(m_platform->boxes.size(), action == Action::Delete ? 1 : 0);
        QVERIFY(m_platform->errorLog().mid(logged).contains(QStringLiteral("重新連線失敗")));

        QVERIFY(m_server->start());
        m_platform->boxes.clear();
        logged = m_platform->errorLog().size();
        // The same action again, without opening anything anew.
        QVERIFY2(act(action, round, rno), qPrintable(m_platform->errorLog()));
        QVERIFY(m_platform->boxes.isEmpty());
        QVERIFY(m_platform->errorLog().mid(logged).contains(QStringLiteral("已重新連線")));
    }
    // Each action that failed left nothing; each that worked left its row.
    QCOMPARE(Tally::now(), after(after(before, action), action));
}

void TestServerLoss::lostInsideTransaction_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("add") << Action::Add;
    QTest::newRow("delete") << Action::Delete;
}

void TestServerLoss::lostInsideTransaction()
{
    QFETCH(Action, action);
    // The session ends itself as the action-log row goes in, after the batch
    // row was written or deleted in the same transaction.
    QVERIFY(m_database->execute(QStringLiteral(
        "CREATE FUNCTION cut_session() RETURNS trigger AS $$ BEGIN "
        "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$ LANGUAGE plpgsql")));
    QVERIFY(m_database->execute(QStringLiteral("CREATE TRIGGER cut_session BEFORE INSERT ON "
                                               "xxAPLOG FOR EACH ROW EXECUTE FUNCTION "
                                               "cut_session()")));
    const Tally before = Tally::now();
    const int rno = count(QStringLiteral("SELECT min(RNo) FROM TK_C"));
    QVERIFY(!act(action, 0, rno));
    QCOMPARE(m_platform->boxes.size(), 1);
    QCOMPARE(Tally::now(), before);
    QVERIFY(m_platform->errorLog().contains(QStringLiteral("已重新連線")));

    QVERIFY(m_database->execute(QStringLiteral("DROP TRIGGER cut_session ON xxAPLOG")));
    QVERIFY(act(action, 0, rno));
    QCOMPARE(Tally::now(), after(before, action));
}

QTEST_GUILESS_MAIN(TestServerLoss)
#include "tst_serverloss.moc"
