// Measures the outstanding tickets report on a suite filled with generated batches, for
// SQLite and (when QV310_TEST_PG names a server) PostgreSQL, and prints:
//   (a) the report's statements against one grouped aggregate statement written by hand
//       over the same tickets;
//   (b) the whole report, from the press of its button to the finished document, against
//       its statements;
//   (c) the statements the report runs.
// Prints only; nothing is asserted. Run by hand:
//   QV310_TEST_PG=... build/bench/reports/bench_outstanding [--scale 1] [--runs 3]
//
// The data comes from the suite's generator (tools/generator): per 1.0 of --scale,
// 20,000 issue batches, 200,000 sales batches and 2,000,000 sold tickets.

#include "base/appcontext.h"
#include "benchcommon.h"
#include "db/connection.h"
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
#include "tickets/outstandingreport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// What one would type to total the outstanding tickets: one grouped aggregate
// over the same joins.
const QString byHand =
    QStringLiteral("Select c.TKType, c.TKValidDate, Count(*),"
                   " Sum(Case When i.UStoreID <> '' Then 1 Else 0 End),"
                   " Sum(Case When i.UStoreID <> '' Then 0 Else Coalesce(h.TKPrice, 0) End)"
                   " From TK_C c Join TK_I i On i.CSNO = c.CSNO And i.TKType = c.TKType"
                   "  And i.TKNo >= c.TKNoB And i.TKNo <= c.TKNoE"
                   " Left Join TK_H h On h.TKBatch = i.TKBatch And h.CSNO = i.CSNO"
                   " Group By c.TKType, c.TKValidDate");

struct KindResult
{
    qint64 batches = 0;
    qint64 sold = 0;
    int rows = 0;
    double handMs = 0, statementsMs = 0, reportMs = 0;
    quint64 statements = 0;
};

bool measure(const QString &kind, double scale, int runs, KindResult &r)
{
    ScriptedPlatform platform;
    std::unique_ptr<TestDatabase> pg;
    fmQV310 *screen = openLargeSuiteList(kind, scale, platform, pg);
    if (!screen)
        return false;
    r.batches = screen->fgList()->rows() - 1;

    QElapsedTimer timer;
    QList<double> hand, statements, report;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        QSqlQuery q;
        app().MainConnection->select(byHand, q);
        while (q.next()) {
        }
        q.finish();
        hand << double(timer.nsecsElapsed()) / 1e6;

        timer.start();
        const outstandingreport::OutstandingRunResult result =
            outstandingreport::runOutstandingReport(*app().MainConnection,
                                                    QStringLiteral(" Where  1 = 1 "), false,
                                                    platform.clock.date());
        statements << double(timer.nsecsElapsed()) / 1e6;
        if (!result.ok) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(kind),
                         qPrintable(result.error.description));
            return false;
        }
        r.sold = result.report.total.sold;
        r.rows = int(result.report.rows.size());

        const quint64 before = db::statementsRun();
        timer.start();
        screen->cmdPrint2_Click();
        report << double(timer.nsecsElapsed()) / 1e6;
        r.statements = db::statementsRun() - before;
        const QList<frmPrint *> windows = screen->findChildren<frmPrint *>();
        if (windows.isEmpty()) {
            std::fprintf(stderr, "%s: no report window\n%s\n", qPrintable(kind),
                         qPrintable(platform.errorLog()));
            return false;
        }
        qDeleteAll(windows);
    }
    r.handMs = bench::median(hand);
    r.statementsMs = bench::median(statements);
    r.reportMs = bench::median(report);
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
    bench::CommandLine commandLine(QStringLiteral("Outstanding tickets report benchmark"), 3);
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
        std::printf("== %s: %lld batches, %lld sold tickets, %d report rows\n", qPrintable(kind),
                    static_cast<long long>(r.batches), static_cast<long long>(r.sold), r.rows);
        std::printf("(a) the report's statements: %.1f ms; one grouped statement by hand: %.1f ms; "
                    "ratio %.2f (goal 1.5)\n",
                    r.statementsMs, r.handMs, r.handMs > 0 ? r.statementsMs / r.handMs : 0.0);
        std::printf("(b) the whole report to the finished document: %.1f ms; ratio to its "
                    "statements %.2f (goal 1.5)\n",
                    r.reportMs, r.statementsMs > 0 ? r.reportMs / r.statementsMs : 0.0);
        std::printf("(c) statements per report: %llu\n",
                    static_cast<unsigned long long>(r.statements));
        std::fflush(stdout);
    }
    std::fflush(stdout);
    _exit(0);
}
