// Tests of the issue screen's state and flow without a window: opening on the ticket database,
// the list with its totals and counts, and the outcome and next mode of each save, on SQLite
// and PostgreSQL.
#include "base/appcontext.h"
#include "db/params.h"
#include "platform/dbconnection.h"
#include "testdb.h"
#include "ticketdb.h"
#include "ticketfixture.h"
#include "tickets/issuesession.h"
#include "tickets/pendingtotals.h"
#include "tickets/queryconditions.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <memory>

Q_DECLARE_METATYPE(ScreenMode)

namespace {

TKCRecord batch(const QString &type, const QString &first, const QString &last)
{
    TKCRecord r;
    r.TKType = type;
    r.TKNoB = first;
    r.TKNoE = last;
    r.TKDate = QStringLiteral("2024/03/05");
    r.TKValidDate = QStringLiteral("2024/06/04");
    r.StoreID = QStringLiteral("A01");
    return r;
}

} // namespace

class TestIssueSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opening_data();
    void opening();
    void unreachableHeadOffice();
    void listAndCounts_data() { addDatabaseKindRows(); }
    void listAndCounts();
    void totalsAside_data() { addDatabaseKindRows(); }
    void totalsAside();
    void savesAndModes_data() { addDatabaseKindRows(); }
    void savesAndModes();
    void lockConflictInTheOutcome();

private:
    std::unique_ptr<TicketDatabases> m_dbs;
};

void TestIssueSession::initTestCase()
{
    m_dbs = std::make_unique<TicketDatabases>();
}

void TestIssueSession::opening_data()
{
    QTest::addColumn<QString>("seqLens");
    QTest::addColumn<QString>("fixedLens");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("expectedSeqLens");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("expectedFixedLens");
    QTest::newRow("no parameters") << QString() << QString() << QString() << 5 << false << 0;
    QTest::newRow("six, fixed 8, host S")
        << QStringLiteral("6") << QStringLiteral("8") << QStringLiteral("S") << 6 << false << 8;
    QTest::newRow("zero") << QStringLiteral("0") << QString() << QString() << 5 << false << 0;
    QTest::newRow("past the bound")
        << QStringLiteral("25") << QString() << QString() << 18 << true << 0;
}

// The parameters read when the screen opens; without a head office the
// tickets stay on the store's own database.
void TestIssueSession::opening()
{
    QFETCH(QString, seqLens);
    QFETCH(QString, fixedLens);
    QFETCH(QString, host);
    QFETCH(int, expectedSeqLens);
    QFETCH(bool, refused);
    QFETCH(int, expectedFixedLens);
    USE_DATABASE(*m_dbs, QStringLiteral("sqlite"));
    QVERIFY(TicketDatabases::exec(QStringLiteral("DELETE FROM xxPARAM")));
    const std::pair<const char *, QString> params[] = {
        {"TKSeqLens", seqLens}, {"TKFixedLens", fixedLens}, {"TKHost", host}};
    for (const auto &[id, value] : params) {
        if (!value.isEmpty())
            QVERIFY(SetParamValue(QString::fromLatin1(id), value));
    }
    const db::Connection *before = app().MainConnection.get();

    IssueSession session;
    const IssueSession::Opening opening = session.open();
    QVERIFY(opening.opened);
    QCOMPARE(session.seqLens(), expectedSeqLens);
    QCOMPARE(!opening.seqLensRefusal.isEmpty(), refused);
    QCOMPARE(session.fixedLens(), expectedFixedLens);
    QCOMPARE(session.mode(), ScreenMode::Init);
    QVERIFY(opening.host.isEmpty());
    QCOMPARE(session.connection(), before);
    QVERIFY(session.baseSQL().startsWith(QStringLiteral("SELECT rno ,CSNO")));
}

