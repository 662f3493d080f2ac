// runStockReport, StockRunResult: the ticket stock report over a list of
// batches, read from the database without a window.
#pragma once

#include "platform/errinfo.h"
#include "stockreport.h"

#include <functional>

namespace db {
class Connection;
}

namespace stockreport {

struct StockRunResult
{
    bool ok = false;
    bool cancelled = false;
    ErrInfo error; // when neither ok nor cancelled
};

// Runs the sold-numbers statement of every batch on the connection and
// walks the numbers as they arrive, so only one batch's walk is held at a
// time. The sold count is the number of rows the walk saw, the same count
// the count statement gives, so one statement per batch is enough. Each
// finished line goes to onLine; progress(done, total) is asked after every
// batch and stops the run when it answers false.
StockRunResult runStockReport(db::Connection &connection, const QList<StockBatch> &batches,
                              int seqLens, const std::function<void(const StockLine &)> &onLine,
                              const std::function<bool(int done, int total)> &progress = {});

} // namespace stockreport
