// batchDayPart, drawBatchNumber, addBatch, updateBatch, deleteBatch: writing issue batches to
// TK_C with their action-log rows, on the ticket connection, without a window.
#pragma once

#include "tickets/batchcheck.h"
#include "tickets/tkctable.h"

#include <QString>

#include <functional>

namespace db {
class Connection;
}

enum class SaveOutcome {
    Saved,
    Refused,  // a rule of the check refused; check says which
    NoNumber, // no batch number could be drawn
    TooLong,  // a text does not fit its column; nothing was run
    Gone,     // the batch to rewrite is no longer there (another workstation deleted it)
    Failed,   // label and error say where and why, for the trap
};

struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::Failed;
    BatchCheckResult check;
    QString column; // TooLong: the column that the text does not fit
    // NoNumber or Failed: another workstation kept the database locked past
    // the wait, so the same save may work later.
    bool lockConflict = false;
    QString label; // Failed: the routine to trap it under
    ErrInfo error; // Failed: why

    bool saved() const { return outcome == SaveOutcome::Saved; }
};

struct DeleteResult
{
    bool deleted = false;
    TKCRecord kept; // the row's CSNO, TKType, TKNoB and TKNoE
    QString label;  // a failure: the routine to trap it under (empty: the batch was gone)
    ErrInfo error;
};

// Action-log entries of the issue program.
inline const QString addLogAction = QStringLiteral("新增發行記錄");
inline const QString deleteLogAction = QStringLiteral("刪除發行記錄");
QString batchLogMessage(const QString &csno, const QString &tkType);
QString batchLogRemark(const QString &tkNoB, const QString &tkNoE);

// The widest text each written TK_C column holds, in characters; 0 for a
// column that takes no text.
int tkcColumnWidth(const QString &column);
// The first text column of the record that is wider than its column, or the
// empty text.
QString firstTooLongColumn(const TKCRecord &record);

// The issue date of a batch (storage form) as "YYYYMMDD"; empty when it is no date.
QString batchDayPart(const QString &storedDate);

// The look-up of a drawn batch number.
QString batchLookupSQL(const QString &csno);

// Draws the next running number of the day from series "TK_C" and builds the
// batch number from it; false when getXXNo fails (LastMsg and the action log
// have its reason; failure, when given, why).
bool drawBatchNumber(const QString &dayPart, QString &csno, ErrInfo *failure = nullptr);

// The batch fields the check reads, taken from a record.
BatchFields fieldsOf(const TKCRecord &record);

// Adds the batch on the connection: draws its number, then checks the range
// and inserts the row and its action-log row "新增發行記錄" in one write
// transaction that holds other adds of the same ticket type off, so
// overlapping adds from two workstations cannot both land. A drawn number
// that is found in TK_C, or that another workstation stores first, is
// skipped. On success record has its CSNO, RNo, TKCount and its type and
// store as their code lists write them. beforeInsert runs between the
// look-up and the insert (tests use it to play the other workstation).
// Nothing is shown: a failure comes back in the result.
SaveResult addBatch(db::Connection &connection, TKCRecord &record, int seqLens,
                    const std::function<void(const QString &csno)> &beforeInsert = {});

// Rewrites the batch record.RNo after checking its range under the same lock;
// no action-log row. A second workstation's later rewrite wins; a batch that
// another workstation deleted gives Gone and nothing is written.
SaveResult updateBatch(db::Connection &connection, TKCRecord &record, int seqLens);

// Deletes the batch whose record number the text holds (trimmed; digits only)
// together with its action-log row "刪除發行記錄", in one transaction. Sales
// batches and single tickets of the batch are left alone.
DeleteResult deleteBatch(db::Connection &connection, const QString &rnoText);
