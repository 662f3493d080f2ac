/*
 * Runs fdMZ7_InitMZ7 against a scripted platform and a fresh database of each kind. It then checks
 * the StoreParams left in app().store, the xxPARAM rows written back, and the boxes, notice
 * dialogs and log the load produced. Each test builds a Fixture, seeds parameter rows and
 * settings-store keys, runs the load and compares the results. notices() and warnings() filter the
 * platform's recordings so that unrelated output stays out of the comparisons. restart() lets a
 * test load a second time on the same database and settings, to see what the first run kept.
 */
#include "base/appcontext.h"
#include "fixture.h"
#include "platform/dbconnection.h"
#include "pty.h"
#include "startup/storeparams.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

// One notice dialog as recorded, with its message text and window title. The defaulted equality
// lets a whole QList<Shown> be compared with QCOMPARE.
struct Shown
{
    QString text;
    QString title;
    bool operator==(const Shown &) const = default;
};

// What the message window showed.
QList<Shown> notices(const ScriptedPlatform &platform)
{
    QList<Shown> shown;
    for (const ScriptedPlatform::Dialog &dialog : platform.dialogs) {
        // Only dialogs named frmSure count, and their text comes from the elaMsg element, so other
        // recorded dialogs never enter the comparison.
        if (dialog.objectName == QLatin1String("frmSure"))
            shown.append({dialog.text(QStringLiteral("elaMsg")), dialog.title});
    }
    return shown;
}

QStringList warnings(const ScriptedPlatform &platform)
{
    QStringList texts;
    for (const ScriptedPlatform::Box &box : platform.boxes) {
        // Only exclamation boxes are kept, so this list checks warnings alone. Tests that must
        // rule out every box check platform.boxes directly.
        if (box.icon == platform::MsgIcon::Exclamation)
            texts << box.text;
    }
    return texts;
}

// The warning expected whenever the stored operation date is unusable and gets reset. Its date,
// 2024/03/05, is the value the load writes, the day this suite's runs take as today.
const QString opDateWarning = QStringLiteral("營業日期設定錯誤\r\n重設為: 2024/03/05");

// Names the start-up settings would have given, for the parameters that fall
// back on them.
struct Fixture : DatabaseFixture
{
    // The schemas default to the system schema. failureEndsLoading passes an empty list to start
    // from a database without it.
    explicit Fixture(const QString &kind,
                     const QStringList &schemas = QStringList{QStringLiteral("system")})
        : DatabaseFixture(kind, schemas)
    {
        AppContext &c = app();
        c.CustName = QStringLiteral("示範門市");
        c.CorpName = QStringLiteral("示範票券公司");
        c.LogoFile = QStringLiteral("/suite/DAT/ini-logo.bmp");
    }

    bool setParam(const QString &id, const QString &value)
    {
        // Values are spliced into the SQL with arg and no escaping, so test values must not
        // contain a quote. The result tells whether the insert succeeded.
        return exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('%1', '%2')")
                        .arg(id, value));
    }

    // The first field as text, "<no row>" when there is none.
    QString value(const QString &sql)
    {
        QSqlQuery q;
        // A failed select and an empty result both give the marker. schemaUpgrade relies on this
        // to see that a column is absent, because selecting it fails.
        if (!app().MainConnection->select(sql, q) || !q.next())
            return QStringLiteral("<no row>");
        return q.value(0).toString();
    }

    QString paramRow(const QString &id)
    {
        return value(QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = '%1'").arg(id));
    }

    void setSetting(const QString &app, const QString &section, const QString &key,
                    const QString &value)
    {
        // Writes through the platform's settings store, the same one the load reads, e.g.
        // MZ7/SYS/POSID.
        platform.store().saveSetting(app, section, key, value);
    }

    // The next start of the program on the same database and settings.
    void restart()
    {
        // Only boxes, store and LastMsg are reset. The database, the settings store and the
        // recorded dialogs stay as they are, so the next load sees what this one saved.
        platform.boxes.clear();
        app().store = StoreParams();
        app().LastMsg.clear();
    }
};

} // namespace

