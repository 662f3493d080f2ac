// qv310-report: writes the ticket stock report or the outstanding tickets report of a suite
// to PDF, CSV or XLS, as the issue screen's buttons show them.

#include "help/qv310-report.h"
#include "reporttool.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The reports are drawn by the screen's own windows, which are never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(help::text, stdout);
        return 0;
    }
    reporttool::Request request;
    QString error;
    if (!reporttool::parseRequest(args, &request, &error)) {
        std::fprintf(stderr, "qv310-report: %s\n(qv310-report --help shows the options)\n",
                     qPrintable(error));
        return 2;
    }
    return reporttool::run(request);
}
