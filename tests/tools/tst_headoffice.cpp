// TestHeadOffice: qv310-suite headoffice sets up the head-office database and a role that does
// the workstations' work there and nothing else.
#include "base/appcontext.h"
#include "db/connection.h"
#include "headoffice.h"
#include "platform/dbconnection.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "ticketfixture.h"
#include "tickets/batchentry.h"
#include "tickets/batchsaving.h"
#include "tickets/batchservice.h"
#include "tickets/queryconditions.h"
#include "tickets/stockreportrun.h"
#include "tickets/ticketlookup.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

class TestHeadOffice : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a new PostgreSQL database and a role name of its own. The tool is run with a
    // role password containing an apostrophe and a backslash. The data is then filled as the
    // owner, and the owner's connection is dropped.
    void init();
    void cleanup();
    void roleDoesTheWorkstationsWork();
    void roleIsRefusedTheRest_data();
    void roleIsRefusedTheRest();
    void setUpAgainChangesThePassword();
    void refusesWithoutRolePassword();

private:
    // Runs the tool on the test database with both passwords on standard input.
    int runTool(const QString &rolePassword, QByteArray *out = nullptr,
                const QStringList &more = {});
    // Connects to the test database as m_role with the given password. It returns no connection
    // and fills err when the login fails.
    ConnectionPtr openAsRole(const QString &password, ErrInfo *err);

    std::unique_ptr<ScriptedPlatform> m_platform;
    std::unique_ptr<TestDatabase> m_db;
    // "Ws_" followed by ten hex digits of a new UUID. The name is quoted wherever it appears in
    // SQL, so its upper-case letters survive PostgreSQL's folding.
    QString m_role;
};

namespace {

// Looks up one key of a connection string, using the lower-case names the parsed map holds.
QString value(const QString &connectionString, const char *key)
{
    return db::parseConnectionString(connectionString).value(QString::fromLatin1(key));
}

// Connects to the server's postgres database with the configured settings, or returns no
// connection; the error is dropped.
ConnectionPtr openAdmin()
{
    ErrInfo err;
    return db::Connection::open(QStringLiteral("Driver={PostgreSQL Unicode};") +
                                    TestDatabase::postgresServer() +
                                    QStringLiteral(";Database=postgres;"),
                                9, 0, &err);
}

} // namespace

void TestHeadOffice::init()
{
    m_platform = std::make_unique<ScriptedPlatform>();
    m_db = std::make_unique<TestDatabase>(QStringLiteral("postgresql"), QStringList{});
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Id128 gives 32 hex digits with no braces or dashes; the first ten are kept.
    m_role = QStringLiteral("Ws_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    QCOMPARE(runTool(QStringLiteral("ro'le\\pw")), 0);
    // The stores, types and tickets the head office holds, written by its owner.
    QVERIFY(m_db->connectMain());
    QString error;
    QVERIFY2(ticketfixture::fillStandard(&error) &&
                 ticketfixture::insertCodes(ticketfixture::standardTypes,
                                            ticketfixture::standardStores, &error),
             qPrintable(error));
    app().MainConnection.reset();
}

// Ends any session still logged in as the role before dropping it. The role name is quoted so its
// case matches.
void TestHeadOffice::cleanup()
{
    app().MainConnection.reset();
    m_db.reset();
    if (ConnectionPtr admin = openAdmin()) {
        admin->execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE usename = ?"),
                       {m_role});
        admin->execute(QStringLiteral("DROP ROLE IF EXISTS \"") + m_role + u'"');
    }
    m_platform.reset();
}

// Passes no Pwd on the command line. Standard input carries the owner's password and then the role
// password, one per line. It returns -1 if the tool does not finish within 60000 ms, and otherwise
// the tool's exit code, with standard error passed on as a warning.
int TestHeadOffice::runTool(const QString &rolePassword, QByteArray *out, const QStringList &more)
{
    const QString cs = m_db->connectionString();
    QProcess tool;
    tool.start(QStringLiteral(QV310_SUITE_TOOL),
               QStringList{QStringLiteral("headoffice"), QStringLiteral("--postgres"),
                           QStringLiteral("Server=%1;Port=%2;Uid=%3;Database=%4")
                               .arg(value(cs, "server"), value(cs, "port"), value(cs, "uid"),
                                    value(cs, "database")),
                           QStringLiteral("--role"), m_role, QStringLiteral("--password-stdin"),
                           QStringLiteral("--role-password-stdin")} +
                   more);
    tool.write((value(cs, "pwd") + u'\n' + rolePassword + u'\n').toUtf8());
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000))
        return -1;
    const QByteArray text = tool.readAllStandardOutput();
    if (out)
        *out = text;
    const QByteArray errors = tool.readAllStandardError();
    if (!errors.isEmpty())
        qWarning("%s", errors.constData());
    return tool.exitCode();
}

