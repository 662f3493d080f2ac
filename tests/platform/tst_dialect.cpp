#include "platform/dbconnection.h"
#include "platform/dialect.h"
#include "testdb.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using db::Dialect;

namespace {

// The connection a row of the table reaches its server by.
struct Reached
{
    std::unique_ptr<TestDatabase> database;
    QString connectionString;
};

Reached reach(const QString &server, bool odbc)
{
    Reached r;
    r.database = std::make_unique<TestDatabase>(server);
    if (!r.database->isValid())
        return r;
    r.connectionString = odbc ? r.database->odbcConnectionString() : r.database->connectionString();
    // The SQLite ODBC driver's own wait for a lock (100 s unless set).
    if (odbc && !r.database->isPostgres())
        r.connectionString += QStringLiteral("Timeout=200;");
    return r;
}

ConnectionPtr open(const QString &connectionString)
{
    ErrInfo err;
    ConnectionPtr conn = db::Connection::open(connectionString, 9, 0, &err);
    if (conn) {
        // One attempt: the tests want to see the refusal, not wait it out.
        conn->setLockWait(0);
        // A lock PostgreSQL cannot have at once is refused after a moment.
        if (!conn->dialect().rowLock().isEmpty())
            conn->execute(QStringLiteral("SET lock_timeout = 200"));
    } else {
        qWarning("%s", qPrintable(err.description));
    }
    return conn;
}

QVariant scalar(db::Connection &conn, const QString &sql, ErrInfo *err = nullptr)
{
    QSqlQuery q;
    if (!conn.select(sql, q, err) || !q.next())
        return {};
    return q.value(0);
}

// A date-time value, or the text of one, as "yyyy-MM-dd HH:mm:ss".
QString stampOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString().replace(u'T', u' ').left(19);
}

const QString nastyText = QStringLiteral("it's a \\ back\\'slash ''; -- /* E'x' $$ ? %");

} // namespace

class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void locks_data();
    void locks();
    void chosenByDriver();
};

void TestDialect::answers_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("odbc");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("declaredStamp");
    QTest::newRow("sqlite") << QStringLiteral("sqlite") << false << int(Dialect::Kind::SQLite)
                            << QStringLiteral("DATETIME");
    QTest::newRow("postgresql") << QStringLiteral("postgresql") << false
                                << int(Dialect::Kind::PostgreSQL) << QString();
    QTest::newRow("postgresql-scs-off")
        << PostgresEscapesKind << false << int(Dialect::Kind::PostgreSQL) << QString();
    QTest::newRow("odbc sqlite") << QStringLiteral("sqlite") << true << int(Dialect::Kind::Odbc)
                                 << QString();
    QTest::newRow("odbc postgresql")
        << QStringLiteral("postgresql") << true << int(Dialect::Kind::OdbcPostgreSQL) << QString();
    QTest::newRow("odbc postgresql-scs-off")
        << PostgresEscapesKind << true << int(Dialect::Kind::OdbcPostgreSQL) << QString();
}

