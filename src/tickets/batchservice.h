// batchListSQL, BatchTotals, batchTotalsSQL, readBatchTotals, saleCountSQL, useCountSQL,
// readCount, itemQuerySQL, baseSQL, rowRefreshSQL: the statements of the batch
// list, its totals and the counts and sales batches of one batch, and running
// the ones whose figures the screen needs.
#pragma once

#include "platform/errinfo.h"

#include <QString>

// Statements run on the ticket connection (MainConnection once the issue
// screen has chosen the ticket database), which the caller passes.

namespace db {
class Connection;
}

// The list of the batches the condition text selects, one row per batch in
// batch-number order, in the 13 columns of the list grid, for the database of
// the connection. The audit stamps keep their names and their time in every
// database.
QString batchListSQL(const db::Connection &connection, const QString &where, bool hasStock);

// Issued, sold and returned tickets summed over the listed batches; in stock
// is issued minus sold (a returned ticket stays sold).
struct BatchTotals
{
    qint64 issued = 0;
    qint64 sold = 0;
    qint64 returned = 0;
    qint64 batches = 0;

    qint64 stock() const { return issued - sold; }
};

// One statement for all listed batches, counting by the same rules as the
// per-batch counts: a sold ticket has the batch's number and type and lies in
// its range as a text; a returned one has a store that took it back.
QString batchTotalsSQL(const QString &where, bool hasStock);
bool readBatchTotals(db::Connection &connection, const QString &where, bool hasStock,
                     BatchTotals &totals, ErrInfo *err);
// The same with the statement made already.
bool readBatchTotals(db::Connection &connection, const QString &sql, BatchTotals &totals,
                     ErrInfo *err);

// The counts of one batch: tickets sold, and of those the ones taken back.
QString saleCountSQL(const QString &csno, const QString &first, const QString &last,
                     const QString &type);
QString useCountSQL(const QString &csno, const QString &first, const QString &last,
                    const QString &type);
// The first column of a count statement; 0 when no row comes back.
bool readCount(db::Connection &connection, const QString &sql, qint64 &count, ErrInfo *err);

// The sales batches lying wholly inside the batch's range, by first number.
QString itemQuerySQL(const QString &csno, const QString &first, const QString &last,
                     const QString &type);

// The plain select of the list columns of TK_C, and one batch of it by its
// record number.
QString baseSQL();
QString rowRefreshSQL(const QString &base, qint64 rno);
