// Measures the query to the painted list with the real issue screen in a real
// window (run it under Xvfb), for SQLite and (when QV310_TEST_PG names a
// server) PostgreSQL: from the click on the query window's "&Y查詢" with the
// store field empty (half a second after the window opened, as a person
// clicks at the earliest) to the list and its four totals standing on the painted
// window, against the yardstick measured in the same run: the totals'
// aggregate statement and then the plain select of the list rows, every row
// read. The query is measured twice: with the totals read in a worker on a
// second connection (as the program does), and with the worker off, the
// statements one after the other. Prints only; nothing is asserted.

#include "base/appcontext.h"
#include "benchcommon.h"
#include "generatedsuite.h"
#include "grid/gridloading.h"
#include "issue/issuescreen.h"
#include "platform/dbconnection.h"
#include "query/querywindow.h"
#include "scriptedplatform.h"
#include "startup/startsequence.h"
#include "testdb.h"
#include "tickets/batchservice.h"
#include "tickets/pendingtotals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// Notes the first paint of any widget of the window after it is armed.
class PaintWatch : public QObject
{
public:
    QWidget *window = nullptr;
    bool armed = false;
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (armed && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == window)
            painted = true;
        return false;
    }
};

const char *const TotalNames[] = {"txtTKCount2", "txtSaleCount2", "txtUseCount2", "txtStockCount2"};

struct Figures
{
    double workerMs = 0, serialMs = 0, yardstickMs = 0;
    double totalsMs = 0, ownTotalsMs = 0, listMs = 0;
    double coreGain = 0;
    qint64 rows = 0;
    QStringList shown, expected;
};

// How long the person spends in the query window before clicking "&Y查詢".
constexpr int personMs = 500;

// One query as a person makes it: "&Q查詢", then, in the query window, the
// store field emptied and, a moment later, "&Y查詢" clicked. Milliseconds from that click to
// the first paint of the screen with the new list and totals.
double clickedQuery(fmQV310 *screen, PaintWatch &watch)
{
    for (const char *name : TotalNames)
        screen->findChild<QLineEdit *>(QString::fromLatin1(name))->clear();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *query = qobject_cast<fmQuery *>(QApplication::activeModalWidget());
        if (!query || !query->isVisible())
            return;
        poll.stop();
        query->findChild<QLineEdit *>(QStringLiteral("txtStoreID"))->clear();
        // A person takes a moment over the conditions before the click.
        QTimer::singleShot(personMs, query, [&, query] {
            watch.painted = false;
            watch.armed = false;
            timer.start();
            QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdOK")),
                              Qt::LeftButton);
        });
    });
    poll.start();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("cmdQuery")), Qt::LeftButton);
    // Everything the query changed is on the screen with the next paint.
    watch.armed = true;
    QElapsedTimer guard;
    guard.start();
    while (!watch.painted && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    watch.armed = false;
    return double(timer.nsecsElapsed()) / 1e6;
}

