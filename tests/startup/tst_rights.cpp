/*
 * Tests SetRight, which takes the handed-over user, group and menu connection string from the
 * settings store, looks up the group's rights for application MZ in the menu database, and hides
 * the commands that the flags do not allow. Each test builds a Fixture: it copies the catalog
 * beside the executable, opens the message database and puts the six command buttons on a screen.
 * The test then seeds the menu database and calls handOver before it calls SetRight. The checks
 * cover the return value, LastMsg, which buttons are hidden, whether the three hand-over entries
 * were emptied, and which message boxes the scripted platform recorded.
 */
#include "base/appcontext.h"
#include "base/catalog.h"
#include "fixture.h"
#include "platform/dbconnection.h"
#include "startup/rights.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

// hidden() reports names in this order, so every expected list in the data rows must follow it
// too.
const QStringList commands{QStringLiteral("cmdAddnew"), QStringLiteral("cmdQuery"),
                           QStringLiteral("cmdBrowse"), QStringLiteral("cmdUpdate"),
                           QStringLiteral("cmdDelete"), QStringLiteral("cmdPrint")};

// A scripted start with the catalog open, a screen with the six commands and
// a menu database of the given kind.
struct Fixture : DatabaseFixture
{
    // Another name for the TestDatabase that the base fixture opened with the given schemas, so
    // the tests read as working on the menu database.
    TestDatabase &menu = database;
    // Parent and owner of the buttons. It is never shown, so hidden() checks visibility relative
    // to it rather than on screen.
    QWidget screen;

    explicit Fixture(const QString &kind,
                     const QStringList &schemas = QStringList{QStringLiteral("menu")})
        : DatabaseFixture(kind, schemas)
    {
        // The catalog must sit beside the executable as ZEDOZ.MDB before InitMsgDB runs.
        // QFile::copy does not overwrite, so a file already there is kept.
        QFile::copy(QStringLiteral(QV310_CATALOG),
                    QFileInfo(platform.exePath).absolutePath() + QStringLiteral("/ZEDOZ.MDB"));
        InitMsgDB();
        // Rights rows are matched on this application id, so a row for another APID does not
        // count.
        app().APID = QStringLiteral("MZ");
        // The object name is what hidden() finds each button by. The screen deletes the buttons
        // along with itself.
        for (const QString &name : commands)
            (new QPushButton(name, &screen))->setObjectName(name);
    }

    // Writes the three SYS/ID entries that SetRight takes over. Most tests then expect all three
    // to read empty, which shows SetRight consumed them.
    void handOver(const QString &user, const QString &group, const QString &connectionString)
    {
        const QString sys = QStringLiteral("SYS");
        const QString id = QStringLiteral("ID");
        platform.store().saveSetting(sys, id, QStringLiteral("UserID"), user);
        platform.store().saveSetting(sys, id, QStringLiteral("GrpID"), group);
        platform.store().saveSetting(sys, id, QStringLiteral("DAVERICNTSTR"), connectionString);
    }

    // The three hand-over entries as they are now.
    QStringList handOverLeft()
    {
        QStringList values;
        // Read in the same order handOver writes them, so QStringList(3, QString()) means all
        // three were cleared.
        for (const char *key : {"UserID", "GrpID", "DAVERICNTSTR"})
            values << platform.store().getSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                                  QString::fromLatin1(key));
        return values;
    }

    QStringList hidden() const
    {
        QStringList names;
        for (const QString &name : commands) {
            // findChild cannot return null here, because the constructor created a button for
            // every name in commands.
            if (!screen.findChild<QWidget *>(name)->isVisibleTo(&screen))
                names << name;
        }
        return names;
    }
};

// Renders one flag as an SQL literal. A null QVariant gives NULL and anything else is quoted, so
// an empty string becomes '' and stays distinct from NULL; Y gives 'Y'.
QString nullable(const QVariant &flag)
{
    return flag.isNull() ? QStringLiteral("NULL") : u'\'' + flag.toString() + u'\'';
}

} // namespace