// The one-line _data functions take their rows from addDatabaseKindRows, which supplies the kind
// column each of those tests fetches. The other data functions build their own rows.
class TestStoreParams : public QObject
{
    Q_OBJECT

private slots:
    void emptyDatabase_data() { addDatabaseKindRows(); }
    void emptyDatabase();
    void operationDate_data();
    void operationDate();
    void operationDateNotStored_data() { addDatabaseKindRows(); }
    void operationDateNotStored();
    void storedValues_data() { addDatabaseKindRows(); }
    void storedValues();
    void noticesDoNotStop_data() { addDatabaseKindRows(); }
    void noticesDoNotStop();
    void eInvoice_data();
    void eInvoice();
    void customerDisplay_data();
    void customerDisplay();
    void schemaUpgrade_data() { addDatabaseKindRows(); }
    void schemaUpgrade();
    void failureEndsLoading_data() { addDatabaseKindRows(); }
    void failureEndsLoading();
};

void TestStoreParams::emptyDatabase()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));

    // First load on an empty xxPARAM. The missing operation date is replaced and stored with
    // exactly one warning box, and every other field takes its default or the start-up name the
    // Fixture seeded.
    fdMZ7_InitMZ7();
    const StoreParams &p = app().store;
    QCOMPARE(warnings(f.platform), QStringList{opDateWarning});
    QCOMPARE(f.platform.boxes.size(), 1);
    QCOMPARE(app().LastMsg, opDateWarning);
    QCOMPARE(p.OPDATE, QStringLiteral("2024/03/05"));
    QCOMPARE(p.OpDateYMD, QStringLiteral("20240305"));
    QCOMPARE(f.paramRow(QStringLiteral("OPDATE")), QStringLiteral("2024/03/05"));

    QCOMPARE(p.StoreID, QStringLiteral("示範門市"));
    QCOMPARE(p.SlipRemark, QStringLiteral("示範票券公司"));
    QCOMPARE(p.POSID, QStringLiteral("WS01"));
    // POSID defaults to WS01 and is written back to the settings store, so the second load below
    // reads the same value.
    QCOMPARE(f.platform.store().getSetting(QStringLiteral("MZ7"), QStringLiteral("SYS"),
                                           QStringLiteral("POSID")),
             QStringLiteral("WS01"));
    QCOMPARE(p.TakeOutPriceType, QStringLiteral("1"));
    QCOMPARE(p.CalAmtMode, QStringLiteral("1"));
    QCOMPARE(p.KPFontSize, 14.0);
    QCOMPARE(p.CheckLOITEM, QStringLiteral("N"));
    QCOMPARE(p.CalcWeekDayNS, QStringLiteral("N"));
    QCOMPARE(p.InputCustCount, QStringLiteral("N"));
    QCOMPARE(p.ICType, QString());
    QCOMPARE(p.ImgFilePath, QStringLiteral(".\\ImgFile"));
    QCOMPARE(p.BakPath, QStringLiteral("C:\\MZ75_SD"));
    QCOMPARE(p.HelpDeskCode, QStringLiteral("N41"));
    QCOMPARE(p.UseInvE, QString());
    // With no e-invoice mode, UseInvE stays empty and gets no row, unlike the eInvoice case where
    // InvE y creates one.
    QCOMPARE(f.paramRow(QStringLiteral("UseInvE")), QStringLiteral("<no row>"));
    QCOMPARE(app().LogoFile, QStringLiteral("/suite/DAT/ini-logo.bmp"));
    QCOMPARE(f.errors(), QString());

    // A second load on the same database must raise no box, which shows the first run persisted
    // OPDATE.
    f.restart();
    fdMZ7_InitMZ7();
    QVERIFY(f.platform.boxes.isEmpty());
    QCOMPARE(app().store.OPDATE, QStringLiteral("2024/03/05"));
    QCOMPARE(app().store.POSID, QStringLiteral("WS01"));
}

void TestStoreParams::operationDate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("opDate");
    QTest::addColumn<bool>("reset");
    // The first case is 2024/2/30, slashed but naming no day. The second is 2024/2/29, valid in a
    // leap year: the field becomes zero-padded 2024/02/29 while the row keeps the original text.
    // The third is 20240229, without slashes. The first and third reset to 2024/03/05 and rewrite
    // the row.
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s: no such day", kind)
            << k << QStringLiteral("2024/2/30") << QStringLiteral("2024/03/05") << true;
        QTest::addRow("%s: leap day", kind)
            << k << QStringLiteral("2024/2/29") << QStringLiteral("2024/02/29") << false;
        QTest::addRow("%s: not a date", kind)
            << k << QStringLiteral("20240229") << QStringLiteral("2024/03/05") << true;
    }
}

