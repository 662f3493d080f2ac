// runStockReport: the ticket stock report's statements and walks.
#include "stockreportrun.h"

#include "base/appcontext.h"
#include "platform/dbconnection.h"

#include <QSqlQuery>

namespace stockreport {

StockRunResult runStockReport(const QList<StockBatch> &batches, int seqLens,
                              const std::function<void(const StockLine &)> &onLine,
                              const std::function<bool(int, int)> &progress)
{
    StockRunResult result;
    // Without a main connection no statement runs: the result carries error 91 and ok keeps its
    // initial value.
    db::Connection *connection = app().MainConnection.get();
    if (!connection) {
        result.error = ErrInfo{91, QStringLiteral("資料庫尚未連線")};
        return result;
    }
    const int total = int(batches.size());
    for (int i = 0; i < total; ++i) {
        const StockBatch &batch = batches.at(i);
        const QString sql = soldNumbersSql(batch);
        // Batches run one after another: each one's sold numbers are read, walked between
        // batch.tkNoB and batch.tkNoE and made into a line before the next statement runs.
        QSqlQuery q(connection->database());
        if (!connection->select(sql, q, &result.error))
            return result;
        StockRangeWalk walk(batch.tkNoB, batch.tkNoE, seqLens);
        while (q.next()) {
            // A number the walk refuses stops the reading; finish() then reports whether the walk
            // failed and why.
            if (!walk.add(q.value(0).toString()))
                break;
        }
        q.finish();
        if (!walk.finish()) {
            result.error = ErrInfo{-1, walk.errorString()};
            return result;
        }
        StockLine line;
        QString error;
        if (!makeStockLine(batch, walk.seen(), walk.ranges(), &line, &error)) {
            result.error = ErrInfo{-1, error};
            return result;
        }
        onLine(line);
        // Progress counts finished batches, 3 of 10 after the third line; a false answer returns
        // as cancelled with that line already handed to onLine.
        if (progress && !progress(i + 1, total)) {
            result.cancelled = true;
            return result;
        }
    }
    result.ok = true;
    return result;
}

} // namespace stockreport
