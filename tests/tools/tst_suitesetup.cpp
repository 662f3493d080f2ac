#include "base/appcontext.h"
#include "platform/dbconnection.h"
#include "platform/settingsstore.h"
#include "scriptedplatform.h"
#include "startup/startsequence.h"
#include "suitesetup.h"
#include "testdb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

class TestSuiteSetup : public QObject
{
    Q_OBJECT

private slots:
    void createAndStart_data() { addDatabaseKindRows(); }
    void createAndStart();
};

void TestSuiteSetup::createAndStart()
{
    QFETCH(QString, kind);
    ScriptedPlatform platform;
    TestDatabase database(kind, {});
    QVERIFY2(database.isValid(), qPrintable(database.error()));

    suite::Options options;
    if (kind == QLatin1String("postgresql")) {
        const auto pg = db::parseConnectionString(database.connectionString());
        options.postgres =
            QStringLiteral("Server=%1;Port=%2;Uid=%3;Pwd=%4;Database=%5")
                .arg(pg.value(QStringLiteral("server")), pg.value(QStringLiteral("port")),
                     pg.value(QStringLiteral("uid")), pg.value(QStringLiteral("pwd")),
                     pg.value(QStringLiteral("database")));
    }
    QString error;
    const QString folder = platform.tempPath();
    QVERIFY2(suite::create(folder, options, &error), qPrintable(error));
    QVERIFY2(
        suite::install(folder, QStringLiteral(QV310_EXE), QStringLiteral(QV310_CATALOG), &error),
        qPrintable(error));
    QVERIFY2(suite::handover(folder, QStringLiteral("CLERK"), platform.store(), &error),
             qPrintable(error));

    // What the menu program leaves: no password in the connection string,
    // the password itself scrambled.
    SettingsStore &store = platform.store();
    const QString cs = store.getSetting(QStringLiteral("DU_VEZ"), QStringLiteral("ADOCntStr"),
                                        QStringLiteral("MZ"));
    QVERIFY(!cs.contains(QLatin1String("Pwd"), Qt::CaseInsensitive));
    QCOMPARE(store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("GrpID")),
             QStringLiteral("VIEW"));
    QCOMPARE(
        store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID")),
        QStringLiteral("CLERK"));
    if (kind == QLatin1String("postgresql")) {
        const QString scrambled = store.getSetting(QStringLiteral("DU_VEZ"),
                                                   QStringLiteral("DBPWD"), QStringLiteral("MZ"));
        QVERIFY(!scrambled.isEmpty());
        QVERIFY(
            scrambled !=
            db::parseConnectionString(database.connectionString()).value(QStringLiteral("pwd")));
    }

    // The program starts on it and sees the demo data.
    QVERIFY(Main());
    QVERIFY(!platform.ended);
    QCOMPARE(app().DatabaseKind, kind == QLatin1String("postgresql") ? QStringLiteral("PG_SQL")
                                                                     : QStringLiteral("SQLITE"));
    QSqlQuery q;
    QVERIFY(app().MainConnection->select(
        QStringLiteral(
            "SELECT (SELECT count(*) FROM TK_C), (SELECT count(*) FROM TK_H), "
            "(SELECT count(*) FROM TK_I), (SELECT count(*) FROM TK_I WHERE UStoreID <> ''), "
            "(SELECT count(*) FROM xxCODE WHERE Left(CodeType, 6) = 'TKType')"),
        q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 4);
    QCOMPARE(q.value(1).toInt(), 3);
    QCOMPARE(q.value(2).toInt(), 170);
    QCOMPARE(q.value(3).toInt(), 51);
    QCOMPARE(q.value(4).toInt(), 3);
    q = QSqlQuery();
    delete app().MainForm;
}

QTEST_MAIN(TestSuiteSetup)
#include "tst_suitesetup.moc"