// A head office that cannot be reached: nothing to work on, and the login
// stays out of what the screen logs.
void TestIssueSession::unreachableHeadOffice()
{
    USE_DATABASE(*m_dbs, QStringLiteral("sqlite"));
    QVERIFY(SetParamValue(QStringLiteral("TKHost"), QStringLiteral("127.0.0.1")));
    QFile ini(app().IniFile);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[PARAM]\r\nTKHostPort=1\r\nTKHostUser=secretuser\r\n");
    ini.close();

    IssueSession session;
    const IssueSession::Opening opening = session.open();
    QFile::remove(app().IniFile);
    QVERIFY(!opening.opened);
    QCOMPARE(opening.host, QStringLiteral("127.0.0.1"));
    QVERIFY(session.connection() == nullptr);
    QVERIFY(opening.error.isSet());
    for (const QString &text : {opening.error.description, opening.hostLogText})
        QVERIFY2(!text.contains(QStringLiteral("secretuser")), qPrintable(text));
    QVERIFY(m_dbs->platform.boxes.isEmpty());
}

// The list of a query, its totals and one batch's counts.
void TestIssueSession::listAndCounts()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    QString error;
    QVERIFY2(ticketfixture::fillStandard(&error), qPrintable(error));
    // The store's own database, whatever an earlier row set.
    QVERIFY(TicketDatabases::exec(QStringLiteral("DELETE FROM xxPARAM")));
    IssueSession session;
    QVERIFY(session.open().opened);

    QueryConditions query;
    query.TKType = QStringLiteral("GT");
    const IssueSession::ListConditions conditions{buildQueryWhere(query), false};
    BatchTotals totals;
    ErrInfo err;
    QVERIFY2(session.readTotals(conditions, totals, err), qPrintable(err.description));
    QCOMPARE(totals.batches, qint64(3));
    QCOMPARE(totals.issued, qint64(800));
    QCOMPARE(totals.sold, qint64(130));
    QStringList listed;
    QSqlQuery q;
    QVERIFY(session.connection()->select(session.listSQL(conditions), q));
    while (q.next())
        listed << q.value(1).toString();
    QCOMPARE(listed, (QStringList{QStringLiteral("20260101-001"), QStringLiteral("20260101-002"),
                                  QStringLiteral("20260105-001")}));

    const IssueSession::Counts counts =
        session.counts(QStringLiteral("20260105-001"), QStringLiteral("GT"),
                       QStringLiteral("GT01001"), QStringLiteral("GT01500"));
    QCOMPARE(counts.sold, std::optional<qint64>(120));
    QCOMPARE(counts.returned, std::optional<qint64>(30));
    QVERIFY(!counts.error.isSet());

    // One batch alone, as a look-up shows it.
    const qint64 rno =
        TicketDatabases::value(QStringLiteral("SELECT RNo FROM TK_C WHERE CSNO = '20260101-002'"))
            .toLongLong();
    QVERIFY(session.readTotals(IssueSession::oneBatch(rno), totals, err));
    QCOMPARE(totals.batches, qint64(1));
    QCOMPARE(totals.issued, qint64(200));
}

