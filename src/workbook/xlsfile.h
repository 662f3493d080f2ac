// xls::writeNewWorkbook, appendToWorkbook: workbook files.
#pragma once

#include "status.h"

#include <QList>
#include <QString>
#include <QStringList>

// Excel 97-2003 workbook files, with no screen behind them. Both functions
// write to a temporary file beside the target and rename it over the target
// only when all went well, so a failure leaves the target as it was.
namespace xls {

// A new workbook with one worksheet of text cells, columns cells a row,
// replacing any file of that name.
Result writeNewWorkbook(const QString &fileName, const QString &sheetName,
                        const QList<QStringList> &rows, int columns);

// Appends the rows below what the named worksheet of an existing workbook
// already holds (see appendRowsToStream). Refused, leaving the file alone:
// unreadable or damaged files, encrypted or pre-BIFF8 workbooks, a missing
// worksheet, and rows or columns past the sheet's limits. A workbook saved
// in the dual format (Excel 97 with a 5.0/95 copy) loses the stale copy, its
// "Book" stream, and is then a plain Excel 97-2003 workbook. With sourceName
// the workbook is read from there and the result written to fileName, which
// is replaced only when all went well.
Result appendToWorkbook(const QString &fileName, const QString &sheetName,
                        const QList<QStringList> &rows, int columns,
                        const QString &sourceName = {});

} // namespace xls
