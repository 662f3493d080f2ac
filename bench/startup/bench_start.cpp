// Measures the start of the real QV310 executable on a generated SQLite suite,
// from starting the process to its main window mapped on the X display (run
// it under Xvfb), against a bare Qt Widgets program that opens the same
// database, reads a row and maps a window, timed the same way in the same run,
// and against the same with the least a screen lays out first (a title, a
// caption and a field in the screen's faces). Prints the medians and their
// ratios; nothing is asserted. With --compare, a
// second build of the program (another version, say) is started the same way
// in turns with the first, each copied into the suite's EXE folder in its
// turn.

#include "benchcommon.h"
#include "generatedsuite.h"
#include "platform/settingsstore.h"
#include "suitesetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <poll.h>

namespace {

// Top-level windows as the X server maps them; with no window manager they
// are the root window's children.
class MapWatch
{
public:
    MapWatch() : m_display(XOpenDisplay(nullptr))
    {
        if (m_display)
            XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    }
    ~MapWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isValid() const { return m_display != nullptr; }

    // Events of earlier runs are dropped.
    void drain()
    {
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent e;
            XNextEvent(m_display, &e);
        }
    }

    // Waits until a window titled title is mapped; false after timeoutMs or
    // when the process ended first.
    bool waitForMapped(const QString &title, const QProcess &process, int timeoutMs)
    {
        QElapsedTimer guard;
        guard.start();
        const QByteArray wanted = title.toUtf8();
        while (guard.elapsed() < timeoutMs) {
            while (XPending(m_display) > 0) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type != MapNotify)
                    continue;
                char *name = nullptr;
                const bool match =
                    XFetchName(m_display, e.xmap.window, &name) && name && wanted == name;
                if (name)
                    XFree(name);
                if (match)
                    return true;
            }
            if (process.state() == QProcess::NotRunning)
                return false;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, 2);
        }
        return false;
    }

private:
    Display *m_display;
};

// Milliseconds from starting program to its window mapped; -1 on failure.
double timedStart(MapWatch &watch, const QString &program, const QStringList &arguments,
                  const QString &title, const QProcessEnvironment &env)
{
    watch.drain();
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    const bool mapped = watch.waitForMapped(title, process, 60000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // SIGTERM: the program ends cleanly and gives up its single-instance lock.
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    if (!mapped)
        std::fprintf(stderr, "%s: no window \"%s\" was mapped\n", qPrintable(program),
                     qPrintable(title));
    return mapped ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    bench::CommandLine commandLine(QStringLiteral("Start to the mapped main window"), 9,
                                   QStringLiteral("Starts of each program"));
    QCommandLineOption compareOption(QStringLiteral("compare"),
                                     QStringLiteral("Another build of QV310 to time in turns."),
                                     QStringLiteral("program"));
    commandLine.parser().addOption(compareOption);
    commandLine.process(application);
    const double scale = commandLine.scale();
    const int runs = commandLine.runs();

    MapWatch watch;
    if (!watch.isValid()) {
        std::fprintf(stderr,
                     "no X display: run it under Xvfb, e.g. xvfb-run -a -s \"-screen 0 "
                     "1280x1024x24\" %s\n",
                     argv[0]);
        return 2;
    }
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("suite"));
    const QString config = temp.filePath(QStringLiteral("config"));
    const QString runtime = temp.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FileSettingsStore store(config + QStringLiteral("/ZAROVUZ/ProgramSettings"));
    GeneratedSuite suite;
    if (!createGeneratedSuite(folder, QStringLiteral("sqlite"), scale, store, suite))
        return 1;
    std::printf("generated in %.0f s\n", suite.generateSeconds);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString program = folder + QStringLiteral("/EXE/QV310");
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/barewindow");
    const QString laidOut =
        QCoreApplication::applicationDirPath() + QStringLiteral("/laidoutwindow");
    const QString database = folder + QStringLiteral("/DAT/MAIN.DB");

    const QString other = commandLine.parser().value(compareOption);
    const QString own = temp.filePath(QStringLiteral("QV310"));
    if (!other.isEmpty() && !QFile::copy(program, own)) {
        std::fprintf(stderr, "cannot keep a copy of %s\n", qPrintable(program));
        return 1;
    }
    const auto place = [&](const QString &build) {
        QFile::remove(program);
        return QFile::copy(build, program);
    };
    QList<double> starts, bares, laidOuts, others;
    QString error;
    // Once each unmeasured, so that both meet warm file caches.
    for (int i = 0; i <= runs; ++i) {
        if (!suite::handover(folder, QStringLiteral("ADMIN"), store, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (!other.isEmpty() && !place(own))
            return 1;
        const double s = timedStart(watch, program, {}, QStringLiteral("fmQV310"), env);
        double o = 0;
        if (!other.isEmpty()) {
            if (!place(other) || !suite::handover(folder, QStringLiteral("ADMIN"), store, &error))
                return 1;
            o = timedStart(watch, program, {}, QStringLiteral("fmQV310"), env);
            if (o < 0)
                return 1;
        }
        const double b = timedStart(watch, bare, {database, QStringLiteral("bare")},
                                    QStringLiteral("bare"), env);
        const double l = timedStart(watch, laidOut, {database, QStringLiteral("laidout")},
                                    QStringLiteral("laidout"), env);
        if (s < 0 || b < 0 || l < 0)
            return 1;
        if (i > 0) {
            starts << s;
            bares << b;
            laidOuts << l;
            others << o;
        }
    }
    const double s = bench::median(starts);
    const double b = bench::median(bares);
    std::printf("start to the mapped main window: %.0f ms; bare window on the same database: "
                "%.0f ms; ratio %.2f (medians of %d)\n",
                s, b, b > 0 ? s / b : 0.0, runs);
    const double l = bench::median(laidOuts);
    std::printf("the bare window with a title, a caption and a field laid out in the screen's "
                "faces: %.0f ms (%.2f of the bare window); the start against it: %.2f\n",
                l, b > 0 ? l / b : 0.0, l > 0 ? s / l : 0.0);
    if (!other.isEmpty()) {
        const double o = bench::median(others);
        std::printf("%s, started in turns: %.0f ms; ratio %.2f\n", qPrintable(other), o,
                    b > 0 ? o / b : 0.0);
    }
    return 0;
}
