// The desktop menu's qv310: which suite it starts, what it says when there
// is none, the demo suite it offers, and the program taking its place.
#include "launcher.h"
#include "platform/settingsstore.h"
#include "platform/singleinstance.h"
#include "scriptedplatform.h"
#include "suitesetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program and catalog the build hands to these tests. makeSuite installs them into a suite,
// and launcher::prepare takes them as the installed copy it may build a demo suite from.
const launcher::Installed builtProgram{QStringLiteral(QV310_EXE), QStringLiteral(QV310_CATALOG)};

// Makes a suite with default options and, unless told not to, installs the built program into it.
// Thanks to the short-circuit, install runs only after create succeeds. The error goes to qWarning
// so that a failing QVERIFY(makeSuite(...)) still shows why.
bool makeSuite(const QString &folder, bool installProgram = true)
{
    QString error;
    suite::Options options;
    const bool ok = suite::create(folder, options, &error) &&
                    (!installProgram ||
                     suite::install(folder, builtProgram.program, builtProgram.catalog, &error));
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// The user the last hand-over wrote under SYS/ID/UserID. It is empty once that value has been
// cleared, as the program does when it takes the hand-over.
QString handedOverUser(SettingsStore &store)
{
    return store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"));
}

// A home of its own for each test: the default suite folder lies in it, and
// neither environment variable is set unless the test sets it.
struct Home
{
    // Members initialise in declaration order, so temp must stay first: data and defaultSuite are
    // built from its path. With temp at /tmp/x, defaultSuite is /tmp/x/data/qv310/suite.
    QTemporaryDir temp;
    QString data = temp.filePath(QStringLiteral("data"));
    QString defaultSuite = data + QStringLiteral("/qv310/suite");

    Home()
    {
        // The launcher's default suite folder follows XDG_DATA_HOME, which is how the tests can
        // expect it at defaultSuite.
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qunsetenv("QV310_SUITE");
        qunsetenv("QV310_USER");
    }
    ~Home()
    {
        // The body runs before temp is destroyed. It clears the variables so that the next row or
        // test sees none of this one's settings.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("QV310_SUITE");
        qunsetenv("QV310_USER");
    }
};

} // namespace

// Each private slot is a QtTest case. A slot ending in _data supplies the rows that its namesake
// fetches with QFETCH.
class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void noSuite_data();
    void noSuite();
    void demoSuiteOnYes();
    void whichSuite_data();
    void whichSuite();
    void suiteWithoutProgram();
    void programTakesThePlace();
};

void TestLauncher::noSuite_data()
{
    QTest::addColumn<QString>("named");      // QV310_SUITE, a folder under the home
    QTest::addColumn<QString>("remembered"); // a removed suite of the last hand-over
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<bool>("offered");

    // Nothing is named or remembered and a program is installed, so the box gives the generic
    // opening and offers the demo suite with Yes/No.
    QTest::newRow("first start") << QString() << QString() << true
                                 << QStringLiteral("尚未設定票券發行作業的套件資料夾。") << true;
    // With an empty Installed there is nothing to copy, so the box only informs, with an OK
    // button.
    QTest::newRow("no installed program to copy")
        << QString() << QString() << false << QStringLiteral("尚未設定票券發行作業的套件資料夾。")
        << false;
    // A folder named by QV310_SUITE that holds no suite gets a message naming it and no demo
    // offer, even with a program installed.
    QTest::newRow("named folder is no suite")
        << QStringLiteral("elsewhere") << QString() << true
        << QStringLiteral("「%1」不是由 qv310-suite 設定的套件資料夾") << false;
    // A remembered suite that has since been deleted is named in the message, but the demo suite
    // is still offered.
    QTest::newRow("remembered suite removed")
        << QString() << QStringLiteral("gone") << true
        << QStringLiteral("「%1」不是由 qv310-suite 設定的套件資料夾") << true;
}

