// Measures the ticket stock report on a suite filled with generated batches,
// for SQLite and (when QV310_TEST_PG names a server) PostgreSQL, and prints:
//   (a) a click on "票卷庫存統計表" of the issue screen listing every batch,
//       until the preview window is shown and has painted its first page with
//       "頁次:1/N" standing (N the final page count), against streaming the
//       sold numbers of the same batches in order with the report's own
//       statements;
//   (b) the statements the report runs;
//   (c) the growth of the resident set while the report is made and shown
//       (peak over the resident size before the click), and the heap the
//       open report window holds (mallinfo2).
// Prints only; nothing is asserted. Run by hand, on a display for the real
// window (offscreen works too):
//   QV310_TEST_PG=... QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24"
//     build/bench/reports/bench_stockreport [--scale 1] [--runs 3]
//
// The data comes from the suite's generator (tools/generator): per 1.0 of
// --scale, 20,000 issue batches and 2,000,000 sold tickets.

#include "base/appcontext.h"
#include "benchcommon.h"
#include "db/connection.h"
#include "document/reportdocument.h"
#include "flexgrid/flexgrid.h"
#include "issue/issuescreen.h"
#include "largesuite.h"
#include "platform/dbconnection.h"
#include "reports/printwindow.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "tickets/stockreport.h"
#include "tickets/stockreportrun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// The process's processor time so far: less shaken than the clock by other
// work on a busy machine.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Starts the peak resident size afresh, so the generator's peak does not hide
// the report's.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Notes paints of the preview's page view, wherever its window comes from.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("vsp") &&
            qobject_cast<QWidget *>(watched) &&
            qobject_cast<frmPrint *>(static_cast<QWidget *>(watched)->window()))
            painted = true;
        return false;
    }
};

// The report window's first page is final and shown: the document is ended
// and page 1 carries "頁次:1/N" of its page count.
bool firstPageStanding(const frmPrint &window)
{
    const ReportDocument *doc = window.vsp();
    const int pages = doc->pageCount();
    return window.isVisible() && !doc->isOpen() && pages > 0 && doc->pageShown() == 1 &&
           doc->pageText(1).contains(QStringLiteral("頁次:1/%1").arg(pages));
}

struct KindResult
{
    qint64 batches = 0;
    qint64 soldSeen = 0;
    int pages = 0;
    double reportMs = 0, handlerMs = 0, streamMs = 0, walkMs = 0, reportCpuMs = 0, streamCpuMs = 0;
    quint64 statements = 0;
    double growthMB = 0;
    double heapHeldMB = 0;
};