void TestStoreParams::operationDate()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, opDate);
    QFETCH(bool, reset);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(f.setParam(QStringLiteral("OPDATE"), stored));

    fdMZ7_InitMZ7();
    QCOMPARE(app().store.OPDATE, opDate);
    // OpDateYMD is OPDATE without its slashes, e.g. 2024/02/29 gives 20240229.
    QCOMPARE(app().store.OpDateYMD, QString(opDate).remove(u'/'));
    QCOMPARE(f.paramRow(QStringLiteral("OPDATE")), reset ? opDate : stored);
    QCOMPARE(warnings(f.platform), reset ? QStringList{opDateWarning} : QStringList());
    // A reset must update the existing row rather than add a second OPDATE row.
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM xxPARAM WHERE ParamID = 'OPDATE'")),
             QStringLiteral("1"));
}

void TestStoreParams::operationDateNotStored()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(f.setParam(QStringLiteral("OPDATE"), QStringLiteral("2024/2/30")));
    // Makes the connection read-only in each engine's own way, so writing back the reset date
    // fails while reads still work.
    QVERIFY(f.exec(kind == QLatin1String("sqlite")
                       ? QStringLiteral("PRAGMA query_only = 1")
                       : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")));

    fdMZ7_InitMZ7();
    // Today serves this run, and the warning says it was not stored.
    const QString notStored =
        QStringLiteral("營業日期設定錯誤\r\n本次使用: 2024/03/05\r\n無法存入資料庫!");
    const QStringList shown = warnings(f.platform);
    QCOMPARE(shown.size(), 2);
    // Two boxes appear in order: first the SetParamValue error report, then the warning that today
    // is used for this run only. The row still holds the bad text.
    QVERIFY(shown[0].startsWith(QStringLiteral("處理程序: (SetParamValue)")));
    QCOMPARE(shown[1], notStored);
    QCOMPARE(app().LastMsg, notStored);
    QCOMPARE(app().store.OPDATE, QStringLiteral("2024/03/05"));
    QCOMPARE(app().store.OpDateYMD, QStringLiteral("20240305"));
    QCOMPARE(f.paramRow(QStringLiteral("OPDATE")), QStringLiteral("2024/2/30"));
    QVERIFY(f.errors().contains(QStringLiteral("處理程序: (SetParamValue)")));
}

void TestStoreParams::storedValues()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    const QList<std::pair<const char *, const char *>> params{
        {"OPDATE", "2024/03/01"}, {"StoreID", "B01"},       {"TakeOutPriceType", "4"},
        {"KPFontSize", "16pt"},   {"FreeDrinkSet", "12.5"}, {"VIPPointRate", "abc"},
        {"CheckLOITEM", "y"},     {"ICType", "ic"},         {"ReturnPassword", " pw "},
        {"InputCustCount", "y"},  {"CustCheckType", "HGO"}, {"LogoFile", "logo.bmp"},
        {"CalAmtMode", "2"}};
    // The values probe parsing. TakeOutPriceType 4 falls back to 1, 16pt reads as 16 and abc as 0.
    // y and ic are upper-cased for CheckLOITEM and ICType, while InputCustCount keeps y.
    // ReturnPassword is trimmed.
    for (const auto &[id, value] : params)
        QVERIFY(f.setParam(QString::fromLatin1(id), QString::fromLatin1(value)));
    // The help desk code is taken from this row's Remark, not its empty ParamValue, and cut to
    // four characters: ABCDEFG gives ABCD.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, Remark) "
                                  "VALUES ('.HelpDesk0800', '', 'ABCDEFG')")));
    // A POSID already in the settings store wins over the WS01 default.
    f.setSetting(QStringLiteral("MZ7"), QStringLiteral("SYS"), QStringLiteral("POSID"),
                 QStringLiteral("WS07"));

    const quint64 before = db::statementsRun();
    fdMZ7_InitMZ7();
    // The parameters in one statement, the help desk code, the pay type and
    // the four of the schema upgrade: a parameter read on its own adds one.
    QCOMPARE(db::statementsRun() - before, quint64(7));
    const StoreParams &p = app().store;
    QVERIFY(f.platform.boxes.isEmpty());
    QCOMPARE(p.OPDATE, QStringLiteral("2024/03/01"));
    QCOMPARE(p.StoreID, QStringLiteral("B01"));
    QCOMPARE(p.TakeOutPriceType, QStringLiteral("1"));
    QCOMPARE(p.KPFontSize, 16.0);
    QCOMPARE(p.FreeDrinkSet, 12.5);
    QCOMPARE(p.VIPPointRate, 0.0);
    QCOMPARE(p.CheckLOITEM, QStringLiteral("Y"));
    QCOMPARE(p.ICType, QStringLiteral("IC"));
    QCOMPARE(p.ReturnPassword, QStringLiteral("pw"));
    QCOMPARE(p.InputCustCount, QStringLiteral("y"));
    QCOMPARE(p.CalAmtMode, QStringLiteral("2"));
    QCOMPARE(p.DeductCaption, QStringLiteral("點數抵扣"));
    QCOMPARE(p.HelpDeskCode, QStringLiteral("ABCD"));
    QCOMPARE(p.POSID, QStringLiteral("WS07"));
    const QString sep = QDir::separator();
    // A bare LogoFile parameter is resolved to the DAT folder beside the program folder, joined
    // with the native separator.
    QCOMPARE(app().LogoFile, platform::programFolder() + sep + QStringLiteral("..") + sep +
                                 QStringLiteral("DAT") + sep + QStringLiteral("logo.bmp"));
}