// The person learns the commands that make a suite, and nothing starts
// unless the offered demo suite is taken.
void TestLauncher::noSuite()
{
    QFETCH(QString, named);
    QFETCH(QString, remembered);
    QFETCH(bool, installed);
    QFETCH(QString, opening);
    QFETCH(bool, offered);
    ScriptedPlatform platform;
    Home home;
    QString tried;
    // The named folder is created empty, so it exists yet holds no suite.
    if (!named.isEmpty()) {
        tried = home.temp.filePath(named);
        QDir().mkpath(tried);
        qputenv("QV310_SUITE", tried.toUtf8());
    }
    // Builds a real suite, hands ADMIN over so the store remembers its folder, then deletes it.
    // The launcher is left with a remembered folder that is gone.
    if (!remembered.isEmpty()) {
        tried = home.temp.filePath(remembered);
        QVERIFY(makeSuite(tried));
        QString error;
        QVERIFY2(suite::handover(tried, QStringLiteral("ADMIN"), platform.store(), &error),
                 qPrintable(error));
        QVERIFY(QDir(tried).removeRecursively());
    }
    // The scripted platform answers its message boxes from this list; No must leave everything
    // untouched.
    platform.answers = {platform::MsgAnswer::No};

    const QString program =
        launcher::prepare(platform.store(), installed ? builtProgram : launcher::Installed{});
    QCOMPARE(program, QString());
    QCOMPARE(platform.boxes.size(), 1);
    const ScriptedPlatform::Box &box = platform.boxes[0];
    // A %1 in the expected opening is filled with the folder that was tried, e.g. home/elsewhere
    // for the named row. Other openings are matched literally.
    QVERIFY2(box.text.startsWith(opening.contains(u'%') ? opening.arg(tried) : opening),
             qPrintable(box.text));
    // Whatever went wrong, the box spells out all three set-up commands, each aimed at the default
    // suite folder.
    for (const QString &command :
         {QStringLiteral("qv310-suite create "), QStringLiteral("qv310-suite install "),
          QStringLiteral("qv310-suite handover ")})
        QVERIFY2(box.text.contains(command + home.defaultSuite), qPrintable(box.text));
    QCOMPARE(box.buttons, offered ? platform::MsgButtons::YesNo : platform::MsgButtons::OK);
    QCOMPARE(box.text.endsWith(QStringLiteral("要現在建立示範套件並開啟嗎?")), offered);
    // After No, the default folder must not have been created.
    QVERIFY(!QFileInfo::exists(home.defaultSuite));
}

// Yes creates the demo suite from the installed program and hands ADMIN
// over; the next start finds it without asking.
void TestLauncher::demoSuiteOnYes()
{
    ScriptedPlatform platform;
    Home home;
    platform.answers = {platform::MsgAnswer::Yes};
    // The launcher returns the path of the suite's own program, <suite>/EXE/QV310, not the
    // installed one.
    const QString expected = home.defaultSuite + QStringLiteral("/EXE/QV310");

    QCOMPARE(launcher::prepare(platform.store(), builtProgram), expected);
    QCOMPARE(platform.boxes.size(), 1);
    QVERIFY(QFileInfo(expected).isExecutable());
    QVERIFY(QFileInfo::exists(home.defaultSuite + QStringLiteral("/EXE/ZEDOZ.MDB")));
    QCOMPARE(handedOverUser(platform.store()), QStringLiteral("ADMIN"));

    // The program takes the hand-over at its start; the next start gives it again.
    platform.store().saveSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                 QStringLiteral("UserID"), QString());
    QCOMPARE(launcher::prepare(platform.store(), builtProgram), expected);
    QCOMPARE(platform.boxes.size(), 1);
    QCOMPARE(handedOverUser(platform.store()), QStringLiteral("ADMIN"));
}

void TestLauncher::whichSuite_data()
{
    QTest::addColumn<bool>("named");      // QV310_SUITE names suite "named"
    QTest::addColumn<bool>("remembered"); // the last hand-over was to "last" as CLERK
    QTest::addColumn<bool>("atDefault");  // the default folder holds a suite
    QTest::addColumn<QString>("userVariable");
    QTest::addColumn<QString>("started"); // which suite's program
    QTest::addColumn<QString>("user");

    // The row order shows the precedence: QV310_SUITE over the remembered suite, and the
    // remembered suite over the default folder.
    QTest::newRow("named first") << true << true << true << QString() << QStringLiteral("named")
                                 << QStringLiteral("CLERK");
    QTest::newRow("then the last hand-over")
        << false << true << true << QString() << QStringLiteral("last") << QStringLiteral("CLERK");
    // A suite found only at the default folder is started as ADMIN.
    QTest::newRow("then the default folder")
        << false << false << true << QString() << QStringLiteral("default")
        << QStringLiteral("ADMIN");
    // QV310_USER overrides the remembered CLERK, and the remembered folder still wins over the
    // missing default suite.
    QTest::newRow("user from the environment") << false << true << false << QStringLiteral("GUEST")
                                               << QStringLiteral("last") << QStringLiteral("GUEST");
}

