// Measures the ticket stock report on a suite filled with generated batches,
// for SQLite and (when QV310_TEST_PG names a server) PostgreSQL, and prints:
//   (a) the report from the press of its button to the finished document
//       (every page laid out, the window shown) against streaming the sold
//       numbers of the same batches in order from the database;
//   (b) the statements the report runs;
//   (c) the process's peak memory before and after the report (getrusage),
//       and the heap the open report window holds (mallinfo2).
// Prints only; nothing is asserted. Run by hand:
//   QV310_TEST_PG=... build/bench/reports/bench_stockreport [--scale 1] [--runs 3]
//
// The data comes from the suite's generator (tools/generator): per 1.0 of
// --scale, 20,000 issue batches and 2,000,000 sold tickets.

#include "base/appcontext.h"
#include "db/connection.h"
#include "document/reportdocument.h"
#include "flexgrid/flexgrid.h"
#include "generator.h"
#include "issue/issuescreen.h"
#include "largesuite.h"
#include "platform/dbconnection.h"
#include "query/querywindow.h"
#include "reports/printwindow.h"
#include "scriptedplatform.h"
#include "startup/startsequence.h"
#include "suitesetup.h"
#include "testdb.h"
#include "tickets/stockreport.h"
#include "tickets/stockreportrun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

long peakKB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct KindResult
{
    qint64 batches = 0;
    qint64 soldSeen = 0;
    int pages = 0;
    double reportMs = 0, streamMs = 0, walkMs = 0;
    quint64 statements = 0;
    long peakBeforeKB = 0, peakAfterKB = 0;
    double heapHeldMB = 0;
};

bool measure(const QString &kind, double scale, int runs, KindResult &r)
{
    ScriptedPlatform platform;
    std::unique_ptr<TestDatabase> pg;
    fmQV310 *screen = openLargeSuiteList(kind, scale, platform, pg);
    if (!screen)
        return false;
    FlexGrid *list = screen->fgList();
    r.batches = list->rows() - 1;
    QList<stockreport::StockBatch> batches;
    for (int row = 1; row < list->rows(); ++row) {
        QStringList cells;
        for (int col = 0; col < list->cols(); ++col)
            cells << list->textMatrix(row, col);
        batches << stockreport::StockBatch::fromListRow(cells);
    }

    QElapsedTimer timer;
    QList<double> report, stream, walk;
    r.peakBeforeKB = peakKB();
    for (int i = 0; i < runs; ++i) {
        // (a) the reference: the sold numbers of every batch, in order.
        timer.start();
        qint64 seen = 0;
        for (const stockreport::StockBatch &b : std::as_const(batches)) {
            QSqlQuery q;
            app().MainConnection->select(stockreport::soldNumbersSql(b), q);
            while (q.next())
                seen += q.value(0).toString().size() > 0 ? 1 : 0;
        }
        stream << double(timer.nsecsElapsed()) / 1e6;
        r.soldSeen = seen;

        // Where the time goes: the statements and walks without a document.
        timer.start();
        stockreport::runStockReport(*app().MainConnection, batches, screen->SeqLens(),
                                    [](const stockreport::StockLine &) {});
        walk << double(timer.nsecsElapsed()) / 1e6;

        const quint64 before = db::statementsRun();
        malloc_trim(0);
        const size_t heapBefore = mallinfo2().uordblks;
        timer.start();
        screen->cmdPrint1_Click();
        report << double(timer.nsecsElapsed()) / 1e6;
        r.statements = db::statementsRun() - before;
        r.heapHeldMB = double(mallinfo2().uordblks - heapBefore) / 1e6;
        const QList<frmPrint *> windows = screen->findChildren<frmPrint *>();
        if (windows.isEmpty()) {
            std::fprintf(stderr, "%s: no report window\n%s\n", qPrintable(kind),
                         qPrintable(platform.errorLog()));
            return false;
        }
        for (frmPrint *w : windows) {
            r.pages = w->vsp()->pageCount();
            delete w;
        }
    }
    r.peakAfterKB = peakKB();
    r.reportMs = median(report);
    r.streamMs = median(stream);
    r.walkMs = median(walk);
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
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ticket stock report benchmark"));
    parser.addHelpOption();
    QCommandLineOption scaleOption(QStringLiteral("scale"),
                                   QStringLiteral("Data size; 1 is 20,000 batches (the default)."),
                                   QStringLiteral("factor"), QStringLiteral("1"));
    QCommandLineOption runsOption(QStringLiteral("runs"),
                                  QStringLiteral("Measurements per figure (default 3)."),
                                  QStringLiteral("count"), QStringLiteral("3"));
    parser.addOption(scaleOption);
    parser.addOption(runsOption);
    parser.process(application);
    const double scale = parser.value(scaleOption).toDouble();
    const int runs = qMax(1, parser.value(runsOption).toInt());

    QStringList kinds{QStringLiteral("sqlite")};
    if (!TestDatabase::postgresServer().isEmpty())
        kinds << QStringLiteral("postgresql");
    else
        std::printf("QV310_TEST_PG is not set: PostgreSQL is left out\n");
    for (const QString &kind : std::as_const(kinds)) {
        KindResult r;
        if (!measure(kind, scale, runs, r)) {
            std::printf("%s: failed\n", qPrintable(kind));
            continue;
        }
        std::printf("== %s: %lld batches, %lld sold numbers, %d pages\n", qPrintable(kind),
                    static_cast<long long>(r.batches), static_cast<long long>(r.soldSeen), r.pages);
        std::printf("(a) report to finished document: %.1f ms; streaming the sold numbers: "
                    "%.1f ms; ratio %.2f\n",
                    r.reportMs, r.streamMs, r.streamMs > 0 ? r.reportMs / r.streamMs : 0.0);
        std::printf("    statements and walks without a document: %.1f ms\n", r.walkMs);
        std::printf("(b) statements per report: %llu\n",
                    static_cast<unsigned long long>(r.statements));
        std::printf("(c) peak memory: %ld KB before the reports, %ld KB after (+%.1f MB); "
                    "the open report holds %.1f MB of heap\n",
                    r.peakBeforeKB, r.peakAfterKB, double(r.peakAfterKB - r.peakBeforeKB) / 1e3,
                    r.heapHeldMB);
        std::fflush(stdout);
    }
    std::fflush(stdout);
    _exit(0);
}
