// LoadFG, readFGRows, FGLoad, FGLoadRST, FGLoadRow, addRecordRows: filling list grids from
// the database.
#pragma once

#include "platform/errinfo.h"

#include <QList>
#include <QString>
#include <QStringList>

class FlexGrid;
class QSqlQuery;

// Filling list grids from the database: one row per record, one column per
// field in select-list order, every loaded row marked 9, drawing suspended
// while rows are added and resumed on every path. Statements run on
// MainConnection; failures go to the error trap and give false.

// Rows below the fixed rows replaced by the query's records; date fields
// shown through DBDateDisp except date-time fields named "FileDate" or
// "UpdDate". True when at least one record was loaded. Row 1 becomes current
// when there is one.
bool LoadFG(FlexGrid *grid, const QString &pvSQL);

// A list's records read ahead with LoadFG's date handling, for LoadFG to
// put into its grid once the caller has what else it waits for. Nothing is
// trapped yet: LoadFG reports a failure when it takes the rows.
struct FGRows
{
    QString sql;
    bool ran = false; // the statement ran; the grid's rows are replaced
    int cols = 0;
    QList<QStringList> rows;
    ErrInfo error;
};
FGRows readFGRows(const QString &pvSQL);
bool LoadFG(FlexGrid *grid, FGRows rows);

// LoadFG without the date handling.
bool FGLoad(FlexGrid *grid, const QString &pvSQL);

// A result set the caller opened (before its first record or on one): the
// grid becomes a header row of field names, one column per field with its
// type code, then the records from the current one to the end. The caller
// keeps the result set. False, with the grid untouched, when the result set
// is not active or has no record left.
bool FGLoadRST(FlexGrid *grid, QSqlQuery &pRST);

// The current row replaced by the query's records, inserted at its place;
// the last of them becomes current. False, with the row kept, when there is
// no current row or the query finds nothing.
bool FGLoadRow(FlexGrid *grid, const QString &pvSQL);

// The loop every loader shares: the records from the query's current one to
// its end, each added as a row (before beforeRow, or at the end when it is
// below 0) and marked 9; with showDates, date fields as LoadFG shows them.
// Answers the rows added; a failed fetch leaves its error in err. Drawing and
// the error trap are the caller's.
int addRecordRows(FlexGrid *grid, QSqlQuery &query, bool showDates, int beforeRow, ErrInfo &err);