// Each slot with a _data partner runs once per data row, and most rows repeat for sqlite and
// postgresql.
class TestRights : public QObject
{
    Q_OBJECT

private slots:
    void flags_data();
    void flags();
    void missingRows_data();
    void missingRows();
    void unreachable_data();
    void unreachable();
    // Runs queryFails once for each database kind that addDatabaseKindRows supplies.
    void queryFails_data() { addDatabaseKindRows(); }
    void queryFails();
    void developmentRun();
};

void TestRights::flags_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("progID");
    QTest::addColumn<QVariantList>("flags"); // R, A, Q, U, D, P
    QTest::addColumn<bool>("granted");
    QTest::addColumn<QStringList>("hidden");

    const QVariant Y = QStringLiteral("Y");
    const QVariant N = QStringLiteral("N");
    // A null QVariant, which nullable turns into SQL NULL.
    const QVariant null;
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s: all Y", kind) << k << QStringLiteral("QV310")
                                         << QVariantList{Y, Y, Y, Y, Y, Y} << true << QStringList();
        // A null or empty flag hides its command, here cmdAddnew for AFlag. An empty RFlag still
        // grants the run, so only N refuses.
        QTest::addRow("%s: RFlag empty, AFlag null", kind)
            << k << QStringLiteral("QV310") << QVariantList{QStringLiteral(""), null, Y, Y, Y, Y}
            << true << QStringList{QStringLiteral("cmdAddnew")};
        // The row is stored as 'QV310' yet is found for 'qv310', so the lookup ignores case. QFlag
        // alone controls two commands, cmdQuery and cmdBrowse.
        QTest::addRow("%s: QFlag N, program code in lower case", kind)
            << k << QStringLiteral("qv310") << QVariantList{Y, Y, N, Y, Y, Y} << true
            << QStringList{QStringLiteral("cmdQuery"), QStringLiteral("cmdBrowse")};
        // Only an upper-case N in RFlag refuses, and only an upper-case Y keeps a command: 'n'
        // still grants the run, while 'y', '' and N hide cmdUpdate, cmdDelete and cmdPrint.
        QTest::addRow("%s: lower-case letters neither refuse nor grant", kind)
            << k << QStringLiteral("QV310")
            << QVariantList{QStringLiteral("n"), Y, Y, QStringLiteral("y"), QStringLiteral(""), N}
            << true
            << QStringList{QStringLiteral("cmdUpdate"), QStringLiteral("cmdDelete"),
                           QStringLiteral("cmdPrint")};
        // A refused run returns before anything is hidden, so QFlag N here hides no command.
        QTest::addRow("%s: RFlag N", kind)
            << k << QStringLiteral("QV310") << QVariantList{N, Y, N, Y, Y, Y} << false
            << QStringList();
    }
}

