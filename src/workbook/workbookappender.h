// xls::appendRowsToStream: rows added below what a worksheet holds.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "status.h"

namespace xls {

struct AppendOutcome : Result
{
    QByteArray stream; // the new "Workbook" stream when accepted
};

// Appends the rows (columns text cells each, from the first column) below
// the last row the named worksheet uses, in a copy of a BIFF8 "Workbook"
// stream. Every record of the workbook is kept as it is, except those that
// must follow the change: the shared-string table grows at its end, EXTSST is
// rebuilt, DIMENSIONS and the sheet's INDEX are updated, every sheet's
// position in BOUNDSHEET and every INDEX position moves with the records, and
// one wrapped cell format is added after the others when a cell holds a line
// break.
AppendOutcome appendRowsToStream(const QByteArray &stream, const QString &sheetName,
                                 const QList<QStringList> &rows, int columns);

} // namespace xls