// The suite found first starts, and its user is handed over again.
void TestLauncher::whichSuite()
{
    QFETCH(bool, named);
    QFETCH(bool, remembered);
    QFETCH(bool, atDefault);
    QFETCH(QString, userVariable);
    QFETCH(QString, started);
    QFETCH(QString, user);
    ScriptedPlatform platform;
    Home home;
    // Maps each row label to its folder, so the started column picks the expected program path.
    const QMap<QString, QString> folders{
        {QStringLiteral("named"), home.temp.filePath(QStringLiteral("named"))},
        {QStringLiteral("last"), home.temp.filePath(QStringLiteral("last"))},
        {QStringLiteral("default"), home.defaultSuite}};
    if (named) {
        QVERIFY(makeSuite(folders[QStringLiteral("named")]));
        qputenv("QV310_SUITE", folders[QStringLiteral("named")].toUtf8());
    }
    if (remembered) {
        QVERIFY(makeSuite(folders[QStringLiteral("last")]));
        QString error;
        QVERIFY2(suite::handover(folders[QStringLiteral("last")], QStringLiteral("CLERK"),
                                 platform.store(), &error),
                 qPrintable(error));
        // Cleared as the program would, so the user checked below must come from the launcher's
        // own hand-over.
        platform.store().saveSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                     QStringLiteral("UserID"), QString());
    }
    if (atDefault)
        QVERIFY(makeSuite(home.defaultSuite));
    if (!userVariable.isEmpty())
        qputenv("QV310_USER", userVariable.toUtf8());

    // A suite was found, so no box is shown. The user is handed over, and desktopChoice records
    // the started folder in absolute form.
    QCOMPARE(launcher::prepare(platform.store(), builtProgram),
             folders[started] + QStringLiteral("/EXE/QV310"));
    QCOMPARE(platform.boxes.size(), 0);
    QCOMPARE(handedOverUser(platform.store()), user);
    QCOMPARE(suite::desktopChoice(platform.store()).folder,
             QFileInfo(folders[started]).absoluteFilePath());
}

void TestLauncher::suiteWithoutProgram()
{
    ScriptedPlatform platform;
    Home home;
    // false makes a suite with no program installed in it.
    QVERIFY(makeSuite(home.defaultSuite, false));

    // The launcher refuses, showing one exclamation box that gives the install command, and hands
    // no user over.
    QCOMPARE(launcher::prepare(platform.store(), builtProgram), QString());
    QCOMPARE(platform.boxes.size(), 1);
    QCOMPARE(platform.boxes[0].icon, platform::MsgIcon::Exclamation);
    QVERIFY2(
        platform.boxes[0].text.contains(QStringLiteral("qv310-suite install ") + home.defaultSuite),
        qPrintable(platform.boxes[0].text));
    QCOMPARE(handedOverUser(platform.store()), QString());
}

// The real command: the suite's program replaces it, so the program's end
// is the command's end.
void TestLauncher::programTakesThePlace()
{
    ScriptedPlatform platform;
    Home home;
    QVERIFY(makeSuite(home.defaultSuite));
    // The launcher's settings go under this folder so that the store can be read afterwards. The
    // offscreen platform lets the started program run without a display.
    const QString config = home.temp.filePath(QStringLiteral("config"));
    const QString program = home.defaultSuite + QStringLiteral("/EXE/QV310");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess command;
    command.setProcessEnvironment(env);
    command.start(QStringLiteral(QV310_LAUNCHER), {});
    QVERIFY(command.waitForStarted());
    // The program creates its single-instance lock once running. Waiting for it, up to 30 s, shows
    // the program is up.
    const QString lock = platform::instanceLockPath(program);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 30000);
    // The launcher's own pid now runs the suite's program (/proc/<pid>/exe points at it), so the
    // program replaced the launcher rather than being started as a child.
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(command.processId())).symLinkTarget(),
             QFileInfo(program).canonicalFilePath());
    // The terminated program must end normally with 0, and that end is reported as the launcher's
    // exit.
    command.terminate();
    QVERIFY(command.waitForFinished(30000));
    QCOMPARE(command.exitStatus(), QProcess::NormalExit);
    QCOMPARE(command.exitCode(), 0);
    // The desktop choice written in the configured area holds ADMIN, the user of a suite at the
    // default folder.
    FileSettingsStore store(config + QStringLiteral("/ZAROVUZ/ProgramSettings"));
    QCOMPARE(suite::desktopChoice(store).user, QStringLiteral("ADMIN"));
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