void TestStoreParams::noticesDoNotStop()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    // A valid OPDATE keeps the date warning out, leaving only the pay-type and UseNatecCard
    // notices.
    QVERIFY(f.setParam(QStringLiteral("OPDATE"), QStringLiteral("2024/03/05")));
    QVERIFY(f.setParam(QStringLiteral("UseNatecCard"), QStringLiteral("flm")));
    QVERIFY(f.setParam(QStringLiteral("CustCheckType"), QStringLiteral("5")));
    QVERIFY(f.setParam(QStringLiteral("BakPath"), QStringLiteral("/backup")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) "
                                  "VALUES ('PayType', '5', '悠遊卡')")));

    fdMZ7_InitMZ7();
    const QList<Shown> expected{
        {QStringLiteral("悠遊卡付款別設定錯誤!\n需設為1/2/3/4(主要付款別)"), QString()},
        {QStringLiteral("UseNatecCard參數已不再支援!"), QString()}};
    // Both arrive as untitled notice dialogs in this order and raise no box. Later values such as
    // BakPath are still read, and LastMsg holds the last notice.
    QCOMPARE(notices(f.platform), expected);
    QCOMPARE(app().LastMsg, expected.last().text);
    QVERIFY(f.platform.boxes.isEmpty());
    // With CustCheckType 5 the deduct caption differs from the one storedValues gets for HGO.
    QCOMPARE(app().store.DeductCaption, QStringLiteral("Ｖ卡抵扣"));
    QCOMPARE(app().store.BakPath, QStringLiteral("/backup"));
}

void TestStoreParams::eInvoice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("invE");         // settings store MZ7/SYS/InvE
    QTest::addColumn<QString>("invPrintType"); // settings store MZ7/IP/InvPrintType
    QTest::addColumn<QString>("useInvE");      // parameter row, "-" for none
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("useInvEAfter"); // field and parameter row
    QTest::addColumn<QString>("invELog");
    QTest::addColumn<bool>("folderNotice");

    // InvE y is upper-cased to Y and creates a UseInvE row of Y. InvE N gives no mode and no row,
    // and InvELog y reads as Y. An ML01 printer type gives mode ML, turns the stored n into Y and
    // raises the folder notice. InvELog stays empty whenever a mode is set.
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s: Y creates UseInvE", kind)
            << k << QStringLiteral("y") << QString() << QStringLiteral("-") << QStringLiteral("Y")
            << QStringLiteral("Y") << QString() << false;
        QTest::addRow("%s: N is no mode", kind)
            << k << QStringLiteral("N") << QString() << QStringLiteral("-") << QString()
            << QStringLiteral("<no row>") << QStringLiteral("Y") << false;
        QTest::addRow("%s: ML01 printer", kind)
            << k << QString() << QStringLiteral("ML01") << QStringLiteral("n")
            << QStringLiteral("ML") << QStringLiteral("Y") << QString() << true;
    }
}