// The password is added last, quoted by db::quoteConnectionValue, so a semicolon or quote in it
// cannot break the connection string.
ConnectionPtr TestHeadOffice::openAsRole(const QString &password, ErrInfo *err)
{
    const QString cs = m_db->connectionString();
    const QString roleCs =
        QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;")
            .arg(value(cs, "server"), value(cs, "port"), value(cs, "database"), m_role);
    return db::Connection::open(roleCs + QStringLiteral("Pwd=") +
                                    db::quoteConnectionValue(roleCs, password) + u';',
                                9, 0, err);
}

// Everything the issue screen does at the head office, as the role: the list
// with totals, add, rewrite, delete, look-up, usage detail, stock report.
void TestHeadOffice::roleDoesTheWorkstationsWork()
{
    ErrInfo err;
    app().MainConnection = openAsRole(QStringLiteral("ro'le\\pw"), &err);
    QVERIFY2(app().MainConnection, qPrintable(err.description));
    SetDBType();
    db::Connection &conn = *app().MainConnection;
    // Actions are recorded under LoginWS "WS-1", which the count of xxAPLOG rows at the end
    // filters on.
    app().UserID = QStringLiteral("ADMIN");
    app().LoginWS = QStringLiteral("WS-1");

    QueryConditions conditions;
    conditions.TKType = QStringLiteral("GT");
    const QString where = buildQueryWhere(conditions);
    QSqlQuery q;
    QVERIFY2(conn.select(batchListSQL(conn, where, false), q, &err), qPrintable(err.description));
    int rows = 0;
    while (q.next())
        ++rows;
    // The standard fixture holds three GT batches.
    QCOMPARE(rows, 3);
    q = QSqlQuery();
    BatchTotals totals;
    QVERIFY2(readBatchTotals(conn, where, false, totals, &err), qPrintable(err.description));

    QVERIFY2(conn.select(ticketTypePickSQL(), q, &err), qPrintable(err.description));
    QVERIFY2(conn.select(storePickSQL(), q, &err), qPrintable(err.description));
    q = QSqlQuery();

    TKCRecord r;
    r.TKType = QStringLiteral("GT");
    r.TKDscp = QStringLiteral("禮券");
    r.TKNoB = QStringLiteral("GT90001");
    r.TKNoE = QStringLiteral("GT90100");
    r.TKDate = QStringLiteral("2026/02/01");
    r.TKValidDate = QStringLiteral("2026/12/31");
    r.StoreID = QStringLiteral("A01");
    // addBatch leaves the new key in r.RNo. updateBatch, and deleteBatch further down, address the
    // row through it. On failure the message shows the outcome, the rule, the label and the error.
    const SaveResult added = addBatch(conn, r, 5);
    QVERIFY2(added.saved(), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                           .arg(int(added.outcome))
                                           .arg(added.check.rule)
                                           .arg(added.label, added.error.description)));
    r.Remark = QStringLiteral("改");
    const SaveResult rewritten = updateBatch(conn, r, 5);
    QVERIFY2(rewritten.saved(), qPrintable(rewritten.error.description));

    TicketLookup found;
    QVERIFY2(
        lookupTicket(conn, QStringLiteral("GT00005"), QString(), QDate(2026, 3, 1), found, &err),
        qPrintable(err.description));
    QVERIFY(!found.batches.isEmpty());

    QVERIFY2(conn.select(usageDetailSQL(QStringLiteral("20260101-001"), QStringLiteral("GT00001"),
                                        QStringLiteral("GT00100"), QStringLiteral("GT")),
                         q, &err),
             qPrintable(err.description));
    QVERIFY(q.next());
    q = QSqlQuery();

    stockreport::StockBatch batch;
    batch.csno = QStringLiteral("20260101-001");
    batch.tkType = QStringLiteral("GT");
    batch.tkNoB = QStringLiteral("GT00001");
    batch.tkNoE = QStringLiteral("GT00100");
    batch.tkCount = QStringLiteral("100");
    int lines = 0;
    // The callback counts every stock line the report hands out, and at least one is required.
    const stockreport::StockRunResult report = stockreport::runStockReport(
        conn, {batch}, 5, [&lines](const stockreport::StockLine &) { ++lines; });
    QVERIFY2(report.ok, qPrintable(report.error.description));
    QVERIFY(lines > 0);

    const DeleteResult deleted = deleteBatch(conn, QString::number(r.RNo));
    QVERIFY2(deleted.deleted, qPrintable(deleted.error.description));
    QVERIFY(m_platform->boxes.isEmpty());
    app().MainConnection.reset();

    // Both actions reached the log the role cannot read.
    QVERIFY(m_db->connectMain());
    QVERIFY(app().MainConnection->select(
        QStringLiteral("SELECT count(*) FROM xxAPLOG WHERE LoginWS = 'WS-1'"), q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

// One statement per row, each outside what the role is granted: schema changes, xxPARAM, xxAPLOG,
// xxNO counters, and writes to TK_H, TK_I and xxCODE.
void TestHeadOffice::roleIsRefusedTheRest_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("drop") << QStringLiteral("DROP TABLE TK_C");
    QTest::newRow("create") << QStringLiteral("CREATE TABLE mine (a INTEGER)");
    QTest::newRow("temporary") << QStringLiteral("CREATE TEMPORARY TABLE mine (a INTEGER)");
    QTest::newRow("alter") << QStringLiteral("ALTER TABLE TK_I ADD COLUMN x INTEGER");
    QTest::newRow("other table") << QStringLiteral("SELECT * FROM xxPARAM");
    QTest::newRow("action log read") << QStringLiteral("SELECT * FROM xxAPLOG");
    QTest::newRow("action log rewrite") << QStringLiteral("DELETE FROM xxAPLOG");
    QTest::newRow("counter set") << QStringLiteral("UPDATE xxNO SET NoNext = 1");
    QTest::newRow("sales written") << QStringLiteral("DELETE FROM TK_H");
    QTest::newRow("tickets written") << QStringLiteral("UPDATE TK_I SET TKRemark = 'x'");
    QTest::newRow("codes written") << QStringLiteral("DELETE FROM xxCODE");
}

void TestHeadOffice::roleIsRefusedTheRest()
{
    QFETCH(QString, sql);
    ErrInfo err;
    ConnectionPtr conn = openAsRole(QStringLiteral("ro'le\\pw"), &err);
    QVERIFY2(conn, qPrintable(err.description));
    QVERIFY(!conn->execute(sql, nullptr, &err));
    // insufficient_privilege: "permission denied", or "must be owner" for DDL
    QVERIFY2(err.description.contains(QStringLiteral("(42501)")), qPrintable(err.description));
}

// Run again, the tool keeps the data and only the new password logs in.
void TestHeadOffice::setUpAgainChangesThePassword()
{
    QByteArray out;
    QCOMPARE(runTool(QStringLiteral("second"), &out), 0);
    QVERIFY(out.contains("TKHostUser=" + m_role.toUtf8()));
    QVERIFY(out.contains("TKHostPassword="));
    QVERIFY(!out.contains("second"));
    ErrInfo err;
    QVERIFY(!openAsRole(QStringLiteral("ro'le\\pw"), &err));
    ConnectionPtr conn = openAsRole(QStringLiteral("second"), &err);
    QVERIFY2(conn, qPrintable(err.description));
    QSqlQuery q;
    QVERIFY(conn->select(QStringLiteral("SELECT count(*) FROM TK_C"), q) && q.next());
    QCOMPARE(q.value(0).toInt(), 7);
}

// An empty role password makes the tool exit with 1.
void TestHeadOffice::refusesWithoutRolePassword()
{
    QCOMPARE(runTool(QString()), 1);
}

QTEST_GUILESS_MAIN(TestHeadOffice)
#include "tst_headoffice.moc"
