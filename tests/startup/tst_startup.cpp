/*
 * Tests how the program starts and ends, partly by running the installed executable as a child
 * process and partly by calling Main and EndMain in this process against a ScriptedPlatform.
 * makeSuite creates a suite folder, installs the executable and catalog, and hands a user over
 * into a settings store. InstalledSuite adds a temporary config folder and an offscreen
 * environment for the child process. The process tests wait for the single-instance lock file as
 * the sign the program is up, end it with terminate, and then check the exit status, exit code and
 * that the lock is gone. The in-process tests check boxes, app() state, fonts and the emptied
 * hand-over entries.
 */
#include "base/appcontext.h"
#include "dialogs/dialogutil.h"
#include "platform/dbconnection.h"
#include "platform/settingsstore.h"
#include "platform/singleinstance.h"
#include "scriptedplatform.h"
#include "startup/startsequence.h"
#include "suitesetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

namespace {

// A suite folder with the program installed and a demo user handed over into
// the given settings store.
bool makeSuite(const QString &folder, SettingsStore &store,
               const QString &user = QStringLiteral("ADMIN"))
{
    QString error;
    suite::Options options;
    // The three steps run in order and stop at the first one that fails; its error text is printed
    // and the function returns false.
    if (!suite::create(folder, options, &error) ||
        !suite::install(folder, QStringLiteral(QV310_EXE), QStringLiteral(QV310_CATALOG), &error) ||
        !suite::handover(folder, user, store, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

// Same keys and order as the hand-over writes them, so an all-empty list means the program took
// all three.
QStringList handOverLeft(SettingsStore &store)
{
    QStringList values;
    for (const char *key : {"UserID", "GrpID", "DAVERICNTSTR"})
        values << store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                   QString::fromLatin1(key));
    return values;
}

// Where a test runs the real program: a suite folder, a settings store of its
// own, and the environment that starts the program offscreen on them.
struct InstalledSuite
{
    // Declared first because members are built in declaration order and the paths below are taken
    // from it.
    QTemporaryDir temp;
    QString folder = temp.filePath(QStringLiteral("suite"));
    QString config = temp.filePath(QStringLiteral("config"));
    QString exe = folder + QStringLiteral("/EXE/QV310");
    // The store lies under config, the folder set as XDG_CONFIG_HOME below, so the child process
    // is started with the same settings the test wrote.
    FileSettingsStore store{config + QStringLiteral("/ZAROVUZ/ProgramSettings")};
    // Starts from the system environment so the child keeps everything else it needs.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    InstalledSuite()
    {
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // Offscreen lets the program create its windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // The environment is passed in so a test can start a second process with a changed copy.
    void start(QProcess &process, const QProcessEnvironment &environment)
    {
        process.setProcessEnvironment(environment);
        process.start(exe, {});
    }

    QString actionLog() const
    {
        // The log where a cancelled second start records why it ended.
        return ScriptedPlatform::readTextFile(folder + QStringLiteral("/LOG/QV310.LOG"));
    }
};

// A runtime folder for one more user, as the session would give it.
QString otherRuntimeFolder(const QTemporaryDir &temp)
{
    const QString folder = temp.filePath(QStringLiteral("runtime-other"));
    QDir().mkpath(folder);
    // Owner-only access, the permission a user's runtime folder is expected to have; Qt may reject
    // or warn about a runtime folder without it.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceEndsSilently();
    void otherUserDoesNotBlock();
    void exitCodes_data();
    void exitCodes();
    void exitQuestion();
    void programFont();
    void startsWithoutSettingsFile();
    void startsWithoutCatalog();
    void refused_data();
    void refused();
};

void TestStartup::secondInstanceEndsSilently()
{
    InstalledSuite installed;
    QVERIFY(makeSuite(installed.folder, installed.store));
    const QString lock = platform::instanceLockPath(installed.exe);
    // The lock lives in the user's runtime location, which is why another user's start is not
    // blocked by it.
    QCOMPARE(QFileInfo(lock).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));

    QProcess first;
    installed.start(first, installed.env);
    QVERIFY(first.waitForStarted());
    // The lock file is the sign that the first instance holds the program, so the second start
    // below is sure to meet it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 30000);
    QCOMPARE(first.state(), QProcess::Running);

    QProcess second;
    installed.start(second, installed.env);
    // The second instance ends on its own, with exit code 0 and nothing written to either output.
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
    // Nothing shown, but the log says why.
    QVERIFY2(installed.actionLog().contains(
                 QStringLiteral("程式已在執行中 (PID %1), 本次啟動取消").arg(first.processId())),
             qPrintable(installed.actionLog()));

    // A short wait shows that the cancelled start did not take the first instance down with it.
    QTest::qWait(300);
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(first.exitCode(), 0);
    // A terminated instance removes its lock.
    QVERIFY(!QFile::exists(lock));
}

void TestStartup::otherUserDoesNotBlock()
{
    // Each user's lock lives in that user's own runtime folder; the other user
    // has settings of their own too, where the menu program hands over.
    InstalledSuite installed;
    QVERIFY(makeSuite(installed.folder, installed.store));
    // A copy of the environment, changed only in the runtime and config folders.
    QProcessEnvironment other = installed.env;
    const QString otherRuntime = otherRuntimeFolder(installed.temp);
    const QString otherConfig = installed.temp.filePath(QStringLiteral("config-other"));
    other.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime);
    other.insert(QStringLiteral("XDG_CONFIG_HOME"), otherConfig);
    FileSettingsStore otherStore(otherConfig + QStringLiteral("/ZAROVUZ/ProgramSettings"));
    QString error;
    // CLERK is handed over into the other store so the second program has a user of its own.
    QVERIFY(suite::handover(installed.folder, QStringLiteral("CLERK"), otherStore, &error));
    const QString lock = platform::instanceLockPath(installed.exe);
    // The other user's lock has the same file name but lives in the other runtime folder.
    const QString otherLock = QDir(otherRuntime).filePath(QFileInfo(lock).fileName());

    QProcess first;
    installed.start(first, installed.env);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 30000);
    QProcess second;
    installed.start(second, other);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(otherLock), 30000);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(second.state(), QProcess::Running);