// The totals read in a worker on a connection of its own, and with the
// worker off on the ticket connection, are the totals read directly; a
// failing statement gives the same failure either way.
void TestIssueSession::totalsAside()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    QString error;
    QVERIFY2(ticketfixture::fillStandard(&error), qPrintable(error));
    QVERIFY(TicketDatabases::exec(QStringLiteral("DELETE FROM xxPARAM")));
    IssueSession session;
    QVERIFY(session.open().opened);
    auto restore = qScopeGuard([] { PendingTotals::setWorkerEnabled(true); });

    const IssueSession::ListConditions all{QString(), false};
    const IssueSession::ListConditions broken{QStringLiteral(" Where tk_c.NoSuchColumn = 1"),
                                              false};
    BatchTotals expected;
    ErrInfo err;
    QVERIFY2(session.readTotals(all, expected, err), qPrintable(err.description));
    QVERIFY(expected.sold > 0);
    ErrInfo expectedFailure;
    QVERIFY(!session.readTotals(broken, expected, expectedFailure));
    QVERIFY(session.readTotals(all, expected, err));
    for (const bool worker : {true, false}) {
        PendingTotals::setWorkerEnabled(worker);
        BatchTotals totals;
        QVERIFY2(session.readTotalsAside(all)->wait(totals, err), qPrintable(err.description));
        QCOMPARE(totals.batches, expected.batches);
        QCOMPARE(totals.issued, expected.issued);
        QCOMPARE(totals.sold, expected.sold);
        QCOMPARE(totals.returned, expected.returned);

        ErrInfo failure;
        QVERIFY(!session.readTotalsAside(broken)->wait(totals, failure));
        QCOMPARE(failure.number, expectedFailure.number);
        QVERIFY(failure.isSet());
    }
    // The ticket connection goes on as before.
    QVERIFY(session.readTotals(all, expected, err));

    // Prepared before the conditions are known, its connection opens at once;
    // never started, it just closes; one the server dropped while the person
    // chose the conditions is opened again.
    PendingTotals::setWorkerEnabled(true);
    session.prepareTotalsAside().reset();
    // Through a pooler the server's sessions are the pooler's, shared and
    // kept: only a direct connection shows the worker's session alone.
    const bool pooled = !qEnvironmentVariableIsEmpty("QV310_TEST_PG_POOLER") &&
                        qgetenv("QV310_TEST_PG") == qgetenv("QV310_TEST_PG_POOLER");
    const bool postgres = kind == QLatin1String("postgresql") && !pooled;
    // The other sessions of this database, once their count settles as asked:
    // a closed connection's session lingers a moment on the server.
    const auto otherSessions = [](bool wanted) {
        const QString others = QStringLiteral(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
            "AND pid <> pg_backend_pid()");
        QDeadlineTimer deadline(10000);
        int count = TicketDatabases::value(others).toInt();
        while ((count > 0) != wanted && !deadline.hasExpired()) {
            QThread::msleep(10);
            count = TicketDatabases::value(others).toInt();
        }
        return count;
    };
    if (postgres)
        QCOMPARE(otherSessions(false), 0);
    std::unique_ptr<PendingTotals> pending = session.prepareTotalsAside();
    if (postgres) {
        QCOMPARE(otherSessions(true), 1);
        TicketDatabases::value(
            QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    }
    pending->start(all.where, all.hasStock);
    BatchTotals totals;
    QVERIFY2(pending->wait(totals, err), qPrintable(err.description));
    QCOMPARE(totals.sold, expected.sold);
    QCOMPARE(totals.issued, expected.issued);
}

