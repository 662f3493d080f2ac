/*
 * Data-driven Qt tests of the serial-port helpers: mapping port names to device paths, checking
 * whether a port can be opened, resetting a line's speed, and running shell commands with a wait.
 * ChkPortOpen, ResetComPort and ShellWait take no platform argument, so each test relies on the
 * ScriptedPlatform in scope being the one they reach. That platform records message boxes and
 * event-processing calls and holds the port-to-device table. Most tests map COM3 onto a
 * pseudo-terminal, so the code under test talks to a real tty. The pty's reported mode then shows
 * whether a reset reached the line, and the log file shows what a failure wrote.
 */
#include "base/appcontext.h"
#include "platform/desktopplatform.h"
#include "pty.h"
#include "scriptedplatform.h"
#include "startup/storeparams.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void portDevice_data();
    void portDevice();
    void chkPortOpen_data();
    void chkPortOpen();
    void resetComPort_data();
    void resetComPort();
    void shellWait_data();
    void shellWait();
    void shellWaitLetsEventsRun();
};

void TestSerialPort::portDevice_data()
{
    // COM numbers map one lower onto ttyS, so COM1 gives ttyS0 and COM10 gives ttyS9, and LPT
    // numbers map onto lp the same way. COM0, any text after the number, and names that are not
    // ports all give an empty string.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");
    QTest::newRow("first serial line") << QStringLiteral("COM1") << QStringLiteral("/dev/ttyS0");
    QTest::newRow("two digits") << QStringLiteral("COM10") << QStringLiteral("/dev/ttyS9");
    QTest::newRow("printer") << QStringLiteral("LPT2") << QStringLiteral("/dev/lp1");
    QTest::newRow("no port 0") << QStringLiteral("COM0") << QString();
    QTest::newRow("trailing text") << QStringLiteral("COM3 & x") << QString();
    QTest::newRow("not a port") << QStringLiteral("SCREEN") << QString();
}

void TestSerialPort::portDevice()
{
    QFETCH(QString, name);
    QFETCH(QString, device);
    // A default DesktopPlatform is used directly, so this mapping is checked without the scripted
    // device table.
    QCOMPARE(DesktopPlatform().portDevice(name), device);
}

void TestSerialPort::chkPortOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    // Names that are not ports count as open, the lower-case name still matches the COM3 mapping,
    // and unmapped COM or LPT names report false.
    QTest::newRow("not a port") << QStringLiteral("SCREEN") << true;
    QTest::newRow("device present") << QStringLiteral("COM3") << true;
    QTest::newRow("lower case") << QStringLiteral("com3") << true;
    QTest::newRow("no device") << QStringLiteral("COM4") << false;
    QTest::newRow("printer port, no device") << QStringLiteral("LPT1") << false;
}

void TestSerialPort::chkPortOpen()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    ScriptedPlatform platform;
    Pty pty;
    QVERIFY(pty.isValid());
    platform.portDevices.insert(QStringLiteral("COM3"), pty.path());
    QCOMPARE(ChkPortOpen(name), expected);
    // No row may raise a message box: a port that cannot be opened is reported only through the
    // return value.
    QVERIFY(platform.boxes.isEmpty());
}