// The totals' aggregate statement, then the list's select with every row read.
double yardstick(QStringList &totals, qint64 &rows)
{
    const QString where = QStringLiteral(" Where  1 = 1 ");
    db::Connection &c = *app().MainConnection;
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q;
    c.select(batchTotalsSQL(where, false), q);
    totals.clear();
    if (q.next()) {
        const qint64 issued = q.value(1).toLongLong();
        const qint64 sold = q.value(2).toLongLong();
        totals << QString::number(issued) << QString::number(sold) << q.value(3).toString()
               << QString::number(issued - sold);
    }
    q = QSqlQuery();
    c.select(batchListSQL(c, where, false), q);
    rows = 0;
    while (q.next()) {
        const int n = q.record().count();
        for (int i = 0; i < n; ++i)
            q.value(i);
        ++rows;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// How much faster two threads of plain arithmetic finish than one doing both
// parts in turn: about 2 on an idle machine of two cores, about 1 while other
// processes keep both cores busy (then no worker can gain anything).
double secondCoreGain()
{
    const auto work = [] {
        volatile quint64 x = 0;
        for (quint64 i = 0; i < 100000000; ++i)
            x = x + i;
    };
    QElapsedTimer timer;
    timer.start();
    work();
    work();
    const double serial = double(timer.nsecsElapsed());
    timer.start();
    std::thread other(work);
    work();
    other.join();
    return serial / double(timer.nsecsElapsed());
}

bool measure(const QString &kind, double scale, int runs, Figures &f)
{
    ScriptedPlatform platform;
    platform.execDialogs = true;
    GeneratedSuite suite;
    if (!createGeneratedSuite(platform.tempPath(), kind, scale, platform.store(), suite))
        return false;
    std::printf("== %s: generated in %.0f s\n", qPrintable(kind), suite.generateSeconds);
    std::fflush(stdout);
    if (!Main()) {
        std::fprintf(stderr, "%s: the program did not start\n", qPrintable(kind));
        return false;
    }
    auto *screen = qobject_cast<fmQV310 *>(app().MainForm);
    if (!screen || !QTest::qWaitForWindowExposed(screen)) {
        std::fprintf(stderr, "%s: the screen was not shown\n", qPrintable(kind));
        return false;
    }
    PaintWatch watch;
    watch.window = screen;
    qApp->installEventFilter(&watch);

    QList<double> worker, serial, reference;
    // Once unmeasured, so that both ways meet warm caches.
    clickedQuery(screen, watch);
    for (int i = 0; i < runs; ++i) {
        PendingTotals::setWorkerEnabled(true);
        worker << clickedQuery(screen, watch);
        PendingTotals::setWorkerEnabled(false);
        serial << clickedQuery(screen, watch);
        PendingTotals::setWorkerEnabled(true);
        reference << yardstick(f.expected, f.rows);
    }
    // Where the time goes: the totals on the program's connection, the same
    // on a connection opened for them (as the worker does), the list's rows.
    const QString where = QStringLiteral(" Where  1 = 1 ");
    QList<double> totals, ownTotals, list;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        BatchTotals t;
        timer.start();
        readBatchTotals(*app().MainConnection, where, false, t, nullptr);
        totals << double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        {
            ConnectionPtr own = db::Connection::open(app().MainConnection->parameters(), nullptr);
            readBatchTotals(*own, where, false, t, nullptr);
        }
        ownTotals << double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        readFGRows(batchListSQL(*app().MainConnection, where, false));
        list << double(timer.nsecsElapsed()) / 1e6;
    }
    f.coreGain = secondCoreGain();
    f.totalsMs = bench::median(totals);
    f.ownTotalsMs = bench::median(ownTotals);
    f.listMs = bench::median(list);

    f.shown.clear();
    for (const char *name : TotalNames)
        f.shown << screen->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    qApp->removeEventFilter(&watch);
    f.workerMs = bench::median(worker);
    f.serialMs = bench::median(serial);
    f.yardstickMs = bench::median(reference);
    delete app().MainForm;
    app().MainForm = nullptr;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr,
                     "no DISPLAY: run it under Xvfb, e.g. xvfb-run -a -s \"-screen 0 "
                     "1280x1024x24\" %s\n",
                     argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    bench::CommandLine commandLine(QStringLiteral("Query to the painted list, real window"), 5);
    commandLine.process(application);
    const double scale = commandLine.scale();
    const int runs = commandLine.runs();

    const QStringList kinds = bench::databaseKinds();

    for (const QString &kind : std::as_const(kinds)) {
        Figures f;
        if (!measure(kind, scale, runs, f)) {
            std::printf("%s: failed\n", qPrintable(kind));
            continue;
        }
        const double y = f.yardstickMs > 0 ? f.yardstickMs : 1;
        std::printf("%s: %lld batches; totals %s (%s)\n", qPrintable(kind),
                    static_cast<long long>(f.rows), qPrintable(f.shown.join(u' ')),
                    f.shown == f.expected ? "as the yardstick's" : "DIFFER from the yardstick's");
        std::printf("  click on \"&Y查詢\" to the painted list and totals: %.1f ms (ratio %.2f); "
                    "with the totals after the list on one connection: %.1f ms (ratio %.2f)\n",
                    f.workerMs, f.workerMs / y, f.serialMs, f.serialMs / y);
        std::printf("  yardstick, the totals statement then the list's select read through: "
                    "%.1f ms\n",
                    f.yardstickMs);
        std::printf("  the totals statement %.1f ms, on a connection opened for it %.1f ms; the "
                    "list's rows read %.1f ms\n",
                    f.totalsMs, f.ownTotalsMs, f.listMs);
        std::printf("  two threads against one on this machine now: %.2fx as fast\n", f.coreGain);
        std::fflush(stdout);
    }
    // No static clean-up: the program's objects outlive the screen.
    std::fflush(stdout);
    _exit(0);
}
