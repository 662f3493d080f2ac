// checkBatchFields, checkCodes, overlapSQL, countOverlaps, checkBatch: the rules a batch passes
// before it is written (DataCheck of the issue screen), without a window.
#pragma once

#include "platform/errinfo.h"

#include <QString>

namespace db {
class Connection;
}

// The texts of the data page that the check reads, as typed.
struct BatchFields
{
    QString TKType;
    QString TKNoB;
    QString TKNoE;
    QString TKDate;
    QString StoreID;
    QString RNo; // the shown batch's record number; empty or 0 for a new batch
};

enum class BatchField { None, TKType, TKNoB, TKNoE, TKDate, StoreID };

// The rules past the nine: the type and the store must be codes of their
// lists. They run after the count and before the overlap, which compares
// the type as the list writes it.
enum : int { TypeCodeRule = 10, StoreCodeRule = 11 };

// What the screen does with the field a refusal names.
enum class FieldAction { None, Select, Focus };

struct BatchCheckResult
{
    // 0 when every rule passed, else the number of the first failing rule;
    // -1 when the check itself failed (error says why; no message).
    int rule = 0;
    QString message;
    BatchField field = BatchField::None;
    FieldAction action = FieldAction::None;
    // The computed count; meaningful from rule 8 on (0 before).
    qint64 count = 0;
    // Once the codes passed: the type and store as their lists write them,
    // and the type's name.
    QString TKType;
    QString TKDscp;
    QString StoreID;
    // Rule -1: the overlap statement's failure, for the trap under
    // "DataCheck". A code rule refused for a list that cannot be read: why,
    // for a quiet record.
    ErrInfo error;

    bool passed() const { return rule == 0; }
};

// The record number a text stands for: the whole number at its start, 0 when
// there is none.
qint64 recordNumberOf(const QString &text);

// Rules 1 to 8. A result that passes carries the count for rule 9.
BatchCheckResult checkBatchFields(const BatchFields &fields, int seqLens);

// The count of other batches of the same type whose range meets this one.
QString overlapSQL(const BatchFields &fields);

// Runs the overlap statement; false with err when it fails.
bool countOverlaps(db::Connection &connection, const BatchFields &fields, qint64 &overlaps,
                   ErrInfo &err);

// Whether the store is the program's own and left unchecked (a store's
// own back office, application "MZ").
bool storeIsFixed();

// The code rules on fields that passed rules 1 to 8: on success the result
// carries the codes as their lists write them and fields holds them too.
BatchCheckResult checkCodes(db::Connection &connection, BatchFields &fields,
                            const BatchCheckResult &passed);

// All the rules. A failing overlap statement gives rule -1 with its error and
// no message.
BatchCheckResult checkBatch(db::Connection &connection, const BatchFields &fields, int seqLens);

// The refusal of rule 9, for the save routine that repeats it under its lock.
BatchCheckResult overlapRefusal(qint64 count);
