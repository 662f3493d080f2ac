/*
 * Tests the parameter-table helpers for reading a value by id, writing one by update-then-insert,
 * reading a batch ahead through ParamPrefetch, and deleting a row by its RNo. Most tests run once
 * per database kind supplied by addDatabaseKindRows. Each test opens a DatabaseFixture, seeds
 * xxPARAM with direct statements, and then checks the generated SQL text exactly. It checks the
 * effects through row counts and through deltas of db::statementsRun. f.platform.boxes collects
 * message boxes, so an empty list means nothing was shown to the user, while read failures land in
 * f.errors() instead.
 */
#include "base/appcontext.h"
#include "db/params.h"
#include "db/sqlvalues.h"
#include "fixture.h"
#include "platform/dbconnection.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

// Each _data slot fills the kind column through addDatabaseKindRows, so its test runs once per
// kind; postgresIdCase and missingTable fix their kind themselves.
class TestParams : public QObject
{
    Q_OBJECT

private slots:
    void getParamValue_data() { addDatabaseKindRows(); }
    void getParamValue();
    void setParamValue_data() { addDatabaseKindRows(); }
    void setParamValue();
    void postgresIdCase();
    void prefetch_data() { addDatabaseKindRows(); }
    void prefetch();
    void missingTable();
    void delByRNo_data() { addDatabaseKindRows(); }
    void delByRNo();
};

