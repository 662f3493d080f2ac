// ticketreports::listBatches, buildStockReport, buildOutstandingReport: the ticket reports
// drawn into a preview window, for the issue screen and qv310-report alike.
#pragma once

#include "tickets/outstandingreport.h"
#include "tickets/stockreportrun.h"

#include <QDate>

#include <functional>

class FlexGrid;
class IssueSession;
class frmPrint;

namespace ticketreports {

// The data rows of a batch list as the stock report reads them.
QList<stockreport::StockBatch> listBatches(const FlexGrid &list);

// Each builds the whole document and its export rows into a window that
// ResetPage has not yet been called on; on a failure the window holds part
// of a report and is for the caller to throw away.
stockreport::StockRunResult
buildStockReport(frmPrint &window, const IssueSession &session,
                 const QList<stockreport::StockBatch> &batches,
                 const std::function<bool(int done, int total)> &progress = {});

// Over the batches of the session's list; expired means a validity date
// before today.
outstandingreport::OutstandingRunResult
buildOutstandingReport(frmPrint &window, const IssueSession &session, const QDate &today);

} // namespace ticketreports