void TestStoreParams::eInvoice()
{
    QFETCH(QString, kind);
    QFETCH(QString, invE);
    QFETCH(QString, invPrintType);
    QFETCH(QString, useInvE);
    QFETCH(QString, mode);
    QFETCH(QString, useInvEAfter);
    QFETCH(QString, invELog);
    QFETCH(bool, folderNotice);

    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(f.setParam(QStringLiteral("OPDATE"), QStringLiteral("2024/03/05")));
    QVERIFY(f.setParam(QStringLiteral("InvELog"), QStringLiteral("y")));
    // "-" means the UseInvE row is not created at all.
    if (useInvE != QLatin1String("-"))
        QVERIFY(f.setParam(QStringLiteral("UseInvE"), useInvE));
    f.setSetting(QStringLiteral("MZ7"), QStringLiteral("SYS"), QStringLiteral("InvE"), invE);
    f.setSetting(QStringLiteral("MZ7"), QStringLiteral("IP"), QStringLiteral("InvPrintType"),
                 invPrintType);

    fdMZ7_InitMZ7();
    const StoreParams &p = app().store;
    QCOMPARE(p.InvE, mode);
    QCOMPARE(f.paramRow(QStringLiteral("UseInvE")), useInvEAfter);
    QCOMPARE(p.UseInvE, useInvEAfter == QLatin1String("<no row>") ? QString() : useInvEAfter);
    QCOMPARE(p.InvELog, invELog);
    // The folder is the same fixed path in every case, whatever the mode.
    QCOMPARE(p.InvEFolder, QStringLiteral("C:\\551inv\\green_inv_tran\\InvoiceData\\Receiver"));
    QList<Shown> expected;
    if (folderNotice)
        expected.append(
            {QStringLiteral("盟立電子發票資料夾") + p.InvEFolder + QStringLiteral("找不到!"),
             QStringLiteral("訊息視窗")});
    QCOMPARE(notices(f.platform), expected);
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestStoreParams::customerDisplay_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("device"); // COM3 has a device
    QTest::addColumn<QString>("typeAfter");
    QTest::addColumn<QString>("portAfter");
    QTest::addColumn<QString>("mode"); // of COM3's line afterwards
    QTest::addColumn<QString>("log");

    // The line's mode before the load. Finding it unchanged afterwards shows the load never
    // configured COM3.
    const QString untouched = QStringLiteral("38400,n,8,2");
    // LED8N sets 2400 baud and another type 9600, both 8,n,1, and blanks around type and port are
    // trimmed. SCREEN replaces the port with SCREEN and leaves the line alone. A port that can't
    // open is logged. A blank type or port clears both fields.
    QTest::newRow("LED8N on COM3")
        << QStringLiteral("LED8N") << QStringLiteral("COM3") << true << QStringLiteral("LED8N")
        << QStringLiteral("COM3") << QStringLiteral("2400,n,8,1") << QString();
    QTest::newRow("other type, blanks")
        << QStringLiteral(" VFD ") << QStringLiteral(" COM3 ") << true << QStringLiteral("VFD")
        << QStringLiteral("COM3") << QStringLiteral("9600,n,8,1") << QString();
    QTest::newRow("SCREEN") << QStringLiteral("SCREEN") << QStringLiteral("COM3") << true
                            << QStringLiteral("SCREEN") << QStringLiteral("SCREEN") << untouched
                            << QString();
    QTest::newRow("port cannot open")
        << QStringLiteral("LED8N") << QStringLiteral("COM3") << false << QStringLiteral("LED8N")
        << QStringLiteral("COM3") << untouched << QStringLiteral("CD連接埠:COM3無法開啟");
    QTest::newRow("no port") << QStringLiteral("LED8N") << QString() << true << QString()
                             << QString() << untouched << QString();
    QTest::newRow("no type") << QString() << QStringLiteral("COM3") << true << QString()
                             << QString() << untouched << QString();
}