// Each save's outcome and the mode that follows it; nothing is shown.
void TestIssueSession::savesAndModes()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    // The store's own database, whatever an earlier row set.
    QVERIFY(TicketDatabases::exec(QStringLiteral("DELETE FROM xxPARAM")));
    IssueSession session;
    QVERIFY(session.open().opened);

    session.setMode(ScreenMode::AddNew);
    TKCRecord added =
        batch(QStringLiteral(" cg "), QStringLiteral("a00001"), QStringLiteral("A00100"));
    SaveResult result = session.add(added);
    QCOMPARE(result.outcome, SaveOutcome::Saved);
    QCOMPARE(session.modeAfter(result), ScreenMode::Browse);
    QVERIFY(added.RNo > 0);
    QCOMPARE(added.CSNO, QStringLiteral("20240305-001"));
    QCOMPARE(added.TKType, QStringLiteral("CG"));
    QCOMPARE(added.TKDscp, QStringLiteral("折價券"));
    QCOMPARE(added.TKNoB, QStringLiteral("A00001"));
    QCOMPARE(added.TKCount, qint64(100));

    TKCRecord overlapping =
        batch(QStringLiteral("CG"), QStringLiteral("A00050"), QStringLiteral("A00150"));
    result = session.add(overlapping);
    QCOMPARE(result.outcome, SaveOutcome::Refused);
    QCOMPARE(result.check.rule, 9);
    QCOMPARE(session.modeAfter(result), ScreenMode::AddNew);

    TKCRecord unknown =
        batch(QStringLiteral("ZZ"), QStringLiteral("A00200"), QStringLiteral("A00299"));
    result = session.add(unknown);
    QCOMPARE(result.check.rule, int(TypeCodeRule));

    session.setMode(ScreenMode::Update);
    added.Remark = QStringLiteral("改過");
    result = session.update(added);
    QCOMPARE(result.outcome, SaveOutcome::Saved);
    QCOMPARE(session.modeAfter(result), ScreenMode::Browse);
    QCOMPARE(TicketDatabases::value(QStringLiteral("SELECT Remark FROM TK_C")).toString(),
             QStringLiteral("改過"));

    // Another workstation deleted it meanwhile.
    QVERIFY(TicketDatabases::exec(QStringLiteral("DELETE FROM TK_C")));
    result = session.update(added);
    QCOMPARE(result.outcome, SaveOutcome::Gone);
    QCOMPARE(session.modeAfter(result), ScreenMode::Update);

    session.setMode(ScreenMode::Browse);
    TKCRecord again =
        batch(QStringLiteral("CG"), QStringLiteral("A00001"), QStringLiteral("A00100"));
    session.setMode(ScreenMode::AddNew);
    QVERIFY(session.add(again).saved());
    session.setMode(ScreenMode::Browse);
    DeleteResult deleted = session.remove(QString::number(again.RNo));
    QVERIFY(deleted.deleted);
    QCOMPARE(deleted.kept.CSNO, again.CSNO);
    QCOMPARE(session.modeAfterDelete(deleted, 0), ScreenMode::Init);
    QCOMPARE(session.modeAfterDelete(deleted, 2), ScreenMode::Browse);
    deleted = session.remove(QString::number(again.RNo));
    QVERIFY(!deleted.deleted);
    QCOMPARE(session.modeAfterDelete(deleted, 2), ScreenMode::Browse);
    QVERIFY(m_dbs->platform.boxes.isEmpty());
}

// Another workstation holds the SQLite file past the wait: the outcome says
// so, instead of a flag set by whoever logged last.
void TestIssueSession::lockConflictInTheOutcome()
{
    USE_DATABASE(*m_dbs, QStringLiteral("sqlite"));
    // The store's own database, whatever an earlier row set.
    QVERIFY(TicketDatabases::exec(QStringLiteral("DELETE FROM xxPARAM")));
    IssueSession session;
    QVERIFY(session.open().opened);
    session.connection()->setLockWait(0);
    const db::ConnectionTarget target =
        db::resolveConnectionString(m_dbs->database(QStringLiteral("sqlite")).connectionString());
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(target.driver, QStringLiteral("holder"));
        other.setDatabaseName(target.databaseName);
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
        QVERIFY(other.open());
        QSqlQuery hold(other);
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        session.setMode(ScreenMode::AddNew);
        TKCRecord r =
            batch(QStringLiteral("CG"), QStringLiteral("A00001"), QStringLiteral("A00100"));
        const SaveResult result = session.add(r);
        QVERIFY(!result.saved());
        QVERIFY(result.lockConflict);
        QCOMPARE(session.modeAfter(result), ScreenMode::AddNew);
        hold.exec(QStringLiteral("ROLLBACK"));
        hold = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    session.connection()->setLockWait(db::DefaultLockWaitSeconds);
    TKCRecord r = batch(QStringLiteral("CG"), QStringLiteral("A00001"), QStringLiteral("A00100"));
    const SaveResult result = session.add(r);
    QVERIFY(result.saved());
    QVERIFY(!result.lockConflict);
}

QTEST_GUILESS_MAIN(TestIssueSession)
#include "tst_issuesession.moc"
