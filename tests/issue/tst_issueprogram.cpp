// Starts the built program on a demo suite in a virtual X display, drives it
// with key strokes as a user would, reads what it shows through its
// accessibility tree, and checks how it ends.
#include "platform/settingsstore.h"
#include "suitesetup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// One accessible object as the helper script reports it: the script prints one line per object
// with role, name and text separated by tabs, and tree() turns each such line into a Node.
struct Node
{
    QString role, name, text;
};

// A virtual display with a session bus and the accessibility bus on it,
// stopped again at the end.
class Desktop
{
public:
    // Empty when every tool was found and every process started. Otherwise it holds the first
    // failure, because the constructor returns at that point and starts nothing after it.
    QString error;

    // The order is needed: Xvfb gives the display and dbus-daemon gives the bus address, and
    // environment() hands both to the accessibility launcher. A failed check or start leaves the
    // later processes unstarted, and the destructor skips them.
    Desktop()
    {
        const QStringList needed{QStringLiteral("Xvfb"), QStringLiteral("xdotool"),
                                 QStringLiteral("dbus-daemon")};
        for (const QString &tool : needed) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                error = tool + QStringLiteral(" is missing (packages xvfb, xdotool, dbus)");
                return;
            }
        }
        if (!QFileInfo::exists(launcher())) {
            error = QStringLiteral("at-spi-bus-launcher is missing (package at-spi2-core)");
            return;
        }
        // With -displayfd 1, Xvfb picks a free display and writes its number on standard output.
        // startReading takes that first line, so "99" becomes ":99" in the next step. The screen
        // size here is what the test later expects of the program's window.
        if (!startReading(m_xvfb, QStringLiteral("Xvfb"),
                          {QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")},
                          QProcessEnvironment::systemEnvironment(), m_display))
            return;
        m_display.prepend(u':');
        // --nofork keeps the daemon a child of this QProcess so the destructor can stop it.
        // --print-address=1 writes the bus address on standard output, where startReading reads
        // it.
        if (!startReading(m_bus, QStringLiteral("dbus-daemon"),
                          {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")},
                          QProcessEnvironment::systemEnvironment(), m_busAddress))
            return;
        // environment() already carries the new display and bus address, so the launcher joins
        // this desktop rather than the caller's session. Only the process start is awaited, not
        // the bus being ready.
        m_atspi.setProcessEnvironment(environment());
        m_atspi.start(launcher(), {QStringLiteral("--launch-immediately")});
        if (!m_atspi.waitForStarted())
            error = QStringLiteral("at-spi-bus-launcher does not start");
    }

    ~Desktop()
    {
        // Stops the processes in reverse start order: launcher, bus, then X server. Each gets
        // terminate, then kill if it has not ended within 5 s, then a final wait so none is left
        // running.
        for (QProcess *p : {&m_atspi, &m_bus, &m_xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished();
            }
        }
    }

    // The environment of a program on this desktop: no offscreen platform,
    // accessibility on.
    QProcessEnvironment environment() const
    {
        // Removing QT_QPA_PLATFORM and WAYLAND_DISPLAY keeps an offscreen or Wayland setting of
        // the caller from reaching the program, so it draws on the DISPLAY set here.
        // QT_LINUX_ACCESSIBILITY_ALWAYS_ON makes Qt export its accessibility tree, which tree()
        // reads.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return env;
    }

    // Runs xdotool; its output, or nothing when it failed.
    std::optional<QString> xdotool(const QStringList &args, int timeoutMs = 30000) const
    {
        // Each call is a fresh process on this desktop. A timeout kills and reaps it. A timeout, a
        // crash and a non-zero exit all give an empty optional, so a search that finds nothing
        // reads the same as a failure; windowGone relies on that.
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The first window named exactly so, waiting for it to appear.
    QString waitForWindow(const QString &title) const
    {
        // The title is regex-escaped and anchored, so "fmQV310" matches only a window named
        // exactly that. --sync makes xdotool wait until such a window exists, bounded by the 30 s
        // timeout of xdotool(). When several ids come back, one per line, the first is used; an
        // empty string means none appeared.
        const auto ids =
            xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                     u'^' + QRegularExpression::escape(title) + u'$'});
        return ids ? ids->section(u'\n', 0, 0) : QString();
    }

    bool windowGone(const QString &title) const
    {
        // Polls every 100 ms for up to 20 s. Without --sync a search that matches nothing fails,
        // so the first empty result means the window has gone; qWait keeps events flowing between
        // polls.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (!xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                          u'^' + QRegularExpression::escape(title) + u'$'}))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    bool keys(const QString &window, const QStringList &strokes) const
    {
        // The window is focused first; --sync waits until it has focus, and no key is sent when
        // focusing fails. Strokes use xdotool key names such as "alt+q" and go 50 ms apart.
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}) &&
               xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                   QStringLiteral("50")} +
                       strokes);
    }

    // Runs the accessibility script named at build time for the given program and parses its
    // tab-separated output. A line that does not split into exactly three fields is dropped; this
    // includes the empty piece after the final newline and any text holding a tab. A timeout gives
    // an empty list, and an empty result prints the script's error output.
    QList<Node> tree(const QString &program) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV310_A11Y_SCRIPT), program});
        QList<Node> nodes;
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return nodes;
        }
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
        for (const QString &line : lines) {
            const QStringList parts = line.split(u'\t');
            if (parts.size() == 3)
                nodes.append({parts[0], parts[1], parts[2]});
        }
        if (nodes.isEmpty())
            qWarning("%s", p.readAllStandardError().constData());
        return nodes;
    }