void TestStoreParams::customerDisplay()
{
    QFETCH(QString, type);
    QFETCH(QString, port);
    QFETCH(bool, device);
    QFETCH(QString, typeAfter);
    QFETCH(QString, portAfter);
    QFETCH(QString, mode);
    QFETCH(QString, log);

    Fixture f(QStringLiteral("sqlite"));
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(f.setParam(QStringLiteral("OPDATE"), QStringLiteral("2024/03/05")));
    Pty pty;
    QVERIFY(pty.isValid());
    // Puts the line in the known mode the untouched rows expect, 38400,n,8,2, so any change by the
    // load shows.
    QVERIFY(pty.scramble());
    // COM3 maps to the pty only when device is true; otherwise opening the port fails.
    if (device)
        f.platform.portDevices.insert(QStringLiteral("COM3"), pty.path());
    f.setSetting(QStringLiteral("MZ7"), QStringLiteral("CD"), QStringLiteral("CDtype"), type);
    f.setSetting(QStringLiteral("MZ7"), QStringLiteral("CD"), QStringLiteral("CDport"), port);

    fdMZ7_InitMZ7();
    QCOMPARE(app().store.CDtype, typeAfter);
    QCOMPARE(app().store.CDport, portAfter);
    QCOMPARE(pty.mode(), mode);
    if (log.isEmpty())
        QCOMPARE(f.log(), QString());
    else
        QVERIFY2(f.log().endsWith(QStringLiteral(" => ") + log + QStringLiteral("\r\n")),
                 qPrintable(f.log()));
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestStoreParams::schemaUpgrade()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(f.setParam(QStringLiteral("OPDATE"), QStringLiteral("2024/03/05")));
    // Before the upgrade the column doesn't exist and the select fails, which value() reports as
    // <no row>. Afterwards the empty table counts 0.
    const QString hasColumn = QStringLiteral("SELECT count(oldvipno) FROM vippointi");
    QCOMPARE(f.value(hasColumn), QStringLiteral("<no row>"));

    fdMZ7_InitMZ7();
    QCOMPARE(f.value(hasColumn), QStringLiteral("0"));
    // On postgresql the load also leaves MATLIST.MatType with a maximum length of 20.
    if (kind == QLatin1String("postgresql")) {
        QCOMPARE(f.value(QStringLiteral(
                     "SELECT character_maximum_length FROM information_schema.columns "
                     "WHERE table_name = 'matlist' AND column_name = 'mattype'")),
                 QStringLiteral("20"));
    }

    // Later starts, and a database without the table, change nothing and say nothing.
    f.restart();
    fdMZ7_InitMZ7();
    QCOMPARE(f.value(hasColumn), QStringLiteral("0"));
    // With both tables dropped, the upgrade steps must skip them without a box or an error.
    QVERIFY(f.exec(QStringLiteral("DROP TABLE VIPPointI")));
    QVERIFY(f.exec(QStringLiteral("DROP TABLE MATLIST")));
    fdMZ7_InitMZ7();
    QVERIFY(f.platform.boxes.isEmpty());
    QCOMPARE(f.errors(), QString());
}

void TestStoreParams::failureEndsLoading()
{
    QFETCH(QString, kind);
    // No schemas are loaded, only the VIPPointI table created below without oldvipno, so a
    // statement in the load fails partway.
    Fixture f(kind, {});
    QVERIFY2(f.open(), qPrintable(f.openError()));
    QVERIFY(f.exec(QStringLiteral("CREATE TABLE VIPPointI (VIPNo VARCHAR(15))")));
    const QString mz7 = QStringLiteral("MZ7");
    const QString cd = QStringLiteral("CD");
    f.setSetting(mz7, cd, QStringLiteral("CDtype"), QStringLiteral("LED8N"));
    f.setSetting(mz7, cd, QStringLiteral("CDport"), QStringLiteral("COM3"));

    fdMZ7_InitMZ7();
    // The failure raises one exclamation box naming fdMZ7_InitMZ7, and loading stops. The customer
    // display is never opened, so nothing is logged, and the upgrade never adds oldvipno.
    QCOMPARE(f.platform.boxes.size(), 1);
    QVERIFY(f.platform.boxes[0].text.startsWith(QStringLiteral("處理程序: (fdMZ7_InitMZ7)")));
    QCOMPARE(f.platform.boxes[0].icon, platform::MsgIcon::Exclamation);
    const StoreParams &p = app().store;
    // Read before the failing statement, with their defaults...
    QCOMPARE(p.CheckLOITEM, QStringLiteral("N"));
    QCOMPARE(p.CalAmtMode, QStringLiteral("1"));
    // ...and nothing after it.
    QCOMPARE(p.CDtype, QString());
    QCOMPARE(p.OPDATE, QString());
    QCOMPARE(p.StoreID, QString());
    QCOMPARE(p.TakeOutPriceType, QString());
    QCOMPARE(f.log(), QString());
    QCOMPARE(f.value(QStringLiteral("SELECT count(oldvipno) FROM vippointi")),
             QStringLiteral("<no row>"));
}

// QTEST_MAIN builds the application object and runs each private slot once per data row.
QTEST_MAIN(TestStoreParams)
#include "tst_storeparams.moc"