bool measure(const QString &kind, double scale, int runs, KindResult &r)
{
    ScriptedPlatform platform;
    std::unique_ptr<TestDatabase> pg;
    fmQV310 *screen = openLargeSuiteList(kind, scale, platform, pg);
    if (!screen)
        return false;
    // The report's progress window updates as it would for a person.
    platform.onProcessEvents = [] { QCoreApplication::processEvents(); };
    FlexGrid *list = screen->fgList();
    r.batches = list->rows() - 1;
    QList<stockreport::StockBatch> batches;
    for (int row = 1; row < list->rows(); ++row) {
        QStringList cells;
        for (int col = 0; col < list->cols(); ++col)
            cells << list->textMatrix(row, col);
        batches << stockreport::StockBatch::fromListRow(cells);
    }
    auto *button = screen->findChild<QPushButton *>(QStringLiteral("cmdPrint1"));
    if (!button || !button->isVisible()) {
        std::fprintf(stderr, "%s: the button 票卷庫存統計表 is not shown\n", qPrintable(kind));
        return false;
    }
    PaintWatch watch;
    qApp->installEventFilter(&watch);

    QElapsedTimer timer;
    QList<double> report, handler, stream, walk, growth, reportCpu, streamCpu;
    for (int i = 0; i < runs; ++i) {
        // The yardstick: the sold numbers of every batch, in order.
        double cpu = cpuMs();
        timer.start();
        qint64 seen = 0;
        for (const stockreport::StockBatch &b : std::as_const(batches)) {
            QSqlQuery q;
            app().MainConnection->select(stockreport::soldNumbersSql(b), q);
            while (q.next())
                seen += q.value(0).toString().size() > 0 ? 1 : 0;
        }
        stream << double(timer.nsecsElapsed()) / 1e6;
        streamCpu << cpuMs() - cpu;
        r.soldSeen = seen;

        // Where the time goes: the statements and walks without a document.
        timer.start();
        stockreport::runStockReport(*app().MainConnection, batches, screen->SeqLens(),
                                    [](const stockreport::StockLine &) {});
        walk << double(timer.nsecsElapsed()) / 1e6;

        const quint64 before = db::statementsRun();
        malloc_trim(0);
        const size_t heapBefore = mallinfo2().uordblks;
        const long rssBefore = statusKB("VmRSS");
        resetPeak();
        watch.painted = false;
        cpu = cpuMs();
        timer.start();
        QTest::mouseClick(button, Qt::LeftButton);
        handler << double(timer.nsecsElapsed()) / 1e6;
        frmPrint *window = nullptr;
        const QDeadlineTimer deadline(30 * 60 * 1000);
        for (;;) {
            if (watch.painted) {
                watch.painted = false;
                const QList<frmPrint *> windows = screen->findChildren<frmPrint *>();
                if (!windows.isEmpty() && firstPageStanding(*windows.first())) {
                    window = windows.first();
                    break;
                }
            }
            if (deadline.hasExpired())
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double clickCpu = cpuMs() - cpu;
        if (!window) {
            std::fprintf(stderr, "%s: no report window with its first page painted\n%s\n",
                         qPrintable(kind), qPrintable(platform.errorLog()));
            return false;
        }
        report << ms;
        reportCpu << clickCpu;
        growth << double(statusKB("VmHWM") - rssBefore) / 1e3;
        r.statements = db::statementsRun() - before;
        r.heapHeldMB = double(mallinfo2().uordblks - heapBefore) / 1e6;
        r.pages = window->vsp()->pageCount();
        delete window;
    }
    qApp->removeEventFilter(&watch);
    r.reportMs = bench::median(report);
    r.handlerMs = bench::median(handler);
    r.reportCpuMs = bench::median(reportCpu);
    r.streamCpuMs = bench::median(streamCpu);
    r.streamMs = bench::median(stream);
    r.walkMs = bench::median(walk);
    r.growthMB = bench::median(growth);
    delete app().MainForm;
    app().MainForm = nullptr;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::CommandLine commandLine(QStringLiteral("Ticket stock report benchmark"), 3);
    commandLine.process(application);
    const double scale = commandLine.scale();
    const int runs = commandLine.runs();

    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    const QStringList kinds = bench::databaseKinds();
    for (const QString &kind : std::as_const(kinds)) {
        KindResult r;
        if (!measure(kind, scale, runs, r)) {
            std::printf("%s: failed\n", qPrintable(kind));
            continue;
        }
        std::printf("== %s: %lld batches, %lld sold numbers, %d pages, median of %d\n",
                    qPrintable(kind), static_cast<long long>(r.batches),
                    static_cast<long long>(r.soldSeen), r.pages, runs);
        std::printf("(a) click to the preview painted with 頁次:1/%d: %.1f ms; streaming the "
                    "sold numbers: %.1f ms; ratio %.2f\n",
                    r.pages, r.reportMs, r.streamMs,
                    r.streamMs > 0 ? r.reportMs / r.streamMs : 0.0);
        std::printf("    processor time: %.1f ms against %.1f ms; ratio %.2f\n", r.reportCpuMs,
                    r.streamCpuMs, r.streamCpuMs > 0 ? r.reportCpuMs / r.streamCpuMs : 0.0);
        std::printf("    the click's handler returns after %.1f ms (%.2f)\n", r.handlerMs,
                    r.streamMs > 0 ? r.handlerMs / r.streamMs : 0.0);
        std::printf("    statements and walks without a document: %.1f ms (%.2f)\n", r.walkMs,
                    r.streamMs > 0 ? r.walkMs / r.streamMs : 0.0);
        std::printf("(b) statements per report: %llu\n",
                    static_cast<unsigned long long>(r.statements));
        std::printf("(c) memory: +%.1f MB peak resident growth while the report is made and "
                    "shown; the open report holds %.1f MB of heap (%.0f bytes per page)\n",
                    r.growthMB, r.heapHeldMB,
                    r.pages > 0 ? r.heapHeldMB * 1024 * 1024 / r.pages : 0.0);
        std::fflush(stdout);
    }
    std::fflush(stdout);
    _exit(0);
}