void TestParams::getParamValue()
{
    QFETCH(QString, kind);
    DatabaseFixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(f.exec(
        QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('StoreID', 'A01')")));
    QVERIFY(
        f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('Empty', '')")));
    QVERIFY(
        f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('Null', NULL)")));

    // SQLite compares the id as given, while PostgreSQL compares upper(ParamID) with the id
    // upper-cased and written in E'' form, so 'StoreID' becomes E'STOREID'; the doubled blank
    // after the star is part of the exact text.
    QCOMPARE(paramReadSQL(QStringLiteral("StoreID")),
             kind == QLatin1String("sqlite")
                 ? QStringLiteral("Select *  from xxPARAM WHERE ParamID = 'StoreID'")
                 : QStringLiteral("Select *  from xxPARAM WHERE upper(ParamID) = E'STOREID'"));
    // The preset text shows whether a call touched value at all: a found id overwrites it with the
    // stored text.
    QString value = QStringLiteral("unchanged");
    QVERIFY(::getParamValue(QStringLiteral("StoreID"), value));
    QCOMPARE(value, QStringLiteral("A01"));

    value = QStringLiteral("unchanged");
    // A missing id returns false and leaves value exactly as it was.
    QVERIFY(!::getParamValue(QStringLiteral("Missing"), value));
    QCOMPARE(value, QStringLiteral("unchanged"));

    // Empty and NULL values also return false, but unlike a missing id they clear value to an
    // empty string.
    for (const char *id : {"Empty", "Null"}) {
        value = QStringLiteral("unchanged");
        QVERIFY(!::getParamValue(QString::fromLatin1(id), value));
        QCOMPARE(value, QString());
    }
    // None of these outcomes, not even a missing id, raises a message box.
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestParams::setParamValue()
{
    QFETCH(QString, kind);
    DatabaseFixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    // The apostrophe must be doubled in the literal, and the non-Latin text must pass through
    // unchanged; PostgreSQL literals also get the E prefix.
    const QString value = QStringLiteral("O'Neil 的店");
    const db::Connection &conn = *app().MainConnection;
    const QString literal = kind == QLatin1String("sqlite") ? QStringLiteral("'O''Neil 的店'")
                                                            : QStringLiteral("E'O''Neil 的店'");
    // Both statements embed the server's current-time expression from NowSQL as text, not as a
    // bound value.
    const QString now = app().NowSQL;
    // The comparison is exact, so the doubled blanks in the expected text are part of what
    // paramUpdateSQL must produce; only UpdDate is stamped on update.
    QCOMPARE(paramUpdateSQL(conn, QStringLiteral("SlipRemark"), value),
             QStringLiteral("Update xxPARAM  Set ParamValue = ") + literal +
                 QStringLiteral(" , UpdDate = ") + now +
                 (kind == QLatin1String("sqlite")
                      ? QStringLiteral(" WHERE ParamID = 'SlipRemark'")
                      : QStringLiteral(" WHERE ParamID = E'SlipRemark'")));
    // The insert stamps FileDate and leaves UpdDate unset, which the row count below relies on to
    // tell insert from update.
    QCOMPARE(paramInsertSQL(conn, QStringLiteral("SlipRemark"), value),
             QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate)  VALUES ( ") +
                 (kind == QLatin1String("sqlite") ? QStringLiteral("'SlipRemark'")
                                                  : QStringLiteral("E'SlipRemark'")) +
                 QStringLiteral(" , ") + literal + QStringLiteral(" , ") + now + u')');

    // No row yet: the update finds none, the insert writes it.
    quint64 before = db::statementsRun();
    QVERIFY(::SetParamValue(QStringLiteral("SlipRemark"), value));
    QCOMPARE(db::statementsRun() - before, quint64(2));
    // FileDate without UpdDate proves the row came from the insert and no update touched it.
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT count(*) FROM xxPARAM WHERE FileDate IS NOT NULL AND UpdDate IS NULL")),
             1);

    before = db::statementsRun();
    QVERIFY(::SetParamValue(QStringLiteral("SlipRemark"), QStringLiteral("second")));
    // With the row present the update matches, so no insert follows: still one row, now with
    // UpdDate set.
    QCOMPARE(db::statementsRun() - before, quint64(1));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxPARAM")), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxPARAM WHERE UpdDate IS NOT NULL")), 1);

    // Writing the quoted value back and reading it shows it survives the round trip unchanged.
    QVERIFY(::SetParamValue(QStringLiteral("SlipRemark"), value));
    QString read;
    QVERIFY(::getParamValue(QStringLiteral("SlipRemark"), read));
    QCOMPARE(read, value);
}

void TestParams::postgresIdCase()
{
    // Only PostgreSQL is tested, since there reading folds case while writing does not.
    DatabaseFixture f(QStringLiteral("postgresql"));
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(
        f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('TKHost', 'S')")));
    QString value;
    // The lower-case id finds the row stored as 'TKHost' because the read upper-cases both sides.
    QVERIFY(::getParamValue(QStringLiteral("tkhost"), value));
    QCOMPARE(value, QStringLiteral("S"));
    // Writing compares the id unchanged, so a second row appears.
    QVERIFY(::SetParamValue(QStringLiteral("tkhost"), QStringLiteral("10.0.0.1")));
    // The original row keeps 'S' and a separate lower-case row holds the new address.
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT count(*) FROM xxPARAM WHERE ParamID = 'TKHost' AND ParamValue = 'S'")),
             1);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxPARAM WHERE ParamID = 'tkhost'")), 1);
}

void TestParams::prefetch()
{
    QFETCH(QString, kind);
    DatabaseFixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES "
                                  "('StoreID', 'A01'), ('Empty', ''), ('Null', NULL)")));
    // "storeid" finds the row only where the look-up ignores case.
    const QStringList ids{QStringLiteral("StoreID"), QStringLiteral("Empty"),
                          QStringLiteral("Null"),    QStringLiteral("Missing"),
                          QStringLiteral("storeid"), QStringLiteral("O'Neil")};
    // Pairs what getParamValue returned with what it left in value, so prefetched and direct reads
    // compare in one step.
    struct Answer
    {
        bool found;
        QString value;
        bool operator==(const Answer &) const = default;
    };
    const auto read = [](const QString &id) {
        QString value = QStringLiteral("unchanged");
        const bool found = ::getParamValue(id, value);
        return Answer{found, value};
    };
    // Direct reads taken before any prefetch give the expected answer per id, whatever case rule
    // the kind applies.
    QList<Answer> direct;
    for (const QString &id : ids)
        direct << read(id);

    {
        quint64 before = db::statementsRun();
        // Building ParamPrefetch reads every listed id in a single statement.
        const ParamPrefetch prefetch(ids);
        QCOMPARE(db::statementsRun() - before, quint64(1));
        before = db::statementsRun();
        for (qsizetype i = 0; i < ids.size(); ++i)
            QCOMPARE(read(ids[i]), direct[i]);
        // No statement ran, so every answer, including missing, empty and NULL ids and the
        // apostrophe in O'Neil, came from the prefetched rows and matched the direct read.
        QCOMPARE(db::statementsRun(), before);
        // An id not listed, and one written meanwhile, are read from the server.
        QCOMPARE(read(QStringLiteral("Other")), (Answer{false, QStringLiteral("unchanged")}));
        QVERIFY(::SetParamValue(QStringLiteral("StoreID"), QStringLiteral("B02")));
        QCOMPARE(read(QStringLiteral("StoreID")), (Answer{true, QStringLiteral("B02")}));
    }
    // Once the block has ended the prefetch is gone, so this read runs its own single statement
    // again.
    QVERIFY(::SetParamValue(QStringLiteral("Empty"), QStringLiteral("x")));
    const quint64 before = db::statementsRun();
    QCOMPARE(read(QStringLiteral("Empty")), (Answer{true, QStringLiteral("x")}));
    QCOMPARE(db::statementsRun() - before, quint64(1));
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestParams::missingTable()
{
    // With the empty list the fixture has no xxPARAM, so every statement on it fails.
    DatabaseFixture f(QStringLiteral("sqlite"), {});
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QString value = QStringLiteral("unchanged");
    // A failed read returns false, keeps value, shows no box, and leaves its error text in
    // f.errors() under the getParamValue heading.
    QVERIFY(!::getParamValue(QStringLiteral("StoreID"), value));
    QCOMPARE(value, QStringLiteral("unchanged"));
    QVERIFY(f.platform.boxes.isEmpty());
    QVERIFY(f.errors().contains(QStringLiteral("處理程序: (getParamValue)")));
    {
        // A prefetch that cannot read leaves each read to itself.
        const ParamPrefetch prefetch({QStringLiteral("StoreID")});
        QVERIFY(!::getParamValue(QStringLiteral("StoreID"), value));
        QCOMPARE(value, QStringLiteral("unchanged"));
    }

    // A failed write, unlike a read, shows exactly one box whose text begins with the
    // SetParamValue heading.
    QVERIFY(!::SetParamValue(QStringLiteral("StoreID"), QStringLiteral("A01")));
    QCOMPARE(f.platform.boxes.size(), 1);
    QVERIFY(f.platform.boxes[0].text.startsWith(QStringLiteral("處理程序: (SetParamValue)")));
}