void TestRights::flags()
{
    QFETCH(QString, kind);
    QFETCH(QString, progID);
    QFETCH(QVariantList, flags);
    QFETCH(bool, granted);
    QFETCH(QStringList, hidden);

    Fixture f(kind);
    QVERIFY2(f.menu.isValid(), qPrintable(f.menu.error()));
    QVERIFY(f.menu.execute(
        QStringLiteral("INSERT INTO ID_User (UserID, GrpID) VALUES ('CLERK', 'VIEW')")));
    QStringList values;
    for (const QVariant &flag : flags)
        values << nullable(flag);
    // Flags are joined in column order R, A, Q, U, D, P; for example the second row gives '',
    // NULL, 'Y', 'Y', 'Y', 'Y'.
    QVERIFY(f.menu.execute(
        QStringLiteral("INSERT INTO ID_Right (GrpID, APID, ProgID, RFlag, AFlag, QFlag, "
                       "UFlag, DFlag, PFlag) VALUES ('VIEW', 'MZ', 'QV310', %1)")
            .arg(values.join(QStringLiteral(", ")))));
    f.handOver(QStringLiteral("CLERK"), QStringLiteral("VIEW"), f.menu.connectionString());

    // Filled beforehand so the test shows that a granted run clears LastMsg instead of leaving it
    // as it was.
    app().LastMsg = QStringLiteral("left over");
    QCOMPARE(SetRight(progID, app().LastMsg, &f.screen), granted);
    QCOMPARE(app().LastMsg, granted ? QString() : QStringLiteral("您沒有執行本程式的權限!"));
    QCOMPARE(f.hidden(), hidden);
    // Whether the run is granted or refused, the hand-over values reach app() and the settings
    // entries are emptied.
    QCOMPARE(app().UserID, QStringLiteral("CLERK"));
    QCOMPARE(app().GrpID, QStringLiteral("VIEW"));
    QCOMPARE(app().DAVERICNTSTR, f.menu.connectionString());
    QCOMPARE(f.handOverLeft(), QStringList(3, QString()));
    // Neither outcome shows a box; a refusal is reported only through LastMsg.
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestRights::missingRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("reason");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        // With no ID_User row for CLERK the user check fails, even though a matching right exists.
        QTest::addRow("%s: no user row", kind)
            << k
            << QStringLiteral("INSERT INTO ID_Right (GrpID, APID, ProgID, RFlag) "
                              "VALUES ('VIEW', 'MZ', 'QV310', 'Y')")
            << QStringLiteral("查無使用者資料, 不能執行本程式!");
        // Both statements go into one string and are split apart below. The right exists only
        // under APID PO.
        QTest::addRow("%s: rights only for another application", kind)
            << k
            << QStringLiteral("INSERT INTO ID_User (UserID, GrpID) VALUES ('CLERK', 'VIEW');"
                              "INSERT INTO ID_Right (GrpID, APID, ProgID, RFlag) "
                              "VALUES ('VIEW', 'PO', 'QV310', 'Y')")
            << QStringLiteral("查無本程式的權限設定, 不能執行本程式!");
    }
}

void TestRights::missingRows()
{
    QFETCH(QString, kind);
    QFETCH(QString, insert);
    QFETCH(QString, reason);
    Fixture f(kind);
    QVERIFY2(f.menu.isValid(), qPrintable(f.menu.error()));
    // Splitting on ';' lets one data row carry several statements, each executed on its own.
    for (const QString &sql : insert.split(u';'))
        QVERIFY(f.menu.execute(sql));
    f.handOver(QStringLiteral("CLERK"), QStringLiteral("VIEW"), f.menu.connectionString());

    QVERIFY(!SetRight(QStringLiteral("QV310"), app().LastMsg, &f.screen));
    QCOMPARE(app().LastMsg, reason);
    // A refusal for missing rows leaves every command visible.
    QCOMPARE(f.hidden(), QStringList());
    QCOMPARE(f.handOverLeft(), QStringList(3, QString()));
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestRights::unreachable_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("shown");
    const QString missingFile = QStringLiteral("Driver={SQLite3};Database=/nonexistent/MENU.DB;");
    // With no password in the string, the message shows it unchanged.
    QTest::newRow("sqlite file missing") << missingFile << missingFile;
    // With nothing handed over the connection string is empty, so the expected message is the
    // prefix alone.
    QTest::newRow("no hand-over") << QString() << QString();
    // The password the string carries is not shown.
    const QString server = TestDatabase::postgresServer();
    const QString pg = QStringLiteral("Driver={PostgreSQL Unicode};") + server +
                       QStringLiteral(";Database=qv310_no_such_database;");
    // The message is expected to carry the masked form, so the expected text comes from
    // maskPassword rather than the raw string.
    QTest::newRow("postgresql database missing") << pg << db::maskPassword(pg);
}

