// ticketreports::listBatches, buildStockReport (with StockLayoutThread), buildOutstandingReport
#include "ticketreports.h"

#include "document/reportdocument.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"
#include "reports/printwindow.h"
#include "tickets/issuesession.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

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

// Lays the stock report's lines into its document on a thread of its own, so
// measuring rows runs beside the statements reading the next batches. No
// other thread touches the document until finish() has returned, and the
// document's signals wait until then too. A few lines wait at most.
class StockLayoutThread
{
public:
    explicit StockLayoutThread(ReportDocument &doc)
        : m_doc(doc), m_signalsBlocked(doc.blockSignals(true)), m_thread([this] { run(); })
    {
    }
    ~StockLayoutThread() { finish(); }

    void add(const stockreport::StockLine &line)
    {
        // Handed over a few at a time: waking the thread for every line
        // would cost more than laying most of them out.
        m_pending.push_back(line.cells);
        if (m_pending.size() >= handOver)
            flush();
    }

    // Every line added is in the document when this returns.
    void finish()
    {
        if (!m_thread.joinable())
            return;
        flush();
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
        m_doc.blockSignals(m_signalsBlocked);
    }

private:
    static constexpr size_t handOver = 32;
    static constexpr size_t maxWaiting = 256;

    void flush()
    {
        if (m_pending.empty())
            return;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_lines.size() < maxWaiting; });
            for (QStringList &cells : m_pending)
                m_lines.push_back(std::move(cells));
        }
        m_pending.clear();
        m_changed.notify_all();
    }

    void run()
    {
        using namespace stockreport;
        for (;;) {
            std::deque<QStringList> lines;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_done || !m_lines.empty(); });
                if (m_lines.empty())
                    return;
                lines.swap(m_lines);
            }
            m_changed.notify_all();
            for (const QStringList &cells : lines) {
                // Cells free of separators are what the line's text reads back as.
                const bool plain =
                    std::none_of(cells.cbegin(), cells.cend(), [](const QString &cell) {
                        return cell.contains(tableSeparators.at(0)) ||
                               cell.contains(tableSeparators.at(1));
                    });
                if (plain)
                    m_doc.addTableRows(tableFormat, columnTitles, {cells}, titleShade, QColor(),
                                       true);
                else
                    m_doc.addTable(tableFormat, columnTitles, StockLine{cells}.text(), titleShade,
                                   QColor(), true);
            }
        }
    }

    ReportDocument &m_doc;
    const bool m_signalsBlocked;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QStringList> m_lines;
    std::vector<QStringList> m_pending; // the reading thread's, not yet handed over
    bool m_done = false;
    std::thread m_thread; // last: it starts once the rest is set up
};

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
    StockLayoutThread layout(*doc);
    const StockRunResult result = session.stockReport(
        batches,
        [&](const StockLine &line) {
            layout.add(line);
            window.AddFGLine(line.text());
        },
        [&](int done, int total) { return !progress || progress(done, total); });
    layout.finish();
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
