// Measures the ticket issue screen on a suite filled with generated batches,
// for SQLite and (when QV310_TEST_PG names a server) PostgreSQL, and prints:
//   (a) a query without conditions, from the confirmation on the query screen
//       to the painted list with its totals, against one aggregate statement
//       that gives the same totals;
//   (b) the statements that query runs;
//   (c) milliseconds per list row when moving with the Down key (each row is
//       shown on the data page);
//   (d) start-up to the first painted screen, in a fresh process, against a
//       bare window that opens the same database.
// Ratios are measured in the same run. Prints only; nothing is asserted.
//
// The data comes from the suite's generator (tools/generator): per 1.0 of
// --scale, 20,000 issue batches over three ticket types and 40 stores, 200,000
// sales batches and 2,000,000 sold tickets of which 30% were taken back.

#include "base/appcontext.h"
#include "benchcommon.h"
#include "db/connection.h"
#include "flexgrid/flexgrid.h"
#include "generatedsuite.h"
#include "grid/gridloading.h"
#include "issue/issuescreen.h"
#include "platform/dbconnection.h"
#include "platform/desktopplatform.h"
#include "platform/settingsstore.h"
#include "query/querywindow.h"
#include "scriptedplatform.h"
#include "startup/startsequence.h"
#include "suitesetup.h"
#include "testdb.h"
#include "tickets/batchservice.h"
#include "tickets/queryconditions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// One aggregate statement with the totals of every batch; the database picks
// its own plan.
const QString ReferenceSQL = QStringLiteral(
    "SELECT (SELECT Sum(TKCount) FROM TK_C), Count(*), "
    "Sum(CASE WHEN i.UStoreID <> '' THEN 1 ELSE 0 END) FROM TK_I i JOIN TK_C c "
    "ON i.CSNO = c.CSNO AND i.TKType = c.TKType AND i.TKNo >= c.TKNoB AND i.TKNo <= c.TKNoE");

// The platform of a start-up child: the real one, with the program placed in
// the suite's EXE folder and an end that skips the process's clean-up.
class ChildPlatform : public DesktopPlatform
{
public:
    explicit ChildPlatform(QString exe) : m_exe(std::move(exe)) {}
    QString executablePath() const override { return m_exe; }
    void endProcess(int exitCode) override { _exit(exitCode); }

private:
    QString m_exe;
};

class FirstPaint : public QObject
{
public:
    QWidget *window = nullptr;
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && window &&
            static_cast<QWidget *>(watched)->window() == window)
            painted = true;
        return false;
    }
};