    for (QProcess *p : {&first, &second}) {
        p->terminate();
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(otherLock));
}

void TestStartup::exitCodes_data()
{
    QTest::addColumn<QString>("user"); // empty: nobody handed over
    QTest::addColumn<bool>("removeMainDatabase");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("normal close") << QStringLiteral("ADMIN") << false << 0;
    // GUEST has no run right, so the start is refused.
    QTest::newRow("no run right") << QStringLiteral("GUEST") << false << 1;
    QTest::newRow("no hand-over") << QString() << false << 1;
    // Removing MAIN.DB leaves the start without its main database.
    QTest::newRow("main database missing") << QStringLiteral("ADMIN") << true << 1;
}

// The real program, ended the way the session ends it (SIGTERM): a running
// screen closes with 0, a refused start with its own code once its box is
// answered; never a crash, and no lock is left behind.
void TestStartup::exitCodes()
{
    QFETCH(QString, user);
    QFETCH(bool, removeMainDatabase);
    QFETCH(int, exitCode);
    InstalledSuite installed;
    QString error;
    QVERIFY(suite::create(installed.folder, {}, &error));
    QVERIFY(suite::install(installed.folder, QStringLiteral(QV310_EXE),
                           QStringLiteral(QV310_CATALOG), &error));
    if (!user.isEmpty())
        QVERIFY(suite::handover(installed.folder, user, installed.store, &error));
    if (removeMainDatabase)
        QVERIFY(QFile::remove(installed.folder + QStringLiteral("/DAT/MAIN.DB")));
    const QString lock = platform::instanceLockPath(installed.exe);

    QProcess program;
    installed.start(program, installed.env);
    QVERIFY(program.waitForStarted());
    // A refused start also takes the lock and waits in its box until terminate ends it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 30000);
    program.terminate();
    QVERIFY(program.waitForFinished(30000));
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // This text would come from Qt's warning that a database connection was removed while still in
    // use, which shows an untidy shutdown.
    QVERIFY2(!errors.contains("still in use"), errors.constData());
    QVERIFY(!QFile::exists(lock));
}

