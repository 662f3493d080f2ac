// ticketreports::listBatches, buildStockReport, buildOutstandingReport
#include "ticketreports.h"

#include "document/reportdocument.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"
#include "reports/printwindow.h"
#include "tickets/issuesession.h"

#include <algorithm>

namespace ticketreports {

namespace {

const QColor titleShade(255, 255, 0);

// The preview's settings every ticket report starts from.
ReportDocument *startReport(frmPrint &window, int exportColumns, const QString &separators,
                            const QString &title, int fontSize)
{
    window.ResetPage(exportColumns);
    ReportDocument *doc = window.vsp();
    doc->setTableSeparators(separators);
    window.fvHeader = title;
    window.AddFGLine(title);
    window.fvProgID = platform::programCode();
    doc->setOrientation(QPageLayout::Landscape);
    doc->startDoc();
    doc->setTextAlign(Qt::AlignLeft);
    doc->setFontSize(fontSize);
    return doc;
}

} // namespace

QList<stockreport::StockBatch> listBatches(const FlexGrid &list)
{
    QList<stockreport::StockBatch> batches;
    // A batch is read from the list's first ten columns; the rest are left unread.
    const int cols = qMin(list.cols(), 10);
    for (int row = list.fixedRows(); row < list.rows(); ++row) {
        QStringList cells;
        cells.reserve(cols);
        for (int col = 0; col < cols; ++col)
            cells << list.textMatrix(row, col);
        batches << stockreport::StockBatch::fromListRow(cells);
    }
    return batches;
}

stockreport::StockRunResult buildStockReport(frmPrint &window, const IssueSession &session,
                                             const QList<stockreport::StockBatch> &batches,
                                             const std::function<bool(int, int)> &progress)
{
    using namespace stockreport;
    ReportDocument *doc =
        startReport(window, exportColumns, tableSeparators, reportTitle, fontSize);
    doc->addTable(tableFormat, QString(), columnTitles, QColor(), titleShade);
    window.AddFGLine(columnTitles);
    const StockRunResult result = session.stockReport(
        batches,
        [&](const StockLine &line) {
            const QString text = line.text();
            // Cells free of separators are what the line's text reads back as.
            const bool plain =
                std::none_of(line.cells.cbegin(), line.cells.cend(), [](const QString &cell) {
                    return cell.contains(tableSeparators.at(0)) ||
                           cell.contains(tableSeparators.at(1));
                });
            if (plain)
                doc->addTableRows(tableFormat, columnTitles, {line.cells}, titleShade, QColor(),
                                  true);
            else
                doc->addTable(tableFormat, columnTitles, text, titleShade, QColor(), true);
            window.AddFGLine(text);
        },
        [&](int done, int total) { return !progress || progress(done, total); });
    if (result.ok)
        doc->endDoc();
    return result;
}

outstandingreport::OutstandingRunResult
buildOutstandingReport(frmPrint &window, const IssueSession &session, const QDate &today)
{
    using namespace outstandingreport;
    const OutstandingRunResult result = session.outstandingReport(today);
    if (!result.ok)
        return result;
    const OutstandingReport &report = result.report;
    ReportDocument *doc =
        startReport(window, exportColumns, tableSeparators, reportTitle, fontSize);
    doc->addTable(tableFormat, QString(), columnTitles, QColor(), titleShade);
    window.AddFGLine(columnTitles);
    QList<QStringList> lines;
    for (const OutstandingRow &row : report.rows)
        lines << report.cells(row);
    lines << report.totalCells();
    for (const QStringList &cells : std::as_const(lines)) {
        const QString text = OutstandingReport::line(cells);
        doc->addTable(tableFormat, columnTitles, text, titleShade, QColor(), true);
        window.AddFGLine(text);
    }
    doc->setCurrentY(doc->currentY() + 200);
    doc->paragraph(report.note());
    window.AddFGLine(report.note());
    doc->endDoc();
    return result;
}

} // namespace ticketreports