private:
    static QString launcher() { return QStringLiteral("/usr/libexec/at-spi-bus-launcher"); }

    // Waits up to 20 s for one whole line, polling every 500 ms, and stops early if the process
    // ends. The trimmed first line goes to firstLine. An empty line counts as failure and is
    // reported together with the process's error output.
    bool startReading(QProcess &p, const QString &program, const QStringList &args,
                      const QProcessEnvironment &env, QString &firstLine)
    {
        p.setProcessEnvironment(env);
        p.start(program, args);
        QElapsedTimer timer;
        timer.start();
        while (!p.canReadLine() && timer.elapsed() < 20000 && p.state() != QProcess::NotRunning)
            p.waitForReadyRead(500);
        firstLine = QString::fromUtf8(p.readLine()).trimmed();
        if (firstLine.isEmpty())
            error = program + QStringLiteral(" did not start: ") +
                    QString::fromUtf8(p.readAllStandardError());
        return !firstLine.isEmpty();
    }

    QProcess m_xvfb, m_bus, m_atspi;
    QString m_display, m_busAddress;
};

// The texts of the objects with this role and name, in tree order.
QStringList textsOf(const QList<Node> &nodes, const QString &role, const QString &name)
{
    // Matches are kept in tree order, duplicates included, so a field shown twice yields two
    // entries; the test compares "總張數" as {"500", "1300"}.
    QStringList out;
    for (const Node &n : nodes) {
        if (n.role == role && n.name == name)
            out << n.text;
    }
    return out;
}

bool has(const QList<Node> &nodes, const QString &role, const QString &name)
{
    for (const Node &n : nodes) {
        if (n.role == role && n.name == name)
            return true;
    }
    return false;
}

} // namespace

class TestIssueProgram : public QObject
{
    Q_OBJECT

private slots:
    void queryAndExit();
};