// Child: "main" starts the program, "bare" opens the database in a bare
// window. Prints the milliseconds from process start to the first paint.
int startupChild(int argc, char *argv[], const QElapsedTimer &sinceStart)
{
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString suiteFolder = QString::fromLocal8Bit(argv[3]);
    QApplication application(argc, argv);
    FirstPaint watch;
    application.installEventFilter(&watch);
    ChildPlatform desktop(suiteFolder + QStringLiteral("/EXE/QV310"));
    platform::install(&desktop);
    std::unique_ptr<QWidget> bare;
    ConnectionPtr connection;
    if (mode == QLatin1String("main")) {
        if (!Main())
            _exit(2);
        watch.window = app().MainForm;
    } else {
        ErrInfo err;
        connection = db::Connection::open(qEnvironmentVariable("QV310_BENCH_CS"), 9, 0, &err);
        if (!connection)
            _exit(3);
        bare = std::make_unique<QWidget>();
        bare->resize(1280, 1024);
        watch.window = bare.get();
        bare->show();
    }
    QElapsedTimer guard;
    guard.start();
    while (!watch.painted && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("%lld\n", static_cast<long long>(sinceStart.elapsed()));
    std::fflush(stdout);
    _exit(watch.painted ? 0 : 4);
}

double childMilliseconds(const QString &mode, const QString &suiteFolder,
                         const QProcessEnvironment &env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--startup-child"), mode, suiteFolder});
    bool ok = false;
    const double ms = child.waitForFinished(120000) && child.exitCode() == 0
                          ? child.readAllStandardOutput().trimmed().toDouble(&ok)
                          : 0;
    if (!ok) {
        std::fprintf(stderr, "start-up child %s failed: %s\n", qPrintable(mode),
                     child.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

struct KindResult
{
    QString kind;
    double generateSeconds = 0;
    qint64 batches = 0;
    double queryMs = 0, referenceMs = 0;
    double checkMs = 0, listMs = 0, totalsMs = 0, showMs = 0;
    quint64 statements = 0;
    double downMs = 0;
    double downStatements = 0;
    double startMs = 0, bareMs = 0;
    bool totalsAgree = false;
};

bool measure(const QString &kind, double scale, int runs, KindResult &r)
{
    r.kind = kind;
    ScriptedPlatform platform;
    GeneratedSuite suite;
    if (!createGeneratedSuite(platform.tempPath(), kind, scale, platform.store(), suite))
        return false;
    const QString folder = suite.folder;
    const QString mainCs = suite.mainConnectionString;
    r.generateSeconds = suite.generateSeconds;
    QString error;
    QElapsedTimer timer;

    // (d), each start in a process of its own, before this process starts the
    // program (which keeps the program's single-instance lock).
    QTemporaryDir config;
    FileSettingsStore store(config.filePath(QStringLiteral("ZAROVUZ/ProgramSettings")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QV310_BENCH_CS"), mainCs);
    QList<double> starts, bares;
    for (int i = 0; i < runs; ++i) {
        if (!suite::handover(folder, QStringLiteral("ADMIN"), store, &error))
            return false;
        starts << childMilliseconds(QStringLiteral("main"), folder, env);
        bares << childMilliseconds(QStringLiteral("bare"), folder, env);
    }
    r.startMs = bench::median(starts);
    r.bareMs = bench::median(bares);

    if (!Main()) {
        std::fprintf(stderr, "%s: the program did not start\n", qPrintable(kind));
        return false;
    }
    auto *screen = qobject_cast<fmQV310 *>(app().MainForm);
    if (!QTest::qWaitForWindowExposed(screen))
        std::fprintf(stderr, "the screen was not shown\n");

    // (a) and (b)
    QList<double> query, reference;
    qint64 statementsBefore = 0;
    platform.onDialog = [&](QDialog &dialog) {
        auto *window = qobject_cast<fmQuery *>(&dialog);
        if (!window)
            return;
        window->findChild<QLineEdit *>(QStringLiteral("txtStoreID"))->clear();
        timer.start();
        statementsBefore = qint64(db::statementsRun());
        window->cmdOK_Click();
    };
    QStringList shownTotals;
    for (int i = 0; i < runs; ++i) {
        screen->cmdQuery_Click();
        screen->repaint();
        query << double(timer.nsecsElapsed()) / 1e6;
        r.statements = db::statementsRun() - quint64(statementsBefore);
        shownTotals.clear();
        for (const char *name : {"txtTKCount2", "txtSaleCount2", "txtUseCount2"})
            shownTotals << screen->findChild<QLineEdit *>(QString::fromLatin1(name))->text();

        timer.start();
        QSqlQuery q;
        app().MainConnection->select(ReferenceSQL, q);
        QStringList referenceTotals;
        if (q.next())
            referenceTotals << q.value(0).toString() << q.value(1).toString()
                            << q.value(2).toString();
        reference << double(timer.nsecsElapsed()) / 1e6;
        r.totalsAgree = shownTotals == referenceTotals;
        if (!r.totalsAgree)
            std::fprintf(stderr, "totals differ: %s / %s\n", qPrintable(shownTotals.join(u' ')),
                         qPrintable(referenceTotals.join(u' ')));
    }
    platform.onDialog = nullptr;
    r.queryMs = bench::median(query);
    r.referenceMs = bench::median(reference);

    // Where the time of (a) goes.
    const QString where = QStringLiteral(" Where  1 = 1 ");
    const auto timed = [&](const std::function<void()> &step) {
        QList<double> ms;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            step();
            ms << double(timer.nsecsElapsed()) / 1e6;
        }
        return bench::median(ms);
    };
    r.checkMs = timed([&] {
        QSqlQuery q;
        app().MainConnection->select(checkQuerySQL(where, false), q);
        q.next();
    });
    FlexGrid scratch;
    scratch.setRows(1);
    scratch.setFixedRows(1);
    r.listMs = timed([&] { LoadFG(&scratch, batchListSQL(*app().MainConnection, where, false)); });
    r.totalsMs = timed([&] {
        BatchTotals totals;
        readBatchTotals(*app().MainConnection, where, false, totals, nullptr);
    });
    r.showMs = timed([&] { screen->DataDisp(); });
    r.batches = screen->fgList()->rows() - 1;

    // (c)
    FlexGrid *list = screen->fgList();
    list->setRow(1);
    list->setFocus();
    QCoreApplication::processEvents();
    const int moves = qMin(1000, list->rows() - 2);
    const quint64 before = db::statementsRun();
    timer.start();
    for (int i = 0; i < moves; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        QCoreApplication::processEvents();
    }
    r.downMs = moves > 0 ? double(timer.nsecsElapsed()) / 1e6 / moves : 0;
    r.downStatements = moves > 0 ? double(db::statementsRun() - before) / moves : 0;

    delete app().MainForm;
    app().MainForm = nullptr;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc >= 4 && qstrcmp(argv[1], "--startup-child") == 0)
        return startupChild(argc, argv, sinceStart);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::CommandLine commandLine(QStringLiteral("Ticket issue screen benchmark"), 5);
    commandLine.process(application);
    const double scale = commandLine.scale();
    const int runs = commandLine.runs();

    const QStringList kinds = bench::databaseKinds();

    for (const QString &kind : std::as_const(kinds)) {
        KindResult r;
        if (!measure(kind, scale, runs, r)) {
            std::printf("%s: failed\n", qPrintable(kind));
            continue;
        }
        std::printf("== %s: %lld batches listed (%.0f s to generate)\n", qPrintable(kind),
                    static_cast<long long>(r.batches), r.generateSeconds);
        std::printf("(a) query to painted list: %.1f ms; one aggregate statement: %.1f ms; "
                    "ratio %.2f (totals %s)\n",
                    r.queryMs, r.referenceMs, r.referenceMs > 0 ? r.queryMs / r.referenceMs : 0.0,
                    r.totalsAgree ? "agree" : "DIFFER");
        std::printf("    check %.1f ms, list into a grid %.1f ms, totals %.1f ms, first batch "
                    "shown %.1f ms\n",
                    r.checkMs, r.listMs, r.totalsMs, r.showMs);
        std::printf("(b) statements per query: %llu\n",
                    static_cast<unsigned long long>(r.statements));
        std::printf("(c) Down through the list: %.2f ms per row, %.1f statements per row\n",
                    r.downMs, r.downStatements);
        std::printf("(d) start-up to first paint: %.0f ms; bare window on the same database: "
                    "%.0f ms; ratio %.2f\n",
                    r.startMs, r.bareMs, r.bareMs > 0 ? r.startMs / r.bareMs : 0.0);
        std::fflush(stdout);
    }
    // The process ends here without its static clean-up, as a start-up child does.
    std::fflush(stdout);
    _exit(0);
}