void TestParams::delByRNo()
{
    QFETCH(QString, kind);
    DatabaseFixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('A', '1')")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('B', '2')")));
    // count gives the query's single value as an int, here A's RNo rather than a count.
    const int rno = f.count(QStringLiteral("SELECT RNo FROM xxPARAM WHERE ParamID = 'A'"));
    QVERIFY(rno > 0);

    quint64 before = db::statementsRun();
    // RNo 0 is refused before any statement is run.
    QVERIFY(!DelByRNo(QStringLiteral("xxPARAM"), 0));
    QCOMPARE(db::statementsRun(), before);
    // The number goes into the statement as bare digits, unquoted.
    QCOMPARE(delByRNoSQL(QStringLiteral("xxPARAM"), rno),
             QStringLiteral("DELETE FROM xxPARAM WHERE RNo = %1").arg(rno));
    before = db::statementsRun();
    QVERIFY(DelByRNo(QStringLiteral("xxPARAM"), rno));
    QCOMPARE(db::statementsRun() - before, quint64(1));
    // Deleting the same RNo again returns false without a box: no row affected is a failure, not
    // an error.
    QVERIFY(!DelByRNo(QStringLiteral("xxPARAM"), rno));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxPARAM")), 1);
    QVERIFY(f.platform.boxes.isEmpty());

    // An unknown table is an error, shown in one box headed DelByRNo.
    QVERIFY(!DelByRNo(QStringLiteral("NoSuchTable"), 1));
    QCOMPARE(f.platform.boxes.size(), 1);
    QVERIFY(f.platform.boxes[0].text.startsWith(QStringLiteral("處理程序: (DelByRNo)")));
}

QTEST_GUILESS_MAIN(TestParams)
#include "tst_params.moc"