// Builds and installs a demo suite in a temporary folder, starts the installed program on the
// virtual desktop, queries every batch, then leaves through the exit question and checks the exit
// code and the error log.
void TestIssueProgram::queryAndExit()
{
    Desktop desktop;
    QVERIFY2(desktop.error.isEmpty(), qPrintable(desktop.error));

    // The temporary folder and everything the suite writes into it are removed when the test ends.
    QTemporaryDir temp;
    const QString suiteFolder = temp.filePath(QStringLiteral("suite"));
    const QString config = temp.filePath(QStringLiteral("config"));
    const QString runtime = temp.filePath(QStringLiteral("runtime"));
    // The runtime folder is made owner-only (rwx for the owner) before it is handed to the program
    // as XDG_RUNTIME_DIR.
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The store writes under the same config folder that becomes the program's XDG_CONFIG_HOME
    // below, so the handover settings sit where the started program looks for its configuration.
    FileSettingsStore store(config + QStringLiteral("/ZAROVUZ/ProgramSettings"));
    QString error;
    suite::Options options;
    // Each suite step reports into error, and the check stops the test with that text when the
    // step fails.
    QVERIFY2(suite::create(suiteFolder, options, &error), qPrintable(error));
    QVERIFY2(suite::install(suiteFolder, QStringLiteral(QV310_EXE), QStringLiteral(QV310_CATALOG),
                            &error),
             qPrintable(error));
    QVERIFY2(suite::handover(suiteFolder, QStringLiteral("ADMIN"), store, &error),
             qPrintable(error));

    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(suiteFolder + QStringLiteral("/EXE/QV310"), {});
    QVERIFY(program.waitForStarted());
    // Kills the program on any early return from a failed check. It is declared after desktop, so
    // it runs before the Desktop destructor stops the X server and buses.
    auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });

    // The screen fills the display and starts with the application's id.
    const QString screen = desktop.waitForWindow(QStringLiteral("fmQV310"));
    QVERIFY2(!screen.isEmpty(), program.readAllStandardError().constData());
    // With --shell, xdotool prints lines such as WIDTH=1280 and HEIGHT=1024. They must equal the
    // Xvfb screen size given in the Desktop constructor.
    const QString geometry =
        desktop.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), screen})
            .value_or(QString());
    QVERIFY2(geometry.contains(QLatin1String("WIDTH=1280")) &&
                 geometry.contains(QLatin1String("HEIGHT=1024")),
             qPrintable(geometry));
    QList<Node> shown;
    // shown is assigned inside the condition, so the tree from the last successful try is the one
    // checked below. The read repeats until the label "MZ" appears or 20 s pass.
    QTRY_VERIFY_WITH_TIMEOUT(has(shown = desktop.tree(QStringLiteral("QV310")),
                                 QStringLiteral("label"), QStringLiteral("MZ")),
                             20000);
    QVERIFY(has(shown, QStringLiteral("label"), QStringLiteral("票券發行作業")));
    QVERIFY(has(shown, QStringLiteral("label"), QStringLiteral("ADMIN")));
    // Before any query the batch field exists once and is empty.
    QCOMPARE(textsOf(shown, QStringLiteral("text"), QStringLiteral("發行批次號")),
             QStringList{QString()});

    // Alt+Q opens the query screen; its store starts with the demo store.
    // Clearing it and confirming with Alt+Y lists every demo batch.
    QVERIFY(desktop.keys(screen, {QStringLiteral("alt+q")}));
    const QString query = desktop.waitForWindow(QStringLiteral("查詢條件輸入"));
    QVERIFY(!query.isEmpty());
    // Two Tabs reach the store field; ctrl+a and BackSpace clear it, and Alt+Y confirms the
    // dialog.
    QVERIFY(
        desktop.keys(query, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+a"),
                             QStringLiteral("BackSpace"), QStringLiteral("alt+y")}));
    QVERIFY(desktop.windowGone(QStringLiteral("查詢條件輸入")));

    // The totals appear only after the list loads, so the read repeats until "1300" shows before
    // the exact lists are compared.
    QTRY_VERIFY_WITH_TIMEOUT(textsOf(shown = desktop.tree(QStringLiteral("QV310")),
                                     QStringLiteral("text"), QStringLiteral("總張數"))
                                 .contains(QStringLiteral("1300")),
                             20000);
    // The list totals and the first batch on the data page.
    QCOMPARE(textsOf(shown, QStringLiteral("text"), QStringLiteral("總張數")),
             (QStringList{QStringLiteral("500"), QStringLiteral("1300")}));
    // Each count field is read twice, the batch's value first and the list total second. Stock is
    // count minus sold in both: 500 − 150 = 350 and 1300 − 170 = 1130.
    QCOMPARE(textsOf(shown, QStringLiteral("text"), QStringLiteral("售出張數")),
             (QStringList{QStringLiteral("150"), QStringLiteral("170")}));
    QCOMPARE(textsOf(shown, QStringLiteral("text"), QStringLiteral("回收張數")),
             (QStringList{QStringLiteral("45"), QStringLiteral("51")}));
    QCOMPARE(textsOf(shown, QStringLiteral("text"), QStringLiteral("庫存張數")),
             (QStringList{QStringLiteral("350"), QStringLiteral("1130")}));
    QCOMPARE(textsOf(shown, QStringLiteral("text"), QStringLiteral("發行批次號")),
             QStringList{QStringLiteral("20261201-001")});
    QVERIFY(has(shown, QStringLiteral("label"), QStringLiteral("瀏覽模式")));
    QVERIFY(has(shown, QStringLiteral("table column header"), QStringLiteral("批次號")));

    // Alt+Z asks before leaving; yes ends the program normally.
    QVERIFY(desktop.keys(screen, {QStringLiteral("alt+z")}));
    // The main window is named "fmQV310", so this exact-title search finds only the question box.
    const QString question = desktop.waitForWindow(QStringLiteral("票券發行作業"));
    QVERIFY(!question.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(has(desktop.tree(QStringLiteral("QV310")), QStringLiteral("label"),
                                 QStringLiteral("確定要離開嗎?")),
                             20000);
    // Return takes the box's default button; the program must then end on its own within 30 s,
    // normally and with code 0.
    QVERIFY(desktop.keys(question, {QStringLiteral("Return")}));
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // Nothing went wrong on the way.
    QFile errors(suiteFolder + QStringLiteral("/LOG/QV310.ERR"));
    // The error log may be missing or empty, but it must hold nothing.
    QVERIFY(!errors.exists() || errors.size() == 0);
}

// The test process itself shows no widgets; it only drives other processes, so a GUI-less
// application is enough.
QTEST_GUILESS_MAIN(TestIssueProgram)
#include "tst_issueprogram.moc"