void TestRights::unreachable()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, shown);
    // Fails instead of skipping, so a run without QV310_TEST_PG is noticed.
    if (connectionString.contains(QLatin1String("PostgreSQL")))
        QVERIFY2(!TestDatabase::postgresServer().isEmpty(), "QV310_TEST_PG is not set");
    // The sqlite fixture supplies only the catalog and the screen; the handed-over string points
    // elsewhere.
    Fixture f(QStringLiteral("sqlite"));
    f.handOver(QStringLiteral("CLERK"), QStringLiteral("VIEW"), connectionString);

    QVERIFY(!SetRight(QStringLiteral("QV310"), app().LastMsg, &f.screen));
    const QString expected = QStringLiteral("無法連線到權限資料庫!\r\n") + shown;
    QCOMPARE(app().LastMsg, expected);
    // Unlike missing rows, an unreachable database also shows one critical box, with the same text
    // as LastMsg.
    QCOMPARE(f.platform.boxes.size(), 1);
    QCOMPARE(f.platform.boxes[0].text, expected);
    QCOMPARE(f.platform.boxes[0].icon, platform::MsgIcon::Critical);
    QCOMPARE(f.platform.boxes[0].title, QStringLiteral("票券發行作業"));
    // The password the string carries, as configured for this run, is in no
    // record and no box.
    const auto pairs = db::parseConnectionString(connectionString);
    // Looks up the key pwd first and falls back to password.
    const QString password =
        pairs.value(QStringLiteral("pwd"), pairs.value(QStringLiteral("password")));
    if (connectionString.contains(QLatin1String("PostgreSQL")))
        QVERIFY(!password.isEmpty());
    if (!password.isEmpty()) {
        QVERIFY(!f.errors().contains(password));
        QVERIFY(!f.platform.boxes[0].text.contains(password));
    }
    QCOMPARE(f.handOverLeft(), QStringList(3, QString()));
}

void TestRights::queryFails()
{
    QFETCH(QString, kind);
    // An empty schema list gives an open database without ID_User or ID_Right, so SetRight's query
    // itself fails.
    Fixture f(kind, {});
    QVERIFY2(f.menu.isValid(), qPrintable(f.menu.error()));
    f.handOver(QStringLiteral("CLERK"), QStringLiteral("VIEW"), f.menu.connectionString());

    // Cleared first, so the empty comparison below shows that a failed query leaves LastMsg unset.
    app().LastMsg.clear();
    QVERIFY(!SetRight(QStringLiteral("QV310"), app().LastMsg, &f.screen));
    QCOMPARE(app().LastMsg, QString());
    QCOMPARE(f.platform.boxes.size(), 1);
    // The box names the failing procedure, and the same text reaches the error record.
    QVERIFY(f.platform.boxes[0].text.startsWith(QStringLiteral("處理程序: (SetRight)")));
    QCOMPARE(f.platform.boxes[0].icon, platform::MsgIcon::Exclamation);
    QVERIFY(f.errors().contains(QStringLiteral("處理程序: (SetRight)")));
}

void TestRights::developmentRun()
{
    Fixture f(QStringLiteral("sqlite"));
    // In a development run SetRight does not use the menu database: the unreachable string causes
    // no box, and the user and group both become ZADED.
    f.platform.developmentRun = true;
    f.handOver(QStringLiteral("CLERK"), QStringLiteral("VIEW"),
               QStringLiteral("Driver={SQLite3};Database=/nonexistent/MENU.DB;"));

    QVERIFY(SetRight(QStringLiteral("QV310"), app().LastMsg, &f.screen));
    QCOMPARE(app().UserID, QStringLiteral("ZADED"));
    QCOMPARE(app().GrpID, QStringLiteral("ZADED"));
    QCOMPARE(f.hidden(), QStringList());
    // The hand-over entries are not taken in this mode, so UserID still reads CLERK.
    QCOMPARE(f.handOverLeft().first(), QStringLiteral("CLERK"));
    QVERIFY(f.platform.boxes.isEmpty());
    QCOMPARE(f.errors(), QString());
}

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
