#include "base/appcontext.h"
#include "db/params.h"
#include "db/sqlvalues.h"
#include "scriptedplatform.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

struct Fixture
{
    ScriptedPlatform platform;
    TestDatabase database;

    explicit Fixture(const QString &kind,
                     const QStringList &schemas = QStringList{QStringLiteral("system")})
        : database(kind, schemas)
    {
    }

    bool exec(const QString &sql) { return app().MainConnection->execute(sql); }

    int count(const QString &sql)
    {
        QSqlQuery q;
        if (!app().MainConnection->select(sql, q) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    QString errors() const { return platform.errorLog(); }
};

#define OPEN(fixture)                                                                              \
    QVERIFY2((fixture).database.isValid(), qPrintable((fixture).database.error()));                \
    QVERIFY((fixture).database.connectMain())

} // namespace

class TestParams : public QObject
{
    Q_OBJECT

private slots:
    void getParamValue_data() { addDatabaseKindRows(); }
    void getParamValue();
    void setParamValue_data() { addDatabaseKindRows(); }
    void setParamValue();
    void postgresIdCase();
    void missingTable();
    void delByRNo_data() { addDatabaseKindRows(); }
    void delByRNo();
};

void TestParams::getParamValue()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    OPEN(f);
    QVERIFY(f.exec(
        QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('StoreID', 'A01')")));
    QVERIFY(
        f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('Empty', '')")));
    QVERIFY(
        f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('Null', NULL)")));

    QString value = QStringLiteral("unchanged");
    QVERIFY(::getParamValue(QStringLiteral("StoreID"), value));
    QCOMPARE(value, QStringLiteral("A01"));

    value = QStringLiteral("unchanged");
    QVERIFY(!::getParamValue(QStringLiteral("Missing"), value));
    QCOMPARE(value, QStringLiteral("unchanged"));

    for (const char *id : {"Empty", "Null"}) {
        value = QStringLiteral("unchanged");
        QVERIFY(!::getParamValue(QString::fromLatin1(id), value));
        QCOMPARE(value, QString());
    }
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestParams::setParamValue()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    OPEN(f);
    const QString value = QStringLiteral("O'Neil 的店");
    QVERIFY(::SetParamValue(QStringLiteral("SlipRemark"), value));
    QVERIFY(app().CurSQL.startsWith(
        QLatin1String("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) ")));
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT count(*) FROM xxPARAM WHERE FileDate IS NOT NULL AND UpdDate IS NULL")),
             1);

    QVERIFY(::SetParamValue(QStringLiteral("SlipRemark"), QStringLiteral("second")));
    QVERIFY(app().CurSQL.startsWith(QLatin1String("Update xxPARAM ")));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxPARAM")), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxPARAM WHERE UpdDate IS NOT NULL")), 1);

    QVERIFY(::SetParamValue(QStringLiteral("SlipRemark"), value));
    QString read;
    QVERIFY(::getParamValue(QStringLiteral("SlipRemark"), read));
    QCOMPARE(read, value);
}

void TestParams::postgresIdCase()
{
    Fixture f(QStringLiteral("postgresql"));
    OPEN(f);
    QVERIFY(
        f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('TKHost', 'S')")));
    QString value;
    QVERIFY(::getParamValue(QStringLiteral("tkhost"), value));
    QCOMPARE(value, QStringLiteral("S"));
    // Writing compares the id unchanged, so a second row appears.
    QVERIFY(::SetParamValue(QStringLiteral("tkhost"), QStringLiteral("10.0.0.1")));
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT count(*) FROM xxPARAM WHERE ParamID = 'TKHost' AND ParamValue = 'S'")),
             1);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxPARAM WHERE ParamID = 'tkhost'")), 1);
}

void TestParams::missingTable()
{
    Fixture f(QStringLiteral("sqlite"), {});
    OPEN(f);
    QString value = QStringLiteral("unchanged");
    QVERIFY(!::getParamValue(QStringLiteral("StoreID"), value));
    QCOMPARE(value, QStringLiteral("unchanged"));
    QVERIFY(f.platform.boxes.isEmpty());
    QVERIFY(f.errors().contains(QStringLiteral("處理程序: (getParamValue)")));

    QVERIFY(!::SetParamValue(QStringLiteral("StoreID"), QStringLiteral("A01")));
    QCOMPARE(f.platform.boxes.size(), 1);
    QVERIFY(f.platform.boxes[0].text.startsWith(QStringLiteral("處理程序: (SetParamValue)")));
}

void TestParams::delByRNo()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    OPEN(f);
    QVERIFY(f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('A', '1')")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('B', '2')")));
    const int rno = f.count(QStringLiteral("SELECT RNo FROM xxPARAM WHERE ParamID = 'A'"));
    QVERIFY(rno > 0);

    app().CurSQL.clear();
    QVERIFY(!DelByRNo(QStringLiteral("xxPARAM"), 0));
    QVERIFY(app().CurSQL.isEmpty());
    QVERIFY(DelByRNo(QStringLiteral("xxPARAM"), rno));
    QCOMPARE(app().CurSQL, QStringLiteral("DELETE FROM xxPARAM WHERE RNo = %1").arg(rno));
    QVERIFY(!DelByRNo(QStringLiteral("xxPARAM"), rno));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM xxPARAM")), 1);
    QVERIFY(f.platform.boxes.isEmpty());

    QVERIFY(!DelByRNo(QStringLiteral("NoSuchTable"), 1));
    QCOMPARE(f.platform.boxes.size(), 1);
    QVERIFY(f.platform.boxes[0].text.startsWith(QStringLiteral("處理程序: (DelByRNo)")));
}

QTEST_GUILESS_MAIN(TestParams)
#include "tst_params.moc"