void TestSerialPort::resetComPort_data()
{
    QTest::addColumn<QString>("port"); // "<pty>" for the pty's own path
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("mode"); // of the line afterwards
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("log");

    // untouched is the mode that scramble() leaves on the pty, so every failing row expects the
    // line still in that mode.
    const QString untouched = QStringLiteral("38400,n,8,2");
    const QString failed = QStringLiteral("(ResetComPort)重設通訊埠失敗:");
    const QString onlyCom = QStringLiteral("(ResetComPort)只能重設COM通訊埠");
    // A missing or non-numeric rate falls back to 9600, and every successful reset sets no parity,
    // 8 data bits and 1 stop bit.
    QTest::newRow("default rate") << QStringLiteral("COM3") << QVariant() << true
                                  << QStringLiteral("9600,n,8,1") << QString() << QString();
    QTest::newRow("2400") << QStringLiteral("COM3") << QVariant(2400) << true
                          << QStringLiteral("2400,n,8,1") << QString() << QString();
    QTest::newRow("rate not numeric")
        << QStringLiteral("COM3") << QVariant(QStringLiteral("fast")) << true
        << QStringLiteral("9600,n,8,1") << QString() << QString();
    QTest::newRow("device path") << QStringLiteral("<pty>") << QVariant(QStringLiteral("19200"))
                                 << true << QStringLiteral("19200,n,8,1") << QString() << QString();
    // The line does not accept 1234, so the call fails, logs the failure with the port name, and
    // shows no box.
    QTest::newRow("rate no line takes")
        << QStringLiteral("COM3") << QVariant(1234) << false << untouched << QString()
        << failed + QStringLiteral("COM3");
    QTest::newRow("no device") << QStringLiteral("COM4") << QVariant() << false << untouched
                               << QString() << failed + QStringLiteral("COM4");
    // Names that are neither COM ports nor device paths are refused with a box and no log line,
    // and so is a path containing .. even though it starts with /dev.
    QTest::newRow("printer port") << QStringLiteral("LPT1") << QVariant() << false << untouched
                                  << onlyCom << QString();
    QTest::newRow("path outside /dev") << QStringLiteral("/dev/../etc/passwd") << QVariant()
                                       << false << untouched << onlyCom << QString();
    // Command-like text after the port name is handled as an unknown port: the call fails and the
    // whole name is logged as given.
    QTest::newRow("command text") << QStringLiteral("COM3 & del *.*") << QVariant() << false
                                  << untouched << QString()
                                  << failed + QStringLiteral("COM3 & del *.*");
}

void TestSerialPort::resetComPort()
{
    QFETCH(QString, port);
    QFETCH(QVariant, rate);
    QFETCH(bool, expected);
    QFETCH(QString, mode);
    QFETCH(QString, box);
    QFETCH(QString, log);

    ScriptedPlatform platform;
    Pty pty;
    QVERIFY(pty.isValid());
    // The line is first put into a known non-default mode, so the later mode comparison proves
    // whether the reset took effect.
    QVERIFY(pty.scramble());
    platform.portDevices.insert(QStringLiteral("COM3"), pty.path());
    // The "<pty>" placeholder is replaced here because the pty's path is known only at run time.
    if (port == QLatin1String("<pty>"))
        port = pty.path();

    QCOMPARE(ResetComPort(port, rate), expected);
    QCOMPARE(pty.mode(), mode);
    if (box.isEmpty()) {
        QVERIFY(platform.boxes.isEmpty());
    } else {
        QCOMPARE(platform.boxes.size(), 1);
        QCOMPARE(platform.boxes[0].text, box);
        QCOMPARE(platform.boxes[0].icon, platform::MsgIcon::Exclamation);
        // A shown box must also leave its text in the application's LastMsg.
        QCOMPARE(app().LastMsg, box);
    }
    // Log entries end with " => ", the message and CRLF, so only the end of the file is compared.
    const QString written = ScriptedPlatform::readTextFile(app().LogFile);
    if (log.isEmpty())
        QVERIFY(written.isEmpty());
    else
        QVERIFY2(written.endsWith(QStringLiteral(" => ") + log + QStringLiteral("\r\n")),
                 qPrintable(written));
}

void TestSerialPort::shellWait_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("expected"); // -1: any non-zero code
    QTest::newRow("success") << QStringLiteral("true") << 0;
    QTest::newRow("exit code") << QStringLiteral("sh -c \"exit 7\"") << 7;
    // A command that cannot start and an empty command must both give a non-zero code, never 0.
    QTest::newRow("cannot start") << QStringLiteral("qv310-no-such-command /x") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestSerialPort::shellWait()
{
    QFETCH(QString, command);
    QFETCH(int, expected);
    ScriptedPlatform platform;
    const int code = ShellWait(command);
    if (expected == -1)
        QVERIFY(code != 0);
    else
        QCOMPARE(code, expected);
}

void TestSerialPort::shellWaitLetsEventsRun()
{
    ScriptedPlatform platform;
    // With 1 as the second argument, a half-second command must still return 0, and the platform's
    // event processing must have been called during the wait.
    QCOMPARE(ShellWait(QStringLiteral("sleep 0.5"), 1), 0);
    QVERIFY(platform.processEventsCalls > 0);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
