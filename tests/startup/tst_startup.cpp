#include "base/appcontext.h"
#include "platform/dbconnection.h"
#include "platform/settingsstore.h"
#include "platform/singleinstance.h"
#include "scriptedplatform.h"
#include "startup/startsequence.h"
#include "suitesetup.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// A suite folder with the program installed and a demo user handed over into
// the given settings store.
bool makeSuite(const QString &folder, SettingsStore &store,
               const QString &user = QStringLiteral("ADMIN"))
{
    QString error;
    suite::Options options;
    if (!suite::create(folder, options, &error) ||
        !suite::install(folder, QStringLiteral(QV310_EXE), QStringLiteral(QV310_CATALOG), &error) ||
        !suite::handover(folder, user, store, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

QStringList handOverLeft(SettingsStore &store)
{
    QStringList values;
    for (const char *key : {"UserID", "GrpID", "DAVERICNTSTR"})
        values << store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                   QString::fromLatin1(key));
    return values;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceEndsSilently();
    void startsWithoutSettingsFile();
    void startsWithoutCatalog();
    void refused_data();
    void refused();
};

void TestStartup::secondInstanceEndsSilently()
{
    QTemporaryDir temp;
    const QString suiteFolder = temp.filePath(QStringLiteral("suite"));
    const QString config = temp.filePath(QStringLiteral("config"));
    FileSettingsStore store(config + QStringLiteral("/ZAROVUZ/ProgramSettings"));
    QVERIFY(makeSuite(suiteFolder, store));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString exe = suiteFolder + QStringLiteral("/EXE/QV310");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(platform::instanceLockPath(exe)), 30000);
    QCOMPARE(first.state(), QProcess::Running);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());

    QTest::qWait(300);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

void TestStartup::startsWithoutSettingsFile()
{
    ScriptedPlatform platform;
    const QString suiteFolder = platform.tempPath();
    QVERIFY(makeSuite(suiteFolder, platform.store()));
    QVERIFY(QFile::remove(suiteFolder + QStringLiteral("/DAT/ZAROVUZ.INI")));

    QVERIFY(Main());
    QVERIFY(!platform.ended);
    QVERIFY2(platform.boxes.isEmpty(),
             platform.boxes.isEmpty() ? "" : qPrintable(platform.boxes[0].text));
    QCOMPARE(app().Calendar, QStringLiteral("YYYY/MM/DD"));
    QCOMPARE(app().DateSep, QStringLiteral("/"));
    QCOMPARE(app().DatabaseKind, QStringLiteral("SQLITE"));
    QVERIFY(app().MainForm);
    QCOMPARE(app().MainForm->objectName(), QStringLiteral("fmQV310"));
    auto *title = app().MainForm->findChild<QLabel *>(QStringLiteral("lblHead_1"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("票券發行作業"));
    auto *today = app().MainForm->findChild<QLabel *>(QStringLiteral("lblHead_2"));
    QCOMPARE(today->text(), QStringLiteral("2024/03/05"));
    QCOMPARE(app().UserID, QStringLiteral("ADMIN"));
    QCOMPARE(handOverLeft(platform.store()), QStringList(3, QString()));
    delete app().MainForm;
}

void TestStartup::startsWithoutCatalog()
{
    ScriptedPlatform platform;
    const QString suiteFolder = platform.tempPath();
    QVERIFY(makeSuite(suiteFolder, platform.store()));
    QVERIFY(QFile::remove(suiteFolder + QStringLiteral("/EXE/ZEDOZ.MDB")));

    QVERIFY(Main());
    QCOMPARE(platform.boxes.size(), 1);
    QVERIFY(platform.boxes[0].text.startsWith(QStringLiteral("Error Open MSGDB:")));
    QVERIFY(app().MainConnection);
    QVERIFY(app().MainForm);
    delete app().MainForm;
}

void TestStartup::refused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("menu"); // replaces the handed-over menu database when set
    QTest::addColumn<QStringList>("boxes");
    const QString stop = QStringLiteral("\r\n程式停止執行!");
    QTest::newRow("no run right") << QStringLiteral("GUEST") << QString()
                                  << QStringList{QStringLiteral("您沒有執行本程式的權限!") + stop};
    const QString missing = QStringLiteral("Driver={SQLite3};Database=/nonexistent/MENU.DB;");
    const QString unreachable = QStringLiteral("無法連線到權限資料庫!\r\n") + missing;
    QTest::newRow("menu database unreachable")
        << QStringLiteral("ADMIN") << missing << QStringList{unreachable, unreachable + stop};
}

void TestStartup::refused()
{
    QFETCH(QString, user);
    QFETCH(QString, menu);
    QFETCH(QStringList, boxes);
    ScriptedPlatform platform;
    QVERIFY(makeSuite(platform.tempPath(), platform.store(), user));
    if (!menu.isEmpty())
        platform.store().saveSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                     QStringLiteral("DAVERICNTSTR"), menu);

    QVERIFY(!Main());
    QVERIFY(platform.ended);
    QVERIFY(platform.exitCode != 0);
    QStringList shown;
    for (const ScriptedPlatform::Box &box : platform.boxes) {
        QCOMPARE(box.icon, platform::MsgIcon::Critical);
        QCOMPARE(box.title, QStringLiteral("票券發行作業"));
        shown << box.text;
    }
    QCOMPARE(shown, boxes);
    QVERIFY(app().MainForm);
    QVERIFY(!app().MainForm->isVisible());
    QCOMPARE(handOverLeft(platform.store()), QStringList(3, QString()));
    delete app().MainForm;
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