// Every answer of the dialect, taken by its own server.
void TestDialect::answers()
{
    QFETCH(QString, server);
    QFETCH(bool, odbc);
    QFETCH(int, kind);
    QFETCH(QString, declaredStamp);
    const Reached r = reach(server, odbc);
    QVERIFY2(r.database->isValid(), qPrintable(r.database->error()));
    ConnectionPtr conn = open(r.connectionString);
    QVERIFY(conn);
    const Dialect &dialect = conn->dialect();
    QCOMPARE(int(dialect.kind()), kind);
    QVERIFY(!dialect.isLost(conn->database()));

    // A nasty text comes back as it went, whatever the server's settings;
    // the E form wherever the server is PostgreSQL.
    QCOMPARE(dialect.textQuoting(),
             r.database->isPostgres() ? db::TextQuoting::PostgresEscape : db::TextQuoting::Plain);
    ErrInfo err;
    QCOMPARE(
        scalar(*conn, QStringLiteral("SELECT ") + dialect.textLiteral(nastyText), &err).toString(),
        nastyText);

    // The server's time, in a row it stores; the new row's number read back.
    const QString insert =
        QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) VALUES (%1, %2, ") +
        dialect.now() + u')';
    for (const char *id : {"first", "second"}) {
        QVERIFY2(conn->execute(insert.arg(dialect.textLiteral(QString::fromLatin1(id)),
                                          dialect.textLiteral(nastyText)),
                               nullptr, &err),
                 qPrintable(err.description));
        const QVariant rno = scalar(*conn, dialect.newRecordNumber(), &err);
        QVERIFY2(rno.isValid(), qPrintable(err.description));
        QCOMPARE(rno.toLongLong(),
                 scalar(*conn, QStringLiteral("SELECT RNo FROM xxPARAM WHERE ParamID = '%1'")
                                   .arg(QLatin1String(id)))
                     .toLongLong());
    }
    // The insert that answers its own record number, where the server can.
    const QString returning = dialect.insertReturning(
        insert.arg(dialect.textLiteral(QStringLiteral("third")), dialect.textLiteral(nastyText)),
        QStringLiteral("RNo"));
    QCOMPARE(returning.isEmpty(), !r.database->isPostgres());
    if (!returning.isEmpty()) {
        const QVariant rno = scalar(*conn, returning, &err);
        QVERIFY2(rno.isValid(), qPrintable(err.description));
        QCOMPARE(rno.toLongLong(),
                 scalar(*conn, QStringLiteral("SELECT RNo FROM xxPARAM WHERE ParamID = 'third'"))
                     .toLongLong());
    }
    // The grouping's room holds inside a transaction only.
    if (!dialect.groupingRoom().isEmpty()) {
        db::Transaction transaction(*conn);
        QVERIFY(transaction.begin(&err));
        QVERIFY2(conn->execute(dialect.groupingRoom(), nullptr, &err), qPrintable(err.description));
        QCOMPARE(scalar(*conn, QStringLiteral("SHOW work_mem")).toString(), QStringLiteral("32MB"));
        QVERIFY(transaction.commit(&err));
        QVERIFY(scalar(*conn, QStringLiteral("SHOW work_mem")).toString() != QLatin1String("32MB"));
    }
    const QDateTime stored = QDateTime::fromString(
        stampOf(scalar(*conn, QStringLiteral("SELECT FileDate FROM xxPARAM WHERE ParamID = "
                                             "'second'"))),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(stored.isValid());
    QVERIFY(qAbs(stored.secsTo(QDateTime::currentDateTime())) < 24 * 3600);
    QCOMPARE(scalar(*conn, QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = "
                                          "'first'"))
                 .toString(),
             nastyText);

    // A date-time column read as its day, and as its text.
    QVERIFY(conn->execute(QStringLiteral("UPDATE xxPARAM SET UpdDate = '2024-03-05 14:07:09'")));
    QSqlQuery q;
    QVERIFY(conn->select(QStringLiteral("SELECT ") + dialect.dayOnly(QStringLiteral("UpdDate")) +
                             QStringLiteral(", ") + dialect.stampText(QStringLiteral("UpdDate")) +
                             QStringLiteral(", ParamID FROM xxPARAM WHERE ParamID = 'first'"),
                         q));
    QVERIFY(q.next());
    QCOMPARE(stampOf(q.value(0)).left(10), QStringLiteral("2024-03-05"));
    QCOMPARE(stampOf(q.value(1)), QStringLiteral("2024-03-05 14:07:09"));
    if (dialect.stampText(QStringLiteral("UpdDate")) != QLatin1String("UpdDate"))
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-03-05 14:07:09"));

    // Declared column types where the driver passes none on; the query
    // finds its connection's dialect.
    QCOMPARE(&Dialect::of(q), &dialect);
    QCOMPARE(dialect.columnType(q, 2),
             declaredStamp.isEmpty() ? QString() : QStringLiteral("VARCHAR(30)"));
    q = QSqlQuery();
    QVERIFY(conn->select(QStringLiteral("SELECT UpdDate FROM xxPARAM"), q) && q.next());
    QCOMPARE(dialect.columnType(q, 0), declaredStamp);
    q = QSqlQuery();

    // Left( and Right( as the suite's statements write them, wherever the
    // server can have them.
    if (dialect.kind() != Dialect::Kind::Odbc) {
        QVERIFY(conn->select(QStringLiteral("SELECT Left(ParamID, 3), right(ParamID, 2), "
                                            "'Left(x)' FROM xxPARAM WHERE ParamID = 'second'"),
                             q) &&
                q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("sec"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("nd"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Left(x)"));
        q = QSqlQuery();
    }
}

void TestDialect::locks_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("odbc");
    // Whether a locked read, and the type lock, hold other writers off.
    QTest::addColumn<bool>("holds");
    QTest::newRow("sqlite") << QStringLiteral("sqlite") << false << true;
    QTest::newRow("postgresql") << QStringLiteral("postgresql") << false << true;
    QTest::newRow("odbc sqlite") << QStringLiteral("sqlite") << true << false;
    QTest::newRow("odbc postgresql") << QStringLiteral("postgresql") << true << true;
}

// Two workstations on one database: the locks are taken and the refusals
// are known as lock conflicts.
void TestDialect::locks()
{
    QFETCH(QString, server);
    QFETCH(bool, odbc);
    QFETCH(bool, holds);
    const Reached r = reach(server, odbc);
    QVERIFY2(r.database->isValid(), qPrintable(r.database->error()));
    ConnectionPtr first = open(r.connectionString);
    ConnectionPtr second = open(r.connectionString);
    QVERIFY(first && second);
    const Dialect &dialect = first->dialect();
    QVERIFY(first->execute(
        QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('TKHost', 'S')")));
    const QString write =
        QStringLiteral("UPDATE xxPARAM SET ParamValue = '%1' WHERE ParamID = 'TKHost'");
    const QString type = QStringLiteral("CG");
    ErrInfo err;

    {
        // The type's lock, and the row read under the row lock.
        db::Transaction transaction(*first);
        QVERIFY(transaction.beginWrite(&err));
        QVERIFY(first->inTransaction());
        if (!dialect.typeLock(type).isEmpty())
            QVERIFY2(first->execute(dialect.typeLock(type), nullptr, &err),
                     qPrintable(err.description));
        QSqlQuery q;
        QVERIFY2(first->select(QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = "
                                              "'TKHost'") +
                                   dialect.rowLock(),
                               q, &err),
                 qPrintable(err.description));
        QVERIFY(q.next());
        q = QSqlQuery();
        if (holds) {
            err = {};
            QVERIFY(!second->execute(write.arg(QStringLiteral("second")), nullptr, &err));
            QVERIFY2(err.lockConflict, qPrintable(err.description));
            // The same type is held off, padded or not; another type is not.
            db::Transaction other(*second);
            err = {};
            const bool begun = other.beginWrite(&err);
            if (begun) {
                QVERIFY(!second->execute(dialect.typeLock(QStringLiteral(" CG ")), nullptr, &err));
                QVERIFY2(err.lockConflict, qPrintable(err.description));
            }
            QVERIFY2(err.lockConflict, qPrintable(err.description));
        }
        // A written row keeps every other writer off until the end.
        QVERIFY(first->execute(write.arg(QStringLiteral("first")), nullptr, &err));
        err = {};
        QVERIFY(!second->execute(write.arg(QStringLiteral("second")), nullptr, &err));
        QVERIFY2(err.lockConflict, qPrintable(err.description));
        QVERIFY(transaction.commit(&err));
        QVERIFY(!first->inTransaction());
    }
    QVERIFY2(second->execute(write.arg(QStringLiteral("second")), nullptr, &err),
             qPrintable(err.description));

    if (!dialect.typeLock(type).isEmpty()) {
        // Another type is free while one is held.
        db::Transaction transaction(*first);
        QVERIFY(transaction.beginWrite(&err));
        QVERIFY(first->execute(dialect.typeLock(type)));
        db::Transaction other(*second);
        QVERIFY(other.beginWrite(&err));
        QVERIFY2(second->execute(dialect.typeLock(QStringLiteral("GT")), nullptr, &err),
                 qPrintable(err.description));
    }
}

// Qt's driver names decide, before the server is known.
void TestDialect::chosenByDriver()
{
    QCOMPARE(Dialect::forDriver(QStringLiteral("QSQLITE")).kind(), Dialect::Kind::SQLite);
    QCOMPARE(Dialect::forDriver(QStringLiteral("QPSQL")).kind(), Dialect::Kind::PostgreSQL);
    QCOMPARE(Dialect::forDriver(QStringLiteral("QODBC")).kind(), Dialect::Kind::Odbc);
    QCOMPARE(Dialect::all().size(), 5);
    // A query of a database opened elsewhere gets the unknown source's.
    QSqlQuery q;
    QCOMPARE(Dialect::of(q).kind(), Dialect::Kind::Odbc);
    QCOMPARE(Dialect::of(q).rowLock(), QString());
    QCOMPARE(Dialect::of(q).typeLock(QStringLiteral("CG")), QString());
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
