// IssueSession: the ticket issue screen's state and flow, without a window.
#pragma once

#include "tickets/batchcheck.h"
#include "tickets/batchsaving.h"
#include "tickets/batchservice.h"
#include "tickets/outstandingreport.h"
#include "tickets/screenmode.h"
#include "tickets/stockreportrun.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PendingTotals;
class QSqlQuery;

namespace db {
class Connection;
}

// What the issue screen is doing and on which database, as its handlers ask
// it: the ticket connection and the parameters it opened with, the mode, the
// list's conditions and the row shown last, and the outcome of checking,
// adding, rewriting and deleting a batch with the mode that follows. The
// handlers read the fields, ask, and show the answer; nothing here shows
// anything or waits for anyone.
class IssueSession
{
public:
    // The windowless half of InitForm: the parameters "TKSeqLens", "TKHost"
    // and "TKFixedLens", and the head-office ticket database when "TKHost"
    // names one (MainConnection is then closed and opened there).
    struct Opening
    {
        bool opened = false;    // false: no ticket database; the program cannot go on
        QString seqLensRefusal; // a TKSeqLens that was not taken as it stood, for a box
        QString host;           // TKHost, when it named the head office
        QString hostLogText;    // that connection for the error log, the login hidden
        ErrInfo error;          // why the head office could not be reached, the login hidden
    };
    Opening open();

    // The connection the ticket tables are read and written on; null before
    // open() or when the head office could not be reached.
    db::Connection *connection() const;

    int seqLens() const { return m_seqLens; }
    int fixedLens() const { return m_fixedLens; }
    QString baseSQL() const { return m_baseSQL; }

    ScreenMode mode() const { return m_mode; }
    void setMode(ScreenMode mode) { m_mode = mode; }

    // The list: the query screen's condition text and stock choice.
    struct ListConditions
    {
        QString where;
        bool hasStock = false;
    };
    // The conditions that list one batch by its record number.
    static ListConditions oneBatch(qint64 rno);
    const ListConditions &conditions() const { return m_conditions; }
    void setConditions(const ListConditions &conditions) { m_conditions = conditions; }
    QString listSQL(const ListConditions &conditions) const;
    bool readTotals(const ListConditions &conditions, BatchTotals &totals, ErrInfo &err) const;
    // The same in a worker thread, while the caller reads the list. The
    // worker's connection opens when it is prepared; start() gives it the
    // conditions.
    std::unique_ptr<PendingTotals> prepareTotalsAside() const;
    std::unique_ptr<PendingTotals> readTotalsAside(const ListConditions &conditions) const;
    // One list row again, by its record number.
    QString rowSQL(qint64 rno) const;
    // The list row shown on the data page last; 0 before any.
    int shownRow() const { return m_shownRow; }
    void setShownRow(int row) { m_shownRow = row; }

    // The sold and returned counts of one batch (its number, type and range);
    // a count that could not be read stays empty and error says why.
    struct Counts
    {
        std::optional<qint64> sold;
        std::optional<qint64> returned;
        ErrInfo error;
    };
    Counts counts(const QString &csno, const QString &type, const QString &first,
                  const QString &last) const;

    // The single tickets of one batch as the usage window lists them: q
    // stands on the first (not valid when there is none); false with err
    // when the statement failed.
    bool usageDetail(const QString &csno, const QString &type, const QString &first,
                     const QString &last, QSqlQuery &q, ErrInfo &err) const;

    // DataCheck's rules on the fields as typed.
    BatchCheckResult check(const BatchFields &fields) const;
    // Saving; record comes back with what was stored.
    SaveResult add(TKCRecord &record) const;
    SaveResult update(TKCRecord &record) const;
    DeleteResult remove(const QString &rnoText) const;
    // The mode a save leads to from the mode it was made in: browsing after a
    // saved batch, the same mode otherwise.
    ScreenMode modeAfter(const SaveResult &result) const;
    // The mode after a delete that left rowsLeft batches in the list.
    ScreenMode modeAfterDelete(const DeleteResult &result, int rowsLeft) const;

    // The stock report of the batches, a line at a time.
    stockreport::StockRunResult
    stockReport(const QList<stockreport::StockBatch> &batches,
                const std::function<void(const stockreport::StockLine &)> &onLine,
                const std::function<bool(int done, int total)> &progress) const;

    // The outstanding tickets of the list's batches, expired before today.
    outstandingreport::OutstandingRunResult outstandingReport(const QDate &today) const;

private:
    bool openTicketHost(Opening &opening);

    ScreenMode m_mode = ScreenMode::Init;
    int m_seqLens = 5;
    int m_fixedLens = 0;
    QString m_baseSQL;
    ListConditions m_conditions;
    int m_shownRow = 0;
};