void TestStartup::exitQuestion()
{
    ScriptedPlatform platform;
    QVERIFY(makeSuite(platform.tempPath(), platform.store()));
    QVERIFY(Main());
    QWidget *form = app().MainForm;
    QVERIFY(form->isVisible());
    const QString lock = platform::instanceLockPath(platform.exePath);
    QVERIFY(QFile::exists(lock));

    // "No" keeps the screen open, closing the window or pressing the button.
    platform.answers = {platform::MsgAnswer::No};
    // close returns false when the close event is ignored, so the "No" answer keeps the form.
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QVERIFY(!platform.ended);
    QCOMPARE(platform.boxes.size(), 1);
    QCOMPARE(platform.boxes[0].text, QStringLiteral("確定要離開嗎?"));
    QCOMPARE(platform.boxes[0].icon, platform::MsgIcon::Information);
    QCOMPARE(platform.boxes[0].buttons, platform::MsgButtons::YesNo);

    platform.answers = {platform::MsgAnswer::Yes};
    // The exit button asks the same question, which is why there are now two boxes; "Yes" ends
    // with code 0 but leaves the form for EndMain.
    form->findChild<QPushButton *>(QStringLiteral("cmdExit"))->click();
    QCOMPARE(platform.boxes.size(), 2);
    QVERIFY(platform.ended);
    QCOMPARE(platform.exitCode, 0);

    // The way out: screen, connections and lock go before the application.
    QVERIFY(!QSqlDatabase::connectionNames().isEmpty());
    // A QPointer becomes null when its widget is deleted, which shows EndMain destroys the screen.
    QPointer<QWidget> screen = form;
    EndMain();
    QVERIFY(screen.isNull());
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    QVERIFY(!QFile::exists(lock));
}

void TestStartup::programFont()
{
    ScriptedPlatform platform;
    QVERIFY(makeSuite(platform.tempPath(), platform.store()));
    QVERIFY(Main());
    QCOMPARE(QApplication::font().families(), dialogs::programFamilies());

    // A message box draws its text in the Ming face: Traditional-Chinese
    // shapes, never the Japanese ones of Qt's own fallback.
    QMessageBox box;
    const QString text = QStringLiteral("營業日期設定錯誤");
    box.setText(text);
    // QFontInfo reports the family actually resolved, not the one requested.
    QCOMPARE(QFontInfo(box.font()).family(), QStringLiteral("AR PL UMing TW"));
    // Laying out one line produces glyph runs; each run names the font really used, so a fallback
    // face would be caught.
    QTextLayout layout(text, box.font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun &run : runs)
        QCOMPARE(run.rawFont().familyName(), QStringLiteral("AR PL UMing TW"));

    // The faces the screens name map to their look-alikes.
    QCOMPARE(QFontInfo(dialogs::designFont(QStringLiteral("新細明體"), 12)).family(),
             QStringLiteral("AR PL UMing TW"));
    QCOMPARE(QFontInfo(dialogs::designFont(QStringLiteral("標楷體"), 12)).family(),
             QStringLiteral("AR PL UKai TW"));
    // Main leaves the form alive, so the test deletes it itself.
    delete app().MainForm;
}

void TestStartup::startsWithoutSettingsFile()
{
    ScriptedPlatform platform;
    const QString suiteFolder = platform.tempPath();
    QVERIFY(makeSuite(suiteFolder, platform.store()));
    // Without ZAROVUZ.INI the start falls back to defaults: a YYYY/MM/DD calendar, / as separator
    // and SQLITE as the database kind.
    QVERIFY(QFile::remove(suiteFolder + QStringLiteral("/DAT/ZAROVUZ.INI")));

    QVERIFY(Main());
    QVERIFY(!platform.ended);
    // On failure, the message shows the text of the first box.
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
    // The head label shows the date in the default YYYY/MM/DD form.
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
    // A missing catalog is not fatal: Main still succeeds and only reports the message database
    // error in one box.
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
    // Appended to the last box of a refused start.
    const QString stop = QStringLiteral("\r\n程式停止執行!");
    QTest::newRow("no run right") << QStringLiteral("GUEST") << QString()
                                  << QStringList{QStringLiteral("您沒有執行本程式的權限!") + stop};
    const QString missing = QStringLiteral("Driver={SQLite3};Database=/nonexistent/MENU.DB;");
    const QString unreachable = QStringLiteral("無法連線到權限資料庫!\r\n") + missing;
    // An unreachable menu database shows its box twice, the second time with the stop line added.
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
    // Overwrites the connection string that makeSuite handed over.
    if (!menu.isEmpty())
        platform.store().saveSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                     QStringLiteral("DAVERICNTSTR"), menu);

    QVERIFY(!Main());
    QVERIFY(platform.ended);
    // A refused start ends with a nonzero code, unlike the 0 of a normal close.
    QVERIFY(platform.exitCode != 0);
    QStringList shown;
    for (const ScriptedPlatform::Box &box : platform.boxes) {
        QCOMPARE(box.icon, platform::MsgIcon::Critical);
        QCOMPARE(box.title, QStringLiteral("票券發行作業"));
        shown << box.text;
    }
    QCOMPARE(shown, boxes);
    QVERIFY(app().MainForm);
    // The form is created but never shown when the start is refused.
    QVERIFY(!app().MainForm->isVisible());
    QCOMPARE(handOverLeft(platform.store()), QStringList(3, QString()));
    delete app().MainForm;
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
